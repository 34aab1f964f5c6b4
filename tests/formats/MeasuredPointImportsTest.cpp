// Measured points into a new relief: a MES grid through the whole import (preview, backup,
// the new-relief dialog accepted, rasterising, title), a cancelled dialog that puts the relief
// and the plate back, and the mirror surface of an empty layer 11.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ReliefWorkFiles.h"
#include "core/ScreenLayout.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "formats/MeasuredPointImports.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "support/ReliefTestFiles.h"
#include "support/VectorFiles.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

namespace script = platform::script;

class MeasuredPointImportsTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadParamStore();
        SetAllParamDefaults();
        CalcErrorCode = 0;
        test::OpenTestWindow(1024, 768);
        script::SetDeliverOnWait(true);
        PlateRect = {1, 0, 0, 5, 200, 100};
        test::WriteReliefFile(Path(kReliefWorkFile), test::Relief16Header(2, 2), {1, 2, 3, 4});
        oldRelief_ = test::ReadFileBytes(Path(kReliefWorkFile));
        // Three columns and three rows of 0.5 mm; Z words 0 .. 800 micrometres.
        test::WriteFileText(Path("GRID.MES"), "0 0 0 0 0 0 500 500 0\r\n"
                                              "X0 Y0 Z0\r\nX500 Y0 Z100\r\nX1000 Y0 Z200\r\n"
                                              "X0 Y500 Z300\r\nX500 Y500 Z400\r\nX1000 Y500 Z500\r\n"
                                              "X0 Y1000 Z600\r\nX500 Y1000 Z700\r\nX1000 Y1000 Z800\r\n");
    }
    std::vector<uint8_t> oldRelief_;
};

TEST_F(MeasuredPointImportsTest, AMesGridBecomesANewReliefWithItsCellsAndTitle) {
    script::PressKey(platform::VK_F1);  // the new-relief dialog as proposed
    ImportMesPoints(Path("GRID.MES"));
    EXPECT_EQ(CalcErrorCode, 0);
    const TReliefHeader h = test::ReadHeaderBytes(Path(kReliefWorkFile));
    EXPECT_EQ(h.Title.str(), "WinPC-NC - MES: GRID.MES");
    EXPECT_FLOAT_EQ(+h.CellSizeX, 0.5f);
    EXPECT_FLOAT_EQ(+h.CellSizeY, 0.5f);
    ASSERT_EQ(+h.Columns, 3);
    ASSERT_EQ(+h.Rows, 3);
    // Z = -word / 1000; a cell's height is maxZ - Z = word / 1000 (the file holds the top row first).
    const std::vector<int16_t> cells = test::ReadReliefCells(Path(kReliefWorkFile));
    const float words[3][3] = {{0.6f, 0.7f, 0.8f}, {0.3f, 0.4f, 0.5f}, {0.0f, 0.1f, 0.2f}};
    ASSERT_EQ(cells.size(), 9u);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(cells[static_cast<size_t>(r * 3 + c)], std::lround(words[r][c] / h.ZStep)) << r << "," << c;
    EXPECT_FLOAT_EQ(PlateRect.X2 - PlateRect.X1, 1.0f);
    EXPECT_FLOAT_EQ(PlateRect.Y2 - PlateRect.Y1, 1.0f);
    EXPECT_EQ(test::ReadFileBytes(Path("RELAR0.BAK")), oldRelief_);
}

TEST_F(MeasuredPointImportsTest, ACancelledDialogPutsTheReliefAndThePlateBack) {
    script::TypeChar(27);  // the new-relief dialog cancelled
    ImportMesPoints(Path("GRID.MES"));
    EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), oldRelief_);
    EXPECT_FLOAT_EQ(+PlateRect.X2, 200.0f);
    EXPECT_FLOAT_EQ(+PlateRect.Y2, 100.0f);
}

TEST_F(MeasuredPointImportsTest, TheMirrorSurfaceOfAnEmptyLayerIsAnError) {
    test::WriteFileBytes(WLayerFileName(11), {});
    script::PushBoxAnswer(platform::IDOK);
    ImportMirrorSurface();
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(script::BoxesShown()[0].text, "Keine Objekte vorhanden!");
    EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), oldRelief_);
}

// A file the reader refuses gives no relief, also when its work file still holds the
// points of an earlier run: the working relief stays byte for byte and the box names why.
TEST_F(MeasuredPointImportsTest, ARefusedPointFileDoesNotTakeThePointsOfAnEarlierRun) {
    std::vector<TVectorRecord> grid;
    for (int k = 0; k < 9; ++k) grid.push_back({12, k % 3 * 0.5f, k / 3 * 0.5f, -0.1f * static_cast<float>(k)});
    test::WriteFileText(Path("NUMBER.NC"), "G1 X1 Y1 Z0\nG1 X1.2.3\n");
    test::WriteFileText(Path("NOMOVE.NC"), "(only a comment)\n%\n");
    test::WriteFileText(Path("WORDS.ASC"), "X Y Z\r\n1 2 3\r\n");
    test::WriteFileText(Path("EMPTY.ASC"), "1");
    const struct {
        const char* what;
        const char* workFile;
        void (*import)(const std::string&);
        std::string file;
    } kCases[] = {
        {"a DIN/ISO number that cannot be read", "VekAR1.TMP", ImportDinIsoPoints, Path("NUMBER.NC")},
        {"a DIN/ISO program without a move", "VekAR1.TMP", ImportDinIsoPoints, Path("NOMOVE.NC")},
        {"a binary DXF drawing", "VekAR3.TMP", ImportDxfSupportPoints,
         test::FixturePath("broken/dxf/binary_sentinel.dxf")},
        {"an ASCII point list whose first line is no point", "VekAR2.TMP", ImportKuhlmannAsciiPoints,
         Path("WORDS.ASC")},
        {"an ASCII point list of one byte", "VekAR2.TMP", ImportKuhlmannAsciiPoints, Path("EMPTY.ASC")},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        test::WriteRecordFile(Path(c.workFile), grid);
        const size_t boxes = script::BoxesShown().size();
        script::PushBoxAnswer(platform::IDOK);
        c.import(c.file);
        EXPECT_EQ(script::BoxesShown().size(), boxes + 1);
        EXPECT_NE(script::BoxesShown().back().text.find(c.file), std::string::npos);
        EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), oldRelief_);
    }
}

}  // namespace
}  // namespace zevo

namespace zevo {
namespace {

// The working relief stays where it is while the new one is asked for and made: a kill at
// any moment leaves it whole; the relief before becomes the undo copy only when the new one
// is in place.
TEST_F(MeasuredPointImportsTest, TheWorkingReliefStaysInPlaceWhileTheNewOneIsMade) {
    script::Check([&] {
        EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), oldRelief_);
        EXPECT_FALSE(test::PosixFileExists(Path("RELAR0.BAK")));
    });
    script::PressKey(platform::VK_F1);
    ImportMesPoints(Path("GRID.MES"));
    EXPECT_EQ(+test::ReadHeaderBytes(Path(kReliefWorkFile)).Columns, 3);
    EXPECT_EQ(test::ReadFileBytes(Path("RELAR0.BAK")), oldRelief_);
    EXPECT_FALSE(test::PosixFileExists(Path("RELAR0.TMR~")));
}

// 1 um steps with a point 1 km away span more than any relief: refused before the dialog;
// with a point 9 m away they ask for 32768 x 32768 cells (2 GB): refused after it. Both
// before anything is written, in a box naming the file and the size.
TEST_F(MeasuredPointImportsTest, AnAbsurdReliefIsRefusedBeforeAnythingIsWritten) {
    const struct {
        const char* far;
        const char* size;
    } cases[] = {{"X1000000000 Y1000000000", "1000000 x 1000000 mm"}, {"X9000000 Y9000000", "32768 x 32768 = "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        test::WriteFileText(Path("FAR.MES"), std::string("0 0 0 0 0 0 1 1 0\r\nX0 Y0 Z0\r\nX1 Y0 Z0\r\nX0 Y1 Z0\r\n") +
                                                 c.far + " Z0\r\n");
        script::Reset();
        script::SetDeliverOnWait(true);
        script::PressKey(platform::VK_F1);
        script::PushBoxAnswer(platform::IDOK);
        ImportMesPoints(Path("FAR.MES"));
        EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), oldRelief_);
        EXPECT_FALSE(test::PosixFileExists(Path("RELAR0.BAK")));
        EXPECT_FALSE(test::PosixFileExists(Path("RELAR0.TMR~")));
        ASSERT_FALSE(script::BoxesShown().empty());
        const std::string& text = script::BoxesShown().back().text;
        EXPECT_NE(text.find("FAR.MES"), std::string::npos) << text;
        EXPECT_NE(text.find(c.size), std::string::npos) << text;
    }
}

// A MES file of junk, an empty one and a DXF drawing without support points say so, naming
// the file; the relief stays.
TEST_F(MeasuredPointImportsTest, PointFilesWithoutPointsSaySoByName) {
    test::WriteFileText(Path("JUNK.MES"), "\x01\x02 nothing here\r\n");
    test::WriteFileBytes(Path("EMPTY.MES"), {});
    test::WriteFileText(Path("NOPTS.DXF"), "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n");
    const struct {
        void (*import)(const std::string&);
        const char* file;
    } cases[] = {{ImportMesPoints, "JUNK.MES"}, {ImportMesPoints, "EMPTY.MES"}, {ImportDxfSupportPoints, "NOPTS.DXF"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const size_t boxes = script::BoxesShown().size();
        script::PushBoxAnswer(platform::IDOK);
        CalcErrorCode = 0;
        c.import(Path(c.file));
        ASSERT_EQ(script::BoxesShown().size(), boxes + 1);
        EXPECT_NE(script::BoxesShown().back().text.find(c.file), std::string::npos);
        EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), oldRelief_);
    }
}

}  // namespace
}  // namespace zevo
