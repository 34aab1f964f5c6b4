/*
 * Exercises the routines that measure, shift, copy and distribute files of 13-byte vector records,
 * checking their results down to the exact float bits. A test usually writes its records into the
 * work folder, calls a routine by the program's file name, then reads the resulting files back and
 * compares them as Plain values. The routines share global state: the disk channels, RecordBuffer,
 * CalcErrorCode, the tool records and the layer settings. Tests therefore set what they need first
 * and check afterwards that channels and buffer are given back. Failures are provoked with
 * injected file faults, and message boxes are answered from a script whose answers must be queued
 * before the call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/CodePage.h"
#include "core/GeneralSettings.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ToolRecord.h"
#include "core/VectorChannels.h"
#include "core/VectorFileServices.h"
#include "core/WorkFiles.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "tooltable/ToolTable.h"
#include "ui/ViewFurniture.h"

namespace zevo {
namespace {

namespace script = platform::script;
using test::ReadRecordFile;
using test::WriteRecordFile;

TVectorRecord Rec(uint8_t o, float x, float y, float z = 0.0f) { return TVectorRecord{o, x, y, z}; }

// Records and pairs compare by op and exact coordinates (the sign of a zero included);
// a failure prints them whole.
struct Plain {
    // The op is widened to int so that a failed comparison prints it as a number; a uint8_t would
    // go to the stream as a character.
    int op;
    float x, y, z;
    bool operator==(const Plain& o) const {
        return op == o.op && Same(x, o.x) && Same(y, o.y) && Same(z, o.z);
    }
    // Comparing the bytes tells -0.0f from 0.0f, which == would call equal. The tie case of the
    // union test depends on this.
    static bool Same(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }
};
std::ostream& operator<<(std::ostream& os, const Plain& p) {
    return os << "{" << p.op << ", " << p.x << ", " << p.y << ", " << p.z << "}";
}
Plain P(const TVectorRecord& r) { return Plain{r.Op, r.X, r.Y, r.Z}; }
// A 2D record gets Z 0, so 2D results can be compared and printed with the same type as 3D ones.
Plain P(const TVectorRecord2D& r) { return Plain{r.Op, r.X, r.Y, 0.0f}; }
std::vector<Plain> Plainly(const std::vector<TVectorRecord>& records) {
    std::vector<Plain> out;
    for (const TVectorRecord& r : records) out.push_back(P(r));
    return out;
}
std::vector<Plain> Plainly(const TExtentsPair& p) { return {P(p.Min), P(p.Max)}; }
std::vector<Plain> Plainly(const TExtentsPair2D& p) { return {P(p.Min), P(p.Max)}; }

// The two ops belong to the expected value: comparing a result with such a pair also checks that
// the routine wrote the extents ops.
TExtentsPair Pair(float x1, float y1, float z1, float x2, float y2, float z2) {
    return TExtentsPair{Rec(op::ExtentsMin, x1, y1, z1), Rec(op::ExtentsMax, x2, y2, z2)};
}
TExtentsPair2D Pair2D(const TExtentsPair& p) {
    return TExtentsPair2D{TVectorRecord2D{p.Min.Op, p.Min.X, p.Min.Y}, TVectorRecord2D{p.Max.Op, p.Max.X, p.Max.Y}};
}
// The start value of a scan, with minimum above maximum in X and Y so that the first counted point
// replaces both. Z starts at 0 on both sides, so a range grown from it includes 0: points at Z -5
// and -2 give -5 to 0, not -5 to -2.
const TExtentsPair kEmpty = Pair(100000, 100000, 0, -100000, -100000, 0);
const TExtentsPair kZero{};

// A line of n op-12 points at (i, -i) with Z -i / 1000.
std::vector<TVectorRecord> Ramp3D(int n) {
    // Each record differs from its neighbours in every coordinate except at the start of the
    // ramp's signs, so a lost, doubled or swapped record shows up when long files are compared.
    // Record 2000, for example, is (2000, -2000, -2).
    std::vector<TVectorRecord> records;
    for (int i = 0; i < n; ++i) {
        const float f = static_cast<float>(i);
        records.push_back(Rec(op::Point3D, f, -f, -f / 1000));
    }
    return records;
}

class VectorFileServicesTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        // The base class goes first because the parameter store is loaded in the environment it
        // prepares.
        ProgramFolderTest::SetUp();
        LoadParamStore();
    }
    void TearDown() override {
        // Faults are cleared before the base class cleans up; a test that stops at a failed ASSERT
        // could otherwise leave one armed for that work or for the next test.
        platform::ClearFaults();
        ProgramFolderTest::TearDown();
    }
    // Writes through the path the test support uses, but returns the name the program uses for the
    // same file, ready to be passed to the routine under test. An existing file of that name is
    // replaced, which lets table-driven tests reuse one name.
    std::string Write(const std::string& file, const std::vector<TVectorRecord>& records) {
        WriteRecordFile(Path(file), records);
        return WorkFolder + file;
    }
    std::vector<TVectorRecord> Read(const std::string& file) { return ReadRecordFile(Path(file)); }
    // A kind of 0 marks a closed channel. The channels and the buffer are global, so anything left
    // behind by one call would carry over into the next case.
    static void ExpectChannelsReleased() {
        for (int i = 0; i < 8; ++i) EXPECT_EQ(ChannelKinds[i], 0) << "disk channel " << i + 1;
        EXPECT_EQ(RecordBuffer, nullptr);
    }
    static std::string Message(int16_t number) { return GetMessageText(number, -39); }
    // Reads the whole record, changes the depth alone and stores it again, so the tool's other
    // fields keep their values.
    static void SetToolDepth(int16_t n, float depth) {
        TToolRecord tool{};
        GetToolRecord(tool, n);
        tool.FEt = depth;
        StoreToolRecord(tool, n);
    }
};

// ---- Extents ----------------------------------------------------------------------------

// One record of each op the rules tell apart, each outside the others' range so that a
// record that widens by mistake shows.
const std::vector<TVectorRecord> kRuleRecords = {
    Rec(op::ContourStart, 1, 2, -7),   // x, y (a contour mark in Z does not count)
    Rec(op::Point, 3, 4, -10000),      // x, y (a pen-up Z does not count)
    Rec(op::Point3D, 5, -6, -2.5f),    // x, y, z
    Rec(op::SplineEdge, -8, 9, -50),   // x, y for the channel rule only
    Rec(op::SplinePoint, 10, 11, -60),
    Rec(op::RapidMove, 40, -40, -70),  // x, y for GetFileBounds2D only
    Rec(op::ToolFeed, 900, 3, 800),    // its Y raises the maximum Z (channel rule)
    Rec(op::Arc, 500, 500, 500),       // never
    Rec(op::ToolSpeed, -500, -500, -500),
};

// Runs each record list through the channel, buffered, scanning and in-memory routines, which must
// agree except in two situations. A stored head is returned as it is unless recomputing is asked
// for, and an empty file gives zeros from the channel routines but the inverted start pair from a
// scan.
TEST_F(VectorFileServicesTest, ChannelAndScanExtentsFollowTheRecordRules) {
    const TExtentsPair head = Pair(-1, -1, -1, 200, 200, 9);
    // The list is taken by value, so putting the two head records in front leaves kRuleRecords
    // unchanged. The minimum record must come directly before the maximum record to count as a
    // head.
    const auto withHead = [&](std::vector<TVectorRecord> records) {
        records.insert(records.begin(), {head.Min, head.Max});
        return records;
    };
    struct Case {
        const char* name;
        std::vector<TVectorRecord> records;
        TExtentsPair stored;    // GetChannelFileBounds without recompute
        TExtentsPair computed;  // with recompute
        TExtentsPair scanned;   // ScanFileBounds and GetArrayBounds
    };
    // Traced from kRuleRecords: minimum X -8 comes from the spline edge, minimum Y -6 and Z -2.5
    // from the 3D point, maximum X 10 and Y 11 from the spline point, and maximum Z 3 from the
    // tool-feed record's Y. The pen-up Z of -10000 and the contour mark's -7 leave no trace.
    const TExtentsPair rules = Pair(-8, -6, -2.5f, 10, 11, 3);
    const std::vector<Case> cases = {
        {"empty file", {}, kZero, kZero, kEmpty},
        {"no point records", {Rec(op::Arc, 5, 5, 5), Rec(op::PenChange, 3, 0)}, kEmpty, kEmpty, kEmpty},
        {"one record", {Rec(op::Point, 2, 3, 4)}, Pair(2, 3, 0, 2, 3, 0), Pair(2, 3, 0, 2, 3, 0),
         Pair(2, 3, 0, 2, 3, 0)},
        {"rule records", kRuleRecords, rules, rules, rules},
        {"head with points elsewhere", withHead(kRuleRecords), head, rules, rules},
        {"op 1 not followed by op 5 is no head", {Rec(op::ExtentsMin, -9, -9, -9), Rec(op::Point, 1, 1, 0)},
         Pair(1, 1, 0, 1, 1, 0), Pair(1, 1, 0, 1, 1, 0), Pair(1, 1, 0, 1, 1, 0)},
        {"flat drawing", test::SquareContour(2, 3, 4), Pair(2, 3, 0, 6, 7, 0), Pair(2, 3, 0, 6, 7, 0),
         Pair(2, 3, 0, 6, 7, 0)},
        {"3D points below 0", {Rec(op::ContourStart, 0, 0), Rec(op::Point3D, 1, 1, -5), Rec(op::Point3D, 2, 2, -2)},
         Pair(0, 0, -5, 2, 2, 0), Pair(0, 0, -5, 2, 2, 0), Pair(0, 0, -5, 2, 2, 0)},
        {"tool depth raises a flat path",
         {Rec(op::ToolFeed, 100, 3, 5), Rec(op::ContourStart, 0, 0), Rec(op::Point, 4, 0)},
         Pair(0, 0, 0, 4, 0, 3), Pair(0, 0, 0, 4, 0, 3), Pair(0, 0, 0, 4, 0, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = Write("Ext.TMP", c.records);
        // One buffer is held across the three calls that follow and released before the buffered
        // variants run, which bring their own.
        AllocChannelBuffer(1, true);
        TExtentsPair got{};
        GetChannelFileBounds(name, false, got);
        EXPECT_EQ(Plainly(got), Plainly(c.stored));
        // Recomputing matters only for the case with a head: the stored pair reaches to 200, while
        // the points themselves end at 10 and 11.
        GetChannelFileBounds(name, true, got);
        EXPECT_EQ(Plainly(got), Plainly(c.computed));
        ScanFileBounds(name, got);
        EXPECT_EQ(Plainly(got), Plainly(c.scanned));
        AllocChannelBuffer(1, false);

        GetFileBounds3DBuffered(name, false, got);
        EXPECT_EQ(Plainly(got), Plainly(c.stored));
        TExtentsPair2D got2D{};
        // The 2D result is the 3D one without Z, so the same expected pair serves both.
        GetFileBoundsPair2DBuffered(name, true, got2D);
        EXPECT_EQ(Plainly(got2D), Plainly(Pair2D(c.computed)));

        TVectorArray array;
        array.Count = static_cast<int32_t>(c.records.size());
        AllocVectorArray(array);
        // A record is packed into 13 bytes, one for the op and three floats of four. The copy is
        // skipped for an empty list because data() may then be null, which memcpy does not accept
        // even for a length of 0.
        if (array.Count > 0) std::memcpy(static_cast<void*>(array.Records), c.records.data(), c.records.size() * 13);
        GetArrayBounds(array, got);
        EXPECT_EQ(Plainly(got), Plainly(c.scanned));
        GetArrayBounds2D(array, got2D);
        EXPECT_EQ(Plainly(got2D), Plainly(Pair2D(c.scanned)));
        FreeVectorArray(array);
        ExpectChannelsReleased();
    }
    // Checked after all cases: neither an empty file nor one without points counts as an error, so
    // no box appears and no error code is set.
    EXPECT_TRUE(script::BoxesShown().empty());
    EXPECT_EQ(CalcErrorCode, 0);
}

// This rule differs from the channel rule: rapid moves count and spline records do not. For
// kRuleRecords the contour start gives minimum X 1, the rapid move gives maximum X 40 and minimum
// Y -40, and the point gives maximum Y 4. An empty file yields the inverted pair here, not zeros.
TEST_F(VectorFileServicesTest, FileBounds2DTakesPointsAndRapidMovesOnly) {
    struct Case {
        const char* name;
        std::vector<TVectorRecord> records;
        TExtentsPair2D expected;
    };
    const Case cases[] = {
        {"empty file", {}, Pair2D(kEmpty)},
        {"rule records", kRuleRecords, Pair2D(Pair(1, -40, 0, 40, 4, 0))},
        {"a head is not a point", {Rec(op::ExtentsMin, -9, -9), Rec(op::ExtentsMax, 99, 99), Rec(op::Point, 1, 2)},
         Pair2D(Pair(1, 2, 0, 1, 2, 0))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TExtentsPair2D got{};
        GetFileBounds2D(Write("B2.TMP", c.records), got);
        EXPECT_EQ(Plainly(got), Plainly(c.expected));
        ExpectChannelsReleased();
    }
}

TEST_F(VectorFileServicesTest, ExtentsSeeRecordsInEveryBlock) {
    // 12,003 records: the extremes sit at the last record of the first block, the first
    // of the second and the very last, both with and without a head in front.
    for (const bool head : {false, true}) {
        SCOPED_TRACE(head ? "with head" : "without head");
        std::vector<TVectorRecord> records(12003, Rec(op::Point, 0, 0));
        // With a head in front, the planted records move two places back, so their position
        // counted from the first record after the head stays the same.
        const size_t base = head ? 2 : 0;
        if (head) {
            records[0] = Rec(op::ExtentsMin, 0, 0, 0);
            // The stored head claims 0 to 1, far less than the real range. A routine that trusted
            // it in spite of the recompute request would fail the comparison below.
            records[1] = Rec(op::ExtentsMax, 1, 1, 0);
        }
        // Each planted record owns its own limits: this one X -3 and Z -4, the next Y -5, and the
        // last but one X 6 and Y 7. A wrong limit in a failure thus tells which position was
        // missed.
        records[base + 4999] = Rec(op::Point3D, -3, 0, -4);
        records[base + 5000] = Rec(op::Point, 0, -5);
        records.back() = Rec(op::RapidMove, 77, 77);  // only the 2D file rule sees it
        records[records.size() - 2] = Rec(op::Point, 6, 7);
        const std::string name = Write("Big.TMP", records);

        TExtentsPair got{};
        GetFileBounds3DBuffered(name, true, got);
        EXPECT_EQ(Plainly(got), Plainly(Pair(-3, -5, -4, 6, 7, 0)));
        AllocChannelBuffer(1, true);
        ScanFileBounds(name, got);
        AllocChannelBuffer(1, false);
        EXPECT_EQ(Plainly(got), Plainly(Pair(-3, -5, -4, 6, 7, 0)));
        TExtentsPair2D got2D{};
        GetFileBounds2D(name, got2D);
        EXPECT_EQ(Plainly(got2D), Plainly(Pair2D(Pair(-3, -5, 0, 77, 77, 0))));
    }
    ExpectChannelsReleased();
}

TEST_F(VectorFileServicesTest, BufferedExtentsLeaveTheCallersBufferAlone) {
    const std::string name = Write("Ext.TMP", {Rec(op::Point, 1, 2), Rec(op::Point, 3, 4)});
    AllocChannelBuffer(1, true);
    TVectorRecord* callers = RecordBuffer;
    // A marker record in the first slot. Reading the two-record file into this buffer would
    // overwrite it, so the check covers the contents as well as the pointer.
    callers[0] = Rec(99, 9, 9, 9);
    TExtentsPair got{};
    GetFileBounds3DBuffered(name, true, got);
    TExtentsPair2D got2D{};
    GetFileBoundsPair2DBuffered(name, true, got2D);
    EXPECT_EQ(RecordBuffer, callers);
    EXPECT_EQ(P(RecordBuffer[0]), P(Rec(99, 9, 9, 9)));
    EXPECT_EQ(Plainly(got2D), Plainly(Pair2D(Pair(1, 2, 0, 3, 4, 0))));
    AllocChannelBuffer(1, false);

    // Without a buffer the channel routines take one for the call and give it back.
    GetChannelFileBounds(name, true, got);
    EXPECT_EQ(Plainly(got), Plainly(Pair(1, 2, 0, 3, 4, 0)));
    ExpectChannelsReleased();
}

TEST_F(VectorFileServicesTest, AMissingFileGivesTheAllZeroPair) {
    script::PushBoxAnswer(platform::IDOK);  // the channel's file error box
    // Starts with nonzero values so that the zero pair can come only from the routine itself.
    TExtentsPair got = Pair(1, 2, 3, 4, 5, 6);
    GetFileBounds3DBuffered(WorkFolder + "None.TMP", false, got);
    EXPECT_EQ(Plainly(got), Plainly(kZero));
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(CalcErrorCode, 1);
    ExpectChannelsReleased();
}

// Both unions take the lower minimum and the higher maximum per axis. Equal values are told apart
// with 0.0 and -0.0, which compare equal but differ in their sign bit, so the result shows which
// input was picked.
TEST_F(VectorFileServicesTest, UnionsTakeTheOuterValuesAndBsOnTies) {
    const float negZero = -0.0f;
    struct Case {
        const char* name;
        TExtentsPair a, b, expected;
    };
    const Case cases[] = {
        {"b inside a", Pair(0, 0, -1, 10, 10, 1), Pair(1, 1, 0, 9, 9, 0), Pair(0, 0, -1, 10, 10, 1)},
        {"a inside b", Pair(1, 1, 0, 9, 9, 0), Pair(0, 0, -1, 10, 10, 1), Pair(0, 0, -1, 10, 10, 1)},
        {"each wider on one side", Pair(-5, 0, 0, 1, 8, 0), Pair(0, -6, -2, 7, 1, 4), Pair(-5, -6, -2, 7, 8, 4)},
        {"ties take b's value", Pair(0, 0, 0, 0, 0, 0), Pair(negZero, negZero, negZero, negZero, negZero, negZero),
         Pair(negZero, negZero, negZero, negZero, negZero, negZero)},
        {"with the empty pair", kEmpty, Pair(2, 3, -1, 4, 5, 0), Pair(2, 3, -1, 4, 5, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TExtentsPair a = c.a;
        // The ops are set to distinct numbers to trace where each one comes from: 42 must arrive
        // in the result, while 43 and 44 must not when out is a separate pair.
        a.Min.Op = 42;  // the first op comes from a
        TExtentsPair b = c.b;
        b.Min.Op = 43;
        b.Max.Op = 44;
        TExtentsPair expected = c.expected;
        expected.Min.Op = 42;
        expected.Max.Op = 77;  // the second op is not written

        TExtentsPair out{};
        out.Max.Op = 77;
        UnionBounds3D(a, b, out);
        EXPECT_EQ(Plainly(out), Plainly(expected));
        TExtentsPair2D out2D{};
        out2D.Max.Op = 77;
        UnionBounds2DPair(Pair2D(a), Pair2D(b), out2D);
        EXPECT_EQ(Plainly(out2D), Plainly(Pair2D(expected)));

        // out may be one of the inputs.
        TExtentsPair inPlace = a;
        // Here the output starts as a copy of a, so its second op is set to 77 as well; since the
        // union leaves that op alone, the same expected pair still fits.
        inPlace.Max.Op = 77;
        UnionBounds3D(inPlace, b, inPlace);
        EXPECT_EQ(Plainly(inPlace), Plainly(expected));
        // Now b is the output too. Its first op changes from 43 to a's 42, while its second stays
        // at b's own 44, which is why the expectation is adjusted below.
        TExtentsPair2D inPlace2D = Pair2D(b);
        UnionBounds2DPair(Pair2D(a), inPlace2D, inPlace2D);
        TExtentsPair2D expected2D = Pair2D(expected);
        expected2D.Max.Op = 44;
        EXPECT_EQ(Plainly(inPlace2D), Plainly(expected2D));
    }
}

// ---- Z shift ---------------------------------------------------------------------------

TEST_F(VectorFileServicesTest, ZShiftRewritesEachKindOfRecord) {
    // The depth is stored in tool 3, the tool number passed to the shift; it is the height given
    // to flat points until a tool-feed record replaces it.
    SetToolDepth(3, 1.0f);
    // The shift subtracts dz, so a negative value raises the path. A flat point at depth 1.0 lands
    // at 1.0 - (-2.0) = 3.0, the 3D point at -1 goes to 1, and after the tool-feed record with
    // depth 1.5 flat points land at 3.5.
    const float dz = -2.0f;
    // Depth 1.0 until the op-156 record sets 1.5.
    const std::vector<TVectorRecord> source = {
        Rec(op::ContourStart, 0, 0, 2),         // Z above 0 becomes 0
        Rec(op::PenChange, 4, 0),               // other records leave the start pending
        Rec(op::Point, 1, 0, 0),                // start repeated as op 12, then the point
        Rec(op::Point, 2, 0, -10000),           // pen-up point too
        Rec(op::ToolFeed, 100, 1.5f, 5),        // new depth 1.5, its Y shifted
        Rec(op::ContourStart, 5, 5, -3),        // negative mark kept
        Rec(op::Point3D, 6, 5, -1),             // lowered by dz, ends the pending start
        Rec(op::Point, 7, 5, 0),                // no start repeated
        Rec(op::Arc, 1, 0.5f, 3),               // unchanged
        Rec(op::ContourStart, 9, 9, 0),
        Rec(op::RapidMove, 9, 9, 4),
        Rec(op::Point, 10, 9, 0),
    };
    // Two records longer than the source: the starts at (0, 0) and (9, 9) are repeated as 3D
    // points because a flat point follows them. The start at (5, 5) is not, since a 3D point comes
    // first and settles it.
    const std::vector<TVectorRecord> expected = {
        Rec(op::ContourStart, 0, 0, 0),   Rec(op::PenChange, 4, 0),         Rec(op::Point3D, 0, 0, 3),
        Rec(op::Point3D, 1, 0, 3),        Rec(op::Point3D, 2, 0, 3),        Rec(op::ToolFeed, 100, 3.5f, 5),
        Rec(op::ContourStart, 5, 5, -3),  Rec(op::Point3D, 6, 5, 1),        Rec(op::Point3D, 7, 5, 3.5f),
        Rec(op::Arc, 1, 0.5f, 3),         Rec(op::ContourStart, 9, 9, 0),   Rec(op::RapidMove, 9, 9, 4),
        Rec(op::Point3D, 9, 9, 3.5f),     Rec(op::Point3D, 10, 9, 3.5f),
    };
    const std::string name = Write("PATH.TMP", source);
    EXPECT_TRUE(ShiftFileZByToolDepth(name, 3, dz));
    EXPECT_EQ(Plainly(Read("PATH.TMP")), Plainly(expected));
    // The backup is the input while the file is rewritten under its own name. After a successful
    // shift it must be gone.
    EXPECT_FALSE(test::PosixFileExists(Path("PATH.BAK")));
    EXPECT_EQ(CalcErrorCode, 0);
    ExpectChannelsReleased();
}

TEST_F(VectorFileServicesTest, ZShiftCarriesAPendingStartAcrossBlocks) {
    // 12,000 records; a contour start ends the first read block and its first point opens
    // the second, so the repeated start falls in between. The output buffer of 1000
    // records is flushed many times on the way.
    SetToolDepth(0, 0.5f);
    std::vector<TVectorRecord> source = Ramp3D(12000);
    // Index 4999 is the last record of a 5000-record block, so the pending start has to be
    // remembered while the next block is read over it.
    source[4999] = Rec(op::ContourStart, 1, 1, 0);
    source[5000] = Rec(op::Point, 2, 2, 0);
    const std::string name = Write("LONG.TMP", source);
    EXPECT_TRUE(ShiftFileZByToolDepth(name, 0, 1.0f));
    std::vector<TVectorRecord> expected;
    for (size_t i = 0; i < source.size(); ++i) {
        TVectorRecord r = source[i];
        if (i == 5000) {
            // The start is repeated in front of the point, both at depth 0.5 - 1.0 = -0.5, so the
            // result has 12,001 records. The other ramp points simply lose 1.0, and the start
            // record itself stays as it was.
            expected.push_back(Rec(op::Point3D, 1, 1, -0.5f));
            r = Rec(op::Point3D, 2, 2, -0.5f);
        } else if (r.Op == op::Point3D) {
            r.Z = r.Z - 1.0f;
        }
        expected.push_back(r);
    }
    const std::vector<TVectorRecord> got = Read("LONG.TMP");
    ASSERT_EQ(got.size(), expected.size());
    EXPECT_EQ(Plainly(got), Plainly(expected));
    ExpectChannelsReleased();
}

// Whatever step fails, the file must hold its old bytes again, no backup may remain and an error
// code must be set. The faults hit writing, reading, opening and creating in turn, so the restore
// is tested both before and after part of the new file has been written.
TEST_F(VectorFileServicesTest, AFailedZShiftLeavesTheFileAsItWas) {
    struct Case {
        // The fault strikes at the nth operation of the given kind on the file named by the
        // filter. The third write, for instance, fails when earlier output has already reached the
        // file.
        const char* name;
        platform::FileOp op;
        int nth;
        const char* filter;
        int boxes;  // file error boxes of the channel layer
    };
    const Case cases[] = {
        {"short write", platform::FileOp::Write, 3, "SHIFT.TMP", 0},
        {"failed read of the second block", platform::FileOp::Read, 2, "SHIFT.BAK", 0},
        {"backup cannot be opened", platform::FileOp::Open, 1, "SHIFT.BAK", 1},
        {"file cannot be rewritten", platform::FileOp::Create, 1, "SHIFT.TMP", 0},
    };
    // At 7000 records the file needs a second read block of 5000 and several flushes of the
    // 1000-record output buffer, so the later faults are really reached.
    const std::vector<TVectorRecord> source = Ramp3D(7000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = Write("SHIFT.TMP", source);
        const std::vector<uint8_t> before = test::ReadFileBytes(Path("SHIFT.TMP"));
        // The list of shown boxes keeps growing over the cases, so each case counts from where the
        // previous one ended.
        const size_t shown = script::BoxesShown().size();
        for (int i = 0; i < c.boxes; ++i) script::PushBoxAnswer(platform::IDOK);
        // Armed only after the source file is written and its bytes are saved, so the count starts
        // with the shift's own file operations.
        platform::InjectFault(c.op, c.nth, platform::kErrDiskFull, c.filter);
        EXPECT_FALSE(ShiftFileZByToolDepth(name, 0, -1.0f));
        platform::ClearFaults();
        EXPECT_EQ(script::BoxesShown().size(), shown + static_cast<size_t>(c.boxes));
        EXPECT_EQ(test::ReadFileBytes(Path("SHIFT.TMP")), before);
        EXPECT_FALSE(test::PosixFileExists(Path("SHIFT.BAK")));
        EXPECT_NE(CalcErrorCode, 0);
        // Reset by hand; otherwise the code left by this case would satisfy the check of the next
        // one even if that failure set none.
        CalcErrorCode = 0;
        ExpectChannelsReleased();
    }
    // A file that is not there is not created.
    EXPECT_FALSE(ShiftFileZByToolDepth(WorkFolder + "NONE.TMP", 0, -1.0f));
    EXPECT_FALSE(test::PosixFileExists(Path("NONE.TMP")));
    EXPECT_FALSE(test::PosixFileExists(Path("NONE.BAK")));
    ExpectChannelsReleased();
}

// A lowest Z of -0.005 lies within the tolerance of 0.01 and changes nothing without asking. At
// -2.0 the user is asked, and only Yes shifts the file.
TEST_F(VectorFileServicesTest, ShiftToZeroAsksOnlyBeyondTheTolerance) {
    SetToolDepth(2, 0.25f);
    struct Case {
        const char* name;
        float lowest;
        int answer;  // 0: no question expected
        std::vector<TVectorRecord> expected;
    };
    // The shift uses the lowest Z as dz, bringing that point to 0. With -2.0 and tool depth 0.25
    // the flat point and its repeated start land at 2.25, the lowest point at -2.0 + 2.0 = 0 and
    // the one at 0.5 at 2.5.
    const std::vector<TVectorRecord> shifted = {Rec(op::ContourStart, 0, 0), Rec(op::Point3D, 0, 0, 2.25f),
                                                Rec(op::Point3D, 1, 0, 2.25f), Rec(op::Point3D, 2, 0, 0),
                                                Rec(op::Point3D, 3, 0, 2.5f)};
    const Case cases[] = {
        {"within 0.01", -0.005f, 0, {}},
        {"answered No", -2.0f, platform::IDNO, {}},
        {"answered Yes", -2.0f, platform::IDYES, shifted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<TVectorRecord> source = {Rec(op::ContourStart, 0, 0), Rec(op::Point, 1, 0),
                                                   Rec(op::Point3D, 2, 0, c.lowest), Rec(op::Point3D, 3, 0, 0.5f)};
        const std::string name = Write("Z.TMP", source);
        const size_t shown = script::BoxesShown().size();
        // An answer is queued just for the cases that ask, and the count below then confirms that
        // exactly that many boxes appeared.
        if (c.answer != 0) script::PushBoxAnswer(c.answer);
        ShiftZToZero(name, 2);
        ASSERT_EQ(script::BoxesShown().size(), shown + (c.answer != 0 ? 1 : 0));
        if (c.answer != 0) {
            const std::string text = Message(1673) + "\r\n" + FormatNumber(8, 3, c.lowest) + "mm\r\n" + Message(1674);
            EXPECT_EQ(script::BoxesShown().back().text, DosTextToAnsi(text));
            // Both cases that ask use -2.0, so the literal holds for each. It pins down the number
            // format apart from FormatNumber itself: eight places wide, three decimals, padded
            // with blanks on the left.
            EXPECT_NE(text.find("  -2.000mm"), std::string::npos);
        }
        // An empty expected list stands for a file that must stay as it was.
        EXPECT_EQ(Plainly(Read("Z.TMP")), Plainly(c.expected.empty() ? source : c.expected));
        ExpectChannelsReleased();
    }
}

// ---- Copies -----------------------------------------------------------------------------

std::vector<uint8_t> Bytes(size_t n, uint8_t seed) {
    std::vector<uint8_t> bytes(n);
    // The i * 7 part repeats every 256 bytes; the slow i / 251 term breaks that repetition. With
    // seed 9, byte 0 is 9 and byte 256 is 10, so data copied from a wrong offset is unlikely to
    // match.
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + seed + i / 251);
    return bytes;
}
std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    // a is the function's own copy, so the caller's bytes, which later cases use again, are not
    // extended.
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The sizes are chosen around the copy block of 65535 bytes: 65535 fills one block exactly, and
// 150000 takes two full blocks and 18930 bytes more. An empty source still replaces the target,
// leaving it with no bytes.
TEST_F(VectorFileServicesTest, ByteCopyAppendsOrReplacesAcrossBlocks) {
    const std::vector<uint8_t> old = Bytes(100, 1);
    struct Case {
        const char* name;
        size_t size;
        bool append;
        bool targetExists;
    };
    const Case cases[] = {
        {"replace, one short block", 10, false, true},
        {"replace, exactly one block", 65535, false, true},
        {"append, three blocks", 150000, true, true},
        {"append to a missing target", 70000, true, false},
        {"empty source replacing", 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> source = Bytes(c.size, 9);
        test::WriteFileBytes(Path("SRC.DAT"), source);
        // The previous case leaves a target behind, so it is removed first; without this the
        // missing-target case would append to old data.
        std::remove(Path("DST.DAT").c_str());
        if (c.targetExists) test::WriteFileBytes(Path("DST.DAT"), old);
        EXPECT_TRUE(CopyFileBytesAppend(WorkFolder + "SRC.DAT", WorkFolder + "DST.DAT", c.append));
        // Old bytes survive only when appending to a target that exists. Appending to a missing
        // one gives the same file as replacing.
        const std::vector<uint8_t> expected = c.append && c.targetExists ? Concat(old, source) : source;
        EXPECT_EQ(test::ReadFileBytes(Path("DST.DAT")), expected);
        EXPECT_EQ(test::ReadFileBytes(Path("SRC.DAT")), source);
    }
    EXPECT_EQ(CalcErrorCode, 0);
}

// A copy onto itself or from a missing source must be refused before the target is opened for
// replacing, since that would already empty it. A write that fails midway is different: the copy
// reports failure, but the target is left incomplete and not restored.
TEST_F(VectorFileServicesTest, CopiesThatCannotRunLeaveTheTargetAlone) {
    const std::vector<uint8_t> old = Bytes(13 * 4, 3);
    const std::vector<uint8_t> source = Bytes(13 * 12000, 5);
    struct Case {
        const char* name;
        bool wholeVectorFile;
        const char* source;
        bool append;
        int boxes;
    };
    const Case cases[] = {
        {"byte copy onto itself, appending", false, "DST.TMP", true, 0},
        {"byte copy onto itself, replacing", false, "DST.TMP", false, 0},
        {"byte copy of a missing source", false, "NONE.TMP", false, 0},
        {"vector copy onto itself", true, "DST.TMP", false, 0},
        {"vector copy of a missing source", true, "NONE.TMP", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::WriteFileBytes(Path("DST.TMP"), old);
        for (int i = 0; i < c.boxes; ++i) script::PushBoxAnswer(platform::IDOK);
        const std::string from = WorkFolder + c.source;
        // Names that differ only in case mean one file, so the check for a copy onto itself cannot
        // be a plain string comparison.
        const std::string to = WorkFolder + "dst.tmp";  // the same file in another case
        EXPECT_FALSE(c.wholeVectorFile ? CopyVectorFileWhole(from, to) : CopyFileBytesAppend(from, to, c.append));
        EXPECT_EQ(test::ReadFileBytes(Path("DST.TMP")), old);
        ExpectChannelsReleased();
    }

    // A short write makes both copies fail.
    for (const bool whole : {false, true}) {
        SCOPED_TRACE(whole ? "vector copy, short write" : "byte copy, short write");
        test::WriteFileBytes(Path("SRC.TMP"), source);
        // The source of 156,000 bytes needs more than one write in either copy, so the second
        // write exists and fails after the first block has been stored.
        platform::InjectFault(platform::FileOp::Write, 2, platform::kErrDiskFull, "DST.TMP");
        const std::string from = WorkFolder + "SRC.TMP", to = WorkFolder + "DST.TMP";
        EXPECT_FALSE(whole ? CopyVectorFileWhole(from, to) : CopyFileBytesAppend(from, to, false));
        platform::ClearFaults();
        EXPECT_EQ(CalcErrorCode, kErrBlock);
        // The shorter target shows that callers must go by the return value: after a failed copy
        // the file may exist with part of the data.
        EXPECT_LT(test::ReadFileBytes(Path("DST.TMP")).size(), source.size());
        CalcErrorCode = 0;
        ExpectChannelsReleased();
    }
}

// The old one-record target must be gone completely, and 12,001 records make the copy cross block
// boundaries. The caller holds the shared buffer during the call and must find the same pointer in
// place afterwards.
TEST_F(VectorFileServicesTest, WholeVectorCopyReplacesTheTargetAndKeepsTheCallersBuffer) {
    const std::vector<TVectorRecord> source = Ramp3D(12001);
    Write("SRC.TMP", source);
    Write("DST.TMP", {Rec(op::Point, 5, 5)});
    AllocChannelBuffer(1, true);
    TVectorRecord* callers = RecordBuffer;
    EXPECT_TRUE(CopyVectorFileWhole(WorkFolder + "SRC.TMP", WorkFolder + "DST.TMP"));
    EXPECT_EQ(RecordBuffer, callers);
    AllocChannelBuffer(1, false);
    const std::vector<TVectorRecord> got = Read("DST.TMP");
    ASSERT_EQ(got.size(), source.size());
    EXPECT_EQ(Plainly(got), Plainly(source));
    ExpectChannelsReleased();
}

// First and last are zero-based and both included, so 10 to 20 copies 11 records. A last beyond
// the end is cut back, giving 10 records for 11990 to 20000 of 12,000, while a first beyond the
// end or a reversed range copies nothing and writes nothing.
TEST_F(VectorFileServicesTest, RecordRangeCopiesFromTheTargetsPosition) {
    const std::vector<TVectorRecord> source = Ramp3D(12000);
    const std::vector<TVectorRecord> prefix = {Rec(op::ContourStart, -1, -1), Rec(op::Point, -2, -2),
                                               Rec(op::Point, -3, -3)};
    struct Case {
        const char* name;
        int32_t first, last;
        uint8_t replaceOp;
        int32_t from, to;  // the source records expected (to exclusive)
    };
    const Case cases[] = {
        {"inner range with a new first op", 10, 20, op::ContourStart, 10, 21},
        {"one record", 7, 7, 0, 7, 8},
        {"across two block boundaries", 4000, 10500, op::Point, 4000, 10501},
        {"last beyond the end", 11990, 20000, 0, 11990, 12000},
        {"first beyond the end", 12005, 12010, op::Point, 0, 0},
        {"last before first", 20, 10, op::Point, 0, 0},
    };
    Write("SRC.TMP", source);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write("DST.TMP", prefix);
        TFileVar in, out;
        AssignFileChecked(in, WorkFolder + "SRC.TMP");
        ResetFileChecked(in, 13, 0);
        AssignFileChecked(out, WorkFolder + "DST.TMP");
        // The target is opened for reading and writing without being emptied, because the copy has
        // to begin at the position set by the caller.
        ResetFileChecked(out, 13, 2);
        SeekFile(out, 2);  // the third prefix record is overwritten
        const int32_t copied = CopyRecordRange(in, out, c.first, c.last, c.replaceOp);
        // Both files are closed before the target is read back by name, so the comparison sees the
        // finished file.
        CloseFileChecked(out);
        CloseFileChecked(in);
        EXPECT_EQ(copied, c.to - c.from);

        std::vector<TVectorRecord> expected(prefix.begin(), prefix.begin() + 2);
        expected.insert(expected.end(), source.begin() + c.from, source.begin() + c.to);
        // Only the first copied record takes the new op, at index 2 behind the two kept prefix
        // records; an op of 0 means none is replaced.
        if (c.to > c.from && c.replaceOp != 0) expected[2].Op = c.replaceOp;
        // When nothing is copied, the third prefix record is still there, which shows that the
        // seek alone does not cut the file off.
        if (c.to == c.from) expected.push_back(prefix[2]);
        EXPECT_EQ(Plainly(Read("DST.TMP")), Plainly(expected));
    }
    EXPECT_EQ(CalcErrorCode, 0);

    // Files opened with another record size copy nothing.
    TFileVar in, out;
    AssignFileChecked(in, WorkFolder + "SRC.TMP");
    // Opened with records of 1 byte instead of 13, which would make first and last count bytes;
    // the copy returns 0 and leaves the freshly emptied target empty.
    ResetFileChecked(in, 1, 0);
    AssignFileChecked(out, WorkFolder + "DST.TMP");
    RewriteFileChecked(out, 13);
    EXPECT_EQ(CopyRecordRange(in, out, 0, 10, 0), 0);
    CloseFileChecked(out);
    CloseFileChecked(in);
    EXPECT_TRUE(Read("DST.TMP").empty());
}

// ---- Frame file and layer distribution ----------------------------------------------------

TEST_F(VectorFileServicesTest, FrameFileNameNeedsTheFlagAndMoreThanThreeRecords) {
    // Four records are enough and three are not. In every other case the name comes back empty,
    // and a missing file is an ordinary answer that shows no box.
    struct Case {
        const char* name;
        bool shown;
        int records;  // -1: no file
        bool expected;
    };
    const Case cases[] = {
        {"shown, four records", true, 4, true},
        {"shown, three records", true, 3, false},
        {"shown, no file", true, -1, false},
        {"not shown", false, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the file of the previous case, so that -1 really means there is none.
        std::remove(Path(kFrameFile).c_str());
        if (c.records >= 0)
            Write(kFrameFile, std::vector<TVectorRecord>(static_cast<size_t>(c.records), Rec(op::Point, 1, 1)));
        // The two values are opposites: the flag alone, or every bit except the flag. The result
        // can therefore depend on no other display bit.
        DisplayFlags = c.shown ? kDisplayFrameFile : static_cast<uint8_t>(~kDisplayFrameFile);
        EXPECT_EQ(FrameFileName(), c.expected ? WorkFolder + kFrameFile : "");
        ExpectChannelsReleased();
    }
    EXPECT_TRUE(script::BoxesShown().empty());
}

// A tool-name record: the counted string in the 12 bytes of X, Y and Z.
TVectorRecord NameRecord(uint8_t o, const std::string& text) {
    TVectorRecord r{};
    r.Op = o;
    const ShortString<11> s(text);
    // The string goes in right after the op byte. Its length byte and 11 characters fill exactly
    // the 12 bytes of the three floats, so these fields hold text and not coordinates.
    std::memcpy(reinterpret_cast<uint8_t*>(&r) + 1, &s, sizeof s);
    return r;
}

// Records go to the current layer until a pen change picks another. Pens wrap at MaxLayer 15, so
// 17 goes to layer 2 and 15.4 to layer 0, while 14.5 goes to layer 14. A negative pen or a NaN
// falls back to layer 0. Contour starts and points are stored; arcs, rapid moves, tool feeds and
// the pen changes themselves are not.
TEST_F(VectorFileServicesTest, ToolUsageDistributesPointsByPen) {
    MaxLayer = 15;
    CurrentLayer = 3;
    Write("Layer3.TMP", {Rec(op::ContourStart, -1, -1)});  // appended to
    const std::vector<TVectorRecord> source = {
        Rec(op::ContourStart, 1, 1),  Rec(op::Point, 2, 2),        Rec(op::Arc, 9, 9, 9),
        Rec(op::PenChange, 17, 0),    Rec(op::Point3D, 3, 3, -1),  Rec(op::RapidMove, 9, 9),
        Rec(op::PenChange, 15.4f, 0), Rec(op::Point, 4, 4),        Rec(op::PenChange, 14.5f, 0),
        Rec(op::Point, 5, 5),         Rec(op::PenChange, -17, 0),  Rec(op::Point, 6, 6),
        Rec(op::PenChange, std::numeric_limits<float>::quiet_NaN(), 0), Rec(op::Point, 7, 7),
        Rec(op::PenChange, 33, 0),    Rec(op::Point, 8, 8),        Rec(op::ToolFeed, 1, 2, 3),
    };
    ListToolUsage(Write("IMPORT.TMP", source));
    struct Expect {
        int layer;
        std::vector<TVectorRecord> records;
    };
    const Expect expected[] = {
        {2, {Rec(op::Point3D, 3, 3, -1)}},
        {0, {Rec(op::Point, 4, 4), Rec(op::Point, 6, 6), Rec(op::Point, 7, 7)}},
        {14, {Rec(op::Point, 5, 5)}},
        {3, {Rec(op::ContourStart, -1, -1), Rec(op::ContourStart, 1, 1), Rec(op::Point, 2, 2), Rec(op::Point, 8, 8)}},
    };
    // Layer 3 gets the records of pen 33 (33 mod 15) behind its first ones.
    for (const Expect& e : expected) {
        SCOPED_TRACE("layer " + std::to_string(e.layer));
        EXPECT_EQ(Plainly(Read("Layer" + std::to_string(e.layer) + ".TMP")), Plainly(e.records));
    }
    // Layer 15 cannot arise because 15 wraps to 0, and layer 1 is never selected; a layer that
    // receives no records must not get a file.
    EXPECT_FALSE(test::PosixFileExists(Path("Layer15.TMP")));
    EXPECT_FALSE(test::PosixFileExists(Path("Layer1.TMP")));
    EXPECT_TRUE(script::BoxesShown().empty());
    ExpectChannelsReleased();
}

// A pen change as the first record of a block must take effect just as it does within one. Layer 0
// is chosen again later and has to be appended to: it ends with records 0 to 4999 followed by
// 10003 to 12999, without the pen changes at 5000 and 10002.
TEST_F(VectorFileServicesTest, ToolUsageSwitchesLayersAcrossBlocks) {
    MaxLayer = 31;
    CurrentLayer = 0;
    std::vector<TVectorRecord> source = Ramp3D(13000);
    source[5000] = Rec(op::PenChange, 5, 0);   // first record of the second block
    source[10002] = Rec(op::PenChange, 0, 0);
    ListToolUsage(Write("IMPORT.TMP", source));
    // Takes the source records from the first index up to, but not including, the second.
    const auto part = [&](size_t from, size_t to) {
        return std::vector<TVectorRecord>(source.begin() + static_cast<std::ptrdiff_t>(from),
                                          source.begin() + static_cast<std::ptrdiff_t>(to));
    };
    std::vector<TVectorRecord> layer0 = part(0, 5000);
    const std::vector<TVectorRecord> tail = part(10003, 13000);
    layer0.insert(layer0.end(), tail.begin(), tail.end());
    EXPECT_EQ(Plainly(Read("Layer0.TMP")), Plainly(layer0));
    EXPECT_EQ(Plainly(Read("Layer5.TMP")), Plainly(part(5001, 10002)));
    ExpectChannelsReleased();
}

// A name is split over two records and goes to the tool of the layer in force. The last character
// of the first part is dropped, as is a zero at the end of the second: "Engraver 6X" and "0deg"
// give "Engraver 60deg", and "V-Bit:" with "Cut" and a zero gives "V-BitCut".
TEST_F(VectorFileServicesTest, ToolUsageTakesToolNamesWhenAllowed) {
    MaxLayer = 15;
    CurrentLayer = 1;
    TToolRecord before1{}, before4{};
    GetToolRecord(before1, 1);
    GetToolRecord(before4, 4);
    // Adding the zero as a character makes it count towards the string's length; inside a literal
    // it would end the text instead.
    const std::string endsInZero = std::string("Cut") + '\0';
    const std::vector<TVectorRecord> source = {
        NameRecord(op::ToolName1, "Engraver 6X"), NameRecord(op::ToolName2, "0deg"),
        Rec(op::Point, 1, 1),
        Rec(op::PenChange, 4, 0),
        NameRecord(op::ToolName2, "orphan"),  // no first part kept: ignored
        NameRecord(op::ToolName1, "V-Bit:"), NameRecord(op::ToolName2, endsInZero),
    };
    struct Case {
        const char* name;
        int answer;
        std::string tool1, tool4;
    };
    const Case cases[] = {
        {"Yes", platform::IDYES, "Engraver 60deg", "V-BitCut"},
        {"No", platform::IDNO, before1.Name.str(), before4.Name.str()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both tools are set back before each case, so the No case cannot pass or fail because of
        // names stored by the Yes case.
        StoreToolRecord(before1, 1);
        StoreToolRecord(before4, 4);
        const size_t shown = script::BoxesShown().size();
        script::PushBoxAnswer(c.answer);  // asked once for both names
        ListToolUsage(Write("IMPORT.TMP", source));
        ASSERT_EQ(script::BoxesShown().size(), shown + 1);
        EXPECT_EQ(script::BoxesShown().back().text, DosTextToAnsi(Message(1637) + "\r\n" + Message(44)));
        TToolRecord tool{};
        GetToolRecord(tool, 1);
        EXPECT_EQ(tool.Name.str(), c.tool1);
        // The depth must survive the renaming. It is copied first because EXPECT_EQ takes its
        // arguments by reference, which a packed field does not allow.
        const float depth = tool.FEt, depthBefore = before1.FEt;  // packed fields: by value
        EXPECT_EQ(depth, depthBefore);
        GetToolRecord(tool, 4);
        EXPECT_EQ(tool.Name.str(), c.tool4);
    }
    // No queued answer is left over, so the question for both names was asked exactly once per
    // import.
    EXPECT_EQ(script::PendingEvents(), 0u);
    ExpectChannelsReleased();
}

}  // namespace
}  // namespace zevo
