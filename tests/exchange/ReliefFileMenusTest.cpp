// The relief format menus: their items, the temporary relief after an import choice, the
// refusal without relief data, the STL export from the full export menu with a scripted
// file and tolerance, and the converter started with its two arguments.
#include "exchange/ReliefFileMenus.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/FolderSections.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/WorkFiles.h"
#include "platform/Script.h"
#include "reliefmill/ReliefWorkspace.h"
#include "reliefformats/SurfaceExports.h"
#include "support/DialogTestScript.h"
#include "support/ExternalTool.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

namespace script = platform::script;

// The menus the seam saw and the choices it gives, in order.
std::vector<TChoiceMenu>& MenusSeen() {
    // Function-local static, so the seam lambda reaches it without a capture. The list outlives a
    // single test, which is why SetUp clears it.
    static std::vector<TChoiceMenu> menus;
    return menus;
}
// Answers for coming menus, taken from the front, one per menu shown. A test fills it before it
// runs a command.
std::vector<int16_t>& Choices() {
    static std::vector<int16_t> choices;
    return choices;
}

// Fixture that answers menus without a person: the seam records each menu it is handed and sets
// its Choice from the queue. Tests then look at MenusSeen() for what was offered and at the files
// for what the choice did.
class ReliefFileMenusTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::StartDialogTest();
        MenusSeen().clear();
        Choices().clear();
        ReliefFileMenuTestSeam = [](TChoiceMenu& menu) {
            // Stored before Choice is set, so the recorded copy shows the menu as the program
            // built it, not the answer given here.
            MenusSeen().push_back(menu);
            // An empty queue answers 0, which the tests use as cancel, so a test that only looks
            // at a menu need not queue a choice.
            menu.Choice = Choices().empty() ? 0 : Choices().front();
            if (!Choices().empty()) Choices().erase(Choices().begin());
        };
    }
    void TearDown() override {
        // The seam is a global and would otherwise go on answering menus in tests that run later.
        ReliefFileMenuTestSeam = nullptr;
        ProgramFolderTest::TearDown();
    }
    // Writes a working relief of 40 rows by 70 columns, with 30 in every cell, inside the header's
    // range of 0 to 100. The sizes expected further down (39 x 69 faces, a picture 70 wide and 40
    // long) follow from these two numbers.
    void WriteFlatRelief() {
        test::WriteReliefFile(Path(kReliefWorkFile), test::Relief16Header(40, 70, 0, 100),
                              std::vector<int16_t>(40 * 70, 30));
    }
};

TEST_F(ReliefFileMenusTest, TheMenusOfferTheirFormatsAndTheScanEntries) {
    WriteFlatRelief();
    // One row per menu: its entry function, the number of filled items and the first and last
    // captions. A null last caption means that only its presence is checked.
    const struct {
        void (*run)();
        int items;
        const char* first;
        const char* last;
    } cases[] = {{&RunReliefImportMenu, 16, "LANG (*.RLF)", kScanMenuCaption},
                 {&RunReliefImportMenuShort, 3, "STL (*.STL)", "Photo (PCX,BMP,GIF,JPG,TIF)"},
                 {&RunReliefExportMenu, 11, "LANG RLF", kScanMenuCaption},
                 {&RunReliefExportMenuShort, 3, "STL (verbunden)", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        MenusSeen().clear();
        c.run();
        ASSERT_EQ(MenusSeen().size(), 1u);
        const TChoiceMenu& m = MenusSeen()[0];
        EXPECT_EQ(m.Items[0].str(), c.first);
        // This line and the next pin the item count from both sides: with 16 items, Items[15] must
        // be filled and Items[16] empty.
        EXPECT_FALSE(m.Items[c.items - 1].str().empty());
        EXPECT_TRUE(m.Items[c.items].str().empty());
        if (c.last) {
            EXPECT_EQ(m.Items[c.items - 1].str(), c.last);
        }
        EXPECT_EQ(m.PictureWidth, 60);
        EXPECT_EQ(m.PictureHeight, 36);
    }
    EXPECT_NE(std::string(kScanMenuCaption).rfind(" (*.DAT)"), std::string::npos);
}

TEST_F(ReliefFileMenusTest, AnImportChoiceEmptiesTheTemporaryReliefACancelDoesNot) {
    const struct {
        int16_t choice;
        size_t bytesLeft;
    } cases[] = {{0, 5}, {15, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choice);
        // Written anew for each case, because the import choice leaves it with no bytes.
        test::WriteFileBytes(Path("RELAR1.TMR"), {1, 2, 3, 4, 5});
        Choices() = {c.choice};
        // Ends the chosen import without a file, so the emptying is tied to the menu choice and
        // not to a file having been read.
        script::FileDialogCancel();
        RunReliefImportMenu();
        EXPECT_EQ(test::ReadFileBytes(Path("RELAR1.TMR")).size(), c.bytesLeft);
    }
}

TEST_F(ReliefFileMenusTest, TheExportMenusRefuseWithoutReliefData) {
    for (void (*run)() : {&RunReliefExportMenu, &RunReliefExportMenuShort}) {
        BeginCommandMessages();
        // Boxes add up over both runs, so the count is taken before each one and exactly one more
        // is expected.
        const size_t boxes = script::BoxesShown().size();
        script::PushBoxAnswer(platform::IDOK);
        run();
        ASSERT_EQ(script::BoxesShown().size(), boxes + 1);
        EXPECT_EQ(script::BoxesShown().back().text, GetMessageText(42, -39));
    }
    // The refusal has to come before the menu: neither export menu may have reached the seam.
    EXPECT_TRUE(MenusSeen().empty());
}

// The information lines of the export menu stand whole in either language: the menu's
// side area grows to the widest.
TEST_F(ReliefFileMenusTest, TheExportMenusInformationLinesStandWholeInEitherLanguage) {
    // Static so that the lambda below can use it without a capture.
    static std::vector<std::string> lines;
    WriteFlatRelief();
    for (const char* language : {"DE", "EN"}) {
        SCOPED_TRACE(language);
        test::UseMessagesOf(language);
        lines.clear();
        // Replaces the seam of SetUp for this test. The lines are copied out here because the menu
        // holds InfoLines by pointer, so a stored copy of the menu would not carry the texts
        // themselves.
        ReliefFileMenuTestSeam = [](TChoiceMenu& menu) {
            for (const auto& line : *menu.InfoLines)
                if (!line.empty()) lines.push_back(line.str());
            menu.Choice = 0;
        };
        RunReliefExportMenu();
        // GetMessageText runs after the language switch, so the expected lines are in the same
        // language as the menu's.
        EXPECT_EQ(lines, (std::vector<std::string>{GetMessageText(2235, -39), GetMessageText(2236, -39),
                                                   GetMessageText(2237, -39)}));
    }
}

TEST_F(ReliefFileMenusTest, TheStlEntryOfTheExportMenuWritesTheChosenFileWithTheTolerance) {
    WriteFlatRelief();
    Choices() = {2};
    script::FileDialogAccept(Path("OUT.STL"));
    // Keys for the tolerance prompt: 0.02, then Enter. They are queued before the command runs, as
    // nobody is there to type.
    test::QueueStages({test::Type('0'), test::Type('.'), test::Type('0'), test::Type('2'), test::Type(13)});
    RunReliefCommand(kReliefExportMenuCommand);
    test::FinishStages();
    const std::vector<uint8_t> stl = test::ReadFileBytes(Path("OUT.STL"));
    // Binary STL takes 80 header bytes, a 4-byte count and 50 bytes per triangle: 84 + 50 x 120 =
    // 6084, so the flat relief comes out as 120 triangles.
    EXPECT_EQ(stl.size(), 6084u);
    uint8_t section[8] = {};
    ReadParamSection(55, section, 8);
    float tolerance = 0;
    // The typed tolerance is kept as a float in bytes 4 to 7 of parameter section 55.
    std::memcpy(&tolerance, section + 4, 4);
    EXPECT_FLOAT_EQ(tolerance, 0.02f);
    // The export must not leave its temporary file behind.
    EXPECT_FALSE(test::PosixFileExists(Path("STLRecSi.TMP")));
}

TEST_F(ReliefFileMenusTest, EverySurfaceEntryWritesItsFormat) {
    WriteFlatRelief();
    const struct {
        int16_t item;
        const char* file;
        const char* start;  // the first bytes of the file
    } cases[] = {{3, "CLOSED.STL", "ZVS: T"},
                 {4, "CONNECTED.STL", "ZVS: T"},
                 {5, "FACES.DXF", "999\r\nT\r\n"},
                 {10, "PATCHES.VDA", "VDADAT    = HEADER / 3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Choices() = {c.item};
        script::FileDialogAccept(Path(c.file));
        test::QueueStages({test::Type('0'), test::Type('.'), test::Type('1'), test::Type(13)});
        RunReliefExportMenu();
        test::FinishStages();
        const std::string text = test::ReadFileText(Path(c.file));
        // Compares just as many bytes as the expected start has, since the rest depends on the
        // relief.
        EXPECT_EQ(text.substr(0, std::strlen(c.start)), c.start);
    }
    // The grid export of code 3314: (40 - 1) x (70 - 1) faces.
    script::FileDialogAccept(Path("GRID.DXF"));
    RunReliefCommand(kExportDxf3DFaceCommand);
    const std::string grid = test::ReadFileText(Path("GRID.DXF"));
    size_t faces = 0;
    // Searching on from at + 1 counts each occurrence once; 39 x 69 makes 2691.
    for (size_t at = grid.find("3DFACE"); at != std::string::npos; at = grid.find("3DFACE", at + 1)) ++faces;
    EXPECT_EQ(faces, 39u * 69u);
}

TEST_F(ReliefFileMenusTest, TheTiffEntryWritesASixteenBitGreyPicture) {
    WriteFlatRelief();
    script::FileDialogAccept(Path("OUT.TIF"));
    ExportReliefTiff16();
    // An outside program reads the file, so the check does not lean on the program's own TIFF
    // code.
    const test::ToolRun run = test::RunTool({"tiffinfo", Path("OUT.TIF")});
    ASSERT_EQ(run.exitCode, 0) << run.output << " (libtiff-tools is in the Makefile's package list)";
    EXPECT_NE(run.output.find("Bits/Sample: 16"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Samples/Pixel: 1"), std::string::npos) << run.output;
    // Columns become the width and rows the length; swapped axes would give 40 by 70.
    EXPECT_NE(run.output.find("Image Width: 70 Image Length: 40"), std::string::npos) << run.output;
}

TEST_F(ReliefFileMenusTest, TheConverterGetsItsPathAndTheFileAsExactlyTwoArguments) {
    // Blanks and semicolons in the folder, the program name and the part name would split the
    // command if it went through a shell unquoted.
    const std::string folder = Path("Conv Dir; x/");
    std::filesystem::create_directories(folder);
    const std::string converter = folder + "fake conv;1.py";
    test::WriteFileText(converter, "#!" + test::SystemPython() +
                                       "\nimport sys\n"
                                       "open(sys.argv[0] + '.args', 'w').write('\\n'.join(sys.argv) + '|%d' % len(sys.argv))\n");
    // Without the execute permission the script could not be started as a program.
    std::filesystem::permissions(converter, std::filesystem::perms::owner_all);
    SetConverterProgramPath(converter);
    EXPECT_EQ(ConverterProgramPath(), converter);
    const std::string part = Path("part a; rm -rf b.IGS");
    test::WriteFileText(part, "IGES");
    Choices() = {1};
    script::FileDialogAccept(part);
    script::FileDialogCancel();  // the STL file the converter wrote is not chosen
    ImportIgesVdaByConverter();
    ASSERT_EQ(MenusSeen().size(), 1u);
    EXPECT_EQ(MenusSeen()[0].ItemStates[0], 17);
    EXPECT_EQ(MenusSeen()[0].Items[3].str(), converter);
    // sys.argv counts the program path too, so 2 means the path and one file name. A name split at
    // a blank would raise the count.
    EXPECT_EQ(test::ReadFileText(converter + ".args"), converter + "\n" + part + "|2");
}

TEST_F(ReliefFileMenusTest, WithoutAConverterTheConversionItemsDoNothing) {
    SetConverterProgramPath("");
    // The same choice that starts the converter in the test above, so the missing converter path
    // is what makes the difference.
    Choices() = {1};
    ImportIgesVdaByConverter();
    ASSERT_EQ(MenusSeen().size(), 1u);
    EXPECT_EQ(MenusSeen()[0].ItemStates[0], 19);
    EXPECT_EQ(MenusSeen()[0].Items[3].str(), GetMessageText(1706, -29));
    // The item must stop before it asks for a file, and the direct start below must report
    // failure.
    EXPECT_TRUE(script::FileDialogsShown().empty());
    EXPECT_FALSE(StartConverterOnFile("", "x.IGS"));
}

}  // namespace
}  // namespace zevo
