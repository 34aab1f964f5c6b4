/*
 * Checks two rotation helpers that change their arguments in place: one widens a box to the bounds
 * of its turned corners, the other turns the point records of a buffer about a centre. Angles are
 * in radians.
 */
#include "core/RecordRotation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace zevo {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

TEST(RecordRotationTest, ABoxTurnedByAnEighthGrowsToTheBoundsOfItsCorners) {
    struct Case {
        const char* Name;
        float Margin, Angle;
        float X1, Y1, X2, Y2;
    };
    // The box turns about its middle (5, 5). Its half diagonal is 5 * sqrt(2) = 7.0711, so an
    // eighth turn reaches from -2.0711 to 12.0711. The margin is added before turning: 6 * sqrt(2)
    // = 8.4853 gives -3.4853, whereas adding it afterwards would give -3.0711.
    const Case cases[] = {
        {"eighth turn", 0, kPi / 4, -2.0711f, -2.0711f, 12.0711f, 12.0711f},
        {"margin only", 1.5f, 0, -1.5f, -1.5f, 11.5f, 11.5f},
        {"quarter turn keeps a square", 0, kPi / 2, 0, 0, 10, 10},
        {"margin then turn", 1, -kPi / 4, -3.4853f, -3.4853f, 13.4853f, 13.4853f},
    };
    for (const Case& c : cases) {
        TWorldRect box{0, 0, 0, 0, 10, 10};
        RotatedBoxExtent(box, c.Margin, c.Angle);
        // The expected values are rounded to four decimals, hence the wide tolerance.
        EXPECT_NEAR(+box.X1, c.X1, 1e-3) << c.Name;
        EXPECT_NEAR(+box.Y1, c.Y1, 1e-3) << c.Name;
        EXPECT_NEAR(+box.X2, c.X2, 1e-3) << c.Name;
        EXPECT_NEAR(+box.Y2, c.Y2, 1e-3) << c.Name;
    }
}

TEST(RecordRotationTest, OnlyPointRecordsTurnAndTheirZStays) {
    TVectorRecord records[] = {{11, 2, 0, 5}, {10, 1, 1, -3}, {12, 1, 0, 0}, {27, 1, 0, 0}, {13, 1, 0, 0}, {155, 1, 0, 0}};
    const TVectorRecord centre{0, 1, 0, 0};
    // The count of 5 leaves the sixth record out. Positive angles turn from the X axis towards the
    // Y axis.
    RotateRecordBuffer(records, 5, centre, kPi / 2);
    // (2, 0) about (1, 0) by a quarter turn: (1, 1); (1, 1) is straight above: (0, 0).
    EXPECT_NEAR(+records[0].X, 1, 1e-6);
    EXPECT_NEAR(+records[0].Y, 1, 1e-6);
    // The unary plus passes a temporary value, because EXPECT_EQ would otherwise bind a reference
    // to the record's field.
    EXPECT_EQ(+records[0].Z, 5);
    EXPECT_NEAR(+records[1].X, 0, 1e-6);
    EXPECT_NEAR(+records[1].Y, 0, 1e-6);
    EXPECT_EQ(+records[1].Z, -3);
    // The centre itself stays; op 13 is no point; the sixth record lies beyond the count.
    EXPECT_NEAR(+records[2].X, 1, 1e-6);
    EXPECT_NEAR(+records[3].Y, 0, 1e-6);
    EXPECT_EQ(+records[4].X, 1);
    EXPECT_EQ(+records[4].Y, 0);
    EXPECT_EQ(+records[5].X, 1);
}

}  // namespace
}  // namespace zevo
