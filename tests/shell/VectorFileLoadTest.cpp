/*
 * Loads small vector files through LoadVectorFileIntoLayers and compares what lands in the layers
 * of the work folder with what was written. A test writes records or raw bytes into that folder,
 * queues the answers to the message boxes it expects, runs the load and reads the layers back. The
 * answers must be queued before the load, because the boxes come up inside it. MaxLayer, PlateRect
 * and parameter section 3 are shared state that a load can change, so tests set them first and
 * check them afterwards. Two tests at the ends of the pen and layer rules call PenRecordLayer and
 * RaiseLayerCount directly.
 */
#include "core/ProgramState.h"
#include "shell/VectorFileLoad.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

#include "core/CheckedFiles.h"
#include "core/CodePage.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ToolRecord.h"
#include "platform/Files.h"
#include "platform/Script.h"
#include "support/DrawingTestSupport.h"
#include "tooltable/ToolHeader.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

namespace script = platform::script;
using test::OpsOf;

// A message as a box shows it: in the Windows code page.
std::string Msg(int16_t n) { return DosTextToAnsi(GetMessageText(n, -40)); }

// Returns 16 records: the first 12 of the tool header, a contour start with two points, then the
// header's thirteenth record. The last header record closes the block, so the drawing has to stand
// between the two parts. A plungeFeed of 0 makes the load warn.
std::vector<TVectorRecord> ToolBlock(uint16_t toolIndex, float plungeFeed) {
    TToolRecord tool;
    InitToolRecord(tool, 4);
    tool.Name = "Stichel";
    tool.EVZ = plungeFeed;
    TToolHeader header;
    BuildToolHeader(toolIndex, tool, header, 50.0f);
    std::vector<TVectorRecord> block(header.Records, header.Records + 12);
    block.push_back({op::ContourStart, 1, 1, 0});
    block.push_back({op::Point, 2, 1, 0});
    block.push_back({op::Point, 2, 2, 0});
    block.push_back(header.Records[12]);
    return block;
}

// The name parts as a load stores them: a zero character ends the name there.
std::vector<TVectorRecord> WithNameLengthTen(std::vector<TVectorRecord> records) {
    // Applies to both name parts. The length byte is patched in a copy of the 12 bytes that start
    // at X, because they hold text and not three floats: byte 0 is the length, bytes 1 to 11 are
    // the characters.
    for (auto& r : records) {
        if (r.Op != op::ToolName1 && r.Op != op::ToolName2) continue;
        uint8_t bytes[12];
        std::memcpy(bytes, &r.X, 12);
        bytes[0] = 10;
        std::memcpy(&r.X, bytes, 12);
    }
    return records;
}

// Compares bytes rather than floats, so the name parts, whose bytes need not form ordinary
// numbers, are compared exactly. The size check guards the indexing below; when it fails it leaves
// this helper, and the calling test goes on.
void ExpectSameRecords(const std::vector<TVectorRecord>& actual, const std::vector<TVectorRecord>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_EQ(std::memcmp(&actual[i], &expected[i], sizeof(TVectorRecord)), 0) << "record " << i;
}

class VectorFileLoadTest : public test::DrawingFolderTest {
protected:
    // The arc setting of section 3: 1 keeps arcs (the factory value), 0 makes points.
    void SetArcMode(uint16_t mode) {
        // The whole section is read, two bytes are patched and the section is written back.
        // Writing a fresh buffer instead would wipe the other settings in it, among them the layer
        // count and the plate.
        uint8_t section[120] = {};
        ReadParamSection(kViewSettingsSection, section, sizeof section);
        std::memcpy(section + kArcModeOffset, &mode, sizeof mode);
        WriteParamSection(kViewSettingsSection, section, sizeof section);
    }
};

// The pen record stands at index 2, between the extents pair and the tool block. It selects layer
// 3 for what follows and is not stored itself, so layer 3 holds exactly the 16 records of the
// block and layer 0 stays empty.
TEST_F(VectorFileLoadTest, PenRecordInFrontOfToolHeaderIsLoadedFromRecordTwo) {
    std::vector<TVectorRecord> file = {{op::ExtentsMin, 0, 0, 0}, {op::ExtentsMax, 5, 5, 0}, {op::PenChange, 3, 0, 0}};
    const std::vector<TVectorRecord> block = ToolBlock(3, 1.0f);
    file.insert(file.end(), block.begin(), block.end());
    WriteRecords("Path.LG1", file);
    // A precondition of the test: without a recognised tool header the load would follow the rules
    // for plain files, and the result would prove nothing about this case.
    ASSERT_TRUE(HasToolHeader(WorkFolder + "Path.LG1"));

    LoadVectorFileIntoLayers(WorkFolder + "Path.LG1", kLoadDrawn);

    EXPECT_TRUE(Layer(0).empty());
    ExpectSameRecords(Layer(3), WithNameLengthTen(block));
    EXPECT_TRUE(script::BoxesShown().empty());
}

// All four head records are left out of the layer. The zero plunge feed is replaced by 0.5 in the
// stored record, and the box appears even though the load is quiet.
TEST_F(VectorFileLoadTest, OldPathFileSkipsItsFourHeadRecordsAndWarnsAboutZeroPlungeFeed) {
    std::vector<TVectorRecord> file = {{op::ExtentsMin, 0, 0, 0}, {op::ExtentsMax, 5, 5, 0}, {op::HeaderThird, 1, 0, 0},
                                       {op::HeaderFourth, 1, 0, 0}};
    const std::vector<TVectorRecord> block = ToolBlock(0, 0.0f);
    file.insert(file.end(), block.begin(), block.end());
    WriteRecords("Old.LG1", file);
    script::PushBoxAnswer(test::kIdOk);

    // Quiet: the closing status messages would stand for 4 seconds.
    LoadVectorFileIntoLayers(WorkFolder + "Old.LG1", kLoadDrawn | kLoadQuiet);

    std::vector<TVectorRecord> expected = WithNameLengthTen(block);
    // The expected block differs from the written one in the name lengths and in this single
    // value, so any other change made by the load fails the comparison.
    expected[9].Z = 0.5f;  // the op-155 record
    ExpectSameRecords(Layer(0), expected);
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(script::BoxesShown()[0].text, Msg(3278) + "\r\n" + Msg(3279));
}

// The file starts directly with the tool block, without the four head records. The warning then
// consists of message 3279 alone, where the old kind of file puts message 3278 in front of it.
TEST_F(VectorFileLoadTest, ZeroPlungeFeedOfANewPathFileGivesTheShortWarning) {
    WriteRecords("New.LG1", ToolBlock(0, 0.0f));
    script::PushBoxAnswer(test::kIdOk);
    LoadVectorFileIntoLayers(WorkFolder + "New.LG1", kLoadDrawn | kLoadQuiet);
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(script::BoxesShown()[0].text, Msg(3279));
}

TEST_F(VectorFileLoadTest, PenBeyondMaxLayerRaisesTheLayerCountAndWarnsOnce) {
    // Starting at 5 makes pen 7 lie two layers beyond the end, so layer 6 has to be created on the
    // way although no record goes there.
    MaxLayer = 5;
    // A stale file of a layer that does not exist yet is emptied when the layer is made.
    SetLayer(7, {{op::Point, 99, 99, 0}});
    // Both 7.4 and 6.6 round to layer 7. The first contour start comes before any pen record and
    // therefore goes to layer 0; the three drawing records after it all go to layer 7.
    WriteRecords("Pens.LG1", {{op::ContourStart, 1, 0, 0},
                              {op::PenChange, 7.4f, 0, 0},
                              {op::ContourStart, 2, 0, 0},
                              {op::Point, 3, 0, 0},
                              {op::PenChange, 7.4f, 0, 0},
                              {op::PenChange, 6.6f, 0, 0},
                              {op::Point, 4, 0, 0}});
    script::PushBoxAnswer(test::kIdOk);

    LoadVectorFileIntoLayers(WorkFolder + "Pens.LG1", kLoadDrawn);

    EXPECT_EQ(MaxLayer, 7);
    // The stored byte is a count while MaxLayer is the highest index, so layers 0 to 7 give 8.
    EXPECT_EQ(Section3Byte(kLayerCountByte), 8);
    EXPECT_TRUE(test::PosixFileExists(Path("Layer6.TMP")));
    EXPECT_TRUE(Layer(6).empty());
    EXPECT_EQ(OpsOf(Layer(0)), (std::vector<uint8_t>{op::ContourStart}));
    // Three records, not four: the stale point at (99, 99) would stand in front if the layer file
    // had not been emptied when the layer was made.
    EXPECT_EQ(OpsOf(Layer(7)), (std::vector<uint8_t>{op::ContourStart, op::Point, op::Point}));
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(script::BoxesShown()[0].text, Msg(1513) + "\r\n" + Msg(1514));
}

// Pen 7 raises the layers from 5 to 7 and pen 12 raises them again to 12. A single answer is
// queued and a single box is expected, so the warning belongs to the load and not to each raise.
TEST_F(VectorFileLoadTest, SecondRaiseInOneLoadDoesNotWarnAgain) {
    MaxLayer = 5;
    WriteRecords("Pens.LG1", {{op::PenChange, 7, 0, 0}, {op::Point, 1, 0, 0}, {op::PenChange, 12, 0, 0}, {op::Point, 2, 0, 0}});
    script::PushBoxAnswer(test::kIdOk);
    LoadVectorFileIntoLayers(WorkFolder + "Pens.LG1", kLoadDrawn);
    EXPECT_EQ(MaxLayer, 12);
    EXPECT_EQ(Section3Byte(kLayerCountByte), 13);
    EXPECT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(Layer(12).size(), 1u);
}

// Values are rounded to the nearest whole number with halves going to the even one: 0.5 gives 0,
// 1.5 and 2.5 both give 2. Rounded values outside 0 to 49 end on 49, negative ones included, while
// -0.4 rounds to 0 and stays there. NaN and infinity are refused.
TEST_F(VectorFileLoadTest, PenValuesMapToLayers) {
    struct Case {
        float x;
        bool taken;
        uint8_t layer;
    };
    const Case cases[] = {{7.4f, true, 7},  {0.5f, true, 0},   {1.5f, true, 2},    {2.5f, true, 2},
                          {-3.0f, true, 49}, {50.0f, true, 49}, {49.4f, true, 49}, {1e30f, true, 49},
                          {-0.4f, true, 0},  {NAN, false, 0},   {INFINITY, false, 0}};
    for (const Case& c : cases) {
        uint8_t layer = 0;
        EXPECT_EQ(PenRecordLayer(c.x, layer), c.taken) << c.x;
        // For a refused value the layer column of the table is a filler, so it is not compared.
        if (c.taken) {
            EXPECT_EQ(layer, c.layer) << c.x;
        }
    }
}

// The refused pen record is neither stored nor acted on: both points land in layer 0, the current
// layer stays as it was, and no layer is added and no box shown.
TEST_F(VectorFileLoadTest, PenRecordThatIsNotANumberIsRefused) {
    WriteRecords("Nan.LG1", {{op::Point, 1, 0, 0}, {op::PenChange, NAN, 0, 0}, {op::Point, 2, 0, 0}});
    LoadVectorFileIntoLayers(WorkFolder + "Nan.LG1", kLoadDrawn);
    EXPECT_EQ(Layer(0).size(), 2u);
    EXPECT_EQ(MaxLayer, 15);
    EXPECT_TRUE(script::BoxesShown().empty());
}

// Op 9 ends a path. A second one is dropped when it directly follows another in the file. The
// comparison is with the preceding file record, not the last stored one: in 10, 9, 3, 9 the op 3
// is dropped, yet both ends are kept.
TEST_F(VectorFileLoadTest, PathEndRecordsInARow) {
    struct Case {
        const char* name;
        std::vector<uint8_t> ops;
        std::vector<uint8_t> stored;
    };
    const Case cases[] = {
        {"two in a row are stored once", {10, 9, 9}, {10, 9}},
        {"a dropped record between keeps both", {10, 9, 3, 9}, {10, 9, 9}},
        {"a Bezier point between counts as a point", {10, 9, 14, 9}, {10, 9, 10, 9}},
    };
    for (const Case& c : cases) {
        // These loads do not ask for a new drawing, so the layer is emptied by hand; otherwise the
        // records of the case before could still be in it.
        CreateEmptyFile(LayerFileName(0));
        std::vector<TVectorRecord> records;
        for (uint8_t o : c.ops) records.push_back({o, 1, 1, 0});
        WriteRecords("Ends.LG1", records);
        LoadVectorFileIntoLayers(WorkFolder + "Ends.LG1", kLoadDrawn);
        EXPECT_EQ(OpsOf(Layer(0)), c.stored) << c.name;
    }
}

// With the setting at 0 an arc needs a starting position. The first arc has none and is stored as
// one move record; the second starts at the contour start (10, 0) and is broken into points.
TEST_F(VectorFileLoadTest, ArcBeforeAContourIsKeptAsMoveAndAfterItBecomesPoints) {
    SetArcMode(0);
    const float quarter = std::numbers::pi_v<float> / 2;
    WriteRecords("Arc.LG1", {{op::Arc, 10, 0, quarter}, {op::ContourStart, 10, 0, -1.5f}, {op::Arc, 10, 0, quarter}});
    LoadVectorFileIntoLayers(WorkFolder + "Arc.LG1", kLoadDrawn);
    const std::vector<TVectorRecord> layer = Layer(0);
    // Move, contour start and at least two points. The check also keeps the indexing and
    // layer.back() below within the vector.
    ASSERT_GE(layer.size(), 4u);
    EXPECT_EQ(+layer[0].Op, op::RapidMove);
    EXPECT_EQ(+layer[1].Op, op::ContourStart);
    for (size_t i = 2; i < layer.size(); ++i) {
        EXPECT_EQ(+layer[i].Op, op::Point);
        EXPECT_NEAR(std::hypot(layer[i].X, layer[i].Y), 10.0f, 1e-3f);
        // The depth comes from the contour start. The Z of the arc record holds the angle, about
        // 1.57, and must not turn up as a height.
        EXPECT_FLOAT_EQ(layer[i].Z, -1.5f);
    }
    // A quarter turn about the origin from (10, 0) ends at (0, 10), which fixes both the direction
    // of the turn and its length.
    EXPECT_NEAR(layer.back().X, 0.0f, 1e-4f);
    EXPECT_NEAR(layer.back().Y, 10.0f, 1e-4f);
}

// The kind of point made from an arc follows the record before it: after a 3D point the arc gives
// 3D points, after a contour start plain ones.
TEST_F(VectorFileLoadTest, ArcAfterA3DPointGives3DPointsAndTheSettingKeepsArcs) {
    SetArcMode(0);
    const float quarter = std::numbers::pi_v<float> / 2;
    WriteRecords("Arc.LG1", {{op::ContourStart, 0, 0, 0}, {op::Point3D, 10, 0, -2}, {op::Arc, 10, 0, quarter}});
    LoadVectorFileIntoLayers(WorkFolder + "Arc.LG1", kLoadDrawn);
    const std::vector<TVectorRecord> points = Layer(0);
    ASSERT_GT(points.size(), 3u);
    // Index 0 is the contour start and index 1 the 3D point from the file, so the points made from
    // the arc begin at 2.
    for (size_t i = 2; i < points.size(); ++i) EXPECT_EQ(+points[i].Op, op::Point3D);

    // The same file is loaded again with nothing but the setting changed. The arc now stays a
    // single record, stored with the move op, instead of a row of points.
    SetArcMode(1);
    CreateEmptyFile(LayerFileName(0));
    LoadVectorFileIntoLayers(WorkFolder + "Arc.LG1", kLoadDrawn);
    EXPECT_EQ(OpsOf(Layer(0)), (std::vector<uint8_t>{op::ContourStart, op::Point3D, op::RapidMove}));
}

// The stored length stops before the first zero and is held to the 11 characters of the field: a
// zero at position 4 gives 3, and a length byte of 200 without a zero gives 11. The characters are
// left alone, even those after the zero.
TEST_F(VectorFileLoadTest, ToolNamePartLengths) {
    struct Case {
        const char* name;
        uint8_t length;
        int zeroAt;  // 1-based position of a zero character, 0 for none
        uint8_t stored;
    };
    const Case cases[] = {
        {"eleventh character zero", 11, 11, 10},
        {"zero at position 4", 11, 4, 3},
        {"no zero", 11, 0, 11},
        {"length beyond the field", 200, 0, 11},
    };
    for (const Case& c : cases) {
        uint8_t bytes[12];
        bytes[0] = c.length;
        // Fills the field with B to L, none of them zero, so the zero planted by the case is the
        // only one.
        for (int i = 1; i < 12; ++i) bytes[i] = static_cast<uint8_t>('A' + i);
        if (c.zeroAt > 0) bytes[c.zeroAt] = 0;
        TVectorRecord r{op::ToolName1, 0, 0, 0};
        std::memcpy(&r.X, bytes, 12);
        CreateEmptyFile(LayerFileName(0));
        WriteRecords("Name.LG1", {r});
        LoadVectorFileIntoLayers(WorkFolder + "Name.LG1", kLoadDrawn);
        const std::vector<TVectorRecord> layer = Layer(0);
        ASSERT_EQ(layer.size(), 1u) << c.name;
        uint8_t stored[12];
        std::memcpy(stored, &layer[0].X, 12);
        EXPECT_EQ(stored[0], c.stored) << c.name;
        EXPECT_EQ(std::memcmp(stored + 1, bytes + 1, 11), 0) << c.name;
    }
}

// The plate comes from the file's extents, not from the drawn points, which reach only from 10 to
// 20. Of the four records written, the contour start and the point are stored.
TEST_F(VectorFileLoadTest, TwoDimensionalFileAsNewDrawingSetsThePlateFromItsExtents) {
    test::WriteFileBytes(Path("Plate.H2R"), test::Record2DBytes({{op::ExtentsMin, 0, 0},
                                                                 {op::ExtentsMax, 100, 100},
                                                                 {op::ContourStart, 10, 10},
                                                                 {op::Point, 20, 20}}));
    SetLayer(0, {{op::Point, 5, 5, 5}});
    LoadVectorFileIntoLayers(WorkFolder + "Plate.H2R", kLoadAsNewDrawing | kLoadDrawn);
    TWorldRect plate = PlateRect;
    EXPECT_EQ(+plate.Op1, 0);
    EXPECT_FLOAT_EQ(plate.X1, 0.0f);
    EXPECT_FLOAT_EQ(plate.Y1, 0.0f);
    EXPECT_FLOAT_EQ(plate.X2, 100.0f);
    EXPECT_FLOAT_EQ(plate.Y2, 100.0f);
    // The old drawing is gone; the 2D records get Z 0.
    const std::vector<TVectorRecord> layer = Layer(0);
    ASSERT_EQ(layer.size(), 2u);
    EXPECT_EQ(+layer[1].Z, 0.0f);
    // The plate is stored in section 3 at byte 14.
    uint8_t section[120] = {};
    ReadParamSection(kViewSettingsSection, section, sizeof section);
    EXPECT_EQ(std::memcmp(section + 14, &plate, sizeof plate), 0);

    test::WriteFileBytes(Path("Plate.H2R"), test::Record2DBytes({{op::ExtentsMin, 0, 0},
                                                                 {op::ExtentsMax, 100, 100},
                                                                 {op::ContourStart, 10, 10},
                                                                 {op::Point, 150, 20}}));
    // The point at X 150 lies beyond the extents of 100, so the plate grows to 150 in X. Y keeps
    // the 100 of the extents, because the drawing stays below it.
    LoadVectorFileIntoLayers(WorkFolder + "Plate.H2R", kLoadAsNewDrawing | kLoadDrawn);
    EXPECT_FLOAT_EQ(PlateRect.X2, 150.0f);
    EXPECT_FLOAT_EQ(PlateRect.Y2, 100.0f);
}

// A file with nothing but a head record gives no extent to take a plate from, so the 300 by 200
// plate stays even though a new drawing was asked for.
TEST_F(VectorFileLoadTest, NewDrawingWithoutDrawingRecordsKeepsThePlate) {
    TWorldRect plate{};
    plate.X2 = 300;
    plate.Y2 = 200;
    PlateRect = plate;
    WriteRecords("Empty.LG1", {{op::HeaderThird, 1, 0, 0}});
    LoadVectorFileIntoLayers(WorkFolder + "Empty.LG1", kLoadAsNewDrawing);
    EXPECT_FLOAT_EQ(PlateRect.X2, 300.0f);
    EXPECT_FLOAT_EQ(PlateRect.Y2, 200.0f);
}

// A new drawing empties the old layers, so a file has to be refused before that happens. The
// single record in layer 0 must survive all three loads, and the refusal shows no box.
TEST_F(VectorFileLoadTest, FileThatCannotBeLoadedLeavesTheDrawing) {
    SetLayer(0, {{op::Point, 5, 5, 5}});
    for (const char* name : {"Missing.LG1", "Unknown.XYZ", "Project.SLD"}) {
        // This file does exist and has content, so it is refused for its kind and not because it
        // cannot be found.
        if (std::string(name) == "Project.SLD") test::WriteFileBytes(Path(name), std::vector<uint8_t>(400, 0));
        LoadVectorFileIntoLayers(WorkFolder + name, kLoadAsNewDrawing | kLoadDrawn);
        EXPECT_EQ(Layer(0).size(), 1u) << name;
    }
    EXPECT_TRUE(script::BoxesShown().empty());
}

TEST_F(VectorFileLoadTest, ShortWriteStopsTheLoadWithErrorEightAndKeepsThePlate) {
    std::vector<TVectorRecord> records;
    for (int i = 0; i < 3000; ++i) records.push_back({op::Point, static_cast<float>(i), 1, 0});
    WriteRecords("Big.LG1", records);
    TWorldRect plate{};
    plate.X2 = 300;
    PlateRect = plate;
    // The fault is tied to writes on the file of layer 0, so reading Big.LG1 is not disturbed.
    platform::InjectFault(platform::FileOp::Write, 2, platform::kErrDiskFull, "Layer0");
    script::PushBoxAnswer(test::kIdOk);

    LoadVectorFileIntoLayers(WorkFolder + "Big.LG1", kLoadAsNewDrawing | kLoadDrawn);
    // Faults are cleared before the layer is read back, so that the checks and the clean-up work
    // on normal files.
    platform::ClearFaults();

    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(script::BoxesShown()[0].caption, kErrorCaption);
    // The records written before the failure stay: 1000 of 3000. The plate keeps its 300 although
    // the stored points already reach X 999, so a broken load does not set it.
    EXPECT_EQ(Layer(0).size(), 1000u);
    EXPECT_FLOAT_EQ(PlateRect.X2, 300.0f);
}

// The key is waiting before the load starts, yet 5000 of the 12000 records arrive: the load
// finishes its block before it looks for Escape and asks. After Yes the remaining 7000 are not
// loaded.
TEST_F(VectorFileLoadTest, EscapeStopsAfterTheCurrentBlock) {
    std::vector<TVectorRecord> records;
    for (int i = 0; i < 12000; ++i) records.push_back({op::Point, static_cast<float>(i), 1, 0});
    WriteRecords("Big.LG1", records);
    CreateMainWindow(WS_MAXIMIZE, 1);
    OpenGraphicsContext();
    script::TypeChar(27);
    script::PushBoxAnswer(test::kIdYes);  // the abort is confirmed
    LoadVectorFileIntoLayers(WorkFolder + "Big.LG1", kLoadDrawn);
    EXPECT_EQ(Layer(0).size(), 5000u);
    EXPECT_EQ(script::BoxesShown().size(), 1u);
}

// Ops 1 and 5 are the extents pair. It is skipped at the start of the file, but not when op 6
// follows it, and not when it stands further in. In the last row 27, 2, 130 and 159 are dropped
// wherever they come.
TEST_F(VectorFileLoadTest, FirstRecordWithoutToolHeader) {
    struct Case {
        const char* name;
        std::vector<uint8_t> ops;
        std::vector<uint8_t> stored;
    };
    const Case cases[] = {
        {"extents pair skipped", {1, 5, 11, 10}, {11, 10}},
        {"extents pair before an op-6 record kept", {1, 5, 6, 11}, {1, 5, 6, 11}},
        {"no extents pair", {11, 1, 5, 10}, {11, 1, 5, 10}},
        {"drawing kinds dropped", {11, 27, 2, 130, 159, 10}, {11, 10}},
    };
    for (const Case& c : cases) {
        CreateEmptyFile(LayerFileName(0));
        std::vector<TVectorRecord> records;
        for (uint8_t o : c.ops) records.push_back({o, 1, 1, 0});
        WriteRecords("First.LG1", records);
        LoadVectorFileIntoLayers(WorkFolder + "First.LG1", kLoadDrawn);
        EXPECT_EQ(OpsOf(Layer(0)), c.stored) << c.name;
    }
}

// The argument is a number of layers, so 20 gives a MaxLayer of 19. Asking for 10 leaves the 15
// already there, and 300 is held at a MaxLayer of 50.
TEST_F(VectorFileLoadTest, RaiseLayerCountOnlyGrows) {
    RaiseLayerCount(10);
    EXPECT_EQ(MaxLayer, 15);
    RaiseLayerCount(20);
    EXPECT_EQ(MaxLayer, 19);
    EXPECT_EQ(Section3Byte(kLayerCountByte), 20);
    RaiseLayerCount(300);
    EXPECT_EQ(MaxLayer, 50);
}

}  // namespace
}  // namespace zevo
