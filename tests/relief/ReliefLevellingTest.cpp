// Levelling a swept height range, staggered rows, and the put-back of the working file
// when a rewrite does not finish.
#include "relief/ReliefLevelling.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "drawing/ScriptedView.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"
#include "reliefmill/ReliefWorkspace.h"
#include "support/ReliefTestFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;
using script::Button;

class ReliefLevellingTest : public test::ScriptedViewTest {
protected:
    uint16_t rows_ = 0;
    std::string Work() const { return Path("RELAR0.TMR"); }
    std::string Bak() const { return Path("RELAR0.BAK"); }
    void WriteRelief(uint16_t rows, uint16_t columns, const std::vector<int16_t>& cells, int16_t minRaw = 0,
                     int16_t maxRaw = 100) {
        rows_ = rows;
        test::WriteReliefFile(Work(), test::Relief16Header(rows, columns, minRaw, maxRaw), cells);
    }
    int X(int column) const { return test::ScreenXOf(static_cast<float>(column)); }
    int Y(int row) const { return test::ScreenYOf(static_cast<float>(rows_ - 1 - row)); }
    void TearDown() override {
        platform::ClearFaults();
        test::ScriptedViewTest::TearDown();
    }
};

TEST_F(ReliefLevellingTest, StaggeringShiftsEverySecondRowByOneCell) {
    struct Case {
        uint16_t rows, columns;
        std::vector<int16_t> cells;
        int kind;
        std::vector<int16_t> want;
    };
    const Case cases[] = {
        {3, 2, {1, 2, 3, 4, 5, 6}, 0, {1, 1, 2, 3, 4, 4, 5, 5, 6}},
        {3, 2, {1, 2, 3, 4, 5, 6}, 1, {1, 2, 2, 3, 3, 4, 5, 6, 6}},
        {2, 3, {1, 2, 3, 4, 5, 6}, 1, {1, 2, 3, 3, 4, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        WriteRelief(c.rows, c.columns, c.cells);
        const std::vector<uint8_t> before = test::ReadFileBytes(Work());
        EXPECT_TRUE(StaggerReliefRows(c.kind));
        EXPECT_EQ(test::ReadReliefCells(Work()), c.want) << c.kind;
        const TReliefHeader h = test::ReadHeaderBytes(Work());
        EXPECT_EQ(h.Columns, c.columns + 1);
        EXPECT_EQ(h.Rows, c.rows);
        EXPECT_EQ(test::ReadFileBytes(Bak()), before);
    }
}

// Relief command 1719, item 7: the stagger panel's menu beside it, its second item (odd
// rows shifted).
TEST_F(ReliefLevellingTest, TheMenuStaggersTheOddRows) {
    WriteRelief(2, 3, {1, 2, 3, 4, 5, 6});
    CursorX = 400;
    CursorY = 300;
    script::Click(Button::Left, CursorX + 30, CursorY - 32 + 38 + 21 * 6);
    script::Click(Button::Left, 336 + 30, GraphicArea.Y1 + 17 + 38 + 21);
    CommandCode = kReliefFillCommand;
    EXPECT_TRUE(RunReliefCommand(kReliefFillCommand));
    EXPECT_EQ(test::ReadReliefCells(Work()), (std::vector<int16_t>{1, 2, 3, 3, 4, 4, 5, 6}));
    EXPECT_EQ(test::ReadHeaderBytes(Work()).Columns, 4);
}

// A rewrite that stops on a short read, a short write or Escape puts the working file back
// as it was (never a file whose header names rows it does not hold), with its message.
TEST_F(ReliefLevellingTest, AnUnfinishedRewritePutsTheWorkingFileBack) {
    std::vector<int16_t> cells(6u * 4u);
    for (size_t i = 0; i < cells.size(); ++i) cells[i] = static_cast<int16_t>(i * 3);
    struct Case {
        const char* what;
        bool truncated;  // the file holds fewer rows than its header names
        bool failWrite;
        bool escape;
        bool level;      // levelling, else staggering
    };
    const Case cases[] = {
        {"staggering a short file", true, false, false, false},
        {"staggering with a failing write", false, true, false, false},
        {"staggering stopped by Escape", false, false, true, false},
        {"levelling a short file", true, false, false, true},
        {"levelling with a failing write", false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BeginCommandMessages();  // one file-error box per command
        WriteRelief(6, 4, cells);
        if (c.truncated) {
            std::vector<uint8_t> bytes = test::ReadFileBytes(Work());
            bytes.resize(bytes.size() - 10);
            test::WriteFileBytes(Work(), bytes);
        }
        const std::vector<uint8_t> before = test::ReadFileBytes(Work());
        if (c.failWrite) platform::InjectFault(platform::FileOp::Write, 3, platform::kErrDiskFull, "RELAR0.TMR");
        if (c.escape) {
            script::SetDeliverOnWait(false);  // the key waits when the rewrite looks
            script::TypeChar(27);
            script::PushBoxAnswer(platform::IDYES);
        }
        const size_t boxes = script::BoxesShown().size();
        if (!c.escape) script::PushBoxAnswer(platform::IDOK);
        const bool done = c.level ? LevelReliefRange(0, 10, 50) : StaggerReliefRows(0);
        platform::ClearFaults();
        script::SetDeliverOnWait(true);
        EXPECT_FALSE(done);
        EXPECT_EQ(script::BoxesShown().size(), boxes + 1);
        EXPECT_EQ(test::ReadFileBytes(Work()), before);
        EXPECT_EQ(test::ReadFileBytes(Bak()), before);
        test::DrainScript();
    }
}

// The sweep takes a cell only when the mouse enters it with the left button held (not the
// cell under the resting mouse where the button went down); the dialog's level starts in
// the middle of the range; every cell of the range, empty cells included when the range
// reaches down to them, becomes the level and the header gets the new range.
TEST_F(ReliefLevellingTest, ASweptRangeIsLevelledToTheMiddle) {
    WriteRelief(2, 4, {10, 30, 50, 70, 30, -32767, 40, 90}, -32767, 90);
    script::MoveMouse(X(0), Y(0));
    script::MouseDown(Button::Left, X(0), Y(0));  // 10: not taken
    script::MoveMouse(X(1), Y(0));                // 30
    script::MoveMouse(X(2), Y(0));                // 50
    script::MouseUp(Button::Left, X(2), Y(0));
    script::MoveMouse(X(3), Y(0));                // 70: passed without the button
    script::Click(Button::Right, X(3), Y(0));
    script::PressKey(platform::VK_F1);            // the dialog as it opens
    LevelHeightRange();
    EXPECT_EQ(test::ReadReliefCells(Work()), (std::vector<int16_t>{10, 40, 40, 70, 40, -32767, 40, 90}));
    const TReliefHeader h = test::ReadHeaderBytes(Work());
    EXPECT_EQ(h.MinRaw, -32767);
    EXPECT_EQ(h.MaxRaw, 90);

    // A typed range reaching down to the empty cells levels them too.
    test::DrainScript();
    script::MoveMouse(X(1), Y(1));
    script::MouseDown(Button::Left, X(1), Y(1));
    script::MoveMouse(X(2), Y(1));
    script::MouseUp(Button::Left, X(2), Y(1));
    script::Click(Button::Right, X(2), Y(1));
    script::TypeText("-327.67");
    script::TypeChar('\r');
    script::TypeText("0.2");
    script::TypeChar('\r');
    script::TypeText("0.05");
    script::TypeChar('\r');
    LevelHeightRange();
    EXPECT_EQ(test::ReadReliefCells(Work()), (std::vector<int16_t>{5, 40, 40, 70, 40, 5, 40, 90}));
    EXPECT_EQ(test::ReadHeaderBytes(Work()).MinRaw, 5);
}

// Nothing swept: no dialog, nothing changes.
TEST_F(ReliefLevellingTest, ASweepWithoutTheButtonChangesNothing) {
    WriteRelief(2, 2, {1, 2, 3, 4});
    const std::vector<uint8_t> before = test::ReadFileBytes(Work());
    script::MoveMouse(X(0), Y(0));
    script::MoveMouse(X(1), Y(1));
    script::Click(Button::Right, X(1), Y(1));
    LevelHeightRange();
    EXPECT_EQ(test::ReadFileBytes(Work()), before);
    EXPECT_FALSE(test::PosixFileExists(Bak()));
}

}  // namespace
}  // namespace zevo
