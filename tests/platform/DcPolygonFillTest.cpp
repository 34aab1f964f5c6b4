// The polygon fill: the pixels of the shapes the program draws, each pixel painted once
// in every raster operation, and neighbouring polygons that share an edge never both
// paint a pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Dc.h"

namespace zevo::platform {
namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;

struct DcDeleter {
    void operator()(Dc* dc) const { DestroyDc(dc); }
};
using DcPtr = std::unique_ptr<Dc, DcDeleter>;

DcPtr MakeDc(int w, int h, uint32_t background) {
    DcPtr dc(CreateMemoryDc(w, h));
    EXPECT_NE(dc, nullptr);
    ClearDc(dc.get(), background);
    return dc;
}

std::vector<uint32_t> Snapshot(const Dc* dc) {
    std::vector<uint32_t> px;
    for (int y = 0; y < DcHeight(dc); ++y)
        for (int x = 0; x < DcWidth(dc); ++x) px.push_back(GetPixelValue(dc, x, y));
    return px;
}

// The interior only: no pen, a solid black brush, copy mode, on white.
std::vector<std::string> FillPicture(const std::vector<Point>& points, int w, int h) {
    DcPtr dc = MakeDc(w, h, kWhite);
    SetPen(dc.get(), PenState{PS_NULL, 1, kBlack});
    SetBrush(dc.get(), BrushState{BS_SOLID, kBlack, -1});
    Polygon(dc.get(), points.data(), static_cast<int>(points.size()));
    std::vector<std::string> rows;
    for (int y = 0; y < h; ++y) {
        std::string row;
        for (int x = 0; x < w; ++x) row += GetPixelValue(dc.get(), x, y) == kBlack ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

struct PictureCase {
    const char* name;
    std::vector<Point> points;
    std::vector<std::string> picture;  // 16 x 14
};

// The pixels the fill gave before it painted straight into the image (Qt's aliased scan
// converter through a mask), for shapes like the program's: slanted quadrilaterals (the
// wide-line segments), a self-crossing star (alternate rule), a concave notch, a sliver,
// a triangle reaching outside the image, a two-pixel-wide slanted band and a disc as the
// wide lines build it (24 points, radius 6).
std::vector<Point> Disc(int cx, int cy, int r) {
    std::vector<Point> points;
    for (int a = 0; a < 359; a += 15) {
        const double angle = a * 3.14159265358979323846 / 180.0;
        points.push_back({cx + static_cast<int>(std::trunc(std::cos(angle) * r)),
                          cy + static_cast<int>(std::trunc(std::sin(angle) * r))});
    }
    points.push_back(points.front());
    return points;
}

const std::vector<PictureCase>& PictureCases() {
    static const std::vector<PictureCase> cases = {
        {"slanted quadrilateral",
         {{1, 2}, {14, 7}, {12, 12}, {-1, 7}, {1, 2}},
         {"................", "................", ".#..............", "#####...........", "#######.........",
          "##########......", "#############...", "##############..", "...##########...", ".....########...",
          "........#####...", "...........#....", "................", "................"}},
        {"self-crossing star",
         {{8, 1}, {10, 13}, {2, 5}, {14, 5}, {6, 13}},
         {"................", "................", "................", "................", ".......##.......",
          "...####..#####..", "....###..####...", ".....##..###....", "......#..##.....", ".........#......",
          "......##.#......", "......##.#......", "......#.........", "................"}},
        {"concave notch",
         {{1, 1}, {15, 1}, {15, 13}, {8, 6}, {1, 13}},
         {"................", ".##############.", ".##############.", ".##############.", ".##############.",
          ".##############.", ".#######.######.", ".######...#####.", ".#####.....####.", ".####.......###.",
          ".###.........##.", ".##...........#.", ".#..............", "................"}},
        {"sliver",
         {{0, 0}, {15, 3}, {1, 4}},
         {"###.............", "########........", ".############...", ".#######........", "................",
          "................", "................", "................", "................", "................",
          "................", "................", "................", "................"}},
        {"reaching outside",
         {{-6, -3}, {20, 6}, {5, 18}},
         {"####............", "#######.........", "##########......", "#############...", "################",
          "################", "################", "################", "################", ".###############",
          ".#############..", "..###########...", "..##########....", "...########....."}},
        {"slanted band",
         {{2, 3}, {13, 11}, {13, 12}, {2, 4}},
         {"................", "................", "................", "..#.............", "...#............",
          "....#...........", ".....##.........", ".......#........", "........##......", "..........#.....",
          "...........#....", "............#...", "................", "................"}},
        {"disc",
         Disc(8, 7, 6),
         {"................", "........#.......", ".....#######....", "....#########...", "...##########...",
          "...##########...", "...###########..", "...###########..", "...##########...", "...##########...",
          "....########....", ".....#######....", "........#.......", "................"}},
    };
    return cases;
}

TEST(DcPolygonFillTest, ShapesKeepThePixelsOfTheEarlierFill) {
    for (const PictureCase& c : PictureCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FillPicture(c.points, 16, 14), c.picture);
    }
}

// The window origin and the clip move and cut the picture, nothing else.
TEST(DcPolygonFillTest, OriginAndClipMoveAndCutTheSamePixels) {
    const PictureCase& c = PictureCases()[1];
    DcPtr dc = MakeDc(24, 20, kWhite);
    SetWindowOrigin(dc.get(), -5, -3);  // logical (0, 0) at device (5, 3)
    SetClipRect(dc.get(), 7, 0, 24, 20);
    SetPen(dc.get(), PenState{PS_NULL, 1, kBlack});
    SetBrush(dc.get(), BrushState{BS_SOLID, kBlack, -1});
    Polygon(dc.get(), c.points.data(), static_cast<int>(c.points.size()));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 24; ++x) {
            const int px = x - 5, py = y - 3;
            const bool inPicture = px >= 0 && px < 16 && py >= 0 && py < 14 && c.picture[py][px] == '#';
            EXPECT_EQ(GetPixelValue(dc.get(), x, y) == kBlack, inPicture && x >= 7) << x << "," << y;
        }
}

// Triangles that share an edge tile their quadrilateral: filled in XOR, each pixel of
// the quadrilateral's fill is changed exactly once, whatever the slope of the shared edge.
TEST(DcPolygonFillTest, PolygonsSharingAnEdgeNeverPaintAPixelTwice) {
    uint32_t seed = 2024;
    auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
    };
    for (int t = 0; t < 200; ++t) {
        // A convex quadrilateral: one corner in each quarter of a 40 x 40 square.
        const Point a{next(18), next(18)}, b{22 + next(18), next(18)}, c{22 + next(18), 22 + next(18)},
            d{next(18), 22 + next(18)};
        const std::vector<Point> whole = {a, b, c, d};
        const std::vector<Point> first = {a, b, c}, second = {a, c, d};

        DcPtr expected = MakeDc(40, 40, kBlack);
        SetPen(expected.get(), PenState{PS_NULL, 1, kWhite});
        SetBrush(expected.get(), BrushState{BS_SOLID, kWhite, -1});
        Polygon(expected.get(), whole.data(), 4);

        DcPtr halves = MakeDc(40, 40, kBlack);
        SetPen(halves.get(), PenState{PS_NULL, 1, kWhite});
        SetBrush(halves.get(), BrushState{BS_SOLID, kWhite, -1});
        SetRop2(halves.get(), R2_XORPEN);
        Polygon(halves.get(), first.data(), 3);
        Polygon(halves.get(), second.data(), 3);
        ASSERT_EQ(Snapshot(halves.get()), Snapshot(expected.get())) << "quadrilateral " << t;
    }
}

// Copy mode paints the interior and then the outline over it; other modes take the
// outline's pixels out of the interior first. On black, XOR paints what copy paints when
// every pixel is painted once: both must give the same picture, with solid and dashed
// pens, solid and hatched brushes, opaque and transparent backgrounds.
TEST(DcPolygonFillTest, CopyAndXorPaintTheSamePixelsOnce) {
    struct Style {
        const char* name;
        PenState pen;
        BrushState brush;
        int bkMode;
    };
    const Style styles[] = {
        {"solid pen, solid brush", {PS_SOLID, 1, 0x0000FF}, {BS_SOLID, 0x00FF00, -1}, OPAQUE},
        {"dashed pen, solid brush", {PS_DASH, 1, 0x0000FF}, {BS_SOLID, 0x00FF00, -1}, TRANSPARENT},
        {"dashed pen opaque, cross hatch", {PS_DOT, 1, 0x0000FF}, {BS_HATCHED, 0x00FF00, HS_DIAGCROSS}, OPAQUE},
        {"solid pen, hatch on transparent", {PS_SOLID, 1, 0x0000FF}, {BS_HATCHED, 0x00FF00, HS_CROSS}, TRANSPARENT},
        {"no pen, hatch", {PS_NULL, 1, 0}, {BS_HATCHED, 0x00FF00, HS_FDIAGONAL}, TRANSPARENT},
    };
    // Concave, with slanted edges; no two edges of the outline meet in a pixel but at their
    // shared corner (an outline that did would paint that pixel twice in XOR anyway).
    const std::vector<Point> shape = {{2, 3}, {37, 1}, {34, 38}, {19, 20}, {5, 38}};
    for (const Style& s : styles) {
        SCOPED_TRACE(s.name);
        std::vector<uint32_t> pictures[2];
        for (int k = 0; k < 2; ++k) {
            DcPtr dc = MakeDc(40, 40, kBlack);
            SetPen(dc.get(), s.pen);
            SetBrush(dc.get(), s.brush);
            SetBkMode(dc.get(), s.bkMode);
            SetBkColor(dc.get(), 0xFF0000);
            SetRop2(dc.get(), k == 0 ? R2_COPYPEN : R2_XORPEN);
            Polygon(dc.get(), shape.data(), static_cast<int>(shape.size()));
            pictures[k] = Snapshot(dc.get());
        }
        EXPECT_EQ(pictures[0], pictures[1]);
    }
}

// A polygon in one colour (pen and brush alike, copy mode) paints its interior and its
// outline alike; small ones are kept and painted again as runs of pixels. Drawn at many
// places, over the edges of the image and of the clip, and again after other shapes,
// such a shape covers the pixels a pen and a brush of two colours cover.
TEST(DcPolygonFillTest, OneColourShapesDrawnAgainCoverWhatTwoColoursCover) {
    std::vector<std::vector<Point>> shapes;
    for (int r = 1; r <= 7; ++r) shapes.push_back(Disc(0, 0, r));
    for (const PictureCase& c : PictureCases()) shapes.push_back(c.points);
    shapes.push_back({{0, 0}, {5, 1}, {4, 4}, {0, 0}});  // closed by repeating its first point
    shapes.push_back({{0, 0}, {70, 3}, {69, 6}});         // too long to keep
    const Point places[] = {{20, 20}, {3, 2}, {-4, 30}, {55, 57}, {20, 20}, {40, 8}, {61, -5}};
    constexpr uint32_t kInk = 0x123456, kOther = 0x654321;
    auto draw = [&](uint32_t brush) {
        DcPtr dc = MakeDc(64, 64, kWhite);
        SetClipRect(dc.get(), 0, 0, 60, 62);
        SetPen(dc.get(), PenState{PS_SOLID, 1, kInk});
        SetBrush(dc.get(), BrushState{BS_SOLID, brush, -1});
        std::vector<std::vector<bool>> covered;
        for (const std::vector<Point>& shape : shapes)
            for (const Point& at : places) {
                ClearDc(dc.get(), kWhite);
                std::vector<Point> moved;
                for (const Point& p : shape) moved.push_back({p.x + at.x, p.y + at.y});
                Polygon(dc.get(), moved.data(), static_cast<int>(moved.size()));
                std::vector<bool> c;
                for (uint32_t px : Snapshot(dc.get())) c.push_back(px != kWhite);
                covered.push_back(c);
            }
        return covered;
    };
    const auto oneColour = draw(kInk), twoColours = draw(kOther);
    ASSERT_EQ(oneColour.size(), twoColours.size());
    for (size_t i = 0; i < oneColour.size(); ++i) EXPECT_EQ(oneColour[i], twoColours[i]) << "drawing " << i;
}

// Polygons drawn as a group leave the pixels of the same polygons drawn one after the
// other: groups of segments and discs, several polygons, a polygon of the picture cases,
// groups too large or too many to keep and one with a polygon of two points, drawn many
// times at places over the image's and the clip's edges (kept groups are painted again),
// with one colour, two colours, a hatched brush and in XOR.
TEST(DcPolygonFillTest, AGroupOfPolygonsPaintsWhatItsPolygonsPaintOneAfterTheOther) {
    auto moved = [](std::vector<Point> p, int dx, int dy) {
        for (Point& q : p) q = {q.x + dx, q.y + dy};
        return p;
    };
    const std::vector<Point> segment = {{0, 1}, {6, 3}, {7, 0}, {1, -2}, {0, 1}};
    std::vector<std::vector<std::vector<Point>>> groups = {
        {segment, Disc(7, 1, 2)},
        {segment, Disc(7, 1, 1)},
        {moved(segment, -3, 2), Disc(0, 0, 4), Disc(9, 3, 3)},
        {PictureCases()[0].points, Disc(3, 3, 5)},
        {Disc(0, 0, 7), Disc(40, 0, 7)},                      // too wide to keep
        {segment, segment, segment, segment, Disc(0, 0, 1)},  // too many polygons to keep
        {segment, {{0, 0}, {5, 5}}},                          // a polygon of two points
    };
    const Point places[] = {{20, 20}, {3, 2}, {-4, 30}, {55, 57}, {20, 20}, {40, 8}, {61, -5}, {30, 40}};
    struct Paint {
        int rop;
        uint32_t pen, brush;
        int32_t brushStyle;
    };
    const Paint paints[] = {{R2_COPYPEN, 0x123456, 0x123456, BS_SOLID},
                            {R2_COPYPEN, 0x123456, 0x654321, BS_SOLID},
                            {R2_COPYPEN, 0x123456, 0x123456, BS_HATCHED},
                            {R2_XORPEN, 0x123456, 0x123456, BS_SOLID}};
    for (const Paint& paint : paints)
        for (size_t g = 0; g < groups.size(); ++g) {
            std::vector<Point> points;
            std::vector<int> counts;
            for (const std::vector<Point>& polygon : groups[g]) {
                points.insert(points.end(), polygon.begin(), polygon.end());
                counts.push_back(static_cast<int>(polygon.size()));
            }
            auto draw = [&](bool together) {
                DcPtr dc = MakeDc(64, 64, kWhite);
                SetClipRect(dc.get(), 0, 0, 60, 62);
                SetPen(dc.get(), PenState{PS_SOLID, 1, paint.pen});
                SetBrush(dc.get(), BrushState{paint.brushStyle, paint.brush, HS_DIAGCROSS});
                SetRop2(dc.get(), paint.rop);
                for (int round = 0; round < 3; ++round)
                    for (const Point& at : places) {
                        const std::vector<Point> p = moved(points, at.x, at.y);
                        if (together) {
                            Polygons(dc.get(), p.data(), counts.data(), static_cast<int>(counts.size()));
                        } else {
                            const Point* q = p.data();
                            for (int count : counts) {
                                Polygon(dc.get(), q, count);
                                q += count;
                            }
                        }
                    }
                return Snapshot(dc.get());
            };
            EXPECT_EQ(draw(false), draw(true)) << "group " << g << " rop " << paint.rop << " brush " << paint.brush
                                               << " style " << paint.brushStyle;
        }
}

}  // namespace
}  // namespace zevo::platform
