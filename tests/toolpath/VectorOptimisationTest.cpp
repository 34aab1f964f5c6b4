// Vector optimisation of polyline files: thinning, dropping, closing, and the rewrite that
// replaces the file only when it is complete.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/CodePage.h"
#include "core/Messages.h"
#include "core/VectorRecords.h"
#include "platform/Files.h"
#include "platform/Script.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "toolpath/VectorOptimisation.h"

namespace zevo {
namespace {

namespace script = platform::script;

using VectorOptimisationTest = test::ProgramFolderTest;
using Records = std::vector<TVectorRecord>;

TVectorRecord R(uint8_t o, float x, float y, float z = 0) { return TVectorRecord{o, x, y, z}; }

// The plain form used by the cases: nothing thinned but what lies on a line.
void Optimise(const std::string& path, uint16_t minRecords, bool close, float minSize = 0.05f) {
    // After the closing flag come grid, minimum size, squared tolerance, distance and chord
    // tolerance. All five are floats, so a swapped pair would still compile and quietly change
    // what the cases test.
    OptimiseVectorFile(path, minRecords, close, 0.0001f, minSize, 1e-6f, 0.0001f, 0.0001f, kOptimiseSilent);
}

// The last record repeats the start, so the square is already closed with five records. The
// direction matters because small contours are dropped or kept by it.
Records Square(float x, float y, float side, bool ccw) {
    if (ccw) return {R(11, x, y), R(10, x + side, y), R(10, x + side, y + side), R(10, x, y + side), R(10, x, y)};
    return {R(11, x, y), R(10, x, y + side), R(10, x + side, y + side), R(10, x + side, y), R(10, x, y)};
}

TEST_F(VectorOptimisationTest, OpenSquaresComeBackClosedWithEveryPoint) {
    // Each closing point is a record more than was read: the output overtakes the input.
    Records in;
    for (int k = 0; k < 1000; ++k) {
        // Forty squares to a row at a pitch of 20 with sides of 10, so neighbours never touch.
        // Square 41 starts at (20, 20).
        const auto x = static_cast<float>(k % 40) * 20, y = static_cast<float>(k / 40) * 20;
        const Records three{R(11, x, y), R(10, x + 10, y), R(10, x + 10, y + 10), R(10, x, y + 10)};
        in.insert(in.end(), three.begin(), three.end());
    }
    test::WriteRecordFile(Path("VekAR1.TMP"), in);
    OptimiseVectorFileQuiet(Path("VekAR1.TMP"), 0.01f);
    const Records out = test::ReadRecordFile(Path("VekAR1.TMP"));
    ASSERT_EQ(out.size(), 5000u);
    // Contours must keep their order: square k is read from record 4k and expected at 5k, with its
    // closing point at 5k + 4.
    for (int k = 0; k < 1000; ++k) {
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(out[k * 5 + i].Op, in[k * 4 + i].Op);
            EXPECT_EQ(+out[k * 5 + i].X, +in[k * 4 + i].X);
            EXPECT_EQ(+out[k * 5 + i].Y, +in[k * 4 + i].Y);
        }
        EXPECT_EQ(out[k * 5 + 4].Op, op::Point);
        EXPECT_EQ(+out[k * 5 + 4].X, +in[k * 4].X);
        EXPECT_EQ(+out[k * 5 + 4].Y, +in[k * 4].Y);
    }
}

TEST_F(VectorOptimisationTest, ContoursAreKeptOrDroppedByTheirRules) {
    struct Case {
        const char* name;
        Records in;
        uint16_t minRecords;
        bool close;
        std::vector<uint8_t> ops;
    };
    Records line{R(11, 0, 0)};
    for (int i = 1; i <= 50; ++i) line.push_back(R(10, static_cast<float>(i), 0));
    // The end is about 0.0064 from the start, so it is moved onto it and four records stay four.
    // In the case of the open polyline the end is 14.1 away, and a closing record is added
    // instead.
    Records endsNear{R(11, 0, 0), R(10, 10, 0), R(10, 10, 10), R(10, 0.005f, 0.004f)};
    // The minimum of records is inclusive: three records pass with 3 and fail with 4. The size
    // rule needs more than a side of 0.04 below the limit of 0.05, as the same square survives
    // when it runs counter-clockwise or when minRecords is 2.
    const std::vector<Case> cases{
        {"two starts in a row", {R(11, 5, 5), R(11, 0, 0), R(10, 10, 0), R(10, 10, 10)}, 2, false, {11, 10, 10}},
        {"exactly minRecords", {R(11, 0, 0), R(10, 10, 0), R(10, 10, 10)}, 3, false, {11, 10, 10}},
        {"one record short", {R(11, 0, 0), R(10, 10, 0), R(10, 10, 10)}, 4, false, {}},
        {"small clockwise dropped", Square(0, 0, 0.04f, false), 4, false, {}},
        {"small counter-clockwise kept", Square(0, 0, 0.04f, true), 4, false, {11, 10, 10, 10, 10}},
        {"small clockwise with minRecords 2", Square(0, 0, 0.04f, false), 2, false, {11, 10, 10, 10, 10}},
        {"extents and arcs dropped", {R(1, 0, 0), R(5, 10, 10), R(11, 0, 0), R(13, 3, 3), R(10, 10, 0), R(10, 10, 10)},
         2, false, {11, 10, 10}},
        {"straight run thinned", line, 2, false, {11, 10}},
        {"open polyline closed", {R(11, 0, 0), R(10, 10, 0), R(10, 10, 10)}, 2, true, {11, 10, 10, 10}},
        {"end near the start welded", endsNear, 2, true, {11, 10, 10, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::WriteRecordFile(Path("o.TMP"), c.in);
        Optimise(Path("o.TMP"), c.minRecords, c.close);
        const Records out = test::ReadRecordFile(Path("o.TMP"));
        EXPECT_EQ(test::OpsOf(out), c.ops);
        // A dropped contour leaves no records, and front or back of an empty vector would be
        // undefined.
        if (!out.empty() && c.close) {
            EXPECT_EQ(+out.back().X, +out.front().X);
            EXPECT_EQ(+out.back().Y, +out.front().Y);
        }
    }
}

TEST_F(VectorOptimisationTest, AFileWhoseEveryContourIsDroppedBecomesEmpty) {
    test::WriteRecordFile(Path("o.TMP"), Square(0, 0, 0.01f, false));
    Optimise(Path("o.TMP"), 4, false);
    EXPECT_TRUE(test::ReadRecordFile(Path("o.TMP")).empty());
}

TEST_F(VectorOptimisationTest, LongContoursAreThinnedChunkByChunkAndKept) {
    // 701 records make three chunks, of 300, 300 and 101. The few points left after thinning are
    // far below minRecords 299, yet the contour must be kept, so the thinned count must not
    // decide.
    Records in{R(11, 0, 0)};
    for (int i = 1; i < 700; ++i) in.push_back(R(10, static_cast<float>(i) * 0.01f, 0));
    in.push_back(R(10, 7, 5));
    test::WriteRecordFile(Path("o.TMP"), in);
    Optimise(Path("o.TMP"), 299, false, 100.0f);
    const Records out = test::ReadRecordFile(Path("o.TMP"));
    ASSERT_GE(out.size(), 3u);
    EXPECT_LE(out.size(), 8u);  // two ends per chunk of 300 at most
    EXPECT_EQ(+out.back().X, 7.0f);
}

TEST_F(VectorOptimisationTest, AFailedWriteShowsMessage8AndLeavesTheFile) {
    test::WriteRecordFile(Path("o.TMP"), {R(11, 0, 0), R(10, 10, 0), R(10, 10, 10)});
    const std::vector<uint8_t> before = test::ReadFileBytes(Path("o.TMP"));
    script::PushBoxAnswer(1);
    // Armed only after the source is written and its bytes are saved, so that the fault hits the
    // rewrite and not the setup. The box answer is queued beforehand for the message that the
    // failure brings up.
    platform::InjectFault(platform::FileOp::Write, 1, platform::kErrDiskFull, "o.TMP");
    // Closing is on, so a rewrite that went through would add a fourth record and the byte
    // comparison would notice it.
    Optimise(Path("o.TMP"), 2, true);
    platform::ClearFaults();
    EXPECT_EQ(test::ReadFileBytes(Path("o.TMP")), before);
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(script::BoxesShown()[0].text, DosTextToAnsi(GetMessageText(kMsgWriteError, -39)));
}

TEST_F(VectorOptimisationTest, AMissingFileIsLeftAlone) {
    // Closing a contour must not create a file where there was none to read.
    Optimise(Path("none.TMP"), 2, true);
    EXPECT_FALSE(test::PosixFileExists(Path("none.TMP")));
}

}  // namespace
}  // namespace zevo
