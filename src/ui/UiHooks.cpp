#include "ui/UiHooks.h"

#include "core/GeneralSettings.h"
#include "core/UndoStore.h"
#include "ui/GraphicToolbar.h"
#include "ui/StatusLine.h"
#include "ui/ViewTransform.h"
#include "ui/Waits.h"

namespace zevo {

void RegisterUiHooks() {
    ApplyViewSettingsHook = ApplyViewSettings;
    DrawPenButtonHook = DrawPenButton;
    WriteStatusLineHook = WriteStatusLine;
    SignalErrorHook = SignalError;
    UndoPlateRestoredHook = [](const TWorldRect& plate) { ViewRequestRect = plate; };
}

}  // namespace zevo
