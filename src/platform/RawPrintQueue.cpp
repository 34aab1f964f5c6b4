/*
 * Hands a file unchanged to a printer queue, either CUPS or a simulated one in memory.
 * PrintFileRaw converts the names once and then picks the route by whether the simulation object
 * exists. Both routes go through the same steps in the same order and report just success or
 * failure, so a simulated failure looks to the caller like a real one.
 */
#include "platform/RawPrintQueue.h"

#include <cups/cups.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>

#include "platform/Encoding.h"
#include "platform/Files.h"

namespace zevo::platform {

namespace {

struct Simulation {
    std::vector<std::string> printers;
    std::vector<SimulatedRawJob> jobs;
    std::optional<RawPrintStep> failing;
};
// Having a value is itself the switch to the simulated queue.
std::optional<Simulation> simulation;

// Needs a running simulation, as it reads through the optional unchecked. With no failing step
// set, the comparison is false for each step.
bool Fails(RawPrintStep step) { return simulation->failing == step; }

bool PrintSimulated(const std::string& printer, const std::string& path, const std::string& title) {
    const auto& printers = simulation->printers;
    const bool known = std::find(printers.begin(), printers.end(), printer) != printers.end();
    if (!known || Fails(RawPrintStep::OpenPrinter)) return false;
    if (Fails(RawPrintStep::AddJob)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in || Fails(RawPrintStep::CopyFile)) return false;
    SimulatedRawJob job{printer, title, {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}};
    // The job is recorded only after the last step has passed, so a failed one leaves no trace in
    // the list.
    if (in.bad() || Fails(RawPrintStep::ScheduleJob)) return false;
    simulation->jobs.push_back(std::move(job));
    return true;
}

// Sends the opened file as the document of the job; the request is always closed.
bool SendDocument(const char* printer, int job, const std::string& title, std::ifstream& in) {
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, printer, job, title.c_str(), CUPS_FORMAT_RAW, 1) != HTTP_STATUS_CONTINUE)
        return false;
    std::vector<char> buffer(65536);
    bool sent = true;
    // The last read usually falls short and ends the loop, yet its bytes still count: a file of
    // 70000 bytes goes out as 65536 and then 4464.
    while (sent && in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const auto count = static_cast<size_t>(in.gcount());
        if (count > 0) sent = cupsWriteRequestData(CUPS_HTTP_DEFAULT, buffer.data(), count) == HTTP_STATUS_CONTINUE;
    }
    sent = sent && !in.bad();
    // Called even after a failed write, since the request opened above has to be closed before the
    // connection can carry another, such as the cancelling.
    const bool finished = cupsFinishDocument(CUPS_HTTP_DEFAULT, printer) == IPP_STATUS_OK;
    return sent && finished;
}

bool PrintThroughCups(const std::string& printer, const std::string& path, const std::string& title) {
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, printer.c_str(), nullptr);
    if (dest == nullptr) return false;
    // The lookup serves only to learn whether the queue exists; the later calls take its name.
    cupsFreeDests(1, dest);
    cups_option_t* options = nullptr;
    const int optionCount = cupsAddOption("raw", "true", 0, &options);
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, printer.c_str(), title.c_str(), optionCount, options);
    cupsFreeOptions(optionCount, options);
    // cupsCreateJob returns 0 on failure, so there is no job to cancel yet.
    if (job <= 0) return false;
    std::ifstream in(path, std::ios::binary);
    if (in && SendDocument(printer.c_str(), job, title, in)) return true;
    // Reached when the file can't be opened or its sending failed. The job already exists by then
    // and would otherwise stay in the queue without its document.
    cupsCancelJob2(CUPS_HTTP_DEFAULT, printer.c_str(), job, 0);
    return false;
}

}  // namespace

bool PrintFileRaw(const std::string& printer, const std::string& file, const std::string& title) {
    const std::string queue = WindowsToUtf8(printer);
    const std::string path = MapPath(file);
    const std::string jobTitle = WindowsToUtf8(title);
    if (simulation) return PrintSimulated(queue, path, jobTitle);
    return PrintThroughCups(queue, path, jobTitle);
}

// Replaces a simulation already running, together with its jobs and failing step.
void SimulateRawPrintQueue(const std::vector<std::string>& printers) { simulation = Simulation{printers, {}, {}}; }

void StopSimulatingRawPrintQueue() { simulation.reset(); }

void FailRawPrintStep(RawPrintStep step) {
    if (simulation) simulation->failing = step;
}

const std::vector<SimulatedRawJob>& SimulatedRawJobs() {
    // Returned by reference, so the empty list has to outlive the call.
    static const std::vector<SimulatedRawJob> none;
    return simulation ? simulation->jobs : none;
}

}  // namespace zevo::platform
