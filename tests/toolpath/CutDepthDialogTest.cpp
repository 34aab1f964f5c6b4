// The depth-of-cut dialog driven by a scripted user: key editing row by row, the extra
// depth on inactive rows, clicks on fields, accept and cancel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/MainWindow.h"
#include "core/ParamStore.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "platform/Script.h"
#include "support/DialogTestScript.h"
#include "support/TestSupport.h"
#include "support/ToolPathBlocks.h"
#include "support/VectorFiles.h"
#include "toolpath/CutDepth.h"
#include "ui/EntryFields.h"
#include "ui/Panels.h"

namespace zevo {
namespace {

using test::Typed;

using test::ClickAt;
using test::Key;
using test::Type;
using test::UserStage;

constexpr uint8_t kEnter = 13, kEsc = 27;

std::vector<UserStage> Join(std::initializer_list<std::vector<UserStage>> parts) {
    std::vector<UserStage> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

class CutDepthDialogTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ResetPanels();
        ResetEntryFields();
        test::SetUpDialogScreen();
        SoundMode = 1;
        MouseButtons = 0;
        for (TWorkLayerSlice& l : layers) l = TWorkLayerSlice{false, 2, 'L', 60.0f, {}};
        layers[0].Active = true;
        layers[2].Active = true;
    }
    bool Run(const std::vector<UserStage>& stages) {
        MouseButtons = 0;
        test::QueueStages(stages);
        const bool ok = RunCutDepthDialog(layers, extra);
        test::FinishStages();
        EXPECT_EQ(test::StagesLeft(), 0u);
        return ok;
    }
    // The centre of a field of the panel: row 1 ... 11 (work layers), 12 the extra depth.
    std::pair<int, int> FieldPoint(int row, int field) const {
        int16_t cx = 0, cy = 0;
        GetScreenCentre(cx, cy);
        const int column = (cx - 212) / 8 + (row == 12 ? 42 : (field == 1 ? 8 : field == 2 ? 20 : 30));
        const int line = (cy - 136) / 16 + (row == 12 ? 15 : 2 + row);
        return {8 * column + 4, 16 * line + 8};
    }
    TWorkLayerSlices layers;
    float extra = 0.5f;
};

TEST_F(CutDepthDialogTest, KeysEditTheRowAndTheExtraDepthOnAnInactiveRow) {
    // Row 1: pass count, rule, angle; then row 2 (an inactive layer) edits the extra depth.
    const bool ok = Run(Join({Typed("5"), {Type(kEnter), Type('v')}, Typed("30"), {Type(kEnter)}, Typed("1.5"),
                              {Key(platform::VK_F1)}}));
    EXPECT_TRUE(ok);
    EXPECT_EQ(layers[0].PassCount, 5);
    EXPECT_EQ(layers[0].SplitRule, 'V');
    EXPECT_FLOAT_EQ(layers[0].PlungeAngle, 30.0f);
    EXPECT_FLOAT_EQ(extra, 1.5f);
    EXPECT_TRUE(layers[0].Active);
    EXPECT_EQ(layers[2].PassCount, 2);  // untouched rows keep their values
    EXPECT_FALSE(test::ChangedArea().any) << "the screen under the panel is put back";
}

TEST_F(CutDepthDialogTest, CancelHandsNothingBack) {
    const struct {
        const char* name;
        UserStage last;
    } cases[] = {{"Esc", Type(kEsc)}, {"right button", ClickAt(5, 5, platform::script::Button::Right)}};
    for (const auto& c : cases) {
        const TWorkLayerSlices before = layers;
        EXPECT_FALSE(Run(Join({Typed("7"), {Type(kEnter)}, {c.last}}))) << c.name;
        EXPECT_EQ(layers[0].PassCount, before[0].PassCount) << c.name;
        EXPECT_FLOAT_EQ(extra, 0.5f) << c.name;
    }
}

TEST_F(CutDepthDialogTest, RowAndFieldMovesReachTheThirdLayer) {
    // PgDn twice: row 3 (layer 2); its count, then Up back to the first field, and Up from
    // the first field to the third field of row 2, which edits the extra depth.
    const bool ok = Run(Join({{Key(platform::VK_NEXT), Key(platform::VK_NEXT)}, Typed("7"), {Type(kEnter)},
                              {Key(platform::VK_UP), Key(platform::VK_UP)}, Typed("3"), {Key(platform::VK_F1)}}));
    EXPECT_TRUE(ok);
    EXPECT_EQ(layers[2].PassCount, 7);
    EXPECT_EQ(layers[0].PassCount, 2);
    EXPECT_FLOAT_EQ(extra, 3.0f);
}

TEST_F(CutDepthDialogTest, LimitsAreKept) {
    // A pass count of 150 beeps and stays open; 99 is taken. An angle of 2 is edited again.
    const bool ok = Run(Join({Typed("150"), {Type(kEnter)}, Typed("99"), {Type(kEnter), Type(kEnter)}, Typed("2"),
                              {Type(kEnter)}, Typed("5"), {Key(platform::VK_F1)}}));
    EXPECT_TRUE(ok);
    EXPECT_EQ(layers[0].PassCount, 99);
    EXPECT_FLOAT_EQ(layers[0].PlungeAngle, 5.0f);
}

TEST_F(CutDepthDialogTest, AClickMakesAFieldCurrent) {
    const auto [ax, ay] = FieldPoint(3, 3);
    const auto [ex, ey] = FieldPoint(12, 1);
    const bool ok = Run(Join({{ClickAt(ax, ay)}, Typed("45"), {Type(kEnter)}, {ClickAt(ex, ey)}, Typed("2.25"),
                              {Key(platform::VK_F1)}}));
    EXPECT_TRUE(ok);
    EXPECT_FLOAT_EQ(layers[2].PlungeAngle, 45.0f);
    EXPECT_FLOAT_EQ(layers[0].PlungeAngle, 60.0f);
    EXPECT_FLOAT_EQ(extra, 2.25f);
}

TEST_F(CutDepthDialogTest, TheFieldsFollowThePanelWhenItIsDraggedByItsCaption) {
    int16_t cx = 0, cy = 0;
    GetScreenCentre(cx, cy);
    const int x1 = (cx - 212) / 8 * 8, y1 = (cy - 136) / 16 * 16;
    // Dragged by 10 columns and 4 rows; the third field of row 3 and then OK (drawn 37
    // pixels left of the panel's right edge) are clicked at their new places.
    const auto [ax, ay] = FieldPoint(3, 3);
    const int okX = x1 + 423 - 37 + 80, okY = y1 + 15 + 64;
    const bool ok = Run(Join({{test::Press(x1 + 50, y1 + 10), test::MoveTo(x1 + 130, y1 + 74),
                               test::Release(x1 + 130, y1 + 74), ClickAt(ax + 80, ay + 64)},
                              Typed("45"),
                              {Type(kEnter), ClickAt(okX, okY)}}));
    EXPECT_TRUE(ok);
    EXPECT_FLOAT_EQ(layers[2].PlungeAngle, 45.0f);
    EXPECT_FLOAT_EQ(layers[0].PlungeAngle, 60.0f);
    EXPECT_FALSE(test::ChangedArea().any) << "the screen under the moved panel is put back";
}

// Command 83 on a path of the active objects shows the tool's picture in the side panel
// beside its form; cancelling the form leaves the path and the screen as they were.
TEST_F(CutDepthDialogTest, CommandFormShowsTheToolBesideIt) {
    LoadOrSaveParamStore(true);
    SetAllParamDefaults();
    const TToolRecord tool = test::MakeTool(1, 1, 4, 0, 30);
    const std::vector<TVectorRecord> path = test::ToolPathBlock(
        0, tool, {{op::ContourStart, 0, 0, 0}, {op::Point3D, 0, 0, 4}, {op::Point3D, 10, 0, 4}});
    test::WriteRecordFile(Path(kActiveObjectsFile), path);
    // The pixels of the side panel's place that differ from the background.
    auto sideChanges = [] {
        int changed = 0;
        for (int y = GraphicArea.Y1 + 16; y < GraphicArea.Y1 + 16 + 16 * 14; y += 3)
            for (int x = MenuPanelLeft; x < test::kScreenPixelsX; x += 3)
                if (test::ScreenPixel(x, y) != test::PatternColour(x, y)) ++changed;
        return changed;
    };
    int changedWhileOpen = 0;
    MouseButtons = 0;
    test::QueueStages({test::Do([&] { changedWhileOpen = sideChanges(); }), Type(kEsc)});
    EXPECT_FALSE(RunCutDepthCommand(1));
    test::FinishStages();
    EXPECT_GT(changedWhileOpen, 1000);
    EXPECT_EQ(sideChanges(), 0) << "the side panel's place is put back";
    EXPECT_EQ(test::ReadRecordFile(Path(kActiveObjectsFile)).size(), path.size());
    ResetParamStore();
}

}  // namespace
}  // namespace zevo
