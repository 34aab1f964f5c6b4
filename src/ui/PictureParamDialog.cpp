#include "ui/PictureParamDialog.h"

#include <algorithm>

#include "core/Colours.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NamedBitmaps.h"
#include "core/NumberFormat.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/ToolRecord.h"
#include "core/VectorChannels.h"
#include "platform/Dc.h"
#include "ui/EntryFields.h"
#include "ui/PanelClicks.h"
#include "ui/PanelFaces.h"
#include "ui/Panels.h"
#include "ui/ParamForms.h"
#include "ui/Waits.h"

namespace zevo {

namespace {

constexpr int kPanelHalfWidth = 264;
constexpr int kPanelWidth = 528;
constexpr int kPanelAboveCentre = 112;
constexpr int kPanelHeight = 238;
constexpr int16_t kPanelRows = 15;
constexpr int kRightStrip = 128;     // the tool profile's strip at the right of the panel
constexpr int kFieldAreaTop = 112;   // below it (relative to Y1) a click picks a row
constexpr int kValueColumn = 40;     // relative to C
constexpr int kValueWidth = 8;
constexpr int kRowOffset = 6;        // field k lies on text row R + k + 6
constexpr int kSeparatorRight = 384;
constexpr int kStyleShaded = 8;
constexpr int kOkLeft = 172;      // OK and Abbruch stand this far left of X2
constexpr int kCancelLeft = 150;
constexpr int kButtonSize = 22;

// Fields of the dialog.
constexpr int kToolField = 1;
constexpr int kLayerField = 2;
constexpr int kSeparatorField = 3;
constexpr int kFirstNumberField = 4;
constexpr int kNumberFields = 4;

constexpr int16_t kLastTool = 199;
constexpr uint8_t kToolChooserMode = 2;
constexpr uint8_t kToolPictureMode = 2;
constexpr uint8_t kDecimals = 3;

// Exit codes of the fields and of the dialog.
constexpr uint8_t kNext = 2;
constexpr uint8_t kCancel = 3;
constexpr uint8_t kUp = 4;
constexpr uint8_t kDown = 5;
constexpr uint8_t kPageDown = 6;
constexpr uint8_t kPageUp = 7;
constexpr uint8_t kConfirm = 8;
constexpr uint8_t kChooser = 9;

struct TNumberRow {
    std::string Caption;
    float* Value = nullptr;
    float Maximum = 0;
    float Minimum = 0;
};

// One run of the dialog: the caller's variables, the panel and the focus.
struct TPictureDialog {
    std::string Title;
    std::string PictureName;
    int16_t PictureWidth = 0;
    int16_t PictureHeight = 0;
    int16_t* Tool = nullptr;
    int16_t* Layer = nullptr;
    TNumberRow Rows[kNumberFields];
    int FieldCount = 0;
    // Fixed on entry (a negative tool); kept through every reopening, although the tool
    // then holds CurrentLayer, so that a view change never unlocks it.
    bool FixedTool = false;
    TPopupPanel Panel;
    TScreenRect Ok, Cancel;
    int FirstField = kToolField;
    int CurrentField = kToolField;
    // Where the click that picked the current row fell (the tool row of a fixed tool
    // looks at it); -1 when the row was not picked by a click.
    int RowClickX = -1, RowClickY = -1;

    int X1() const { return Panel.X1; }
    int Y1() const { return Panel.Y1; }
    int X2() const { return Panel.X2; }
    int Y2() const { return Panel.Y2; }
    int16_t Column() const { return static_cast<int16_t>(Panel.X1 / 8 + kValueColumn); }
    int16_t CaptionColumn() const { return static_cast<int16_t>(Panel.X1 / 8 + 1); }
    int16_t FieldRow(int k) const { return static_cast<int16_t>(Panel.Y1 / 16 + k + kRowOffset); }
    TScreenRect ToolArea() const {
        return {1, static_cast<int16_t>(X2() - kRightStrip), static_cast<int16_t>(Y1() + 4),
                static_cast<int16_t>(X2() - 4), static_cast<int16_t>(Y2() - 4)};
    }
    // The box of a fixed tool's number.
    TScreenRect ToolBox() const {
        const int c = Column(), r = FieldRow(kToolField);
        return {1, static_cast<int16_t>(8 * c - 2), static_cast<int16_t>(16 * r + 2),
                static_cast<int16_t>(8 * (c + kValueWidth) + 2), static_cast<int16_t>(16 * (r + 1) + 1)};
    }
};

TScreenRect ButtonAt(int x, int y) {
    return {1, static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(x + kButtonSize),
            static_cast<int16_t>(y + kButtonSize)};
}

// ---- Drawing ----------------------------------------------------------------------------

// A tool or layer number on the colour of its pen.
void DrawPenNumber(const TPictureDialog& d, int k, int16_t number) {
    WriteTextAt(d.Column(), d.FieldRow(k), FormatSmallInt(number, kValueWidth), GetPenColour(number),
                GetTextColourForPen(number), false);
    SetCopyMode();
}

void DrawNumberValue(const TPictureDialog& d, int n) {
    WriteTextAt(d.Column(), d.FieldRow(kFirstNumberField + n), FormatNumber(kValueWidth, kDecimals, *d.Rows[n].Value),
                kColourWhite, kColourBlack, false);
    SetCopyMode();
}

void DrawCaption(const TPictureDialog& d, int k, const std::string& caption) {
    WriteTextAtTransparent(d.CaptionColumn(), d.FieldRow(k), caption, kColourBlack, kColourBlack, false);
}

void DrawToolPicture(const TPictureDialog& d) {
    if (!DrawToolProfileHook.IsFilled()) return;
    TToolRecord tool;
    GetToolRecord(tool, *d.Tool);
    const TScreenRect area = d.ToolArea();
    DrawToolProfileHook(area.X1, area.Y1, area.X2, area.Y2, tool, kToolPictureMode);
    SetCopyMode();
}

void DrawToolNumber(const TPictureDialog& d) {
    if (d.FixedTool) {
        const TScreenRect box = d.ToolBox();
        DrawPanelBox(box.X1, box.Y1, box.X2, box.Y2, "");
    } else {
        DrawTextFieldFrame(d.Column(), d.FieldRow(kToolField), kValueWidth);
    }
    DrawPenNumber(d, kToolField, *d.Tool);
}

void DrawDialog(TPictureDialog& d) {
    OpenPanel(d.Panel);
    DrawPanelFace(d.X1(), d.Y1(), d.X2(), d.Y2(), "", kStyleShaded);
    DrawShadedBand(d.X1() + 4, d.Y1() + 4, d.X2() - kOkLeft, d.Y1() + 25);
    SetDrawColour(kColourWhite);
    DrawLabelText(d.X1() + 8, d.Y1() + 11, d.Title);
    // The picture is centred in the part of the panel left of the tool profile.
    const int px = ((d.X2() - kRightStrip) + d.X1() - d.PictureWidth) / 2, py = d.Y1() + 35;
    DrawPanelBox(px - 4, py - 4, px + d.PictureWidth + 4, py + d.PictureHeight + 4, "");
    DrawBitmapResource(px, py, d.PictureWidth, d.PictureHeight, d.PictureName, platform::SRCCOPY);
    MakeOkButton(static_cast<int16_t>(d.X2() - kOkLeft), static_cast<int16_t>(d.Y1() + 4), d.Ok);
    MakeCancelButton(static_cast<int16_t>(d.X2() - kCancelLeft), static_cast<int16_t>(d.Y1() + 4), d.Cancel);
    DrawSeparatorLine(d.X1() + 6, d.Y1() + 105, d.X1() + kSeparatorRight);
    if (d.FixedTool) {
        *d.Tool = CurrentLayer;
        DrawCaption(d, kToolField, GetMessageText(kMsgPictureDialogFixedTool, -39));
        DrawToolNumber(d);
        d.FirstField = kFirstNumberField;
    } else {
        DrawCaption(d, kToolField, GetMessageText(kMsgPictureDialogTool, -39));
        DrawToolNumber(d);
        DrawCaption(d, kLayerField, GetMessageText(kMsgPictureDialogLayer, -39));
        DrawTextFieldFrame(d.Column(), d.FieldRow(kLayerField), kValueWidth);
        DrawPenNumber(d, kLayerField, *d.Layer);
        d.FirstField = kToolField;
    }
    DrawSeparatorLine(d.X1() + 7, d.Y1() + 153, d.X1() + kSeparatorRight);
    for (int n = 0; n < d.FieldCount; ++n) {
        DrawCaption(d, kFirstNumberField + n, d.Rows[n].Caption);
        DrawTextFieldFrame(d.Column(), d.FieldRow(kFirstNumberField + n), kValueWidth);
        DrawNumberValue(d, n);
    }
    DrawToolPicture(d);
    SwitchToArrowCursor();
}

// ---- Tool and layer ----------------------------------------------------------------------

// The tool table on the dialog's tool. A fixed tool may only be confirmed: another
// choice warns and puts CurrentLayer back.
void RunToolPictureRule(TPictureDialog& d) {
    ToolHookToolNumber = *d.Tool;
    ToolHookMode = kToolChooserMode;
    ChooseToolHook();
    const auto chosen = static_cast<int16_t>(std::clamp<int32_t>(
        static_cast<int16_t>(static_cast<uint16_t>(ToolHookToolNumber & 0xFFFF)), 0, kLastTool));
    if (d.FixedTool && chosen != CurrentLayer) {
        ShowWarning(GetMessageText(kMsgPictureDialogOtherTool, -39) + "!");
        *d.Tool = CurrentLayer;
    } else {
        *d.Tool = chosen;
    }
    DrawToolPicture(d);
    DrawPenNumber(d, kToolField, *d.Tool);
}

void EditToolField(TPictureDialog& d, uint8_t& code) {
    int16_t tool = *d.Tool;
    EditSmallIntField(tool, kLastTool, 0, kValueWidth, d.Column(), d.FieldRow(kToolField), code);
    if (code == kPageDown && tool > 0) --tool;
    if (code == kPageUp && tool < kLastTool) ++tool;
    if (code == kChooser) {
        ToolHookToolNumber = tool;
        ToolHookMode = kToolChooserMode;
        ChooseToolHook();
        tool = static_cast<int16_t>(std::clamp<int32_t>(
            static_cast<int16_t>(static_cast<uint16_t>(ToolHookToolNumber & 0xFFFF)), 0, kLastTool));
    }
    if (tool != *d.Tool) {
        *d.Tool = tool;
        DrawToolPicture(d);
    }
    DrawPenNumber(d, kToolField, *d.Tool);
}

void EditLayerField(TPictureDialog& d, uint8_t& code) {
    int16_t& layer = *d.Layer;
    EditSmallIntField(layer, MaxLayer, 0, kValueWidth, d.Column(), d.FieldRow(kLayerField), code);
    if (code == kPageDown && layer > 0) --layer;
    if (code == kPageUp && layer < MaxLayer) ++layer;
    if (code == kChooser) {
        uint16_t chosen = static_cast<uint16_t>(std::max<int16_t>(layer, 0));
        if (ChooseLayerHook(chosen)) layer = static_cast<int16_t>(std::min<uint16_t>(chosen, MaxLayer));
        WaitMouseButtonsUp();
    }
    DrawPenNumber(d, kLayerField, layer);
}

// A fixed tool's row, reached only by a click on it: a click on its box opens the tool
// table, any other waits for the buttons to come up; the focus then moves down.
void VisitFixedToolRow(TPictureDialog& d, uint8_t& code) {
    const TScreenRect box = d.ToolBox();
    const int x = d.RowClickX, y = d.RowClickY;
    if (box.X1 <= x && x <= box.X2 && box.Y1 <= y && y <= box.Y2) RunToolPictureRule(d);
    WaitMouseButtonsUp();
    code = kDown;
}

// ---- The input loop ----------------------------------------------------------------------

void EditCurrentField(TPictureDialog& d, uint8_t& code) {
    const int k = d.CurrentField;
    if (k == kToolField) {
        if (d.FixedTool)
            VisitFixedToolRow(d, code);
        else
            EditToolField(d, code);
    } else if (k == kLayerField) {
        if (d.FixedTool)
            code = kDown;
        else
            EditLayerField(d, code);
    } else if (k >= kFirstNumberField && k < kFirstNumberField + kNumberFields) {
        TNumberRow& row = d.Rows[k - kFirstNumberField];
        EditFloatField(*row.Value, d.Column(), d.FieldRow(k), row.Maximum, row.Minimum, kDecimals, code);
    }
    // The separator row (and a row index 0 from a click) edits nothing: the code stays.
}

// The buttons moved with the panel as a picture; their places follow it.
void AfterDrag(void* context) {
    auto& d = *static_cast<TPictureDialog*>(context);
    d.Ok = ButtonAt(d.X2() - kOkLeft, d.Y1() + 4);
    d.Cancel = ButtonAt(d.X2() - kCancelLeft, d.Y1() + 4);
}

// A left click at (CursorX, CursorY): OK, Abbruch, the caption bar, the tool profile or
// a field row. A click on a row leaves the row above it current, so that the move of a
// left click (code 2) makes the clicked row current; the row is taken up once the
// buttons are released.
void HandleLeftClick(TPictureDialog& d, uint8_t& code) {
    d.RowClickX = d.RowClickY = -1;
    TPanelClick click;
    click.Buttons[0] = {d.Ok, kConfirm};
    click.Buttons[1] = {d.Cancel, kCancel};
    click.Panel = &d.Panel;
    click.Context = &d;
    click.AfterDrag = AfterDrag;
    if (HandlePanelClick(click, code) != PanelClickPart::Nothing) return;
    const int x = CursorX, y = CursorY;
    if (IsCursorInRect(d.ToolArea())) {
        RunToolPictureRule(d);
        return;
    }
    if (d.X1() < x && x < d.X2() - kRightStrip && d.Y1() + kFieldAreaTop < y && y < d.Y2()) {
        d.CurrentField = std::clamp((y - (d.Y1() + kFieldAreaTop)) / 16, 0, d.FieldCount + 2);
        // With a fixed tool and no number rows no move follows a click, and the rows it
        // could pick edit nothing: the focus stays on the one field there is.
        if (d.FixedTool && d.FieldCount == 0) d.CurrentField = d.FirstField;
        d.RowClickX = x;
        d.RowClickY = y;
        WaitMouseButtonsUp();
    }
}

// The move after a field: on (Enter, Tab, a left click, Down) to the last number row, or
// from the tool to the layer; back (Up) not above the first field.
void MoveFocus(TPictureDialog& d, uint8_t code) {
    if (code == kNext || code == kDown) {
        if (d.FieldCount > 0 && d.CurrentField < d.FieldCount + kSeparatorField)
            ++d.CurrentField;
        else if (!d.FixedTool && d.CurrentField < kLayerField)
            ++d.CurrentField;
    } else if (code == kUp) {
        if (d.CurrentField > d.FirstField) --d.CurrentField;
    }
}

uint8_t RunInputLoop(TPictureDialog& d) {
    d.CurrentField = d.FirstField;
    uint8_t code = 0;
    do {
        EditCurrentField(d, code);
        ReadMouseAfterField();  // a click that ended the field counts though it is over
        if (MouseButtons == kMouseLeft) HandleLeftClick(d, code);
        MoveFocus(d, code);
        if (MouseButtons == kMouseRight) code = kCancel;
    } while (code != kCancel && code != kConfirm);
    return code;
}

}  // namespace

void ShowPictureParamDialog(const std::string& title, const std::string& pictureName, int16_t pictureWidth,
                            int16_t pictureHeight, int16_t& tool, int16_t& layer, const std::string& caption1,
                            float& value1, float max1, float min1, const std::string& caption2, float& value2,
                            float max2, float min2, const std::string& caption3, float& value3, float max3,
                            float min3, const std::string& caption4, float& value4, float max4, float min4,
                            uint8_t fieldCount, uint8_t& exitCode) {
    TPictureDialog d;
    d.Title = title;
    d.PictureName = pictureName;
    d.PictureWidth = pictureWidth;
    d.PictureHeight = pictureHeight;
    d.Tool = &tool;
    d.Layer = &layer;
    d.Rows[0] = {caption1, &value1, max1, min1};
    d.Rows[1] = {caption2, &value2, max2, min2};
    d.Rows[2] = {caption3, &value3, max3, min3};
    d.Rows[3] = {caption4, &value4, max4, min4};
    d.FieldCount = std::min<int>(fieldCount, kNumberFields);
    d.FixedTool = tool < 0;
    HideSoftwareCursor();
    int16_t cx = 0, cy = 0;
    GetScreenCentre(cx, cy);
    d.Panel.X1 = static_cast<int16_t>(cx - kPanelHalfWidth);
    d.Panel.X2 = static_cast<int16_t>(d.Panel.X1 + kPanelWidth);
    d.Panel.Y1 = static_cast<int16_t>(cy - kPanelAboveCentre);
    d.Panel.Y2 = static_cast<int16_t>(d.Panel.Y1 + kPanelHeight);
    d.Panel.Rows = kPanelRows;
    d.Panel.CellAligned = 1;
    do {
        ViewEvent = 0;
        DrawDialog(d);
        exitCode = RunInputLoop(d);
        ClosePanel(d.Panel);
    } while (ViewEvent != 0);
    WaitMouseButtonsUp();
}

}  // namespace zevo
