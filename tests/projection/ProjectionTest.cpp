// The projection record, the plane kind's arithmetic, the lift pass, the tool header and
// the flat projector with its project command.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ProjectionSections.h"
#include "core/ScreenPixels.h"
#include "core/ToolRecord.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "drawing/PointMarkers.h"
#include "platform/Script.h"
#include "platform/TextsDrawn.h"
#include "platform/Window.h"
#include "projection/PlaneProjection.h"
#include "projection/ProjectionCommands.h"
#include "projection/ProjectionSupport.h"
#include "support/CommandCodes.h"
#include "support/ProjectionScreen.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "support/ViewScreen.h"
#include "ui/Palettes.h"

namespace zevo {
namespace {

namespace script = platform::script;
using Records = std::vector<TVectorRecord>;

// Z stays 0 unless it is given, so flat records read as (op, x, y). A test that passes a Z, such
// as Rec(op::Point, 5, 1, 9), does so to see whether the projection uses it.
TVectorRecord Rec(uint8_t o, float x, float y, float z = 0.0f) { return TVectorRecord{o, x, y, z}; }

// The projecting tests write a source file, take a record from HorizontalPlaneRecord, run the
// projection and read the result file back. Keys and box answers are queued on the script before
// the call that consumes them, because the call runs to its end before the test goes on.
class ProjectionTest : public test::ProjectionScreenTest {
protected:
    // Tool 0 usable for a projection: a ball, a feed and a number; no name.
    static void StoreUsableTool(float depth) {
        TToolRecord tool{};
        // The defaults come first and the fields below are then set one by one; in the other order
        // the defaults could overwrite them.
        DefaultToolRecord(tool, 0);
        tool.FrK = 1.5f;
        tool.FrS = 1.5f;
        tool.VXY = 2.0f;
        tool.WSt = 4;
        // The caller picks the depth kept in the tool table. The tool header test stores 3.0 here
        // and passes 0.2 to the header, so a depth taken from the wrong place shows.
        tool.FEt = depth;
        StoreToolRecord(tool, 0);
    }

    // A record in mode 'H' with a horizontal plane at z.
    static TProjectionRecord HorizontalPlaneRecord(float z) {
        TProjectionRecord r{};
        // Starting from the stored section gives the fields not set here the values of the
        // parameter store instead of zeros.
        ReadParamSection(kProjectionSection, &r, sizeof r);
        r.SourceMode = kSourcesDrawing;
        // Lift moves would add records of their own, and the exact record counts expected below
        // would no longer hold.
        r.LiftEnabled = 0;
        InitPlaneRecord(r.Plane, PlateRect);
        // Three equal heights make the plane horizontal, so it adds the same z at each point of
        // the plate. They are set after InitPlaneRecord so that its start values cannot replace
        // them.
        r.Plane.Z1 = r.Plane.Z2 = r.Plane.Z3 = z;
        return r;
    }

    std::string Work(const char* name) const { return Path(name); }
};

TEST_F(ProjectionTest, FactoryRecordHoldsTheViewAndLiftDefaults) {
    DefaultSection5();
    // The section is read as raw bytes because the test pins the stored layout: a field added or
    // resized ahead of one of these offsets moves the value and fails the test.
    uint8_t bytes[sizeof(TProjectionRecord)]{};
    ReadParamSection(kProjectionSection, bytes, sizeof bytes);
    float tilt = 0, lift = 0;
    // Offsets 87 and 2771 are not multiples of four, so the floats are copied out with memcpy;
    // reading them through a float pointer would be a misaligned access.
    std::memcpy(&tilt, bytes + 87, 4);
    std::memcpy(&lift, bytes + 2771, 4);
    EXPECT_FLOAT_EQ(tilt, 30.0f);
    EXPECT_EQ(bytes[120], 1);
    EXPECT_FLOAT_EQ(lift, 0.5f);
}

TEST_F(ProjectionTest, ResetDefaultsSetsStepsLiftAndDrawingSources) {
    ResetProjectionDefaults();
    TProjectionRecord r{};
    // The values are read back from the parameter store, so the test also covers that the reset is
    // written there.
    ReadParamSection(kProjectionSection, &r, sizeof r);
    EXPECT_FLOAT_EQ(r.StepX, 0.05f);
    EXPECT_FLOAT_EQ(r.StepY, 0.05f);
    EXPECT_EQ(r.LiftEnabled, 0);
    EXPECT_EQ(r.SourceMode, 'H');
}

// Direction and tilt of code 8720: the plane's three Z values after the lift to 0.
struct TiltCase {
    const char* name;
    float direction, tilt;
    float z1, z2, z3;
};

// The drop across the plate is its extent in the fall direction times the tangent of the tilt.
// Direction 90 runs along the 200 side: 200 * tan 10 = 35.265 at P1 and P2, 0 at P3. Direction 0
// runs along the 300 side: 300 * tan 5 = 26.247 at P1 alone, while P2 and P3 lie at the far end
// with 0.
TEST_F(ProjectionTest, DirectionAndTiltGiveThePlanesCornerHeights) {
    const TWorldRect plate{0, 0.0f, 0.0f, 0, 300.0f, 200.0f};
    const float t10 = 200.0f * std::tan(10.0f * 3.14159265f / 180.0f);  // 35.265
    const TiltCase cases[] = {
        {"direction 90, tilt 10", 90.0f, 10.0f, t10, t10, 0.0f},
        {"tilt 0", 90.0f, 0.0f, 0.0f, 0.0f, 0.0f},
        {"tilt 0, direction 37", 37.0f, 0.0f, 0.0f, 0.0f, 0.0f},
        {"direction 0, tilt 5: falls along X", 0.0f, 5.0f, 300.0f * std::tan(5.0f * 3.14159265f / 180.0f), 0.0f,
         0.0f},
    };
    for (const TiltCase& c : cases) {
        // A fresh plane for each case keeps the heights of the case before from showing through,
        // which matters for the cases that expect only zeros.
        TPlaneRecord plane{};
        InitPlaneRecord(plane, plate);
        SetPlaneByDirectionAndTilt(plane, plate, c.direction, c.tilt);
        EXPECT_NEAR(plane.Z1, c.z1, 0.001) << c.name;
        EXPECT_NEAR(plane.Z2, c.z2, 0.001) << c.name;
        EXPECT_NEAR(plane.Z3, c.z3, 0.001) << c.name;
    }
    EXPECT_NEAR(t10, 35.265f, 0.001);
}

TEST_F(ProjectionTest, PlaneDepthPassesThroughItsThreePoints) {
    const TWorldRect plate{0, 0.0f, 0.0f, 0, 100.0f, 100.0f};
    TPlaneRecord plane{};
    plane.P1 = {0, 0.0f, 0.0f};
    plane.P2 = {0, 100.0f, 0.0f};
    plane.P3 = {0, 100.0f, 100.0f};
    plane.Z1 = 0.0f;
    plane.Z2 = 2.0f;
    plane.Z3 = 5.0f;
    ComputePlane(plane, plate);
    // The rises and depths below mean nothing for an invalid plane, so the test stops here if the
    // three points gave none.
    ASSERT_EQ(plane.Valid, 1);
    // A rise is the change over the whole plate side, not per unit: from P1 to P2 the depth grows
    // by 2 over the 100 wide plate, and from P2 to P3 by 5 - 2 = 3 over its height.
    EXPECT_NEAR(plane.RiseX, 2.0f, 1e-4);
    EXPECT_NEAR(plane.RiseY, 3.0f, 1e-4);
    EXPECT_NEAR(PlaneDepthAt(plane, plate, 0, 0), 0.0f, 1e-4);
    EXPECT_NEAR(PlaneDepthAt(plane, plate, 100, 0), 2.0f, 1e-4);
    EXPECT_NEAR(PlaneDepthAt(plane, plate, 100, 100), 5.0f, 1e-4);
    // Each rise counts by the share of the side covered: 2 * 50/100 + 3 * 20/100 = 1.0 + 0.6 =
    // 1.6.
    EXPECT_NEAR(PlaneDepthAt(plane, plate, 50, 20), 1.6f, 1e-4);
}

TEST_F(ProjectionTest, HorizontalPlaneInDrawingModeWritesHeaderStartAndRaisedPoints) {
    StoreUsableTool(0.0f);
    test::WriteRecordFile(Work(kScratchFile), {Rec(op::ContourStart, 10, 10), Rec(op::Point, 60, 10),
                                               Rec(op::Point, 60, 60), Rec(op::Point, 10, 60), Rec(op::Point, 10, 10)});
    TProjectionRecord r = HorizontalPlaneRecord(1.5f);
    TToolRecord before{};
    // The table's record is fetched before the projection so that the bytes can be compared
    // afterwards.
    GetToolRecord(before, 0);
    script::PressKey(platform::VK_F1);  // the tool values as they are
    ProjectOntoPlane(r, false);

    const Records out = test::ReadRecordFile(Path("PLayer0.TMP"));
    // 12 header records, the contour start, then 5 points from a source with only 4: the start
    // place is written a second time as a 3D point, and the 4 source points follow.
    ASSERT_EQ(out.size(), 12u + 1u + 5u);
    const uint8_t headerOps[12] = {1, 5, 6, 7, 150, 151, 152, 153, 154, 155, 156, 157};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(out[i].Op, headerOps[i]) << i;
    // Index 9 is the op 155 record. The tool header test finds the same 21 there when it passes
    // kPlaneFunctionCode.
    EXPECT_FLOAT_EQ(out[9].X, 21.0f);
    EXPECT_EQ(out[12].Op, op::ContourStart);
    // The contour start keeps depth 0; only the 3D points that follow carry the plane's 1.5.
    EXPECT_FLOAT_EQ(out[12].Z, 0.0f);
    EXPECT_FLOAT_EQ(out[12].X, 10.0f);
    for (size_t i = 13; i < out.size(); ++i) {
        EXPECT_EQ(out[i].Op, op::Point3D) << i;
        EXPECT_FLOAT_EQ(out[i].Z, 1.5f) << i;
    }
    EXPECT_FLOAT_EQ(out[13].X, 10.0f);  // the start again at the depth
    EXPECT_FLOAT_EQ(out[14].X, 60.0f);
    // The projection writes the greatest depth back into the caller's record: source depth 0 plus
    // plane 1.5.
    EXPECT_FLOAT_EQ(r.ZMax, 1.5f);

    // The header took the projection's values from a copy: the tool table is unchanged.
    TToolRecord after{};
    GetToolRecord(after, 0);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    EXPECT_TRUE(after.Name.str().empty());
}

// The plane's Z values are depths (a horizontal plane at Z1 1.5 cuts 1.5 deeper, above):
// the side-menu rows that show and edit them say so in both languages.
TEST_F(ProjectionTest, ThePlanesZRowsNameTheirValuesDepths) {
    constexpr size_t kBlockBytes = 1092, kLineBytes = 42, kCaptionBytes = 18;
    const struct {
        const char* file;
        const char* word;
    } languages[] = {{"ZEVOEN.TXT", "depth"}, {"ZEVODE.TXT", "Tiefe"}};
    const struct {
        size_t block, line;
        const char* name;
    } rows[] = {{33, 3, "Z1"}, {33, 7, "Z2"}, {33, 11, "Z3"}, {32, 7, "Z1"}, {32, 8, "Z2"}, {32, 9, "Z3"}};
    // Block 33 is the one the plane kind waits in and block 32 the one of the multi-plane kind, so
    // both menus are held to the same wording.
    for (const auto& l : languages) {
        const std::vector<uint8_t> bytes = test::ReadFileBytes(Path(l.file));
        for (const auto& r : rows) {
            const size_t at = r.block * kBlockBytes + r.line * kLineBytes;
            // Without this stop a file that is too short would have the string built from
            // iterators past its end.
            ASSERT_LE(at + kCaptionBytes, bytes.size()) << l.file;
            const std::string caption(bytes.begin() + static_cast<long>(at),
                                      bytes.begin() + static_cast<long>(at + kCaptionBytes));
            // rfind with start position 0 can match only at the beginning, so the row must open
            // with the point's name; the word for depth may stand anywhere in the caption.
            EXPECT_EQ(caption.rfind(r.name, 0), 0u) << l.file << " block " << r.block << ": " << caption;
            EXPECT_NE(caption.find(l.word), std::string::npos) << l.file << " block " << r.block << ": " << caption;
        }
    }
}

TEST_F(ProjectionTest, CollinearPointsShowMessage302AndWriteNothing) {
    StoreUsableTool(0.0f);
    test::WriteRecordFile(Work(kScratchFile), {Rec(op::ContourStart, 10, 10), Rec(op::Point, 60, 10)});
    TProjectionRecord r = HorizontalPlaneRecord(1.0f);
    // The three points lie on one diagonal: 50 * 100 - 50 * 100 = 0, so they span no area and no
    // plane goes through them. They replace the corners that InitPlaneRecord set.
    r.Plane.P1 = {0, 0.0f, 0.0f};
    r.Plane.P2 = {0, 50.0f, 50.0f};
    r.Plane.P3 = {0, 100.0f, 100.0f};
    // The box takes its answer from the queue. No F1 is queued as in the test above, since the
    // projection ends at the message, before the tool values are asked for.
    script::PushBoxAnswer(platform::IDOK);
    ProjectOntoPlane(r, false);
    EXPECT_EQ(r.Plane.Valid, 0);
    // back() on an empty list is undefined, so the test must stop here if no box came up.
    ASSERT_FALSE(script::BoxesShown().empty());
    EXPECT_NE(script::BoxesShown().back().text.find(GetMessageText(302, -39)), std::string::npos);
    EXPECT_FALSE(test::PosixFileExists(Path("PLayer0.TMP")));
}

TEST_F(ProjectionTest, NoSourcesGiveMessage42) {
    TProjectionRecord r = HorizontalPlaneRecord(1.0f);
    // In drawing mode this scratch file is the source, so it has to be gone for the projection to
    // find nothing.
    DeleteFileIfExists(WorkFilePath(kScratchFile));
    script::PushBoxAnswer(platform::IDOK);
    ProjectOntoPlane(r, false);
    ASSERT_FALSE(script::BoxesShown().empty());
    EXPECT_NE(script::BoxesShown().back().text.find(GetMessageText(42, -39)), std::string::npos);
    EXPECT_FALSE(test::PosixFileExists(Path("PLayer0.TMP")));
}

TEST_F(ProjectionTest, WorkLayersProjectEachLayerWithItsOwnDepth) {
    TProjectionRecord r = HorizontalPlaneRecord(2.0f);
    r.SourceMode = kSourcesWorkLayers;
    // All sixteen layers are cleared so that layer 3 is the only source and the other results can
    // be expected empty.
    for (int i = 0; i < 16; ++i) DeleteFileIfExists(WLayerFileName(i));
    // Layer 3: op-10 records before any op 156 take depth 1.0, after it its Y.
    test::WriteRecordFile(Path("WLayer3.TMP"),
                          {Rec(op::ToolFunction, 0, 0), Rec(op::ContourStart, 1, 1), Rec(op::Point, 5, 1, 9),
                           Rec(op::ToolFeed, 2, 0.25f, 3), Rec(op::ContourStart, 7, 7), Rec(op::Point, 9, 7)});
    ProjectOntoPlane(r, false);
    const Records out = test::ReadRecordFile(Path("PLayer3.TMP"));
    // Six records become eight: each of the two contour starts gains a 3D point at its own place,
    // the tool records pass through, and no tool header is put in front.
    ASSERT_EQ(out.size(), 8u);
    EXPECT_EQ(out[0].Op, op::ToolFunction);
    // The source had X 0 in this record; the projection puts its own function code there.
    EXPECT_FLOAT_EQ(out[0].X, 21.0f);
    EXPECT_EQ(out[1].Op, op::ContourStart);
    // The source point's own Z of 9 plays no part: an op::Point takes the layer depth, here the
    // 1.0 that holds until a feed record comes.
    EXPECT_FLOAT_EQ(out[2].Z, 3.0f);  // 2 + 1
    EXPECT_FLOAT_EQ(out[3].Z, 3.0f);
    EXPECT_EQ(out[4].Op, op::ToolFeed);
    EXPECT_EQ(out[5].Op, op::ContourStart);
    // The feed record's Y of 0.25 is the depth from here on: 2 + 0.25 = 2.25.
    EXPECT_FLOAT_EQ(out[6].Z, 2.25f);
    EXPECT_FLOAT_EQ(out[7].Z, 2.25f);
    EXPECT_FLOAT_EQ(out[7].X, 9.0f);
    // A result file is made for each layer, also for the fifteen without a source, and those stay
    // empty.
    for (int i = 0; i < 16; ++i) EXPECT_TRUE(test::PosixFileExists(Path("PLayer" + std::to_string(i) + ".TMP")));
    EXPECT_EQ(test::ReadRecordFile(Path("PLayer0.TMP")).size(), 0u);
}

// Project again: the PLayer files are projected from their copies; the missing ones are
// created empty; without any PLayer file message 42.
TEST_F(ProjectionTest, ProjectAgainWorksOnThePLayerFiles) {
    TProjectionRecord r = HorizontalPlaneRecord(2.0f);
    r.SourceMode = kSourcesWorkLayers;
    // 7 is a value this projection could not reach, 3.5 being its deepest point, so it shows below
    // whether ZMax was touched.
    r.ZMax = 7.0f;
    for (int i = 0; i < 16; ++i) DeleteFileIfExists(PLayerFileName(i));
    script::PushBoxAnswer(platform::IDOK);
    ProjectOntoPlane(r, true);
    // Just one box: with no files to work on, the message comes without the yes/no question before
    // it.
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_NE(script::BoxesShown()[0].text.find(GetMessageText(42, -39)), std::string::npos);

    test::WriteRecordFile(Path("PLayer3.TMP"), {Rec(op::ContourStart, 1, 1), Rec(op::Point3D, 5, 1, 1.5f)});
    script::PushBoxAnswer(platform::IDYES);  // project again: yes
    ProjectOntoPlane(r, true);
    const Records out = test::ReadRecordFile(Path("PLayer3.TMP"));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].Op, op::ContourStart);
    // A 3D point keeps its own depth and the plane is added to it: 1.5 + 2 = 3.5. This differs
    // from an op::Point, whose Z is ignored.
    EXPECT_FLOAT_EQ(out[1].Z, 3.5f);
    EXPECT_FLOAT_EQ(r.ZMax, 7.0f);  // kept over a projection again
    EXPECT_TRUE(test::PosixFileExists(Path("PLayer5.TMP")));
    EXPECT_EQ(test::ReadRecordFile(Path("PLayer5.TMP")).size(), 0u);

    script::PushBoxAnswer(platform::IDNO);  // project again: no changes nothing
    ProjectOntoPlane(r, true);
    EXPECT_EQ(test::ReadRecordFile(Path("PLayer3.TMP")).size(), 2u);
    // Had the refused run gone ahead, the plane would have been added once more and the depth
    // would be 5.5.
    EXPECT_FLOAT_EQ(test::ReadRecordFile(Path("PLayer3.TMP"))[1].Z, 3.5f);
}

TEST_F(ProjectionTest, CancelledSettingsFormRestoresTheRecord) {
    TProjectionRecord r = HorizontalPlaneRecord(0.0f);
    // The step and the source differ from the values a reset gives, so a form that fell back to
    // the defaults on cancel would not pass as one that restored the record.
    r.StepX = 0.25f;
    r.SourceMode = kSourcesWorkLayers;
    const TProjectionRecord before = r;
    // The typed 5 makes a change for the Escape (27) to undo; with Escape alone the record would
    // come back equal in any case.
    script::TypeText("5");
    script::TypeChar(27);
    EditProjectionSettings(r);
    EXPECT_EQ(std::memcmp(&before, &r, sizeof r), 0);
}

// The source row shows its choice in the chosen language.
TEST_F(ProjectionTest, TheSettingsFormNamesTheSourceInTheChosenLanguage) {
    // The choices are eight characters wide with blanks in front, so the search text for the
    // drawing has two leading blanks in German and one in English.
    const struct {
        const char* language;
        char mode;
        const char* text;
    } cases[] = {{"DE", kSourcesWorkLayers, "Autokorr"}, {"DE", kSourcesDrawing, "  Grafik"},
                 {"EN", kSourcesWorkLayers, "Autocorr"}, {"EN", kSourcesDrawing, " Drawing"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.text);
        // The language must be switched before the form opens, as the form draws its texts while
        // it runs.
        test::UseMessagesOf(c.language);
        TProjectionRecord r = HorizontalPlaneRecord(0.0f);
        r.SourceMode = c.mode;
        std::string drawn;
        platform::script::SetTextDrawnWatcher([&](int, int, const std::string& text) { drawn += text; });
        script::TypeChar(27);
        EditProjectionSettings(r);
        // The watcher holds a reference to the local string, so it has to be taken off before the
        // string goes out of scope at the end of the round.
        platform::script::SetTextDrawnWatcher({});
        EXPECT_NE(drawn.find(c.text), std::string::npos) << drawn;
    }
    // The language outlives the loop, so it is set back to German for whatever runs next.
    test::UseMessagesOf("DE");
}

TEST_F(ProjectionTest, ContourStartFollowedByPointAtTheSamePlaceGivesTwoEqualPoints) {
    TProjectionRecord r = HorizontalPlaneRecord(0.0f);
    TProjectionRun run;
    test::WriteRecordFile(Path("SRC.TMP"), {Rec(op::ContourStart, 4, 4), Rec(op::Point3D, 4, 4, 1.0f)});
    // The surface is passed as a function of x and y. This one is 0.5 everywhere, so the source
    // depth of 1.0 comes out as 1.5.
    ProjectFileFlat(WorkFilePath("SRC.TMP"), WorkFilePath("DST.TMP"), 0.0f, kPlaneFunctionCode,
                    [](float, float) { return 0.5f; }, r, run);
    const Records out = test::ReadRecordFile(Path("DST.TMP"));
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].Op, op::ContourStart);
    // Comparing all bytes shows that the added start point and the projected source point agree in
    // op and place as well as in depth.
    EXPECT_EQ(std::memcmp(&out[1], &out[2], sizeof(TVectorRecord)), 0);
    EXPECT_FLOAT_EQ(out[1].Z, 1.5f);
}

TEST_F(ProjectionTest, ProjectorReadsLongFilesWholeAndFlagsHeightsAboveTheSurface) {
    TProjectionRecord r = HorizontalPlaneRecord(0.0f);
    // 301 + 300 + 50 records: three blocks, the last short.
    Records source{Rec(op::ContourStart, 0, 0)};
    // With the contour start this makes 651 records. X runs from 0 to 89 and over again, so x = 45
    // comes up seven times, at i = 45, 135 and on to 585.
    for (int i = 1; i <= 650; ++i) source.push_back(Rec(op::Point3D, static_cast<float>(i % 90), 1.0f, 0.5f));
    test::WriteRecordFile(Path("SRC.TMP"), source);
    TProjectionRun run;
    ProjectFileFlat(WorkFilePath("SRC.TMP"), WorkFilePath("DST.TMP"), 0.0f, kPlaneFunctionCode,
                    [](float x, float) { return x == 45.0f ? -1.0f : 0.0f; }, r, run);
    const Records out = test::ReadRecordFile(Path("DST.TMP"));
    // No record is lost or doubled at a block border. The contour start gains no extra point here,
    // since a 3D point at another place follows it.
    EXPECT_EQ(out.size(), 651u);
    EXPECT_TRUE(run.Warning);
    EXPECT_FALSE(run.Aborted);
}

TEST_F(ProjectionTest, LiftPassTurnsContoursInto3DPathsWithLifts) {
    test::WriteRecordFile(Path("LIFT.TMP"), {Rec(op::ContourStart, 0, 0), Rec(op::Point, 10, 0), Rec(op::Point, 10, 10),
                                             Rec(op::ContourStart, 20, 0), Rec(op::Point, 30, 0),
                                             Rec(op::ToolFeed, 1, 3.0f, 0), Rec(op::ContourStart, 40, 0),
                                             Rec(op::Point, 50, 0)});
    // The file is rewritten in place. The 1.0 is the depth used until a feed record gives another,
    // and -0.5 is the height for the moves between contours.
    AddLiftMoves(WorkFilePath("LIFT.TMP"), 1.0f, -0.5f);
    const Records out = test::ReadRecordFile(Path("LIFT.TMP"));
    // Eight records become twelve. The second contour start turns into a lift at (10, 10), a move
    // to (20, 0) at -0.5 and a plunge to 1. After the feed record the next start stays as it is,
    // with no lift before it, and the points take that record's Y of 3 as depth.
    const Records expected{Rec(op::ContourStart, 0, 0), Rec(op::Point3D, 0, 0, 1),  Rec(op::Point3D, 10, 0, 1),
                           Rec(op::Point3D, 10, 10, 1), Rec(op::Point3D, 10, 10, -0.5f), Rec(op::Point3D, 20, 0, -0.5f),
                           Rec(op::Point3D, 20, 0, 1),  Rec(op::Point3D, 30, 0, 1),  Rec(op::ToolFeed, 1, 3.0f, 0), Rec(op::ContourStart, 40, 0),
                           Rec(op::Point3D, 40, 0, 3),  Rec(op::Point3D, 50, 0, 3)};
    ASSERT_EQ(out.size(), expected.size());
    for (size_t i = 0; i < out.size(); ++i) {
        EXPECT_EQ(out[i].Op, expected[i].Op) << i;
        EXPECT_FLOAT_EQ(out[i].X, expected[i].X) << i;
        EXPECT_FLOAT_EQ(out[i].Y, expected[i].Y) << i;
        EXPECT_FLOAT_EQ(out[i].Z, expected[i].Z) << i;
    }
}

TEST_F(ProjectionTest, LiftPassLeavesAOneRecordFileAloneAndReadsLongFilesWhole) {
    const Records one{Rec(op::Point, 1, 2, 3)};
    test::WriteRecordFile(Path("ONE.TMP"), one);
    AddLiftMoves(WorkFilePath("ONE.TMP"), 1.0f, -0.5f);
    // Were the file processed, its op::Point would have become a 3D point; equal bytes show that
    // it was left alone.
    EXPECT_EQ(test::ReadFileBytes(Path("ONE.TMP")), test::RecordBytes(one));

    // 12,001 records: two whole blocks and a short one; each op 12 is copied once.
    Records longFile;
    // X counts up, so each record is different and a lost, doubled or swapped one at a block
    // border would show. There is no contour start, so the pass has nothing to lift.
    for (int i = 0; i < 12001; ++i) longFile.push_back(Rec(op::Point3D, static_cast<float>(i), 0, 1));
    test::WriteRecordFile(Path("LONG.TMP"), longFile);
    AddLiftMoves(WorkFilePath("LONG.TMP"), 1.0f, -0.5f);
    EXPECT_EQ(test::ReadFileBytes(Path("LONG.TMP")), test::RecordBytes(longFile));
}

TEST_F(ProjectionTest, ToolHeaderKeepsTheTableAndNamesAnUnnamedTool) {
    StoreUsableTool(3.0f);
    const auto before = ReadToolTable();
    // Radius 0.75, clearance 4.0 and depth 0.2 all differ from what the stored tool holds, so the
    // checks below can pass only if the header took the arguments.
    WriteProjectionToolHeader(0, true, WorkFilePath("HEAD.TMP"), 0.75f, 4.0f, 0.2f, kPlaneFunctionCode);
    const Records out = test::ReadRecordFile(Path("HEAD.TMP"));
    ASSERT_EQ(out.size(), 12u);
    EXPECT_FLOAT_EQ(out[9].X, 21.0f);
    EXPECT_FLOAT_EQ(out[10].Y, 0.2f);  // cutting depth
    EXPECT_FLOAT_EQ(out[10].Z, 4.0f);  // clearance
    EXPECT_FLOAT_EQ(out[5].X, 0.75f);  // ball radius
    TToolRecord named{};
    ReadToolFromPathFile(WorkFilePath("HEAD.TMP"), named);
    std::string name = named.Name.str();
    // The name comes back from the file with blanks at its end, which must go before the
    // comparison.
    TrimTrailingBlanks(name);
    EXPECT_EQ(name, "HProjekt");
    const auto after = ReadToolTable();
    // The whole table is compared, not only tool 0, so a write to another tool would fail the test
    // too.
    EXPECT_EQ(std::memcmp(before.data(), after.data(), before.size() * sizeof(TToolRecord)), 0);
    // Appended when not rewritten.
    WriteProjectionToolHeader(0, false, WorkFilePath("HEAD.TMP"), 0.75f, 4.0f, 0.2f, kPlaneFunctionCode);
    // The second argument decides between rewriting and appending: 12 records from the first call
    // plus 12 from this one.
    EXPECT_EQ(test::ReadRecordFile(Path("HEAD.TMP")).size(), 24u);
}

TEST_F(ProjectionTest, SourcesExistByModeAndAgain) {
    for (int i = 0; i < 16; ++i) {
        DeleteFileIfExists(WLayerFileName(i));
        DeleteFileIfExists(PLayerFileName(i));
    }
    DeleteFileIfExists(WorkFilePath(kScratchFile));
    EXPECT_FALSE(ProjectionSourcesExist(false, 'H'));
    EXPECT_FALSE(ProjectionSourcesExist(false, 'W'));
    EXPECT_FALSE(ProjectionSourcesExist(true, 'H'));
    // An empty file is enough, because the check asks whether a file exists and not what it holds.
    CreateEmptyFile(WLayerFileName(7));
    EXPECT_TRUE(ProjectionSourcesExist(false, 'W'));
    // WLayer7 is there, but a mode that is neither drawing nor work layers has no sources.
    EXPECT_FALSE(ProjectionSourcesExist(false, 'X'));
    CreateEmptyFile(PLayerFileName(15));
    // When projecting again only the PLayer files count, so the mode may be anything. Layer 15 is
    // the last one, which shows that the search goes through to the end.
    EXPECT_TRUE(ProjectionSourcesExist(true, 'Q'));
}

TEST_F(ProjectionTest, HeightColourScaleTakesAZeroRangeAsOne) {
    float scale = 0;
    // The scale is the number of usable colours divided by the height range; equal limits would
    // divide by 0, so the range is taken as 1. With 256 palette colours n is 224, which gives 224
    // here and 224 / 4 = 56 below.
    ComputeHeightColourScale(false, scale, 2.0f, 2.0f);
    const int n = NumPaletteColours > 32 ? NumPaletteColours - 32 : NumPaletteColours;
    EXPECT_FLOAT_EQ(scale, static_cast<float>(n));
    ComputeHeightColourScale(false, scale, 0.0f, 4.0f);
    EXPECT_FLOAT_EQ(scale, static_cast<float>(n) / 4.0f);
}

// Code 8717: every pixel of the plate rectangle, both edges included; the lowest corner
// in colour NumPaletteColours, the highest n colours below it; nothing for a flat plane.
TEST_F(ProjectionTest, ColourMapPaintsThePlateRectangleByHeight) {
    TPlaneRecord plane{};
    const TPanelRect plate{100, 300, 299, 201};  // x1, ybottom, x2, ytop
    InitScreenPalette();
    SetCopyMode();
    SetFillStyle(1, 7);
    SetPenColourNumber(7);
    // The painted ground reaches ten pixels beyond the plate on the left, right and bottom, so the
    // pixels just outside its edges have a known colour to compare with.
    DrawRectangle(90, 190, 310, 310);
    const int background = GetPixelColourNumber(95, 195);
    ColourPlateByPlane(plane, plate);  // RiseX = RiseY = 0
    EXPECT_EQ(GetPixelColourNumber(100, 300), background);

    // Both rises are positive, so the height grows to the right and upward. Screen Y grows
    // downward, which puts the lowest corner at (100, 300) and the highest at (299, 201).
    plane.RiseX = 3.0f;
    plane.RiseY = 1.0f;
    ColourPlateByPlane(plane, plate);
    const int n = NumPaletteColours > 32 ? NumPaletteColours - 32 : NumPaletteColours;
    // A pixel of a palette colour as the screen reads it back (equal colours give one number).
    auto shown = [](int colour) {
        SetPenColourNumber(static_cast<uint16_t>(colour));
        DrawLine(20, 20, 21, 20);
        return GetPixelColourNumber(20, 20);
    };
    const int lowest = GetPixelColourNumber(100, 300), highest = GetPixelColourNumber(299, 201);
    EXPECT_EQ(lowest, shown(NumPaletteColours));
    EXPECT_EQ(highest, shown(NumPaletteColours - n));
    // The step of 199 visits only x = 100 and x = 299, the left and right edges, each over its
    // full height.
    for (int x = 100; x <= 299; x += 199)
        for (int y = 201; y <= 300; ++y) EXPECT_NE(GetPixelColourNumber(x, y), background) << x << ", " << y;
    EXPECT_EQ(GetPixelColourNumber(99, 250), background);
    EXPECT_EQ(GetPixelColourNumber(300, 250), background);
}

TEST_F(ProjectionTest, SlopeLiftOfTheBall) {
    TProjectionRecord r{};
    r.ToolRadius = 2.0f;
    EXPECT_FLOAT_EQ(SlopeRadiusOffset(r, 0.0f), 0.0f);
    // The offset is R * sqrt(1 + slope * slope) - R: for radius 2 and slope 1 that is 2.8284 - 2 =
    // 0.8284, and on level ground it is 0.
    EXPECT_NEAR(SlopeRadiusOffset(r, 1.0f), 2.0f * std::sqrt(2.0f) - 2.0f, 1e-5);
}

// The kind's command loop: the codes come from the test in place of the shell's wait.
std::vector<uint16_t> g_codes;
std::vector<std::pair<int, std::string>> g_captions;

void NextTestCode() { test::TakeNextCommandCode(g_codes, 9999); }

TEST_F(ProjectionTest, PlaneLoopTakesDirectionAndTiltAndStoresThePlane) {
    g_codes = {8720, 8717};
    // The list is global and keeps its entries, so it is emptied before the loop runs.
    g_captions.clear();
    ProjectionWaitForCommandHook = NextTestCode;
    ProjectionMenuSuffixHook = [](int index, const std::string& text) { g_captions.emplace_back(index, text); };
    TProjectionRecord r = HorizontalPlaneRecord(0.0f);
    // 5 is set only to be found again: the loop has to leave the view mode as it met it.
    ViewMode = 5;
    script::TypeText("90");
    script::TypeChar('\r');
    script::TypeText("10");
    script::TypeChar('\r');
    RunPlaneProjection(r);
    // The hooks are global, so they are cleared once the loop has ended; a later test would
    // otherwise run with this one's.
    ProjectionWaitForCommandHook = nullptr;
    ProjectionMenuSuffixHook = nullptr;

    // The typed direction 90 and tilt 10 act on the plate's height of 353.5: 353.5 * tan 10 =
    // 62.33 at P1 and P2, and 0 at P3.
    const float z = 353.5f * std::tan(10.0f * 3.14159265f / 180.0f);
    TProjectionRecord stored{};
    ReadParamSection(kProjectionSection, &stored, sizeof stored);
    EXPECT_NEAR(stored.Plane.Z1, z, 0.001);
    EXPECT_NEAR(stored.Plane.Z2, z, 0.001);
    EXPECT_NEAR(stored.Plane.Z3, 0.0f, 0.001);
    EXPECT_EQ(stored.Plane.Valid, 1);
    EXPECT_EQ(ViewMode, 5);
    // The captions after the last code: X, Y, Z of the three points in items 1-3, 5-7, 9-11.
    ASSERT_GE(g_captions.size(), 9u);
    // Nine captions belong to one refresh, in the order of items 1, 2, 3, 5, 6, 7, 9, 10, 11.
    // Entry 4 is therefore item 6, the Y of P2, and entry 7 is item 10, the Y of P3.
    const auto last = std::vector<std::pair<int, std::string>>(g_captions.end() - 9, g_captions.end());
    EXPECT_EQ(last[0], (std::pair<int, std::string>{1, FormatNumber(8, 3, 0.0f)}));
    EXPECT_EQ(last[2], (std::pair<int, std::string>{3, FormatNumber(8, 3, stored.Plane.Z1)}));
    EXPECT_EQ(last[4], (std::pair<int, std::string>{6, FormatNumber(8, 3, 0.0f)}));
    EXPECT_EQ(last[7], (std::pair<int, std::string>{10, FormatNumber(8, 3, 353.5f)}));
}


// Codes 8711 ... 8713 pick through the 3D point pick: a click moves the point and its
// numbered marker stays shown; a cancelled pick leaves the point and shows its marker where
// it was.
TEST_F(ProjectionTest, PlanePointsArePickedWithNumberedMarkers) {
    TProjectionRecord r = HorizontalPlaneRecord(0.0f);
    TPlaneKindState state;
    ComputePlane(r.Plane, PlateRect);
    const float x2 = r.Plane.P2.X, y2 = r.Plane.P2.Y;  // packed: copied out

    // The right button cancels the pick, so the position under the pointer must not reach P2.
    script::Click(script::Button::Right, test::ScreenXOf(70), test::ScreenYOf(80));
    RunPlaneCommand(r, 8712, state);
    // The check macros take their arguments by reference, which a packed field cannot give, so the
    // coordinates go through locals.
    const float cx = r.Plane.P2.X, cy = r.Plane.P2.Y;
    EXPECT_FLOAT_EQ(cx, x2);
    EXPECT_FLOAT_EQ(cy, y2);
    EXPECT_TRUE(PointMarkerEntry(1).Saved()) << "the marker of P2 is shown again";

    script::Click(script::Button::Left, test::ScreenXOf(70), test::ScreenYOf(80));
    RunPlaneCommand(r, 8712, state);
    const float px = r.Plane.P2.X, py = r.Plane.P2.Y;
    // The click lands on a whole pixel, so the picked place can be off from 70 by a fraction; one
    // unit is allowed.
    EXPECT_NEAR(px, 70, 1.0f);
    EXPECT_NEAR(py, 80, 1.0f);
    for (int16_t n = 0; n < 3; ++n) EXPECT_TRUE(PointMarkerEntry(n).Saved()) << n;
    // The markers live outside this test's own variables, so they are released here.
    FreePointMarkers();
}

}  // namespace
}  // namespace zevo
