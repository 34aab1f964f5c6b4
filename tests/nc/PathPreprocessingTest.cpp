// Preparations of the path before NC output: the turned path of dialect 46, the centring
// records of dialect 55 and the arc fitting through the toolpath hooks. None of them
// changes the caller's path file.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/GeneralSettings.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/WorkFiles.h"
#include "nc/NcTestSupport.h"
#include "nc/PathPreprocessing.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

using test::Rec;

// Compares the two lists through their bytes, not field by field, so the op code and all three
// values must agree exactly and a difference in a float's last bit fails the test.
bool SameRecords(const std::vector<TVectorRecord>& a, const std::vector<TVectorRecord>& b) {
    return test::RecordBytes(a) == test::RecordBytes(b);
}

// Gives each test a program folder and the factory NC block in block_; a test may alter its copy
// before making a state from it.
class PathPreprocessingTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        block_ = test::FactoryNcParamBlock();
    }
    TNcParamBlock block_{};
};

// ---- Dialect 46 -------------------------------------------------------------------------------

TEST_F(PathPreprocessingTest, Dialect46TurnsThePointsAndCopiesTheRest) {
    // The turn is a quarter counter-clockwise about the origin: (x, y) becomes (-y, x) and Z
    // stays, so (30, 20) goes to (-20, 30). Extents, tool, colour and arc centre records are
    // expected back unturned, which path[0] to path[2], path[7] and path[8] stand for below.
    const std::vector<TVectorRecord> path = {
        Rec(op::ExtentsMin, -5, -5, 0), Rec(op::ExtentsMax, 30, 40, 3), Rec(op::ToolFeed, 1.5f, 2, 5),
        Rec(op::ContourStart, 10, 20), Rec(op::Point, 30, 20), Rec(op::Point3D, 10, 20, 1.5f),
        Rec(op::RapidMove, -1, 2, 3),   Rec(op::ColourRecord, 0, 0, 255.0f), Rec(op::CentreArc, 4, 5, 1)};
    test::WriteRecordFile(Path("PATH.TMP"), path);
    ASSERT_TRUE(TurnPathForDialect46("PATH.TMP", "VekAR3.TMP"));
    const std::vector<TVectorRecord> turned = test::ReadRecordFile(Path("VekAR3.TMP"));
    const std::vector<TVectorRecord> expected = {
        path[0], path[1], path[2], Rec(op::ContourStart, -20, 10), Rec(op::Point, -20, 30),
        Rec(op::Point3D, -20, 10, 1.5f), Rec(op::RapidMove, -2, -1, 3), path[7], path[8]};
    EXPECT_TRUE(SameRecords(turned, expected));
    EXPECT_TRUE(SameRecords(test::ReadRecordFile(Path("PATH.TMP")), path));
}

TEST_F(PathPreprocessingTest, Dialect46CopiesAPathOfManyBlocks) {
    std::vector<TVectorRecord> path;
    // 12001 records fill two blocks of 5000 and part of a third. The point (i, -i) turns into (i,
    // i), so the last record must read (12000, 12000); a lost or repeated block would also show in
    // the size.
    for (int i = 0; i < 12001; ++i) path.push_back(Rec(op::Point, float(i), float(-i)));
    test::WriteRecordFile(Path("PATH.TMP"), path);
    ASSERT_TRUE(TurnPathForDialect46("PATH.TMP", "VekAR3.TMP"));
    const std::vector<TVectorRecord> turned = test::ReadRecordFile(Path("VekAR3.TMP"));
    ASSERT_EQ(turned.size(), path.size());
    EXPECT_EQ(float(turned[12000].X), 12000.0f);
    EXPECT_EQ(float(turned[12000].Y), 12000.0f);
    // One name as both source and target must be refused.
    EXPECT_FALSE(TurnPathForDialect46("PATH.TMP", "PATH.TMP"));
}

// ---- Dialect 55 ---------------------------------------------------------------------------------

// The group rules written plainly over the whole file, to compare the streamed writer with.
std::vector<TVectorRecord> CentredByRule(const std::vector<TVectorRecord>& in, float factor) {
    std::vector<TVectorRecord> out;
    // Index of the record that opened the current group, or -1 while no group is open.
    long g = -1;
    // Writes the group from first to last, both included, inside its frame. A group that is only
    // its opening record is dropped whole, so a lone contour start or rapid move leaves nothing in
    // the output.
    const auto write = [&](long first, long last) {
        if (first >= last) return;
        // The bounds start inside out, so the first record sets all four; this holds for
        // coordinates within 100000 either way.
        float minX = 1e5f, minY = 1e5f, maxX = -1e5f, maxY = -1e5f;
        for (long k = first; k <= last; ++k) {
            minX = std::min(minX, float(in[k].X));
            maxX = std::max(maxX, float(in[k].X));
            minY = std::min(minY, float(in[k].Y));
            maxY = std::max(maxY, float(in[k].Y));
        }
        // Worked out in float, as the result is later compared byte for byte with the streamed
        // file. The centre is that of the bounding box, not the mean of the points.
        const float cx = (minX + maxX) / 2.0f, cy = (minY + maxY) / 2.0f;
        out.push_back(Rec(op::RotaryTurn, cy * factor, cy));
        out.push_back(Rec(op::CentringStart, cx, cy));
        for (long k = first; k <= last; ++k) out.push_back(in[k]);
        out.push_back(Rec(op::CentringEnd, 0, 0));
    };
    for (long i = 0; i < long(in.size()); ++i) {
        const uint8_t o = in[i].Op;
        if (o == op::Point || o == op::Point3D) {
            // Inside a group the point is held back, because the centre that goes in front of it
            // is known only at the group's end; write copies it then.
            if (g < 0) out.push_back(in[i]);
        } else if (o == op::ContourStart || o == op::RapidMove) {
            // Record i opens the next group, so the one before it ends at i - 1.
            if (g >= 0) write(g, i - 1);
            g = i;
        } else {
            // The open group must go out before this record does, or the record would overtake the
            // contour it follows.
            if (g >= 0) write(g, i - 1);
            g = -1;
            out.push_back(in[i]);
        }
    }
    // A group that runs to the end of the path has no later record to close it.
    if (g >= 0) write(g, long(in.size()) - 1);
    return out;
}

TEST_F(PathPreprocessingTest, Dialect55FramesEachContourWithItsCentre) {
    // X spans 0 to 10 and Y 4 to 8, so the centre is (5, 6), and the turn record carries 6 * 2.5 =
    // 15 with the 6 beside it. The tool record before the contour stays outside the frame.
    const std::vector<TVectorRecord> path = {
        Rec(op::ToolSpeed, 12000, 0, 1), Rec(op::ContourStart, 0, 4), Rec(op::Point, 10, 4), Rec(op::Point, 10, 8),
        Rec(op::Point, 0, 8)};
    test::WriteRecordFile(Path("PATH.TMP"), path);
    ASSERT_TRUE(AddRotaryCentringRecords("PATH.TMP", "VekAR4.TMP", 2.5f));
    const std::vector<TVectorRecord> expected = {path[0],
                                                 Rec(op::RotaryTurn, 15, 6),
                                                 Rec(op::CentringStart, 5, 6),
                                                 path[1],
                                                 path[2],
                                                 path[3],
                                                 path[4],
                                                 Rec(op::CentringEnd, 0, 0)};
    EXPECT_TRUE(SameRecords(test::ReadRecordFile(Path("VekAR4.TMP")), expected));
    EXPECT_TRUE(SameRecords(test::ReadRecordFile(Path("PATH.TMP")), path));
}

TEST_F(PathPreprocessingTest, Dialect55DropsAContourStartOfItsOwnAndKeepsPointsAfterAHeader) {
    // The first contour start is followed directly by another, and the last one ends the path:
    // both vanish. The middle group spans X 0 to 4 and Y 0 to 2, giving centre (2, 1). The tool
    // feed closes it, so the two points after that are copied without a frame.
    const std::vector<TVectorRecord> path = {
        Rec(op::ContourStart, 1, 1),    Rec(op::ContourStart, 0, 0), Rec(op::Point, 4, 2),
        Rec(op::ToolFeed, 0.5f, 1, 3),  Rec(op::Point, 4, 6),        Rec(op::Point, 0, 0),
        Rec(op::ContourStart, 9, 9)};
    test::WriteRecordFile(Path("PATH.TMP"), path);
    ASSERT_TRUE(AddRotaryCentringRecords("PATH.TMP", "VekAR4.TMP", 1.0f));
    const std::vector<TVectorRecord> expected = {Rec(op::RotaryTurn, 1, 1), Rec(op::CentringStart, 2, 1), path[1],
                                                 path[2], Rec(op::CentringEnd, 0, 0), path[3], path[4], path[5]};
    EXPECT_TRUE(SameRecords(test::ReadRecordFile(Path("VekAR4.TMP")), expected));
}

// A long random path, with groups across the blocks of 5000 records, against the rules.
TEST_F(PathPreprocessingTest, Dialect55StreamsAPathOfManyBlocksLikeTheRules) {
    // The fixed seed gives the same path on every run.
    std::mt19937 random(55);
    // Points fill half of the eight places, so groups usually hold several records, while lone
    // starts and points outside any group still occur.
    const uint8_t ops[] = {op::Point, op::Point, op::Point, op::Point3D, op::ContourStart, op::RapidMove,
                           op::ToolFeed, op::PenChange};
    std::vector<TVectorRecord> path;
    for (int i = 0; i < 17000; ++i) {
        const uint8_t o = ops[random() % 8];
        path.push_back(Rec(o, float(random() % 2000) / 10.0f, float(random() % 900) / 10.0f, float(i % 7)));
    }
    // One contour across the first block boundary.
    for (int i = 4990; i < 5020; ++i) path[i].Op = op::Point;
    // The start at 4989 and the 30 points after it keep one group open over index 5000, whatever
    // the random ops were there.
    path[4989].Op = op::ContourStart;
    test::WriteRecordFile(Path("PATH.TMP"), path);
    ASSERT_TRUE(AddRotaryCentringRecords("PATH.TMP", "VekAR4.TMP", 3.0f));
    EXPECT_TRUE(SameRecords(test::ReadRecordFile(Path("VekAR4.TMP")), CentredByRule(path, 3.0f)));
    EXPECT_TRUE(SameRecords(test::ReadRecordFile(Path("PATH.TMP")), path));
}

// ---- Arc fitting -----------------------------------------------------------------------------------

// What the hooks were asked to do.
struct HookCalls {
    // Entry i of a list belongs to the i-th call: the snapper fills snapped and steps, the fitter
    // the other four.
    std::vector<std::string> snapped;
    std::vector<float> steps;
    std::vector<std::string> sources;
    std::vector<std::string> targets;
    std::vector<float> tolerances;
    std::vector<float> angles;
};
// Global because the hook functions are free functions without access to the test object;
// ArcFittingTest::SetUp empties it.
HookCalls calls;

// A name in the program's notation (backslashes) as a path of this system.
std::string PosixOf(std::string name) {
    for (char& c : name)
        if (c == '\\') c = '/';
    return name;
}

// A snapper that rewrites its file (as the real one does) and a fitter that copies.
void SnapByEmptying(const std::string& file, int, float step) {
    // The file ends up with two fixed records whatever it held, so a test can tell the snapped
    // copy from the caller's path.
    calls.snapped.push_back(file);
    calls.steps.push_back(step);
    test::WriteRecordFile(PosixOf(file), {Rec(op::ContourStart, 1, 1), Rec(op::Point, 2, 2)});
}
void FitByCopying(const std::string& source, const std::string& target, int, float, float tolerance,
                  float angle) {
    calls.sources.push_back(source);
    calls.targets.push_back(target);
    calls.tolerances.push_back(tolerance);
    calls.angles.push_back(angle);
    // Copying the source unchanged lets the target show which file the fitter was given.
    test::WriteRecordFile(PosixOf(target), test::ReadRecordFile(PosixOf(source)));
}

class ArcFittingTest : public PathPreprocessingTest {
protected:
    void SetUp() override {
        // Comes first because it loads the parameter store, which SetTolerance then reads and
        // writes.
        PathPreprocessingTest::SetUp();
        calls = HookCalls{};
        SetTolerance(0.01f);
        path_ = test::SquareContour(0, 0, 10);
        test::WriteRecordFile(Path("PATH.TMP"), path_);
    }
    void TearDown() override {
        // The hooks are globals and would otherwise stay filled for the tests that follow.
        SnapAndCleanPathFileHook = nullptr;
        FitArcsToPolylinesHook = nullptr;
        PathPreprocessingTest::TearDown();
    }
    // Reads the whole general section and writes it back, so the other settings keep their values.
    static void SetTolerance(float tolerance) {
        TGeneralSettings settings{};
        ReadParamSection(kGeneralSection, &settings, sizeof settings);
        settings.ArcFitTolerance = tolerance;
        WriteParamSection(kGeneralSection, &settings, sizeof settings);
    }
    static void FillHooks() {
        SnapAndCleanPathFileHook = SnapByEmptying;
        FitArcsToPolylinesHook = FitByCopying;
    }
    std::vector<TVectorRecord> path_;
};

TEST_F(ArcFittingTest, WhileTheHookIsEmptyNoArcsAreFitted) {
    FitArcsToPolylinesHook = nullptr;  // start-up fills it with the toolpath engine's fitting
    auto s = test::MakeNcState(0, block_);
    FitArcsBeforeNcOutput(*s);
    EXPECT_EQ(s->PathFileName, "PATH.TMP");
}

TEST_F(ArcFittingTest, SnappingWorksOnACopyAndTheArcsGoToTheScratchFile) {
    FillHooks();
    // Dialect 25 is expected to snap with the finer step of 0.0001; dialect 0 gets 0.001 in the
    // next test.
    auto s = test::MakeNcState(25, block_);
    FitArcsBeforeNcOutput(*s);
    EXPECT_EQ(s->PathFileName, WorkFolder + kScratchFile);
    // Stops the test here if there was no call, since the lines below index into the lists.
    ASSERT_EQ(calls.snapped.size(), 1u);
    EXPECT_EQ(calls.snapped[0], WorkFolder + kSnappedPathFile);
    EXPECT_EQ(calls.steps[0], 0.0001f);
    EXPECT_EQ(calls.sources[0], WorkFolder + kSnappedPathFile);
    // The fitted path is the snapped copy's.
    EXPECT_EQ(test::ReadRecordFile(Path(kScratchFile)).size(), 2u);
    EXPECT_EQ(calls.tolerances[0], 0.01f);
    // A full turn in radians, so the angle sets no limit short of a whole circle here.
    EXPECT_FLOAT_EQ(calls.angles[0], 6.2831855f);
    // The caller's path is as it was.
    EXPECT_TRUE(SameRecords(test::ReadRecordFile(Path("PATH.TMP")), path_));
}

TEST_F(ArcFittingTest, StepAndAngleOfTheDialects) {
    FillHooks();
    auto s0 = test::MakeNcState(0, block_);
    FitArcsBeforeNcOutput(*s0);
    auto s4 = test::MakeNcState(4, block_);
    FitArcsBeforeNcOutput(*s4);
    // Index 0 is the call for dialect 0 and index 1 the one for dialect 4, in the order the states
    // were run.
    EXPECT_EQ(calls.steps[0], 0.001f);
    EXPECT_EQ(calls.angles[1], kDialect4MaxArcAngle);
}

TEST_F(ArcFittingTest, SkippedWithoutToleranceForTheRotaryAxisAndWhereTheDialectSaysSo) {
    FillHooks();
    SetTolerance(0.0f);
    auto a = test::MakeNcState(0, block_);
    FitArcsBeforeNcOutput(*a);
    // Put back so that the next state can be skipped only for its rotary axis, not for a missing
    // tolerance.
    SetTolerance(0.01f);
    auto b = test::MakeNcState(0, block_);
    b->RotaryActive = 1;
    FitArcsBeforeNcOutput(*b);
    // Must be set before the state for dialect 3 is made, as the state is set up from the block
    // passed in.
    block_.DialectRecords[3].SpecialForm = 1;
    auto c = test::MakeNcState(3, block_);
    FitArcsBeforeNcOutput(*c);
    auto d = test::MakeNcState(100, block_);
    FitArcsBeforeNcOutput(*d);
    auto e = test::MakeNcState(102, block_);
    FitArcsBeforeNcOutput(*e);
    // The fitter was reached for none of the five, and each state still names the caller's path.
    EXPECT_TRUE(calls.sources.empty());
    for (auto* s : {a.get(), b.get(), c.get(), d.get(), e.get()}) EXPECT_EQ(s->PathFileName, "PATH.TMP");
}

}  // namespace
}  // namespace zevo
