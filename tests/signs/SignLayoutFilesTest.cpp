// Sign layout files: the bytes of the three kinds, a columns set saved and read back with
// all its columns, files of the old column count, and broken files refused before
// anything changes.
#include "signs/SignLayoutFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "core/CodePage.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/TextSections.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "signs/SignSetLayouts.h"
#include "signs/SignSetStore.h"
#include "support/DialogTestScript.h"
#include "support/DrawingTestSupport.h"
#include "support/FixtureTables.h"
#include "support/SignTextFiles.h"
#include "support/TestSupport.h"
#include "text/SignText.h"
#include "ui/EntryFields.h"
#include "ui/Panels.h"

namespace zevo {
namespace {

namespace script = platform::script;

// Checks that sign layouts survive the way into bytes and back, and that a refused file leaves the
// settings as they were. The tests get their bytes from the layout byte functions, from a saved
// file or from fixtures, alter them where needed, and feed them to ApplySignLayoutBytes or
// ReadSignLayoutFile. The outcome shows in three shared places: section 68, the global
// SignSetStore and the sign text. A test that filled the store itself drops it before reading
// back, because values left from the writing side could otherwise pass for values read.
class SignLayoutFilesTest : public test::DrawingFolderTest {
protected:
    // The base class goes first here and last in TearDown. The message file has to be open before
    // a test starts, because BoxesWith looks up its texts through GetMessageText.
    void SetUp() override {
        DrawingFolderTest::SetUp();
        OpenMessageFile();
        ResetPanels();
        ResetEntryFields();
        test::SetUpDialogScreen();
    }
    void TearDown() override {
        // The seam and the store are globals that outlive the test object; a menu lambda or a
        // table left behind would act in the next test.
        RunSignLayoutMenuTestSeam = nullptr;
        DropSignSetStore();
        CloseMessageFile();
        DrawingFolderTest::TearDown();
    }
    static TSignSetParams Stored() {
        TSignSetParams p{};
        ReadParamSection(kSignLayoutSection, &p, sizeof p);
        return p;
    }
    // Comparing the record byte for byte also catches a change in a field that no test names.
    static std::vector<uint8_t> SectionBytes() {
        const TSignSetParams p = Stored();
        const auto* b = reinterpret_cast<const uint8_t*>(&p);
        return {b, b + sizeof p};
    }
    // Returns a count, so that a test can demand exactly one box as well as none.
    static size_t BoxesWith(int16_t message) {
        const std::string text = DosTextToAnsi(GetMessageText(message, -39));
        size_t n = 0;
        for (const auto& box : script::BoxesShown()) n += box.text == text ? 1 : 0;
        return n;
    }
    // Four columns of distinct widths, two signs per column, in the store and section 68.
    static TSignSetParams FourColumns() {
        TSignSetParams p = Stored();
        p.ColumnCount = 4;
        p.SignsPerColumn = 2;
        WriteParamSection(kSignLayoutSection, &p, sizeof p);
        NewSignSetStore();
        TSignColumnItem* columns = SignColumnTable();
        DefaultSignColumns(p, 0.8f, columns);
        // Widths of 10, 11, 12 and 13 replace the equal defaults, so that a lost or swapped column
        // shows when they are compared.
        for (int i = 0; i < 4; ++i) columns[i].Width = 10.0f + static_cast<float>(i);
        columns[3].Alignment = 'R';
        SignSetStore->SignHeight = 12.5f;
        SignSetStore->SignGap = 3.25f;
        return p;
    }
};

TEST_F(SignLayoutFilesTest, TheDefaultFilesHaveTheirSizes) {
    TSignSetParams p = Stored();
    p.RowCount = 4;
    p.ColumnCount = 3;
    std::vector<TSignRowItem> rows(kSignRowItems);
    std::vector<TSignColumnItem> columns(kSignColumnItems);
    // A rows file is 9 bytes of magic, a record of 74 bytes and 14 bytes for each row: 83 + 56 =
    // 139.
    EXPECT_EQ(SignRowsLayoutBytes(p, rows.data()).size(), 83u + 4 * 14);
    // The columns record has 97 bytes, so the items start at 9 + 97 = 106 and take 11 bytes each.
    EXPECT_EQ(SignColumnsLayoutBytes(p, columns.data(), 1, 1).size(), 106u + 3 * 11) << "ColumnCount items";
    // A matrix file has 2 more bytes after the magic and a frame of 40 bytes at the end. Kind 0
    // puts the rows in between: 9 + 2 + 74 + 56 + 40 = 181.
    const std::vector<uint8_t> matrix = SignMatrixLayoutBytes(p, 0, rows.data(), columns.data(), 1, 1);
    EXPECT_EQ(matrix.size(), 9u + 2 + 74 + 4 * 14 + 40);
    EXPECT_EQ(std::string(matrix.begin() + 1, matrix.begin() + 9), "ZVSOFT_M");
    // The magic is a length byte followed by its eight characters, which is why the text is
    // compared from index 1.
    EXPECT_EQ(matrix[0], 8);
}

TEST_F(SignLayoutFilesTest, AColumnsLayoutSavedAndReadBackHasAllItsColumns) {
    const TSignSetParams p = FourColumns();
    script::FileDialogAccept(Path("VIER.SLA"));
    WriteColumnsLayoutFile();
    const std::vector<uint8_t> bytes = test::ReadFileBytes(Path("VIER.SLA"));
    ASSERT_EQ(bytes.size(), 106u + 4 * 11);
    EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 9), "ZVSOFT_K");
    float height = 0;
    // The sign height lies 48 bytes into the record, behind the 9 bytes of magic. Offset 57 is not
    // aligned for a float, so the value is copied out instead of read through a pointer.
    std::memcpy(&height, bytes.data() + 9 + 48, sizeof height);
    EXPECT_FLOAT_EQ(height, 12.5f);
    EXPECT_FALSE(test::PosixFileExists(Path("VIER.SLA~"))) << "the temporary is renamed";

    // Another layout in between, then the file read back.
    DropSignSetStore();
    TSignSetParams other = p;
    other.ColumnCount = 1;
    WriteParamSection(kSignLayoutSection, &other, sizeof other);
    uint8_t kinds = 0;
    script::FileDialogAccept(Path("VIER.SLA"));
    ReadSignLayoutFile(kinds);
    EXPECT_EQ(kinds, kLayoutColumns);
    EXPECT_EQ(+Stored().ColumnCount, 4);
    ASSERT_NE(SignSetStore->Columns, nullptr);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(SignSetStore->Columns[i].Width, 10.0f + static_cast<float>(i)) << i;
    EXPECT_EQ(SignSetStore->Columns[3].Alignment, 'R');
    EXPECT_EQ(SignSetStore->ColumnsNeedDefaults, 0) << "the next dialog shows the columns read";
    EXPECT_FLOAT_EQ(SignSetStore->SignHeight, 12.5f);
    // 4 columns of 2 signs make 8 lines.
    EXPECT_EQ(+SignParams.LineCount, 8) << "laid out as the sign text at once";
}

TEST_F(SignLayoutFilesTest, AColumnsFileOfTheOldCountIsRecognisedBySize) {
    // Four columns written with SignsPerColumn (2) items.
    TSignSetParams p = FourColumns();
    std::vector<uint8_t> bytes = SignColumnsLayoutBytes(p, SignSetStore->Columns, 12.5f, 3.25f);
    // Taking off two items of 11 bytes leaves 106 + 22 = 128 bytes. The record still says 4
    // columns, but the length fits 2 items, which is SignsPerColumn.
    bytes.resize(bytes.size() - 2 * 11);
    DropSignSetStore();
    uint8_t kinds = 0;
    ASSERT_TRUE(ApplySignLayoutBytes(bytes, kinds));
    EXPECT_EQ(+Stored().ColumnCount, 4);
    EXPECT_FLOAT_EQ(SignSetStore->Columns[0].Width, 10.0f);
    EXPECT_FLOAT_EQ(SignSetStore->Columns[1].Width, 11.0f);
}

// Column items counted either way are read, from a columns file and from a matrix file of
// the columns kind: ColumnCount items (what is written) or SignsPerColumn items (fewer or
// more than the columns); every column the file holds comes back.
TEST_F(SignLayoutFilesTest, ColumnItemsOfEitherCountAreReadFromColumnsAndMatrixFiles) {
    struct Case {
        const char* name;
        bool matrix;
        int32_t columns, signs, items;
    } cases[] = {
        {"columns file, ColumnCount items", false, 4, 2, 4},
        {"columns file, SignsPerColumn items, fewer", false, 4, 2, 2},
        {"columns file, SignsPerColumn items, more", false, 3, 5, 5},
        {"matrix file, ColumnCount items", true, 4, 2, 4},
        {"matrix file, SignsPerColumn items", true, 4, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSignSetParams p = Stored();
        p.ColumnCount = c.columns;
        p.SignsPerColumn = c.signs;
        p.SheetWidth = 432;
        std::vector<TSignColumnItem> table(kSignColumnItems, TSignColumnItem{});
        for (int i = 0; i < kSignColumnItems; ++i) table[i].Width = 10.0f + static_cast<float>(i);
        // Kind 1 selects the columns, so null can be passed for the rows.
        std::vector<uint8_t> bytes = c.matrix ? SignMatrixLayoutBytes(p, 1, nullptr, table.data(), 12.5f, 3.25f)
                                              : SignColumnsLayoutBytes(p, table.data(), 12.5f, 3.25f);
        // The items as the file holds them: the record's end up to the frame (a matrix).
        const size_t itemsAt = (c.matrix ? 11u : 9u) + kSignColumnsRecordSize;
        // The frame has to be copied before the resize cuts it off. For a columns file the range
        // is empty, and putting it back adds nothing.
        const std::vector<uint8_t> frame(bytes.end() - (c.matrix ? kSignMatrixFrameSize : 0), bytes.end());
        bytes.resize(itemsAt);
        const auto* items = reinterpret_cast<const uint8_t*>(table.data());
        bytes.insert(bytes.end(), items, items + sizeof(TSignColumnItem) * static_cast<size_t>(c.items));
        bytes.insert(bytes.end(), frame.begin(), frame.end());
        DropSignSetStore();
        uint8_t kinds = 0;
        ASSERT_TRUE(ApplySignLayoutBytes(bytes, kinds));
        // A matrix file sets three flags, one of them for the kind of layout inside it; a columns
        // file sets only its own.
        EXPECT_EQ(kinds, c.matrix ? kLayoutMatrixRead | kLayoutMatrix | kLayoutColumns : kLayoutColumns);
        EXPECT_EQ(+Stored().ColumnCount, c.columns);
        EXPECT_EQ(+Stored().SignsPerColumn, c.signs);
        ASSERT_NE(SignSetStore->Columns, nullptr);
        // Only a column that has an item in the file can be compared: 4 columns with 2 items give
        // 2 checks, 3 columns with 5 items give 3.
        for (int i = 0; i < std::min(c.items, c.columns); ++i) {
            EXPECT_FLOAT_EQ(SignSetStore->Columns[i].Width, 10.0f + static_cast<float>(i)) << i;
        }
        if (c.matrix) {
            EXPECT_FLOAT_EQ(Stored().SheetWidth, 432);
        }
    }
}

TEST_F(SignLayoutFilesTest, AMatrixFileOfTheRowsKindSetsTheKindsWordTo133) {
    TSignSetParams p = Stored();
    p.RowCount = 3;
    p.SheetWidth = 321;
    std::vector<TSignRowItem> rows(kSignRowItems, TSignRowItem{1, 5, 0, 2, 0});
    std::vector<TSignColumnItem> columns(kSignColumnItems);
    const std::vector<uint8_t> bytes = SignMatrixLayoutBytes(p, 0, rows.data(), columns.data(), 0, 0);
    test::WriteSignText({test::MakeSignLine(0, 0, "A")});
    // The starting value 2 is not contained in 133 = 128 + 4 + 1, so the result shows that the
    // word is replaced and not merged.
    uint8_t kinds = 2;
    ASSERT_TRUE(ApplySignLayoutBytes(bytes, kinds));
    EXPECT_EQ(kinds, 133);
    EXPECT_EQ(SignSetStore->MatrixKind, 0);
    // Index 2 is the last of the three rows, so the whole table has been read.
    EXPECT_FLOAT_EQ(SignSetStore->Rows[2].Height, 5);
    EXPECT_FLOAT_EQ(Stored().SheetWidth, 321);
    EXPECT_EQ(+SignParams.LineCount, 1) << "a matrix is not laid out while it is read";
}

TEST_F(SignLayoutFilesTest, BrokenFilesAreRefusedAndChangeNothing) {
    TSignSetParams p = Stored();
    p.RowCount = 2;
    std::vector<TSignRowItem> rows(kSignRowItems);
    const std::vector<uint8_t> good = SignRowsLayoutBytes(p, rows.data());
    std::vector<uint8_t> tooMany = good;
    const int32_t many = 5000;
    // RowCount lies 24 bytes into the record, at offset 33 of the file. The file is then grown to
    // 83 + 70000 bytes to agree with the count, so its length gives no reason for the refusal and
    // the count alone has to.
    std::memcpy(tooMany.data() + 9 + 24, &many, sizeof many);
    tooMany.resize(83 + 14 * 5000, 0);
    std::vector<uint8_t> cut = good;
    // Two rows make 83 + 28 = 111 bytes; the 106 that remain end 9 bytes into the second row.
    cut.resize(cut.size() - 5);
    std::vector<uint8_t> unknown = good;
    // Index 8 is the last character of the magic, so the length byte before it still fits.
    unknown[8] = 'X';
    std::vector<uint8_t> zeroRows = good;
    std::memset(zeroRows.data() + 9 + 24, 0, 4);
    std::vector<TSignColumnItem> columns(kSignColumnItems);
    TSignSetParams c = p;
    c.ColumnCount = 200;
    c.SignsPerColumn = 2;
    const std::vector<uint8_t> tooManyColumns = SignColumnsLayoutBytes(c, columns.data(), 1, 1);
    // The last member is the number of boxes expected. A damaged file of a known kind is reported
    // to the user, while an unknown magic only returns false.
    const struct {
        const char* what;
        const std::vector<uint8_t>* bytes;
        size_t messages;
    } cases[] = {
        {"RowCount 5000", &tooMany, 1},   {"cut inside its table", &cut, 1}, {"RowCount 0", &zeroRows, 1},
        {"200 columns", &tooManyColumns, 1}, {"unknown magic", &unknown, 0},
    };
    test::WriteSignText({test::MakeSignLine(0, 0, "A")});
    // One snapshot serves all the cases: as none of them may change anything, it stays valid from
    // one to the next.
    const std::vector<uint8_t> section = SectionBytes();
    const std::vector<uint8_t> text = test::ReadFileBytes(Path("HS01.TMP"));
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        script::Reset();
        if (k.messages) script::PushBoxAnswer(platform::IDOK);
        // A starting value other than zero shows that a refusal leaves the caller's word alone
        // instead of clearing it.
        uint8_t kinds = 6;
        EXPECT_FALSE(ApplySignLayoutBytes(*k.bytes, kinds));
        EXPECT_EQ(kinds, 6);
        EXPECT_EQ(SectionBytes(), section);
        EXPECT_EQ(test::ReadFileBytes(Path("HS01.TMP")), text);
        // The refusal has to come before a store is created, not only before it is filled.
        EXPECT_EQ(SignSetStore, nullptr);
        EXPECT_EQ(BoxesWith(kMsgSignLayoutRefused), k.messages);
    }
}

TEST_F(SignLayoutFilesTest, SavingWithoutATableWarnsAndWritesNothing) {
    // This test creates no store, so there is no row table to save, and the warning box needs its
    // answer ready.
    script::PushBoxAnswer(platform::IDOK);
    WriteRowsLayoutFile();
    EXPECT_EQ(BoxesWith(kMsgNoSignTable), 1u);
}

TEST_F(SignLayoutFilesTest, TheMenuSavesOnlyTheKindsThatExistAndCancelChangesNothing) {
    FourColumns();
    // The seam stands in for the user at the menu: it looks at the item states and sets the
    // choice.
    RunSignLayoutMenuTestSeam = [](TChoiceMenu& menu) {
        // FourColumns fills only the column table, so the two save items differ: 131 for the rows,
        // 129 for the columns that can be saved.
        EXPECT_EQ(menu.ItemStates[1], 131) << "no rows layout";
        EXPECT_EQ(menu.ItemStates[2], 129);
        menu.Choice = 3;
    };
    uint8_t kinds = kLayoutColumns;
    script::FileDialogAccept(Path("K.SLA"));
    RunSignLayoutFileMenu(kinds);
    EXPECT_TRUE(test::PosixFileExists(Path("K.SLA")));
    // The second round picks the entry that reads a file and cancels the file dialog, after which
    // the kinds word and section 68 must be as before.
    RunSignLayoutMenuTestSeam = [](TChoiceMenu& menu) { menu.Choice = 1; };
    const std::vector<uint8_t> section = SectionBytes();
    script::FileDialogCancel();
    RunSignLayoutFileMenu(kinds);
    EXPECT_EQ(kinds, kLayoutColumns);
    EXPECT_EQ(SectionBytes(), section);
}

// The layout files of tests/fixtures/broken/signlayout, each read into an empty store.
TEST_F(SignLayoutFilesTest, FixtureFilesGiveTheirExpectedResults) {
    test::WriteSignText({test::MakeSignLine(0, 0, "A")});
    // A row of the table names a file, the expected result, the kinds word and the number of
    // items. A return or a failed ASSERT inside the lambda leaves only the lambda, not the test.
    const int cases = test::ForEachFixtureRow(
        test::FixturePath("broken/signlayout/expected.txt"), [&](std::istringstream& fields) {
            std::string name, result;
            // Read as an int because a uint8_t would be extracted from the stream as a single
            // character.
            int kinds = 0;
            size_t items = 0;
            fields >> name >> result >> kinds >> items;
            SCOPED_TRACE(name);
            // An accepted file leaves a store behind, and a following refused one is expected to
            // end with none.
            DropSignSetStore();
            script::Reset();
            // Taken anew for each row, since an accepted file before it may have changed the
            // section.
            const std::vector<uint8_t> section = SectionBytes();
            const std::vector<uint8_t> bytes = test::ReadFileBytes(test::FixturePath("broken/signlayout/" + name));
            TSignLayoutData data;
            // Parsed on its own first, because ApplySignLayoutBytes returns false for a refused
            // file and for an unknown magic alike.
            const TSignLayoutCheck check = ParseSignLayout(bytes, data);
            uint8_t word = 0;
            if (result != "read") {
                EXPECT_EQ(check, result == "unknown" ? TSignLayoutCheck::UnknownMagic : TSignLayoutCheck::Refused);
                if (result == "refused") script::PushBoxAnswer(platform::IDOK);
                EXPECT_FALSE(ApplySignLayoutBytes(bytes, word));
                EXPECT_EQ(word, 0);
                EXPECT_EQ(SectionBytes(), section);
                EXPECT_EQ(SignSetStore, nullptr);
                EXPECT_EQ(BoxesWith(kMsgSignLayoutRefused), result == "refused" ? 1u : 0u);
                return;
            }
            ASSERT_EQ(check, TSignLayoutCheck::Ok);
            ASSERT_TRUE(ApplySignLayoutBytes(bytes, word));
            EXPECT_EQ(word, kinds);
            const TSignSetParams p = Stored();
            // Kind 'K' is a columns layout and its items are counted by ColumnCount; for the
            // others RowCount is compared.
            EXPECT_EQ(static_cast<size_t>(data.Kind == 'K' ? p.ColumnCount : p.RowCount), items);
        });
    // Without a minimum, an empty or shortened table would pass without checking anything.
    EXPECT_GE(cases, 9);
}

}  // namespace
}  // namespace zevo
