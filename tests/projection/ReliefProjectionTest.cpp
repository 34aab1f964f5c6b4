// Projection of drawings and path files onto the relief working file: the depth under a
// point, the projector's records and the project command.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/GeneralSettings.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProjectionSections.h"
#include "core/QuietFiles.h"
#include "core/VectorChannels.h"
#include "core/ToolRecord.h"
#include "core/WorkFiles.h"
#include "platform/Script.h"
#include "projection/ProjectionCommands.h"
#include "projection/ProjectionSupport.h"
#include "projection/ReliefProjection.h"
#include "tooltable/ToolTable.h"
#include "ui/NotAvailable.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/ExternalTool.h"
#include "support/DialogTestScript.h"  // after TestSupport.h, which it uses
#include "support/LayerChoiceScreen.h"
#include "support/VectorFiles.h"
#include "support/ViewScreen.h"

namespace zevo {
namespace {

namespace script = platform::script;
using Records = std::vector<TVectorRecord>;

TVectorRecord Rec(uint8_t o, float x, float y, float z = 0.0f) { return TVectorRecord{o, x, y, z}; }

// 4 rows x 5 columns, cell size 1, Z step 0.01, origin 0, MaxRaw 100. The cell in file
// row r (top first) and column c holds 10 r + 3 c + r c, so the surface is bilinear over
// the whole relief: at (x, y), with r = 3 - y, the raw height is 10 r + 3 x + r x.
constexpr int kRows = 4, kColumns = 5;
double SlopedRaw(double x, double y) {
    const double r = 3.0 - y;
    return 10.0 * r + 3.0 * x + r * x;
}
double SlopedDepth(double x, double y) { return (100.0 - SlopedRaw(x, y)) * 0.01; }

// The layer panel's button of a layer (MaxLayer 15: columns of 8 at the top right of the
// 1024 x 768 screen).
int ButtonX(int layer) { return 431 + (35 * (layer / 8) + 2) * 8 + 100; }
int ButtonY(int layer) { return 20 * (layer % 8) + 48 + 8; }

class ReliefProjectionTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadParamStore();
        OpenMessageFile();
        test::SetUpPickingScreen();
        ReliefZAbsolute = 0;
    }
    void TearDown() override {
        ReliefZAbsolute = 0;
        ProgramFolderTest::TearDown();
    }

    void WriteSlopedRelief(const std::string& title = "T", float originZ = 0.0f) {
        TReliefHeader h = test::Relief16Header(kRows, kColumns, 0, 100);
        h.OriginZ = originZ;
        h.Title = title;
        std::vector<int16_t> cells;
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c) cells.push_back(static_cast<int16_t>(10 * r + 3 * c + r * c));
        test::WriteReliefFile(Path(kReliefWorkFile), h, cells);
    }
    void WriteFlatRelief(int16_t raw) {
        test::WriteReliefFile(Path(kReliefWorkFile), test::Relief16Header(kRows, kColumns, 0, 100),
                              std::vector<int16_t>(kRows * kColumns, raw));
    }
    static TProjectionRecord Record(float step) {
        TProjectionRecord r{};
        ReadParamSection(kProjectionSection, &r, sizeof r);
        r.StepX = r.StepY = step;
        r.ZMax = 0.0f;
        r.SourceMode = kSourcesDrawing;
        r.LiftEnabled = 0;
        r.AutoFit = 1;
        return r;
    }
    Records Project(const Records& source, TProjectionRecord& record, float z) {
        test::WriteRecordFile(Path("src.TMP"), source);
        CreateEmptyFile(Path("dst.TMP"));
        bool abort = true;
        ProjectFileOntoRelief(record, Path("src.TMP"), Path("dst.TMP"), abort, z);
        EXPECT_FALSE(abort);
        return test::ReadRecordFile(Path("dst.TMP"));
    }
};

struct DepthCase {
    double x, y;
    bool inside;
};

TEST_F(ReliefProjectionTest, DepthIsBilinearInsideAndZeroOnTheTopRowTheLastColumnAndOutside) {
    WriteSlopedRelief("T", -2.0f);
    const DepthCase cases[] = {
        {0.0, 0.0, true},   {1.5, 0.25, true}, {2.25, 1.75, true}, {3.9, 2.9, true},  {0.5, 2.999, true},
        {4.0, 1.0, false},  {4.5, 1.0, false}, {1.0, 3.0, false},  {1.0, 3.5, false}, {-2.0, 1.0, false},
        {1.0, -1.5, false}, {9.0, 9.0, false},
    };
    for (const bool absolute : {false, true}) {
        TReliefDepthSampler sampler;
        ASSERT_TRUE(sampler.Load(ReliefFileName, absolute));
        for (const DepthCase& c : cases) {
            const double want = !c.inside ? 0.0 : absolute ? 2.0 - SlopedRaw(c.x, c.y) * 0.01 : SlopedDepth(c.x, c.y);
            EXPECT_NEAR(sampler.DepthAt(c.x, c.y), want, 1e-6) << c.x << ", " << c.y << " absolute " << absolute;
        }
    }
}

// A random relief and 10,000 random points inside its inner cells, each projected as a
// contour of one point, against scipy.ndimage.map_coordinates (order 1) on the same raster.
TEST_F(ReliefProjectionTest, ProjectedDepthsEqualLinearMapCoordinatesOfScipy) {
    constexpr int rows = 60, columns = 80;
    TReliefHeader h{};
    BuildReliefHeader(h, rows, columns, -20000, 20000, 0.7f, 0.45f, 0.001f, -12.5f, 3.25f, 0.0f, "R");
    std::mt19937 random(20261215);
    std::uniform_int_distribution<int> raws(-20000, 20000);
    std::vector<int16_t> cells(rows * columns);
    for (int16_t& cell : cells) cell = static_cast<int16_t>(raws(random));
    test::WriteReliefFile(Path(kReliefWorkFile), h, cells);
    std::uniform_real_distribution<float> ux(0.0f, (columns - 1) * 0.7f * 0.99999f);
    std::uniform_real_distribution<float> uy(0.0f, (rows - 1) * 0.45f * 0.99999f);
    Records source;
    for (int i = 0; i < 10000; ++i) {
        const float x = -12.5f + ux(random), y = 3.25f + uy(random);
        source.push_back(Rec(op::ContourStart, x, y));
        source.push_back(Rec(op::Point3D, x, y, 0.0f));
    }
    TProjectionRecord record = Record(1.0f);
    const Records out = Project(source, record, 0.0f);
    ASSERT_EQ(out.size(), source.size());
    std::vector<float> points;  // x, y, depth
    for (size_t i = 1; i < out.size(); i += 2) points.insert(points.end(), {out[i].X, out[i].Y, out[i].Z});
    std::vector<uint8_t> pointBytes(points.size() * 4);
    std::memcpy(pointBytes.data(), points.data(), pointBytes.size());
    test::WriteFileBytes(Path("points.f4"), pointBytes);
    const std::string script =
        "import numpy\n"
        "from scipy.ndimage import map_coordinates\n"
        "raw = numpy.fromfile('" + Path(kReliefWorkFile) + "', '<i2')[64:].reshape(60, 80).astype(numpy.float64)\n"
        "p = numpy.fromfile('" + Path("points.f4") + "', '<f4').reshape(-1, 3).astype(numpy.float64)\n"
        "c = (p[:, 0] - numpy.float32(-12.5)) / numpy.float64(numpy.float32(0.7))\n"
        "r = 59 - (p[:, 1] - numpy.float32(3.25)) / numpy.float64(numpy.float32(0.45))\n"
        "h = map_coordinates(raw, [r, c], order=1)\n"
        "want = (20000 - h) * numpy.float64(numpy.float32(0.001))\n"
        "err = numpy.abs(want - p[:, 2]).max()\n"
        "assert len(p) == 10000\n"
        "assert err <= 0.0001, err\n"
        "print('ok')\n";
    const test::ToolRun run = test::RunTool({test::SystemPython(), "-c", script});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output, "ok\n");
}

TEST_F(ReliefProjectionTest, DrawingPointsTakeTheCutDepthAndLongSegmentsAreDivided) {
    WriteSlopedRelief();
    TProjectionRecord record = Record(0.1f);
    TVectorRecord header155 = Rec(op::ToolFunction, 21, 4, 5);
    TVectorRecord header156 = Rec(op::ToolFeed, 2, 0.3f, 7);
    // The op-10 record at Z 2 takes the depth 0.3 of the op-156 record (not the 0.7 passed).
    const Records out = Project({header155, header156, Rec(op::ContourStart, 1, 1), Rec(op::Point, 1.25f, 1, 2)},
                                record, 0.7f);
    header155.X = 33.0f;
    const float d0 = static_cast<float>(SlopedDepth(1.0, 1.0)) + 0.3f;
    const float d1 = static_cast<float>(SlopedDepth(1.125, 1.0)) + 0.3f;
    const float d2 = static_cast<float>(SlopedDepth(1.25, 1.0)) + 0.3f;
    // 0.25 mm with a step of 0.1 gives Trunc (2.5) = 2 parts of 0.125 mm.
    test::ExpectRecordsNear(out,
                            {header155, header156, Rec(op::ContourStart, 1, 1, 0), Rec(op::Point3D, 1, 1, d0),
                             Rec(op::Point3D, 1.125f, 1, d1), Rec(op::Point3D, 1.25f, 1, d2)},
                            1e-5f);
    EXPECT_NEAR(record.ZMax, std::max({d0, d1, d2}), 1e-5f);
}

TEST_F(ReliefProjectionTest, PathPointsAddTheirOwnZAndFlatRunsAreThinned) {
    WriteFlatRelief(40);  // depth 0.6 everywhere inside
    TProjectionRecord record = Record(0.5f);
    record.ZMax = 5.0f;  // a larger ZMax stays
    const Records out = Project({Rec(op::ContourStart, 0.5f, 0.5f), Rec(op::Point3D, 2.5f, 0.5f, 0),
                                 Rec(op::RapidMove, 2.5f, 1.0f, 0.25f), Rec(op::Point3D, 3.5f, 1.0f, 0.25f),
                                 Rec(op::Point3D, 4.5f, 1.0f, 0.25f)},
                                record, 1.0f);
    // The first segment is 4 parts at one depth: the pending third point comes out before
    // the end; the move to Z 0.25 is one step; the last point lies in the last column.
    test::ExpectRecordsNear(out,
                            {Rec(op::ContourStart, 0.5f, 0.5f, 0), Rec(op::Point3D, 0.5f, 0.5f, 0.6f),
                             Rec(op::Point3D, 2.0f, 0.5f, 0.6f), Rec(op::Point3D, 2.5f, 0.5f, 0.6f),
                             Rec(op::RapidMove, 2.5f, 1.0f, 0.85f), Rec(op::Point3D, 3.0f, 1.0f, 0.85f),
                             Rec(op::Point3D, 3.5f, 1.0f, 0.85f), Rec(op::Point3D, 4.0f, 1.0f, 0.25f),
                             Rec(op::Point3D, 4.5f, 1.0f, 0.25f)},
                            1e-5f);
    EXPECT_FLOAT_EQ(record.ZMax, 5.0f);
}

struct ContourStartCase {
    uint8_t source;
    float startZ;   // Z of the contour start in the source
    float heightZ;  // the Z the segment to the first point starts from
};

// A relief-model object starts with its property tag in the Z of the contour start; the
// segment from there to a 3D point must not take the tag as a height.
TEST_F(ReliefProjectionTest, AContourStartsTagIsNoHeightOfTheSegmentItBegins) {
    WriteFlatRelief(40);  // depth 0.6 everywhere inside
    const ContourStartCase cases[] = {
        {kSourcesWorkLayers, -1023.0f, 0.0f},  // property 23 in a path layer
        {kSourcesDrawing, -1023.0f, 0.0f},     // property 23 in the drawing
        {kSourcesDrawing, -4.0f, 0.0f},        // support-point machining tag in the drawing
        {kSourcesWorkLayers, 0.5f, 0.5f},      // a path's move height stays a height
    };
    for (const ContourStartCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.source << " start Z " << c.startZ);
        TProjectionRecord record = Record(0.5f);
        record.SourceMode = c.source;
        const Records out =
            Project({Rec(op::ContourStart, 0.5f, 0.5f, c.startZ), Rec(op::Point3D, 2.5f, 0.5f, 0.25f)}, record, 1.0f);
        Records want{Rec(op::ContourStart, 0.5f, 0.5f, 0), Rec(op::Point3D, 0.5f, 0.5f, 0.6f)};
        for (int k = 1; k <= 4; ++k)
            want.push_back(Rec(op::Point3D, 0.5f + 0.5f * k, 0.5f, 0.6f + c.heightZ + (0.25f - c.heightZ) * k / 4.0f));
        test::ExpectRecordsNear(out, want, 1e-4f);
        for (const TVectorRecord& r : out) EXPECT_GT(+r.Z, -1.0f);
    }
}

TEST_F(ReliefProjectionTest, AnStlCorrectionTitleGivesOp158OnlyInTheAbsoluteMode) {
    struct Case {
        std::string title;
        bool absolute;
        bool correction;
    };
    const Case cases[] = {{"STL #ZKORR 12.5", true, true},
                          {"STL #ZKORR 12.5", false, false},
                          {"STL #ZKORR abc", true, false},
                          {"STL #KORR 12.5", true, false}};
    for (const Case& c : cases) {
        WriteSlopedRelief(c.title, -2.0f);
        ReliefZAbsolute = c.absolute ? 1 : 0;
        TProjectionRecord record = Record(10.0f);
        const Records out = Project({Rec(op::ContourStart, 1, 1), Rec(op::Point3D, 2, 1, 0),
                                     Rec(op::ContourStart, 1, 2), Rec(op::Point3D, 2, 2, 0)},
                                    record, 0.0f);
        ASSERT_FALSE(out.empty());
        size_t count158 = 0;
        for (const TVectorRecord& r : out) count158 += r.Op == op::ZCorrection ? 1 : 0;
        if (c.correction) {
            EXPECT_EQ(out[0].Op, op::ZCorrection) << c.title;
            EXPECT_FLOAT_EQ(out[0].Z, 12.5f);
            EXPECT_EQ(count158, 1u) << c.title;
        } else {
            EXPECT_EQ(count158, 0u) << c.title << " absolute " << c.absolute;
        }
    }
}

TEST_F(ReliefProjectionTest, ProjectingAgainInDrawingModeReplacesPLayer0ByTheProjectionOfItsContents) {
    WriteFlatRelief(40);
    test::WriteRecordFile(Path("PLayer0.TMP"), {Rec(op::ContourStart, 1, 1), Rec(op::Point3D, 2, 1, 0.1f)});
    test::WriteRecordFile(Path("PLayer2.TMP"), {Rec(op::ContourStart, 1, 1), Rec(op::Point3D, 2, 1, 0.1f)});
    TProjectionRecord record = Record(1.0f);
    record.ZMax = 3.0f;
    script::PushBoxAnswer(platform::IDYES);  // project again: yes
    ProjectOntoRelief(record, true);
    test::ExpectRecordsNear(test::ReadRecordFile(Path("PLayer0.TMP")),
                            {Rec(op::ContourStart, 1, 1, 0), Rec(op::Point3D, 1, 1, 0.6f), Rec(op::Point3D, 2, 1, 0.7f)},
                            1e-5f);
    EXPECT_FALSE(test::PosixFileExists(Path("PLayer2.TMP")));
    EXPECT_FLOAT_EQ(record.ZMax, 3.0f);  // kept over a projection again
}

TEST_F(ReliefProjectionTest, WithoutAReliefNothingIsProjectedAndMessage42IsShown) {
    test::WriteRecordFile(Path("PLayer0.TMP"), {Rec(op::ContourStart, 1, 1), Rec(op::Point3D, 2, 1, 0.1f)});
    DeleteFileIfExists(Path(kReliefWorkFile));
    TProjectionRecord record = Record(1.0f);
    script::PushBoxAnswer(platform::IDOK);
    ProjectOntoRelief(record, true);
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_NE(script::BoxesShown()[0].text.find(GetMessageText(42, -39)), std::string::npos);
    EXPECT_EQ(test::ReadRecordFile(Path("PLayer0.TMP")).size(), 2u);
}

// Item 2 of the menu of command 8795 projects the current layer's drawing with the
// tool's depth and moves the projection into the layer chosen; the menu then opens again
// until it is cancelled.
TEST_F(ReliefProjectionTest, MoveOffsetsComeFromFittingTypedNumbersElseFromTheCursor) {
    struct Case {
        uint8_t kind;
        const char* typed;
        float dx, dy;
        bool moves;
    };
    // Reference point (10, 20), cursor at (13, 24.5).
    const Case cases[] = {
        {3, "2.5", 2.5f, 0.0f, true},     {4, "-1", 0.0f, -1.0f, true},   {2, "1 2", 1.0f, 2.0f, true},
        {1, "15 18", 5.0f, -2.0f, true},  {2, "", 3.0f, 4.5f, true},      {3, "", 3.0f, 0.0f, true},
        {1, "7", 3.0f, 4.5f, true},       {3, "0.0005", 0.0005f, 0.0f, false},
    };
    for (const Case& c : cases) {
        float dx = 99, dy = 99;
        EXPECT_EQ(MoveOffsetsFromInput(c.kind, c.typed, 13.0f, 24.5f, 10.0f, 20.0f, dx, dy), c.moves) << c.typed;
        EXPECT_NEAR(dx, c.dx, 1e-6) << int(c.kind) << " '" << c.typed << "'";
        EXPECT_NEAR(dy, c.dy, 1e-6) << int(c.kind) << " '" << c.typed << "'";
    }
}

TEST_F(ReliefProjectionTest, MovingTheDrawingCentresItOrItsOriginOnTheRelief) {
    WriteFlatRelief(40);  // 0 .. 4 x 0 .. 3: centre (2, 1.5)
    TProjectionRecord record = Record(1.0f);
    const Records drawing = {Rec(op::ContourStart, 10, 20), Rec(op::Point, 14, 20), Rec(op::Point, 14, 26)};
    struct Case {
        int16_t choice;
        float dx, dy;
    };
    static int16_t choice = 0;
    MoveSourceMenuTestSeam = [](TChoiceMenu& menu) { menu.Choice = choice; };
    for (const Case c : {Case{6, 2.0f - 12.0f, 1.5f - 23.0f}, Case{5, 2.0f, 1.5f}, Case{0, 0.0f, 0.0f}}) {
        test::WriteRecordFile(Path(kScratchFile), drawing);
        choice = c.choice;
        MoveProjectionSource(record);
        const Records out = test::ReadRecordFile(Path(kScratchFile));
        ASSERT_EQ(out.size(), drawing.size());
        for (size_t i = 0; i < out.size(); ++i) {
            EXPECT_NEAR(out[i].X, drawing[i].X + c.dx, 1e-4) << c.choice;
            EXPECT_NEAR(out[i].Y, drawing[i].Y + c.dy, 1e-4) << c.choice;
        }
    }
    MoveSourceMenuTestSeam = nullptr;
}

// The move menu shows its items whole in either language.
TEST_F(ReliefProjectionTest, TheMoveMenuShowsItsItemsWhole) {
    struct Case {
        const char* language;
        std::string origin, centre;  // items 5 and 6; DOS code page
    };
    const Case cases[] = {
        {"DE", "Nullpunkt auf Reliefmitte", "Auf Relief zentrieren"},
        {"EN", "Origin to relief centre", "Centre on relief"},
    };
    TProjectionRecord record = Record(1.0f);
    static std::vector<std::string> items;
    MoveSourceMenuTestSeam = [](TChoiceMenu& menu) {
        items = {menu.Items[4].str(), menu.Items[5].str()};
        menu.Choice = 0;
    };
    for (const Case& c : cases) {
        test::UseMessagesOf(c.language);
        items.clear();
        MoveProjectionSource(record);
        EXPECT_EQ(items, (std::vector<std::string>{c.origin, c.centre})) << c.language;
    }
    MoveSourceMenuTestSeam = nullptr;
    test::UseMessagesOf("DE");
}

// Code 3304 of the relief-projection loop imports a point text as the relief: the file
// chosen, the options and the new relief accepted as proposed.
TEST_F(ReliefProjectionTest, TheLoopsPointImportMakesThePointTextTheRelief) {
    WriteFlatRelief(50);
    std::string text;
    for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 3; ++col)
            text += std::to_string(col * 0.5) + " " + std::to_string(row * 0.5) + " " + std::to_string(row) + "\r\n";
        text += "NEWROW\r\n";
    }
    test::WriteFileText(Path("GRID.XYZ"), text);
    script::FileDialogAccept(Path("GRID.XYZ"));
    script::PressKey(platform::VK_F1);  // the options as stored
    script::PressKey(platform::VK_F1);  // the new relief as proposed
    TProjectionRecord record = Record(1.0f);
    CommandCode = 3304;
    ProjectionWaitForCommandHook = [] { CommandCode = 9998; };
    RunReliefProjection(record);
    ProjectionWaitForCommandHook = nullptr;
    EXPECT_EQ(LastStandInRoutine, nullptr);
    const TReliefHeader h = test::ReadHeaderBytes(Path(kReliefWorkFile));
    EXPECT_EQ(h.Title.str(), "Import ASCII: GRID.XYZ");
}

class ReliefProjectionMenuTest : public ReliefProjectionTest {
protected:
    void SetUp() override {
        test::ProgramFolderTest::SetUp();
        test::SetUpLayerChoiceScreen();
        OpenMessageFile();
        ReliefZAbsolute = 0;
        for (int n = 0; n <= MaxLayer; ++n) CreateEmptyFile(LayerFileName(n));
    }
};

TEST_F(ReliefProjectionMenuTest, ItemTwoProjectsTheCurrentLayerAndMovesTheResultIntoALayer) {
    WriteSlopedRelief();
    TToolRecord tool{};
    DefaultToolRecord(tool, 0);
    tool.FrK = tool.FrS = 1.5f;
    tool.VXY = 2.0f;
    tool.WSt = 4;
    tool.FEt = 0.5f;
    StoreToolRecord(tool, 3);
    TProjectionRecord record{};
    ReadParamSection(kProjectionSection, &record, sizeof record);
    record.SourceMode = kSourcesDrawing;
    record.LiftEnabled = 0;
    record.StepX = record.StepY = 0.5f;
    WriteParamSection(kProjectionSection, &record, sizeof record);
    test::WriteRecordFile(Path("Layer3.TMP"),
                          {Rec(op::ContourStart, 0.5f, 0.5f), Rec(op::Point, 2.5f, 0.5f), Rec(op::Point, 2.5f, 2.5f)});
    LayerRecordCount[3] = 3;

    static std::vector<int16_t> shown;
    shown.clear();
    ReliefProjectionMenuTestSeam = [](TChoiceMenu& menu) {
        EXPECT_EQ(menu.Title.str(), GetMessageText(2046, -39));
        for (int i = 0; i < 5; ++i) EXPECT_FALSE(menu.Items[i].empty()) << "item " << i + 1 << " has no text";
        EXPECT_EQ(menu.Items[1].str(), GetMessageText(477, -39));
        menu.Choice = shown.empty() ? 2 : 0;
        shown.push_back(menu.Choice);
    };
    script::PressKey(platform::VK_F1);  // the tool values as they are
    test::QueueStages({test::ClickAt(ButtonX(4), ButtonY(4))});
    RunReliefProjectionStart();
    test::FinishStages();
    ReliefProjectionMenuTestSeam = nullptr;
    EXPECT_EQ(shown, (std::vector<int16_t>{2, 0}));

    // Every point of the layer lies at the relief's depth under it plus the cut depth.
    const Records layer = test::ReadRecordFile(Path("Layer4.TMP"));
    size_t points = 0;
    for (const TVectorRecord& r : layer) {
        if (r.Op != op::Point3D) continue;
        ++points;
        EXPECT_NEAR(r.Z, SlopedDepth(r.X, r.Y) + 0.5, 1e-4) << r.X << ", " << r.Y;
    }
    // The command raised the 0.5 mm steps to the 1 mm cells: each 2 mm side has 2 parts.
    EXPECT_EQ(points, 5u);
}

}  // namespace
}  // namespace zevo
