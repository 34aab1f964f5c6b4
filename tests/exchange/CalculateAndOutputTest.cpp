/*
 * Checks how a typed layer list is parsed and how the calculate, export-multiple and repeat
 * commands run from the layer choice to the export menu. Functions put in for the menu, the layer
 * panel, the copy count and the tool question let the command tests run without a user. The menu's
 * replacement stores the bytes of VekAR1.TMP in a shared list, and the tests judge a command by
 * that list, the boxes shown, the stored sections and GraphicToolbarMode. The fixture sets the
 * replacements and clears the list before each test; a test that needs another answer swaps one in
 * its body.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/FolderSections.h"
#include "core/GeneralSettings.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "exchange/CalculateAndOutput.h"
#include "exchange/ImportExportDispatcher.h"
#include "machining/TextObjectsToPaths.h"
#include "text/HzeFont.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/FontFiles.h"
#include "support/ShellTestSupport.h"
#include "support/SignTextFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "ui/GraphicToolbar.h"

namespace zevo {
namespace {

// ---- The typed layer list ---------------------------------------------------------------------

struct TypedCase {
    // Becomes the suffix of the test's name, so it must be unique in the table and hold only
    // characters gtest accepts there.
    const char* name;
    const char* typed;
    // Numbers above this are dropped, not clamped: "3,20" with 15 gives only 3.
    uint8_t maxLayer;
    // The layers expected in their order, without the end mark.
    std::vector<uint8_t> layers;
};

class TypedLayerListTest : public ::testing::TestWithParam<TypedCase> {};

TEST_P(TypedLayerListTest, ListsTheTypedLayers) {
    const TypedCase& c = GetParam();
    const TLayerList list = ParseTypedLayerList(c.typed, c.maxLayer);
    std::vector<uint8_t> got;
    for (uint8_t l : list) {
        // What lies behind the end mark is not part of the result and is not compared.
        if (l == kLayerListEnd) break;
        got.push_back(l);
    }
    EXPECT_EQ(got, c.layers);
}

// The less obvious rules: a repeated layer stays twice, a range without a start gives only its
// end, and a backwards range gives only its second number. At most two digits are taken, so "123"
// gives 12 and the 3 is lost, though layer 3 would be within the limit of 50.
INSTANTIATE_TEST_SUITE_P(
    Table, TypedLayerListTest,
    ::testing::Values(TypedCase{"Twice", "2,2", 15, {2, 2}}, TypedCase{"OpenStart", "-4", 15, {4}},
                      TypedCase{"One", "7", 15, {7}}, TypedCase{"Range", "1,3-5", 15, {1, 3, 4, 5}},
                      TypedCase{"Backwards", "5-3", 15, {3}}, TypedCase{"AboveFifty", "99", 15, {}},
                      TypedCase{"AboveMaxLayer", "3,20", 15, {3}}, TypedCase{"Empty", "", 15, {}},
                      TypedCase{"ThreeDigits", "123", 50, {12}},
                      TypedCase{"RangeStopsAtMaxLayer", "10-20", 15, {10, 11, 12, 13, 14, 15}},
                      TypedCase{"Blanks", "1 2", 15, {1, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The commands -------------------------------------------------------------------------------

std::vector<std::vector<uint8_t>>& Captured() {
    // Shared by the menu replacement and the tests. It outlives a single test, so SetUp has to
    // clear it.
    static std::vector<std::vector<uint8_t>> files;
    return files;
}
// The export menu: what the calculation left in "VekAR1.TMP", then cancelled.
void CaptureAndCancel(TChoiceMenu& menu) {
    // The bytes must be taken while the menu is open, because the file is empty again once the
    // command has returned.
    Captured().push_back(test::ReadFileBytes(platform::MapPath(WorkFolder + "VekAR1.TMP")));
    menu.Choice = 0;
}
// Confirms without touching the flags, so the layers stay as the command passed them in.
bool ConfirmPanel(uint8_t, uint8_t (&)[kLayerFlagCount], int16_t, ShortString<255>&, uint8_t) { return true; }
bool CancelPanel(uint8_t, uint8_t (&)[kLayerFlagCount], int16_t, ShortString<255>&, uint8_t) { return false; }
// ADD_FAILURE marks the test as failed but lets it run on, so the panel still has to return an
// answer.
bool NoPanel(uint8_t, uint8_t (&)[kLayerFlagCount], int16_t, ShortString<255>&, uint8_t) {
    ADD_FAILURE() << "the layer panel was not expected";
    return false;
}
// Must agree with the number of rounds in ThreeFramedCopies.
int32_t ThreeCopies() { return 3; }
int16_t ToolOk(const std::string&, const std::string&) { return 2; }

class CalculateAndOutputTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::SetUpShellScreen();
        Captured().clear();
        RunExchangeMenuTestSeam = CaptureAndCancel;
        OutputLayerPanelTestSeam = ConfirmPanel;
        AskExportCopyCountTestSeam = ThreeCopies;
        AskToolForLayerTestSeam = ToolOk;
        for (int layer = 0; layer <= MaxLayer; ++layer) EnsureFileExists(LayerFileName(layer));
        test::WriteFileBytes(Path("Layer0.TMP"), test::RecordBytes(test::SquareContour(10, 10, 20)));
        // The layer file was written directly, so the record counts have to be brought up to date
        // before a command relies on them.
        UpdateLayerRecordCounts();
        // With mode 0 RepeatLastExport would return without doing anything.
        SetOutputMode(1);
    }
    // The replacements are globals and would otherwise stay in force for tests outside this
    // fixture.
    void TearDown() override {
        RunExchangeMenuTestSeam = nullptr;
        OutputLayerPanelTestSeam = nullptr;
        AskExportCopyCountTestSeam = nullptr;
        AskToolForLayerTestSeam = nullptr;
        ProgramFolderTest::TearDown();
    }
};

// One record as bytes; only Y tells a start mark from an end mark.
std::vector<uint8_t> PenMark(float y) {
    TVectorRecord r{op::PenChange, 0, y, 0};
    return test::RecordBytes({r});
}

// What ExportMultiple hands on for three copies: each copy of the single calculation
// between a start mark (Y 1) and an end mark (Y 2).
std::vector<uint8_t> ThreeFramedCopies(const std::vector<uint8_t>& single) {
    // The result is three times the length of the single calculation plus six mark records.
    std::vector<uint8_t> expected;
    for (int i = 0; i < 3; ++i) {
        const std::vector<uint8_t> start = PenMark(1.0f), end = PenMark(2.0f);
        expected.insert(expected.end(), start.begin(), start.end());
        expected.insert(expected.end(), single.begin(), single.end());
        expected.insert(expected.end(), end.begin(), end.end());
    }
    return expected;
}

TEST_F(CalculateAndOutputTest, ExportMultipleFramesEachCopyBetweenTheStartAndEndMarks) {
    CalculateAndOutput(kOutputKindPaths);
    ASSERT_EQ(Captured().size(), 1u);
    // A copy, not a reference: the next capture may move the list's elements to other memory.
    const std::vector<uint8_t> single = Captured()[0];
    ASSERT_FALSE(single.empty());
    ExportMultiple();
    ASSERT_EQ(Captured().size(), 2u);
    EXPECT_EQ(Captured()[1], ThreeFramedCopies(single));
    // The calculated paths do not outlive the command; the toolbar is back.
    EXPECT_TRUE(test::ReadFileBytes(Path("VekAR1.TMP")).empty());
    EXPECT_EQ(GraphicToolbarMode, 1);
}

// The font "T.HZE" of the mirrored-text case: "A", a square of 7 units.
std::vector<uint8_t> SquareFont() {
    std::vector<uint8_t> glyph;
    // Coordinates count hundredths of a unit, so 700 stands for 7 units. The fifth corner repeats
    // the first and closes the square.
    const std::pair<int16_t, int16_t> corners[] = {{0, 0}, {700, 0}, {700, 700}, {0, 700}, {0, 0}};
    bool first = true;
    for (const auto& [x, y] : corners) {
        const auto command = test::ShortCommand(first ? 11 : 10, x, y);
        glyph.insert(glyph.end(), command.begin(), command.end());
        first = false;
    }
    test::TFontDescription font;
    font.glyphs['A'] = {glyph, 700};
    return test::MakeFontBytes(font);
}

// A mirrored text line is written contour by contour through the files of the mirrored
// text while the copies are collected; every copy must still be there afterwards.
TEST_F(CalculateAndOutputTest, ExportMultipleKeepsEveryCopyOfAMirroredTextLine) {
    test::WriteFileBytes(Path("T.HZE"), SquareFont());
    ReleaseFont();
    TTextLine line = test::MakeSignLine(40, 40, "AA");
    line.FontFile = "T.HZE";
    // A negative factor mirrors the line; the width changes its sign along with it.
    line.WidthFactor = -1.0f;
    line.Width = -line.Width;
    test::WriteSignText({line});
    CalculateAndOutput(kOutputKindPaths);
    ASSERT_EQ(Captured().size(), 1u);
    const std::vector<uint8_t> single = Captured()[0];
    // Layer 0 still holds the square from SetUp. Without this check the test would pass even if
    // the text gave no paths at all.
    ASSERT_GT(single.size(), test::RecordBytes(test::SquareContour(10, 10, 20)).size()) << "the text is calculated";
    ExportMultiple();
    ASSERT_EQ(Captured().size(), 2u);
    EXPECT_EQ(Captured()[1], ThreeFramedCopies(single));
}

TEST_F(CalculateAndOutputTest, ACancelledLayerChoiceChangesNothing) {
    OutputLayerPanelTestSeam = CancelPanel;
    GraphicToolbarMode = 1;
    TOutputLayers before{};
    ReadParamSection(kOutputLayerSection, &before, sizeof before);
    CalculateAndOutput(kOutputKindPaths);
    EXPECT_TRUE(Captured().empty());
    EXPECT_TRUE(test::Boxes().empty());
    TOutputLayers after{};
    // Both copies are read the same way and compared as bytes, so a change to any stored field
    // shows.
    ReadParamSection(kOutputLayerSection, &after, sizeof after);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
}

TEST_F(CalculateAndOutputTest, NothingToCalculateGivesTheWarningAndRestoresTheDisplay) {
    test::WriteFileBytes(Path("Layer0.TMP"), {});
    UpdateLayerRecordCounts();
    // The answer has to be queued before the command, which shows its box while it runs.
    platform::script::PushBoxAnswer(platform::IDOK);
    CalculateAndOutput(kOutputKindPaths);
    EXPECT_TRUE(Captured().empty());
    ASSERT_EQ(test::Boxes().size(), 1u);
    EXPECT_TRUE(test::Contains(test::BoxTexts()[0], "Die Zeichnung ist leer")) << test::BoxTexts()[0];
    EXPECT_EQ(GraphicToolbarMode, 1);
}

TEST_F(CalculateAndOutputTest, TheTypedListIsOfferedForPathsAndChoosesTheLayers) {
    TExportSettings s{};
    ReadParamSection(kExportProgramSection, &s, sizeof s);
    s.TypedLayerList = "3-4";
    WriteParamSection(kExportProgramSection, &s, sizeof s);
    uint8_t flags[kLayerFlagCount] = {};
    // Layer 1 is not in the typed "3-4", so the result shows whether the list or the flags
    // decided.
    flags[1] = 1;
    TLayerList list{};
    ASSERT_TRUE(ChooseOutputLayers(kOutputKindPaths, false, flags, list));
    EXPECT_EQ(list[0], 3);
    EXPECT_EQ(list[1], 4);
    EXPECT_EQ(list[2], kLayerListEnd);
    ASSERT_TRUE(ChooseOutputLayers(8, false, flags, list));  // not offered: the flags decide
    EXPECT_EQ(list[0], 1);
    // The second call reuses the list, so the end mark must replace the 4 that stood here.
    EXPECT_EQ(list[1], kLayerListEnd);
}

TEST_F(CalculateAndOutputTest, RepeatWithOutputModeZeroDoesNothing) {
    SetOutputMode(0);
    GraphicToolbarMode = 7;  // an output would leave 1
    RepeatLastExport();
    EXPECT_TRUE(Captured().empty());
    EXPECT_TRUE(test::Boxes().empty());
    EXPECT_EQ(GraphicToolbarMode, 7);
}

TEST_F(CalculateAndOutputTest, RepeatOfNoRememberedExportCalculatesButWritesNothing) {
    TExportSettings s{};
    ReadParamSection(kExportProgramSection, &s, sizeof s);
    // Only the remembered codes are cleared; the other settings go back as they were read.
    std::memset(s.CommandCodes, 0, sizeof s.CommandCodes);  // a packed array: no references into it
    WriteParamSection(kExportProgramSection, &s, sizeof s);
    const std::vector<uint8_t> before = test::ReadFileBytes(Path("Layer0.TMP"));
    OutputLayerPanelTestSeam = NoPanel;  // the stored layers are taken as they are
    RepeatLastExport();
    EXPECT_TRUE(Captured().empty());
    EXPECT_TRUE(test::Boxes().empty());
    EXPECT_EQ(test::ReadFileBytes(Path("Layer0.TMP")), before);
    EXPECT_TRUE(test::ReadFileBytes(Path("VekAR1.TMP")).empty());
    EXPECT_EQ(GraphicToolbarMode, 1);
}

}  // namespace
}  // namespace zevo
