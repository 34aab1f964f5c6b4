#include "editing/RecordTransforms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "core/ArcPoints.h"
#include "core/VectorChannels.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr uint8_t kRectangle = 24;

TVectorRecord R(uint8_t o, float x, float y, float z = 0.0f) { return TVectorRecord{o, x, y, z}; }

struct NamedMap {
    const char* name;
    TPlaneMap map;
    bool keepsCircles;  // a turn, a mirror or a uniform scale
    bool upright;       // sends the axes onto the axes
};

const NamedMap kMaps[] = {
    {"scale 2 about (3, 4)", ScaleMapAbout(3, 4, 2, 2), true, true},
    {"scale -1 about the origin", ScaleMapAbout(0, 0, -1, -1), true, true},
    {"scale 2 in X only", ScaleMapAbout(1, 1, 2, 1), false, true},
    {"mirror in X (scale -1, 1)", ScaleMapAbout(10, 0, -1, 1), true, true},
    {"quarter turn", RotateMapAbout(5, -2, kPi / 2), true, true},
    {"turn by 0.3", RotateMapAbout(1, 2, 0.3), true, false},
    {"mirror about the diagonal", MirrorMapAboutLine(0, 0, 10, 10), true, true},
    {"mirror about a slanted line", MirrorMapAboutLine(1, 2, 4, 3), true, false},
    {"shear by 0.5", ShearMap(3, 0.5), false, false},
    {"move", MoveMap(7, -3), true, true},
};

// The point of an arc or ellipse (start point, radii, start angle) at angle t.
void EllipsePoint(double sx, double sy, double rx, double ry, double start, double t, double& x, double& y) {
    const double cx = sx - std::cos(start) * rx, cy = sy - std::sin(start) * ry;
    x = cx + std::cos(t) * rx;
    y = cy + std::sin(t) * ry;
}

void Mapped(const TPlaneMap& m, double x, double y, double& mx, double& my) {
    mx = m.A * x + m.B * y + m.E;
    my = m.C * x + m.D * y + m.F;
}

std::vector<uint8_t> BytesOf(const TVectorRecord& r) {
    std::vector<uint8_t> b(sizeof r);
    std::memcpy(b.data(), &r, sizeof r);
    return b;
}

// The arc's image under every map: kept as an arc (same record count) its points at each
// fraction of the new sweep are the mapped points of the old arc at the same fraction;
// otherwise its points are the mapped arc points, and its end record the mapped end.
TEST(RecordTransformsTest, AnArcLiesOnItsImageUnderEveryMap) {
    const float sx = 12, sy = 5, r = 5, start = 0.4f, sweep = 2.0f;
    double ex = 0, ey = 0;
    EllipsePoint(sx, sy, r, r, start, start + sweep, ex, ey);
    for (const NamedMap& m : kMaps) {
        SCOPED_TRACE(m.name);
        std::vector<TVectorRecord> run = {R(11, sx, sy), R(13, r, start, sweep),
                                          R(0, static_cast<float>(ex), static_cast<float>(ey))};
        TransformRecords(run, m.map);
        double mex = 0, mey = 0;
        Mapped(m.map, ex, ey, mex, mey);
        EXPECT_NEAR(run.back().X, mex, 1e-4);
        EXPECT_NEAR(run.back().Y, mey, 1e-4);
        if (m.keepsCircles) {
            ASSERT_EQ(run.size(), 3u);
            const TVectorRecord& a = run[1];
            ASSERT_EQ(a.Op, 13);
            EXPECT_NEAR(a.X, r * std::sqrt(std::fabs(m.map.A * m.map.D - m.map.B * m.map.C)), 1e-5);
            for (double f : {0.0, 0.25, 0.5, 0.75, 1.0}) {
                double ox = 0, oy = 0, mx = 0, my = 0, nx = 0, ny = 0;
                EllipsePoint(sx, sy, r, r, start, start + f * sweep, ox, oy);
                Mapped(m.map, ox, oy, mx, my);
                EllipsePoint(run[0].X, run[0].Y, a.X, a.X, a.Y, a.Y + f * a.Z, nx, ny);
                EXPECT_NEAR(nx, mx, 1e-4) << f;
                EXPECT_NEAR(ny, my, 1e-4) << f;
            }
        } else {
            TVectorRecord points[kArcPointCapacity];
            int16_t count = 0;
            ArcToPoints(points, count, sx, sy, 0, r, r, start, sweep);
            ASSERT_EQ(run.size(), static_cast<size_t>(count) + 2);
            for (int k = 0; k < count; ++k) {
                double mx = 0, my = 0;
                Mapped(m.map, points[k].X, points[k].Y, mx, my);
                EXPECT_EQ(run[k + 1].Op, 10);
                EXPECT_NEAR(run[k + 1].X, mx, 1e-4);
                EXPECT_NEAR(run[k + 1].Y, my, 1e-4);
            }
        }
    }
}

// A full ellipse (start at its angle 0, op 20 with the radii): kept, every mapped point of
// the old ellipse lies on the new one, whose start is again at its angle 0; otherwise it
// becomes a closed run of points ending exactly on the start.
TEST(RecordTransformsTest, AFullEllipseStaysUprightOrBecomesItsPoints) {
    struct Shape {
        const char* name;
        float rx, ry;
    };
    for (const Shape& shape : {Shape{"circle", 5, 5}, Shape{"ellipse", 4, 2}}) {
        for (const NamedMap& m : kMaps) {
            SCOPED_TRACE(std::string(shape.name) + ", " + m.name);
            const float cx = 20, cy = 30;
            std::vector<TVectorRecord> run = {R(11, cx + shape.rx, cy), R(20, shape.rx, shape.ry, -1)};
            TransformRecords(run, m.map);
            const bool kept = m.upright || (m.keepsCircles && shape.rx == shape.ry);
            if (kept) {
                ASSERT_EQ(run.size(), 2u);
                EXPECT_EQ(run[1].Op, 20);
                EXPECT_EQ(float{run[1].Z}, -1.0f);
                const double nrx = run[1].X, nry = run[1].Y;
                const double ncx = run[0].X - nrx, ncy = run[0].Y;
                for (double t = 0; t < 2 * kPi; t += 0.5) {
                    double mx = 0, my = 0;
                    Mapped(m.map, cx + std::cos(t) * shape.rx, cy + std::sin(t) * shape.ry, mx, my);
                    const double u = (mx - ncx) / nrx, v = (my - ncy) / nry;
                    EXPECT_NEAR(u * u + v * v, 1.0, 1e-5) << t;
                }
            } else {
                ASSERT_GT(run.size(), 10u);
                EXPECT_EQ(run.back().Op, 10);
                EXPECT_EQ(float{run.back().X}, float{run[0].X});
                EXPECT_EQ(float{run.back().Y}, float{run[0].Y});
            }
        }
    }
}

// A rectangle on its lower-left start: under an upright map it stays one, its start on
// the new lower-left corner; otherwise it becomes its four mapped corners.
TEST(RecordTransformsTest, ARectangleStaysUprightOrBecomesItsCorners) {
    for (const NamedMap& m : kMaps) {
        SCOPED_TRACE(m.name);
        const float x = 2, y = 3, w = 8, h = 4;
        std::vector<TVectorRecord> run = {R(11, x, y, -1), R(kRectangle, w, h, -1)};
        TransformRecords(run, m.map);
        double corners[4][2];
        const double source[4][2] = {{x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}};
        for (int k = 0; k < 4; ++k) Mapped(m.map, source[k][0], source[k][1], corners[k][0], corners[k][1]);
        if (m.upright) {
            ASSERT_EQ(run.size(), 2u);
            double x1 = 1e9, y1 = 1e9, x2 = -1e9, y2 = -1e9;
            for (auto& c : corners) {
                x1 = std::min(x1, c[0]);
                y1 = std::min(y1, c[1]);
                x2 = std::max(x2, c[0]);
                y2 = std::max(y2, c[1]);
            }
            EXPECT_NEAR(run[0].X, x1, 1e-4);
            EXPECT_NEAR(run[0].Y, y1, 1e-4);
            EXPECT_EQ(float{run[0].Z}, -1.0f);
            EXPECT_EQ(run[1].Op, kRectangle);
            EXPECT_NEAR(run[1].X, x2 - x1, 1e-4);
            EXPECT_NEAR(run[1].Y, y2 - y1, 1e-4);
        } else {
            ASSERT_EQ(run.size(), 5u);
            for (int k = 0; k < 4; ++k) {
                EXPECT_EQ(run[k + 1].Op, 10);
                EXPECT_NEAR(run[k + 1].X, corners[k][0], 1e-4);
                EXPECT_NEAR(run[k + 1].Y, corners[k][1], 1e-4);
            }
        }
    }
}

// The examples the commands are judged by: a factor 2 doubles radii, a quarter turn adds
// pi/2 to an arc's start angle, a mirror reverses its sweep and swaps an ellipse's radii
// under a quarter turn.
TEST(RecordTransformsTest, RadiiAndAnglesOfNamedExamples) {
    struct Case {
        const char* what;
        TPlaneMap map;
        TVectorRecord in, want;  // the shape record after a start at (5, 0)
    };
    const Case cases[] = {
        {"arc scaled by 2", ScaleMapAbout(0, 0, 2, 2), R(13, 5, 0.7f, 1.5f), R(13, 10, 0.7f, 1.5f)},
        {"circle scaled by 2", ScaleMapAbout(0, 0, 2, 2), R(20, 5, 5, -1), R(20, 10, 10, -1)},
        {"arc turned a quarter", RotateMapAbout(0, 0, kPi / 2), R(13, 5, 0.7f, 1.5f),
         R(13, 5, static_cast<float>(0.7 + kPi / 2), 1.5f)},
        {"arc mirrored in X", ScaleMapAbout(0, 0, -1, 1), R(13, 5, 0.7f, 1.5f),
         R(13, 5, static_cast<float>(kPi - 0.7), -1.5f)},
        {"ellipse turned a quarter", RotateMapAbout(0, 0, kPi / 2), R(20, 4, 2, -1), R(20, 2, 4, -1)},
        {"ellipse stretched in Y", ScaleMapAbout(0, 0, 1, 3), R(20, 4, 2, -1), R(20, 4, 6, -1)},
        {"rectangle scaled by 2", ScaleMapAbout(0, 0, 2, 2), R(kRectangle, 4, 3, -1), R(kRectangle, 8, 6, -1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<TVectorRecord> run = {R(11, 5, 0), c.in};
        TransformRecords(run, c.map);
        ASSERT_EQ(run.size(), 2u);
        EXPECT_EQ(run[1].Op, c.want.Op);
        EXPECT_NEAR(run[1].X, c.want.X, 1e-6);
        EXPECT_NEAR(run[1].Y, c.want.Y, 1e-6);
        EXPECT_NEAR(run[1].Z, c.want.Z, 1e-6);
    }
}

// Pens, tool headers and the other records that carry no point stay byte for byte; an
// extents pair becomes the box of its mapped corners; an op-0 record is moved only as the
// end point of an arc; spline points and Bezier controls are points.
TEST(RecordTransformsTest, RecordsWithoutPointsStayByteIdentical) {
    std::vector<TVectorRecord> kept = {R(128, 3, 0, 0), R(150, 3.5f, 12, 40), R(151, 1, 2, 3),
                                       R(152, 7, 8, 9),  R(153, 1, 1, 1),     R(154, 0, 5, 0),
                                       R(155, 2, 2, 2),  R(156, 0, 1.5f, 0),   R(157, 12000, 0, 0),
                                       R(6, 4, 4, 4),    R(7, 5, 5, 5),       R(9, 1, 1, 1),
                                       R(0, 4, 4, 4),    R(158, 1, 1, 1),     R(131, 10, 20, 30)};
    for (const NamedMap& m : kMaps) {
        SCOPED_TRACE(m.name);
        std::vector<TVectorRecord> run = kept;
        TransformRecords(run, m.map);
        ASSERT_EQ(run.size(), kept.size());
        for (size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(BytesOf(run[i]), BytesOf(kept[i])) << i;
    }

    std::vector<TVectorRecord> run = {R(1, 0, 0, -2), R(5, 10, 4, 3), R(17, 2, 3, 1), R(18, 4, 5, 1),
                                      R(14, 1, 1, 0), R(27, 6, 6, 0)};
    TransformRecords(run, RotateMapAbout(0, 0, kPi / 2));
    test::ExpectRecordsNear(run, {R(1, -4, 0, -2), R(5, 0, 10, 3), R(17, -3, 2, 1), R(18, -5, 4, 1),
                                     R(14, -1, 1, 0), R(27, -6, 6, 0)},
                            1e-6);
}

class RecordTransformFileTest : public test::ProgramFolderTest {};

// A run that grows (a sheared rectangle) grows its array; a file is mapped whole.
TEST_F(RecordTransformFileTest, AGrowingRunGrowsItsArrayAndAFileIsMappedWhole) {
    TVectorArray array{};
    array.Count = 3;
    AllocVectorArray(array);
    array.Records[0] = R(11, 0, 0, -1);
    array.Records[1] = R(kRectangle, 4, 2, -1);
    array.Records[2] = R(128, 2, 0, 0);
    ASSERT_TRUE(TransformVectorArray(array, ShearMap(0, 1)));
    std::vector<TVectorRecord> got(array.Records, array.Records + array.Count);
    test::ExpectRecordsFloatEq(got, {R(11, 0, 0, -1), R(10, 4, 0, -1), R(10, 6, 2, -1), R(10, 2, 2, -1),
                                     R(10, 0, 0, -1), R(128, 2, 0, 0)});
    EXPECT_GE(array.Capacity, array.Count);
    FreeVectorArray(array);

    const std::string name = Path("Mapped.TMP");
    test::WriteRecordFile(name, {R(11, 1, 1), R(10, 3, 1), R(13, 2, 0, 1)});
    ASSERT_TRUE(TransformRecordFile(name, ScaleMapAbout(1, 1, 3, 3)));
    test::ExpectRecordsFloatEq(test::ReadRecordFile(name), {R(11, 1, 1), R(10, 7, 1), R(13, 6, 0, 1)});
}

}  // namespace
}  // namespace zevo
