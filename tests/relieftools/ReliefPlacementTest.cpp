// Placing a relief file into the working relief: the heights placed, the lowest level and
// empty cells left out, the turned rectangle, the float engine, and the insert work file.
#include "relieftools/ReliefPlacement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <filesystem>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/QuietFiles.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "relief/ReliefWork.h"
#include "reliefformats/RlfRelief.h"
#include "support/ReliefTestFiles.h"

namespace zevo {
namespace {

constexpr int16_t E = kReliefEmptyCell;

TVectorRecord Vec(float x, float y, float z) {
    TVectorRecord r{};
    r.X = x;
    r.Y = y;
    r.Z = z;
    return r;
}

class ReliefPlacementTest : public test::ProgramFolderTest {
protected:
    static constexpr uint16_t kWorkRows = 10, kWorkColumns = 12;
    // A flat working relief of 12 x 10 cells of 1 mm at raw 0, ZStep 0.01.
    void WriteFlatWork() {
        test::WriteReliefFile("RELAR0.TMR", test::Relief16Header(kWorkRows, kWorkColumns, 0, 0),
                              std::vector<int16_t>(kWorkRows * kWorkColumns, 0));
    }
    // The source: 4 columns x 3 rows, raw 10 the lowest level, one empty cell.
    //   top row:    10  20  30  E
    //   middle:     10  40  50  60
    //   bottom:     10  10  70  80
    void WriteSource() {
        TReliefHeader h = test::Relief16Header(3, 4, 10, 80);
        h.OriginX = 50.0f;  // the source's origins never count
        h.OriginY = -7.0f;
        test::WriteReliefFile("SRC.TMR", h, {10, 20, 30, E, 10, 40, 50, 60, 10, 10, 70, 80});
    }
    // The working cell of column c and row r counted from the bottom.
    static int16_t WorkCell(const std::vector<int16_t>& cells, int c, int r) {
        return cells[static_cast<size_t>((kWorkRows - 1 - r) * kWorkColumns + c)];
    }
};

TEST_F(ReliefPlacementTest, AnUnturnedPlacementRaisesTheSourceHeightsByZWithoutItsLowestLevel) {
    WriteFlatWork();
    WriteSource();
    std::vector<TVectorRecord> outline;
    CalcErrorCode = 0;
    PlaceReliefInWork(Vec(2, 3, 2.0f), Vec(1, 1, 1), kCombineOr, outline, false, true, "SRC.TMR", 0.0f);
    const std::vector<int16_t> cells = test::ReadReliefCells("RELAR0.TMR");
    // Source column a and row b (from the bottom) land on column 2 + a, row 3 + b, at
    // 2 mm + their height: raw 200 + cell.
    const int16_t source[3][4] = {{10, 10, 70, 80}, {10, 40, 50, 60}, {10, 20, 30, E}};
    for (int r = 0; r < kWorkRows; ++r) {
        for (int c = 0; c < kWorkColumns; ++c) {
            int16_t want = 0;
            const int a = c - 2, b = r - 3;
            if (a >= 0 && a < 4 && b >= 0 && b < 3) {
                const int16_t s = source[b][a];
                if (s > 10) want = static_cast<int16_t>(200 + s);
            }
            // The empty cell and the cells next to it that need it for their samples.
            if (a == 3 && b == 2) want = 0;
            EXPECT_EQ(WorkCell(cells, c, r), want) << "column " << c << " row " << r;
        }
    }
    ASSERT_EQ(outline.size(), static_cast<size_t>(kPlacementOutlineRecords));
    EXPECT_FLOAT_EQ(outline[2].X, 5.0f);
    EXPECT_FLOAT_EQ(outline[2].Y, 5.0f);
}

TEST_F(ReliefPlacementTest, ATurnedPlacementFillsOnlyTheTurnedRectangle) {
    WriteFlatWork();
    TReliefHeader h = test::Relief16Header(3, 4, 0, 100);
    test::WriteReliefFile("SRC.TMR", h, std::vector<int16_t>(12, 100));
    std::vector<TVectorRecord> outline;
    CalcErrorCode = 0;
    const float quarter = std::numbers::pi_v<float> / 2;
    PlaceReliefInWork(Vec(6, 2, 0.0f), Vec(1, 1, 1), kCombineOr, outline, false, true, "SRC.TMR", quarter);
    const std::vector<int16_t> cells = test::ReadReliefCells("RELAR0.TMR");
    // The source's 3 mm width runs up from (6, 2), its 2 mm height to the left: x 4 .. 6,
    // y 2 .. 5.
    int filled = 0;
    for (int r = 0; r < kWorkRows; ++r) {
        for (int c = 0; c < kWorkColumns; ++c) {
            const bool inside = c >= 4 && c <= 6 && r >= 2 && r <= 5;
            const int16_t v = WorkCell(cells, c, r);
            if (!inside) {
                EXPECT_EQ(v, 0) << "column " << c << " row " << r;
            }
            if (v != 0) {
                EXPECT_EQ(v, 100) << "column " << c << " row " << r;
                ++filled;
            }
        }
    }
    EXPECT_EQ(filled, 12);
}

TEST_F(ReliefPlacementTest, ScalesStretchTheSourceAndInterpolateBetweenItsCells) {
    WriteFlatWork();
    test::WriteReliefFile("SRC.TMR", test::Relief16Header(2, 2, 20, 100), {20, 100, 20, 100});
    std::vector<TVectorRecord> outline;
    CalcErrorCode = 0;
    // X doubled: the 1 mm between the two source cells spans 2 work cells; Z halved.
    PlaceReliefInWork(Vec(1, 1, 0.0f), Vec(2, 1, 0.5f), kCombineOr, outline, false, true, "SRC.TMR", 0.0f);
    const std::vector<int16_t> cells = test::ReadReliefCells("RELAR0.TMR");
    // sample = (cell - 20) x 0.5, o = round(0.2 x 0.5 / 0.01) = 10: columns 1, 2, 3 of
    // rows 1 and 2 get nothing (sample 0), 10 + 20, 10 + 40.
    for (int r : {1, 2}) {
        EXPECT_EQ(WorkCell(cells, 1, r), 0);
        EXPECT_EQ(WorkCell(cells, 2, r), 30);
        EXPECT_EQ(WorkCell(cells, 3, r), 50);
        EXPECT_EQ(WorkCell(cells, 4, r), 0);
    }
}

TEST_F(ReliefPlacementTest, PlacementsBeyondTheReliefAndFlatSourcesPlaceNothing) {
    struct Case {
        const char* name;
        float x, y;
        std::vector<int16_t> source;
    };
    const Case cases[] = {
        {"wholly outside", 40, 40, {0, 50, 50, 50}},
        {"all at the minimum", 2, 2, {0, 0, 0, 0}},
        {"all empty but one", 2, 2, {E, E, E, 50}},
    };
    for (const Case& c : cases) {
        WriteFlatWork();
        const std::vector<int16_t> before = test::ReadReliefCells("RELAR0.TMR");
        test::WriteReliefFile("SRC.TMR", test::Relief16Header(2, 2, 0, 50), c.source);
        std::vector<TVectorRecord> outline;
        CalcErrorCode = 0;
        PlaceReliefInWork(Vec(c.x, c.y, 1.0f), Vec(1, 1, 1), kCombineOr, outline, false, true, "SRC.TMR", 0.0f);
        EXPECT_EQ(test::ReadReliefCells("RELAR0.TMR"), before) << c.name;
    }
    // Reaching beyond the relief: only the overlap.
    WriteFlatWork();
    test::WriteReliefFile("SRC.TMR", test::Relief16Header(2, 2, 0, 50), {50, 50, 50, 50});
    std::vector<TVectorRecord> outline;
    PlaceReliefInWork(Vec(11, 9, 0.0f), Vec(1, 1, 1), kCombineOr, outline, false, true, "SRC.TMR", 0.0f);
    const std::vector<int16_t> cells = test::ReadReliefCells("RELAR0.TMR");
    EXPECT_EQ(WorkCell(cells, 11, 9), 50);
    EXPECT_EQ(std::count(cells.begin(), cells.end(), 50), 1);
}

TEST_F(ReliefPlacementTest, TheFloatEnginePlacesMillimetresAboveTheMinimum) {
    FloatReliefMode = 1;
    ReliefFileName = "SRELAR0.TMR";
    test::WriteFloatReliefFile("SRELAR0.TMR", test::FloatReliefHeader(4, 4, 0.0f, 0.0f),
                               std::vector<float>(16, 0.0f));
    test::WriteFloatReliefFile("SRC.HRS", test::FloatReliefHeader(2, 2, 1.0f, 3.0f),
                               {1.0f, 3.0f, 1.0f, 2.0f});
    std::vector<TVectorRecord> outline;
    ReliefStatus = 0;
    PlaceReliefInFloatWork(Vec(1, 1, 0.5f), Vec(1, 1, 2), kCombineOr, outline, false, true, "SRC.HRS", 0.0f);
    const std::vector<float> cells = test::ReadFloatReliefCells("SRELAR0.TMR");
    // The source's top row (1, 3) lands on row 2 from the bottom (file row 1), its bottom
    // row (1, 2) on file row 2; the cells at the minimum stay out, the others are placed
    // at z + h x sz = 0.5 + 2 h.
    const std::vector<float> want = {0, 0, 0,    0,  //
                                     0, 0, 6.5f, 0,  //
                                     0, 0, 4.5f, 0,  //
                                     0, 0, 0,    0};
    EXPECT_EQ(cells, want);
}

TEST_F(ReliefPlacementTest, OnlyRegularFilesWithAReliefAreLoadedIntoTheInsertWorkFile) {
    WriteSource();
    std::filesystem::create_directory(Path("DIR.TMR"));
    const std::vector<uint8_t> whole = test::ReadFileBytes(Path("SRC.TMR"));
    test::WriteFileBytes(Path("HEAD.TMR"), std::vector<uint8_t>(whole.begin(), whole.begin() + 128));
    // Float cells: the 16-bit engines would read them as pairs of two-byte cells.
    TReliefHeader fh = test::FloatReliefHeader(2, 2, 0.0f, 1.0f);
    test::WriteFloatReliefFile(Path("FLOAT.HRS"), fh, {0.0f, 0.5f, 1.0f, 0.25f});
    for (const char* bad : {"DIR.TMR", "HEAD.TMR", "MISSING.TMR", "FLOAT.HRS"}) {
        std::string name = bad;
        LoadReliefIntoWork2(name, 255);
        EXPECT_TRUE(name.empty()) << bad;
        EXPECT_FALSE(test::PosixFileExists(Path(kInsertWorkFile))) << bad;
    }
    std::string name = "SRC.TMR";
    LoadReliefIntoWork2(name, 255);
    EXPECT_EQ(name, kInsertWorkFile);
    EXPECT_EQ(test::ReadReliefCells(Path(kInsertWorkFile)), test::ReadReliefCells(Path("SRC.TMR")));
}

// An .RLF file is decoded into the insert work file as float cells (mm above its lowest
// raw height) while the working relief and its undo copy stay as they were; a damaged one
// loads nothing.
TEST_F(ReliefPlacementTest, TheFloatImportDecodesAnRlfFileWithoutTouchingTheWorkingRelief) {
    // 2 rows of 3 cells of 0.5 mm (padded to 8), raw 300 .. 350 at 100 steps per mm.
    const std::vector<int16_t> raw = {300, 310, 320, 330, 340, 350};
    TRlfHeader rlf = MakeRlfHeader("", 2, 3, 0.5f, 300, 350, 0.01f);
    std::vector<int16_t> padded(16, 0);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) padded[static_cast<size_t>(r * 8 + c)] = raw[static_cast<size_t>(r * 3 + c)];
    std::vector<uint8_t> bytes(sizeof rlf + padded.size() * 2);
    std::memcpy(bytes.data(), &rlf, sizeof rlf);
    std::memcpy(bytes.data() + sizeof rlf, padded.data(), padded.size() * 2);
    test::WriteFileBytes(Path("SRC.RLF"), bytes);
    std::vector<uint8_t> damaged = bytes;
    rlf.StepsPerMm = 0.0f;
    std::memcpy(damaged.data(), &rlf, sizeof rlf);
    test::WriteFileBytes(Path("BAD.RLF"), damaged);

    WriteFlatWork();
    test::WriteReliefFile("RELAR0.BAK", test::Relief16Header(1, 1, 5, 5), {5});
    const std::vector<uint8_t> work = test::ReadFileBytes(Path("RELAR0.TMR"));
    const std::vector<uint8_t> backup = test::ReadFileBytes(Path("RELAR0.BAK"));

    std::string name = "SRC.RLF";
    ImportReliefIntoWork2(name, 255);
    EXPECT_EQ(name, kInsertWorkFile);
    const TReliefHeader h = test::ReadHeaderBytes(Path(kInsertWorkFile));
    EXPECT_EQ(+h.Rows, 2);
    EXPECT_EQ(+h.Columns, 3);
    EXPECT_FLOAT_EQ(+h.CellSizeX, 0.5f);
    EXPECT_EQ(+h.HeightKind, +kHeightKindFloat);
    const std::vector<float> cells = test::ReadFloatReliefCells(Path(kInsertWorkFile));
    const std::vector<float> want = {0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f};
    ASSERT_EQ(cells.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(cells[i], want[i], 1e-5f) << i;
    TExtentsPair frame{};
    ASSERT_TRUE(ReadReliefFileFrame(kInsertWorkFile, frame));
    EXPECT_NEAR(frame.Max.X - frame.Min.X, 1.0f, 1e-5f);  // from the first to the last cell centre
    EXPECT_EQ(test::ReadFileBytes(Path("RELAR0.TMR")), work);
    EXPECT_EQ(test::ReadFileBytes(Path("RELAR0.BAK")), backup);
    EXPECT_FALSE(test::PosixFileExists(Path(kInsertReducedFile)));

    for (const char* bad : {"BAD.RLF", "MISSING.RLF"}) {
        name = bad;
        ImportReliefIntoWork2(name, 255);
        EXPECT_TRUE(name.empty()) << bad;
        EXPECT_FALSE(test::PosixFileExists(Path(kInsertWorkFile))) << bad;
        EXPECT_FALSE(test::PosixFileExists(Path(kInsertReducedFile))) << bad;
        EXPECT_EQ(test::ReadFileBytes(Path("RELAR0.TMR")), work) << bad;
    }
    EXPECT_TRUE(platform::script::BoxesShown().empty());
}

TEST_F(ReliefPlacementTest, AMirrorAppliedTwiceLeavesTheInsertWorkFileAsLoaded) {
    WriteSource();
    std::string name = "SRC.TMR";
    LoadReliefIntoWork2(name, 255);
    const std::vector<uint8_t> before = test::ReadFileBytes(Path(kInsertWorkFile));
    const std::vector<int16_t> cells = test::ReadReliefCells(Path(kInsertWorkFile));
    for (uint8_t flag : {kMirrorHeights, kMirrorRows, kMirrorColumns}) {
        ApplyReliefMirrorFlags(kInsertWorkFile, flag);
        EXPECT_NE(test::ReadReliefCells(Path(kInsertWorkFile)), cells) << int{flag};
        ApplyReliefMirrorFlags(kInsertWorkFile, flag);
        EXPECT_EQ(test::ReadFileBytes(Path(kInsertWorkFile)), before) << int{flag};
    }
}

}  // namespace
}  // namespace zevo
