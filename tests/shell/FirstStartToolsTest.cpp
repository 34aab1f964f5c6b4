// The first start of a fresh program folder fills the empty tool table from the start
// library the build puts beside the program; a table the user already has stays.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/CodePage.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ToolRecord.h"
#include "machining/RadiusCorrectedPath.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "shell/Startup.h"
#include "support/TestSupport.h"
#include "tooltable/ToolLibrary.h"
#include "tooltable/ToolTable.h"
#include "ui/CurrentLayer.h"

namespace zevo {
namespace {

namespace script = platform::script;

constexpr size_t kNoteBytes = 204;
constexpr uint8_t kFormAccepted = 8, kFormCancelled = 3;

class FirstStartToolsTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        RebuildFontListTestSeam = [](int16_t) {};
    }
    void TearDown() override {
        RebuildFontListTestSeam = nullptr;
        ProgramFolderTest::TearDown();
    }
    std::vector<TToolRecord> ShippedTools() const {
        const std::vector<uint8_t> bytes = test::ReadFileBytes(Path(kStartToolLibrary));
        if (bytes.size() <= kNoteBytes) return {};
        std::vector<TToolRecord> tools((bytes.size() - kNoteBytes) / sizeof(TToolRecord));
        std::memcpy(static_cast<void*>(tools.data()), bytes.data() + kNoteBytes, tools.size() * sizeof(TToolRecord));
        return tools;
    }
    // The table as the next start finds it: the store saved and loaded again.
    static std::vector<TToolRecord> StoredTable() {
        SaveParamStore();
        ResetParamStore();
        LoadParamStore();
        return ReadToolTable();
    }
};

TEST_F(FirstStartToolsTest, TheFirstStartFillsTheEmptyTableFromTheStartLibraryAndKeepsIt) {
    const std::vector<TToolRecord> shipped = ShippedTools();
    ASSERT_GE(shipped.size(), 8u);
    ASSERT_FALSE(test::PosixFileExists(Path("ZEVO.PAR")));
    InitApplication(kStartNoPause, 1);
    const std::vector<TToolRecord> table = StoredTable();
    for (size_t i = 0; i < shipped.size(); ++i) {
        EXPECT_EQ(std::memcmp(&table[i], &shipped[i], sizeof(TToolRecord)), 0) << i;
        EXPECT_TRUE(IsToolComplete(table[i])) << i;
    }
    for (size_t i = shipped.size(); i < table.size(); ++i) EXPECT_TRUE(IsDefaultToolRecord(table[i])) << i;
}

// The factory settings reset the first fifty tools on every new drawing: the table that
// reset leaves empty takes the start library again, so the start screen's "Neue Zeichnung"
// does not take the first start's tools away; a user's tool beyond the first fifty keeps
// the reset table as the reset leaves it.
TEST_F(FirstStartToolsTest, ANewDrawingThatEmptiesTheTableRefillsItFromTheStartLibrary) {
    const std::vector<TToolRecord> shipped = ShippedTools();
    ASSERT_GE(shipped.size(), 8u);
    InitApplication(kStartNoPause, 1);
    ASSERT_TRUE(IsToolComplete(ReadToolTable()[0]));
    NewDrawing(0xFFFF);
    std::vector<TToolRecord> table = ReadToolTable();
    for (size_t i = 0; i < shipped.size(); ++i)
        EXPECT_EQ(std::memcmp(&table[i], &shipped[i], sizeof(TToolRecord)), 0) << i;

    TToolRecord mine{};
    DefaultToolRecord(mine, 120);
    mine.Name = "Mine";
    mine.WSt = 12;
    StoreToolRecord(mine, 120);
    NewDrawing(0xFFFF);
    table = ReadToolTable();
    EXPECT_TRUE(IsDefaultToolRecord(table[0]));
    EXPECT_EQ(std::memcmp(&table[120], &mine, sizeof(TToolRecord)), 0);
}

TEST_F(FirstStartToolsTest, AStartWithTheUsersTableLeavesEveryToolAsItIs) {
    LoadParamStore();
    TToolRecord mine{};
    DefaultToolRecord(mine, 120);
    mine.Name = "Mine";
    mine.WSt = 12;
    StoreToolRecord(mine, 120);
    const std::vector<TToolRecord> before = StoredTable();
    ResetParamStore();
    InitApplication(kStartNoPause, 1);
    const std::vector<TToolRecord> after = ReadToolTable();
    EXPECT_EQ(std::memcmp(before.data(), after.data(), kToolTableBytes), 0);
    EXPECT_FALSE(AnyToolDefined(49));
}

TEST_F(FirstStartToolsTest, ContourMillingTakesTheToolOfAFreshStartWhereTheEmptyToolWasRefused) {
    const struct {
        bool library;
        uint8_t exitCode;
        int16_t message;  // the warning shown, 0 for none
    } cases[] = {{true, kFormAccepted, 0}, {false, kFormCancelled, 1031}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.library ? "with the start library" : "without it");
        ProgramFolderTest::TearDown();
        ProgramFolderTest::SetUp();
        RebuildFontListTestSeam = [](int16_t) {};
        if (!c.library) std::remove(Path(kStartToolLibrary).c_str());
        InitApplication(kStartNoPause, 1);
        script::SetDeliverOnWait(true);
        script::MoveMouse(1000, 700);
        script::PressKey(platform::VK_F1);  // the form accepted as it is shown
        if (c.message != 0) script::PushBoxAnswer(platform::IDOK);
        TCamJobRecord job{};
        TToolRecord tool{};
        uint8_t exitCode = 0;
        AskRadiusCorrectedPathParams(job, tool, exitCode);
        EXPECT_EQ(exitCode, c.exitCode);
        if (c.message == 0) {
            EXPECT_TRUE(script::BoxesShown().empty());
            EXPECT_FALSE(IsDefaultToolRecord(tool));
        } else {
            ASSERT_EQ(script::BoxesShown().size(), 1u);
            EXPECT_NE(script::BoxesShown()[0].text.find(DosTextToAnsi(GetMessageText(c.message, -39))), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace zevo
