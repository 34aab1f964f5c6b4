// Graduated rulers and dials: which marks are drawn where, their shapes, the labels placed
// at them and the label boxes fitted to the label points.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/VectorChannels.h"
#include "platform/Dc.h"
#include "platform/Script.h"
#include "signs/ScaleGraduation.h"
#include "signs/ScaleWorkspace.h"
#include "support/DialogTestScript.h"
#include "support/TestSupport.h"
#include "text/SignTextDrawing.h"

namespace zevo {
namespace {

namespace script = platform::script;

constexpr double kPi = 3.14159265358979323846;

// A copy of a field of a packed record (the checks take their arguments by reference).
#define V(field) ([&] { const auto copy = (field); return copy; }())

// One mark as written into the layer: its contour start and its records.
struct Mark {
    float x, y;
    // The start record is included, so points[0] repeats x and y, and a plain line mark has two
    // records.
    std::vector<TVectorRecord> points;
};

// The tests draw into the file of layer 1 and read the marks back from there, while the labels
// collect in labels_, which is new for each test.
class ScaleGraduationTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::SetUpDialogScreen();
        // Must agree with the layer number in LayerMarks, or the marks would be drawn into one
        // file and looked for in another.
        CurrentLayer = 1;
        labels_ = std::make_unique<TScaleLabelBuffer>();
        FillDefaultScaleLabels(*labels_);
    }

    // A ruler at the origin along +X, marks of kinds 1 (length 8) and 2 (length 5) as lines.
    static TScaleState Ruler(float length, float step1, float step2) {
        // Zeroing leaves the origin at (0, 0), the angle at 0 and Function at 0, the plain scale
        // with even steps.
        TScaleState s{};
        s.RulerLength = length;
        s.RulerMarkPosition = 'O';
        s.DialMarkPosition = 'A';
        s.MarkKinds[0] = {step1, 8, 0, 1, 'J'};
        s.MarkKinds[1] = {step2, 5, 0, 1, 'N'};
        // A step of 0 switches a kind off, so only kinds 1 and 2 draw unless a test gives another
        // kind a step.
        for (int k = 2; k < 5; ++k) s.MarkKinds[k] = {0, 3.5f, 0, 1, 'N'};
        s.LabelDistance = 10;
        s.LabelDirection = 'N';
        s.LabelOrientation = 'H';
        s.ArcsineDivisions = 1;
        return s;
    }

    // Cuts the layer's records into marks: a record with Op 11 opens a new mark and the records
    // after it belong to that mark.
    std::vector<Mark> LayerMarks() {
        std::vector<Mark> marks;
        for (const TVectorRecord& r : LoadVectorRecords(LayerFileName(1))) {
            if (r.Op == 11) marks.push_back({r.X, r.Y, {}});
            // Records ahead of the first contour start belong to no mark and are dropped; without
            // the check, back() would be called on an empty list.
            if (!marks.empty()) marks.back().points.push_back(r);
        }
        return marks;
    }

    std::unique_ptr<TScaleLabelBuffer> labels_;
};

// ---- Marks of a ruler --------------------------------------------------------------------------

TEST_F(ScaleGraduationTest, RulerMarksMeetWhereKindsCoincide) {
    // The fine step gives 50 / 2.5 + 1 = 21 places. Six of them are also places of kind 1, so
    // drawing the kinds independently would give 27 marks.
    TScaleState s = Ruler(50, 10, 2.5f);
    DrawRuler(true, 13, s, *labels_);
    const std::vector<Mark> marks = LayerMarks();
    ASSERT_EQ(marks.size(), 21u);
    std::vector<float> main;
    for (size_t i = 0; i < marks.size(); ++i) {
        const Mark& m = marks[i];
        ASSERT_EQ(m.points.size(), 2u);
        EXPECT_NEAR(m.x, 2.5f * static_cast<float>(i), 1e-4) << "marks in order, 2.5 apart, none twice";
        // The length tells the kinds apart: 8 is kind 1, 5 is kind 2. Where both fall together,
        // the mark of kind 1 must win.
        if (m.points[1].Y == 8) main.push_back(m.x);
    }
    EXPECT_EQ(main, (std::vector<float>{0, 10, 20, 30, 40, 50}));
    // Only the marks of kind 1 carry a label, at the label distance above the mark.
    ASSERT_EQ(V(labels_->Header.LineCount), 6);
    EXPECT_FLOAT_EQ(V(labels_->Labels[3].X), 30);
    EXPECT_FLOAT_EQ(V(labels_->Labels[3].Y), 10);
}

TEST_F(ScaleGraduationTest, StepsThatDriftStillMeetTheCoarserMark) {
    // Four steps of 2.49 end at 9.96, within 0.05 of the 10 of kind 1: one mark of kind 1
    // stands there, and kind 2 goes on from that place.
    TScaleState s = Ruler(20, 10, 2.49f);
    DrawRuler(true, 13, s, *labels_);
    const std::vector<Mark> marks = LayerMarks();
    std::vector<float> xs;
    for (const Mark& m : marks) xs.push_back(m.x);
    for (size_t i = 1; i < xs.size(); ++i) EXPECT_GT(xs[i] - xs[i - 1], 0.05f) << "no place twice";
    // The window of 0.06 would also catch a mark left at 9.96. As that one would come first, the
    // exact check for 10 below fails if it was drawn.
    const auto at10 = std::find_if(marks.begin(), marks.end(), [](const Mark& m) { return std::abs(m.x - 10) < 0.06f; });
    ASSERT_NE(at10, marks.end());
    EXPECT_FLOAT_EQ(at10->x, 10);
    EXPECT_FLOAT_EQ(V(at10->points[1].Y), 8) << "the lower kind is drawn";
    // Kind 2 keeps its own count: 9.96 + 2.49 = 12.45. Counted on from the 10 that was drawn, the
    // next mark would stand at 12.49.
    EXPECT_NEAR(marks[at10 - marks.begin() + 1].x, 12.45f, 1e-4);
}

TEST_F(ScaleGraduationTest, AKindLongerThanTheRulerAndAMissingMainKindDrawNothing) {
    // Kind 2 with its step of 40 does not fit on a length of 30, not even with a mark at 0, so the
    // four marks are those of kind 1 at 0, 10, 20 and 30.
    TScaleState s = Ruler(30, 10, 40);
    DrawRuler(true, 13, s, *labels_);
    EXPECT_EQ(LayerMarks().size(), 4u);
    // The layer is emptied so that the marks of the first ruler are not counted for the second.
    CreateEmptyFile(LayerFileName(1));
    s = Ruler(30, 0, 5);
    DrawRuler(true, 13, s, *labels_);
    EXPECT_TRUE(LayerMarks().empty());
    // The first ruler left labels in the same buffer; a run that draws nothing must still reset
    // the count.
    EXPECT_EQ(V(labels_->Header.LineCount), 0);
}

TEST_F(ScaleGraduationTest, RulerTurnsAboutItsOriginAndPlacesMarksByPosition) {
    const struct {
        uint8_t position;
        float y0, y1;
    } cases[] = {{'O', 0, 8}, {'U', 0, -8}, {'Z', -4, 4}};
    for (const auto& c : cases) {
        CreateEmptyFile(LayerFileName(1));
        // Length and step are both 10, so there are two marks, at 0 and 10. The second is checked
        // because it shows the shift along the ruler as well: 5 + 10 = 15.
        TScaleState s = Ruler(10, 10, 0);
        s.OriginX = 5;
        s.OriginY = 7;
        s.RulerMarkPosition = c.position;
        DrawRuler(true, 13, s, *labels_);
        const std::vector<Mark> marks = LayerMarks();
        ASSERT_EQ(marks.size(), 2u);
        EXPECT_FLOAT_EQ(V(marks[1].points[0].X), 15);
        EXPECT_FLOAT_EQ(V(marks[1].points[0].Y), 7 + c.y0) << c.position;
        EXPECT_FLOAT_EQ(V(marks[1].points[1].Y), 7 + c.y1) << c.position;
    }
    // Turned by 90 degrees the mark at 10 stands above the origin and points to -X.
    CreateEmptyFile(LayerFileName(1));
    TScaleState s = Ruler(10, 10, 0);
    // A quarter turn takes (x, y) to (-y, x): the foot of the mark goes from (10, 0) to (0, 10)
    // and its tip from (10, 8) to (-8, 10). The small tolerance takes up the rounding of sine and
    // cosine.
    s.RulerAngle = 90;
    DrawRuler(true, 13, s, *labels_);
    const std::vector<Mark> marks = LayerMarks();
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_NEAR(V(marks[1].points[0].X), 0, 1e-4);
    EXPECT_NEAR(V(marks[1].points[0].Y), 10, 1e-4);
    EXPECT_NEAR(V(marks[1].points[1].X), -8, 1e-4);
}

// ---- Dials --------------------------------------------------------------------------------------

TEST_F(ScaleGraduationTest, DialRunsClockwiseFromItsStart) {
    TScaleState s = Ruler(10, 10, 0);
    s.DialRadius = 50;
    s.DialStart = 45;
    // Clockwise means falling angles, so an end above the start is taken one turn lower: 135 - 360
    // = -225. From 45 down to -225 are 270 degrees, which in steps of 10 give 27 + 1 = 28 marks.
    // On a dial the step is in degrees, and the ruler length of 10 does not limit it.
    s.DialEnd = 135;
    DrawDial(true, 13, s, *labels_);
    EXPECT_FLOAT_EQ(s.DialEnd, -225) << "stored back into the record";
    const std::vector<Mark> marks = LayerMarks();
    ASSERT_EQ(marks.size(), 28u) << "0 ... 270 degrees in steps of 10";
    for (size_t i = 0; i < marks.size(); ++i) {
        const double polar = (45.0 - 10.0 * static_cast<double>(i)) * kPi / 180;
        EXPECT_NEAR(marks[i].x, 50 * std::cos(polar), 1e-3) << i;
        EXPECT_NEAR(marks[i].y, 50 * std::sin(polar), 1e-3) << i;
        // Mark position 'A' points away from the centre.
        EXPECT_NEAR(std::hypot(V(marks[i].points[1].X), marks[i].points[1].Y), 58, 1e-3);
    }
}

// ---- Arcsine scales ------------------------------------------------------------------------------

TEST_F(ScaleGraduationTest, ArcsineRulerSpreadsTheMarksOverTheLengthAndCyclesTheKinds) {
    TScaleState s = Ruler(50, 10, 5);
    // With a third step set, three kinds are in use, and the marks take them in turn.
    s.MarkKinds[2] = {1, 3.5f, 0, 1, 'N'};
    s.Function = 1;
    // The divisions count for each side of the middle: c runs from -4 to 4, which gives nine
    // marks. They start at +25, half the length, and end at -25.
    s.ArcsineDivisions = 4;
    DrawRuler(true, 13, s, *labels_);
    const std::vector<Mark> marks = LayerMarks();
    ASSERT_EQ(marks.size(), 9u);
    EXPECT_NEAR(marks.front().x, 25, 1e-4);
    EXPECT_NEAR(marks.back().x, -25, 1e-4);
    EXPECT_NEAR(marks[4].x, 0, 1e-6);
    // For c = -4 the remainder is 1, so kind 2 with length 5 comes first; c = -3 gives remainder
    // 0, kind 1 and length 8; c = -2 gives kind 3 and length 3.5. The absolute value makes the row
    // read the same from both ends.
    const float lengths[9] = {5, 8, 3.5f, 5, 8, 5, 3.5f, 8, 5};  // kind (|c| mod 3) + 1
    for (int i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(V(marks[i].points[1].Y), lengths[i]) << i;
    // The gaps narrow from the end towards the middle. The last round compares the two gaps beside
    // the middle mark, which are equal, hence the allowance of 1e-4.
    for (int i = 0; i < 4; ++i) EXPECT_GT(marks[i].x - marks[i + 1].x, marks[i + 1].x - marks[i + 2].x - 1e-4f);
    // Without divisions there is nothing to spread the marks over, and the ruler must stay empty.
    s.ArcsineDivisions = 0;
    CreateEmptyFile(LayerFileName(1));
    DrawRuler(true, 13, s, *labels_);
    EXPECT_TRUE(LayerMarks().empty());
}

TEST_F(ScaleGraduationTest, ArcsineDialCoversAQuarterTurnOnEachSideOfItsStart) {
    TScaleState s = Ruler(50, 10, 0);
    s.Function = 1;
    s.ArcsineDivisions = 2;
    s.DialRadius = 20;
    // Starting at the top, the marks run from 180 degrees over 90 to 0. DialEnd is still 0, which
    // would allow a quarter turn only, so the extent comes from the function and not from the end
    // angle.
    s.DialStart = 90;
    DrawDial(true, 13, s, *labels_);
    const std::vector<Mark> marks = LayerMarks();
    ASSERT_EQ(marks.size(), 5u);
    EXPECT_NEAR(marks[0].x, -20, 1e-3);  // c = -2: 90 degrees past the start
    EXPECT_NEAR(marks[2].y, 20, 1e-3);   // c = 0: at the start
    EXPECT_NEAR(marks[4].x, 20, 1e-3);
}

// ---- Shapes ---------------------------------------------------------------------------------------

TEST_F(ScaleGraduationTest, MarkShapes) {
    // The caller supplies room for kMarkPointRecords records; the function fills them and reports
    // the number used in count.
    TVectorRecord p[kMarkPointRecords];
    int16_t count = 0;
    const struct {
        // Expected outlines for width 2 and length 6: X runs from -1 to 1 about the mark's axis, Y
        // from 0 at the foot to 6. The closed shapes repeat their first point at the end.
        uint8_t shape;
        std::vector<std::pair<float, float>> points;
    } cases[] = {
        {0, {}},
        {1, {{0, 0}, {0, 6}}},
        {2, {{-1, 0}, {1, 0}, {1, 6}, {-1, 6}, {-1, 0}}},
        {4, {{-1, 0}, {1, 0}, {0, 6}, {-1, 0}}},
        {5, {{0, 0}, {1, 6}, {-1, 6}, {0, 0}}},
    };
    for (const auto& c : cases) {
        BuildMarkShape(c.shape, p, count, 2, 6);
        // Stops the test on a wrong count, since the loop below indexes the expected points with
        // it.
        ASSERT_EQ(count, static_cast<int16_t>(c.points.size())) << int(c.shape);
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(V(p[i].Op), i == 0 ? 11 : 10);
            EXPECT_EQ(V(p[i].X), c.points[i].first);
            EXPECT_EQ(V(p[i].Y), c.points[i].second);
            EXPECT_EQ(V(p[i].Z), 0);
        }
    }
    // Shape 3 is a closed ellipse with half axes 1 and 3 about (0, 3). It starts and ends at (1,
    // 3); the number of points in between is left open.
    BuildMarkShape(3, p, count, 2, 6);
    ASSERT_GT(count, 4);
    EXPECT_EQ(V(p[0].X), 1);
    EXPECT_EQ(V(p[0].Y), 3);
    EXPECT_EQ(V(p[count - 1].X), 1);
    EXPECT_EQ(V(p[count - 1].Y), 3);
    for (int i = 1; i < count; ++i) {
        EXPECT_EQ(V(p[i].Op), 10);
        EXPECT_NEAR(V(p[i].X) * V(p[i].X) + (V(p[i].Y) - 3) * (V(p[i].Y) - 3) / 9, 1, 1e-3) << "on the ellipse about (0, 3)";
    }
    // An unknown shape reports -1, which callers can tell from the 0 of the valid shape without an
    // outline.
    BuildMarkShape(6, p, count, 2, 6);
    EXPECT_EQ(count, -1);
}

// The two cases differ in the count of BuildMarkShape: with 0 the mark draws nothing but still
// places its label, with -1 the label is left out too.
TEST_F(ScaleGraduationTest, ShapeNoneStillPlacesTheLabelAndAnUnknownShapeNeither) {
    TScaleState s = Ruler(10, 10, 0);
    s.MarkKinds[0].Shape = 0;
    DrawRuler(true, 13, s, *labels_);
    EXPECT_TRUE(LayerMarks().empty());
    EXPECT_EQ(V(labels_->Header.LineCount), 2);
    s.MarkKinds[0].Shape = 6;
    DrawRuler(true, 13, s, *labels_);
    EXPECT_TRUE(LayerMarks().empty());
    EXPECT_EQ(V(labels_->Header.LineCount), 0);
}

// ---- Labels ---------------------------------------------------------------------------------------

TEST_F(ScaleGraduationTest, LabelOrientationsSetTheLinesFields) {
    // The mark stands at 30 degrees. 'H' and 'V' ignore that angle, 'K' and 'Z' follow it, 'T'
    // with 'P' adds half a turn (210), and 'S' stands across it (120 or 300). On a dial, 'K' also
    // bends the text to radius 50 + 10 = 60, the dial radius plus the label distance.
    const struct {
        uint8_t orientation, direction;
        bool dial;
        float radius;
        uint8_t lineDirection, alignment;
        float rotation;
    } cases[] = {
        {'H', 'N', false, 0, 'P', 90, 0},     {'H', 'P', false, 0, 'P', 90, 180},
        {'V', 'N', false, 0, 'P', 90, 90},    {'V', 'P', false, 0, 'P', 90, -90},
        {'K', 'N', true, 60, 'N', 90, 30},    {'K', 'N', false, 0, 'P', 90, 30},
        {'Z', 'N', false, 0, 'P', 90, 30},    {'T', 'P', false, 0, 'P', 218, 210},
        {'S', 'N', false, 0, 'X', 140, 120},  {'S', 'P', false, 0, 'X', 146, 300},
    };
    TVectorRecord points[kMarkPointRecords];
    for (const auto& c : cases) {
        TScaleState s = Ruler(10, 10, 0);
        s.DialRadius = 50;
        s.LabelOrientation = c.orientation;
        s.LabelDirection = c.direction;
        // PlaceScaleMark appends at the line count, so going back to 0 makes each case write
        // Labels[0] again.
        labels_->Header.LineCount = 0;
        // A marker value: the 'S' cases expect it back, which shows that this orientation leaves
        // the direction alone, while the others must replace it.
        labels_->Labels[0].Direction = 'X';
        PlaceScaleMark(s, *labels_, 1, 'O', 0, 0, static_cast<float>(30 * kPi / 180), true, c.dial, 13, nullptr,
                       points);
        const TTextLine& l = labels_->Labels[0];
        ASSERT_EQ(V(labels_->Header.LineCount), 1);
        EXPECT_FLOAT_EQ(V(l.ArcRadius), c.radius) << c.orientation << c.direction;
        EXPECT_EQ(V(l.Direction), c.lineDirection) << c.orientation << c.direction;
        EXPECT_EQ(V(l.Alignment), c.alignment) << c.orientation << c.direction;
        EXPECT_NEAR(V(l.Rotation), c.rotation, 1e-3) << c.orientation << c.direction;
        EXPECT_NEAR(V(l.LineSpacing), 30 * kPi / 180, 1e-6) << "the mark's angle is kept";
        // The label point (0, 10) turned by 30 degrees has X = -10 * sin 30 = -5.
        EXPECT_NEAR(V(l.X), -5, 1e-4) << "the label point turned with the mark";
    }
}

TEST_F(ScaleGraduationTest, NoMoreThan400Labels) {
    // A step of 1 over 500 gives 501 marks, each wanting a label. The labels stop at 400, the
    // marks go on to the end.
    TScaleState s = Ruler(500, 1, 0);
    DrawRuler(true, 13, s, *labels_);
    EXPECT_EQ(LayerMarks().size(), 501u);
    EXPECT_EQ(V(labels_->Header.LineCount), 400);
}

TEST_F(ScaleGraduationTest, HorizontalLabelTurnedOverIsMovedUpByItsBox) {
    // Box 10 wide and 4 high, bottom centre on (0, 0); turned by 180 degrees it hangs below.
    TTextLineFrame upright{};
    // The corners are X, Y pairs, beginning at the bottom left as the text itself stands. In the
    // turned box below, that first corner is therefore at the upper right.
    const float up[8] = {-5, 0, 5, 0, 5, 4, -5, 4};
    std::copy(up, up + 8, upright.Corners);
    TTextLineFrame turned{};
    const float down[8] = {5, 0, -5, 0, -5, -4, 5, -4};
    std::copy(down, down + 8, turned.Corners);
    float x = 0, y = 0;
    FitLabelBox(upright, x, y, 'H', 10, 0);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    // The turned box reaches from Y -4 to 0, so it is lifted by its height of 4 to stand on the
    // point.
    FitLabelBox(turned, x, y, 'H', 10, 0);
    EXPECT_FLOAT_EQ(x, 0);
    EXPECT_FLOAT_EQ(y, 4);
    // The frame is shifted along with the point: its third corner goes from Y -4 to 0. A caller
    // can go on using both together.
    EXPECT_FLOAT_EQ(turned.Corners[5], 0);
    // Other orientations are not fitted.
    x = y = 0;
    FitLabelBox(turned, x, y, 'K', 10, 0);
    EXPECT_EQ(y, 0);
}

TEST_F(ScaleGraduationTest, AnHLabelLaidOutInItsFontIsFittedToItsPoint) {
    TScaleState s = Ruler(10, 10, 0);
    // Direction 'P' turns an 'H' label by 180 degrees, the case in which FitLabelBox has something
    // to move.
    s.LabelDirection = 'P';
    TVectorRecord points[kMarkPointRecords];
    labels_->Labels[0].Text = "H";
    labels_->Header.LineCount = 0;
    PlaceScaleMark(s, *labels_, 1, 'O', 0, 0, 0, true, false, 13, nullptr, points);
    TTextLine label = labels_->Labels[0];
    ASSERT_EQ(V(label.Rotation), 180);
    TTextLineFrame frame;
    ClearTextLineFrame(frame);
    LayoutTextLine(labels_->Header, label, frame, platform::R2_COPYPEN, 13, false);
    // Numbers 1 and 5 are the Y values of two opposite corners; the absolute difference gives the
    // height whichever way up the box is.
    const float height = std::abs(frame.Corners[5] - frame.Corners[1]);
    // Makes sure that the font produced a real box: with a height of 0 the checks below would pass
    // without any fitting.
    ASSERT_GT(height, 5);
    // Copies, because FitLabelBox changes its arguments and the label's own point is still needed
    // for the comparison.
    float x = label.X, y = label.Y;
    FitLabelBox(frame, x, y, 'H', s.LabelDistance, 0);
    EXPECT_NEAR(y - V(label.Y), height, 1e-3);
    EXPECT_NEAR(x, V(label.X), 1e-3);
    EXPECT_NEAR(std::min(frame.Corners[1], frame.Corners[5]), V(label.Y), 1e-3) << "the box now starts at the point";
}

TEST_F(ScaleGraduationTest, SegmentsCrossOnlyWithinBothSegments) {
    float x = 0, y = 0;
    // The first segment runs straight down from (0, 0) to (0, -10) and stays the same in each
    // check; only the second one changes.
    EXPECT_TRUE(IntersectSegments(0, 0, 0, -10, -1, -5, 1, -5, x, y));
    EXPECT_FLOAT_EQ(x, 0);
    EXPECT_FLOAT_EQ(y, -5);
    EXPECT_FALSE(IntersectSegments(0, 0, 0, -10, -1, 5, 1, 5, x, y)) << "behind the start";
    EXPECT_FALSE(IntersectSegments(0, 0, 0, -10, 1, -5, 3, -5, x, y)) << "beside the edge";
    // This segment lies on the first one, yet sharing a stretch does not count as crossing, as
    // there is no single point to return.
    EXPECT_FALSE(IntersectSegments(0, 0, 0, -10, 0, -1, 0, -3, x, y)) << "parallel";
    EXPECT_TRUE(IntersectSegments(0, 0, 0, -10, 1, -10, -1, -10, x, y)) << "the far end counts";
}

// ---- Output and Esc ---------------------------------------------------------------------------------

TEST_F(ScaleGraduationTest, LabelOutlinesGoToTheCurrentLayer) {
    TScaleState s = Ruler(10, 10, 0);
    labels_->Labels[0].Text = "0";
    labels_->Labels[1].Text = "10";
    DrawRuler(true, 13, s, *labels_);
    // The outlines are appended behind the marks, so this count is where they begin.
    const size_t marks = LoadVectorRecords(LayerFileName(1)).size();
    OutputScaleLabels(*labels_, 13, s.LabelOrientation, s.LabelDistance, true);
    const std::vector<TVectorRecord> all = LoadVectorRecords(LayerFileName(1));
    ASSERT_GT(all.size(), marks);
    for (size_t i = marks; i < all.size(); ++i) {
        // Only contour starts and points are checked, since records with other codes need not hold
        // a position in Y.
        if (all[i].Op != 10 && all[i].Op != 11) continue;
        EXPECT_GE(V(all[i].Y), 10 - 1e-3) << "the outlines stand above the label point";
    }
    // The label keeps the point that DrawRuler gave it, so putting out the same labels again would
    // not add a shift to a shift.
    EXPECT_EQ(V(labels_->Labels[0].Y), 10) << "the fitted shift is for the drawing only";
}

TEST_F(ScaleGraduationTest, EscStopsAScaleOfMillionsOfMarksAndLeavesTheLayerAsItWas) {
    // Three records of 13 bytes each with a recognizable filling, standing for a drawing that was
    // there before the scale.
    const std::vector<uint8_t> before(13 * 3, 7);
    test::WriteFileBytes(Path("Layer1.TMP"), before);
    ASSERT_EQ(GetRecordCount(LayerFileName(1)), 3);
    // About ten million marks (9999.999 / 0.001), so the run has to look for Esc while it works
    // and not just at the end.
    TScaleState s = Ruler(9999.999f, 0.001f, 0);
    // The key and the answer are queued before the call, because DrawRuler does not return until
    // it is finished or cancelled.
    script::TypeChar(27);
    script::PushBoxAnswer(6);  // yes: cancel
    // Cleared first, so that the 1 checked below can only come from this run.
    CalcErrorCode = 0;
    DrawRuler(true, 13, s, *labels_);
    EXPECT_EQ(CalcErrorCode, 1);
    // A cancel must also take back marks already written, so the whole file is compared and not
    // just its record count.
    EXPECT_EQ(test::ReadFileBytes(Path("Layer1.TMP")), before);
}

}  // namespace
}  // namespace zevo

