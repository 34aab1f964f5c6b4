#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/CodePage.h"
#include "core/FolderSections.h"
#include "core/ImageSections.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/SystemServices.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "image/CentreLineTracer.h"
#include "image/ImageWorkspace.h"
#include "image/ScanLoaders.h"
#include "image/ScanRaster.h"
#include "image/TraceDialog.h"
#include "platform/Clipboard.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "support/DialogTestScript.h"
#include "support/LaidOutTexts.h"
#include "support/TestSupport.h"
#include "support/TraceFixtures.h"
#include "text/WorkspaceMenus.h"
#include "ui/ChoiceMenus.h"
#include "ui/DialogLayout.h"

namespace zevo {
namespace {

namespace script = platform::script;

int64_t PlentyOfDisk(int16_t) { return int64_t{1} << 40; }

// A small black picture on the clipboard, which the scanner menu then offers to paste.
bool PutAPictureOnTheClipboard() {
    platform::ClipboardImage image;
    image.width = 8;
    image.height = 2;
    image.bitsPerPixel = 8;
    image.bits.assign(16, 0);
    return platform::SetClipboardImage(image);
}

class ImageWorkspaceTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::StartDialogTest();
        MaxLayer = 15;
        CurrentLayer = 3;
        for (int n = 0; n <= MaxLayer; ++n) CreateEmptyFile(LayerFileName(n));
        platform::ClearClipboard();
        TraceDiskFreeTestSeam = PlentyOfDisk;
    }
    void TearDown() override {
        TraceDiskFreeTestSeam = nullptr;
        WaitForCommandHook = nullptr;
        platform::ClearClipboard();
        ResetParamStore();
        ProgramFolderTest::TearDown();
    }

    // A 64 x 32 raster with a filled rectangle, stored as the workspace keeps it.
    void WriteRaster() {
        test::Bitmap picture(64, 32);
        for (int r = 8; r < 24; ++r)
            for (int c = 8; c < 40; ++c) picture.Set(c, r);
        ScanWidth = picture.width;
        ScanHeight = picture.height;
        test::WriteFileBytes(Path("Scan0.TMP"), test::ScanBytes(picture));
        TScanDescriptor d{};
        ReadParamSection(kScanDescriptorSection, &d, sizeof d);
        d.Width = ScanWidth;
        d.Height = ScanHeight;
        WriteParamSection(kScanDescriptorSection, &d, sizeof d);
        LoadScanDescriptor();
    }

    // An executable shell script in the program folder.
    std::string WriteScript(const std::string& name, const std::string& body) {
        const std::string path = Path(name);
        std::ofstream(path) << "#!/bin/sh\n" << body;
        ::chmod(path.c_str(), 0755);
        return path;
    }
};

TEST_F(ImageWorkspaceTest, TheScannerMenuOffersWhatIsThere) {
    using Item = ScannerMenuItem;
    EXPECT_EQ(ScannerMenuItems(), (std::vector<Item>{Item::Choose}));

    const std::string scanner = WriteScript("scanner", "exit 0\n");
    SetScannerProgramPath(scanner);
    ASSERT_TRUE(PutAPictureOnTheClipboard());
    EXPECT_EQ(ScannerMenuItems(), (std::vector<Item>{Item::Paste, Item::Scan, Item::Choose}));

    // A program whose file has gone is forgotten before the menu is built.
    std::remove(scanner.c_str());
    EXPECT_EQ(ScannerMenuItems(), (std::vector<Item>{Item::Paste, Item::Choose}));
    EXPECT_EQ(ScannerProgramPath(), "");
}

// The scanner menu shows its side lines and its paste item whole in either language.
TEST_F(ImageWorkspaceTest, TheScannerMenuShowsItsTextsWhole) {
    struct Case {
        const char* language;
        std::string line1, line2, paste;  // DOS code page
    };
    const Case cases[] = {
        {"DE", "Bild vom Scanner oder", "aus der Zwischenablage", "Zwischenablage"},
        {"EN", "A picture from the scanner", "or from the clipboard", "Clipboard"},
    };
    ASSERT_TRUE(PutAPictureOnTheClipboard());
    static std::vector<std::string> shown;
    ChoicesOfferedTestSeam = [](const TChoicesOffered& offered) {
        if (offered.Menu == nullptr || offered.Items.empty()) return;
        shown = {(*offered.Menu->InfoLines)[0].str(), (*offered.Menu->InfoLines)[1].str(),
                 offered.Menu->Items[0].str()};
    };
    for (const Case& c : cases) {
        test::UseMessagesOf(c.language);
        shown.clear();
        test::QueueStages({test::Type(27)});
        RunScannerImport();
        test::FinishStages();
        EXPECT_EQ(shown, (std::vector<std::string>{c.line1, c.line2, c.paste})) << c.language;
    }
    ChoicesOfferedTestSeam = nullptr;
    test::UseMessagesOf("DE");
}

// The stand-in scanner leaves two result files; stale ones were gone before it started.
TEST_F(ImageWorkspaceTest, TheScannerProgramsPcxIsLoadedBeforeItsTif) {
    test::Bitmap picture(48, 20);
    for (int r = 4; r < 16; ++r)
        for (int c = 4; c < 30; ++c) picture.Set(c, r);
    test::WriteFileBytes(Path("Scan0.TMP"), test::ScanBytes(picture));
    WritePcxFromScan(Path("logo.pcx"), 48, 20);
    std::remove(Path("Scan0.TMP").c_str());
    test::WriteFileBytes(Path("hscan.bmp"), std::vector<uint8_t>(64, 7));  // stale

    const std::string scanner = WriteScript(
        "scanner", "if [ -e hscan.bmp ]; then exit 3; fi\ncp logo.pcx HSCAN.PCX\necho junk > hscan.tif\n");
    ASSERT_TRUE(RunScannerProgram(scanner));
    EXPECT_EQ(ScanWidth, 48);
    EXPECT_EQ(ScanHeight, 20);
    EXPECT_FALSE(test::PosixFileExists(Path("hscan.bmp")));
    const std::vector<uint8_t> raster = test::ReadFileBytes(Path("Scan0.TMP"));
    ASSERT_GE(raster.size(), 20u * 6);
    EXPECT_EQ(raster[10 * 6 + 1], 0xFF) << "the rectangle's row was loaded";
    std::string name;
    ASSERT_TRUE(FindScannerResultFile(name));
    EXPECT_EQ(name, "HSCAN.PCX");
}

TEST_F(ImageWorkspaceTest, AScannerPathThatIsNoExecutableIsRefused) {
    test::WriteFileBytes(Path("notes.txt"), std::vector<uint8_t>(10, 'a'));
    script::PushBoxAnswer(1);
    EXPECT_FALSE(RunScannerProgram(Path("notes.txt")));
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_NE(script::BoxesShown()[0].text.find("Programm"), std::string::npos);
}

// Darker than half brightness is ink, whatever the depth of the clipboard picture.
TEST_F(ImageWorkspaceTest, APastedPictureHasInkWhereItIsDarkerThanHalf) {
    platform::ClipboardImage image;
    image.width = 4;
    image.height = 1;
    image.bitsPerPixel = 24;
    // Blue-black, mid grey just below half, light grey, white (B, G, R).
    image.bits = {60, 0, 0, 126, 126, 126, 130, 130, 130, 255, 255, 255};
    ASSERT_TRUE(platform::SetClipboardImage(image));
    ASSERT_TRUE(PasteClipboardIntoScan());
    EXPECT_EQ(ScanWidth, 8);
    EXPECT_EQ(ScanHeight, 1);
    EXPECT_EQ(test::ReadFileBytes(Path("Scan0.TMP")), (std::vector<uint8_t>{0xC0, 0x00}));
}

TEST_F(ImageWorkspaceTest, TheLoopRunsUntilACodeOf9998OrMoreAndLeavesItForTheCaller) {
    static std::vector<uint16_t> codes;
    codes = {8204, 1105, 8216, 9999};
    WaitForCommandHook = [] {
        CommandCode = codes.front();
        codes.erase(codes.begin());
    };
    WriteRaster();
    CalcErrorCode = 0;
    RunImageWorkspace(17);
    EXPECT_TRUE(codes.empty());
    EXPECT_EQ(CommandCode, 9999);
    EXPECT_EQ(WorkspaceMode, 0);
}

// The settings panel gives its choice fields the room of their longest item: each trace
// kind shows whole in either language.
TEST_F(ImageWorkspaceTest, TheTraceKindFitsItsField) {
    struct Case {
        const char* language;
        uint8_t kind;
        std::string shown;  // DOS code page
    };
    const Case cases[] = {
        {"DE", 2, "Strichzeichnung mittel"}, {"EN", 2, "Line drawing, medium"}, {"DE", 0, "Konturen unver\x84ndert"},
    };
    test::LaidOutTexts texts;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.shown);
        test::UseMessagesOf(c.language);
        TScanDescriptor d{};
        ReadParamSection(kScanDescriptorSection, &d, sizeof d);
        d.TracingKind = c.kind;
        WriteParamSection(kScanDescriptorSection, &d, sizeof d);
        texts.Clear();
        test::QueueStages({test::Type(27)});
        EXPECT_FALSE(EditScanSettings());
        test::FinishStages();
        const TDialogText* kind = texts.Find(c.shown);
        ASSERT_NE(kind, nullptr);
        EXPECT_FALSE(IsClipped(*kind));
    }
    test::UseMessagesOf("DE");
}

TEST(TraceSettingsTest, TolerancesFollowResolutionAndKind) {
    const float p1200 = 25.4f / 1200;
    EXPECT_FLOAT_EQ(SmoothArcTolerance(p1200), p1200 / 4);
    EXPECT_FLOAT_EQ(SmoothArcTolerance(0.08465576171875f), 0.01f);
    const float s = 25.4f / 300;
    for (uint8_t kind = 0; kind <= 4; ++kind)
        EXPECT_FLOAT_EQ(TraceTravelTolerance(300, kind), kind == 4 ? s / 4 : s / 12) << int{kind};
    float v = 0;
    ASSERT_TRUE(SmoothLevelValue3(6, v));
    EXPECT_EQ(v, 50);
    ASSERT_TRUE(SmoothLevelValue1(1, v));
    EXPECT_EQ(v, 10.0f);
    ASSERT_TRUE(SmoothLevelValue2(10, v));
    EXPECT_EQ(v, 0.2f);
    v = -1;
    EXPECT_FALSE(SmoothLevelValue2(11, v));
    EXPECT_EQ(v, -1) << "a level outside 1 ... 10 leaves the value unset";
}

// Centre lines follow strokes one pixel wide; a wide stroke comes out as its outline, and the
// trace says so and names the thinning before it runs. A thin stroke traces without a word.
TEST_F(ImageWorkspaceTest, CentreLinesOfWideStrokesTellTheUserToThinFirst) {
    struct Case {
        int width;
        bool told;
    } cases[] = {{1, false}, {2, true}, {4, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        test::Bitmap picture(64, 32);
        for (int r = 14; r < 14 + c.width; ++r)
            for (int col = 8; col < 48; ++col) picture.Set(col, r);
        ScanWidth = picture.width;
        ScanHeight = picture.height;
        test::WriteFileBytes(Path("Scan0.TMP"), test::ScanBytes(picture));
        TScanDescriptor d{};
        ReadParamSection(kScanDescriptorSection, &d, sizeof d);
        d.Width = ScanWidth;
        d.Height = ScanHeight;
        WriteParamSection(kScanDescriptorSection, &d, sizeof d);
        LoadScanDescriptor();
        const size_t shown = script::BoxesShown().size();
        if (c.told) script::PushBoxAnswer(1);
        TraceRasterImage(kTraceModeCentreLines);
        ASSERT_EQ(script::BoxesShown().size(), shown + (c.told ? 1 : 0));
        if (c.told) {
            const std::string text = script::BoxesShown().back().text;
            std::string thin = GetMessageText(5801, -39);
            for (char& ch : thin) ch = static_cast<char>(DosToWindowsChar(static_cast<uint8_t>(ch)));
            EXPECT_NE(text.find(thin), std::string::npos) << text;
        }
    }
}

// F1 answers the layer question with "empty the layer" and confirms the settings panel:
// with records in the layer the question takes it, without them the panel does. (A move
// between the keys lets the next dialog start waiting before Escape comes.)
TEST_F(ImageWorkspaceTest, TheLayerQuestionComesOnlyWhenTheLayerHoldsRecords) {
    WriteRaster();
    const std::vector<TVectorRecord> records{{11, 1, 1, 0}, {10, 5, 1, 0}, {10, 5, 5, 0}};
    std::ofstream(Path("Layer3.TMP"), std::ios::binary)
        .write(reinterpret_cast<const char*>(records.data()), static_cast<std::streamsize>(records.size() * 13));
    LayerRecordCount[3] = 3;
    CommandCode = 8002;
    test::QueueStages({test::Key(platform::VK_F1), test::MoveTo(600, 600), test::Type(27)});
    RunTraceDialog(kTraceModeOutlines);
    test::FinishStages();
    EXPECT_EQ(test::ReadFileBytes(Path("Layer3.TMP")).size(), 0u) << "the question emptied the layer";
    EXPECT_EQ(CommandCode, 8002) << "the panel was cancelled";

    // The layer is empty now: F1 confirms the panel, Escape cancels the smoothing form,
    // and the command still ends the workspace.
    test::QueueStages({test::Key(platform::VK_F1), test::MoveTo(600, 600), test::Type(27)});
    RunTraceDialog(kTraceModeOutlines);
    test::FinishStages();
    EXPECT_EQ(CommandCode, 9998);
    EXPECT_EQ(test::StagesLeft(), 0u);
}

}  // namespace
}  // namespace zevo
