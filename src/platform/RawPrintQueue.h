// Raw printing: a file handed byte for byte to a printer queue, for cutters and engravers
// that are set up as printers but take their own command language. The job goes through
// CUPS with the document format "application/vnd.cups-raw", so no filter touches it.
//
// A job runs in four steps, each of which can fail: the printer is looked up, a job is
// created, the file's bytes are sent, and the document is closed so that the job is
// scheduled. A job that fails after it was created is cancelled. The file itself is only
// read.
//
// Tests switch on the simulated queue: it knows the printers it is given, records each
// scheduled job with its bytes instead of reaching CUPS, and can fail any step.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zevo::platform {

enum class RawPrintStep : uint8_t { OpenPrinter, AddJob, CopyFile, ScheduleJob };

// Sends the file (the program's notation) to the printer (Windows code page) as a job of
// the title. True only when every step succeeded.
bool PrintFileRaw(const std::string& printer, const std::string& file, const std::string& title);

// ---- The simulated queue ------------------------------------------------------------------

struct SimulatedRawJob {
    std::string printer;
    std::string title;
    std::vector<uint8_t> bytes;
};

// From now on jobs go to the simulated queue, which has these printers and no jobs.
void SimulateRawPrintQueue(const std::vector<std::string>& printers);
// Back to CUPS; the recorded jobs and the failing step are forgotten.
void StopSimulatingRawPrintQueue();
// Every job of the simulated queue fails at this step until StopSimulatingRawPrintQueue.
void FailRawPrintStep(RawPrintStep step);
const std::vector<SimulatedRawJob>& SimulatedRawJobs();

}  // namespace zevo::platform
