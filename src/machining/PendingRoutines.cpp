/*
 * Shows the not-available notice under the routine's own name for seven machining routines and
 * does no other work. The two that return a value report an outcome that lets the caller finish:
 * no group left, or a cancelled form.
 */
#include "machining/PendingRoutines.h"

#include "core/CheckedFiles.h"
#include "ui/NotAvailable.h"

namespace zevo {

void RunClearingMethod(const TToolPassList&, const TSpecialCuttingRecord&, const TWorldRect&, const TWorldRect&,
                       const std::string&, uint8_t, uint8_t, uint16_t, float, float, float, float, uint8_t) {
    ShowCommandNotAvailable("RunClearingMethod");
}

void SortClearingPaths(const TToolPassList&, const TSpecialCuttingRecord&, uint8_t, uint16_t, uint8_t) {
    ShowCommandNotAvailable("SortClearingPaths");
}

bool ExtractNextZoneGroup(const std::string&, const std::string&, int32_t&, bool&) {
    ShowCommandNotAvailable("ExtractNextZoneGroup");
    // Ends a caller's loop over the groups at once.
    return false;
}

void RunSpecialCutting(TWorldRect&) { ShowCommandNotAvailable("RunSpecialCutting"); }

void RunProfileDepthPath() { ShowCommandNotAvailable("RunProfileDepthPath"); }

uint8_t AskProfileDepthParams(uint8_t, float& cosFlank) {
    ShowCommandNotAvailable("AskProfileDepthParams");
    // Gives the output a defined value, the cosine of 0 degrees, even though the form counts as
    // cancelled.
    cosFlank = 1.0f;
    return 3;
}

void WriteProfilePathForFiles(const std::string&, const std::string&, const std::string&, float) {
    ShowCommandNotAvailable("WriteProfilePathForFiles");
}

}  // namespace zevo
