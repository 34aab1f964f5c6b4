/*
 * Checks how engraving paths are laid onto a probed surface, first function by function and then
 * as one run from record file to record file. A probe line is measured, resampled into points and
 * probed, its heights become a profile over the distance from a centre, and the paths of its group
 * take their depth from that profile. The runs talk to a simulated controller over the serial
 * peer, so surface, lost answers and key presses are set before the call. Errors come back in the
 * globals CalcErrorCode and MachineError, which tests that provoke them clear again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/MachineSections.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ProjectionSections.h"
#include "core/ScreenLayout.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "machine/MachineDispatcher.h"
#include "platform/Script.h"
#include "probing/ProbeLines.h"
#include "probing/ProbeMachine.h"
#include "support/DrawingTestSupport.h"
#include "support/McgController.h"
#include "support/SerialDriverFixture.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;

constexpr float kStep = 0.01f;  // mm a motor step of the simulated machine

// Z defaults to 0 because most contours here are flat. In tool header records the three values are
// not a position: ToolSpeed, for example, carries the tool number in Z.
TVectorRecord R(uint8_t o, float x, float y, float z = 0) { return TVectorRecord{o, x, y, z}; }

// Needs at least one value, since xs[0] is read unchecked. All points lie on Y 0, so the length is
// simply the sum of the X differences, and a single value gives a lone ContourStart.
std::vector<TVectorRecord> Line(const std::vector<float>& xs) {
    std::vector<TVectorRecord> records{R(op::ContourStart, xs[0], 0)};
    for (size_t i = 1; i < xs.size(); ++i) records.push_back(R(op::Point3D, xs[i], 0));
    return records;
}

// Multiplies instead of adding up, so rounding does not build up along the line. The count is of
// points, not intervals: Spaced(11, 1.04f) has ten intervals and ends at 10.4.
std::vector<float> Spaced(int count, float spacing) {
    std::vector<float> xs;
    for (int i = 0; i < count; ++i) xs.push_back(static_cast<float>(i) * spacing);
    return xs;
}

// Searches the boxes shown so far for a part of their text. It tells only whether the text
// appeared, not how often, so a test that needs the number counts for itself.
bool ShownText(const std::string& text) {
    for (const script::ShownBox& box : script::BoxesShown())
        if (box.text.find(text) != std::string::npos) return true;
    return false;
}

class ProbeLineTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadParamStore();
    }
};

// ---- Resampling ----------------------------------------------------------------------------------------

TEST_F(ProbeLineTest, AProbeLineIsResampledIntoEqualIntervals) {
    struct Case {
        const char* name;
        std::vector<TVectorRecord> line;
        std::vector<float> xs;
    };
    // The step is 1 mm and the length over the step is rounded to whole intervals, at least one:
    // 10.4 gives 10 of 1.04 mm, 0.3 still gives 1. With two segments the first yields 0 to 4; the
    // 1 mm left over joins the 5 mm of the second, which is then cut into 6 parts of 5/6 mm. The
    // corner at 5 itself is not a point.
    const Case cases[] = {
        {"10 mm", Line({0, 10}), Spaced(11, 1)},
        {"8 mm", Line({0, 8}), Spaced(9, 1)},
        {"10.4 mm: ten intervals", Line({0, 10.4f}), Spaced(11, 1.04f)},
        {"10.6 mm: eleven intervals", Line({0, 10.6f}), Spaced(12, 10.6f / 11)},
        {"0.6 mm: one interval", Line({0, 0.6f}), {0, 0.6f}},
        {"0.3 mm: shorter than half a step, one interval", Line({0, 0.3f}), {0, 0.3f}},
        {"two segments carry the remainder", Line({0, 5, 10}),
         {0, 1, 2, 3, 4, 5 + 5.0f / 6, 5 + 10.0f / 6, 7.5f, 5 + 20.0f / 6, 5 + 25.0f / 6, 10}},
        {"a single point", {R(op::ContourStart, 2, 0)}, {2}},
        {"a line without length", {R(op::ContourStart, 2, 0), R(op::Point3D, 2, 0)}, {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh list for each case, so that no count or point of the case before can satisfy the
        // checks.
        auto list = std::make_unique<TProbePointList>();
        const auto n = static_cast<int32_t>(c.line.size());
        const float length = MeasureProbeLine(c.line, 0, n);
        // Cleared after measuring and directly before resampling, so the check below sees only an
        // error of ResampleProbeLine.
        CalcErrorCode = 0;
        ASSERT_TRUE(ResampleProbeLine(c.line, 0, n, length, 1, *list));
        EXPECT_EQ(CalcErrorCode, 0);
        ASSERT_EQ(list->Count, static_cast<int16_t>(c.xs.size()));
        for (size_t i = 0; i < c.xs.size(); ++i) {
            EXPECT_NEAR(list->X[i], c.xs[i], 2e-4) << i;
            EXPECT_FLOAT_EQ(list->Y[i], 0) << i;
        }
    }
}

// A part of the record buffer: only the records of that line count.
TEST_F(ProbeLineTest, OnlyTheRecordsOfTheLineAreWalked) {
    // The first line takes records 0 and 1, the second 2 to 4. The range is given as first record
    // and one past the last, here 2 and 5.
    std::vector<TVectorRecord> buffer = Line({0, 50});
    const std::vector<TVectorRecord> second = {R(op::ContourStart, 0, 1), R(op::Point3D, 0, 4), R(op::Point3D, 4, 4)};
    buffer.insert(buffer.end(), second.begin(), second.end());
    auto list = std::make_unique<TProbePointList>();
    // 3 mm up and 4 mm across make 7, hence 7 intervals and 8 points. The 50 mm of the first line
    // must not show up.
    const float length = MeasureProbeLine(buffer, 2, 5);
    EXPECT_FLOAT_EQ(length, 7);
    ASSERT_TRUE(ResampleProbeLine(buffer, 2, 5, length, 1, *list));
    ASSERT_EQ(list->Count, 8);
    EXPECT_FLOAT_EQ(list->Y[0], 1);
    EXPECT_NEAR(list->X[7], 4, 1e-5);
    EXPECT_NEAR(list->Y[7], 4, 1e-5);
    // Start equal to end is a valid, empty range and no failure. The list still holds 8 points
    // from the call before, so a count of 0 shows that resampling starts the list anew.
    EXPECT_TRUE(ResampleProbeLine(buffer, 5, 5, 0, 1, *list));
    EXPECT_EQ(list->Count, 0) << "an empty line";
}

TEST_F(ProbeLineTest, ALineNeedingMoreThanTenThousandPointsStopsWithError1) {
    // 20000 mm at a step of 1 mm would take 20001 points. The list is filled to its capacity and
    // stays so, which means a caller has to heed the false result and not the count.
    const std::vector<TVectorRecord> line = Line({0, 20000});
    auto list = std::make_unique<TProbePointList>();
    CalcErrorCode = 0;
    EXPECT_FALSE(ResampleProbeLine(line, 0, 2, 20000, 1, *list));
    EXPECT_EQ(CalcErrorCode, 1);
    EXPECT_EQ(list->Count, kProbePointCapacity);
    CalcErrorCode = 0;
}

TEST_F(ProbeLineTest, ALineOfTwoContoursIsMeasuredWholeWithAnError) {
    const std::vector<TVectorRecord> line = {R(op::ContourStart, 0, 0), R(op::Point3D, 3, 0),
                                             R(op::ContourStart, 3, 4), R(op::Point, 6, 4),
                                             R(op::ContourStart, 0, 0), R(op::Point3D, 0, 1)};
    script::PushBoxAnswer(test::kIdOk);
    // The way to a ContourStart is a jump and adds nothing: neither the 4 mm from (3, 0) to (3, 4)
    // nor the way back to (0, 0) counts. Point and Point3D records both add their distance.
    EXPECT_FLOAT_EQ(MeasureProbeLine(line, 0, 6), 3 + 3 + 1);
    EXPECT_TRUE(ShownText("Fehler in Polylinie!"));
    // The line has two surplus contour starts, so a message for each of them would give 2 here.
    int shown = 0;
    for (const script::ShownBox& box : script::BoxesShown()) shown += box.text.find("Polylinie") != std::string::npos;
    EXPECT_EQ(shown, 1) << "told once per line";
}

// ---- Grouping -------------------------------------------------------------------------------------------

TEST_F(ProbeLineTest, APathTakesTheFirstLineOfItsGroupElseTheLastLineForEveryGroup) {
    struct Case {
        int16_t pathGroup;
        std::vector<int16_t> lineGroups;
        int32_t line;
    };
    const Case cases[] = {
        {1, {999, 1, 1, 999}, 1},
        {2, {999, 1, 999}, 2},
        {2, {1, 3}, -1},
        {0, {}, -1},
        {0, {0}, 0},
    };
    for (const Case& c : cases) {
        auto table = std::make_unique<TProbeJobTable>();
        table->EngravingCount = 1;
        table->Jobs[0].Group = c.pathGroup;
        table->ProbeLineCount = static_cast<int32_t>(c.lineGroups.size());
        for (size_t j = 0; j < c.lineGroups.size(); ++j) table->Jobs[j].ProbeGroup = c.lineGroups[j];
        EXPECT_EQ(ProbeLineForPath(*table, 0), c.line) << c.pathGroup;
    }
}

// ---- The profile -----------------------------------------------------------------------------------------

TEST_F(ProbeLineTest, TheProfileHoldsTheHeightsBelowTheTopOverTheDistance) {
    auto list = std::make_unique<TProbePointList>();
    // AppendProbePoint adds behind Count, so the count has to be 0 first. The heights are filled
    // in afterwards by index, as the probe would do.
    list->Count = 0;
    AppendProbePoint(*list, 3, 4);
    AppendProbePoint(*list, 6, 8);
    list->Z[0] = -0.5f;
    list->Z[1] = 0.25f;
    float top = 1;
    const std::vector<TProbeProfilePoint> profile = BuildRadialProfile(*list, 0, 0, top);
    // Z grows downwards, so the smallest Z is the highest point. Top becomes the smaller of that
    // and 0, whatever was passed in, and each height is top minus Z: -0.5 - 0.25 = -0.75.
    EXPECT_FLOAT_EQ(top, -0.5f);
    ASSERT_EQ(profile.size(), 2u) << "two points are not smoothed";
    EXPECT_FLOAT_EQ(profile[0].Distance, 5);
    EXPECT_FLOAT_EQ(profile[0].Height, 0);
    EXPECT_FLOAT_EQ(profile[1].Distance, 10);
    EXPECT_FLOAT_EQ(profile[1].Height, -0.75f);
    // Now both points lie below 0. Top still holds -0.5 from the first call, so the 0 shows that
    // it is worked out afresh.
    list->Z[0] = 0.1f;
    BuildRadialProfile(*list, 0, 0, top);
    EXPECT_FLOAT_EQ(top, 0) << "no point above the reference";
}

// A straight profile stays straight through the smoothing; between its points and before
// its first the depth is interpolated, beyond its last and outside the limits it is 0.
TEST_F(ProbeLineTest, TheProfileGivesTheDepthAtADistanceFromTheCentre) {
    auto list = std::make_unique<TProbePointList>();
    list->Count = 0;
    // Nine points along X at distances 0 to 8 from the centre, with depths from 0.5 to 0.9 in
    // steps of 0.05.
    for (int i = 0; i <= 8; ++i) {
        AppendProbePoint(*list, 10 + static_cast<float>(i), 20);
        list->Z[i] = 0.5f + 0.05f * static_cast<float>(i);
    }
    float top = 0;
    const std::vector<TProbeProfilePoint> profile = BuildRadialProfile(*list, 10, 20, top);
    EXPECT_GT(profile.size(), 9u) << "smoothed";
    TProfileGeometry g;
    g.Limits = TWorldRect{0, 0, 0, 0, 50, 50};
    g.CentreX = 10;
    g.CentreY = 20;
    struct Case {
        float x, y, depth;
    };
    // Only the distance counts, not the direction: (13, 24) is 5 mm from the centre and gives 0.5
    // + 5 * 0.05 = 0.75, although the points were taken along X alone.
    const Case cases[] = {
        {10, 20, 0.5f},       {13, 24, 0.75f},  {10, 27.5f, 0.875f}, {17.9f, 20, 0.895f},
        {18.5f, 20, 0},       // beyond the last point
        {10, 20.0001f, 0.5f}, {-1, 20, 0},      // outside the limits
        {10, 51, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ProfileSurfaceOffset(profile, g, c.x, c.y), c.depth, 1e-3) << c.x << " " << c.y;
}

TEST_F(ProbeLineTest, TheLimitsAreThePlateWidenedByHalfTheMeanProjectionStep) {
    auto projection = std::make_unique<TProjectionRecord>();
    // The record is read, changed in its two steps and written back whole, so its other fields
    // keep their stored values.
    ReadParamSection(kProjectionSection, projection.get(), sizeof(TProjectionRecord));
    projection->StepX = 1;
    projection->StepY = 3;
    WriteParamSection(kProjectionSection, projection.get(), sizeof(TProjectionRecord));
    PlateRect = TWorldRect{0, 5, 6, 0, 105, 86};
    TProbeSettings s{};
    s.CentreX = 7;
    s.CentreY = 8;
    const TProfileGeometry g = ComputeProjectionLimits(s);
    // The mean of 1 and 3 is 2, and half of it moves each edge outwards by 1: 5 and 6 become 4 and
    // 5, 105 and 86 become 106 and 87.
    EXPECT_FLOAT_EQ(g.MeanStep, 2);
    EXPECT_FLOAT_EQ(g.Limits.X1, 4);
    EXPECT_FLOAT_EQ(g.Limits.Y1, 5);
    EXPECT_FLOAT_EQ(g.Limits.X2, 106);
    EXPECT_FLOAT_EQ(g.Limits.Y2, 87);
    EXPECT_FLOAT_EQ(g.CentreX, 7);
    EXPECT_FLOAT_EQ(g.CentreY, 8);
}

// ---- The step on the simulated probe -----------------------------------------------------------------------

class ProbeLineStepTest : public test::SerialDriverTest {
protected:
    void SetUp() override {
        SerialDriverTest::SetUp();
        // Passed by reference, so the peer works on this very member: surfaces and lost answers
        // set later in a test take effect, and its counters can be read after the run.
        peer_.AnswerWith(std::ref(mcg_));
        m = test::McgProbeOnPeer();
        TProbeSettings s{};
        ReadParamSection(kProbeSettingsSection, &s, sizeof s);
        s.ProbeStepX = s.ProbeStepY = 1;
        s.MinTravel = 0.5f;
        s.MaxTravel = 5;
        s.CentreX = 0;
        s.CentreY = 0;
        WriteParamSection(kProbeSettingsSection, &s, sizeof s);
        auto projection = std::make_unique<TProjectionRecord>();
        ReadParamSection(kProjectionSection, projection.get(), sizeof(TProjectionRecord));
        projection->StepX = projection->StepY = 1;
        WriteParamSection(kProjectionSection, projection.get(), sizeof(TProjectionRecord));
        // Wide enough that the paths and probe lines of these tests lie inside the limits, where
        // the profile applies; outside them the depth would be 0.
        PlateRect = TWorldRect{0, -20, -20, 0, 100, 100};
    }
    // The probe touches depth(x, y) mm below machine Z 0.
    void Surface(std::function<double(double x, double y)> depth) {
        // The controller counts in motor steps, so positions are turned into mm and the depth back
        // into steps: (300, 0) is 3 mm, Radial gives 0.65 mm, the answer is 65. The function is
        // captured by value because the controller calls it long after Surface has returned.
        mcg_.surface = [depth](int32_t x, int32_t y) {
            return static_cast<int32_t>(std::lround(depth(x * double{kStep}, y * double{kStep}) / kStep));
        };
    }
    // A path behind its tool header of tool number `tool`.
    static std::vector<TVectorRecord> PathOfTool(float tool, const std::vector<TVectorRecord>& path) {
        // The header is four records long with the tool number in Z of the last one. The tests
        // rely on this when they look at index 3, and on index 1 for the ToolFunction record.
        std::vector<TVectorRecord> records = {R(op::ExtentsMin, 0, 0), R(op::ToolFunction, 5, 0),
                                              R(op::ToolFeed, 0, -0.2f), R(op::ToolSpeed, 0, 0, tool)};
        records.insert(records.end(), path.begin(), path.end());
        records.push_back(R(op::PathEnd, 0, 0));
        return records;
    }
    // The name handed back, and the file under it.
    static std::string Output() { return WorkFilePath(kPathBuildFile); }
    std::string OutputPath() const { return Path(kPathBuildFile); }

    test::McgController mcg_;
    TMachineRecord m{};
};

// Symmetric around the centre (0, 0) set in SetUp, so a line probed along X describes the surface
// in every direction. At whole millimetres the depth is a whole number of motor steps, and the
// probed heights carry no rounding.
double Radial(double x, double y) { return 0.5 + 0.05 * std::hypot(x, y); }

// Tool number 205 is an engraving path of group 2 with tool 5; 9002 the probe line of
// group 2, which is probed (9 points on 8 mm), while the line of group 1 is not. The path
// is written into "VekAR10.TMP" following the radial profile around the centre.
TEST_F(ProbeLineStepTest, AnEngravingPathIsProbedAlongTheProbeLineOfItsGroup) {
    Surface(Radial);
    std::vector<TVectorRecord> file = PathOfTool(9001, Line({0, 3}));
    const std::vector<TVectorRecord> engraving =
        PathOfTool(205, {R(op::ContourStart, 1, 1, -0.2f), R(op::Point3D, 1, 1, -0.2f), R(op::Point3D, 5, 3, -0.2f)});
    const std::vector<TVectorRecord> line2 = PathOfTool(9002, Line({0, 8}));
    file.insert(file.end(), engraving.begin(), engraving.end());
    file.insert(file.end(), line2.begin(), line2.end());
    test::WriteRecordFile(Path("PROJ.TMP"), file);
    std::string name = Path("PROJ.TMP");
    float top = 1;
    script::PushBoxAnswer(test::kIdOk);  // the probe is in
    ProbeSurfaceAlongPolylines(name, 255, m, top);
    EXPECT_EQ(MachineError, 0);
    EXPECT_EQ(CalcErrorCode, 0);
    EXPECT_EQ(name, Output());
    EXPECT_FLOAT_EQ(top, 0);
    EXPECT_TRUE(ShownText("Bitte Taster einsetzen"));

    ASSERT_EQ(mcg_.measures, 9);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(mcg_.measuredAt[i], (std::pair<int32_t, int32_t>{i * 100, 0})) << i;
    EXPECT_FLOAT_EQ(m.LastX, 8);

    // The backup holds the file with the real tool numbers of the engraving paths.
    const std::vector<TVectorRecord> backup = test::ReadRecordFile(Path("PROJ.BAK"));
    ASSERT_EQ(backup.size(), file.size());
    // The index leads to record 3 of the engraving path, where 205 has become tool 5. The number
    // of a probe line, 9001, stays as it was.
    EXPECT_FLOAT_EQ(backup[file.size() - line2.size() - engraving.size() + 3].Z, 5);
    EXPECT_FLOAT_EQ(backup[3].Z, 9001);

    const std::vector<TVectorRecord> out = test::ReadRecordFile(OutputPath());
    ASSERT_GE(out.size(), 8u);
    EXPECT_EQ(out[0].Op, op::ExtentsMin);
    EXPECT_EQ(out[1].Op, op::ToolFunction);
    // X was 5 in the input. A path that follows a profile gets 32, one copied by the grid method
    // 33.
    EXPECT_FLOAT_EQ(out[1].X, 32);
    EXPECT_FLOAT_EQ(out[3].Z, 5);
    EXPECT_EQ(out[4].Op, op::ContourStart);
    EXPECT_EQ(out.back().Op, op::PathEnd);
    int points = 0;
    for (const TVectorRecord& r : out) {
        if (r.Op != op::Point3D) continue;
        ++points;
        // The path's own depth of -0.2 is added to the surface depth, so at (1, 1) Z is 0.571 -
        // 0.2 = 0.371.
        EXPECT_NEAR(r.Z, Radial(r.X, r.Y) - 0.2, 0.002) << r.X << " " << r.Y;
    }
    // The line of length 4.47 is cut into 5 pieces at the mean step 1.
    EXPECT_EQ(points, 1 + 5);
}

// A lost answer stopped by Escape while the probe line is probed: that path is not
// written, and the machine error is handed back after the machine is closed.
TEST_F(ProbeLineStepTest, AMachineErrorLeavesThePathUnwrittenAndIsHandedBack) {
    Surface(Radial);
    mcg_.loseMeasure = 4;
    // Escape is typed only once the fourth measurement has been made, otherwise the run would stop
    // earlier. Its Yes is queued at that moment and so comes behind the OK for the probe box.
    mcg_.afterMeasure = [](int n) {
        if (n != 4) return;
        script::TypeChar(27);
        script::PushBoxAnswer(test::kIdYes);
    };
    std::vector<TVectorRecord> file = PathOfTool(103, Line({1, 5}));
    const std::vector<TVectorRecord> line = PathOfTool(9001, Line({0, 8}));
    file.insert(file.end(), line.begin(), line.end());
    test::WriteRecordFile(Path("PROJ.TMP"), file);
    std::string name = Path("PROJ.TMP");
    float top = 0;
    script::PushBoxAnswer(test::kIdOk);  // the probe is in
    ProbeSurfaceAlongPolylines(name, 255, m, top);
    EXPECT_EQ(mcg_.measures, 4);
    // Only the low byte is compared, so bits above it do not matter here.
    EXPECT_EQ(MachineError & 255, kMachineErrorInterface);
    EXPECT_EQ(name, Output());
    // The name is that of the output file even so, and only the error tells the caller that no
    // path was written.
    EXPECT_TRUE(test::ReadRecordFile(OutputPath()).empty());
    MachineError = 0;
    CalcErrorCode = 0;
}

// Tool numbers below 100: group 0, no probe lines; on another machine nothing moves, and
// every path is copied by the grid method with its op 155 set to 33.
TEST_F(ProbeLineStepTest, PathsWithoutProbeLinesGoOnTheirGrids) {
    TMachineRecord other = m;
    other.MachineType = kMachineMimaki;
    std::vector<TVectorRecord> file = PathOfTool(3, Line({0, 4}));
    const std::vector<TVectorRecord> second = PathOfTool(7, Line({0, 2}));
    file.insert(file.end(), second.begin(), second.end());
    test::WriteRecordFile(Path("PROJ.TMP"), file);
    std::string name = Path("PROJ.TMP");
    float top = 1;
    ProbeSurfaceAlongPolylines(name, 255, other, top);
    EXPECT_EQ(MachineError, 0);
    EXPECT_EQ(CalcErrorCode, 0);
    // No box answer is queued and nothing may be sent: with another machine type the step works on
    // the files alone.
    EXPECT_EQ(Sent(), "");
    EXPECT_EQ(name, Output());
    const std::vector<TVectorRecord> out = test::ReadRecordFile(OutputPath());
    int headers = 0, ends = 0;
    for (const TVectorRecord& r : out) {
        if (r.Op == op::ToolFunction) {
            ++headers;
            EXPECT_FLOAT_EQ(r.X, 33);
        }
        ends += r.Op == op::PathEnd;
        if (r.Op == op::Point3D) {
            // The paths lie at depth 0 and nothing was probed, so any other Z would be an offset
            // that came from nowhere.
            EXPECT_FLOAT_EQ(r.Z, 0) << "a flat surface at the path's depth 0";
        }
    }
    EXPECT_EQ(headers, 2);
    EXPECT_EQ(ends, 2);
}

TEST_F(ProbeLineStepTest, AFileWithoutEngravingPathsIsADataError) {
    test::WriteRecordFile(Path("PROJ.TMP"), PathOfTool(9002, Line({0, 8})));
    std::string name = Path("PROJ.TMP");
    float top = 1;
    script::PushBoxAnswer(test::kIdOk);
    ProbeSurfaceAlongPolylines(name, 255, m, top);
    EXPECT_EQ(CalcErrorCode, 1);
    EXPECT_EQ(MachineError, 1);
    // Here the name handed back is that of the backup and not Output(), so a caller has to look at
    // the error codes before taking it for a finished path file.
    EXPECT_EQ(name, Path("PROJ.BAK"));
    EXPECT_FLOAT_EQ(top, 0);
    EXPECT_TRUE(ShownText("Datenfehler!"));
    EXPECT_EQ(mcg_.measures, 0);
    CalcErrorCode = 0;
    MachineError = 0;
}

// A file that already carries the backup name is read whole before its copy replaces it.
TEST_F(ProbeLineStepTest, AFileNamedLikeItsBackupIsNotLost) {
    TMachineRecord other = m;
    other.MachineType = kMachineMimaki;
    const std::vector<TVectorRecord> file = PathOfTool(204, Line({0, 3}));
    test::WriteRecordFile(Path("PROJ.BAK"), file);
    std::string name = Path("PROJ.BAK");
    float top = 0;
    ProbeSurfaceAlongPolylines(name, 255, other, top);
    EXPECT_EQ(CalcErrorCode, 0);
    const std::vector<TVectorRecord> backup = test::ReadRecordFile(Path("PROJ.BAK"));
    ASSERT_EQ(backup.size(), file.size());
    // 204 has become tool 4, which shows that the file was really rewritten under its own name and
    // not merely left alone.
    EXPECT_FLOAT_EQ(backup[3].Z, 4);
    const std::vector<TVectorRecord> out = test::ReadRecordFile(OutputPath());
    ASSERT_GE(out.size(), file.size());
    EXPECT_FLOAT_EQ(out[1].X, 33);
    EXPECT_FLOAT_EQ(out[3].Z, 4);
    EXPECT_EQ(out.back().Op, op::PathEnd);
    EXPECT_FALSE(test::PosixFileExists(Path("PROJ.BAK~")));
}

// The name handed back is cut to the caller's length.
TEST_F(ProbeLineStepTest, TheNameIsCutToTheCallersLength) {
    test::WriteRecordFile(Path("PROJ.TMP"), PathOfTool(3, Line({0, 1})));
    TMachineRecord other = m;
    other.MachineType = kMachineMimaki;
    std::string name = Path("PROJ.TMP");
    float top = 0;
    // The other tests pass 255, enough for the whole path. With 5 only the first five characters
    // remain, and the name no longer leads to the output file.
    ProbeSurfaceAlongPolylines(name, 5, other, top);
    EXPECT_EQ(name, Output().substr(0, 5));
}

}  // namespace
}  // namespace zevo
