// Rhinestone area, raster and pattern layouts: the raster rows and gaps (regular, graded,
// scattered by a seed, turned), the bound of the raster buffer, stones clipped to the area
// and thinned at the diameter, the pattern lines about the middle of an area or a picked
// centre, the area layout with hatch lines and rings keeping or removing its source.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/ImageSections.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/RandomGenerator.h"
#include "core/RecordRotation.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "image/RhinestoneAreaLayouts.h"
#include "image/RhinestoneLayouts.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/ContourFiles.h"
#include "support/MachiningFixture.h"
#include "support/RhinestoneFixture.h"
#include "support/TestSupport.h"
#include "ui/ChoiceMenus.h"

namespace zevo {
namespace {

namespace script = platform::script;
using test::Contour;
using test::ReadRecords;
using test::WriteContours;
using test::XY;

TWorldRect Box(float x1, float y1, float x2, float y2) {
    TWorldRect r{};
    r.X1 = x1;
    r.Y1 = y1;
    r.X2 = x2;
    r.Y2 = y2;
    return r;
}

// The rows of a raster: the points grouped by runs of falling x.
std::vector<std::vector<TVectorRecord>> Rows(const std::vector<TVectorRecord>& points) {
    std::vector<std::vector<TVectorRecord>> rows;
    for (size_t i = 0; i < points.size(); ++i) {
        if (i == 0 || points[i].X < points[i - 1].X) rows.emplace_back();
        rows.back().push_back(points[i]);
    }
    return rows;
}

// The stones of a layer file: the places of its op-11 records, each followed by an op-10
// record at the same place.
std::vector<XY> Stones(const std::string& file) {
    const auto records = ReadRecords(file);
    std::vector<XY> stones;
    for (size_t i = 0; i < records.size(); i += 2) {
        EXPECT_EQ(+records[i].Op, op::ContourStart) << i;
        if (i + 1 >= records.size()) break;
        EXPECT_EQ(+records[i + 1].Op, op::Point) << i;
        EXPECT_EQ(+records[i + 1].X, +records[i].X);
        EXPECT_EQ(+records[i + 1].Y, +records[i].Y);
        stones.push_back({records[i].X, records[i].Y});
    }
    return stones;
}

double Closest(const std::vector<XY>& stones) {
    double best = HUGE_VAL;
    for (size_t i = 0; i < stones.size(); ++i)
        for (size_t j = i + 1; j < stones.size(); ++j)
            best = std::min(best, std::hypot(stones[i].x - stones[j].x, stones[i].y - stones[j].y));
    return best;
}

class RhinestoneAreaTest : public test::RhinestoneLayoutTest {
protected:
    // Stored settings for a layout with these stones.
    static TRhinestoneSettings Settings(float spacing, float diameter, int16_t layer) {
        TRhinestoneSettings s = Stored();
        s.StoneSpacing = spacing;
        s.StoneDiameter = diameter;
        s.SpacingMode = 0;
        s.SpacingGrowth = 1;
        s.RowFactor = 1;
        s.RandomSeed = 0;
        s.HatchAngle = 0;
        s.AlongContours = 'N';
        s.TargetLayer = layer;
        return s;
    }
    // Picks the contours as the active objects, stores the settings and runs the layout of
    // the menu item with every form answered by OK.
    void RunLayout(int16_t item, const std::vector<Contour>& area, const TRhinestoneSettings& s,
                   const std::string& typed = "") {
        WriteContours(Path(kActiveObjectsFile), area);
        ActiveBufferInUse = 1;
        Store(s);
        static int16_t chosen;
        chosen = item;
        RhinestoneMenuSeam = [](TChoiceMenu& menu) { menu.Choice = chosen; };
        script::PressKey(platform::VK_F1);
        if (!typed.empty()) script::TypeText(typed);
        RunRhinestoneLayouts();
    }
};

// ---- The raster ----------------------------------------------------------------------------------

TEST(RhinestoneRasterTest, RowsAndGapsOfTheRegularAndTheGradedRaster) {
    struct Case {
        const char* name;
        float rowFactor, spacingFactor;
        std::vector<float> rowYs;
        std::vector<std::vector<float>> rowXs;
    };
    const std::vector<float> first = {1, 3, 5, 7, 9}, later = {1, 3, 5, 7, 9, 11};
    const Case cases[] = {
        // The first row ends at the box's right, later ones a spacing beyond it; the last row
        // lies below the box (it is still within one row distance of the bottom).
        {"regular", 1, 1, {9, 7, 5, 3, 1, -1}, {first, later, later, later, later, later}},
        // Row distances 2, 3, 4.5: rows at 9, 7, 4 and -0.5.
        {"rows grow", 1.5f, 1, {9, 7, 4, -0.5f}, {first, later, later, later}},
        // Gaps 2.2, 2.42, 2.662 ...; the next rows end a last gap (2.93, 3.22) beyond the right.
        {"gaps grow", 1, 1.1f, {9, 7, 5, 3, 1, -1}, {{1, 3.2f, 5.62f, 8.282f}, {1, 3.2f, 5.62f, 8.282f, 11.2102f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TVectorRecord> points;
        EXPECT_TRUE(BuildRasterPoints(points, Box(0, 0, 10, 10), 0, 0, c.rowFactor, c.spacingFactor, 2, 2));
        const auto rows = Rows(points);
        ASSERT_EQ(rows.size(), c.rowYs.size());
        for (size_t r = 0; r < rows.size(); ++r) {
            const std::vector<float>& xs = c.rowXs[std::min(r, c.rowXs.size() - 1)];
            ASSERT_EQ(rows[r].size(), xs.size()) << "row " << r;
            for (size_t i = 0; i < xs.size(); ++i) {
                EXPECT_NEAR(rows[r][i].X, xs[i], 1e-4) << "row " << r << " point " << i;
                EXPECT_NEAR(rows[r][i].Y, c.rowYs[r], 1e-5) << "row " << r << " point " << i;
                EXPECT_EQ(+rows[r][i].Op, op::Point);
                EXPECT_EQ(+rows[r][i].Z, 0.0f);
            }
        }
    }
}

TEST(RhinestoneRasterTest, ASeedRepeatsItsScatterWhichStaysWithinTheFactors) {
    const TWorldRect box = Box(0, 0, 40, 30);
    std::vector<TVectorRecord> a, b, c, plain;
    BuildRasterPoints(a, box, 0, 5, 0.5f, 0.6f, 3, 2);
    for (int i = 0; i < 17; ++i) Random();  // other users of the generator in between
    BuildRasterPoints(b, box, 0, 5, 0.5f, 0.6f, 3, 2);
    BuildRasterPoints(c, box, 0, 6, 0.5f, 0.6f, 3, 2);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(+a[i].X, +b[i].X) << i;
        EXPECT_EQ(+a[i].Y, +b[i].Y) << i;
    }
    bool differs = c.size() != a.size();
    for (size_t i = 0; !differs && i < a.size(); ++i) differs = a[i].X != c[i].X || a[i].Y != c[i].Y;
    EXPECT_TRUE(differs) << "seed 6 gave the raster of seed 5";

    // Row factor 0.5 moves each point by at most a quarter of the row distance about its row's
    // line, spacing factor 0.6 keeps each gap within 20 % of the spacing.
    const auto rows = Rows(a);
    ASSERT_GE(rows.size(), 10u);
    std::set<float> ys;
    for (size_t r = 0; r < rows.size(); ++r) {
        const double line = 30 - 1.5 + 3 - 3.0 * static_cast<double>(r);
        for (size_t i = 0; i < rows[r].size(); ++i) {
            EXPECT_LE(std::fabs(rows[r][i].Y - line), 0.75 + 1e-4) << r << "/" << i;
            ys.insert(+rows[r][i].Y);
            if (i > 0) {
                const double gap = rows[r][i].X - rows[r][i - 1].X;
                EXPECT_GE(gap, 1.6 - 1e-4);
                EXPECT_LE(gap, 2.4 + 1e-4);
            }
        }
    }
    EXPECT_GT(ys.size(), a.size() / 2) << "the rows are not scattered";

    // Factors of 1 scatter nothing: the seed's raster is the regular one a row distance up.
    BuildRasterPoints(a, box, 0, 5, 1, 1, 3, 2);
    BuildRasterPoints(plain, box, 0, 0, 1, 1, 3, 2);
    ASSERT_EQ(a.size(), plain.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_FLOAT_EQ(+a[i].X, +plain[i].X);
        EXPECT_FLOAT_EQ(+a[i].Y, plain[i].Y + 3);
    }
}

TEST(RhinestoneRasterTest, AnAngleTurnsTheRasterOfTheWidenedBoxAboutItsMiddle) {
    const TWorldRect box = Box(10, 20, 40, 30);
    std::vector<TVectorRecord> turned, flat;
    ASSERT_TRUE(BuildRasterPoints(turned, box, 30, 0, 1, 1, 2, 3));
    // The widened box: 5 (spacing + row distance) on every side, then the extent of it turned.
    TWorldRect wide = box;
    RotatedBoxExtent(wide, 5, static_cast<float>(-30 * std::numbers::pi / 180));
    const double w = 30 + 10, h = 10 + 10, c = std::cos(std::numbers::pi / 6), s = std::sin(std::numbers::pi / 6);
    EXPECT_NEAR(wide.X2 - wide.X1, w * c + h * s, 1e-3);
    EXPECT_NEAR(wide.Y2 - wide.Y1, w * s + h * c, 1e-3);
    ASSERT_TRUE(BuildRasterPoints(flat, wide, 0, 0, 1, 1, 2, 3));
    ASSERT_EQ(turned.size(), flat.size());
    const double mx = 25, my = 25;  // the middle of both boxes
    for (size_t i = 0; i < flat.size(); ++i) {
        const double dx = flat[i].X - mx, dy = flat[i].Y - my;
        EXPECT_NEAR(turned[i].X, mx + dx * c - dy * s, 2e-3) << i;
        EXPECT_NEAR(turned[i].Y, my + dx * s + dy * c, 2e-3) << i;
    }
    // Along a row the stones step by the spacing at 30 degrees.
    EXPECT_NEAR(turned[1].X - turned[0].X, 3 * c, 1e-3);
    EXPECT_NEAR(turned[1].Y - turned[0].Y, 3 * s, 1e-3);
}

TEST_F(RhinestoneAreaTest, TheRasterBufferAndTheStoneListEndWithMessage1097AndTheCut) {
    const size_t boxes = script::BoxesShown().size();
    script::PushBoxAnswer(platform::IDOK);
    std::vector<TVectorRecord> points;
    // A million places, and a spacing that shrinks towards nothing: both stop at the bound.
    EXPECT_FALSE(BuildRasterPoints(points, Box(0, 0, 1000, 1000), 0, 0, 1, 1, 1, 1));
    EXPECT_EQ(points.size(), static_cast<size_t>(kRasterPointLimit));
    ASSERT_EQ(script::BoxesShown().size(), boxes + 1);
    script::PushBoxAnswer(platform::IDOK);
    EXPECT_FALSE(BuildRasterPoints(points, Box(0, 0, 10, 10), 0, 0, 1, 0.1f, 2, 2));
    EXPECT_EQ(points.size(), static_cast<size_t>(kRasterPointLimit));
    EXPECT_EQ(script::BoxesShown().size(), boxes + 2);

    // The stone list: a raster cut at its bound, clipped to a 400 mm square, leaves room
    // for only part of the stones along the square: the list ends full with a second 1097.
    TRhinestoneSettings s = Stored();
    s.StoneSpacing = 1;
    s.PatternStep = 1;
    s.StoneDiameter = 0.3f;
    s.SpacingGrowth = 1;
    s.RowFactor = 1;
    s.RandomSeed = 0;
    s.HatchAngle = 0;
    s.SpacingMode = 0;
    s.AlongContours = 'J';
    WriteContours(Path("BIG.TMP"), {test::Square(0, 0, 400)});
    script::PushBoxAnswer(platform::IDOK);
    script::PushBoxAnswer(platform::IDOK);
    PlaceRasterStones(s, Path("BIG.TMP"), LayerPath(6));
    EXPECT_EQ(script::BoxesShown().size(), boxes + 4);
    EXPECT_EQ(ReadRecords(LayerPath(6)).size(), 2u * kStoneListSize);
}

TEST_F(RhinestoneAreaTest, TheRasterLayoutKeepsTheStonesInsideTheAreaAndItsSources) {
    const std::vector<Contour> square = {test::Square(20, 30, 10)};
    TRhinestoneSettings s = Settings(2, 1.5f, 3);
    s.PatternStep = 2;  // the row distance
    RunLayout(3, square, s);
    const auto stones = Stones(LayerPath(3));
    std::set<std::pair<int, int>> places;
    for (const XY& p : stones) {
        const double i = (p.x - 21) / 2, j = (p.y - 31) / 2;
        EXPECT_NEAR(i, std::round(i), 1e-4) << p.x;
        EXPECT_NEAR(j, std::round(j), 1e-4) << p.y;
        places.insert({static_cast<int>(std::lround(i)), static_cast<int>(std::lround(j))});
    }
    EXPECT_EQ(stones.size(), 25u);
    EXPECT_EQ(places.size(), 25u);
    EXPECT_EQ(*places.begin(), std::make_pair(0, 0));
    EXPECT_EQ(*places.rbegin(), std::make_pair(4, 4));
    EXPECT_EQ(LayerRecordCount[3], 50);
    EXPECT_EQ(ReadRecords(Path(kActiveObjectsFile)).size(), 5u);  // the source stays
    EXPECT_EQ(CalcErrorCode, 0);

    // Rows 1 apart with a diameter of 1.99: every stone has one of the next row below it
    // within the diameter, only the lowest row stays.
    s = Settings(2, 1.99f, 4);
    s.PatternStep = 1;
    WriteContours(Path("SQUARE.TMP"), {test::Square(0, 0, 10)});
    PlaceRasterStones(s, Path("SQUARE.TMP"), LayerPath(4));
    const auto lowest = Stones(LayerPath(4));
    ASSERT_EQ(lowest.size(), 5u);
    for (size_t i = 0; i < lowest.size(); ++i) {
        EXPECT_NEAR(lowest[i].x, 1 + 2.0 * static_cast<double>(i), 1e-4);
        EXPECT_NEAR(lowest[i].y, 0.5, 1e-4);
    }
}

// ---- The pattern ---------------------------------------------------------------------------------

TEST_F(RhinestoneAreaTest, PatternLinesAboutTheMiddleAreCutToTheArea) {
    WriteContours(Path("RECT.TMP"), {{{0, 0}, {30, 0}, {30, 10}, {0, 10}}});
    const double cx = 15, cy = 5, reach = 0.7075 * 30 + 0.5;
    // Rings: seven from 3 to the reach (evenly spaced); those beyond the corners are cut away.
    const double ringStep = (reach - 3) / 6;
    for (const int16_t kind : {kPatternSpiral, kPatternRings, kPatternRays}) {
        SCOPED_TRACE(kind);
        BuildPatternLines(kind, Path("RECT.TMP"), Path("LINES.TMP"), 0, 0, 3, true, false);
        const auto lines = test::ReadContours(Path("LINES.TMP"));
        ASSERT_FALSE(lines.empty());
        std::set<int> rings;
        size_t points = 0;
        for (const Contour& line : lines) {
            for (size_t i = 0; i < line.size(); ++i) {
                const XY& p = line[i];
                ++points;
                EXPECT_TRUE(p.x > -1e-3 && p.x < 30 + 1e-3 && p.y > -1e-3 && p.y < 10 + 1e-3) << p.x << "," << p.y;
                const double r = std::hypot(p.x - cx, p.y - cy);
                if (kind == kPatternRings) {
                    const double k = (r - 3) / ringStep;
                    EXPECT_NEAR(k, std::round(k), 2e-3 / ringStep) << r;
                    rings.insert(static_cast<int>(std::lround(k)));
                } else if (kind == kPatternRays && i > 0) {
                    // Every piece lies on a ray through the centre.
                    const double cross = (line[0].x - cx) * (p.y - cy) - (line[0].y - cy) * (p.x - cx);
                    EXPECT_NEAR(cross / std::max(r, 1.0), 0, 2e-3);
                } else if (kind == kPatternSpiral && i > 0) {
                    EXPECT_GT(r, std::hypot(line[i - 1].x - cx, line[i - 1].y - cy) - 1e-3);
                }
                if (kind != kPatternSpiral) { EXPECT_GT(r, 3 - 2e-3); }
            }
        }
        EXPECT_GT(points, 60u);
        if (kind == kPatternRings) { EXPECT_EQ(rings, (std::set<int>{0, 1, 2, 3, 4})); }
    }
    // With the outline the area's own records follow the lines.
    BuildPatternLines(kPatternRings, Path("RECT.TMP"), Path("LINES.TMP"), 0, 0, 3, true, true);
    const auto all = ReadRecords(Path("LINES.TMP"));
    const auto rect = ReadRecords(Path("RECT.TMP"));
    ASSERT_GT(all.size(), rect.size());
    for (size_t i = 0; i < rect.size(); ++i) {
        const TVectorRecord& r = all[all.size() - rect.size() + i];
        EXPECT_EQ(+r.Op, +rect[i].Op);
        EXPECT_EQ(+r.X, +rect[i].X);
        EXPECT_EQ(+r.Y, +rect[i].Y);
    }
    // A source of one record gives nothing.
    test::WriteRecords(Path("ONE.TMP"), {{op::ContourStart, 1, 1, 0}});
    BuildPatternLines(kPatternRings, Path("ONE.TMP"), Path("LINES.TMP"), 0, 0, 3, true, true);
    EXPECT_TRUE(ReadRecords(Path("LINES.TMP")).empty());
}

TEST_F(RhinestoneAreaTest, APickedPatternCentreServesThisRunOnlyAndNoPickCancels) {
    TRhinestoneSettings s = Settings(1.5f, 1.2f, 5);
    s.PatternKind = kPatternRings;
    s.PatternStep = 4;
    s.CentreInArea = 0;
    s.PatternCentreX = 77;
    s.PatternCentreY = 66;
    RunLayout(4, {test::Square(0, 0, 20)}, s, "6 8\r");
    const auto stones = Stones(LayerPath(5));
    ASSERT_GT(stones.size(), 20u);
    // Rings from 4 to 0.7075 x 20 + 0.5 = 14.65 about (6, 8): 4, 7.55, 11.1, 14.65.
    for (const XY& p : stones) {
        EXPECT_TRUE(p.x > -1e-3 && p.x < 20.001 && p.y > -1e-3 && p.y < 20.001);
        const double k = (std::hypot(p.x - 6, p.y - 8) - 4) / 3.55;
        EXPECT_NEAR(k, std::round(k), 1e-3) << p.x << "," << p.y;
    }
    EXPECT_GT(Closest(stones), 1.2 - 1e-4);
    EXPECT_EQ(+Stored().PatternCentreX, 77.0f);
    EXPECT_EQ(+Stored().PatternCentreY, 66.0f);

    // Esc at the pick: the form's values are stored (the diameter below the spacing), the
    // layer is left as it was.
    const auto before = ReadRecords(LayerPath(5));
    s.StoneDiameter = 3;
    RunLayout(4, {test::Square(0, 0, 20)}, s, "\x1b");
    EXPECT_FLOAT_EQ(+Stored().StoneDiameter, 1.49f);
    EXPECT_EQ(ReadRecords(LayerPath(5)).size(), before.size());
}

// ---- The area ------------------------------------------------------------------------------------

TEST_F(RhinestoneAreaTest, TheAreaLayoutFillsInsideTheEdgeDistanceAndKeepsOrRemovesItsSource) {
    const std::vector<Contour> rect = {{{0, 0}, {20, 0}, {20, 10}, {0, 10}}};
    const auto picked = test::ContourRecords(rect);
    struct Case {
        int16_t fill;
        uint8_t along;
        uint8_t keep;
    };
    const Case cases[] = {{kFillHatchLines, 'J', 'N'}, {kFillHatchLines, 'N', 'L'}, {kFillRings, 'N', 'N'}};
    int16_t layer = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fill) + " " + char(c.along) + " " + char(c.keep));
        ++layer;
        test::WriteRecords(LayerPath(0), {});
        LayerRecordCount[0] = 0;
        TRhinestoneSettings s = Settings(2, 1.5f, layer);
        s.FillKind = c.fill;
        s.HatchAngle = 90;
        s.EdgeDistance = 1;
        s.AlongContours = c.along;
        s.KeepSources = c.keep;
        const size_t boxesBefore = script::BoxesShown().size();
        RunLayout(2, rect, s);
        EXPECT_EQ(script::BoxesShown().size(), boxesBefore);  // no offset or hatch error
        EXPECT_FLOAT_EQ(+Stored().SpacingGrowth, 1.0f);
        const auto stones = Stones(LayerPath(layer));
        ASSERT_GT(stones.size(), 8u);
        EXPECT_GE(Closest(stones), 1.5 - 1e-4);
        size_t onEdge = 0, deep = 0;
        for (const XY& p : stones) {
            const double edge = std::min({p.x, 20 - p.x, p.y, 10 - p.y});
            EXPECT_GT(edge, -1e-3) << p.x << "," << p.y;
            onEdge += edge < 1e-3;
            deep += edge > 0.9;
            if (c.along != 'J') { EXPECT_GT(edge, 0.9) << p.x << "," << p.y; }
        }
        EXPECT_GT(deep, 4u);
        // 30 stones round the outline, of which the 8 inside the short sides lie within the
        // diameter of the first or last hatch line (1.23 mm from the edge) and give way.
        if (c.along == 'J') { EXPECT_EQ(onEdge, 22u); }
        // 'N' puts the objects back into the current layer as they were picked; any other
        // value removes them.
        const auto layer0 = ReadRecords(LayerPath(0));
        if (c.keep == 'N') {
            ASSERT_EQ(layer0.size(), picked.size());
            for (size_t i = 0; i < picked.size(); ++i) {
                EXPECT_EQ(+layer0[i].Op, +picked[i].Op) << i;
                EXPECT_EQ(+layer0[i].X, +picked[i].X) << i;
                EXPECT_EQ(+layer0[i].Y, +picked[i].Y) << i;
            }
        } else {
            EXPECT_TRUE(layer0.empty());
            EXPECT_EQ(ActiveBufferInUse, 0);
            EXPECT_TRUE(ReadRecords(Path(kActiveObjectsFile)).empty());
        }
        EXPECT_EQ(LayerRecordCount[layer], static_cast<int32_t>(2 * stones.size()));
    }
}

TEST_F(RhinestoneAreaTest, AnAreaLayoutWithoutAClosedContourSaysSoAndPutsTheObjectsBackAsPicked) {
    // The lines are made from thinned closed contours, which replace the active objects
    // meanwhile: an open line leaves none, and it must still come back into the layer.
    const std::vector<Contour> open = {{{0, 0}, {20, 0}, {20, 10}}};
    TRhinestoneSettings s = Settings(2, 1.5f, 3);
    s.FillKind = kFillHatchLines;
    s.EdgeDistance = 1;
    s.AlongContours = 'J';
    s.KeepSources = 'N';
    test::WriteRecords(LayerPath(0), {});
    const size_t boxes = script::BoxesShown().size();
    script::PushBoxAnswer(platform::IDOK);
    WriteContours(Path(kActiveObjectsFile), open, false);
    ActiveBufferInUse = 1;
    Store(s);
    RhinestoneMenuSeam = [](TChoiceMenu& menu) { menu.Choice = 2; };
    script::PressKey(platform::VK_F1);
    RunRhinestoneLayouts();
    EXPECT_EQ(script::BoxesShown().size(), boxes + 1);  // the offset finds no data
    EXPECT_TRUE(ReadRecords(LayerPath(3)).empty());
    const auto layer0 = ReadRecords(LayerPath(0));
    const auto picked = test::ContourRecords(open, false);
    ASSERT_EQ(layer0.size(), picked.size());
    for (size_t i = 0; i < picked.size(); ++i) {
        EXPECT_EQ(+layer0[i].X, +picked[i].X) << i;
        EXPECT_EQ(+layer0[i].Y, +picked[i].Y) << i;
    }
    EXPECT_EQ(CalcErrorCode, 0);
}

}  // namespace
}  // namespace zevo
