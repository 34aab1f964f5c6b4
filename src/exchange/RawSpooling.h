// Raw spooling: cutters and engravers installed as printers (their names begin with
// "Roland") get the command stream of a file unchanged through the printer queue
// (platform/RawPrintQueue.h). The printer is remembered as PrinterName of the output
// settings (section 2, byte 54, up to 127 characters).
#pragma once

#include <string>

#include "core/Hook.h"

namespace zevo {

inline constexpr const char* kPrinterErrorText = "Printer error!";

// True when the name begins with "Roland", in exactly this case.
bool IsRolandPrinterName(const std::string& name);

// The print dialog in its set-up form; a chosen printer whose device name is a Roland
// name is stored in section 2. A cancelled dialog or any other name changes nothing.
void RememberRolandPrinterName();

// The device name of the printer chosen in the print dialog (GetPrinterDeviceName).
extern TestSeam<std::string()> ChosenPrinterNameTestSeam;

// The file to the printer stored in section 2; any failed step shows the warning
// "Printer error!". The file is only read.
void SpoolFileToPrinter(const std::string& file);

// The file to the named printer as a raw job; false when the name is empty or any step
// fails (nothing is shown).
bool SpoolFileRaw(const std::string& printer, const std::string& file);

}  // namespace zevo
