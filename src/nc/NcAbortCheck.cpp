#include "nc/NcAbortCheck.h"

#include <cstdint>

#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ScreenPixels.h"
#include "nc/NcGeneratorState.h"
#include "ui/Questions.h"
#include "ui/Waits.h"

namespace zevo {

namespace {
constexpr uint8_t kEscape = 27;
}  // namespace

bool CheckNcAbort() {
    if (!KeyPressed()) return false;
    const uint8_t key = ReadKey();
    if (key != kEscape) {
        // An extended key arrives as 0 and its code: the code goes with it.
        if (key == 0 && KeyPressed()) ReadKey();
        return false;
    }
    ShowErrorMessage(kMsgCancelCalculation);
    const bool cancel = WaitForYesNo();
    SetDrawMode(platform::R2_COPYPEN, kNcPathColour);
    return cancel;
}

}  // namespace zevo
