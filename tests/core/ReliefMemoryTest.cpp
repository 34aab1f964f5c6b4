/*
 * Checks the relief held in memory, either as raw 16-bit cells or as float heights, and its way to
 * and from files. A raw cell stands for raw * ZStep + OriginZ millimetres, and one raw value is
 * kept as the mark for an empty cell, so conversions have to carry that mark over and keep it out
 * of ordinary heights. Rows are allocated from the header, so the header is filled in first. The
 * second half runs the same checks over a table of the four save functions and injects write and
 * rename faults to show that a failed save leaves the old file whole.
 */
#include "core/ReliefMemory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "platform/Files.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

// The relief files are bare names in the test folder, the current folder.
class ReliefMemoryTest : public test::ProgramFolderTest {
protected:
    void TearDown() override {
        platform::ClearFaults();
        ProgramFolderTest::TearDown();
    }
};

TEST_F(ReliefMemoryTest, AFlatFloatReliefConvertsToTheMiddleOfTheRawRange) {
    test::WriteFloatReliefFile("flat.hrs", test::FloatReliefHeader(2, 3, 2.0f, 2.0f), std::vector<float>(6, 2.0f));
    TMemoryRelief relief;
    // A span of 0 would give a step of 0, so the flat relief is treated as 0.01 high: the step is
    // 0.01 / 32766 and the origin 2.005. Raw -16383 then gives -0.005 + 2.005 = 2, the height in
    // the file.
    LoadFloatReliefAsRaw("flat.hrs", relief);
    EXPECT_EQ(ReliefStatus, 0);
    ASSERT_EQ(relief.Raw.size(), 6u);
    EXPECT_FLOAT_EQ(relief.Header.ZStep, 0.01f / 32766.0f);
    EXPECT_FLOAT_EQ(relief.Header.OriginZ, 2.005f);
    EXPECT_EQ(relief.Header.HeightKind, 1);
    EXPECT_EQ(relief.Header.Format, 1);
    for (int16_t raw : relief.Raw) EXPECT_EQ(raw, -16383);
}

TEST_F(ReliefMemoryTest, AFloatReliefWithEmptyCellsMapsItsSpanOntoTheRawRange) {
    test::WriteFloatReliefFile("span.hrs", test::FloatReliefHeader(1, 3, 1.0f, 3.0f), {1.0f, kFloatReliefEmpty, 3.0f});
    TMemoryRelief relief;
    // The span 1 to 3 is spread over -16383 to 16383 around the origin 2, with a step of 2 /
    // 32766. The empty cell must stay out of the span, or it would squeeze the real heights into a
    // few steps.
    LoadFloatReliefAsRaw("span.hrs", relief);
    ASSERT_TRUE(relief.HasRows());
    EXPECT_EQ(relief.Raw[0], -16383);
    EXPECT_EQ(relief.Raw[1], kReliefEmptyCell);
    EXPECT_EQ(relief.Raw[2], 16383);
    // The column comes before the row in this call: cell 2 of row 0.
    EXPECT_NEAR(GetReliefCellMm(relief, 2, 0), 3.0f, 1e-4);
}

TEST_F(ReliefMemoryTest, RowsInMillimetresKeepTheEmptyMarkAndWidenTheRange) {
    TMemoryRelief relief;
    relief.Header = test::Relief16Header(1, 4, 0, 0);
    relief.Header.OriginZ = 1.0f;
    // The height range starts flat at 1, so the wider range checked below can only come from
    // reading the row.
    relief.Header.MinHeight = relief.Header.MaxHeight = 1.0f;
    ASSERT_TRUE(AllocReliefRows(relief));
    relief.Raw = {-32768, -32767, 100, 0};
    float row[4];
    // The call also writes to the header. Raw 100 gives 100 * 0.01 + 1 = 2 and raises MaxHeight,
    // raw -32768 gives -326.68 and lowers MinHeight, and the empty cell changes neither.
    GetReliefRowMm(relief, 0, row);
    EXPECT_FLOAT_EQ(row[0], -32768 * 0.01f + 1.0f);  // only -32767 is empty
    EXPECT_FLOAT_EQ(row[1], kFloatReliefEmpty);
    EXPECT_FLOAT_EQ(row[2], 2.0f);
    EXPECT_FLOAT_EQ(relief.Header.MaxHeight, 2.0f);
    EXPECT_FLOAT_EQ(relief.Header.MinHeight, -32768 * 0.01f + 1.0f);

    // Back in: heights beyond the raw range saturate instead of wrapping around.
    const float heights[4] = {kFloatReliefEmpty, 1000.0f, -1000.0f, 1.5f};
    // 1000 would need raw 99900 and is held at 32767. -1000 would need raw -100100 and is held at
    // -32766, one above the empty mark, so that a very low cell does not turn into a hole. 1.5
    // gives (1.5 - 1) / 0.01 = 50.
    PutReliefRowMm(relief, 0, heights);
    EXPECT_EQ(relief.Raw, (std::vector<int16_t>{kReliefEmptyCell, 32767, -32766, 50}));
    EXPECT_EQ(relief.Header.MaxRaw, 32767);
    EXPECT_EQ(relief.Header.MinRaw, -32766);
}

TEST_F(ReliefMemoryTest, SavedRowsReadBackInEitherOrder) {
    TMemoryRelief relief;
    // The logging loaders read only files of more than 128 records: 3 rows of 30 cells.
    relief.Header = test::Relief16Header(3, 30);
    ASSERT_TRUE(AllocReliefRows(relief));
    // The cells of a row share one number, 1 to 3 from the first row to the last, so the order of
    // the rows can be read from the file.
    for (size_t i = 0; i < relief.Raw.size(); ++i) relief.Raw[i] = static_cast<int16_t>(i / 30 + 1);
    ASSERT_TRUE(SaveReliefRaw(relief, "plain.tmr", false));
    // The last argument reverses the order of the rows and not that of the cells within them: the
    // file starts with row 3, has row 2 from cell 30 on and ends with row 1.
    ASSERT_TRUE(SaveReliefRaw(relief, "flip.tmr", true));
    ASSERT_TRUE(SaveReliefRows(relief, "channel.tmr", true));
    EXPECT_EQ(test::ReadReliefCells("plain.tmr"), relief.Raw);
    const std::vector<int16_t> flipped = test::ReadReliefCells("flip.tmr");
    ASSERT_EQ(flipped.size(), 90u);
    EXPECT_EQ(flipped.front(), 3);
    EXPECT_EQ(flipped[30], 2);
    EXPECT_EQ(flipped.back(), 1);
    // Both save functions must give the same bytes for the same order, header included.
    EXPECT_EQ(test::ReadFileBytes("channel.tmr"), test::ReadFileBytes("flip.tmr"));

    TMemoryRelief back;
    // Reading flipped undoes writing flipped, so the two have to be used as a pair.
    LoadReliefRowsFlipped("flip.tmr", back);
    EXPECT_EQ(back.Raw, relief.Raw);
    LoadRelief("plain.tmr", back);
    EXPECT_EQ(back.Raw, relief.Raw);
    EXPECT_FALSE(back.IsFloat());
}

TEST_F(ReliefMemoryTest, ARawReliefSavedAsFloatReadsBackInMillimetres) {
    TMemoryRelief relief;
    relief.Header = test::Relief16Header(1, 3, -10, 200);
    relief.Header.OriginZ = 0.5f;
    ASSERT_TRUE(AllocReliefRows(relief));
    relief.Raw = {-10, kReliefEmptyCell, 200};
    ASSERT_TRUE(SaveRawReliefAsFloat(relief, "as.hrs", false));
    EXPECT_TRUE(IsFloatReliefFile("as.hrs"));
    TMemoryRelief back;
    LoadRelief("as.hrs", back);
    ASSERT_TRUE(back.IsFloat());
    // -10 gives 0.4, 200 gives 2.5, and the raw empty mark becomes the float one instead of a
    // height. The vectors are compared exactly, so a change in the order of the float arithmetic
    // can fail here.
    EXPECT_EQ(back.Heights, (std::vector<float>{-10 * 0.01f + 0.5f, kFloatReliefEmpty, 200 * 0.01f + 0.5f}));
    EXPECT_FLOAT_EQ(GetReliefMinMm(back.Header), 0.4f);
    EXPECT_FLOAT_EQ(GetReliefMaxMm(back.Header), 2.5f);
}

TEST_F(ReliefMemoryTest, FilesTheLoadersCannotUseLeaveTheReliefWithoutRows) {
    TMemoryRelief relief;
    // The 7 rows serve as a marker that shows whether a failed load has overwritten the header.
    relief.Header = test::Relief16Header(7, 7);
    ReliefStatus = 0;
    LoadReliefRaw("missing.tmr", relief);
    EXPECT_EQ(ReliefStatus, kReliefStatusMissingFile);
    EXPECT_FALSE(relief.HasRows());

    // Only the header: the relief keeps the header it had.
    test::WriteReliefFile("header.tmr", test::Relief16Header(2, 2), {});
    // ReliefStatus keeps the error of the missing file until it is cleared.
    ReliefStatus = 0;
    LoadReliefRaw("header.tmr", relief);
    EXPECT_EQ(relief.Header.Rows, 7);
    EXPECT_FALSE(relief.HasRows());

    // Fewer rows than the header names: refused, never read past the end.
    test::WriteReliefFile("short.tmr", test::Relief16Header(20, 20), std::vector<int16_t>(100, 3));
    ReliefStatus = 0;
    // The header asks for 20 * 20 = 400 cells, but the file has 100.
    LoadReliefRaw("short.tmr", relief);
    EXPECT_EQ(ReliefStatus, kReliefStatusBlock);
    EXPECT_FALSE(relief.HasRows());
    // LoadReliefRows reports the same short file through CalcErrorCode, so callers have to check
    // the variable that belongs to the loader they use.
    CalcErrorCode = 0;
    LoadReliefRows("short.tmr", relief);
    EXPECT_NE(CalcErrorCode, 0);
    EXPECT_FALSE(relief.HasRows());
}

TEST_F(ReliefMemoryTest, RangeAndEmptyCellsFollowTheKind) {
    TMemoryRelief floats;
    floats.Header = test::FloatReliefHeader(1, 3, 0, 0);
    ASSERT_TRUE(AllocReliefRows(floats));
    floats.Heights = {0.0f, 3.0f, 1.0f};
    UpdateReliefMinMax(floats);
    EXPECT_FLOAT_EQ(floats.Header.MinHeight, 0.0f);
    EXPECT_FLOAT_EQ(floats.Header.MaxHeight, 3.0f);
    EXPECT_EQ(floats.Header.MaxRaw, 1);
    // Only the lower limit in the header changes; the upper limit stays at 3.
    SetReliefMinMm(floats.Header, 1.5f);
    EXPECT_FLOAT_EQ(floats.Header.MinHeight, 1.5f);
    EXPECT_FLOAT_EQ(floats.Header.MaxHeight, 3.0f);

    TMemoryRelief raw;
    raw.Header = test::Relief16Header(1, 3);
    raw.Header.ZStep = 0.001f;
    ASSERT_TRUE(AllocReliefRows(raw));
    // With a raw relief the fill value is a raw value and not millimetres: -32767 makes all cells
    // empty. FillEmptyCells, in contrast, takes millimetres.
    FillReliefRows(raw, -32767.0f);
    raw.Raw[1] = 12;
    // At a step of 0.001 a height of 40 needs raw 40000, so the empty cells get the limit 32767.
    // Cell 1 holds 12 and must not be filled.
    FillEmptyCells(raw, 40.0f);
    EXPECT_EQ(raw.Raw, (std::vector<int16_t>{32767, 12, 32767}));
    UpdateReliefMinMax(raw);
    EXPECT_EQ(raw.Header.MinRaw, 12);
    EXPECT_FLOAT_EQ(raw.Header.MaxHeight, 32767 * 0.001f);
}

}  // namespace
}  // namespace zevo

namespace zevo {
namespace {

// Every writer, each on a relief of 3 rows of 30 cells of its kind.
struct TReliefWriter {
    // Holds one save function with the kind of cells it expects. The common signature is relief,
    // file name and whether the rows are flipped, which lets the loops below call the functions
    // alike. SaveRawReliefAsFloat writes floats but reads raw cells, so its floatCells is false.
    const char* name;
    bool (*save)(const TMemoryRelief&, const std::string&, bool);
    bool floatCells;
};
const TReliefWriter kReliefWriters[] = {{"SaveReliefRaw", SaveReliefRaw, false},
                                        {"SaveReliefFloat", SaveReliefFloat, true},
                                        {"SaveRawReliefAsFloat", SaveRawReliefAsFloat, false},
                                        {"SaveReliefRows", SaveReliefRows, false}};

TMemoryRelief NumberedRelief(bool floatCells) {
    TMemoryRelief relief;
    relief.Header = test::Relief16Header(3, 30);
    // The kind must be set before the rows are allocated, because the allocation depends on it.
    if (floatCells) {
        relief.Header.Format = kReliefFormatFloat;
        relief.Header.HeightKind = kHeightKindFloat;
    }
    // ASSERT_TRUE cannot be used here, since it returns without a value and this function returns
    // a relief.
    EXPECT_TRUE(AllocReliefRows(relief));
    for (size_t i = 0; i < relief.Raw.size(); ++i) relief.Raw[i] = static_cast<int16_t>(i);
    // Dividing by 100 gives a float cell the height that the raw cell of the same number has at a
    // step of 0.01, so cell 89 is 0.89 in both kinds.
    for (size_t i = 0; i < relief.Heights.size(); ++i) relief.Heights[i] = static_cast<float>(i) / 100;
    return relief;
}

// A save that fails in a row (a full disk) or at the rename leaves the relief that was
// there byte for byte, and no temporary behind.
TEST_F(ReliefMemoryTest, AFailedSaveLeavesThePreviousReliefWhole) {
    const struct {
        const char* what;
        platform::FileOp op;
        int nth;
        int error;
    } faults[] = {{"disk full from the first row on", platform::FileOp::Write, 2, platform::kErrDiskFull},
                  {"disk full at the header", platform::FileOp::Write, 1, platform::kErrDiskFull},
                  {"rename refused", platform::FileOp::Move, 1, platform::kErrAccessDenied}};
    // 308 bytes, the size of a raw relief of 3 rows of 30 cells, so an overwritten file could have
    // the right length and only the bytes would show the damage.
    const std::vector<uint8_t> previous(128 + 90 * 2, 0x5A);
    for (const TReliefWriter& w : kReliefWriters)
        for (const auto& f : faults) {
            const TMemoryRelief relief = NumberedRelief(w.floatCells);
            test::WriteFileBytes("keep.tmr", previous);
            CalcErrorCode = 0;
            ReliefStatus = 0;
            // The first write is the header and the second the first row, while the move is the
            // rename that puts the finished file in place.
            platform::InjectFault(f.op, f.nth, f.error, "keep.tmr", -1);
            EXPECT_FALSE(w.save(relief, "keep.tmr", false)) << w.name << ": " << f.what;
            // Cleared before the checks, so that the file access of the test itself cannot run
            // into the fault.
            platform::ClearFaults();
            EXPECT_EQ(test::ReadFileBytes("keep.tmr"), previous) << w.name << ": " << f.what;
            // The data goes to a temporary name first and reaches the real name only by the final
            // rename. A save that fails has to delete the temporary itself.
            EXPECT_FALSE(platform::FileExists(SaveTemporaryName("keep.tmr"))) << w.name << ": " << f.what;
        }
}

TEST_F(ReliefMemoryTest, ASaveReplacesTheFileWholeAndLeavesNoTemporary) {
    for (const TReliefWriter& w : kReliefWriters) {
        const TMemoryRelief relief = NumberedRelief(w.floatCells);
        // The old file has 5000 bytes and is longer than any of the new ones.
        test::WriteFileBytes("new.tmr", std::vector<uint8_t>(5000, 1));
        CalcErrorCode = 0;
        ReliefStatus = 0;
        ASSERT_TRUE(w.save(relief, "new.tmr", false)) << w.name;
        EXPECT_EQ(ReliefStatus, 0) << w.name;
        EXPECT_EQ(CalcErrorCode, 0) << w.name;
        EXPECT_FALSE(platform::FileExists(SaveTemporaryName("new.tmr"))) << w.name;
        TMemoryRelief back;
        LoadRelief("new.tmr", back);
        ASSERT_TRUE(back.HasRows()) << w.name;
        // Compares the last cell, number 2 * 30 + 29 = 89, so a save that stops early is noticed.
        // Millimetres are used because SaveRawReliefAsFloat reads back as another kind than it was
        // given.
        EXPECT_FLOAT_EQ(GetReliefCellMm(back, 29, 2), GetReliefCellMm(relief, 29, 2)) << w.name;
    }
}

}  // namespace
}  // namespace zevo
