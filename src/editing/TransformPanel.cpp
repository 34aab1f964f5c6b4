/*
 * Lets the user type or click a transform for the active objects in a modal panel, then applies it
 * to their record file. RunTransformPanel builds the panel from the settings, and RunPanelLoop
 * alternates between editing one value field and acting on the key or click that ended it. ValueA
 * to ValueC are the working copy: StoreValues parks them in the slots of the current mode and
 * LoadValues fetches them, so a store has to precede a change of mode or sub-mode. On acceptance
 * ApplyTransformPanel turns the settings into a TPlaneMap, which TransformActiveObjects applies to
 * the file before redrawing it.
 */
#include "editing/TransformPanel.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "core/ActiveObjects.h"
#include "core/Colours.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NamedBitmaps.h"
#include "core/NumberFormat.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ScreenPixels.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/VectorFileOps.h"
#include "core/VectorFileServices.h"
#include "core/WorkFiles.h"
#include "platform/Dc.h"
#include "ui/BitmapButtons.h"
#include "ui/CursorTracking.h"
#include "ui/EntryFields.h"
#include "ui/Markers.h"
#include "ui/ObjectSelection.h"
#include "ui/PanelFaces.h"
#include "ui/StatusLine.h"
#include "ui/VectorDrawing.h"
#include "ui/Waits.h"

namespace zevo {

TTransformPanel* TransformPanel = nullptr;

namespace {

constexpr uint16_t kSelectionColour = kColourActiveObjects;
constexpr uint8_t kSelectionDrawFlags = kDrawIgnoreColours | kDrawIgnorePens;
constexpr uint8_t kArrowShape = 4;
constexpr int kPanelWidth = 176;
constexpr int kPanelHeight = 342;
constexpr int kPanelRows = 22;
constexpr uint32_t kTitleBoxRgb = 0xDCDCDC;
constexpr double kDegree = std::numbers::pi / 180.0;

// Messages.
constexpr int16_t kMsgModeTitle = 999;  // + mode - 1
constexpr int16_t kMsgCaption = 1004;
constexpr int16_t kMsgDuplicate = 1005;
constexpr int16_t kMsgApply = 1006;
constexpr int16_t kMsgRelative = 337;
constexpr int16_t kMsgAbsolute = 336;
constexpr int16_t kMsgFree = 2818;
constexpr int16_t kMsgProportional = 2817;
constexpr int16_t kMsgAngle = 2872;

// Button indices.
constexpr int kCaptionStrip = 0;
constexpr int kCloseButton = 1;
constexpr int kFirstModeButton = 2;
// Offsets from here decode as row = offset / 3 and part = offset % 3 (0 minus, 1 box, 2 plus).
// Button 12 has offset 5, so it is the plus of the second row.
constexpr int kFirstRowButton = 7;  // minus, box, plus of rows 1 ... 3 from here
constexpr int kSubModeButton = 16;
constexpr int kFirstReferenceButton = 17;
constexpr int kDuplicateButton = 26;
constexpr int kApplyButton = 27;

// Exit codes of the value fields.
constexpr uint8_t kExitNone = 0;
constexpr uint8_t kExitDown = 5;
constexpr uint8_t kExitUp = 4;
constexpr uint8_t kExitPageDown = 6;
constexpr uint8_t kExitPageUp = 7;
constexpr uint8_t kExitFirstFunctionKey = 8;

constexpr const char* kModeBitmaps[5] = {"UmfPosit", "UmfDreh", "SkalierProz", "UmfGroesse", "UmfNeigen"};

int16_t Short(int v) { return static_cast<int16_t>(v); }

std::string ActiveFile() { return WorkFilePath(kActiveObjectsFile); }

// Returns a reference, so stepping and field editing write straight into the panel. Rows count
// from 0, and a row other than 0 or 1 means ValueC.
float& Value(TTransformPanel& p, int row) { return row == 0 ? p.ValueA : (row == 1 ? p.ValueB : p.ValueC); }

// Rows a mode shows: position, scale, size and tilt two, rotate three.
int RowsOf(uint8_t mode) { return mode == kPanelRotate ? 3 : 2; }

// Scale and size give the shared button 16 to the Proportional flag; the other modes read SubMode
// there. Drawing, toggling, stepping and editing all ask this one test, so a new mode has to be
// settled here first.
bool UsesProportional(uint8_t mode) { return mode == kPanelScale || mode == kPanelSize; }

// ---- Remembered values per mode ---------------------------------------------------------------

void StoreValues(TTransformPanel& p) {
    // The target slots depend on Mode and SubMode as they are now, so callers store first and
    // switch afterwards. Storing after the switch would write, say, an angle into a percentage.
    switch (p.Mode) {
        case kPanelPosition:
            // An absolute position has no slot: LoadValues derives it again from the frame, so
            // typed coordinates are dropped when the mode, sub-mode or reference point changes.
            if (p.SubMode == 1) {
                p.PositionOffsetX = p.ValueA;
                p.PositionOffsetY = p.ValueB;
            }
            break;
        case kPanelRotate:
            p.Angle = p.ValueA;
            if (p.SubMode == 1) {
                p.CentreOffsetX = p.ValueB;
                p.CentreOffsetY = p.ValueC;
            } else {
                p.CentreX = p.ValueB;
                p.CentreY = p.ValueC;
            }
            break;
        case kPanelScale:
            p.PercentX = p.ValueA;
            p.PercentY = p.ValueB;
            break;
        case kPanelSize:
            p.Width = p.ValueA;
            p.Height = p.ValueB;
            break;
        default:
            p.TiltX = p.ValueA;
            p.TiltY = p.ValueB;
            break;
    }
}

void LoadValues(TTransformPanel& p) {
    // Only rotate fills the third value; zeroing it first keeps a centre coordinate from lingering
    // in ValueC after a change to a two-row mode.
    p.ValueC = 0.0f;
    switch (p.Mode) {
        case kPanelPosition:
            if (p.SubMode == 1) {
                p.ValueA = p.PositionOffsetX;
                p.ValueB = p.PositionOffsetY;
            } else {
                // Absolute positions start at the reference point's present place.
                GetReferencePoint(p.Frame, p.Reference, p.ValueA, p.ValueB);
            }
            break;
        case kPanelRotate:
            p.ValueA = p.Angle;
            p.ValueB = p.SubMode == 1 ? p.CentreOffsetX : p.CentreX;
            p.ValueC = p.SubMode == 1 ? p.CentreOffsetY : p.CentreY;
            break;
        case kPanelScale:
            p.ValueA = p.PercentX;
            p.ValueB = p.PercentY;
            break;
        case kPanelSize:
            p.ValueA = p.Width;
            p.ValueB = p.Height;
            break;
        default:
            p.ValueA = p.TiltX;
            p.ValueB = p.TiltY;
            break;
    }
}

// ---- Drawing ------------------------------------------------------------------------------------

TScreenRect& Button(TTransformPanel& p, int i) { return p.Buttons[i]; }

// Value rows lie two text rows apart below the title. With FirstRow 6 they are text rows 7, 9 and
// 11, which leaves room for boxes taller than one text row.
int RowOf(const TTransformPanel& p, int row) { return p.FirstRow + 1 + 2 * row; }

// The text cell of a value: one column right of and one row below the value box's corner.
int16_t ValueColumn(const TTransformPanel& p, int row) {
    return Short(p.Buttons[kFirstRowButton + 3 * row + 1].X1 / 8 + 1);
}

void DrawValue(TTransformPanel& p, int row) {
    if (row >= RowsOf(p.Mode)) return;
    WriteTextAt(ValueColumn(p, row), Short(RowOf(p, row)), FormatNumber(8, 3, Value(p, row)), kColourWhite,
                kColourBlack, false);
}

void DrawStepButton(TTransformPanel& p, int index, bool pressed) {
    const int row = (index - kFirstRowButton) / 3;
    const bool plus = (index - kFirstRowButton) % 3 == 2;
    std::string bitmap = plus ? "StepPlus" : "StepMinus";
    // In scale mode the plus place serves as a mirror button, so its picture changes with the
    // axis. The minus place is hidden in that mode by DrawModeContent.
    if (plus && p.Mode == kPanelScale) bitmap = row == 0 ? "Spiegeln" : "SpiegelnY";
    DrawPictureButton(bitmap, Button(p, index), kColourFace, pressed);
}

void DrawModeButton(TTransformPanel& p, int mode, bool pressed) {
    DrawPictureButton(kModeBitmaps[mode - 1], Button(p, kFirstModeButton + mode - 1), kColourBlueGrey, pressed);
}

void DrawSubModeButton(TTransformPanel& p, bool pressed) {
    std::string caption;
    if (UsesProportional(p.Mode))
        caption = GetMessageText(p.Proportional ? kMsgProportional : kMsgFree, 15);
    else
        caption = GetMessageText(p.SubMode == 1 ? kMsgRelative : kMsgAbsolute, 8);
    // Tilt has no second way to read its values, so the caption gets a different colour there, and
    // ToggleSubMode ignores the click.
    DrawButton(caption, Button(p, kSubModeButton), kColourFace, p.Mode == kPanelTilt ? 7 : kColourBlack,
               pressed);
}

// The inside of a reference button filled in the colour.
void FillReferenceMark(TTransformPanel& p, int reference, uint16_t colour) {
    const TScreenRect& b = p.Buttons[kFirstReferenceButton + reference - 1];
    SetDrawMode(platform::R2_COPYPEN, colour);
    FillRectByLines(Short(b.X1 + 1), Short(b.Y1 + 1), Short(b.X2 - 1), Short(b.Y2 - 1));
}

// The title, the value rows, the mode picture and the sub-mode button of the mode.
void DrawModeContent(TTransformPanel& p) {
    // Besides drawing, this decides which row buttons can be clicked, because ButtonUnderCursor
    // skips those whose Visible is 0. LayOut marks all three rows visible, so this has to run
    // after each LayOut, or the hidden buttons of the mode would react to clicks.
    const TPopupPanel& panel = p.Panel;
    const int titleY = p.FirstRow * 16;
    FillRectangleRgb(panel.X1 + 3, titleY, panel.X2 - 3, titleY + 15, kTitleBoxRgb);
    SetDrawColour(kColourBlack);
    DrawLabelText(p.ContentX, titleY + 1, GetMessageText(static_cast<int16_t>(kMsgModeTitle + p.Mode - 1), 20));
    // Rows: clear the area, then draw what the mode shows.
    FillRectangleRgb(panel.X1 + 3, RowOf(p, 0) * 16 - 4, panel.X2 - 3, RowOf(p, 2) * 16 + 20, kGreyFaceColour);
    const char* labels[5][3] = {{"X", "Y", ""}, {"", "X", "Y"}, {"X", "Y", ""}, {"X", "Y", ""}, {"H", "V", ""}};
    for (int row = 0; row < 3; ++row) {
        const bool shown = row < RowsOf(p.Mode);
        const int minus = kFirstRowButton + 3 * row;
        // Set before the drawing below, which reads it. Scale drops the minus button since its
        // plus partner flips the sign instead of stepping.
        Button(p, minus).Visible = shown && p.Mode != kPanelScale ? 1 : 0;
        Button(p, minus + 1).Visible = shown ? 1 : 0;
        Button(p, minus + 2).Visible = shown ? 1 : 0;
        if (!shown) continue;
        const int y = RowOf(p, row) * 16 - 4;
        std::string label = labels[p.Mode - 1][row];
        if (p.Mode == kPanelRotate && row == 0) label = GetMessageText(kMsgAngle, 3);
        SetDrawColour(p.Mode == kPanelRotate && row > 0 ? kSelectionColour : kColourBlack);
        DrawLabelText(p.ContentX, y + 8, label);
        if (Button(p, minus).Visible) DrawStepButton(p, minus, false);
        DrawStepButton(p, minus + 2, false);
        const TScreenRect& box = Button(p, minus + 1);
        SetDrawMode(platform::R2_COPYPEN, kColourWhite);
        FillRectByLines(box.X1, box.Y1, box.X2, box.Y2);
        SetDrawMode(platform::R2_COPYPEN, 8);
        DrawFrameRect(box.X1, box.Y1, box.X2 + 1, box.Y2 + 1);
        DrawValue(p, row);
    }
    const int pictureY = (p.FirstRow + 9) * 16;
    const bool angleMode = p.Mode == kPanelRotate || p.Mode == kPanelTilt;
    DrawBitmapResource(p.ContentX + 88, pictureY + 4, 56, 56, angleMode ? "UMFGrad" : "UMFPos", platform::SRCCOPY);
    DrawSubModeButton(p, false);
    SetCopyMode();
}

// Draws from the back to the front: the face covers the whole panel, so the buttons and the mode
// content have to follow it. It relies on rectangles already placed by LayOut.
void DrawPanel(TTransformPanel& p) {
    TPopupPanel& panel = p.Panel;
    DrawPanelFace(panel.X1, panel.Y1, panel.X2, panel.Y2, GetMessageText(kMsgCaption, 20), 5, panel.X2 - 22);
    MakeBitmapButton(Button(p, kCloseButton), Short(panel.X2 - 22), Short(panel.Y1 + 4), "Abbruch");
    for (int mode = 1; mode <= 5; ++mode) DrawModeButton(p, mode, mode == p.Mode);
    const int pictureY = (p.FirstRow + 9) * 16;
    DrawBitmapResourceKeyed(p.ContentX + 4, pictureY, 80, 64, "UMFBezug", 0xDCDCDC, 0xC0C0C0);
    // The marks go on top of the picture just drawn, so this loop has to stay behind it. Exactly
    // one mark, that of Reference, gets the selection colour.
    for (int r = 1; r <= 9; ++r) FillReferenceMark(p, r, r == p.Reference ? kSelectionColour : kColourWhite);
    if (p.AllowDuplicate)
        DrawBitmapButton(GetMessageText(kMsgDuplicate, 20), "UmfDupliz", Button(p, kDuplicateButton), kColourFace,
                         kColourBlack, false);
    DrawBitmapButton(GetMessageText(kMsgApply, 20), "Mass", Button(p, kApplyButton), kColourFace, kColourBlack, false);
    DrawModeContent(p);
}

// Places every button from the panel's corner.
void LayOut(TTransformPanel& p) {
    // Has to run again whenever the panel has moved, since drawing and hit testing both use these
    // absolute rectangles. ContentX is a multiple of 8, which keeps the value boxes aligned with
    // the text columns that ValueColumn computes.
    const TPopupPanel& panel = p.Panel;
    const int x1 = panel.X1, x2 = panel.X2, y1 = panel.Y1;
    p.ContentColumn = Short(x1 / 8 + 2);
    p.ContentX = Short(p.ContentColumn * 8);
    p.Buttons[kCaptionStrip] = TScreenRect{1, Short(x1), Short(y1), Short(x2 - 49), Short(y1 + 22)};
    p.Buttons[kCloseButton] = TScreenRect{1, Short(x2 - 22), Short(y1 + 4), Short(x2), Short(y1 + 26)};
    // Five mode buttons share the width left after a 3 pixel margin: a panel 176 wide gives (176 -
    // 3) / 5 = 34 pixels for each.
    const int w = (x2 - x1 - 3) / 5;
    for (int m = 0; m < 5; ++m) {
        const int x = x1 + 3 + m * w;
        p.Buttons[kFirstModeButton + m] = TScreenRect{1, Short(x), Short(y1 + 26), Short(x + w - 1), Short(y1 + 26 + w - 3)};
    }
    const int bottom = y1 + 26 + w - 3;
    // Rounds up to the next full text row so that the title clears the mode buttons. With y1 = 32
    // and w = 34, bottom is 89 and FirstRow is 104 / 16 = 6, which puts the title at pixel 96.
    p.FirstRow = Short((bottom + 15) / 16);
    for (int row = 0; row < 3; ++row) {
        // The box reaches 4 pixels above and 4 below its 16 pixel text row, so the value text sits
        // centred in a height of 24.
        const int top = RowOf(p, row) * 16 - 4, low = RowOf(p, row) * 16 + 20;
        const int b = kFirstRowButton + 3 * row;
        p.Buttons[b] = TScreenRect{1, Short(p.ContentX + 24), Short(top), Short(p.ContentX + 48), Short(low)};
        p.Buttons[b + 1] = TScreenRect{1, Short(p.ContentX + 48), Short(top), Short(x2 - 27), Short(low)};
        p.Buttons[b + 2] = TScreenRect{1, Short(x2 - 27), Short(top), Short(x2 - 3), Short(low)};
    }
    const int subY = (p.FirstRow + 7) * 16;
    p.Buttons[kSubModeButton] = TScreenRect{1, Short(x1 + 3), Short(subY), Short(x2 - 2), Short(subY + 24)};
    const int pictureY = (p.FirstRow + 9) * 16;
    for (int r = 0; r < 9; ++r) {
        const int x = p.ContentX + 10 + 28 * (r % 3), y = pictureY + 6 + 20 * (r / 3);
        p.Buttons[kFirstReferenceButton + r] = TScreenRect{1, Short(x), Short(y), Short(x + 10), Short(y + 10)};
    }
    p.Buttons[kDuplicateButton] = TScreenRect{static_cast<uint8_t>(p.AllowDuplicate ? 1 : 0), Short(x1 + 3),
                                              Short(pictureY + 72), Short(x2 - 2), Short(pictureY + 96)};
    p.Buttons[kApplyButton] = TScreenRect{1, Short(x1 + 3), Short(pictureY + 98), Short(x2 - 2), Short(pictureY + 122)};
}

// The callback takes no arguments, so it finds the panel through the global pointer; the test
// covers a repaint while no panel exists.
void RepaintPanel() {
    if (TransformPanel != nullptr) DrawPanel(*TransformPanel);
}

// ---- Actions -------------------------------------------------------------------------------------

void SelectMode(TTransformPanel& p, uint8_t mode) {
    // Parks the values under the old mode, which is why p.Mode changes only further down. The old
    // button is drawn released before the new one is drawn pressed, so choosing the current mode
    // again still leaves it pressed.
    StoreValues(p);
    DrawModeButton(p, p.Mode, false);
    DrawModeButton(p, mode, true);
    p.Mode = mode;
    p.Step = mode == kPanelRotate || mode == kPanelScale ? 1.0f : 0.1f;
    LoadValues(p);
    DrawModeContent(p);
    WaitMouseButtonsUp();
}

// In absolute position mode the reload replaces the shown values with the place of the new
// reference point. In the other cases the store and load return the same values, and the point
// takes effect only when the map is built.
void SelectReference(TTransformPanel& p, uint8_t reference) {
    StoreValues(p);
    FillReferenceMark(p, p.Reference, kColourWhite);
    p.Reference = reference;
    FillReferenceMark(p, p.Reference, kSelectionColour);
    LoadValues(p);
    for (int row = 0; row < RowsOf(p.Mode); ++row) DrawValue(p, row);
    SetCopyMode();
    WaitMouseButtonsUp();
}

void ToggleSubMode(TTransformPanel& p) {
    if (p.Mode == kPanelTilt) {
        WaitMouseButtonsUp();
        return;
    }
    // Comes before the flip because offsets and absolute centres have separate slots. Turning
    // rotate from offset to absolute saves the offset, shows CentreX and CentreY, and a second
    // toggle brings the offset back.
    StoreValues(p);
    if (UsesProportional(p.Mode))
        p.Proportional = p.Proportional ? 0 : 1;
    else
        p.SubMode = p.SubMode == 1 ? 2 : 1;
    DrawSubModeButton(p, true);
    LoadValues(p);
    for (int row = 0; row < RowsOf(p.Mode); ++row) DrawValue(p, row);
    WaitMouseButtonsUp();
    DrawSubModeButton(p, false);
    SetCopyMode();
}

// A minus or plus button (a mirror button in scale mode).
void StepValue(TTransformPanel& p, int index) {
    const int row = (index - kFirstRowButton) / 3;
    const bool plus = (index - kFirstRowButton) % 3 == 2;
    DrawStepButton(p, index, true);
    const bool mirror = plus && p.Mode == kPanelScale;
    const float step = plus ? p.Step : -p.Step;
    // A mirror click only changes the sign: 100 percent becomes -100, and a second click restores
    // it. Otherwise the signed step is added, so an angle of 30 becomes 31 or 29.
    auto change = [&](float& v) { v = mirror ? -v : v + step; };
    change(Value(p, row));
    if (p.Proportional && UsesProportional(p.Mode) && row < 2) change(Value(p, 1 - row));
    for (int r = 0; r < RowsOf(p.Mode); ++r) DrawValue(p, r);
    WaitMouseButtonsUp();
    DrawStepButton(p, index, false);
    SetCopyMode();
}

// Edits one value in place and reports through exitCode how the field was left. The limits depend
// on what the row means: in rotate mode only row 0 is an angle, the other rows are coordinates and
// keep the wide range.
void EditValue(TTransformPanel& p, int row, uint8_t& exitCode) {
    float maximum = 10000.0f, minimum = -10000.0f;
    if (p.Mode == kPanelRotate && row == 0) {
        maximum = 360.0f;
        minimum = -360.0f;
    } else if (p.Mode == kPanelTilt) {
        maximum = 45.0f;
        minimum = -45.0f;
    }
    const float old = Value(p, row);
    EditFloatField3(Value(p, row), ValueColumn(p, row), Short(RowOf(p, row)), maximum, minimum, exitCode);
    // Keeps the ratio of the two sides: with 20 by 10, typing 30 multiplies the partner by 30 / 20
    // and gives 15. An old value of 0 has no ratio, so the partner then stays as it is.
    if (p.Proportional && UsesProportional(p.Mode) && row < 2 && old != 0.0f && Value(p, row) != old) {
        float& other = Value(p, 1 - row);
        other = other * (Value(p, row) / old);
        DrawValue(p, 1 - row);
    }
    SetCopyMode();
}

// The first enabled button under the cursor, -1 for none.
int ButtonUnderCursor(const TTransformPanel& p) {
    for (int i = 0; i < kTransformPanelButtons; ++i)
        if (p.Buttons[i].Visible && IsCursorInRect(p.Buttons[i])) return i;
    return -1;
}

// Stops at the ends instead of wrapping. In rotate mode going down runs 0, 1, 2, 2 and going up
// runs 2, 1, 0, 0; with two rows the last one is 1. Exit codes not listed, page up among them,
// lead to the first row.
int NextFocus(const TTransformPanel& p, int focus, uint8_t exitCode) {
    const int last = RowsOf(p.Mode) - 1;
    switch (exitCode) {
        case kExitAccept:
        case kExitDown: return focus == 0 ? 1 : last;
        case kExitUp: return focus <= 1 ? 0 : 1;
        case kExitPageDown: return last;
        default: return 0;
    }
}

enum class TPanelEnd { Running, Accepted, Cancelled };

// Handles a left click on button b; the focus goes back to ValueA unless a value box was
// clicked.
TPanelEnd HandleButton(TTransformPanel& p, int b, int& focus) {
    // Also keeps the focus valid across a mode change: row 2 exists only in rotate mode.
    focus = 0;
    if (b == kCaptionStrip) {
        DragPanel(p.Panel);
        // The drag changes only the panel's own rectangle, so the buttons must be placed anew
        // before they are drawn or tested.
        LayOut(p);
        DrawPanel(p);
        return TPanelEnd::Running;
    }
    if (b == kCloseButton) return TPanelEnd::Cancelled;
    if (b >= kFirstModeButton && b < kFirstModeButton + 5) {
        SelectMode(p, static_cast<uint8_t>(b - kFirstModeButton + 1));
        return TPanelEnd::Running;
    }
    if (b >= kFirstRowButton && b < kSubModeButton) {
        if ((b - kFirstRowButton) % 3 == 1) {
            focus = (b - kFirstRowButton) / 3;
            WaitMouseButtonsUp();
        } else {
            StepValue(p, b);
        }
        return TPanelEnd::Running;
    }
    if (b == kSubModeButton) {
        ToggleSubMode(p);
        return TPanelEnd::Running;
    }
    if (b >= kFirstReferenceButton && b < kDuplicateButton) {
        SelectReference(p, static_cast<uint8_t>(b - kFirstReferenceButton + 1));
        return TPanelEnd::Running;
    }
    // Only duplicate and apply get this far, as every lower index has returned above. The first
    // can be hit only where duplication is allowed, because its Visible flag is 0 otherwise.
    WaitMouseButtonsUp();
    p.Result = b == kDuplicateButton ? kTransformDuplicate : kTransformOnly;
    return TPanelEnd::Accepted;
}

// Each pass blocks in one value field, then checks what ended it in a fixed order: view event,
// cancel key, F1, mouse, and last the keys that move the focus. The value has already been changed
// in the panel when the outcome is judged.
TPanelEnd RunPanelLoop(TTransformPanel& p) {
    int focus = 0;
    for (;;) {
        TrackCursor();
        uint8_t exitCode = kExitNone;
        EditValue(p, focus, exitCode);
        // A view event is consumed here, and the pass restarts at the first field, so the exit
        // code it came with is not taken for a command.
        if (ViewEvent != 0) {
            ViewEvent = 0;
            focus = 0;
            continue;
        }
        if (exitCode == kExitCancel) return TPanelEnd::Cancelled;
        if (exitCode == kExitFirstFunctionKey) {
            // F1 accepts with the result preset at opening, but never duplicates where
            // duplication is not offered.
            if (!p.AllowDuplicate) p.Result = kTransformOnly;
            return TPanelEnd::Accepted;
        }
        ReadMouseAfterField();  // a click that ended the field counts though it is over
        if (MouseButtons == kMouseRight) return TPanelEnd::Cancelled;
        if (MouseButtons == kMouseLeft) {
            const int b = ButtonUnderCursor(p);
            if (b >= 0) {
                const TPanelEnd end = HandleButton(p, b, focus);
                if (end != TPanelEnd::Running) return end;
                continue;
            }
            // A left click beside the buttons does nothing of its own; waiting for the release
            // keeps the same press from being seen again in the next pass.
            WaitMouseButtonsUp();
        }
        focus = NextFocus(p, focus, exitCode);
    }
}

}  // namespace

// ---- Reference points and maps ---------------------------------------------------------------

// Asked in every pass of the command wait: a missing buffer file counts as empty, without
// the error box of the checked file routines.
bool ActiveObjectsPresent() {
    return ActiveBufferInUse != 0 && GetFileSizeQuiet(ActiveFile()) >= static_cast<int32_t>(sizeof(TVectorRecord));
}

TWorldRect ActiveObjectsFrame() {
    TExtentsPair2D box{};
    GetFileBoundsPair2DBuffered(ActiveFile(), true, box);
    return TWorldRect{op::ExtentsMin, box.Min.X, box.Min.Y, op::ExtentsMax, box.Max.X, box.Max.Y};
}

void GetReferencePoint(const TWorldRect& frame, int number, float& x, float& y) {
    // Leaves x and y as they were for a number out of range, so callers should initialise them.
    if (number < 1 || number > 9) return;
    const float xs[3] = {frame.X1, (frame.X1 + frame.X2) / 2.0f, frame.X2};
    const float ys[3] = {frame.Y2, (frame.Y1 + frame.Y2) / 2.0f, frame.Y1};
    x = xs[(number - 1) % 3];
    y = ys[(number - 1) / 3];
}

// Pure arithmetic with no panel state. Rotate takes its centre from b and c and ignores rx and ry;
// position uses neither; scale, size and tilt keep the reference point fixed.
TPlaneMap TransformPanelMap(uint8_t mode, float a, float b, float c, float rx, float ry, const TWorldRect& frame) {
    switch (mode) {
        case kPanelPosition: return MoveMap(a, b);
        case kPanelRotate: return RotateMapAbout(b, c, a * kDegree);
        case kPanelScale: return ScaleMapAbout(rx, ry, a / 100.0, b / 100.0);
        case kPanelSize: {
            const double width = double{frame.X2} - frame.X1, height = double{frame.Y2} - frame.Y1;
            // Turns the wanted length into a factor: a frame 20 wide and a = 30 give 1.5. The
            // threshold prevents a division by zero for a flat frame, such as a single vertical
            // line.
            const double fx = width <= 0.0001 ? 0.0 : a / width;
            const double fy = height <= 0.0001 ? 0.0 : b / height;
            return ScaleMapAbout(rx, ry, fx, fy);
        }
        case kPanelTilt: {
            // x' = x - (y - ry) ta;  y' = y + (x' - rx) tb
            const double ta = std::tan(a * kDegree), tb = std::tan(b * kDegree);
            TPlaneMap m;
            m.A = 1.0;
            m.B = -ta;
            m.E = ry * ta;
            m.C = tb;
            m.D = 1.0 - ta * tb;
            m.F = tb * (ry * ta - rx);
            return m;
        }
        default: return TPlaneMap{};
    }
}

void TransformActiveObjects(const TPlaneMap& map, bool eraseFirst) {
    const std::string active = ActiveFile();
    HideSoftwareCursor();
    // Has to precede the rewrite: the file is the only source of the old picture, and once it
    // holds the new coordinates the old lines can no longer be traced.
    if (eraseFirst) DrawVectorFile(active, platform::R2_COPYPEN, PlateColour, kDrawIgnoreColours);
    TransformRecordFile(active, map);
    SetFillStyle(8, kSelectionColour);
    DrawVectorFile(active, platform::R2_COPYPEN, kSelectionColour, kSelectionDrawFlags);
    FlushPolygon();
    SetCopyMode();
}

void MoveActiveObjects(bool eraseFirst, float dx, float dy) {
    if (dx == 0.0f && dy == 0.0f) return;
    TransformActiveObjects(MoveMap(dx, dy), eraseFirst);
}

// ---- The panel ----------------------------------------------------------------------------------

bool RunTransformPanel(const TWorldRect& frame, TTransformSettings& settings, bool allowDuplicate) {
    HideSoftwareCursor();
    const uint8_t savedShape = CursorShape;
    CursorShape = kArrowShape;
    // Set before the panel opens, because RepaintPanel draws through this pointer.
    TransformPanel = new TTransformPanel{};
    TTransformPanel& p = *TransformPanel;
    // Mode - 1 indexes the bitmap and label tables and Reference - 1 a button, so values out of
    // range are pulled in here: a Mode of 0 becomes 1. A SubMode other than 1 counts as 2.
    p.Mode = std::clamp<uint8_t>(settings.Mode, 1, 5);
    p.SubMode = settings.SubMode == 1 ? 1 : 2;
    p.Reference = std::clamp<uint8_t>(settings.Reference, 1, 9);
    p.Result = settings.Result;
    p.ValueA = settings.ValueA;
    p.ValueB = settings.ValueB;
    p.ValueC = settings.ValueC;
    p.Frame = frame;
    p.ThirdRowAllowed = 0;
    p.AllowDuplicate = allowDuplicate ? 1 : 0;

    TPopupPanel& panel = p.Panel;
    panel.X1 = Short(ScreenWidth - kPanelWidth);
    panel.X2 = ScreenWidth;
    panel.Y1 = Short((MenuPanelRect.Y1 / 16 + 1) * 16);
    panel.Y2 = Short(panel.Y1 + kPanelHeight);
    panel.Rows = kPanelRows;
    panel.CellAligned = 1;
    LayOut(p);
    OpenPanelWithCallback(RepaintPanel, panel);

    p.CentreX = (frame.X1 + frame.X2) / 2.0f;
    p.CentreY = (frame.Y1 + frame.Y2) / 2.0f;
    p.PercentX = p.PercentY = 100.0f;
    p.Width = frame.X2 - frame.X1;
    p.Height = frame.Y2 - frame.Y1;
    // A size kept from the last use belongs to an earlier frame. Taking the present one here stops
    // StoreValues from overwriting the fresh Width and Height with it.
    if (p.Mode == kPanelSize) {
        p.ValueA = p.Width;
        p.ValueB = p.Height;
    }
    // Choosing the mode stores the shown values into its slots and reloads them: the
    // last-used mode shows the values of its last use, every other mode its start values.
    StoreValues(p);
    p.Step = p.Mode == kPanelRotate || p.Mode == kPanelScale ? 1.0f : 0.1f;
    LoadValues(p);
    DrawPanel(p);
    // Sets what F1 will mean: a duplicate where that is offered. The duplicate and apply buttons
    // set their own result over it.
    p.Result = kTransformDuplicate;

    const TPanelEnd end = RunPanelLoop(p);

    // Written back after a cancel as well, so the next opening starts from the mode, reference and
    // values last shown. Proportional is not among them and starts switched off at each opening.
    settings.Mode = p.Mode;
    settings.SubMode = p.SubMode;
    settings.Reference = p.Reference;
    settings.Result = p.Result;
    settings.ValueA = p.ValueA;
    settings.ValueB = p.ValueB;
    settings.ValueC = p.ValueC;
    // The panel is a member of the object deleted next, so it must be closed first.
    ClosePanelWithCallback(panel);
    delete TransformPanel;
    TransformPanel = nullptr;
    CursorShape = savedShape;
    return end == TPanelEnd::Accepted;
}

void ApplyTransformPanel(TWorldRect& frame, bool allowDuplicate) {
    if (!ActiveObjectsPresent()) return;
    TTransformSettings& s = TransformSettings;
    if (RunTransformPanel(frame, s, allowDuplicate)) {
        HideSoftwareCursor();
        // Taken before either file is changed, so that it holds the layer without the duplicate
        // and the objects in their old place.
        TakeUndoSnapshot(kUndoCurrentLayer | kUndoActiveObjects);
        // The copy must come before the transform, as it is the untransformed objects that stay
        // behind in the layer.
        if (s.Result == kTransformDuplicate) {
            CopyVectorFile(ActiveFile(), CurrentLayerFileName(), kCopyDraw, CurrentLayerPen());
            UpdateCurrentLayerRecordCount();
        }
        float rx = 0.0f, ry = 0.0f;
        GetReferencePoint(frame, s.Reference, rx, ry);
        // With a duplicate the old picture stays on the screen, since it now shows the copy in the
        // layer; only a plain transform erases it.
        const bool eraseFirst = s.Result == kTransformOnly;
        switch (s.Mode) {
            case kPanelPosition:
                // Absolute values name the target of the reference point, so its present place is
                // subtracted: from (10, 5) to (25, 5) is a move by (15, 0). A zero move is dropped
                // by MoveActiveObjects. The settings keep the difference, which does no harm
                // because sub-mode 2 reloads its values from the frame.
                if (s.SubMode == 2) {
                    s.ValueA -= rx;
                    s.ValueB -= ry;
                }
                MoveActiveObjects(eraseFirst, s.ValueA, s.ValueB);
                break;
            case kPanelRotate: {
                // The centre typed as an offset stays an offset in the settings, so that the
                // next opening shows it as typed.
                const float cx = s.SubMode == 1 ? s.ValueB + rx : s.ValueB;
                const float cy = s.SubMode == 1 ? s.ValueC + ry : s.ValueC;
                TransformActiveObjects(TransformPanelMap(s.Mode, s.ValueA, cx, cy, rx, ry, frame), eraseFirst);
                break;
            }
            default:
                TransformActiveObjects(TransformPanelMap(s.Mode, s.ValueA, s.ValueB, s.ValueC, rx, ry, frame),
                                       eraseFirst);
                break;
        }
        // Measured again from the file, since the bounds of turned objects do not follow from the
        // old frame. After a cancel the caller's frame stays unchanged.
        frame = ActiveObjectsFrame();
    }
    WaitMouseButtonsUp();
}

void ApplyTransformPanel() {
    if (!ActiveObjectsPresent()) return;
    TWorldRect frame = ActiveObjectsFrame();
    ApplyTransformPanel(frame, true);
}

void RunTransformCommand() {
    // When the selection fails, the panel is skipped, but the default command mode is still
    // entered. The wait lets go of the picking click before the panel starts reading the mouse.
    if (SelectForEditChecked()) {
        WaitMouseButtonsUp();
        TWorldRect frame = ActiveObjectsFrame();
        ApplyTransformPanel(frame, true);
    }
    EnterDefaultCommandMode();
}

// Drops the panel object without closing its window or writing the settings back. It must not run
// inside RunTransformPanel, which holds a reference to the object until its end. With no panel
// open it does nothing.
void ResetTransformPanel() {
    delete TransformPanel;
    TransformPanel = nullptr;
}

}  // namespace zevo
