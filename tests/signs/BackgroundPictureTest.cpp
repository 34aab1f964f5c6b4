// The background picture command: which of picture, relief and scan the menu offers and
// shows, the toggles that keep one of them shown, loading a picture of every type (grey
// ramps made with ImageMagick) with the relief working file set aside and brought back
// byte for byte, the refused and failed loads that keep everything as it was, the shade
// form, and the view drawing the picture behind the layers with the shade.
#include "signs/BackgroundPicture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/FolderSections.h"
#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ScreenLayout.h"
#include "core/ShortString.h"
#include "core/WorkFiles.h"
#include "platform/Dc.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "reliefformats/PackedRelief.h"
#include "support/DialogTestScript.h"
#include "support/DrawingTestSupport.h"
#include "support/ExternalTool.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "ui/RedrawModes.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

namespace script = platform::script;

// The scripted menu: the choices in order (0 when they run out) and the states of items
// 1 to 3 each pass showed.
std::vector<int16_t> g_choices;
std::vector<std::vector<uint8_t>> g_states;
// Counts the calls that reach CountSizeDialog, so a test can tell whether a load asked for the
// picture size.
int g_sizeDialogs = 0;

// Takes the place of the real menu through RunBackgroundMenuTestSeam. The item states are copied
// before a choice is made, so they show what the user would have seen. With no choice left it
// answers 0, which cancels the command, so a test that queues nothing gets a look at the menu
// without any effect.
void ScriptedMenu(TChoiceMenu& menu) {
    g_states.push_back({menu.ItemStates[0], menu.ItemStates[1], menu.ItemStates[2]});
    menu.Choice = 0;
    if (!g_choices.empty()) {
        menu.Choice = g_choices.front();
        g_choices.erase(g_choices.begin());
    }
}

// Takes the place of the size dialog and returns at once, leaving the size as the load proposed
// it. It also checks the arguments with which the load opens the dialog.
void CountSizeDialog(char kind, bool panel) {
    EXPECT_EQ(kind, 'M');
    EXPECT_TRUE(panel);
    ++g_sizeDialogs;
}

// A relief of rows x columns whose cells count up from first.
void WriteRelief(const std::string& path, uint16_t rows, uint16_t columns, int16_t first) {
    // Widening rows before the multiplication keeps the product in size_t. A relief of 3 rows by 2
    // columns from 100 has the cells 100 to 105, and the header gets 100 and 106 as its range, one
    // above the largest cell.
    std::vector<int16_t> cells(size_t{rows} * columns);
    for (size_t i = 0; i < cells.size(); ++i) cells[i] = static_cast<int16_t>(first + static_cast<int16_t>(i));
    test::WriteReliefFile(path, test::Relief16Header(rows, columns, first, static_cast<int16_t>(first + cells.size())),
                          cells);
}

// Gives each test its own work folder, an open message file, a dialog screen and the two scripted
// dialogs. The display globals outlive a test, so they are set again every time.
class BackgroundPictureTest : public test::DrawingFolderTest {
protected:
    void SetUp() override {
        DrawingFolderTest::SetUp();
        OpenMessageFile();
        test::SetUpDialogScreen();
        script::SetDeliverOnWait(true);
        DisplayFlags = 0;
        BackgroundContrast = 5;
        // With 245 colours and 32 bits per pixel, picture and relief can be offered; a palette
        // screen with 30 colours or fewer would refuse both. Tests of that limit set their own
        // values.
        NumPaletteColours = 245;
        ScreenBitsPerPixel = 32;
        g_choices.clear();
        g_states.clear();
        g_sizeDialogs = 0;
        RunBackgroundMenuTestSeam = ScriptedMenu;
        BackgroundSizeDialogTestSeam = CountSizeDialog;
        // The pictures to load lie in a folder of their own, apart from the working files, so a
        // test can recognise the remembered folder by its name.
        std::filesystem::create_directories(Path("pictures"));
    }
    void TearDown() override {
        // The seams are global pointers. Left set, they would send later tests in the same program
        // to the scripts of this fixture. The base class goes last because its SetUp ran first.
        RunBackgroundMenuTestSeam = nullptr;
        BackgroundSizeDialogTestSeam = nullptr;
        CloseMessageFile();
        DrawingFolderTest::TearDown();
    }

    // A grey ramp 64 pixels wide and 16 high, black on the left, written by ImageMagick in
    // the format of the prefix (BMP3 as an uncompressed 8-bit picture, GIF, JPG, TIFF) as
    // pictures/<name>.
    std::string MakeRamp(const std::string& name, const std::string& format) {
        const std::string path = Path("pictures/" + name);
        // The gradient is made 16 wide and 64 high with black at the top. Turning it by -90
        // degrees, counterclockwise, brings the top to the left and gives 64 by 16.
        std::vector<std::string> argv = {"convert", "-size", "16x64", "gradient:black-white", "-rotate", "-90"};
        // JPEG has no palette, so the reduction to palette colours applies to the other formats.
        if (format != "JPG") argv.insert(argv.end(), {"-type", "Palette", "-colors", "256"});
        argv.insert(argv.end(), {"-depth", "8"});
        if (format == "BMP3") argv.insert(argv.end(), {"-compress", "none"});
        // The prefix chooses the format and overrides the extension, so names such as RAMP.jpeg
        // need no special handling.
        argv.push_back(format + ":" + path);
        const test::ToolRun run = test::RunTool(argv);
        // An ASSERT cannot be used in a function that returns a value. After a failed conversion
        // the path is still returned, and the test goes on to fail at the load.
        EXPECT_EQ(run.exitCode, 0) << run.output;
        return path;
    }

    std::vector<uint8_t> Bytes(const std::string& name) { return test::ReadFileBytes(Path(name)); }

    // Returns a whole parameter section as bytes, so a test can compare it before and after a
    // command and notice a change to any setting in it.
    std::vector<uint8_t> Section(int16_t number, size_t size) {
        std::vector<uint8_t> bytes(size);
        ReadParamSection(number, bytes.data(), static_cast<int32_t>(size));
        return bytes;
    }
    // The shade is a signed 16-bit value at bytes 11 and 12 of the section. The offset is odd, so
    // it is copied out instead of being read through a pointer.
    int16_t StoredShade() {
        const std::vector<uint8_t> s = Section(kScreenSection, 120);
        int16_t v = 0;
        std::memcpy(&v, s.data() + 11, sizeof v);
        return v;
    }
    std::string StoredFolder() {
        ShortString<255> folder;
        ReadParamSection(kReliefFolderSection, &folder, sizeof folder);
        return folder.str();
    }
    // What a load must keep: the working relief, its undo copy and the old background.
    void WriteStartFiles() {
        // The three files start at 100, 200 and 300, so a file brought back under the wrong name
        // differs in its bytes.
        WriteRelief(Path("RELAR0.TMR"), 3, 2, 100);
        WriteRelief(Path("RELAR0.BAK"), 2, 2, 200);
        WriteRelief(Path("Hintergr.TMH"), 2, 2, 300);
    }
};

// A raster counts as present when its file is longer than its header: 129 bytes for picture and
// relief, 5 for the scan. In the bits 1 and 2 are relief present and shown, 4 and 8 the scan, 0x10
// and 0x20 the picture. All three present with the relief shown gives 0x10 + 0x04 + 0x03 = 0x17.
// The menu states are 1 for shown, 2 for present but hidden and 3 for not offered.
TEST_F(BackgroundPictureTest, TheMenuOffersWhatIsPresentAndShowsWhatIsShown) {
    const struct {
        const char* name;
        int32_t picture, relief, scan;  // file sizes, 0 absent
        uint8_t flags;
        uint16_t colours;
        uint8_t bits;
        uint8_t states[3];
    } cases[] = {
        {"nothing", 0, 0, 0, 0, 245, 0, {3, 3, 3}},
        {"headers only", 128, 128, 4, 0x0E, 245, 0, {3, 3, 3}},
        {"all present, none shown", 129, 129, 5, 0, 245, 0x15, {2, 2, 2}},
        {"the relief shown", 129, 129, 5, kDisplayRelief, 245, 0x17, {2, 1, 2}},
        {"the picture shown", 129, 0, 0, kDisplayBackgroundPicture, 245, 0x30, {1, 3, 3}},
        {"the scan shown", 0, 0, 5, kDisplayScan, 245, 0x0C, {3, 3, 1}},
        {"shown but absent", 0, 0, 0, 0x0E, 245, 0, {3, 3, 3}},
        {"a 16-colour screen", 129, 129, 5, 0x0E, 16, 0x0C, {3, 3, 1}},
        {"30 colours", 129, 129, 0, 0, 30, 0, {3, 3, 3}},
        {"31 colours", 129, 129, 0, 0, 31, 0x11, {2, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the case before left; removing a file that is not there is no error. A size
        // of 0 in the table then means that the file is not created.
        for (const char* name : {"Hintergr.TMH", "RELAR0.TMR", "Scan0.TMP"}) std::filesystem::remove(Path(name));
        if (c.picture) test::WriteFileBytes(Path("Hintergr.TMH"), std::vector<uint8_t>(size_t(c.picture), 1));
        if (c.relief) test::WriteFileBytes(Path("RELAR0.TMR"), std::vector<uint8_t>(size_t(c.relief), 1));
        if (c.scan) test::WriteFileBytes(Path("Scan0.TMP"), std::vector<uint8_t>(size_t(c.scan), 1));
        DisplayFlags = c.flags;
        NumPaletteColours = c.colours;
        // On a palette screen picture and relief need at least 31 colours, which the rows with 30
        // and 31 pin down. The scan has no such limit and is still offered with 16.
        ScreenBitsPerPixel = 8;
        EXPECT_EQ(+BackgroundAvailability(), +c.bits);
        const std::vector<uint8_t> before = Section(kScreenSection, 120);
        g_states.clear();
        RunBackgroundMenu();  // cancelled
        ASSERT_EQ(g_states.size(), 1u);
        EXPECT_EQ(g_states[0], std::vector<uint8_t>(c.states, c.states + 3));
        EXPECT_EQ(+DisplayFlags, +c.flags) << "a cancel changes nothing";
        EXPECT_EQ(Section(kScreenSection, 120), before);
    }
    // A true-colour screen has no palette to run short of.
    NumPaletteColours = 16;
    ScreenBitsPerPixel = 32;
    // The files of the last row are still there, picture and relief without a scan, and its flags
    // are 0. Hence 0x10 + 0x01, although 16 colours would refuse both on an 8-bit screen.
    EXPECT_EQ(+BackgroundAvailability(), 0x11);
}

// Choosing the picture clears the relief flag but leaves the direction arrows, which share the
// same byte. Each change is also written to byte 10 of section 3, so the setting and the global
// must agree after every run.
TEST_F(BackgroundPictureTest, ItemOneShowsThePictureAloneAndASecondItemOneHidesIt) {
    WriteRelief(Path("RELAR0.TMR"), 3, 2, 100);
    WriteRelief(Path("Hintergr.TMH"), 2, 2, 300);
    DisplayFlags = kDisplayRelief | kDisplayDirectionArrows;
    g_choices = {1};
    RunBackgroundMenu();
    EXPECT_EQ(+DisplayFlags, kDisplayBackgroundPicture | kDisplayDirectionArrows);
    EXPECT_EQ(+Section3Byte(10), +DisplayFlags);
    g_choices = {1};
    RunBackgroundMenu();
    EXPECT_EQ(+DisplayFlags, +kDisplayDirectionArrows);
    EXPECT_EQ(+Section3Byte(10), +DisplayFlags);
    ASSERT_EQ(g_states.size(), 2u);
    // The states belong to the moment the menu opens: the first run still shows the relief as on,
    // the second shows the picture as on.
    EXPECT_EQ(g_states[0], (std::vector<uint8_t>{2, 1, 3}));
    EXPECT_EQ(g_states[1], (std::vector<uint8_t>{1, 2, 3}));
}

// An item that is shown is hidden, and one that is hidden replaces whichever other is shown. With
// all three flags set, item 1 counts as shown and the result is 0, not the other two. The frame
// file flag is no raster and passes through.
TEST_F(BackgroundPictureTest, TheTogglesKeepAtMostOneRasterShown) {
    WriteRelief(Path("RELAR0.TMR"), 3, 2, 100);
    WriteRelief(Path("Hintergr.TMH"), 2, 2, 300);
    // Any length above 4 bytes makes the scan count as present, so all three items can be chosen
    // here.
    test::WriteFileBytes(Path("Scan0.TMP"), std::vector<uint8_t>(20, 1));
    const struct {
        uint8_t before;
        int16_t item;
        uint8_t after;
    } cases[] = {
        {0, 2, kDisplayRelief},
        {kDisplayRelief, 2, 0},
        {kDisplayBackgroundPicture, 2, kDisplayRelief},
        {kDisplayRelief, 3, kDisplayScan},
        {kDisplayScan, 3, 0},
        {kDisplayScan, 1, kDisplayBackgroundPicture},
        {kDisplayRelief | kDisplayScan | kDisplayBackgroundPicture, 1, 0},
        {kDisplayFrameFile, 3, kDisplayFrameFile | kDisplayScan},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.before) + " item " + std::to_string(c.item));
        DisplayFlags = c.before;
        g_choices = {c.item};
        RunBackgroundMenu();
        EXPECT_EQ(+DisplayFlags, +c.after);
        EXPECT_EQ(+Section3Byte(10), +c.after);
    }
}

// Choosing an absent relief or scan must not hide the picture either, which a plain exchange of
// flags would do. The section is compared as a whole to show that nothing was stored.
TEST_F(BackgroundPictureTest, AnItemWhoseRasterIsAbsentChangesNothing) {
    WriteRelief(Path("Hintergr.TMH"), 2, 2, 300);
    for (int16_t item : {2, 3}) {
        SCOPED_TRACE(item);
        DisplayFlags = kDisplayBackgroundPicture;
        const std::vector<uint8_t> before = Section(kScreenSection, 120);
        g_choices = {item};
        RunBackgroundMenu();
        EXPECT_EQ(+DisplayFlags, +kDisplayBackgroundPicture);
        EXPECT_EQ(Section(kScreenSection, 120), before);
    }
}

// With no picture file there is nothing to toggle, so item 1 goes on to the file dialog. A
// successful load also switches the picture on and stores the folder it came from.
TEST_F(BackgroundPictureTest, ItemOneWithNothingPresentLoadsAPicture) {
    const std::string ramp = MakeRamp("RAMP.BMP", "BMP3");
    // The answer to the file dialog is queued first, since the dialog opens inside
    // RunBackgroundMenu.
    script::FileDialogAccept(ramp);
    g_choices = {1};
    RunBackgroundMenu();
    const TReliefHeader h = test::ReadHeaderBytes(Path("Hintergr.TMH"));
    EXPECT_EQ(+h.Columns, 64);
    EXPECT_EQ(+h.Rows, 16);
    const std::vector<int16_t> cells = test::ReadReliefCells(Path("Hintergr.TMH"));
    ASSERT_EQ(cells.size(), 64u * 16u);
    // Cells 0 and 63 are the two ends of the first stored row of 64. The ramp runs across the
    // columns, so it does not matter whether that row is the top or the bottom one.
    EXPECT_LT(cells[0], cells[63]) << "dark on the left, light on the right";
    EXPECT_EQ(+DisplayFlags, +kDisplayBackgroundPicture);
    EXPECT_EQ(+Section3Byte(10), +kDisplayBackgroundPicture);
    EXPECT_NE(StoredFolder().find("pictures"), std::string::npos) << StoredFolder();
    EXPECT_FALSE(test::PosixFileExists(Path("RELAR0.TMR"))) << "no working relief appears";
}

TEST_F(BackgroundPictureTest, EveryPictureTypeLoadsAndTheReliefFilesStayByteForByte) {
    WriteRelief(Path("pictures/BILD.HRL"), 5, 7, 10);
    // The packed file is made from BILD.HRL, so both must give the same 7 columns and 5 rows.
    WritePackedRelief(Path("pictures/BILD.HRL"), Path("pictures/PACK.HRP"));
    // ImageMagick writes PCX in three planes; the 8-bit grey picture of one plane is a fixture.
    std::filesystem::copy_file(test::FixturePath("previews/grey.pcx"), Path("pictures/GREY.PCX"));
    const struct {
        const char* name;
        const char* format;  // ImageMagick's, or nullptr for the files above
        uint16_t columns, rows;
        int sizeDialogs;
    } cases[] = {
        {"RAMP.BMP", "BMP3", 64, 16, 0}, {"GREY.PCX", nullptr, 40, 30, 0}, {"BILD.HRL", nullptr, 7, 5, 0},
        {"PACK.HRP", nullptr, 7, 5, 0},  {"RAMP.GIF", "GIF", 64, 16, 1}, {"RAMP.JPG", "JPG", 64, 16, 0},
        {"RAMP.jpeg", "JPG", 64, 16, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string picture = c.format ? MakeRamp(c.name, c.format) : Path(std::string("pictures/") + c.name);
        // Written anew for each case. The old background is 2 by 2, a size no picture in the table
        // has, so the size checks below show that it was replaced.
        WriteStartFiles();
        const std::vector<uint8_t> working = Bytes("RELAR0.TMR"), undo = Bytes("RELAR0.BAK");
        DisplayFlags = kDisplayRelief;
        g_sizeDialogs = 0;
        script::FileDialogAccept(picture);
        // Item 4 loads a picture even when one is present; item 1 would merely show the old one.
        g_choices = {4};
        RunBackgroundMenu();
        const TReliefHeader h = test::ReadHeaderBytes(Path("Hintergr.TMH"));
        EXPECT_EQ(+h.Columns, +c.columns);
        EXPECT_EQ(+h.Rows, +c.rows);
        EXPECT_EQ(+h.Format, +kReliefFormat16);
        EXPECT_EQ(Bytes("RELAR0.TMR"), working) << "the working relief is back unchanged";
        EXPECT_EQ(Bytes("RELAR0.BAK"), undo) << "its undo copy too";
        // The files set aside during the load must not leave an extra undo copy behind.
        EXPECT_FALSE(test::PosixFileExists(Path("RELAR1.BAK")));
        EXPECT_EQ(+DisplayFlags, +kDisplayBackgroundPicture);
        // Of these types the GIF alone opens the size dialog.
        EXPECT_EQ(g_sizeDialogs, c.sizeDialogs);
    }
}

// Upper and lower case are equal, and the whole extension has to match, so JPEGX gives 0. A dot in
// a folder name does not count: DIR.BMP\x has no extension. 0 means that the type cannot be
// loaded.
TEST_F(BackgroundPictureTest, ThePictureTypeComesFromTheExtension) {
    const struct {
        const char* name;
        uint8_t type;
    } cases[] = {{"a.BMP", 1},     {"a.bmp", 1},          {"a.PCX", 2},   {"a.HRL", 3},  {"a.HRP", 4},
                 {"a.GIF", 5},     {"a.JPG", 6},          {"a.JPEG", 6},  {"a.jpeg", 6}, {"a.TIF", 0},
                 {"a.TIFF", 0},    {"a.HRS", 0},          {"a", 0},       {"a.JPEGX", 0},
                 {"DIR.BMP\\x", 0}, {"C:\\Bilder\\Foto.Jpg", 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(+BackgroundPictureType(c.name), +c.type);
    }
}

// Called directly instead of through the menu to see the return value. The stored folder must stay
// as well, so choosing a file that is refused does not move the place where the next dialog
// starts.
TEST_F(BackgroundPictureTest, ATiffIsRefusedAndNothingChanges) {
    const std::string tiff = MakeRamp("RAMP.TIF", "TIFF");
    WriteStartFiles();
    const std::vector<uint8_t> working = Bytes("RELAR0.TMR"), background = Bytes("Hintergr.TMH");
    const std::string folder = StoredFolder();
    DisplayFlags = kDisplayRelief;
    const std::vector<uint8_t> section3 = Section(kScreenSection, 120);
    script::FileDialogAccept(tiff);
    script::PushBoxAnswer(platform::IDOK);  // file type not allowed
    EXPECT_FALSE(LoadBackgroundPicture());
    EXPECT_EQ(Bytes("RELAR0.TMR"), working);
    EXPECT_EQ(Bytes("Hintergr.TMH"), background);
    EXPECT_EQ(StoredFolder(), folder);
    EXPECT_EQ(+DisplayFlags, +kDisplayRelief);
    EXPECT_EQ(Section(kScreenSection, 120), section3);
}

TEST_F(BackgroundPictureTest, AFailedConversionKeepsTheOldPictureAndTheFlags) {
    // A 24-bit BMP is not read directly (warning 26); an HRL shorter than a header.
    const std::string bmp24 = Path("pictures/TRUE.BMP");
    const test::ToolRun run =
        test::RunTool({"convert", "-size", "8x8", "gradient:", "-type", "TrueColor", "BMP3:" + bmp24});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // Ten bytes cannot hold the 128-byte relief header. This case fails without a box, while the
    // 24-bit picture brings up one.
    test::WriteFileBytes(Path("pictures/LEER.HRL"), std::vector<uint8_t>(10, 0));
    const struct {
        const char* name;
        std::string picture;
        int boxes;
    } cases[] = {{"24-bit BMP", bmp24, 1}, {"empty HRL", Path("pictures/LEER.HRL"), 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases need an old background and a working relief in place, because the point is
        // that a conversion which fails midway leaves them as they were.
        WriteStartFiles();
        const std::vector<uint8_t> working = Bytes("RELAR0.TMR"), background = Bytes("Hintergr.TMH");
        DisplayFlags = kDisplayRelief;
        const std::vector<uint8_t> section3 = Section(kScreenSection, 120);
        script::FileDialogAccept(c.picture);
        // Queues one answer for each box the case raises, so none is left over for a later one.
        for (int i = 0; i < c.boxes; ++i) script::PushBoxAnswer(platform::IDOK);
        g_choices = {4};
        RunBackgroundMenu();
        EXPECT_EQ(Bytes("Hintergr.TMH"), background);
        EXPECT_EQ(Bytes("RELAR0.TMR"), working);
        EXPECT_FALSE(test::PosixFileExists(Path("RELAR1.BAK")));
        EXPECT_EQ(+DisplayFlags, +kDisplayRelief);
        EXPECT_EQ(Section(kScreenSection, 120), section3);
    }
}

// The float mode applies to the working relief. The background is 16-bit regardless, and the mode
// has to read 1 again after the load.
TEST_F(BackgroundPictureTest, AFloatReliefModeStillGivesASixteenBitBackground) {
    const std::string ramp = MakeRamp("RAMP.JPG", "JPG");
    FloatReliefMode = 1;
    script::FileDialogAccept(ramp);
    EXPECT_TRUE(LoadBackgroundPicture());
    EXPECT_EQ(+FloatReliefMode, 1);
    const TReliefHeader h = test::ReadHeaderBytes(Path("Hintergr.TMH"));
    EXPECT_EQ(+h.Format, +kReliefFormat16);
    EXPECT_EQ(+h.Columns, 64);
    // The fixture does not reset this global, so the test does. The checks above are all EXPECTs,
    // which do not leave the function, so this line is reached even when one fails.
    FloatReliefMode = 0;
}

// The sign of the stored value carries the palette and its size the strength: 7 with j gives -7.
// The second run starts from -7 and answers n, which shows that the sign is set anew and not
// carried over.
TEST_F(BackgroundPictureTest, TheShadeFormStoresTheStrengthWithTheSecondPaletteAsNegative) {
    script::TypeText("7");
    script::TypeChar('\r');
    script::TypeChar('j');  // the second palette
    script::TypeChar('\r');
    g_choices = {5};
    RunBackgroundMenu();
    EXPECT_EQ(BackgroundContrast, -7);
    EXPECT_EQ(StoredShade(), -7);

    script::TypeText("3");
    script::TypeChar('\r');
    script::TypeChar('n');
    script::TypeChar('\r');
    g_choices = {5};
    RunBackgroundMenu();
    EXPECT_EQ(BackgroundContrast, 3);
    EXPECT_EQ(StoredShade(), 3);
}

// The 9 is typed but not confirmed before Esc. Neither the global nor any byte of the section may
// take it.
TEST_F(BackgroundPictureTest, CancellingTheShadeFormStoresNothing) {
    BackgroundContrast = 4;
    const std::vector<uint8_t> section3 = Section(kScreenSection, 120);
    script::TypeText("9");
    script::TypeChar(27);
    g_choices = {5};
    RunBackgroundMenu();
    EXPECT_EQ(BackgroundContrast, 4);
    EXPECT_EQ(Section(kScreenSection, 120), section3);
}

TEST_F(BackgroundPictureTest, TheViewDrawsThePictureBehindTheLayersWithItsShade) {
    // 10 rows of 20 cells of 5 mm: raw 25 on the left half, 100 on the right (the lowest
    // raw value of the range is drawn in a colour of its own).
    std::vector<int16_t> cells(200);
    // The column is i % 20, so columns 0 to 9, X from 0 to 50, get 25 and the rest get 100. The 20
    // by 10 cells of 5 mm exactly cover the plate of 100 by 50 set below.
    for (size_t i = 0; i < cells.size(); ++i) cells[i] = (i % 20) < 10 ? 25 : 100;
    TReliefHeader h = test::Relief16Header(10, 20, 0, 100);
    h.CellSizeX = h.CellSizeY = 5.0f;
    test::WriteReliefFile(Path("Hintergr.TMH"), h, cells);
    TWorldRect plate;
    plate.X2 = 100;
    plate.Y2 = 50;
    PlateRect = plate;
    DisplayFlags = kDisplayBackgroundPicture;
    // Adds the three colour channels of the pixel under a world position, giving 0 to 765. A sum
    // does not depend on the order of the channels.
    auto brightness = [](float x, float y) {
        int16_t sx = 0, sy = 0;
        WorldToScreen(x, y, sx, sy);
        const uint32_t c = platform::GetPixel(DrawDC, sx, sy);
        return int((c >> 16) & 0xFF) + int((c >> 8) & 0xFF) + int(c & 0xFF);
    };
    // The shade must be set before the refresh, since the view is drawn with the value it finds.
    // The two samples, X 10 and X 80, lie well inside the halves, away from the step at 50.
    auto draw = [&](int16_t shade) {
        BackgroundContrast = shade;
        RefreshView(2);
        EXPECT_EQ(+ViewMode, 14) << "the picture behind the layers, shade " << shade;
        return std::pair<int, int>{brightness(10, 25), brightness(80, 25)};
    };
    const auto [left10, right10] = draw(10);
    EXPECT_LT(left10, right10) << "low cells dark";
    const auto [left3, right3] = draw(3);
    EXPECT_GT(left3, left10) << "a weaker shade draws lighter";
    // Equality is allowed here because the highest raw value may already be drawn as light as
    // possible at shade 10.
    EXPECT_GE(right3, right10);
    const auto [leftSecond, rightSecond] = draw(-10);
    EXPECT_GT(leftSecond, rightSecond) << "the second palette turns the ramp round";
}

}  // namespace
}  // namespace zevo
