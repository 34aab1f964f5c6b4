/*
 * Passes header status texts to WriteStatusLine with one fixed colour pair and timed holds to
 * WaitForKeyOrClickTimed, keeping no state between calls.
 */
#include "shell/ProjectServices.h"

#include "ui/StatusLine.h"
#include "ui/Waits.h"

namespace zevo {

// ---- Status line ---------------------------------------------------------------

void ShowStatusRow(int16_t row, const std::string& text) {
    constexpr uint16_t kWhite = 15;
    constexpr uint16_t kBlack = 0;
    WriteStatusLine(row, text, kWhite, kBlack);
}

void HoldStatusRows(int32_t ms) { WaitForKeyOrClickTimed(ms); }

}  // namespace zevo
