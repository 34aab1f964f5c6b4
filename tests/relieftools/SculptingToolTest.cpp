// The sculpting tool: the sampling of contours at equal steps, the elliptical stamp, the
// cushion and the relief file stamped into the working relief (16-bit and float), the
// profile value limit of a stored property, the arc precision around the cushion, the
// refusal of a selection that needs more samples than the list holds, and the relief file
// chosen in the dialog.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/GeneralSettings.h"
#include "core/ProgramState.h"
#include "core/CheckedFiles.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/ScreenLayout.h"
#include "core/UndoStore.h"
#include "core/WorkFiles.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "relief/ReliefWork.h"
#include "reliefmodel/PropertyStore.h"
#include "reliefformats/PackedRelief.h"
#include "reliefmodel/ToolPropertyFields.h"
#include "relieftools/GuideCurveSurfaceTool.h"
#include "relieftools/LayerInsertTool.h"
#include "relieftools/LevelBandTool.h"
#include "relieftools/ReliefPlacement.h"
#include "relieftools/SculptingTool.h"
#include "ui/ChoiceMenus.h"
#include "ui/DialogLayout.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/DialogTestScript.h"  // after TestSupport.h, which it uses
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

// Columns c0 .. c1 and rows r0 .. r1 of a relief.
struct Box {
    int c0, c1, r0, r1;
    bool operator==(const Box&) const = default;
};

void PrintTo(const Box& b, std::ostream* os) {
    *os << "columns " << b.c0 << ".." << b.c1 << ", rows " << b.r0 << ".." << b.r1;
}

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

    // The relief file of method 1: 11 x 11 cells of 1 mm (a frame of 10 x 10 mm), the rim at
    // the lowest level 0, the inner cells 1 mm high in columns 1 to 5 and 2 mm in columns 6
    // to 9, so that a turn shows where the higher side went.
    enum class Source { Relief16, Float, Packed };
    std::string WriteSource(Source kind) {
        std::vector<float> mm(11 * 11, 0.0f);
        for (int r = 1; r <= 9; ++r)
            for (int c = 1; c <= 9; ++c) mm[r * 11 + c] = c <= 5 ? 1.0f : 2.0f;
        if (kind == Source::Float) {
            test::WriteFloatReliefFile(Path("BLOCK.HRS"), test::FloatReliefHeader(11, 11, 0.0f, 2.0f), mm);
            return Path("BLOCK.HRS");
        }
        TReliefHeader h = test::Relief16Header(11, 11, 0, 2000);
        h.ZStep = 0.001f;
        h.MinHeight = 0.0f;
        h.MaxHeight = 2.0f;
        std::vector<int16_t> raw(mm.size());
        for (size_t i = 0; i < mm.size(); ++i) raw[i] = static_cast<int16_t>(mm[i] * 1000);
        test::WriteReliefFile(Path("BLOCK.HRL"), h, raw);
        if (kind == Source::Relief16) return Path("BLOCK.HRL");
        WritePackedRelief(Path("BLOCK.HRL"), Path("BLOCK.HRP"));
        return Path("BLOCK.HRP");
    }
    // The cells placed above the base (the float engine may put the base itself on a rim
    // cell, where rounding leaves a sample a hair above the file's lowest level).
    static Box PlacedBox(const std::vector<std::vector<float>>& h, float base = 0.5f) {
        Box b{kSize, -1, kSize, -1};
        for (int r = 0; r < kSize; ++r)
            for (int c = 0; c < kSize; ++c)
                if (h[r][c] > base + 0.01f) b = {std::min(b.c0, c), std::max(b.c1, c), std::min(b.r0, r), std::max(b.r1, r)};
        return b;
    }
    // Method 1 with the relief file, RadiusA 4, RadiusB 2, Height 1.5 over the file's range of
    // 2 mm (0.75 mm a file mm), LowerLimit 0.5, not turned.
    static TSculptingProperty ReliefFileParams(const std::string& file) {
        TSculptingProperty p;
        p.SculptMethod = 1;
        p.ReliefFile = file;
        p.RadiusA = 4;
        p.RadiusB = 2;
        p.Height = 1.5f;
        p.LowerLimit = 0.5f;
        p.RotateMode = 0;
        p.CombineMode = kCombineCopy;
        return p;
    }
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
        const char* file = "NONE.HRL";
    } cases[] = {
        {"one record", {{11, 10, 10, 0}}, 0, 1},
        {"smoothing below 0.01", {{11, 10, 10, 0}, {10, 10, 10, 0}}, 3, 0.005f},
        {"missing relief file", {{11, 10, 10, 0}, {10, 10, 10, 0}}, 1, 1},
        {"relief header without cells", {{11, 10, 10, 0}, {10, 10, 10, 0}}, 1, 1, "EMPTY.HRL"},
        {"float relief file on a 16-bit relief", {{11, 10, 10, 0}, {10, 10, 10, 0}}, 1, 1, "BLOCK.HRS"},
    };
    test::WriteReliefFile(Path("EMPTY.HRL"), test::Relief16Header(2, 2), {});
    WriteSource(Source::Float);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Active(c.records);
        TSculptingProperty p;
        p.SculptMethod = c.method;
        p.Smoothing = c.smoothing;
        p.ReliefFile = Path(c.file);
        ComputeSculpting(p, -1);
        EXPECT_EQ(CalcErrorCode, 1);
        EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), before);
        EXPECT_FALSE(test::PosixFileExists(Path(kInsertWorkFile)));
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

// ---- Method 1: a relief file at every point -------------------------------------------------------

TEST_F(SculptingToolTest, AReliefFileLandsCentredOnThePointWithTheAskedSizeAndHeight) {
    // The 10 x 10 mm frame becomes 8 x 4 mm around (10, 10): x from 6 to 14, y from 8 to 12,
    // whose rims (the file's lowest level) stay out. At the point the file's 1 mm gives
    // 0.5 + 0.75; at x = 12 its 2 mm give 0.5 + 1.5.
    struct Case {
        const char* name;
        bool floatWork;
        Source source;
    } cases[] = {
        {"16-bit relief, 16-bit file", false, Source::Relief16},
        {"16-bit relief, packed file", false, Source::Packed},
        {"float relief, float file", true, Source::Float},
        {"float relief, 16-bit file", true, Source::Relief16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteRelief();
        if (c.floatWork) FloatRelief();
        Point();
        ComputeSculpting(ReliefFileParams(WriteSource(c.source)), -1);
        ASSERT_EQ(CalcErrorCode, 0);
        const auto h = Heights();
        EXPECT_EQ(PlacedBox(h), (Box{25, 55, 33, 47}));
        EXPECT_NEAR(h[40][40], 1.25f, 0.002f);
        EXPECT_NEAR(h[40][32], 1.25f, 0.002f);  // x = 8
        EXPECT_NEAR(h[40][48], 2.0f, 0.002f);   // x = 12
        EXPECT_NEAR(h[44][48], 2.0f, 0.002f);   // y = 11
        EXPECT_EQ(h[40][24], 0.0f);
        EXPECT_FALSE(test::PosixFileExists(Path(kInsertWorkFile)));
    }
}

TEST_F(SculptingToolTest, TheRotationAndThePathDirectionTurnTheReliefAboutThePoint) {
    const Box across{25, 55, 33, 47}, upright{33, 47, 25, 55};
    struct Case {
        const char* name;
        float angle;
        int16_t rotateMode;
        Box box;
        int highRow, highColumn, lowRow, lowColumn;  // where the file's 2 mm and 1 mm land
    } cases[] = {
        {"0", 0, 0, across, 40, 48, 40, 32},
        {"90: the high side above", 90, 0, upright, 48, 40, 32, 40},
        {"-90: the high side below", -90, 0, upright, 32, 40, 48, 40},
        {"180: the high side left", 180, 0, across, 40, 32, 40, 48},
        {"with a path up along +Y", 0, 1, upright, 48, 40, 32, 40},
        {"-90 with a path up along +Y", -90, 1, across, 40, 48, 40, 32},
    };
    for (uint8_t floatMode : {0, 1}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(floatMode ? "float " : "16-bit ") + c.name);
            WriteRelief();
            if (floatMode) FloatRelief();
            Active({{11, 10, 10, 0}, {10, 10, 10.1f, 0}});  // shorter than half a step: one sample at (10, 10)
            TSculptingProperty p = ReliefFileParams(WriteSource(floatMode ? Source::Float : Source::Relief16));
            p.RotationAngle = c.angle;
            p.RotateMode = c.rotateMode;
            ComputeSculpting(p, -1);
            ASSERT_EQ(CalcErrorCode, 0);
            const auto h = Heights();
            EXPECT_EQ(PlacedBox(h), c.box);
            EXPECT_NEAR(h[40][40], 1.25f, 0.002f);
            EXPECT_NEAR(h[c.highRow][c.highColumn], 2.0f, 0.002f);
            EXPECT_NEAR(h[c.lowRow][c.lowColumn], 1.25f, 0.002f);
        }
    }
}

TEST_F(SculptingToolTest, ThePointHeightScalesTheReliefFileByThe3DMethod) {
    struct Case {
        int16_t method3D;
        float z;
        Box box;
        float centre, high;  // at (10, 10) and where the file's 2 mm land
        int highColumn;
    } cases[] = {
        {0, 2, {25, 55, 33, 47}, 1.25f, 2.0f, 48},
        {1, 0.5f, {33, 47, 37, 43}, 0.875f, 1.25f, 44},  // half the size and height: 4 x 2 mm
        {2, 2, {25, 55, 33, 47}, 2.0f, 3.5f, 48},        // the height doubled
        {3, 2, {25, 55, 33, 47}, 1.75f, 2.5f, 48},       // the base doubled
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method3D);
        WriteRelief();
        Active({{11, 10, 10, c.z}, {10, 10, 10, c.z}});
        TSculptingProperty p = ReliefFileParams(WriteSource(Source::Relief16));
        p.Method3D = c.method3D;
        ComputeSculpting(p, -1);
        ASSERT_EQ(CalcErrorCode, 0);
        const auto h = Heights();
        EXPECT_EQ(PlacedBox(h, c.method3D == 3 ? 0.5f * c.z : 0.5f), c.box);
        EXPECT_NEAR(h[40][40], c.centre, 0.002f);
        EXPECT_NEAR(h[40][c.highColumn], c.high, 0.002f);
    }
}

// ---- The dialog ---------------------------------------------------------------------------------

class SculptingDialogTest : public SculptingToolTest {
protected:
    void SetUp() override {
        SculptingToolTest::SetUp();
        test::StartDialogTest();
        platform::script::SetDeliverOnWait(true);
        ActiveBufferInUse = 1;
        ReliefObjectFileName = Path("VekArZw.TMP");
    }
    void TearDown() override {
        ResetParamStore();
        SculptingToolTest::TearDown();
    }
    // Clicks item `item` of the dialog at the right edge.
    static test::UserStage ClickItem(int item) {
        return test::ClickAt(ScreenWidth - 30, GraphicArea.Y1 + 32 + 24 + 4 + 21 * (item - 1) + 10);
    }
};

TEST_F(SculptingDialogTest, TheChosenReliefFileIsPlacedAndACancelledChoiceKeepsIt) {
    WriteSource(Source::Relief16);
    Point();
    platform::script::FileDialogAccept(WorkFolder + "BLOCK.HRL");
    platform::script::FileDialogCancel();
    // Method 1, the file chosen, the chooser cancelled, execute.
    test::QueueStages({ClickItem(1), ClickItem(2), ClickItem(2), ClickItem(25)});
    RunSculptingTool(1);
    test::FinishStages();
    ASSERT_EQ(CalcErrorCode, 0);
    // RadiusA 5, RadiusB 3 and Height 1 over the file's 2 mm: the frame spans x 5 .. 15.
    const auto h = Heights();
    EXPECT_NEAR(h[40][40], 0.5f, 0.002f);
    EXPECT_NEAR(h[40][50], 1.0f, 0.002f);  // x = 12.5
    EXPECT_EQ(h[40][19], 0.0f);
    const auto objects = test::ReadRecordFile(Path("VekArZw.TMP"));
    ASSERT_FALSE(objects.empty());
    TSculptingProperty stored;
    ReadToolProperty(DecodePropertyNumber(objects[0].Z), stored);
    EXPECT_EQ(stored.SculptMethod, 1);
    EXPECT_NE(stored.ReliefFile.find("BLOCK.HRL"), std::string::npos) << stored.ReliefFile;
}

// The names come from the message file that the program folder's start loads.
class SculptTextsTest : public test::ProgramFolderTest {};

TEST_F(SculptTextsTest, NamesOfTheDialog) {
    EXPECT_EQ(SculptMethodName(2), "SpiegelS");
    EXPECT_EQ(SculptMethodName(9), "Fehler");
    EXPECT_EQ(SculptMethod3DName(1), "Punktausdehnung");
    EXPECT_EQ(SculptGradientName(3), "Fehler");
    EXPECT_EQ(SculptGradientPicture(2), "_RELLRADIUS");
}

// The 3D method names come from the message file, so English shows English names.
TEST_F(SculptingToolTest, ThreeDMethodNamesFollowTheLanguage) {
    test::UseMessagesOf("EN");
    EXPECT_EQ(SculptMethod3DName(0), "no change");
    EXPECT_EQ(SculptMethod3DName(1), "Point spread");
    EXPECT_EQ(SculptMethod3DName(3), "Base height");
    test::UseMessagesOf("DE");
}

// The method line and the gradient line of the dialog as last drawn.
std::string g_methodLine, g_gradientLine;
void RecordDialogLines(const TChoicesOffered& shown) {
    if (!shown.Menu || shown.Items.empty()) return;
    g_methodLine = shown.Menu->Items[0].str();
    g_gradientLine = shown.Menu->Items[10].str();
}

// The method and gradient lines of the dialog read in the language of the message file.
TEST_F(SculptingDialogTest, TheDialogLinesFollowTheLanguage) {
    struct Case {
        const char* language;
        std::string method, gradient;  // item 1, and item 11 after two steps of the gradient kind
    };
    const Case cases[] = {{"EN", "Method: Point", "Gradient: Parabolic"}, {"DE", "Verfahren: Punkt", "Verlauf: Parabol"}};
    for (const Case& c : cases) {
        test::UseMessagesOf(c.language);
        Point();
        g_methodLine.clear();
        g_gradientLine.clear();
        ChoicesOfferedTestSeam = RecordDialogLines;
        test::QueueStages({ClickItem(11), ClickItem(11), test::Type(27)});
        RunSculptingTool(1);
        test::FinishStages();
        ChoicesOfferedTestSeam = nullptr;
        EXPECT_EQ(g_methodLine, c.method) << c.language;
        EXPECT_EQ(g_gradientLine, c.gradient) << c.language;
    }
}

// The names the dialogs and the relief list show come from the message file.
TEST_F(SculptingToolTest, ToolNamesFollowTheLanguage) {
    struct Case {
        std::function<std::string()> name;
        std::string german, english;  // DOS code page
    };
    const Case cases[] = {
        {[] { return SculptMethodName(0); }, "Punkt", "Point"},
        {[] { return SculptMethodName(2); }, "SpiegelS", "Cushion"},
        {[] { return SculptMethodName(9); }, "Fehler", "Error"},
        {[] { return SculptGradientName(0); }, "Nein", "No"},
        {[] { return SculptGradientName(3); }, "Fehler", "Error"},
        {[] { return SurfaceModeName(0); }, "Strecke", "Path"},
        {[] { return SurfaceModeName(4); }, "Band rechts", "Band right"},
        {[] { return SurfaceModeName(9); }, "Fl\x84" "che", "Area"},
        {[] { return GuideResolutionCaption(-2); }, "sehr grob", "very coarse"},
        {[] { return GuideResolutionCaption(1); }, "besser", "better"},
        {[] { return NestedLayerInsertWarning(1, 2); },
         "Layer#1 > Layer#2\r\nVerschachteltes Layereinf\x81gen ist nicht zul\x84ssig!",
         "Layer#1 > Layer#2\r\nNested layer inserting is not allowed!"},
    };
    for (const char* language : {"EN", "DE"}) {
        test::UseMessagesOf(language);
        for (const Case& c : cases)
            EXPECT_EQ(c.name(), std::string(language) == "EN" ? c.english : c.german) << language << " " << c.german;
    }
}

}  // namespace
}  // namespace zevo
