// Packed reliefs: the coding of single rows, whole files packed and unpacked, and damaged
// streams (rows cut short, streams ending inside a row, runs past the row's end, more
// rows than the header names).
#include "reliefformats/PackedRelief.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/ReliefFiles.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/DialogTestScript.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

namespace script = platform::script;
using Bytes = std::vector<uint8_t>;

// Answers queued with script::PushBoxAnswer; the numbers are those the Windows API gives IDOK and
// IDYES.
constexpr int kIdOk = 1;
constexpr int kIdYes = 6;

// Codes one row into an empty buffer, so the result holds the bytes of that row alone. No earlier
// row is handed over, so the same-row code 0x0B does not come up here and is left to the
// whole-file tests.
Bytes PackRow(const std::vector<int16_t>& cells) {
    Bytes out;
    PackReliefRow(cells.data(), static_cast<int32_t>(cells.size()), out);
    return out;
}

// The header section of a small relief (Format 2, Rows, Columns, MaxRaw 100, cell sizes
// and Z step as tags 7 to 9), ready for rows to be appended.
Bytes PackedHeader(uint16_t rows, uint16_t columns) {
    // Each tag is followed by a two-byte value, low byte first: 300 rows would be 3, 0x2C, 0x01.
    // Tag 5, MinRaw, is left out, so these streams name no lowest value.
    Bytes b = {1, 2, 0, 3, static_cast<uint8_t>(rows), static_cast<uint8_t>(rows >> 8), 4,
               static_cast<uint8_t>(columns), static_cast<uint8_t>(columns >> 8), 6, 100, 0};
    for (uint8_t tag : {7, 8, 9}) {
        const float f = 1.0f;
        uint8_t v[4];
        std::memcpy(v, &f, 4);
        b.push_back(tag);
        b.insert(b.end(), v, v + 4);
    }
    b.push_back(kHeaderEndCode);
    return b;
}

// The caller must have checked that Relief holds at least a header. The subtraction is unsigned
// and would wrap to a huge cell count otherwise, which is why the table test asserts the size
// first.
std::vector<int16_t> CellsOf(const TUnpackResult& r) {
    std::vector<int16_t> cells((r.Relief.size() - sizeof(TReliefHeader)) / 2);
    if (!cells.empty()) std::memcpy(cells.data(), r.Relief.data() + sizeof(TReliefHeader), cells.size() * 2);
    return cells;
}

// Control bytes read as follows: 0x00 starts a row with its first cell, 0x3F sets a later cell
// outright, 0x40 to 0x7F begin a run of signed byte steps, 0x80 to 0xBF repeat the last cell, and
// 0x0A stores the row raw. The low six bits of a run hold its length minus 1, so 0x83 repeats four
// times.
TEST(PackedReliefRowTest, RowsCodeAsRunsDeltasAbsoluteCellsOrRaw) {
    struct Case {
        const char* what;
        std::vector<int16_t> cells;
        Bytes coded;
    };
    std::vector<int16_t> flat(1000, 5);
    // The first cell takes three bytes and leaves 999 repeats: 15 runs of 64 make 960, and the
    // remaining 39 are 0x80 + 38 = 0xA6.
    Bytes flatCoded = {0x00, 0x05, 0x00};
    for (int k = 0; k < 15; ++k) flatCoded.push_back(0xBF);
    flatCoded.push_back(0xA6);
    // A step of 128 does not fit a signed byte and so needs the absolute form. The row {0, 300}
    // would take six bytes as 0x00 0 0 0x3F 0x2C 0x01 but takes five raw. The one-column row needs
    // three bytes either way, and raw is expected.
    const std::vector<Case> cases = {
        {"repeat, a step of 128, repeat", {0, 0, 0, 0, 0, 128, 128, 128, 128, 128},
         {0x00, 0x00, 0x00, 0x83, 0x3F, 0x80, 0x00, 0x83}},
        {"a delta run ends before two equal neighbours", {0, 1, 2, 3, 3, 3, 3},
         {0x00, 0x00, 0x00, 0x42, 0x01, 0x01, 0x01, 0x82}},
        {"steps of exactly +-127 stay in one delta run", {0, 127, 0, -127, 0},
         {0x00, 0x00, 0x00, 0x43, 0x7F, 0x81, 0x81, 0x7F}},
        {"a single equal neighbour is a delta of 0", {10, 11, 11, 12, 13},
         {0x00, 0x0A, 0x00, 0x43, 0x01, 0x00, 0x01, 0x01}},
        {"a flat row of 1000 cells", flat, flatCoded},
        {"a step of 300 is stored raw", {0, 300}, {0x0A, 0x00, 0x00, 0x2C, 0x01}},
        {"a one-column row is stored raw", {-2}, {0x0A, 0xFE, 0xFF}},
    };
    for (const Case& c : cases) EXPECT_EQ(PackRow(c.cells), c.coded) << c.what;
}

TEST(PackedReliefRowTest, RunsHoldAtMost64Cells) {
    // Neighbours always differ by 1, so no repeat run can break up the deltas: 129 of them follow
    // the first cell.
    std::vector<int16_t> ramp(130);
    for (size_t k = 0; k < ramp.size(); ++k) ramp[k] = static_cast<int16_t>(k);
    const Bytes coded = PackRow(ramp);
    // cell 0, then 64 deltas, 64 deltas and 1 delta
    ASSERT_EQ(coded.size(), 3u + 65 + 65 + 2);
    // 0x7F is 0x40 + 63, a full run of 64 deltas. With its control byte it takes 65 bytes, which
    // puts the next control byte at 3 + 65.
    EXPECT_EQ(coded[3], 0x7F);
    EXPECT_EQ(coded[3 + 65], 0x7F);
    EXPECT_EQ(coded[3 + 130], 0x40);
}

class PackedReliefFileTest : public test::ProgramFolderTest {
protected:
    // CalcErrorCode is shared by the whole program, so a value left by an earlier test would
    // otherwise reach the check in the Escape test.
    void SetUp() override {
        ProgramFolderTest::SetUp();
        CalcErrorCode = 0;
    }
    // Packs and unpacks a relief, returning the packed bytes.
    Bytes RoundTrip(const TReliefHeader& h, const std::vector<int16_t>& cells) {
        // The three files stay in the test's folder. The results of both calls are not checked
        // here, so callers compare back.HRL with the cells they passed in.
        test::WriteReliefFile(Path("in.HRL"), h, cells);
        WritePackedRelief(Path("in.HRL"), Path("out.HRP"));
        ReadPackedRelief(Path("out.HRP"), Path("back.HRL"));
        return test::ReadFileBytes(Path("out.HRP"));
    }
};

TEST_F(PackedReliefFileTest, AReliefReadsBackWholeWithItsHeaderFields) {
    TReliefHeader h = test::Relief16Header(4, 3, -20, 700);
    // Format goes in as 0 but is expected back as kReliefFormat16, so this field is not simply
    // carried through.
    h.Format = 0;
    h.OriginX = 12.5f;
    h.OriginZ = -1.0f;
    h.Code = "AB12";
    h.Title = "Rose";
    // a packed row, the same row again, a raw row (steps above 127), a delta row
    const std::vector<int16_t> cells = {5, 5, 5, 5, 5, 5, -20, 400, 700, 1, 2, 3};
    const Bytes packed = RoundTrip(h, cells);
    EXPECT_EQ(test::ReadReliefCells(Path("back.HRL")), cells);
    const TReliefHeader back = test::ReadHeaderBytes(Path("back.HRL"));
    EXPECT_EQ(back.Format, kReliefFormat16);
    EXPECT_EQ(back.Rows, 4);
    EXPECT_EQ(back.Columns, 3);
    EXPECT_EQ(back.MinRaw, -20);
    EXPECT_EQ(back.MaxRaw, 700);
    EXPECT_FLOAT_EQ(back.CellSizeX, 1.0f);
    EXPECT_FLOAT_EQ(back.ZStep, 0.01f);
    EXPECT_FLOAT_EQ(back.OriginX, 12.5f);
    EXPECT_FLOAT_EQ(back.OriginY, 0.0f);
    EXPECT_FLOAT_EQ(back.OriginZ, -1.0f);
    EXPECT_EQ(back.Code.str(), "AB12");
    EXPECT_EQ(back.Title.str(), "Rose");
    // Origin Y is 0 and so absent: tags 1, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14, then "<".
    std::vector<uint8_t> tags;
    // The end code is looked for at tag positions only, since a value byte may happen to equal it.
    // Tags up to 6 carry two bytes, 7 to 12 carry four, and later ones a length byte and that many
    // characters: a length of 4 moves k on by 1 + 1 + 4 = 6.
    for (size_t k = 0; k < packed.size() && packed[k] != kHeaderEndCode;) {
        const uint8_t t = packed[k];
        tags.push_back(t);
        k += 1 + (t <= 6 ? 2 : t <= 12 ? 4 : 1 + packed[k + 1]);
    }
    EXPECT_EQ(tags, (std::vector<uint8_t>{1, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14}));
    // 0x00 5 0x81 | 0x0B | 0x0A and 6 bytes | 0x00 1 0x41 1 1
    const Bytes tail(packed.end() - 18, packed.end());
    // The four rows take 4 + 1 + 7 + 6 = 18 bytes. The third steps by 420 and 300, so coding it
    // cell by cell would cost nine bytes against seven raw.
    EXPECT_EQ(tail, (Bytes{0x00, 0x05, 0x00, 0x81, 0x0B, 0x0A, 0xEC, 0xFF, 0x90, 0x01, 0xBC, 0x02, 0x00, 0x01, 0x00, 0x41, 0x01, 0x01}));
}

TEST_F(PackedReliefFileTest, ATwoColumnReliefWithAStepOf300IsStoredRawAndReadsBackWhole) {
    const std::vector<int16_t> cells = {0, 300, 300, 0, 0, 300};
    const Bytes packed = RoundTrip(test::Relief16Header(3, 2, 0, 300), cells);
    const Bytes rows(packed.end() - 15, packed.end());
    // Five bytes a row. The third row equals the first but not the second, and it is stored in
    // full: the same-row code refers to the row directly before.
    EXPECT_EQ(rows, (Bytes{0x0A, 0, 0, 0x2C, 1, 0x0A, 0x2C, 1, 0, 0, 0x0A, 0, 0, 0x2C, 1}));
    EXPECT_EQ(test::ReadReliefCells(Path("back.HRL")), cells);
}

// A relief file shorter than its header, or cut short inside its rows, is not packed: the
// packing fails and a packed file of that name stays as it was (or stays missing).
TEST_F(PackedReliefFileTest, AShortReliefFileLeavesThePackedFileUnwritten) {
    // 100 bytes are fewer than the 128 of a relief header.
    test::WriteFileBytes(Path("short.HRL"), Bytes(100, 0));
    test::WriteReliefFile(Path("cut.HRL"), test::Relief16Header(4, 3), std::vector<int16_t>(12, 7));
    Bytes cut = test::ReadFileBytes(Path("cut.HRL"));
    cut.resize(cut.size() - 4);  // the last row lacks two of its three cells
    test::WriteFileBytes(Path("cut.HRL"), cut);
    const Bytes old(50, 9);
    for (const char* relief : {"short.HRL", "cut.HRL"}) {
        for (const bool existed : {false, true}) {
            SCOPED_TRACE(std::string(relief) + (existed ? " over a packed file" : ""));
            // Each turn starts without a packed file, so what is found afterwards comes from this
            // turn and not from the one before.
            std::remove(Path("out.HRP").c_str());
            if (existed) test::WriteFileBytes(Path("out.HRP"), old);
            EXPECT_FALSE(WritePackedRelief(Path(relief), Path("out.HRP")));
            if (existed) EXPECT_EQ(test::ReadFileBytes(Path("out.HRP")), old);
            else EXPECT_FALSE(test::PosixFileExists(Path("out.HRP")));
            // A failed packing must leave no out.HRP~ beside the target either.
            EXPECT_FALSE(test::PosixFileExists(Path("out.HRP~")));
        }
    }
}

TEST_F(PackedReliefFileTest, EscapeStopsThePackingAndDeletesThePartialFile) {
    test::SetUpDialogScreen();
    test::WriteReliefFile(Path("in.HRL"), test::Relief16Header(3, 2), {1, 2, 3, 4, 5, 6});
    // 27 is the character code of Escape. The key and the Yes must both be waiting before the
    // call, because the test gets control back only when WritePackedRelief has returned.
    script::TypeChar(27);
    script::PushBoxAnswer(kIdYes);
    WritePackedRelief(Path("in.HRL"), Path("out.HRP"));
    EXPECT_FALSE(test::PosixFileExists(Path("out.HRP")));
    EXPECT_EQ(CalcErrorCode, 1);
}

TEST_F(PackedReliefFileTest, DamagedStreamsKeepTheRowsTheyHold) {
    struct Case {
        const char* what;
        uint16_t rows, columns;
        Bytes rowBytes;
        std::vector<int16_t> cells;
        bool damaged;
    };
    // One row of two sevens, then far more same-row codes than the two rows of its header can use:
    // the first code fills row 2 and the other 4999 must add nothing.
    Bytes manySame = {0x00, 7, 0, 0x80};
    manySame.insert(manySame.end(), 5000, kSameRowCode);
    // Damaged is expected when a new row starts inside an unfinished one, when a delta run
    // overruns its row, and when a delta run comes before any row. A stream that merely ends early
    // keeps it false. In the overrun case 0x45 announces six deltas, but after cell 0 only two
    // fit, giving 0, 1, 2, and the 0x0B behind it is not obeyed. Ignored absolute cells are
    // skipped together with their two value bytes, while an ignored code from 0xC0 is a single
    // byte.
    const std::vector<Case> cases = {
        {"a row cut short by the next one is written zero-filled, then the reading stops", 3, 4,
         {0x00, 1, 0, 0x40, 1, 0x00, 9, 0, 0x82}, {1, 2, 0, 0}, true},
        {"a stream ending inside a row writes it zero-filled", 2, 4, {0x00, 3, 0, 0x82, 0x00, 4, 0, 0x40},
         {3, 3, 3, 3, 4, 0, 0, 0}, false},
        {"a stream ending inside a raw row", 1, 3, {0x0A, 1, 0, 2}, {1, 0, 0}, false},
        {"a delta run past the row's end fills the row, then the reading stops", 2, 3,
         {0x00, 0, 0, 0x45, 1, 1, 0x0B}, {0, 1, 2}, true},
        {"a delta run before any row stops the reading", 1, 2, {0x41, 1, 1, 0x00, 1, 0, 0x80}, {}, true},
        {"a repeat run past the row's end is cut there and the reading goes on", 2, 3,
         {0x00, 2, 0, 0xBF, 0x0B}, {2, 2, 2, 2, 2, 2}, false},
        {"a run that ends exactly at the row's end is whole", 2, 3, {0x00, 2, 0, 0x81, 0x0B}, {2, 2, 2, 2, 2, 2},
         false},
        {"an absolute cell beyond the last column is ignored", 2, 2,
         {0x00, 1, 0, 0x3F, 2, 0, 0x3F, 3, 0, 0x0B}, {1, 2, 1, 2}, false},
        {"an absolute cell before any row is ignored", 1, 2, {0x3F, 3, 0, 0x00, 1, 0, 0x80}, {1, 1}, false},
        {"codes from 0xC0 are ignored", 1, 2, {0x00, 1, 0, 0xC5, 0x3F, 2, 0, 0xFF}, {1, 2}, false},
        {"rows beyond the header's Rows are not written", 2, 2, manySame, {7, 7, 7, 7}, false},
    };
    for (const Case& c : cases) {
        Bytes stream = PackedHeader(c.rows, c.columns);
        stream.insert(stream.end(), c.rowBytes.begin(), c.rowBytes.end());
        const TUnpackResult r = UnpackReliefBytes(stream.data(), stream.size());
        // Must stop the test on failure: CellsOf subtracts the header size without a check.
        ASSERT_GE(r.Relief.size(), sizeof(TReliefHeader)) << c.what;
        EXPECT_EQ(CellsOf(r), c.cells) << c.what;
        EXPECT_EQ(r.Damaged, c.damaged) << c.what;
    }
}

TEST_F(PackedReliefFileTest, ARowCutShortWarnsFehlerAndKeepsTheRowsSoFar) {
    Bytes stream = PackedHeader(3, 2);
    // Row 1 is 4, 4. Row 2 has only its 5 when the next 0x00 arrives, so it is filled up with 0
    // and the row starting with 6 is never read. The file therefore ends after two of the three
    // rows.
    stream.insert(stream.end(), {0x00, 4, 0, 0x80, 0x00, 5, 0, 0x00, 6, 0, 0x80});
    test::WriteFileBytes(Path("cut.HRP"), stream);
    script::PushBoxAnswer(kIdOk);
    ReadPackedRelief(Path("cut.HRP"), Path("cut.HRL"));
    EXPECT_EQ(test::ReadReliefCells(Path("cut.HRL")), (std::vector<int16_t>{4, 4, 5, 0}));
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(script::BoxesShown()[0].text, "Fehler!");
}

TEST_F(PackedReliefFileTest, TwoFlatRowsPackToFiveBytesAndAValuePastTheRowIsIgnored) {
    const std::vector<int16_t> sevens(10, 7);
    const Bytes packed = RoundTrip(test::Relief16Header(2, 5, 0, 100), sevens);
    // Three bytes for the first cell, 0x83 for the four repeats and 0x0B for the second row.
    EXPECT_EQ(Bytes(packed.end() - 5, packed.end()), (Bytes{0x00, 0x07, 0x00, 0x83, 0x0B}));
    EXPECT_EQ(test::ReadReliefCells(Path("back.HRL")), sevens);

    // cell 0 from control 0, four values fill the row, the fifth has no cell left
    Bytes stream = PackedHeader(2, 5);
    stream.insert(stream.end(), {0x00, 1, 0});
    for (uint8_t v = 2; v <= 6; ++v) stream.insert(stream.end(), {0x3F, v, 0});
    stream.insert(stream.end(), {0x0B});
    test::WriteFileBytes(Path("past.HRP"), stream);
    ReadPackedRelief(Path("past.HRP"), Path("past.HRL"));
    EXPECT_EQ(test::ReadReliefCells(Path("past.HRL")), (std::vector<int16_t>{1, 2, 3, 4, 5, 1, 2, 3, 4, 5}));
    // A surplus value is dropped silently, and the same-row code after it still copies the
    // finished row.
    EXPECT_TRUE(script::BoxesShown().empty());
}

TEST_F(PackedReliefFileTest, AHeaderWithoutItsEndByteAndAFileOfOneByte) {
    Bytes stream = PackedHeader(1, 2);
    stream.pop_back();  // the row code 0 ends the header
    // 0x00 is no tag, so it closes the header, yet it must not be used up: it also opens the row
    // that gives 9, 9.
    stream.insert(stream.end(), {0x00, 9, 0, 0x80});
    test::WriteFileBytes(Path("open.HRP"), stream);
    ReadPackedRelief(Path("open.HRP"), Path("open.HRL"));
    EXPECT_EQ(test::ReadReliefCells(Path("open.HRL")), (std::vector<int16_t>{9, 9}));

    // The single byte is a tag whose value is missing, and no relief file may be created from it.
    test::WriteFileBytes(Path("one.HRP"), Bytes{0x03});
    ReadPackedRelief(Path("one.HRP"), Path("one.HRL"));
    EXPECT_FALSE(test::PosixFileExists(Path("one.HRL")));
}

TEST_F(PackedReliefFileTest, ARepairedRawRangeIsTakenFromTheCells) {
    // MinRaw is 50 and MaxRaw 10. The one row holds 0xF6 0xFF, which is -10, and a delta of 30,
    // giving 20; those two cells must replace the contradictory range.
    Bytes stream = {3, 2, 0, 4, 2, 0, 5, 50, 0, 6, 10, 0, kHeaderEndCode, 0x00, 0xF6, 0xFF, 0x40, 30};
    test::WriteFileBytes(Path("range.HRP"), stream);
    script::PushBoxAnswer(kIdOk);  // the warning about MaxRaw below MinRaw
    ReadPackedRelief(Path("range.HRP"), Path("range.HRL"));
    const TReliefHeader h = test::ReadHeaderBytes(Path("range.HRL"));
    EXPECT_EQ(h.HeightKind, 0);
    EXPECT_EQ(h.MinRaw, -10);
    EXPECT_EQ(h.MaxRaw, 20);
    EXPECT_EQ(test::ReadReliefCells(Path("range.HRL")), (std::vector<int16_t>{-10, 20}));
}

}  // namespace
}  // namespace zevo

namespace zevo {
namespace {

// A header naming 65535 x 65535 cells before a few thousand same-row codes (8 GB of relief
// from 66 KB) is refused before the relief file is created: a box names the file and the
// size; the previews refuse it without a box.
TEST_F(PackedReliefFileTest, AnAbsurdSizeIsRefusedBeforeAnythingIsWritten) {
    Bytes stream = PackedHeader(65535, 65535);
    // The same row would be repeated 66000 times, so the refusal has to rest on the header's size
    // and come before rows are written.
    stream.insert(stream.end(), {0x00, 7, 0, 0xBF});
    stream.insert(stream.end(), 66000, kSameRowCode);
    test::WriteFileBytes(Path("huge.HRP"), stream);
    script::PushBoxAnswer(kIdOk);
    EXPECT_FALSE(ReadPackedRelief(Path("huge.HRP"), Path("huge.HRL")));
    EXPECT_FALSE(test::PosixFileExists(Path("huge.HRL")));
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    const std::string& text = script::BoxesShown()[0].text;
    EXPECT_NE(text.find("huge.HRP"), std::string::npos) << text;
    EXPECT_NE(text.find("65535 x 65535"), std::string::npos) << text;
    // With false as the last argument the refusal is silent, so no answer is queued and the count
    // of boxes stays at 1.
    EXPECT_FALSE(ReadPackedRelief(Path("huge.HRP"), Path("huge.HRL"), false));
    EXPECT_FALSE(test::PosixFileExists(Path("huge.HRL")));
    EXPECT_EQ(script::BoxesShown().size(), 1u);
}

// A stream cut inside its last row leaves cells 0: the box names the file and asks whether
// that relief is taken.
TEST_F(PackedReliefFileTest, AStreamCutInsideItsLastRowAsksWhetherThePartIsTaken) {
    Bytes stream = PackedHeader(2, 4);
    // 0x42 announces three deltas and the last is then removed, so row 2 reads 4, 5, 6 and a
    // filled-in 0.
    stream.insert(stream.end(), {0x00, 3, 0, 0x82, 0x00, 4, 0, 0x42, 1, 1, 1});
    stream.pop_back();  // the last delta byte
    test::WriteFileBytes(Path("cut1.HRP"), stream);
    for (const int answer : {platform::IDNO, platform::IDYES}) {
        SCOPED_TRACE(answer);
        // The list of boxes grows through the test, so each turn counts from where it stood. The
        // same file is read twice, and the answer alone decides the result.
        const size_t boxes = script::BoxesShown().size();
        script::PushBoxAnswer(answer);
        EXPECT_EQ(ReadPackedRelief(Path("cut1.HRP"), Path("cut1.HRL")), answer == platform::IDYES);
        ASSERT_EQ(script::BoxesShown().size(), boxes + 1);
        EXPECT_NE(script::BoxesShown().back().text.find("cut1.HRP"), std::string::npos);
    }
    // Whole streams ask nothing.
    const size_t boxes = script::BoxesShown().size();
    // Putting the removed delta back completes row 2 as 4, 5, 6, 7. No answer is queued, since no
    // box may appear.
    stream.push_back(1);
    test::WriteFileBytes(Path("whole.HRP"), stream);
    EXPECT_TRUE(ReadPackedRelief(Path("whole.HRP"), Path("whole.HRL")));
    EXPECT_EQ(script::BoxesShown().size(), boxes);
}

}  // namespace
}  // namespace zevo
