/*
 * Checks the operations on the relief object list record by record, and the icons and text that
 * describe a relief function in a row. The list tests write four small objects to the list file,
 * call an operation with a record position and compare the file afterwards, so lost or doubled
 * records show up. Object starts are looked up afresh from the file, since a move shifts them. The
 * description tests store a property line as record 7 and describe the tag -1007 that refers to
 * it.
 */
#include "reliefmodel/ReliefListOperations.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ProgramState.h"
#include "core/UndoStore.h"
#include "core/WorkFiles.h"
#include "reliefmodel/PatternToolProperties.h"
#include "reliefmodel/PropertyStore.h"
#include "reliefmodel/ReliefListOrderDialog.h"
#include "reliefmodel/ReliefToolProtocol.h"
#include "reliefmodel/ShapeToolProperties.h"
#include "reliefmodel/ToolPropertyFields.h"
#include "shell/MenuText.h"
#include "support/ShellTestSupport.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "support/ViewScreen.h"
#include "ui/NotAvailable.h"

namespace zevo {
namespace {

// An object: a start with the tag and `points` more records, each with its own X so that
// every record can be told apart.
std::vector<TVectorRecord> Object(float tag, int points, float x0) {
    // Object(-1003, 2, 100) gives three records: the start at (100, 0) with the tag, then (101, 1)
    // and (102, 2) with Z 0.
    std::vector<TVectorRecord> r{TVectorRecord{11, x0, 0, tag}};
    for (int i = 1; i <= points; ++i) r.push_back(TVectorRecord{10, x0 + i, static_cast<float>(i), 0});
    return r;
}

// The four objects take 3, 4, 2 and 5 records, so they start at 0, 3, 7 and 9 and the file holds
// 14 records. The literal positions in the tests depend on these lengths.
class ReliefListOperationsTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::SetUpPickingScreen();
        ReliefObjectFileName = "Layer3.TMP";
        ResetPropertyFile();
        a = Object(-1003, 2, 100);
        // Tag -998 lies above -1000, so this object stands in the file and can be moved like the
        // others but is not counted as an entry.
        b = Object(-998, 3, 200);
        c = Object(-1004, 1, 300);
        // Has the same tag as c, so the two can be told apart only by position or coordinates.
        d = Object(-1004, 4, 400);
        Write(test::Joined({a, b, c, d}));
    }
    void Write(const std::vector<TVectorRecord>& r) { test::WriteRecordFile(Path("Layer3.TMP"), r); }
    std::vector<TVectorRecord> Read() { return test::ReadRecordFile(Path("Layer3.TMP")); }
    // Takes an object number counted from 0, with b included, and reads the file again, so it
    // stays right after earlier moves. In the first list StartOf(3) is 9.
    int32_t StartOf(int n) { return ListObjectStart(Read(), n); }

    std::vector<TVectorRecord> a, b, c, d;
};

TEST_F(ReliefListOperationsTest, OnlyStartsAtOrBelowMinus1000AreEntries) {
    int32_t count = 0;
    CountReliefListEntries(count);
    EXPECT_EQ(count, 3) << "tags -1003, -998, -1004, -1004";
    const struct {
        int32_t position, index;
    } cases[] = {{0, 0}, {3, 1}, {7, 1}, {8, 2}, {9, 2}, {10, 3}, {14, 3}};
    // The index is the number of entry starts before the position, not the entry that contains it.
    // Position 7 is the start of c and gives 1, as only a counts before it; position 8, inside c,
    // already gives 2.
    for (const auto& k : cases) {
        int32_t index = -1;
        GetReliefListEntryIndex(k.position, index);
        EXPECT_EQ(index, k.index) << k.position;
    }
}

TEST_F(ReliefListOperationsTest, TheWindowOfTheFirstEntryHasItsFirstEightSlotsEmptyTheLastItsLastEight) {
    TReliefListWindow window;
    int32_t position = -1;
    // The window has 17 slots with the requested entry in slot 8, and entry i lands in slot 8 + i
    // - requested. Slots beyond either end of the list have Op 0.
    ReadReliefListWindow(0, window, position);
    EXPECT_EQ(position, 0);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(window.Slots[i].Op, 0) << i;
    // The unary plus hands the macro a copy of the field, since EXPECT_EQ takes its arguments by
    // reference.
    EXPECT_EQ(+window.Slots[8].Z, -1003.0f);
    EXPECT_EQ(+window.Slots[9].Z, -1004.0f) << "the start with -998 is no entry";
    EXPECT_EQ(+window.Slots[10].Z, -1004.0f);
    for (int i = 11; i < 17; ++i) EXPECT_EQ(window.Slots[i].Op, 0) << i;

    // Entry 2 is d, so a moves to slot 6 and c to slot 7, and the position is the start of d at
    // record 9.
    ReadReliefListWindow(2, window, position);
    EXPECT_EQ(position, 9);
    for (int i = 9; i < 17; ++i) EXPECT_EQ(window.Slots[i].Op, 0) << i;
    EXPECT_EQ(window.Slots[6].Op, 11);

    ReadReliefListWindow(5, window, position);
    EXPECT_EQ(position, 14) << "an entry that does not exist gives the record count";
}

TEST_F(ReliefListOperationsTest, MovingToANumberKeepsEveryOtherRecord) {
    const struct {
        int object, number;
        std::vector<std::vector<TVectorRecord>*> order;
    } cases[] = {
        {1, 99, {&a, &c, &d, &b}}, {2, 1, {&c, &a, &b, &d}}, {0, 3, {&b, &c, &a, &d}},
        {3, 2, {&a, &d, &b, &c}},  {0, 4, {&b, &c, &d, &a}}, {3, 0, {&d, &a, &b, &c}},
    };
    // The number is the place, counted from 1, that the object has afterwards among all objects
    // and not only among entries. Moving a to 3 gives b, c, a, d. The number 0 acts like 1, and 99
    // stands for the last place.
    for (const auto& k : cases) {
        Write(test::Joined({a, b, c, d}));
        MoveListObjectTo(StartOf(k.object), k.number);
        std::vector<TVectorRecord> want;
        for (auto* o : k.order) want.insert(want.end(), o->begin(), o->end());
        test::ExpectRecordsFloatEq(Read(), want);
    }
}

TEST_F(ReliefListOperationsTest, FrontAndEndMoves) {
    // A second argument of 1 sends the object to the front, 0 to the end.
    MoveListObjectToEnd(StartOf(2), 1);
    test::ExpectRecordsFloatEq(Read(), test::Joined({c, a, b, d}));
    // The first move put c in front, so its start is now 0 and no longer 7. Both moves take c, and
    // the active file ends up holding it once, so a copy replaces the one before it.
    MoveListObjectToEnd(StartOf(0), 0);
    test::ExpectRecordsFloatEq(Read(), test::Joined({a, b, d, c}));
    // The moved object was copied out.
    test::ExpectRecordsFloatEq(test::ReadRecordFile(Path(kActiveObjectsFile)), c);
}

TEST_F(ReliefListOperationsTest, SwappingNeighboursExchangesThemAndKeepsTheRecordCount) {
    const struct {
        int object;
        uint8_t forward;
        std::vector<std::vector<TVectorRecord>*> order;
    } cases[] = {
        {2, 1, {&a, &b, &d, &c}}, {3, 0, {&a, &b, &d, &c}}, {0, 1, {&b, &a, &c, &d}},
        {1, 0, {&b, &a, &c, &d}}, {1, 1, {&a, &c, &b, &d}}, {2, 0, {&a, &c, &b, &d}},
        {0, 0, {&a, &b, &c, &d}}, {3, 1, {&a, &b, &c, &d}},
    };
    // A flag of 1 swaps with the following object, 0 with the one before, and b counts as a
    // neighbour although it is no entry. Object 0 backwards and object 3 forwards have no partner,
    // so the list stays as it is.
    for (const auto& k : cases) {
        Write(test::Joined({a, b, c, d}));
        SwapListObjectWithNeighbour(StartOf(k.object), k.forward);
        std::vector<TVectorRecord> want;
        for (auto* o : k.order) want.insert(want.end(), o->begin(), o->end());
        test::ExpectRecordsFloatEq(Read(), want);
        EXPECT_EQ(Read().size(), 14u);
        // No backup of the list may be left in the folder, not even when there was nothing to
        // swap.
        EXPECT_FALSE(test::PosixFileExists(Path("Layer3.BAK")));
    }
}

TEST_F(ReliefListOperationsTest, RemovingCopyingAndInserting) {
    // The insert further down takes its object from the active file, so b has to be copied there
    // before it is removed.
    CopyListObjectToActive(StartOf(1));
    test::ExpectRecordsFloatEq(test::ReadRecordFile(Path(kActiveObjectsFile)), b);
    RemoveListObject(StartOf(1));
    test::ExpectRecordsFloatEq(Read(), test::Joined({a, c, d}));
    // The 3 is an object number counted from 1, not a record position, so b becomes the third
    // object. Record 3 is now the start of c, and inserting there would give a, b, c, d.
    InsertActiveAtListPosition(3);
    test::ExpectRecordsFloatEq(Read(), test::Joined({a, c, b, d}));
    ReverseReliefList();
    EXPECT_EQ(test::CountContourStarts(Read()), 4u);
    EXPECT_EQ(+Read()[0].X, 400.0f) << "the last object first";
}

TEST_F(ReliefListOperationsTest, NearestObjectIsTheStartBeforeTheNearestSegment) {
    const struct {
        float x, y;
        int32_t position;
    } cases[] = {{101.5f, 1.5f, 0}, {202.5f, 2.4f, 3}, {403.9f, 4.0f, 9}, {300.5f, 0.6f, 7}};
    // The point (202.5, 2.4) lies close to the segment of b from (202, 2) to (203, 3). The answer
    // is 3, the start record of b, and not a record of that segment; b is found although it is no
    // entry.
    for (const auto& k : cases) {
        int32_t position = -1;
        FindNearestListObject(ReliefObjectPath(), k.x, k.y, position);
        EXPECT_EQ(position, k.position) << k.x;
    }
    int32_t position = -1;
    // A file that does not exist gives position 0, and the preset -1 shows that the value is
    // really written.
    FindNearestListObject(Path("NONE.TMP"), 1, 1, position);
    EXPECT_EQ(position, 0);
}

// Replaces the menu captions by C and the code, so the expected texts need no menu file: code 1721
// reads C1721.
class ReliefFunctionDescriptionTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ResetPropertyFile();
        MenuCaptionHook = [](uint16_t code) { return "C" + std::to_string(code); };
    }
    void TearDown() override {
        MenuCaptionHook = nullptr;
        ProgramFolderTest::TearDown();
    }
    TReliefFunctionDescription Describe(const std::string& line) {
        // Each line overwrites record 7, and the tag -1007 leads back to it.
        WritePropertyRecord(7, TPropertyRecord{line});
        TReliefFunctionDescription d;
        DescribeReliefFunction(-1007, d);
        return d;
    }
};

// Without a fake: the program's start lets the description take a tool's caption from the
// line of the menu text file that carries the tool's code.
class ReliefFunctionCaptionTest : public test::ProgramFolderTest {};

TEST_F(ReliefFunctionCaptionTest, ToolCaptionsComeFromTheMenuLinesOfTheirCodes) {
    ResetPropertyFile();
    test::WriteMenuFile(Path("ZEVO.TXT"), {{{"Keil", 'K', 1721}, {"Skalieren", 'S', 1773}}});
    // The file has to be written and assigned before it is opened. The numbers 1721 and 1773 in
    // its lines are what the captions are found by.
    AssignMenuTextFile();
    OpenMenuTextFile();
    // In the key, \xC4 is a single byte; the escape ends there because G is no hexadecimal digit.
    const struct {
        std::string line, text;
    } cases[] = {
        {"SCHR\xC4G 1 2 3 4 5 6 7 8 9 4 a 0 0 0", "3P Keil"},
        {"RSSKAL 0.5 5 2.25 0 0 0 1", " 2.25 0.5 Skalieren"},
    };
    for (const auto& k : cases) {
        WritePropertyRecord(7, TPropertyRecord{k.line});
        TReliefFunctionDescription d;
        DescribeReliefFunction(-1007, d);
        // Compares only the beginning of the text, since rfind with position 0 can match nowhere
        // else.
        EXPECT_EQ(d.Text.rfind(k.text, 0), 0u) << d.Text;
    }
    CloseMenuTextFile();
}

TEST_F(ReliefFunctionDescriptionTest, RowsOfSeveralKeys) {
    const struct {
        std::string line, tool, combine, lineKind, text;
    } cases[] = {
        {"SCHR\xC4G 1 2 3 4 5 6 7 8 9 4 a 0 0 0", "PSchraege", "RelADD", "", "3P C1721"},
        {"SCHR\xC4G 1 2 3 4 5 6 7 8 9 4 a 0 1 0", "PSchraege", "RelADD", "", "4P C1721"},
        {"SPIEGF \"PROJECT\\RAMP.PLI\" 132 2 0 0 1 1 1 0", "PStuetzpkt", "_RELINACTIV", "", "RAMP"},
        {"RSSKAL 0.5 5 2.25 0 0 0 1", "BAHNGLAE", "RelCopy", "", " 2.25 0.5 C1773"},
        {"RSSKAL 0.0001 5 2 0 20 0 1", "BAHNGLAE", "_RelANDClr", "", " 2 0 C1773"},
    };
    // The 132 in the SPIEGF line is 0x84, which gives the inactive icon, and its text is the file
    // name without folder and extension. In the SCHR lines the last value but one turns 3P into
    // 4P. The RSSKAL lines show their third value before the first, with 0.0001 as 0.
    for (const auto& k : cases) {
        const TReliefFunctionDescription d = Describe(k.line);
        EXPECT_EQ(d.ToolIcon, k.tool) << k.line;
        EXPECT_EQ(d.CombineIcon, k.combine) << k.line;
        EXPECT_EQ(d.LineKindIcon, k.lineKind) << k.line;
        EXPECT_EQ(d.Text, k.text) << k.line;
    }
}

// Builds the line from the type's own key and field list, so the tests can set members by name and
// do not depend on the order of the fields.
template <typename T>
std::string PropertyLine(const T& params) {
    return std::string(T::Key) + " " + FormatToolPropertyLine(T::Fields(), params);
}

// The names of shapes and sculpting methods in a row read in the language of the message file.
TEST_F(ReliefFunctionDescriptionTest, ShapeAndSculptingNamesFollowTheLanguage) {
    // Only the number under test is set. Shape 2 has a name of its own, while 9 falls under the
    // general one.
    TShapesAtPointsProperty surf, other;
    surf.ShapeNumber = 2;
    other.ShapeNumber = 9;
    TSculptingProperty cushion;
    cushion.SculptMethod = 2;
    const std::string lines[] = {PropertyLine(surf), PropertyLine(other), PropertyLine(cushion)};
    const struct {
        const char* language;
        std::vector<std::string> texts;
    } cases[] = {{"EN", {"Surf point", "other", "Cushion"}}, {"DE", {"Surfpunkt", "andere", "SpiegelS"}}};
    for (const auto& c : cases) {
        // The stored lines are the same for both languages; only the description looks up the
        // names. The German pass comes last and leaves the German messages loaded.
        test::UseMessagesOf(c.language);
        std::vector<std::string> texts;
        for (const std::string& line : lines) texts.push_back(Describe(line).Text);
        EXPECT_EQ(texts, c.texts) << c.language;
    }
}

TEST_F(ReliefFunctionDescriptionTest, CombinationIconsAndNumbers) {
    const struct {
        int mode;
        const char* icon;
    } icons[] = {{0, "RelCopy"}, {1, "RelOR"},     {2, "RelAND"},       {4, "RelADD"},       {5, "RelSUB"},
                 {6, "SpiegelnZ"}, {7, "SkalierungZ"}, {8, "_RELMINOR"}, {20, "_RelANDClr"}, {3, ""},
                 {0x84, "_RELINACTIV"}, {0x80, "_RELINACTIV"}, {-1, ""}};
    // Modes 0x80 and 0x84 both give the inactive icon, so the 4 in the low bits does not bring
    // back RelADD. The value -1 has bit 0x80 set as well, yet gives no icon, like mode 3.
    for (const auto& k : icons) EXPECT_EQ(CombineModeIcon(k.mode), k.icon) << k.mode;
    const struct {
        double v;
        const char* text;
    } numbers[] = {{0.0004, " 0"}, {-0.0009, " 0"}, {2.0, " 2"}, {1.125, " 1.125"}, {-3.5, " -3.5"}};
    // Each number comes with a leading space. Magnitudes below 0.001 are shown as 0, so -0.0009
    // gets no minus and is not rounded to -0.001.
    for (const auto& k : numbers) EXPECT_EQ(DescriptionNumber(k.v), k.text) << k.v;
}

TEST_F(ReliefFunctionDescriptionTest, MachiningFeaturesAndLongTexts) {
    // A line with this key is described by neither icon nor text, so both fields stay empty.
    WritePropertyRecord(7, TPropertyRecord{"BOHRUN 1 2 3"});
    TReliefFunctionDescription d;
    DescribeReliefFunction(-1007, d);
    EXPECT_TRUE(d.ToolIcon.empty());
    EXPECT_TRUE(d.Text.empty());
    const std::string longText(80, 'X');
    d = Describe("MUSTFL 0 10 10 1 1 0 0 4 \"" + longText + "\"");
    // The limit of 50 holds for the whole text, so a name of 80 characters has to be cut.
    EXPECT_LE(d.Text.size(), 50u);
}

}  // namespace
}  // namespace zevo
