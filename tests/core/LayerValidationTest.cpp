/*
 * Checks the repair of damaged vector records at three levels that build on each other: one record
 * in memory, one file rewritten in place, and the pass over the layer files. Each level reports
 * how many values it changed, and the tests rely on that count as much as on the repaired values.
 * What counts as damage depends on the record's op, so the same number can be kept in one record
 * and replaced in another.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/FilePassHooks.h"
#include "core/LayerValidation.h"
#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

using test::ReadRecordFile;
using test::WriteRecordFile;

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();
constexpr float kTwoPi = 6.28318530717958647692f;

TVectorRecord R(uint8_t o, float x, float y, float z = 0.0f) { return TVectorRecord{o, x, y, z}; }

// Compares the representation, because a NaN is unequal to itself and a value that must stay NaN
// could not be checked with ==.
bool SameBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

class LayerValidationTest : public test::ProgramFolderTest {};

TEST_F(LayerValidationTest, EachKindOfValueIsRepairedByItsRule) {
    struct Case {
        const char* name;
        TVectorRecord in, out;
        int fixes;
    };
    // The rules differ by op. A bad coordinate becomes 0, with exactly 100000 still allowed, but a
    // bad X of op 6 becomes 1. Angles lose or gain whole turns: 7 becomes about 0.717, -20 plus
    // three turns about -1.150, and 400 degrees become 40. The number at the end counts changed
    // fields, not records.
    const std::vector<Case> cases = {
        {"coordinate of 1e30", R(10, 1e30f, 2, 3), R(10, 0, 2, 3), 1},
        {"coordinate beyond 100000", R(11, 5, 200000, -100001), R(11, 5, 0, 0), 2},
        {"coordinate of exactly 100000 stays", R(12, 100000, -100000, 0), R(12, 100000, -100000, 0), 0},
        {"coordinate not a number", R(27, kNaN, kInf, -kInf), R(27, 0, 0, 0), 3},
        {"coordinate of 2^127 is bad", R(14, 1.7014118e38f, 0, 0), R(14, 0, 0, 0), 1},
        {"op-6 X of 1e30 becomes 1", R(6, 1e30f, 1e30f, 4), R(6, 1, 0, 4), 2},
        {"op-157 X of 250000 becomes 0", R(157, 250000, 12, 5), R(157, 0, 12, 5), 1},
        {"op-157 count and number", R(157, 100000, 1e6f, 10000), R(157, 100000, 0, 0), 2},
        {"arc sweep of 7 loses a turn", R(13, 10, 0, 7.0f), R(13, 10, 0, 7.0f - kTwoPi), 1},
        {"arc start angle of -20", R(13, 10, -20.0f, 1), R(13, 10, -20.0f + 3 * kTwoPi, 1), 1},
        {"arc of a whole turn stays", R(13, 10, 0, 6.2831855f), R(13, 10, 0, 6.2831855f), 0},
        {"arc angle not a number", R(13, 10, kNaN, 1), R(13, 10, 0, 1), 1},
        {"pen of 60", R(128, 60, 7, 7), R(128, 0, 7, 7), 1},
        {"pen of -1 and 50 stay", R(128, -1, 0), R(128, -1, 0), 0},
        {"pen not a number", R(128, kNaN, 0), R(128, 0, 0), 1},
        {"degrees of 400", R(132, 400, 1, 1), R(132, 40, 1, 1), 1},
        {"op 133 out of its ranges", R(133, 5, 101, 3), R(133, 0, 0, 3), 2},
        {"op 133 in its ranges", R(133, 3, 100, 3), R(133, 3, 100, 3), 0},
        {"extents minimum below zero", R(1, 1, 1, -2), R(1, 1, 1, 0), 1},
        {"extents minimum of minus zero", R(7, 1, 1, -0.0f), R(7, 1, 1, 0), 1},
        {"colour record Z is not checked", R(151, 1, 1, kNaN), R(151, 1, 1, kNaN), 0},
        {"other ops are not checked", R(200, kNaN, 1e30f, 1e30f), R(200, kNaN, 1e30f, 1e30f), 0},
    };
    for (const Case& c : cases) {
        // The repair works in place, so it gets a copy and the table row stays as written.
        TVectorRecord r = c.in;
        EXPECT_EQ(RepairVectorRecord(r), c.fixes) << c.name;
        EXPECT_EQ(+r.Op, +c.out.Op) << c.name;
        // Equal bits settle NaN and infinity, where the difference is NaN and its comparison
        // fails. The tolerance covers rounding in the angle sums. It also takes -0 and 0 as equal,
        // so for the minus zero row it is the fix count that shows the change.
        EXPECT_TRUE(SameBits(r.X, c.out.X) || std::fabs(r.X - c.out.X) < 1e-5f) << c.name << " X " << r.X;
        EXPECT_TRUE(SameBits(r.Y, c.out.Y) || std::fabs(r.Y - c.out.Y) < 1e-5f) << c.name << " Y " << r.Y;
        EXPECT_TRUE(SameBits(r.Z, c.out.Z) || std::fabs(r.Z - c.out.Z) < 1e-5f) << c.name << " Z " << r.Z;
    }
}

TEST_F(LayerValidationTest, AFileIsRepairedInPlaceBlockByBlock) {
    std::vector<TVectorRecord> records;
    // The X values repeat from 0 to 999, so the last record, 11999, has 999 and shows that the end
    // of the file was left in place.
    for (int i = 0; i < 12000; ++i) records.push_back(R(10, static_cast<float>(i % 1000), 1));
    records[3] = R(10, 1e30f, 1);
    records[7000] = R(128, 60, 0);
    // Both angles of this arc are a turn too large and count as two fixes. With one each in
    // records 3 and 7000 that makes 4.
    records[7001] = R(13, 1, 7.0f, 7.0f);
    std::vector<uint8_t> bytes = test::RecordBytes(records);
    bytes.push_back(0x55);  // a torn last record is left as it is
    test::WriteFileBytes(Path("Layer5.TMP"), bytes);

    int32_t fixes = 0;
    ValidateVectorFile(WorkFolder + "Layer5.TMP", fixes);
    EXPECT_EQ(fixes, 4);
    const std::vector<uint8_t> after = test::ReadFileBytes(Path("Layer5.TMP"));
    ASSERT_EQ(after.size(), bytes.size());
    EXPECT_EQ(after.back(), 0x55);
    const auto repaired = test::BytesToRecords(after);
    EXPECT_EQ(+repaired[3].X, 0.0f);
    EXPECT_EQ(+repaired[7000].X, 0.0f);
    EXPECT_NEAR(repaired[7001].Y, 7.0 - 2 * 3.14159265358979, 1e-6);
    EXPECT_EQ(+repaired[11999].X, 999.0f);
}

TEST_F(LayerValidationTest, AFileWithoutDamageStaysByteForByte) {
    std::vector<TVectorRecord> records = {R(1, 0, 0, 0), R(5, 10, 10, 0), R(11, 1, 1), R(10, 2, 2), R(13, 3, 0, 6.2831855f),
                                          R(128, 3, 0), R(157, 5000, 100, 2), R(151, 1, 1, kNaN)};
    WriteRecordFile(Path("Layer0.TMP"), records);
    const auto before = test::ReadFileBytes(Path("Layer0.TMP"));
    // Starting from -5 shows that the count is set by the call and not added to what the caller
    // passed in.
    int32_t fixes = -5;
    ValidateVectorFile(WorkFolder + "Layer0.TMP", fixes);
    EXPECT_EQ(fixes, 0);
    EXPECT_EQ(test::ReadFileBytes(Path("Layer0.TMP")), before);

    // A missing file counts as no fixes and must not be created by the attempt to open it.
    ValidateVectorFile(WorkFolder + "Fehlt.TMP", fixes);
    EXPECT_EQ(fixes, 0);
    EXPECT_FALSE(test::PosixFileExists(Path("Fehlt.TMP")));
}

TEST_F(LayerValidationTest, TheLayerPassAddsUpAndEscapeEndsIt) {
    // The pass covers layers 0 to 3. Layer 1 has no file here and is passed over without ending
    // the pass.
    MaxLayer = 3;
    WriteRecordFile(Path("Layer0.TMP"), {R(10, 1e30f, 0), R(133, 5, 0)});
    WriteRecordFile(Path("Layer2.TMP"), {R(10, 0, 200000)});
    WriteRecordFile(Path("Layer3.TMP"), {R(128, 99, 0)});
    // Layer 0 gives two fixes, the coordinate and the X of op 133; layers 2 and 3 give one each.
    EXPECT_EQ(ValidateLayerFiles(), 4);
    EXPECT_EQ(ValidateLayerFiles(), 0);  // repaired for good

    WriteRecordFile(Path("Layer0.TMP"), {R(10, 1e30f, 0)});
    WriteRecordFile(Path("Layer1.TMP"), {R(10, 0, 0)});
    WriteRecordFile(Path("Layer2.TMP"), {R(10, 0, 200000)});
    // A lambda without captures can use a static variable. As a static outlives the test body, it
    // is set back to 0 for a repeated run.
    static int polls = 0;
    polls = 0;
    PassEscapeHook = [] { return ++polls == 2; };  // Escape while layer 1 is checked
    // The one fix is that of layer 0. Layer 2 keeps its 200000, as the pass ended before reaching
    // it.
    EXPECT_EQ(ValidateLayerFiles(), 1);
    // The hook is global and would otherwise go on counting polls in later passes.
    PassEscapeHook = nullptr;
    EXPECT_EQ(+ReadRecordFile(Path("Layer2.TMP"))[0].Y, 200000.0f);
}

}  // namespace
}  // namespace zevo
