// Tool tilt over the relief: the depth and slope sampling (against scipy), the tilted
// records of a file (offsets and limits, dead band, approach along the axis, own depth,
// already tilted sources), small contours given one tilt, the rotation of the tilted
// paths and the distortion menu, the settings form and the whole command.
#include "projection/TiltProjection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/CodePage.h"
#include "core/GeneralSettings.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ProjectionSections.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/ToolRecord.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "platform/Script.h"
#include "projection/ProjectionSupport.h"
#include "tooltable/ToolHeader.h"
#include "tooltable/ToolTable.h"
#include "support/ExternalTool.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "support/ViewScreen.h"

namespace zevo {
namespace {

namespace script = platform::script;
using Records = std::vector<TVectorRecord>;

constexpr double kPi = 3.14159265358979323846;
// Radians per degree. Records and settings hold their angles in radians, so the tests multiply by
// it to build input and divide by it to compare in degrees.
constexpr float kDeg = static_cast<float>(kPi / 180.0);

TVectorRecord Rec(uint8_t o, float x, float y, float z = 0.0f) { return TVectorRecord{o, x, y, z}; }
// An angle record carries A in X and B in Y, both in radians. In a tilted file it stands directly
// before the record it applies to, which is why the tests below walk the output in pairs.
TVectorRecord Angles(float a, float b) { return Rec(op::RotaryAngles, a, b, 0.0f); }

// The records of a tilted file without its angle records.
Records PointsOf(const Records& records) {
    Records out;
    for (const TVectorRecord& r : records)
        if (r.Op != op::RotaryAngles) out.push_back(r);
    return out;
}

// Builds small reliefs with known slopes, runs the tilt on them through files in the test folder
// and compares the records that come back. The expected angles and depths follow by hand from the
// shape of the relief, the offsets and the settings. Depth is measured downwards from the highest
// raw value, so a smaller Z lies higher. Relief, source and record have to be written before a
// run, and answers to boxes or key presses have to be queued before the call that waits for them.
class TiltProjectionTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadParamStore();
        OpenMessageFile();
        test::SetUpPickingScreen();
        ReliefZAbsolute = 0;
    }
    // The test seams and ReliefZAbsolute are global, so they outlive a test. A seam left set would
    // answer the forms and menus of the next test in place of the real ones.
    void TearDown() override {
        ReliefZAbsolute = 0;
        TiltFormTestSeam = nullptr;
        DistortionMenuTestSeam = nullptr;
        DistortionAngleTestSeam = nullptr;
        ProgramFolderTest::TearDown();
    }

    // 4 rows x 5 columns of cell 1, raw 40 of MaxRaw 100, Z step 0.01: depth 0.6 on
    // 0 <= x < 4, 0 <= y < 3.
    void WriteFlatRelief() {
        test::WriteReliefFile(Path(kReliefWorkFile), test::Relief16Header(4, 5, 0, 100),
                              std::vector<int16_t>(20, 40));
    }
    // A plane rising along X by the angle: 20 rows x 60 columns of 0.25 mm, Z step
    // 0.0001 mm.
    void WriteSlopedPlane(double degrees) {
        // Raw values start at -30000 to use most of the 16-bit range. At 10 degrees the last
        // column rises 59 * 0.25 * tan 10 = 2.6008 mm, which is 26008 raw steps and ends at -3992.
        // Beyond about 23 degrees the rise would pass 32767 and the cast would no longer hold the
        // value.
        constexpr int rows = 20, columns = 60;
        std::vector<int16_t> cells;
        int16_t top = -30000;
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                const double z = c * 0.25 * std::tan(degrees * kPi / 180.0);
                cells.push_back(static_cast<int16_t>(std::lround(-30000.0 + z / 0.0001)));
                // The highest raw value becomes the header's maximum, the level depths are counted
                // from. The last column therefore has depth 0 and the depth grows towards X = 0.
                top = std::max(top, cells.back());
            }
        }
        TReliefHeader h{};
        BuildReliefHeader(h, rows, columns, -30000, top, 0.25f, 0.25f, 0.0001f, 0.0f, 0.0f, 0.0f, "P");
        test::WriteReliefFile(Path(kReliefWorkFile), h, cells);
    }
    // Starts from the stored section and then sets the fields the tilt tests depend on to neutral
    // values: no offsets, no approach length, no dead band, no test offset and limits wide enough
    // not to matter. A test changes just the field it is about.
    static TProjectionRecord Record(float step) {
        TProjectionRecord r{};
        ReadParamSection(kProjectionSection, &r, sizeof r);
        r.StepX = r.StepY = step;
        r.SourceMode = kSourcesDrawing;
        r.LiftEnabled = 0;
        // The limits alternate upper and lower: entries 0 and 1 bound A, entries 2 and 3 bound B.
        for (int i = 0; i < 4; ++i) r.WrapAngles[i] = (i % 2 == 0 ? 90.0f : -90.0f) * kDeg;
        // Entries 0 and 1 are the offsets added to A and B in radians, entry 2 is the approach
        // length in mm.
        r.Values2792[0] = r.Values2792[1] = r.Values2792[2] = 0.0f;
        r.Value2806 = kOwnDepthVertical;
        // The dead band, in radians; 0 lets the angles follow the surface directly.
        r.Value2836 = 0.0f;
        for (int i = 0; i < 4; ++i) r.ZLimits[i] = 0.0f;
        return r;
    }
    // Runs one source through the tilt and returns what was added to the target. The target is
    // seeded with one record that must still stand first afterwards: if the tilt replaced the file
    // instead of appending, the erase below would remove a real record and the comparisons would
    // shift by one.
    Records Tilt(const Records& source, const TProjectionRecord& record, uint8_t kind = kTiltSampleBilinear,
                 float depth = 0.0f, float approach = 0.0f, int16_t wantStatus = kTiltDone) {
        test::WriteRecordFile(Path("src.TMP"), source);
        test::WriteRecordFile(Path("dst.TMP"), {Rec(op::ToolFunction, 1, 2, 3)});
        int16_t status = -1;
        TiltFileOnRelief(Path("src.TMP"), Path("dst.TMP"), ReliefFileName, status, kind, depth, approach, record);
        EXPECT_EQ(status, wantStatus);
        Records out = test::ReadRecordFile(Path("dst.TMP"));
        if (!out.empty()) out.erase(out.begin());  // the record the target held before
        return out;
    }
};

// Depths of the tilt sampling at 10,000 random points of a random relief against
// scipy.ndimage.map_coordinates (order 1) on the same raster.
TEST_F(TiltProjectionTest, SampledDepthsEqualLinearMapCoordinatesOfScipy) {
    constexpr int rows = 60, columns = 80;
    TReliefHeader h{};
    // The cells are deliberately not square and the origin is not zero, so swapped axes, a swapped
    // cell size or a forgotten origin would show up as wrong depths. The raw range of 40000 steps
    // at 0.001 mm gives depths from 0 to 40 mm.
    BuildReliefHeader(h, rows, columns, -20000, 20000, 0.7f, 0.45f, 0.001f, -12.5f, 3.25f, 0.0f, "R");
    // A fixed seed repeats the same raster and points from run to run, so a failing point can be
    // looked at again.
    std::mt19937 random(1215);
    std::uniform_int_distribution<int> raws(-20000, 20000);
    std::vector<int16_t> cells(rows * columns);
    for (int16_t& cell : cells) cell = static_cast<int16_t>(raws(random));
    test::WriteReliefFile(Path(kReliefWorkFile), h, cells);
    TTiltSampler sampler;
    ASSERT_TRUE(sampler.Load(ReliefFileName, false, 0.1f, 0.1f));
    // The factor just below 1 keeps the points inside the outermost cell positions. In X the last
    // column lies at 79 * 0.7 = 55.3 mm from the origin and the points stop at about 55.2994, so
    // neither side has to extrapolate.
    std::uniform_real_distribution<float> ux(0.0f, (columns - 1) * 0.7f * 0.99999f);
    std::uniform_real_distribution<float> uy(0.0f, (rows - 1) * 0.45f * 0.99999f);
    std::vector<double> points;  // x, y, depth
    for (int i = 0; i < 10000; ++i) {
        const float x = -12.5f + ux(random), y = 3.25f + uy(random);
        double depth = 0.0, a = 0.0, b = 0.0;
        // The smoothing kind is used on purpose: its depth has to be the plain linear
        // interpolation all the same. The two angles are not compared here.
        ASSERT_TRUE(sampler.Sample(kTiltSampleSmooth5, x, y, depth, a, b)) << x << ", " << y;
        points.insert(points.end(), {static_cast<double>(x), static_cast<double>(y), depth});
    }
    std::vector<uint8_t> bytes(points.size() * sizeof(double));
    std::memcpy(bytes.data(), points.data(), bytes.size());
    test::WriteFileBytes(Path("points.f8"), bytes);
    // The script skips the first 64 16-bit words, the relief's header, and interpolates the raster
    // itself. Rows run from high Y to low Y, hence 59 minus the row distance: Y = 3.25 falls on
    // row 59, the last in the file. The float32 casts repeat the rounding of the header's
    // single-precision fields, which would otherwise add a difference of its own. The allowed
    // error of 0.0001 mm is a tenth of one raw step.
    const std::string script =
        "import numpy\n"
        "from scipy.ndimage import map_coordinates\n"
        "raw = numpy.fromfile('" + Path(kReliefWorkFile) + "', '<i2')[64:].reshape(60, 80).astype(numpy.float64)\n"
        "p = numpy.fromfile('" + Path("points.f8") + "', '<f8').reshape(-1, 3)\n"
        "c = (p[:, 0] - numpy.float32(-12.5)) / numpy.float64(numpy.float32(0.7))\n"
        "r = 59 - (p[:, 1] - numpy.float32(3.25)) / numpy.float64(numpy.float32(0.45))\n"
        "h = map_coordinates(raw, [r, c], order=1)\n"
        "want = (20000 - h) * numpy.float64(numpy.float32(0.001))\n"
        "err = numpy.abs(want - p[:, 2]).max()\n"
        "assert len(p) == 10000\n"
        "assert err <= 0.0001, err\n"
        "print('ok')\n";
    // Needs a Python with numpy and scipy. The script prints its ok after both assertions, so the
    // exit code and the text together show that it ran to the end.
    const test::ToolRun run = test::RunTool({test::SystemPython(), "-c", script});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output, "ok\n");
}

// On a plane rising 10 degrees along X every tilted point, sampled as the command does,
// has B = -10 degrees (the tool leans against the rise) and A = 0, at the plane's depth.
TEST_F(TiltProjectionTest, APlaneSlopingTenDegreesAlongXTiltsEveryPointByTenDegrees) {
    WriteSlopedPlane(10.0);
    const TProjectionRecord record = Record(0.25f);
    // The path stays between X 3 and 11 and Y 1 and 3.5, well inside the plane, so the edge of the
    // relief does not disturb the slopes. It runs along X, along Y and diagonally, because the
    // tilt must depend on the surface and not on the direction of travel.
    const Records out = Tilt({Rec(op::ContourStart, 3, 2), Rec(op::Point3D, 3, 2, 0), Rec(op::Point3D, 11, 2, 0),
                              Rec(op::Point3D, 11, 3.5f, 0), Rec(op::Point3D, 4, 1, 0)},
                             record, kTiltSampleSmooth5);
    // The height of the last column after rounding to raw steps, 2.6008 mm. The expected depth is
    // this minus the rise at X: at X = 3 it is 2.6008 - 0.5290 = 2.0718.
    const double top = (std::lround(59 * 0.25 * std::tan(10.0 * kPi / 180.0) / 0.0001)) * 0.0001;
    size_t points = 0;
    // Steps by two because each output record has its angle record before it. Pairs that end in a
    // contour start are skipped: their angles are 0, not the tilt of the surface.
    for (size_t i = 0; i + 1 < out.size(); i += 2) {
        ASSERT_EQ(out[i].Op, op::RotaryAngles) << i;
        if (out[i + 1].Op != op::Point3D) continue;
        ++points;
        EXPECT_NEAR(+out[i].Y / kDeg, -10.0, 0.01) << +out[i + 1].X << ", " << +out[i + 1].Y;
        EXPECT_NEAR(+out[i].X / kDeg, 0.0, 0.01) << +out[i + 1].X << ", " << +out[i + 1].Y;
        EXPECT_NEAR(+out[i + 1].Z, top - out[i + 1].X * std::tan(10.0 * kPi / 180.0), 2e-4) << +out[i + 1].X;
    }
    EXPECT_GT(points, 60u);  // the long segments were divided by the 0.25 mm steps
}

// With no slope the angle at a point is the offset, cut to the limits. In the second case A = 20
// is cut to its upper limit 10 and B = -30 to its lower limit -12; in the other two the limits are
// not reached.
TEST_F(TiltProjectionTest, AFlatReliefGivesTheOffsetsWithinTheirLimitsAtEveryPoint) {
    WriteFlatRelief();
    struct Case {
        float offsetA, offsetB, upperA, lowerB;
        float a, b;
    };
    const Case cases[] = {{5, -3, 90, -90, 5, -3}, {20, -30, 10, -12, 10, -12}, {0, 0, 90, -90, 0, 0}};
    for (const Case& c : cases) {
        TProjectionRecord record = Record(0.5f);
        record.Values2792[0] = c.offsetA * kDeg;
        record.Values2792[1] = c.offsetB * kDeg;
        record.WrapAngles[0] = c.upperA * kDeg;
        record.WrapAngles[3] = c.lowerB * kDeg;
        const Records out = Tilt({Rec(op::ContourStart, 0.5f, 0.5f), Rec(op::Point3D, 0.5f, 0.5f, 0),
                                  Rec(op::Point3D, 3.5f, 2.5f, 0)},
                                 record);
        size_t points = 0;
        for (size_t i = 0; i + 1 < out.size(); i += 2) {
            if (out[i + 1].Op != op::Point3D) continue;
            ++points;
            EXPECT_NEAR(+out[i].X, c.a * kDeg, 1e-6) << c.offsetA;
            EXPECT_NEAR(+out[i].Y, c.b * kDeg, 1e-6) << c.offsetB;
        }
        // Without this count a run that wrote no points would pass, since the loop above would
        // have compared nothing.
        EXPECT_GE(points, 2u);
    }
}

// A change up to the band keeps the last angle; a larger one is followed, short by the band. From
// 10 with band 2, 11.5 stays at 10 and 15 becomes 13. A change equal to the band gives the last
// angle by either rule, so there is no jump at the limit, and a band of 0 passes the angle
// through.
TEST_F(TiltProjectionTest, TheDeadBandKeepsSmallChangesAndFollowsLargerOnesByTheBandLess) {
    struct Case {
        float angle, last, band, want;
    };
    const Case cases[] = {{0.8f, 0, 1, 0},      {3, 0, 1, 2},      {-3, 0, 1, -2}, {-0.8f, 0, 1, 0},
                          {11.5f, 10, 2, 10},   {15, 10, 2, 13},   {1, 0, 1, 0},   {7, 7, 0, 7}};
    for (const Case& c : cases)
        EXPECT_NEAR(ApplyTiltDeadBand(c.angle * kDeg, c.last * kDeg, c.band * kDeg) / kDeg, c.want, 1e-4)
            << c.angle << " after " << c.last << " band " << c.band;

    // In a run: B starts from 0; an offset of 0.8 degrees stays within a band of 1, one of
    // 3 degrees moves B by 2. The held-back entries still all come out, in order.
    WriteFlatRelief();
    // Two contours and a point with a depth of its own, so that entries held back at the end of
    // one contour would be missed or misplaced if they were not written before the next.
    const Records source = {Rec(op::ContourStart, 0.5f, 0.5f), Rec(op::Point3D, 0.5f, 0.5f, 0),
                            Rec(op::Point3D, 3.5f, 0.5f, 0.2f), Rec(op::ContourStart, 1, 2), Rec(op::Point3D, 1, 2, 0),
                            Rec(op::Point3D, 2, 1, 0)};
    TProjectionRecord plain = Record(0.5f);
    // The same source without band or offset serves as the reference for the positions. It can,
    // because the approach length is 0 and own depths go down vertically: the angles then do not
    // move the points.
    const Records without = PointsOf(Tilt(source, plain));
    for (const auto& [offset, want] : {std::pair{0.8f, 0.0f}, std::pair{3.0f, 2.0f}}) {
        TProjectionRecord record = Record(0.5f);
        record.Value2836 = 1.0f * kDeg;
        record.Values2792[1] = offset * kDeg;
        const Records out = Tilt(source, record);
        for (size_t i = 0; i + 1 < out.size(); i += 2)
            if (out[i + 1].Op == op::Point3D) {
                EXPECT_NEAR(+out[i].Y / kDeg, want, 1e-4) << offset;
            }
        EXPECT_EQ(PointsOf(out).size(), without.size()) << offset;
        test::ExpectRecordsNear(PointsOf(out), without, 1e-5f);
    }
}

// Entry and exit run along the tool axis by the approach length; with length 0 they lie
// on the path and the repeated points are dropped.
TEST_F(TiltProjectionTest, EntryAndExitRunAlongTheToolAxisAndLengthZeroKeepsThemOnThePath) {
    WriteFlatRelief();
    const float b = 30.0f * kDeg;
    struct Case {
        float approach;
        Records want;
    };
    // Backing off 2 mm along an axis tilted by 30 degrees moves X by 2 * sin 30 = 1 and Z by -2 *
    // cos 30 = -1.732. The entry to (1, 1) therefore starts at X = 2 and the exit from (2, 1) ends
    // at X = 3, both at Z = 0.6 - 1.732 = -1.132, above the surface.
    const float up = 0.6f - 2.0f * std::cos(b);
    const Case cases[] = {
        {0.0f,
         {Angles(0, 0), Rec(op::ContourStart, 1, 1, 0), Angles(0, b), Rec(op::Point3D, 1, 1, 0.6f), Angles(0, b),
          Rec(op::Point3D, 2, 1, 0.6f), Angles(0, 0), Rec(op::ContourStart, 2, 1, 0)}},
        {2.0f,
         {Angles(0, 0), Rec(op::ContourStart, 2, 1, 0), Angles(0, b), Rec(op::Point3D, 2, 1, up), Angles(0, b),
          Rec(op::Point3D, 1, 1, 0.6f), Angles(0, b), Rec(op::Point3D, 2, 1, 0.6f), Angles(0, b),
          Rec(op::Point3D, 3, 1, up), Angles(0, 0), Rec(op::ContourStart, 3, 1, 0)}},
    };
    for (const Case& c : cases) {
        // A step of 10 mm is longer than the 1 mm segment, so the path is not divided and the
        // expected list stays short.
        TProjectionRecord record = Record(10.0f);
        record.Values2792[1] = b;
        const Records out = Tilt({Rec(op::ContourStart, 1, 1), Rec(op::Point3D, 1, 1, 0), Rec(op::Point3D, 2, 1, 0)},
                                 record, kTiltSampleBilinear, 0.0f, c.approach);
        test::ExpectRecordsNear(out, c.want, 1e-5f);
    }
}

// A drawing point's own depth goes down the tool axis (direction 1) or vertically (2).
TEST_F(TiltProjectionTest, APointsOwnDepthFollowsTheToolAxisOrTheVertical) {
    WriteFlatRelief();
    const float b = 30.0f * kDeg;
    // A depth of 1 along the axis at B = 30 degrees splits into 0.5 mm against X and 0.866 mm
    // down. The point at X = 1 moves to 0.5 at Z = 1.466, while the vertical direction keeps X and
    // gives Z = 1.6. The entry and exit points stay on the surface at 0.6 in both cases.
    const float s = std::sin(b), down = 0.6f + std::cos(b);
    struct Case {
        int16_t direction;
        Records want;
    };
    const Case cases[] = {
        {kOwnDepthVertical,
         {Rec(op::ContourStart, 1, 1, 0), Rec(op::Point3D, 1, 1, 0.6f), Rec(op::Point3D, 1, 1, 1.6f),
          Rec(op::Point3D, 2, 1, 1.6f), Rec(op::Point3D, 2, 1, 0.6f), Rec(op::ContourStart, 2, 1, 0)}},
        {kOwnDepthAlongAxis,
         {Rec(op::ContourStart, 1, 1, 0), Rec(op::Point3D, 1, 1, 0.6f), Rec(op::Point3D, 1 - s, 1, down),
          Rec(op::Point3D, 2 - s, 1, down), Rec(op::Point3D, 2, 1, 0.6f), Rec(op::ContourStart, 2, 1, 0)}},
    };
    for (const Case& c : cases) {
        TProjectionRecord record = Record(10.0f);
        record.Values2792[1] = b;
        record.Value2806 = c.direction;
        // The op-10 records take the depth 1 passed in.
        const Records out = Tilt({Rec(op::ContourStart, 1, 1), Rec(op::Point, 2, 1)}, record, kTiltSampleBilinear, 1.0f);
        test::ExpectRecordsNear(PointsOf(out), c.want, 1e-5f);
    }
}

TEST_F(TiltProjectionTest, ASourceHoldingAngleRecordsIsRefusedWithAWarningAndAnEmptyTarget) {
    WriteFlatRelief();
    // The answer has to be queued first, because the warning is shown during the call.
    script::PushBoxAnswer(platform::IDOK);
    const Records out = Tilt({Rec(op::ContourStart, 1, 1), Rec(op::Point3D, 1, 1, 0), Angles(0.1f, 0.2f),
                              Rec(op::Point3D, 2, 1, 0)},
                             Record(1.0f), kTiltSampleBilinear, 0.0f, 0.0f, kTiltAlreadyTilted);
    // Reads the file itself, since Tilt removes the first record from what it returns: a target
    // still holding its seed record would look empty through the returned list as well.
    EXPECT_TRUE(test::ReadRecordFile(Path("dst.TMP")).empty());
    EXPECT_TRUE(out.empty());
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    const std::string text = script::BoxesShown()[0].text;
    // The message table is in the DOS code page and the box text in the ANSI one, so the expected
    // text is converted before the search.
    EXPECT_NE(text.find(DosTextToAnsi(GetMessageText(2955, -39))), std::string::npos) << text;
    EXPECT_NE(text.find(DosTextToAnsi(GetMessageText(2956, -39))), std::string::npos) << text;
}

TEST_F(TiltProjectionTest, SmallContoursIncludingTheLastOneGetTheMiddleOfTheirAngleRanges) {
    // A 3 x 3 mm contour with ranges of 4 degrees, its exit, and a last 2 mm contour
    // without an exit.
    const Records file = {
        Angles(0, 0),           Rec(op::ContourStart, 0, 0),   Angles(0, 1 * kDeg),       Rec(op::Point3D, 0, 0, 1),
        Angles(2 * kDeg, 3 * kDeg), Rec(op::Point3D, 3, 0, 1), Angles(4 * kDeg, 5 * kDeg), Rec(op::Point3D, 3, 3, 1),
        Angles(0, 0),           Rec(op::ContourStart, 3, 3),   Angles(0, 0),              Rec(op::ContourStart, 10, 10),
        Angles(0, 0),           Rec(op::Point3D, 10, 10, 1),   Angles(4 * kDeg, 4 * kDeg), Rec(op::Point3D, 12, 10, 1)};
    struct Case {
        float size, range;
        bool first, last;
    };
    // Both contours have angle ranges of 4 degrees and differ in size, 3 mm and 2 mm. Size 2 takes
    // the second contour alone, which also shows that a contour exactly at the limit counts as
    // small. Range 3 excludes both, whatever their size.
    const Case cases[] = {{5, 5, true, true}, {2, 5, false, true}, {5, 3, false, false}, {0.01f, 0.01f, false, false}};
    for (const Case& c : cases) {
        // The smoothing rewrites its file in place, so each case starts again from the original
        // records.
        test::WriteRecordFile(Path("t.TMP"), file);
        SmoothTiltOfSmallContours(Path("t.TMP"), c.size, c.range);
        Records want = file;
        if (c.first)
            for (size_t i : {2u, 4u, 6u}) want[i] = Angles(2 * kDeg, 3 * kDeg);
        // The middle of the range is taken for each axis: A and B both run from 0 to 4 degrees
        // here, giving 2 and 2. In the first contour B runs from 1 to 5 and gives 3. The zero
        // angles before the contour starts are neither changed nor counted; with them, B of the
        // first contour would run from 0 to 5 and give 2.5.
        if (c.last)
            for (size_t i : {12u, 14u}) want[i] = Angles(2 * kDeg, 2 * kDeg);
        test::ExpectRecordsNear(test::ReadRecordFile(Path("t.TMP")), want, 1e-6f);
    }
}

// Points turn about Y first and about X second, and the same two angles are added to the angle
// records. The order matters: (1, 0, 0) becomes (0, 0, 1) and then (0, -0.247, 0.969). The rapid
// move is dropped with its position; in its place come zero angles and a contour start at the X
// and Y of the next point with Z = 0. The tool record passes unchanged.
TEST_F(TiltProjectionTest, RotatingTiltedPathsTurnsPointsAndAnglesAndRebuildsTheStarts) {
    const float b = 90.0f * kDeg, a = 0.25f;
    const Records in = {Rec(op::ToolFunction, 33, 0, 0), Angles(0, 0),     Rec(op::ContourStart, 1, 0, 0),
                        Angles(0.1f, 0.2f),             Rec(op::Point3D, 1, 0, 0), Angles(0.1f, 0.2f),
                        Rec(op::Point3D, 0, 0, 2),      Rec(op::RapidMove, 5, 5, 5), Rec(op::Point, 0, 1, 0)};
    // (X, Z) turned by 90 degrees: (1, 0) -> (0, 1), (0, 2) -> (-2, 0); (Y, Z) by 0.25.
    float y1 = 0, z1 = 1, y2 = 0, z2 = 0, y3 = 1, z3 = 0;
    auto turn = [&](float& y, float& z) {
        // Both results are computed before either is stored, because each needs the old Y and Z.
        const float yy = y * std::cos(a) - z * std::sin(a), zz = y * std::sin(a) + z * std::cos(a);
        y = yy, z = zz;
    };
    turn(y1, z1), turn(y2, z2), turn(y3, z3);
    const Records want = {Rec(op::ToolFunction, 33, 0, 0), Angles(0, 0),  Rec(op::ContourStart, 0, y1, 0),
                          Angles(0.1f + a, 0.2f + b),       Rec(op::Point3D, 0, y1, z1), Angles(0.1f + a, 0.2f + b),
                          Rec(op::Point3D, -2, y2, z2),     Angles(0, 0), Rec(op::ContourStart, 0, y3, 0),
                          Rec(op::Point, 0, y3, z3)};
    test::ExpectRecordsNear(RotateTiltedPaths(in, b, a), want, 1e-5f);
}

TEST_F(TiltProjectionTest, TheDistortionMenuRewritesTheFileRotatedOnlyWhenConfirmed) {
    const Records file = {Angles(0, 0), Rec(op::ContourStart, 1, 0, 0), Angles(0.1f, 0.2f), Rec(op::Point3D, 1, 0, 0),
                          Angles(0.1f, 0.2f), Rec(op::Point3D, 2, 1, 0.5f)};
    // Static so that the capture-free lambda below can reach it.
    static std::vector<int16_t> choices;
    struct Case {
        std::vector<int16_t> choices;
        float testX;
        bool written;
        float b;  // the rotation written about Y
    };
    // Choice 3 confirms and writes, 0 leaves the file alone, and 1 opens the angle panel before
    // the menu comes back. In the last case choice 1 has no effect, so the 3 after it writes the
    // original 0.1 and not the 10 degrees.
    const Case cases[] = {{{3}, 1, true, 0.1f},
                          {{0}, 1, false, 0},
                          {{1, 3}, 1, true, 10 * kDeg},  // the panel typed 10 degrees
                          {{1, 3}, 0, true, 0.1f}};      // item 1 is off without an X offset
    DistortionMenuTestSeam = [](TChoiceMenu& menu) {
        EXPECT_EQ(menu.Title.str(), GetMessageText(2986, -39));
        menu.Choice = choices.empty() ? 0 : choices.front();
        if (!choices.empty()) choices.erase(choices.begin());
    };
    DistortionAngleTestSeam = [](const std::string&, float& degrees, uint8_t& exitCode,
                                 const std::function<void(float)>& onValue) {
        degrees = 10.0f;
        onValue(degrees);
        exitCode = 2;
    };
    for (const Case& c : cases) {
        test::WriteRecordFile(Path("PLayer0.TMP"), file);
        choices = c.choices;
        TProjectionRecord record = Record(1.0f);
        record.ZLimits[0] = c.testX;
        RunDistortionDialog(Path("PLayer0.TMP"), 0.1f, 0.05f, record);
        // An unused choice would mean that the menu was not shown again after item 1.
        EXPECT_TRUE(choices.empty());
        // The rotation about X was not edited and stays 0.05 in each case that writes.
        const Records want = c.written ? RotateTiltedPaths(file, c.b, 0.05f) : file;
        test::ExpectRecordsNear(test::ReadRecordFile(Path("PLayer0.TMP")), want, 1e-6f);
    }
}

// The test path measures the tilt at the centre of the drawing and at the centre plus
// the test offset; the distortion menu offers the change and rotates PLayer 0 by it. On a
// relief rising as 0.04 x^2 the slope at x is 0.08 x, so B = -atan (0.08 x).
TEST_F(TiltProjectionTest, TheTestPathOffersTheChangeOfTiltBetweenItsEnds) {
    constexpr int rows = 10, columns = 40;
    // The depth step of 0.001 makes the height 0.01 * c * c, and with c = x / 0.5 that is 0.04 x *
    // x. The highest raw value is 10 * 39 * 39 = 15210, the maximum given in the header.
    std::vector<int16_t> cells;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) cells.push_back(static_cast<int16_t>(10 * c * c));
    TReliefHeader h{};
    BuildReliefHeader(h, rows, columns, 0, 15210, 0.5f, 0.5f, 0.001f, 0.0f, 0.0f, 0.0f, "Q");
    test::WriteReliefFile(Path(kReliefWorkFile), h, cells);
    // The drawing spans X 3 to 7 and Y 1 to 3, so its centre is (5, 2), where the test path
    // begins.
    test::WriteRecordFile(Path(kProjectionSourceFile),
                          {Rec(op::ContourStart, 3, 1), Rec(op::Point, 7, 1), Rec(op::Point, 7, 3)});
    const Records layer = {Angles(0, 0), Rec(op::ContourStart, 1, 0, 0), Angles(0.1f, 0.2f),
                           Rec(op::Point3D, 1, 0, 0.5f), Angles(0.1f, 0.2f), Rec(op::Point3D, 2, 1, 0.5f)};
    test::WriteRecordFile(Path("PLayer0.TMP"), layer);
    static std::string shownX;
    static bool secondOn = true;
    DistortionMenuTestSeam = [](TChoiceMenu& menu) {
        shownX = menu.Items[0].str();
        // The first item is on because there is an X offset, so a second state that differs from
        // it means the second item is off.
        secondOn = menu.ItemStates[1] == menu.ItemStates[0];
        menu.Choice = 3;
    };
    TProjectionRecord record = Record(1.0f);
    record.ZLimits[0] = 4.0f;  // from (5, 2) to (9, 2)
    RunTiltTestPath(record);
    // The end angle minus the start angle: -35.75 + 21.80 = -13.95 degrees.
    const float dB = static_cast<float>(-std::atan(0.08 * 9) + std::atan(0.08 * 5));
    // Menu texts are still in the DOS code page here, where byte F8 is the degree sign.
    EXPECT_EQ(shownX, GetMessageText(666, -39) + " " + FormatNumber(0, 3, dB / kDeg) + "\xF8");
    EXPECT_FALSE(secondOn) << "no Y offset: the A item is off";
    test::ExpectRecordsNear(test::ReadRecordFile(Path("PLayer0.TMP")), RotateTiltedPaths(layer, dB, 0.0f), 1e-4f);

    // Without a test offset nothing is asked and nothing changes.
    test::WriteRecordFile(Path("PLayer0.TMP"), layer);
    // Cleared so that an empty text afterwards proves that the menu was not opened.
    shownX.clear();
    record.ZLimits[0] = 0.0f;
    RunTiltTestPath(record);
    EXPECT_TRUE(shownX.empty());
    test::ExpectRecordsNear(test::ReadRecordFile(Path("PLayer0.TMP")), layer, 0.0f);
}

TEST_F(TiltProjectionTest, TheSettingsFormStoresDegreesAsRadiansAndACancelChangesNothing) {
    static uint8_t exitCode = 0;
    TiltFormTestSeam = [](const std::string& caption, TParamForm& form, int16_t count, const std::string&, int16_t,
                          int16_t) {
        EXPECT_EQ(caption, GetMessageText(2957, -39));
        EXPECT_EQ(count, 13);
        // In form order: upper and lower limit of A, the same for B, the offsets of A and B, the
        // approach length, the direction of the own depth, the dead band, the X and Y test
        // offsets, and the two values for small contours. Limits, offsets and dead band are
        // converted to radians; the others are kept as typed.
        const float typed[13] = {45, -45, 30, -30, 2, -3, 1.5f, 2, 1, 10, -20, 5, 4};
        for (int i = 0; i < 13; ++i) form[static_cast<size_t>(i)].Value = typed[i];
        // The form hands its exit code back in the Decimals of its last field. Code 3 cancels and
        // code 8 accepts.
        form[kParamFormFields - 1].Decimals = exitCode;
    };
    TProjectionRecord record = Record(1.0f);
    const TProjectionRecord before = record;
    exitCode = 3;
    EXPECT_FALSE(EditTiltSettings(record));
    EXPECT_EQ(std::memcmp(&record, &before, sizeof record), 0);

    exitCode = 8;
    EXPECT_TRUE(EditTiltSettings(record));
    TProjectionRecord stored{};
    ReadParamSection(kProjectionSection, &stored, sizeof stored);
    // Accepting must change both the caller's record and the stored section, so the same checks
    // run on each.
    for (const TProjectionRecord* r : {&record, &stored}) {
        const float angles[4] = {r->WrapAngles[0], r->WrapAngles[1], r->WrapAngles[2], r->WrapAngles[3]};
        const float want[4] = {45, -45, 30, -30};
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(angles[i], want[i] * kDeg, 1e-6);
        EXPECT_NEAR(+r->Values2792[0], 2 * kDeg, 1e-6);
        EXPECT_NEAR(+r->Values2792[1], -3 * kDeg, 1e-6);
        EXPECT_FLOAT_EQ(+r->Values2792[2], 1.5f);  // the approach length as typed
        EXPECT_EQ(+r->Value2806, kOwnDepthVertical);
        EXPECT_NEAR(+r->Value2836, 1 * kDeg, 1e-6);
        EXPECT_FLOAT_EQ(+r->ZLimits[0], 10);
        EXPECT_FLOAT_EQ(+r->ZLimits[1], -20);
        EXPECT_FLOAT_EQ(+r->ZLimits[2], 5);
        EXPECT_FLOAT_EQ(+r->ZLimits[3], 4);  // the small-contour range stays in degrees
    }
}

// The whole command in mode 'H': the drawing of the current layer tilted into PLayer 0
// after the tool header, every point at the relief's depth plus the tool's cut depth.
TEST_F(TiltProjectionTest, TheCommandTiltsTheDrawingIntoPLayer0AtTheToolsDepth) {
    WriteFlatRelief();
    CurrentLayer = 3;
    TToolRecord tool{};
    DefaultToolRecord(tool, 0);
    tool.FrK = tool.FrS = 1.5f;
    tool.VXY = 2.0f;
    tool.WSt = 4;
    tool.FEt = 0.5f;
    // The tool is stored for layer 3, the current layer, so the depth of 0.5 is reached only if
    // the command takes the tool from there.
    StoreToolRecord(tool, 3);
    // The drawing as the workspace prepares it from the current layer.
    test::WriteRecordFile(Path(kProjectionSourceFile),
                          {Rec(op::ContourStart, 0.5f, 0.5f), Rec(op::Point, 2.5f, 0.5f), Rec(op::Point, 2.5f, 2.5f)});
    TProjectionRecord record = Record(1.0f);  // the relief's cells: no question about the steps
    record.Values2792[0] = 4 * kDeg;
    script::PressKey(platform::VK_F1);  // the tool values as they are
    TiltPathsOnRelief(record);
    const Records out = test::ReadRecordFile(Path("PLayer0.TMP"));
    ASSERT_GT(out.size(), 12u);
    EXPECT_TRUE(HasToolHeader(Path("PLayer0.TMP")));
    size_t points = 0;
    // The first 12 records are the tool header. Starting behind them also keeps the look back at
    // the record before within the file.
    for (size_t i = 12; i < out.size(); ++i) {
        if (out[i].Op != op::Point3D) continue;
        ASSERT_EQ(out[i - 1].Op, op::RotaryAngles);
        EXPECT_NEAR(+out[i - 1].X, 4 * kDeg, 1e-6);
        // Separates the points at cutting depth, 0.6 + 0.5 = 1.1, from the entry and exit points,
        // which lie on the surface at 0.6.
        if (out[i].Z > 0.7f) {
            ++points;
            EXPECT_NEAR(+out[i].Z, 0.6f + 0.5f, 1e-5) << +out[i].X << ", " << +out[i].Y;
        }
    }
    EXPECT_GE(points, 3u);
}

TEST_F(TiltProjectionTest, WithoutAReliefTheCommandShowsError42AndWritesNothing) {
    DeleteFileIfExists(Path(kReliefWorkFile));
    test::WriteRecordFile(Path("PLayer0.TMP"), {Rec(op::ContourStart, 1, 1), Rec(op::Point3D, 2, 1, 0.1f)});
    TProjectionRecord record = Record(1.0f);
    script::PushBoxAnswer(platform::IDOK);
    TiltPathsOnRelief(record);
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_NE(script::BoxesShown()[0].text.find(DosTextToAnsi(GetMessageText(42, -39))), std::string::npos);
    // The layer keeps its two records, so the relief has to be checked before the target is
    // emptied.
    EXPECT_EQ(test::ReadRecordFile(Path("PLayer0.TMP")).size(), 2u);
}

}  // namespace
}  // namespace zevo
