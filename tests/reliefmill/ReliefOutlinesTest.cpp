// The slice-and-trace of a relief, the relief outline command, and the reduction hook of
// relief machining.
#include "reliefmill/ReliefOutlines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ScreenPixels.h"
#include "core/WorkFiles.h"
#include "drawing/ScriptedView.h"
#include "image/CentreLineTracer.h"
#include "reliefmill/ReliefWorkspace.h"
#include "reliefmill/ReliefPasses.h"
#include "support/ReliefTestFiles.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

int64_t PlentyOfDisk(int16_t) { return int64_t{1} << 40; }
int32_t PlentyOfMemory() { return 2000000000; }

class ReliefOutlinesTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        TraceDiskFreeTestSeam = PlentyOfDisk;
        TraceFreeMemoryTestSeam = PlentyOfMemory;
    }
    void TearDown() override {
        TraceDiskFreeTestSeam = nullptr;
        TraceFreeMemoryTestSeam = nullptr;
        ProgramFolderTest::TearDown();
    }
};

TEST_F(ReliefOutlinesTest, TheContoursOfASliceFollowTheRaisedBlockInMillimetres) {
    // 20 x 20 cells of 0.5 mm from (10, 20); a block of columns 5..14 and rows 5..14 at
    // 2 mm, the rest at 0.
    TReliefHeader h = test::Relief16Header(20, 20, 0, 200);
    h.CellSizeX = h.CellSizeY = 0.5f;
    h.OriginX = 10.0f;
    h.OriginY = 20.0f;
    std::vector<int16_t> cells(400, 0);
    for (int r = 5; r < 15; ++r)
        for (int c = 5; c < 15; ++c) cells[static_cast<size_t>(r * 20 + c)] = 200;
    test::WriteReliefFile("R.TMR", h, cells);
    const std::string out = WorkFilePath("OUT.TMP");
    SliceReliefToContours("R.TMR", out, h, 1.0f);
    const std::vector<TVectorRecord> records = test::ReadRecordFile(Path("OUT.TMP"));
    ASSERT_FALSE(records.empty());
    float x1 = 1e9f, x2 = -1e9f, y1 = 1e9f, y2 = -1e9f;
    for (const TVectorRecord& r : records) {
        const float x = r.X, y = r.Y;
        x1 = std::min(x1, x);
        x2 = std::max(x2, x);
        y1 = std::min(y1, y);
        y2 = std::max(y2, y);
    }
    // Columns 5..14 have their centres at 12.5 .. 17; the outline runs half a cell outside.
    EXPECT_NEAR(x1, 12.25f, 0.01f);
    EXPECT_NEAR(x2, 17.25f, 0.01f);
    // Rows 5..14 from the top of 20 rows: centres at y = 20 + (19 - row) x 0.5 = 22.5 .. 27.
    EXPECT_NEAR(y1, 22.25f, 0.01f);
    EXPECT_NEAR(y2, 27.25f, 0.01f);
    EXPECT_EQ(test::ReadFileBytes(Path(kScanFile)).size(), 0u);
    // A slice above the top leaves no ink but the file; an unreadable relief an empty file.
    SliceReliefToContours("MISSING.TMR", out, h, 1.0f);
    EXPECT_TRUE(test::ReadRecordFile(Path("OUT.TMP")).empty());
}

TEST_F(ReliefOutlinesTest, ReliefMachiningReducesThroughTheHook) {
    TReliefHeader h = test::Relief16Header(1200, 1200, 0, 3);
    h.CellSizeX = h.CellSizeY = 0.1f;
    std::vector<int16_t> cells(1200u * 1200u, 1);
    cells[0] = 3;
    test::WriteReliefFile("A.TMR", h, cells);
    ReliefStatus = 0;
    ReduceReliefFileHook("A.TMR", "B.TMR", 0.2f);
    const TReliefHeader out = test::ReadHeaderBytes("B.TMR");
    EXPECT_EQ(out.Columns, 600);
    EXPECT_EQ(test::ReadReliefCells("B.TMR")[0], 3);
}

namespace script = platform::script;

class ReliefOutlineCommandTest : public test::ScriptedViewTest {
protected:
    void SetUp() override {
        test::ScriptedViewTest::SetUp();
        TraceDiskFreeTestSeam = PlentyOfDisk;
        TraceFreeMemoryTestSeam = PlentyOfMemory;
    }
    void TearDown() override {
        TraceDiskFreeTestSeam = nullptr;
        TraceFreeMemoryTestSeam = nullptr;
        test::ScriptedViewTest::TearDown();
    }
};

// Command 1720, item 1: a cell of the ground beside the raised block is picked and the
// level dialog confirmed; the outline of everything above the picked height (the block)
// goes into the waiting objects.
TEST_F(ReliefOutlineCommandTest, TheOutlineAtAPickedHeightFollowsTheBlock) {
    // 40 x 30 cells of 1 mm from (0, 0): raw 0, a block of columns 10..19 and rows (from
    // the bottom) 5..14 at raw 100, one cell of it at 150.
    std::vector<int16_t> cells(40u * 30u, 0);
    for (int r = 5; r <= 14; ++r)
        for (int c = 10; c <= 19; ++c) cells[static_cast<size_t>((29 - r) * 40 + c)] = 100;
    cells[static_cast<size_t>((29 - 10) * 40 + 15)] = 150;
    test::WriteReliefFile(Path("RELAR0.TMR"), test::Relief16Header(30, 40, 0, 150), cells);
    CursorX = 400;
    CursorY = 300;
    script::Click(script::Button::Left, CursorX + 30, CursorY - 32 + 38);  // item 1
    test::ScriptMove(3, 3);
    test::ScriptClick(3, 3);                                                 // a cell at raw 0
    script::Click(script::Button::Left, ScreenWidth - 36, 80 + 15);          // OK
    CommandCode = kReliefOutlineCommand;
    EXPECT_TRUE(RunReliefCommand(kReliefOutlineCommand));
    const std::vector<TVectorRecord> records = test::ReadRecordFile(Path(kParkingFile));
    ASSERT_FALSE(records.empty());
    float x1 = 1e9f, x2 = -1e9f, y1 = 1e9f, y2 = -1e9f;
    for (const TVectorRecord& r : records) {
        const float x = r.X, y = r.Y;
        x1 = std::min(x1, x);
        x2 = std::max(x2, x);
        y1 = std::min(y1, y);
        y2 = std::max(y2, y);
    }
    // The block's cells 10..19 and 5..14 with half a cell outside (corners rounded).
    EXPECT_NEAR(x1, 9.5f, 0.3f);
    EXPECT_NEAR(x2, 19.5f, 0.3f);
    EXPECT_NEAR(y1, 4.5f, 0.3f);
    EXPECT_NEAR(y2, 14.5f, 0.3f);
    EXPECT_EQ(test::ReadFileBytes(Path(kScanFile)).size(), 0u);
}

}  // namespace
}  // namespace zevo
