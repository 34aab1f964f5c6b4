#include "editing/TransformPanel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/Colours.h"
#include "core/GeneralSettings.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/VectorFileServices.h"
#include "core/WorkFiles.h"
#include "drawing/ScriptedView.h"
#include "platform/Dc.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "support/DialogTestScript.h"
#include "support/VectorFiles.h"
#include "ui/CurrentLayer.h"

namespace zevo {
namespace {

using test::ClickAt;
using test::Key;
using test::Then;
using test::Type;
using test::Typed;
using test::UserStage;

TVectorRecord R(uint8_t o, float x, float y, float z = 0.0f) { return TVectorRecord{o, x, y, z}; }

// The panel on the picking screen (1024 x 768, side menu from y 52) lies at (847, 64):
// mode buttons 34 pixels wide from x 850 at y 90; value rows at y 140, 172, 204 with the
// minus button at x 880, the value box from 904 and the plus (mirror) button from 996;
// the sub-mode button at y 240; the reference buttons from (866, 278), 28 and 20 apart;
// duplicate at y 344 and apply at y 370.
UserStage ClickMode(int mode) { return ClickAt(850 + 34 * (mode - 1) + 16, 105); }
UserStage ClickPlus(int row) { return ClickAt(1008, 152 + 32 * row); }
UserStage ClickSubMode() { return ClickAt(930, 252); }
UserStage ClickReference(int n) { return ClickAt(871 + 28 * ((n - 1) % 3), 283 + 20 * ((n - 1) / 3)); }
UserStage ClickDuplicate() { return ClickAt(930, 356); }
UserStage ClickApply() { return ClickAt(930, 382); }
// A new value typed over the field in edit and left with Enter.
std::vector<UserStage> Enter(const std::string& value) {
    return Then(Then({Type(25)}, Typed(value)), {Type('\r')});
}

// A contour round (10, 5)-(30, 15), clockwise from the lower left.
const std::vector<TVectorRecord> kBox = {R(11, 10, 5), R(10, 10, 15), R(10, 30, 15), R(10, 30, 5), R(10, 10, 5)};

class TransformPanelTest : public test::ScriptedViewTest {
protected:
    void SetUp() override {
        ScriptedViewTest::SetUp();
        OpenMessageFile();
        GuideLineSnapOn = 0;
        MouseButtons = 0;
    }
    void TearDown() override {
        CloseMessageFile();
        ScriptedViewTest::TearDown();
    }
    void SetActive(const std::vector<TVectorRecord>& records) {
        test::WriteRecordFile(Path(kActiveObjectsFile), records);
        ActiveBufferInUse = 1;
    }
    std::vector<TVectorRecord> Active() { return test::ReadRecordFile(Path(kActiveObjectsFile)); }
    std::vector<TVectorRecord> Layer() { return test::ReadRecordFile(Path("Layer0.TMP")); }
    static TWorldRect Frame(float x1, float y1, float x2, float y2) {
        return TWorldRect{op::ExtentsMin, x1, y1, op::ExtentsMax, x2, y2};
    }
    // Runs the panel of the command wait on the active objects with the stages.
    void Apply(const TTransformSettings& settings, const std::vector<UserStage>& stages, bool allowDuplicate = true) {
        TransformSettings = settings;
        test::QueueStages(stages);
        TWorldRect frame = Frame(0, 0, 0, 0);
        TExtentsPair2D box{};
        GetFileBoundsPair2DBuffered(Path(kActiveObjectsFile), true, box);
        frame = Frame(box.Min.X, box.Min.Y, box.Max.X, box.Max.Y);
        ApplyTransformPanel(frame, allowDuplicate);
        test::FinishStages();
        EXPECT_EQ(test::StagesLeft(), 0u);
        EXPECT_EQ(TransformPanel, nullptr);
    }
};

void ExpectMapped(const std::vector<TVectorRecord>& before, const std::vector<TVectorRecord>& after,
                  const std::function<void(float&, float&)>& map, const std::string& what) {
    ASSERT_EQ(after.size(), before.size()) << what;
    for (size_t i = 0; i < before.size(); ++i) {
        float x = before[i].X, y = before[i].Y;
        map(x, y);
        EXPECT_NEAR(after[i].X, x, 1e-3f) << what << " record " << i;
        EXPECT_NEAR(after[i].Y, y, 1e-3f) << what << " record " << i;
    }
}

TEST(TransformPanelPoints, TheNineReferencePointsGoRowByRowFromTheTopLeft) {
    const TWorldRect f{op::ExtentsMin, 10, 5, op::ExtentsMax, 30, 15};
    const float expected[10][2] = {{-1, -1}, {10, 15}, {20, 15}, {30, 15}, {10, 10}, {20, 10},
                                   {30, 10}, {10, 5},  {20, 5},  {30, 5}};
    for (int n = 1; n <= 9; ++n) {
        float x = -1, y = -1;
        GetReferencePoint(f, n, x, y);
        EXPECT_EQ(x, expected[n][0]) << n;
        EXPECT_EQ(y, expected[n][1]) << n;
    }
    for (int n : {0, 10}) {
        float x = -1, y = -1;
        GetReferencePoint(f, n, x, y);
        EXPECT_EQ(x, -1) << n;
        EXPECT_EQ(y, -1) << n;
    }
}

// Tilting shifts x by the horizontal angle first and then y by the vertical one, using the
// already tilted x; a frame without width gives factor 0 in size mode.
TEST(TransformPanelPoints, TiltUsesTheTiltedXAndSizeCollapsesAZeroWidth) {
    const TWorldRect f{op::ExtentsMin, 10, 5, op::ExtentsMax, 30, 15};
    float x = 30, y = 15;
    MapPoint(TransformPanelMap(kPanelTilt, 45, 45, 0, 10, 5, f), x, y);
    const float tiltedX = 30 - (15 - 5);
    EXPECT_NEAR(x, tiltedX, 1e-4f);
    EXPECT_NEAR(y, 15 + (tiltedX - 10), 1e-4f);

    const TWorldRect line{op::ExtentsMin, 10, 5, op::ExtentsMax, 10, 15};
    x = 10;
    y = 15;
    MapPoint(TransformPanelMap(kPanelSize, 40, 20, 0, 10, 5, line), x, y);
    EXPECT_NEAR(x, 10, 1e-4f);
    EXPECT_NEAR(y, 5 + 10 * 2, 1e-4f);
}

// The panel's main paths, each a user's steps and the map the objects get.
TEST_F(TransformPanelTest, EachModeOfThePanelMapsTheObjectsAsTyped) {
    struct Case {
        const char* name;
        TTransformSettings settings;
        std::vector<UserStage> stages;
        std::function<void(float&, float&)> map;
    };
    const std::vector<Case> cases = {
        {"absolute position of the upper right corner",
         {0, 0, 0, kPanelPosition, 2, 3, 1},
         Then(Then(Enter("50"), Enter("50")), {ClickApply()}),
         [](float& x, float& y) { x += 20; y += 35; }},
        {"relative position",
         {0, 0, 0, kPanelPosition, 2, 5, 1},
         Then(Then({ClickSubMode()}, Then(Enter("-5"), Enter("2.5"))), {ClickApply()}),
         [](float& x, float& y) { x -= 5; y += 2.5f; }},
        {"scale -100 / 100 mirrors about the vertical through the reference",
         {100, 100, 0, kPanelScale, 2, 7, 1},
         {ClickPlus(0), ClickApply()},
         [](float& x, float&) { x = 20 - x; }},
        {"proportional: 50 typed over 100 halves the other value",
         {100, 100, 0, kPanelScale, 2, 7, 1},
         Then(Then({ClickSubMode()}, Enter("50")), {ClickApply()}),
         [](float& x, float& y) { x = 10 + (x - 10) / 2; y = 5 + (y - 5) / 2; }},
        {"proportional size: plus adds the same step to both",
         {0, 0, 0, kPanelSize, 2, 7, 1},
         {ClickSubMode(), ClickPlus(0), ClickApply()},
         [](float& x, float& y) { x = 10 + (x - 10) * 20.1f / 20; y = 5 + (y - 5) * 10.1f / 10; }},
        {"reference 10 is used as 9",
         {0, 0, 0, kPanelScale, 2, 10, 1},
         Then(Then(Enter("200"), Enter("200")), {ClickApply()}),
         [](float& x, float& y) { x = 30 + (x - 30) * 2; y = 5 + (y - 5) * 2; }},
        {"a reference chosen in the panel",
         {0, 0, 0, kPanelScale, 2, 5, 1},
         Then(Then({ClickReference(1)}, Then(Enter("50"), Enter("200"))), {ClickApply()}),
         [](float& x, float& y) { x = 10 + (x - 10) / 2; y = 15 + (y - 15) * 2; }},
        {"size about the centre",
         {0, 0, 0, kPanelSize, 2, 5, 1},
         Then(Then(Enter("40"), Enter("5")), {ClickApply()}),
         [](float& x, float& y) { x = 20 + (x - 20) * 2; y = 10 + (y - 10) / 2; }},
        {"rotate a quarter turn about an absolute centre",
         {0, 0, 0, kPanelRotate, 2, 5, 1},
         Then(Then(Then(Enter("90"), Enter("0")), Enter("0")), {ClickApply()}),
         [](float& x, float& y) { const float ox = x; x = -y; y = ox; }},
        {"the mode chosen in the panel",
         {0, 0, 0, kPanelPosition, 1, 5, 1},
         Then(Then({ClickMode(kPanelScale)}, Then(Enter("300"), Enter("100"))), {ClickApply()}),
         [](float& x, float&) { x = 20 + (x - 20) * 3; }},
    };
    for (const Case& c : cases) {
        SetActive(kBox);
        test::WriteRecordFile(Path("Layer0.TMP"), {});
        Apply(c.settings, c.stages);
        ExpectMapped(kBox, Active(), c.map, c.name);
        EXPECT_TRUE(Layer().empty()) << c.name << ": nothing is left behind";
        EXPECT_EQ(TransformSettings.Result, kTransformOnly) << c.name;
    }
    EXPECT_EQ(TransformSettings.Reference, 5);
}

// Absolute positions are stored as the offsets that were applied; a reference above 9 is
// stored as 9.
TEST_F(TransformPanelTest, TheSettingsKeepWhatWasApplied) {
    SetActive(kBox);
    Apply({0, 0, 0, kPanelPosition, 2, 10, 1}, Then(Then(Enter("40"), Enter("20")), {ClickApply()}));
    EXPECT_FLOAT_EQ(TransformSettings.ValueA, 10.0f);
    EXPECT_FLOAT_EQ(TransformSettings.ValueB, 15.0f);
    EXPECT_EQ(TransformSettings.Reference, 9);
    EXPECT_EQ(TransformSettings.Mode, kPanelPosition);
    EXPECT_EQ(TransformSettings.SubMode, 2);
}

// Duplicate: the untransformed objects are appended to the current layer and the moved ones
// stay active.
TEST_F(TransformPanelTest, DuplicateLeavesTheUntransformedCopyInTheLayer) {
    const std::vector<TVectorRecord> before = {R(11, 1, 1), R(10, 2, 1)};
    test::WriteRecordFile(Path("Layer0.TMP"), before);
    LayerRecordCount[0] = 2;
    SetActive(kBox);
    Apply({0, 0, 0, kPanelPosition, 1, 5, 2}, Then(Then(Enter("10"), Enter("0")), {ClickDuplicate()}));
    std::vector<TVectorRecord> expected = before;
    expected.insert(expected.end(), kBox.begin(), kBox.end());
    const std::vector<TVectorRecord> layer = Layer();
    ASSERT_EQ(layer.size(), expected.size());
    for (size_t i = 0; i < layer.size(); ++i) {
        EXPECT_EQ(layer[i].Op, expected[i].Op) << i;
        EXPECT_EQ(float{layer[i].X}, float{expected[i].X}) << i;
        EXPECT_EQ(float{layer[i].Y}, float{expected[i].Y}) << i;
    }
    EXPECT_EQ(LayerRecordCount[0], 7);
    ExpectMapped(kBox, Active(), [](float& x, float&) { x += 10; }, "the active copy moved");
    EXPECT_EQ(ActiveBufferInUse, 1);
    EXPECT_EQ(TransformSettings.Result, kTransformDuplicate);
}

// F1 in a value field accepts the panel with the result preset at opening (duplicate), but
// never duplicates where duplication is not offered (the handle loop).
TEST_F(TransformPanelTest, FirstFunctionKeyNeverDuplicatesWhereDuplicationIsNotAllowed) {
    for (bool allowed : {true, false}) {
        SetActive(kBox);
        test::WriteRecordFile(Path("Layer0.TMP"), {});
        LayerRecordCount[0] = 0;
        Apply({0, 0, 0, kPanelPosition, 1, 5, 2}, Then(Enter("5"), {Key(platform::VK_F1)}), allowed);
        EXPECT_EQ(Layer().size(), allowed ? kBox.size() : 0u) << allowed;
        EXPECT_EQ(TransformSettings.Result, allowed ? kTransformDuplicate : kTransformOnly) << allowed;
        ExpectMapped(kBox, Active(), [](float& x, float&) { x += 5; }, allowed ? "allowed" : "not allowed");
    }
}

// The close button, Esc and the right button change nothing but the settings.
TEST_F(TransformPanelTest, CancelChangesOnlyTheSettings) {
    const std::vector<std::vector<UserStage>> ways = {
        Then(Enter("7"), {ClickAt(1013, 75)}),
        Then(Enter("7"), {Type(27)}),
        Then(Enter("7"), {ClickAt(500, 400, platform::script::Button::Right)}),
    };
    for (size_t i = 0; i < ways.size(); ++i) {
        SetActive(kBox);
        const std::vector<uint8_t> bytes = test::ReadFileBytes(Path(kActiveObjectsFile));
        Apply({0, 0, 0, kPanelPosition, 1, 5, 2}, ways[i]);
        EXPECT_EQ(test::ReadFileBytes(Path(kActiveObjectsFile)), bytes) << i;
        EXPECT_FLOAT_EQ(TransformSettings.ValueA, 7.0f) << i;
        EXPECT_TRUE(Layer().empty()) << i;
    }
}

// An arc scaled to 200 % gets twice its radius with its end point; pen and tool records
// stay byte for byte; a rectangle record keeps its lower-left start.
TEST_F(TransformPanelTest, ArcsChangeWithTheirPointsAndPenAndToolRecordsStay) {
    const std::vector<TVectorRecord> records = {R(150, 3, 0.5f, 7), R(128, 2, 0, 0),   R(11, 10, 5),
                                                R(13, 5, 0, 3.14159265f), R(0, 20, 5), R(10, 20, 15)};
    SetActive(records);
    Apply({100, 100, 0, kPanelScale, 2, 7, 1}, Then(Then(Enter("200"), Enter("200")), {ClickApply()}));
    const std::vector<TVectorRecord> after = Active();
    ASSERT_EQ(after.size(), records.size());
    const std::vector<uint8_t> bytes = test::ReadFileBytes(Path(kActiveObjectsFile));
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 26),
              test::RecordBytes({records[0], records[1]}));
    EXPECT_EQ(after[3].Op, op::Arc);
    EXPECT_FLOAT_EQ(float{after[3].X}, 10.0f);
    EXPECT_FLOAT_EQ(float{after[3].Z}, float{records[3].Z});
    EXPECT_NEAR(after[4].X, 30.0f, 1e-4f);
    EXPECT_NEAR(after[5].Y, 25.0f, 1e-4f);
}

// No active objects, or an empty buffer: no panel at all.
TEST_F(TransformPanelTest, WithoutActiveObjectsNoPanelOpens) {
    SetActive({});
    TWorldRect frame = Frame(0, 0, 1, 1);
    ApplyTransformPanel(frame, true);
    ActiveBufferInUse = 0;
    SetActive(kBox);
    ActiveBufferInUse = 0;
    ApplyTransformPanel(frame, true);
    EXPECT_EQ(test::ReadRecordFile(Path(kActiveObjectsFile)).size(), kBox.size());
    EXPECT_FLOAT_EQ(frame.X2, 1.0f);
}

}  // namespace
}  // namespace zevo
