#include "ui/StepValues.h"

#include <algorithm>
#include <cmath>

#include "core/Colours.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NamedBitmaps.h"
#include "core/NumberFormat.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/SystemServices.h"
#include "platform/Dc.h"
#include "ui/BitmapButtons.h"
#include "ui/CursorTracking.h"
#include "ui/DialogLayout.h"
#include "ui/EntryFields.h"
#include "ui/GraphicToolbar.h"
#include "ui/PanelFaces.h"
#include "ui/RedrawModes.h"
#include "ui/StatusLine.h"
#include "ui/Waits.h"

namespace zevo {

namespace {

constexpr uint16_t kFrameColour = 8;
constexpr uint16_t kBarBoxColour = 7;
constexpr uint8_t kF1Code = 59;
constexpr uint8_t kExitF1 = 8;
constexpr int16_t kFirstRepeatDelay = 40;
constexpr int16_t kRepeatDelay = 5;
constexpr int kPanelWidth = 172;
// The caption of a panel with a face starts 8 pixels in and ends before OK (48 pixels from
// the right edge) or, without the buttons, 4 pixels before the edge; the caption of the
// variant inside another panel starts 6 pixels in.
constexpr int kCaptionLeft = 8;
constexpr int kButtonsRoom = 48;
constexpr int kEdgeRoom = 4;
constexpr int kInnerCaptionLeft = 6;
constexpr int kInnerCaptionTop = 8;
// The status-line variant's two step buttons with the value between them: 16 cells.
constexpr int kBarWidth = 8 * 16;
// The bar's first cell column at the least: the typed input before it keeps 9 cells after
// its first column (1).
constexpr size_t kLeastBarColumn = 10;

float Clamp(float value, float minimum, float maximum) {
    if (value < minimum) value = minimum;
    if (value > maximum) value = maximum;
    return value;
}

int16_t CurrentHundredths() {
    uint16_t hundredths = 0;
    GetHundredths(hundredths);
    return static_cast<int16_t>(hundredths);
}

// The value as the dialogs show it: total width 8, cut to `cut` characters.
std::string StepValueText(const TStepDialog& dialog, size_t cut) {
    std::string text = FixedPointText(dialog.Value, 8, dialog.Decimals);
    if (text.size() > cut) text.resize(cut);
    return text;
}

void FrameRect(const TScreenRect& r) {
    SetLineStyle(0, 0xFFFF, 1);
    SetDrawMode(platform::R2_COPYPEN, kFrameColour);
    DrawFrameRect(r.X1, r.Y1, r.X2, r.Y2);
}

// The two step buttons of a panel or of the status line, framed.
void DrawStepButtons(TScreenRect& minus, TScreenRect& plus) {
    DrawBitmapButton(" ", "StepMinus", minus, kColourFace, kColourBlack, false);
    DrawBitmapButton(" ", "StepPlus", plus, kColourFace, kColourBlack, false);
    FrameRect(minus);
    FrameRect(plus);
}

// Steps the value once by `delta` while a step button is held and its repeat time has
// passed; limited to [Minimum, Maximum] (with a beep when asked). True when it stepped.
bool RepeatStep(TStepDialog& dialog, float delta, uint8_t state, bool beepAtLimit) {
    if (!TimeStepElapsed(dialog.RepeatStamp, dialog.RepeatDelay)) return false;
    dialog.Value += delta;
    if (dialog.Value < dialog.Minimum) {
        dialog.Value = dialog.Minimum;
        if (beepAtLimit) SignalBeep();
    } else if (dialog.Value > dialog.Maximum) {
        dialog.Value = dialog.Maximum;
        if (beepAtLimit) SignalBeep();
    }
    dialog.RepeatDelay = dialog.RepeatState == state ? kRepeatDelay : kFirstRepeatDelay;
    dialog.RepeatState = state;
    return true;
}

// The width of a caption as the small bold font draws it: without the "|" that asks for
// the grey bar and without trailing blanks.
int CaptionWidth(const std::string& caption) {
    std::string shown = !caption.empty() && caption[0] == '|' ? caption.substr(1) : caption;
    TrimTrailingBlanks(shown);
    return GetSmallBoldTextWidth(shown);
}

// A panel width that holds the caption whole between `left` pixels from its left edge and
// `right` pixels from its right edge: at least `least`, at most the window's width less 2.
int WidthForCaption(const std::string& caption, int left, int right, int least) {
    return std::min(std::max(least, left + CaptionWidth(caption) + right), ScreenWidth - 2);
}

// Places the panel `width` pixels wide and its buttons (layout steps 1 to 6); opens
// nothing, draws nothing.
void LayOutStepDialog(int16_t column, int16_t row, bool inSidePanel, bool withButtons, int width,
                      TStepDialog& dialog) {
    TPopupPanel& p = dialog.Panel;
    p.SavedScreen = nullptr;
    const int room = GraphicArea.Y2 - GraphicArea.Y1 - 4;
    if (room < (row + 5) * 16) row = static_cast<int16_t>(room / 16 - 5);
    ClearWheelDelta();
    int x1 = 8 * column;
    if (x1 > ScreenWidth - width - 2) x1 = ScreenWidth - width - 2;
    int y1 = 0;
    if (inSidePanel && withButtons) y1 = MenuPanelRect.Y1 + 16 * (row + 2) + 4;
    else if (inSidePanel) y1 = MenuPanelRect.Y1 + 17 * (row + 2) + 1;
    else y1 = 16 * row + 1;
    p.X1 = static_cast<int16_t>(x1);
    p.X2 = static_cast<int16_t>(x1 + width);
    p.Y1 = static_cast<int16_t>(y1);
    // The cell row of the value: (Y1 + 30) / 16 rounded up (floor division for y < 0 too).
    const int top = y1 + 30;
    dialog.FieldRow = static_cast<int16_t>(top >= 0 ? (top + 15) / 16 : -((-top) / 16));
    p.Y2 = static_cast<int16_t>(16 * (dialog.FieldRow + 1) + 12);
    p.Rows = static_cast<int16_t>((p.Y2 - p.Y1) / 16 + 1);
    dialog.CancelButtonRect.Visible = withButtons ? 1 : 0;
    dialog.OkButtonRect.Visible = withButtons ? 1 : 0;
    const int16_t by1 = static_cast<int16_t>(16 * dialog.FieldRow - 4);
    const int16_t by2 = static_cast<int16_t>(16 * (dialog.FieldRow + 1) + 4);
    dialog.MinusButtonRect = TScreenRect{1, static_cast<int16_t>(p.X1 + 4), by1, static_cast<int16_t>(p.X1 + 32), by2};
    dialog.FieldColumn = static_cast<int16_t>(dialog.MinusButtonRect.X2 / 8 + 2);
    dialog.PlusButtonRect = TScreenRect{1, static_cast<int16_t>(p.X2 - 32), by1, static_cast<int16_t>(p.X2 - 4), by2};
    dialog.ValueBoxRect = TScreenRect{1, static_cast<int16_t>(dialog.MinusButtonRect.X2 + 1), by1,
                                      static_cast<int16_t>(dialog.PlusButtonRect.X1 - 1), by2};
}

// Layout step 7: step buttons, frames, the white value box and the value.
void DrawStepDialogBody(TStepDialog& dialog) {
    DrawStepButtons(dialog.MinusButtonRect, dialog.PlusButtonRect);
    const TScreenRect& box = dialog.ValueBoxRect;
    FrameRect(box);
    FillRectangleRgb(box.X1 + 1, box.Y1 + 1, box.X2 - 1, box.Y2 - 1, kRgbWhite);
    SetCopyMode();
    ShowStepValue(dialog);
}

void DrawStepDialogPanelCaption(const TStepDialog& dialog, const std::string& caption) {
    const TPopupPanel& p = dialog.Panel;
    SetDrawMode(platform::R2_COPYPEN, kColourBlack);
    DrawSmallBoldText(p.X1 + kInnerCaptionLeft, p.Y1 + kInnerCaptionTop, caption);
    ReportDialogCaption(caption, p.X1 + kInnerCaptionLeft, p.X2 - kEdgeRoom, TDialogFont::SmallBold,
                        TScreenRect{1, p.X1, p.Y1, p.X2, p.Y2});
}

void StartStepDialog(TStepDialog& dialog, float value, float minimum, float maximum, uint8_t decimals) {
    dialog.Text = "";
    dialog.Decimals = decimals;
    dialog.RepeatState = 0;
    dialog.RepeatDelay = kRepeatDelay;
    dialog.RepeatStamp = CurrentHundredths();
    dialog.Value = value;
    dialog.Minimum = minimum;
    dialog.Maximum = maximum;
}

// The value of the status-line variant, in the label font on the grey box between the
// step buttons (the box is filled again first, so that no longer text shows through).
void DrawBarValue(const TStepDialog& dialog, int x) {
    const TScreenRect& minus = dialog.BarMinusButtonRect;
    const TScreenRect& plus = dialog.BarPlusButtonRect;
    FillRectangleRgb(minus.X2, minus.Y1 + 1, plus.X1 - 1, minus.Y2 - 1, ColourNumberToColorRef(kBarBoxColour));
    SetDrawMode(platform::R2_COPYPEN, kColourBlack);
    DrawLabelText(x, minus.Y1 + 7, StepValueText(dialog, 8));
}

// The outer panel of InputValueWithPanel with its own Abbruch and OK; the label lies on the
// row below them.
void DrawOuterPanel(const TPopupPanel& outer, const std::string& title, const std::string& label,
                    TScreenRect& cancel, TScreenRect& ok) {
    DrawPanelFace(outer.X1, outer.Y1, outer.X2, outer.Y2, title, 2, outer.X2 - kButtonsRoom);
    SetDrawMode(platform::R2_COPYPEN, kColourBlack);
    DrawSmallBoldText(outer.X1 + kCaptionLeft, outer.Y1 + 32, label);
    ReportDialogCaption(label, outer.X1 + kCaptionLeft, outer.X2 - kEdgeRoom, TDialogFont::SmallBold,
                        TScreenRect{1, outer.X1, outer.Y1, outer.X2, outer.Y2});
    cancel = TScreenRect{1, static_cast<int16_t>(outer.X2 - 26), static_cast<int16_t>(outer.Y1 + 4),
                         static_cast<int16_t>(outer.X2 - 3), static_cast<int16_t>(outer.Y1 + 26)};
    ok = TScreenRect{1, static_cast<int16_t>(cancel.X1 - 22), cancel.Y1, static_cast<int16_t>(cancel.X2 - 22),
                     cancel.Y2};
    DrawButton("", cancel, kColourFace, kColourBlack, false);
    DrawBitmapResource(cancel.X1 + 3, cancel.Y1 + 3, 16, 16, "Abbruch", platform::SRCCOPY);
    DrawButton("", ok, kColourFace, kColourBlack, false);
    DrawBitmapResource(ok.X1 + 3, ok.Y1 + 3, 16, 16, "OK", platform::SRCCOPY);
}

}  // namespace

// ---- The panel dialog ---------------------------------------------------------------------

void OpenStepDialog(int16_t column, int16_t row, bool inSidePanel, const std::string& caption, bool withButtons,
                    TStepDialog& dialog) {
    const int width = WidthForCaption(caption, kCaptionLeft, withButtons ? kButtonsRoom : kEdgeRoom, kPanelWidth);
    LayOutStepDialog(column, row, inSidePanel, withButtons, width, dialog);
    TPopupPanel& p = dialog.Panel;
    OpenPanel(p);
    const int captionEnd = dialog.OkButtonRect.Visible != 0       ? p.X2 - kButtonsRoom
                           : dialog.CancelButtonRect.Visible != 0 ? p.X2 - 26
                                                                  : 0;
    DrawPanelFace(p.X1, p.Y1, p.X2, p.Y2, caption.empty() ? " " : caption, 2, captionEnd);
    MakeBitmapButton(dialog.CancelButtonRect, static_cast<int16_t>(p.X2 - 26), static_cast<int16_t>(p.Y1 + 4),
                     "Abbruch");
    MakeBitmapButton(dialog.OkButtonRect, static_cast<int16_t>(p.X2 - 48), static_cast<int16_t>(p.Y1 + 4), "OK");
    DrawStepDialogBody(dialog);
    dialog.Editing = 1;
    dialog.Result = 0;
}

void OpenStepDialogCaption(int16_t column, int16_t row, const std::string& caption, TStepDialog& dialog) {
    const bool withButtons = caption.empty() || caption[0] != '|';
    OpenStepDialog(column, row, true, caption, withButtons, dialog);
}

void OpenStepDialogPanel(int16_t column, int16_t row, const std::string& caption, TStepDialog& dialog) {
    LayOutStepDialog(column, row, true, false, WidthForCaption(caption, kInnerCaptionLeft, kEdgeRoom, kPanelWidth),
                     dialog);
    DrawStepDialogPanelCaption(dialog, caption);
    DrawStepDialogBody(dialog);
    dialog.Editing = 1;
    dialog.Result = 0;
}

void ShowStepValue(const TStepDialog& dialog) {
    // Padded to the 10 cells the text may take, so that a shorter value wipes a longer one.
    std::string text = StepValueText(dialog, 10);
    text.resize(10, ' ');
    WriteTextCell(dialog.FieldColumn, dialog.FieldRow, text, kColourWhite, kColourBlack);
}

// Returns after the field while it was left without a click elsewhere (its exit code is
// the result). Only one tracking step runs before the buttons are judged: a second one
// right after would read the buttons again and lose an Esc that the first turned into
// the right button. That step waits for the next message when nothing changed, so that a
// held step button or an idle dialog never spins a core.
void RunStepDialogStep(TStepDialog& dialog, bool wheel) {
    dialog.Result = 0;
    if (wheel && ApplyWheelStep(dialog.Value, dialog.Step)) {
        dialog.Value = Clamp(dialog.Value, dialog.Minimum, dialog.Maximum);
        ShowStepValue(dialog);
    }
    if (dialog.Editing != 0)
        EditFloatField(dialog.Value, dialog.FieldColumn, dialog.FieldRow, dialog.Maximum, dialog.Minimum,
                       dialog.Decimals, dialog.Result);
    if (dialog.Editing != 0) {
        TrackCursor();
        if (MouseButtons != kMouseLeft || IsCursorInRect(dialog.ValueBoxRect)) return;
    }
    dialog.Result = 0;
    dialog.Editing = 0;
    RunDialogTrackStep();

    if (MouseButtons == kMouseLeft) {
        const auto hit = [](const TScreenRect& r) { return r.Visible != 0 && IsButtonClicked(r); };
        if (hit(dialog.CancelButtonRect)) {
            MouseButtons = kMouseRight;
            dialog.Result = kExitCancel;
        } else if (hit(dialog.OkButtonRect)) {
            MouseButtons = kMouseLeft;
            dialog.Result = kExitAccept;
        } else if (hit(dialog.MinusButtonRect)) {
            if (RepeatStep(dialog, -dialog.Step, 1, true)) ShowStepValue(dialog);
        } else if (hit(dialog.PlusButtonRect)) {
            if (RepeatStep(dialog, dialog.Step, 2, true)) ShowStepValue(dialog);
        } else if (hit(dialog.ValueBoxRect)) {
            uint8_t code = 0;
            EditFloatFieldClamped(dialog.Value, dialog.FieldColumn, dialog.FieldRow, dialog.Maximum, dialog.Minimum,
                                  dialog.Decimals, code);
            if (code == kExitF1) {
                MouseButtons = kMouseLeft;
                dialog.Result = kExitAccept;
            }
        } else {
            dialog.Result = kExitAccept;
        }
        return;
    }
    // F1 as the extended key only: a typed ";" has the same code.
    if (LastKeyCode == kF1Code && LastKeyExtended == 1) dialog.Result = kExitAccept;
    else if (ViewEvent == 1 || MouseButtons == kMouseRight) dialog.Result = kExitCancel;
    dialog.RepeatState = 0;
    dialog.RepeatDelay = kRepeatDelay;
}

// ---- Wheel ----------------------------------------------------------------------------------

void ClearWheelDelta() { MouseWheelDelta = 0; }

bool ApplyWheelStep(float& value, float step) {
    if (MouseWheelDelta == 0) return false;
    if (step != 0) {
        const float n = std::nearbyint(value / step);
        value = n * step + step * (MouseWheelDelta > 0 ? 1.0f : -1.0f);
    }
    MouseWheelDelta = 0;
    return true;
}

// ---- Complete dialogs ---------------------------------------------------------------------------

void InputValueWithSteps(const std::string& caption, int16_t column, int16_t row, bool inSidePanel, float& value,
                         float minimum, float maximum, float step, uint8_t decimals, uint8_t& exitCode) {
    if (column < 1) column = 1;
    if (row < 1) row = 1;
    SwitchToArrowCursor();
    TStepDialog dialog;
    StartStepDialog(dialog, value, minimum, maximum, decimals);
    OpenStepDialog(column, row, inSidePanel, caption, caption.empty() || caption[0] != '|', dialog);
    dialog.Step = step;
    const float onEntry = value;
    WaitMouseButtonsUp();
    ClearKeyQueue();
    do {
        RunStepDialogStep(dialog, true);
        if (dialog.Value != value) value = dialog.Value;
    } while (dialog.Result == 0);
    ClosePanel(dialog.Panel);
    if (dialog.Result == kExitCancel) value = onEntry;
    exitCode = dialog.Result;
}

void InputValueStepped(const std::string& caption, int16_t row, float& value, float minimum, float maximum,
                       float step, uint8_t& exitCode) {
    InputValueWithSteps(caption, static_cast<int16_t>(ScreenWidth / 8), row, true, value, minimum, maximum, step, 3,
                        exitCode);
}

void InputIntegerStepped(const std::string& caption, int16_t row, int32_t& value, float minimum, float maximum,
                         float step, uint8_t& exitCode) {
    float working = static_cast<float>(value);
    InputValueWithSteps(caption, static_cast<int16_t>(ScreenWidth / 8), row, true, working, minimum, maximum, step, 0,
                        exitCode);
    // Limits beyond 32 bits would overflow the conversion.
    const double rounded = std::nearbyint(static_cast<double>(working));
    value = static_cast<int32_t>(std::fmax(std::fmin(rounded, 2147483647.0), -2147483648.0));
}

void InputValueWithPanel(const std::string& title, const std::string& label, const std::string& caption,
                         int16_t row, float& value, float minimum, float maximum, float step, uint8_t& exitCode) {
    InputValueWithPanel(title, label, caption, row, value, minimum, maximum, step, exitCode, 3, {});
}

void InputValueWithPanel(const std::string& title, const std::string& label, const std::string& caption,
                         int16_t row, float& value, float minimum, float maximum, float step, uint8_t& exitCode,
                         uint8_t decimals, const std::function<void(float)>& onValue) {
    SwitchToArrowCursor();
    // The side column, or wider to the left where the title, the label or the step dialog
    // (its caption) needs more room.
    int width = ScreenWidth - MenuPanelLeft;
    width = WidthForCaption(title, kCaptionLeft, kButtonsRoom, width);
    width = WidthForCaption(label, kCaptionLeft, kEdgeRoom, width);
    width = std::max(width, WidthForCaption(caption, kInnerCaptionLeft, kEdgeRoom, kPanelWidth) + 2);
    TPopupPanel outer;
    outer.X1 = static_cast<int16_t>(std::max(0, ScreenWidth - width));
    outer.X2 = ScreenWidth;
    outer.Y1 = static_cast<int16_t>(MenuPanelRect.Y1 + 86);
    outer.Y2 = static_cast<int16_t>(outer.Y1 + 118);
    outer.Rows = 8;
    OpenPanel(outer);
    TScreenRect ownCancel, ownOk;
    DrawOuterPanel(outer, title, label, ownCancel, ownOk);

    TStepDialog dialog;
    StartStepDialog(dialog, value, minimum, maximum, decimals);
    const int16_t column = static_cast<int16_t>(ScreenWidth / 8);
    const int16_t innerRow = static_cast<int16_t>(row + 6);
    OpenStepDialogPanel(column, innerRow, caption, dialog);
    dialog.Step = step;
    dialog.Editing = 0;

    WaitMouseButtonsUp();
    ClearKeyQueue();
    ViewEvent = 0;
    do {
        if (MouseWheelDelta != 0) {
            dialog.Value += static_cast<float>(MouseWheelDelta) / 120.0f * dialog.Step;
            dialog.Value = Clamp(dialog.Value, dialog.Minimum, dialog.Maximum);
            MouseWheelDelta = 0;
            ShowStepValue(dialog);
        }
        RunStepDialogStep(dialog, true);
        if (dialog.Value != value) {
            value = dialog.Value;
            dialog.Result = 0;
            if (onValue) onValue(value);
        }
        if (IsButtonClicked(ownCancel)) dialog.Result = kExitCancel;
        else if (IsButtonClicked(ownOk)) dialog.Result = kExitAccept;
        if (ViewEvent != 0) {
            DrawOuterPanel(outer, title, label, ownCancel, ownOk);
            DrawStepDialogPanelCaption(dialog, caption);
            DrawStepDialogBody(dialog);
            ViewEvent = 0;
        }
    } while (dialog.Result == 0);
    ClosePanel(dialog.Panel);
    ClosePanel(outer);
    exitCode = dialog.Result;
}

float AutoStepForValue(float value) {
    const float a = std::fabs(value);
    if (a <= 1) return 0.05f;
    if (a <= 10) return 0.1f;
    if (a <= 20) return 0.2f;
    if (a <= 50) return 0.5f;
    if (a <= 100) return 1;
    if (a <= 200) return 2;
    if (a <= 500) return 5;
    return 10;
}

// ---- The status-line variant --------------------------------------------------------------------

void ShowStepInputBar(const std::string& prompt, TStepDialog& dialog) {
    // The strip widens over the toolbar (where it may) to hold the prompt as ShowStatusText
    // writes it, with a leading blank, and the bar right of it, at least kLeastBarColumn
    // cells in, so that no button covers the prompt.
    const size_t promptCells = prompt.size() + (!prompt.empty() && prompt[0] == ' ' ? 0 : 1);
    WidenStatusLine(8 * static_cast<int>(std::max<size_t>(promptCells, kLeastBarColumn)) + kBarWidth);
    ShowStatusText(prompt);
    int c = StatusLineEnd / 8 - kBarWidth / 8;
    if (c < StatusFieldColumn + 9) {
        c = ScreenWidth < 8 * StatusFieldColumn + 200 ? ScreenWidth / 8 - 16 : StatusFieldColumn + 9;
        FillRectangleRgb(0, 25, 8 * c, HeaderHeight - 1, kRgbWhite);
    }
    const int x = 8 * c;
    const int16_t y1 = static_cast<int16_t>(HeaderHeight - 25);
    const int16_t y2 = static_cast<int16_t>(HeaderHeight - 1);
    TScreenRect& minus = dialog.BarMinusButtonRect;
    TScreenRect& plus = dialog.BarPlusButtonRect;
    minus = TScreenRect{1, static_cast<int16_t>(x + 4), y1, static_cast<int16_t>(x + 32), y2};
    plus = TScreenRect{minus.Visible, static_cast<int16_t>(x + 96), y1, static_cast<int16_t>(x + 124), y2};
    DrawStepButtons(minus, plus);
    DrawLine(minus.X2, minus.Y1, plus.X1, plus.Y1);
    DrawLine(minus.X2, minus.Y2, plus.X1, plus.Y2);
    DrawBarValue(dialog, minus.X1 + 31);
    StatusFieldWidth = static_cast<int16_t>(c - StatusFieldColumn);
    StatusCursor = 1;
    CaretShown = 0;
}

// The typed text and its keys are the status line's own editor (EditStatusLineText):
// with an empty text its step is the tracking step, with a typed one it waits for a key
// or a button with the caret blinking.
void EditStatusLineField(TStepDialog& dialog) {
    std::string text = dialog.Text.str();
    const bool wasEmpty = text.empty();
    EditStatusLineText(text);
    dialog.Text = text;  // cut to the 39 characters of the record
    if (StatusCursor > static_cast<int16_t>(dialog.Text.size() + 1))
        StatusCursor = static_cast<int16_t>(dialog.Text.size() + 1);
    if (!wasEmpty) {
        if (MouseButtons != 0) LastKeyCode = MouseButtons == kMouseLeft ? 13 : 27;
        return;
    }
    if (MouseButtons == kMouseLeft && IsCursorInRect(dialog.BarMinusButtonRect)) {
        if (RepeatStep(dialog, -dialog.Step, 1, false)) DrawBarValue(dialog, dialog.BarMinusButtonRect.X2);
    } else if (MouseButtons == kMouseLeft && IsCursorInRect(dialog.BarPlusButtonRect)) {
        if (RepeatStep(dialog, dialog.Step, 2, false)) DrawBarValue(dialog, dialog.BarMinusButtonRect.X2);
    } else {
        if (ViewEvent == 1) MouseButtons = kMouseRight;
        dialog.RepeatState = 0;
        dialog.RepeatDelay = kRepeatDelay;
    }
}

}  // namespace zevo
