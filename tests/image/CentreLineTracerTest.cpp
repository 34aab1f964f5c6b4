#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/CodePage.h"
#include "core/ErrorNumbers.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/SystemServices.h"
#include "core/VectorRecords.h"
#include "image/CentreLineTracer.h"
#include "image/ScanRaster.h"
#include "platform/Dc.h"
#include "platform/Files.h"
#include "platform/Script.h"
#include "support/MemoryDrawing.h"
#include "support/TestSupport.h"
#include "support/TraceFixtures.h"

namespace zevo {
namespace {

namespace script = platform::script;

constexpr uint8_t kEsc = 27;
constexpr int kIdOk = 1;
constexpr int kIdYes = 6;

// The text of message n as a box shows it (Windows code page).
std::string BoxText(int16_t n) {
    std::string text = GetMessageText(n, -40);
    for (char& ch : text) ch = static_cast<char>(DosToWindowsChar(static_cast<uint8_t>(ch)));
    return text;
}

int64_t PlentyOfDisk(int16_t) { return int64_t{1} << 40; }
int64_t NoDisk(int16_t) { return 1000; }
int32_t PlentyOfMemory() { return 2000000000; }
// Room for block 0 and one more beside the reserve.
int32_t LittleMemory() { return 10000 + 6 * 65536; }

class CentreLineTracerTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        dc_ = test::OpenMemoryDrawing(400, 300, 300);
        ASSERT_NE(dc_, nullptr);
        TraceDiskFreeTestSeam = PlentyOfDisk;
        TraceFreeMemoryTestSeam = PlentyOfMemory;
    }
    void TearDown() override {
        TraceDiskFreeTestSeam = nullptr;
        TraceFreeMemoryTestSeam = nullptr;
        platform::ClearFaults();
        if (dc_ != nullptr) test::CloseMemoryDrawing(dc_);
        ProgramFolderTest::TearDown();
    }

    // The raster in "Scan0.TMP" and the descriptor globals; only `rows` rows are written
    // when given.
    void WriteScan(const test::Bitmap& picture, int32_t rows = -1) {
        ScanWidth = picture.width;
        ScanHeight = picture.height;
        ScanDpi = 300;
        test::WriteFileBytes(Path("Scan0.TMP"), test::ScanBytes(picture, rows));
    }

    // Traces with pixel size 1 and the records at the pixel centres, as the workspace does.
    std::vector<TVectorRecord> Trace() {
        RunCentreLineTracer(1, 0, false, 1.0f, 1.0f, 0.5f, -0.5f, Path("VekAR2.TMP"));
        return test::ReadVectorRecords(Path("VekAR2.TMP"));
    }

    // Records as op, pixel column and row.
    struct Point {
        int op, c, r;
        bool operator==(const Point&) const = default;
    };
    std::vector<Point> Points(const std::vector<TVectorRecord>& records) const {
        std::vector<Point> points;
        for (const TVectorRecord& r : records) points.push_back(Point{r.Op, Column(r), Row(r)});
        return points;
    }
    friend void PrintTo(const Point& p, std::ostream* os) { *os << p.op << "(" << p.c << "," << p.r << ")"; }

    // The record's pixel column and row.
    static int Column(const TVectorRecord& r) { return static_cast<int>(r.X - 0.5f); }
    int Row(const TVectorRecord& r) const { return static_cast<int>(static_cast<float>(ScanHeight) - 0.5f - r.Y); }

    platform::Dc* dc_ = nullptr;
};

TEST_F(CentreLineTracerTest, ASingleInkPixelWritesNothing) {
    test::Bitmap picture(16, 8);
    picture.Set(5, 3);
    WriteScan(picture);
    EXPECT_TRUE(Trace().empty());
    EXPECT_EQ(CalcErrorCode, 0);
    EXPECT_TRUE(test::PosixFileExists(Path("VekAR2.TMP")));
}

// The walk goes out along the stroke drawing and comes back over it as moves, which the
// point stage leaves out: one start and draws towards the far end, nothing back.
TEST_F(CentreLineTracerTest, AOnePixelStrokeIsWrittenOnceAlongItsCentre) {
    test::Bitmap picture(32, 8);
    for (int c = 5; c < 25; ++c) picture.Set(c, 3);
    WriteScan(picture);
    const std::vector<TVectorRecord> records = Trace();
    ASSERT_GE(records.size(), 2u);
    EXPECT_EQ(+records[0].Op, 11);
    EXPECT_EQ(Column(records[0]), 5);
    for (size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Row(records[i]), 3);
        EXPECT_EQ(+records[i].Z, 0.0f);
        if (i == 0) continue;
        EXPECT_EQ(+records[i].Op, 10);
        EXPECT_GT(+records[i].X, +records[i - 1].X) << "a line drawn back";
    }
    EXPECT_EQ(Column(records.back()), 24);
    EXPECT_EQ(CalcErrorCode, 0);
}

TEST_F(CentreLineTracerTest, TheBorderRowsAreClearedInTheFileAndTheEdgeColumnsInMemory) {
    test::Bitmap picture(24, 10);
    for (int c = 0; c < 24; ++c) {
        picture.Set(c, 0);
        picture.Set(c, 9);
    }
    for (int c = 0; c < 12; ++c) picture.Set(c, 4);  // touches the left edge
    WriteScan(picture);
    const std::vector<uint8_t> before = test::ReadFileBytes(Path("Scan0.TMP"));
    const std::vector<TVectorRecord> records = Trace();

    const std::vector<uint8_t> after = test::ReadFileBytes(Path("Scan0.TMP"));
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        const bool border = i < 3 || i >= after.size() - 3;
        EXPECT_EQ(after[i], border ? 0 : before[i]) << "byte " << i;
    }
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(+records[0].Op, 11);
    EXPECT_EQ(Column(records[0]), 1) << "traced from the second column";
    EXPECT_EQ(Row(records[0]), 4);
    for (const TVectorRecord& r : records) EXPECT_EQ(Row(r), 4) << "nothing of the border rows";
}

// A stroke with one step down, offered pixel by pixel. With the line-width class 0 the list
// is cut at the first point off the line from its first point: the middle of the run so
// far (10), its last point (15), the step (16) and the end. With class 4 (a pixel) the
// step stays within the tolerance and the stroke is one run to its end.
TEST_F(CentreLineTracerTest, LineWidthClassZeroCutsAtTheFirstPointOffTheLine) {
    test::Bitmap picture(40, 10);
    for (int c = 3; c < 16; ++c) picture.Set(c, 4);
    for (int c = 16; c < 30; ++c) picture.Set(c, 5);
    WriteScan(picture);
    ScanLineWidthClass = 0;
    EXPECT_EQ(Points(Trace()),
              (std::vector<Point>{{11, 3, 4}, {10, 10, 4}, {10, 15, 4}, {10, 16, 5}, {10, 28, 5}, {10, 29, 5}}));
    ScanLineWidthClass = 4;
    WriteScan(picture);
    EXPECT_EQ(Points(Trace()), (std::vector<Point>{{11, 3, 4}, {10, 28, 5}, {10, 29, 5}}));
}

// An L: with kind 4 only the pixels where the walk turns reach the list, so the corner
// and the end remain; every pixel offered (kind 0) leaves a point along the first arm.
TEST_F(CentreLineTracerTest, TraceKindFourOffersOnlyTheTurningPixels) {
    test::Bitmap picture(32, 24);
    for (int c = 4; c <= 20; ++c) picture.Set(c, 4);
    for (int r = 4; r <= 20; ++r) picture.Set(20, r);
    WriteScan(picture);
    ScanTraceKind = 4;
    EXPECT_EQ(Points(Trace()), (std::vector<Point>{{11, 4, 4}, {10, 20, 4}, {10, 20, 20}}));
    ScanTraceKind = 0;
    WriteScan(picture);
    EXPECT_EQ(Points(Trace()), (std::vector<Point>{{11, 4, 4}, {10, 13, 4}, {10, 20, 4}, {10, 20, 19}, {10, 20, 20}}));
}

TEST_F(CentreLineTracerTest, TheBlockTableHoldsAtMost2048Blocks) {
    TTraceBlockLayout layout;
    ASSERT_TRUE(GetTraceBlockLayout(65528, 16384, layout));
    EXPECT_EQ(layout.RowsPerBlock, 8);
    EXPECT_EQ(layout.BytesPerRow, 8191);
    EXPECT_EQ(layout.BlockBytes, 65528);
    EXPECT_EQ(layout.Blocks, 2048);
    EXPECT_FALSE(GetTraceBlockLayout(65528, 16385, layout));
    ASSERT_TRUE(GetTraceBlockLayout(524280, 3, layout));
    EXPECT_EQ(layout.RowsPerBlock, 1);
    EXPECT_FALSE(GetTraceBlockLayout(524288, 3, layout));
    EXPECT_FALSE(GetTraceBlockLayout(7, 3, layout));
}

// Refused before anything is written: no target, no swap file, the raster as it was.
TEST_F(CentreLineTracerTest, ARasterTheBlockTableCannotHoldIsRefused) {
    struct Case {
        int32_t width, height;
    };
    for (const Case c : {Case{65528, 16385}, Case{524288, 10}}) {
        SCOPED_TRACE(c.width);
        const size_t shown = script::BoxesShown().size();
        test::WriteFileBytes(Path("Scan0.TMP"), std::vector<uint8_t>(64, 0xFF));
        ScanWidth = c.width;
        ScanHeight = c.height;
        script::PushBoxAnswer(kIdOk);
        RunCentreLineTracer(1, 0, false, 1, 1, 0, 0, Path("VekAR2.TMP"));
        EXPECT_EQ(CalcErrorCode, kErrCancelled);
        ASSERT_EQ(script::BoxesShown().size(), shown + 1);
        EXPECT_EQ(script::BoxesShown().back().text, BoxText(kMsgScanTooLargeToTrace));
        EXPECT_FALSE(test::PosixFileExists(Path("VekAR2.TMP")));
        EXPECT_FALSE(test::PosixFileExists(Path("Scan1.TMP")));
        EXPECT_EQ(test::ReadFileBytes(Path("Scan0.TMP")), std::vector<uint8_t>(64, 0xFF));
    }
}

TEST_F(CentreLineTracerTest, TooLittleDiskSpaceTracesNothing) {
    test::Bitmap picture(32, 8);
    for (int c = 5; c < 25; ++c) picture.Set(c, 3);
    WriteScan(picture);
    TraceDiskFreeTestSeam = NoDisk;
    script::PushBoxAnswer(kIdOk);
    RunCentreLineTracer(1, 0, false, 1, 1, 0, 0, Path("VekAR2.TMP"));
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(script::BoxesShown()[0].text, BoxText(kMsgNoDiskRoom));
    EXPECT_EQ(CalcErrorCode, kErrCancelled);
    EXPECT_FALSE(test::PosixFileExists(Path("VekAR2.TMP")));
}

// Escape answered yes after ten rows: the strokes traced so far are still in the buffer
// and never written; the run reports the cancel.
TEST_F(CentreLineTracerTest, EscapeAnsweredYesCancelsWithoutTheFinalFlush) {
    // Typed keys reach the program through its window, which draws in place of the
    // off-screen context.
    test::CloseMemoryDrawing(dc_);
    dc_ = nullptr;
    test::OpenTestWindow(400, 300);
    test::Bitmap picture(64, 40);
    for (int r = 2; r < 38; r += 3)
        for (int c = 4; c < 60; ++c) picture.Set(c, r);
    WriteScan(picture);
    ASSERT_FALSE(Trace().empty());

    WriteScan(picture);
    script::TypeText("abcdefghi");
    script::TypeChar(kEsc);
    script::PushBoxAnswer(kIdYes);
    const std::vector<TVectorRecord> records = Trace();
    EXPECT_EQ(CalcErrorCode, kErrCancelled);
    EXPECT_TRUE(records.empty());
    EXPECT_EQ(script::PendingEvents(), 0u);
}

TEST_F(CentreLineTracerTest, AFailedWriteOfTheOutputShowsMessage8AndEndsWithAnError) {
    test::Bitmap picture(256, 200);
    test::DrawTestText(picture, 2);  // far more than one buffer of records
    WriteScan(picture);
    platform::InjectFault(platform::FileOp::Write, 1, 112, "VekAR2");
    script::PushBoxAnswer(kIdOk);
    Trace();
    EXPECT_EQ(CalcErrorCode, kErrBlock);
    ASSERT_FALSE(script::BoxesShown().empty());
    EXPECT_EQ(script::BoxesShown()[0].text, BoxText(kMsgWriteError));
}

// A file that ends before the descriptor's last row: traced as far as it holds rows, the
// rest is paper, and the file is neither read past its end nor extended.
TEST_F(CentreLineTracerTest, AShortRasterFileIsTracedAsFarAsItHoldsRows) {
    test::Bitmap picture(32, 64);
    for (int r = 5; r < 40; ++r) picture.Set(10, r);
    WriteScan(picture, 20);
    const std::vector<TVectorRecord> records = Trace();
    EXPECT_EQ(CalcErrorCode, 0);
    EXPECT_EQ(test::ReadFileBytes(Path("Scan0.TMP")).size(), 20u * 4u);
    ASSERT_FALSE(records.empty());
    int lowest = 0;
    for (const TVectorRecord& r : records) lowest = std::max(lowest, Row(r));
    EXPECT_EQ(lowest, 19);
}

// Blocks loaded on demand with their marks swapped through "Scan1.TMP" give the same
// records as a raster held whole.
TEST_F(CentreLineTracerTest, SwappedBlocksGiveTheSameResultAsMemory) {
    test::Bitmap picture(8192, 700);  // 63 rows a block, 12 blocks
    test::DrawTestText(picture, 3);
    TTraceBlockLayout layout;
    ASSERT_TRUE(GetTraceBlockLayout(8192, 700, layout));
    ASSERT_EQ(layout.Blocks, 12);
    WriteScan(picture);
    const std::vector<TVectorRecord> whole = Trace();
    EXPECT_EQ(test::ReadFileBytes(Path("Scan1.TMP")).size(), 0u);

    WriteScan(picture);
    TraceFreeMemoryTestSeam = LittleMemory;
    const std::vector<TVectorRecord> swapped = Trace();
    EXPECT_EQ(CalcErrorCode, 0);
    EXPECT_EQ(test::ReadFileBytes(Path("Scan1.TMP")).size(), size_t{12} * static_cast<size_t>(layout.BlockBytes));
    ASSERT_EQ(swapped.size(), whole.size());
    EXPECT_EQ(std::memcmp(swapped.data(), whole.data(), whole.size() * sizeof(TVectorRecord)), 0);
    EXPECT_GT(whole.size(), 1000u);
}

// Random specks and blobs (a third of the pixels ink): every walk ends, every record lies
// on an ink pixel inside the paper frame, and swapping the blocks changes nothing.
TEST_F(CentreLineTracerTest, NoiseIsTracedOntoInkPixelsTheSameWithAndWithoutSwapping) {
    test::Bitmap picture(8192, 200);
    uint32_t seed = 7;
    for (int r = 0; r < picture.height; ++r)
        for (int c = 0; c < picture.width; ++c) {
            seed = seed * 1103515245u + 12345u;
            if ((seed >> 16) % 3 == 0) picture.Set(c, r);
        }
    WriteScan(picture);
    const std::vector<TVectorRecord> whole = Trace();
    ASSERT_EQ(CalcErrorCode, 0);
    ASSERT_GT(whole.size(), 10000u);
    for (const Point& p : Points(whole)) {
        ASSERT_TRUE(picture.Get(p.c, p.r)) << p.c << ", " << p.r;
        ASSERT_TRUE(p.c > 0 && p.c < picture.width - 1 && p.r > 0 && p.r < picture.height - 1);
    }
    WriteScan(picture);
    TraceFreeMemoryTestSeam = LittleMemory;
    const std::vector<TVectorRecord> swapped = Trace();
    ASSERT_EQ(swapped.size(), whole.size());
    EXPECT_EQ(std::memcmp(swapped.data(), whole.data(), whole.size() * sizeof(TVectorRecord)), 0);
}

// A swap file that stops taking blocks midway ends the run with the file error instead
// of tracing on with lost marks; the output holds only the buffers written before, never
// the final flush.
TEST_F(CentreLineTracerTest, AFailingSwapFileEndsTheRunWithAFileError) {
    test::Bitmap picture(8192, 700);
    test::DrawTestText(picture, 3);
    WriteScan(picture);
    TraceFreeMemoryTestSeam = LittleMemory;
    // The 12 empty mark blocks are written; the first eviction fails, and every one after.
    platform::InjectFault(platform::FileOp::Write, 13, 112, "Scan1", -1);
    const std::vector<TVectorRecord> records = Trace();
    EXPECT_EQ(CalcErrorCode, kErrBlock);
    EXPECT_EQ(records.size() % kTraceRecordBuffer, 0u);

    platform::ClearFaults();
    WriteScan(picture);
    EXPECT_GT(Trace().size(), records.size());
}

// The records' placement: X = c x pw + x0, Y = (ScanHeight - r) x ph + y0.
TEST_F(CentreLineTracerTest, RecordsArePlacedByPixelSizeAndOffset) {
    test::Bitmap picture(32, 8);
    for (int c = 5; c < 25; ++c) picture.Set(c, 3);
    WriteScan(picture);
    TraceCentreLines(2, 0, false, 0.25f, 0.5f, 10.0f, 20.0f, Path("VekAR1.TMP"));
    const std::vector<TVectorRecord> records = test::ReadVectorRecords(Path("VekAR1.TMP"));
    ASSERT_FALSE(records.empty());
    EXPECT_FLOAT_EQ(+records[0].X, 5 * 0.25f + 10.0f);
    EXPECT_FLOAT_EQ(+records[0].Y, (8 - 3) * 0.5f + 20.0f);
    EXPECT_FLOAT_EQ(+records.back().X, 24 * 0.25f + 10.0f);
}

}  // namespace
}  // namespace zevo
