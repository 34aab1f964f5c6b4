// Project archives: the project folder goes out into a ".PRO" file and comes back byte
// for byte; outside LHA tools read what we write; hostile and damaged archives leave the
// project folder as it was and write nothing outside it.
#include "shell/ProjectArchives.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>
#include <sstream>

#include "core/CodePage.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "platform/Encoding.h"
#include "platform/Files.h"
#include "platform/Script.h"
#include "platform/Unlha32.h"
#include "platform/Window.h"
#include "shell/Dispatcher.h"
#include "support/DrawingTestSupport.h"
#include "support/ExternalTool.h"
#include "support/LhaArchives.h"
#include "text/SignText.h"
#include "ui/DialogLayout.h"

namespace zevo {
namespace {

namespace script = platform::script;
namespace fs = std::filesystem;

// Sends project folders through saving and opening and compares them, as maps of disk names to
// bytes, before and after. Some tests run the program's commands with scripted dialogs, others
// call the save and extract functions or the LHA layer below them directly. Answers to dialogs and
// boxes are queued before the call that asks for them, since that call returns only when the
// dialog is done. The four note lines in SignParams are shared state: saving puts them into the
// file header and opening a version 2 file overwrites them. Message texts are converted from the
// DOS characters before they are compared with box texts.
std::string Msg(int16_t n) { return DosTextToAnsi(GetMessageText(n, -40)); }

// The name with character 225 in the program's notation, and what it becomes.
const std::string kDosName = "Stra\xE1" "e.TXT";
// Both literals are split after the escape: a hex escape takes in all hex digits that follow, so
// the "e" would otherwise become part of the character's number.
const std::string kWindowsName = "Stra\xDF" "e.TXT";

// Makes text that looks like a drawing and packs well, as its five words keep repeating. The fixed
// seed gives the same bytes on every run, so a failure can be repeated.
std::vector<uint8_t> DrawingBytes(size_t size) {
    std::mt19937 rng(7);
    std::vector<uint8_t> bytes;
    const std::string words[] = {"LINE\r\n", "  8\r\n0\r\n", " 10\r\n", "123.456\r\n", "VERTEX\r\n"};
    while (bytes.size() < size) {
        const std::string& w = words[rng() % 5];
        bytes.insert(bytes.end(), w.begin(), w.end());
        // About one word in seven is followed by a random byte, so the data also holds values
        // outside plain text and the repeats are broken up.
        if (rng() % 7 == 0) bytes.push_back(static_cast<uint8_t>(rng()));
    }
    // The last word may run past the wanted size; the cut makes the length exact.
    bytes.resize(size);
    return bytes;
}

class ProjectArchivesTest : public test::DrawingFolderTest {
protected:
    // The project folder is created empty here, so a test can write files into it at once.
    void SetUp() override {
        DrawingFolderTest::SetUp();
        test::OpenTestWindow(1024, 768);
        platform::CreateFolderPath(ProjectFolder());
    }

    std::string ProjectFolder() const { return WorkFolder + "PROJECT\\"; }
    // The same folder as a path of the host system, for std::filesystem; the program's own
    // functions get the form with backslashes.
    std::string ProjectPosix() const { return platform::MapPath(ProjectFolder()); }

    // The name is in the program's notation. MapPath turns it into the UTF-8 name on the disk,
    // which is why the tests look up such files through WindowsToUtf8.
    void WriteProjectFileBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
        test::WriteFileBytes(platform::MapPath(ProjectFolder() + name), bytes);
    }

    // The project folder as disk names with their bytes.
    static std::map<std::string, std::vector<uint8_t>> FolderContents(const std::string& posixFolder) {
        std::map<std::string, std::vector<uint8_t>> contents;
        // A missing folder gives the same empty map as an empty one, so tests that care about the
        // difference ask for existence separately.
        if (!fs::exists(posixFolder)) return contents;
        // Goes one level deep. A subfolder is entered as the single byte "/", so a folder left
        // behind by unpacking shows up in a comparison even though its contents are not read.
        for (const auto& e : fs::directory_iterator(posixFolder))
            contents[e.path().filename().string()] =
                e.is_regular_file() ? test::ReadFileBytes(e.path().string()) : std::vector<uint8_t>{'/'};
        return contents;
    }

    // Three different loads: a large file that packs well, an empty one, and a short one with the
    // bytes 0 and 255 under a name that changes when it is extracted.
    void FillProject() {
        WriteProjectFileBytes("Plan.DXF", DrawingBytes(300 * 1024));
        WriteProjectFileBytes("leer.txt", {});
        WriteProjectFileBytes(kDosName, {'a', 'b', 'c', 0, 255});
    }

    // Lies beside the project folder, not in it: a target inside is refused.
    std::string SavedArchive() { return WorkFolder + "Kunde.PRO"; }

    // Reads a parameter section that holds one string of up to 255 characters, such as the folder
    // remembered in section 20.
    static std::string NameSection(int16_t section) {
        ShortString<255> name;
        ReadParamSection(section, &name, sizeof name);
        return name.str();
    }
    // Takes the way of a menu choice: the code is left in the global CommandCode, where
    // DispatchCommand finds it.
    static void RunCommand(uint16_t code) {
        CommandCode = code;
        DispatchCommand();
    }
};

TEST_F(ProjectArchivesTest, AFolderGoesOutAndComesBackByteForByte) {
    FillProject();
    const auto before = FolderContents(ProjectPosix());
    SignParams.FileNote[0] = "Kunde Meier";
    SignParams.FileNote[3] = "Schild";

    // 3195 saves the project and 3194 opens one.
    script::FileDialogAccept(SavedArchive());
    RunCommand(3195);
    ASSERT_TRUE(platform::FileExists(SavedArchive()));
    // The packed intermediate file must be gone from the project folder, or it would become part
    // of the project.
    EXPECT_FALSE(platform::FileExists(ProjectFolder() + "ERG.LZH"));
    EXPECT_EQ(NameSection(20), WorkFolder);

    // Emptied so that the texts checked at the end can come from nowhere but the archive's header.
    SignParams.FileNote[0] = "";
    SignParams.FileNote[3] = "";
    // Open it again: the question about the full project folder is answered with F1
    // (go on without saving), then the archive is chosen.
    script::PressKey(platform::VK_F1);
    script::FileDialogAccept(SavedArchive());
    RunCommand(3194);

    auto after = FolderContents(ProjectPosix());
    // Three files, not four: the old contents are replaced. Had they stayed, the file under its
    // old name would stand beside the copy with the changed name.
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after["Plan.DXF"], before.at("Plan.DXF"));
    EXPECT_EQ(after["leer.txt"], before.at("leer.txt"));
    const std::string windowsDisk = platform::WindowsToUtf8(kWindowsName);
    ASSERT_TRUE(after.count(windowsDisk)) << "the name with 225 comes back with \xC3\x9F";
    EXPECT_EQ(after[windowsDisk], before.at(platform::WindowsToUtf8(kDosName)));
    EXPECT_EQ(SignParams.FileNote[0].str(), "Kunde Meier");
    // The note field is filled up with blanks to its fixed length, and the fourth line takes in
    // that rest up to its own limit of 50 characters: 6 of the word and 44 blanks. The first line
    // ends at its line break and gets none.
    EXPECT_EQ(SignParams.FileNote[3].str(), std::string("Schild") + std::string(44, ' '));
    EXPECT_FALSE(fs::exists(platform::MapPath(WorkFolder) + "PROJECT.NEW"));
    EXPECT_FALSE(fs::exists(platform::MapPath(WorkFolder) + "ERG.LZH"));
}

TEST_F(ProjectArchivesTest, TheHeaderCarriesVersionTitleAndNote) {
    WriteProjectFileBytes("a.txt", {'x'});
    for (int i = 0; i < 4; ++i) SignParams.FileNote[i] = std::string(50, static_cast<char>('A' + i));
    ASSERT_TRUE(SaveProjectArchiveTo(SavedArchive()));
    const std::vector<uint8_t> file = test::ReadFileBytes(platform::MapPath(SavedArchive()));
    // Guards the slices below, which reach up to byte 280, and shows that packed data follows the
    // header.
    ASSERT_GT(file.size(), 280u);
    EXPECT_EQ(file[0], 2);
    EXPECT_EQ(file[1], 0);
    // The title fills bytes 2 to 79, 78 characters in all, and ends in a line break at offset 76;
    // the note takes the 200 bytes after it.
    const std::string title(file.begin() + 2, file.begin() + 80);
    EXPECT_EQ(title.substr(0, 18), " ZVSoft-Project \r\n");
    EXPECT_EQ(title.substr(76), "\r\n");
    // Four full lines joined are 206 characters: the last 6 of line 4 are lost.
    const std::string description(file.begin() + 80, file.begin() + 280);
    // Three lines with their breaks take 3 * 52 = 156 characters, which leaves 44 of the 200 for
    // the fourth.
    EXPECT_EQ(description, std::string(50, 'A') + "\r\n" + std::string(50, 'B') + "\r\n" + std::string(50, 'C') +
                               "\r\n" + std::string(44, 'D'));
}

TEST_F(ProjectArchivesTest, AVersionOneFileKeepsTheNote) {
    const auto archive = test::StoredLhaArchive({{"eins.txt", {'1'}}});
    test::WriteFileBytes(Path("alt.PRO"), test::ProjectArchiveFile(1, "", archive));
    // Set beforehand to show that opening a version 1 file does not touch the notes, unlike
    // version 2, where the header's text replaces them.
    SignParams.FileNote[1] = "bleibt";
    EXPECT_EQ(ExtractProjectArchive(WorkFolder + "alt.PRO"), 0);
    EXPECT_EQ(test::ReadFileBytes(platform::MapPath(ProjectFolder() + "eins.txt")), std::vector<uint8_t>{'1'});
    EXPECT_EQ(SignParams.FileNote[1].str(), "bleibt");
}

TEST_F(ProjectArchivesTest, TheDescriptionSplitsIntoFourLines) {
    const auto archive = test::StoredLhaArchive({{"eins.txt", {'1'}}});
    // The single line feed after "zwei" neither ends a line of its own nor stays in the text, so
    // "drei" is the third line and not the fourth. The last line has no break and takes blanks
    // from the filled field until it is 50 long.
    test::WriteFileBytes(Path("n.PRO"), test::ProjectArchiveFile(2, "eins\r\nzwei\n\r\ndrei\r\n" + std::string(30, 'v'), archive));
    EXPECT_EQ(ExtractProjectArchive(WorkFolder + "n.PRO"), 0);
    EXPECT_EQ(SignParams.FileNote[0].str(), "eins");
    EXPECT_EQ(SignParams.FileNote[1].str(), "zwei");
    EXPECT_EQ(SignParams.FileNote[2].str(), "drei");
    EXPECT_EQ(SignParams.FileNote[3].str(), std::string(30, 'v') + std::string(20, ' '));
}

// The question before the folder is emptied: "Ja" on the save button, the cancelling
// button says cancel (it had "Nein" on save and "Ja" on cancel), and that button keeps the
// folder.
TEST_F(ProjectArchivesTest, TheFolderQuestionSaysYesOnSaveAndCancelOnTheButtonThatCancels) {
    FillProject();
    const auto before = FolderContents(ProjectPosix());
    // Static, so that both lambdas below reach it without a capture. It outlives the test, hence
    // the clearing.
    static std::vector<TDialogLayout> buttons;
    buttons.clear();
    // The panel tells its title, then the captions of its three buttons: the last three kept.
    DialogLaidOutTestSeam = [](const TDialogLayout& layout) {
        buttons.push_back(layout);
        if (buttons.size() > 3) buttons.erase(buttons.begin());
    };
    script::SetDeliverOnWait(true);
    // Runs when the panel waits for input. By then the buttons have been laid out, so the click
    // can aim at the centre of the third one wherever the panel stands.
    script::Check([] {
        ASSERT_EQ(buttons.size(), 3u);
        const TScreenRect& r = buttons[2].Panel;
        script::Click(script::Button::Left, (r.X1 + r.X2) / 2, (r.Y1 + r.Y2) / 2);
    });
    AskProjectSaveOrDelete();
    // The seam is global; left set, it would go on collecting layouts in later tests.
    DialogLaidOutTestSeam = nullptr;
    ASSERT_EQ(buttons.size(), 3u);
    // Without the conversion that Msg makes: the layouts hold their texts in the DOS characters,
    // as GetMessageText gives them.
    const auto text = [](int16_t n) { return GetMessageText(n, -40); };
    EXPECT_EQ(buttons[0].Texts.at(0).Text, text(100));
    EXPECT_EQ(buttons[1].Texts.at(0).Text, text(609));
    EXPECT_EQ(buttons[2].Texts.at(0).Text, text(668));
    EXPECT_EQ(FolderContents(ProjectPosix()), before);
}

TEST_F(ProjectArchivesTest, ATargetInsideTheProjectFolderIsRefusedAndDeleted) {
    WriteProjectFileBytes("a.txt", {'x'});
    // An older file of the target's name already lies there, and the refusal removes it too; see
    // the last check.
    WriteProjectFileBytes("Alt.PRO", {'o', 'l', 'd'});
    script::PushBoxAnswer(test::kIdOk);
    EXPECT_FALSE(SaveProjectArchiveTo(ProjectFolder() + "Alt.PRO"));
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(script::BoxesShown()[0].text, Msg(2311) + "\r\n" + Msg(2312));
    EXPECT_FALSE(platform::FileExists(ProjectFolder() + "Alt.PRO"));
}

TEST_F(ProjectArchivesTest, ADrawingFileIsOpenedWithoutTouchingTheProjectFolder) {
    WriteProjectFileBytes("a.txt", {'x'});
    const auto before = FolderContents(ProjectPosix());
    test::WriteFileBytes(Path("fremd.PLT"), {'I', 'N', ';'});
    // No answers are queued: a name without the archive extension must lead neither to the
    // question about the full folder nor to its replacement.
    OpenProjectArchiveNamed(WorkFolder + "fremd.PLT");
    EXPECT_EQ(FolderContents(ProjectPosix()), before);
}

// The DOS characters of extracted names become the Windows characters that iconv gives.
TEST_F(ProjectArchivesTest, TheRenameTableAgreesWithIconv) {
    const std::string dos = "\x81\x84\x8E\x94\x99\x9A\xE1";
    test::WriteFileBytes(Path("dos.txt"), std::vector<uint8_t>(dos.begin(), dos.end()));
    const test::ToolRun run = test::RunTool({"iconv", "-f", "CP850", "-t", "CP1252", Path("dos.txt")}, false);
    // Without a working iconv there is nothing to compare with, so the test stops here and shows
    // the tool's output.
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(WindowsNameOfExtracted(dos + ".TXT"), run.output + ".TXT");
    // The extension keeps its characters.
    EXPECT_EQ(WindowsNameOfExtracted("a\x84.\x84"), "a\xE4.\x84");
}

// Broken archives (tests/fixtures/broken/pro, with their results in expected.txt): each
// gives its non-zero result, writes nothing outside a fresh target and leaves the project
// folder as it was.
struct BrokenCase {
    // Name of the archive below broken/pro; it also gives the test its name.
    std::string file;
    // What ExtractProjectArchive must return. A positive value is a result of the unpacker, for
    // which UnlhaReasonMessage has a text that the box must contain.
    int result = 0;
};

// Each line of the table holds a file name and a number parted by blanks, so the name itself can
// contain none. Empty lines and lines starting with "#" are skipped, and anything after the number
// is ignored.
std::vector<BrokenCase> BrokenCases() {
    std::vector<BrokenCase> cases;
    std::istringstream table(test::ReadFileText(test::FixturePath("broken/pro/expected.txt")));
    for (std::string line; std::getline(table, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        BrokenCase c;
        fields >> c.file >> c.result;
        cases.push_back(c);
    }
    return cases;
}

// Adds the table's cases to the project fixture, so each broken archive gets a fresh folder and
// its own test.
class BrokenArchiveTest : public ProjectArchivesTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenArchiveTest, NothingIsWrittenAndTheProjectStays) {
    WriteProjectFileBytes("bleibt.txt", {'b'});
    const auto before = FolderContents(ProjectPosix());
    const std::string work = platform::MapPath(WorkFolder);
    const auto workBefore = FolderContents(work);
    // The mapped path ends in a slash, so the first parent_path only takes that off; the second
    // gives the folder above the work folder.
    const std::string parent = fs::path(work).parent_path().parent_path().string();
    // The folder above is not the test's own, and an "x" may lie there already. So the test
    // compares before and after and does not demand that there is none.
    const bool parentHadX = fs::exists(parent + "/x");
    // Copied under a fixed name into the work folder, after the snapshot was taken; that is why
    // this name is removed from the later listing.
    test::WriteFileBytes(Path("kaputt.PRO"), test::ReadFileBytes(test::FixturePath("broken/pro/" + GetParam().file)));

    script::PushBoxAnswer(test::kIdOk);
    EXPECT_EQ(ExtractProjectArchive(WorkFolder + "kaputt.PRO"), GetParam().result);
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    // The box names the archive and says why, in the user's language.
    const std::string box = script::BoxesShown()[0].text;
    EXPECT_NE(box.find(WorkFolder + "kaputt.PRO"), std::string::npos) << box;
    EXPECT_EQ(box.find("UNLHA32.DLL"), std::string::npos) << box;
    if (GetParam().result > 0) {
        // rfind with start 0 can match at the beginning only, so this asks whether the box starts
        // with the message.
        EXPECT_EQ(box.rfind(Msg(kMsgArchiveNotOpened), 0), 0u) << box;
        EXPECT_NE(box.find(Msg(UnlhaReasonMessage(GetParam().result))), std::string::npos) << box;
    }
    EXPECT_EQ(FolderContents(ProjectPosix()), before);
    auto workAfter = FolderContents(work);
    workAfter.erase("kaputt.PRO");
    // The event log has the refusal's line; nothing else changed.
    auto workBeforeWithoutLog = workBefore;
    // Removed from both sides, because the log may or may not have existed before the refusal.
    workAfter.erase("MENUREC.TXT");
    workBeforeWithoutLog.erase("MENUREC.TXT");
    EXPECT_EQ(workAfter, workBeforeWithoutLog);
    EXPECT_FALSE(fs::exists(work + "PROJECT.NEW"));
    EXPECT_EQ(fs::exists(parent + "/x"), parentHadX);
    // A member with an absolute name would land here if the name were used as it stands.
    EXPECT_FALSE(fs::exists("/tmp/zevo_absolute_x"));
}

// Test names may hold letters and digits, so the name is cut at the first dot and underscores
// become "X". Two files that differ only after the dot would get the same name, which the
// framework does not accept.
INSTANTIATE_TEST_SUITE_P(Fixtures, BrokenArchiveTest, ::testing::ValuesIn(BrokenCases()), [](const auto& info) {
    std::string name = info.param.file.substr(0, info.param.file.find('.'));
    for (char& c : name)
        if (c == '_') c = 'X';
    return name;
});

TEST_F(ProjectArchivesTest, AnUnknownVersionNamesTheArchiveAndItsVersion) {
    WriteProjectFileBytes("bleibt.txt", {'b'});
    test::WriteFileBytes(Path("v3.PRO"), test::ProjectArchiveFile(3, "", test::StoredLhaArchive({{"x", {'x'}}})));
    script::PushBoxAnswer(test::kIdOk);
    // The version is judged before the archive: the packed part is whole, yet nothing of it
    // reaches the project folder.
    EXPECT_EQ(ExtractProjectArchive(WorkFolder + "v3.PRO"), kProjectVersionUnknown);
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(script::BoxesShown()[0].text, Msg(kMsgArchiveUnknownVersion) + "\r\n" + WorkFolder + "v3.PRO\r\n" +
                                                Msg(kMsgArchiveVersionWord) + " 3");
    EXPECT_EQ(test::ReadFileBytes(platform::MapPath(ProjectFolder() + "bleibt.txt")), std::vector<uint8_t>{'b'});
}

// Archives refused by what their headers declare, before anything is unpacked, and members
// that unpack to other sizes than declared: each leaves the target folder as it was, with
// no unpacking folder behind, and gives its result.
TEST_F(ProjectArchivesTest, DeclaredSizesAreCheckedBeforeAndWhileUnpacking) {
    const std::vector<uint8_t> small(2000, 'a');
    // The long long literal is needed: 3 shifted by 30 does not fit into a 32-bit int.
    const int64_t threeGiB = 3LL << 30;
    // Joins single members into an archive and adds the zero byte that ends it. Members are built
    // one by one here because their declared size can then differ from what they hold.
    auto archive = [](std::vector<std::vector<uint8_t>> members) {
        std::vector<uint8_t> out;
        for (const auto& m : members) out.insert(out.end(), m.begin(), m.end());
        out.push_back(0);
        return out;
    };
    // In the disk case each member of 2000 bytes would fit into the 3000 free ones, but both
    // together need 4000, so the sum has to be checked. In the cases with a wrong size the first
    // member is sound and the second is not, so the refusal comes when one file could already have
    // been unpacked.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        int64_t freeBytes;  // what the disk has free; -1: as it is
        int result;
    } kCases[] = {
        {"two members that claim 6 GiB together",
         archive({test::StoredLhaMember("a", small, threeGiB), test::StoredLhaMember("b", small, threeGiB)}), -1,
         platform::kUnlhaTooLarge},
        {"more than the disk has free", test::StoredLhaArchive({{"a", small}, {"b", small}}), 3000,
         platform::kUnlhaDiskFull},
        {"a member holding more than it declares",
         archive({test::StoredLhaMember("a", small), test::StoredLhaMember("b", small, 10)}), -1,
         platform::kUnlhaCannotRead},
        {"a member holding less than it declares",
         archive({test::StoredLhaMember("a", small), test::StoredLhaMember("b", small, 5000)}), -1,
         platform::kUnlhaCannotRead},
        {"a member named as the unpacking folder",
         test::StoredLhaArchive({{"a", small}, {std::string("unlha.$$$/x"), small}}), -1, platform::kUnlhaUnsafeName},
    };
    // Static, so that the seam's lambda reads it without a capture and the loop can change it for
    // each case.
    static int64_t g_free = -1;
    platform::UnlhaDiskFreeTestSeam = [](const std::string&) { return g_free; };
    const std::string target = WorkFolder + "Ziel\\";
    platform::CreateFolderPath(target);
    // Bears the name of the first member in the cases below. If members were unpacked straight
    // into the target, these three bytes would be overwritten before the bad member is met.
    test::WriteFileBytes(platform::MapPath(target + "a"), {'o', 'l', 'd'});
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        g_free = c.freeBytes;
        test::WriteFileBytes(Path("t.lzh"), c.bytes);
        EXPECT_EQ(platform::ExtractLhaArchive(WorkFolder + "t.lzh", target), c.result);
        // One file and no more: a leftover unpacking folder would appear in this map as an entry
        // of its own.
        EXPECT_EQ(FolderContents(platform::MapPath(target)),
                  (std::map<std::string, std::vector<uint8_t>>{{"a", {'o', 'l', 'd'}}}));
    }
    // A whole archive replaces the file and adds the other.
    g_free = -1;
    // The counterpart to the refusals: the same target accepts a sound archive, so they were not
    // caused by the target itself.
    test::WriteFileBytes(Path("t.lzh"), test::StoredLhaArchive({{"a", small}, {"b", {'b'}}}));
    EXPECT_EQ(platform::ExtractLhaArchive(WorkFolder + "t.lzh", target), platform::kUnlhaOk);
    EXPECT_EQ(FolderContents(platform::MapPath(target)),
              (std::map<std::string, std::vector<uint8_t>>{{"a", small}, {"b", {'b'}}}));
    // Global like the other seams; reset so that later tests see the real free space again.
    platform::UnlhaDiskFreeTestSeam = nullptr;
}

// A member far larger than the unpacking block is streamed to the disk and arrives whole,
// through an -lh5- archive we wrote ourselves.
TEST_F(ProjectArchivesTest, ALargeMemberIsStreamedWhole) {
    const std::string source = WorkFolder + "Quelle\\";
    platform::CreateFolderPath(source);
    // Seven full blocks and a rest of 17 bytes: a block lost or written twice, or a dropped last
    // part, changes the result.
    std::vector<uint8_t> big = DrawingBytes(7 * platform::kUnlhaBlockSize + 17);
    test::WriteFileBytes(platform::MapPath(source + "Gross.DXF"), big);
    ASSERT_EQ(platform::CreateLhaArchive(WorkFolder + "g.lzh", source, {"*.*"}), platform::kUnlhaOk);
    // Not created here; extraction has to make the folder.
    const std::string target = WorkFolder + "Ziel\\";
    ASSERT_EQ(platform::ExtractLhaArchive(WorkFolder + "g.lzh", target), platform::kUnlhaOk);
    EXPECT_EQ(test::ReadFileBytes(platform::MapPath(target + "Gross.DXF")), big);
    EXPECT_FALSE(fs::exists(platform::MapPath(target + platform::kUnlhaUnpackFolder)));
}

// Names are judged part by part between slashes: empty parts, "." and ".." are refused wherever
// they stand, as are a backslash and a drive letter with its colon.
TEST(UnlhaNames, UnsafeNamesAreRefused) {
    for (const char* bad : {"", "/x", "../x", "a/../x", "./x", "C:x", "a\\x", "a//x", "x/.."})
        EXPECT_FALSE(platform::IsSafeMemberName(bad)) << bad;
    // Dots are refused only when they make up a whole part, so "..x" and "x.." pass, as does a
    // character above 127.
    for (const char* good : {"x", "a/b.txt", "..x", "x..", "Stra\xE1" "e.TXT"})
        EXPECT_TRUE(platform::IsSafeMemberName(good)) << good;
}

// Outside tools read the LHA part of a ".PRO" file we wrote: names, sizes and bytes equal
// the project folder.
TEST_F(ProjectArchivesTest, OutsideToolsReadTheArchive) {
    FillProject();
    const auto folder = FolderContents(ProjectPosix());
    ASSERT_TRUE(SaveProjectArchiveTo(SavedArchive()));
    std::vector<uint8_t> file = test::ReadFileBytes(platform::MapPath(SavedArchive()));
    const std::string lzh = Path("cut.lzh");
    // The LHA data starts right behind the project header; the tools get it without that header.
    test::WriteFileBytes(lzh, std::vector<uint8_t>(file.begin() + kProjectHeaderSize, file.end()));

    // The tool's test mode unpacks without writing and compares the checksums.
    const test::ToolRun tested = test::RunTool({"lhasa", "t", lzh});
    EXPECT_EQ(tested.exitCode, 0) << tested.output;

    const std::string viaLhasa = Path("lhasa_out");
    fs::create_directory(viaLhasa);
    EXPECT_EQ(test::RunTool({"lhasa", "xw=" + viaLhasa, lzh}).exitCode, 0);
    // lhasa writes the stored name bytes as they are.
    auto lhasaFiles = FolderContents(viaLhasa);
    // Needed before the loop, which goes through the files lhasa wrote and would not notice one
    // that is missing.
    ASSERT_EQ(lhasaFiles.size(), folder.size());
    // The name with character 225 is still the old one here: the change to the Windows character
    // happens when the program extracts, not when it packs.
    for (const auto& [name, bytes] : lhasaFiles)
        EXPECT_EQ(bytes, folder.at(platform::WindowsToUtf8(name))) << name;

    // bsdtar, told that the names are in the Windows code page, gives the disk names.
    const test::ToolRun listing =
        test::RunTool({"env", "LC_ALL=C.UTF-8", "bsdtar", "--options", "hdrcharset=CP1252", "-tvf", lzh});
    EXPECT_EQ(listing.exitCode, 0) << listing.output;
    // Goes through the project folder, not the listing, so a file missing from the archive fails
    // here.
    for (const auto& [name, bytes] : folder) {
        EXPECT_NE(listing.output.find(std::to_string(bytes.size()) + " "), std::string::npos) << name;
        EXPECT_NE(listing.output.find(name), std::string::npos) << name;
    }
    const std::string viaBsdtar = Path("bsdtar_out");
    fs::create_directory(viaBsdtar);
    EXPECT_EQ(test::RunTool({"env", "LC_ALL=C.UTF-8", "bsdtar", "--options", "hdrcharset=CP1252", "-xf", lzh, "-C",
                             viaBsdtar})
                  .exitCode,
              0);
    // No conversion is needed: with the code page given, bsdtar writes the same UTF-8 names as the
    // project folder has, so names and bytes are compared at once.
    EXPECT_EQ(FolderContents(viaBsdtar), folder);
}

}  // namespace
}  // namespace zevo
