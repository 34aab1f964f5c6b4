/*
 * Exercises copying, moving, mirroring, scaling and rotating files of vector records, through
 * CopyVectorFile, TransformVectorFile and RotateVectorFile. A typical test builds records with Rec
 * or Ramp, has the fixture write them to the work folder in 13-byte or 9-byte form, runs one
 * routine and compares the file read back with an expected list. The routines report through
 * shared state: the message boxes shown, CalcErrorCode, the channel table and the record buffers.
 * Loops over cases therefore note or reset that state before a call and check afterwards that
 * channels and buffers were released. Failure cases inject a fault into a block transfer and queue
 * the box answers before the routine runs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/RamFile.h"
#include "core/VectorChannels.h"
#include "core/VectorFileOps.h"
#include "platform/Dc.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/MemoryDrawing.h"
#include "support/TestSupport.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

namespace script = platform::script;

// Z defaults to 0, which is also what Read fills in for 9-byte records, so expected lists for
// narrow files can leave it out.
TVectorRecord Rec(uint8_t o, float x, float y, float z = 0.0f) { return TVectorRecord{o, x, y, z}; }

// Records compare by op and exact coordinates; a failure prints the whole record.
struct Plain {
    // Held as an int because a uint8_t would be streamed as a character, not as a number, when a
    // comparison fails.
    int op;
    float x, y, z;
    // Coordinates are compared without tolerance, so this suits copies and whole-number
    // arithmetic. Results that went through sine and cosine are compared field by field with
    // EXPECT_NEAR instead.
    bool operator==(const Plain&) const = default;
};
// gtest finds this operator through the argument's namespace and uses it to print records in
// failure messages.
std::ostream& operator<<(std::ostream& os, const Plain& p) {
    return os << "{" << p.op << ", " << p.x << ", " << p.y << ", " << p.z << "}";
}
// Copies the fields out by value into a type that can be compared and printed; the order and
// number of records stay the same, so comparing two results also compares the file lengths.
std::vector<Plain> Plainly(const std::vector<TVectorRecord>& records) {
    std::vector<Plain> out;
    for (const TVectorRecord& r : records) out.push_back(Plain{r.Op, r.X, r.Y, r.Z});
    return out;
}

// ".H2R" and ".PLI" files hold 9-byte records.
bool IsNarrowName(const std::string& name) {
    // The search is case-sensitive and matches anywhere in the name, so test files need their
    // extension in capitals to be handled as narrow.
    return name.find(".H2R") != std::string::npos || name.find(".PLI") != std::string::npos;
}

// Fixture that turns record lists into files and back without going through the routines under
// test, so an error in those cannot hide itself in the set-up or the comparison.
class VectorFileOpsTest : public test::ProgramFolderTest {
protected:
    // Faults are dropped before the base class tears down, so one that was never reached cannot
    // carry over into the clean-up or the next test.
    void TearDown() override {
        platform::ClearFaults();
        ProgramFolderTest::TearDown();
    }

    // Writes the records in the record size the name's kind gives (".H2R": 9 bytes, Z
    // dropped) and returns the name the program uses.
    std::string Write(const std::string& file, const std::vector<TVectorRecord>& records) {
        const size_t size = IsNarrowName(file) ? 9 : 13;
        std::vector<uint8_t> bytes(records.size() * size);
        // Op, X and Y take the first 1 + 4 + 4 = 9 bytes of a record and Z the last 4, so copying
        // 9 bytes leaves out exactly Z. In a narrow file record 2 starts at byte 18, in a wide one
        // at byte 26.
        for (size_t i = 0; i < records.size(); ++i) std::memcpy(bytes.data() + i * size, &records[i], size);
        test::WriteFileBytes(Path(file), bytes);
        return WorkFolder + file;
    }
    // Reads a file back; 9-byte records come back with Z 0.
    std::vector<TVectorRecord> Read(const std::string& file) {
        const size_t size = IsNarrowName(file) ? 9 : 13;
        const std::vector<uint8_t> bytes = test::ReadFileBytes(Path(file));
        // A torn record at the end would be lost in the division below, so the remainder is
        // checked first. A 20-byte narrow file would give two records and fail here with remainder
        // 2.
        EXPECT_EQ(bytes.size() % size, 0u) << file;
        // The records start zeroed because a 9-byte copy leaves Z untouched.
        std::vector<TVectorRecord> records(bytes.size() / size, TVectorRecord{});
        for (size_t i = 0; i < records.size(); ++i) std::memcpy(&records[i], bytes.data() + i * size, size);
        return records;
    }
    // Every routine closes the channels it opened and frees the shared buffers.
    static void ExpectChannelsReleased() {
        // Covers disk channels 1 to 8, stored at index 0 to 7. Channels from 9 up belong to RAM
        // files and may stay open, as in the RAM append test.
        for (int i = 0; i < 8; ++i) EXPECT_EQ(ChannelKinds[i], 0) << "disk channel " << i + 1;
        EXPECT_EQ(RecordBuffer, nullptr);
        EXPECT_EQ(RecordBuffer2D, nullptr);
    }
    // The texts of the boxes shown since the first `from` boxes.
    static std::vector<std::string> BoxTexts(size_t from = 0) {
        // The list of shown boxes keeps growing within a test, so loops over cases remember its
        // size before the call and pass it as `from` to see just their own boxes.
        std::vector<std::string> texts;
        const auto& boxes = script::BoxesShown();
        for (size_t i = from; i < boxes.size(); ++i) texts.push_back(boxes[i].text);
        return texts;
    }
    // Looks the expected text up by its number, so the tests fix which message appears and not its
    // wording.
    static std::string Message(int16_t number) { return GetMessageText(number, -39); }
};

// A line of n records: op 10 at (i, -i), Z i / 2.
std::vector<TVectorRecord> Ramp(int n) {
    std::vector<TVectorRecord> records;
    for (int i = 0; i < n; ++i) {
        // Record 3 is (3, -3, 1.5), for example. Each record differs from the others, so a lost,
        // repeated or misplaced block shows up, and the values used here are exact in a float, so
        // they can be compared without tolerance.
        const float f = static_cast<float>(i);
        records.push_back(Rec(op::Point, f, -f, f / 2));
    }
    return records;
}

// ---- Copy: filters and conversion --------------------------------------------------------

// One record of every op the filters tell apart, each with its own coordinates.
std::vector<TVectorRecord> FilterSource() {
    // The constants are used here while the expected lists spell the ops as numbers, so the
    // comparison also fixes the op values stored in a file. The Z of -10000 on the point has to
    // survive a wide copy unchanged.
    return {Rec(op::ExtentsMin, -1, -2, -3), Rec(op::ExtentsMax, 11, 12, 13), Rec(op::HeaderThird, 6, 6, 6),
            Rec(op::HeaderFourth, 7, 7, 7),  Rec(op::Empty, 99, 99, 99),      Rec(op::ToolGeometry, 3, 0.5f, 30),
            Rec(op::ToolFeed, 100, 0, 0),    Rec(op::ToolSpeed, 18000, 0, 4), Rec(op::PenChange, 2, 0, 0),
            Rec(op::ContourStart, 1, 2, -1), Rec(op::Point, 3, 4, -10000),    Rec(op::Arc, 5, 6, 1.5f),
            Rec(op::RapidMove, 7, 8, 2),     Rec(op::PathEnd, 0, 0, 0)};
}

TEST_F(VectorFileOpsTest, CopyFiltersAndConvertsByTheTargetKind) {
    struct Case {
        const char* name;
        const char* source;
        const char* target;
        uint8_t flags;
        std::vector<TVectorRecord> expected;
    };
    // A narrow target loses the head, feed, speed and path end records even without
    // kCopyDropHeaders. The tool geometry record becomes a pen change: X 3 with Z 30 gives pen 4,
    // while the same record from a narrow source has Z 0 and gives pen 0. kCopyDropPens removes
    // the pen records of the source but not the one made from the tool. Empty records go in all
    // these cases.
    const std::vector<Case> cases = {
        {"13 to 13 drops only empty records", "S.TMP", "T.TMP", kCopyReplace,
         {Rec(1, -1, -2, -3), Rec(5, 11, 12, 13), Rec(6, 6, 6, 6), Rec(7, 7, 7, 7), Rec(150, 3, 0.5f, 30),
          Rec(156, 100, 0, 0), Rec(157, 18000, 0, 4), Rec(128, 2, 0, 0), Rec(11, 1, 2, -1), Rec(10, 3, 4, -10000),
          Rec(13, 5, 6, 1.5f), Rec(27, 7, 8, 2), Rec(9, 0, 0, 0)}},
        {"13 to 13 without headers and tools", "S.TMP", "T.TMP", kCopyReplace | kCopyDropHeaders,
         {Rec(128, 2, 0, 0), Rec(11, 1, 2, -1), Rec(10, 3, 4, -10000), Rec(13, 5, 6, 1.5f), Rec(27, 7, 8, 2)}},
        {"13 to 13 without pens", "S.TMP", "T.TMP", kCopyReplace | kCopyDropPens,
         {Rec(1, -1, -2, -3), Rec(5, 11, 12, 13), Rec(6, 6, 6, 6), Rec(7, 7, 7, 7), Rec(150, 3, 0.5f, 30),
          Rec(156, 100, 0, 0), Rec(157, 18000, 0, 4), Rec(11, 1, 2, -1), Rec(10, 3, 4, -10000), Rec(13, 5, 6, 1.5f),
          Rec(27, 7, 8, 2), Rec(9, 0, 0, 0)}},
        {"13 to 9: headers go, the tool change becomes pen 4", "S.TMP", "T.H2R", kCopyReplace,
         {Rec(128, 4, 0), Rec(128, 2, 0), Rec(11, 1, 2), Rec(10, 3, 4), Rec(13, 5, 6), Rec(27, 7, 8)}},
        {"13 to 9 without pens keeps the converted tool change", "S.TMP", "T.H2R", kCopyReplace | kCopyDropPens,
         {Rec(128, 4, 0), Rec(11, 1, 2), Rec(10, 3, 4), Rec(13, 5, 6), Rec(27, 7, 8)}},
        {"9 to 13 widens with Z 0", "S.H2R", "T.TMP", kCopyReplace,
         {Rec(1, -1, -2), Rec(5, 11, 12), Rec(6, 6, 6), Rec(7, 7, 7), Rec(150, 3, 0.5f), Rec(156, 100, 0),
          Rec(157, 18000, 0), Rec(128, 2, 0), Rec(11, 1, 2), Rec(10, 3, 4), Rec(13, 5, 6), Rec(27, 7, 8),
          Rec(9, 0, 0)}},
        {"9 to 9: a tool change without Z is pen 0", "S.H2R", "T.PLI", kCopyReplace,
         {Rec(128, 0, 0), Rec(128, 2, 0), Rec(11, 1, 2), Rec(10, 3, 4), Rec(13, 5, 6), Rec(27, 7, 8)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The source is written afresh for each case, and since each case sets kCopyReplace, the
        // target left by the one before does not add to the result.
        Write(c.source, FilterSource());
        EXPECT_TRUE(CopyVectorFile(WorkFolder + c.source, WorkFolder + c.target, c.flags, 0));
        EXPECT_EQ(Plainly(Read(c.target)), Plainly(c.expected));
        EXPECT_EQ(CalcErrorCode, 0);
        EXPECT_TRUE(script::BoxesShown().empty());
        ExpectChannelsReleased();
    }
}

TEST_F(VectorFileOpsTest, AppendOrReplaceAndEmptySources) {
    const std::vector<TVectorRecord> old = {Rec(11, 1, 1), Rec(10, 2, 2)};
    const std::vector<TVectorRecord> add = {Rec(11, 5, 5), Rec(10, 6, 6), Rec(10, 7, 7)};
    // Appending must leave the two old records in front and put the three new ones behind them,
    // five in all.
    std::vector<TVectorRecord> both = old;
    both.insert(both.end(), add.begin(), add.end());
    struct Case {
        const char* name;
        std::vector<TVectorRecord> source;
        uint8_t flags;
        std::vector<TVectorRecord> expected;
    };
    const Case cases[] = {
        {"append", add, 0, both},
        {"replace", add, kCopyReplace, add},
        {"empty source appended", {}, 0, old},
        {"empty source replacing", {}, kCopyReplace, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write("Src.TMP", c.source);
        Write("Dst.TMP", old);
        EXPECT_TRUE(CopyVectorFile(WorkFolder + "Src.TMP", WorkFolder + "Dst.TMP", c.flags, 0));
        // Replacing with an empty source must leave a target of zero length, not remove it, so its
        // existence is checked apart from its contents.
        EXPECT_TRUE(test::PosixFileExists(Path("Dst.TMP")));
        EXPECT_EQ(Plainly(Read("Dst.TMP")), Plainly(c.expected));
        EXPECT_EQ(Plainly(Read("Src.TMP")), Plainly(c.source));
        ExpectChannelsReleased();
    }
    EXPECT_TRUE(script::BoxesShown().empty());
}

TEST_F(VectorFileOpsTest, AppendingToARamFileGoesBehindItsRecords) {
    // Starts at 0 so that the check below fails unless OpenChannel hands back a RAM channel,
    // numbered from 9.
    uint8_t ram = 0;
    OpenChannel(WorkFolder + "Ram.TMP", 13, ram, 0);
    ASSERT_GE(ram, 9);
    // WriteChannel takes its records from the shared RecordBuffer, so that has to be allocated
    // before it is filled.
    AllocChannelBuffer(1, true);
    RecordBuffer[0] = Rec(11, 1, 1);
    RecordBuffer[1] = Rec(10, 2, 2);
    uint16_t written = 0;
    WriteChannel(ram, 2, written);
    ASSERT_EQ(written, 2);
    // The buffer is freed before the copy, which works with the same shared buffers and is later
    // checked for having released them. The RAM channel itself stays open.
    AllocChannelBuffer(1, false);

    Write("Src.H2R", {Rec(11, 5, 5), Rec(10, 6, 6)});
    EXPECT_TRUE(CopyVectorFile(WorkFolder + "Src.H2R", WorkFolder + "Ram.TMP", 0, 0));
    // RAM channel 9 is slot 0, hence the subtraction. The contents are read straight from the
    // first block of the slot, as a RAM file has no bytes on disk for Read to fetch.
    const TRamFile* file = RamFileSlots[ram - 9].SlotFile;
    ASSERT_NE(file, nullptr);
    // Two records written above plus two from the narrow source, whose missing Z comes back as 0.
    ASSERT_EQ(file->HighWater, 4);
    EXPECT_EQ(Plainly({file->Blocks[0][0], file->Blocks[0][1], file->Blocks[0][2], file->Blocks[0][3]}),
              Plainly({Rec(11, 1, 1), Rec(10, 2, 2), Rec(11, 5, 5), Rec(10, 6, 6)}));
    ExpectChannelsReleased();
}

TEST_F(VectorFileOpsTest, CopyAcrossBlocksKeepsOrderWhileDroppingRecords) {
    // 12,001 records, every seventh one empty: three blocks of reading, the kept records
    // compacted within each block and converted to 9-byte records.
    std::vector<TVectorRecord> source = Ramp(12001);
    std::vector<TVectorRecord> expected;
    // Index 3, 10, 17 and so on become empty, 1,714 of the 12,001 records. As 5000 is not a
    // multiple of 7, the gaps fall at other offsets in each block: the first is at offset 3 in
    // block one and at offset 1 in block two, so compacting cannot lean on a fixed pattern.
    for (size_t i = 0; i < source.size(); ++i) {
        if (i % 7 == 3) source[i].Op = op::Empty;
        else expected.push_back(Rec(op::Point, source[i].X, source[i].Y));
    }
    Write("Big.TMP", source);
    Write("Big.H2R", {Rec(11, -5, -5)});
    EXPECT_TRUE(CopyVectorFile(WorkFolder + "Big.TMP", WorkFolder + "Big.H2R", 0, 0));
    // The copy appends, so the record already in the target comes first and moves the rest along
    // by one.
    expected.insert(expected.begin(), Rec(11, -5, -5));
    const std::vector<TVectorRecord> got = Read("Big.H2R");
    ASSERT_EQ(got.size(), expected.size());
    EXPECT_EQ(Plainly(got), Plainly(expected));
    ExpectChannelsReleased();
}

TEST_F(VectorFileOpsTest, ACopyCutShortKeepsWhatWasWrittenAndFails) {
    // The second block fails: a short write shows box 8; a failed read is left to the
    // command loop's report of the file error. Either way the first block stays.
    struct Case {
        const char* name;
        platform::FileOp op;
        const char* file;
        std::vector<std::string> boxes;
    };
    const Case cases[] = {
        {"short write", platform::FileOp::Write, "Dst.TMP", {Message(8)}},
        {"failed read", platform::FileOp::Read, "Src.TMP", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t shown = script::BoxesShown().size();
        // Cleared for each case, so that the kErrBlock checked below comes from this copy and not
        // from the one before.
        CalcErrorCode = 0;
        Write("Src.TMP", Ramp(12001));
        // The fault is set for the second transfer of this kind on the named file: the first 5,000
        // records get through and the next block fails.
        platform::InjectFault(c.op, 2, platform::kErrDiskFull, c.file);
        // Answers are queued before the call, one for each box expected, because the copy shows
        // its boxes while it runs.
        for (size_t i = 0; i < c.boxes.size(); ++i) script::PushBoxAnswer(platform::IDOK);
        EXPECT_FALSE(CopyVectorFile(WorkFolder + "Src.TMP", WorkFolder + "Dst.TMP", kCopyReplace, 0));
        platform::ClearFaults();
        EXPECT_EQ(BoxTexts(shown), c.boxes);
        EXPECT_EQ(CalcErrorCode, kErrBlock);
        const std::vector<TVectorRecord> got = Read("Dst.TMP");
        // One full block of 5,000 records is what remains, without a part of the block that
        // failed.
        ASSERT_EQ(got.size(), 5000u);
        EXPECT_EQ(Plainly(got), Plainly(Ramp(5000)));
        ExpectChannelsReleased();
    }
}

TEST_F(VectorFileOpsTest, CopiesThatCannotStartChangeNothingAndFail) {
    const std::vector<TVectorRecord> kept = {Rec(11, 1, 1), Rec(10, 2, 2)};
    struct Case {
        const char* name;
        const char* source;
        const char* target;
        uint8_t flags;
        std::vector<std::string> boxes;  // texts, in order
    };
    const std::string fileError = " File-Error IOResult=1001";
    // An unknown extension brings up message 1, while a known kind without vector records is
    // refused without a box. Replacing can create its target but appending needs one that exists.
    // The last case differs from its source only in letter case and must still count as the same
    // file, or the copy would read the records it is adding.
    const Case cases[] = {
        {"unknown source kind", "Src.XYZ", "Dst.TMP", kCopyReplace, {Message(1)}},
        {"unknown target kind", "Src.TMP", "Dst.XYZ", kCopyReplace, {Message(1)}},
        {"byte kind has no records", "Src.TMP", "Dst.SLD", kCopyReplace, {}},
        {"missing source", "None.TMP", "Dst.TMP", kCopyReplace, {fileError}},
        {"append to a missing target", "Src.TMP", "None.H2R", 0, {fileError}},
        {"onto itself, replacing", "Dst.TMP", "Dst.TMP", kCopyReplace, {}},
        {"onto itself, appending", "Dst.TMP", "dst.tmp", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t shown = script::BoxesShown().size();
        BeginCommandMessages();  // each case is a command of its own
        CalcErrorCode = 0;
        // All the files are rewritten for each case, so damage done by one case is not blamed on
        // the next.
        Write("Src.TMP", kept);
        Write("Src.XYZ", kept);
        Write("Dst.TMP", kept);
        Write("Dst.XYZ", kept);
        Write("Dst.SLD", kept);
        for (size_t i = 0; i < c.boxes.size(); ++i) script::PushBoxAnswer(platform::IDOK);
        EXPECT_FALSE(CopyVectorFile(WorkFolder + c.source, WorkFolder + c.target, c.flags, 0));
        EXPECT_EQ(BoxTexts(shown), c.boxes);
        for (const char* file : {"Dst.TMP", "Dst.XYZ", "Dst.SLD"}) EXPECT_EQ(Plainly(Read(file)), Plainly(kept)) << file;
        // A failed append must not leave a new, empty target behind.
        EXPECT_FALSE(test::PosixFileExists(Path("None.H2R")));
        ExpectChannelsReleased();
    }
}

// ---- Copy while drawing ----------------------------------------------------------------

TEST_F(VectorFileOpsTest, DrawingCopyShowsEveryRecordInTheColour) {
    platform::Dc* dc = test::OpenMemoryDrawing(400, 300, static_cast<uint16_t>(NumPaletteColours + 1));
    ASSERT_NE(dc, nullptr);
    // The screen area and the plate are set before SetViewWindow, and WorldToScreen below relies
    // on the resulting view to find the pixels to test.
    GraphicArea = TScreenRect{1, 40, 20, 360, 260};
    PlateRect = TWorldRect{0, 0.0f, 0.0f, 0, 100.0f, 60.0f};
    PointMarkLevel = 0;
    FilledContourCapacity = 8000;
    DeviceCoordinateLimit = 16000;
    SetViewWindow(PlateRect);
    // A grey background with three equal bytes reads the same in either colour byte order and
    // stands out where nothing was drawn.
    platform::ClearDc(dc, 0x404040);

    // The tool record (dropped from the copy) and the pen record draw nothing; the line
    // is drawn in the colour, not in the pen's.
    Write("Src.TMP", {Rec(op::ToolGeometry, 3, 0.5f, 30), Rec(op::PenChange, 2, 0), Rec(op::ContourStart, 10, 30),
                      Rec(op::Point, 90, 30)});
    EXPECT_TRUE(CopyVectorFile(WorkFolder + "Src.TMP", WorkFolder + "Dst.TMP", kCopyReplace | kCopyDraw | kCopyDropHeaders, 9));
    EXPECT_EQ(Plainly(Read("Dst.TMP")),
              Plainly({Rec(op::PenChange, 2, 0), Rec(op::ContourStart, 10, 30), Rec(op::Point, 90, 30)}));
    // The last argument of the copy, 9, is the palette index to draw with. Pen 2 in the file would
    // give another entry if the pen record were followed.
    const TPaletteEntry& e = LogPalette->entries[9];
    const uint32_t colour9 = platform::MakeColour(e.red, e.green, e.blue);
    // The samples lie well inside the line from x 10 to x 90, away from its ends.
    for (float x : {20.0f, 50.0f, 80.0f}) {
        int16_t sx = 0, sy = 0;
        WorldToScreen(x, 30.0f, sx, sy);
        EXPECT_EQ(platform::GetPixelValue(dc, sx, sy), colour9) << "x " << x;
    }
    int16_t sx = 0, sy = 0;
    // This point is 20 units off the line in Y, so it must still show the background.
    WorldToScreen(50.0f, 10.0f, sx, sy);
    EXPECT_EQ(platform::GetPixelValue(dc, sx, sy), 0x404040u);
    ExpectChannelsReleased();
    test::CloseMemoryDrawing(dc);
}

// ---- Move, mirror, scale -------------------------------------------------------------------

TEST_F(VectorFileOpsTest, TransformChangesPointsAndTheHeadOnlyWhereItShould) {
    // Head, contour start, point, 3D point, rapid move, arc centre, pen.
    const std::vector<TVectorRecord> source = {Rec(1, 0, 0, -3), Rec(5, 40, 20, 1),  Rec(11, 30, 12, -1),
                                               Rec(10, 11, 12, -2), Rec(12, 20, 4, -5), Rec(27, 6, 8, 3),
                                               Rec(13, 30, 12, 1.5f), Rec(128, 30, 12, 0)};
    // For modes that take no centre. The first member is not a coordinate; X and Y are the second
    // and third, as in {0, 5, -2}, a move by 5 and -2.
    const TVectorRecord2D none{0, 0, 0};
    struct Case {
        const char* name;
        const char* file;
        uint8_t mode;
        TVectorRecord2D centre, amount;
        std::vector<TVectorRecord> expected;
    };
    // A mirror gives amount minus coordinate, so X 30 becomes 100 - 30 = 70, and the amount for
    // the other axis, 7 here, has no effect. Scaling gives centre + (coordinate - centre) *
    // factor: X 30 becomes 10 + 20 * 2 = 50 and Y 12 becomes 14. Z, arc centres and pens stay as
    // they are throughout. A move or scale carries the head along, a mirror leaves it.
    const std::vector<Case> cases = {
        {"move", "M.TMP", kTransformMove, none, {0, 5, -2},
         {Rec(1, 5, -2, -3), Rec(5, 45, 18, 1), Rec(11, 35, 10, -1), Rec(10, 16, 10, -2), Rec(12, 25, 2, -5),
          Rec(27, 11, 6, 3), Rec(13, 30, 12, 1.5f), Rec(128, 30, 12, 0)}},
        {"mirror in X keeps the head", "M.TMP", kTransformMirrorX, none, {0, 100, 7},
         {Rec(1, 0, 0, -3), Rec(5, 40, 20, 1), Rec(11, 70, 12, -1), Rec(10, 89, 12, -2), Rec(12, 80, 4, -5),
          Rec(27, 94, 8, 3), Rec(13, 30, 12, 1.5f), Rec(128, 30, 12, 0)}},
        {"mirror in Y keeps the head", "M.TMP", kTransformMirrorY, none, {0, 7, 20},
         {Rec(1, 0, 0, -3), Rec(5, 40, 20, 1), Rec(11, 30, 8, -1), Rec(10, 11, 8, -2), Rec(12, 20, 16, -5),
          Rec(27, 6, 12, 3), Rec(13, 30, 12, 1.5f), Rec(128, 30, 12, 0)}},
        {"scale (2, 2) about (10, 10)", "M.TMP", kTransformScale, {0, 10, 10}, {0, 2, 2},
         {Rec(1, -10, -10, -3), Rec(5, 70, 30, 1), Rec(11, 50, 14, -1), Rec(10, 12, 14, -2), Rec(12, 30, -2, -5),
          Rec(27, 2, 6, 3), Rec(13, 30, 12, 1.5f), Rec(128, 30, 12, 0)}},
        {"scale in a 9-byte file leaves rapid moves", "M.H2R", kTransformScale, {0, 10, 10}, {0, 2, 0.5f},
         {Rec(1, -10, 5), Rec(5, 70, 15), Rec(11, 50, 11), Rec(10, 12, 11), Rec(12, 30, 7), Rec(27, 6, 8),
          Rec(13, 30, 12), Rec(128, 30, 12)}},
        {"unknown mode", "M.TMP", 5, {0, 10, 10}, {0, 2, 2}, source},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(c.file, source);
        TransformVectorFile(WorkFolder + c.file, c.centre, c.amount, c.mode);
        EXPECT_EQ(Plainly(Read(c.file)), Plainly(c.expected));
        EXPECT_TRUE(script::BoxesShown().empty());
        ExpectChannelsReleased();
    }
}

TEST_F(VectorFileOpsTest, InPlaceRewritesMoveEveryRecordOfALargeFileOnce) {
    // 12,001 records: two full blocks and one record, read and written back in place.
    Write("Big.TMP", Ramp(12001));
    TransformVectorFile(WorkFolder + "Big.TMP", TVectorRecord2D{0, 0, 0}, TVectorRecord2D{0, 1, 2}, kTransformMove);
    // The ramp has no two equal records, so a block moved twice, skipped or written back at the
    // wrong place differs from this list.
    std::vector<TVectorRecord> expected = Ramp(12001);
    for (TVectorRecord& r : expected) {
        r.X = r.X + 1;
        r.Y = r.Y + 2;
    }
    EXPECT_EQ(Plainly(Read("Big.TMP")), Plainly(expected));

    // A half turn about the origin: every point to (-x, -y).
    RotateVectorFile(WorkFolder + "Big.TMP", TVectorRecord2D{0, 0, 0}, static_cast<float>(std::numbers::pi));
    const std::vector<TVectorRecord> got = Read("Big.TMP");
    ASSERT_EQ(got.size(), expected.size());
    // Near 12,000 neighbouring floats lie about 0.001 apart, and pi rounded to a float adds an
    // error of similar size at this radius, hence the wide tolerance. ASSERT stops at the first
    // bad record instead of reporting thousands.
    for (size_t i = 0; i < got.size(); ++i) {
        // The unary plus passes a copy of the value, so gtest's reference parameters do not bind
        // to the field inside the record.
        ASSERT_NEAR(+got[i].X, -expected[i].X, 1e-2) << i;
        ASSERT_NEAR(+got[i].Y, -expected[i].Y, 1e-2) << i;
        ASSERT_EQ(+got[i].Z, +expected[i].Z) << i;
    }
    EXPECT_TRUE(script::BoxesShown().empty());
    ExpectChannelsReleased();
}

TEST_F(VectorFileOpsTest, ShortWriteInPlaceShowsBoxEightAndKeepsTheWrittenBlock) {
    struct Case {
        const char* name;
        bool rotate;
    };
    for (const Case c : {Case{"move", false}, Case{"rotate", true}}) {
        SCOPED_TRACE(c.name);
        const size_t shown = script::BoxesShown().size();
        BeginCommandMessages();  // each case is a command of its own
        std::vector<TVectorRecord> source = Ramp(12001);
        // The first two records are made a head, op 1 followed by op 5, to show how far the head
        // has been treated when the second write fails.
        source[0] = Rec(op::ExtentsMin, 0, -12000);
        source[1] = Rec(op::ExtentsMax, 12000, 0);
        Write("Big.TMP", source);
        platform::InjectFault(platform::FileOp::Write, 2, platform::kErrDiskFull, "Big.TMP");
        script::PushBoxAnswer(platform::IDOK);
        if (c.rotate)
            RotateVectorFile(WorkFolder + "Big.TMP", TVectorRecord2D{0, 0, 0}, static_cast<float>(std::numbers::pi));
        else
            TransformVectorFile(WorkFolder + "Big.TMP", {}, TVectorRecord2D{0, 0, 1}, kTransformMove);
        platform::ClearFaults();
        EXPECT_EQ(BoxTexts(shown), std::vector<std::string>{Message(8)});
        const std::vector<TVectorRecord> got = Read("Big.TMP");
        ASSERT_EQ(got.size(), source.size());
        // The first block changed, the rest is as it was; a rotation leaves its head,
        // a move moves it with the first block.
        const float shift = c.rotate ? 0.0f : 1.0f;
        EXPECT_EQ((Plain{got[0].Op, got[0].X, got[0].Y, got[0].Z}), (Plain{1, 0.0f, -12000 + shift, 0.0f}));
        EXPECT_EQ(+got[1].Y, shift);
        // Index 4999 is the last record of the written block and 5000 the first of the failed one.
        // For index 2, Y is -2 and becomes -1 after the move or about 2 after the half turn.
        for (size_t i : {2u, 4999u}) EXPECT_NEAR(+got[i].Y, c.rotate ? -source[i].Y : source[i].Y + 1, 2e-3) << i;
        for (size_t i : {5000u, 12000u}) EXPECT_EQ(+got[i].Y, +source[i].Y) << i;
        ExpectChannelsReleased();
    }
}

// ---- Rotate ----------------------------------------------------------------------------

struct RotateCase {
    // One file before and after the same quarter turn; the angle and the centre are fixed in the
    // test, not in the case.
    const char* name;
    const char* file;
    std::vector<TVectorRecord> source;
    std::vector<TVectorRecord> expected;
};

// A quarter turn about (10, 10) takes (x, y) to (20 - y, x), so (20, 10) becomes (10, 20) and (10,
// 15) becomes (5, 10). The head is not turned but rebuilt as the box around the turned points,
// with Z set to 0: in the first case these span 5 to 20 in X and 0 to 20 in Y. In the narrow file
// ops 12 and 27 neither turn nor count towards the box. A head needs op 1 first and op 5 directly
// after it.
TEST_F(VectorFileOpsTest, QuarterTurnAboutTenTenRewritesPointsAndHead) {
    // Points in every direction from the centre (10, 10), the centre itself among them.
    const std::vector<RotateCase> cases = {
        {"13-byte file with a head", "R.TMP",
         {Rec(1, 0, 0, -4), Rec(5, 20, 15, 2), Rec(11, 20, 10, -1), Rec(10, 10, 15, -2), Rec(12, 0, 10, -3),
          Rec(27, 10, 0, 1), Rec(10, 10, 10, 0), Rec(13, 20, 10, 0.5f), Rec(128, 20, 10, 0)},
         {Rec(1, 5, 0, 0), Rec(5, 20, 20, 0), Rec(11, 10, 20, -1), Rec(10, 5, 10, -2), Rec(12, 10, 0, -3),
          Rec(27, 20, 10, 1), Rec(10, 10, 10, 0), Rec(13, 20, 10, 0.5f), Rec(128, 20, 10, 0)}},
        {"9-byte file with a head turns neither 3D points nor rapid moves", "R.H2R",
         {Rec(1, 0, 0), Rec(5, 20, 15), Rec(11, 20, 10), Rec(10, 10, 15), Rec(12, 0, 10), Rec(27, 10, 0)},
         {Rec(1, 5, 10), Rec(5, 10, 20), Rec(11, 10, 20), Rec(10, 5, 10), Rec(12, 0, 10), Rec(27, 10, 0)}},
        {"no head: the first records are points", "R.TMP",
         {Rec(11, 20, 10), Rec(10, 10, 15)},
         {Rec(11, 10, 20), Rec(10, 5, 10)}},
        {"a lone op 1 is no head", "R.TMP", {Rec(1, 20, 10, 3)}, {Rec(1, 20, 10, 3)}},
        {"op 1 not followed by op 5 is no head", "R.TMP",
         {Rec(1, 20, 10, 3), Rec(10, 20, 10), Rec(5, 0, 0, 0)},
         {Rec(1, 20, 10, 3), Rec(10, 10, 20), Rec(5, 0, 0, 0)}},
    };
    for (const RotateCase& c : cases) {
        SCOPED_TRACE(c.name);
        Write(c.file, c.source);
        RotateVectorFile(WorkFolder + c.file, TVectorRecord2D{0, 10, 10}, static_cast<float>(std::numbers::pi / 2));
        const std::vector<TVectorRecord> got = Read(c.file);
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(+got[i].Op, +c.expected[i].Op);
            // The float angle is not exactly a quarter turn, so X and Y get a small tolerance,
            // while Op and Z must match exactly.
            EXPECT_NEAR(+got[i].X, +c.expected[i].X, 1e-5);
            EXPECT_NEAR(+got[i].Y, +c.expected[i].Y, 1e-5);
            EXPECT_EQ(+got[i].Z, +c.expected[i].Z);
        }
        EXPECT_TRUE(script::BoxesShown().empty());
        ExpectChannelsReleased();
    }
}

// An angle taken from dy / dx alone could not tell (3, 4) from (-3, -4) and would divide by zero
// for (0, 5), which is why opposite quadrants and both axes are covered. As a worked case, offset
// (5, 0) turns to about (4.33, 2.5), which is the point (5.33, 4.5) after adding the centre.
TEST_F(VectorFileOpsTest, RotationAnglesFollowTheDirectionOfEachPoint) {
    // (dx, dy) about the centre (1, 2) in all four quadrants and on both axes, each
    // turned by 30 degrees counter-clockwise.
    const double turn = std::numbers::pi / 6;
    const std::vector<std::pair<float, float>> offsets = {{3, 4}, {-3, 4}, {-3, -4}, {3, -4},
                                                          {0, 5}, {0, -5}, {-5, 0}, {5, 0}};
    std::vector<TVectorRecord> source;
    for (auto [dx, dy] : offsets) source.push_back(Rec(op::Point, 1 + dx, 2 + dy));
    Write("A.TMP", source);
    RotateVectorFile(WorkFolder + "A.TMP", TVectorRecord2D{0, 1, 2}, static_cast<float>(turn));
    const std::vector<TVectorRecord> got = Read("A.TMP");
    ASSERT_EQ(got.size(), offsets.size());
    for (size_t i = 0; i < got.size(); ++i) {
        const auto [dx, dy] = offsets[i];
        SCOPED_TRACE(testing::Message() << "offset " << dx << ", " << dy);
        EXPECT_NEAR(+got[i].X, 1 + dx * std::cos(turn) - dy * std::sin(turn), 1e-5);
        EXPECT_NEAR(+got[i].Y, 2 + dx * std::sin(turn) + dy * std::cos(turn), 1e-5);
    }
}

TEST_F(VectorFileOpsTest, TransformsOfUnusableFilesChangeNothing) {
    const std::vector<TVectorRecord> kept = {Rec(11, 1, 1), Rec(10, 2, 2)};
    struct Case {
        const char* name;
        const char* file;
        std::vector<std::string> boxes;
    };
    // An unknown extension shows message 1, while known kinds that hold no vector records are
    // passed over without a box. A name that is not on disk gives the file error and must not be
    // created by the attempt.
    const Case cases[] = {
        {"unknown kind", "F.XYZ", {Message(1)}},
        {"byte kind", "F.SLD", {}},
        {"relief kind", "F.RLF", {}},
        {"missing file", "None.TMP", {" File-Error IOResult=1001"}},
    };
    for (const Case& c : cases) {
        // Rotation and scaling are separate routines, so each unusable file is put through both
        // and has to give the same boxes.
        for (bool rotate : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (rotate ? ", rotate" : ", scale"));
            const size_t shown = script::BoxesShown().size();
            BeginCommandMessages();  // each case is a command of its own
            CalcErrorCode = 0;
            // Written again before each call, so the comparison below shows what this one call
            // did.
            for (const char* file : {"F.XYZ", "F.SLD", "F.RLF"}) Write(file, kept);
            for (size_t i = 0; i < c.boxes.size(); ++i) script::PushBoxAnswer(platform::IDOK);
            if (rotate)
                RotateVectorFile(WorkFolder + c.file, TVectorRecord2D{0, 0, 0}, 1.0f);
            else
                TransformVectorFile(WorkFolder + c.file, {}, TVectorRecord2D{0, 2, 2}, kTransformScale);
            EXPECT_EQ(BoxTexts(shown), c.boxes);
            for (const char* file : {"F.XYZ", "F.SLD", "F.RLF"}) EXPECT_EQ(Plainly(Read(file)), Plainly(kept)) << file;
            EXPECT_FALSE(test::PosixFileExists(Path("None.TMP")));
            ExpectChannelsReleased();
        }
    }
}

}  // namespace
}  // namespace zevo
