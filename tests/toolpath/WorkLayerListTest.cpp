/*
 * Checks the list of work layers at two levels: ProbeWorkLayer is asked about hand-built work
 * files, and ShowLayerList is driven as a dialog by queued clicks. The fixture stores known values
 * in the special cutting section before each test, and the tests that click read that section back
 * afterwards. Clicks are aimed with positions worked out from the panel's geometry. Input has to
 * be queued before ShowLayerList is called.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/Colours.h"
#include "core/MachiningSections.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/VectorRecords.h"
#include "platform/Script.h"
#include "support/TestSupport.h"
#include "support/DialogTestScript.h"  // after TestSupport.h, which it uses
#include "support/VectorFiles.h"
#include "toolpath/WorkLayerList.h"
#include "ui/DialogLayout.h"
#include "ui/EntryFields.h"
#include "ui/Panels.h"
#include "ui/VectorDrawing.h"

namespace zevo {
namespace {

using test::ClickAt;
using test::WriteRecordFile;

TVectorRecord R(uint8_t o, float x, float y, float z = 0.0f) { return TVectorRecord{o, x, y, z}; }

// A work file: 12 header records (record 5 the colour), then the points.
std::vector<TVectorRecord> WorkFile(uint32_t rgb, std::vector<TVectorRecord> points) {
    float colour = 0;
    static_assert(sizeof colour == sizeof rgb);
    // Copies the bits, because a conversion would store 255.0 for 0x0000FF, which is another bit
    // pattern.
    std::memcpy(&colour, &rgb, sizeof colour);
    std::vector<TVectorRecord> r(12, R(op::HeaderThird, 0, 0));
    r[5] = R(op::ToolBall, 0, 0, colour);
    r.insert(r.end(), points.begin(), points.end());
    return r;
}

class WorkLayerListTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::StartDialogTest();
        TSpecialCuttingParams s{};
        // Reads first so that the bytes not set here keep their stored values when the whole
        // section is written back.
        ReadParamSection(kSpecialCuttingSection, &s, sizeof s);
        for (int n = 0; n < 12; ++n) s.Bytes54[n] = 1;
        s.Bytes52[0] = s.Bytes52[1] = 0;
        WriteParamSection(kSpecialCuttingSection, &s, sizeof s);
    }
    void TearDown() override {
        ResetParamStore();
        ProgramFolderTest::TearDown();
    }
    static TSpecialCuttingParams Section7() {
        TSpecialCuttingParams s{};
        ReadParamSection(kSpecialCuttingSection, &s, sizeof s);
        return s;
    }
    // Where the panel's parts lie: 448 wide at the right edge, below the header.
    static int Left() { return ScreenWidth - 448; }
    static int Top() { return HeaderHeight; }
    // Buttons run down columns of three, with columns 108 pixels and rows 20 pixels apart; the
    // added 50 and 10 aim inside the button. Button 7 is column 2, row 1, so its click lands at
    // Left() + 274, Top() + 78.
    static std::pair<int, int> Button(int n) {
        return {Left() + 8 + (n / 3) * 108 + 50, Top() + 48 + (n % 3) * 20 + 10};
    }
    static std::pair<int, int> Ok() { return {ScreenWidth - 1 - 48 + 11, Top() + 4 + 11}; }
    static std::pair<int, int> OptionRow(int option) { return {Left() + 20, Top() + 16 * (7 + option) + 8}; }
};

TEST_F(WorkLayerListTest, EachWorkFileShowsWhetherItHoldsA2DOrA3DPath) {
    WriteRecordFile(Path("WLayer3.TMP"), WorkFile(0x0000FF, {R(op::ContourStart, 0, 0), R(op::Point, 1, 0)}));
    WriteRecordFile(Path("WLayer10.TMP"), WorkFile(0xFF0000, {R(op::ContourStart, 0, 0), R(op::Point3D, 1, 0, 2)}));
    WriteRecordFile(Path("WLayer4.TMP"), WorkFile(0x00FF00, {}));  // a header only

    const TWorkLayerEntry missing = ProbeWorkLayer(0);
    EXPECT_EQ(missing.State, 4);
    EXPECT_EQ(missing.Colour, kColourFace);
    EXPECT_EQ(missing.Label, "-");

    const TWorkLayerEntry flat = ProbeWorkLayer(3);
    EXPECT_EQ(flat.State, 4);
    EXPECT_EQ(flat.Label, "2D       # 3");
    EXPECT_EQ(flat.Colour, GetColourRecordColour(WorkFile(0x0000FF, {})[5]));

    const TWorkLayerEntry deep = ProbeWorkLayer(10);
    EXPECT_EQ(deep.State, 6);
    EXPECT_EQ(deep.Label.rfind("3D       #", 0), 0u);
    // The prefix is 10 characters long, so a longer label has something after the "#".
    EXPECT_GT(deep.Label.size(), 10u);

    const TWorkLayerEntry header = ProbeWorkLayer(4);
    EXPECT_EQ(header.State, 0);
    EXPECT_EQ(header.Colour, kColourFace);
}

TEST_F(WorkLayerListTest, ClicksSwitchLayersAndOptionsAndOkStoresThem) {
    const auto b2 = Button(2), b7 = Button(7), ok = Ok(), row1 = OptionRow(0);
    // The click at Top() + 30 lies above the first button row, which starts at Top() + 48, so it
    // switches no layer.
    test::QueueStages({ClickAt(b2.first, b2.second), ClickAt(b7.first, b7.second), ClickAt(b7.first, b7.second),
                       ClickAt(row1.first, row1.second), test::Type('n'), ClickAt(b2.first - 40, Top() + 30),
                       ClickAt(ok.first, ok.second)});
    ShowLayerList();
    test::FinishStages();
    EXPECT_EQ(test::StagesLeft(), 0u);
    const TSpecialCuttingParams s = Section7();
    EXPECT_EQ(s.Bytes54[2], 0);
    EXPECT_EQ(s.Bytes54[7], 1);  // switched off and on again
    EXPECT_EQ(s.Bytes54[3], 1);
    EXPECT_EQ(s.Bytes52[0], 1);  // "N"
    EXPECT_EQ(s.Bytes52[1], 0);
}

TEST_F(WorkLayerListTest, TheRightButtonLeavesTheSettingsAsTheyWere) {
    const auto b2 = Button(2);
    test::QueueStages({ClickAt(b2.first, b2.second), ClickAt(10, 10, platform::script::Button::Right)});
    ShowLayerList();
    test::FinishStages();
    // The click had switched layer 2 off in the dialog; the 1 from SetUp shows that this did not
    // reach the store.
    EXPECT_EQ(Section7().Bytes54[2], 1);
}

// The hint below the layer buttons is message 188 alone: a read past its record showed the
// start of the next message ("Aktueller ...") after it.
TEST_F(WorkLayerListTest, TheHintShowsItsOwnMessageOnly) {
    // Static, so that the lambda needs no capture; cleared because it outlives one run of the
    // test.
    static std::vector<std::string> texts;
    texts.clear();
    DialogLaidOutTestSeam = [](const TDialogLayout& layout) {
        for (const TDialogText& t : layout.Texts) texts.push_back(t.Text);
    };
    test::QueueStages({ClickAt(10, 10, platform::script::Button::Right)});
    ShowLayerList();
    test::FinishStages();
    // Taken out before the first ASSERT, which leaves the test on failure and would keep the seam
    // set for later tests.
    DialogLaidOutTestSeam = nullptr;
    const std::string hint = GetMessageText(188, -39);
    // An empty hint would be a prefix of every text, and the search below would prove nothing.
    ASSERT_FALSE(hint.empty());
    // Searches by prefix so that a text running on past the hint is still found and then fails the
    // full comparison.
    const auto shown =
        std::find_if(texts.begin(), texts.end(), [&](const std::string& t) { return t.rfind(hint, 0) == 0; });
    ASSERT_NE(shown, texts.end()) << "the hint was not laid out";
    EXPECT_EQ(*shown, hint);
}

}  // namespace
}  // namespace zevo
