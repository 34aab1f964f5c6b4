/*
 * Edits the machine record's zero points in a panel and can measure them with a probe or by
 * jogging. RunZeroPointDialog is a loop over element codes: each pass runs one field or button,
 * and mouse, arrow keys or exit codes choose the next. Edits go straight into the caller's record,
 * so a snapshot taken at the start undoes them on cancel, while other endings store the record. F2
 * in a field leads to RunProbingMenu, whose routines write the measured coordinates into the
 * chosen zero point and redraw them. A machine error while teaching travels back through exitCode
 * and ends the dialog as cancelled.
 */
#include "probing/ZeroPointDialog.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NamedBitmaps.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ScreenPixels.h"
#include "machine/JogPanel.h"
#include "machine/MachineDispatcher.h"
#include "machine/MachineErrors.h"
#include "machine/McgDriver.h"
#include "machine/PathRunContext.h"
#include "machine/ToolChangeRun.h"
#include "probing/ProbeCycles.h"
#include "ui/BitmapButtons.h"
#include "ui/CursorTracking.h"
#include "ui/DialogLayout.h"
#include "ui/EntryFields.h"
#include "ui/Panels.h"
#include "ui/ParamForms.h"
#include "ui/Questions.h"
#include "ui/Waits.h"

namespace zevo {

// Runs the real choice menu unless a test puts its own routine here to set menu.Choice.
TestSeam<void(TChoiceMenu& menu)> ProbingMenuTestSeam{RunChoiceMenu};

namespace {

// Messages.
constexpr int16_t kMsgCaption = 952;
// In the order of the panel rows: entry i labels row FirstRow + i.
constexpr int16_t kMsgLabels[6] = {992, 947, 948, 949, 950, 951};
constexpr int16_t kMsgFieldHint = 3036;
constexpr int16_t kMsgCancelQuestion = 29;
constexpr int16_t kMsgMenuInfo = 3026;  // 3026 .. 3030
constexpr int16_t kMsgMenuTitle = 3031;
constexpr int16_t kMsgMenuItems[6] = {3032, 3033, 3078, 3034, 3077, 3035};
constexpr int16_t kMsgAutomaticOn = 3044, kMsgAutomaticOff = 3045;
constexpr int16_t kMsgNewZeroPoint[3] = {3074, 3075, 3076};
constexpr int16_t kMsgTeachTitle = 1597;
constexpr int16_t kMsgZLevelCaption = 3068;
constexpr int16_t kMsgZLevelFields[4] = {3050, 3051, 3052, 3085};
constexpr int16_t kMsgZLevelRefused[4] = {2955, 3071, 3072, 3073};

constexpr const char* kClampPicture = "_Spannmittel";
constexpr const char* kProbePicture = "_Taster1_B.BMP";
// One picture for each menu entry by index; the seventh belongs to the entry that switches
// automatic probing.
constexpr const char* kMenuPictures[7] = {"_SpannmPosit", "_REckKantenM", "_RechtSpezMess", "_KrsKantenM",
                                          "_KrsInnKante", "_ZLevelTast",  "_TasterAutom"};

constexpr int16_t kPanelWidth = 360, kPanelHeight = 271, kPanelRows = 17;
constexpr int16_t kScrollSize = 17;
constexpr int16_t kNameWidth = 39;
// The stored name is cut to this length, two characters less than the entry field is wide.
constexpr uint8_t kNameLength = 37;
constexpr float kCoordinateLimit = 9999.999f;
constexpr float kZLevelLengthLimit = 999.0f;
constexpr float kZLevelTravel = 999.0f;
constexpr uint8_t kDecimals = 3;
constexpr uint8_t kYes = 'J', kNo = 'N';
constexpr uint8_t kArrowShape = 4;
constexpr uint8_t kStateOn = 49, kStateOff = 33;
// Menu choices count from 1, so choice 7 is the entry held in Items[6].
constexpr int16_t kItemAutomatic = 7;

// Codes of the dialog's elements.
constexpr int kCodeOk = 1, kCodeCancel = 2, kCodeFirstScroll = 3, kCodeNumber = 7, kCodeName = 13;
// Indexed by code - kCodeFirstScroll, so the order must match TZeroPointDialogLayout::Scroll: two
// buttons at the top, two at the bottom.
constexpr int kScrollSteps[4] = {-1, -5, 5, 1};
// Exit codes of the dialog and of its fields.
constexpr uint8_t kEndCancel = 3, kEndAccept = 8;
// Fields can also return kEndCancel or kEndAccept, so these values must stay distinct from 3 and
// 8.
constexpr uint8_t kFieldUp = 4, kFieldDown = 5, kFieldPageDown = 6, kFieldPageUp = 7, kFieldF2 = 9;

int16_t Short(int v) { return static_cast<int16_t>(v); }

// Zero points are numbered from 1 but stored from index 0. A number outside the range is held to
// the nearest end instead of indexing past the array.
TZeroPoint& Zero(TMachineRecord& m, int n) { return m.ZeroPoints[std::clamp(n, kFirstZeroPoint, kLastZeroPoint) - 1]; }

// The length of the station of the reference tool (0 for a tool without a station).
float ReferenceLength(const TMachineRecord& m) {
    // Stations are numbered from 1 as well; the range is tested before the array is touched.
    const int t = m.ReferenceTool;
    return t >= 1 && t <= kToolStationCount ? m.ToolStations[t - 1].Length : 0.0f;
}

// Joins the texts with line breaks. A break is added only once there is text before it, so empty
// leading texts leave no blank line.
std::string Lines(std::initializer_list<std::string> texts) {
    std::string text;
    for (const std::string& t : texts) {
        if (!text.empty()) text += "\r\n";
        text += t;
    }
    return text;
}

void WriteValue(int16_t column, int16_t row, const std::string& text) {
    WriteTextAt(column, row, text, kColourWhite, kColourBlack, false);
    SetCopyMode();
}

// X, Y, Z of zero point n in rows 1 .. 3 below the number's row.
void RedrawCoordinates(TMachineRecord& m, int n, int16_t row, int16_t column) {
    // With the number in row 22, X, Y and Z go to rows 23, 24 and 25. Eight characters fill the
    // value cells, so a shorter number wipes the previous one.
    const TZeroPoint& z = Zero(m, n);
    const float values[3] = {z.X, z.Y, z.Z};
    for (int i = 0; i < 3; ++i) WriteValue(column, Short(row + 1 + i), FixedPointText(values[i], 8, kDecimals));
}

// ---- The dialog -------------------------------------------------------------------------------

struct ZeroPointEditor {
    // The caller's record itself, not a copy: an edit takes effect at once and only the snapshot
    // in RunZeroPointDialog can undo it.
    TMachineRecord& machine;
    TPathRunContext& context;
    TZeroPointDialogLayout layout;
    TPopupPanel panel;
    // Button rectangles, passed to DrawDialogFrame and later tested by CodeAtCursor; the dialog
    // has to be drawn before clicks are looked up.
    TScreenRect ok{}, cancel{};
    // The zero point on display, counted from 1. MakeCurrent changes it together with the record's
    // CurrentZeroPoint.
    int n = 1;
};

// Repaints the values from the record. Row offsets 0 to 6 hold number, X, Y, Z, the two centre
// flags and the name; EditZeroPointField and CodeAtCursor rely on the same offsets.
void DrawZeroPointValues(ZeroPointEditor& e) {
    const TZeroPointDialogLayout& l = e.layout;
    const TZeroPoint& z = Zero(e.machine, e.n);
    // Six blanks and a two-character number make eight cells, the width of the coordinates below.
    WriteValue(l.ValueColumn, l.FirstRow, std::string(6, ' ') + FixedPointText(static_cast<float>(e.n), 2, 0));
    RedrawCoordinates(e.machine, e.n, l.FirstRow, l.ValueColumn);
    WriteValue(l.ValueColumn, Short(l.FirstRow + 4), YesNoText(static_cast<char>(z.CentreX)));
    WriteValue(l.ValueColumn, Short(l.FirstRow + 5), YesNoText(static_cast<char>(z.CentreY)));
    // Padding to the full field width erases the rest of a longer name shown before.
    WriteValue(l.LabelColumn, Short(l.FirstRow + 6), PadRight(z.Name.str(), kNameWidth));
}

void DrawZeroPointDialog(ZeroPointEditor& e) {
    const TZeroPointDialogLayout& l = e.layout;
    DrawDialogFrame(e.panel, GetMessageText(kMsgCaption, -40), 1, e.ok, e.cancel);
    DrawBitmapResource(l.X1 + 8, l.Y1 + 32, 100, 80, kClampPicture, platform::SRCCOPY);
    DrawBitmapResource(l.X2 + 1 - 145, l.Y1 + 47, 120, 50, kLogoPicture, platform::SRCCOPY);
    TScreenRect s[4];
    // The rectangles returned here are not kept. Clicks are tested against l.Scroll, so
    // ZeroPointDialogLayout must compute the same places.
    LayoutScrollButtons(Short(l.X2 - 8), Short(l.Y1 + 32), Short(l.Y2 - 8), kScrollSize, s[0], s[1], s[2], s[3]);
    for (int i = 0; i < 6; ++i)
        WriteTextAt(
            l.LabelColumn, Short(l.FirstRow + i),
            MessageInCells(kMsgLabels[i], l.LabelColumn, l.FirstRow + i, std::min(30, l.ValueColumn - l.LabelColumn)),
            kColourFace, kColourBlack, false);
    // The hint line has the cells from the label column to the scroll buttons.
    const int hintCells = (l.Scroll[0].X1 - 8 * l.LabelColumn) / 8;
    // For a panel starting at X = 328 the buttons begin at 662 and the label column at 344, so 318
    // / 8 leaves 39 cells.
    WriteTextAt(l.LabelColumn, Short(l.FirstRow + 7),
                MessageInCells(kMsgFieldHint, l.LabelColumn, l.FirstRow + 7, hintCells), kColourFace, 9, false);
    SetCopyMode();
    DrawZeroPointValues(e);
}

// Switches to another zero point. The shown number and the record's current one are set together,
// so the choice is stored with the record when the dialog is accepted.
void MakeCurrent(ZeroPointEditor& e, int n) {
    e.n = n;
    e.machine.CurrentZeroPoint = static_cast<uint8_t>(n);
    DrawZeroPointValues(e);
}

void Scroll(ZeroPointEditor& e, int delta) {
    bool beep = false;
    // At either end the step returns a number within the list and asks for a beep; the values are
    // redrawn in that case too.
    const int n = StepZeroPoint(e.n, delta, beep);
    if (beep) SignalError();
    MakeCurrent(e, n);
}

uint8_t EditZeroPointField(ZeroPointEditor& e, int code) {
    const TZeroPointDialogLayout& l = e.layout;
    TZeroPoint& z = Zero(e.machine, e.n);
    // Codes 7 to 13 are consecutive and follow the rows, so code 9 (Y) gives FirstRow + 2.
    const int16_t row = Short(l.FirstRow + code - kCodeNumber);
    uint8_t exitCode = 0;
    switch (code) {
        case kCodeNumber: {
            int32_t n = e.n;
            EditLongIntField(n, kLastZeroPoint, kFirstZeroPoint, l.ValueColumn, row, exitCode);
            // From here on the other fields edit the newly chosen zero point, because z is looked
            // up again on the next call.
            if (n != e.n) MakeCurrent(e, n);
            break;
        }
        case kCodeNumber + 1:
        case kCodeNumber + 2:
        case kCodeNumber + 3: {
            // Copies: the record is packed.
            float values[3] = {z.X, z.Y, z.Z};
            // The editor needs a float reference, which a packed member cannot give. It gets one
            // element of the copy, and all three are then written back; the two not edited return
            // unchanged.
            float& value = values[code - kCodeNumber - 1];
            EditFloatField(value, l.ValueColumn, row, kCoordinateLimit, 0, kDecimals, exitCode);
            z.X = values[0], z.Y = values[1], z.Z = values[2];
            break;
        }
        case kCodeNumber + 4:
        case kCodeNumber + 5: {
            uint8_t& flag = code == kCodeNumber + 4 ? z.CentreX : z.CentreY;
            const TChoiceFieldItems items{{{'J', YesNoText('J')}, {'N', YesNoText('N')}}};
            // A stored flag other than 'J' is shown as no and becomes 'N' once the field has been
            // run.
            char answer = flag == kYes ? 'J' : 'N';
            EditChoiceField(answer, items, l.ValueColumn, row, exitCode);
            flag = answer == 'J' ? kYes : kNo;
            break;
        }
        default: {
            std::string name = z.Name.str();
            EditFieldAt(l.LabelColumn, Short(l.FirstRow + 6), kNameWidth, 0, name, kColourBlack, kColourWhite,
                        exitCode);
            z.Name = name.substr(0, kNameLength);
            break;
        }
    }
    // Repaints after the editor has left the field, so the row shows the stored value, such as a
    // shortened name.
    DrawZeroPointValues(e);
    return exitCode;
}

// The element under the pointer; 0 inside the panel on nothing, -1 outside the panel.
int CodeAtCursor(const ZeroPointEditor& e) {
    const TZeroPointDialogLayout& l = e.layout;
    const auto in = [](const TScreenRect& r) {
        return CursorX >= r.X1 && CursorX <= r.X2 && CursorY >= r.Y1 && CursorY <= r.Y2;
    };
    // Buttons are tested before the panel and the rows, so a click on one is never taken for a
    // field.
    if (in(e.ok)) return kCodeOk;
    if (in(e.cancel)) return kCodeCancel;
    for (int i = 0; i < 4; ++i)
        if (in(l.Scroll[i])) return kCodeFirstScroll + i;
    if (CursorX < l.X1 || CursorX > l.X2 || CursorY < l.Y1 || CursorY > l.Y2) return -1;
    // Turns the pixel into a text row, with row t covering pixels 16 t + 4 to 16 t + 19. With
    // FirstRow 22, Y = 380 gives 376 / 16 = 23 and r = 1, the X field.
    const int r = (CursorY - 4) / 16 - l.FirstRow;
    // The name is entered in the label column and takes 39 cells; the other rows react only on
    // their eight value cells.
    if (r == 6 && CursorX >= 8 * l.LabelColumn && CursorX < 8 * (l.LabelColumn + kNameWidth)) return kCodeName;
    if (r >= 0 && r <= 5 && CursorX >= 8 * l.ValueColumn && CursorX < 8 * (l.ValueColumn + 8)) return kCodeNumber + r;
    return 0;
}

// The probing cycles share this frame: start points at (0, 0) may take the zero point's
// place first, then a taken-over centre replaces its X or Y. The start points are named
// by their X and Y getters and setter (the record is packed).
struct TStartPoints {
    // Number of start points; the functions below are called with k from 0 to Count - 1.
    int Count;
    float (*X)(const TMachineRecord& m, int k);
    float (*Y)(const TMachineRecord& m, int k);
    void (*Set)(TMachineRecord& m, int k, float x, float y);
};

void ProbeCycleForZeroPoint(TMachineRecord& m, int n, int16_t row, int16_t column, const TStartPoints& starts,
                            void (*cycle)(TMachineRecord&, float&, float&)) {
    bool unset = false;
    // A single start point at exactly (0, 0) is enough to bring up the question.
    for (int k = 0; k < starts.Count; ++k) unset = unset || (starts.X(m, k) == 0 && starts.Y(m, k) == 0);
    if (unset && AskYesNo(Lines({GetMessageText(kMsgNewZeroPoint[0], -40), GetMessageText(kMsgNewZeroPoint[1], -40),
                                 GetMessageText(kMsgNewZeroPoint[2], -40)}))) {
        const float zx = Zero(m, n).X, zy = Zero(m, n).Y;
        // A yes moves all start points of the cycle to the zero point, including those that
        // already had a position. This has to happen before the cycle receives the record.
        for (int k = 0; k < starts.Count; ++k) starts.Set(m, k, zx, zy);
    }
    // Marks both axes as not measured. X and Y are judged separately afterwards, so a cycle that
    // sets only cx leaves the stored Y alone.
    float cx = kNotMeasured, cy = kNotMeasured;
    cycle(m, cx, cy);
    if (cx > kNotMeasured) Zero(m, n).X = cx;
    if (cy > kNotMeasured) Zero(m, n).Y = cy;
    RedrawCoordinates(m, n, row, column);
}

// Both rectangle cycles use the same stored start points; count says how many of them are checked
// and replaced.
constexpr TStartPoints kRectStarts(int count) {
    return TStartPoints{count, [](const TMachineRecord& m, int k) { return m.RectProbeStarts[k].X; },
                        [](const TMachineRecord& m, int k) { return m.RectProbeStarts[k].Y; },
                        [](TMachineRecord& m, int k, float x, float y) {
                            m.RectProbeStarts[k].X = x;
                            m.RectProbeStarts[k].Y = y;
                        }};
}

constexpr TStartPoints kCircleStarts{3, [](const TMachineRecord& m, int k) { return m.CircleProbePoints[k].X; },
                                     [](const TMachineRecord& m, int k) { return m.CircleProbePoints[k].Y; },
                                     [](TMachineRecord& m, int k, float x, float y) {
                                         m.CircleProbePoints[k].X = x;
                                         m.CircleProbePoints[k].Y = y;
                                     }};

// There is one inner start point, so the index is ignored.
constexpr TStartPoints kInnerStart{1, [](const TMachineRecord& m, int) { return m.InnerCircleStart.X; },
                                   [](const TMachineRecord& m, int) { return m.InnerCircleStart.Y; },
                                   [](TMachineRecord& m, int, float x, float y) {
                                       m.InnerCircleStart.X = x;
                                       m.InnerCircleStart.Y = y;
                                   }};

}  // namespace

// ---- Numbers ------------------------------------------------------------------------------------

int ValidZeroPoint(uint8_t stored) {
    // A stored number out of range, such as 0, becomes the first zero point.
    return stored >= kFirstZeroPoint && stored <= kLastZeroPoint ? stored : kFirstZeroPoint;
}

int StepZeroPoint(int n, int delta, bool& beep) {
    beep = false;
    // Single steps stop at the ends with a beep, while steps of five land on the end: from 4, -5
    // gives 1 with a beep; from 6 it gives 1 without; from 18, +5 gives 20 with a beep. Other
    // deltas leave n as it is.
    switch (delta) {
        case -1:
            if (n < 2) beep = true;
            else --n;
            return n;
        case -5:
            if (n < 7) beep = true, n = 1;
            else n -= 5;
            return n;
        case 5:
            if (n > 14) beep = true, n = 20;
            else n += 5;
            return n;
        case 1:
            if (n >= 20) beep = true;
            else ++n;
            return n;
        default: return n;
    }
}

TZeroPointDialogLayout ZeroPointDialogLayout() {
    TZeroPointDialogLayout l;
    // Centred, then rounded down to the text grid of 8 by 16 pixels so that text cells and panel
    // line up. A screen of 1024 by 768 gives X1 = 328 and Y1 = 240. A screen smaller than the
    // panel gives 0.
    l.X1 = Short(std::max(0, (ScreenWidth - kPanelWidth) / 2 / 8 * 8));
    l.Y1 = Short(std::max(0, (ScreenHeight - kPanelHeight) / 2 / 16 * 16));
    l.X2 = Short(l.X1 + kPanelWidth - 1);
    l.Y2 = Short(l.Y1 + kPanelHeight - 1);
    // For X1 = 328 and Y1 = 240 the labels start in column 43, the values in column 74 and the
    // first row is 22.
    l.LabelColumn = Short(l.X1 / 8 + 2);
    l.ValueColumn = Short(l.LabelColumn + 31);
    l.FirstRow = Short(l.Y1 / 16 + 7);
    // The buttons' column along the right edge: -1 and -5 at the top, +5 and +1 at the
    // bottom (LayoutScrollButtons draws them there).
    const int right = l.X2 - 8, left = right - kScrollSize, top = l.Y1 + 32, bottom = l.Y2 - 8;
    const auto rect = [&](int y1) { return TScreenRect{1, Short(left), Short(y1), Short(right), Short(y1 + kScrollSize)}; };
    l.Scroll[0] = rect(top);
    // Neighbouring buttons share a border line; CodeAtCursor tests in index order, so that line
    // belongs to the upper button.
    l.Scroll[1] = rect(top + kScrollSize);
    l.Scroll[2] = rect(bottom - 2 * kScrollSize);
    l.Scroll[3] = rect(bottom - kScrollSize);
    return l;
}

// ---- The editor ---------------------------------------------------------------------------------

void RunZeroPointDialog(TMachineRecord& machine, TPathRunContext& context) {
    ZeroPointEditor e{machine, context, ZeroPointDialogLayout(), {}, {}, {}, 1};
    const TZeroPointDialogLayout& l = e.layout;
    e.panel.X1 = l.X1, e.panel.Y1 = l.Y1, e.panel.X2 = l.X2, e.panel.Y2 = l.Y2;
    e.panel.Rows = kPanelRows;
    e.n = ValidZeroPoint(machine.CurrentZeroPoint);
    HideSoftwareCursor();
    OpenPanel(e.panel);
    DrawZeroPointDialog(e);
    // Taken before the first edit. It covers the whole record, so a cancel also undoes changes
    // made by the probing routines.
    const auto saved = std::make_unique<TMachineRecord>(machine);
    CursorShape = kArrowShape;
    TrackCursor();

    int code = kCodeNumber;
    uint8_t exitCode = 0;
    bool clickedOutside = false;
    // A click outside ends the loop without setting an exit code, which the test after the loop
    // treats like an accept.
    while (exitCode != kEndCancel && exitCode != kEndAccept && !clickedOutside) {
        if (code == kCodeOk) {
            exitCode = kEndAccept;
            break;
        }
        if (code == kCodeCancel) {
            // If the question is answered with no, exitCode stays 0 and editing resumes at the
            // number field.
            if (AskYesNo(GetMessageText(kMsgCancelQuestion, -40))) exitCode = kEndCancel;
            code = kCodeNumber;
            continue;
        }
        if (code >= kCodeFirstScroll && code < kCodeNumber) {
            Scroll(e, kScrollSteps[code - kCodeFirstScroll]);
            code = kCodeNumber;
            continue;
        }
        const uint8_t fieldExit = EditZeroPointField(e, code);
        // The mouse is looked at before the field's exit code, so a click decides what comes next
        // even if the field returned a key.
        ReadMouseAfterField();
        if ((MouseButtons & kMouseRight) != 0) {
            WaitMouseButtonsUp();
            // The right button takes the same way as the Cancel button, including its question.
            code = kCodeCancel;
            continue;
        }
        if ((MouseButtons & kMouseLeft) != 0) {
            WaitMouseButtonsUp();
            const int clicked = CodeAtCursor(e);
            // A click on an empty part of the panel gives 0, keeps the code and opens the same
            // field again.
            if (clicked < 0) clickedOutside = true;
            else if (clicked > 0) code = clicked;
            continue;
        }
        switch (fieldExit) {
            case kExitAccept:
            // Movement stops at the name below and at the number above; it does not wrap round.
            case kFieldDown: code = std::min(code + 1, kCodeName); break;
            case kFieldUp: code = std::max(code - 1, kCodeNumber); break;
            // Paging changes the zero point but not the code, so the same field opens for the next
            // one.
            case kFieldPageDown: Scroll(e, 1); break;
            case kFieldPageUp: Scroll(e, -1); break;
            case kFieldF2:
                // Teaching may set exitCode to kEndCancel here, and the loop then ends with the
                // snapshot restored.
                RunProbingMenu(machine, context, e.n, exitCode, l.FirstRow, l.ValueColumn);
                DrawZeroPointValues(e);
                break;
            // Such an exit from within a field ends the dialog at once, without the question of
            // the Cancel button.
            case kEndCancel:
            case kEndAccept: exitCode = fieldExit; break;
            default: break;
        }
    }
    // Only a cancel brings the snapshot back; OK, an accepting field and a click outside all store
    // the record.
    if (exitCode == kEndCancel) std::memcpy(&machine, saved.get(), sizeof machine);
    else WriteParamSection(kMachineSection, &machine, sizeof machine);
    HideSoftwareCursor();
    ClosePanel(e.panel);
}

// ---- The probing menu ---------------------------------------------------------------------------

void RunProbingMenu(TMachineRecord& machine, TPathRunContext& context, int n, uint8_t& exitCode, int16_t row,
                    int16_t column) {
    // The probing cycles are offered for the LANG MCG only; other machines go straight to
    // teaching.
    if (machine.MachineType != kMachineLangMcg) {
        TeachZeroPoint(machine, context, n, exitCode, row, column);
        return;
    }
    TChoiceMenuInfoLines info;
    // Filled once outside the loop, because each menu keeps only a pointer to these lines.
    for (int i = 0; i < 5; ++i) info[i] = GetMessageText(Short(kMsgMenuInfo + i), -39);
    for (;;) {
        TChoiceMenu menu;
        InitChoiceMenu(menu);
        int16_t x = 0, y = 0;
        ReadMouse(x, y);
        menu.X = x;
        menu.Y = Short(y - 32);
        SetChoiceMenuPicture(kProbePicture, 221, 60, menu);
        menu.InfoLines = &info;
        menu.Title = GetMessageText(kMsgMenuTitle, -40);
        for (int i = 0; i < 6; ++i) {
            menu.Items[i] = GetMessageText(kMsgMenuItems[i], -40);
            menu.ItemPictures[i] = kMenuPictures[i];
        }
        // Read afresh on each pass, so the caption and state mark follow the switch made in the
        // previous one.
        const bool automatic = machine.ProbeAutomatic == kYes;
        menu.Items[6] = GetMessageText(automatic ? kMsgAutomaticOn : kMsgAutomaticOff, -40);
        menu.ItemPictures[6] = kMenuPictures[6];
        menu.ItemStates[6] = automatic ? kStateOn : kStateOff;
        ProbingMenuTestSeam(menu);
        switch (menu.Choice) {
            case 1: TeachZeroPoint(machine, context, n, exitCode, row, column); return;
            case 2: ProbeRectEdgesForZeroPoint(machine, n, row, column); return;
            case 3: ProbeRectOffsetForZeroPoint(machine, n, row, column); return;
            case 4: ProbeOuterCircleForZeroPoint(machine, n, row, column); return;
            case 5: ProbeInnerCircleForZeroPoint(machine, n, row, column); return;
            case 6: ProbeZLevelForZeroPoint(machine, n, row, column); return;
            // The one entry that keeps the menu open. The flag changes in the record only and is
            // stored later with it.
            case kItemAutomatic: machine.ProbeAutomatic = automatic ? kNo : kYes; break;
            default: return;
        }
    }
}

void TeachZeroPoint(TMachineRecord& machine, TPathRunContext& context, int n, uint8_t& exitCode, int16_t row,
                    int16_t column) {
    // On this machine type the flag is off just for the tool change. It is set to yes before the
    // error test, so the early return cannot leave it off.
    if (machine.MachineType == kMachineKuhlmann) machine.StopAtClose = kNo;
    ChangeToolForProbing(context, machine, false);
    machine.StopAtClose = kYes;
    if (MachineError != 0) {
        // The caller's loop reads this as a cancel; the zero point has not been touched yet.
        exitCode = kEndCancel;
        return;
    }
    TZeroPoint& z = Zero(machine, n);
    // Jogging starts from the old zero point. The entry works on separate floats because the
    // record's fields are packed.
    machine.LastX = z.X;
    machine.LastY = z.Y;
    float x = z.X, y = z.Y, tz = 0, a = 0;
    EnterMachinePosition(GetMessageText(kMsgTeachTitle, -39), "", kEnterX | kEnterY | kEnterZ | kEntryEnabled,
                         machine.TeachInOption == kYes ? kJogTeachIn : 0, x, y, tz, a, ReferenceLength(machine),
                         machine, &context, false);
    z.X = x;
    z.Y = y;
    // tz starts at 0, so only a positive value counts as a Z entry. Types numbered up to
    // kMachineIsel add the reference tool's length: 12.5 with a length of 30 stores 42.5. Two
    // further types take the value as it is, and the rest keep their old Z.
    if (tz > 0) {
        if (machine.MachineType <= kMachineIsel) z.Z = tz + ReferenceLength(machine);
        else if (machine.MachineType == kMachineGravograph || machine.MachineType == kMachineRoland3D) z.Z = tz;
    }
    RedrawCoordinates(machine, n, row, column);
}

void ProbeRectEdgesForZeroPoint(TMachineRecord& m, int n, int16_t row, int16_t column) {
    // Four start points are checked here, against three for the offset cycle, out of the same
    // array.
    ProbeCycleForZeroPoint(m, n, row, column, kRectStarts(4), RunRectEdgeProbing);
}

void ProbeRectOffsetForZeroPoint(TMachineRecord& m, int n, int16_t row, int16_t column) {
    ProbeCycleForZeroPoint(m, n, row, column, kRectStarts(3), RunRectOffsetProbing);
}

void ProbeOuterCircleForZeroPoint(TMachineRecord& m, int n, int16_t row, int16_t column) {
    ProbeCycleForZeroPoint(m, n, row, column, kCircleStarts, RunOuterCircleProbing);
}

void ProbeInnerCircleForZeroPoint(TMachineRecord& m, int n, int16_t row, int16_t column) {
    ProbeCycleForZeroPoint(m, n, row, column, kInnerStart, RunInnerCircleProbing);
}

// ---- Z-level probing ----------------------------------------------------------------------------

void ProbeZLevelForZeroPoint(TMachineRecord& machine, int n, int16_t row, int16_t column) {
    TZeroPoint& zp = Zero(machine, n);
    float z = 0;
    ProbeZLevel(machine, z, zp.X, zp.Y, zp.Z - ReferenceLength(machine));
    // z stays 0 when the probing was refused, cancelled or used for the input test, and the old Z
    // is then kept.
    if (z > 0) zp.Z = z;
    RedrawCoordinates(machine, n, row, column);
}

uint8_t EditZLevelParameters(TMachineRecord& machine, float& x, float& y, float& z) {
    TParamForm form{};
    const float values[4] = {x, y, z, machine.ZLevelProbeLength};
    for (int i = 0; i < 4; ++i) {
        // The three positions may be negative down to the limit; the probe length runs from 0 to
        // 999.
        const float limit = i < 3 ? kCoordinateLimit : kZLevelLengthLimit;
        form[i] = MakeParamField(GetMessageText(kMsgZLevelFields[i], -39), 'S', 8, values[i], i < 3 ? -limit : 0,
                                 limit, kDecimals);
    }
    RunParameterFormPictured(GetMessageText(kMsgZLevelCaption, -39), form, 4, kProbePicture, 200, 120);
    const uint8_t exitCode = ExitCode(form);
    // Returns before anything is assigned, so a cancel changes neither the positions nor the probe
    // length. All other exits, F2 included, take the values over.
    if (exitCode == kEndCancel) return exitCode;
    x = form[0].Value;
    y = form[1].Value;
    z = form[2].Value;
    machine.ZLevelProbeLength = form[3].Value;
    return exitCode;
}

void ProbeZLevel(TMachineRecord& machine, float& z, float x, float y, float) {
    // Cleared first so that every early return reports no result.
    z = 0;
    float zStart = 0;
    // Both conditions are needed: a LANG MCG, and automatic probing switched on in the probing
    // menu.
    if (machine.MachineType != kMachineLangMcg || machine.ProbeAutomatic != kYes) {
        ShowWarning(Lines({GetMessageText(kMsgZLevelRefused[0], -40), GetMessageText(kMsgZLevelRefused[1], -40),
                           GetMessageText(kMsgZLevelRefused[2], -40), GetMessageText(kMsgZLevelRefused[3], -40)}));
        return;
    }
    // x and y are this routine's own copies, so positions changed in the form steer the probing
    // but do not move the zero point.
    const uint8_t exitCode = EditZLevelParameters(machine, x, y, zStart);
    if (exitCode == kEndCancel) return;
    if (exitCode == kFieldF2) {
        TestMcgInputs(machine);
    } else {
        // Stored before the move, so the edited probe length is kept however the probing ends.
        WriteParamSection(kMachineSection, &machine, sizeof machine);
        float px = 0, py = 0, pz = 0;
        McgProbeAlong(true, 0, machine, px, py, pz, x, y, zStart, 0, kZLevelTravel);
        z = pz;
        // The length is added only to a real result: 40 with a length of 12 gives 52, while 0
        // stays 0 and still means nothing was measured.
        if (z > 0) z += machine.ZLevelProbeLength;
        // A probing ended by Escape or a link failure is shown once and cleared: a pending
        // error would end the zero-point dialog as cancelled at its next teaching.
        ShowMachineError();
    }
    // A button still held down could be taken by the dialog's loop as a click on one of its
    // elements.
    WaitMouseButtonsUp();
}

}  // namespace zevo
