/*
 * Runs SelectFile against a scripted file dialog and checks the path it returns, the boxes it
 * raises and how it handles notes, previews and the project and library buttons. The dialog tests
 * first queue what the user would do, then call SelectFile, and afterwards read the recorded
 * dialogs, boxes and pictures. The third argument is the file kind, and the fourth is 0 to open or
 * 1 to save. A cancelled or refused choice comes back as an empty string. Two table tests at the
 * start check the filter texts and extension lists without opening a dialog.
 */
#include "ui/FileDlg.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/CodePage.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "platform/FileDialog.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/PreviewFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "text/SignText.h"
#include "ui/KTextDlg.h"
#include "ui/LibraryBrowser.h"
#include "ui/Palettes.h"

namespace zevo {
namespace {

namespace script = platform::script;

class FileDlgTest : public test::ProgramFolderTest {
protected:
    // Gives the path as the program writes it, with backslashes, while Path gives the real place
    // on disk. WorkFolder has to end in a separator, since the name is simply appended.
    std::string Work(const std::string& name) const { return WorkFolder + name; }
    static std::string Message(int16_t number, int16_t length) { return GetMessageText(number, length); }
    void SetNote(const std::vector<std::string>& lines) {
        // Fills all four lines, so a shorter list blanks the rest and nothing is left from an
        // earlier note; entries after the fourth are ignored.
        for (int i = 0; i < 4; ++i) SignParams.FileNote[i] = i < static_cast<int>(lines.size()) ? lines[i] : "";
    }
    std::vector<std::string> Note() const {
        std::vector<std::string> lines;
        for (const auto& line : SignParams.FileNote) lines.push_back(line.str());
        return lines;
    }
};

// ---- Tables ------------------------------------------------------------------------------------

// The format descriptions of the filters in the chosen language; in German exactly as the
// filters were written.
TEST_F(FileDlgTest, FilterDescriptionsAreInTheChosenLanguage) {
    // Each row is a fragment that is searched for inside the whole filter, which is why kind 22
    // can have two rows and why several fragments stop before their last pattern.
    const struct {
        uint8_t kind;
        const char* german;   // Windows code page
        const char* english;
    } cases[] = {
        {23, "CNC - WinPC-NC ISO-Daten|*.cnc|MES - WinPC-NC Tasterdat|",
         "CNC - WinPC-NC ISO data|*.cnc|MES - WinPC-NC probe data|"},
        {24, "NC  - NCGraf ISO-St\xFCtzp.|*.nc |DXF - NCGraf DXF-St\xFCtzp.|",
         "NC  - NCGraf ISO-points|*.nc |DXF - NCGraf DXF-points|"},
        {25, "ASC - ASCII-St\xFCtzp.|*.asc|DXF - DXF-St\xFCtzpkt.|*.dxf|IBL - St\xFCtzpunkte|",
         "ASC - ASCII-points|*.asc|DXF - DXF-points|*.dxf|IBL - support points|"},
        {22, "STL - Stereolithographie|", "STL - Stereolithography|"},
        {22, "HRL - ZVSoft Relief unpackt|*.hrl|HRP - ZVSoft Relief packt|",
         "HRL - ZVSoft Relief unpacked|*.hrl|HRP - ZVSoft Relief packed|"},
        {27, "HRL - ZVSoft Relief unpackt|*.hrl|HRP - ZVSoft Relief packt|",
         "HRL - ZVSoft Relief unpacked|*.hrl|HRP - ZVSoft Relief packed|"},
    };
    // The whole filter of one kind: the first entry joins both patterns with a semicolon, then
    // each format follows on its own.
    EXPECT_EQ(FileKindFilter(23, ""),
              "CNC, MES|*.cnc;*.mes|CNC - WinPC-NC ISO-Daten|*.cnc|MES - WinPC-NC Tasterdat|*.mes|");
    for (const char* language : {"DE", "EN"}) {
        test::UseMessagesOf(language);
        for (const auto& c : cases) {
            const std::string filter = FileKindFilter(c.kind, "");
            const bool english = std::string(language) == "EN";
            EXPECT_NE(filter.find(english ? c.english : c.german), std::string::npos) << language << " " << filter;
        }
    }
    // The loop ends in English, so German is put back before anything else reads messages.
    test::UseMessagesOf("DE");
}

TEST_F(FileDlgTest, FiltersAndAcceptedExtensionsOfTheKinds) {
    // Kind 0 builds its filter from the extension argument: ".SLD" gives the label SLD and the
    // pattern *.SLD. Kind 10 does the same, but falls back to *.* when the argument is empty or
    // ".*".
    EXPECT_EQ(FileKindFilter(0, ".SLD"), "SLD|*.SLD|");
    EXPECT_EQ(FileKindFilter(10, ""), "*.*|*.*|");
    EXPECT_EQ(FileKindFilter(10, ".*"), "*.*|*.*|");
    EXPECT_EQ(FileKindFilter(10, ".DXF"), "DXF|*.DXF|");
    EXPECT_EQ(FileKindFilter(2, ""), "LG1|*.lg1|");
    EXPECT_EQ(FileKindFilter(29, ""), "*.*|*.*|");
    EXPECT_EQ(FileKindExtensions(kFileKindTrueType, ""), ".TTF.OTF");
    EXPECT_EQ(FileKindExtensions(21, ""), ".PCX.BMP.GIF.JPG");
    EXPECT_EQ(FileKindExtensions(10, ""), ".*  ");

    struct Case {
        const char* list;
        const char* extension;
        bool accepted;
    };
    // Case and padding blanks do not count, but the whole extension must match: ".JPE" is refused
    // although ".JPEG" begins with it. The list ".*" accepts everything, even a name without an
    // extension, while an empty list accepts nothing and other lists refuse an empty extension.
    const Case cases[] = {
        {".PCX.BMP.GIF.JPG", ".pcx", true}, {".PCX.BMP.GIF.JPG", ".tga", false},
        {".EPS.AI ", ".ai", true},          {".NC .DXF", ".NC", true},
        {".JPG.JPEG", ".JPE", false},       {".JPG.JPEG", ".jpeg", true},
        {".*  ", ".XYZ", true},             {".*  ", "", true},
        {".SLD", "", false},                {"", ".SLD", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsExtensionAccepted(c.list, c.extension), c.accepted) << c.list << c.extension;
}

// ---- Names ---------------------------------------------------------------------------------------

TEST_F(FileDlgTest, Kind21AcceptsAPcxAndRefusesATgaWithMessage1091) {
    test::WriteFileText(Path("a.pcx"), "x");
    test::WriteFileText(Path("a.tga"), "x");
    script::FileDialogAccept(Work("a.pcx"));
    // The base name comes back as picked, but the extension is put in capitals, so a.pcx returns
    // as a.PCX.
    EXPECT_EQ(SelectFile(WorkFolder, "", 21, 0), Work("a.PCX"));
    EXPECT_TRUE(script::BoxesShown().empty());

    script::FileDialogAccept(Work("a.tga"));
    // This answers the refusal message. No further dialog action is queued, because the refusal
    // ends the call with an empty name instead of reopening the dialog.
    script::PushBoxAnswer(platform::IDOK);
    EXPECT_EQ(SelectFile(WorkFolder, "", 21, 0), "");
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(script::BoxesShown()[0].text, DosTextToAnsi(Message(1091, 29)));
}

TEST_F(FileDlgTest, PlanSavedWithKind4ComesBackAsPlanSldInTheDialogsFolder) {
    script::FileDialogAccept("plan");
    EXPECT_EQ(SelectFile(WorkFolder, "", 4, 1), Work("plan.SLD"));
    // A trailing dot counts as no extension, so the result is plan.SLD and not plan..SLD.
    script::FileDialogAccept("plan.");
    EXPECT_EQ(SelectFile(WorkFolder, "", 4, 1), Work("plan.SLD"));
    // The record covers both calls above, one dialog each, which gives the two entries.
    const auto& shown = script::FileDialogsShown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(shown[0].save);
    EXPECT_EQ(shown[0].folder, WorkFolder);
    EXPECT_EQ(shown[0].title, DosTextToAnsi(Message(739, -12)));
    EXPECT_FALSE(shown[0].previewEnabled);  // no preview when saving
}

TEST_F(FileDlgTest, Kind0TakesTheExtensionArgumentAndKind10WithoutOneAcceptsEverything) {
    test::WriteFileText(Path("x.dxf"), "x");
    test::WriteFileText(Path("notes"), "x");
    // A bare name is taken relative to the folder of the dialog, so the result is a full path.
    script::FileDialogAccept("x.dxf");
    EXPECT_EQ(SelectFile(WorkFolder, ".DXF", 0, 0), Work("x.DXF"));
    EXPECT_EQ(script::FileDialogsShown().back().filter, "DXF|*.DXF|");

    script::FileDialogAccept("notes");
    // Without an extension argument kind 10 has none to add, so the name stays as it is.
    EXPECT_EQ(SelectFile(WorkFolder, "", 10, 0), Work("notes"));
    EXPECT_EQ(script::FileDialogsShown().back().filter, "*.*|*.*|");
}

TEST_F(FileDlgTest, ASaveWithANameOnEntryOffersThatName) {
    std::filesystem::create_directory(Path("elsewhere"));
    std::string name = Work("elsewhere\\Kunde.SLD");
    script::FileDialogAccept();  // the name as offered
    // The fifth argument is read and written. The folder of the name passed in wins over the
    // folder argument: the dialog opens in elsewhere\, not in PROJECT\.
    SelectFile(Work("PROJECT\\"), ".SLD", 0, 1, name);
    EXPECT_EQ(name, Work("elsewhere\\Kunde.SLD"));
    EXPECT_EQ(script::FileDialogsShown()[0].folder, Work("elsewhere\\"));
}

// A file picked in any case of its extension is the file on disk that is opened or
// overwritten: the overwrite question asks about it, and no second file appears.
TEST_F(FileDlgTest, APickedFileIsTheFileOnDiskWhateverTheCaseOfItsExtension) {
    // The name on disk differs from the picked one in the case of both its first letter and its
    // extension, so an exact comparison would miss it.
    test::WriteRecordFile(Path("Plan.sld"), test::SquareContour(0, 0, 10));
    script::FileDialogAccept("plan.SLD");
    const std::string opened = SelectFile(WorkFolder, "", 4, 0);
    EXPECT_EQ(opened, Work("plan.SLD"));
    // The returned path keeps the picked spelling; MapPath is what leads it to the file that
    // exists.
    EXPECT_EQ(platform::MapPath(opened), Path("Plan.sld"));

    // Each accept raises the overwrite question. After No the dialog waits for another choice, so
    // a second accept is queued, and the Yes that follows ends the call. That makes the two boxes
    // checked below.
    script::FileDialogAccept("plan");
    script::PushBoxAnswer(platform::IDNO);  // keep the dialog open
    script::FileDialogAccept("plan");
    script::PushBoxAnswer(platform::IDYES);
    const std::string saved = SelectFile(WorkFolder, "", 4, 1);
    EXPECT_EQ(saved, Work("plan.SLD"));
    ASSERT_EQ(script::BoxesShown().size(), 2u);
    EXPECT_NE(script::BoxesShown()[1].text.find("plan.sld"), std::string::npos);
    EXPECT_EQ(platform::MapPath(saved), Path("Plan.sld"));

    // A missing file is refused by the open dialog, which stays open.
    script::FileDialogAccept("none.lg1");
    script::PushBoxAnswer(platform::IDOK);
    script::FileDialogCancel();
    EXPECT_EQ(SelectFile(WorkFolder, "", 4, 0), "");
}

// ---- Notes ---------------------------------------------------------------------------------------

TEST_F(FileDlgTest, ASaveOfAProjectEditsTheNoteOfTheSignHead) {
    SetNote({"Kunde Meier", "Tor 3", "", ""});
    const std::string sixty(60, 'x');
    // Five lines go in, the third with 60 characters. The note keeps four lines of at most 50, so
    // the third is cut to 50 and "fuenf" is dropped. No box answer is queued, as this way of
    // editing cuts without asking.
    script::FileDialogTypeNote("eins\r\nzwei\r\n" + sixty + "\r\nvier\r\nfuenf");
    script::FileDialogAccept("neu");
    EXPECT_EQ(SelectFile(WorkFolder, ".SLD", 0, 1), Work("neu.SLD"));
    EXPECT_TRUE(script::FileDialogsShown()[0].editEnabled);
    EXPECT_EQ(Note(), (std::vector<std::string>{"eins", "zwei", std::string(50, 'x'), "vier"}));

    // Cancel leaves the note as it was.
    script::FileDialogTypeNote("anders");
    script::FileDialogCancel();
    EXPECT_EQ(SelectFile(WorkFolder, ".SLD", 0, 1), "");
    EXPECT_EQ(Note()[0], "eins");
}

TEST_F(FileDlgTest, TheEditButtonShowsTheNoteAndKeepsFourLinesOfFiftyAfterYes) {
    SetNote({"alt", "", "", ""});
    const std::string sixty(60, 'y');
    script::FileDialogPress(script::FileDialogButton::Edit);
    // Six lines, the third with 60 characters, go beyond the limits of the note, so unlike typing
    // in the dialog itself this form leads to a question before anything is cut.
    script::NoteFormAnswer("1\r\n2\r\n" + sixty + "\r\n4\r\n5\r\n6", true);
    script::PushBoxAnswer(platform::IDYES);  // remove the surplus
    script::FileDialogAccept("mit");
    EXPECT_EQ(SelectFile(WorkFolder, "", 11, 1), Work("mit.WZB"));
    ASSERT_EQ(script::FormsShown().size(), 1u);
    // The form starts with all four lines of the note joined by line breaks, so the three empty
    // ones show as three breaks after "alt".
    EXPECT_EQ(script::FormsShown()[0].text, "alt\r\n\r\n\r\n");
    EXPECT_EQ(Note(), (std::vector<std::string>{"1", "2", std::string(50, 'y'), "4"}));
}

TEST_F(FileDlgTest, AnOpenDialogShowsTheNoteOfTheHighlightedFile) {
    test::OpenTestWindow(800, 600);
    TFileNote note;
    StoreFileNoteText("Fr\xE4ser 3 mm\r\nAlu", note);
    std::vector<uint8_t> wzb(sizeof note + 100, 0);
    // The note is placed at the very start of the file, where the dialog looks for it in this
    // kind; the zero bytes after it stand for the remaining contents.
    std::memcpy(wzb.data(), &note, sizeof note);
    test::WriteFileBytes(Path("tools.wzb"), wzb);
    // One more than the 50 characters a note line can hold. This single byte makes the otherwise
    // equal file one whose note is not shown.
    wzb[0] = 51;
    test::WriteFileBytes(Path("bad.wzb"), wzb);

    script::FileDialogHighlight("tools.wzb");
    script::FileDialogCancel();
    SelectFile(WorkFolder, "", 11, 0);
    EXPECT_EQ(script::FileDialogsShown().back().memo, "Fr\xE4ser 3 mm\r\nAlu\r\n\r\n");

    // The good file is highlighted first, so that the empty memo below proves the old note was
    // removed and not just that none was ever shown.
    script::FileDialogHighlight("tools.wzb");
    script::FileDialogHighlight("bad.wzb");
    script::FileDialogCancel();
    SelectFile(WorkFolder, "", 11, 0);
    EXPECT_EQ(script::FileDialogsShown().back().memo, "");
}

// ---- Preview, project and library buttons ----------------------------------------------------------

TEST_F(FileDlgTest, TheHighlightedFileIsPreviewedWhileTheBoxIsTicked) {
    test::OpenTestWindow(800, 600);
    InitScreenPalette();
    test::WriteRecordFile(Path("a.lg1"), test::SquareContour(0, 0, 100));
    script::FileDialogHighlight("a.lg1");
    // The order matters for the count below: the highlight paints once with the box ticked, and
    // the untick then paints again.
    script::FileDialogTickPreview(false);
    script::FileDialogCancel();
    SelectFile(WorkFolder, "", 4, 0);
    // Painted at the start (nothing highlighted), on the highlight and on the untick.
    EXPECT_EQ(script::PreviewPaints(), 3);
    const script::Picture& last = script::LastPreviewPicture();
    EXPECT_EQ(last.width, platform::kPreviewPanelWidth);
    int dark = 0;
    // Adds 1 for each pixel that is exactly 0, which is black.
    for (uint32_t p : last.pixels) dark += p == 0;
    EXPECT_EQ(dark, 0);  // unticked: white only

    // The box is not ticked again here, yet the contour is drawn: the untick above lasted for that
    // one call of SelectFile only.
    script::FileDialogHighlight("a.lg1");
    script::FileDialogCancel();
    SelectFile(WorkFolder, "", 4, 0);
    dark = 0;
    for (uint32_t p : script::LastPreviewPicture().pixels) dark += p == 0;
    // A loose lower bound, enough to tell a drawn outline from a white panel without tying the
    // test to the exact scale.
    EXPECT_GT(dark, 100);
}

TEST_F(FileDlgTest, TheProjectButtonReopensInTheProjectFolderWithFilterAndPreviewKept) {
    std::filesystem::create_directory(Path("PROJECT"));
    // Both settings are changed before the button is pressed, so the second dialog can only have
    // them if SelectFile carries them over.
    script::FileDialogChooseFilter(3);
    script::FileDialogTickPreview(false);
    script::FileDialogPress(script::FileDialogButton::Project);
    // The project button does not end the call; this cancel closes the dialog that is reopened.
    script::FileDialogCancel();
    EXPECT_EQ(SelectFile(WorkFolder, "", 4, 0), "");
    const auto& shown = script::FileDialogsShown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(shown[0].projectEnabled);
    EXPECT_EQ(shown[1].folder, Work("PROJECT\\"));
    EXPECT_EQ(shown[1].filterIndex, 3);
    EXPECT_FALSE(shown[1].previewChecked);
}

TEST_F(FileDlgTest, TheLibraryButtonBrowsesTheHighlightedFolderAndACancelBringsTheDialogBack) {
    test::OpenTestWindow(1024, 768);
    ScreenWidth = 1024;
    ScreenHeight = 768;
    std::filesystem::create_directory(Path("lib"));
    test::WriteRecordFile(Path("lib/a.LG1"), test::SquareContour(0, 0, 10));
    // The browser runs inside SelectFile, so the click has to be queued beforehand and handed over
    // once the browser waits for input.
    script::SetDeliverOnWait(true);
    script::FileDialogHighlight("lib");
    script::FileDialogPress(script::FileDialogButton::Library);
    // The browser's cancel button.
    const int cancelX = kBrowserWidth - 124 + 46, cancelY = HeaderHeight + 1 + 464 + 14;
    script::Click(script::Button::Left, cancelX, cancelY);
    // Needed for the dialog that comes back after the browser is cancelled.
    script::FileDialogCancel();
    EXPECT_EQ(SelectFile(WorkFolder, "", 4, 0), "");
    const auto& shown = script::FileDialogsShown();
    ASSERT_EQ(shown.size(), 2u);
    // The dialog returns in the folder that was browsed, not in the one it was first opened with.
    EXPECT_EQ(shown[1].folder, Work("lib\\"));
    EXPECT_EQ(LibraryBrowser.Done, 3);
}

TEST_F(FileDlgTest, TheLibraryGivesTheChosenFile) {
    test::OpenTestWindow(1024, 768);
    ScreenWidth = 1024;
    ScreenHeight = 768;
    std::filesystem::create_directory(Path("lib"));
    // The only file in the folder, so it is the one shown on the first tile.
    test::WriteRecordFile(Path("lib/b.LG1"), test::SquareContour(0, 0, 10));
    script::SetDeliverOnWait(true);
    script::FileDialogHighlight("lib");
    script::FileDialogPress(script::FileDialogButton::Library);
    // The tile's place is taken from the browser's own layout function, with the same top edge,
    // HeaderHeight + 1, that the button positions start from. The click goes 20 pixels in from its
    // corner.
    const TScreenRect tile = LibraryTileRect(1, 1, static_cast<int16_t>(HeaderHeight + 1));
    script::Click(script::Button::Left, tile.X1 + 20, tile.Y1 + 20);
    // The first click only selects the tile; this one confirms it, on the same row as the cancel
    // button and 100 pixels to its left.
    script::Click(script::Button::Left, kBrowserWidth - 224 + 46, HeaderHeight + 1 + 464 + 14);  // OK
    EXPECT_EQ(SelectFile(WorkFolder, "", 4, 0), Work("lib\\b.LG1"));
    // A file chosen in the library is the result of the call, so the dialog does not come back as
    // it does after a cancel.
    EXPECT_EQ(script::FileDialogsShown().size(), 1u);
}

}  // namespace
}  // namespace zevo
