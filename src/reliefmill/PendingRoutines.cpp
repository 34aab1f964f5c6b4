#include "reliefmill/PendingRoutines.h"

#include "ui/NotAvailable.h"

namespace zevo {

void ProjectFileOntoRelief(const std::string&, const std::string&, float) {
    ShowCommandNotAvailable("ProjectFileOntoRelief");
}

}  // namespace zevo
