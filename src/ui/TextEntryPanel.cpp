/*
 * Runs a modal one-field dialog. RunTextEntryPanel computes the place, opens the panel, derives
 * the field's text cell from the opened panel and then alternates between field editing and click
 * handling until a confirm or cancel code appears. One TEntryPanel is shared by that loop and the
 * drag callback, so a dragged panel takes its field along. EditFilteredText wraps the whole dialog
 * and runs it again while the confirmed text holds a refused character.
 */
#include "ui/TextEntryPanel.h"

#include "core/Colours.h"
#include "core/MainWindow.h"
#include "core/ScreenPixels.h"
#include "platform/Dc.h"
#include "ui/EntryFields.h"
#include "ui/PanelClicks.h"
#include "ui/PanelFaces.h"
#include "ui/Panels.h"
#include "ui/ViewTransform.h"
#include "ui/Waits.h"

namespace zevo {

namespace {

constexpr int kPanelHeight = 70;
constexpr uint8_t kExitConfirm = 8;  // F1 or the OK button
constexpr uint16_t kFieldBackground = kColourWhite;
constexpr uint16_t kFieldText = 1;
constexpr uint16_t kLabelColour = 3;

int16_t Short(int v) { return static_cast<int16_t>(v); }

// Rounds toward zero to a multiple of step.
int TowardZero(int v, int step) { return v / step * step; }

// column and row count text cells of 8 x 16 pixels, not pixels. They hold a usable place only once
// PlaceField has run on the opened panel.
struct TEntryPanel {
    TPopupPanel panel;
    TScreenRect ok, cancel;
    int16_t column = 0, row = 0;
};

// The width is given in characters; two more cells leave one free on each side of the field, so 20
// characters give w = 176 pixels.
void PlacePanel(TEntryPanel& e, int16_t placement, int16_t width) {
    const int w = (width + 2) * 8;
    int16_t cx = 0, cy = 0;
    GetScreenCentre(cx, cy);
    const int left = GraphicArea.X1, centreX = cx - w / 2, right = ScreenWidth - w;
    const int top = GraphicArea.Y1, middle = cy - kPanelHeight / 2, bottom = ScreenHeight - kPanelHeight;
    int x1 = centreX, y1 = middle;
    switch (placement) {
        case 1: x1 = left, y1 = top; break;
        case 2: x1 = centreX, y1 = top; break;
        case 3: x1 = right, y1 = top; break;
        case 4: x1 = left, y1 = middle; break;
        case 6: x1 = right, y1 = middle; break;
        case 7: x1 = left, y1 = bottom; break;
        case 8: x1 = centreX, y1 = bottom; break;
        case 9: x1 = right, y1 = bottom; break;
        default: break;  // 5, 0 and any other number
    }
    TPopupPanel& p = e.panel;
    // The corner is rounded first and the far edges are derived from it, so rounding moves the
    // panel without changing its size. With ScreenHeight 768 the bottom place is 698, which
    // becomes Y1 = 688 and Y2 = 758.
    p.X1 = Short(TowardZero(x1, 8));
    p.Y1 = Short(TowardZero(y1, 16));
    p.X2 = Short(p.X1 + w);
    p.Y2 = Short(p.Y1 + kPanelHeight);
    p.Rows = 5;
    p.CellAligned = 1;
}

// The field's cell follows the panel (after clamping and after a drag).
void PlaceField(TEntryPanel& e) {
    // For Y2 = 758 the row is 758 / 16 - 1 = 46, so the field covers pixel rows 736 to 751 and its
    // label starts at 722, all inside the panel.
    e.column = Short(e.panel.X1 / 8 + 1);
    e.row = Short(e.panel.Y2 / 16 - 1);
}

void FollowDraggedPanel(void* entry) { PlaceField(*static_cast<TEntryPanel*>(entry)); }

void DrawEntryPanel(TEntryPanel& e, const std::string& caption, const std::string& label, int16_t width) {
    const TPopupPanel& p = e.panel;
    DrawDialogCaption(p.X1, p.Y1, p.X2, p.Y2, caption, e.ok, e.cancel);
    DrawTextFieldFrame(e.column, e.row, width);
    SetDrawMode(platform::R2_COPYPEN, kLabelColour);
    DrawLabelTextSized(8 * e.column, 16 * e.row - 14, label, 5, 12);
}

}  // namespace

void RunTextEntryPanel(const std::string& caption, const std::string& label, std::string& text, uint8_t entryKind,
                       int16_t placement, int16_t width, uint8_t& exitCode) {
    HideSoftwareCursor();
    TEntryPanel e;
    PlacePanel(e, placement, width);
    OpenPanel(e.panel);
    PlaceField(e);
    DrawEntryPanel(e, caption, label, width);
    exitCode = 0;
    do {
        // The cell is passed anew on each pass, which is how a field moved by FollowDraggedPanel
        // is edited at its new place.
        EditFieldAt(e.column, e.row, width, entryKind, text, kFieldBackground, kFieldText, exitCode);
        ReadMouseAfterField();  // a click that ended the field counts though it is over
        // In this do-while loop, continue jumps to the exit test at the bottom, so a field left
        // with F1 or Esc still ends the loop without a click.
        if (GetMouseButtons() != kMouseLeft) continue;
        // The buttons are found from the panel's place: the records of DrawEntryPanel stay
        // where they were drawn when the panel is dragged. A click elsewhere goes back into
        // the field.
        const TPanelClick click{.Buttons = {{CaptionBarButton(e.panel, 1), kExitConfirm},
                                            {CaptionBarButton(e.panel, 0), kExitCancel}},
                                .Edges = ClickEdges::Excluded,
                                .WaitAfterExit = false,
                                .Panel = placement > 0 ? &e.panel : nullptr,
                                .Context = &e,
                                .AfterDrag = FollowDraggedPanel};
        HandlePanelClick(click, exitCode);
    } while (exitCode != kExitCancel && exitCode != kExitConfirm);
    ClosePanel(e.panel);
}

void EditFilteredText(const std::string& caption, const std::string& label, std::string& text, int32_t maximumLength,
                      uint8_t entryKind, const std::string& allowed, int16_t placement, int16_t width,
                      uint8_t& exitCode) {
    // The panel edits the text in place even when it is cancelled, so the original has to be
    // copied before the first run.
    const std::string kept = text;
    do {
        RunTextEntryPanel(caption, label, text, entryKind, placement, width, exitCode);
        if (exitCode == kExitConfirm) exitCode = kExitAccept;
        if (exitCode != kExitAccept || allowed.empty()) continue;
        for (const char c : text) {
            if (allowed.find(c) == std::string::npos) {
                // Zero keeps the outer loop running; the break leaves only the character loop, so
                // several wrong characters give a single beep.
                exitCode = 0;
                SignalError();
                break;
            }
        }
    } while (exitCode != kExitAccept && exitCode != kExitCancel);
    if (exitCode == kExitCancel) text = kept;
    // A negative maximum counts as 0 and empties the text. The cut follows the restore, so with a
    // maximum of 8 a cancelled text of 12 characters comes back with 8.
    const int32_t most = maximumLength < 0 ? 0 : (maximumLength > 255 ? 255 : maximumLength);
    if (text.size() > static_cast<size_t>(most)) text.resize(static_cast<size_t>(most));
}

}  // namespace zevo
