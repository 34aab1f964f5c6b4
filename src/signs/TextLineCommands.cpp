/*
 * Leads from the drawing into the text-line editor along two paths. A click first selects objects
 * on the current layer; when none become active, the text line under the cursor is looked up and
 * passed to the editor through CurrentTextLineNumber. The frame path turns the bounds of the taken
 * objects into a new line record, makes it current and runs the editor on it. Both keep the menu
 * block and select it again afterwards, because the editor selects its own.
 */
#include "signs/TextLineCommands.h"

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/VectorFileChecks.h"
#include "core/VectorFileServices.h"
#include "core/WorkFiles.h"
#include "platform/Dc.h"
#include "signs/TextLineEditor.h"
#include "text/SignText.h"
#include "text/SignTextDrawing.h"
#include "text/TextLineBlocks.h"
#include "text/TextLinePicking.h"
#include "text/WorkspaceMenus.h"
#include "ui/CursorTracking.h"
#include "ui/ErrorReporter.h"
#include "ui/ObjectSelection.h"
#include "ui/Panels.h"
#include "ui/StatusLine.h"
#include "ui/VectorDrawing.h"

namespace zevo {

namespace {

constexpr int16_t kMsgNothingTaken = 82;
constexpr int16_t kMsgDeleteFrameObjects = 484;
constexpr uint8_t kSignWorkspace = 5;
constexpr uint8_t kLeftBottom = 76;

bool ControlHeld() { return !IsControlUp(); }

}  // namespace

void EditTextLineAtPoint(uint8_t flags) {
    // Read before the selection runs, so that the layer from before the click comes back even if
    // the selection changes CurrentLayer.
    const uint8_t layer = CurrentLayer;
    SelectFromCurrentLayer(CurrentLayerFileName(), flags);
    EditTextLineAtCursor(layer);
}

void EditTextLineAtCursor(uint8_t layer) {
    if (ActiveBufferInUse != 0) return;
    const int16_t filter = ControlHeld() ? -1 : static_cast<int16_t>(CurrentLayer);
    const int16_t n = FindTextLineAt(SignTextFileName(), filter, CursorWorldPos.X, CursorWorldPos.Y);
    if (n <= 0) {
        // The test against 50 comes first so that LayerRecordCount is not indexed with a higher
        // layer; such a layer counts as empty.
        const bool noRecords = CurrentLayer > 50 || LayerRecordCount[CurrentLayer] <= 0;
        if (noRecords && !HasTextObjects()) ShowErrorMessage(kMsgNoObjects);
        return;
    }
    CurrentTextLineNumber = n;
    SetSideMenuFlagHook(0);
    WorkspaceMode = kSignWorkspace;
    PutActiveObjectsBack();
    ClearHeaderArea();
    const int16_t block = CurrentMenuBlockHook();
    EditTextLines();
    CurrentLayer = layer;
    SelectMenuBlockHook(block);
    WorkspaceMode = 0;
    ClearHeaderArea();
    ReportCalcError();
    SetSideMenuFlagHook(1);
}

int16_t WriteFrameTextLine(float x1, float y1, float x2, float y2) {
    LoadSignParams();
    const ShortString<12> font = CurrentTextLine.FontFile;
    // With three lines and text in the current one the new record is 4; without text there it is
    // 3.
    if (IsTextLineActive(CurrentTextLine)) SignParams.LineCount = static_cast<int16_t>(SignParams.LineCount + 1);
    const int16_t n = SignParams.LineCount < 1 ? int16_t{1} : SignParams.LineCount;
    SignParams.LineCount = n;
    TTextLine line{};
    SetDefaultTextLine(line);
    line.FontFile = font;
    line.X = x1;
    line.Y = y1;
    // Bounds from (10, 20) to (110, 50) give height 30 and width 100, anchored at the corner (10,
    // 20) that the left-bottom alignment refers to.
    line.Height = y2 - y1;
    line.Kind = 'B';
    line.Width = x2 - x1;
    line.Alignment = kLeftBottom;
    line.Rotation = 0;
    line.Text = "";
    line.Layer = CurrentLayer;
    TFileVar f;
    if (OpenSignTextFile(f)) {
        WriteTextLineRecordClearingFrame(f, n, line);
        CloseFileChecked(f);
    }
    PutSignParams(SignParams, n);
    CurrentTextLineNumber = n;
    CurrentTextLine = line;
    ClearTextLineFrame(CurrentTextLineFrame);
    return n;
}

void RunTextInFrameCommand() {
    if (!SelectForEditChecked()) {
        ShowErrorMessage(kMsgNothingTaken);
        return;
    }
    const int16_t block = CurrentMenuBlockHook();
    TakeUndoSnapshot(kUndoCurrentLayer | kUndoActiveObjects | kUndoSignTexts);
    const std::string active = WorkFilePath(kActiveObjectsFile);
    TExtentsPair2D bounds{};
    GetFileBounds2D(active, bounds);
    SetDrawMode(platform::R2_COPYPEN, 13);
    MoveToWorld(bounds.Min.X, bounds.Min.Y);
    LineToWorld(bounds.Max.X, bounds.Min.Y);
    LineToWorld(bounds.Max.X, bounds.Max.Y);
    LineToWorld(bounds.Min.X, bounds.Max.Y);
    LineToWorld(bounds.Min.X, bounds.Min.Y);
    WriteFrameTextLine(bounds.Min.X, bounds.Min.Y, bounds.Max.X, bounds.Max.Y);
    CommandCode = 0;
    SetSideMenuFlagHook(0);
    SwitchToArrowCursor();
    WaitMouseButtonsUp();
    SetMenuBarFlagsHook(2);
    // With a mode other than 0 the editor reads the record just written as it stands; mode 0 would
    // run the start of an empty sign text on record 1.
    RunTextLineEditor(2);
    SetMenuBarFlagsHook(7);
    SetSideMenuFlagHook(1);
    SelectMenuBlockHook(block);
    if (AskYesNoMessage(kMsgDeleteFrameObjects)) {
        // Painted out before the clearing, because the drawing still reads the objects from the
        // active file.
        DrawVectorFile(active, platform::R2_COPYPEN, PlateColour, 0);
        ClearActiveObjects();
    } else {
        PutActiveObjectsBack();
    }
    // Drawn after the objects are painted out, which could otherwise cover the text.
    if (IsTextLineActive(CurrentTextLine)) {
        LayoutTextLine(SignParams, CurrentTextLine, CurrentTextLineFrame, platform::R2_COPYPEN, 3, true);
        DrawTextLineOutline(CurrentTextLine, 0, GetPenColour(static_cast<int16_t>(CurrentTextLine.Layer)));
    }
}

}  // namespace zevo
