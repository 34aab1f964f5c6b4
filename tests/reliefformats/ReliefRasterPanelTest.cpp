// The relief raster panel: the facts it writes for a header (file size, raster, size,
// corners with and without the Z origin), the panel opened and closed over the view, and
// the information command that waits for its close button or a right click.
#include "reliefformats/ReliefRasterPanel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/GeneralSettings.h"
#include "core/Messages.h"
#include "core/QuietFiles.h"
#include "core/ScreenLayout.h"
#include "core/WorkFiles.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/DialogTestScript.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

namespace script = platform::script;
using test::ClickAt;
using test::Do;
using test::QueueStages;

// On the 1024 x 768 test screen the panel is centred on the graphics view (40, 52) -
// (847, 767): (207, 330) - (678, 488), its close button (652, 334) - (675, 356).
constexpr int kCloseX = 663, kCloseY = 345;

// Each test starts from a screen filled with a known pattern, so a panel that fails to restore
// what it covered is found by comparing pixels. The message file is opened because captions and
// boxes are checked against its texts.
class ReliefRasterPanelTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::StartDialogTest();
        OpenMessageFile();
    }
    bool ScreenIsPattern() const {
        // Takes every third pixel of an area reaching beyond the panel on all four sides, so
        // leftovers at its edges count too. Any single difference is enough for false.
        for (int y = 300; y < 520; y += 3)
            for (int x = 180; x < 700; x += 3)
                if (test::ScreenPixel(x, y) != test::PatternColour(x, y)) return false;
        return true;
    }
};

// The text the panel writes at (x, y) of the panel, without its blanks.
std::string TextAt(const std::vector<TPanelText>& texts, int x, int y) {
    // The position must match exactly. All blanks are dropped, inner ones too, so the tests do not
    // depend on how numbers are padded.
    for (const TPanelText& t : texts) {
        if (t.X != x || t.Y != y) continue;
        std::string s = t.Text;
        s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
        return s;
    }
    // Stands for no text at that place, so the failure shows a question mark and not an empty
    // string.
    return "?";
}

TEST_F(ReliefRasterPanelTest, TheFileSizeIsWrittenInWholeKilobytes) {
    struct Case {
        uint16_t rows, columns;
        const char* kilobytes;
    };
    // Two bytes a cell, rounded to nearest: 4000000 / 1024 = 3906.25 gives 3906, 1000000 / 1024 =
    // 976.56 gives 977, and a single cell gives 0.
    for (const Case& k : {Case{1000, 2000, "3906"}, Case{500, 1000, "977"}, Case{1, 1, "0"}}) {
        const std::vector<TPanelText> texts = ReliefPanelTexts(test::Relief16Header(k.rows, k.columns), false);
        EXPECT_EQ(TextAt(texts, 232, 36), k.kilobytes) << k.columns;
        EXPECT_EQ(TextAt(texts, 216, 52), "x=" + std::to_string(k.columns));
        EXPECT_EQ(TextAt(texts, 304, 52), "y=" + std::to_string(k.rows));
    }
}

TEST_F(ReliefRasterPanelTest, TheZOriginIsAddedToTheCornersOnlyWhenHeightsAreAbsolute) {
    // Rows, columns, cell sizes and origins all differ between X and Y, so a mixed-up axis changes
    // the text.
    TReliefHeader h = test::Relief16Header(11, 21, 100, 300);
    h.CellSizeX = 0.5f;
    h.CellSizeY = 0.25f;
    h.ZStep = 0.01f;
    h.OriginX = 2.0f;
    h.OriginY = -1.0f;
    h.OriginZ = 5.0f;
    struct Line {
        int x, y;
        const char* relative;
        const char* absolute;
    };
    // The size counts whole cells, 21 x 0.5 = 10.5, but the far corner is the last cell's
    // position, 2 + 20 x 0.5 = 12. Heights are raw value x step: 100 and 300 give 1 and 3, and the
    // origin of 5 makes them 6 and 8. The differences z=200 and z=2.000 stay the same either way.
    const Line lines[] = {
        {392, 52, "z=200", "z=200"},          {216, 68, "x=10.500", "x=10.500"}, {304, 68, "y=2.750", "y=2.750"},
        {392, 68, "z=2.000", "z=2.000"},      {216, 84, "x=2.000", "x=2.000"},   {304, 84, "y=-1.000", "y=-1.000"},
        {392, 84, "z=1.000", "z=6.000"},      {216, 100, "x=12.000", "x=12.000"}, {304, 100, "y=1.500", "y=1.500"},
        {392, 100, "z=3.000", "z=8.000"},     {216, 116, "x=0.500", "x=0.500"},  {304, 116, "y=0.250", "y=0.250"},
        {392, 116, "z=0.0100", "z=0.0100"},
    };
    const std::vector<TPanelText> relative = ReliefPanelTexts(h, false), absolute = ReliefPanelTexts(h, true);
    for (const Line& l : lines) {
        EXPECT_EQ(TextAt(relative, l.x, l.y), l.relative) << l.x << " " << l.y;
        EXPECT_EQ(TextAt(absolute, l.x, l.y), l.absolute) << l.x << " " << l.y;
    }
    EXPECT_EQ(ReliefPanelCaption(true).find(GetMessageText(kMsgReliefPanelCaption, -29)), 0u);
    EXPECT_NE(ReliefPanelCaption(true).find("[Z=" + GetMessageText(kMsgZAbsolute, -8) + "]"), std::string::npos);
    EXPECT_NE(ReliefPanelCaption(false).find("[Z=" + GetMessageText(kMsgZRelative, -8) + "]"), std::string::npos);
}

TEST_F(ReliefRasterPanelTest, ThePanelIsDrawnOverTheViewAndPutsTheScreenBackWhenItCloses) {
    test::WriteReliefFile(Path(kReliefWorkFile), test::Relief16Header(3, 4), std::vector<int16_t>(12, 1));
    ShowCurrentReliefRasterPanel(false);
    ASSERT_NE(ReliefPanelRecord, nullptr);
    EXPECT_EQ(ReliefPanelRecord->FileName.str(), ReliefFileName);
    EXPECT_EQ(ReliefPanelRecord->CloseFlag, 0);
    // Both edges belong to the panel, hence the added 1.
    EXPECT_EQ(ReliefPanelRecord->Panel.X2 - ReliefPanelRecord->Panel.X1 + 1, kReliefPanelWidth);
    EXPECT_FALSE(ScreenIsPattern());
    // A second panel replaces the first.
    ShowReliefRasterPanel(ReliefFileName, true);
    EXPECT_EQ(ReliefPanelRecord->CloseFlag, 1);
    CloseReliefRasterPanel();
    EXPECT_EQ(ReliefPanelRecord, nullptr);
    // One close is enough after two panels. Had the second saved the screen with the first still
    // on it, closing would bring the first panel back and not the pattern.
    EXPECT_TRUE(ScreenIsPattern());
    CloseReliefRasterPanel();  // nothing open: nothing happens
    EXPECT_TRUE(script::BoxesShown().empty());
}

TEST_F(ReliefRasterPanelTest, TheInformationCommandWaitsForItsCloseButtonOrARightClick) {
    // Without a relief: message 42.
    script::PushBoxAnswer(platform::IDOK);
    ShowReliefRasterInfo();
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(script::BoxesShown()[0].text, GetMessageText(kMsgNoReliefData, -39));

    test::WriteReliefFile(Path(kReliefWorkFile), test::Relief16Header(3, 4), std::vector<int16_t>(12, 1));
    // Noted from within the running command, because the panel is gone again by the time
    // ShowReliefRasterInfo returns.
    bool openAfterOutsideClick = false;
    // The steps are queued first, since the command does not return until it is closed. The first
    // click lies inside the panel but off its close button and must leave it open.
    QueueStages({ClickAt(300, 420), Do([&] { openAfterOutsideClick = ReliefPanelRecord != nullptr; }),
                 ClickAt(kCloseX, kCloseY)});
    ShowReliefRasterInfo();
    test::FinishStages();
    EXPECT_TRUE(openAfterOutsideClick);
    EXPECT_EQ(ReliefPanelRecord, nullptr);
    EXPECT_TRUE(ScreenIsPattern());

    // A right click closes the panel even though (100, 100) lies outside it.
    QueueStages({ClickAt(100, 100, script::Button::Right)});
    ShowReliefRasterInfo();
    test::FinishStages();
    EXPECT_EQ(ReliefPanelRecord, nullptr);
    // Still the one box from the start: neither way of closing brings up a message.
    EXPECT_EQ(script::BoxesShown().size(), 1u);
}

}  // namespace
}  // namespace zevo
