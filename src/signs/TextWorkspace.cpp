/*
 * Runs the commands of the text workspace: RunTextCommand looks CommandCode up in a table and
 * calls the routine of the matching row between a fixed setup and restore of workspace mode and
 * menus. Two of these routines are choice menus, one for the sign texts and their files, one for
 * sign sets. The sign-set menu loops over its steps and keeps a flag byte that decides which later
 * steps are open. Text files pass through the text list work file, after which the sign parameters
 * are loaded again and the view is redrawn.
 */
#include "signs/TextWorkspace.h"

#include <cstdio>

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/FolderSections.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/TextSections.h"
#include "core/UndoStore.h"
#include "core/VectorFileServices.h"
#include "core/WorkFiles.h"
#include "signs/AutomaticSignDialog.h"
#include "signs/DistanceScales.h"
#include "signs/ScaleWorkspace.h"
#include "signs/SignColumnsDialog.h"
#include "signs/SignLayoutFiles.h"
#include "signs/SerialSignPanel.h"
#include "signs/SignSetLayouts.h"
#include "signs/SignSetSheet.h"
#include "signs/SignSetStore.h"
#include "signs/SignSetTexts.h"
#include "signs/TextLineEditor.h"
#include "text/SignText.h"
#include "text/TextListFile.h"
#include "text/TextTable.h"
#include "text/WorkspaceMenus.h"
#include "ui/ChoiceMenus.h"
#include "ui/ErrorReporter.h"
#include "ui/FileDlg.h"
#include "ui/GraphicToolbar.h"
#include "ui/HelpViewer.h"
#include "ui/RedrawModes.h"
#include "ui/StatusLine.h"

namespace zevo {

namespace {

// Messages.
constexpr int16_t kMsgTextMenuTitle = 2632;
constexpr int16_t kMsgTextMenuItems[8] = {3309, 3310, 3311, 3312, 1204, 3994, 3995, 4011};
constexpr int16_t kMsgSignSetTitle = 3871;
constexpr int16_t kMsgSignSetHints[3] = {3868, 3869, 3870};
// Parallel to the pictures and states in RunSignSetMenu: index i is menu choice i + 1 in its
// switch, so a new or moved item has to change in all of these places.
constexpr int16_t kMsgSignSetItems[11] = {3875, 3810, 3838, 3854, 2830, 1204, 3872, 3873, 3874, 1456, 1154};

constexpr uint16_t kSignWorkspace = 5;
constexpr uint8_t kViewMode = 2;
// Lines count from 0, so the last one is one below the maximum; it is passed as the end of the
// range when the list file is read.
constexpr int32_t kLastListLine = kMaxTextLines - 1;

// Flags of the sign-set menu.
constexpr uint8_t kRowsLaidOut = 1;
constexpr uint8_t kColumnsLaidOut = 2;
constexpr uint8_t kMatrixLaidOut = 4;
// Kept apart from the three layout bits: it is tested after the layout file menu and cleared
// before the matrix step runs.
constexpr uint8_t kMatrixFileRead = 0x80;

void RedrawWithScratchActive() { RedrawView(WorkFilePath(kScratchFile), kViewMode); }

// The next row of the text table: the last row taken + 1, with -1 taken as the last row
// when the table has no rows.
int32_t NextTableRow() {
    // With rows present and LastRow 4 the result is 5; with RowCount 0 it is 0, whatever LastRow
    // holds.
    const TTextTableState state = ReadTextTableState();
    return (state.RowCount <= 0 ? -1 : state.LastRow) + 1;
}

void RunScaleWorkspaceCommand() {
    // The block is read before the ruler block is selected, or there would be nothing to return
    // to. Under RunTextCommand it holds only briefly, as that selects kTextMenuBlock at the end.
    const int16_t block = CurrentMenuBlockHook();
    SetMenuBarFlagsHook(0);
    GraphicArea.Visible = 1;
    SelectMenuBlockHook(kScaleRulerMenuBlock);
    RunScaleWorkspace(1);
    SetMenuBarFlagsHook(7);
    SetSideMenuFlagHook(1);
    SelectMenuBlockHook(block);
}

// The sign frame form; the plate it leaves becomes the plate of the sign sets.
void RunPlateLimitsForm() {
    RunSignPlateLimitsDialog();
    // The store is created by RunSignSetMenu; without one the form's result stays in PlateRect
    // alone.
    if (SignSetStore != nullptr) SignSetStore->SignPlate = PlateRect;
}

// The text-line editor, the side-menu block shown before it shown again after it.
void EditTextLinesAndComeBack() {
    const int16_t block = CurrentMenuBlockHook();
    EditTextLines();
    SelectMenuBlockHook(block);
}

// The text workspace's entry. One row a line: {code, last code, routine, "routine", flags}
// (tools/check_menu_codes.py reads the rows in this layout). A code in no row does nothing.
constexpr CommandRow kTextWorkspaceCommands[] = {
    {1319, 1319, RunSignSetMenu, "RunSignSetMenu", kRowPlain},
    {1381, 1381, RunSerialSignPanel, "RunSerialSignPanel", kRowPlain},
    {1382, 1382, RunSignTextMenu, "RunSignTextMenu", kRowPlain},
    {1384, 1384, RunDistanceScaleTexts, "RunDistanceScaleTexts", kRowPlain},
    {9912, 9912, RunScaleWorkspaceCommand, "RunScaleWorkspaceCommand", kRowPlain},
    {9920, 9920, EditTextLinesAndComeBack, "EditTextLinesAndComeBack", kRowPlain},
};

// Used by choice 4 and after reading a layout file. When the panel returns false, the flags and
// texts stay as they were, so a matrix bit that was already set remains set.
void RunSignMatrixStep(uint8_t& flags) {
    if (!RunSignSetSheetPanel()) return;
    ShowSignTextBoxes();
    EditSignSetTexts();
    flags |= kMatrixLaidOut;
}

}  // namespace

// Both menus are run through these seams, so a test can set menu.Choice without a user; by default
// they call RunChoiceMenu.
TestSeam<void(TChoiceMenu& menu)> RunTextMenuTestSeam{RunChoiceMenu};
TestSeam<void(TChoiceMenu& menu)> RunSignSetMenuTestSeam{RunChoiceMenu};

// The result is kept in known while the side menu, menu bar and text menu block are put back, so
// an unknown code goes through the same restore as a known one. WorkspaceMode ends at 0, not at
// its earlier value.
bool RunTextCommand() {
    SetSideMenuFlagHook(0);
    WorkspaceMode = kSignWorkspace;
    ClearHeaderArea();
    PutActiveObjectsBack();
    const bool known = RunTracedCommand(kTextWorkspaceCommands, TCommandLoop::TextWorkspace, CommandCode) != nullptr;
    SetSideMenuFlagHook(1);
    SetMenuBarFlagsHook(7);
    SelectMenuBlockHook(kTextMenuBlock);
    WorkspaceMode = 0;
    ClearHeaderArea();
    ReportCalcError();
    return known;
}

// The table has static storage, so the returned span stays valid for the whole run.
std::span<const CommandRow> TextWorkspaceCommandTable() { return kTextWorkspaceCommands; }

// Unlike RunTextCommand this puts the caller's WorkspaceMode back, because the sign-set menu goes
// on running after the editor closes.
void EditSignTextInWorkspace() {
    const uint16_t mode = WorkspaceMode;
    WorkspaceMode = kSignWorkspace;
    EditTextLines();
    WorkspaceMode = mode;
}

void RunSignTextMenu() {
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = ScreenWidth;
    menu.Y = static_cast<int16_t>(CursorY - 32);
    menu.Title = GetMessageText(kMsgTextMenuTitle, -20);
    static constexpr const char* kPictures[8] = {"TextClrAlle", "TextClrAlle", "OEFFNEN",    "IMPORT",
                                                 "TEXEDIT",     "_TextExcel",  "_TextExcel", "_TextExcel"};
    // Read once before the loop, so both captions show the same number.
    const int32_t next = NextTableRow();
    for (int i = 0; i < 8; ++i) {
        std::string caption = GetMessageText(kMsgTextMenuItems[i], -30);
        // Indexes 6 and 7 are choices 7 and 8, the ones that take table rows; with LastRow 4 their
        // captions end in "#:5".
        if (i == 6 || i == 7) caption += "#:" + std::to_string(next);
        menu.Items[i] = caption;
        menu.ItemPictures[i] = kPictures[i];
        if (i >= 5) menu.ItemStates[i] = 0x31;
    }
    RunTextMenuTestSeam(menu);
    switch (menu.Choice) {
        case 1: ConfirmResetSignTextHook(); break;
        case 2: ConfirmBlankTextLinesHook(); break;
        case 3: OpenTextFileAsSignText(); break;
        case 4: AppendTextFileToSignText(); break;
        case 5: EditSignTextList(); break;
        case 6: ImportTextTable(); break;
        case 7: TakeNextTableRow(); break;
        case 8: TakeTableRowsByNumber(); break;
        default: break;
    }
}

void RunSignSetMenu() {
    // Each opening of the menu begins with a new store and no flags, so the plate and layout steps
    // have to be gone through again before the later choices open.
    NewSignSetStore();
    uint8_t flags = 0;
    GraphicToolbarMode = 2;
    RefreshView(kViewMode);
    // The menu keeps only a pointer to these lines, so they are declared outside the loop and
    // outlive every menu built in it.
    TChoiceMenuInfoLines hints;
    for (int i = 0; i < 3; ++i) hints[i] = GetMessageText(kMsgSignSetHints[i], 39);
    // The menu is rebuilt on each pass, so its item states follow the flags the last step left.
    for (;;) {
        TChoiceMenu menu;
        InitChoiceMenu(menu);
        menu.X = ScreenWidth;
        menu.Y = static_cast<int16_t>(CursorY - 48);
        menu.Title = GetMessageText(kMsgSignSetTitle, -20);
        menu.InfoLines = &hints;
        static constexpr const char* kPictures[11] = {"GRENZEN", "_AUTOSCHILDAUSW", "_SCHILDKOLONNEN", "_SCHILDMATRIX",
                                                      "TEXT",    "TEXEDIT",         "TextBerZS",        "TextBerMx",
                                                      "OEFFNEN", "Parameter",       "HilfeText"};
        const bool rowsOrColumns = (flags & (kRowsLaidOut | kColumnsLaidOut)) != 0;
        // 0x83 stands exactly where the matching case below would break off at once, so the two
        // sets of conditions must change together. Example: flags 1 opens choices 4 to 7 and
        // leaves 8 shut; after the matrix step flags are 5, which shuts 7, since it needs exactly
        // 1 or 2, and opens 8.
        const uint8_t states[11] = {0x81,
                                    0x81,
                                    0x81,
                                    static_cast<uint8_t>(rowsOrColumns ? 0x81 : 0x83),
                                    static_cast<uint8_t>(flags > 0 ? 0x81 : 0x83),
                                    static_cast<uint8_t>(flags > 0 ? 0x81 : 0x83),
                                    static_cast<uint8_t>(flags == 1 || flags == 2 ? 0x81 : 0x83),
                                    static_cast<uint8_t>((flags & kMatrixLaidOut) ? 0x81 : 0x83),
                                    0x31,
                                    0x21,
                                    0x21};
        for (int i = 0; i < 11; ++i) {
            menu.Items[i] = GetMessageText(kMsgSignSetItems[i], -30);
            menu.ItemPictures[i] = kPictures[i];
            menu.ItemStates[i] = states[i];
        }
        // Set again on each pass, so the menu always starts with its own code, whatever a step
        // left in CommandCode.
        CommandCode = 1319;
        RunSignSetMenuTestSeam(menu);
        if (menu.Choice <= 0) break;
        switch (menu.Choice) {
            case 1: RunPlateLimitsForm(); break;
            case 2:
            case 3:
                if (!SignFrameIsSet()) RunPlateLimitsForm();
                // The form can end without a frame, hence the second test; this break leaves only
                // the switch, and the menu comes up again.
                if (!SignFrameIsSet()) break;
                if (menu.Choice == 2) {
                    if (RunAutomaticSignDialog(1, 1)) {
                        ShowSignTextBoxes();
                        EditSignSetTexts();
                        // Assigned, not or-ed: a new row layout drops the column and matrix bits,
                        // so flags 5 become 1 and the matrix has to be laid out again. A dialog
                        // that returns false leaves the flags alone.
                        flags = kRowsLaidOut;
                    }
                    FitSignTexts(true);
                } else if (RunSignColumnsDialog()) {
                    // Also an assignment, so a column layout replaces an earlier row or matrix
                    // state.
                    flags = kColumnsLaidOut;
                }
                break;
            case 4:
                if (!rowsOrColumns) break;
                // The kind follows the layout the matrix is built on: rows give 0, columns give 1.
                // The row bit decides, so flags 5 still give 0.
                SetSignMatrixKind((flags & kRowsLaidOut) ? 0 : 1);
                RunSignMatrixStep(flags);
                FitSignTexts(false);
                break;
            case 5:
                if (flags == 0) break;
                EditSignTextInWorkspace();
                FitSignTexts(false);
                break;
            case 6:
                if (flags == 0) break;
                ShowSignTextBoxes();
                EditSignSetTexts();
                FitSignTexts(false);
                break;
            case 7:
                if (flags != 1 && flags != 2) break;
                ShowSignTextBoxes();
                EditSignSetTextRange(false);
                FitSignTexts(false);
                break;
            case 8:
                if (!(flags & kMatrixLaidOut)) break;
                ShowSignTextBoxes();
                EditSignSetTextRange(true);
                FitSignTexts(false);
                break;
            case 9:
                RunSignLayoutFileMenu(flags);
                // Both bits are needed: a file read without a laid-out matrix skips the step. The
                // read bit is cleared first, so 0x85 becomes 5 and the next visit to this choice
                // does not repeat the step; left set, it would also make the tests for exactly 1
                // or 2 fail.
                if ((flags & kMatrixFileRead) && (flags & kMatrixLaidOut)) {
                    flags = static_cast<uint8_t>(flags & ~kMatrixFileRead);
                    RunSignMatrixStep(flags);
                }
                break;
            case 10:
                RunSignSetSettingsDialog();
                FitSignTexts(false);
                RedrawPlateAndSigns();
                break;
            case 11: ShowHelpTopic(1319); break;
            default: break;
        }
    }
    GraphicToolbarMode = 1;
    RefreshView(kViewMode);
}

// ---- Text files ---------------------------------------------------------------------------------

void ReadTextFileIntoSignText(const std::string& fileName, bool append) {
    // The folder is stored before reading, so the next open or append dialog starts where this
    // file was found.
    const ShortString<255> folder(GetFolderOf(fileName));
    WriteParamSection(kImportExportFolderSection, &folder, sizeof folder);
    // Taken before the list file and the sign texts are touched, so undo returns to the texts as
    // they were.
    TakeUndoSnapshot(kUndoSignTexts);
    const std::string list = WorkFilePath(kTextListFile);
    if (append) {
        int32_t count = 0;
        // When appending, the current texts have to be in the list before the chosen file's bytes
        // are added behind them; the other branch starts the list from the chosen file alone.
        WriteTextListFile(SignTextFileName(), false, count);
        CopyFileBytesAppend(fileName, list, true);
    } else {
        CopyFileBytesAppend(fileName, list, false);
    }
    ReadTextListFile(SignTextFileName(), append, false, 0, kLastListLine);
    // The parameters are loaded after the list has been read and before the redraw, so that the
    // view is drawn from the new texts.
    LoadSignParams();
    RedrawWithScratchActive();
}

void OpenTextFileAsSignText() {
    ShortString<255> folder;
    ReadParamSection(kImportExportFolderSection, &folder, sizeof folder);
    const std::string name = SelectFile(folder.str(), ".*", 10, 0);
    // An empty name means no file was chosen: no snapshot is taken, and the stored folder and the
    // texts stay unchanged.
    if (!name.empty()) ReadTextFileIntoSignText(name, false);
}

void AppendTextFileToSignText() {
    ShortString<255> folder;
    ReadParamSection(kImportExportFolderSection, &folder, sizeof folder);
    const std::string name = SelectFile(folder.str(), ".*", 10, 0);
    if (!name.empty()) ReadTextFileIntoSignText(name, true);
}

void EditSignTextList() {
    // The snapshot comes before the list editor opens, so one undo step covers all changes made in
    // it.
    TakeUndoSnapshot(kUndoSignTexts);
    ShowTextObjectList(false);
    LoadSignParams();
    RedrawWithScratchActive();
}

}  // namespace zevo
