/*
 * Runs the text-line editor, which works on one line of the sign text at a time, held in
 * CurrentTextLine under CurrentTextLineNumber. RunTextLineEditor enters, then repeats typing, a
 * command code from a click or the menu, and the matching row of the command table, until the code
 * left behind is 9900 or more. Edits collect in memory, so routines that work on the sign text
 * file write the line first and read it back when the file has changed. The block frame and the
 * position mark are drawn inverting, so their shown flags must agree with what is on the screen.
 */
#include "signs/TextLineEditor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/CommandTable.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/RoutineTrace.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/TextSections.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/VectorFileServices.h"
#include "core/WorkFiles.h"
#include "drawing/GuideLines.h"
#include "platform/ButtonHandBack.h"
#include "signs/TextFieldMenu.h"
#include "signs/TextFitting.h"
#include "signs/TextLineFields.h"
#include "signs/TextLineTools.h"
#include "signs/ToolWidthPreview.h"
#include "text/SignText.h"
#include "text/TextLineBlocks.h"
#include "text/TextLinePicking.h"
#include "text/WorkspaceMenus.h"
#include "signs/TextTyping.h"
#include "tooltable/ToolTableDialog.h"
#include "ui/CurrentLayer.h"
#include "ui/CursorTracking.h"
#include "ui/ErrorReporter.h"
#include "ui/GraphicToolbar.h"
#include "ui/Markers.h"
#include "ui/Panels.h"
#include "ui/WorkspaceRepaint.h"
#include "ui/PointSnapping.h"
#include "ui/RedrawModes.h"
#include "ui/StatusLine.h"
#include "ui/ZoomCommands.h"

namespace zevo {

namespace {

int16_t PickTextLineAtClick(float& x, float& y) { return FindTextLineAtClick(SignTextFileName(), x, y); }

// The fitting panel stands in the side area below the editor's own fields.
int16_t FitPanelTop() { return static_cast<int16_t>(MenuPanelRect.Y1 + 86); }

// Messages.
constexpr int16_t kMsgGroupOn = 1061;
constexpr int16_t kMsgGroupOff = 1062;
constexpr int16_t kMsgLineHasNoText = 78;
constexpr int16_t kMsgCaseCaption = 1302;

constexpr uint8_t kViewMode = 2;
constexpr uint8_t kLeftMouseButton = 2;
constexpr uint16_t kEndOfEditor = 9900;
constexpr uint16_t kDimmedColour = 7;
constexpr uint16_t kValueColour = 0;

// Right-aligned: 12.5 with the default arguments gives two blanks and "12.500". The largest float
// has 39 digits before the point and takes 44 characters with sign and three decimals, so it fits
// the buffer.
std::string Number(float value, int width = 8, int decimals = 3) {
    char text[48];
    std::snprintf(text, sizeof text, "%*.*f", width, decimals, static_cast<double>(value));
    return text;
}

// The codes are three base values, one for each column, plus 0, 64 or 128 for the row: 90 is the
// middle column at the bottom, 154 the same column in the middle row and 218 at the top. Another
// code gives an empty picture name.
const char* AlignmentPicture(uint8_t alignment) {
    switch (alignment) {
        case 76: return "TextModUL";
        case 90: return "TextModUM";
        case 82: return "TextModUR";
        case 140: return "TextModML";
        case 154: return "TextModMM";
        case 146: return "TextModMR";
        case 204: return "TextModOL";
        case 218: return "TextModOM";
        case 210: return "TextModOR";
        default: return "";
    }
}

// Must run before anything that reads the sign text file or replaces CurrentTextLine; otherwise
// the edits made since the last write are missing there or lost.
void WriteCurrentLine() { WriteTextLine(CurrentTextLineNumber, CurrentTextLine); }

// The click that ended the typing counts where it was given: the typing moves no cursor, so
// CursorX and CursorY may still stand where the pointer was before it went to the menu.
bool ClickedInGraphicArea() {
    return MouseX >= GraphicArea.X1 && MouseX <= GraphicArea.X2 && MouseY >= GraphicArea.Y1 &&
           MouseY <= GraphicArea.Y2;
}

// 7926 and 7927: the line's layer chosen as CurrentLayer would be, applied with field 5.
void ChooseLineLayer(bool byClick) {
    // CurrentLayer is lent to the layer choosers, which work on it, and is put back before the
    // change is applied.
    const uint8_t layer = CurrentLayer;
    const uint16_t lineLayer = CurrentTextLine.Layer;
    // Limited before the narrowing to eight bits: a layer of 300 would otherwise turn into 44.
    CurrentLayer = static_cast<uint8_t>(std::min<uint16_t>(lineLayer, 50));
    if (byClick)
        SetActiveLayerByClick();
    else
        PickLayers(5, LayerVisible);
    // The choice goes into a copy, so CurrentTextLine still holds the old layer for the comparison
    // below, and an unchanged layer takes no undo snapshot.
    TTextLine changed = CurrentTextLine;
    changed.Layer = CurrentLayer;
    CurrentLayer = layer;
    if (changed.Layer != CurrentTextLine.Layer) {
        TakeUndoSnapshot(kUndoSignTexts);
        ApplyTextLineChange(CurrentTextLineNumber, changed, field::Layer);
    }
}

// 9921: the text-line tools on the current line.
void RunTextLineToolsCommand() {
    EraseBlockFrame();
    // Line and header go to the file before the snapshot, so that undoing the tools keeps what was
    // typed before them.
    WriteCurrentLine();
    PutSignParams(SignParams, 0);
    TakeUndoSnapshot(kUndoSignTexts);
    const int16_t block = CurrentMenuBlockHook();
    SelectMenuBlockHook(21);
    RunTextLineTools(CurrentTextLineNumber);
    // The tools work on the file by line number, so the copy in memory is stale by now.
    ReadTextLineFromFile(CurrentTextLineNumber, CurrentTextLine);
    // When the tools leave with the end code, LeaveEditor refreshes the view itself, so the menu
    // block and the fields are not brought back here.
    if (CommandCode != kEndOfEditor) {
        SelectMenuBlockHook(block);
        RedrawView(WorkFilePath(kScratchFile), kViewMode);
        ShowTextLineFields();
    }
    MarksOff();
    ShowCurrentLineMarks();
}

// 1301: the text fitted to the current line's alignment.
void FitTextCommand() {
    // The fitting reads and writes the file, so the current line must stand in it first. The line
    // count is tested after the packing, and with no lines left the panel does not open.
    WriteCurrentLine();
    PackTextLines();
    if (SignParams.LineCount > 0 && RunTextFitPanel(FitPanelTop(), CurrentTextLine.Alignment)) {
        RedrawView(SignTextFileName(), kViewMode);
        MarksOff();
        // The fitted values stand in the file only; without this read the next WriteCurrentLine
        // would put the old ones back.
        ReadTextLineFromFile(CurrentTextLineNumber, CurrentTextLine);
        ShowCurrentLineMarks();
    }
}

// 1302: the line placed beside a contour, outside group mode.
void PlaceAtContourCommand() {
    if (TextGroupMode) {
        SetGroupMode(false);
        ShowTextLineFields();
    }
    PlaceTextAtContour();
    // Written before the refresh, so that a repaint from the file finds the line at its new place.
    WriteCurrentLine();
    RefreshView(kViewMode);
    MarksOff();
    ShowCurrentLineMarks();
}

// The code the routine of a row was chosen by, set by RunEditorCommand for its call.
uint16_t g_editorCode = 0;

void DrawCurrentLayerDirections() { DrawFileDirections(CurrentLayerFileName(), false); }
// Row routines take no argument, so the routine shared by several view codes gets its code through
// g_editorCode.
void RunEditorViewCommandOfCode() { RunEditorViewCommand(g_editorCode); }
void EditToolTableOfTextLayer() { EditToolTable(CurrentLayer, 2); }
void TextEditorSettingsMenu() {
    MarksOff();
    RunSettingsMenuHook();
    ShowCurrentLineMarks();
}
void ChooseLineCaseCommand() { ChooseLineCase(GetMessageText(kMsgCaseCaption, 8)); }
void EditLineHeight() { EditLineValue(15); }
// The kind is tested again after ChooseTextFieldOption, so the field follows the kind the line has
// by then: 18 for 'T', otherwise 10.
void EditLineWidthFactor() {
    if (CurrentTextLine.Kind == 'T') ChooseTextFieldOption(CurrentTextLine);
    EditLineValue(CurrentTextLine.Kind == 'T' ? 18 : 10);
}
// As with the width factor, the kind is looked at again after the option choice. A line on an arc
// gets the choice of unit in place of the plain width, field 11.
void EditLineWidth() {
    if (CurrentTextLine.Kind == 'T') ChooseTextFieldOption(CurrentTextLine);
    if (CurrentTextLine.Kind == 'T')
        EditLineValue(19);
    else if (CurrentTextLine.ArcRadius != 0)
        ChooseArcWidthUnit();
    else
        EditLineValue(11);
}
void EditLineSlant() { EditLineValue(16); }
void EditLineLetterSpacing() { EditLineValue(12); }
// Group mode must end first, because lines on an arc never form blocks and the radius is shown
// blank while the mode is on.
void EditLineRadius() {
    if (TextGroupMode) {
        SetGroupMode(false);
        ShowTextLineFields();
    }
    EditLineValue(14);
}
void EditLineRotation() { EditLineValue(17); }
void MoveTextLineToPosition() { MoveTextLine(0); }
void ToggleGroupMode() { SetGroupMode(TextGroupMode == 0); }
void GuideLineAtCursorInEditor() { RunGuideLineCommand(3); }
void GuideLineHorizontalInEditor() { RunGuideLineCommand(1); }
void GuideLineVerticalInEditor() { RunGuideLineCommand(2); }
void GuideLineDefaultInEditor() { RunGuideLineCommand(0); }
void ChooseLineLayerFromList() { ChooseLineLayer(false); }
void ChooseLineLayerByClick() { ChooseLineLayer(true); }

// The text-line editor's commands. One row a line: {code, last code, routine, "routine",
// flags} (tools/check_menu_codes.py reads the rows in this layout). A code in no row does
// nothing.
constexpr CommandRow kTextLineEditorCommands[] = {
    {40, 40, DrawCurrentLayerDirections, "DrawCurrentLayerDirections", kRowPlain},
    {41, 41, PickTextLineOrPosition, "PickTextLineOrPosition", kRowPlain},
    {632, 632, RunEditorViewCommandOfCode, "RunEditorViewCommandOfCode", kRowPlain},
    {1101, 1102, RunEditorViewCommandOfCode, "RunEditorViewCommandOfCode", kRowPlain},
    {1105, 1107, RunEditorViewCommandOfCode, "RunEditorViewCommandOfCode", kRowPlain},
    {1111, 1111, RunEditorViewCommandOfCode, "RunEditorViewCommandOfCode", kRowPlain},
    {1349, 1349, RunEditorViewCommandOfCode, "RunEditorViewCommandOfCode", kRowPlain},
    {944, 944, EditToolTableOfTextLayer, "EditToolTableOfTextLayer", kRowPlain},
    {1092, 1092, TextEditorSettingsMenu, "TextEditorSettingsMenu", kRowPlain},
    {1301, 1301, FitTextCommand, "FitTextCommand", kRowPlain},
    {1302, 1302, PlaceAtContourCommand, "PlaceAtContourCommand", kRowPlain},
    {1306, 1306, ShowToolWidthPreview, "ShowToolWidthPreview", kRowPlain},
    {1320, 1320, ChooseLineFont, "ChooseLineFont", kRowPlain},
    {1321, 1321, ChooseLineCaseCommand, "ChooseLineCaseCommand", kRowPlain},
    {1322, 1322, EditLineHeight, "EditLineHeight", kRowPlain},
    {1324, 1324, EditLineWidthFactor, "EditLineWidthFactor", kRowPlain},
    {1325, 1325, EditLineWidth, "EditLineWidth", kRowPlain},
    {1326, 1326, EditLineSlant, "EditLineSlant", kRowPlain},
    {1327, 1327, EditLineLetterSpacing, "EditLineLetterSpacing", kRowPlain},
    {1328, 1328, ChooseLineAlignment, "ChooseLineAlignment", kRowPlain},
    {1329, 1329, EditLineRadius, "EditLineRadius", kRowPlain},
    {1330, 1330, EditLineRotation, "EditLineRotation", kRowPlain},
    {1331, 1331, ChooseLineDirection, "ChooseLineDirection", kRowPlain},
    {1332, 1332, EditLineSpacing, "EditLineSpacing", kRowPlain},
    {1334, 1334, MoveTextLineToPosition, "MoveTextLineToPosition", kRowPlain},
    {1335, 1335, ToggleGroupMode, "ToggleGroupMode", kRowPlain},
    {9920, 9920, ToggleGroupMode, "ToggleGroupMode", kRowPlain},
    {1695, 1695, GuideLineAtCursorInEditor, "GuideLineAtCursorInEditor", kRowPlain},
    {1696, 1696, GuideLineHorizontalInEditor, "GuideLineHorizontalInEditor", kRowPlain},
    {1697, 1697, GuideLineVerticalInEditor, "GuideLineVerticalInEditor", kRowPlain},
    {1698, 1698, GuideLineDefaultInEditor, "GuideLineDefaultInEditor", kRowPlain},
    {7926, 7926, ChooseLineLayerFromList, "ChooseLineLayerFromList", kRowPlain},
    {7927, 7927, ChooseLineLayerByClick, "ChooseLineLayerByClick", kRowPlain},
    {9921, 9921, RunTextLineToolsCommand, "RunTextLineToolsCommand", kRowPlain},
};

void RunEditorCommand(uint16_t code) {
    const CommandRow* row = FindCommandRow(kTextLineEditorCommands, code);
    if (!row) return;
    // The outer code is kept so that a command run from inside another leaves the outer routine's
    // code as it was.
    const uint16_t outer = g_editorCode;
    g_editorCode = code;
    RunTracedRow(*row, TCommandLoop::TextLineEditor, code);
    g_editorCode = outer;
}

void EnterEditor(int16_t mode) {
    HideSoftwareCursor();
    SwitchToArrowCursor();
    SelectMenuBlockHook(kTextEditorMenuBlock);
    GraphicToolbarMode = 2;
    RefreshView(kViewMode);
    ResetTextLineBlocks();  // no marks on screen, group mode on
    LoadSignParams();
    if (mode == 0) {
        if (CurrentTextLineNumber < 1) CurrentTextLineNumber = 1;
        ReadTextLineFromFile(CurrentTextLineNumber, CurrentTextLine);
        if (CurrentTextLineNumber == 1 && !IsTextLineActive(CurrentTextLine)) {
            // An empty sign text starts with one line on the current layer.
            SignParams.LineCount = 1;
            PutSignParams(SignParams, 1);
            ClearStatusLine();
            ReadTextLineFromFile(1, CurrentTextLine);
            CurrentTextLine.Layer = CurrentLayer;
            WriteTextLine(1, CurrentTextLine);
            RestoreStatusLine();
        }
    } else {
        ReadTextLineFromFile(CurrentTextLineNumber, CurrentTextLine);
    }
    // Overrides the group mode that ResetTextLineBlocks turned on: a line of kind 'T' starts on
    // its own.
    TextGroupMode = CurrentTextLine.Kind == 'T' ? 0 : 1;
    ShowTextBlock(CurrentTextLineNumber);
    TrackCursorWithReadout();
}

// The order matters. The marks go while they are still on the screen, the line and the header are
// written before the packing works on the file, and the default is stored last, from record 1 of
// the packed text.
void LeaveEditor() {
    MarksOff();
    WriteCurrentLine();
    PutSignParams(SignParams, 0);
    DrawPenButtonHook(CurrentLayer, false);
    PackTextLines();
    SwitchToArrowCursor();
    GraphicToolbarMode = 1;
    RefreshView(kViewMode);
    StoreDefaultTextLine();
}

}  // namespace

std::span<const CommandRow> TextLineEditorCommandTable() { return kTextLineEditorCommands; }

// PickTextLineOrPosition calls the search through this seam, so a test can supply a line number
// and a position without a real click.
TestSeam<int16_t(float& x, float& y)> PickTextLineAtClickTestSeam{PickTextLineAtClick};

// Only for marks that are still on the screen. After a repaint has wiped them, the shown flags are
// cleared instead, because erasing an inverting mark that is not there would draw it.
void MarksOff() {
    EraseBlockFrame();
    ErasePositionMark();
}

void ShowCurrentLineMarks() {
    ShowTextBlock(CurrentTextLineNumber);
    MovePositionMark(CurrentTextLine.X, CurrentTextLine.Y);
}

// The single snapshot before the editor starts lets the whole session be undone from outside.
// RunTextInFrameCommand takes a wider snapshot of its own and therefore calls RunTextLineEditor
// directly.
void EditTextLines() {
    TakeUndoSnapshot(kUndoSignTexts);
    SetMenuBarFlagsHook(2);
    RunTextLineEditor(0);
    SetMenuBarFlagsHook(7);
    SetSideMenuFlagHook(1);
}

namespace {

// A repaint of the window wipes the values in the side menu's lines and the marks of the
// current line (drawn inverting, so their flags are cleared before they are drawn again).
// A loop the editor runs with a side menu of its own (the text tools) keeps its lines.
void RepaintTextLineEditor() {
    if (CurrentMenuBlockHook() != kTextEditorMenuBlock) return;
    PositionMarkShown = 0;
    TextBlockBounds.Shown = 0;
    ShowTextLineFields();
    ShowCurrentLineMarks();
}

}  // namespace

void RunTextLineEditor(int16_t mode) {
    // Lives until the function returns, so it spans entering and leaving as well as the loop.
    const TWorkspaceRepaint repaint{RepaintTextLineEditor};
    EnterEditor(mode);
    do {
        ReportCalcError();
        // Cleared after the report, so an error from one command is not shown again on the next
        // round.
        CalcErrorCode = 0;
        ShowTextLineFields();
        TypeTextLoop();
        // A click in the drawing that ended the typing becomes command 41 at once, without a wait
        // for a second click. After anything else the command wait decides, with 41 preset.
        if (MouseButtons == kLeftMouseButton && ClickedInGraphicArea()) {
            CommandCode = 41;
        } else {
            CommandCode = 41;  // what a click in the graphic area runs in the editor
            platform::HandOnButtons();  // a click on the menu is the command wait's
            WaitForCommandHook();
        }
        // Code 0 has no row in the table, so after a view event nothing runs and the loop returns
        // to the typing with the marks drawn anew.
        if (ViewEvent == 1) {
            MarksOff();
            ShowCurrentLineMarks();
            CommandCode = 0;
            ViewEvent = 0;
        }
        RunEditorCommand(CommandCode);
        CheckIOResult();
    } while (CommandCode < kEndOfEditor);
    LeaveEditor();
}

// Expects the previous line to be written already, because CurrentTextLine is replaced here. With
// three lines, number 4 adds a line that takes over font, height and the other settings of the
// current one, with empty text and the next line position; numbers up to 3 are read from the file.
void ReadOrAddCurrentLine() {
    if (CurrentTextLineNumber > SignParams.LineCount) {
        SignParams.LineCount = CurrentTextLineNumber;
        TTextLine line = CurrentTextLine;
        line.Text = "";
        NextLinePosition(CurrentTextLine, line, line.X, line.Y);
        WriteTextLine(CurrentTextLineNumber, line);
        PutSignParams(SignParams, CurrentTextLineNumber);
        // Assigned last, since NextLinePosition needs the previous line to work out the place of
        // the new one.
        CurrentTextLine = line;
    } else {
        ReadTextLineFromFile(CurrentTextLineNumber, CurrentTextLine);
    }
}

void StoreDefaultTextLine() {
    LoadSignParams();
    TTextLine line{};
    ReadTextLineFromFile(1, line);
    line.X = 0;
    line.Y = 0;
    // Position and text are the same fixed values for whatever line is checked, so the result of
    // the check rests on the remaining fields.
    line.Text = "X";
    if (IsUnusedTextLine(line)) return;
    line.Text = "";
    // A stored default is thus never of kind 'T'.
    if (line.Kind == 'T') line.Kind = 'V';
    WriteParamSection(kCharacterParamSection, &line, sizeof line);
}

// Not a pure display: it ends group mode for a line on an arc, so callers may find TextGroupMode
// changed. For the same reason the blank shown for the radius in group mode can only stand for 0.
void ShowTextLineFields() {
    const TTextLine& l = CurrentTextLine;
    if (l.ArcRadius != 0) TextGroupMode = 0;  // arc lines never form blocks
    ShowMenuItemValueHook(0, GetMessageText(TextGroupMode ? kMsgGroupOn : kMsgGroupOff, 8), kValueColour);
    ShowMenuItemValueHook(1, Number(static_cast<float>(CurrentTextLineNumber), 8, 0), kValueColour);
    ShowMenuItemValueHook(3, l.FontFile.str().substr(0, 8), kValueColour);
    ShowMenuItemPictureHook(4, l.Case == 'G' ? "TextGrossBu" : "TextGrKlBu", 16, 16);
    ShowMenuItemValueHook(5, Number(l.Height), kValueColour);
    ShowMenuItemValueHook(6, Number(l.WidthFactor), l.Kind == 'B' ? kDimmedColour : kValueColour);
    ShowMenuItemValueHook(7, Number(l.Width), l.Kind == 'V' ? kDimmedColour : kValueColour);
    ShowMenuItemValueHook(8, Number(l.Slant), kValueColour);
    ShowMenuItemValueHook(9, Number(l.Spacing), kValueColour);
    ShowMenuItemPictureHook(10, AlignmentPicture(l.Alignment), 16, 16);
    ShowMenuItemValueHook(11, TextGroupMode ? std::string() : Number(l.ArcRadius), kValueColour);
    ShowMenuItemValueHook(12, Number(l.Rotation), kValueColour);
    const char* direction = l.ArcRadius != 0 ? (l.Direction == 'P' ? "TextKrPos" : "TextKrNeg")
                                             : (l.Direction == 'P' ? "TextRichtPos" : "TextRichtNeg");
    ShowMenuItemPictureHook(13, direction, 16, 16);
    // A positive spacing is a relative value shown in percent, so 15 appears as 150%. Zero and
    // negative values appear as plain numbers, -12 as -12.000.
    const std::string spacing =
        l.LineSpacing > 0 ? Number(l.LineSpacing * 10, 8, 0) + "%" : Number(l.LineSpacing);
    ShowMenuItemValueHook(14, spacing, kValueColour);
    const uint16_t lineLayer = l.Layer;
    DrawPenButtonHook(static_cast<uint8_t>(std::min<uint16_t>(lineLayer, 50)), false);
}

// The frame is drawn anew because it depends on the mode. The code is reset so that 9920, which
// lies above the end code, does not close the editor.
void SetGroupMode(bool on) {
    TextGroupMode = on ? 1 : 0;
    ShowTextBlock(CurrentTextLineNumber);
    CommandCode = 0;
}

// A click has three outcomes: away from the lines it adds a new one there, on the current line
// with the left button it starts moving that line, and otherwise it makes the found line current.
void PickTextLineOrPosition() {
    WriteCurrentLine();
    float x = 0, y = 0;
    const int16_t found = PickTextLineAtClickTestSeam(x, y);
    MarksOff();
    // With three lines, 4 is still accepted as found and is added by ReadOrAddCurrentLine further
    // down; 0 or less, or 5 and more, means a new line at the click.
    if (found <= 0 || found > SignParams.LineCount + 1) {
        if (SignParams.LineCount >= kMaxSignTextLines) {
            ShowErrorMessage(kMsgSignTextFull);
            // The marks were taken off above, so they must come back before this early return.
            ShowCurrentLineMarks();
            return;
        }
        // Set one past the count so that ReadOrAddCurrentLine adds a record. The position it works
        // out is then replaced by the click, snapped to the guide lines.
        CurrentTextLineNumber = static_cast<int16_t>(SignParams.LineCount + 1);
        ReadOrAddCurrentLine();
        TVectorRecord point{0, x, y, 0};
        SnapPointToGuideLines(point);
        CurrentTextLine.X = point.X;
        CurrentTextLine.Y = point.Y;
        WriteCurrentLine();
        ShowTextBlock(CurrentTextLineNumber);
        const uint8_t group = TextGroupMode;
        // Group mode is off during the move so that it concerns the new line alone; the user's
        // setting comes back before the fields are shown.
        TextGroupMode = 0;
        MoveTextLine(7);
        TextGroupMode = group;
        WriteCurrentLine();
        ShowTextLineFields();
    } else if (found == CurrentTextLineNumber && MouseButtons == kLeftMouseButton) {
        ReadOrAddCurrentLine();
        ShowTextBlock(CurrentTextLineNumber);
        MoveTextLine(3);
    } else {
        CurrentTextLineNumber = found;
        ReadOrAddCurrentLine();
    }
    ShowTextBlock(CurrentTextLineNumber);
}

void RunEditorViewCommand(uint16_t code) {
    // Undo and the redraws work from the file, so the edits in memory must reach it first.
    WriteCurrentLine();
    switch (code) {
        case 632:
            if (UndoRedo(0)) {
                // Undo exchanges the file contents, so both the header and the line in memory have
                // to be read again. The current line number itself is kept.
                LoadSignParams();
                ReadTextLineFromFile(CurrentTextLineNumber, CurrentTextLine);
                RedrawView(WorkFilePath(kScratchFile), kViewMode);
            }
            break;
        case 1102: RefreshView(kViewMode); break;
        case 1105: ShowWorldRect(PlateRect, kViewMode); break;
        case 1106: ZoomOutCommand(kViewMode); break;
        case 1107: ZoomByRectangleCommand(kViewMode); break;
        case 1111: ZoomToExtentsCommand(kViewMode); break;
        case 1349: ZoomToTextLine(); break;
        default: break;
    }
    // A repaint wipes the marks but leaves their flags set. Cleared flags make the next call draw
    // them instead of first erasing what is gone.
    PositionMarkShown = 0;
    TextBlockBounds.Shown = 0;
    ShowCurrentLineMarks();
}

// Draws the outline into the scratch file merely to measure it, then shows a rectangle around its
// centre.
void ZoomToTextLine() {
    if (!IsTextLineActive(CurrentTextLine)) {
        ShowErrorMessage(kMsgLineHasNoText);
        return;
    }
    const std::string scratch = WorkFilePath(kScratchFile);
    uint8_t channel = 0;
    OpenChannel(scratch, 2, channel, 2);
    // Channel 0 means that the scratch file did not open; the view then stays as it is.
    if (channel == 0) return;
    DrawTextLineOutline(CurrentTextLine, channel, GetPenColour(static_cast<int16_t>(CurrentTextLine.Layer)));
    // Closed before the measuring, so that the bounds are taken from a completely written file.
    CloseChannel(channel);
    TExtentsPair2D bounds{};
    GetFileBounds2D(scratch, bounds);
    float w = bounds.Max.X - bounds.Min.X;
    // Keeps a short text from filling the screen: a letter 5 wide and 20 high counts as 60 wide,
    // and the height then becomes at least 45.
    w = std::max(w, 3 * CurrentTextLine.Height);
    float h = bounds.Max.Y - bounds.Min.Y;
    h = std::max(h, 0.75f * w);
    const float cx = (bounds.Min.X + bounds.Max.X) / 2, cy = (bounds.Min.Y + bounds.Max.Y) / 2;
    TWorldRect rect{};
    // w and h are taken to both sides of the centre, so the rectangle is twice as large: an
    // outline 100 by 20 with text height 20 gives w 100 and h 75, a view of 200 by 150.
    rect.X1 = cx - w;
    rect.Y1 = cy - h;
    rect.X2 = cx + w;
    rect.Y2 = cy + h;
    ShowWorldRect(rect, kViewMode);
}

// Returns the code to its starting value, the one it has while no editor command is running.
void ResetTextLineEditorCommand() { g_editorCode = 0; }

}  // namespace zevo
