// The rounded spirals of the clearing-pattern menu: the rounded rectangle and the plate
// spiral as records, and items 5 and 6 of the command run by the scripted user.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/ParamStore.h"
#include "core/ProjectionSections.h"
#include "core/ScreenLayout.h"
#include "core/VectorChannels.h"
#include "machining/ClearingPatterns.h"
#include "machining/RoundedSpirals.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "support/ContourFiles.h"
#include "support/MachiningFixture.h"
#include "support/TestSupport.h"
#include "ui/ChoiceMenus.h"

namespace zevo {
namespace {

namespace script = platform::script;
using test::ReadRecords;
using test::WriteRecords;

bool SameRecords(const std::vector<TVectorRecord>& a, const std::vector<TVectorRecord>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].Op != b[i].Op || a[i].X != b[i].X || a[i].Y != b[i].Y || a[i].Z != b[i].Z) return false;
    return true;
}

bool Holds(const std::vector<TVectorRecord>& r, float x, float y, float tolerance = 1e-4f) {
    for (const TVectorRecord& p : r)
        if (std::fabs(p.X - x) <= tolerance && std::fabs(p.Y - y) <= tolerance) return true;
    return false;
}

void ExpectInside(const std::vector<TVectorRecord>& r, float x0, float y0, float x1, float y1) {
    for (const TVectorRecord& p : r) {
        EXPECT_GE(+p.X, x0 - 1e-4f);
        EXPECT_LE(+p.X, x1 + 1e-4f);
        EXPECT_GE(+p.Y, y0 - 1e-4f);
        EXPECT_LE(+p.Y, y1 + 1e-4f);
    }
}

void ExpectOneContour(const std::vector<TVectorRecord>& r) {
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(+r[0].Op, op::ContourStart);
    for (size_t i = 1; i < r.size(); ++i) EXPECT_EQ(+r[i].Op, op::Point) << i;
}

// ---- The rounded rectangle ---------------------------------------------------------------------

TEST(RoundedRectangleTest, ACornerRadiusAboveHalfTheWidthIsCutToHalfTheWidth) {
    struct Case {
        const char* name;
        char kind;
        float x1, y1;  // the working rectangle from (0, 0)
        float radius, held;
    };
    const Case cases[] = {
        {"narrow, ccw", 'S', 10, 40, 20, 5},
        {"narrow, cw", 'U', 10, 40, 7, 5},
        {"low, ccw", 'S', 40, 8, 30, 4},
        {"low, reversed", 'T', 40, 8, 4.5f, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto big = MakeRoundedRectanglePattern(c.kind, 0, 0, c.x1, c.y1, 2, c.radius);
        const auto held = MakeRoundedRectanglePattern(c.kind, 0, 0, c.x1, c.y1, 2, c.held);
        ExpectOneContour(big);
        EXPECT_TRUE(SameRecords(big, held));
        ExpectInside(big, 0, 0, c.x1, c.y1);
    }
    // The first corner of the narrow counterclockwise spiral: the bottom edge to (5, 0),
    // then a half-width arc about (5, 5) up to (10, 5).
    const auto r = MakeRoundedRectanglePattern('S', 0, 0, 10, 40, 2, 20);
    EXPECT_TRUE(Holds(r, 5, 0));
    EXPECT_TRUE(Holds(r, 10, 5));
}

TEST(RoundedRectangleTest, CornersAreArcsOfTheRadiusAndShrinkWithTheRings) {
    // 30 x 20, radius 4, step 3: the outer corners are arcs of radius 4; the rings get
    // narrower than 8 only in the middle, where the arcs follow them.
    const auto r = MakeRoundedRectanglePattern('S', 0, 0, 30, 20, 3, 4);
    ExpectOneContour(r);
    ExpectInside(r, 0, 0, 30, 20);
    // Bottom edge to (26, 0), the arc about (26, 4) to (30, 4), up to (30, 16), the arc
    // about (26, 16) to (26, 20).
    for (auto [x, y] : {std::pair{26.0f, 0.0f}, {30.0f, 4.0f}, {30.0f, 16.0f}, {26.0f, 20.0f}, {4.0f, 20.0f}})
        EXPECT_TRUE(Holds(r, x, y)) << x << ", " << y;
    size_t onArc = 0;
    for (const TVectorRecord& p : r)
        if (p.X > 26 && p.Y < 4) {
            EXPECT_NEAR(std::hypot(p.X - 26.0f, p.Y - 4.0f), 4.0f, 1e-3f);
            ++onArc;
        }
    EXPECT_GT(onArc, 2u);
    // The innermost ring (three rings in: y from 9 to 11) is 2 high: its arcs have radius 1
    // at most, so no point of the pattern lies off the rectangle of its ring.
    const TVectorRecord last = r.back();
    EXPECT_GE(+last.Y, 8.0f);
    EXPECT_LE(+last.Y, 12.0f);
}

TEST(RoundedRectangleTest, KindsRAndTAreSAndUReversed) {
    for (auto [plain, reversed] : {std::pair{'S', 'R'}, std::pair{'U', 'T'}}) {
        SCOPED_TRACE(std::string(1, plain));
        const auto a = MakeRoundedRectanglePattern(plain, 0, 0, 25, 18, 2, 3);
        const auto b = MakeRoundedRectanglePattern(reversed, 0, 0, 25, 18, 2, 3);
        ASSERT_EQ(a.size(), b.size());
        ASSERT_GT(a.size(), 8u);
        for (size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(+b[i].X, +a[a.size() - 1 - i].X);
            EXPECT_EQ(+b[i].Y, +a[a.size() - 1 - i].Y);
        }
        ExpectOneContour(b);
    }
    // U runs clockwise: the entry arc about (3, 1), cut at y = 0, then up the left side.
    const auto u = MakeRoundedRectanglePattern('U', 0, 0, 25, 18, 2, 3);
    EXPECT_GE(+u[0].Y, 0.0f);
    EXPECT_NEAR(std::hypot(u[0].X - 3.0f, u[0].Y - 1.0f), 3.0f, 1e-3f);
    EXPECT_TRUE(Holds(u, 0, 1));
    EXPECT_TRUE(Holds(u, 0, 15));
}

TEST(RoundedRectangleTest, TheEntryArcIsClippedAndAPatternAlwaysBeginsWithAContourStart) {
    // Radius 5, step 2: the entry arc about (3, 5) is cut at x = 0; its first point inside
    // is the contour start.
    auto r = MakeRoundedRectanglePattern('S', 0, 0, 20, 20, 2, 5);
    ExpectOneContour(r);
    EXPECT_GE(+r[0].X, 0.0f);
    EXPECT_LE(+r[0].Y, 5.0f);
    EXPECT_NEAR(std::hypot(r[0].X - 3.0f, r[0].Y - 5.0f), 5.0f, 1e-3f);
    // A radius below the step leaves the entry arc wholly outside: the line to the end of
    // the first edge becomes the contour start.
    r = MakeRoundedRectanglePattern('S', 0, 0, 20, 20, 2, 1);
    ExpectOneContour(r);
    EXPECT_EQ(+r[0].X, 19.0f);
    EXPECT_EQ(+r[0].Y, 0.0f);
}

TEST(RoundedRectangleTest, ARectangleWithoutAreaOrAStepOfZeroWritesNothing) {
    EXPECT_TRUE(MakeRoundedRectanglePattern('S', 0, 0, 0, 10, 1, 2).empty());
    EXPECT_TRUE(MakeRoundedRectanglePattern('U', 10, 0, 5, 10, 1, 2).empty());
    EXPECT_TRUE(MakeRoundedRectanglePattern('S', 0, 0, 10, 10, 0, 2).empty());
}

// ---- The plate spiral ----------------------------------------------------------------------------

TEST(PlateSpiralTest, TheLargerSideGetsTheFullStepAndTheOtherOneInProportion) {
    struct Case {
        float w, h, step, dx, dy;
    };
    const Case cases[] = {
        {100, 100, 2, 2, 2},
        {200, 100, 2, 2, 1},
        {100, 200, 2, 1, 2},
        {90, 30, 3, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        float dx = 0, dy = 0;
        PlateSpiralSteps(0, 0, c.w, c.h, c.step, dx, dy);
        EXPECT_FLOAT_EQ(dx, c.dx);
        EXPECT_FLOAT_EQ(dy, c.dy);
        // Kind U: one Y step below the plate, then the plate edges, then each lap a step
        // further in on every side.
        const auto k = PlateSpiralCorners('U', 0, 0, c.w, c.h, c.step);
        ASSERT_GT(k.size(), 9u);
        EXPECT_EQ(+k[0].Op, op::ContourStart);
        EXPECT_FLOAT_EQ(k[0].X, 0);
        EXPECT_FLOAT_EQ(k[0].Y, -c.dy);
        EXPECT_FLOAT_EQ(k[1].Y, c.h);
        EXPECT_FLOAT_EQ(k[2].X, c.w);
        EXPECT_FLOAT_EQ(k[3].Y, 0);
        EXPECT_FLOAT_EQ(k[4].X, c.dx);
        EXPECT_FLOAT_EQ(k[5].X, c.dx);
        EXPECT_FLOAT_EQ(k[5].Y, c.h - c.dy);
        EXPECT_FLOAT_EQ(k[6].X, c.w - c.dx);
        EXPECT_FLOAT_EQ(k[7].Y, c.dy);
        EXPECT_FLOAT_EQ(k[8].X, 2 * c.dx);
        // It closes on the centre.
        EXPECT_FLOAT_EQ(k.back().X, c.w / 2);
        EXPECT_FLOAT_EQ(k.back().Y, c.h / 2);
    }
}

TEST(PlateSpiralTest, KindTRunsFromTheCentreOutCounterclockwiseToThePlateCorner) {
    const auto k = PlateSpiralCorners('T', 0, 0, 200, 100, 10);
    ASSERT_GT(k.size(), 6u);
    EXPECT_FLOAT_EQ(k[0].X, 100);
    EXPECT_FLOAT_EQ(k[0].Y, 50);
    EXPECT_FLOAT_EQ(k[1].X, 100);  // first down by dy = 5
    EXPECT_FLOAT_EQ(k[1].Y, 45);
    EXPECT_FLOAT_EQ(k[2].X, 110);  // then right, up, left, down: counterclockwise
    EXPECT_FLOAT_EQ(k[3].Y, 55);
    EXPECT_FLOAT_EQ(k[4].X, 90);
    EXPECT_FLOAT_EQ(k[5].Y, 40);
    EXPECT_FLOAT_EQ(k.back().X, 0);
    EXPECT_FLOAT_EQ(k.back().Y, 0);
    const auto r = MakePlateSpiralPattern('T', 0, 0, 200, 100, 10);
    ExpectOneContour(r);
    EXPECT_EQ(+r.back().X, 0.0f);
    EXPECT_EQ(+r.back().Y, 0.0f);
}

TEST(PlateSpiralTest, OuterCornersStaySharpAndInnerCornersAreRounded) {
    // 100 x 100, step 10: the first lap runs on the plate edges with sharp corners; the
    // second lap's corners lie 10 from both edges and are rounded past their corner point.
    const auto r = MakePlateSpiralPattern('U', 0, 0, 100, 100, 10);
    ExpectOneContour(r);
    ExpectInside(r, 0, -10, 100, 100);
    ASSERT_GE(r.size(), 4u);
    EXPECT_EQ(+r[0].Y, -10.0f);
    for (size_t i = 1; i < 4; ++i) {
        static const float kCorners[4][2] = {{0, -10}, {0, 100}, {100, 100}, {100, 0}};
        EXPECT_EQ(+r[i].X, kCorners[i][0]) << i;
        EXPECT_EQ(+r[i].Y, kCorners[i][1]) << i;
    }
    EXPECT_FALSE(Holds(r, 10, 90, 0.01f));
    EXPECT_FALSE(Holds(r, 90, 90, 0.01f));
    // The quadratic of the corner (10, 90): from (10, 80) through the corner's pull to
    // (20, 90); its middle point lies at a quarter of the way to the corner from the chord.
    EXPECT_TRUE(Holds(r, 10, 80, 1e-3f));
    EXPECT_TRUE(Holds(r, 20, 90, 1e-3f));
    EXPECT_TRUE(Holds(r, 12.5f, 87.5f, 1e-3f));
    // No record repeats the one before within 0.001, and the spiral ends at the centre.
    for (size_t i = 1; i < r.size(); ++i)
        EXPECT_FALSE(std::fabs(r[i].X - r[i - 1].X) <= 0.001f && std::fabs(r[i].Y - r[i - 1].Y) <= 0.001f) << i;
    EXPECT_EQ(+r.back().X, 50.0f);
    EXPECT_EQ(+r.back().Y, 50.0f);
}

TEST(PlateSpiralTest, APlateWithoutAreaOrAStepOfZeroGivesNothing) {
    EXPECT_TRUE(MakePlateSpiralPattern('U', 0, 0, 100, 0, 1).empty());
    EXPECT_TRUE(MakePlateSpiralPattern('T', 0, 0, 0, 50, 1).empty());
    EXPECT_TRUE(MakePlateSpiralPattern('U', 0, 0, 100, 50, 0).empty());
    EXPECT_TRUE(PlateSpiralCorners('T', 5, 5, 5, 5, 1).empty());
}

// ---- Items 5 and 6 of the command ----------------------------------------------------------------

class RoundedSpiralCommandTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::SetUpMachiningDialogs();
        script::MoveMouse(500, 400);
        test::SetPlate(40, 30);
        CurrentLayer = 0;
        CalcErrorCode = 0;
        WriteRecords(Path("Layer0.TMP"), kSquare);
    }
    void TearDown() override {
        ClearingPatternMenuSeam = nullptr;
        SpiralKindMenuSeam = nullptr;
        test::ProgramFolderTest::TearDown();
    }
    void StoreSection(char kind, float offset, float step, float radius) {
        TProjectionRecord p{};
        ReadParamSection(kProjectionSection, &p, sizeof p);
        p.PatternKind = static_cast<uint8_t>(kind);
        p.PatternEdgeOffset = offset;
        p.PatternStep = step;
        p.PatternCornerRadius = radius;
        WriteParamSection(kProjectionSection, &p, sizeof p);
    }
    static TProjectionRecord Section() {
        TProjectionRecord p{};
        ReadParamSection(kProjectionSection, &p, sizeof p);
        return p;
    }
    // The menu chooses the item; the form ends with F1 (OK) or Esc (cancel).
    void Run(int16_t item, bool confirm) {
        choice_ = item;
        ClearingPatternMenuSeam = [](TChoiceMenu& menu) { menu.Choice = choice_; };
        script::PushBoxAnswer(platform::IDYES);  // append to a layer that holds records
        if (confirm)
            script::PressKey(platform::VK_F1);
        else
            script::TypeChar(27);
        RunClearingPatternsCommand();
        test::FinishStages();
    }
    const std::vector<TVectorRecord> kSquare = {{op::ContourStart, 1, 1, 0},
                                                {op::Point, 5, 1, 0},
                                                {op::Point, 5, 5, 0},
                                                {op::Point, 1, 5, 0},
                                                {op::Point, 1, 1, 0}};
    static inline int16_t choice_ = 0;
};

TEST_F(RoundedSpiralCommandTest, KindRAppendsOnlyItsOwnSpiralReversed) {
    StoreSection('R', 2, 1.5f, 3);
    Run(5, true);
    const auto layer = ReadRecords(Path("Layer0.TMP"));
    ASSERT_GT(layer.size(), kSquare.size());
    EXPECT_TRUE(SameRecords(std::vector<TVectorRecord>(layer.begin(), layer.begin() + 5), kSquare));
    EXPECT_TRUE(SameRecords(std::vector<TVectorRecord>(layer.begin() + 5, layer.end()),
                            MakeRoundedRectanglePattern('R', 2, 2, 38, 28, 1.5f, 3)));
    EXPECT_EQ(Section().PatternKind, 'R');
}

TEST_F(RoundedSpiralCommandTest, F2OnTheKindRowChoosesTheKindFromThePictureMenuAndTheFormComesBack) {
    struct Case {
        int16_t item;
        int16_t picked;  // the item of the picture menu; 0 cancels it
        char kind;
        std::vector<TVectorRecord> layer;
    };
    const Case cases[] = {
        {5, 4, 'T', {}},
        {5, 0, 'S', {}},
        {6, 2, 'T', MakePlateSpiralPattern('T', 0, 0, 40, 30, 1.5f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.kind) + " from item " + std::to_string(c.item));
        WriteRecords(Path("Layer0.TMP"), kSquare);
        StoreSection('S', 2, 1.5f, 3);
        static int16_t picked = 0;
        static std::vector<std::string> items;
        picked = c.picked;
        items.clear();
        SpiralKindMenuSeam = [](TChoiceMenu& menu) {
            for (const auto& item : menu.Items)
                if (!item.str().empty()) items.push_back(item.str());
            menu.Choice = picked;
        };
        script::PressKey(0x71);  // F2: the form ends on the kind row
        Run(c.item, true);       // the menu, then F1 in the form shown again
        EXPECT_EQ(items.size(), c.item == 5 ? 4u : 2u);
        EXPECT_EQ(Section().PatternKind, c.kind);
        const auto layer = ReadRecords(Path("Layer0.TMP"));
        if (c.item == 5) {
            ASSERT_GT(layer.size(), kSquare.size());
            EXPECT_TRUE(SameRecords(std::vector<TVectorRecord>(layer.begin() + 5, layer.end()),
                                    MakeRoundedRectanglePattern(c.kind, 2, 2, 38, 28, 1.5f, 3)));
        } else {
            EXPECT_TRUE(SameRecords(layer, c.layer));
        }
    }
}

TEST_F(RoundedSpiralCommandTest, ACancelledFormChangesNeitherTheSectionNorTheLayer) {
    for (int16_t item : {5, 6}) {
        SCOPED_TRACE(item);
        StoreSection('S', 2, 1.5f, 3);
        Run(item, false);
        EXPECT_TRUE(SameRecords(ReadRecords(Path("Layer0.TMP")), kSquare));
        EXPECT_EQ(Section().PatternKind, 'S');
    }
}

TEST_F(RoundedSpiralCommandTest, ThePlateSpiralReplacesTheLayerAndAPlateWithoutAreaLeavesItAsItWas) {
    // A stored kind other than U or T is shown and stored as U.
    StoreSection('S', 2, 2, 3);
    Run(6, true);
    EXPECT_TRUE(SameRecords(ReadRecords(Path("Layer0.TMP")), MakePlateSpiralPattern('U', 0, 0, 40, 30, 2)));
    EXPECT_EQ(Section().PatternKind, 'U');

    WriteRecords(Path("Layer0.TMP"), kSquare);
    test::SetPlate(40, 0);
    Run(6, true);
    EXPECT_TRUE(SameRecords(ReadRecords(Path("Layer0.TMP")), kSquare));
}

}  // namespace
}  // namespace zevo
