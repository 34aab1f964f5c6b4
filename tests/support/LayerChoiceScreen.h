// The start of the tests that drive the layer-choice panel: factory settings, fresh
// panels and entry fields, the dialog screen, layers 0 ... 15 with layer 3 current and no
// button held.
#pragma once

#include "core/MainWindow.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "support/TestSupport.h"
#include "support/DialogTestScript.h"  // after TestSupport.h, which it uses
#include "text/LayerChoicePanel.h"
#include "ui/CurrentLayer.h"
#include "ui/EntryFields.h"
#include "ui/Panels.h"

namespace zevo::test {

inline void SetUpLayerChoiceScreen() {
    LoadOrSaveParamStore(true);
    SetAllParamDefaults();
    ResetPanels();
    ResetEntryFields();
    ResetLayerChoicePanel();
    SetUpDialogScreen();
    MaxLayer = 15;
    CurrentLayer = 3;
    MouseButtons = 0;
}

}  // namespace zevo::test
