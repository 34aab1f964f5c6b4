// Thin lines: solid pens in copy mode take a direct path that clips once per segment,
// every other pen and raster operation the general one. Both must give the same pixels
// and the same area drawn. A pen pattern with every bit set paints what a solid pen
// paints but always takes the general path, so it serves as the reference; for lines
// of moderate length both are also checked against the line rule written out plainly:
// pixel i of a line lies at major step i and minor offset
// floor((2 i dMinor + dMajor) / (2 dMajor)), end point left out.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Dc.h"
#include "platform/SolidLines.h"

namespace zevo::platform {
namespace {

constexpr int kWidth = 64, kHeight = 48;
// The clip in device pixels and the window origin of every drawing below.
constexpr int kClipLeft = 8, kClipTop = 6, kClipRight = 56, kClipBottom = 42;
constexpr int kOriginX = -3, kOriginY = 2;
// Every bit on: the pixels of a solid pen, drawn by the general path.
constexpr int32_t kAllOnPattern = 0xFFFF;

struct DcDeleter {
    void operator()(Dc* dc) const { DestroyDc(dc); }
};
using DcPtr = std::unique_ptr<Dc, DcDeleter>;

struct Drawn {
    std::vector<uint32_t> pixels;
    bool dirty = false;
    PixelRect box;
};

// A context whose every pixel differs from its neighbours, with the clip and origin
// above and nothing marked as drawn yet.
DcPtr NoiseDc() {
    DcPtr dc(CreateMemoryDc(kWidth, kHeight));
    uint32_t s = 777;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            s = s * 1103515245u + 12345u;
            SetPixel(dc.get(), x, y, (s >> 8) & 0xFFFFFF);
        }
    PixelRect ignored;
    TakeDirtyRect(dc.get(), ignored);
    SetClipRect(dc.get(), kClipLeft, kClipTop, kClipRight, kClipBottom);
    SetWindowOrigin(dc.get(), kOriginX, kOriginY);
    return dc;
}

Drawn Take(Dc* dc) {
    Drawn d;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) d.pixels.push_back(GetPixelValue(dc, x, y));
    d.dirty = TakeDirtyRect(dc, d.box);
    return d;
}

void ExpectSame(const Drawn& fast, const Drawn& reference) {
    int differing = 0;
    for (size_t i = 0; i < fast.pixels.size(); ++i)
        if (fast.pixels[i] != reference.pixels[i] && ++differing <= 5)
            ADD_FAILURE() << "pixel " << i % kWidth << "," << i / kWidth;
    EXPECT_EQ(differing, 0);
    ASSERT_EQ(fast.dirty, reference.dirty);
    if (!fast.dirty) return;
    EXPECT_EQ(fast.box.left, reference.box.left);
    EXPECT_EQ(fast.box.top, reference.box.top);
    EXPECT_EQ(fast.box.right, reference.box.right);
    EXPECT_EQ(fast.box.bottom, reference.box.bottom);
}

// Draws with a pen style, colour and raster operation on a fresh context.
template <class DrawFn>
Drawn DrawWith(int32_t style, uint32_t colour, int rop, DrawFn&& draw) {
    DcPtr dc = NoiseDc();
    SetPen(dc.get(), PenState{style, 1, colour});
    SetRop2(dc.get(), rop);
    SetBkMode(dc.get(), OPAQUE);
    SetBkColor(dc.get(), 0x00FF00);
    draw(dc.get());
    return Take(dc.get());
}

// The line rule written out: the pixels of the polyline in a copy pen of this colour,
// placed on the noise context and clipped, with the box they cover. With a gap colour,
// the rule of a dotted pen on an opaque background: counted along the whole polyline,
// three pixels in the colour, then three in the gap colour.
Drawn PlainRule(const std::vector<Point>& points, uint32_t colour, std::optional<uint32_t> gapColour = {}) {
    DcPtr dc = NoiseDc();
    Drawn d = Take(dc.get());
    int64_t step = 0;
    auto plot = [&](int64_t x, int64_t y) {
        const bool gap = gapColour && step++ % 6 >= 3;
        if (x < kClipLeft || x >= kClipRight || y < kClipTop || y >= kClipBottom) return;
        d.pixels[static_cast<size_t>(y * kWidth + x)] = gap ? *gapColour : colour;
        const int ix = static_cast<int>(x), iy = static_cast<int>(y);
        if (!d.dirty) d.box = PixelRect{ix, iy, ix + 1, iy + 1};
        d.box = PixelRect{std::min(d.box.left, ix), std::min(d.box.top, iy), std::max(d.box.right, ix + 1),
                          std::max(d.box.bottom, iy + 1)};
        d.dirty = true;
    };
    for (size_t p = 1; p < points.size(); ++p) {
        const int64_t x0 = points[p - 1].x - kOriginX, y0 = points[p - 1].y - kOriginY;
        const int64_t x1 = points[p].x - kOriginX, y1 = points[p].y - kOriginY;
        const int64_t dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
        const int64_t sx = x1 >= x0 ? 1 : -1, sy = y1 >= y0 ? 1 : -1;
        const int64_t major = std::max(dx, dy), minor = std::min(dx, dy);
        for (int64_t i = 0; i < major; ++i) {
            const int64_t k = (2 * i * minor + major) / (2 * major);
            if (dx >= dy)
                plot(x0 + sx * i, y0 + sy * k);
            else
                plot(x0 + sx * k, y0 + sy * i);
        }
    }
    return d;
}

struct LineCase {
    std::string name;
    std::vector<Point> points;  // logical; two points are one LineTo, more a polyline
    bool plainRule = true;      // short enough to check against the rule written out
};

// Lines from a centre in sixteen directions (the eight octants, both sides of every
// diagonal and axis), long enough to leave the clip on every side.
std::vector<LineCase> Octants() {
    static const Point kDirections[] = {{40, 0},  {40, 13},  {30, 30},  {13, 40},  {0, 40},   {-13, 40},
                                        {-30, 30}, {-40, 13}, {-40, 0}, {-40, -13}, {-30, -30}, {-13, -40},
                                        {0, -40},  {13, -40}, {30, -30}, {40, -13}};
    static const std::string kNames[] = {"east", "east-south-east", "south-east", "south-south-east", "south",
                                         "south-south-west", "south-west", "west-south-west", "west",
                                         "west-north-west", "north-west", "north-north-west", "north",
                                         "north-north-east", "north-east", "east-north-east"};
    std::vector<LineCase> cases;
    for (size_t i = 0; i < std::size(kDirections); ++i) {
        const Point end{30 + kDirections[i].x / 4, 20 + kDirections[i].y / 4};
        cases.push_back({kNames[i], {{30, 20}, {30 + kDirections[i].x, 20 + kDirections[i].y}}});
        cases.push_back({kNames[i] + " inside", {{30, 20}, end}});
        // The same line as a polyline inside the clip, its end repeated: the last pixel
        // of the line is the edge of the area drawn on the side it goes to.
        cases.push_back({kNames[i] + " inside, as a polyline", {{30, 20}, end, end}});
    }
    return cases;
}

// A curve drawn finely, as a redraw hands it over: points a fraction of a pixel apart
// on an ellipse from angle 0 over a share of a full turn, rounded to pixels, so that most
// steps have no length or one pixel each way; the last point repeated `repeats` times more.
std::vector<Point> FineCurve(int cx, int cy, double rx, double ry, double turn, int points, int repeats) {
    std::vector<Point> curve;
    for (int i = 0; i <= points; ++i) {
        const double a = 6.283185307179586 * turn * i / points;
        curve.push_back({cx + static_cast<int>(std::lround(rx * std::cos(a))),
                         cy + static_cast<int>(std::lround(ry * std::sin(a)))});
    }
    curve.insert(curve.end(), repeats, curve.back());
    return curve;
}

const std::vector<LineCase>& Cases() {
    static const std::vector<LineCase> cases = [] {
        std::vector<LineCase> c = Octants();
        const std::vector<LineCase> edges = {
            // Device = logical - origin: the clip is logical 5 ... 52 x 8 ... 43.
            {"zero length", {{20, 20}, {20, 20}}},
            {"one pixel", {{20, 20}, {21, 20}}},
            {"one diagonal pixel", {{20, 20}, {19, 21}}},
            {"in through the left edge", {{-20, 14}, {30, 25}}},
            {"out through the right edge", {{30, 14}, {90, 31}}},
            {"in through the top edge", {{22, -30}, {27, 20}}},
            {"out through the bottom edge", {{20, 12}, {31, 80}}},
            {"across the whole clip", {{-5, -9}, {70, 60}}},
            {"from the top left corner of the clip", {{5, 8}, {60, 50}}},
            {"ends on the right edge", {{20, 20}, {53, 22}}},
            {"starts just below the clip", {{30, 44}, {25, 2}}},
            {"starts just right of the clip", {{53, 20}, {30, 24}}},
            {"steep, starts just left of the clip", {{4, 30}, {7, 12}}},
            {"along the top edge", {{-10, 8}, {90, 8}}},
            {"just above the top edge", {{-10, 7}, {90, 7}}},
            {"along the left edge downwards", {{5, -10}, {5, 60}}},
            {"wholly left of the clip", {{-20, -20}, {4, 50}}},
            {"cutting a corner only", {{1, 14}, {11, 4}}},
            {"missing a corner", {{0, 10}, {10, 0}}},
            {"long and shallow", {{-400, 5}, {500, 37}}},
            {"long and steep", {{40, -300}, {25, 400}}},
            {"polyline across the edges", {{-5, 10}, {30, 2}, {70, 30}, {40, 60}, {2, 30}, {-5, 10}}},
            {"polyline of short steps", {{20, 20}, {21, 20}, {21, 21}, {23, 22}, {23, 22}, {22, 25}, {20, 20}}},
        };
        c.insert(c.end(), edges.begin(), edges.end());
        // Polylines wholly inside the clip, and one just not.
        c.push_back({"fine curve", FineCurve(28, 25, 9.0, 6.0, 1.0, 150, 0)});
        c.push_back({"fine curve ending on repeats of its last point", FineCurve(28, 25, 3.0, 5.0, 0.75, 90, 3)});
        c.push_back({"fine curve with one point right of the clip", [] {
                         std::vector<Point> curve = FineCurve(44, 25, 7.5, 4.0, 1.0, 60, 0);
                         curve[3].x = 53;
                         return curve;
                     }()});
        c.push_back({"one point repeated", {{30, 20}, {30, 20}, {30, 20}, {30, 20}}});
        c.push_back({"round the edges of the clip", {{5, 8}, {6, 9}, {52, 8}, {52, 43}, {51, 42}, {5, 43}, {5, 8}}});
        c.push_back({"short steps, then a long one", {{20, 20}, {21, 21}, {21, 21}, {22, 21}, {47, 36}}});
        c.push_back(
            {"long steps and short ones", {{6, 9}, {50, 40}, {51, 40}, {51, 41}, {10, 41}, {10, 41}, {11, 12}}});
        // Coordinates far beyond any screen take the wide arithmetic of the clip.
        c.push_back({"far horizontal", {{-2000000000, 20}, {2000000000, 21}}, false});
        c.push_back({"far steep", {{30, -2000000000}, {31, 2000000000}}, false});
        c.push_back({"far diagonal", {{-1999999990, -1999999995}, {2000000010, 2000000005}}, false});
        c.push_back({"far and missing", {{-2000000000, -2000000000}, {2000000000, -1999999000}}, false});
        return c;
    }();
    return cases;
}

void Draw(Dc* dc, const std::vector<Point>& points) {
    if (points.size() == 2) {
        MoveTo(dc, points[0].x, points[0].y);
        LineTo(dc, points[1].x, points[1].y);
    } else {
        Polyline(dc, points.data(), static_cast<int>(points.size()));
    }
}

TEST(DcLineTest, SolidCopyLinesEqualTheGeneralPathAndTheLineRule) {
    const uint32_t colours[] = {0x0000FF, 0x123456, PaletteIndexColour(3)};  // no palette: black
    for (const LineCase& c : Cases()) {
        for (uint32_t colour : colours) {
            SCOPED_TRACE(c.name + " colour " + std::to_string(colour));
            const auto draw = [&c](Dc* dc) { Draw(dc, c.points); };
            const Drawn fast = DrawWith(PS_SOLID, colour, R2_COPYPEN, draw);
            ExpectSame(fast, DrawWith(kAllOnPattern, colour, R2_COPYPEN, draw));
            if (c.plainRule) {
                DcPtr probe(CreateMemoryDc(1, 1));
                ExpectSame(fast, PlainRule(c.points, ResolveColour(probe.get(), colour)));
            }
        }
    }
}

TEST(DcLineTest, OtherRasterOperationsEqualTheGeneralPath) {
    // Every raster operation but copy goes through the general path, whatever the pen;
    // a solid pen and the all-on pattern must agree there too.
    for (const LineCase& c : Cases()) {
        const auto draw = [&c](Dc* dc) { Draw(dc, c.points); };
        for (int rop : {R2_XORPEN, R2_NOT, R2_BLACK, R2_WHITE, R2_NOP, 9 /* pen AND screen */}) {
            SCOPED_TRACE(c.name + " rop " + std::to_string(rop));
            ExpectSame(DrawWith(PS_SOLID, 0x5A3C96, rop, draw), DrawWith(kAllOnPattern, 0x5A3C96, rop, draw));
        }
    }
}

// A dotted polyline keeps counting its pattern over segments the clip hides wholly,
// beyond each side, and goes on in step where it comes back in.
TEST(DcLineTest, ADottedPolylineCountsItsPatternOverSegmentsBeyondTheClip) {
    // The clip is logical 5 ... 52 x 8 ... 43; every hidden segment is 13 or 17 pixels long.
    const LineCase cases[] = {
        {"out to the right", {{10, 20}, {60, 20}, {63, 33}, {20, 35}}},
        {"out to the left", {{40, 20}, {2, 22}, {-1, 39}, {30, 30}}},
        {"out above", {{12, 30}, {20, 3}, {37, 1}, {40, 30}}},
        {"out below", {{12, 20}, {15, 47}, {28, 50}, {33, 20}}},
        {"far out and back", {{20, 20}, {-900, 20}, {-900, 37}, {20, 36}}},
    };
    constexpr uint32_t kPen = 0x0000FF, kGap = 0x00FF00;  // DrawWith's background colour
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Drawn dotted =
            DrawWith(PS_DOT, kPen, R2_COPYPEN, [&c](Dc* dc) { Draw(dc, c.points); });
        ExpectSame(dotted, PlainRule(c.points, kPen, kGap));
    }
}

// A patterned polyline wholly inside the clip is written without a clip test per pixel:
// it must give the pixels and the area of its segments drawn one LineTo after another
// from a move (the general path, which counts the pattern on from the move), for every
// pattern, with the gaps painted on an opaque background and left alone on a transparent
// one; the dotted one also as the rule written out.
TEST(DcLineTest, APatternedPolylineEqualsItsSegmentsDrawnOneByOne) {
    constexpr uint32_t kPen = 0x0000FF, kGap = 0x00FF00;
    const int32_t styles[] = {PS_DOT, PS_DASH, PS_DASHDOT, PS_DASHDOTDOT, 0xF18F, kAllOnPattern};
    auto drawn = [](int32_t style, int bkMode, auto&& draw) {
        DcPtr dc = NoiseDc();
        SetPen(dc.get(), PenState{style, 1, kPen});
        SetRop2(dc.get(), R2_COPYPEN);
        SetBkMode(dc.get(), bkMode);
        SetBkColor(dc.get(), kGap);
        draw(dc.get());
        return Take(dc.get());
    };
    int inside = 0;
    for (const LineCase& c : Cases()) {
        if (c.points.size() < 3) continue;
        inside += std::all_of(c.points.begin(), c.points.end(), [](const Point& p) {
            return p.x - kOriginX >= kClipLeft && p.x - kOriginX < kClipRight && p.y - kOriginY >= kClipTop &&
                   p.y - kOriginY < kClipBottom;
        });
        for (const int32_t style : styles)
            for (const int bkMode : {OPAQUE, TRANSPARENT}) {
                SCOPED_TRACE(c.name + " style " + std::to_string(style) + " background mode " + std::to_string(bkMode));
                const Drawn whole = drawn(style, bkMode, [&c](Dc* dc) {
                    Polyline(dc, c.points.data(), static_cast<int>(c.points.size()));
                });
                ExpectSame(whole, drawn(style, bkMode, [&c](Dc* dc) {
                               MoveTo(dc, c.points[0].x, c.points[0].y);
                               for (size_t i = 1; i < c.points.size(); ++i) LineTo(dc, c.points[i].x, c.points[i].y);
                           }));
                if (style == PS_DOT && bkMode == OPAQUE && c.plainRule)
                    ExpectSame(whole, PlainRule(c.points, kPen, kGap));
            }
    }
    EXPECT_GE(inside, 6);  // the cases the direct writing takes
}

TEST(DcLineTest, OutlinedShapesEqualTheGeneralPath) {
    const Point polygon[] = {{-4, 8}, {40, 2}, {70, 30}, {30, 50}, {12, 18}};
    struct ShapeCase {
        const char* name;
        void (*draw)(Dc*, const Point*);
    } const shapes[] = {
        {"rectangle inside", [](Dc* dc, const Point*) { Rectangle(dc, 14, 8, 40, 30); }},
        {"rectangle over the clip", [](Dc* dc, const Point*) { Rectangle(dc, 0, -10, 80, 35); }},
        {"strip", [](Dc* dc, const Point*) { Rectangle(dc, 20, 8, 21, 30); }},
        {"polygon", [](Dc* dc, const Point* p) { Polygon(dc, p, 5); }},
    };
    for (const ShapeCase& s : shapes)
        for (int32_t brush : {BS_SOLID, BS_HOLLOW}) {
            SCOPED_TRACE(std::string(s.name) + " brush " + std::to_string(brush));
            const auto draw = [&](Dc* dc) {
                SetBrush(dc, BrushState{brush, 0xC06010, -1});
                s.draw(dc, polygon);
            };
            ExpectSame(DrawWith(PS_SOLID, 0x0000FF, R2_COPYPEN, draw),
                       DrawWith(kAllOnPattern, 0x0000FF, R2_COPYPEN, draw));
        }
}


// Threads that each write the same polylines in order into a band of rows of their own
// (the layer redraw on several threads) must together give the pixels and the area of
// Polyline: for the solid pen any polyline, clipped; straight into the image, a solid
// or patterned one wholly inside the clip, each segment cut by the band edges wherever
// they fall. The bands are cut at several heights, from one row up.
TEST(DcLineTest, PolylinesWrittenInBandsOfRowsEqualPolyline) {
    constexpr uint32_t kPen = 0x0000FF, kGap = 0x00FF00;
    auto inside = [](const std::vector<Point>& points) {
        return std::all_of(points.begin(), points.end(), [](const Point& p) {
            return p.x - kOriginX >= kClipLeft && p.x - kOriginX < kClipRight && p.y - kOriginY >= kClipTop &&
                   p.y - kOriginY < kClipBottom;
        });
    };
    auto context = [](int32_t style) {
        DcPtr dc = NoiseDc();
        SetPen(dc.get(), PenState{style, 1, kPen});
        SetRop2(dc.get(), R2_COPYPEN);
        SetBkMode(dc.get(), OPAQUE);
        SetBkColor(dc.get(), kGap);
        return dc;
    };
    enum class Way { kClipped, kSolid, kPatterned };
    // The polyline written band by band, bands of `rows` rows from the clip's top down
    // (the last one shorter), in the target's own order of nothing but its bands.
    auto banded = [&](const std::vector<Point>& points, Way way, int rows) {
        DcPtr dc = context(way == Way::kPatterned ? PS_DOT : PS_SOLID);
        SolidLineTarget solid;
        PatternedLineTarget patterned;
        const bool got = way == Way::kPatterned ? GetPatternedLineTarget(dc.get(), patterned)
                                                : GetSolidLineTarget(dc.get(), solid);
        EXPECT_TRUE(got);
        const LineImage& image = way == Way::kPatterned ? static_cast<const LineImage&>(patterned) : solid;
        uint32_t* const bits = image.bits;
        const ptrdiff_t stride = image.stride, origin = image.origin;
        const int top = image.top, bottom = image.bottom, left = image.left;
        const int count = static_cast<int>(points.size());
        PixelBounds all = kNoPixels;
        for (int from = top; from < bottom; from += rows) {
            const int to = std::min(from + rows, bottom);
            uint32_t spare = 0;
            auto rowStart = [&](int row) {
                return reinterpret_cast<uintptr_t>(bits + (origin + static_cast<ptrdiff_t>(row) * stride + left));
            };
            const RowBand band{rowStart(from), rowStart(to), &spare};
            PixelBounds box = kNoPixels;
            if (way == Way::kClipped) {
                WriteClippedSolidPolyline(solid, points.data(), count, from, to, box);
            } else if (way == Way::kPatterned) {
                WritePatternedPolyline(patterned, points.data(), count, box, band);
            } else {
                const int painted = PaintedPoints(points.data(), count);
                for (int i = 0; i < painted; ++i)
                    Widen(box, PixelBounds{points[i].x, points[i].y, points[i].x, points[i].y});
                if (painted > 0)
                    WriteSolidPolyline(bits, stride, origin, solid.value, points.data(), painted, box, band);
            }
            Widen(all, box);
        }
        AddWrittenPixels(dc.get(), all);
        return Take(dc.get());
    };
    int written = 0;
    for (const LineCase& c : Cases()) {
        std::vector<Way> ways = {Way::kClipped};
        if (inside(c.points)) ways.insert(ways.end(), {Way::kSolid, Way::kPatterned});
        for (const Way way : ways) {
            DcPtr reference = context(way == Way::kPatterned ? PS_DOT : PS_SOLID);
            Polyline(reference.get(), c.points.data(), static_cast<int>(c.points.size()));
            const Drawn whole = Take(reference.get());
            for (const int rows : {1, 2, 5, 13, kHeight}) {
                SCOPED_TRACE(c.name + ", way " + std::to_string(static_cast<int>(way)) + ", bands of " +
                             std::to_string(rows) + " rows");
                ExpectSame(banded(c.points, way, rows), whole);
                ++written;
            }
        }
    }
    EXPECT_GT(written, 100);
}

}  // namespace
}  // namespace zevo::platform
