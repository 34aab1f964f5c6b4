// The sculpting tool: the sampling of contours at equal steps, the elliptical stamp and the
// cushion stamped into the working relief (16-bit and float), the profile value limit of a
// stored property, the arc precision around the cushion, and the refusal of a selection
// that needs more samples than the list holds.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "core/GeneralSettings.h"
#include "core/CheckedFiles.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/WorkFiles.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "relief/ReliefWork.h"
#include "reliefmodel/PropertyStore.h"
#include "reliefmodel/ToolPropertyFields.h"
#include "relieftools/SculptingTool.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

using Records = std::vector<TVectorRecord>;
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

std::vector<TSculptSample> Sample(const Records& records, float step, size_t capacity = kSculptSampleCapacity,
                                  bool* ok = nullptr) {
    std::vector<TSculptSample> samples;
    const bool done = SamplePathByStep(records.data(), static_cast<int32_t>(records.size()), step, samples, capacity);
    if (ok) *ok = done;
    return samples;
}

TEST(SculptSamplingTest, ATenMillimetreLineGivesTwentySixSamplesFromStartToEnd) {
    const auto s = Sample({{11, 0, 0, 0}, {10, 10, 0, 0}}, 0.4f);
    ASSERT_EQ(s.size(), 26u);
    EXPECT_FLOAT_EQ(float{s.front().X}, 0.0f);
    EXPECT_NEAR(float{s.back().X}, 10.0f, 1e-4);
    for (size_t i = 0; i < s.size(); ++i) {
        EXPECT_NEAR(float{s[i].X}, i * 0.4f, 1e-4) << i;
        EXPECT_FLOAT_EQ(float{s[i].Direction}, kTwoPi) << i;
        EXPECT_EQ(s[i].Op, 10);
    }
}

TEST(SculptSamplingTest, ContoursOfEveryKind) {
    struct Case {
        const char* name;
        Records records;
        float step;
        std::vector<std::array<float, 4>> want;  // x, y, z, direction
    } cases[] = {
        {"shorter than half a step: one sample at the start", {{11, 1, 2, 0}, {10, 1.1f, 2, 0}}, 0.4f,
         {{1, 2, 0, kTwoPi}}},
        {"up along +Y, Z interpolated", {{11, 0, 0, 0}, {10, 0, 2, 4}}, 1.0f,
         {{0, 0, 0, kTwoPi / 4}, {0, 1.001f, 2.002f, kTwoPi / 4}, {0, 2, 4, kTwoPi / 4}}},
        {"closed square: start and end at one place", {{11, 0, 0, 0}, {10, 1, 0, 0}, {10, 1, 1, 0}, {10, 0, 1, 0},
                                                        {10, 0, 0, 0}}, 1.0f,
         {{0, 0, 0, kTwoPi}, {1, 0, 0, kTwoPi / 4}, {1, 1, 0, kTwoPi / 2}, {0, 1, 0, 3 * kTwoPi / 4},
          {0, 0, 0, 3 * kTwoPi / 4}}},
        {"a lone start and a pen record are no contour", {{11, 5, 5, 0}, {128, 0, 0, 0}}, 1.0f, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto s = Sample(c.records, c.step);
        ASSERT_EQ(s.size(), c.want.size());
        for (size_t i = 0; i < s.size(); ++i) {
            EXPECT_NEAR(float{s[i].X}, c.want[i][0], 2e-3) << i;
            EXPECT_NEAR(float{s[i].Y}, c.want[i][1], 2e-3) << i;
            EXPECT_NEAR(float{s[i].Z}, c.want[i][2], 5e-3) << i;
            EXPECT_NEAR(float{s[i].Direction}, c.want[i][3], 1e-5) << i;
        }
    }
}

TEST(SculptSamplingTest, MoreSamplesThanTheListHoldsAreRefused) {
    bool ok = true;
    const auto s = Sample({{11, 0, 0, 0}, {10, 10, 0, 0}}, 0.4f, 20, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(s.size(), 20u);
    Sample({{11, 0, 0, 0}, {10, 10, 0, 0}}, 0.4f, 26, &ok);
    EXPECT_TRUE(ok);
}

// ---- Stamps on the working relief ----------------------------------------------------------------

class SculptingToolTest : public test::ProgramFolderTest {
protected:
    static constexpr int kSize = 80;  // cells of 0.25 mm from (0, 0)
    static constexpr float kCell = 0.25f;
    void SetUp() override {
        ProgramFolderTest::SetUp();
        WriteRelief();
    }
    // The flat 16-bit working relief at 0.
    void WriteRelief() {
        FloatReliefMode = 0;
        TReliefHeader h = test::Relief16Header(kSize, kSize, 0, 100);
        h.CellSizeX = h.CellSizeY = kCell;
        h.ZStep = 0.001f;
        test::WriteReliefFile(Path(kReliefWorkFile), h, std::vector<int16_t>(kSize * kSize, 0));
    }
    void FloatRelief() {
        TReliefHeader h = test::FloatReliefHeader(kSize, kSize, 0.0f, 1.0f);
        h.CellSizeX = h.CellSizeY = kCell;
        h.Title = "F";
        test::WriteFloatReliefFile(Path(kFloatReliefWorkFile), h, std::vector<float>(kSize * kSize, 0.0f));
        FloatReliefMode = 1;
    }
    void Active(const Records& records) { test::WriteRecordFile(Path(kActiveObjectsFile), records); }
    // The heights in mm, rows from the bottom: [row][column].
    std::vector<std::vector<float>> Heights() {
        std::vector<std::vector<float>> rows(kSize, std::vector<float>(kSize));
        if (FloatReliefMode) {
            const auto cells = test::ReadFloatReliefCells(Path(kFloatReliefWorkFile));
            for (int r = 0; r < kSize; ++r)
                for (int c = 0; c < kSize; ++c) rows[r][c] = cells[(kSize - 1 - r) * kSize + c];
        } else {
            const auto cells = test::ReadReliefCells(Path(kReliefWorkFile));
            for (int r = 0; r < kSize; ++r)
                for (int c = 0; c < kSize; ++c) rows[r][c] = cells[(kSize - 1 - r) * kSize + c] * 0.001f;
        }
        return rows;
    }
    // A point object at (10, 10).
    void Point() { Active({{11, 10, 10, 0}, {10, 10, 10, 0}}); }
};

TEST_F(SculptingToolTest, TheCushionRidgeLiesAtOffsetXOfTheHalfSize) {
    for (uint8_t floatMode : {0, 1}) {
        SCOPED_TRACE(floatMode ? "float" : "16-bit");
        if (floatMode) FloatRelief();
        Point();
        TSculptingProperty p;
        p.SculptMethod = 2;
        p.RadiusA = 5;
        p.RadiusB = 3;
        p.OffsetX = 0.5f;
        p.RotateMode = 0;
        p.CombineMode = kCombineCopy;
        ComputeSculpting(p, -1);
        ASSERT_EQ(CalcErrorCode, 0);
        const auto h = Heights();
        const int row = 40;  // y = 10
        int best = 0;
        for (int c = 0; c < kSize; ++c)
            if (h[row][c] > h[row][best]) best = c;
        EXPECT_FLOAT_EQ(best * kCell, 12.5f);
        EXPECT_NEAR(h[row][best], 1.0f, 0.002f);
        // Both rims at 0; nothing outside the outline.
        EXPECT_NEAR(h[row][20], 0.0f, 0.01f);
        EXPECT_EQ(h[row][61], 0.0f);
        EXPECT_EQ(h[row + 13][40], 0.0f);
    }
}

TEST_F(SculptingToolTest, MethodZeroIgnoresTheRotationAndStampsAnEllipse) {
    Point();
    TSculptingProperty p;
    p.SculptMethod = 0;
    p.RadiusA = 4;
    p.RadiusB = 2;
    p.CombineMode = kCombineCopy;
    ComputeSculpting(p, -1);
    ASSERT_EQ(CalcErrorCode, 0);
    const auto unturned = Heights();
    WriteRelief();
    Point();
    p.RotationAngle = 45;
    ComputeSculpting(p, -1);
    EXPECT_EQ(Heights(), unturned);
    // Profile "Linear" falling from Height at the point to 0 at the rim: (a / b)-scaled X.
    EXPECT_NEAR(unturned[40][40], 1.0f, 0.02f);
    EXPECT_NEAR(unturned[40][44], 0.75f, 0.02f);  // 1 mm right: scaled by 2 / 4, a quarter of the way out
    EXPECT_NEAR(unturned[44][40], 0.5f, 0.02f);   // 1 mm up: half way out
    EXPECT_EQ(unturned[40][57], 0.0f);           // beyond RadiusA
}

TEST_F(SculptingToolTest, AStoredMirrorValueOf095ActsAs09) {
    TSculptingProperty stored;
    stored.SculptMethod = 0;
    stored.MirrorValue = 0.95f;
    stored.CombineMode = kCombineCopy;
    TSculptingProperty limited = stored;
    limited.MirrorValue = 0.9f;
    Point();
    ComputeSculpting(limited, -1);
    const auto want = Heights();
    WriteRelief();
    Point();
    ComputeSculpting(stored, -1);
    EXPECT_EQ(Heights(), want);
    TSculptState state;
    state.Params = stored;
    ASSERT_TRUE(PrepareSculptState(state));
    EXPECT_FLOAT_EQ(state.Params.MirrorValue, 0.9f);
}

TEST_F(SculptingToolTest, PointHeightScalesTheStampByThe3DMethod) {
    // RadiusA = RadiusB = 4, Height 1, LowerLimit 0.25, the point at Z z; linear fall.
    struct Case {
        int16_t method3D;
        float z;
        float peak;    // height at the point
        float spread;  // height 1 mm to the right
    } cases[] = {
        {0, 2, 1.25f, 1.0f},    // unchanged
        {2, 2, 2.25f, 1.75f},   // the height doubled
        {3, 2, 1.5f, 1.25f},    // the base doubled
        {1, 0, 0.26f, 0.0f},    // Z 0 counts as 0.01: a stamp of 0.04 mm, smaller than a cell
        {1, 0.5f, 0.75f, 0.5f}, // half the size and height: 1 mm right is half way out
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method3D);
        WriteRelief();
        Active({{11, 10, 10, c.z}, {10, 10, 10, c.z}});
        TSculptingProperty p;
        p.SculptMethod = 0;
        p.RadiusA = p.RadiusB = 4;
        p.Method3D = c.method3D;
        p.LowerLimit = 0.25f;
        p.CombineMode = kCombineCopy;
        ComputeSculpting(p, -1);
        const auto h = Heights();
        EXPECT_NEAR(h[40][40], c.peak, 0.02f);
        EXPECT_NEAR(h[40][44], c.spread, 0.02f);
    }
}

TEST_F(SculptingToolTest, TheCushionPutsTheArcPrecisionBack) {
    ArcPrecision = 7;
    Point();
    TSculptingProperty p;
    p.SculptMethod = 2;
    ComputeSculpting(p, -1);
    EXPECT_EQ(CalcErrorCode, 0);
    EXPECT_EQ(ArcPrecision, 7);
}

TEST_F(SculptingToolTest, RawHeightsStopBelowTheEmptyValue) {
    Point();
    TSculptingProperty p;
    p.SculptMethod = 2;
    p.LowerLimit = -100;  // far below what 16 bits hold at Z step 0.001
    p.CombineMode = kCombineCopy;
    ComputeSculpting(p, -1);
    const auto cells = test::ReadReliefCells(Path(kReliefWorkFile));
    const int16_t inside = cells[(kSize - 1 - 40) * kSize + 40];
    EXPECT_EQ(inside, -32766);
}

TEST_F(SculptingToolTest, TheSmoothingBrushBlursAStepUnderTheStrokeOnly) {
    for (uint8_t floatMode : {0, 1}) {
        SCOPED_TRACE(floatMode ? "float" : "16-bit");
        // Left half at 0, right half (x >= 10 mm) at 2 mm.
        std::vector<int16_t> raw(kSize * kSize, 0);
        std::vector<float> mm(kSize * kSize, 0.0f);
        for (int r = 0; r < kSize; ++r)
            for (int c = kSize / 2; c < kSize; ++c) {
                raw[r * kSize + c] = 2000;
                mm[r * kSize + c] = 2.0f;
            }
        if (floatMode) {
            TReliefHeader h = test::FloatReliefHeader(kSize, kSize, 0.0f, 2.0f);
            h.CellSizeX = h.CellSizeY = kCell;
            h.Title = "F";
            test::WriteFloatReliefFile(Path(kFloatReliefWorkFile), h, mm);
            FloatReliefMode = 1;
        } else {
            FloatReliefMode = 0;
            TReliefHeader h = test::Relief16Header(kSize, kSize, 0, 2000);
            h.CellSizeX = h.CellSizeY = kCell;
            h.ZStep = 0.001f;
            test::WriteReliefFile(Path(kReliefWorkFile), h, raw);
        }
        // A stroke along the step from y 5 to y 15.
        Active({{11, 10, 5, 0}, {10, 10, 15, 0}});
        TSculptingProperty p;
        p.SculptMethod = 3;
        p.RadiusA = 2;
        p.RadiusB = 2;
        p.Smoothing = 1;
        p.CombineMode = kCombineCopy;
        ComputeSculpting(p, -1);
        ASSERT_EQ(CalcErrorCode, 0);
        const auto h = Heights();
        // Under the stroke both sides of the step move towards each other ...
        EXPECT_GT(h[40][39], 0.05f);
        EXPECT_LT(h[40][40], 1.95f);
        EXPECT_LE(h[40][39], h[40][40]);
        // ... far from it nothing changes.
        EXPECT_EQ(h[40][10], 0.0f);
        EXPECT_FLOAT_EQ(h[40][70], 2.0f);
        EXPECT_EQ(h[75][39], 0.0f);
        EXPECT_FLOAT_EQ(h[75][40], 2.0f);
    }
}

TEST_F(SculptingToolTest, ErrorsMergeNothing) {
    const std::vector<uint8_t> before = test::ReadFileBytes(Path(kReliefWorkFile));
    struct Case {
        const char* name;
        Records records;
        int16_t method;
        float smoothing;
    } cases[] = {
        {"one record", {{11, 10, 10, 0}}, 0, 1},
        {"smoothing below 0.01", {{11, 10, 10, 0}, {10, 10, 10, 0}}, 3, 0.005f},
        {"missing relief file", {{11, 10, 10, 0}, {10, 10, 10, 0}}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Active(c.records);
        TSculptingProperty p;
        p.SculptMethod = c.method;
        p.Smoothing = c.smoothing;
        p.ReliefFile = Path("NONE.HRL");
        ComputeSculpting(p, -1);
        EXPECT_EQ(CalcErrorCode, 1);
        EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), before);
    }
    // Too many samples: a message, nothing merged.
    Active({{11, 0, 0, 0}, {10, 1000, 0, 0}, {10, 0, 0, 0}, {10, 1000, 0, 0}, {10, 0, 0, 0}, {10, 1000, 0, 0},
            {10, 0, 0, 0}, {10, 1000, 0, 0}, {10, 0, 0, 0}, {10, 1000, 0, 0}, {10, 0, 0, 0}});
    platform::script::PushBoxAnswer(platform::IDOK);
    const size_t boxes = platform::script::BoxesShown().size();
    TSculptingProperty p;
    ComputeSculpting(p, 0.05f);
    EXPECT_EQ(CalcErrorCode, 1);
    EXPECT_EQ(platform::script::BoxesShown().size(), boxes + 1);
    EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), before);
}

TEST_F(SculptingToolTest, OnlyARegularFileWithAReliefHeaderIsARelief) {
    test::WriteFileBytes(Path("SHORT.HRL"), {1, 2, 3});
    TReliefHeader h = test::Relief16Header(2, 2);
    test::WriteReliefFile(Path("GOOD.HRL"), h, std::vector<int16_t>(4, 0));
    EXPECT_TRUE(SculptReliefFileUsable(Path("GOOD.HRL")));
    EXPECT_FALSE(SculptReliefFileUsable(Path("SHORT.HRL")));
    EXPECT_FALSE(SculptReliefFileUsable(Path("MISSING.HRL")));
    EXPECT_FALSE(SculptReliefFileUsable(Folder()));
    EXPECT_FALSE(SculptReliefFileUsable(""));
}

TEST_F(SculptingToolTest, RecomputeComputesAStoredPropertyUnlessItIsOffOrItsFileMissing) {
    Point();
    TSculptingProperty p;
    p.CombineMode = kCombineCopy;
    WriteToolProperty(Path(kActiveObjectsFile), p);  // the point gets property 1
    const auto before = test::ReadFileBytes(Path(kReliefWorkFile));

    struct Case {
        const char* name;
        int16_t method;
        int16_t mode;
        bool computes;
        size_t boxes;
    } cases[] = {
        {"switched off", 0, kCombineCopy | kCombineInactive, false, 0},
        {"relief file missing", 1, kCombineCopy, false, 1},
        {"computed", 0, kCombineCopy, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteRelief();
        p.SculptMethod = c.method;
        p.ReliefFile = c.method == 1 ? Path("GONE.HRL") : "";
        p.CombineMode = c.mode;
        WriteToolProperty(Path(kActiveObjectsFile), p);
        const size_t boxes = platform::script::BoxesShown().size();
        if (c.boxes) platform::script::PushBoxAnswer(platform::IDOK);
        RecomputeSculpting(1);
        EXPECT_EQ(platform::script::BoxesShown().size(), boxes + c.boxes);
        EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)) != before, c.computes);
        EXPECT_EQ(test::PosixFileExists(Path("RO000001.TMR")), c.computes);
    }
}

TEST(SculptTextsTest, NamesOfTheDialog) {
    EXPECT_EQ(SculptMethodName(2), "SpiegelS");
    EXPECT_EQ(SculptMethodName(9), "Fehler");
    EXPECT_EQ(SculptMethod3DName(1), "Punktausdehnung");
    EXPECT_EQ(SculptGradientName(3), "Fehler");
    EXPECT_EQ(SculptGradientPicture(2), "_RELLRADIUS");
}

}  // namespace
}  // namespace zevo
