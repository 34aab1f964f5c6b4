/*
 * Follows relief profiles from file or generator to the table resampled from them. Points read
 * from a file are spread over about ten thousand evenly spaced heights, while generated curves are
 * checked as records, in memory or in the files they are written to. Further tests cover the work
 * files of mirrored profiles, converted first and validated afterwards, and the sampling of path
 * records into chunks. Inputs are written into the test's program folder before the profile code
 * opens them. Failures show in the shared ReliefStatus or in message boxes, whose answers must be
 * queued before the call.
 */
#include "reliefmodel/ProfileTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;

TVectorRecord R(uint8_t op, float x, float y, float z = 0.0f) { return TVectorRecord{op, x, y, z}; }
TVectorRecord2D R2(uint8_t op, float x, float y) { return TVectorRecord2D{op, x, y}; }
TProfilePoint P(float d, float h) { return TProfilePoint{op::Point, d, h}; }

class ProfileTablesTest : public test::ProgramFolderTest {
protected:
    std::unique_ptr<TProfileTable> Table(const std::vector<TProfilePoint>& points, float lf = 1.0f, float hf = 1.0f) {
        auto t = std::make_unique<TProfileTable>();
        ResampleProfile(points.data(), static_cast<int32_t>(points.size()), *t, lf, hf);
        return t;
    }
    // Takes the bare file name, while the tests write through Path(name), so the reader has to
    // find the program folder by itself. An empty result does not tell why; ReliefStatus has to be
    // checked for that.
    std::vector<TProfilePoint> Read(const std::string& name) {
        std::vector<TProfilePoint> points;
        ReadProfileFile(name, points);
        return points;
    }
};

// ---- Resampling ------------------------------------------------------------------------------------

TEST_F(ProfileTablesTest, ATwoPointProfileResamplesToALinearTable) {
    const auto t = Table({P(0, 0), P(10, 5)});
    EXPECT_EQ(t->Length, 10.0f);
    // Entry 9999 stands at the end of the profile, so the length is divided into 9999 steps: entry
    // 5000 lies at 10 * 5000 / 9999 = 5.0005 and has the height 2.50025.
    EXPECT_FLOAT_EQ(t->Step, 10.0f / 9999.0f);
    EXPECT_EQ(t->EndHeight, 5.0f);
    // Entry 0 is left out because it repeats entry 1: it holds 5 / 9999 = 0.0005 instead of 0,
    // which is beyond the tolerance.
    for (int j : {1, 2, 17, 5000, 9998, 9999}) EXPECT_NEAR(t->Heights[j], 5.0 * j / 9999.0, 1e-5) << j;
    EXPECT_EQ(t->Heights[0], t->Heights[1]);

    // The factors scale the distances and the heights; EndHeight is raised before its factor.
    const auto scaled = Table({P(0, 0), P(10, 5)}, 2.0f, 3.0f);
    EXPECT_EQ(scaled->Length, 20.0f);
    EXPECT_FLOAT_EQ(scaled->Step, 20.0f / 9999.0f);
    EXPECT_EQ(scaled->EndHeight, 15.0f);
    EXPECT_NEAR(scaled->Heights[5000], 15.0 * 5000 / 9999.0, 1e-4);
    // The end height of -1 becomes 0.001 and is then doubled. Only EndHeight is raised: the table
    // itself goes below zero, with entry 9998 at about -1.9994.
    const auto low = Table({P(0, 2), P(4, -1)}, 1.0f, 2.0f);
    EXPECT_FLOAT_EQ(low->EndHeight, 0.002f);
    EXPECT_NEAR(low->Heights[9998], 2.0 * (2 - 3.0 * 9998 / 9999.0), 1e-4);
}

// An EndHeight of 0.005 would mean that the factor had reached the defaults. Step is 1 rather than
// 0, so a division by it stays finite.
TEST_F(ProfileTablesTest, NoPointsGiveAnEmptyTableWithoutTheFactors) {
    const auto t = Table({}, 5.0f, 5.0f);
    EXPECT_EQ(t->Length, 0.0f);
    EXPECT_EQ(t->Step, 1.0f);
    EXPECT_EQ(t->EndHeight, 0.001f);
    for (float h : t->Heights) ASSERT_EQ(h, 0.0f);
}

TEST_F(ProfileTablesTest, DistancesThatFallBackOrRepeatNeverDivideByZero) {
    // The second list leaves out the points that must not count: one that lies behind its
    // predecessor, as 3 after 5, and the earlier of two points at the start distance.
    const struct {
        const char* name;
        std::vector<TProfilePoint> points;
        std::vector<TProfilePoint> same;  // the profile it must equal
    } cases[] = {
        {"falls back", {P(0, 0), P(5, 5), P(3, 9), P(10, 5)}, {P(0, 0), P(5, 5), P(10, 5)}},
        {"starts twice", {P(5, 0), P(5, 3), P(10, 3)}, {P(5, 3), P(10, 3)}},
        {"all at 0", {P(0, 1), P(0, 2)}, {P(0, 2)}},
    };
    for (const auto& c : cases) {
        const auto t = Table(c.points);
        const auto want = Table(c.same);
        for (int j = 0; j < kProfileHeights; ++j) {
            ASSERT_TRUE(std::isfinite(t->Heights[j])) << c.name << " " << j;
            ASSERT_EQ(t->Heights[j], want->Heights[j]) << c.name << " " << j;
        }
        EXPECT_EQ(t->Length, want->Length) << c.name;
    }
    // A vertical step keeps both of its points: flat at the later height right after it.
    const auto step = Table({P(0, 0), P(0, 1), P(1, 1)});
    for (int j : {0, 1, 5000, 9999}) EXPECT_EQ(step->Heights[j], 1.0f) << j;
}

TEST_F(ProfileTablesTest, TableServices) {
    auto t = Table({P(0, 1), P(10, 1.002f)});
    EXPECT_FALSE(ProfileRisesAboveStart(*t));  // rises by 0.002 at most
    EXPECT_FALSE(ProfileRisesAboveStart(*Table({P(0, 5), P(2, 0)})));
    EXPECT_TRUE(ProfileRisesAboveStart(*Table({P(0, 0), P(2, 5)})));
    // The peak at distance 2 lies between entries 4999 and 5000, so the highest entry is about
    // 4.9996 and not 5; the tolerance allows for it.
    EXPECT_NEAR(GetProfileTableMax(*Table({P(0, 0), P(2, 5), P(4, 1)})), 5.0f, 1e-3);
    // Inverting works in place, so it comes after the check that needs the original heights. The
    // ends show the highest value less the height: 1.002 - 1 = 0.002 and 1.002 - 1.002 = 0.
    InvertProfileTable(*t);
    EXPECT_NEAR(t->Heights[0], 0.002f, 1e-6);
    EXPECT_NEAR(t->Heights[9999], 0.0f, 1e-6);
}

// ---- Reading profile files ----------------------------------------------------------------------------

TEST_F(ProfileTablesTest, FilesAreReadByTheirExactUpperCaseExtension) {
    const std::vector<TVectorRecord> records = {R(11, 0, 0), R(137, 7, 7), R(10, 1, 2), R(139, 8, 8), R(10, 3, 4, 9)};
    test::WriteRecordFile(Path("prof.LG1"), records);
    test::WriteRecordFile(Path("lower.lg1"), records);
    const auto points = Read("prof.LG1");
    ASSERT_EQ(points.size(), 3u);  // op 137 and 139 skipped wherever they stand
    EXPECT_EQ(points[2].Op, 10);
    // The unary plus makes a temporary float of the field. EXPECT_EQ takes its arguments by
    // reference, while EXPECT_NEAR takes doubles by value and does without it.
    EXPECT_EQ(+points[2].Distance, 3.0f);
    EXPECT_EQ(+points[2].Height, 4.0f);
    EXPECT_TRUE(Read("lower.lg1").empty());

    // 9-byte files: only the leading ops 135..139 are removed.
    test::WriteRecord2DFile(Path("prof.PLI"),
                            {R2(135, 9, 9), R2(139, 9, 9), R2(11, 0, 0), R2(137, 1, 1), R2(16, 2, 3)});
    // Five records less the leading 135 and 139 leave 11, 137 and 16. Op 16 is kept as it is,
    // unlike in ConvertToMirrorProfile, which writes it as 10.
    const auto plain = Read("prof.PLI");
    ASSERT_EQ(plain.size(), 3u);
    EXPECT_EQ(plain[1].Op, 137);
    EXPECT_EQ(plain[2].Op, 16);
    EXPECT_EQ(+plain[2].Height, 3.0f);

    // At most the first 2000 records; a missing file reads nothing and says so.
    std::vector<TVectorRecord> many;
    for (int i = 0; i < 2500; ++i) many.push_back(R(10, static_cast<float>(i), 0));
    test::WriteRecordFile(Path("many.TMP"), many);
    EXPECT_EQ(Read("many.TMP").size(), 2000u);
    ReliefStatus = 0;
    EXPECT_TRUE(Read("missing.H2R").empty());
    EXPECT_EQ(ReliefStatus, kReliefStatusOpen);
    // A file cut inside its second record reads the whole records before the cut.
    std::vector<uint8_t> cut = test::RecordBytes({R(11, 0, 0), R(10, 5, 5)});
    // A record is one op byte and three floats, 13 bytes, so 20 bytes hold one whole record and 7
    // bytes of the second. The incomplete rest is no error: the status stays 0.
    cut.resize(20);
    test::WriteFileBytes(Path("cut.LG1"), cut);
    ReliefStatus = 0;
    EXPECT_EQ(Read("cut.LG1").size(), 1u);
    EXPECT_EQ(ReliefStatus, 0);
}

// Driven by a text table: a row gives a file, the number of points read, the ReliefStatus and 1 if
// the resampled table is finite throughout. Empty rows and rows starting with # are skipped, so
// another damaged file needs a row and a fixture, not new code.
TEST_F(ProfileTablesTest, DamagedProfileFilesGiveTheirPointsAndStatus) {
    std::istringstream table(test::ReadFileText(test::FixturePath("broken/profiles/expected.txt")));
    std::string line;
    int checked = 0;
    while (std::getline(table, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string file;
        size_t points = 0;
        int status = 0, finite = 0;
        fields >> file >> points >> status >> finite;
        const std::string source = test::FixturePath("broken/profiles/" + file);
        // A row may name a file that has no fixture. Nothing is copied then, and the read meets a
        // missing file.
        if (test::PosixFileExists(source)) test::WriteFileBytes(Path(file), test::ReadFileBytes(source));
        ReliefStatus = 0;
        const auto read = Read(file);
        EXPECT_EQ(read.size(), points) << file;
        EXPECT_EQ(ReliefStatus, status) << file;
        const auto t = Table(read);
        bool allFinite = std::isfinite(t->Length) && std::isfinite(t->Step) && std::isfinite(t->EndHeight);
        for (float h : t->Heights) allFinite = allFinite && std::isfinite(h);
        // The comparison works both ways: a row with 0 demands at least one value that is infinite
        // or not a number, so a change that makes such a table finite fails here too.
        EXPECT_EQ(allFinite, finite == 1) << file;
        ++checked;
    }
    EXPECT_GT(checked, 0);  // the table was found and read
}

// ---- Generated profiles ---------------------------------------------------------------------------

std::vector<TVectorRecord> Generated(int kind, float h, float s) {
    std::vector<TVectorRecord> records;
    GenerateProfile(kind, records, h, s);
    return records;
}

TEST_F(ProfileTablesTest, GeneratorKindsGiveTheirCurves) {
    // Flat: never mirrored, whatever the kind says.
    const auto flat = Generated(0, 2, 7);
    ASSERT_EQ(flat.size(), 2u);
    EXPECT_EQ(flat[0].Op, 11);
    EXPECT_EQ(+flat[1].X, 2.0f);
    EXPECT_EQ(+flat[1].Y, 2.0f);
    // Slope: mirrored to a 45-degree rise to H, then flat for S.
    const auto slope = Generated(1, 2, 3);
    ASSERT_EQ(slope.size(), 3u);
    EXPECT_EQ(+slope[0].Y, 0.0f);
    EXPECT_NEAR(slope[1].X, 2.0f, 1e-5);
    EXPECT_EQ(+slope[1].Y, 2.0f);
    EXPECT_NEAR(slope[2].X, 5.0f, 1e-5);
    // Falling kinds start with a flat run of S at H.
    const auto fall = Generated(129, 2, 3);
    // These are the slope's points seen from the far end: (0,0), (2,2), (5,2) become (0,2), (3,2),
    // (5,0) when X is replaced by 5 - X.
    ASSERT_EQ(fall.size(), 3u);
    EXPECT_EQ(+fall[1].X, 3.0f);
    EXPECT_EQ(+fall[1].Y, 2.0f);
    EXPECT_NEAR(fall[2].X, 5.0f, 1e-5);
    EXPECT_EQ(+fall[2].Y, 0.0f);
    // Kind 6 is kind 3: a quarter circle falling from H (horizontal) to 0 (vertical), then flat.
    const auto arc = Generated(3, 2, 1);
    EXPECT_EQ(Generated(6, 2, 1).size(), arc.size());
    ASSERT_GT(arc.size(), 10u);
    for (size_t i = 0; i < arc.size(); ++i) {
        EXPECT_EQ(+Generated(6, 2, 1)[i].X, +arc[i].X);
        EXPECT_EQ(arc[i].Op, i == 0 ? 11 : 10);
        EXPECT_EQ(+arc[i].Z, 0.0f);
        // The last point ends the flat run at (3,0) and so lies off the circle of radius 2 around
        // the origin.
        if (i > 0 && i + 1 < arc.size()) {
            EXPECT_NEAR(std::hypot(arc[i].X, arc[i].Y), 2.0f, 1e-4);
        }
    }
    EXPECT_NEAR(arc[arc.size() - 2].X, 2.0f, 1e-5);
    EXPECT_NEAR(arc.back().X, 3.0f, 1e-5);
    EXPECT_EQ(+arc.back().Y, 0.0f);
    // Kind 2: mirrored concave arc rising from 0 to H.
    const auto rise = Generated(2, 1, 0);
    EXPECT_EQ(+rise.front().Y, 0.0f);
    EXPECT_NEAR(rise.back().X, 1.0f, 1e-5);
    EXPECT_NEAR(rise.back().Y, 1.0f, 1e-5);
    // Bezier kinds end at (Width, 0) before mirroring: kind 4 rises to H at X = H.
    const auto quad = Generated(4, 3, 0);
    // One start point and kProfileCurveSteps curve points; an S of 0 adds no point for a flat run.
    EXPECT_EQ(quad.size(), 1u + kProfileCurveSteps);
    EXPECT_NEAR(quad.back().X, 3.0f, 1e-5);
    EXPECT_NEAR(quad.back().Y, 3.0f, 1e-5);
    // Kinds 131 and unknown kinds leave the record as it was: a flat shape of height 0.
    EXPECT_EQ(Generated(131, 3, 1).size(), 2u);
}

// A cap of depth d on a sphere of radius R has a rim radius of sqrt(d * (2R - d)). Depth 9 at
// radius 2 would ask for sqrt(-45), which is why the depth has to be limited.
TEST_F(ProfileTablesTest, CircularCapsStayRealForAnyDepth) {
    const struct {
        float radius, depth;
        float startHeight;
        size_t minimumPoints;
    } cases[] = {
        {2, 1, -1, 3},    // a dish rising to 0
        {2, -1, 1, 3},    // a dome falling to 0
        {2, 9, -9, 2},    // deeper than the sphere: limited to 2R
        {0, 1, -1, 1},    // no radius: only the start point
    };
    for (const auto& c : cases) {
        TProfileShape shape{};
        shape.Shape = kShapeCap;
        shape.CapRadius = c.radius;
        shape.CapDepth = c.depth;
        std::vector<TVectorRecord> records;
        BuildProfilePoints(shape, records, 50);
        ASSERT_GE(records.size(), c.minimumPoints) << c.depth;
        // The start height is the negated depth and is not limited along with the curve: depth 9
        // at radius 2 starts at -9, not at -4.
        EXPECT_EQ(+records[0].Y, c.startHeight);
        for (const TVectorRecord& r : records) {
            ASSERT_TRUE(std::isfinite(r.X) && std::isfinite(r.Y)) << c.radius << " " << c.depth;
        }
        if (c.radius > 0 && std::fabs(c.depth) <= c.radius) {
            EXPECT_NEAR(records.back().Y, 0.0f, 1e-4);
        }
    }
    TProfileShape doubled{};
    doubled.Shape = kShapeCap;
    doubled.CapRadius = 2;
    doubled.CapDepth = -1;
    // The factor multiplies the heights: depth -1 starts at 1, and times 3 gives 3. The cases
    // above leave the factor at its initial value and come out unscaled.
    doubled.CapHeightFactor = 3;
    std::vector<TVectorRecord> records;
    BuildProfilePoints(doubled, records, 50);
    EXPECT_EQ(+records[0].Y, 3.0f);
}

// The name is input and output: a known name is replaced by that of the file which now holds its
// curve, while 006 is handed back unchanged.
TEST_F(ProfileTablesTest, StandardNamesAreGeneratedIntoOneFileEach) {
    std::string name;
    EnsureDefaultProfile(name, 255, 50);
    EXPECT_EQ(name, "Standard1.LG1");
    std::string five = "#Rad005.000";
    EnsureDefaultProfile(five, 255, 50);
    EXPECT_EQ(five, "Standard5.LG1");
    const auto rise = test::ReadRecordFile(Path("Standard5.LG1"));
    ASSERT_EQ(rise.size(), 2u);
    EXPECT_EQ(+rise[0].Y, 0.0f);
    EXPECT_NEAR(rise[1].X, 10.0f, 1e-5);
    EXPECT_EQ(+rise[1].Y, 10.0f);
    // The first name's curve is still there: two names, two curves.
    const auto first = test::ReadRecordFile(Path("Standard1.LG1"));
    EXPECT_GT(first.size(), 2u);
    EXPECT_EQ(+first[0].Y, 0.0f);
    EXPECT_NEAR(first.back().Y, 1.0f, 1e-5);

    std::string beads[] = {"#Rad003.000", "#Rad004.000"};
    for (std::string& b : beads) EnsureDefaultProfile(b, 255, 50);
    EXPECT_NE(beads[0], beads[1]);
    // The array holds file names by now, so they can be opened directly. The start heights 1 and
    // 0.2 show that the two names lead to different curves, not just to different files.
    EXPECT_NEAR(test::ReadRecordFile(Path(beads[0]))[0].Y, 1.0f, 1e-6);
    EXPECT_NEAR(test::ReadRecordFile(Path(beads[1]))[0].Y, 0.2f, 1e-6);

    std::string other = "#Rad006.000";
    EnsureDefaultProfile(other, 255, 50);
    EXPECT_EQ(other, "#Rad006.000");
    EXPECT_FALSE(test::PosixFileExists(Path("Standard6.LG1")));
}

// ---- Mirrored-profile work files --------------------------------------------------------------------

TEST_F(ProfileTablesTest, MirroredProfilesMustNotFallBack) {
    test::OpenTestWindow(320, 240);
    // Distances may fall back a little: from 1 to 0.9995 is 0.0005 and passes, from 1 to 0.998 is
    // 0.002 and fails. The third case does not fall back at all; its second op 11 makes it fail.
    const struct {
        const char* name;
        std::vector<TVectorRecord2D> records;
        bool passes;
    } cases[] = {
        {"within 0.001", {R2(11, 0, 0), R2(10, 1, 1), R2(16, 0.9995f, 2)}, true},
        {"falls back", {R2(11, 0, 0), R2(10, 1, 1), R2(10, 0.998f, 2)}, false},
        {"second start", {R2(11, 0, 0), R2(11, 1, 1), R2(10, 2, 2)}, false},
    };
    for (const auto& c : cases) {
        test::WriteRecord2DFile(Path("PROF.PLI"), c.records);
        ConvertToMirrorProfile("PROF.PLI", "SPIEGEL.TMP");
        const auto copied = test::ReadRecordFile(Path("SPIEGEL.TMP"));
        ASSERT_EQ(copied.size(), 3u) << c.name;
        EXPECT_EQ(copied[2].Op, c.records[2].Op == 16 ? 10 : c.records[2].Op);
        const size_t before = script::BoxesShown().size();
        // The box opens inside ValidateMirrorProfile, so its answer has to be waiting by then. A
        // passing case queues none, as it would be left over for a later box.
        if (!c.passes) script::PushBoxAnswer(platform::IDOK);
        EXPECT_EQ(ValidateMirrorProfile("SPIEGEL.TMP"), c.passes) << c.name;
        ASSERT_EQ(script::BoxesShown().size(), before + (c.passes ? 0 : 1)) << c.name;
        if (!c.passes) {
            // The literal is split after \xfc because a hex escape takes in every hex digit that
            // follows, and the c of "ck" is one.
            EXPECT_EQ(script::BoxesShown().back().text, "Profilpunkte laufen zur\xfc" "ck!");
        }
    }
}

TEST_F(ProfileTablesTest, MirrorCopiesDropSkippedOpsByTheirFileKind) {
    test::WriteRecordFile(Path("PROF.LG1"), {R(137, 5, 5), R(11, 0, 0, 3), R(137, 6, 6), R(10, 1, 1, 4)});
    ConvertToMirrorProfile("PROF.LG1", "WORK.TMP");
    const auto copied = test::ReadRecordFile(Path("WORK.TMP"));
    ASSERT_EQ(copied.size(), 3u);  // only the leading op 137 goes; Z stays
    EXPECT_EQ(+copied[0].Z, 3.0f);
    EXPECT_EQ(copied[1].Op, 137);
    // 9-byte files lose op 137 wherever it stands; op 16 becomes 10, Z is 0.
    test::WriteRecord2DFile(Path("PROF.PLI"), {R2(137, 5, 5), R2(11, 0, 3), R2(137, 6, 6), R2(16, 1, 4)});
    ConvertToMirrorProfile("PROF.PLI", "WORK.TMP");
    const auto widened = test::ReadRecordFile(Path("WORK.TMP"));
    ASSERT_EQ(widened.size(), 2u);
    EXPECT_EQ(test::OpsOf(widened), (std::vector<uint8_t>{11, 10}));
    EXPECT_EQ(+widened[1].Y, 4.0f);
    EXPECT_EQ(+widened[1].Z, 0.0f);

    // A work file that is no ".TMP": the warning and an empty file.
    test::WriteRecordFile(Path("WORK.LG1"), {R(11, 0, 0)});
    script::PushBoxAnswer(platform::IDOK);
    ConvertToMirrorProfile("PROF.LG1", "WORK.LG1");
    ASSERT_FALSE(script::BoxesShown().empty());
    EXPECT_NE(script::BoxesShown().back().text.find("Spiegelverlauf"), std::string::npos);
    EXPECT_TRUE(test::ReadRecordFile(Path("WORK.LG1")).empty());
}

TEST_F(ProfileTablesTest, AProfileChosenInTheProjectFolderBecomesTheWorkFile) {
    test::OpenTestWindow(320, 240);
    std::filesystem::create_directory(Path("PROJECT"));
    test::WriteRecord2DFile(Path("PROJECT/KANTE.PLI"), {R2(11, 0, 0), R2(16, 1, 1), R2(10, 2, 1)});
    script::FileDialogCancel();
    // A value left from an earlier choice: cancelling has to clear it, not just leave it alone.
    std::string chosen = "old";
    StoreProjectProfile("SPVERL.TMP", chosen, 255);
    EXPECT_TRUE(chosen.empty());
    EXPECT_FALSE(test::PosixFileExists(Path("SPVERL.TMP")));

    script::FileDialogAccept(WorkFolder + "PROJECT\\KANTE.PLI");
    StoreProjectProfile("SPVERL.TMP", chosen, 255);
    EXPECT_NE(chosen.find("KANTE.PLI"), std::string::npos);
    const auto work = test::ReadRecordFile(Path("SPVERL.TMP"));
    ASSERT_EQ(work.size(), 3u);
    // Op 16 has become 10 and the records have the three-float layout: the chosen file is
    // converted, not copied byte by byte.
    EXPECT_EQ(work[1].Op, 10);
    EXPECT_EQ(+work[2].X, 2.0f);
}

// ---- Path sampling ------------------------------------------------------------------------------------

TEST_F(ProfileTablesTest, SegmentsAreSampledWithTheirEndAndWithoutTheirStart) {
    // A Z of -10000 marks the pen-up move. A segment's start is not sampled, as the segment before
    // it has already given that point as its end. The op 27 record and the op 10 at the same place
    // add nothing either.
    const TVectorRecord records[] = {R(11, 0, 0), R(10, 1, 0), R(10, 1, 0), R(10, 5, 5, -10000), R(12, 5, 5.25f, 3),
                                     R(27, 9, 9), R(10, 9, 9)};
    TPathPointChunks list;
    SamplePathPoints(records, 7, list, 0.3f, 0.001f);
    EXPECT_EQ(ReliefStatus, 0);
    // 4 points on the first segment, none for the repeat and the pen-up move, 1 for the op 12.
    ASSERT_EQ(list.Total, 5);
    EXPECT_EQ(list.ChunkNumber, 0);
    // The length over the step, cut to a whole number, plus one fits these counts: 1 / 0.3 gives 3
    // + 1 = 4 points, 0.25 apart, and 0.25 / 0.3 gives 0 + 1 = 1.
    const float xs[] = {0.25f, 0.5f, 0.75f, 1.0f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(PathPointAt(list, i).X, xs[i]);
        EXPECT_EQ(+PathPointAt(list, i).Value, 0.01f);
    }
    EXPECT_EQ(+PathPointAt(list, 4).Y, 5.25f);
    // The first argument is the number of the last chunk, not a count: 0 frees the one chunk used
    // here.
    FreePathPointChunks(list.ChunkNumber, list);
    EXPECT_EQ(list.Chunks[0], nullptr);

    // The chunks run over into the next one; past chunk 1000 sampling stops with status 4.
    TPathPointChunks full;
    const TVectorRecord line[] = {R(11, 0, 0), R(10, 10000, 0)};
    SamplePathPoints(line, 2, full, 1.0f, 1.0f);
    EXPECT_EQ(full.ChunkNumber, 1);
    // 10000 / 1 + 1 gives 10001 parts, each slightly shorter than the step, so index 10000 is the
    // end of the line.
    EXPECT_EQ(full.Total, 10001);
    EXPECT_EQ(+PathPointAt(full, 10000).X, 10000.0f);
    // Puts the list at the end of its last chunk without filling the chunks between. Sampling
    // carries on from these two fields, so the next point finds no room and Total stays as it was.
    full.ChunkNumber = kPathLastChunk;
    full.CountInChunk = kPathChunkPoints;
    SamplePathPoints(line, 2, full, 1.0f, 1.0f);
    EXPECT_EQ(ReliefStatus, kReliefStatusTooManyPoints);
    EXPECT_EQ(full.ChunkNumber, kPathLastChunk);
    EXPECT_EQ(full.Total, 10001);
    // ChunkNumber was set by hand above and no longer tells what was filled; sampling used chunks
    // 0 and 1.
    FreePathPointChunks(1, full);
}

}  // namespace
}  // namespace zevo
