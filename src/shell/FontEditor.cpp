/*
 * Runs the font editor as a nested command loop with its own menu block and view. RunFontEditor
 * saves the workspace settings it changes, loads the font, seeds the glyph work file and then
 * sends each command code through kFontEditorCommands; the small wrappers there give routines with
 * arguments the plain signature a table row needs. The routines share FontEditorState and the
 * files kGlyphWorkFile, kScratchFile and kParkingFile, the last being the clipboard. Commands that
 * change the glyph file redraw the view themselves, because the loop does not.
 */
#include "shell/FontEditor.h"

#include <cstring>
#include <numbers>

#include "core/CharacterSetFile.h"
#include "core/CheckedFiles.h"
#include "core/CommandTable.h"
#include "core/CurveFlattening.h"
#include "core/GeneralSettings.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/RoutineTrace.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/VectorFileOps.h"
#include "core/WorkFiles.h"
#include "machining/OutlineFont.h"
#include "shell/IconPanel.h"
#include "shell/InputLoop.h"
#include "shell/MenuBar.h"
#include "shell/MenuText.h"
#include "shell/ScreenFrame.h"
#include "shell/SettingsMenu.h"
#include "text/AutoKerning.h"
#include "text/CharacterCommands.h"
#include "text/FontEditorCommands.h"
#include "text/FontEditorState.h"
#include "text/FontList.h"
#include "text/FontSpacing.h"
#include "text/GlyphEditorView.h"
#include "text/HzeFont.h"
#include "text/SignText.h"
#include "toolpath/SnapAndConvert.h"
#include "ui/ChoiceMenus.h"
#include "ui/FileDlg.h"
#include "ui/GraphicToolbar.h"
#include "ui/RedrawModes.h"
#include "ui/StatusLine.h"
#include "ui/ViewFurniture.h"

namespace zevo {

namespace {

constexpr int16_t kFontEditorMenuBlock = 11;
// Codes from here up end the loop. CommandCode keeps its value on leaving, so the calling loop can
// act on it.
constexpr uint16_t kLeaveCode = 9900;
constexpr uint8_t kGlyphViewMode = 6;
// Parameter section 0 (kGeneralSection, 153 bytes) holds the arc tolerance as a float at
// byte 27.
constexpr uint16_t kGeneralSectionSize = 153;
constexpr size_t kArcToleranceAt = 27;
constexpr float kLargestFittedRadius = 10000.0f;
constexpr uint8_t kClipboardItemDisabled = 3;

}  // namespace

// Both branches append, so a target that should hold only the source must be emptied first. A
// tolerance of 0 or less selects the plain copy; with 0.05, for example, arcs of radius up to
// 10000 are fitted within that tolerance, the last argument being a full turn in radians.
void InsertClipboardIntoGlyph(const std::string& source, const std::string& target) {
    uint8_t section[kGeneralSectionSize] = {};
    ReadParamSection(kGeneralSection, section, kGeneralSectionSize);
    float tolerance = 0;
    std::memcpy(&tolerance, section + kArcToleranceAt, sizeof tolerance);
    if (tolerance > 0)
        SnapAndConvertVectorFile(source, target, 0, kLargestFittedRadius, tolerance,
                                 static_cast<float>(2 * std::numbers::pi));
    else
        CopyVectorFile(source, target, 0, 0);
}

void LoadGlyphFromClipboard() {
    // An empty clipboard leaves the glyph and the screen as they are, without a redraw.
    if (GetRecordCount(kParkingFile) <= 0) return;
    // The scratch file is replaced while the glyph file is appended to, so loading twice puts the
    // clipboard's records into the glyph twice.
    CopyVectorFile(kParkingFile, kScratchFile, kCopyReplace, 0);
    InsertClipboardIntoGlyph(kScratchFile, kGlyphWorkFile);
    ShowGlyphEditorView();
}

void RunGlyphClipboardMenu() {
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = CursorX;
    // The menu opens 32 pixels above the pointer.
    menu.Y = static_cast<int16_t>(CursorY - 32);
    menu.Title = GetMessageText(1354, -39);
    menu.Items[0] = GetMessageText(1631, -39);
    menu.Items[1] = GetMessageText(1355, -39);
    menu.Items[2] = GetMessageText(1017, -39);
    // Items count from 0 but Choice counts from 1, so Items[1] is choice 2, loading from the
    // clipboard. It is disabled when the clipboard has no records.
    if (GetRecordCount(kParkingFile) <= 0) menu.ItemStates[1] = kClipboardItemDisabled;
    RunChoiceMenu(menu);
    switch (menu.Choice) {
        case 1:
            CreateEmptyFile(kGlyphWorkFile);
            CreateEmptyFile(kScratchFile);
            ShowGlyphEditorView();
            break;
        case 2: LoadGlyphFromClipboard(); break;
        // Copying out replaces curves by flattened ones on the way to the clipboard file; the
        // glyph file is only the source, so no redraw is needed.
        case 3: FlattenCurvesFile(kGlyphWorkFile, kParkingFile, 12, 2); break;
        default: break;
    }
}

void ChooseEditorFont() {
    const std::string name = ChooseFont(FontEditorState.FontFile);
    // An empty name means nothing was chosen, and the font in use stays loaded.
    if (name.empty()) return;
    FontEditorState.FontFile = name;
    FontEditorState.Loaded = kFontLoaded;
    // The font in memory is released before the next one is loaded; FontEditorState already names
    // the new file at this point.
    ReleaseFont();
    LoadFont(name);
    ShowGlyphEditorView();
}

void CreateNewFont() {
    const std::string name = SelectFile(ExpandPath(""), ".HZE", 0, 1);
    // Leaving the file dialog without a name changes nothing: the state, the loaded font and the
    // disk are touched only below.
    if (name.empty()) return;
    FontEditorState.FontFile = name;
    FontEditorState.CurrentCode = 1;
    FontEditorState.Loaded = kFontLoaded;
    // The font in memory is emptied and an empty file written under the chosen name before the
    // font list menu opens, so the file exists by then.
    NewEmptyFont();
    WriteEmptyFont(name);
    SetCharacterSetFileName(name);
    RunFontListMenu();
    ShowGlyphEditorView();
}

namespace {

void ExportFontMenu() { RunFontExportMenu(8); }
void ImportFontMenu() {
    // The backup is dropped before the import menu opens, so it is gone even if the user then
    // imports nothing. The wrappers for choosing, converting and creating fonts keep the same
    // order.
    DeleteFontBackup();
    RunFontImportMenu();
}
void ChooseEditorFontCommand() {
    DeleteFontBackup();
    ChooseEditorFont();
}
void SetOriginByPointer() { SetOriginInteractively(FontEditorState); }
void SetAdvanceByPointer() { SetWidthInteractively(FontEditorState); }
void ConvertAllGlyphsCommand() {
    DeleteFontBackup();
    ConvertAllGlyphs(FontEditorState);
}
// Whether the character was stored is not needed here.
void StoreEditedCharacterCommand() { StoreEditedCharacter(); }
void MoveCharacters() { CopyCharacters(false, FontEditorState); }
void CopyCharactersInFont() { CopyCharacters(true, FontEditorState); }
void DeleteCharactersCommand() { DeleteCharacters(FontEditorState); }
void CopyCharactersFromFont() { CopyCharactersBetweenFonts(FontEditorState); }
void CreateNewFontCommand() {
    DeleteFontBackup();
    CreateNewFont();
}
void RunKerningEditorCommand() { RunKerningEditor(FontEditorState, 1); }
void EditFontDisplayNameCommand() { EditFontDisplayName(FontEditorState); }
void ConvertFontToNeuCommand() { ConvertFontToNeu(FontEditorState); }

// The font editor's commands. One row a line: {code, last code, routine, "routine", flags}
// (tools/check_menu_codes.py reads the rows in this layout). A code in no row does nothing.
constexpr CommandRow kFontEditorCommands[] = {
    {1092, 1092, RunSettingsMenu, "RunSettingsMenu", kRowPlain},
    {1105, 1106, ShowGlyphEditorView, "ShowGlyphEditorView", kRowPlain},
    {1107, 1107, ZoomGlyphView, "ZoomGlyphView", kRowPlain},
    {8970, 8970, ExportFontMenu, "ExportFontMenu", kRowPlain},
    {8971, 8971, ImportFontMenu, "ImportFontMenu", kRowPlain},
    {8972, 8972, ExportFontMenu, "ExportFontMenu", kRowPlain},
    {8973, 8973, ChooseEditorFontCommand, "ChooseEditorFontCommand", kRowPlain},
    {8974, 8974, TakeCharacterForEditing, "TakeCharacterForEditing", kRowPlain},
    {8975, 8975, StoreEditedCharacterCommand, "StoreEditedCharacterCommand", kRowPlain},
    {8976, 8976, SetOriginByPointer, "SetOriginByPointer", kRowPlain},
    {8977, 8977, SetAdvanceByPointer, "SetAdvanceByPointer", kRowPlain},
    {8978, 8978, ConvertAllGlyphsCommand, "ConvertAllGlyphsCommand", kRowPlain},
    {8979, 8979, RunCharacterToolsMenu, "RunCharacterToolsMenu", kRowPlain},
    {8980, 8980, MoveCharacters, "MoveCharacters", kRowPlain},
    {8981, 8981, CopyCharactersInFont, "CopyCharactersInFont", kRowPlain},
    {8982, 8982, DeleteCharactersCommand, "DeleteCharactersCommand", kRowPlain},
    {8983, 8983, CopyCharactersFromFont, "CopyCharactersFromFont", kRowPlain},
    {8984, 8984, CreateNewFontCommand, "CreateNewFontCommand", kRowPlain},
    {8986, 8986, RunKerningEditorCommand, "RunKerningEditorCommand", kRowPlain},
    {8987, 8987, EditFontDisplayNameCommand, "EditFontDisplayNameCommand", kRowPlain},
    {8988, 8988, ShowFontOverview, "ShowFontOverview", kRowPlain},
    {8994, 8994, NameUnnamedFonts, "NameUnnamedFonts", kRowPlain},
    {8995, 8995, ConvertFontToNeuCommand, "ConvertFontToNeuCommand", kRowPlain},
    {8996, 8996, RunGlyphClipboardMenu, "RunGlyphClipboardMenu", kRowPlain},
};

}  // namespace

// RunFontEditor also passes the leaving code through here. The highest row is 8996, so codes from
// 9900 up match no row and run nothing.
void DispatchFontEditorCommand(uint16_t code) {
    RunTracedCommand(kFontEditorCommands, TCommandLoop::FontEditor, code);
}

// The span refers to a table with static storage, so callers may keep it.
std::span<const CommandRow> FontEditorCommandTable() { return kFontEditorCommands; }

// The codes a click into the glyph view may take up again: its view and zoom, and the
// origin and advance set by the pointer.
constexpr uint16_t kFontEditorViewCodes[] = {1105, 1106, 1107, 8976, 8977};

void RunFontEditor() {
    // Entry: the workspace's toolbar, grid, sign frame, menus and font.
    GraphicToolbarMode = 2;
    // The steps live in locals until the end of the routine, so an early return added below would
    // leave the grid at 0.
    const float gridX = GridStepX, gridY = GridStepY;
    GridStepX = GridStepY = 0;
    GridVisible = 0;
    // PlateRect is parked in SignFrame and read back from there on leaving. A command that writes
    // SignFrame meanwhile would therefore change the plate rectangle of the workspace returned to.
    SignParams.SignFrame = PlateRect;
    SetMenuBarFlags(0);
    ResetGraphicAreaLayout();
    // The block must be read before SelectMenuBlock switches to the editor's own.
    const int16_t savedBlock = CurrentMenuBlock;
    const uint8_t iconPanel = HoldIconPanelOff();
    SelectMenuBlock(kFontEditorMenuBlock);
    // The state outlives a visit to the editor, but its font is taken up again only if one was
    // loaded, it has a name and the file is still there; a font deleted in between leads to a
    // fresh state.
    if (FontEditorState.Loaded == kFontLoaded && !FontEditorState.FontFile.empty() &&
        FileExistsPlain(FontEditorState.FontFile)) {
        ReleaseFont();
        LoadFont(FontEditorState.FontFile);
    } else {
        InitFontEditorState();
    }
    // Emptying comes first because the clipboard is appended below. The view is drawn here as
    // well, since LoadGlyphFromClipboard draws nothing when the clipboard is empty.
    CreateEmptyFile(kGlyphWorkFile);
    ShowGlyphEditorView();
    ViewMode = kGlyphViewMode;
    LoadGlyphFromClipboard();

    do {
        WaitForCommand();
        // Clears the error of the previous command so that it cannot be taken for one of the next.
        CalcErrorCode = 0;
        DispatchFontEditorCommand(CommandCode);
        // The loop condition tests the code returned here, so a leaving code has to come through
        // this call unchanged.
        CommandCode = KeptAfterCommand(CommandCode, kFontEditorViewCodes);
        CursorShape = 0;
        WaitMouseButtonsUp();
    } while (CommandCode < kLeaveCode);

    // Leaving: the work files go, everything saved comes back.
    DeleteFileIfExists(kGlyphWorkFile);
    DeleteFileIfExists(kScratchFile);
    DeleteFileIfExists(kGlyphScratchFile);
    DeleteFontBackup();
    GraphicToolbarMode = 1;
    ClearStatusLine();
    SetMenuBarFlags(7);
    ApplyGraphicAreaLayout();
    ReleaseIconPanelHold(iconPanel);
    SelectMenuBlock(savedBlock);
    // The plate rectangle has to be back before RedrawInRect below, which draws within it.
    PlateRect = SignParams.SignFrame;
    GridStepX = gridX;
    GridStepY = gridY;
    ViewMode = 2;
    RedrawInRect("", PlateRect, 2);
}

}  // namespace zevo
