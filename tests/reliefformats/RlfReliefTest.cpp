// .RLF reliefs: the import shifts the raw heights when their range allows and drops the
// padding of each row; the export pads every row to a multiple of 8 cells and fills the
// header fields; numpy reads the export as a LANG machine would; damaged headers change
// nothing.
#include "reliefformats/RlfRelief.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/Messages.h"
#include "core/QuietFiles.h"
#include "core/WorkFiles.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/DialogTestScript.h"
#include "support/ExternalTool.h"
#include "support/FixtureTables.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

namespace script = platform::script;

// An .RLF file of rows x columns: cell (r, c) of the value routine, the padding cells
// 9999 so that a reader taking them shows.
template <class Cell>
std::vector<uint8_t> RlfBytes(int rows, int columns, int16_t minRaw, int16_t maxRaw, float cell, float stepsPerMm,
                              Cell value) {
    TRlfHeader h = MakeRlfHeader("", rows, columns, cell, minRaw, maxRaw, 1.0f / stepsPerMm);
    h.StepsPerMm = stepsPerMm;
    const int padded = RlfPaddedColumns(columns);
    std::vector<int16_t> cells;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < padded; ++c) cells.push_back(c < columns ? value(r, c) : int16_t{9999});
    std::vector<uint8_t> bytes(sizeof h + cells.size() * 2);
    std::memcpy(bytes.data(), &h, sizeof h);
    std::memcpy(bytes.data() + sizeof h, cells.data(), cells.size() * 2);
    return bytes;
}

class RlfReliefTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::StartDialogTest();
        OpenMessageFile();
    }
    // The working relief before an import: a 2 x 2 relief of 7.
    void WriteOldRelief() {
        test::WriteReliefFile(Path(kReliefWorkFile), test::Relief16Header(2, 2), {7, 7, 7, 7});
    }
};

TEST_F(RlfReliefTest, ImportShiftsARangeThatFitsAndKeepsAWiderOne) {
    struct Case {
        int16_t lo, hi;
        int16_t minRaw, maxRaw, shift;
    };
    for (const Case& k : {Case{200, 900, 0, 700, 200}, Case{1000, 5000, 0, 4000, 1000},
                          Case{-20000, 20000, -20000, 20000, 0}}) {
        SCOPED_TRACE(k.lo);
        WriteOldRelief();
        // 13 columns and 3 rows: the cells spread from lo to hi.
        const auto value = [&](int r, int c) {
            return static_cast<int16_t>(k.lo + (int32_t{k.hi} - k.lo) * (r * 13 + c) / 38);
        };
        test::WriteFileBytes(Path("Bust 1.RLF"), RlfBytes(3, 13, k.lo, k.hi, 0.25f, 200.0f, value));
        EXPECT_TRUE(ImportRlfRelief(Path("Bust 1.RLF")));
        const TReliefHeader h = test::ReadHeaderBytes(Path(kReliefWorkFile));
        EXPECT_EQ(+h.Rows, 3);
        EXPECT_EQ(+h.Columns, 13);
        EXPECT_EQ(+h.MinRaw, k.minRaw);
        EXPECT_EQ(+h.MaxRaw, k.maxRaw);
        EXPECT_FLOAT_EQ(+h.CellSizeX, 0.25f);
        EXPECT_FLOAT_EQ(+h.CellSizeY, 0.25f);
        EXPECT_FLOAT_EQ(+h.ZStep, 0.005f);
        EXPECT_EQ(h.Title.str(), "LANG Relief Bust 1");
        std::vector<int16_t> expected;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 13; ++c) expected.push_back(static_cast<int16_t>(value(r, c) - k.shift));
        EXPECT_EQ(test::ReadReliefCells(Path(kReliefWorkFile)), expected);
        // The relief before is the undo copy.
        EXPECT_EQ(test::ReadReliefCells(Path("RELAR0.BAK")), (std::vector<int16_t>{7, 7, 7, 7}));
    }
    EXPECT_TRUE(script::BoxesShown().empty());
}

TEST_F(RlfReliefTest, ExportPadsEveryRowAndFillsTheHeader) {
    struct Case {
        int rows, columns;
        int padded, groups, blocks;
    };
    for (const Case& k : {Case{10, 21, 24, 3, 4}, Case{4, 13, 16, 2, 1}, Case{100, 16, 16, 3, 25},
                          Case{100, 13, 16, 2, 25}, Case{1, 8, 8, 2, 1}}) {
        SCOPED_TRACE(k.columns);
        TReliefHeader h = test::Relief16Header(static_cast<uint16_t>(k.rows), static_cast<uint16_t>(k.columns), -5, 300);
        h.CellSizeX = h.CellSizeY = 0.5f;
        h.ZStep = 0.002f;
        h.Code = "AB12";
        std::vector<int16_t> cells;
        for (int i = 0; i < k.rows * k.columns; ++i) cells.push_back(static_cast<int16_t>(i % 300 + 1));
        test::WriteReliefFile(Path(kReliefWorkFile), h, cells);
        ExportRlfRelief(ReliefFileName, Path("OUT.RLF"));
        const std::vector<uint8_t> bytes = test::ReadFileBytes(Path("OUT.RLF"));
        ASSERT_EQ(bytes.size(), 128u + 2u * k.rows * k.padded);
        TRlfHeader rlf;
        std::memcpy(&rlf, bytes.data(), sizeof rlf);
        EXPECT_EQ(rlf.Code.str(), "AB12");
        EXPECT_EQ(+rlf.Rows, k.rows);
        EXPECT_EQ(+rlf.Columns, k.columns);
        EXPECT_EQ(+rlf.Groups, k.groups);
        EXPECT_EQ(+rlf.Blocks, k.blocks);
        EXPECT_FLOAT_EQ(+rlf.HeightMm, 0.5f * k.rows);
        EXPECT_FLOAT_EQ(+rlf.WidthMm, 0.5f * k.columns);
        EXPECT_FLOAT_EQ(+rlf.CellSize, 0.5f);
        EXPECT_EQ(+rlf.MinRaw, -5);
        EXPECT_EQ(+rlf.MaxRaw, 300);
        EXPECT_FLOAT_EQ(+rlf.StepsPerMm, 500.0f);
        std::vector<int16_t> rows((bytes.size() - 128) / 2);
        std::memcpy(rows.data(), bytes.data() + 128, rows.size() * 2);
        for (int r = 0; r < k.rows; ++r)
            for (int c = 0; c < k.padded; ++c)
                ASSERT_EQ(rows[static_cast<size_t>(r * k.padded + c)],
                          c < k.columns ? cells[static_cast<size_t>(r * k.columns + c)] : 0)
                    << r << " " << c;
    }
    EXPECT_TRUE(script::BoxesShown().empty());
}

TEST_F(RlfReliefTest, CellsThatAreNotSquareAreExportedWithTheirXSizeAfterAWarning) {
    TReliefHeader h = test::Relief16Header(2, 3);
    h.CellSizeX = 0.1f;
    h.CellSizeY = 0.2f;
    test::WriteReliefFile(Path(kReliefWorkFile), h, {1, 2, 3, 4, 5, 6});
    script::PushBoxAnswer(platform::IDOK);
    ExportRlfRelief(ReliefFileName, Path("OUT.RLF"));
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(script::BoxesShown()[0].text, GetMessageText(kMsgRlfSquareCells, -39));
    TRlfHeader rlf;
    std::memcpy(&rlf, test::ReadFileBytes(Path("OUT.RLF")).data(), sizeof rlf);
    EXPECT_FLOAT_EQ(+rlf.CellSize, 0.1f);
    EXPECT_FLOAT_EQ(+rlf.HeightMm, 0.2f);
}

// numpy reads the export as a LANG machine does: the fields of the header at their
// offsets and the rows as '<i2' from byte 128, padded to 8 cells; the import of the
// export gives the relief back.
TEST_F(RlfReliefTest, NumpyReadsTheExportAndTheImportGivesTheReliefBack) {
    TReliefHeader h = test::Relief16Header(7, 21, 0, 500);
    h.CellSizeX = h.CellSizeY = 0.2f;
    h.ZStep = 0.01f;
    std::vector<int16_t> cells;
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 21; ++c) cells.push_back(static_cast<int16_t>((r * 37 + c * 11) % 501));
    test::WriteReliefFile(Path(kReliefWorkFile), h, cells);
    ExportRlfRelief(ReliefFileName, Path("OUT.RLF"));
    const std::string script =
        "import sys, struct, numpy\n"
        "name = sys.argv[1]\n"
        "head = open(name, 'rb').read(128)\n"
        "rows, cols, groups, blocks = struct.unpack_from('<4H', head, 9)\n"
        "hmm, wmm, cell = struct.unpack_from('<3f', head, 17)\n"
        "lo, hi = struct.unpack_from('<2h', head, 29)\n"
        "steps, = struct.unpack_from('<f', head, 33)\n"
        "padded = (cols + 7) // 8 * 8\n"
        "grid = numpy.fromfile(name, '<i2', offset=128)\n"
        "assert grid.size == rows * padded, (grid.size, rows, padded)\n"
        "grid = grid.reshape(rows, padded)\n"
        "assert not grid[:, cols:].any()\n"
        "print(rows, cols, groups, blocks, lo, hi, round(steps, 3), round(cell, 4))\n"
        "print(' '.join(str(v) for v in grid[:, :cols].ravel()))\n";
    const test::ToolRun run = test::RunTool({test::SystemPython(), "-c", script, Path("OUT.RLF")});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::istringstream out(run.output);
    std::string first;
    std::getline(out, first);
    EXPECT_EQ(first, "7 21 3 3 0 500 100.0 0.2");
    std::vector<int16_t> read;
    for (int v; out >> v;) read.push_back(static_cast<int16_t>(v));
    EXPECT_EQ(read, cells);

    ASSERT_TRUE(ImportRlfRelief(Path("OUT.RLF")));
    EXPECT_EQ(test::ReadReliefCells(Path(kReliefWorkFile)), cells);
    // The range is that of the cells read, not the one the header named.
    EXPECT_EQ(+test::ReadHeaderBytes(Path(kReliefWorkFile)).MaxRaw, *std::max_element(cells.begin(), cells.end()));
}

// The damaged files of tests/fixtures/broken/rlf (also the seeds of the fuzz target), each
// refused with message 28 before anything changes: the working relief stays and no undo
// copy is made.
TEST_F(RlfReliefTest, DamagedHeadersAreRefusedAndChangeNothing) {
    const int cases = test::ForEachFixtureRow(test::FixturePath("broken/rlf/expected.txt"), [&](std::istringstream& f) {
        std::string name, result;
        f >> name >> result;
        SCOPED_TRACE(name);
        const size_t boxes = script::BoxesShown().size();
        WriteOldRelief();
        DeleteFileIfExists("RELAR0.BAK");
        if (result == "refused") script::PushBoxAnswer(platform::IDOK);
        EXPECT_EQ(ImportRlfRelief(test::FixturePath("broken/rlf/" + name)), result != "refused");
        if (result == "refused") {
            ASSERT_EQ(script::BoxesShown().size(), boxes + 1);
            EXPECT_EQ(script::BoxesShown().back().text,
                      GetMessageText(kMsgRlfNotReadable, -39) + "\r\n" + test::FixturePath("broken/rlf/" + name));
            EXPECT_EQ(test::ReadReliefCells(Path(kReliefWorkFile)), (std::vector<int16_t>{7, 7, 7, 7}));
            EXPECT_FALSE(test::PosixFileExists(Path("RELAR0.BAK")));
        } else {
            EXPECT_EQ(script::BoxesShown().size(), boxes);
            EXPECT_EQ(+test::ReadHeaderBytes(Path(kReliefWorkFile)).Rows, std::stoi(result));
        }
    });
    EXPECT_GE(cases, 5);
}

// The plain decoding writes the file the import writes, into any name, and leaves the
// working relief, its undo copy and the screen alone; a damaged file gives false, no
// target and no message.
TEST_F(RlfReliefTest, DecodingIntoANamedFileLeavesTheWorkingReliefAlone) {
    const auto value = [](int r, int c) { return static_cast<int16_t>(300 + r * 40 + c * 3); };
    test::WriteFileBytes(Path("WAVE.RLF"), RlfBytes(5, 13, 300, 500, 0.5f, 100.0f, value));
    // What the import writes, as the reference.
    WriteOldRelief();
    ASSERT_TRUE(ImportRlfRelief(Path("WAVE.RLF")));
    const std::vector<uint8_t> imported = test::ReadFileBytes(Path(kReliefWorkFile));
    WriteOldRelief();
    ASSERT_GT(imported.size(), 128u);

    struct Case {
        std::string source;
        bool decoded;
    };
    const Case cases[] = {
        {Path("WAVE.RLF"), true},
        {test::FixturePath("broken/rlf/sound_2x13.RLF"), true},
        {test::FixturePath("broken/rlf/steps_per_mm_0.RLF"), false},
        {test::FixturePath("broken/rlf/rows_beyond_file.RLF"), false},
        {test::FixturePath("broken/rlf/header_cut_short.RLF"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        WriteOldRelief();
        test::WriteReliefFile(Path("RELAR0.BAK"), test::Relief16Header(1, 1), {3});
        const std::vector<uint8_t> work = test::ReadFileBytes(Path(kReliefWorkFile));
        const std::vector<uint8_t> backup = test::ReadFileBytes(Path("RELAR0.BAK"));
        DeleteFileIfExists("DECODED.TMR");
        const size_t boxes = script::BoxesShown().size();
        EXPECT_EQ(DecodeRlfRelief(c.source, Path("DECODED.TMR")), c.decoded);
        EXPECT_EQ(script::BoxesShown().size(), boxes);
        EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), work);
        EXPECT_EQ(test::ReadFileBytes(Path("RELAR0.BAK")), backup);
        EXPECT_EQ(test::PosixFileExists(Path("DECODED.TMR")), c.decoded);
    }
    // The same bytes as the import.
    ASSERT_TRUE(DecodeRlfRelief(Path("WAVE.RLF"), Path("DECODED.TMR")));
    EXPECT_EQ(test::ReadFileBytes(Path("DECODED.TMR")), imported);
}

TEST_F(RlfReliefTest, TheImportCommandTakesTheChosenFileAndStoresItsFolder) {
    const std::string folder = Path("lang/");
    std::filesystem::create_directories(folder);
    test::WriteFileBytes(folder + "WAVE.RLF",
                         RlfBytes(2, 3, 10, 20, 1.0f, 100.0f, [](int r, int c) { return int16_t(10 + r * 5 + c); }));
    script::FileDialogAccept(folder + "WAVE.RLF");
    ChooseAndImportRlf();
    const TReliefHeader h = test::ReadHeaderBytes(Path(kReliefWorkFile));
    EXPECT_EQ(h.Title.str(), "LANG Relief WAVE");
    EXPECT_EQ(test::ReadReliefCells(Path(kReliefWorkFile)), (std::vector<int16_t>{0, 1, 2, 5, 6, 7}));
    script::FileDialogAccept(folder + "BACK.RLF");
    ChooseAndExportRlf();
    EXPECT_EQ(test::ReadFileBytes(folder + "BACK.RLF").size(), 128u + 2u * 2u * 8u);
    ASSERT_GE(script::FileDialogsShown().size(), 2u);
    EXPECT_NE(script::FileDialogsShown()[1].folder.find("lang"), std::string::npos);

    // A damaged file chosen: message 28 naming it, and the relief tool snapshots stay.
    test::WriteFileBytes(Path("RO000001.TMR"), std::vector<uint8_t>(200, 1));
    std::filesystem::copy_file(test::FixturePath("broken/rlf/steps_per_mm_0.RLF"), folder + "BAD.RLF");
    script::FileDialogAccept(folder + "BAD.RLF");
    script::PushBoxAnswer(platform::IDOK);
    const size_t boxes = script::BoxesShown().size();
    ChooseAndImportRlf();
    ASSERT_EQ(script::BoxesShown().size(), boxes + 1);
    const std::string& text = script::BoxesShown().back().text;
    EXPECT_EQ(text.substr(0, text.find('\r')), GetMessageText(kMsgRlfNotReadable, -39));
    EXPECT_NE(text.find("BAD.RLF"), std::string::npos) << text;
    EXPECT_TRUE(test::PosixFileExists(Path("RO000001.TMR")));
    EXPECT_EQ(test::ReadReliefCells(Path(kReliefWorkFile)), (std::vector<int16_t>{0, 1, 2, 5, 6, 7}));
}

}  // namespace
}  // namespace zevo

namespace zevo {
namespace {

// The relief is made beside the working relief: a disk that fills in the middle of the rows
// leaves the working relief and its undo copy byte for byte, and no temporary behind.
TEST_F(RlfReliefTest, AFullDiskDuringTheImportLeavesTheWorkingReliefAndItsUndoCopy) {
    const auto value = [](int r, int c) { return static_cast<int16_t>(300 + r * 40 + c * 3); };
    test::WriteFileBytes(Path("WAVE.RLF"), RlfBytes(5, 13, 300, 500, 0.5f, 100.0f, value));
    WriteOldRelief();
    test::WriteReliefFile(Path("RELAR0.BAK"), test::Relief16Header(1, 1), {3});
    const std::vector<uint8_t> work = test::ReadFileBytes(Path(kReliefWorkFile));
    const std::vector<uint8_t> backup = test::ReadFileBytes(Path("RELAR0.BAK"));
    platform::InjectFault(platform::FileOp::Write, 3, 112, "RELAR0.TMR", -1);
    for (int k = 0; k < 3; ++k) script::PushBoxAnswer(platform::IDOK);
    EXPECT_FALSE(ImportRlfRelief(Path("WAVE.RLF")));
    platform::ClearFaults();
    EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), work);
    EXPECT_EQ(test::ReadFileBytes(Path("RELAR0.BAK")), backup);
    EXPECT_FALSE(test::PosixFileExists(Path("RELAR0.TMR~")));
}

}  // namespace
}  // namespace zevo
