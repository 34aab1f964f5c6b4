/*
 * Runs the loop in which the labels of a scale are edited one at a time. RunScaleLabelEditor
 * points file-wide pointers at the caller's buffer and state, and the routines below reach the
 * labels through them until it clears them again. Each turn takes CommandCode, looks up its row in
 * the command table and runs that routine on the current label. A change follows a fixed order:
 * remove the highlight, erase the old text, change the record, highlight again. Erasing lays the
 * label out anew from its record, so it has to happen while the record still holds the values on
 * the screen.
 */
#include "signs/ScaleLabelEditor.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "platform/Dc.h"
#include "signs/ScaleWorkspace.h"
#include "text/SignTextDrawing.h"
#include "text/TextModeChoosers.h"
#include "text/WorkspaceMenus.h"
#include "ui/CurrentLayer.h"
#include "ui/DialogLayout.h"
#include "ui/EntryFields.h"
#include "ui/GraphicToolbar.h"
#include "ui/PanelClicks.h"
#include "ui/PanelFaces.h"
#include "ui/Panels.h"
#include "ui/ParamForms.h"
#include "ui/RedrawModes.h"
#include "ui/StatusLine.h"
#include "ui/StepValues.h"
#include "ui/ViewTransform.h"
#include "ui/Waits.h"
#include "ui/WorkspaceRepaint.h"
#include "ui/ZoomCommands.h"

namespace zevo {

// Indexes the label array unchecked in Current(), so it has to stay below LabelCount(). MoveTo is
// where the user's steps are checked against that range.
int16_t CurrentScaleLabel = 0;
// Borrowed from the caller of RunScaleLabelEditor; nothing here frees it. While it is null,
// LabelCount() gives 0 and the guarded routines do nothing.
TScaleLabelBuffer* EditedScaleLabels = nullptr;

void ResetScaleLabelEditor() {
    CurrentScaleLabel = 0;
    EditedScaleLabels = nullptr;
}

namespace {

constexpr float kTypedLimit = 1e9f;
constexpr uint8_t kViewMode = 2;
constexpr uint16_t kFrameColour = 12;
constexpr uint16_t kTextColour = 13;
constexpr uint16_t kValueColour = 0;
// Used for two things: the result of a cancelled step dialog and the exit code of the cancelled
// numbering panel.
constexpr uint8_t kCancelled = 3;
// Below this height on the screen a label's text is not drawn and its highlight is the frame
// alone; see Readable.
constexpr double kMinLabelPixels = 5.0;
// Bounds the start and the step in both directions. Eight digits and a sign fit the 12 characters
// of the panel's fields.
constexpr int32_t kNumberLimit = 99999999;

// Messages.
constexpr int16_t kMsgNoLabels = 78;
constexpr int16_t kMsgCaseCaption = 1302;
constexpr int16_t kMsgEmptyTexts = 4;
constexpr int16_t kMsgNumberingTitle = 2005;
constexpr int16_t kMsgNumberingRows[5] = {2006, 2007, 2008, 2009, 2010};

// Set and cleared together with EditedScaleLabels. Where it is null, the layout falls back to
// orientation 'H' and distance 0, and the numbering leaves out the copy into the state.
TScaleState* EditedState = nullptr;

// The count from the header is held between 0 and the array size, so loops up to it stay inside
// Labels even with a damaged header.
int LabelCount() {
    if (EditedScaleLabels == nullptr) return 0;
    return std::clamp<int>(EditedScaleLabels->Header.LineCount, 0, kMaxScaleLabels);
}

// Gives a reference into the buffer, so assigning to it changes the record itself. It checks
// neither the pointer nor the index: ask LabelCount() or NoLabels() first.
TTextLine& Current() { return EditedScaleLabels->Labels[CurrentScaleLabel]; }

std::string Number(float value) { return FixedPointText(value, 8, 3); }

// Items are counted from 1 here as the rows stand in the menu, while the hook counts from 0: item
// 4 goes out as 3.
void ShowValue(int item, const std::string& text) { ShowMenuItemValueHook(item - 1, text, kValueColour); }

// Lays the label out, fitted to its box as the scale output fits it; X and Y stay.
void LayoutLabel(TTextLine& label, TTextLineFrame& frame) {
    ClearTextLineFrame(frame);
    LayoutTextLine(EditedScaleLabels->Header, label, frame, platform::R2_COPYPEN, kTextColour, false);
    // FitLabelBox gets these copies, so nothing it does to the position reaches the record. The
    // label can then be laid out any number of times from the same place.
    float x = label.X, y = label.Y;
    const uint8_t orientation = EditedState != nullptr ? EditedState->LabelOrientation : 'H';
    const float distance = EditedState != nullptr ? EditedState->LabelDistance : 0.0f;
    // LineSpacing is no line spacing for a scale label: the field carries the angle of the label's
    // mark in radians.
    FitLabelBox(frame, x, y, orientation, distance, label.LineSpacing);
}

// Erasing and drawing go through the same output with another colour. The position is saved around
// the call because the output takes the label by a changeable reference, and the next layout has
// to start from the placed X and Y.
void DrawLabelText(TTextLine& label, const TTextLineFrame& frame, uint16_t colour) {
    const float keptX = label.X, keptY = label.Y;
    SetDrawMode(platform::R2_COPYPEN, colour);
    OutputTextLineTestSeam(EditedScaleLabels->Header, label, frame, 0);
    label.X = keptX;
    label.Y = keptY;
}

// Height times the view scale gives pixels. A height of 10 at a scale of 0.4 makes 4 pixels and is
// unreadable; at 0.5 it makes exactly 5 and is readable.
bool Readable(const TTextLine& label) { return static_cast<double>(label.Height) * ViewScaleX >= kMinLabelPixels; }

// Marks the current label. A readable label gets a solid frame and its text, a smaller one an
// exclusive-or frame only. RemoveHighlight takes the same branch by the same test, so the record
// and the view scale must not change between the two calls.
void Highlight() {
    if (LabelCount() == 0) return;
    TTextLine& label = Current();
    TTextLineFrame frame;
    LayoutLabel(label, frame);
    if (Readable(label)) {
        SetDrawMode(platform::R2_COPYPEN, kFrameColour);
        TraceTextLineFrame(frame);
        DrawLabelText(label, frame, kTextColour);
    } else {
        // Exclusive-or turns the mark off when it is drawn a second time. Calling Highlight twice
        // in a row would therefore remove the frame.
        SetDrawMode(platform::R2_XORPEN, kFrameColour);
        TraceTextLineFrame(frame);
    }
}

// Undoes Highlight for the label that is current now. Call it before CurrentScaleLabel or a field
// of the label changes; otherwise the frame is worked out at another place than the one drawn.
void RemoveHighlight() {
    if (LabelCount() == 0) return;
    TTextLine& label = Current();
    TTextLineFrame frame;
    LayoutLabel(label, frame);
    if (Readable(label)) {
        SetDrawMode(platform::R2_COPYPEN, PlateColour);
        TraceTextLineFrame(frame);
        // The frame was painted over in the plate's colour, which can cut into letters it touches,
        // so the text is drawn once more on top.
        DrawLabelText(label, frame, kTextColour);
    } else {
        // Same mode and colour as in Highlight: the second pass brings back the pixels that were
        // under the frame.
        SetDrawMode(platform::R2_XORPEN, kFrameColour);
        TraceTextLineFrame(frame);
    }
}

// Every placed label drawn in the colour (PlateColour erases them).
void DrawAllLabels(uint16_t colour) {
    for (int i = 0; i < LabelCount(); ++i) {
        TTextLine& label = EditedScaleLabels->Labels[i];
        TTextLineFrame frame;
        LayoutLabel(label, frame);
        // Labels too small to read are left out in the erasing pass and in the drawing pass alike,
        // so the two passes touch the same labels.
        if (Readable(label)) DrawLabelText(label, frame, colour);
    }
}

// Draws the text over itself in the plate's colour, whatever its size on the screen. This works
// only as long as the record still has the text, size and font it was drawn with.
void EraseLabel(int i) {
    TTextLine& label = EditedScaleLabels->Labels[i];
    TTextLineFrame frame;
    LayoutLabel(label, frame);
    DrawLabelText(label, frame, PlateColour);
}

// Counterpart of EraseLabel for use after the record was changed. It sets no highlight, so the
// current label still needs Highlight afterwards.
void DrawLabel(int i) {
    TTextLine& label = EditedScaleLabels->Labels[i];
    TTextLineFrame frame;
    LayoutLabel(label, frame);
    DrawLabelText(label, frame, kTextColour);
}

// Fills the rows 1 to 8 of the side menu from the current label and puts its text into the status
// line. Without labels the rows stay as they are.
void ShowLabelValues() {
    if (LabelCount() == 0) return;
    const TTextLine& l = Current();
    char index[32];
    // The user counts from 1: index 0 of 12 labels gives "  1/ 12".
    std::snprintf(index, sizeof index, "%3d/%3d", CurrentScaleLabel + 1, LabelCount());
    ShowValue(1, index);
    ShowValue(2, l.FontFile.str());
    std::string caseText;
    GetTextModeMessage(l.Case, caseText);
    ShowValue(3, caseText);
    ShowValue(4, Number(l.Height));
    ShowValue(5, Number(l.WidthFactor));
    ShowValue(6, Number(l.Width));
    ShowValue(7, Number(l.Slant));
    ShowValue(8, Number(l.Spacing));
    ClearStatusLine();
    // The status line is measured in pixels and written in cells of 8, less one: an end at 640
    // leaves 79 characters. The lower bound of 1 keeps the width usable on a very narrow line.
    const int width = std::clamp<int>(LaidOutStatusLineEnd() / 8 - 1, 1, static_cast<int>(kMaxTextLength));
    // Only the shown copy is shortened; the label keeps its whole text.
    WriteStatusLine(1, l.Text.str().substr(0, static_cast<size_t>(width)), 15, 0);
}

// The view is drawn first because it replaces what is on the screen; preview and highlight then go
// on top. Once the scale was written, neither is drawn.
void RedrawAll() {
    RedrawView(WorkFilePath(kScratchFile), kViewMode);
    if (ScaleOutputDone == 0) {
        DrawScalePreview();
        Highlight();
    }
}

float GetField(const TTextLine& l, ScaleLabelValue value) {
    switch (value) {
        case ScaleLabelValue::WidthFactor: return l.WidthFactor;
        case ScaleLabelValue::Width: return l.Width;
        case ScaleLabelValue::Spacing: return l.Spacing;
        case ScaleLabelValue::Height: return l.Height;
        case ScaleLabelValue::Slant: return l.Slant;
    }
    // Reached only with a value outside the enumeration. SetField has no such fallback and changes
    // nothing in that case.
    return l.Height;
}

void SetField(TTextLine& l, ScaleLabelValue value, float v) {
    switch (value) {
        case ScaleLabelValue::WidthFactor: l.WidthFactor = v; break;
        case ScaleLabelValue::Width: l.Width = v; break;
        case ScaleLabelValue::Spacing: l.Spacing = v; break;
        case ScaleLabelValue::Height: l.Height = v; break;
        case ScaleLabelValue::Slant: l.Slant = v; break;
    }
}

// Range and step width of one value. Item is the menu row, counted from 1, whose caption the step
// dialog shows.
struct TLabelLimits {
    float Minimum, Maximum, Step;
    int Item;
};

// The step follows the size of the value at the moment the dialog opens and stays the same while
// it is open. A height of 12 moves by 0.5, one of 8 by 0.1.
TLabelLimits LimitsOf(ScaleLabelValue value, float v) {
    const float a = std::abs(v);
    switch (value) {
        // The size decides, not the sign: a factor of -3 steps by 0.1 just as 3 does, one of 1.5
        // by 0.05.
        case ScaleLabelValue::WidthFactor: return {-100, 100, a > 2 ? 0.1f : 0.05f, 5};
        // A width of 150 steps by 5, one of 50 by 1, one of 4 by 0.2.
        case ScaleLabelValue::Width: return {-9999.999f, 9999.999f, v > 100 ? 5.0f : v > 10 ? 1.0f : 0.2f, 6};
        case ScaleLabelValue::Spacing: return {-100, 100, v > 5 ? 0.1f : 0.05f, 8};
        case ScaleLabelValue::Height: return {0.1f, 9999.99f, v > 10 ? 0.5f : 0.1f, 4};
        case ScaleLabelValue::Slant: return {-50, 50, 0.5f, 7};
    }
    return {0, 0, 0, 4};
}

// An index outside the labels is ignored, so stepping stops at the first and last label and does
// not wrap round. The index changes between the two highlight calls because both work on whichever
// label is current.
void MoveTo(int index) {
    if (index < 0 || index >= LabelCount() || index == CurrentScaleLabel) return;
    RemoveHighlight();
    CurrentScaleLabel = static_cast<int16_t>(index);
    Highlight();
    ShowLabelValues();
}

// 1344, 1347: the text of the current label in the status line; Up and PgUp go to the
// previous label, Down and PgDn to the next, Enter, Tab and Esc end.
void EditLabelTexts() {
    // Each pass edits the text of the label that is current then, so moving on is just a change of
    // CurrentScaleLabel before the next pass. An exit code that none of the branches names opens
    // the field again.
    for (;;) {
        std::string text = Current().Text.str();
        const int16_t width = static_cast<int16_t>(std::clamp<int>(LaidOutStatusLineEnd() / 8 - 1, 1, kMaxTextLength));
        uint8_t exitCode = 0;
        EditFieldAt(1, 1, width, 0, text, 15, 0, exitCode);
        // The record's text has a fixed size, so a longer entry is cut before it is compared and
        // stored.
        if (text.size() > kMaxTextLength) text.resize(kMaxTextLength);
        // The label is redrawn only for a real change; stepping through the labels leaves the
        // drawing alone apart from the highlight.
        if (text != Current().Text.str()) {
            RemoveHighlight();
            // The old text has to be erased before the assignment below, since afterwards its
            // strokes can no longer be worked out.
            EraseLabel(CurrentScaleLabel);
            Current().Text = text;
            Highlight();
        }
        // At the first or last label MoveTo refuses the step, and the field simply opens on the
        // same label again.
        if (exitCode == 4 || exitCode == 7)
            MoveTo(CurrentScaleLabel - 1);
        else if (exitCode == 5 || exitCode == 6)
            MoveTo(CurrentScaleLabel + 1);
        else if (exitCode == 2 || exitCode == kExitCancel)
            break;
        else if (exitCode >= 8 || exitCode == 0)
            break;
    }
    // The status line was used as the entry field, so the values and the text are written again
    // for the label reached last.
    ShowLabelValues();
}

// The numbering panel: 312 pixels wide from pixel row 48 to 190; the start and the step
// are edited, the count and the first and last numbers follow them.
constexpr int16_t kNumberingWidth = 312;
constexpr int16_t kNumberingTop = 48, kNumberingBottom = 190;
// In text cells from the panel's left edge. The values take the cells 24 to 35 of the 39 that 312
// pixels give.
constexpr int16_t kNumberingCaptionColumn = 1, kNumberingValueColumn = 24, kNumberingValueWidth = 12;
constexpr int16_t kNumberingFirstRow = 2;  // rows 2 ... 6 of the panel: start, step, count, first, last
// Any exit code from here upwards closes the numbering panel and confirms it.
constexpr uint8_t kExitOk = 8;
constexpr uint8_t kExitUp = 4, kExitDown = 5;

// Working copy of the values. The caller's start and step are written only after the panel was
// confirmed.
struct TNumberingPanel {
    TPopupPanel Panel;
    int32_t Start = 0, Step = 0;
    int Count = 0;
    int Field = 0;  // 0 the start, 1 the step
};

int16_t NumberingLine(const TNumberingPanel& d, int row) {
    return static_cast<int16_t>(d.Panel.Y1 / 16 + kNumberingFirstRow + row);
}
int16_t NumberingColumn(const TNumberingPanel& d) {
    return static_cast<int16_t>(d.Panel.X1 / 8 + kNumberingValueColumn);
}

// The count and the first and last numbers as start and step give them now.
void ShowNumberingRange(const TNumberingPanel& d) {
    // Counted in 64 bits because the product leaves 32 bits: start and step 99999999 with 100
    // labels end at 9999999900. A count of 0 is taken as 1 here, which makes the last number equal
    // to the start.
    const int64_t last = int64_t{d.Start} + int64_t{std::max(d.Count - 1, 0)} * d.Step;
    const std::string values[3] = {std::to_string(d.Count), ScaleLabelNumberText(d.Start), ScaleLabelNumberText(last)};
    for (int k = 0; k < 3; ++k) {
        std::string text = values[k];
        // Padded to the full field so that a shorter number covers what is left of a longer one.
        text.resize(kNumberingValueWidth, ' ');
        WriteTextAt(NumberingColumn(d), NumberingLine(d, k + 2), text, kColourFace, kColourBlack, false);
    }
    SetCopyMode();
}

// The button rectangles from the frame are not kept; RunNumberingPanel asks CaptionBarButton for
// them when a click comes in.
void DrawNumberingPanel(TNumberingPanel& d) {
    TScreenRect ok{}, cancel{};
    DrawDialogFrame(d.Panel, GetMessageText(kMsgNumberingTitle, -39), 0, ok, cancel);
    const int16_t captionColumn = static_cast<int16_t>(d.Panel.X1 / 8 + kNumberingCaptionColumn);
    for (int k = 0; k < 5; ++k)
        WriteTextAt(captionColumn, NumberingLine(d, k),
                    PadRight(MessageInCells(kMsgNumberingRows[k], captionColumn, NumberingLine(d, k), 22), 22),
                    kColourFace, kColourBlack, false);
    for (int k = 0; k < 2; ++k) {
        // Only start and step get a field frame and a white ground, as only they can be edited.
        // The other three rows are written on the panel's own colour.
        DrawTextFieldFrame(NumberingColumn(d), NumberingLine(d, k), kNumberingValueWidth);
        std::string text = std::to_string(k == 0 ? d.Start : d.Step);
        text.resize(kNumberingValueWidth, ' ');
        WriteTextAt(NumberingColumn(d), NumberingLine(d, k), text, kColourWhite, kColourBlack, false);
    }
    ShowNumberingRange(d);
}

bool PickNumberingField(void* context, const TPanelClickPlace& at) {
    auto& d = *static_cast<TNumberingPanel*>(context);
    const int row = at.Line - d.Panel.Y1 / 16 - kNumberingFirstRow;
    if ((row != 0 && row != 1) || at.X < d.Panel.X1 || at.X > d.Panel.X2) return false;
    d.Field = row;
    return true;
}

// Start and step edited in the panel; false when it was cancelled.
bool RunNumberingPanel(int32_t& start, int32_t& step, int count) {
    HideSoftwareCursor();
    TNumberingPanel d;
    d.Panel.X1 = 0;
    d.Panel.Y1 = kNumberingTop;
    d.Panel.X2 = kNumberingWidth - 1;
    d.Panel.Y2 = kNumberingBottom;
    // Whole text rows that cover the panel: (190 - 48 + 16) / 16 = 9.
    d.Panel.Rows = (kNumberingBottom - kNumberingTop + 16) / 16;
    d.Start = start;
    d.Step = step;
    d.Count = count;
    OpenPanel(d.Panel);
    DrawNumberingPanel(d);
    uint8_t exitCode = 0;
    for (;;) {
        // Bound anew on each pass, so the entry field writes straight into the value of the field
        // chosen last.
        int32_t& value = d.Field == 0 ? d.Start : d.Step;
        EditLongIntField(value, kNumberLimit, -kNumberLimit, NumberingColumn(d), NumberingLine(d, d.Field), exitCode);
        // The first and last numbers follow every change at once.
        ShowNumberingRange(d);
        if (exitCode == kExitAccept) {
            ReadMouseAfterField();  // a click that ended the field counts though it is over
            if (GetMouseButtons() == kMouseLeft) {
                const TPanelClick click{.Buttons = {{CaptionBarButton(d.Panel, 0), kCancelled},
                                                    {CaptionBarButton(d.Panel, 1), kExitOk}},
                                        .Edges = ClickEdges::Excluded,
                                        .Context = &d,
                                        .PickField = PickNumberingField};
                // A click on a field comes round again with that field open, and one on a button
                // ends the loop. A click that hit nothing goes on to the key rules below.
                if (HandlePanelClick(click, exitCode) != PanelClickPart::Nothing) {
                    if (exitCode == kExitOk || exitCode == kCancelled) break;
                    continue;
                }
            }
        }
        if (exitCode == kCancelled || exitCode >= kExitOk) break;
        // Up and Down each name their field directly, so there is no wrapping between the two.
        if (exitCode == kExitUp) d.Field = 0;
        else if (exitCode == kExitDown) d.Field = 1;
        else if (exitCode == kExitAccept && d.Field == 1) break;  // Enter on the step confirms
        else if (exitCode == kExitAccept) d.Field = 1;
    }
    HideSoftwareCursor();
    ClosePanel(d.Panel);
    // The panel is closed by now in either case; a cancelled one leaves the caller's start and
    // step untouched.
    if (exitCode == kCancelled) return false;
    start = d.Start;
    step = d.Step;
    return true;
}

}  // namespace

// ---- Pieces -----------------------------------------------------------------------------------

std::string ScaleLabelNumberText(int64_t value) { return std::to_string(value); }

// Each number is worked out from its index, not from the text before it: start 10 with step -5
// gives 10, 5, 0, -5. Records behind the placed labels keep their texts.
void NumberScaleLabelTexts(TScaleLabelBuffer& labels, int32_t start, int32_t step) {
    const int count = std::clamp<int>(labels.Header.LineCount, 0, kMaxScaleLabels);
    for (int i = 0; i < count; ++i)
        labels.Labels[i].Text = ScaleLabelNumberText(static_cast<int64_t>(start) + static_cast<int64_t>(i) * step);
}

// Runs over the whole array, not just the placed labels, so that empty records further back take
// the value too. A label that has a text of its own changes only if it is the one at index.
void SetScaleLabelValue(TScaleLabelBuffer& labels, int index, ScaleLabelValue value, float v) {
    for (int i = 0; i < kMaxScaleLabels; ++i)
        if (i == index || labels.Labels[i].Text.empty()) SetField(labels.Labels[i], value, v);
}

// LineSpacing is left out along with text and position, because it holds the angle of each label's
// own mark.
void CopyScaleLabelAttributes(TScaleLabelBuffer& labels, int index) {
    const TTextLine& from = labels.Labels[index];
    for (int i = 0; i < kMaxScaleLabels; ++i) {
        // The source is a reference into the same array, so its own record is passed over.
        if (i == index) continue;
        TTextLine& to = labels.Labels[i];
        to.FontFile = from.FontFile;
        to.Case = from.Case;
        to.Height = from.Height;
        to.Kind = from.Kind;
        to.WidthFactor = from.WidthFactor;
        to.Width = from.Width;
        to.Slant = from.Slant;
        to.Spacing = from.Spacing;
        to.Alignment = from.Alignment;
        to.Direction = from.Direction;
        to.Layer = from.Layer;
    }
}

// ---- Commands -----------------------------------------------------------------------------------

void EditScaleLabelValue(ScaleLabelValue value) {
    // Also covers calls from outside the editor, when there is no buffer.
    if (LabelCount() == 0) return;
    // The whole record is kept, so a cancel restores it in one assignment whatever the steps did
    // to it.
    const TTextLine before = Current();
    const float start = GetField(Current(), value);
    const TLabelLimits limits = LimitsOf(value, start);
    // While the dialog is open, each change goes to the current label only and is drawn at once.
    // The labels without text follow after the dialog has ended.
    const TScaleStepEdit edit = EditScaleStepValue(
        static_cast<int16_t>(limits.Item), false, start, limits.Minimum, limits.Maximum, limits.Step, [&](float v) {
            RemoveHighlight();
            EraseLabel(CurrentScaleLabel);
            SetField(Current(), value, v);
            Highlight();
        });
    // Takes away what the last step drew before the record is either restored or given its final
    // value.
    RemoveHighlight();
    EraseLabel(CurrentScaleLabel);
    if (edit.Result == kCancelled) {
        Current() = before;
    } else {
        // The result comes back already held within the limits, also when the user typed a number
        // outside them.
        SetScaleLabelValue(*EditedScaleLabels, CurrentScaleLabel, value, edit.Value);
    }
    Highlight();
}

// Reads the stored start and step, lets the panel change them, stores them and then gives the
// labels their new texts. A cancelled panel leaves section, state and labels alone.
void NumberScaleLabels() {
    TSignDefaults s{};
    // The whole section is read so that writing it back below keeps its other values.
    ReadParamSection(kSignDefaultsSection, &s, sizeof s);
    // Copied first because clamp works on references, and an int32_t at offset 115 of the section
    // is not aligned.
    const int32_t storedStart = s.Values115[0], storedStep = s.Values115[1];
    // Stored values beyond the limit are brought into the range that the entry fields accept.
    int32_t start = std::clamp(storedStart, -kNumberLimit, kNumberLimit);
    int32_t step = std::clamp(storedStep, -kNumberLimit, kNumberLimit);
    const int count = LabelCount();
    if (!RunNumberingPanel(start, step, count)) return;
    s.Values115[0] = start;
    s.Values115[1] = step;
    WriteParamSection(kSignDefaultsSection, &s, sizeof s);
    // The running state gets the same numbers as the section, so the two agree before the editor
    // ends.
    if (EditedState != nullptr) {
        EditedState->NumberStart = start;
        EditedState->NumberStep = step;
    }
    RemoveHighlight();
    // All old texts are erased before the first one changes, and the new ones are drawn only after
    // all have changed. A new text is then never cut by the erasing of its neighbour.
    for (int i = 0; i < count; ++i) EraseLabel(i);
    NumberScaleLabelTexts(*EditedScaleLabels, start, step);
    for (int i = 0; i < count; ++i) DrawLabel(i);
    Highlight();
}

namespace {

// The routines of the editor's rows. Those of a label act on the current label (none
// without labels).
bool NoLabels() { return LabelCount() == 0; }

void RunLabelSettingsMenu() { RunSettingsMenuHook(); }
// Called right after a view command has drawn the drawing anew. The highlight comes last so that
// the preview does not cover it.
void PreviewUnlessWrittenWithHighlight() {
    if (ScaleOutputDone == 0) DrawScalePreview(), Highlight();
}
void ShowPlateWithLabels() {
    RedrawInRect(WorkFilePath(kScratchFile), PlateRect, kViewMode);
    PreviewUnlessWrittenWithHighlight();
}
void ZoomOutWithLabels() {
    ZoomOutView(WorkFilePath(kScratchFile), kViewMode);
    PreviewUnlessWrittenWithHighlight();
}
void ZoomByRectangleWithLabels() {
    ZoomByRectangle(WorkFilePath(kScratchFile), kViewMode);
    PreviewUnlessWrittenWithHighlight();
}
void ChooseLabelLayer() { SelectActiveLayer(false); }
// An empty name or the font already in use ends the routine before anything is drawn. Otherwise
// the font goes the way of the step values: to the current label and to each record without text.
void ChooseLabelFont() {
    if (NoLabels()) return;
    const std::string name = ChooseFontHook(Current().FontFile.str());
    if (name.empty() || name == Current().FontFile.str()) return;
    RemoveHighlight();
    EraseLabel(CurrentScaleLabel);
    for (int i = 0; i < kMaxScaleLabels; ++i) {
        TTextLine& l = EditedScaleLabels->Labels[i];
        // Cut to 12 characters, the length of a name in 8.3 form.
        if (i == CurrentScaleLabel || l.Text.empty()) l.FontFile = name.substr(0, 12);
    }
    Highlight();
}
void ChooseLabelCase() {
    if (NoLabels()) return;
    uint8_t mode = Current().Case;
    ChooseTextBooleanMode(2, GetMessageText(kMsgCaseCaption, -30), mode);
    // The menu starts from the label's own case, so an unchanged mode means that there is nothing
    // to do.
    if (mode == Current().Case) return;
    RemoveHighlight();
    EraseLabel(CurrentScaleLabel);
    for (int i = 0; i < kMaxScaleLabels; ++i) {
        TTextLine& l = EditedScaleLabels->Labels[i];
        if (i == CurrentScaleLabel || l.Text.empty()) l.Case = mode;
    }
    Highlight();
}
void EditLabelHeight() {
    if (!NoLabels()) EditScaleLabelValue(ScaleLabelValue::Height);
}
void EditLabelWidthFactor() {
    if (NoLabels()) return;
    // The kind is switched before the panel opens, to 'V' here and to 'B' for the width, so the
    // label drawn at each step already has the kind that belongs to the edited value.
    Current().Kind = 'V';
    EditScaleLabelValue(ScaleLabelValue::WidthFactor);
}
void EditLabelWidth() {
    if (NoLabels()) return;
    Current().Kind = 'B';
    EditScaleLabelValue(ScaleLabelValue::Width);
}
void EditLabelSlant() {
    if (!NoLabels()) EditScaleLabelValue(ScaleLabelValue::Slant);
}
void EditLabelSpacing() {
    if (!NoLabels()) EditScaleLabelValue(ScaleLabelValue::Spacing);
}
void EditLabelTextsCommand() {
    if (!NoLabels()) EditLabelTexts();
}
void PreviousLabel() {
    if (!NoLabels()) MoveTo(CurrentScaleLabel - 1);
}
void NextLabel() {
    if (!NoLabels()) MoveTo(CurrentScaleLabel + 1);
}
void CopyCurrentLabelToAll() {
    if (NoLabels()) return;
    RemoveHighlight();
    // Erased with the old attributes, since size and font may differ for each label once the copy
    // is done.
    DrawAllLabels(PlateColour);
    CopyScaleLabelAttributes(*EditedScaleLabels, CurrentScaleLabel);
    DrawAllLabels(kTextColour);
    Highlight();
}
void EmptyLabelTexts() {
    if (NoLabels() || !AskYesNoMessage(kMsgEmptyTexts)) return;
    RemoveHighlight();
    DrawAllLabels(PlateColour);
    // Clears the whole array. A value set later then reaches all records, because
    // SetScaleLabelValue passes it on to those without text.
    for (TTextLine& l : EditedScaleLabels->Labels) l.Text = "";
    Highlight();
}
void NumberLabelsCommand() {
    if (!NoLabels()) NumberScaleLabels();
}

// The codes a click into the label editor's view may take up again: redraw and zoom.
constexpr uint16_t kLabelViewCodes[] = {1102, 1105, 1106, 1107, 1111};

// The label editor's commands. One row a line: {code, last code, routine, "routine",
// flags} (tools/check_menu_codes.py reads the rows in this layout). A code in no row does
// nothing.
constexpr CommandRow kScaleLabelCommands[] = {
    {1092, 1092, RunLabelSettingsMenu, "RunLabelSettingsMenu", kRowPlain},
    {1102, 1102, RedrawAll, "RedrawAll", kRowPlain},
    {1105, 1105, ShowPlateWithLabels, "ShowPlateWithLabels", kRowPlain},
    {1111, 1111, ShowPlateWithLabels, "ShowPlateWithLabels", kRowPlain},
    {1106, 1106, ZoomOutWithLabels, "ZoomOutWithLabels", kRowPlain},
    {1107, 1107, ZoomByRectangleWithLabels, "ZoomByRectangleWithLabels", kRowPlain},
    {7926, 7926, ChooseLabelLayer, "ChooseLabelLayer", kRowPlain},
    {1320, 1320, ChooseLabelFont, "ChooseLabelFont", kRowPlain},
    {1321, 1321, ChooseLabelCase, "ChooseLabelCase", kRowPlain},
    {1322, 1322, EditLabelHeight, "EditLabelHeight", kRowPlain},
    {1324, 1324, EditLabelWidthFactor, "EditLabelWidthFactor", kRowPlain},
    {1325, 1325, EditLabelWidth, "EditLabelWidth", kRowPlain},
    {1326, 1326, EditLabelSlant, "EditLabelSlant", kRowPlain},
    {1327, 1327, EditLabelSpacing, "EditLabelSpacing", kRowPlain},
    {1344, 1344, EditLabelTextsCommand, "EditLabelTextsCommand", kRowPlain},
    {1347, 1347, EditLabelTextsCommand, "EditLabelTextsCommand", kRowPlain},
    {1345, 1345, PreviousLabel, "PreviousLabel", kRowPlain},
    {1346, 1346, NextLabel, "NextLabel", kRowPlain},
    {1523, 1523, CopyCurrentLabelToAll, "CopyCurrentLabelToAll", kRowPlain},
    {1524, 1524, EmptyLabelTexts, "EmptyLabelTexts", kRowPlain},
    {1530, 1530, NumberLabelsCommand, "NumberLabelsCommand", kRowPlain},
};

}  // namespace

// The table has static storage, so the span stays valid for the whole run.
std::span<const CommandRow> ScaleLabelCommandTable() { return kScaleLabelCommands; }

namespace {

// A repaint of the window draws the view with the preview and the current label's mark,
// and the label's values in the side menu's lines, again.
void RepaintScaleLabelEditor() {
    // The buffer pointer is cleared at the end of RunScaleLabelEditor while its repaint object
    // still exists; a repaint at that moment does nothing.
    if (!EditedScaleLabels) return;
    RedrawAll();
    ShowLabelValues();
}

}  // namespace

void RunScaleLabelEditor(TScaleLabelBuffer& labels, TScaleState& state) {
    // Checked before the pointers are set, so this early way out leaves nothing behind.
    if (labels.Header.LineCount < 1) {
        ShowErrorMessage(kMsgNoLabels);
        return;
    }
    EditedScaleLabels = &labels;
    EditedState = &state;
    // Stores the workspace's unsaved values first. The section is read back into the state at the
    // end, and without this the older stored values would replace them.
    WriteScaleStateToSection(state);
    CurrentScaleLabel = 0;
    Highlight();
    const TWorkspaceRepaint repaint{RepaintScaleLabelEditor};
    do {
        ShowLabelValues();
        WaitMouseButtonsUp();
        WaitForCommandHook();
        RunTracedCommand(kScaleLabelCommands, TCommandLoop::ScaleLabelEditor, CommandCode);
        CommandCode = KeptAfterCommand(CommandCode, kLabelViewCodes);
        // A changed view is drawn again with its preview, and the code that came with it is
        // dropped. When the page is being left by 9900, that redraw is skipped.
        if (ViewEvent != 0 && CommandCode != 9900) {
            RedrawAll();
            ShowLabelValues();
            ViewEvent = 0;
            CommandCode = 0;
        }
    } while (CommandCode != 9900 && CommandCode != 9999);
    // Needs the buffer pointer, so it comes before the pointers are cleared.
    RemoveHighlight();
    // Brings back the section with the start and step that the numbering stored there.
    ReadScaleStateFromSection(state);
    if (CommandCode != 9999) CommandCode = 0;
    ClearHeaderArea();
    EditedScaleLabels = nullptr;
    EditedState = nullptr;
}

}  // namespace zevo
