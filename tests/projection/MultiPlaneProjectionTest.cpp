// The multi-plane kind: plane-set files and the plane text, the projector of one layer,
// the distribution of the result into the PLayer files by tool number, the project
// command over the chosen layers and the folder of drawings.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <limits>
#include <string>
#include <vector>

#include "core/FolderSections.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ProjectionSections.h"
#include "core/ToolRecord.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "drawing/PointMarkers.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "projection/MultiPlaneProjection.h"
#include "projection/MultiPlaneProjector.h"
#include "projection/PlaneProjection.h"
#include "projection/PlaneSetFiles.h"
#include "projection/ProjectionCommands.h"
#include "reliefmodel/PropertyStore.h"
#include "support/ProjectionScreen.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "support/ViewScreen.h"
#include "tooltable/ToolTable.h"
#include "ui/CurrentLayer.h"

namespace zevo {
namespace {

namespace script = platform::script;
using Records = std::vector<TVectorRecord>;

TVectorRecord Rec(uint8_t o, float x, float y, float z = 0.0f) { return TVectorRecord{o, x, y, z}; }

// A plane through (0, 0) at za, (100, 0) at zb and (0, 100) at zc, computed for the plate.
TPlaneRecord TiltedPlane(float za, float zb, float zc, const TWorldRect& plate) {
    // The plane is fixed by three corner points and a height at each. ComputePlane comes last
    // because it works on the finished points and heights. With za 1, zb 3 and zc 1 the plane
    // rises 2 mm per 100 mm in X and is level in Y.
    TPlaneRecord p{};
    p.P1 = {op::Point, 0.0f, 0.0f};
    p.P2 = {op::Point, 100.0f, 0.0f};
    p.P3 = {op::Point, 0.0f, 100.0f};
    p.Z1 = za;
    p.Z2 = zb;
    p.Z3 = zc;
    ComputePlane(p, plate);
    return p;
}

// Compares the raw bytes, so everything ComputePlane left in the record counts as well as the
// points. Two NaNs with the same bits match here, while 0.0 and -0.0 differ. Both planes must
// therefore have been made by the same steps for the same plate.
bool SamePlane(const TPlaneRecord& a, const TPlaneRecord& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A path of the result: its op-1 start, a tool-number record and two 3D points.
Records ResultPath(float tool, float x) {
    // The tool number travels in Z of the ToolSpeed record, and x marks the path so that a test
    // can recognise it in the output. Z of the first record stays 0 here because the distribution
    // writes the record count there.
    return {Rec(op::ExtentsMin, 0, 0), Rec(op::ToolSpeed, 0, 0, tool), Rec(op::Point3D, x, 0, 1.0f),
            Rec(op::Point3D, x, 10, 2.0f), Rec(op::PathEnd, 0, 0)};
}

// The layer panel of the project command: layers 0 and 1 chosen.
bool ChooseLayersZeroAndOne(uint8_t, uint8_t (&flags)[kLayerFlagCount], int16_t, uint8_t, ShortString<255>&) {
    // Clears the whole array first, since the caller may pass in flags from an earlier choice. The
    // true result lets the command go on with the layers chosen.
    for (uint8_t& f : flags) f = 0;
    flags[0] = flags[1] = 1;
    return true;
}

// Fixture for planes on a plate of 200 x 100 mm. The plate, the view window and the hooks are
// globals, so a test that changes the plate gets other default planes from then on.
class MultiPlaneProjectionTest : public test::ProjectionScreenTest {
protected:
    void SetUp() override {
        ProjectionScreenTest::SetUp();
        PlateRect = TWorldRect{0, 0.0f, 0.0f, 0, 200.0f, 100.0f};
        // The view is set to the plate just assigned, so the order of these two lines matters.
        SetViewWindow(PlateRect);
    }
    void TearDown() override {
        FreePointMarkers();
        // The hook is a global pointer. Left set, it would choose layers 0 and 1 in the next test
        // too.
        RunLayerChoicePanelHook = nullptr;
        ProgramFolderTest::TearDown();
    }

    // Refills the one member on each call from the current PlateRect. After a load that changes
    // the plate it gives the new plate's defaults, and a reference taken earlier then shows the
    // new values as well.
    TPlaneSet& DefaultPlanes() {
        ResetPlaneSet(defaults_, PlateRect);
        return defaults_;
    }
    // The message boxes shown whose text holds message n.
    static int BoxesOf(int16_t n) {
        const std::string text = GetMessageText(n, -39);
        int count = 0;
        // Counts over the whole list of boxes and not since the last step, so tests with several
        // steps expect running totals, such as 1 and then 2 for message 42.
        for (const script::ShownBox& box : script::BoxesShown())
            if (box.text.find(text) != std::string::npos) ++count;
        return count;
    }
    // Tool n with the tool number number, a ball, a feed and a cutting depth.
    static void StoreTool(int16_t n, int16_t number, float depth) {
        TToolRecord tool{};
        // The defaults must come first, since they would overwrite the fields set below. Callers
        // give a number that differs from the index n, which shows that the output goes by the
        // stored number: tool 3 has number 7, for example.
        DefaultToolRecord(tool, n);
        tool.FrK = 1.0f;
        tool.VXY = 2.0f;
        tool.WSt = number;
        tool.FEt = depth;
        StoreToolRecord(tool, n);
    }

    TPlaneSet defaults_{};
};

// ---- Plane-set files ------------------------------------------------------------------------

TEST_F(MultiPlaneProjectionTest, APlaneSetFileFillsWholeRecordsAndAnOverlongOneIsRefused) {
    TPlaneSet stored{};
    // The first height is 1 + n, so each layer has a plane of its own and a record loaded into the
    // wrong layer is noticed.
    for (int n = 0; n < kProjectionPlaneCount; ++n) stored[n] = TiltedPlane(1.0f + n, 2.0f, 3.0f, PlateRect);
    std::vector<uint8_t> bytes(sizeof stored);
    std::memcpy(bytes.data(), stored, bytes.size());
    // A record takes 48 bytes and a set 51 of them, 2448 bytes. 100 bytes hold two whole records
    // and 4 bytes over, which must not touch layer 2. Only a file longer than the set is refused;
    // a short or empty one loads with defaults behind its records.
    struct Case {
        const char* name;
        size_t size;
        int storedLayers;  // leading planes taken from the file
        bool refused;
    } cases[] = {
        {"one record: layer 0 set, 50 default planes", 48, 1, false},
        {"two records and a cut one: the cut record is not taken", 100, 2, false},
        {"the whole set", 2448, 51, false},
        {"one byte too many: message 28, all default", 2449, 0, true},
        {"empty: all default", 0, 0, false},
    };
    for (const Case& c : cases) {
        // The copy stops at the end of the real set. The resize below then adds the one byte 0x55
        // of the 2449-byte case and changes nothing for the others.
        std::vector<uint8_t> file(bytes.begin(), bytes.begin() + static_cast<long>(std::min(c.size, bytes.size())));
        file.resize(c.size, 0x55);
        test::WriteFileBytes(Path("Set.PSP"), file);
        TPlaneSet planes{};
        // Every layer starts with a plane that is neither stored nor default, so a layer the
        // loader leaves alone fails the comparison, even after a refusal or an empty file.
        for (TPlaneRecord& p : planes) p = TiltedPlane(9.0f, 9.0f, 9.0f, PlateRect);
        const size_t boxesBefore = script::BoxesShown().size();
        // The answer has to be queued before the call, because the box opens inside the loader.
        if (c.refused) script::PushBoxAnswer(platform::IDOK);
        EXPECT_EQ(LoadPlaneSetFile(Path("Set.PSP"), planes, PlateRect), !c.refused) << c.name;
        EXPECT_EQ(script::BoxesShown().size() - boxesBefore, c.refused ? 1u : 0u) << c.name;
        const TPlaneSet& defaults = DefaultPlanes();
        for (int n = 0; n < kProjectionPlaneCount; ++n)
            EXPECT_TRUE(SamePlane(planes[n], n < c.storedLayers ? stored[n] : defaults[n])) << c.name << ", layer " << n;
    }
    // One box over all five cases: the overlong file alone gives the message.
    EXPECT_EQ(BoxesOf(kMsgPlaneSetTooLong), 1);
}

TEST_F(MultiPlaneProjectionTest, ASavedPlaneSetIsTheRecordsByteForByteAndLoadsBack) {
    TPlaneSet planes{};
    // The heights run from 0 up to 25 and from 4 down to -46, so negative and fractional values
    // pass through the file too.
    for (int n = 0; n < kProjectionPlaneCount; ++n) planes[n] = TiltedPlane(0.5f * n, 1.0f, 4.0f - n, PlateRect);
    ASSERT_TRUE(SavePlaneSetFile(Path("Saved.PSP"), planes));
    const std::vector<uint8_t> bytes = test::ReadFileBytes(Path("Saved.PSP"));
    // Stops the test on a wrong size, so that the comparison below does not read past the shorter
    // buffer.
    ASSERT_EQ(bytes.size(), 2448u);
    EXPECT_EQ(std::memcmp(bytes.data(), planes, bytes.size()), 0);
    TPlaneSet loaded{};
    ASSERT_TRUE(LoadPlaneSetFile(Path("Saved.PSP"), loaded, PlateRect));
    for (int n = 0; n < kProjectionPlaneCount; ++n) EXPECT_TRUE(SamePlane(loaded[n], planes[n])) << n;
}

// The damaged plane-set files of the fixtures with their expected results.
TEST_F(MultiPlaneProjectionTest, DamagedPlaneSetFilesGiveTheirExpectedResults) {
    // Each line of the list holds the file name, 1 or 0 for loaded, the number of leading planes
    // taken from the file, and the message number or "-" for none. Empty lines and lines beginning
    // with # are skipped.
    std::ifstream in(test::FixturePath("broken/psp/expected.txt"));
    std::string line;
    int cases = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string file, message;
        int loaded = 0, fromFile = 0;
        fields >> file >> loaded >> fromFile >> message;
        ++cases;
        const std::vector<uint8_t> bytes = test::ReadFileBytes(test::FixturePath("broken/psp/" + file));
        test::WriteFileBytes(Path(file), bytes);
        const size_t boxesBefore = script::BoxesShown().size();
        if (message != "-") script::PushBoxAnswer(platform::IDOK);
        TPlaneSet planes{};
        EXPECT_EQ(LoadPlaneSetFile(Path(file), planes, PlateRect), loaded == 1) << file;
        EXPECT_EQ(script::BoxesShown().size() - boxesBefore, message == "-" ? 0u : 1u) << file;
        if (message != "-") {
            // The count includes the boxes of the files before this one. Each message number can
            // therefore stand only once in the list; a second file with the same message would
            // give 2 here.
            EXPECT_EQ(BoxesOf(static_cast<int16_t>(std::stoi(message))), 1) << file;
        }
        for (int n = 0; n < kProjectionPlaneCount; ++n) {
            if (n < fromFile) {
                // Compares with the file's own bytes and not with a computed plane, since a
                // damaged record has to arrive unchanged. The list must not claim more planes than
                // the file holds, or this reads past the buffer.
                EXPECT_EQ(std::memcmp(&planes[n], bytes.data() + n * sizeof(TPlaneRecord), sizeof(TPlaneRecord)), 0)
                    << file << ", layer " << n;
            } else {
                EXPECT_TRUE(SamePlane(planes[n], DefaultPlanes()[n])) << file << ", layer " << n;
            }
            // Whatever the file held, the plane computes and gives a depth without a fault.
            ComputePlane(planes[n], PlateRect);
            // The depth itself is dropped, as damaged points have no expected value; the call just
            // has to return. Both calls follow the comparisons because ComputePlane works on the
            // record in place.
            PlaneDepthAt(planes[n], PlateRect, 50.0f, 50.0f);
        }
    }
    // Without this a list that cannot be opened would pass, since the loop above would then not
    // run at all.
    EXPECT_EQ(cases, 6);
}

// The damaged plane texts of the fixtures with their expected results.
TEST_F(MultiPlaneProjectionTest, DamagedPlaneTextsGiveTheirExpectedResults) {
    // Here a line holds the file name, the number of text lines taken, and the changed layers
    // joined by commas, such as "2,3", or "-" when none changed.
    std::ifstream in(test::FixturePath("broken/planetext/expected.txt"));
    std::string line;
    int cases = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string file, changed;
        int taken = 0;
        fields >> file >> taken >> changed;
        ++cases;
        std::ifstream text(test::FixturePath("broken/planetext/" + file), std::ios::binary);
        TPlaneSet planes{};
        ResetPlaneSet(planes, PlateRect);
        int linesTaken = 0;
        for (std::string row; std::getline(text, row);) {
            // The file is opened in binary mode and getline removes only the line feed, so the
            // carriage return has to go before the line is read.
            if (!row.empty() && row.back() == '\r') row.pop_back();
            linesTaken += ReadPlaneTextLine(row, planes) ? 1 : 0;
        }
        EXPECT_EQ(linesTaken, taken) << file;
        std::string layers;
        // A layer counts as changed when its bytes differ from the default plane. A line that is
        // taken but sets the default values again would not appear in this list.
        for (int n = 0; n < kProjectionPlaneCount; ++n)
            if (!SamePlane(planes[n], DefaultPlanes()[n])) layers += (layers.empty() ? "" : ",") + std::to_string(n);
        EXPECT_EQ(layers.empty() ? "-" : layers, changed) << file;
        // The whole file through the reader gives the same planes.
        test::WriteFileBytes(Path("HS05.TMP"), test::ReadFileBytes(test::FixturePath("broken/planetext/" + file)));
        // Starts again from the defaults, so the whole-file reader has to reach the same planes by
        // itself, including its own handling of line ends.
        TPlaneSet read{};
        ResetPlaneSet(read, PlateRect);
        ReadPlaneText(Path("HS05.TMP"), read);
        for (int n = 0; n < kProjectionPlaneCount; ++n) EXPECT_TRUE(SamePlane(read[n], planes[n])) << file << " " << n;
    }
    EXPECT_EQ(cases, 6);
}

// ---- Plane text -----------------------------------------------------------------------------

TEST_F(MultiPlaneProjectionTest, ThePlaneTextHasFortyCharacterLinesAndReadsBack) {
    TPlaneSet planes{};
    ResetPlaneSet(planes, PlateRect);
    // The heights have at most three decimals, the precision of the text, so writing and reading
    // them loses nothing.
    planes[3] = TiltedPlane(1.25f, -2.5f, 10.0f, PlateRect);
    WritePlaneText(Path("HS05.TMP"), planes, MaxLayer);
    const std::string text = test::ReadFileText(Path("HS05.TMP"));
    // 42 is the 40 characters of a line plus carriage return and line feed. The values are the
    // default P1 of the plate, its corner at X 0 and Y 100.
    EXPECT_EQ(text.substr(0, 42), "L 0 P1: X=   0.000 Y= 100.000 Z=   0.000\r\n");
    // Three lines, one for each point, for each layer from 0 to MaxLayer; the planes above
    // MaxLayer are not written.
    EXPECT_EQ(text.size(), static_cast<size_t>((MaxLayer + 1) * 3 * 42));
    EXPECT_NE(text.find("L 3 P2: X= 100.000 Y=   0.000 Z=  -2.500\r\n"), std::string::npos);

    TPlaneSet back{};
    ResetPlaneSet(back, PlateRect);
    ReadPlaneText(Path("HS05.TMP"), back);
    for (int n = 0; n <= MaxLayer; ++n) {
        // The unary plus hands the macro a copy of the field's value in place of a reference to
        // the field inside the record.
        EXPECT_FLOAT_EQ(+back[n].P2.X, +planes[n].P2.X) << n;
        EXPECT_FLOAT_EQ(+back[n].Z2, +planes[n].Z2) << n;
        EXPECT_FLOAT_EQ(+back[n].P3.Y, +planes[n].P3.Y) << n;
    }
}

// The return value depends on the head of the line alone. A bad layer or point gives false and
// changes nothing, while a bad field is skipped and the line still counts as taken. A skipped
// field keeps its old value: with "abc" for X, X stays 0 while Y becomes 40 and Z becomes 3.
TEST_F(MultiPlaneProjectionTest, EditedPlaneTextLinesAreTakenFieldByField) {
    struct Case {
        const char* name;
        std::string line;
        bool taken;
        // The start values are those of the default plane, so 100 in the y column means that Y was
        // not touched.
        float x, y, z;  // P1 and Z1 of layer 2 afterwards (start 0, 100, 0)
    } cases[] = {
        {"a whole line", "L 2 P1: X=  12.500 Y=  40.000 Z=   3.000", true, 12.5f, 40.0f, 3.0f},
        {"arithmetic as typed", "L 2 P1: X=   10+5  Y=  2*20   Z=   9/3  ", true, 15.0f, 40.0f, 3.0f},
        {"a field that does not evaluate is skipped", "L 2 P1: X=  abc    Y=  40.000 Z=   3.000", true, 0.0f,
         40.0f, 3.0f},
        {"an unknown key is skipped", "L 2 P1: Q=  12.500 Y=  40.000 Z=   3.000", true, 0.0f, 40.0f, 3.0f},
        {"fields in another order go by their keys", "L 2 P1: Z=   7.000 X=   1.000 Y=   2.000", true, 1.0f, 2.0f,
         7.0f},
        {"a short line takes its fields", "L 2 P1: X=   8.000", true, 8.0f, 100.0f, 0.0f},
        {"layer 99 is ignored", "L99 P1: X=  12.500 Y=  40.000 Z=   3.000", false, 0.0f, 100.0f, 0.0f},
        {"a layer that is no number is ignored", "LAB P1: X=  12.500 Y=  40.000 Z=   3.000", false, 0.0f, 100.0f,
         0.0f},
        {"point 4 is ignored", "L 2 P4: X=  12.500 Y=  40.000 Z=   3.000", false, 0.0f, 100.0f, 0.0f},
        {"an overflowing number is skipped", "L 2 P1: X=   1E999 Y=  40.000 Z=   3.000", true, 0.0f, 40.0f, 3.0f},
    };
    for (const Case& c : cases) {
        TPlaneSet planes{};
        ResetPlaneSet(planes, PlateRect);
        EXPECT_EQ(ReadPlaneTextLine(c.line, planes), c.taken) << c.name;
        EXPECT_FLOAT_EQ(+planes[2].P1.X, c.x) << c.name;
        EXPECT_FLOAT_EQ(+planes[2].P1.Y, c.y) << c.name;
        EXPECT_FLOAT_EQ(+planes[2].Z1, c.z) << c.name;
        for (int n = 0; n < kProjectionPlaneCount; ++n)
            if (n != 2) {
                // A wrongly read layer number would show up here as a change in another plane.
                EXPECT_TRUE(SamePlane(planes[n], DefaultPlanes()[n])) << c.name << ", layer " << n;
            }
    }
}

// ---- Projector of one layer -------------------------------------------------------------------

TEST_F(MultiPlaneProjectionTest, ALayerWithoutToolHeaderGetsOneAndOneClosingEnd) {
    // Tool 3 belongs to layer 3, and its number 7 is what the header written by the projector must
    // carry.
    StoreTool(3, 7, 0.0f);
    TProjectionRecord record{};
    record.ClearanceHeight = 2.0f;
    record.CutDepth = 0.5f;
    const TPlaneRecord plane = TiltedPlane(1.0f, 3.0f, 1.0f, PlateRect);  // rises 2 mm per 100 mm in X
    struct Case {
        const char* name;
        Records source;
        // The 12 header records take indexes 0 to 11. Then come the contour start, the same point
        // again at its depth and the second point, so the closing end stands at 15.
        size_t endBefore;  // index in the output of the one op-9 record
    } cases[] = {
        {"closed at the end", {Rec(op::ContourStart, 0, 50), Rec(op::Point, 100, 50)}, 12 + 3},
        {"closed before a later op-1 record",
         {Rec(op::ContourStart, 0, 50), Rec(op::Point, 100, 50), Rec(op::ExtentsMin, 0, 0), Rec(op::PathEnd, 0, 0)},
         12 + 3},
    };
    for (const Case& c : cases) {
        test::WriteRecordFile(Path("Layer3.TMP"), c.source);
        // Emptied for each case, so that the indexes below count from this case's own header.
        CreateEmptyFile(Path("VekAR1.TMP"));
        TMultiPlaneRun run;
        ProjectLayerOntoPlane(Path("Layer3.TMP"), Path("VekAR1.TMP"), 3, plane, PlateRect, record, run);
        const Records out = test::ReadRecordFile(Path("VekAR1.TMP"));
        // Checked before the indexing below, which reaches up to endBefore.
        ASSERT_GT(out.size(), c.endBefore) << c.name;
        EXPECT_EQ(out[0].Op, op::ExtentsMin) << c.name;
        EXPECT_FLOAT_EQ(+out[9].X, 22.0f) << c.name;   // op 155: the plane-set function code
        EXPECT_FLOAT_EQ(+out[11].Z, 7.0f) << c.name;   // op 157: the tool number of tool 3
        EXPECT_FLOAT_EQ(+out[10].Z, 2.0f) << c.name;   // the clearance
        EXPECT_EQ(out[12].Op, op::ContourStart) << c.name;
        EXPECT_FLOAT_EQ(+out[13].Z, 1.5f) << c.name;   // the plane's 1 mm plus the cutting depth
        // At X 100 the plane stands at 3 mm, and the cutting depth of 0.5 makes 3.5. The two
        // points are also the lowest and highest depth that run and ZMax must report.
        EXPECT_FLOAT_EQ(+out[14].Z, 3.5f) << c.name;
        size_t ends = 0;
        for (const TVectorRecord& r : out) ends += r.Op == op::PathEnd ? 1 : 0;
        EXPECT_EQ(out[c.endBefore].Op, op::PathEnd) << c.name;
        // The projector adds exactly one end for the header it wrote. The second source brings its
        // own end as well, which is kept, so that case has two.
        EXPECT_EQ(ends, c.source.back().Op == op::PathEnd ? 2u : 1u) << c.name;
        EXPECT_FLOAT_EQ(run.Lowest, 1.5f) << c.name;
        EXPECT_FLOAT_EQ(run.Highest, 3.5f) << c.name;
        EXPECT_FLOAT_EQ(+record.ZMax, 3.5f) << c.name;
        EXPECT_FALSE(run.Warning) << c.name;
    }
}

TEST_F(MultiPlaneProjectionTest, ALayerWithItsOwnToolHeaderGetsNoSecondHeaderAndNoEnd) {
    // This puts the 12 header records into the layer itself. The projector then copies them, and
    // it closes only a path whose header it wrote itself.
    WriteProjectionToolHeader(0, true, Path("Layer0.TMP"), 1.0f, 1.0f, 2.0f, 1.0f);
    Records layer = test::ReadRecordFile(Path("Layer0.TMP"));
    layer.push_back(Rec(op::ContourStart, 10, 10));
    layer.push_back(Rec(op::Point, 20, 10));
    test::WriteRecordFile(Path("Layer0.TMP"), layer);
    // CutDepth is 0 here, so the depth of 2 expected below can come only from the layer's own
    // header.
    TProjectionRecord record{};
    TPlaneRecord plane = TiltedPlane(0.0f, -1.0f, 0.0f, PlateRect);
    CreateEmptyFile(Path("VekAR1.TMP"));
    TMultiPlaneRun run;
    ProjectLayerOntoPlane(Path("Layer0.TMP"), Path("VekAR1.TMP"), 0, plane, PlateRect, record, run);
    const Records out = test::ReadRecordFile(Path("VekAR1.TMP"));
    // The header, the contour start, the start at its depth and the second point. A second header
    // would give 27 records and an added end 16.
    ASSERT_EQ(out.size(), 12u + 3u);
    EXPECT_FLOAT_EQ(+out[9].X, 22.0f);
    for (const TVectorRecord& r : out) EXPECT_NE(r.Op, op::PathEnd);
    // The header's op-156 depth 2 less the plane's fall of 0.1 and 0.2 mm.
    EXPECT_NEAR(+out[13].Z, 1.9f, 1e-5);
    EXPECT_NEAR(+out[14].Z, 1.8f, 1e-5);
    EXPECT_FALSE(run.Warning);
}

// Esc confirmed at the first poll: the block of 300 records ends, the header's path is
// closed, and the next layer of the same run is not projected.
TEST_F(MultiPlaneProjectionTest, EscEndsTheProjectionAfterItsBlock) {
    Records source{Rec(op::ContourStart, 0, 0)};
    // With the start this makes 700 records, more than two blocks of 300, so an end after the
    // first block is clearly visible. The X step of 0.1 tells which point came last: number 299
    // lies at 29.9.
    for (int i = 1; i < 700; ++i) source.push_back(Rec(op::Point, static_cast<float>(i) * 0.1f, 0));
    test::WriteRecordFile(Path("Layer0.TMP"), source);
    test::WriteRecordFile(Path("Layer1.TMP"), test::SquareContour(10, 10, 10));
    CreateEmptyFile(Path("VekAR1.TMP"));
    TProjectionRecord record{};
    const TPlaneRecord plane = TiltedPlane(1.0f, 1.0f, 1.0f, PlateRect);
    script::SetDeliverOnWait(false);
    // The key and the answer to its question are queued before the call, since the projector polls
    // while it works.
    script::TypeChar('\x1B');
    script::PushBoxAnswer(platform::IDYES);
    TMultiPlaneRun run;
    ProjectLayerOntoPlane(Path("Layer0.TMP"), Path("VekAR1.TMP"), 0, plane, PlateRect, record, run);
    EXPECT_TRUE(run.Aborted);
    const Records out = test::ReadRecordFile(Path("VekAR1.TMP"));
    // The same run is passed on with Aborted set. The call must leave the file as it is, so that a
    // run over several layers stops as a whole.
    ProjectLayerOntoPlane(Path("Layer1.TMP"), Path("VekAR1.TMP"), 1, plane, PlateRect, record, run);
    EXPECT_EQ(test::ReadRecordFile(Path("VekAR1.TMP")).size(), out.size());
    // Header, the contour start, the start again at its depth and the 299 points of the block.
    ASSERT_EQ(out.size(), 12u + 1u + 300u + 1u);
    EXPECT_FLOAT_EQ(+out[out.size() - 2].X, 29.9f);
    EXPECT_EQ(out.back().Op, op::PathEnd);
}

// ---- Distribution -----------------------------------------------------------------------------

TEST_F(MultiPlaneProjectionTest, APathsToolNumberChoosesItsPLayerFile) {
    // The number is rounded to the nearest whole, halves to the even one, and kept within 0 to 15.
    // So 2.5 gives 2, 3.5 gives 4, 20 gives 15 and -3 gives 0. NaN gives 0.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float tool;
        int target;
    } cases[] = {{20.0f, 15}, {-3.0f, 0}, {4.0f, 4}, {2.5f, 2}, {3.5f, 4}, {15.4f, 15}, {nan, 0}};
    for (const auto& c : cases) EXPECT_EQ(PathTarget(c.tool), c.target) << c.tool;
}

TEST_F(MultiPlaneProjectionTest, TheResultIsDistributedByToolNumberWithItsCounts) {
    const Records tool20 = ResultPath(20.0f, 1.0f), toolMinus3 = ResultPath(-3.0f, 2.0f), tool4 = ResultPath(4.0f, 3.0f);
    // A second path for the same target shows that paths are appended to the PLayer file in the
    // order of the result.
    const Records secondTool20 = ResultPath(20.0f, 4.0f);
    // A path without its end at the end of the file is not taken.
    const Records unfinished = {Rec(op::ExtentsMin, 0, 0), Rec(op::Point3D, 9, 9, 1.0f)};
    test::WriteRecordFile(Path("VekAR1.TMP"), test::Joined({tool20, toolMinus3, tool4, secondTool20, unfinished}));
    const std::vector<TResultPath> paths = DistributeResultPaths(Path("VekAR1.TMP"), 0.0f, 1.0f);
    ASSERT_EQ(paths.size(), 4u);

    // Takes the path by value, so the source stays without its count. The count, 5 here, is stored
    // as the bits of an integer in the float field Z and must be read back with FloatBitsToInt.
    auto withCount = [](Records path) {
        path[0].Z = IntToFloatBits(static_cast<int32_t>(path.size()));
        return path;
    };
    test::ExpectRecordsFloatEq(test::ReadRecordFile(Path("PLayer15.TMP")),
                               test::Joined({withCount(tool20), withCount(secondTool20)}));
    test::ExpectRecordsFloatEq(test::ReadRecordFile(Path("PLayer0.TMP")), withCount(toolMinus3));
    test::ExpectRecordsFloatEq(test::ReadRecordFile(Path("PLayer4.TMP")), withCount(tool4));
    // A target without paths gets no file at all, not an empty one.
    for (int n : {1, 2, 3, 5, 14}) EXPECT_FALSE(FileOrMatchExists(PLayerFileName(n))) << n;
    // The counts stand in the result too.
    const Records result = test::ReadRecordFile(Path("VekAR1.TMP"));
    // Each path has five records, so index 5 is the start of the second path.
    EXPECT_EQ(FloatBitsToInt(result[5].Z), 5);
}

TEST_F(MultiPlaneProjectionTest, ThePathTableGrowsPastTwoAndAHalfThousandPaths) {
    Records result;
    constexpr int kPaths = 2600;
    for (int i = 0; i < kPaths; ++i) {
        // The first 2550 paths go to PLayer1 and the last 50 to PLayer2, with X as the running
        // number. Paths dropped or mixed up when the table grows change the sizes or the last X
        // values below.
        const Records path = ResultPath(i < 2550 ? 1.0f : 2.0f, static_cast<float>(i));
        result.insert(result.end(), path.begin(), path.end());
    }
    test::WriteRecordFile(Path("VekAR1.TMP"), result);
    EXPECT_EQ(DistributeResultPaths(Path("VekAR1.TMP"), 0.0f, 1.0f).size(), static_cast<size_t>(kPaths));
    EXPECT_TRUE(script::BoxesShown().empty());
    const Records first = test::ReadRecordFile(Path("PLayer1.TMP"));
    const Records second = test::ReadRecordFile(Path("PLayer2.TMP"));
    ASSERT_EQ(first.size(), 2550u * 5u);
    ASSERT_EQ(second.size(), 50u * 5u);
    EXPECT_FLOAT_EQ(+first.back().X, 0.0f);
    // The record before the last is the path's second 3D point, which carries the number; the last
    // one is the end with X 0.
    EXPECT_FLOAT_EQ(+first[first.size() - 2].X, 2549.0f);
    EXPECT_FLOAT_EQ(+second[second.size() - 2].X, 2599.0f);
}

// ---- The project command ------------------------------------------------------------------------

TEST_F(MultiPlaneProjectionTest, TwoLayersAreProjectedOntoTheirPlanesAndSortedByToolNumber) {
    // Tool number 20 lies above the highest target and goes to PLayer15, number 3 goes to PLayer3.
    // The layer numbers 0 and 1 play no part in the choice.
    StoreTool(0, 20, 0.0f);
    StoreTool(1, 3, 0.0f);
    test::WriteRecordFile(Path("Layer0.TMP"), test::SquareContour(10, 10, 20));
    test::WriteRecordFile(Path("Layer1.TMP"), test::SquareContour(100, 50, 20));
    test::WriteRecordFile(Path("Layer2.TMP"), test::SquareContour(150, 50, 20));  // not chosen
    TProjectionRecord record{};
    // The section is read first, so that the rest of the record has stored values; the planes are
    // then replaced.
    ReadParamSection(kProjectionSection, &record, sizeof record);
    record.Planes[0] = TiltedPlane(2.0f, 2.0f, 2.0f, PlateRect);
    record.Planes[1] = TiltedPlane(0.0f, 1.0f, 0.0f, PlateRect);
    RunLayerChoicePanelHook = ChooseLayersZeroAndOne;
    script::PressKey(platform::VK_F1);  // the tool values form: clearance 0, depth 0, radius 0
    TMultiPlaneState state;
    ProjectLayersOntoPlanes(record, state);

    const Records layer0 = test::ReadRecordFile(Path("PLayer15.TMP"));
    const Records layer1 = test::ReadRecordFile(Path("PLayer3.TMP"));
    // 12 header records, the contour start, the five points of the closed square at their depth
    // and the end: 19 records, the count also expected in the first one.
    ASSERT_EQ(layer0.size(), 12u + 6u + 1u);
    ASSERT_EQ(layer1.size(), 12u + 6u + 1u);
    EXPECT_EQ(FloatBitsToInt(layer0[0].Z), 19);
    for (size_t i = 13; i < 18; ++i) {
        EXPECT_FLOAT_EQ(+layer0[i].Z, 2.0f) << i;
        // The plane of layer 1 rises 1 mm per 100 mm in X, so the depth is X / 100: 1.0 at X 100
        // and 1.2 at X 120.
        EXPECT_NEAR(+layer1[i].Z, layer1[i].X / 100.0f, 1e-5) << i;
    }
    for (int n = 0; n <= kHighestPathTarget; ++n)
        if (n != 15 && n != 3) {
            EXPECT_FALSE(FileOrMatchExists(PLayerFileName(n))) << n;
        }
    // Taken over both layers: layer 1 runs from 1.0 to 1.2 and layer 0 lies at 2.0.
    EXPECT_FLOAT_EQ(state.Lowest, 1.0f);
    EXPECT_FLOAT_EQ(state.Highest, 2.0f);
    EXPECT_FLOAT_EQ(+record.ZMax, 2.0f);
    EXPECT_TRUE(state.Projected());
    TOutputLayers layers{};
    ReadParamSection(kOutputLayerSection, &layers, sizeof layers);
    EXPECT_EQ(layers.Output[1], 1);
    EXPECT_EQ(layers.Output[2], 0);
}

TEST_F(MultiPlaneProjectionTest, LayersWithoutValidPlanesAreWarnedOneByOneAndNothingIsDistributed) {
    test::WriteRecordFile(Path("Layer0.TMP"), test::SquareContour(10, 10, 20));
    test::WriteRecordFile(Path("Layer1.TMP"), test::SquareContour(100, 50, 20));
    test::WriteRecordFile(Path("PLayer7.TMP"), test::SquareContour(1, 1, 1));  // an older result
    TProjectionRecord record{};
    ReadParamSection(kProjectionSection, &record, sizeof record);
    for (TPlaneRecord& p : record.Planes) {
        p = TiltedPlane(0.0f, 0.0f, 0.0f, PlateRect);
        // P3 is moved onto P2 after the plane was computed. Two equal points fix no plane, so the
        // command has to judge the points when it runs.
        p.P3 = p.P2;  // two points in one place
    }
    RunLayerChoicePanelHook = ChooseLayersZeroAndOne;
    script::PressKey(platform::VK_F1);
    // One answer for each of the two chosen layers, as each gets its own warning.
    script::PushBoxAnswer(platform::IDOK);
    script::PushBoxAnswer(platform::IDOK);
    TMultiPlaneState state;
    ProjectLayersOntoPlanes(record, state);
    EXPECT_EQ(BoxesOf(302), 2);
    EXPECT_EQ(BoxesOf(42), 0);
    EXPECT_FALSE(state.Projected());
    EXPECT_EQ(GetRecordCount(Path("VekAR1.TMP")), 0);
    // This includes PLayer7: the older result is removed even though no new one takes its place.
    for (int n = 0; n <= kHighestPathTarget; ++n) EXPECT_FALSE(FileOrMatchExists(PLayerFileName(n))) << n;
}

// No F1 is queued, unlike in the tests above, since the command has to stop at the message before
// it asks for the tool values.
TEST_F(MultiPlaneProjectionTest, NoChosenLayerFileGivesMessage42AndTheHeightViewNeedsAProjection) {
    for (int n = 0; n <= MaxLayer; ++n) DeleteFileIfExists(LayerFileName(n));
    TProjectionRecord record{};
    ReadParamSection(kProjectionSection, &record, sizeof record);
    RunLayerChoicePanelHook = ChooseLayersZeroAndOne;
    script::PushBoxAnswer(platform::IDOK);
    TMultiPlaneState state;
    ProjectLayersOntoPlanes(record, state);
    EXPECT_EQ(BoxesOf(42), 1);
    EXPECT_FALSE(state.Projected());
    script::PushBoxAnswer(platform::IDOK);
    // State still holds no projection, so the same message comes again and the total rises to 2.
    RunMultiPlaneCommand(record, 8622, state);
    EXPECT_EQ(BoxesOf(42), 2);
}

// ---- The kind's loop ------------------------------------------------------------------------------

std::vector<uint16_t> g_codes;
// Collects the item index and the text of each menu suffix. The list grows with every menu shown,
// so a test looks at its end.
std::vector<std::pair<int, std::string>> g_captions;

// Stands in for the wait for a command: it hands out the queued codes one by one and then 9999,
// which ends the loop. Setting 9999 first covers the empty queue.
void NextCode() {
    CommandCode = 9999;
    if (g_codes.empty()) return;
    CommandCode = g_codes.front();
    g_codes.erase(g_codes.begin());
}

// The pick takes three typed numbers as X, Y and Z; the Z field stores what it was left
// with; the text edit reaches another layer's plane; the menu shows the current layer's
// points and heights; the record goes to section 5.
TEST_F(MultiPlaneProjectionTest, TheLoopEditsTheCurrentLayersPlaneAndShowsItInTheMenu) {
    CurrentLayer = 2;
    g_codes = {8701, 8705, 8707};
    g_captions.clear();
    ProjectionWaitForCommandHook = NextCode;
    ProjectionMenuSuffixHook = [](int index, const std::string& text) { g_captions.emplace_back(index, text); };
    TProjectionRecord record{};
    ReadParamSection(kProjectionSection, &record, sizeof record);
    // Known default planes are needed because the menu also shows P3 of layer 2, which none of the
    // commands changes.
    ResetPlaneSet(record.Planes, PlateRect);
    ViewMode = 7;

    // The inputs are queued in the order of the three codes: the pick of P1 for 8701, the height
    // Z2 for 8705 and the text edit for 8707. The typed 10, 20 and 5 count, not the clicked place
    // 150, 50.
    script::TypeText("10 20 5");
    script::Click(script::Button::Left, test::ScreenXOf(150), test::ScreenYOf(50));
    script::TypeText("7.5\r");
    // The new text has no line for layer 2, so the values just entered there must stay. The line
    // for layer 99 is passed over.
    script::EditorSetText("L 3 P3: X=  50.000 Y=  60.000 Z=   4.000\r\nL99 P3: X=   1.000 Y=   1.000 Z=   1.000\r\n");
    script::EditorClose();
    script::PushBoxAnswer(platform::IDYES);  // keep the edited text
    RunMultiPlaneProjection(record);
    // The fixture's TearDown above does not clear these two hooks, so the test does it before the
    // checks that could end it early.
    ProjectionWaitForCommandHook = nullptr;
    ProjectionMenuSuffixHook = nullptr;

    TProjectionRecord stored{};
    // The checks read the section back and not the record passed in, which shows that the loop
    // saved its work.
    ReadParamSection(kProjectionSection, &stored, sizeof stored);
    const TPlaneRecord& p2 = stored.Planes[2];
    EXPECT_EQ(p2.P1.Op, op::Point);
    EXPECT_FLOAT_EQ(+p2.P1.X, 10.0f);
    EXPECT_FLOAT_EQ(+p2.P1.Y, 20.0f);
    EXPECT_FLOAT_EQ(+p2.Z1, 5.0f);
    EXPECT_FLOAT_EQ(+p2.Z2, 7.5f);
    const TPlaneRecord& p3 = stored.Planes[3];
    EXPECT_FLOAT_EQ(+p3.P3.X, 50.0f);
    EXPECT_FLOAT_EQ(+p3.P3.Y, 60.0f);
    EXPECT_FLOAT_EQ(+p3.Z3, 4.0f);
    // The loop has to give back the view mode it found, set to 7 before the call.
    EXPECT_EQ(ViewMode, 7);
    // A menu shows six suffixes, three points and three heights, so the last six belong to the
    // menu after the text edit. The check also keeps the iterator below inside the list.
    ASSERT_GE(g_captions.size(), 6u);
    const std::vector<std::pair<int, std::string>> last(g_captions.end() - 6, g_captions.end());
    EXPECT_EQ(last[0], (std::pair<int, std::string>{4, "  10.00,  20.00"}));
    EXPECT_EQ(last[1], (std::pair<int, std::string>{7, "   5.000"}));
    EXPECT_EQ(last[3], (std::pair<int, std::string>{8, "   7.500"}));
    EXPECT_EQ(last[4], (std::pair<int, std::string>{6, "   0.00,   0.00"}));
}

// A pick left with the right button keeps the point and marks it not picked.
TEST_F(MultiPlaneProjectionTest, ACancelledPickKeepsThePoint) {
    TProjectionRecord record{};
    ResetPlaneSet(record.Planes, PlateRect);
    TMultiPlaneState state;
    script::Click(script::Button::Right, test::ScreenXOf(150), test::ScreenYOf(50));
    RunMultiPlaneCommand(record, 8702, state);
    // Op 0 marks the point as not picked, while the coordinates stay those of the default P2, the
    // plate corner at 200, 100. Code that uses the point must look at Op and not at the
    // coordinates.
    EXPECT_EQ(record.Planes[0].P2.Op, 0);
    EXPECT_FLOAT_EQ(+record.Planes[0].P2.X, 200.0f);
    EXPECT_FLOAT_EQ(+record.Planes[0].P2.Y, 100.0f);
    EXPECT_TRUE(PointMarkerEntry(1).Saved());
}

// ---- Folder of drawings ----------------------------------------------------------------------------

TEST_F(MultiPlaneProjectionTest, TheLayerOfADrawingComesFromTheDigitsItsNameBeginsWith) {
    // At most two leading digits count, so 123 gives 12. The function does not compare with
    // MaxLayer: 42 comes back as it is and the caller has to check the range. -1 means that the
    // name does not begin with a digit.
    const struct {
        const char* name;
        int layer;
    } cases[] = {{"00Deckel.LG1", 0}, {"07.LG1", 7}, {"3_Rand.LG1", 3}, {"42x.LG1", 42},
                 {"123.LG1", 12}, {"Rand.LG1", -1}, {"_1.LG1", -1}, {"", -1}};
    for (const auto& c : cases) EXPECT_EQ(DrawingNameLayer(c.name), c.layer) << c.name;
}

TEST_F(MultiPlaneProjectionTest, AFolderOfDrawingsFillsItsLayersAndLoadsItsPlaneSet) {
    const std::string folder = Path("Ebenen/");
    std::filesystem::create_directory(folder);
    auto drawing = [](float x) {
        return Records{Rec(op::ContourStart, x, 10), Rec(op::Point, x + 10, 10), Rec(op::Point, x + 10, 20)};
    };
    // Layer 1 is written before layer 0, and layer 0 has a small-letter extension, so neither the
    // order of writing nor the case of the extension may matter.
    test::WriteRecordFile(folder + "01Mitte.LG1", drawing(50));
    test::WriteRecordFile(folder + "00Rand.lg1", drawing(10));
    test::WriteRecordFile(folder + "33Weit.LG1", drawing(90));   // beyond MaxLayer 4
    test::WriteRecordFile(folder + "Ohne.LG1", drawing(120));    // no layer in its name
    TPlaneSet set{};
    ResetPlaneSet(set, PlateRect);
    set[1] = TiltedPlane(5.0f, 6.0f, 7.0f, PlateRect);
    // Only two of the 51 records go into the file, so the planes from layer 2 on have to come from
    // the defaults.
    std::vector<uint8_t> bytes(2 * sizeof(TPlaneRecord));
    std::memcpy(bytes.data(), set, bytes.size());
    test::WriteFileBytes(folder + "Satz.PSP", bytes);
    test::WriteRecordFile(Path("Layer3.TMP"), drawing(0));  // the old drawing goes
    ResetPropertyFile();
    // A property left from the old drawing of layer 1, which must be gone when the new drawing is
    // loaded.
    WritePropertyRecord(1, TPropertyRecord{"ALT 1"});

    TProjectionRecord record{};
    ReadParamSection(kProjectionSection, &record, sizeof record);
    CurrentLayer = 2;
    // The answers stand in the order of the boxes: yes to the question, then any file of the
    // folder to name the folder, then OK for the warning.
    script::PushBoxAnswer(platform::IDYES);
    script::FileDialogAccept(folder + "01Mitte.LG1");
    script::PushBoxAnswer(platform::IDOK);  // the name that gives no layer
    LoadDrawingFolder(record);

    // Gives the X of each contour start in a layer file, enough to tell the drawings apart, as
    // each has a start X of its own. An empty list means an empty layer.
    auto points = [this](int layer) {
        std::vector<float> xs;
        for (const TVectorRecord& r : test::ReadRecordFile(Path("Layer" + std::to_string(layer) + ".TMP")))
            if (r.Op == op::ContourStart) xs.push_back(+r.X);
        return xs;
    };
    EXPECT_EQ(points(0), std::vector<float>{10});
    EXPECT_EQ(points(1), std::vector<float>{50});
    // Layer 3 is among these: it held a drawing before, and the folder has none for it.
    for (int n = 2; n <= MaxLayer; ++n) EXPECT_TRUE(points(n).empty()) << n;
    EXPECT_EQ(CurrentLayer, 2);
    TPropertyRecord property;
    ReadPropertyRecord(1, property);
    EXPECT_TRUE(property.empty());
    ASSERT_EQ(script::BoxesShown().size(), 2u);  // the question and the refused names
    const std::string warning = script::BoxesShown()[1].text;
    EXPECT_NE(warning.find("Ohne.LG1"), std::string::npos) << warning;
    // The plane set after the limits were fitted to the drawing: its two records, the
    // default planes of the new plate behind them.
    EXPECT_FLOAT_EQ(PlateRect.X2, 60.0f);
    // Both records keep their bytes from the file although the plate has changed from 200 mm to 60
    // mm in the meantime. They are not replaced by the new plate's defaults, while layer 2 below
    // is.
    EXPECT_TRUE(SamePlane(record.Planes[0], set[0]));
    EXPECT_TRUE(SamePlane(record.Planes[1], set[1]));
    EXPECT_TRUE(SamePlane(record.Planes[2], DefaultPlanes()[2]));
}

}  // namespace
}  // namespace zevo
