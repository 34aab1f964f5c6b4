/*
 * Checks the undo of a relief step and the creation of a new relief for a box against real files
 * in the program folder. The tests put a relief or a box in place, queue the answers to expected
 * message boxes, run the command and read the working file back. Undo relies on an earlier
 * BackupRelief, whose copy it restores. The new relief is read once through the test helpers and
 * once through numpy, so an error in the byte layout shows even if writer and helpers share it.
 */
#include "relief/ReliefCommands.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/ScreenLayout.h"
#include "core/WorkFiles.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/ExternalTool.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

namespace script = platform::script;

class ReliefCommandsTest : public test::ProgramFolderTest {
protected:
    std::vector<uint8_t> Bytes(const std::string& name) { return test::ReadFileBytes(Path(name)); }
    bool Exists(const std::string& name) { return test::PosixFileExists(Path(name)); }
};

TEST_F(ReliefCommandsTest, UndoAnsweredYesRestoresOnceAndTheNextUndoHasNothing) {
    test::OpenTestWindow(640, 480);
    test::WriteReliefFile(Path(kReliefWorkFile), test::Relief16Header(2, 2), {1, 2, 3, 4});
    // The backup must be taken before the 9s are written: it holds 1, 2, 3, 4, the state that a
    // Yes brings back.
    BackupRelief();
    test::WriteReliefFile(Path(kReliefWorkFile), test::Relief16Header(2, 2), {9, 9, 9, 9});

    // No: nothing changes.
    script::PushBoxAnswer(platform::IDNO);
    UndoReliefStep();
    EXPECT_EQ(test::ReadReliefCells(Path(kReliefWorkFile)), (std::vector<int16_t>{9, 9, 9, 9}));
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    // The literal is split after \xfc because a hex escape takes in as many hex digits as follow
    // it, and c is one. \xe4 needs no split, since n is no hex digit.
    EXPECT_EQ(script::BoxesShown()[0].text, "Letzten Reliefschritt r\xfc" "ckg\xe4ngig?");

    script::PushBoxAnswer(platform::IDYES);
    UndoReliefStep();
    EXPECT_EQ(test::ReadReliefCells(Path(kReliefWorkFile)), (std::vector<int16_t>{1, 2, 3, 4}));
    // A Yes uses up the backup, so the next undo finds nothing and reports that instead of asking.
    EXPECT_FALSE(Exists(kReliefWorkBackupFile));

    script::PushBoxAnswer(platform::IDOK);
    UndoReliefStep();
    ASSERT_EQ(script::BoxesShown().size(), 3u);
    EXPECT_EQ(script::BoxesShown()[2].text, "Keine Objekte vorhanden!");
    EXPECT_EQ(test::ReadReliefCells(Path(kReliefWorkFile)), (std::vector<int16_t>{1, 2, 3, 4}));
}

// The coarser axis sets the cell size for both: 100 / 800 = 0.125 in X against 50 / 600 = 0.083 in
// Y. With cells on both edges this gives 100 / 0.125 + 1 = 801 columns and 50 / 0.125 + 1 = 401
// rows.
TEST_F(ReliefCommandsTest, NewReliefOfABoxHasSquareCellsAboutOnePerPixel) {
    GraphicArea.X1 = 0;
    GraphicArea.X2 = 800;
    GraphicArea.Y1 = 0;
    GraphicArea.Y2 = 600;
    TExtentsPair box{};
    box.Min.X = 10;
    box.Min.Y = 20;
    box.Max.X = 110;
    box.Max.Y = 70;
    box.Max.Z = 10;
    CreateReliefForBox(box, 1.0f);
    const TReliefHeader h = test::ReadHeaderBytes(Path(kReliefWorkFile));
    EXPECT_EQ(+h.Columns, 801);
    EXPECT_EQ(+h.Rows, 401);
    EXPECT_FLOAT_EQ(+h.CellSizeX, 0.125f);
    EXPECT_FLOAT_EQ(+h.CellSizeY, 0.125f);
    EXPECT_FLOAT_EQ(+h.ZStep, 0.0007f);
    EXPECT_EQ(+h.MinRaw, 0);
    // The box height in raw steps, rounded down: 10 / 0.0007 = 14285.7.
    EXPECT_EQ(+h.MaxRaw, 14285);
    EXPECT_EQ(+h.OriginX, 10.0f);
    EXPECT_EQ(+h.OriginY, 20.0f);
    EXPECT_EQ(h.Title.str(), "DEFREL");
    const std::vector<int16_t> cells = test::ReadReliefCells(Path(kReliefWorkFile));
    EXPECT_EQ(cells, std::vector<int16_t>(801u * 401u, 0));

    // A box without width leaves the working file as it was.
    const std::vector<uint8_t> before = Bytes(kReliefWorkFile);
    box.Max.X = box.Min.X;
    CreateReliefForBox(box, 1.0f);
    EXPECT_EQ(Bytes(kReliefWorkFile), before);
}

TEST_F(ReliefCommandsTest, NumpyReadsTheNewReliefAsWritten) {
    GraphicArea.X1 = 0;
    GraphicArea.X2 = 400;
    GraphicArea.Y1 = 0;
    GraphicArea.Y2 = 300;
    TExtentsPair box{};
    box.Min.X = -5;
    box.Min.Y = 2;
    box.Max.X = 35;
    box.Max.Y = 22;
    box.Max.Z = 4;
    CreateReliefForBox(box, 2.0f);
    const TReliefHeader h = test::ReadHeaderBytes(Path(kReliefWorkFile));
    // The script reads the 128 header bytes by fixed offsets, with the floats packed directly
    // behind the ten bytes of integers and the title's length in front of its characters. A cell
    // count other than rows x columns fails the assert and so the exit code.
    const std::string script =
        "import sys, struct, numpy\n"
        "name = sys.argv[1]\n"
        "head = open(name, 'rb').read(128)\n"
        "f, k, rows, cols, lo, hi = struct.unpack_from('<BBHHhh', head, 0)\n"
        "csx, csy, zs, ox, oy, oz = struct.unpack_from('<6f', head, 10)\n"
        "title = head[65:65 + head[64]].decode('ascii')\n"
        "cells = numpy.fromfile(name, '<i2', offset=128)\n"
        "assert cells.size == rows * cols, (cells.size, rows, cols)\n"
        "grid = cells.reshape(rows, cols)\n"
        "print(f, k, rows, cols, lo, hi, repr(csx), repr(zs), ox, oy, title, int(grid.min()), int(grid.max()))\n";
    const test::ToolRun run = test::RunTool({test::SystemPython(), "-c", script, Path(kReliefWorkFile)});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // Python prints the float fields at full double precision; compare them by value.
    std::istringstream fields(run.output);
    int format = 0, kind = 0, rows = 0, columns = 0, lo = 0, hi = 0;
    double csx = 0, zs = 0;
    fields >> format >> kind >> rows >> columns >> lo >> hi >> csx >> zs;
    EXPECT_EQ(format, 2);
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(rows, +h.Rows);
    EXPECT_EQ(columns, +h.Columns);
    EXPECT_EQ(hi, +h.MaxRaw);
    // The double came from a 32-bit float, so narrowing it gives back exactly that float and
    // EXPECT_EQ is enough.
    EXPECT_EQ(static_cast<float>(csx), +h.CellSizeX);
    EXPECT_EQ(static_cast<float>(zs), +h.ZStep);
    EXPECT_NE(run.output.find(" -5.0 2.0 DEFREL 0 0"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace zevo
