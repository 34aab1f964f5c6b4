/*
 * Runs a modal dialog in which up to ten tool passes and their clearing settings are edited,
 * checked and handed to the caller. RunMultiPassToolTable loads the stored settings, repairs them
 * and then loops: one field is edited, its exit code may be replaced by a mouse click, and that
 * code picks the next field, starts the check or ends the dialog. The helpers share one TDialog,
 * whose field number decides what is edited, marked and explained. Positions are computed from the
 * panel's place, so the click areas have to be laid out again whenever it moves.
 * CheckMultiPassTable turns the settings into the pass list; the settings are stored only after
 * that list was accepted.
 */
#include "tooltable/MultiPassToolTable.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "core/Colours.h"
#include "core/Geometry.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NamedBitmaps.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ScreenPixels.h"
#include "tooltable/AutoCorrectionForm.h"
#include "tooltable/OffsetMethodFiles.h"
#include "tooltable/ToolLibrary.h"
#include "tooltable/ToolProfile.h"
#include "tooltable/ToolTable.h"
#include "tooltable/ToolTableDialog.h"
#include "ui/BitmapButtons.h"
#include "ui/ChoiceMenus.h"
#include "ui/DialogLayout.h"
#include "ui/EntryFields.h"
#include "ui/PanelClicks.h"
#include "ui/PanelFaces.h"
#include "ui/Panels.h"
#include "ui/RedrawModes.h"
#include "ui/Waits.h"

namespace zevo {

namespace {

// ---- Messages -----------------------------------------------------------------------------

constexpr int16_t kMsgCaption = 507;
constexpr int16_t kMsgMissingFirstTool = 510;
constexpr int16_t kMsgRadiusOrder = 511;
constexpr int16_t kMsgMethodE = 1553;
constexpr int16_t kMsgMethodA = 1554;
constexpr int16_t kMsgTipOffset1 = 3126;
constexpr int16_t kMsgTipOffset2 = 3127;
constexpr int16_t kMsgRadiusClamped = 3128;
constexpr int16_t kMsgParameterButton = 1456;
constexpr int16_t kMsgToolButton = 1867;
constexpr int16_t kMsgFileButton = 687;
constexpr int16_t kMsgToolSetTitle = 1868;
constexpr int16_t kMsgToolTable = 1690;
constexpr int16_t kMsgOpen = 598;
constexpr int16_t kMsgSave = 739;
constexpr int16_t kMsgLeave = 787;
constexpr int16_t kMsgFileMenuTitle = 818;

// ---- Fields and layout --------------------------------------------------------------------

constexpr int kFieldCount = 40;
// Numbers 1 to 30 belong to the rows, three per row: 1 + 3 * row is the tool, 2 + 3 * row the
// method, and the third number stays without an area. These ten follow them. The numbers do not
// give the order of travel; NextField and PreviousField do.
constexpr int16_t kFieldClearing = 31, kFieldWidth = 32, kFieldRule = 33, kFieldDirection = 34, kFieldChooseTool = 35,
                  kFieldParameters = 36, kFieldAngle = 37, kFieldToolSet = 38, kFieldFile = 39, kFieldTipOffset = 40;

// Exit codes besides the plain movement codes 4 to 7 that the main loop handles. The main loop
// acts on this one by running the check.
constexpr uint8_t kExitConfirm = 8;    // F1
constexpr uint8_t kExitToolTable = 9;  // F2 or the middle button
// EditToolNumber uses these up itself: it turns them into 0 (stay in the field) or 7 (go up).
// Coming from another field they fall into the main loop's default case and leave the field as it
// is.
constexpr uint8_t kExitLower = 45, kExitRaise = 46, kExitClear = 47;

// The panel: text column 0, text row 3, 63 columns, 26 rows.
constexpr int16_t kPanelRow = 3;
constexpr int16_t kPanelColumns = 63;
constexpr int16_t kPanelRows = 26;
// Places in the panel, in text rows and columns from its top left cell (the panel may be
// dragged by its caption, in whole cells).
constexpr int kFirstRowLine = 3;  // pass row 0
// The columns leave room for the padded texts of DrawRow: 3 characters from column 5, 8 from
// column 10 and 20 from column 20, which ends at column 39, before the pictures at 43.
constexpr int kToolColumn = 5;
constexpr int kMethodColumn = 10;
constexpr int kNameColumn = 20;
constexpr int kSettingColumn = 24;
constexpr int kHintLine = 22;

int16_t Short(int v) { return static_cast<int16_t>(v); }
// Tool fields are 1, 4, 7 up to 28; method fields are 2, 5, 8 up to 29.
bool IsToolField(int16_t f) { return f >= 1 && f <= 30 && (f - 1) % 3 == 0; }
bool IsMethodField(int16_t f) { return f >= 1 && f <= 30 && (f - 2) % 3 == 0; }
// Integer division maps three field numbers to one row: 4, 5 and 6 all give row 1. Valid only for
// fields 1 to 30.
int RowOf(int16_t f) { return (f - 1) / 3; }
// Guards each use of a row's tool as an index. It holds only if the tool vector has kToolCount
// entries, and it says nothing about whether the tool's data are complete.
bool HasTool(const TMultiPassSettings& s, int row) {
    return s.Passes[row].Tool >= 0 && s.Passes[row].Tool < kToolCount;
}

// Cuts or fills to exactly n characters, so a shorter text written over a longer one leaves no
// remains on the screen.
std::string Padded(std::string s, size_t n) {
    if (s.size() > n) s.resize(n);
    s.append(n - s.size(), ' ');
    return s;
}

// NaN and infinity become 0. This has to come before a clamp, because comparisons with NaN are
// false and std::clamp would let it through.
float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }

// The radius of a tool by the radius rule; clamped is set when rule "S" was cut to SnR.
float RadiusByRule(TToolRecord& tool, uint8_t rule, bool& clamped) {
    if (rule == 'S') {
        // RadiusClamped is read after this call, which takes the record by non-const access. The
        // clamped flag is only ever set here, never cleared, so a caller can collect it over
        // several rows.
        const float r = GetToolCutWidth(tool);
        if (tool.RadiusClamped) clamped = true;
        return r;
    }
    // Rules other than "S" take FrS as it stands and leave clamped untouched.
    return tool.FrS;
}

// An unknown letter gives an empty text, which DrawRow pads to eight blanks.
std::string OffsetMethodCaption(uint8_t method) {
    switch (method) {
        case '2': return GetMessageText(1540, -8);
        case '3': return GetMessageText(1541, -8);
        case 'A': return GetMessageText(1543, -8);
        case 'E': return GetMessageText(1542, -8);
        default: return std::string();
    }
}

std::string RadiusRuleCaption(uint8_t rule) { return GetMessageText(rule == 'G' ? 1538 : 1539, -18); }
std::string DirectionCaption(uint8_t direction) { return GetMessageText(direction == 'E' ? 1549 : 1550, -18); }

// ---- The dialog's state ------------------------------------------------------------------

struct TDialog {
    // The areas are indexed directly by field number, so entry 0 stays unused. An area with
    // Visible at 0 is passed over by FindArea.
    TPopupPanel panel;
    TScreenRect ok, cancel;
    TScreenRect areas[kFieldCount + 1];
    TMultiPassSettings settings{};
    std::vector<TToolRecord> tools;
    bool restricted = false;
    int16_t field = 1;
    // Row that carries the arrow, -1 until DrawMarker has run once. EditCurrentField compares it
    // with the current row to avoid needless redrawing.
    int16_t markedRow = -1;
};

// While a setting below the rows is edited, the row marked last still counts as current. The tool
// picture and the button that chooses a tool therefore keep referring to it.
int CurrentRow(const TDialog& d) {
    if (d.field >= 1 && d.field <= 30) return RowOf(d.field);
    return d.markedRow < 0 ? 0 : d.markedRow;
}

// The radius of the last row with a tool (by the rule), 0 when none.
float LastToolRadius(TDialog& d) {
    float r = 0;
    bool clamped = false;
    for (int row = 0; row < kPassRows; ++row) {
        if (!HasTool(d.settings, row)) continue;
        // A copy, because RadiusByRule takes the record by non-const reference and the dialog's
        // table is to stay as it was read.
        TToolRecord t = d.tools[static_cast<size_t>(d.settings.Passes[row].Tool)];
        // Each row with a tool overwrites the result, so the last one wins even if there are empty
        // rows before it.
        r = RadiusByRule(t, d.settings.RadiusRule, clamped);
    }
    return Finite(r);
}

// Methods "C" and "D": the distance is kept between r and 100 r of the last tool.
void KeepDistanceInRange(TDialog& d) {
    if (d.settings.ClearingMethod != 'C' && d.settings.ClearingMethod != 'D') return;
    const float r = LastToolRadius(d);
    // Without a positive radius there is no range to keep, and a negative one would give
    // std::clamp a lower limit above the upper one.
    if (!(r > 0)) return;
    // Example: with r = 0.5 the range is 0.5 to 50, so a distance of 0.2 becomes 0.5 and one of 80
    // becomes 50.
    d.settings.Distance = std::clamp(Finite(d.settings.Distance), r, 100.0f * r);
}

// The tip offset may go down to minus FrS of the first row's tool: FrS 1.5 allows -1.5. Without a
// tool, or with a negative FrS, the limit is 0. CheckMultiPassTable applies the same limit again
// on OK.
float TipOffsetMinimum(const TDialog& d) {
    if (!HasTool(d.settings, 0)) return 0.0f;
    return -std::max(0.0f, Finite(d.tools[static_cast<size_t>(d.settings.Passes[0].Tool)].FrS));
}

// ---- Drawing -------------------------------------------------------------------------------

int16_t Row(const TDialog& d, int row) { return Short(d.panel.Y1 / 16 + row); }
int16_t Col(const TDialog& d, int column) { return Short(d.panel.X1 / 8 + column); }

void DrawRow(TDialog& d, int row) {
    const int16_t line = Row(d, kFirstRowLine + row);
    const TToolPassEntry& e = d.settings.Passes[row];
    WriteTextAt(Col(d, 1), line, Padded(std::to_string(row + 1), 3), kColourLightGrey, kColourBlack, false);
    // An empty row gets three blanks, which wipe out the number that stood there before. The
    // method is drawn in any case, as a row keeps it without a tool.
    const std::string number = HasTool(d.settings, row) ? FormatSmallInt(e.Tool, 3) : std::string(3, ' ');
    WriteTextAt(Col(d, kToolColumn), line, number, kColourWhite, kColourBlack, false);
    WriteTextAt(Col(d, kMethodColumn), line, Padded(OffsetMethodCaption(e.Method), 8), kColourWhite, kColourBlack,
                false);
    std::string name;
    if (HasTool(d.settings, row)) name = d.tools[static_cast<size_t>(e.Tool)].Name.str();
    WriteTextAt(Col(d, kNameColumn), line, Padded(name, 20), kColourLightGrey, kColourBlack, false);
}

void DrawMarker(TDialog& d) {
    const int row = CurrentRow(d);
    // Every row is visited, so the arrow of the former row is blanked in the same pass that draws
    // the new one.
    for (int r = 0; r < kPassRows; ++r) {
        const int y = 16 * Row(d, kFirstRowLine + r) + 2;
        if (r == row)
            DrawBitmapResource(8 * Col(d, 0), y, 8, 16, "PfeilRechts", platform::SRCCOPY);
        else
            WriteTextAt(Col(d, 0), Row(d, kFirstRowLine + r), " ", kColourLightGrey, kColourBlack, false);
    }
    // Remembering the row here is what lets CurrentRow answer for fields outside the rows.
    d.markedRow = Short(row);
}

void DrawToolOfRow(TDialog& d) {
    const int row = CurrentRow(d);
    // An empty row shows the default record, so the picture of the previous tool does not stay on
    // the screen.
    TToolRecord tool;
    if (HasTool(d.settings, row))
        tool = d.tools[static_cast<size_t>(d.settings.Passes[row].Tool)];
    else
        DefaultToolRecord(tool, 0);
    DrawToolPicture(Short(8 * Col(d, 49)), Short(16 * Row(d, 3)), Short(8 * Col(d, 62)), Short(16 * Row(d, 12) + 10),
                    tool, 0);
}

void DrawSettings(TDialog& d) {
    const TMultiPassSettings& s = d.settings;
    std::string method;
    GetClearingMethodCaption(s.ClearingMethod, method);
    // Settings that the chosen clearing method does not use get a grey background: the angle for
    // A, C, D and K, the width for everything but B. This is display only; the fields can still be
    // entered and keep their values.
    const bool angleUsed =
        s.ClearingMethod != 'A' && s.ClearingMethod != 'C' && s.ClearingMethod != 'D' && s.ClearingMethod != 'K';
    const uint16_t widthColour = s.ClearingMethod == 'B' ? kColourBlack : kColourGrey;
    const uint16_t angleColour = angleUsed ? kColourBlack : kColourGrey;
    WriteTextAt(Col(d, kSettingColumn), Row(d, 14), Padded(method, 18), kColourWhite, kColourBlack, false);
    WriteTextAt(Col(d, kSettingColumn), Row(d, 15), Padded(FixedPointText(Finite(s.ClearingAngle), 8, 3), 8),
                kColourWhite, angleColour, false);
    WriteTextAt(Col(d, kSettingColumn), Row(d, 16), Padded(FixedPointText(Finite(s.ClearingWidth), 8, 3), 8),
                kColourWhite, widthColour, false);
    WriteTextAt(Col(d, kSettingColumn), Row(d, 17), Padded(RadiusRuleCaption(s.RadiusRule), 18), kColourWhite,
                kColourBlack, false);
    WriteTextAt(Col(d, kSettingColumn), Row(d, 18), Padded(DirectionCaption(s.Direction), 18), kColourWhite,
                kColourBlack, false);
    WriteTextAt(Col(d, kSettingColumn), Row(d, 19), Padded(FixedPointText(Finite(s.TipOffset), 8, 3), 8), kColourWhite,
                kColourBlack, false);
}

// Text row of a clearing field.
int16_t SettingLine(const TDialog& d, int16_t field) {
    switch (field) {
        case kFieldClearing: return Row(d, 14);
        case kFieldAngle: return Row(d, 15);
        case kFieldWidth: return Row(d, 16);
        case kFieldRule: return Row(d, 17);
        case kFieldDirection: return Row(d, 18);
        default: return Row(d, 19);  // tip offset
    }
}

void DrawHint(TDialog& d) {
    // A hint is a run of consecutive messages, given by its first number and its length: a tool
    // field shows 1523 and 1524.
    int16_t first = 0, count = 0;
    const int16_t f = d.field;
    if (IsToolField(f))
        first = 1523, count = 2;
    else if (IsMethodField(f))
        first = 1525, count = 4;
    else if (f == kFieldClearing)
        first = 1529, count = 3;
    else if (f == kFieldWidth)
        first = 3119, count = 2;
    else if (f == kFieldRule)
        first = 1534, count = 2;
    else if (f == kFieldDirection)
        first = 1536, count = 2;
    else if (f == kFieldAngle)
        first = 3121, count = 2;
    else if (f == kFieldTipOffset)
        first = 3123, count = 3;
    // All four lines are written each time; those beyond count are blanked, so a two-line hint
    // fully replaces one of four lines.
    for (int16_t i = 0; i < 4; ++i) {
        const std::string text = i < count ? GetMessageText(Short(first + i), -40) : std::string();
        WriteTextAt(Col(d, 1), Row(d, kHintLine + i), Padded(text, 60), kColourLightGrey, kColourBlack, false);
    }
}

// Gives the rows and settings their click areas from the present panel position. It clears the
// button areas too, so DrawButtons has to run afterwards to set them again.
void LayOutAreas(TDialog& d) {
    for (auto& a : d.areas) a = TScreenRect{};
    for (int row = 0; row < kPassRows; ++row) {
        // Example: with the panel at Y1 = 48, pass row 0 lies in text row 6, and its areas reach
        // from y = 100 to 111.
        const int16_t y1 = Short(16 * Row(d, kFirstRowLine + row) + 4), y2 = Short(y1 + 11);
        d.areas[1 + 3 * row] =
            TScreenRect{1, Short(8 * Col(d, kToolColumn)), y1, Short(8 * Col(d, kToolColumn) + 23), y2};
        d.areas[2 + 3 * row] =
            TScreenRect{1, Short(8 * Col(d, kMethodColumn)), y1, Short(8 * Col(d, kMethodColumn) + 63), y2};
    }
    for (int16_t f : {kFieldClearing, kFieldAngle, kFieldWidth, kFieldRule, kFieldDirection, kFieldTipOffset}) {
        const int16_t y1 = Short(16 * SettingLine(d, f) + 4);
        d.areas[f] = TScreenRect{1, Short(8 * Col(d, kSettingColumn)), y1, Short(8 * Col(d, kSettingColumn) + 143),
                                 Short(y1 + 11)};
    }
}

// Sets the click areas of the four buttons while drawing them, since their widths depend on the
// captions.
void DrawButtons(TDialog& d) {
    const int16_t y = Short(16 * Row(d, 21));
    struct Button {
        int16_t field, text;
        const char* picture;
    } const buttons[4] = {{kFieldParameters, kMsgParameterButton, "Parameter"},
                          {kFieldChooseTool, kMsgToolButton, "Werkzeug"},
                          {kFieldToolSet, kMsgToolSetTitle, "Werkzeug"},
                          {kFieldFile, kMsgFileButton, "Stempel"}};
    // Each button at least 112 pixels wide, wider where its caption needs it, 8 apart.
    TDialogLayout layout;
    layout.Panel = TScreenRect{1, d.panel.X1, d.panel.Y1, d.panel.X2, d.panel.Y2};
    // At the minimum width the buttons start 8, 128, 248 and 368 pixels from the panel's left edge
    // and end at 480, inside the 504 pixels of the panel.
    int x = d.panel.X1 + 8;
    for (const Button& b : buttons) {
        const std::string caption = GetMessageText(b.text, -39);
        const int width = std::max(112, PictureButtonWidth(caption));
        TScreenRect& r = d.areas[b.field];
        r = TScreenRect{1, Short(x), y, Short(x + width), Short(y + 22)};
        DrawBitmapButton(caption, b.picture, r, kColourLightGrey, kColourBlack, false);
        layout.Texts.push_back(PictureButtonCaption(caption, r));
        x += width + 8;
    }
    DialogLaidOutTestSeam(layout);
}

void DrawAll(TDialog& d) {
    // Marks the pending view event as dealt with, since everything is drawn now. The main loop
    // redraws again only if the value is non-zero when it looks at it.
    ViewEvent = 0;
    {
        const TOwnLayoutScope ownLayout;  // the dialog reports its button row as its layout
        DrawDialogCaption(d.panel.X1, d.panel.Y1, d.panel.X2, d.panel.Y2, GetMessageText(kMsgCaption, -40), d.ok,
                          d.cancel);
    }
    const int y = 16 * Row(d, 2) + 2;
    DrawBitmapResource(8 * Col(d, kToolColumn), y, 16, 16, "Werkzeug", platform::SRCCOPY);
    DrawBitmapResource(8 * Col(d, kMethodColumn), y, 16, 16, "AKorrVerfa", platform::SRCCOPY);
    DrawBitmapResource(8 * Col(d, kNameColumn), y, 16, 16, "TexEdit", platform::SRCCOPY);
    for (int k = 0; k < 7; ++k)
        DrawBitmapResource(8 * Col(d, 43), 16 * Row(d, kFirstRowLine + k) + 2, 16, 16, "WerkzeugF" + std::to_string(k),
                           platform::SRCCOPY);
    const char* settingPictures[6] = {"AbraeumVerf",  "AbraeumWinkel", "AbrauemBreit",
                                      "SpiegelGrund", "AKorRichtung",  "_SPITZENOFFSET"};
    for (int k = 0; k < 6; ++k)
        DrawBitmapResource(8 * Col(d, kSettingColumn - 3), 16 * Row(d, 14 + k) + 2, 16, 16, settingPictures[k],
                           platform::SRCCOPY);
    for (int row = 0; row < kPassRows; ++row) DrawRow(d, row);
    // Must come before DrawButtons, because it resets all areas, those of the buttons included.
    LayOutAreas(d);
    DrawSettings(d);
    DrawButtons(d);
    DrawMarker(d);
    DrawToolOfRow(d);
    DrawHint(d);
}

// ---- Moving between fields ---------------------------------------------------------------

int16_t NextField(const TDialog& d, int16_t f) {
    if (f >= 1 && f <= 30) {
        const int row = RowOf(f);
        if (!HasTool(d.settings, row)) return kFieldClearing;  // an empty row ends the rows
        if (IsToolField(f)) return Short(f + 1);
        // From a method, two further is the tool of the next row: 2 leads to 4. The last row leads
        // on to the clearing method.
        return row + 1 < kPassRows ? Short(f + 2) : kFieldClearing;
    }
    switch (f) {
        case kFieldClearing: return kFieldAngle;
        case kFieldAngle: return kFieldWidth;
        case kFieldWidth: return kFieldRule;
        case kFieldRule: return kFieldDirection;
        case kFieldDirection: return kFieldTipOffset;
        default: return 1;
    }
}

// Goes the way of NextField backwards, except that field 1 stays where it is instead of wrapping
// round to the tip offset.
int16_t PreviousField(const TDialog& d, int16_t f) {
    if (f >= 1 && f <= 30) {
        if (IsMethodField(f)) return Short(f - 1);
        // From a tool field, two back is the method of the row above: 4 leads to 2.
        return f == 1 ? 1 : Short(f - 2);
    }
    switch (f) {
        case kFieldAngle: return kFieldClearing;
        case kFieldWidth: return kFieldAngle;
        case kFieldRule: return kFieldWidth;
        case kFieldDirection: return kFieldRule;
        case kFieldTipOffset: return kFieldDirection;
        default: {
            // From the clearing method back into the rows: the first row without a tool, or
            // the method of the last row.
            for (int row = 0; row < kPassRows; ++row)
                if (!HasTool(d.settings, row)) return Short(1 + 3 * row);
            return Short(2 + 3 * (kPassRows - 1));
        }
    }
}

// Moves by whole rows and lands on the tool field: from field 5 in row 1 to field 7 in row 2. An
// empty row leads to the clearing method. In the last row and below the rows it steps like
// NextField.
int16_t PageDownField(const TDialog& d, int16_t f) {
    if (f >= 1 && f <= 30 && RowOf(f) + 1 < kPassRows) {
        const int row = RowOf(f);
        return HasTool(d.settings, row) ? Short(1 + 3 * (row + 1)) : kFieldClearing;
    }
    return NextField(d, f);
}

int16_t PageUpField(const TDialog& d, int16_t f) {
    // Rows 0 and 1 both lead to field 1; field 8 in row 2 leads to 4.
    if (f >= 1 && f <= 30) return RowOf(f) <= 1 ? 1 : Short(1 + 3 * (RowOf(f) - 1));
    if (f == kFieldClearing) {
        int last = 0;
        for (int row = 0; row < kPassRows; ++row)
            if (HasTool(d.settings, row)) last = row;
        // Lands on the last row that has a tool, or on row 0 if none has. PreviousField goes to
        // the first empty row instead.
        return Short(1 + 3 * last);
    }
    return PreviousField(d, f);
}

// ---- Editing -------------------------------------------------------------------------------

// After a tool changed: its row, the picture, the distance rule.
void ToolChanged(TDialog& d, int row) {
    DrawRow(d, row);
    KeepDistanceInRange(d);
    DrawToolOfRow(d);
    DrawSettings(d);
}

// Reads the tool table again (after the tool table dialog or a set operation).
void ReloadTools(TDialog& d) { d.tools = ReadToolTable(); }

// Edits the tool number of the current row and loops until an exit code is left that moves the
// field or ends the dialog. Arrow steps and the tool table set the code to 0, so the entry opens
// again with the new number.
uint8_t EditToolNumber(TDialog& d) {
    const int row = RowOf(d.field);
    // The reference points into the settings, not into the tool vector, so it stays valid when
    // ReloadTools replaces the tools below.
    TToolPassEntry& e = d.settings.Passes[row];
    const int16_t line = Row(d, kFirstRowLine + row);
    // Rows are to be filled from the top. Code 5 makes the main loop call NextField, which goes
    // from an empty row to the clearing method.
    if (row > 0 && !HasTool(d.settings, row - 1) && !HasTool(d.settings, row)) return 5;  // cannot fill yet
    uint8_t exitCode = 0;
    for (;;) {
        // Built anew from the stored number in each round, so a refused text is replaced by the
        // last valid one.
        std::string text = HasTool(d.settings, row) ? FormatSmallInt(e.Tool, 3) : std::string(3, ' ');
        EditFieldAt(Col(d, kToolColumn), line, 3, 3, text, kColourBlack, kColourWhite, exitCode);
        const int16_t before = e.Tool;
        // For these three exits the typed text is dropped. For the others it is stored first:
        // typing 12 and then raising gives 13.
        if (exitCode != kExitCancel && exitCode != kExitClear && exitCode != kExitToolTable) {
            // The typed number counts first (also before a step by the arrows).
            const size_t first = text.find_first_not_of(' ');
            // A blank entry leaves the stored tool alone; typing -1 is the way to empty the row by
            // number.
            if (first != std::string::npos) {
                int errorPos = 0;
                const int32_t value = ParseInteger(text, errorPos);
                if (errorPos != 0 || value < -1 || value >= kToolCount) {
                    SignalBeep();
                    continue;  // refused: the entry starts again
                }
                e.Tool = Short(value);
            }
        }
        if (exitCode == kExitLower || exitCode == kExitRaise) {
            // An empty row counts as -1, so raising it gives tool 0 and lowering tool 0 empties
            // the row. The steps stop at -1 and at kToolCount - 1.
            const int v = HasTool(d.settings, row) ? e.Tool : -1;
            e.Tool = Short(exitCode == kExitLower ? std::max(-1, v - 1) : std::min<int>(kToolCount - 1, v + 1));
            exitCode = 0;
        } else if (exitCode == kExitClear) {
            e.Tool = -1;
            // Code 7 moves up a row once this one is emptied.
            exitCode = 7;
        } else if (exitCode == kExitToolTable) {
            int16_t n = HasTool(d.settings, row) ? e.Tool : 0;
            if (ChooseTool(n, kToolCount - 1, 0)) e.Tool = n;
            // Read again even if no tool was chosen, since the table may have been changed while
            // it was open.
            ReloadTools(d);
            DrawAll(d);
            exitCode = 0;
        }
        if (e.Tool != before) {
            ToolChanged(d, row);
            if (HasTool(d.settings, row) && !IsToolComplete(d.tools[static_cast<size_t>(e.Tool)])) DrawHint(d);
        } else {
            // Nothing changed, but the entry was drawn in its own colours, so the row is written
            // again in the normal ones.
            DrawRow(d, row);
        }
        if (exitCode != 0) return exitCode;
    }
}

// Makes one choice item per key letter, with the caption from the given function. Entries without
// a key stay zeroed, and keys beyond the size of the list are dropped.
TChoiceFieldItems ItemsOf(const char* keys, std::string (*caption)(uint8_t)) {
    TChoiceFieldItems items{};
    for (size_t i = 0; keys[i] != 0 && i < items.size(); ++i)
        items[i] = TChoiceFieldItem{keys[i], caption(static_cast<uint8_t>(keys[i]))};
    return items;
}

// Brings GetClearingMethodCaption into the form that ItemsOf and EditLetter take as a caption
// function.
std::string ClearingCaption(uint8_t letter) {
    std::string text;
    GetClearingMethodCaption(letter, text);
    return text;
}

uint8_t EditLetter(TDialog& d, uint8_t& letter, const char* keys, std::string (*caption)(uint8_t), int16_t column,
                   int16_t line) {
    char answer = static_cast<char>(letter);
    uint8_t exitCode = 0;
    EditChoiceField(answer, ItemsOf(keys, caption), column, line, exitCode);
    // An empty or blank answer keeps the former letter, so leaving the field without a choice
    // changes nothing.
    if (answer != 0 && answer != ' ') letter = static_cast<uint8_t>(answer);
    (void)d;
    return exitCode;
}

// Edits a copy that is first brought into range; on cancel the stored value stays untouched. Every
// other exit stores the copy, so a value out of range is corrected even if nothing was typed. The
// maximum comes before the minimum in the parameters.
uint8_t EditFloat(const TDialog& d, float& value, int16_t line, float maximum, float minimum) {
    uint8_t exitCode = 0;
    float v = std::clamp(Finite(value), minimum, maximum);
    EditFloatField3(v, Col(d, kSettingColumn), line, maximum, minimum, exitCode);
    if (exitCode != kExitCancel) value = v;
    return exitCode;
}

// Edits the field given by d.field and returns the exit code for the main loop. It does not move
// the field itself.
uint8_t EditCurrentField(TDialog& d) {
    DrawHint(d);
    // The arrow and the tool picture depend only on the row, so going from tool to method within a
    // row redraws neither.
    if (d.markedRow != CurrentRow(d)) {
        DrawMarker(d);
        DrawToolOfRow(d);
    }
    TMultiPassSettings& s = d.settings;
    const int16_t f = d.field;
    if (IsToolField(f)) return EditToolNumber(d);
    if (IsMethodField(f)) {
        const int row = RowOf(f);
        // In restricted mode only "2" and "E" are offered. The loading of settings and files
        // replaces "3" and "A" by "2" to match.
        const uint8_t exitCode = EditLetter(d, s.Passes[row].Method, d.restricted ? "2E" : "23AE", OffsetMethodCaption,
                                            Col(d, kMethodColumn), Row(d, kFirstRowLine + row));
        DrawRow(d, row);
        return exitCode;
    }
    uint8_t exitCode = 0;
    switch (f) {
        case kFieldClearing:
            exitCode =
                EditLetter(d, s.ClearingMethod, "ZYCDBK", ClearingCaption, Col(d, kSettingColumn), SettingLine(d, f));
            // The clearing method decides whether the distance has a range at all, and the radius
            // rule below decides its limits, so both fields bring the distance back into range.
            KeepDistanceInRange(d);
            break;
        case kFieldAngle: exitCode = EditFloat(d, s.ClearingAngle, SettingLine(d, f), 360.0f, -360.0f); break;
        case kFieldWidth: exitCode = EditFloat(d, s.ClearingWidth, SettingLine(d, f), 100.0f, 0.0f); break;
        case kFieldRule:
            exitCode = EditLetter(d, s.RadiusRule, "SG", RadiusRuleCaption, Col(d, kSettingColumn), SettingLine(d, f));
            KeepDistanceInRange(d);
            break;
        case kFieldDirection:
            exitCode = EditLetter(d, s.Direction, "EV", DirectionCaption, Col(d, kSettingColumn), SettingLine(d, f));
            break;
        // The lower limit is worked out at each entry, as the tool of row 0 may have changed since
        // the last one.
        default: exitCode = EditFloat(d, s.TipOffset, SettingLine(d, f), 10.0f, TipOffsetMinimum(d)); break;
    }
    // Writes back the normal colours after the entry and greys or frees angle and width for a
    // changed clearing method.
    DrawSettings(d);
    return exitCode;
}

// ---- Menus ---------------------------------------------------------------------------------

void RunToolSetMenu(TDialog& d) {
    int16_t set = CurrentToolSet(d.settings);
    for (;;) {
        TChoiceMenu menu;
        InitChoiceMenu(menu);
        menu.X = 200;
        menu.Y = 150;
        menu.Title = GetMessageText(kMsgToolSetTitle, -40);
        menu.Items[0] = GetMessageText(kMsgToolTable, -40);
        menu.ItemPictures[0] = "Werkzeug";
        menu.Items[1] = "- " + std::to_string(set);
        menu.ItemPictures[1] = "DPfeilAuf";
        menu.Items[2] = "+ " + std::to_string(set);
        menu.ItemPictures[2] = "DPfeilAb";
        menu.Items[3] = GetMessageText(kMsgOpen, -40);
        menu.ItemPictures[3] = "OEFFNEN";
        menu.Items[4] = GetMessageText(kMsgSave, -40);
        menu.ItemPictures[4] = "SPEICHE";
        menu.Items[5] = GetMessageText(kMsgLeave, -40);
        menu.ItemPictures[5] = "OK";
        RunChoiceMenu(menu);
        switch (menu.Choice) {
            case 1: {
                int16_t n = set;
                // Only the changes made in the table matter here; the chosen number is not used.
                ChooseTool(n, kToolCount - 1, 0);
                ReloadTools(d);
                RefillRowsFromToolSet(d.settings, d.tools, set);
                break;
            }
            case 2:
                // Steps by ten and stops at the first set. The Short cast is also needed so that
                // both arguments of std::max have the same type.
                set = std::max(kFirstToolSet, Short(set - 10));
                RefillRowsFromToolSet(d.settings, d.tools, set);
                break;
            case 3:
                set = std::min(kLastToolSet, Short(set + 10));
                RefillRowsFromToolSet(d.settings, d.tools, set);
                break;
            case 4:
                LoadToolSet(set);
                ReloadTools(d);
                RefillRowsFromToolSet(d.settings, d.tools, set);
                break;
            case 5: SaveToolSet(set); break;
            default: break;
        }
        // Drawn before the test for leaving, so the refilled rows are on the screen when the menu
        // is gone too.
        DrawAll(d);
        if (menu.Choice <= 0 || menu.Choice == 6) return;
    }
}

void RunFileMenu(TDialog& d) {
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = 300;
    menu.Y = 150;
    menu.Title = GetMessageText(kMsgFileMenuTitle, -40);
    menu.Items[0] = GetMessageText(kMsgOpen, -40);
    menu.ItemPictures[0] = "OEFFNEN";
    menu.Items[1] = GetMessageText(kMsgSave, -40);
    menu.ItemPictures[1] = "SPEICHE";
    RunChoiceMenu(menu);
    if (menu.Choice == 1) {
        if (LoadOffsetMethodFile(d.settings, d.tools) && d.restricted) {
            // A file may hold methods that restricted mode does not offer, so they are replaced
            // here as they are when the dialog starts.
            for (auto& e : d.settings.Passes)
                if (e.Method == '3' || e.Method == 'A') e.Method = '2';
        }
    } else if (menu.Choice == 2) {
        SaveOffsetMethodFile(d.settings, d.tools);
    }
    DrawAll(d);
}

// The area under a left click, found for HandleLeftClick.
struct TAreaClick {
    // Handed through the panel click as an untyped context; FollowDraggedPanel and FindArea both
    // cast it back to this type.
    TDialog* d = nullptr;
    int16_t area = 0;
};

// A drag moved the panel as a picture: the places of the areas, OK and Abbruch follow it.
void FollowDraggedPanel(void* click) {
    TDialog& d = *static_cast<TAreaClick*>(click)->d;
    // The moved picture already shows the rows and settings, so only their areas are recomputed.
    // DrawButtons follows because LayOutAreas has cleared the button areas.
    LayOutAreas(d);
    DrawButtons(d);
    d.ok = CaptionBarButton(d.panel, 1);
    d.cancel = CaptionBarButton(d.panel, 0);
}

// Finds the first visible area under the cursor; true when there is one.
bool FindArea(void* click, const TPanelClickPlace&) {
    TAreaClick& c = *static_cast<TAreaClick*>(click);
    // Goes through the field numbers upwards, so the lowest one wins where areas overlap.
    for (int16_t f = 1; f <= kFieldCount; ++f)
        if (c.d->areas[f].Visible && IsCursorInRect(c.d->areas[f])) {
            c.area = f;
            return true;
        }
    return false;
}

// A left click: a field becomes current, a button runs, OK and Abbruch end. A click
// beside the areas keeps the exit code the field ended with.
void HandleLeftClick(TDialog& d, uint8_t& exitCode) {
    TAreaClick c{&d};
    const TPanelClick click{.Buttons = {{d.ok, kExitConfirm}, {d.cancel, kExitCancel}},
                            .Panel = &d.panel,
                            .Context = &c,
                            .AfterDrag = FollowDraggedPanel,
                            .PickField = FindArea};
    if (HandlePanelClick(click, exitCode) != PanelClickPart::Field) return;
    switch (c.area) {
        case kFieldChooseTool: {
            const int row = CurrentRow(d);
            int16_t n = HasTool(d.settings, row) ? d.settings.Passes[row].Tool : 0;
            // The tool table opens in every case, but its choice is taken only if the row above
            // has a tool, the same rule as for typed numbers.
            if (ChooseTool(n, kToolCount - 1, 0) && (row == 0 || HasTool(d.settings, row - 1)))
                d.settings.Passes[row].Tool = n;
            ReloadTools(d);
            KeepDistanceInRange(d);
            DrawAll(d);
            break;
        }
        case kFieldParameters:
            EditAutoCorrectionParams(0, 1);
            DrawAll(d);
            break;
        case kFieldToolSet: RunToolSetMenu(d); break;
        case kFieldFile: RunFileMenu(d); break;
        // Only the field number changes here. The entry itself opens in the next round of the main
        // loop.
        default: d.field = c.area; break;
    }
}

// The check on OK with its messages; true when the table is accepted.
bool ConfirmTable(TDialog& d, TToolPassList& passes) {
    bool clamped = false;
    const MultiPassCheck result = CheckMultiPassTable(d.settings, d.tools, passes, clamped);
    // The check may have corrected values, the tip offset above all, so they are shown before a
    // message appears.
    DrawSettings(d);
    switch (result) {
        case MultiPassCheck::MissingFirstTool: ShowWarning(GetMessageText(kMsgMissingFirstTool, -40)); return false;
        case MultiPassCheck::RadiusOrder:
            return AskYesNo(GetMessageText(kMsgRadiusOrder, -40));
        case MultiPassCheck::MethodE: ShowWarning(GetMessageText(kMsgMethodE, -40)); return false;
        case MultiPassCheck::MethodA: ShowWarning(GetMessageText(kMsgMethodA, -40)); return false;
        case MultiPassCheck::TipOffset:
            // The tip offset has already been raised to its limit at this point, so the next OK
            // does not stop here again unless it is changed.
            ShowWarning(GetMessageText(kMsgTipOffset1, -40) + " " + GetMessageText(kMsgTipOffset2, -40));
            return false;
        case MultiPassCheck::Fine:
            if (clamped) ShowWarning(GetMessageText(kMsgRadiusClamped, -40));
            return true;
    }
    return false;
}

}  // namespace

// ---- Routines without screen ---------------------------------------------------------------

void SanitiseMultiPassSettings(TMultiPassSettings& s) {
    for (TToolPassEntry& e : s.Passes)
        if (e.Tool < -1 || e.Tool >= kToolCount) e.Tool = -1;
    s.Distance = Finite(s.Distance);
    s.ClearingAngle = std::clamp(Finite(s.ClearingAngle), -360.0f, 360.0f);
    s.ClearingWidth = std::clamp(Finite(s.ClearingWidth), 0.0f, 100.0f);
    s.TipOffset = std::min(Finite(s.TipOffset), 10.0f);
}

// Builds the pass list and returns the finding. It also changes its inputs: the settings are
// brought into range, the tool vector is sized to kToolCount and a tip offset that is too low is
// raised.
MultiPassCheck CheckMultiPassTable(TMultiPassSettings& s, std::vector<TToolRecord>& tools, TToolPassList& passes,
                                   bool& clamped) {
    clamped = false;
    // Makes each tool number that HasTool accepts a valid index, even if the caller passed a
    // shorter table.
    tools.resize(kToolCount);
    SanitiseMultiPassSettings(s);
    // Step 1: the pass list.
    for (int row = 0; row < kPassRows; ++row) {
        TToolPass& p = passes[row];
        // Tool -1 marks a row that takes no part. Rows without a usable tool keep this entry.
        p = TToolPass{-1, 0, 0, 0, 0, 0, 0, 0, '3'};
        if (!HasTool(s, row)) continue;
        TToolRecord& t = tools[static_cast<size_t>(s.Passes[row].Tool)];
        // A tool needs a positive FEt and a positive FrK or FrS. Written with a negation, the test
        // also drops a record whose values are NaN.
        if (!(t.FEt > 0 && (t.FrK > 0 || t.FrS > 0))) continue;
        p.Tool = s.Passes[row].Tool;
        p.Pen = t.Pen;
        p.FEt = t.FEt;
        p.Off = t.Off;
        p.FrS = t.FrS;
        p.FWi = t.FWi;
        p.FrK = t.FrK;
        p.Radius = RadiusByRule(t, s.RadiusRule, clamped);
        // The mark has been carried into clamped by now; resetting it leaves the caller's record
        // without it.
        t.RadiusClamped = 0;
        p.Method = s.Passes[row].Method;
    }
    MultiPassCheck result = MultiPassCheck::Fine;
    // True also if row 0 names a tool whose record failed the test above.
    if (passes[0].Tool < 0) {
        result = MultiPassCheck::MissingFirstTool;  // step 2
    } else {
        // Step 3: the rows that follow the first without a gap.
        int last = 0;
        while (last + 1 < kPassRows && passes[last + 1].Tool >= 0) ++last;
        bool ordered = true;
        for (int row = 1; row <= last; ++row)
            if (!(passes[row].Radius >= passes[row - 1].Radius)) ordered = false;
        // Equal radii are allowed between earlier rows, but the last one has to be larger than the
        // one before it: 1, 1, 2 passes, 1, 2, 2 does not.
        if (last > 0 && !(passes[last].Radius > passes[last - 1].Radius)) ordered = false;
        if (!ordered) {
            result = MultiPassCheck::RadiusOrder;
        } else {
            // Step 4: the methods.
            int lastUsed = 0;
            for (int row = 0; row < kPassRows; ++row)
                if (passes[row].Tool >= 0) lastUsed = row;
            // Method "E" needs a following tool, so the last row in use may not have it.
            bool methodE = passes[lastUsed].Method == 'E';
            for (int row = 0; row < lastUsed && !methodE; ++row) {
                if (passes[row].Tool < 0 || passes[row].Method != 'E') continue;
                int next = row + 1;
                while (next <= lastUsed && passes[next].Tool < 0) ++next;
                // The next tool in use needs at least twice the FrS: after 1.0, a tool with 2.0
                // passes and one with 1.9 does not. FrS is compared whatever the radius rule is.
                // The search for next ends in time because lastUsed has a tool.
                if (!(passes[next].FrS >= 2.0f * passes[row].FrS)) methodE = true;
            }
            if (methodE)
                result = MultiPassCheck::MethodE;
            else if (passes[lastUsed].Method == 'A' && s.ClearingMethod != 'K')
                result = MultiPassCheck::MethodA;
        }
    }
    // Step 5: the tip offset, in every case.
    if (HasTool(s, 0)) {
        // Takes the tool from the settings, not from the pass list, so the limit holds even if the
        // first tool was dropped as incomplete.
        const float frs = std::max(0.0f, Finite(tools[static_cast<size_t>(s.Passes[0].Tool)].FrS));
        if (s.TipOffset < -frs) {
            // Example: with FrS 1.5 an offset of -2 becomes -1.5. This finding replaces an earlier
            // one, which shows up again at the next check.
            s.TipOffset = -frs;
            result = MultiPassCheck::TipOffset;
        }
    }
    return result;
}

// An unknown letter clears the text, so a caller never keeps the caption of an earlier letter.
void GetClearingMethodCaption(uint8_t letter, std::string& text) {
    int16_t number = 0;
    switch (letter) {
        case 'A': number = 1544; break;
        case 'B': number = 1723; break;
        case 'C': number = 1546; break;
        case 'D': number = 1548; break;
        case 'K': number = 1547; break;
        case 'Y': number = 1477; break;
        case 'Z': number = 1545; break;
        default: text.clear(); return;
    }
    text = GetMessageText(number, 18);
}

// The set is the tool number of the first row rounded down to tens: tool 37 gives set 30. An empty
// first row, or a number outside the range, gives the first set.
int16_t CurrentToolSet(const TMultiPassSettings& s) {
    const int16_t first = s.Passes[0].Tool;
    if (first < kFirstToolSet || first >= kToolCount) return kFirstToolSet;
    return Short(first / 10 * 10);
}

// Replaces the tools of all rows by those of one set and leaves the methods as they are. Used
// numbers are packed from row 0 without gaps: if only 21 and 24 of set 20 have a WSt other than 0,
// they go to rows 0 and 1.
void RefillRowsFromToolSet(TMultiPassSettings& s, const std::vector<TToolRecord>& tools, int16_t first) {
    first = std::clamp(first, kFirstToolSet, kLastToolSet);
    for (TToolPassEntry& e : s.Passes) e.Tool = -1;
    int row = 0;
    for (int16_t n = first; n < first + 10 && n < static_cast<int16_t>(tools.size()); ++n)
        if (tools[static_cast<size_t>(n)].WSt != 0) s.Passes[row++].Tool = n;
    // A set without such a tool still puts its first number into row 0, so CurrentToolSet finds
    // the same set again.
    if (row == 0) s.Passes[0].Tool = first;
}

// Returns true only if the table was accepted, and only then writes the values passed by
// reference. The pass list is the exception: it is reset at the start and filled by each check, so
// after false its content must not be used.
bool RunMultiPassToolTable(TToolPassList& passes, float& angle, float& distance, float& width, float& tipOffset,
                           uint8_t& method, uint8_t& radiusRule, uint8_t& direction, bool restricted) {
    TDialog d;
    // The settings are read and written as raw bytes, so the layout of TMultiPassSettings is also
    // the stored format.
    ReadParamSection(kMultiPassSection, &d.settings, sizeof d.settings);
    SanitiseMultiPassSettings(d.settings);
    d.tools = ReadToolTable();
    d.restricted = restricted;
    if (restricted)
        for (auto& e : d.settings.Passes)
            if (e.Method == '3' || e.Method == 'A') e.Method = '2';
    for (TToolPass& p : passes) p = TToolPass{-1, 0, 0, 0, 0, 0, 0, 0, '3'};

    HideSoftwareCursor();
    d.panel.X1 = 0;
    d.panel.Y1 = Short(16 * kPanelRow);
    d.panel.X2 = Short(8 * kPanelColumns - 1);
    d.panel.Y2 = Short(16 * (kPanelRow + kPanelRows) - 1);
    d.panel.Rows = kPanelRows;
    // Row and Col divide the panel's pixel position by 16 and 8, so a panel between cell borders
    // would put texts and areas in different places.
    d.panel.CellAligned = 1;
    OpenPanel(d.panel);
    DrawAll(d);
    SwitchToArrowCursor();

    bool accepted = false;
    uint8_t exitCode = 0;
    do {
        exitCode = EditCurrentField(d);
        ReadMouseAfterField();  // a click that ended the field counts though it is over
        // Comes after the edit and before the switch, so that a click on OK or Abbruch can still
        // change what this round does.
        if (MouseButtons == kMouseLeft) HandleLeftClick(d, exitCode);
        switch (exitCode) {
            case kExitAccept:
            case 5: d.field = NextField(d, d.field); break;
            case 4: d.field = PreviousField(d, d.field); break;
            case 6: d.field = PageDownField(d, d.field); break;
            case 7: d.field = PageUpField(d, d.field); break;
            case kExitConfirm:
                accepted = ConfirmTable(d, passes);
                if (!accepted) {
                    // After a refused table the entry starts again at the first tool, and the
                    // redraw covers what the message left behind.
                    d.field = 1;
                    DrawAll(d);
                }
                break;
            default: break;
        }
        if (ViewEvent != 0 && exitCode != kExitCancel) {
            exitCode = 0;  // a view event cancels a pending exit
            // Also repaints when OK was just accepted; the loop still ends then, because it tests
            // accepted and not the code.
            DrawAll(d);
        }
    } while (exitCode != kExitCancel && !accepted);

    HideSoftwareCursor();
    ClosePanel(d.panel);
    // Waits for the button to be released, so the click that ended the dialog is over before the
    // caller goes on.
    WaitMouseButtonsUp();
    if (!accepted) return false;
    // Reached only with an accepted table; after a cancel the stored settings stay as they were.
    WriteParamSection(kMultiPassSection, &d.settings, sizeof d.settings);
    // The dialog and the stored settings keep degrees, the caller gets radians: 90 becomes about
    // 1.5708.
    angle = Finite(d.settings.ClearingAngle) * static_cast<float>(std::numbers::pi / 180.0);
    distance = d.settings.Distance;
    width = d.settings.ClearingWidth;
    tipOffset = d.settings.TipOffset;
    method = d.settings.ClearingMethod;
    radiusRule = d.settings.RadiusRule;
    direction = d.settings.Direction;
    return true;
}

}  // namespace zevo
