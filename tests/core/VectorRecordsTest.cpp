/*
 * Checks how a file name selects a vector file kind and how GetFileBounds works out the extents of
 * a record file. The bounds tests write a small file of raw records into the test's program
 * folder, run GetFileBounds on it and compare the Min and Max records of the pair. The cases
 * differ in where the extents come from: the two head records, the points, or neither when the
 * file is too short or missing. Message boxes are answered from a script queued beforehand.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/CheckedFiles.h"
#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "platform/Script.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

using test::ProgramFolderTest;

// Copies the records' memory as it stands, so the file is the structs back to back with no header
// or count; its length alone tells how many there are.
void WriteRecords(const std::string& path, const std::vector<TVectorRecord>& records) {
    std::vector<uint8_t> bytes(records.size() * sizeof(TVectorRecord));
    std::memcpy(bytes.data(), records.data(), bytes.size());
    test::WriteFileBytes(path, bytes);
}

void WriteRecords2D(const std::string& path, const std::vector<TVectorRecord2D>& records) {
    std::vector<uint8_t> bytes(records.size() * sizeof(TVectorRecord2D));
    std::memcpy(bytes.data(), records.data(), bytes.size());
    test::WriteFileBytes(path, bytes);
}

class VectorRecordsTest : public ProgramFolderTest {};

TEST_F(VectorRecordsTest, FileKindsBySubstringOfTheUpperCasedName) {
    // The match need not be at the end: PATH.LG1.BAK still gives 1. A.LG1.H2R contains two known
    // extensions, and LG1 wins over H2R.
    struct Case {
        const char* name;
        int kind;
    } cases[] = {{"PATH.LG1.BAK", 1}, {"a.pli", 3}, {"x.h2r", 3}, {"Layer3.TMP", 1},  {"r.rlf", 9},
                 {"r.HRL", 11},       {"RELAR0.TMR", 9}, {"p.sld", 5}, {"A.LG1.H2R", 1}};
    for (const auto& c : cases) EXPECT_EQ(GetVectorFileKind(c.name), c.kind) << c.name;
    EXPECT_TRUE(platform::script::BoxesShown().empty());
}

TEST_F(VectorRecordsTest, UnknownExtensionGivesKindZeroAndMessageOne) {
    // The answer must be queued before the call, because the box opens inside it.
    platform::script::PushBoxAnswer(1);
    EXPECT_EQ(GetVectorFileKind("a.dxf"), 0);
    ASSERT_EQ(platform::script::BoxesShown().size(), 1u);
    EXPECT_EQ(platform::script::BoxesShown()[0].caption, "Error");
}

TEST_F(VectorRecordsTest, WideningA2DRecordSetsZToZero) {
    TVectorRecord r{};
    // A nonzero start value proves that the conversion itself writes Z.
    r.Z = 99.0f;
    VectorRecord2DTo3D(r, TVectorRecord2D{10, 5.0f, 7.0f});
    EXPECT_EQ(+r.Op, 10);
    EXPECT_EQ(+r.X, 5.0f);
    EXPECT_EQ(+r.Y, 7.0f);
    EXPECT_EQ(+r.Z, 0.0f);
}

TEST_F(VectorRecordsTest, NarrowHeadIsIgnoredAndPointsDecide) {
    // A head only 0.05 mm wide in X: the points give the extents.
    WriteRecords(Path("Draw.LG1"), {{1, 0.0f, 0.0f, 0.0f},
                                    {5, 0.05f, 50.0f, 0.0f},
                                    {11, 10.0f, 20.0f, 0.0f},
                                    {10, 30.0f, -5.0f, 0.0f},
                                    {12, 15.0f, 25.0f, 3.0f},
                                    {27, 500.0f, 500.0f, 0.0f}});  // a move does not count
    TExtentsPair pair;
    GetFileBounds(WorkFolder + "Draw.LG1", pair);
    EXPECT_EQ(+pair.Min.Op, 1);
    EXPECT_EQ(+pair.Max.Op, 5);
    // From the points (10, 20), (30, -5) and (15, 25). Had the head counted as points, Min.X would
    // be 0 and Max.Y 50.
    EXPECT_FLOAT_EQ(+pair.Min.X, 10.0f);
    EXPECT_FLOAT_EQ(+pair.Min.Y, -5.0f);
    EXPECT_FLOAT_EQ(+pair.Max.X, 30.0f);
    EXPECT_FLOAT_EQ(+pair.Max.Y, 25.0f);
    EXPECT_FLOAT_EQ(+pair.Min.Z, 0.0f);
    EXPECT_FLOAT_EQ(+pair.Max.Z, 3.0f);
}

TEST_F(VectorRecordsTest, WideToolHeaderIsTakenAsItStandsZIncluded) {
    // Z carries the integer 42 as raw bits, so the check below converts it back instead of
    // comparing floats.
    TVectorRecord first{1, 1.0f, 2.0f, IntToFloatBits(42)};
    TVectorRecord second{5, 11.0f, 12.0f, 1.0f};
    // The head spans 10 by 10, so the point at (100, 100) must not widen the result.
    WriteRecords(Path("Path.TMP"), {first, second, {11, 100.0f, 100.0f, 0.0f}});
    TExtentsPair pair;
    GetFileBounds(WorkFolder + "Path.TMP", pair);
    EXPECT_EQ(FloatBitsToInt(pair.Min.Z), 42);
    EXPECT_FLOAT_EQ(+pair.Max.X, 11.0f);
    EXPECT_FLOAT_EQ(+pair.Max.Y, 12.0f);
}

TEST_F(VectorRecordsTest, ContourMarkWidensTheZRange) {
    WriteRecords(Path("Marks.TMP"), {{11, 0.0f, 0.0f, -1003.0f}, {10, 10.0f, 10.0f, 0.0f}});
    TExtentsPair pair;
    GetFileBounds(WorkFolder + "Marks.TMP", pair);
    EXPECT_FLOAT_EQ(+pair.Min.Z, -1003.0f);
    EXPECT_FLOAT_EQ(+pair.Max.Z, 0.0f);
}

TEST_F(VectorRecordsTest, TwoDFileKeepsZeroZ) {
    WriteRecords2D(Path("a.PLI"), {{11, 1.0f, 2.0f}, {10, 4.0f, 8.0f}});
    TExtentsPair pair;
    GetFileBounds(WorkFolder + "a.PLI", pair);
    EXPECT_FLOAT_EQ(+pair.Min.X, 1.0f);
    EXPECT_FLOAT_EQ(+pair.Max.Y, 8.0f);
    EXPECT_FLOAT_EQ(+pair.Min.Z, 0.0f);
    EXPECT_FLOAT_EQ(+pair.Max.Z, 0.0f);
}

TEST_F(VectorRecordsTest, OneRecordFileGivesTheAllZeroPair) {
    // One record cannot hold both head records; its point (5, 5) does not reach the extents
    // either.
    WriteRecords(Path("One.TMP"), {{10, 5.0f, 5.0f, 0.0f}});
    TExtentsPair pair;
    GetFileBounds(WorkFolder + "One.TMP", pair);
    EXPECT_EQ(+pair.Min.Op, 1);
    EXPECT_EQ(+pair.Max.Op, 5);
    EXPECT_EQ(+pair.Min.X, 0.0f);
    EXPECT_EQ(+pair.Max.Y, 0.0f);
}

TEST_F(VectorRecordsTest, MissingFileLeavesThePairEmpty) {
    platform::script::PushBoxAnswer(1);
    TExtentsPair pair;
    GetFileBounds(WorkFolder + "Nothing.TMP", pair);
    // An empty pair is inverted, Min above Max.
    EXPECT_EQ(+pair.Min.X, kEmptyExtent);
    EXPECT_EQ(+pair.Max.X, -kEmptyExtent);
    EXPECT_EQ(CalcErrorCode, 1);  // reported already
}

}  // namespace
}  // namespace zevo
