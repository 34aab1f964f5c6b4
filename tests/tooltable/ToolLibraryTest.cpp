/*
 * Checks how tools move between the table in the parameter store, library files and the headers
 * inside path files. The library tests queue the answers for file dialog and message box, call the
 * load or save, and then compare table or file bytes. The header and sort tests put path files
 * together from Block and read them back with ReadToolsOfFile. A list of damaged files and the
 * start library follow at the end. The store and the script queues are shared state: the fixture
 * resets the table to defaults before each test, and an answer must be queued before the call that
 * uses it.
 */
#include "tooltable/ToolLibrary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/Geometry.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ToolRecord.h"
#include "core/VectorChannels.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "text/SignText.h"
#include "tooltable/ToolHeader.h"
#include "tooltable/ToolTable.h"

namespace zevo {
namespace {

namespace script = platform::script;

// Four counted strings of 51 bytes each, a length byte and 50 characters; the tool records follow
// directly behind.
constexpr size_t kNoteBytes = 204;

// The table as raw bytes, so that two states can be compared whole, including fields a test does
// not name.
std::vector<uint8_t> TableBytes() {
    const std::vector<TToolRecord> t = ReadToolTable();
    std::vector<uint8_t> b(t.size() * sizeof(TToolRecord));
    std::memcpy(b.data(), t.data(), b.size());
    return b;
}

TToolRecord NamedTool(const std::string& name, uint16_t number, float frs) {
    TToolRecord t;
    InitToolRecord(t, 3);
    t.Name = name;
    t.WSt = number;
    t.FrS = frs;
    t.FEt = 1;
    return t;
}

// A path block as the machining writes it: the header of the tool, two path records and
// the end record; its record count in record 0.
std::vector<TVectorRecord> Block(const TToolRecord& tool, uint16_t index) {
    // The result has 15 records: 12 of the header, two of the path and the end record. A second
    // block appended to it therefore starts at record 15, and its tool data at 15 + 4.
    TToolHeader header;
    BuildToolHeader(index, tool, header, 40);
    std::vector<TVectorRecord> r(header.Records, header.Records + kToolHeaderRecords);
    r.push_back(TVectorRecord{10, 1, 2, 0});
    r.push_back(TVectorRecord{11, 3, 4, 0});
    r.push_back(header.Records[12]);
    r[0].Z = static_cast<float>(r.size());
    return r;
}

class ToolLibraryTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadOrSaveParamStore(true);
        // The table lives in the parameter store, so the store must be loaded before its defaults
        // are set. This leaves the table without a defined tool, which the start library tests
        // rely on.
        SetAllParamDefaults();
        CalcErrorCode = 0;
    }
    void TearDown() override {
        ResetParamStore();
        ProgramFolderTest::TearDown();
    }
    // The name as the file dialog returns it. The tests reach the same files through Path, so
    // WorkFolder has to be the program folder here.
    std::string Work(const std::string& name) const { return WorkFolder + name; }
    // Makes each slot different: slot 0 gets number 1 and FrS 0, slot 199 gets number 200 and FrS
    // 1.99. A record that lands in the wrong slot thus shows in a byte comparison. PlungeAngle and
    // ExtraValues are set because the path headers do not carry them but a library must.
    void FillTable() {
        for (int16_t i = 0; i < kToolCount; ++i) {
            TToolRecord t = NamedTool("T" + std::to_string(i), static_cast<uint16_t>(i + 1), 0.01f * i);
            t.PlungeAngle = 0.5f * (i % 7);
            t.ExtraValues[2] = 1.0f + i;
            StoreToolRecord(t, i);
        }
    }
    void WriteFile(const std::string& name, const std::vector<TVectorRecord>& records) {
        test::WriteFileBytes(Path(name), test::RecordBytes(records));
    }
};

// ---- Libraries --------------------------------------------------------------------------------

TEST_F(ToolLibraryTest, WholeTableComesBackByteForByteWithTheTypedNote) {
    FillTable();
    const std::vector<uint8_t> before = TableBytes();
    SignParams.FileNote[0] = "Zeichnung";
    script::FileDialogTypeNote("Fraeser fuer Alu\r\nStand Mai");
    script::FileDialogAccept(Work("satz.wzb"));
    SaveToolLibrary();
    const std::vector<uint8_t> file = test::ReadFileBytes(Path("satz.WZB"));
    // 204 bytes of note and 200 records of 140 bytes. The file was chosen as satz.wzb and is
    // looked for with its extension in capitals.
    ASSERT_EQ(file.size(), 28204u);
    EXPECT_EQ(file[0], 16);
    EXPECT_EQ(std::string(file.begin() + 1, file.begin() + 17), "Fraeser fuer Alu");
    // The line break in the typed note starts the second counted string: its length is at byte 51,
    // its text at byte 52.
    EXPECT_EQ(std::string(file.begin() + 52, file.begin() + 61), "Stand Mai");
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 204, file.end()), before);
    EXPECT_EQ(SignParams.FileNote[0].str(), "Zeichnung");  // the drawing's note is put back

    // Resetting the table first proves that the load brings the tools back; otherwise the
    // comparison would hold even if nothing were loaded.
    SetAllParamDefaults();
    ASSERT_NE(TableBytes(), before);
    script::FileDialogAccept(Work("satz.WZB"));
    LoadToolLibrary();
    EXPECT_EQ(TableBytes(), before);
    // Section 61 keeps the folder of the library last used, as a counted string.
    ShortString<255> folder;
    ReadParamSection(61, &folder, sizeof folder);
    EXPECT_EQ(folder.str(), WorkFolder);
}

TEST_F(ToolLibraryTest, Version52RecordsAreUpgradedOnLoad) {
    std::vector<uint8_t> bytes(28204, 0);
    std::vector<TToolRecord> table = ReadToolTable();
    // The angle is set to 12.5 on purpose: the upgrade from 52 to 53 must clear it, not take over
    // what an older record has in that place.
    for (auto& t : table) {
        t.Version = 52;
        t.PlungeAngle = 12.5f;
    }
    std::memcpy(bytes.data() + 204, table.data(), 28000);
    test::WriteFileBytes(Path("ALT.WZB"), bytes);
    script::FileDialogAccept(Work("ALT.WZB"));
    LoadToolLibrary();
    for (const TToolRecord& t : ReadToolTable()) {
        EXPECT_EQ(t.Version, 53);
        EXPECT_EQ(+t.PlungeAngle, 0.0f);
    }
}

TEST_F(ToolLibraryTest, ShortOrBrokenLibraryReplacesOnlySaneRecordsItHolds) {
    FillTable();
    const std::vector<TToolRecord> before = ReadToolTable();
    // 1,000 bytes: the note and 796 bytes of records, five whole ones and a part of the sixth.
    std::vector<uint8_t> bytes(1000, 0);
    std::vector<TToolRecord> file(6);
    for (int16_t i = 0; i < 6; ++i) file[static_cast<size_t>(i)] = NamedTool("Neu", 7, 0.2f);
    file[1].Name.len = 255;    // a name too long: cut to 40
    file[2].FEt = 1e30f;       // implausible: the record keeps its old contents
    // Copies 796 of the 840 bytes in file. Five records of 140 bytes end at byte 904, and the last
    // 96 bytes are the start of the sixth, for slot 5, which the checks below leave out.
    std::memcpy(bytes.data() + 204, file.data(), 796);
    test::WriteFileBytes(Path("KURZ.WZB"), bytes);
    script::FileDialogAccept(Work("KURZ.WZB"));
    script::PushBoxAnswer(platform::IDYES);  // keep what the short library holds
    LoadToolLibrary();
    const std::vector<TToolRecord> after = ReadToolTable();
    EXPECT_EQ(after[0].Name.str(), "Neu");
    EXPECT_EQ(after[1].Name.len, 40);
    EXPECT_EQ(0, std::memcmp(&after[2], &before[2], sizeof(TToolRecord)));
    EXPECT_EQ(after[4].Name.str(), "Neu");
    for (size_t i = 6; i < after.size(); ++i) EXPECT_EQ(0, std::memcmp(&after[i], &before[i], sizeof(TToolRecord))) << i;
}

// A library of junk or an empty one is refused with its name and leaves the table as it
// was; one that ends early is taken only when the user says so.
TEST_F(ToolLibraryTest, AJunkEmptyOrCutLibraryIsNamedAndTheTableChangesOnlyWhenKept) {
    test::OpenTestWindow(800, 600);
    FillTable();
    const std::vector<uint8_t> before = TableBytes();
    // The junk has the full length of a library, so its size gives no reason to refuse it; the
    // contents must.
    std::vector<uint8_t> junk(28204);
    uint32_t x = 7;
    // A generator with a fixed start value gives the same junk in each run, so a failure can be
    // repeated. The shift takes bits 16 to 23 of the state.
    for (uint8_t& b : junk) b = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 16);
    // 204 + 420 + 50 = 674 bytes: the note, three whole records and a piece of a fourth.
    std::vector<uint8_t> cut(kNoteBytes + 3 * sizeof(TToolRecord) + 50, 0);
    const TToolRecord tool = NamedTool("Neu", 7, 0.2f);
    for (size_t k = 0; k < 3; ++k) std::memcpy(cut.data() + kNoteBytes + k * sizeof(TToolRecord), &tool, sizeof tool);
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        int answer;  // 0: no question
        bool changes;
    } cases[] = {{"JUNK.WZB", junk, 0, false},
                 {"LEER.WZB", {}, 0, false},
                 {"HALB.WZB", cut, platform::IDNO, false},
                 {"HALB.WZB", cut, platform::IDYES, true}};
    // The table is not filled again between the cases, and each is compared with the same first
    // state. The one case that changes it must therefore stay last.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.answer));
        // Clears the boxes recorded by the case before; without it the count of exactly one box
        // would fail from the second case on. Scripted mode is switched on again after the reset.
        script::Reset();
        script::SetScripted(true);
        test::WriteFileBytes(Path(c.name), c.bytes);
        script::FileDialogAccept(Work(c.name));
        // Where no question is expected the box is a plain notice, and IDOK closes it.
        script::PushBoxAnswer(c.answer != 0 ? c.answer : platform::IDOK);
        LoadToolLibrary();
        ASSERT_EQ(script::BoxesShown().size(), 1u);
        EXPECT_NE(script::BoxesShown()[0].text.find(c.name), std::string::npos) << script::BoxesShown()[0].text;
        EXPECT_EQ(TableBytes() != before, c.changes);
        if (c.changes) {
            EXPECT_EQ(ReadToolTable()[0].Name.str(), "Neu");
        }
    }
}

TEST_F(ToolLibraryTest, ToolSetHoldsTenToolsAndTheNoteFromBeforeTheDialog) {
    FillTable();
    SignParams.FileNote[0] = "Zeichnung";
    script::FileDialogTypeNote("getippt");
    script::FileDialogAccept(Work("zehn.wzb"));
    SaveToolSet(60);
    const std::vector<uint8_t> file = test::ReadFileBytes(Path("zehn.WZB"));
    // 204 bytes of note and ten records of 140 bytes.
    ASSERT_EQ(file.size(), 1604u);
    EXPECT_EQ(std::string(file.begin() + 1, file.begin() + 10), "Zeichnung");
    const std::vector<TToolRecord> table = ReadToolTable();
    EXPECT_EQ(0, std::memcmp(file.data() + 204, &table[60], 1400));

    // Loaded into other slots without an upgrade.
    std::vector<uint8_t> changed = file;
    // The version is the first byte of a record. It must still be 52 after LoadToolSet, while
    // LoadToolLibrary would raise it to 53.
    changed[204] = 52;  // version of the first record
    test::WriteFileBytes(Path("zehn.WZB"), changed);
    script::FileDialogAccept(Work("zehn.WZB"));
    LoadToolSet(100);
    const std::vector<TToolRecord> after = ReadToolTable();
    EXPECT_EQ(after[100].Version, 52);
    // Slots 60 to 69 were saved and go to 100 to 109, so T69 arrives in slot 109 and slot 110
    // keeps its own tool.
    EXPECT_EQ(after[109].Name.str(), "T69");
    EXPECT_EQ(after[110].Name.str(), "T110");
    // A set starting at 190 ends in slot 199, the last one; from 191 it would run past the table.
    // The two dialogs counted are those of the save and the load above.
    SaveToolSet(191);  // outside 50 ... 190: no dialog, nothing
    EXPECT_TRUE(script::FileDialogsShown().size() == 2);
}

// ---- Tool headers -----------------------------------------------------------------------------

TEST_F(ToolLibraryTest, HeaderGivesBackTheToolWithAtMostTwentyCharacters) {
    TToolRecord tool = NamedTool("ABCDEFGHIJKLMNOPQRSTUVWXY", 12, 0.4f);  // 25 characters
    tool.FWi = 30;
    tool.FrK = 0.5f;
    tool.SnR = 2.5f;
    tool.VXY = 1.5f;
    tool.EVZ = 0.7f;
    tool.Spd = 18000;
    tool.StZ = 3;
    tool.Off = 4;
    tool.Pen = 2;
    TToolHeader header;
    BuildToolHeader(5, tool, header, 40);
    TToolRecord back;
    // Nine records from index 4 are the eight with ops 150 to 157 and the end record. The name is
    // joined from the two parts in records 6 and 7, which hold ten characters each.
    ReadToolFromRecords(&header.Records[4], 9, back);
    EXPECT_EQ(back.Name.str(), "ABCDEFGHIJKLMNOPQRST");
    EXPECT_FLOAT_EQ(+back.FrS, 0.4f);
    EXPECT_FLOAT_EQ(+back.FWi, 30);
    EXPECT_FLOAT_EQ(+back.FrK, 0.5f);
    EXPECT_FLOAT_EQ(+back.SnR, 2.5f);
    EXPECT_FLOAT_EQ(+back.VXY, 1.5f);
    EXPECT_FLOAT_EQ(+back.EVZ, 0.7f);
    EXPECT_FLOAT_EQ(+back.Spd, 18000);
    EXPECT_EQ(back.WSt, 12);
    EXPECT_EQ(back.Pen, 2);
}

TEST_F(ToolLibraryTest, HeaderRecordsOutOfRangeGiveNeutralValues) {
    // Each value is judged by itself: a kind of 300 becomes 0 while the flags 2 beside it are
    // kept. Fractions are rounded, so 4.4 gives 4 and 7.6 gives 8, and negative or huge numbers
    // give 0.
    const struct {
        TVectorRecord record;
        int sourceKind, sourceFlags, number;
    } cases[] = {
        {{155, 300, 2, 0}, 0, 2, 0},
        {{155, 4.4f, -1, 0}, 4, 0, 0},
        {{157, 0, 0, 1e30f}, 0, 0, 0},
        {{157, 0, 0, 7.6f}, 0, 0, 8},
        {{157, 0, 0, -3}, 0, 0, 0},
    };
    for (const auto& c : cases) {
        TToolRecord tool;
        InitToolRecord(tool, 0);
        ReadToolHeaderRecord(c.record, tool);
        EXPECT_EQ(tool.SourceKind, c.sourceKind) << int(c.record.Op) << " " << c.record.X;
        EXPECT_EQ(tool.SourceFlags, c.sourceFlags);
        EXPECT_EQ(tool.WSt, c.number);
    }
    // A name record whose length byte is 255 gives at most ten characters; a code 0 ends the name.
    TVectorRecord name{152, 0, 0, 0};
    // Two limits at work: the length 255 must not lead the reader past the ten characters of the
    // record, and the zero behind B ends the name before that.
    uint8_t bytes[12] = {255, 'A', 'B', 0, 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K'};
    std::memcpy(&name.X, bytes, 12);
    TVectorRecord records[2] = {name, {157, 0, 0, 1}};
    TToolRecord tool;
    ReadToolFromRecords(records, 2, tool);
    EXPECT_EQ(tool.Name.str(), "AB");
}

TEST_F(ToolLibraryTest, EditedToolsAreWrittenBackIntoTheirHeaders) {
    std::vector<TVectorRecord> file = Block(NamedTool("Eins", 1, 0.1f), 1);
    const std::vector<TVectorRecord> second = Block(NamedTool("Zwei", 2, 0.2f), 2);
    file.insert(file.end(), second.begin(), second.end());
    WriteFile("pfad.LG1", file);
    std::vector<TToolRecord> tools;
    int16_t count = 0;
    ReadToolsOfFile(Path("pfad.LG1"), tools, count);
    ASSERT_EQ(count, 2);
    // BuildToolHeader fills names up with spaces, so only the leading letters are compared.
    EXPECT_EQ(tools[1].Name.str().substr(0, 4), "Zwei");
    TToolRecord changed = tools[1];
    changed.Name = "Geaendert";
    changed.FrS = 0.75f;
    // The position is that of the tool's first data record, op 150, not of the block: record 15
    // starts the second block and its tool data is four records further.
    WriteToolHeaderAt(Path("pfad.LG1"), 15 + 4, changed);
    ReadToolsOfFile(Path("pfad.LG1"), tools, count);
    EXPECT_EQ(tools[1].Name.str(), "Geaendert");
    EXPECT_FLOAT_EQ(+tools[1].FrS, 0.75f);
    EXPECT_EQ(tools[0].Name.str().substr(0, 4), "Eins");
    const std::vector<TVectorRecord> after = test::BytesToRecords(test::ReadFileBytes(Path("pfad.LG1")));
    ASSERT_EQ(after.size(), file.size());
    // Record 5 of a block holds the job number in Y, record 9 the function code in X. Writing a
    // tool back changes the first and must leave the second alone.
    const float job = after[15 + 5].Y, function = after[15 + 9].X, functionBefore = file[15 + 9].X;
    EXPECT_EQ(job, 0.0f);  // the job number is cleared
    EXPECT_EQ(function, functionBefore);  // the function code stays
}

TEST_F(ToolLibraryTest, TwoHundredFiftyHeadersListOneHundredNinetyNineTools) {
    std::vector<TVectorRecord> file;
    // The tool number is the block's position, starting at 0, so the list shows which blocks were
    // taken.
    for (int i = 0; i < 250; ++i) {
        const std::vector<TVectorRecord> b = Block(NamedTool("W", static_cast<uint16_t>(i), 0.1f), 1);
        file.insert(file.end(), b.begin(), b.end());
    }
    WriteFile("viele.LG1", file);
    std::vector<TToolRecord> tools;
    int16_t count = 0;
    ReadToolsOfFile(Path("viele.LG1"), tools, count);
    EXPECT_EQ(count, 199);
    // The first 199 blocks are kept in file order, and index 198 has number 198; the remaining 51
    // are not listed.
    EXPECT_EQ(tools[198].WSt, 198);
    // Sorting would lose the tail: refused with a message, the file stays.
    script::PushBoxAnswer(1);
    EXPECT_FALSE(SortToolBlocksOfFile(Path("viele.LG1"), 2));
    EXPECT_EQ(test::ReadFileBytes(Path("viele.LG1")), test::RecordBytes(file));
}

// ---- Sorting ----------------------------------------------------------------------------------

TEST_F(ToolLibraryTest, SortByNumberWritesLaterEqualBlocksFirstAndKeepsTheLeadingRecords) {
    // Before the first block: a rotary turn and a pen record.
    const std::vector<TVectorRecord> leading = {{132, 1, 2, 3}, {128, -1, 0, 0}};
    std::vector<TVectorRecord> file = leading;
    // std::pair deduces const char* from each literal whatever its length, so the three pairs have
    // one type and can stand in the same list.
    for (auto [name, number] : {std::pair{"erste5", 5}, std::pair{"zwei", 2}, std::pair{"zweite5", 5}}) {
        const std::vector<TVectorRecord> b = Block(NamedTool(name, static_cast<uint16_t>(number), 0.1f), 1);
        file.insert(file.end(), b.begin(), b.end());
    }
    WriteFile("sort.LG1", file);
    ASSERT_TRUE(SortToolBlocksOfFile(Path("sort.LG1"), 1));
    const std::vector<TVectorRecord> after = test::BytesToRecords(test::ReadFileBytes(Path("sort.LG1")));
    ASSERT_EQ(after.size(), file.size());
    EXPECT_EQ(test::RecordBytes(std::vector<TVectorRecord>(after.begin(), after.begin() + 2)),
              test::RecordBytes(leading));
    std::vector<TToolRecord> tools;
    int16_t count = 0;
    ReadToolsOfFile(Path("sort.LG1"), tools, count);
    ASSERT_EQ(count, 3);
    // From 5, 2, 5 comes 2, 5, 5, and of the two equal ones the later block is written first. Code
    // that relies on the file order of equal tools must allow for this.
    EXPECT_EQ(tools[0].Name.str().substr(0, 4), "zwei");
    EXPECT_EQ(tools[1].Name.str().substr(0, 7), "zweite5");
    EXPECT_EQ(tools[2].Name.str().substr(0, 6), "erste5");
    // No backup file may be left in the folder after a successful sort.
    EXPECT_FALSE(test::PosixFileExists(Path("SORT.BAK")));
}

TEST_F(ToolLibraryTest, BlockOrderByKey) {
    // The results are indexes into this list, not tool numbers: {1, 0, 2} means a, b, c.
    std::vector<TToolRecord> tools = {NamedTool("b", 5, 0.3f), NamedTool("a", 2, 0.1f), NamedTool("c", 300, 0.2f)};
    EXPECT_EQ(ToolBlockOrder(tools, 1), (std::vector<int>{1, 0, 2}));  // numbers above 199 stay
    EXPECT_EQ(ToolBlockOrder(tools, 2), (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(ToolBlockOrder(tools, 3), (std::vector<int>{1, 0, 2}));
    // Follows rising FrS: 0.1 at index 1, 0.2 at index 2, 0.3 at index 0.
    EXPECT_EQ(ToolBlockOrder(tools, 5), (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(ToolBlockOrder(tools, 14), (std::vector<int>{2, 1, 0}));
}

TEST_F(ToolLibraryTest, FewerThanTwoBlocksLeaveTheFileAlone) {
    WriteFile("eins.LG1", Block(NamedTool("x", 1, 0.1f), 1));
    const std::vector<uint8_t> before = test::ReadFileBytes(Path("eins.LG1"));
    // The notice about too few blocks has to be answered; its text is compared through the message
    // table, so a changed wording does not break the test.
    script::PushBoxAnswer(1);
    EXPECT_FALSE(SortToolBlocksOfFile(Path("eins.LG1"), 1));
    EXPECT_EQ(test::ReadFileBytes(Path("eins.LG1")), before);
    ASSERT_FALSE(script::BoxesShown().empty());
    EXPECT_NE(script::BoxesShown().back().text.find(GetMessageText(2626, -40)), std::string::npos);
}

TEST_F(ToolLibraryTest, ConflictingToolNumbersGiveOneWarning) {
    std::vector<TVectorRecord> file;
    // Three tools share number 3 but differ in FrK, so there is more than one conflict. One box is
    // still all that may appear, and the sort goes on and returns true.
    for (float frk : {0.1f, 0.2f, 0.3f}) {
        TToolRecord t = NamedTool("k", 3, 0.1f);
        t.FrK = frk;
        const std::vector<TVectorRecord> b = Block(t, 1);
        file.insert(file.end(), b.begin(), b.end());
    }
    WriteFile("konflikt.LG1", file);
    const size_t boxes = script::BoxesShown().size();
    script::PushBoxAnswer(1);
    EXPECT_TRUE(SortToolBlocksOfFile(Path("konflikt.LG1"), 4));
    EXPECT_EQ(script::BoxesShown().size(), boxes + 1);
}

TEST_F(ToolLibraryTest, TheSortMenuChoosesTheKeyAndEscSortsNothing) {
    std::vector<TVectorRecord> file;
    // The blocks are out of order, 5 before 2, so a sort by number would change the file and could
    // not pass unnoticed.
    for (auto [name, number] : {std::pair{"b", 5}, std::pair{"a", 2}}) {
        const std::vector<TVectorRecord> b = Block(NamedTool(name, static_cast<uint16_t>(number), 0.1f), 1);
        file.insert(file.end(), b.begin(), b.end());
    }
    WriteFile("wahl.LG1", file);
    test::OpenTestWindow(1024, 768);
    // The screen size is given as the highest coordinate, one less than the window's 1024 by 768.
    ScreenWidth = 1023;
    ScreenHeight = 767;
    // The typed key is handed over when the menu waits for input, so it can be queued before the
    // menu opens.
    script::SetDeliverOnWait(true);
    script::TypeChar(27);
    SortToolBlocksByChoice(Path("wahl.LG1"));
    EXPECT_EQ(test::ReadFileBytes(Path("wahl.LG1")), test::RecordBytes(file));
    // Starting from -1 shows that Esc sets the key to 0 and does not merely leave it as it was.
    // The first Esc went to the menu above, so a second one is queued.
    int16_t key = -1;
    script::TypeChar(27);
    ChooseToolSortKey(key);
    EXPECT_EQ(key, 0);
}

// ---- Damaged files ------------------------------------------------------------------------------

TEST_F(ToolLibraryTest, DamagedToolFilesGiveTheirExpectedResults) {
    std::ifstream in(test::FixturePath("broken/tools/expected.txt"));
    std::string line;
    int cases = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        // Number and name length stay text here, because they are converted in the branch for path
        // files alone. For a library the count means changed slots, for a path file the tools
        // read.
        std::string file, number, nameLength;
        int count = 0;
        fields >> file >> count >> number >> nameLength;
        ++cases;
        test::WriteFileBytes(Path(file), test::ReadFileBytes(test::FixturePath("broken/tools/" + file)));
        // The list must hold file names of at least four characters, or substr throws.
        if (file.substr(file.size() - 4) == ".WZB") {
            // Read afresh for each library, as the table keeps what an earlier case loaded into
            // it.
            const std::vector<TToolRecord> before = ReadToolTable();
            script::Reset();
            script::SetScripted(true);
            script::FileDialogAccept(Work(file));
            script::PushBoxAnswer(platform::IDYES);  // a short library is kept
            LoadToolLibrary();
            const std::vector<TToolRecord> after = ReadToolTable();
            int changed = 0;
            for (size_t i = 0; i < after.size(); ++i) {
                // The comparison gives 0 or 1 and so adds one for each slot whose bytes differ.
                changed += std::memcmp(&after[i], &before[i], sizeof(TToolRecord)) != 0;
                EXPECT_FALSE(IsToolRecordOutOfRange(after[i])) << file << " " << i;
            }
            EXPECT_EQ(changed, count) << file;
        } else {
            std::vector<TToolRecord> tools;
            int16_t read = 0;
            ReadToolsOfFile(Path(file), tools, read);
            EXPECT_EQ(read, count) << file;
            EXPECT_EQ(tools[0].WSt, std::stoi(number)) << file;
            EXPECT_EQ(tools[0].Name.size(), std::stoul(nameLength)) << file;
            TToolRecord first;
            ReadFirstToolOfFile(Path(file), first);
            // Compares bits, not values: in a damaged file SnR could be a NaN, which is not equal
            // to itself.
            EXPECT_EQ(0, std::memcmp(&first.SnR, &tools[0].SnR, sizeof first.SnR)) << file;
        }
    }
    // Without this count the test would pass if the list could not be opened, since the loop would
    // then not run at all.
    EXPECT_EQ(cases, 3);
}

// ---- The start library the build puts beside the program --------------------------------------

std::vector<uint8_t> ShippedBytes() { return test::ReadFileBytes(kStartToolLibrary); }

std::vector<TToolRecord> ShippedTools() {
    const std::vector<uint8_t> bytes = ShippedBytes();
    // The sizes are unsigned: for a file shorter than the note the subtraction below would wrap to
    // a huge number of tools.
    if (bytes.size() <= kNoteBytes) return {};
    std::vector<TToolRecord> tools((bytes.size() - kNoteBytes) / sizeof(TToolRecord));
    std::memcpy(static_cast<void*>(tools.data()), bytes.data() + kNoteBytes, tools.size() * sizeof(TToolRecord));
    return tools;
}

TEST_F(ToolLibraryTest, TheProgramFolderHoldsTheLibraryAsANoteAndWholeRecords) {
    ASSERT_TRUE(test::PosixFileExists(Path(kStartToolLibrary)));
    const std::vector<uint8_t> bytes = ShippedBytes();
    // Stops the test here, since the subtraction in the next check needs a file longer than the
    // note.
    ASSERT_GT(bytes.size(), kNoteBytes);
    EXPECT_EQ((bytes.size() - kNoteBytes) % sizeof(TToolRecord), 0u);
    EXPECT_LE(bytes.size(), static_cast<size_t>(kToolLibraryBytes));
    // The note: four counted strings of 50 characters; the first says what the file is.
    for (size_t line = 0; line < 4; ++line) {
        const uint8_t length = bytes[line * 51];
        EXPECT_LE(length, 50) << line;
        // Codes below 0x20 are control characters, which the text of a note line must not contain.
        for (size_t i = 1; i <= length; ++i) EXPECT_GE(bytes[line * 51 + i], 0x20) << line;
    }
    const std::string first(reinterpret_cast<const char*>(&bytes[1]), bytes[0]);
    EXPECT_NE(first.find("Werkzeug"), std::string::npos) << first;
}

TEST_F(ToolLibraryTest, EveryShippedToolIsCompleteAndInTheRangeForWoodAndPlastics) {
    const std::vector<TToolRecord> tools = ShippedTools();
    ASSERT_GE(tools.size(), 8u);
    std::set<uint16_t> numbers;
    std::set<std::string> names;
    for (size_t i = 0; i < tools.size(); ++i) {
        const TToolRecord& t = tools[i];
        SCOPED_TRACE(t.Name.str());
        EXPECT_EQ(t.Version, kToolRecordVersion);
        // The pen has to be the colour of the slot, so the order of the records in the library
        // matters: moving a tool means giving it another pen.
        EXPECT_EQ(t.Pen, ToolSlotPenColour(static_cast<int16_t>(i)));
        EXPECT_FALSE(IsDefaultToolRecord(t));
        EXPECT_TRUE(IsToolComplete(t));
        EXPECT_FALSE(IsToolRecordOutOfRange(t));
        EXPECT_TRUE(t.Name.len > 0 && t.Name.len <= 20);
        EXPECT_TRUE(names.insert(t.Name.str()).second) << "name twice";
        // Inserting reports false for a number already seen. With a number of 0 the insertion is
        // skipped and the check fails at once.
        EXPECT_TRUE(t.WSt >= 1 && numbers.insert(t.WSt).second) << t.WSt;
        // Geometry: a cutting radius that holds the tip and the ball; a V flank below 90.
        EXPECT_TRUE(t.SnR >= 0.25f && t.SnR <= 6.0f) << t.SnR;
        EXPECT_LE(+t.FrS, +t.SnR);
        EXPECT_LE(+t.FrK, +t.SnR);
        EXPECT_TRUE(t.FWi >= 0 && t.FWi < 60) << t.FWi;
        // Depth and passes: no deeper than twice the diameter, passes no deeper than the cut.
        EXPECT_TRUE(t.FEt > 0 && t.FEt <= 4 * t.SnR) << t.FEt;
        // With an SnR of 1.5 the diameter is 3, FEt may go up to 6, and STi must lie above 0 and
        // not exceed that FEt.
        EXPECT_TRUE(t.STi > 0 && t.STi <= t.FEt) << t.STi;
        EXPECT_TRUE(t.Off >= 1 && t.Off <= 10) << t.Off;
        // Feeds in m/min and the spindle of a router.
        EXPECT_TRUE(t.VXY >= 0.2f && t.VXY <= 6) << t.VXY;
        EXPECT_TRUE(t.EVZ > 0 && t.EVZ < t.VXY) << t.EVZ;
        EXPECT_TRUE(t.Spd >= 8000 && t.Spd <= 30000) << t.Spd;
        // What a path's tool header keeps of the name.
        EXPECT_EQ(t.Name.str().find('\0'), std::string::npos);
    }
}

// A wanted value of -1 stands for a range: a tip above 0 up to 0.25, or an SnR larger than the
// tip. FWi is half the angle of the V, so the cutter of 90 degrees has 45. Other tools in the
// library do not disturb the test.
TEST_F(ToolLibraryTest, TheLibraryHoldsTheEndMillsVCuttersAndBallCutterOfAFirstJob) {
    const struct {
        const char* kind;
        float frs, fwi, frk, snr;
    } wanted[] = {
        {"end mill 1 mm", 0.5f, 0, 0, 0.5f},  {"end mill 2 mm", 1, 0, 0, 1},     {"end mill 3 mm", 1.5f, 0, 0, 1.5f},
        {"end mill 6 mm", 3, 0, 0, 3},        {"V-cutter 30", -1, 15, 0, -1},   {"V-cutter 60", -1, 30, 0, -1},
        {"V-cutter 90", -1, 45, 0, -1},       {"ball 3 mm", 0, 0, 1.5f, 1.5f},
    };
    const std::vector<TToolRecord> tools = ShippedTools();
    for (const auto& w : wanted) {
        bool found = false;
        for (const TToolRecord& t : tools) {
            const bool tipFits = w.frs < 0 ? (t.FrS > 0 && t.FrS <= 0.25f) : t.FrS == w.frs;
            const bool shankFits = w.snr < 0 ? t.SnR > t.FrS : t.SnR == w.snr;
            // Comparing floats exactly works here because the wanted values, such as 0.5, 1.5 and
            // 45, have exact binary forms.
            if (tipFits && shankFits && t.FWi == w.fwi && t.FrK == w.frk) found = true;
        }
        EXPECT_TRUE(found) << w.kind;
    }
}

TEST_F(ToolLibraryTest, AVCutterCutsNarrowAtItsDepthAndAnEndMillWithItsRadius) {
    // The width the offset engine takes: an end mill its radius, a V-cutter its tip plus
    // the flank at the depth of cut, never more than its cutting radius.
    for (TToolRecord t : ShippedTools()) {
        SCOPED_TRACE(t.Name.str());
        const float snr = t.SnR, frs = t.FrS, frk = t.FrK, fwi = t.FWi, depth = t.FEt;
        // A ball cutter counts with FrK. For a V-cutter with FrS 0.1, FWi 45 and depth 1 the width
        // is 0.1 + 1 = 1.1, or SnR if that is smaller; with FWi 0 the flank adds nothing and FrS
        // remains.
        const float expected = frk > 0 ? frk : std::min(snr, frs + std::tan(fwi * 3.14159265f / 180) * depth);
        EXPECT_NEAR(GetToolCutWidth(t), expected, 1e-3);
        EXPECT_EQ(t.RadiusClamped, 0) << "the depth of cut reaches past the cutting edge";
    }
}

TEST_F(ToolLibraryTest, AnEmptyTableTakesTheShippedToolsByteForByte) {
    const std::vector<TToolRecord> shipped = ShippedTools();
    EXPECT_TRUE(LoadStartToolsIntoEmptyTable());
    const std::vector<TToolRecord> table = ReadToolTable();
    for (size_t i = 0; i < shipped.size(); ++i)
        EXPECT_EQ(std::memcmp(&table[i], &shipped[i], sizeof(TToolRecord)), 0) << i;
    // The slot right behind the shipped tools must still be the default for its own index, so
    // filling stops at the end of the library. This needs a library with fewer tools than the
    // table has slots.
    TToolRecord next{};
    DefaultToolRecord(next, static_cast<int16_t>(shipped.size()));
    EXPECT_EQ(std::memcmp(&table[shipped.size()], &next, sizeof next), 0);
    EXPECT_EQ(CalcErrorCode, 0);
}

TEST_F(ToolLibraryTest, ATableWithAToolInAnySlotIsNeverFilled) {
    // The first and the last slot and the two on either side of 50, where the slots for tool sets
    // begin.
    for (int16_t slot : {0, 49, 50, 199}) {
        // Clears the tool of the round before, so that a single slot is in use each time.
        SetAllParamDefaults();
        TToolRecord mine{};
        DefaultToolRecord(mine, slot);
        mine.Name = "Mine";
        mine.WSt = 42;
        StoreToolRecord(mine, slot);
        const std::vector<TToolRecord> before = ReadToolTable();
        EXPECT_FALSE(LoadStartToolsIntoEmptyTable()) << slot;
        const std::vector<TToolRecord> after = ReadToolTable();
        EXPECT_EQ(std::memcmp(before.data(), after.data(), kToolTableBytes), 0) << slot;
    }
}

TEST_F(ToolLibraryTest, WithoutTheLibraryTheEmptyTableStaysEmpty) {
    // Removes the library from the test's own program folder. The load must then return false and
    // leave no tool defined up to the last slot.
    std::remove(Path(kStartToolLibrary).c_str());
    EXPECT_FALSE(LoadStartToolsIntoEmptyTable());
    EXPECT_FALSE(AnyToolDefined(kToolCount - 1));
}

}  // namespace
}  // namespace zevo
