#include "reliefmodel/PendingCommands.h"

#include "ui/NotAvailable.h"

namespace zevo {

void RunBoundaryCommand() { ShowCommandNotAvailable("RunBoundaryCommand"); }

void RunProfileZEditor() { ShowCommandNotAvailable("RunProfileZEditor"); }

void SetProfileReferencePoint() { ShowCommandNotAvailable("SetProfileReferencePoint"); }

bool Edit3DLineProfile(const std::string&) {
    ShowCommandNotAvailable("Edit3DLineProfile");
    return false;
}

}  // namespace zevo
