#include "exchange/PendingRoutines.h"

namespace zevo {

bool IsAutoExportOff() {
    return true;
}

void OpenFileFromCommandLine(const std::string&) {}

void SpoolFileToPrinter(const std::string&) {}

}  // namespace zevo
