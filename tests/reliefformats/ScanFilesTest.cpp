// Laser-scan data files: the header and values the export writes, the relief the import
// makes, the import's error codes on broken files, and the menu entries' handling of a
// failed import and of float reliefs.
#include "reliefformats/ScanFiles.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/Messages.h"
#include "core/QuietFiles.h"
#include "core/WorkFiles.h"
#include "platform/Script.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

namespace script = platform::script;

// Splits at CR LF, the line end that ScanText puts behind each line. A text that ends in CR LF
// gives no empty line after it, while an empty line in the middle is kept, so an index into the
// result is the line's position in the file.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find("\r\n", at);
        // A last line without CR LF runs to the end of the text; the step of 2 below then puts the
        // position past the end and stops the loop.
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

// Header lines of a scan file and its data lines.
std::string ScanText(const std::vector<std::string>& header, const std::vector<std::string>& data) {
    // Nothing is added to the header, not even the closing "**", so a case can leave that line
    // out. Each data string becomes a line of its own, and an empty string an empty line.
    std::string text;
    for (const std::string& l : header) text += l + "\r\n";
    for (const std::string& l : data) text += l + "\r\n";
    return text;
}

// Describes 2 rows of 3 cells, so a complete file needs six data lines with one value each. The
// full range of 5000 microns makes the highest value, 32767, stand for 5 mm.
const std::vector<std::string> kGoodHeader = {"Date=01.01.2020", "FileType=ASCIIFile", "ScanXStep=0.5",
                                              "ScanYStep=0.25",  "FullRange=5000",     "NumberDataLines=2",
                                              "NumberDataInLine=3", "**"};

class ScanFilesTest : public test::ProgramFolderTest {};

// The full range is MaxRaw times ZStep in microns, and a cell is written as its share of that
// range on a scale of 0 to 32767. First case: 3000 x 0.002 mm = 6 mm, so 6000; raw 750 is 1.5 mm,
// a quarter of it, and 32767 / 4 = 8191.75 is written as 8192. A relief of height 0 gets a range
// of 1 instead of 0.
TEST_F(ScanFilesTest, TheExportWritesTheFullRangeInMicronsAndValuesOfItsScale) {
    const struct {
        int16_t maxRaw;
        float zStep;
        const char* fullRange;
        int16_t raw;
        const char* value;
    } cases[] = {{3000, 0.002f, "FullRange=6000", 750, "8192 / 50"},
                 {5000, 0.001f, "FullRange=5000", 2500, "16384 / 50"},
                 {3001, 0.001f, "FullRange=3001", 3001, "32767 / 50"},
                 {0, 0.01f, "FullRange=1", 0, "0 / 50"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fullRange);
        TReliefHeader h = test::Relief16Header(1, 3, 0, c.maxRaw);
        h.ZStep = c.zStep;
        h.CellSizeX = 0.1f;
        h.CellSizeY = 0.2f;
        // One row of three cells: the value of the case, a zero, and -32767, the mark of an empty
        // cell. MinRaw is 0 here, so the last two must give the same text.
        test::WriteReliefFile(Path("R.TMR"), h, {c.raw, 0, -32767});
        ASSERT_TRUE(ExportScanFile(Path("R.TMR"), Path("S.DAT")));
        const std::vector<std::string> lines = Lines(test::ReadFileText(Path("S.DAT")));
        // 27 header lines up to and including "**", then one line for each of the three cells.
        ASSERT_EQ(lines.size(), 30u);
        EXPECT_EQ(lines[0].substr(0, 5), "Date=");
        // The date changes from day to day, so only its length is checked: "Date=" and ten
        // characters. The line after it is checked by length alone too.
        EXPECT_EQ(lines[0].size(), 15u);
        EXPECT_EQ(lines[1].size(), 13u);
        // ScanX and ScanY are the cell counts times the cell sizes: 3 columns x 0.1 and 1 row x
        // 0.2.
        const std::vector<std::string> fixed = {
            "FileType=ASCIIFile", "Info1=filtered", "Info2=minintensity 1", "Info3=0", "SavedData=10010000",
            "PositionData=False", "SeperationChar=/", "DataType=IntegerData", "ScanX=0.3000", "ScanY=0.2000",
            "ScanXStep=0.1000", "ScanYStep=0.2000", "ScanMinDistVal=0.0000"};
        EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.begin() + 15), fixed);
        EXPECT_EQ(lines[17], "Average=1");
        EXPECT_EQ(lines[18], c.fullRange);
        EXPECT_EQ(lines[16 - 1], std::string("ScanMaxDistVal=") + (lines[18].substr(10)) + ".0000");
        const std::vector<std::string> tail = {"VisibleDataRow=0", "NumberDataLines=1", "NumberDataInLine=3",
                                               "InvalidData=0",    "Mirror=0",          "Flip=1",
                                               "Rotate=0",         "**"};
        EXPECT_EQ(std::vector<std::string>(lines.begin() + 19, lines.begin() + 27), tail);
        EXPECT_EQ(lines[27], c.value);
        EXPECT_EQ(lines[28], "0 / 50");
        EXPECT_EQ(lines[29], "0 / 50") << "an empty cell is written as MinRaw";
    }
}

// With MinRaw at 1000 the two possible readings of an empty cell differ. Heights count from raw 0,
// not from MinRaw: 1000 of 2000 is half the range, 16383.5, written as 16384. An empty cell taken
// as raw 0 would give 0.
TEST_F(ScanFilesTest, AnEmptyCellWritesTheValueOfMinRaw) {
    TReliefHeader h = test::Relief16Header(1, 2, 1000, 2000);
    h.ZStep = 0.001f;
    test::WriteReliefFile(Path("R.TMR"), h, {1000, -32767});
    ASSERT_TRUE(ExportScanFile(Path("R.TMR"), Path("S.DAT")));
    const std::vector<std::string> lines = Lines(test::ReadFileText(Path("S.DAT")));
    ASSERT_EQ(lines.size(), 29u);
    EXPECT_EQ(lines[27], "16384 / 50");
    EXPECT_EQ(lines[28], "16384 / 50");
}

TEST_F(ScanFilesTest, TheImportScalesClampsAndRoundsTheValues) {
    // Six lines for the 2 x 3 cells, each a different kind of input: the top of the scale, a value
    // without the "/ 50" part, one above and one below the scale, an empty line, and a fraction
    // with text behind it.
    test::WriteFileText(Path("S.DAT"), ScanText(kGoodHeader, {"32767 / 50", "16384", "40000", "-5", "", "7.6 x"}));
    ImportScanFile(Path("S.DAT"), Path("R.TMR"));
    ASSERT_EQ(CalcErrorCode, 0);
    const TReliefHeader h = test::ReadHeaderBytes(Path("R.TMR"));
    EXPECT_EQ(h.Format, kReliefFormat16);
    EXPECT_EQ(h.Rows, 2);
    EXPECT_EQ(h.Columns, 3);
    const float cellX = h.CellSizeX, cellY = h.CellSizeY, maxHeight = h.MaxHeight, zStep = h.ZStep;
    EXPECT_FLOAT_EQ(cellX, 0.5f);
    EXPECT_FLOAT_EQ(cellY, 0.25f);
    EXPECT_FLOAT_EQ(maxHeight, 5.0f);
    EXPECT_EQ(h.MinRaw, 0);
    ASSERT_GT(zStep, 0.0f);
    // The import picks its own ZStep, so the test doesn't fix raw numbers; it compares heights in
    // mm and allows one raw step of rounding.
    EXPECT_NEAR(h.MaxRaw * zStep, 5.0, zStep);
    const std::vector<int16_t> cells = test::ReadReliefCells(Path("R.TMR"));
    ASSERT_EQ(cells.size(), 6u);
    EXPECT_NEAR(cells[0] * zStep, 5.0, zStep);
    EXPECT_NEAR(cells[1] * zStep, 2.5, zStep);
    EXPECT_EQ(cells[2], cells[0]) << "40000 is clamped to 32767";
    EXPECT_EQ(cells[3], 0) << "-5 is clamped to 0";
    EXPECT_EQ(cells[4], 0) << "a line without a number reads as 0";
    // 7.6 is rounded to 8 before it is scaled, and the text after the number is ignored.
    EXPECT_NEAR(cells[5] * zStep, 8 * 5.0 / 32767, zStep);
}

TEST_F(ScanFilesTest, BrokenScanFilesGiveTheirErrorCodes) {
    const struct {
        const char* name;
        std::string text;
        // The expected CalcErrorCode: 1 when the data end too early, 2 for the file of a single
        // byte, 3 when a header value is missing or cannot be used, 0 for success. The case with
        // the step "abc" also lacks its "**" line and still gives 3, so the bad number takes
        // precedence over the missing data. The good file comes last, after failures, and so shows
        // that an import clears the code of the one before.
        int16_t code;
    } cases[] = {
        // Without the "**" line the header runs to the end of the file: no data follow.
        {"no ** line", ScanText({"FullRange=5000", "NumberDataLines=1", "NumberDataInLine=1"}, {}), 1},
        {"count 0", ScanText({"FullRange=5000", "NumberDataLines=1", "NumberDataInLine=0", "**"}, {"1"}), 3},
        {"count 70000", ScanText({"FullRange=5000", "NumberDataLines=1", "NumberDataInLine=70000", "**"}, {"1"}), 3},
        {"more values than a row holds",
         ScanText({"FullRange=5000", "NumberDataLines=1", "NumberDataInLine=40000", "**"}, {"1"}), 3},
        {"no full range", ScanText({"NumberDataLines=1", "NumberDataInLine=1", "**"}, {"1"}), 3},
        {"range of 1000 mm", ScanText({"FullRange=1000000", "NumberDataLines=1", "NumberDataInLine=1", "**"}, {"1"}),
         3},
        {"step no number", ScanText({"ScanXStep=abc", "FullRange=5000", "NumberDataLines=1", "NumberDataInLine=1"}, {}),
         3},
        {"data ending early", ScanText(kGoodHeader, {"1", "2", "3", "4"}), 1},
        {"one byte", "*", 2},
        {"good", ScanText(kGoodHeader, {"1", "2", "3", "4", "5", "6"}), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::WriteFileText(Path("S.DAT"), c.text);
        ImportScanFile(Path("S.DAT"), Path("R.TMR"));
        EXPECT_EQ(CalcErrorCode, c.code);
    }
    ImportScanFile(Path("MISSING.DAT"), Path("R.TMR"));
    EXPECT_EQ(CalcErrorCode, kScanErrorOpen);
    // The code is a global that outlives the test, so it is set back for the tests that follow.
    CalcErrorCode = 0;
}

// The broken files the fuzz target starts from, with the codes their table gives.
TEST_F(ScanFilesTest, TheBrokenFixturesGiveTheirErrorCodes) {
    std::istringstream table(test::ReadFileText(test::FixturePath("broken/scandat/expected.txt")));
    std::string line;
    int files = 0;
    while (std::getline(table, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string file;
        // A row that ends after the file name leaves -1 here, which then fails the comparison
        // unless the import gives that very code.
        int code = -1;
        fields >> file >> code;
        SCOPED_TRACE(file);
        // Each file gets a target of its own, so the relief made from good.DAT can still be read
        // after the loop.
        ImportScanFile(test::FixturePath("broken/scandat/" + file), Path(file + ".TMR"));
        EXPECT_EQ(CalcErrorCode, code);
        ++files;
    }
    // An empty table would otherwise run no import and go unnoticed here.
    EXPECT_GT(files, 0);
    const std::vector<int16_t> cells = test::ReadReliefCells(Path("good.DAT.TMR"));
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_EQ(cells[0], 0);
    EXPECT_EQ(cells[1], cells[3]) << "40000 is clamped to 32767";
    CalcErrorCode = 0;
}

// Calls the export and import directly, without the menu entries, so the heights come back
// unmirrored. Two roundings add up: the one to the scan scale, whose step is 2 mm / 32767, and the
// one to the raw step of the new relief. For example raw 100 is 0.1 mm, or 1638.35 on the scale,
// written as 1638.
TEST_F(ScanFilesTest, AnExportedReliefImportsWithTheSameHeightsWithinOneScanStep) {
    TReliefHeader h = test::Relief16Header(3, 4, 0, 2000);
    h.ZStep = 0.001f;
    h.CellSizeX = 0.05f;
    h.CellSizeY = 0.1f;
    const std::vector<int16_t> cells = {0, 100, 200, 300, 400, 500, 600, 700, 800, 1200, 1600, 2000};
    test::WriteReliefFile(Path("R.TMR"), h, cells);
    ASSERT_TRUE(ExportScanFile(Path("R.TMR"), Path("S.DAT")));
    ImportScanFile(Path("S.DAT"), Path("BACK.TMR"));
    ASSERT_EQ(CalcErrorCode, 0);
    const TReliefHeader back = test::ReadHeaderBytes(Path("BACK.TMR"));
    EXPECT_EQ(back.Rows, 3);
    EXPECT_EQ(back.Columns, 4);
    const float cellX = back.CellSizeX, maxHeight = back.MaxHeight, zStep = back.ZStep;
    EXPECT_FLOAT_EQ(cellX, 0.05f);
    EXPECT_FLOAT_EQ(maxHeight, 2.0f);
    const std::vector<int16_t> got = test::ReadReliefCells(Path("BACK.TMR"));
    ASSERT_EQ(got.size(), cells.size());
    for (size_t i = 0; i < cells.size(); ++i) EXPECT_NEAR(got[i] * zStep, cells[i] * 0.001, 2.0 / 32767 + zStep);
}

// The warning reads in the language of the message file and names the file.
TEST_F(ScanFilesTest, AFailedImportShowsTheWarningAndLeavesTheReliefAsItWas) {
    const TReliefHeader h = test::Relief16Header(2, 2, 0, 9);
    test::WriteReliefFile(Path(kReliefWorkFile), h, {1, 2, 3, 9});
    const std::vector<uint8_t> before = test::ReadFileBytes(Path(kReliefWorkFile));
    // The header announces six values and two follow, so the import stops in the middle of the
    // data.
    test::WriteFileText(Path("SHORT.DAT"), ScanText(kGoodHeader, {"1", "2"}));
    const struct {
        const char* language;
        const char* warning;
    } cases[] = {{"EN", "Import failed!"}, {"DE", "Fehler beim Import!"}};
    for (const auto& c : cases) {
        test::UseMessagesOf(c.language);
        const size_t boxes = script::BoxesShown().size();
        // The dialog's file and the answer to the box are queued first, because the command below
        // asks for both before it returns.
        script::FileDialogAccept(Path("SHORT.DAT"));
        script::PushBoxAnswer(platform::IDOK);
        ChooseAndImportScan();
        ASSERT_EQ(script::BoxesShown().size(), boxes + 1) << c.language;
        const std::string& text = script::BoxesShown().back().text;
        // The first line of the box is the warning itself; the file name is looked for in the
        // whole text.
        EXPECT_EQ(text.substr(0, text.find('\r')), c.warning);
        EXPECT_NE(text.find("SHORT.DAT"), std::string::npos) << text;
        // Unlike ImportScanFile, which leaves its code for the caller, the menu entry has cleared
        // it by the time it returns.
        EXPECT_EQ(CalcErrorCode, 0);
        EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), before);
    }
}

// The entries mirror the heights on the way out and back in, so a relief exported through
// the menu comes back as it was.
TEST_F(ScanFilesTest, TheMenuEntriesExportAndImportTheWorkingReliefBackToItself) {
    TReliefHeader h = test::Relief16Header(3, 4, 0, 2000);
    h.ZStep = 0.001f;
    h.CellSizeX = h.CellSizeY = 0.1f;
    const std::vector<int16_t> cells = {0, 100, 200, 300, 400, 500, 600, 700, 800, 1200, 1600, 2000};
    test::WriteReliefFile(Path(kReliefWorkFile), h, cells);
    script::FileDialogAccept(Path("S.DAT"));
    ChooseAndExportScan();
    ASSERT_TRUE(test::PosixFileExists(Path("S.DAT")));
    // The working relief is overwritten with zeros, so an import that did nothing could not pass
    // for a successful one.
    test::WriteReliefFile(Path(kReliefWorkFile), h, std::vector<int16_t>(12, 0));
    script::FileDialogAccept(Path("S.DAT"));
    ChooseAndImportScan();
    EXPECT_TRUE(script::BoxesShown().empty());
    const TReliefHeader back = test::ReadHeaderBytes(Path(kReliefWorkFile));
    ASSERT_EQ(back.Rows, 3);
    ASSERT_EQ(back.Columns, 4);
    const float zStep = back.ZStep;
    const std::vector<int16_t> got = test::ReadReliefCells(Path(kReliefWorkFile));
    ASSERT_EQ(got.size(), cells.size());
    // Heights are taken from the new MinRaw, since only their distance from the lowest point has
    // to survive. The difference of two rounded raw values can be off by a step for each, hence
    // two raw steps on top of the scan step.
    for (size_t i = 0; i < cells.size(); ++i)
        EXPECT_NEAR((got[i] - back.MinRaw) * zStep, cells[i] * 0.001, 2.0 / 32767 + 2 * zStep) << i;
}

TEST_F(ScanFilesTest, BothEntriesRefuseAFloatRelief) {
    FloatReliefMode = 1;
    // Both entries have the same signature and must refuse alike, so one loop calls them through
    // pointers.
    for (void (*entry)() : {&ChooseAndImportScan, &ChooseAndExportScan}) {
        BeginCommandMessages();
        const size_t boxes = script::BoxesShown().size();
        script::PushBoxAnswer(platform::IDOK);
        entry();
        ASSERT_EQ(script::BoxesShown().size(), boxes + 1);
        EXPECT_EQ(script::BoxesShown().back().text, GetMessageText(kMsgScanNotForFloatRelief, -39));
    }
    // No file dialog was opened by either entry: the refusal comes before the user is asked for a
    // file.
    EXPECT_TRUE(script::FileDialogsShown().empty());
    // The mode is a global as well, and left at 1 it would make both entries refuse in later
    // tests.
    FloatReliefMode = 0;
}

}  // namespace
}  // namespace zevo
