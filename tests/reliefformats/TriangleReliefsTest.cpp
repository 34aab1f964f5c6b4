// Triangle objects into reliefs: the relief over a box, the file-preview service with its
// square box, the quiet STL import (turned box, gaps, median, title), the scaling of
// oversize objects, failed imports that leave the relief, the DXF face import with its
// scan lines, the median rule and the Z = 0 question.
#include "reliefformats/TriangleReliefs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/GeneralSettings.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/ScreenLayout.h"
#include "core/WorkFiles.h"
#include "platform/MessageBox.h"
#include "relief/NewRelief.h"
#include "platform/Script.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

namespace script = platform::script;
constexpr int16_t E = -32767;

std::string AsciiStl(const std::vector<std::vector<float>>& triangles) {
    std::string s = "solid part\n";
    for (const auto& t : triangles) {
        s += "  facet normal 0 0 1\n    outer loop\n";
        for (int i = 0; i < 3; ++i)
            s += "      vertex " + std::to_string(t[3 * i]) + " " + std::to_string(t[3 * i + 1]) + " " +
                 std::to_string(t[3 * i + 2]) + "\n";
        s += "    endloop\n  endfacet\n";
    }
    return s + "endsolid part\n";
}

void WriteRecords(const std::string& path, const std::vector<TVectorRecord>& records) {
    std::vector<uint8_t> bytes(records.size() * sizeof(TVectorRecord));
    if (!bytes.empty()) std::memcpy(bytes.data(), records.data(), bytes.size());
    test::WriteFileBytes(path, bytes);
}

// The height in mm of the cell at world (x, y) of a 16-bit relief file.
float HeightAt(const std::string& path, float x, float y) {
    const TReliefHeader h = test::ReadHeaderBytes(path);
    const std::vector<int16_t> cells = test::ReadReliefCells(path);
    const int c = static_cast<int>(std::lround((x - h.OriginX) / h.CellSizeX));
    const int r = h.Rows - 1 - static_cast<int>(std::lround((y - h.OriginY) / h.CellSizeY));
    const int16_t raw = cells.at(static_cast<size_t>(r) * h.Columns + static_cast<size_t>(c));
    return raw <= -32767 ? -1e9f : h.OriginZ + raw * h.ZStep;
}

class TriangleReliefsTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadParamStore();
        SetAllParamDefaults();
        CalcErrorCode = 0;
    }
    std::string Relief() const { return Path(kReliefWorkFile); }
};

TEST_F(TriangleReliefsTest, TheReliefOfABoxCentresItsHeightRangeAndFillsWithTheMinimum) {
    TExtentsPair box{};
    box.Min = {1, 0, 0, 2};
    box.Max = {5, 18.6f, 9.3f, 4};
    CreateReliefForTriangles(box, 186, 186);
    const TReliefHeader h = test::ReadHeaderBytes(Relief());
    const float zStep = PickZStep(2.0f);
    const int16_t half = static_cast<int16_t>(1.0f / zStep);
    EXPECT_EQ(h.Rows, 186);
    EXPECT_EQ(h.Columns, 186);
    EXPECT_EQ(h.MaxRaw, half);
    EXPECT_EQ(h.MinRaw, -half - 1);
    EXPECT_FLOAT_EQ(h.CellSizeX, 0.1f);
    EXPECT_FLOAT_EQ(h.CellSizeY, 0.05f);
    EXPECT_FLOAT_EQ(h.OriginZ, 3.0f);
    EXPECT_EQ(h.Title.str(), "STL");
    EXPECT_EQ(test::ReadReliefCells(Relief()), std::vector<int16_t>(186u * 186u, static_cast<int16_t>(-half - 1)));
}

TEST_F(TriangleReliefsTest, ThePreviewRendersIntoASquareAroundTheObjectAndTakesNoSnapshot) {
    // 20 x 10 mm, sloping from Z 0 at x = 0 to Z 5 at x = 20.
    WriteRecords(Path(kScratchFile), {{12, 0, 0, 0}, {12, 20, 0, 5}, {12, 20, 10, 5},
                                              {12, 0, 0, 0}, {12, 20, 10, 5}, {12, 0, 10, 0}});
    TExtentsPair e{};
    e.Min = {1, 0, 0, 0};
    e.Max = {5, 20, 10, 5};
    RenderTrianglesIntoRelief(e);
    const TReliefHeader h = test::ReadHeaderBytes(Relief());
    EXPECT_EQ(h.Rows, 186);
    EXPECT_FLOAT_EQ(h.OriginX, 10 - 10.8f);
    EXPECT_FLOAT_EQ(h.OriginY, 5 - 10.8f);
    EXPECT_FLOAT_EQ(h.CellSizeX, 21.6f / 186);
    EXPECT_FLOAT_EQ(h.CellSizeY, 21.6f / 186);
    EXPECT_NEAR(HeightAt(Relief(), 10, 5), 2.5f, 0.2f);
    EXPECT_NEAR(HeightAt(Relief(), 16, 3), 4.0f, 0.2f);
    // Outside the object the cells keep the fill: one step below the object's bottom.
    EXPECT_NEAR(HeightAt(Relief(), 10, -4), 0.0f, 0.001f);
    EXPECT_LT(HeightAt(Relief(), 10, -4), 0.0f);
    EXPECT_FALSE(test::PosixFileExists(Path("ROSICH.TMR")));

    // An unread mesh (the empty extents of the reader) renders nothing.
    test::WriteFileBytes(Relief(), {1, 2, 3});
    TExtentsPair empty{};
    empty.Min = {1, 100000, 100000, 1000000};
    empty.Max = {5, -100000, -100000, -1000000};
    RenderTrianglesIntoRelief(empty);
    EXPECT_EQ(test::ReadFileBytes(Relief()), (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(TriangleReliefsTest, AQuietImportRendersTheObjectIntoABoxFivePercentWider) {
    test::WriteFileText(Path("slope.stl"),
                        AsciiStl({{0, 0, 0, 10, 0, 4, 10, 5, 4}, {0, 0, 0, 10, 5, 4, 0, 5, 0}}));
    EXPECT_TRUE(Import3DObject(1, Path("slope.stl"), 0.25f, 0.25f));
    EXPECT_EQ(CalcErrorCode, 0);
    EXPECT_FLOAT_EQ(PlateRect.X1, -0.25f);
    EXPECT_FLOAT_EQ(PlateRect.X2, 10.25f);
    EXPECT_FLOAT_EQ(PlateRect.Y1, -0.25f);
    EXPECT_FLOAT_EQ(PlateRect.Y2, 5.25f);
    const TReliefHeader h = test::ReadHeaderBytes(Relief());
    EXPECT_EQ(h.Title.str(), "STL #ZKORR 0.0");
    EXPECT_FLOAT_EQ(h.CellSizeX, 0.25f);
    EXPECT_NEAR(HeightAt(Relief(), 5, 2.5f), 2.0f, 0.15f);
    EXPECT_NEAR(HeightAt(Relief(), 9, 1), 3.6f, 0.15f);
    // Outside the object the relief keeps its fill (0 mm over the plate).
    EXPECT_NEAR(HeightAt(Relief(), 5, 5.25f), 0.0f, 0.01f);
}

TEST_F(TriangleReliefsTest, AnOversizeObjectIsScaledOnceWithAWarning) {
    test::WriteFileText(Path("big.stl"), AsciiStl({{0, 0, 0, 20000, 0, 10, 0, 5000, 10}}));
    script::PushBoxAnswer(1);
    EXPECT_TRUE(Import3DObject(1, Path("big.stl"), 10, 10));
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_NE(script::BoxesShown()[0].text.find("20000 x"), std::string::npos);
    EXPECT_NE(script::BoxesShown()[0].text.find("wird skaliert!"), std::string::npos);
    const std::vector<uint8_t> b = test::ReadFileBytes(Path(kScratchFile));
    ASSERT_EQ(b.size(), 39u);
    TVectorRecord second{};
    std::memcpy(&second, b.data() + 13, 13);
    EXPECT_FLOAT_EQ(second.X, 1000.0f);
    EXPECT_FLOAT_EQ(second.Z, 0.5f);
    EXPECT_NEAR(PlateRect.X2 - PlateRect.X1, 1050.0f, 0.01f);
}

TEST_F(TriangleReliefsTest, FailedImportsLeaveTheReliefAsItWas) {
    test::WriteFileBytes(Relief(), {9, 8, 7});
    test::WriteFileText(Path("line.stl"), AsciiStl({{0, 0, 0, 10, 0, 1, 5, 0, 2}}));  // no depth
    const struct {
        const char* what;
        std::string name;
    } cases[] = {{"no name", ""}, {"missing file", Path("none.stl")}, {"no depth", Path("line.stl")}};
    for (const auto& c : cases) {
        EXPECT_FALSE(Import3DObject(1, c.name, 1, 1)) << c.what;
        // A face file that gives no faces is named in the refusal.
        const size_t boxes = script::BoxesShown().size();
        if (!c.name.empty()) script::PushBoxAnswer(platform::IDOK);
        EXPECT_FALSE(ImportDxf3DFace(1, c.name, 1, 1)) << c.what;
        if (!c.name.empty()) {
            ASSERT_EQ(script::BoxesShown().size(), boxes + 1) << c.what;
            const std::string& text = script::BoxesShown().back().text;
            EXPECT_EQ(text.rfind("Keine 3D-Fl", 0), 0u) << text;  // message 3876
            EXPECT_EQ(text.substr(text.find('\r')), "\r\n" + c.name);
        }
        EXPECT_EQ(test::ReadFileBytes(Relief()), (std::vector<uint8_t>{9, 8, 7})) << c.what;
    }
    // A quiet import without cell sizes makes no relief: it fails and puts the relief it
    // kept aside and the plate back.
    test::WriteReliefFile(Relief(), test::Relief16Header(3, 3, 0, 9), std::vector<int16_t>(9, 0));
    const std::vector<uint8_t> before = test::ReadFileBytes(Relief());
    PlateRect = TWorldRect{1, -7, -7, 5, 70, 70};
    test::WriteFileText(Path("tri.stl"), AsciiStl({{0, 0, 0, 10, 0, 1, 0, 5, 2}}));
    EXPECT_FALSE(Import3DObject(1, Path("tri.stl"), 0, 0));
    EXPECT_EQ(CalcErrorCode, 1);
    EXPECT_EQ(test::ReadFileBytes(Relief()), before);
    EXPECT_EQ(+PlateRect.X1, -7.0f);
    EXPECT_EQ(+PlateRect.X2, 70.0f);
    EXPECT_FALSE(test::PosixFileExists(Path("RELAR00.BAK")));
}

// The mesh and face rasters are 16-bit: with a float relief being worked on, an import is
// refused by name before anything is written, the float relief and the working relief as
// they were. A grid beyond the largest relief is refused by name as well.
TEST_F(TriangleReliefsTest, AFloatReliefOrAGridBeyondTheLargestReliefIsRefusedByName) {
    test::WriteReliefFile(Relief(), test::Relief16Header(3, 3, 0, 9), std::vector<int16_t>(9, 2));
    const std::vector<uint8_t> before = test::ReadFileBytes(Relief());
    test::WriteFileText(Path("tri.stl"), AsciiStl({{0, 0, 0, 10, 0, 1, 0, 5, 2}}));
    test::WriteFileText(Path("face.dxf"),
                        "0\nSECTION\n2\nENTITIES\n0\n3DFACE\n8\n0\n10\n0\n20\n0\n30\n1\n11\n10\n21\n0\n31\n1\n"
                        "12\n10\n22\n10\n32\n3\n13\n0\n23\n10\n33\n3\n0\nENDSEC\n0\nEOF\n");
    const struct {
        const char* what;
        bool floatMode;
        float cell;
    } kCases[] = {{"a float relief", true, 1.0f}, {"a grid of 0.0005 mm cells", false, 0.0005f}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        FloatReliefMode = c.floatMode ? 1 : 0;
        const std::string floatRelief = GetFloatReliefPath();
        test::WriteFileBytes(floatRelief, {5, 6, 7});
        for (const std::string& file : {Path("tri.stl"), Path("face.dxf")}) {
            script::Reset();
            script::PushBoxAnswer(platform::IDOK);
            PlateRect = TWorldRect{1, 0, 0, 5, 10, 10};
            const bool taken = file.ends_with(".stl") ? Import3DObject(1, file, c.cell, c.cell)
                                                      : ImportDxf3DFace(1, file, c.cell, c.cell);
            EXPECT_FALSE(taken) << file;
            ASSERT_EQ(script::BoxesShown().size(), 1u) << file;
            EXPECT_NE(script::BoxesShown()[0].text.find(file), std::string::npos) << script::BoxesShown()[0].text;
            EXPECT_EQ(test::ReadFileBytes(Relief()), before) << file;
            EXPECT_EQ(test::ReadFileBytes(floatRelief), (std::vector<uint8_t>{5, 6, 7})) << file;
            EXPECT_FALSE(test::PosixFileExists(Relief() + "~")) << file;
        }
    }
    FloatReliefMode = 0;
}

TEST_F(TriangleReliefsTest, DxfFacesBecomeReliefAndCornersOnScanLinesAreSampledLower) {
    // A square face 0..10 x 0..10 rising from Z 1 (y = 0) to Z 3 (y = 10), in 1 mm cells.
    test::WriteFileText(Path("face.dxf"),
                        "0\nSECTION\n2\nENTITIES\n0\n3DFACE\n8\n0\n10\n0\n20\n0\n30\n1\n11\n10\n21\n0\n31\n1\n"
                        "12\n10\n22\n10\n32\n3\n13\n0\n23\n10\n33\n3\n0\nENDSEC\n0\nEOF\n");
    PlateRect = TWorldRect{1, 0, 0, 5, 10, 10};
    EXPECT_TRUE(ImportDxf3DFace(1, Path("face.dxf"), 1, 1));
    EXPECT_FLOAT_EQ(PlateRect.X2, 10.0f);
    EXPECT_NEAR(HeightAt(Relief(), 5, 5), 2.0f, 0.02f);
    EXPECT_NEAR(HeightAt(Relief(), 2, 8), 2.6f, 0.02f);
    EXPECT_NE(test::ReadHeaderBytes(Relief()).Title.str().rfind("STL", 0), 0u);  // no title set
}

// A face file cut before its end ("0 EOF") asks, naming the file, whether the faces read
// are taken: no leaves the relief as it was, yes makes the relief. Faces spanning more than
// a relief can cover are refused by name before anything is written.
TEST_F(TriangleReliefsTest, ACutFaceFileAsksAndAnAbsurdOneIsRefused) {
    const std::string face = "0\nSECTION\n2\nENTITIES\n0\n3DFACE\n8\n0\n10\n0\n20\n0\n30\n1\n11\n10\n21\n0\n31\n1\n"
                             "12\n10\n22\n10\n32\n3\n13\n0\n23\n10\n33\n3\n";
    test::WriteFileText(Path("cut.dxf"), face + "0\n3DFACE\n8\n0\n10\n10\n20\n0\n30\n1\n11\n20");
    test::WriteFileText(Path("far.dxf"), face + "0\n3DFACE\n8\n0\n10\n10\n20\n0\n30\n1\n11\n1000000000\n21\n0\n"
                                                "31\n1\n12\n1000000000\n22\n10\n32\n3\n13\n10\n23\n10\n33\n3\n0\nENDSEC\n0\nEOF\n");
    test::WriteReliefFile(Relief(), test::Relief16Header(3, 3, 0, 9), std::vector<int16_t>(9, 4));
    const std::vector<uint8_t> before = test::ReadFileBytes(Relief());
    const struct {
        const char* file;
        int answer;
        bool taken;
    } cases[] = {{"cut.dxf", platform::IDNO, false}, {"far.dxf", platform::IDOK, false}, {"cut.dxf", platform::IDYES, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.answer));
        PlateRect = TWorldRect{1, 0, 0, 5, 10, 10};
        const size_t boxes = script::BoxesShown().size();
        script::PushBoxAnswer(c.answer);
        EXPECT_EQ(ImportDxf3DFace(1, Path(c.file), 1, 1), c.taken);
        ASSERT_EQ(script::BoxesShown().size(), boxes + 1);
        EXPECT_NE(script::BoxesShown().back().text.find(c.file), std::string::npos);
        EXPECT_EQ(test::ReadFileBytes(Relief()) == before, !c.taken);
    }
}

TEST_F(TriangleReliefsTest, TheFaceRasteriserMovesLinesThroughCornersDown) {
    // Rows of 1 mm from y = 0; the scan lines lie 0.1 above the rows (x.1). The face's top
    // corner lies on line 4.1: sampled 0.05 lower it gives the tip's one cell.
    TReliefWork raster;
    raster.Header.Rows = 6;
    raster.Header.Columns = 6;
    raster.Header.CellSizeX = raster.Header.CellSizeY = 1.0f;
    raster.Header.ZStep = 1.0f;
    raster.Cells.assign(36, E);
    for (int r = 0; r < 6; ++r) raster.RowTable.push_back(raster.Cells.data() + 6 * r);
    const float top = 4.1f;
    WriteRecords(Path("f.TMP"), {{0, 9, 9, 9}, {11, 1, 0.5f, 7}, {12, 4, 0.5f, 7}, {12, 1, top, 7},
                                 {12, 1, top, 7}, {12, 1, 0.5f, 7}, {11, 0, 0, 0}});  // an incomplete face last
    RasterizeFaceFile(raster, Path("f.TMP"));
    EXPECT_EQ(raster.RowTable[4][1], 7);
    EXPECT_EQ(raster.RowTable[4][2], E);
    EXPECT_EQ(raster.RowTable[1][1], 7);
    EXPECT_EQ(raster.RowTable[1][3], 7);
    EXPECT_EQ(raster.RowTable[0][1], E);
}

TEST_F(TriangleReliefsTest, TheMedianClosesHolesAndRemovesSpikes) {
    const struct {
        int16_t a, b, c, median;
    } cases[] = {{1, 2, 3, 2}, {3, 2, 1, 2}, {2, 3, 1, 2}, {5, 5, 1, 5}, {E, 4, 4, 4}, {E, E, 9, E}};
    for (const auto& c : cases) EXPECT_EQ(MedianOfThree(c.a, c.b, c.c), c.median) << c.a << " " << c.b << " " << c.c;

    TReliefWork raster;
    raster.Header.Rows = 5;
    raster.Header.Columns = 5;
    raster.Cells = {E, E, E, E, E,  //
                    E, 9, E, E, E,  //
                    E, E, E, E, E,  //
                    4, 4, 4, 4, 4,  //
                    4, 4, E, 4, 4};
    for (int r = 0; r < 5; ++r) raster.RowTable.push_back(raster.Cells.data() + 5 * r);
    CalcErrorCode = 0;
    MedianFilterWorkRaster(raster);
    EXPECT_EQ(raster.RowTable[1][1], E);  // the single filled cell among empty ones goes
    EXPECT_EQ(raster.RowTable[4][2], 4);  // the hole in the last row closes
    EXPECT_EQ(raster.RowTable[3][0], 4);  // outer columns stay
    EXPECT_EQ(raster.RowTable[4][0], 4);

    TReliefWork narrow;
    narrow.Header.Rows = 2;
    narrow.Header.Columns = 2;
    narrow.Cells = {E, 9, 9, E};
    for (int r = 0; r < 2; ++r) narrow.RowTable.push_back(narrow.Cells.data() + 2 * r);
    MedianFilterWorkRaster(narrow);
    EXPECT_EQ(narrow.Cells, (std::vector<int16_t>{E, 9, 9, E}));
}

TEST_F(TriangleReliefsTest, TheZeroQuestionMovesTheTopToZeroAndKeepsTheFormerTopInTheTitle) {
    TReliefHeader h = test::Relief16Header(2, 2, 0, 250);
    h.OriginZ = 10.0f;
    test::WriteReliefFile(Relief(), h, {0, 250, 100, 0});
    ReliefZAbsolute = 0;
    script::PushBoxAnswer(6);  // yes
    script::PushBoxAnswer(1);  // the Z origin warning
    AskShiftReliefToZeroTop();
    TReliefHeader after = test::ReadHeaderBytes(Relief());
    EXPECT_EQ(after.Title.str(), "STL #ZKORR 12.5000");
    EXPECT_FLOAT_EQ(after.OriginZ, -2.5f);
    EXPECT_EQ(ReliefZAbsolute, 1);
    EXPECT_EQ(test::ReadReliefCells(Relief()), (std::vector<int16_t>{0, 250, 100, 0}));

    script::PushBoxAnswer(7);  // no
    AskShiftReliefToZeroTop();
    after = test::ReadHeaderBytes(Relief());
    EXPECT_EQ(after.Title.str(), "STL #ZKORR 0.0");
    EXPECT_FLOAT_EQ(after.OriginZ, -2.5f);
}

}  // namespace
}  // namespace zevo
