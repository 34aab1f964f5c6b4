/*
 * Checks the file helpers that keep quiet about failures: they leave a code in the global
 * ReliefStatus, and the event log, the message boxes and CalcErrorCode stay untouched. A typical
 * test writes its input into the test folder, runs a helper under a bare name, compares the
 * resulting bytes, arrays or bounds with expected ones, and ends in ExpectNothingReported.
 * ReliefStatus is sticky: a later success does not clear it and a later failure overwrites it, so
 * tests set it to 0 before a new case. Helpers made of several steps run on after a failed step,
 * which is why many expected codes belong to the close and not to the open or create that failed
 * first. Failures come from missing files, from bad names or from faults injected into one
 * platform call.
 */
#include "core/QuietFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/EventLog.h"
#include "core/WorkFiles.h"
#include "platform/Files.h"
#include "platform/Script.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

using platform::FileOp;
using platform::InjectFault;

// Files are named bare: the test folder is the current folder.
class QuietFilesTest : public test::ProgramFolderTest {
protected:
    // The log is started as an empty file after the base set-up, so that text found in it by
    // ExpectNothingReported can only come from the test itself.
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::WriteFileText(Path(kEventLogFile), "");
    }
    // Faults go first: one that a test injected but did not use up could otherwise strike the file
    // work of the base tear-down.
    void TearDown() override {
        platform::ClearFaults();
        ProgramFolderTest::TearDown();
    }

    // Nothing of a failure may show: no log line, no box, no CalcErrorCode.
    void ExpectNothingReported() {
        EXPECT_EQ(test::ReadFileText(Path(kEventLogFile)), "");
        EXPECT_TRUE(platform::script::BoxesShown().empty());
        EXPECT_EQ(CalcErrorCode, 0);
    }

    std::vector<uint8_t> Bytes(const std::string& name) { return test::ReadFileBytes(Path(name)); }
    void Write(const std::string& name, const std::vector<uint8_t>& bytes) { test::WriteFileBytes(Path(name), bytes); }
};

// Bytes 0, 1, 2 ... 250, 0, 1 ...: a shifted or dropped block shows at once.
std::vector<uint8_t> Pattern(size_t n, uint8_t seed = 0) {
    std::vector<uint8_t> bytes(n);
    // 251 does not divide the copy's block size of 65535: the remainder is 24, so with seed 0 the
    // byte at offset 65535 is 24 and not 0. With a period that divided the block size, a lost or
    // doubled block would leave the following bytes looking right. The seed shifts the start,
    // which tells an old target from a new copy.
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>((i + seed) % 251);
    return bytes;
}

// The fields of a record differ from one another so that swapped ones are noticed: record 4 is op
// 11, x 4, y -4, z 4.5. Record 0 has a y of minus zero, which equals 0 as a number but not in its
// bytes.
std::vector<TVectorRecord> Records(size_t n) {
    std::vector<TVectorRecord> r(n);
    for (size_t i = 0; i < n; ++i)
        r[i] = TVectorRecord{static_cast<uint8_t>(10 + i % 3), static_cast<float>(i), -static_cast<float>(i),
                             0.5f + static_cast<float>(i)};
    return r;
}

// The steps of 0.25 are exact in a float, so values can be compared without a tolerance. Record 5
// is op 5, x 1.25, y 12; the op starts again at 0 with record 200.
std::vector<TVectorRecord2D> Records2D(size_t n) {
    std::vector<TVectorRecord2D> r(n);
    for (size_t i = 0; i < n; ++i)
        r[i] = TVectorRecord2D{static_cast<uint8_t>(i % 200), static_cast<float>(i) * 0.25f, static_cast<float>(i) + 7};
    return r;
}

std::vector<TVectorRecord2D> Read2D(const std::vector<uint8_t>& bytes) {
    // The division drops an incomplete record at the end. The check for an empty vector below
    // keeps a possibly null data pointer away from memcpy.
    std::vector<TVectorRecord2D> r(bytes.size() / sizeof(TVectorRecord2D));
    if (!r.empty()) std::memcpy(static_cast<void*>(r.data()), bytes.data(), r.size() * sizeof(TVectorRecord2D));
    return r;
}

// Compares bytes, not numbers: the sign of a zero counts, and so does the z of a record. This
// works because the record is packed to 13 bytes and has no padding of undefined content.
bool Same(const TVectorRecord& a, const TVectorRecord& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// ---- Status-setting operations ---------------------------------------------------------------

TEST_F(QuietFilesTest, EachFailedOperationSetsItsCodeAndNothingElse) {
    // 26 bytes are two records of 13, so without the fault the read case would deliver 2. The
    // write case later empties this file through its rewrite; the close case after it only opens
    // and closes, so it does not need the content.
    Write("A.TMP", Pattern(26));
    struct Case {
        const char* what;
        FileOp fault;  // injected on the operation's first call
        int16_t code;
    };
    const Case cases[] = {
        {"open", FileOp::Open, 1001}, {"create", FileOp::Create, 1008}, {"read", FileOp::Read, 1011},
        {"write", FileOp::Write, 1011}, {"close", FileOp::Close, 1004},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReliefStatus = 0;
        InjectFault(c.fault, 1, platform::kErrAccessDenied);
        TFileVar f;
        AssignFile(f, "A.TMP");
        // Starts at -1 so that the 0 expected after a failed read or write proves that the helper
        // set the count itself.
        int32_t done = -1;
        switch (c.fault) {
            case FileOp::Open: ResetWithStatus(f, 13, 0); break;
            case FileOp::Create: RewriteWithStatus(f, 13); break;
            case FileOp::Read: {
                ResetWithStatus(f, 13, 0);
                TVectorRecord r[2];
                BlockReadWithStatus(f, r, 2, done);
                EXPECT_EQ(done, 0);
                break;
            }
            case FileOp::Write: {
                RewriteWithStatus(f, 1);
                const uint8_t b[3] = {1, 2, 3};
                BlockWriteWithStatus(f, b, 3, done);
                EXPECT_EQ(done, 0);
                break;
            }
            // Stands for the close case: the open succeeds, and the first close meets the fault.
            default: ResetWithStatus(f, 13, 0); CloseWithStatus(f); break;
        }
        EXPECT_EQ(ReliefStatus, c.code);
        // The cases that open a file ask for mode 0, yet the global must read 2 afterwards: the
        // mode asked for may not leak into later opens elsewhere. The pending error must likewise
        // be used up, or the next check of it would blame an innocent operation.
        EXPECT_EQ(FileMode, 2);
        EXPECT_EQ(PendingIOError, 0);
        platform::ClearFaults();
    }
    ExpectNothingReported();
}

TEST_F(QuietFilesTest, OperationsClearAPendingErrorAndLeaveTheStatusOnSuccess) {
    Write("A.TMP", Pattern(30));
    // A stale error from some earlier operation. The open must neither take it for its own failure
    // nor pass it on, so both the status and the pending error are 0 at the end. Asking for 5
    // records and getting 2 is no failure either.
    PendingIOError = 5;
    TFileVar f;
    AssignFile(f, "A.TMP");
    ResetWithStatus(f, 13, 0);
    int32_t read = 0;
    TVectorRecord r[5];
    // Two whole records: the four bytes behind them are no record.
    BlockReadWithStatus(f, r, 5, read);
    EXPECT_EQ(read, 2);
    CloseWithStatus(f);
    EXPECT_EQ(ReliefStatus, 0);
    EXPECT_EQ(PendingIOError, 0);
    // A file not open cannot be closed.
    CloseWithStatus(f);
    EXPECT_EQ(ReliefStatus, 1004);
    ExpectNothingReported();
}

TEST_F(QuietFilesTest, ResetWithStatusOpensInTheFileModeAsked) {
    Write("A.TMP", Pattern(13));
    TFileVar f;
    AssignFile(f, "A.TMP");
    ResetWithStatus(f, 13, 0);
    int32_t written = 0;
    TVectorRecord r{};
    BlockWriteWithStatus(f, &r, 1, written);
    EXPECT_EQ(ReliefStatus, 1011) << "a file opened read only took a write";
    CloseWithStatus(f);
    // The status still holds 1011 from the refused write; without this the final check would fail
    // although the second round succeeds.
    ReliefStatus = 0;
    ResetWithStatus(f, 13, 2);
    BlockWriteWithStatus(f, &r, 1, written);
    EXPECT_EQ(written, 1);
    CloseWithStatus(f);
    EXPECT_EQ(ReliefStatus, 0);
    // Mode 2 writes at the start of the file and keeps its length: the zeroed record replaces the
    // 13 pattern bytes instead of going behind them.
    EXPECT_EQ(Bytes("A.TMP"), std::vector<uint8_t>(13, 0));
}

// ---- Vector arrays ------------------------------------------------------------------------------

TEST_F(QuietFilesTest, ArraysGoThroughFilesRecordForRecord) {
    const auto records = Records(7);
    TVectorArray a;
    // Count is set before the allocation, which takes its size from it. The records themselves are
    // filled in afterwards by the caller.
    a.Count = 7;
    AllocVectorArrayQuiet(a);
    ASSERT_EQ(a.Capacity, 7);
    std::memcpy(static_cast<void*>(a.Records), records.data(), 7 * sizeof(TVectorRecord));
    int32_t written = 0;
    SaveVectorArrayQuiet("A.TMP", a, written);
    EXPECT_EQ(written, 7);
    EXPECT_EQ(Bytes("A.TMP"), test::RecordBytes(records));

    // Append goes behind the last whole record and cuts what followed.
    std::vector<uint8_t> withTail = test::RecordBytes(records);
    // The file is now 7 * 13 + 5 = 96 bytes. The append has to start at byte 91, the end of the
    // last whole record; started at 96, every appended record would be read 5 bytes out of step.
    // The result is 182 bytes, 14 records.
    withTail.insert(withTail.end(), {9, 9, 9, 9, 9});
    Write("B.TMP", withTail);
    AppendVectorArrayQuiet("B.TMP", a, written);
    EXPECT_EQ(written, 7);
    EXPECT_EQ(Bytes("B.TMP"), test::RecordBytes(test::Joined({records, records})));

    TVectorArray b;
    LoadVectorArrayQuiet("B.TMP", b);
    ASSERT_EQ(b.Count, 14);
    EXPECT_EQ(b.Capacity, 14);
    for (int i = 0; i < 14; ++i) EXPECT_TRUE(Same(b.Records[i], records[i % 7])) << i;
    EXPECT_EQ(ReliefStatus, 0);

    FreeVectorArrayQuiet(b);
    EXPECT_EQ(b.Records, nullptr);
    EXPECT_EQ(b.Count, 0);
    EXPECT_EQ(b.Capacity, 0);
    FreeVectorArrayQuiet(a);
    ExpectNothingReported();
}

TEST_F(QuietFilesTest, LoadOfAnUnreadableFileGivesAnEmptyArray) {
    Write("A.TMP", test::RecordBytes(Records(4)));
    struct Case {
        const char* what;
        const char* name;
        bool inject;
        FileOp fault;
        int16_t code;
    };
    // The close of a file that was never opened is the last step that fails.
    const Case cases[] = {{"missing", "Fehlt.TMP", false, FileOp::Open, 1004},
                          {"open", "A.TMP", true, FileOp::Open, 1004},
                          {"read", "A.TMP", true, FileOp::Read, 1011},
                          {"close", "A.TMP", true, FileOp::Close, 1004}};
    // A failed open ends in 1004 because the load still goes on to the close, whose code replaces
    // 1001. After a failed read the file is open and its close succeeds, so 1011 stays.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReliefStatus = 0;
        if (c.inject) InjectFault(c.fault, 1, platform::kErrReadFault);
        TVectorArray a;
        a.Count = 3;
        AllocVectorArrayQuiet(a);  // an earlier array is dropped, not kept
        LoadVectorArrayQuiet(c.name, a);
        EXPECT_EQ(ReliefStatus, c.code);
        if (c.inject && c.fault == FileOp::Close) {
            EXPECT_EQ(a.Count, 4) << "all records were read; only the close failed";
        } else {
            EXPECT_EQ(a.Records, nullptr);
            EXPECT_EQ(a.Count, 0);
        }
        // Runs for the failed loads too, so freeing an array whose Records is already null must be
        // harmless.
        FreeVectorArrayQuiet(a);
        platform::ClearFaults();
    }
    ExpectNothingReported();
}

TEST_F(QuietFilesTest, SaveAndAppendRunEveryStepAndKeepTheLastCode) {
    TVectorArray a;
    a.Count = 2;
    AllocVectorArrayQuiet(a);
    // The temporary vector from Records lives until the end of this statement, just long enough
    // for the copy. Keeping its data pointer for a later statement would leave it dangling.
    std::memcpy(static_cast<void*>(a.Records), Records(2).data(), 2 * sizeof(TVectorRecord));
    int32_t written = -1;

    // Append does not create a missing file: open 1001, write 1011, close 1004.
    AppendVectorArrayQuiet("Fehlt.TMP", a, written);
    EXPECT_EQ(ReliefStatus, 1004);
    EXPECT_EQ(written, 0);
    EXPECT_FALSE(test::PosixFileExists(Path("Fehlt.TMP")));

    ReliefStatus = 0;
    // Here the create and the close both succeed, so the write's 1011 is the last code. In the
    // next case the create fails, and the steps that follow on the unopened file end with the
    // close's 1004.
    InjectFault(FileOp::Write, 1, platform::kErrDiskFull);
    SaveVectorArrayQuiet("A.TMP", a, written);
    EXPECT_EQ(ReliefStatus, 1011);
    EXPECT_EQ(written, 0);

    ReliefStatus = 0;
    InjectFault(FileOp::Create, 1, platform::kErrAccessDenied);
    SaveVectorArrayQuiet("B.TMP", a, written);
    EXPECT_EQ(ReliefStatus, 1004);

    // A count beyond what was allocated never reads past the records.
    ReliefStatus = 0;
    a.Count = 1000;
    SaveVectorArrayQuiet("C.TMP", a, written);
    EXPECT_EQ(written, 2);
    EXPECT_EQ(Bytes("C.TMP").size(), 26u);
    FreeVectorArrayQuiet(a);
    ExpectNothingReported();
}

// ---- Bounds -----------------------------------------------------------------------------------

TEST_F(QuietFilesTest, FileBoundsCountOnlyPathPoints) {
    test::WriteRecordFile(Path("A.TMP"), {TVectorRecord{op::ExtentsMin, -500, -500, 0},
                                          TVectorRecord{op::ContourStart, 2, 3, 9},
                                          TVectorRecord{op::Point, -1, 8, 0},
                                          TVectorRecord{op::Arc, 900, 900, 0},
                                          TVectorRecord{op::Point3D, 4, -6, -2},
                                          TVectorRecord{op::PenChange, -800, 800, 0}});
    // Three records count: (2, 3), (-1, 8) and (4, -6), which give the minimum (-1, -6) and the
    // maximum (4, 8). The extents, arc and pen records lie far outside, so counting one of them by
    // mistake would show in the result.
    TExtentsPair2D b;
    GetFileBounds2DQuiet("A.TMP", b);
    EXPECT_EQ(b.Min.Op, 1);
    EXPECT_EQ(b.Max.Op, 5);
    // The unary plus hands EXPECT_EQ a copy of the float. The macro takes references, and a field
    // of a packed record may not be aligned for one.
    EXPECT_EQ(+b.Min.X, -1.0f);
    EXPECT_EQ(+b.Min.Y, -6.0f);
    EXPECT_EQ(+b.Max.X, 4.0f);
    EXPECT_EQ(+b.Max.Y, 8.0f);

    test::WriteRecordFile(Path("B.TMP"), {TVectorRecord{op::Arc, 1, 1, 0}});
    // The pair still holds the bounds of the file before, so these checks also prove that it is
    // set back first. A minimum above the maximum is the mark of "no points found", for a file
    // without path points and for a missing one alike.
    for (const char* name : {"B.TMP", "Fehlt.TMP"}) {
        GetFileBounds2DQuiet(name, b);
        EXPECT_EQ(+b.Min.X, 100000.0f) << name;
        EXPECT_EQ(+b.Min.Y, 100000.0f) << name;
        EXPECT_EQ(+b.Max.X, -100000.0f) << name;
        EXPECT_EQ(+b.Max.Y, -100000.0f) << name;
    }
}

TEST_F(QuietFilesTest, OutsideBoundsTreatsTheBorderAsInside) {
    TExtentsPair2D box;
    box.Min = TVectorRecord2D{1, 0, 0};
    box.Max = TVectorRecord2D{5, 10, 20};
    struct Case {
        const char* what;
        TVectorRecord r;
        bool outside;
    };
    const Case cases[] = {
        {"on maximum x", {op::Point, 10, 5, 0}, false},
        {"on minimum corner", {op::ContourStart, 0, 0, 0}, false},
        {"on maximum y", {op::Point3D, 3, 20, 0}, false},
        {"beyond maximum x", {op::Point, 10.001f, 5, 0}, true},
        {"below minimum x", {op::Point, -0.001f, 5, 0}, true},
        {"beyond maximum y", {op::ContourStart, 5, 20.5f, 0}, true},
        {"below minimum y", {op::Point3D, 5, -1, 0}, true},
        {"far away, but an arc record", {op::Arc, 500, 500, 0}, false},
        {"far away, but a pen record", {op::PenChange, -500, 500, 0}, false},
    };
    for (const Case& c : cases) {
        // The first point lies inside the box in every case, so the answer depends on the second
        // record, and a search that stopped after one point would fail.
        test::WriteRecordFile(Path("A.TMP"), {TVectorRecord{op::Point, 5, 5, 0}, c.r});
        EXPECT_EQ(IsFileOutsideBounds("A.TMP", box), c.outside) << c.what;
    }
    // No file means no points, and so nothing outside: a caller cannot tell a missing file from
    // one that fits.
    EXPECT_FALSE(IsFileOutsideBounds("Fehlt.TMP", box));
}

TEST_F(QuietFilesTest, EmptyPairsGrowthAndUnion) {
    TExtentsPair2D b2;
    // The empty pair is inverted on purpose: with coordinates between -100000 and 100000 the first
    // point lowers the minimum and raises the maximum without a special case.
    InitBounds2DQuiet(b2);
    EXPECT_EQ(std::vector<float>({b2.Min.X, b2.Min.Y, b2.Max.X, b2.Max.Y}),
              std::vector<float>({100000, 100000, -100000, -100000}));
    EXPECT_EQ(b2.Min.Op, 1);
    EXPECT_EQ(b2.Max.Op, 5);
    TExtentsPair b3;
    // Filled with other bytes first, so that a field the call forgets, such as z, cannot happen to
    // be right.
    std::memset(&b3, 0x7F, sizeof b3);
    InitBounds3DQuiet(b3);
    EXPECT_TRUE(Same(b3.Min, TVectorRecord{1, 100000, 100000, 0}));
    EXPECT_TRUE(Same(b3.Max, TVectorRecord{5, -100000, -100000, 0}));
    TVectorRecord r{77, 1, 2, 3};
    ClearVectorRecordQuiet(r);
    EXPECT_TRUE(Same(r, TVectorRecord{0, 0, 0, 0}));

    TExtentsPair2D a{{1, 0, 0}, {5, 10, 10}};
    GrowBounds2D(a, 2.5f);
    EXPECT_EQ(std::vector<float>({a.Min.X, a.Min.Y, a.Max.X, a.Max.Y}),
              std::vector<float>({-2.5f, -2.5f, 12.5f, 12.5f}));

    // Each side is chosen on its own: the least x and the greatest y come from p, the least y and
    // the greatest x from q. The op bytes are not compared but taken from the first argument,
    // hence 7 and 8.
    const TExtentsPair2D p{{7, -1, 4}, {8, 3, 9}};
    const TExtentsPair2D q{{1, 2, -6}, {5, 11, 5}};
    TExtentsPair2D c;
    std::memset(&c, 0xEE, sizeof c);
    UnionBounds2D(p, q, c);
    EXPECT_EQ(std::vector<float>({c.Min.X, c.Min.Y, c.Max.X, c.Max.Y}), std::vector<float>({-1, -6, 11, 9}));
    EXPECT_EQ(c.Min.Op, 7);
    EXPECT_EQ(c.Max.Op, 8);
    // The result may be one of the inputs.
    TExtentsPair2D inPlace = q;
    // The output is also the second input here. Writing the new minimum before all the values
    // needed from that pair had been read could spoil the result.
    UnionBounds2D(p, inPlace, inPlace);
    EXPECT_EQ(std::vector<float>({inPlace.Min.X, inPlace.Min.Y, inPlace.Max.X, inPlace.Max.Y}),
              std::vector<float>({-1, -6, 11, 9}));
    // An empty pair is no part of a union.
    TExtentsPair2D empty;
    InitBounds2DQuiet(empty);
    UnionBounds2D(empty, p, c);
    EXPECT_EQ(std::vector<float>({c.Min.X, c.Min.Y, c.Max.X, c.Max.Y}), std::vector<float>({-1, 4, 3, 9}));
}

// ---- Byte copies --------------------------------------------------------------------------------

TEST_F(QuietFilesTest, ByteCopyIsExactAcrossBlockBoundaries) {
    // Sizes around the 65535-byte block: one block less, one exactly, several and a rest.
    for (size_t size : {size_t{0}, size_t{1}, size_t{65534}, size_t{65535}, size_t{65536}, size_t{2 * 65535},
                        size_t{3 * 65535 + 17}}) {
        SCOPED_TRACE(size);
        const auto source = Pattern(size);
        Write("Quelle.DAT", source);
        Write("Ziel.DAT", Pattern(70000, 3));  // longer than some sources: must be replaced
        CopyFileBytes("Quelle.DAT", "Ziel.DAT", false);
        EXPECT_EQ(Bytes("Ziel.DAT"), source);

        // Two bytes in front move the copy off the block boundaries of the target. With the source
        // of size 0 they must remain as they are, while the replacing copy above must leave an
        // empty file.
        Write("Ziel.DAT", {0xAA, 0xBB});
        CopyFileBytes("Quelle.DAT", "Ziel.DAT", true);
        std::vector<uint8_t> expected{0xAA, 0xBB};
        expected.insert(expected.end(), source.begin(), source.end());
        EXPECT_EQ(Bytes("Ziel.DAT"), expected);
        EXPECT_EQ(ReliefStatus, 0);
    }
    ExpectNothingReported();
}

TEST_F(QuietFilesTest, ByteCopyFailuresLeaveTheCodeOfTheLastFailedStep) {
    const auto source = Pattern(3 * 65535 + 5);
    struct Case {
        const char* what;
        const char* source;
        bool append;
        bool inject;
        FileOp fault;
        int nth;
        int16_t code;
        size_t targetSize;  // the target holds 100 bytes before
    };
    // The source has 3 * 65535 + 5 = 196610 bytes. A failed second read delivers nothing and the
    // target ends with the first block, 65535 bytes. A failed second write loses only its own
    // block, and the later ones move up: 196610 - 65535 = 131075 bytes. For the append case the
    // fault is set on the second open, since the first one is that of the source.
    const Case cases[] = {
        // A source that cannot be opened: one empty read, then its close fails.
        {"missing source", "Fehlt.DAT", false, false, FileOp::Open, 0, 1004, 0},
        {"missing source, append", "Fehlt.DAT", true, false, FileOp::Open, 0, 1004, 100},
        {"target not created", "Quelle.DAT", false, true, FileOp::Create, 1, 1004, 100},
        {"target not opened for append", "Quelle.DAT", true, true, FileOp::Open, 2, 1004, 100},
        // The copy goes on after a failed read or write: the other blocks arrive.
        {"second read fails", "Quelle.DAT", false, true, FileOp::Read, 2, 1011, 65535},
        {"second write fails", "Quelle.DAT", false, true, FileOp::Write, 2, 1011, 3 * 65535 + 5 - 65535},
        {"close fails", "Quelle.DAT", false, true, FileOp::Close, 1, 1004, 3 * 65535 + 5},
    };
    Write("Quelle.DAT", source);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the same 100 bytes. A target that could not be created or opened
        // keeps them, while a missing source does not stop a replacing copy from emptying its
        // target first.
        Write("Ziel.DAT", Pattern(100, 9));
        ReliefStatus = 0;
        if (c.inject) InjectFault(c.fault, c.nth, platform::kErrAccessDenied);
        CopyFileBytes(c.source, "Ziel.DAT", c.append);
        platform::ClearFaults();
        EXPECT_EQ(ReliefStatus, c.code);
        EXPECT_EQ(Bytes("Ziel.DAT").size(), c.targetSize);
    }
    ExpectNothingReported();
}

TEST_F(QuietFilesTest, AppendToAMissingTargetCreatesNothing) {
    Write("Quelle.DAT", Pattern(10));
    CopyFileBytes("Quelle.DAT", "Fehlt.DAT", true);
    EXPECT_FALSE(test::PosixFileExists(Path("Fehlt.DAT")));
    EXPECT_EQ(ReliefStatus, 1004);
}

TEST_F(QuietFilesTest, AFileCopiedOntoItselfIsNeverLostNorGrowsWithoutEnd) {
    // More than one block, so that both dangers can show: creating the target would empty the
    // source before it is read, and an append that reads until the end of the file would keep
    // finding the bytes it has just written. The names differ in case only, so comparing them
    // letter by letter would not reveal that they mean one file.
    const auto bytes = Pattern(2 * 65535 + 100);
    Write("Selbst.DAT", bytes);
    // Another spelling of the same name.
    CopyFileBytes("Selbst.DAT", "SELBST.dat", false);
    EXPECT_EQ(Bytes("Selbst.DAT"), bytes);
    CopyFileBytes("Selbst.DAT", "selbst.DAT", true);
    std::vector<uint8_t> twice = bytes;
    twice.insert(twice.end(), bytes.begin(), bytes.end());
    EXPECT_EQ(Bytes("Selbst.DAT"), twice);
    EXPECT_EQ(ReliefStatus, 0);
}

// ---- Conversions --------------------------------------------------------------------------------

TEST_F(QuietFilesTest, ConversionsKeepOpXAndYAcrossBlocksOf2000) {
    // 4000 records: two full blocks and an empty read; 4001: a short third block.
    for (size_t n : {size_t{0}, size_t{1999}, size_t{4000}, size_t{4001}}) {
        SCOPED_TRACE(n);
        const auto narrow = Records2D(n);
        Write("A.H2R", test::Record2DBytes(narrow));
        ConvertFile9To13("A.H2R", "B.TMP", false);
        const auto wide = test::ReadRecordFile(Path("B.TMP"));
        // Asserted, not just expected: the loop below indexes wide up to n and would run past a
        // shorter result.
        ASSERT_EQ(wide.size(), n);
        for (size_t i = 0; i < n; ++i)
            ASSERT_TRUE(Same(wide[i], TVectorRecord{narrow[i].Op, narrow[i].X, narrow[i].Y, 0.0f})) << i;

        ConvertFile13To9("B.TMP", "C.H2R", false);
        EXPECT_EQ(Bytes("C.H2R"), test::Record2DBytes(narrow));
    }
    // Z is dropped; appending goes behind the records there.
    const auto wide = Records(3);
    test::WriteRecordFile(Path("D.TMP"), wide);
    Write("E.PLI", test::Record2DBytes({TVectorRecord2D{9, 1, 2}}));
    ConvertFile13To9("D.TMP", "E.PLI", true);
    const auto got = Read2D(Bytes("E.PLI"));
    // One record was there and three are added, so the index is shifted by 1 below. Record 2, with
    // x 2, y -2 and z 2.5, arrives as x 2 and y -2.
    ASSERT_EQ(got.size(), 4u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(got[i + 1].Op, wide[i].Op);
        EXPECT_EQ(+got[i + 1].X, +wide[i].X);
        EXPECT_EQ(+got[i + 1].Y, +wide[i].Y);
    }
    EXPECT_EQ(ReliefStatus, 0);
    ExpectNothingReported();
}

TEST_F(QuietFilesTest, RecordFormatOfNames) {
    const struct {
        const char* name;
        int format;
    } cases[] = {
        {"Layer3.TMP", 0},        {"ZEICHNUNG.LG1", 0},   {"zeichnung.lg1", 0},    {"VekH2R0.H2R", 1},
        {"punkte.pli", 1},        {"PLAN.DXF", 2},        {"", 2},                 {"A.TMP.H2R", 0},
        {"B.H2R.TMP", 0},         {"C.TMPX", 0},          {"D.TM", 2},             {"PROJECT\\x.h2r", 1},
    };
    // Format 0 is the 13-byte record, 1 the 9-byte one and 2 unknown. The ending is looked for
    // within the name and not only at its end: "C.TMPX" counts as 0, and with both endings present
    // 0 wins in either order, as "A.TMP.H2R" and "B.H2R.TMP" show.
    for (const auto& c : cases) EXPECT_EQ(GetRecordFormatOfName(c.name), c.format) << c.name;
}

TEST_F(QuietFilesTest, ConvertingCopyChoosesByTheFormatsOfBothNames) {
    const std::vector<TVectorRecord2D> narrow = {TVectorRecord2D{11, 1, 2}, TVectorRecord2D{10, 3, 4}};
    const std::vector<TVectorRecord> wide = {TVectorRecord{11, 5, 6, 7}, TVectorRecord{12, 8, 9, 10}};
    Write("N.H2R", test::Record2DBytes(narrow));
    test::WriteRecordFile(Path("W.TMP"), wide);
    const auto before = test::RecordBytes({TVectorRecord{9, 0, 0, 1}});

    // 9 to 13 widens with z 0.
    Write("Ziel.TMP", before);
    // The last argument means overwrite here, the reverse of the append flag that the byte copy
    // and the two conversions take in the same place.
    CopyVectorFileConverting("N.H2R", "Ziel.TMP", true);
    EXPECT_EQ(Bytes("Ziel.TMP"), test::RecordBytes({TVectorRecord{11, 1, 2, 0}, TVectorRecord{10, 3, 4, 0}}));
    // Without overwrite the records are appended.
    Write("Ziel.TMP", before);
    CopyVectorFileConverting("N.H2R", "Ziel.TMP", false);
    EXPECT_EQ(test::ReadRecordFile(Path("Ziel.TMP")).size(), 3u);
    // 13 to 13 and 9 to 9 are byte copies.
    CopyVectorFileConverting("W.TMP", "Ziel.LG1", true);
    EXPECT_EQ(Bytes("Ziel.LG1"), test::RecordBytes(wide));
    CopyVectorFileConverting("N.H2R", "Ziel.PLI", true);
    EXPECT_EQ(Bytes("Ziel.PLI"), test::Record2DBytes(narrow));
    // 13 to 9 drops z.
    CopyVectorFileConverting("W.TMP", "Ziel.H2R", true);
    EXPECT_EQ(Bytes("Ziel.H2R"), test::Record2DBytes({TVectorRecord2D{11, 5, 6}, TVectorRecord2D{12, 8, 9}}));
    EXPECT_EQ(ReliefStatus, 0);

    // An unknown format on either side: status 1, the target untouched.
    for (const auto& [source, target] : {std::pair{"PLAN.DXF", "Ziel.TMP"}, std::pair{"W.TMP", "Ziel.DXF"}}) {
        Write("PLAN.DXF", Pattern(20));
        Write("Ziel.TMP", before);
        Write("Ziel.DXF", before);
        ReliefStatus = 0;
        // Overwriting is asked for, yet the target must keep its record: both formats have to be
        // known before the target is opened for writing. The status 1 stands apart from the codes
        // above 1000 that failed file operations leave.
        CopyVectorFileConverting(source, target, true);
        EXPECT_EQ(ReliefStatus, 1) << source << " -> " << target;
        EXPECT_EQ(Bytes(target), before) << source << " -> " << target;
    }
    ExpectNothingReported();
}

// ---- Small file operations ------------------------------------------------------------------------

TEST_F(QuietFilesTest, RecordCountSizeAndEmptyFiles) {
    std::vector<uint8_t> bytes = test::RecordBytes(Records(3));
    bytes.insert(bytes.end(), {1, 2, 3});
    Write("A.TMP", bytes);
    // 42 bytes are three whole records of 13 and 3 bytes over; the count leaves the rest out,
    // while the size includes it.
    EXPECT_EQ(GetRecordCountQuiet("A.TMP"), 3);
    EXPECT_EQ(GetFileSizeQuiet("A.TMP"), 42);
    EXPECT_EQ(ReliefStatus, 0);

    // A missing file counts as -1 records, which tells it from an empty one with 0. The size gives
    // 0 for both, so it cannot serve as a test of existence. The code stays 1001 because no
    // failing close follows the failed open.
    EXPECT_EQ(GetRecordCountQuiet("Fehlt.TMP"), -1);
    EXPECT_EQ(ReliefStatus, 1001);
    EXPECT_EQ(GetFileSizeQuiet("Fehlt.TMP"), 0);
    EXPECT_EQ(GetFileSizeQuiet(""), 0);
    EXPECT_EQ(GetFileSizeQuiet("*.TMP"), 42) << "the first entry the search finds";

    ReliefStatus = 0;
    CreateEmptyFileQuiet("A.TMP");
    EXPECT_EQ(Bytes("A.TMP").size(), 0u);
    EXPECT_EQ(GetRecordCountQuiet("A.TMP"), 0);
    CreateEmptyFileQuiet("Neu.TMP");
    EXPECT_TRUE(test::PosixFileExists(Path("Neu.TMP")));
    EXPECT_EQ(ReliefStatus, 0);
    CreateEmptyFileQuiet("kein-ordner\\Neu.TMP");
    EXPECT_EQ(ReliefStatus, 1004) << "create 1008, then the close of the unopened file";
    ExpectNothingReported();
}

TEST_F(QuietFilesTest, ExistenceAndWildcards) {
    Write("Da.TMP", Pattern(5));
    const struct {
        const char* name;
        bool exists;
    } cases[] = {
        {"Da.TMP", true}, {"DA.tmp", true}, {"Weg.TMP", false}, {"*.TMP", true},     {"Da.*", true},
        {"*.XYZ", false}, {"Weg.*", false}, {"*", true},        {"", false},
    };
    // An error left over from before must not turn an existing file into a missing one, and the
    // lookups that find nothing must not leave an error of their own.
    PendingIOError = 2;
    for (const auto& c : cases) EXPECT_EQ(FileOrMatchExistsQuiet(c.name), c.exists) << c.name;
    EXPECT_EQ(PendingIOError, 0);
}

TEST_F(QuietFilesTest, DeleteErasesOnlyNamedFilesAndReportsNothing) {
    Write("Da.TMP", Pattern(5));
    Write("Auch.TMP", Pattern(5));
    // A file that is really called like a pattern stays too.
    Write("*.TMP", Pattern(5));
    DeleteFileQuiet("*.TMP");
    DeleteFileQuiet("Auch.*");
    EXPECT_TRUE(test::PosixFileExists(Path("Da.TMP")));
    EXPECT_TRUE(test::PosixFileExists(Path("Auch.TMP")));
    EXPECT_TRUE(test::PosixFileExists(Path("*.TMP")));

    DeleteFileQuiet("Fehlt.TMP");
    // The fault hits the next delete only, that of "Auch.TMP", and the one after it works again.
    // The file simply stays: unlike the other helpers, a failed delete does not even set
    // ReliefStatus, so a caller that must know has to look for the file.
    InjectFault(FileOp::Delete, 1, platform::kErrAccessDenied);
    DeleteFileQuiet("Auch.TMP");
    EXPECT_TRUE(test::PosixFileExists(Path("Auch.TMP")));
    DeleteFileQuiet("da.tmp");
    EXPECT_FALSE(test::PosixFileExists(Path("Da.TMP")));
    EXPECT_EQ(PendingIOError, 0);
    EXPECT_EQ(ReliefStatus, 0);
    ExpectNothingReported();
}

TEST_F(QuietFilesTest, WLayerNamesAreBare) {
    const struct {
        int n;
        const char* name;
    } cases[] = {{7, "WLayer7.TMP"},    {0, "WLayer0.TMP"}, {15, "WLayer15.TMP"},
                 {123, "WLayer12.TMP"}, {-3, "WLayer-3.TMP"}};
    // The number is cut to two characters: 123 gives the same name as 12, so numbers above 99
    // would share files. -3 just fits, with its sign as the first character.
    for (const auto& c : cases) EXPECT_EQ(WLayerFileNameBare(c.n), c.name) << c.n;
}

TEST_F(QuietFilesTest, ResetPutsTheCellsBack) {
    // The three cells are globals that outlive a test. Each is given something other than its
    // starting value, so that a cell the reset forgets is noticed.
    ReliefStatus = 1011;
    FloatReliefFolder = "C:\\Reliefs\\";
    ReliefFileName = "RELAR1.TMR";
    ResetQuietFiles();
    EXPECT_EQ(ReliefStatus, 0);
    EXPECT_EQ(FloatReliefFolder, "");
    EXPECT_EQ(ReliefFileName, "RELAR0.TMR");
}

}  // namespace
}  // namespace zevo
