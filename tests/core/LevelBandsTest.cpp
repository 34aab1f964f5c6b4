/*
 * Checks three pieces of geometry on vector records: cutting a line into colour bands at two Z
 * levels, the common bounds of the work layers marked as shown, and the point read out on a line
 * for a picked position. The first and the last are plain calculations run from tables. The bounds
 * depend on the parameter store and on the layer files in the program folder, so both are prepared
 * before the call.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/LevelBands.h"
#include "core/MachiningSections.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ReadoutPoint.h"
#include "core/VectorChannels.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

TVectorRecord R(uint8_t o, float x, float y, float z = 0.0f) { return TVectorRecord{o, x, y, z}; }

class LevelBandsTest : public test::ProgramFolderTest {};

TEST_F(LevelBandsTest, ALineIsCutWhereItCrossesALevel) {
    struct Case {
        const char* name;
        TVectorRecord a, b;
        float level1, level2;
        std::vector<TLevelPiece> pieces;
    };
    // Pieces run from the lower end to the higher, whichever record comes first; at equal Z they
    // start from the later record. In the second case Z falls from 4 to 0 over a Y of 8, so level
    // 1 is met at Y 6 and level 3 at Y 2, and the list starts at Y 8.
    const std::vector<Case> cases = {
        {"the quick mode below a top of 5: the colour changes at 99.98 %", R(12, 0, 0, 0), R(12, 10, 0, 5), 4.999f,
         4.999f, {{0, 0, 9.998f, 0, kBandBelow}, {9.998f, 0, 10, 0, kBandAbove}}},
        {"across both levels: three parts from the lowest up", R(12, 0, 0, 4), R(12, 0, 8, 0), 1, 3,
         {{0, 8, 0, 6, kBandBelow}, {0, 6, 0, 2, kBandBetween}, {0, 2, 0, 0, kBandAbove}}},
        {"lying exactly on level 1: the band between", R(12, 0, 0, 1), R(12, 5, 0, 1), 1, 3,
         {{5, 0, 0, 0, kBandBetween}}},
        {"equal levels only reached from below: wholly below", R(12, 0, 0, 0), R(12, 4, 0, 2), 2, 2,
         {{0, 0, 4, 0, kBandBelow}}},
        {"equal z: from the later record", R(12, 1, 1, 0), R(12, 2, 2, 0), 5, 5, {{2, 2, 1, 1, kBandBelow}}},
        {"wholly above", R(12, 0, 0, 7), R(12, 3, 0, 9), 1, 3, {{0, 0, 3, 0, kBandAbove}}},
    };
    for (const Case& c : cases) {
        // Two levels cut a line into three parts at most.
        TLevelPiece pieces[3];
        const int n = SplitSegmentByLevels(c.a, c.b, c.level1, c.level2, pieces);
        // This has to be an ASSERT: the loop below uses n as the bound for the expected pieces
        // too.
        ASSERT_EQ(n, static_cast<int>(c.pieces.size())) << c.name;
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(pieces[i].Band, c.pieces[i].Band) << c.name << " " << i;
            EXPECT_NEAR(pieces[i].X1, c.pieces[i].X1, 1e-4) << c.name << " " << i;
            EXPECT_NEAR(pieces[i].Y1, c.pieces[i].Y1, 1e-4) << c.name << " " << i;
            EXPECT_NEAR(pieces[i].X2, c.pieces[i].X2, 1e-4) << c.name << " " << i;
            EXPECT_NEAR(pieces[i].Y2, c.pieces[i].Y2, 1e-4) << c.name << " " << i;
        }
    }
}

TEST_F(LevelBandsTest, TheBoundsOfTheShownWorkLayers) {
    LoadParamStore();
    TSpecialCuttingParams s{};
    // The section is read, changed and written back as a whole, so its other settings keep their
    // values.
    ReadParamSection(kSpecialCuttingSection, &s, sizeof s);
    std::memset(s.Bytes54, 0, sizeof s.Bytes54);
    // Entry n marks work layer n as shown. Layer 6 is marked but has no file and adds nothing,
    // while layer 7 has a file with far larger values that must stay out.
    s.Bytes54[2] = s.Bytes54[5] = s.Bytes54[6] = 1;
    WriteParamSection(kSpecialCuttingSection, &s, sizeof s);
    test::WriteRecordFile(Path("WLayer2.TMP"), {R(11, 1, 2), R(12, 5, 6, -3)});
    test::WriteRecordFile(Path("WLayer5.TMP"), {R(11, -4, 0), R(12, 0, 9, 2)});
    test::WriteRecordFile(Path("WLayer7.TMP"), {R(12, 500, 500, 50)});  // not shown
    TExtentsPair pair{};
    CollectWLayerBounds(pair);
    EXPECT_EQ(+pair.Min.X, -4.0f);
    EXPECT_EQ(+pair.Min.Y, 0.0f);
    EXPECT_EQ(+pair.Min.Z, -3.0f);
    EXPECT_EQ(+pair.Max.X, 5.0f);
    EXPECT_EQ(+pair.Max.Y, 9.0f);
    EXPECT_EQ(+pair.Max.Z, 2.0f);

    std::memset(s.Bytes54, 0, sizeof s.Bytes54);
    WriteParamSection(kSpecialCuttingSection, &s, sizeof s);
    // The pair still holds the bounds from above. With no layer marked, its Z has to come back as
    // 0 and not as the old -3 and 2.
    CollectWLayerBounds(pair);
    EXPECT_EQ(+pair.Min.Z, 0.0f);
    EXPECT_EQ(+pair.Max.Z, 0.0f);
    // The first argument chooses the order: place 3 is layer 3 in one and layer 12 in the other.
    EXPECT_EQ(WorkLayerInOrder(0, 3), 3);
    EXPECT_EQ(WorkLayerInOrder(1, 3), 12);
}

TEST_F(LevelBandsTest, TheReadoutPointDividesTheLineInTheRatioOfTheDistances) {
    struct Case {
        const char* name;
        TVectorRecord a, b;
        float px, py;
        float x, y, z;
    };
    // The share along the line is the distance to the first end divided by the sum of both
    // distances. For the pick at (2, 4) these are about 4.47 and 8.94, a share of one third, so X
    // is 3.33 where the perpendicular would give 2. Z is divided alike: 0.75 of the way to -4 is
    // -3. With both distances 0 there is no ratio, and the first record's point is the result.
    const std::vector<Case> cases = {
        {"on the start", R(10, 0, 0), R(10, 10, 0), 0, 0, 0, 0, 0},
        {"equally far from both ends: the middle", R(10, 10, 3), R(10, 15, 3), 12.5f, 7, 12.5f, 3, 0},
        {"not the foot of the perpendicular (2)", R(10, 0, 0), R(10, 10, 0), 2, 4, 10.0f / 3, 0, 0},
        {"z between the ends", R(10, 0, 0, 0), R(12, 10, 0, -4), 7.5f, 0, 7.5f, 0, -3},
        {"a line of length 0 under the pick", R(11, 5, 5, 1), R(10, 5, 5, 2), 5, 5, 5, 5, 1},
    };
    for (const Case& c : cases) {
        TVectorRecord q{};
        ReadoutPoint(c.a, c.b, c.px, c.py, q);
        EXPECT_NEAR(q.X, c.x, 1e-5) << c.name;
        EXPECT_NEAR(q.Y, c.y, 1e-5) << c.name;
        EXPECT_NEAR(q.Z, c.z, 1e-5) << c.name;
    }
    // Two ends of op 10 make a plane readout; an op 11 or 12 at either end rules it out.
    EXPECT_TRUE(IsPlaneReadout(R(10, 0, 0), R(10, 1, 1)));
    EXPECT_FALSE(IsPlaneReadout(R(11, 0, 0), R(10, 1, 1)));
    EXPECT_FALSE(IsPlaneReadout(R(10, 0, 0), R(12, 1, 1)));
}

}  // namespace
}  // namespace zevo
