// The size panel of the working relief driven by typed keys: the proportional field, the
// fields that follow a changed value, OK and Abbruch.
#include "reliefformats/ReliefSizePanel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drawing/ScriptedView.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "support/ReliefTestFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;

class ReliefSizePanelTest : public test::ScriptedViewTest {};

TEST_F(ReliefSizePanelTest, ChangedValuesScaleTheOthersOnlyWhileProportionalIsYes) {
    struct Case {
        const char* name;
        char kind;
        std::string proportional;  // typed into the first field, which it leaves ("" Enter: yes)
        const char* x;
        bool cancel;  // Esc; else F1, the OK key
        float cellX, cellY, zStep;
    };
    const Case cases[] = {
        {"percent, proportional", 'S', "", "50", false, 0.5f, 1.0f, 0.005f},
        {"percent, not proportional", 'S', "N", "50", false, 0.5f, 2.0f, 0.01f},
        {"size, proportional", 'M', "", "18", false, 2.0f, 4.0f, 0.02f},
        {"cancelled", 'S', "", "50", true, 1.0f, 2.0f, 0.01f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TReliefHeader h = test::Relief16Header(5, 10, 0, 100);  // 9 x 8 mm, 1 mm high
        h.CellSizeY = 2.0f;
        test::WriteReliefFile(Path("RELAR0.TMR"), h, std::vector<int16_t>(50, 50));
        script::SetDeliverOnWait(true);
        if (c.proportional.empty())
            script::TypeChar('\r');
        else
            script::TypeText(c.proportional);
        script::TypeText(c.x);
        script::TypeChar('\r');
        if (c.cancel)
            script::TypeChar(27);
        else
            script::PressKey(platform::VK_F1);
        RunReliefScaleDialog(c.kind, true);
        const TReliefHeader o = test::ReadHeaderBytes(Path("RELAR0.TMR"));
        EXPECT_FLOAT_EQ(o.CellSizeX, c.cellX);
        EXPECT_FLOAT_EQ(o.CellSizeY, c.cellY);
        EXPECT_FLOAT_EQ(o.ZStep, c.zStep);
        EXPECT_EQ(test::ReadReliefCells(Path("RELAR0.TMR")), std::vector<int16_t>(50, 50));
        test::DrainScript();
    }
}

}  // namespace
}  // namespace zevo
