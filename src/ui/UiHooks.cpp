#include "ui/UiHooks.h"

#include "core/DoublePaths.h"
#include "core/FilePassHooks.h"
#include "core/GeneralSettings.h"
#include "core/UndoStore.h"
#include "ui/DoublePathsView.h"
#include "ui/GraphicToolbar.h"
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
    DrawPassRecordHook = DrawRecordSimple;
    DrawPassRecordMarkedHook = DrawVectorRecord;
    PassEscapeHook = EscapePressed;
    ShowDoublePathsResultHook = ShowDoublePathsResult;
}

}  // namespace zevo
