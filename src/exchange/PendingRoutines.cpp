#include "exchange/PendingRoutines.h"

namespace zevo {

bool IsAutoExportOff() {
    return true;
}

void OpenFileFromCommandLine(const std::string&) {}

}  // namespace zevo
