// The relief load and save commands: the filter by save format, plain copies and packed
// files both ways, a name the filter refuses, the folder of section 13, what a load does
// to the backup, the snapshots and the second relief, and saves that fail (a full disk, a
// failed rename, a kill) leaving the file that was there whole.
#include "relief/ReliefLoadSave.h"

#include <gtest/gtest.h>


#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/FolderSections.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/QuietFiles.h"
#include "core/ReliefSections.h"
#include "core/ShortString.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "reliefmill/ReliefWorkspace.h"
#include "support/ReliefTestFiles.h"
#include "support/SaveFaults.h"
#include "support/TestSupport.h"
#include "support/ViewScreen.h"

namespace zevo {
namespace {

namespace script = platform::script;

class ReliefLoadSaveTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadParamStore();
        test::SetUpPickingScreen();
        // The working relief: 3 rows of 4 cells, each different.
        for (int16_t k = 0; k < 12; ++k) cells_.push_back(static_cast<int16_t>(k * k - 20));
        test::WriteReliefFile(Path("RELAR0.TMR"), test::Relief16Header(3, 4, -20, 101), cells_);
    }
    static void SetSaveFormat(uint8_t format) {
        TReliefDisplaySettings s{};
        ReadParamSection(kReliefDisplaySection, &s, sizeof s);
        s.SaveFormat = format;
        WriteParamSection(kReliefDisplaySection, &s, sizeof s);
    }
    // The folder of section 13 (stored in the program's notation) with forward slashes.
    static std::string StoredFolder() {
        ShortString<255> folder;
        ReadParamSection(kReliefCopyFolderSection, &folder, sizeof folder);
        std::string text = folder.str();
        std::replace(text.begin(), text.end(), '\\', '/');
        return text;
    }
    std::vector<int16_t> cells_;
};

TEST_F(ReliefLoadSaveTest, TheSaveFormatChoosesTheFilterAndTheNameTheWayOfWriting) {
    const struct {
        uint8_t format;
        const char* typed;
        const char* file;
        const char* filter;
        bool packed;
    } cases[] = {
        {0, "plain.hrl", "plain.HRL", "HRL|*.hrl|", false},
        {1, "packed.hrp", "packed.HRP", "ZVSoft Relief HRP(packed), HRL(unpackep)|*.hrp;*.hrl|HRP|*.hrp|HRl|*.hrl|", true},
        {1, "copy.hrl", "copy.HRL", "ZVSoft Relief HRP(packed), HRL(unpackep)|*.hrp;*.hrl|HRP|*.hrp|HRl|*.hrl|", false},
    };
    const std::vector<uint8_t> working = test::ReadFileBytes(Path("RELAR0.TMR"));
    std::filesystem::create_directories(Path("sub"));
    for (const auto& c : cases) {
        SetSaveFormat(c.format);
        EXPECT_EQ(GetReliefSaveFormat(), c.format);
        script::FileDialogAccept(Folder() + "sub/" + c.typed);
        EXPECT_TRUE(ChooseAndSaveRelief()) << c.file;
        ASSERT_FALSE(script::FileDialogsShown().empty());
        EXPECT_TRUE(script::FileDialogsShown().back().save);
        EXPECT_EQ(script::FileDialogsShown().back().filter, c.filter);
        const std::vector<uint8_t> saved = test::ReadFileBytes(Path(std::string("sub/") + c.file));
        ASSERT_FALSE(saved.empty()) << c.file;
        if (c.packed) EXPECT_LT(saved.size(), working.size()) << c.file;
        else EXPECT_EQ(saved, working) << c.file;
        EXPECT_EQ(StoredFolder(), Folder() + "sub/") << c.file;
    }
    EXPECT_TRUE(script::BoxesShown().empty());
}

TEST_F(ReliefLoadSaveTest, NothingIsSavedForARefusedNameACancelOrAnUnknownFormat) {
    SetSaveFormat(0);
    script::FileDialogAccept(Folder() + "A.hrp");  // the plain filter refuses it
    script::PushBoxAnswer(platform::IDOK);
    EXPECT_FALSE(ChooseAndSaveRelief());
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_FALSE(test::PosixFileExists(Path("A.HRP")));

    script::FileDialogCancel();
    EXPECT_FALSE(ChooseAndSaveRelief());

    SetSaveFormat(2);
    const size_t dialogs = script::FileDialogsShown().size();
    EXPECT_FALSE(ChooseAndSaveRelief());
    EXPECT_EQ(script::FileDialogsShown().size(), dialogs);  // no selection at all
}

// A packed save read back by the load: the working file again, the one before in the
// backup, the snapshots gone and the second relief emptied.
TEST_F(ReliefLoadSaveTest, ALoadedPackedFileIsTheSavedReliefAndTheOldOneIsBackedUp) {
    SetSaveFormat(1);
    script::FileDialogAccept(Folder() + "A.hrp");
    ASSERT_TRUE(ChooseAndSaveRelief());

    const std::vector<int16_t> before(12, 5);
    test::WriteReliefFile(Path("RELAR0.TMR"), test::Relief16Header(3, 4, 5, 5), before);
    test::WriteFileBytes(Path("RELAR1.TMR"), std::vector<uint8_t>(300, 1));
    test::WriteFileBytes(Path("RO000001.TMR"), std::vector<uint8_t>(200, 1));
    script::FileDialogAccept(Folder() + "a.hrp");  // lower case: handed back as ".HRP"
    EXPECT_TRUE(RunReliefCommand(kLoadReliefCommand));
    EXPECT_FALSE(script::FileDialogsShown().back().save);
    EXPECT_EQ(test::ReadReliefCells(Path("RELAR0.TMR")), cells_);
    EXPECT_EQ(test::ReadHeaderBytes(Path("RELAR0.TMR")).Columns, 4);
    EXPECT_EQ(test::ReadReliefCells(Path("RELAR0.BAK")), before);
    EXPECT_TRUE(test::ReadFileBytes(Path("RELAR1.TMR")).empty());
    EXPECT_TRUE(test::PosixFileExists(Path("RELAR1.TMR")));
    EXPECT_FALSE(test::PosixFileExists(Path("RO000001.TMR")));
    EXPECT_TRUE(script::BoxesShown().empty());
}

TEST_F(ReliefLoadSaveTest, APlainFileLoadsByteForByteAndACancelledLoadChangesNothing) {
    const std::vector<uint8_t> plain = test::ReadFileBytes(Path("RELAR0.TMR"));
    test::WriteFileBytes(Path("B.HRL"), plain);
    test::WriteFileBytes(Path("RELAR0.BAK"), std::vector<uint8_t>(150, 9));
    test::WriteReliefFile(Path("RELAR0.TMR"), test::Relief16Header(3, 4), std::vector<int16_t>(12, 1));
    const std::vector<uint8_t> working = test::ReadFileBytes(Path("RELAR0.TMR"));

    script::FileDialogCancel();
    ChooseAndLoadRelief();
    EXPECT_EQ(test::ReadFileBytes(Path("RELAR0.TMR")), working);
    EXPECT_EQ(test::ReadFileBytes(Path("RELAR0.BAK")), std::vector<uint8_t>(150, 9));

    script::FileDialogAccept(Folder() + "B.hrl");
    ChooseAndLoadRelief();
    EXPECT_EQ(test::ReadFileBytes(Path("RELAR0.TMR")), plain);
    EXPECT_EQ(test::ReadFileBytes(Path("RELAR0.BAK")), working);
    EXPECT_EQ(StoredFolder(), Folder());
}

// The two save formats: plain and packed.
const struct {
    uint8_t format;
    const char* file;
} kSaves[] = {{0, "OLD.HRL"}, {1, "OLD.HRP"}};

// A save that fails at any step says so, naming the file, and leaves the file that was
// there byte for byte; no temporary stays behind, and the command reports that nothing was
// saved (so that the shut-down keeps the working relief).
TEST_F(ReliefLoadSaveTest, AFailedSaveSaysSoAndLeavesTheOldFileWhole) {
    using platform::FileOp;
    const std::vector<uint8_t> old(14600, 0x5A);
    for (const auto& save : kSaves) {
        for (const auto& fault : test::kSaveFaults) {
            SCOPED_TRACE(std::string(save.file) + ": " + fault.what);
            SetSaveFormat(save.format);
            test::WriteFileBytes(Path(save.file), old);
            script::FileDialogAccept(Folder() + save.file);
            script::PushBoxAnswer(platform::IDYES);  // the file is there: overwrite it
            // Message 8 for a short write of the plain copy, then the box naming the file.
            const bool shortCopy = fault.op == FileOp::Write && save.format == 0;
            for (int k = 0; k < (shortCopy ? 2 : 1); ++k) script::PushBoxAnswer(platform::IDOK);
            const size_t boxes = script::BoxesShown().size();
            BeginCommandMessages();

            platform::InjectFault(fault.op, 1, fault.error, "OLD.", fault.times);
            EXPECT_FALSE(ChooseAndSaveRelief());
            platform::ClearFaults();

            EXPECT_EQ(test::ReadFileBytes(Path(save.file)), old);
            EXPECT_FALSE(test::PosixFileExists(Path(std::string(save.file) + "~")));
            ASSERT_GT(script::BoxesShown().size(), boxes);
            // The name as the program holds it, in its own notation.
            std::string name = Folder() + save.file;
            std::replace(name.begin(), name.end(), '/', '\\');
            EXPECT_EQ(script::BoxesShown().back().text, GetMessageText(kMsgReliefNotSaved, -39) + "\r\n" + name);
            ASSERT_EQ(script::BoxesShown().size(), boxes + (shortCopy ? 3 : 2));
            if (shortCopy) {
                EXPECT_EQ(script::BoxesShown()[boxes + 1].text, GetMessageText(kMsgWriteError, -39));
            }
        }
    }
}

// The save is killed (kill -9) at several points while it writes: every time the file that
// was there is whole, or the new one is whole, never a part of either; and the next save,
// finding the temporary the killed one left, writes the file whole.
using ReliefLoadSaveDeathTest = ReliefLoadSaveTest;

TEST_F(ReliefLoadSaveDeathTest, ASaveKilledWhileItWritesLeavesTheOldFileWhole) {
    // 2.4 MB of relief, so that the writing takes long enough to be caught in the middle.
    std::vector<int16_t> big(1000 * 1200);
    for (size_t k = 0; k < big.size(); ++k) big[k] = static_cast<int16_t>(k % 30011);
    test::WriteReliefFile(Path("RELAR0.TMR"), test::Relief16Header(1000, 1200, 0, 30010), big);
    const std::vector<uint8_t> old(14600, 0x5A);
    for (const auto& save : kSaves) {
        // The new file as a save that is not disturbed writes it.
        SetSaveFormat(save.format);
        const std::string target = Path(save.file);
        const std::string temporary = target + "~";
        script::FileDialogAccept(target);
        ASSERT_TRUE(ChooseAndSaveRelief());
        const std::vector<uint8_t> fresh = test::ReadFileBytes(target);
        ASSERT_GT(fresh.size(), old.size());
        // Killed as soon as the save writes, and when a quarter, half and three quarters of
        // the file are written (wherever the save writes them). The child only saves (its
        // script is its own).
        test::ExpectKilledSavesLeaveAWholeFile(target, old, fresh, [&] {
            script::FileDialogAccept(target);
            script::PushBoxAnswer(platform::IDYES);  // overwrite
            ChooseAndSaveRelief();
        });
        // The program goes on: the next save replaces the leftover temporary and the file.
        script::FileDialogAccept(target);
        script::PushBoxAnswer(platform::IDYES);
        ASSERT_TRUE(ChooseAndSaveRelief());
        EXPECT_EQ(test::ReadFileBytes(target), fresh);
        EXPECT_FALSE(test::PosixFileExists(temporary));
    }
    // Only the questions whether to replace the file: no save failed.
    for (const auto& box : script::BoxesShown()) EXPECT_NE(box.text.find("ersetzen"), std::string::npos) << box.text;
}

}  // namespace
}  // namespace zevo
