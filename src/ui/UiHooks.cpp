/*
 * Assigns ui functions to hook variables, with lambdas where a value is stored or fixed arguments
 * are added; nothing is drawn here.
 */
#include "ui/UiHooks.h"

#include "core/FilePassHooks.h"
#include "core/GeneralSettings.h"
#include "core/ServiceDisplay.h"
#include "core/UndoStore.h"
#include "platform/Dc.h"
#include "ui/GraphicToolbar.h"
#include "ui/ProgressBar.h"
#include "ui/Questions.h"
#include "ui/StatusLine.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewTransform.h"
#include "ui/Waits.h"

namespace zevo {

void RegisterUiHooks() {
    ApplyViewSettingsHook = ApplyViewSettings;
    DrawPenButtonHook = DrawPenButton;
    WriteStatusLineHook = WriteStatusLine;
    SignalErrorHook = SignalError;
    UndoPlateRestoredHook = [](const TWorldRect& plate) { ViewRequestRect = plate; };
    StartProgressHook = StartProgress;
    StepProgressHook = StepProgressBar;
    DrawRecordHook = DrawVectorRecord;
    // DrawVectorRecord collects a filled contour's points across calls, so the last contour gets
    // its dotted overlay only once this flush follows.
    FlushDrawnRecordsHook = FlushPolygon;
    DrawFileHook = [](const std::string& name, uint16_t colour) {
        // Colour records (op 151) are skipped, but pen records (op 128) can still replace the
        // given colour.
        DrawVectorFile(name, platform::R2_COPYPEN, colour, kDrawIgnoreColours);
    };
    DrawPassRecordHook = DrawRecordSimple;
    PassEscapeHook = EscapePressed;
}

}  // namespace zevo
