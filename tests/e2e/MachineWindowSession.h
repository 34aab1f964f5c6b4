// Whole-program sessions of the machine-control window: layer 1 holds one square path of the
// rectangle end mill, the machine record is set up by the session, and the export menu opens
// the window on that layer (the remembered export 3200); the fixture answers the output
// layer panel with layer 1 and the export menu with that export once.
#pragma once

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>

#include "core/MachineSections.h"
#include "core/ParamStore.h"
#include "core/LayerVisibility.h"
#include "core/MainWindow.h"
#include "core/ShortString.h"
#include "core/ToolRecord.h"
#include "core/VectorChannels.h"
#include "e2e/MenuSession.h"
#include "exchange/CalculateAndOutput.h"
#include "exchange/ImportExportDispatcher.h"
#include "platform/Script.h"
#include "support/RectangleMilling.h"
#include "support/ToolPathBlocks.h"
#include "support/VectorFiles.h"
#include "ui/ChoiceMenus.h"

namespace zevo::test {

// The machine record as stored in the parameter store.
inline TMachineRecord StoredMachine() {
    auto m = std::make_unique<TMachineRecord>();
    ReadParamSection(kMachineSection, m.get(), sizeof(TMachineRecord));
    return *m;
}

// Layer 1 of the folder gets the square path; configure sets up the stored machine record.
inline void SetUpMachineWindowLayer(const std::string& folder, void (*configure)(TMachineRecord& m)) {
    StoreRectangleEndMill();
    TToolRecord tool{};
    GetToolRecord(tool, 0);
    WriteRecordFile(folder + "Layer1.TMP", ToolPathBlock(0, tool, SquareContour(10, 10, 20)));
    UpdateLayerRecordCounts();
    auto m = std::make_unique<TMachineRecord>(StoredMachine());
    configure(*m);
    WriteParamSection(kMachineSection, m.get(), sizeof(TMachineRecord));
    RememberExportCode(3200);
}

// The output layer panel with layer 1 chosen alone.
inline bool ChooseLayerOne(uint8_t, uint8_t (&flags)[kLayerFlagCount], int16_t, ShortString<255>&, uint8_t) {
    std::fill(std::begin(flags), std::end(flags), uint8_t{0});
    flags[1] = 1;
    return true;
}

// A click in the middle of button `button` (from 1) of the window's button boxes: the box is
// centred on the screen, its buttons (93 pixels wide) start 9 pixels in.
inline void ClickMachineWindowButton(int button) {
    const int x1 = std::max(0, (((ScreenWidth + 1) / 2 - 288) / 8) * 8);
    const int tabRowTop = std::max(24, (((ScreenHeight + 1) / 2) / 16 - 12) * 16 - 32);
    platform::script::Click(platform::script::Button::Left, x1 + 9 + (button - 1) * 93 + 46, tabRowTop + 23);
}

// How often the export menu was shown.
inline int ExportMenusShown = 0;

// The export menu: the remembered export (the window) the first time, then closed.
inline void AnswerExportMenuOnce(TChoiceMenu& menu) { menu.Choice = ExportMenusShown++ == 0 ? 1 : 0; }

class MachineWindowSessionTest : public MenuSessionTest {
protected:
    void SetUp() override {
        MenuSessionTest::SetUp();
        ExportMenusShown = 0;
        OutputLayerPanelTestSeam = ChooseLayerOne;
        RunExchangeMenuTestSeam = AnswerExportMenuOnce;
    }
    void TearDown() override {
        OutputLayerPanelTestSeam = nullptr;
        RunExchangeMenuTestSeam = nullptr;
        MenuSessionTest::TearDown();
    }
};

}  // namespace zevo::test
