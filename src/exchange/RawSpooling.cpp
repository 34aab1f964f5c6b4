/*
 * Sends a file's bytes to a printer queue without drawing anything. RememberRolandPrinterName
 * stores the target in the output settings, and SpoolFileToPrinter later reads it from there, so a
 * printer must have been remembered first.
 */
#include "exchange/RawSpooling.h"

#include "core/CheckedFiles.h"
#include "core/MachineSections.h"
#include "core/Messages.h"
#include "exchange/Printing.h"
#include "platform/RawPrintQueue.h"

namespace zevo {

namespace {
constexpr const char* kRolandPrefix = "Roland";
}

TestSeam<std::string()> ChosenPrinterNameTestSeam{GetPrinterDeviceName};

bool IsRolandPrinterName(const std::string& name) { return name.starts_with(kRolandPrefix); }

void RememberRolandPrinterName() {
    if (!RunPrintSetupDialog()) return;
    const std::string name = ChosenPrinterNameTestSeam();
    if (!IsRolandPrinterName(name)) return;
    // The settings are read whole, so writing them back changes nothing but the name.
    TOutputSettings settings = ReadOutputSettings();
    settings.PrinterName = name;
    WriteOutputSettings(settings);
}

bool SpoolFileRaw(const std::string& printer, const std::string& file) {
    if (printer.empty()) return false;
    // The job title is the file name without its folder.
    const std::string title = file.substr(GetFolderOf(file).size());
    return platform::PrintFileRaw(printer, file, title);
}

void SpoolFileToPrinter(const std::string& file) {
    const TOutputSettings settings = ReadOutputSettings();
    if (!SpoolFileRaw(settings.PrinterName.str(), file)) ShowWarning(kPrinterErrorText);
}

}  // namespace zevo
