/*
 * Runs the full-screen dialog that edits an array of tool records, and the window of ready-made
 * templates it can open. RunToolTableDialog fills one TDialog, which the drawing, editing and
 * click routines share, and then loops: redraw what changed, edit one field, handle the click that
 * ended it, and let the exit code choose the next field or tool. Moving to another tool just
 * changes the index; the next pass notices the difference and redraws. Edits go straight into the
 * caller's array, so undoing them is up to the caller: ChooseTool passes a copy of the table and
 * stores it after a confirmed exit.
 */
#include "tooltable/ToolTableDialog.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/Colours.h"
#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NamedBitmaps.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "tooltable/ToolLibrary.h"
#include "tooltable/ToolProfile.h"
#include "tooltable/ToolTable.h"
#include "ui/ChoiceMenus.h"
#include "ui/DialogLayout.h"
#include "ui/EntryFields.h"
#include "ui/HelpViewer.h"
#include "ui/PageRangeEntry.h"
#include "ui/PanelFaces.h"
#include "ui/Panels.h"
#include "ui/ParamForms.h"
#include "ui/Waits.h"

namespace zevo {

namespace {

// Set by HandleLeftClick for the OK area; it ends the loop with success. It has to differ from the
// codes 4 to 7, which the loop takes as moves between fields and tools.
constexpr uint8_t kExitConfirm = 8;
// Replaces kExitCancel when a right click hit something that can be copied, so that the click
// opens the copy menu instead of closing the dialog.
constexpr uint8_t kExitCopyMenu = 9;

constexpr int16_t kMsgToolTableTitle = 540;
constexpr int16_t kMsgIndexLabel = 541;
constexpr int16_t kMsgWarnSpecial = 1505;
constexpr int16_t kMsgNarrowTool1 = 2887;
constexpr int16_t kMsgNarrowTool2 = 2888;
constexpr int16_t kMsgTemplatesCaption = 2889;
constexpr int16_t kMsgFlagClear = 798;
constexpr int16_t kMsgFlagSet = 799;
constexpr int16_t kHelpTopic = 944;

// Columns count cells of 8 pixels and rows cells of 16, so the entries in column 40 start at x =
// 320. Drawing calls that take pixels multiply by these sizes themselves.
constexpr int16_t kEntryColumn = 40;
constexpr int16_t kFlagColumn = 52;
constexpr int16_t kListFirstRow = 3;
constexpr int kListRows = 5;
constexpr int kAreaCount = 30;
constexpr TScreenRect kPictureBox{1, 487, 144, 635, 378};

// Click areas.
constexpr int kAreaOk = 0, kAreaCancel = 1, kAreaFirstRow = 2, kAreaUp = 7, kAreaDown = 8;
// The numbers 9 to 23 are not free: they are the field numbers, and a click on such an area is
// stored unchanged as the current field. A new button needs a number outside that range and a
// larger kAreaCount.
constexpr int kAreaFiveBack = 24, kAreaFiveOn = 25, kAreaTemplates = 26, kAreaHelp = 27, kAreaLoad = 28,
              kAreaSave = 29;

// One labelled line of the editor: its text row, the message number of its label and the name of
// its bitmap.
struct TFieldSpec {
    int16_t row;
    int16_t label;
    const char* icon;
};

// Fields 9 ... 20.
constexpr TFieldSpec kBaseFields[12] = {
    {10, 542, "WerkzNam"}, {11, 543, "WERKZSNR"}, {12, 544, "WerkzFrS"}, {13, 545, "WerkzFWi"},
    {14, 546, "WerkzFrK"}, {16, 547, "WerkzFEt"}, {17, 548, "WerkzOff"}, {18, 549, "WerkzVXY"},
    {19, 550, "WerkzEVZ"}, {20, 551, "WerkzSpd"}, {21, 552, "WerkzStZ"}, {22, 553, "WerkzWSt"},
};

// The copy captions of the fields 9 ... 23 (22 in mode 3 is PlungeAngle).
constexpr int16_t kCopyCaptions[15] = {542, 2901, 2902, 2904, 2903, 2906, 2905, 2907,
                                       2908, 2909, 2910, 1608, 3630, 3631, 3632};
constexpr int16_t kCopyWholeTool = 3635;

int16_t Short(int v) { return static_cast<int16_t>(v); }

// The state of one open dialog. Field numbers run from 9 to lastField; 9 to 20 mean the same in
// each mode, while the meaning of 21 and above depends on mode.
struct TDialog {
    int16_t title = 0;
    // Borrowed from the caller and edited in place; it must hold at least lastIndex + 1 records.
    TToolRecord* tools = nullptr;
    int16_t lastIndex = 0;
    uint8_t mode = 0;
    bool editable = false;
    int16_t index = 0;
    // Index of the tool in the first list row. ShowTool keeps index between top and top + 4.
    int16_t top = 0;
    int16_t field = 9;
    int16_t lastField = 20;
    int16_t rows = 24;
    TPopupPanel panel;
    TScreenRect areas[kAreaCount];
    // Holds a whole record even when one field was copied. Version 0 marks it as empty, which
    // greys the paste entry and blocks pasting.
    TToolRecord clipboard{};
    // The area the copy was taken from. It decides what a later paste writes, whatever field the
    // menu is opened on then.
    int16_t clipboardArea = -1;
    // The record as it was when the picture was last drawn; the loop compares the current tool
    // with it.
    TToolRecord pictureCopy{};
    // The tool the screen shows at present. A difference from index makes the loop call DrawAll.
    int16_t shownIndex = -1;

    TToolRecord& tool() { return tools[index]; }
};

// The base rows come from the table because they are not evenly spaced: field 13 is in row 14 but
// field 14 in row 16. In mode 1 two fields share a row, a value and its flag: fields 25 and 26
// both give 24 + 2 = 26.
int16_t FieldRow(const TDialog& d, int16_t field) {
    if (field <= 20) return kBaseFields[field - 9].row;
    if (d.mode == 1) return Short(24 + (field - 21) / 2);
    return Short(24 + (field - 21));
}

// The label, icon and limits of an extra field.
TFieldSpec ExtraSpec(const TDialog& d, int16_t field) {
    // The five values of mode 1 take the consecutive messages 800 to 804; integer division gives a
    // value and its flag the same one.
    if (d.mode == 1) return TFieldSpec{FieldRow(d, field), Short(800 + (field - 21) / 2), "WerkzSMX"};
    if (field == 21) return TFieldSpec{24, 1286, "WerkzSMX"};
    if (d.mode == 2) return field == 22 ? TFieldSpec{25, 1287, "WerkzSbh"} : TFieldSpec{26, 1288, "WerkzSof"};
    return TFieldSpec{25, 3529, "SpanEintWi"};
}

// Cuts or fills to exactly n characters, so that a short text overwrites everything a longer one
// left on the screen and later columns stay in place.
std::string Padded(std::string s, size_t n) {
    if (s.size() > n) s.resize(n);
    s.append(n - s.size(), ' ');
    return s;
}

// Lets infinite or not-a-number values show as 0 and keeps them out of comparisons; the stored
// record is not changed by it.
float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }

// ---- Drawing --------------------------------------------------------------------------------------

void DrawCaptionLine(TDialog& d) {
    const TToolRecord& t = d.tool();
    std::string caption = GetMessageText(d.title, -40) + "  (" + std::to_string(d.lastIndex) + ")";
    // True for a practically cylindrical tool that cuts deeper than its diameter. FrS 1 with FEt 3
    // gives 2 < 3 and warns; with FEt 2 it does not, since 2 < 2 is false.
    const bool narrow = Finite(t.FWi) < 0.01f && Finite(t.FrS) * 2 < Finite(t.FEt);
    if (narrow) caption = GetMessageText(kMsgWarnSpecial, -40) + " " + GetMessageText(kMsgNarrowTool1, -40) + " " +
                          GetMessageText(kMsgNarrowTool2, -40);
    DrawFileDialogCaption(d.panel.X1, d.panel.Y1, d.panel.X2, d.panel.Y2, caption, narrow ? 1 : 3,
                          d.areas[kAreaHelp], d.areas[kAreaLoad], d.areas[kAreaSave], d.areas[kAreaOk],
                          d.areas[kAreaCancel]);
    if (narrow) SignalError();
}

void DrawList(TDialog& d) {
    for (int k = 0; k < kListRows; ++k) {
        const int16_t i = Short(d.top + k);
        const int16_t row = Short(kListFirstRow + k);
        TScreenRect& area = d.areas[kAreaFirstRow + k];
        // The clickable strip of one list row, in pixels: row 3 covers y = 52 to 63. It is rebuilt
        // on each drawing, as the row may have been hidden before.
        area = TScreenRect{1, Short(d.panel.X1 + 4), Short(16 * row + 4), Short(d.panel.X2 - 4), Short(16 * row + 15)};
        if (i > d.lastIndex) {
            FillTextCells(1, row, 78, 0xC8C0C0);
            // With fewer than five tools the spare rows are blanked and must not react to clicks
            // or to the copy menu, as no record stands behind them.
            area.Visible = 0;
            continue;
        }
        WriteTextAt(1, row, ToolListRowText(d.tools[i], i), kColourWhite, kColourBlack, i == d.index);
        SetLineStyle(0, 0xFFFF, 1);
        SetFillStyle(1, d.tools[i].Pen);
        SetPenColourNumber(kColourBlack);
        // The colour box lies in the six blanks that ToolListRowText leaves between the index and
        // the name, so it has to be drawn after the text.
        DrawRectangle(48, 16 * row + 5, 80, 16 * row + 14);
    }
    SetCopyMode();
}

void DrawEditorValues(TDialog& d) {
    TToolRecord& t = d.tool();
    WriteTextAt(kEntryColumn, 9, FormatSmallInt(d.index, 3), kColourWhite, kColourBlack, false);
    SetLineStyle(0, 0xFFFF, 1);
    SetFillStyle(1, t.Pen);
    SetPenColourNumber(kColourBlack);
    DrawRectangle(8 * (kEntryColumn + 4), 16 * 9 + 5, 8 * (kEntryColumn + 8), 16 * 9 + 14);
    SetCopyMode();
    auto number = [&](int16_t row, float v, int decimals) {
        WriteTextAt(kEntryColumn, row, FixedPointText(Finite(v), 8, decimals), kColourWhite, kColourBlack, false);
    };
    WriteTextAt(kEntryColumn, 10, Padded(t.Name.str(), 20), kColourWhite, kColourBlack, false);
    // The order must match kBaseFields from its second entry on, because base[k] is written in the
    // row of field k + 10. The last two, Spd and StZ, are shown without decimals.
    const float base[10] = {t.SnR, t.FrS, t.FWi, t.FrK, t.FEt, t.Off, t.VXY, t.EVZ, t.Spd, t.StZ};
    for (int k = 0; k < 10; ++k) number(kBaseFields[k + 1].row, base[k], k >= 8 ? 0 : 3);
    number(22, t.WSt, 0);
    if (d.mode == 1 || (d.mode == 0 && t.PathUsed > 0))
        WriteTextAt(kFlagColumn, 21, FixedPointText(Finite(t.PathUsed), 10, 1), kColourFace, kColourBlack, false);
    if (d.mode == 1) {
        for (int k = 0; k < 5; ++k) {
            number(Short(24 + k), t.ExtraValues[k], 3);
            // Bit k of ExtraFlags belongs to ExtraValues[k] and selects the text shown beside it.
            const int16_t text = (t.ExtraFlags >> k) & 1 ? kMsgFlagSet : kMsgFlagClear;
            WriteTextAt(kFlagColumn, Short(24 + k), PadRight(MessageInCells(text, kFlagColumn, 24 + k, 8), 8),
                        kColourWhite, kColourBlack, false);
        }
    } else if (d.mode == 2) {
        number(24, t.STi, 3);
        number(25, t.BrZ, 3);
        number(26, t.Sof, 0);
    } else if (d.mode == 3) {
        number(24, t.STi, 3);
        number(25, t.PlungeAngle, 3);
    }
    SetCopyMode();
}

void DrawPicture(TDialog& d) {
    d.pictureCopy = d.tool();
    // The picture has its own mode numbers. Mode 3 of the dialog would select the reduced template
    // picture there, so it is changed to the standard one.
    DrawToolPicture(kPictureBox.X1, kPictureBox.Y1, kPictureBox.X2, kPictureBox.Y2, d.tool(),
                    d.mode == 3 ? kProfileStandard : d.mode);
}

void DrawSourceIcons(TDialog& d) {
    DrawBitmapResource(464, 320, 16, 16, GetToolSourceIconName(d.tool().SourceKind), platform::SRCCOPY);
    DrawBitmapResource(440, 320, 16, 16, GetToolSourceIconName(d.tool().SourceFlags), platform::SRCCOPY);
}

void DrawEditorFrame(TDialog& d) {
    auto label = [&](int16_t row, int16_t text, const char* icon) {
        DrawBitmapResource(8, 16 * row + 2, 16, 16, icon, platform::SRCCOPY);
        SetDrawMode(platform::R2_COPYPEN, kColourBlack);
        DrawDosText(32, 16 * row + 5,
                    FitTextToCells(GetMessageText(text, -39), 32, 16 * row + 5, std::min(36, kEntryColumn - 4 - 1)));
    };
    label(9, kMsgIndexLabel, "WerkzFar");
    for (int16_t f = 9; f <= 20; ++f) {
        label(kBaseFields[f - 9].row, kBaseFields[f - 9].label, kBaseFields[f - 9].icon);
        d.areas[f] = TScreenRect{1, 4, Short(16 * FieldRow(d, f) + 4), 480, Short(16 * FieldRow(d, f) + 15)};
    }
    // Areas of extra fields are cleared first, so that those the mode does not use keep no
    // rectangle.
    for (int16_t f = 21; f <= 23; ++f) d.areas[f] = TScreenRect{};
    for (int16_t f = 21; f <= d.lastField; ++f) {
        // In mode 1 the odd steps are the flags, which stand in the row of their value and need no
        // label of their own.
        if (d.mode == 1 && (f - 21) % 2 == 1) continue;
        const TFieldSpec s = ExtraSpec(d, f);
        label(s.row, s.label, s.icon);
        // Mode 1 gets no click areas for its extra fields: they run up to 30, and areas 24 to 29
        // are already the buttons. Field 24 would overwrite the area of kAreaFiveBack.
        if (d.mode == 2 || d.mode == 3) d.areas[f] = TScreenRect{1, 4, Short(16 * s.row + 4), 480, Short(16 * s.row + 15)};
    }
    const char* icons[13] = {"Werkzeug", "WerkzFar", "WerkzNam", "WerkzFrS", "WerkzFWi", "WerkzFrK", "WerkzFEt",
                             "WerkzOff", "WerkzVXY", "WerkzEVZ", "WerkzSpd", "WerkzStZ", "WerkzWSt"};
    // These columns follow from the widths in ToolListRowText with the text starting in column 1:
    // index and blanks take 9, so the name is at 10; its 15 places put FrS at 25, FrS takes 5, so
    // FWi is at 30. A change on one side needs the same change on the other.
    const int columns[13] = {1, 5, 10, 25, 30, 36, 41, 47, 53, 59, 65, 70, 75};
    for (int k = 0; k < 13; ++k) DrawBitmapResource(8 * columns[k], 34, 16, 16, icons[k], platform::SRCCOPY);
    const struct {
        int area;
        int x;
        const char* bitmap;
    } buttons[5] = {{kAreaUp, 360, "PfeilAuf"},       {kAreaDown, 384, "PfeilAb"},     {kAreaFiveBack, 408, "DPfeilAuf"},
                    {kAreaFiveOn, 432, "DPfeilAb"}, {kAreaTemplates, 456, "_WZTYPAUSW"}};
    for (const auto& b : buttons) {
        d.areas[b.area].Visible = 1;
        MakeBitmapButton(d.areas[b.area], Short(b.x), 128, b.bitmap);
    }
}

void DrawAll(TDialog& d) {
    // Cleared because this drawing answers the event; left set, it would make the loop redraw
    // everything on each pass.
    ViewEvent = 0;
    d.areas[kAreaOk].Visible = d.areas[kAreaCancel].Visible = 1;
    // Help, loading and saving are offered in an editable table; hidden areas are skipped by
    // HandleLeftClick.
    d.areas[kAreaHelp].Visible = d.areas[kAreaLoad].Visible = d.areas[kAreaSave].Visible = d.editable ? 1 : 0;
    DrawCaptionLine(d);
    DrawEditorFrame(d);
    DrawList(d);
    DrawEditorValues(d);
    DrawPicture(d);
    DrawSourceIcons(d);
    d.shownIndex = d.index;
}

// ---- Moving between tools -------------------------------------------------------------------------

// The caption line and the rest of the dialog are drawn by the next refresh of the loop
// (the face of the caption covers the whole panel).
void ShowTool(TDialog& d, int16_t index) {
    // The clamp lets callers pass an index beyond either end, such as that of a row past the last
    // tool.
    d.index = std::clamp<int16_t>(index, 0, d.lastIndex);
    // The list scrolls just as far as needed: with top 0, going to tool 5 makes top 1, and going
    // back to tool 3 then leaves it there.
    if (d.index < d.top) d.top = d.index;
    if (d.index > d.top + kListRows - 1) d.top = Short(d.index - (kListRows - 1));
}

void PreviousTool(TDialog& d) {
    if (d.index == 0) return SignalBeep();
    ShowTool(d, Short(d.index - 1));
}

void NextTool(TDialog& d) {
    if (d.index >= d.lastIndex) return SignalBeep();
    ShowTool(d, Short(d.index + 1));
}

// The beep does not stop the jump; at tool 0 the index simply stays 0. top is set to the target so
// that the list starts with it.
void FiveBack(TDialog& d) {
    if (d.index == 0) SignalBeep();
    d.index = FiveToolsBack(d.index);
    d.top = d.index;
    ShowTool(d, d.index);
}

void FiveOn(TDialog& d) {
    // Beeps as soon as the jump can go no further than the last tool. With lastIndex 199 that
    // begins at 195, from where FiveToolsOn goes to 199.
    if (d.index + 4 >= d.lastIndex) SignalBeep();
    d.index = FiveToolsOn(d.index, d.lastIndex);
    // Keeps the last page full: for tool 199 of 0 to 199 the list starts at 195. With fewer than
    // five tools lastIndex - 4 is negative and top becomes 0.
    d.top = std::max<int16_t>(0, std::min<int16_t>(d.index, Short(d.lastIndex - 4)));
    ShowTool(d, d.index);
}

// ---- Editing one field -----------------------------------------------------------------------------

// The record's fields are packed: each is edited in a copy and stored back.
float EditWhole(float value, int16_t row, int32_t maximum, uint8_t& exitCode) {
    // The value is clamped before it is rounded, so the conversion to a 32-bit number cannot
    // overflow. The result is whole even if nothing was typed: 40000.4 comes back as 40000.
    int32_t v = static_cast<int32_t>(std::lround(std::clamp(Finite(value), 0.0f, static_cast<float>(maximum))));
    EditLongIntField(v, maximum, 0, kEntryColumn, row, exitCode);
    return static_cast<float>(v);
}

// value is a parameter by value and thus the copy that is edited. Note the order: maximum comes
// before minimum.
float Edit3(float value, int16_t column, int16_t row, float maximum, float minimum, uint8_t& exitCode) {
    EditFloatField3(value, column, row, maximum, minimum, exitCode);
    return value;
}

// Edits the current field until the user leaves it and returns the code that tells how; the loop
// turns that code into the next step. The limits given here are those of the entry, and the new
// value is in the caller's array at once.
uint8_t EditField(TDialog& d) {
    TToolRecord& t = d.tool();
    uint8_t exitCode = 0;
    const int16_t row = FieldRow(d, d.field);
    switch (d.field) {
        case 9: {
            std::string name = t.Name.str();
            if (name.size() > 20) name.resize(20);
            EditFieldAt(kEntryColumn, row, 20, 0, name, kColourBlack, kColourWhite, exitCode);
            if (name.size() > 20) name.resize(20);
            t.Name = name;
            WriteTextAt(kEntryColumn, row, Padded(name, 20), kColourWhite, kColourBlack, false);
            break;
        }
        case 10: t.SnR = Edit3(t.SnR, kEntryColumn, row, 99.999f, 0.1f, exitCode); break;
        // The tip radius may not exceed SnR, so its upper limit moves with that field: SnR 3
        // allows FrS 0 to 3. The outer maximum keeps the upper limit from falling below the lower
        // one.
        case 11: t.FrS = Edit3(t.FrS, kEntryColumn, row, std::max(0.0f, Finite(t.SnR)), 0, exitCode); break;
        case 12: t.FWi = Edit3(t.FWi, kEntryColumn, row, 89.999f, 0, exitCode); break;
        case 13: t.FrK = Edit3(t.FrK, kEntryColumn, row, 99.999f, 0, exitCode); break;
        case 14: t.FEt = Edit3(t.FEt, kEntryColumn, row, 999.999f, 0, exitCode); break;
        case 15: t.Off = Edit3(t.Off, kEntryColumn, row, 999.999f, 0, exitCode); break;
        case 16: t.VXY = Edit3(t.VXY, kEntryColumn, row, 99.999f, 0, exitCode); break;
        case 17: t.EVZ = Edit3(t.EVZ, kEntryColumn, row, 99.999f, 0, exitCode); break;
        case 18: t.Spd = EditWhole(t.Spd, row, 99999, exitCode); break;
        case 19: t.StZ = EditWhole(t.StZ, row, 99999, exitCode); break;
        case 20: {
            t.WSt = static_cast<uint16_t>(EditWhole(t.WSt, row, 9999, exitCode));
            break;
        }
        default:
            if (d.mode == 1) {
                // Fields 21 to 30 are five pairs: 21 and 22 belong to k = 0, 29 and 30 to k = 4.
                // An even distance from 21 is the value, an odd one its flag.
                const int k = (d.field - 21) / 2;
                if ((d.field - 21) % 2 == 0) {
                    // Each value starts at the one before it, which keeps the series from
                    // descending as it is entered from the top; the first must be at least 0.01.
                    const float minimum = k == 0 ? 0.01f : Finite(t.ExtraValues[k - 1]);
                    // The minimum is capped at the maximum, so a large earlier value cannot turn
                    // the allowed range upside down.
                    t.ExtraValues[k] = Edit3(t.ExtraValues[k], kEntryColumn, row, 999.999f, std::min(minimum, 999.999f), exitCode);
                    t.ExtraValues[k] = std::round(t.ExtraValues[k] * 1000.0f) / 1000.0f;
                } else {
                    // The flag is edited as a key: C stands for a set bit and S for a clear one.
                    // Just bit k is changed, as the other bits belong to the other values.
                    char key = (t.ExtraFlags >> k) & 1 ? 'C' : 'S';
                    EditKeyField(key, "CS", kFlagColumn, row, exitCode);
                    if (key == 'C') t.ExtraFlags = static_cast<uint8_t>(t.ExtraFlags | (1u << k));
                    else t.ExtraFlags = static_cast<uint8_t>(t.ExtraFlags & ~(1u << k));
                }
            } else if (d.field == 21) {
                // Field 21 is STi in both mode 2 and mode 3; the modes differ from field 22 on.
                t.STi = Edit3(t.STi, kEntryColumn, row, 999.999f, 0, exitCode);
            } else if (d.mode == 2 && d.field == 22) {
                t.BrZ = Edit3(t.BrZ, kEntryColumn, row, 999.999f, 0, exitCode);
            } else if (d.mode == 2) {
                t.Sof = Edit3(t.Sof, kEntryColumn, row, 99.0f, 0, exitCode);
            } else {
                t.PlungeAngle = Edit3(t.PlungeAngle, kEntryColumn, row, 90.0f, 0, exitCode);
            }
            break;
    }
    return exitCode;
}

// ---- The copy menu ------------------------------------------------------------------------------

// Copies what the area stands for from `from` into `to`: the whole record but the Pen
// (area 2 ... 6) or one field.
void CopyArea(const TDialog& d, int area, const TToolRecord& from, TToolRecord& to) {
    if (area >= kAreaFirstRow && area < kAreaFirstRow + kListRows) {
        // The pen stays with the slot: without this, copying a tool to others would give them all
        // the same colour.
        const uint16_t pen = to.Pen;
        to = from;
        to.Pen = pen;
        return;
    }
    switch (area) {
        case 9: to.Name = from.Name.str().substr(0, 40); break;
        case 10: to.SnR = from.SnR; break;
        case 11: to.FrS = from.FrS; break;
        case 12: to.FWi = from.FWi; break;
        case 13: to.FrK = from.FrK; break;
        case 14: to.FEt = from.FEt; break;
        case 15: to.Off = from.Off; break;
        case 16: to.VXY = from.VXY; break;
        case 17: to.EVZ = from.EVZ; break;
        case 18: to.Spd = from.Spd; break;
        case 19: to.StZ = from.StZ; break;
        case 20: to.WSt = from.WSt; break;
        case 21: to.STi = from.STi; break;
        case 22:
            // Area 22 means BrZ in mode 2 and PlungeAngle in mode 3, the same split as in
            // EditField.
            if (d.mode == 2) to.BrZ = from.BrZ;
            else to.PlungeAngle = from.PlungeAngle;
            break;
        case 23: to.Sof = from.Sof; break;
        // Also taken by -1, the value of clipboardArea before a first copy; nothing is written.
        default: break;
    }
}

// Finds the list row or field under the cursor, or -1. Buttons are left out, so a right click on
// one of them closes the dialog like one on an empty place.
int CopyAreaAtCursor(const TDialog& d) {
    for (int a = kAreaFirstRow; a < kAreaFirstRow + kListRows; ++a)
        if (d.areas[a].Visible && IsCursorInRect(d.areas[a])) return a;
    for (int a = 9; a <= 20; ++a)
        if (IsCursorInRect(d.areas[a])) return a;
    if (d.mode == 2 || d.mode == 3)
        for (int a = 21; a <= d.lastField; ++a)
            if (d.areas[a].Visible && IsCursorInRect(d.areas[a])) return a;
    return -1;
}

std::string CopyCaption(const TDialog& d, int area) {
    // Below 9 CopyAreaAtCursor returns nothing but list rows, and these stand for a whole tool.
    if (area < 9) return GetMessageText(kCopyWholeTool, -40);
    int16_t text = kCopyCaptions[area - 9];
    if (area == 22 && d.mode == 3) text = 2854;
    return GetMessageText(text, -40);
}

void RunCopyMenu(TDialog& d, int area) {
    // A click on a list row makes that tool the current one first, so the number in the title and
    // the source or target of the copy are the tool that was clicked.
    if (area < 9) ShowTool(d, Short(d.top + area - kAreaFirstRow));
    const std::string number = " #" + std::to_string(d.index);
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = CursorX;
    menu.Y = Short(CursorY - 48);
    menu.Title = area < 9 ? CopyCaption(d, area) + number
                          : GetMessageText(3633, -40) + " " + CopyCaption(d, area) + " " + GetMessageText(3634, -40) +
                                number;
    menu.Items[0] = GetMessageText(3636, -40);
    menu.ItemPictures[0] = "Kopieren_W";
    menu.Items[1] = GetMessageText(3637, -40);
    menu.ItemPictures[1] = "Einfuegen";
    if (d.clipboard.Version == 0) menu.ItemStates[1] = 3;  // grey: nothing to paste
    menu.Items[2] = GetMessageText(3638, -40);
    menu.ItemPictures[2] = "Werkzeug";
    menu.Items[3] = GetMessageText(3639, -40) + " #";
    menu.ItemPictures[3] = "WerkzWSt";
    RunChoiceMenu(menu);
    switch (menu.Choice) {
        case 1:
            // The whole record is kept and the area beside it. After copying FrS (area 11) and
            // opening the menu on FWi, pasting writes FrS.
            d.clipboard = d.tool();
            d.clipboardArea = Short(area);
            break;
        case 2:
            if (d.clipboard.Version != 0) CopyArea(d, d.clipboardArea, d.clipboard, d.tool());
            break;
        case 3:
            // Copies into the other tools of the array. The current one is the source and is
            // skipped.
            for (int16_t i = 0; i <= d.lastIndex; ++i)
                if (i != d.index) CopyArea(d, area, d.tool(), d.tools[i]);
            break;
        case 4: {
            TPageRangeFlags flags{};
            uint8_t exitCode = 0;
            std::string prompt(1, '(');
            prompt.append(GetMessageText(816, -40)).append(": 1,3,7-11 15)");
            EditPageRange(prompt, GetMessageText(3639, -40).append(" #"), flags, 5, 35, exitCode);
            // Leaves the switch without copying unless the list of numbers was accepted.
            if (exitCode != kExitAccept) break;
            // The loop is bounded by both the tools and the size of flags, as either may be the
            // smaller.
            for (int16_t i = 0; i <= d.lastIndex && i < kPageRangeCount; ++i)
                if (flags[static_cast<size_t>(i)] && i != d.index) CopyArea(d, area, d.tool(), d.tools[i]);
            break;
        }
        default: break;
    }
}

// ---- Clicks -------------------------------------------------------------------------------------

void LoadLibraryIntoDialog(TDialog& d) {
    // Loading comes before reading, since the records reach the dialog through the table. Records
    // above lastIndex are not taken over, as the caller's array may end there.
    LoadToolLibrary();
    const std::vector<TToolRecord> table = ReadToolTable();
    for (int16_t i = 0; i <= d.lastIndex && i < kToolCount; ++i) d.tools[i] = table[static_cast<size_t>(i)];
}

void SaveDialogAsLibrary(TDialog& d) {
    // Starts from the stored table so that tools above lastIndex keep their values when the whole
    // section is written back.
    std::vector<TToolRecord> table = ReadToolTable();
    for (int16_t i = 0; i <= d.lastIndex && i < kToolCount; ++i) table[static_cast<size_t>(i)] = d.tools[i];
    WriteParamSection(kToolTableSection, table.data(), kToolTableBytes);
    // Must follow the write: SaveToolLibrary is handed no records, so the edited ones have to be
    // in the table by then.
    SaveToolLibrary();
}

// A left click: the first area that holds the cursor.
void HandleLeftClick(TDialog& d, uint8_t& exitCode) {
    int area = -1;
    for (int a = 0; a < kAreaCount; ++a) {
        if (!d.areas[a].Visible) continue;
        // Numbers 21 to 23 are click areas in modes 2 and 3 only; DrawEditorFrame gives them no
        // rectangle otherwise.
        if (a >= 21 && a <= 23 && d.mode != 2 && d.mode != 3) continue;
        if (IsCursorInRect(d.areas[a])) {
            area = a;
            break;
        }
    }
    // A click beside all areas leaves the exit code as the field returned it.
    if (area < 0) return;
    // A hit on an area overrides how the field ended. Without this the loop could also carry out
    // the move or the exit that the field reported.
    exitCode = 0;
    if (area == kAreaOk) exitCode = kExitConfirm;
    else if (area == kAreaCancel) exitCode = kExitCancel;
    else if (area >= kAreaFirstRow && area < kAreaFirstRow + kListRows) ShowTool(d, Short(d.top + area - kAreaFirstRow));
    else if (area == kAreaUp) PreviousTool(d);
    else if (area == kAreaDown) NextTool(d);
    else if (area >= 9 && area <= 23) d.field = Short(area);
    else if (area == kAreaFiveBack) FiveBack(d);
    else if (area == kAreaFiveOn) FiveOn(d);
    else if (area == kAreaTemplates) {
        // A chosen template fills the record through InitToolRecord with its own pen, so the
        // colour of the slot is saved around the call.
        const uint16_t pen = d.tool().Pen;
        ChooseToolTemplate(154, 8, d.tool());
        d.tool().Pen = pen;
        DrawAll(d);
    } else if (area == kAreaHelp) {
        ShowHelpTopic(kHelpTopic);
        DrawAll(d);
    } else if (area == kAreaLoad) {
        LoadLibraryIntoDialog(d);
        DrawAll(d);
    } else if (area == kAreaSave) {
        SaveDialogAsLibrary(d);
        DrawAll(d);
    }
    // Waits for the release so that one press is not taken as a second click by the next field.
    WaitMouseButtonsUp();
}

bool PictureValuesChanged(const TToolRecord& a, const TToolRecord& b) {
    return a.SnR != b.SnR || a.FrS != b.FrS || a.FWi != b.FWi || a.FrK != b.FrK || a.FEt != b.FEt ||
           a.STi != b.STi;
}

}  // namespace

// Goes back to a multiple of five: 13 gives 10, 10 gives 5, and anything below 5 gives 0.
int16_t FiveToolsBack(int16_t index) {
    if (index < 5) return 0;
    return index % 5 == 0 ? Short(index - 5) : Short(index / 5 * 5);
}

// Goes on to the next multiple of five: 13 gives 15 and 15 gives 20. Within the last five tools it
// goes to the last one; with lastIndex 199, 194 gives 195 and 195 gives 199.
int16_t FiveToolsOn(int16_t index, int16_t lastIndex) {
    if (index < lastIndex - 4) return Short((index / 5 + 1) * 5);
    return lastIndex;
}

std::string ToolListRowText(const TToolRecord& t, int16_t index) {
    const float frs = Finite(t.FrS);
    std::string s = FormatSmallInt(index, 3) + "      " + Padded(t.Name.str(), 15);
    // FrS has five places in the row. From 10 on one decimal is dropped to keep a blank in front,
    // and above 99.9 the text stays at 99.9; a longer number would shift all columns after it.
    if (frs <= 9.99f) s += FixedPointText(frs, 5, 2);
    else if (frs <= 99.9f) s += FixedPointText(frs, 5, 1);
    else s += " 99.9";
    s += FixedPointText(Finite(t.FWi), 6, 2) + FixedPointText(Finite(t.FrK), 5, 2) + FixedPointText(Finite(t.FEt), 6, 2) +
         FixedPointText(Finite(t.Off), 6, 2) + FixedPointText(Finite(t.VXY), 6, 2) + FixedPointText(Finite(t.EVZ), 6, 2) +
         FixedPointText(Finite(t.Spd) / 1000.0f, 5, 0) + FixedPointText(Finite(t.StZ), 5, 0) +
         FixedPointText(static_cast<float>(t.WSt), 4, 0);
    return s;
}

bool RunToolTableDialog(int16_t title, TToolRecord* tools, int16_t& index, int16_t lastIndex, uint8_t mode,
                        bool editable) {
    HideSoftwareCursor();
    TDialog d;
    d.title = title;
    d.tools = tools;
    d.lastIndex = std::clamp<int16_t>(lastIndex, 0, kLastToolIndex);
    d.editable = editable;
    // Field 14 is FEt, the depth; otherwise editing begins with the name.
    d.field = (mode & kToolDialogStartOnDepth) ? 14 : 9;
    d.mode = static_cast<uint8_t>(mode & 0x7F);
    // mode indexes the two tables below, so a value above 3 has to be replaced before they are
    // read.
    if (d.mode > 3) d.mode = 0;
    const int16_t rowsByMode[4] = {24, 30, 28, 27};
    const int16_t lastByMode[4] = {20, 30, 23, 22};
    d.rows = rowsByMode[d.mode];
    d.lastField = lastByMode[d.mode];
    // Kept so that a cancelled dialog returns the caller's index as it came in, before it was
    // clamped.
    const int16_t entryIndex = index;
    d.index = std::min<int16_t>(std::clamp<int16_t>(index, 0, kLastToolIndex), d.lastIndex);
    // Starts the list at the current tool but keeps five rows filled near the end: with tools 0 to
    // 199, tool 198 gives top 195.
    d.top = std::min<int16_t>(d.index, std::max<int16_t>(0, Short(d.lastIndex - 4)));
    d.top = std::min<int16_t>(d.top, 195);

    d.panel.X1 = 0;
    d.panel.Y1 = 0;
    d.panel.X2 = 639;
    d.panel.Y2 = Short(16 * d.rows);
    d.panel.Rows = d.rows;
    OpenPanel(d.panel);
    DrawAll(d);
    SwitchToArrowCursor();

    uint8_t exitCode = 0;
    do {
        // Another tool: its caption line may warn, and the face drawn under the caption
        // covers the labels, the buttons and the picture, so all of it is drawn again.
        if (d.shownIndex != d.index) DrawAll(d);
        // Catches changes made by the field just left, by a paste or by a template without
        // redrawing the picture on each pass.
        if (PictureValuesChanged(d.tool(), d.pictureCopy)) DrawPicture(d);
        DrawSourceIcons(d);

        exitCode = EditField(d);
        ReadMouseAfterField();  // a click that ended the field counts though it is over
        // Taken before HandleLeftClick, which can open the template window and read the mouse
        // again; the right-button test below must refer to the click that ended the field.
        const uint8_t buttons = MouseButtons;
        if (buttons == kMouseLeft) HandleLeftClick(d, exitCode);
        // A right click ends the field with the cancel code. It opens the copy menu when it hit a
        // row or a field; elsewhere the code stands and the dialog closes.
        if (exitCode == kExitCancel && buttons == kMouseRight) {
            const int area = CopyAreaAtCursor(d);
            WaitMouseButtonsUp();
            if (area >= 0) exitCode = kExitCopyMenu;
        }
        switch (exitCode) {
            case kExitAccept:
                if (d.field < d.lastField) {
                    ++d.field;
                } else if (CheckToolFields(d.tool(), kToolNeedsAll) > 2) {
                    // Accepting the last field is the point where the tool is checked. Results 1
                    // and 2 are let through; above 2 the dialog stays on this field.
                    SignalError();
                } else {
                    NextTool(d);
                    d.field = 9;
                }
                break;
            case 4:
                if (d.field > 9) {
                    --d.field;
                } else if (d.index > 0) {
                    // Going back from the first field leads to the last field of the tool before,
                    // so the fields of all tools form one chain.
                    PreviousTool(d);
                    d.field = d.lastField;
                } else {
                    SignalBeep();
                }
                break;
            case 5:
                if (d.field < d.lastField) {
                    // Unlike accepting, this way forward makes no check and beeps at the last
                    // field of the last tool.
                    ++d.field;
                } else if (d.index < d.lastIndex) {
                    NextTool(d);
                    d.field = 9;
                } else {
                    SignalBeep();
                }
                break;
            // Changes the tool but not the field, so one value can be followed through the table.
            case 6: NextTool(d); break;
            case 7: PreviousTool(d); break;
            case kExitCopyMenu: {
                const int area = CopyAreaAtCursor(d);
                if (area >= 0) RunCopyMenu(d, area);
                DrawAll(d);
                break;
            }
            default: break;
        }
        if (d.mode == 1 && d.field > d.lastField) d.field = d.lastField;
        if (ViewEvent != 0 && exitCode != kExitCancel) DrawAll(d);
    } while (exitCode != kExitCancel && exitCode != kExitConfirm);

    HideSoftwareCursor();
    ClosePanel(d.panel);
    if (exitCode == kExitCancel) {
        // Just the index is put back. Records already edited keep their new values in the caller's
        // array, which the caller must discard if it wants none of them.
        index = entryIndex;
        return false;
    }
    index = d.index;
    return true;
}

bool ChooseTool(int16_t& toolNumber, int16_t lastIndex, uint8_t mode) {
    // The dialog edits this copy, so leaving without confirming drops the field edits. It is the
    // complete table, as the write below passes kToolTableBytes.
    std::vector<TToolRecord> table = ReadToolTable();
    int16_t index = toolNumber;
    const bool ok = RunToolTableDialog(kMsgToolTableTitle, table.data(), index, lastIndex, mode, true);
    if (ok) {
        WriteParamSection(kToolTableSection, table.data(), kToolTableBytes);
        toolNumber = index;
    }
    UpdateTitleLine(kProgramVersion);
    WaitMouseButtonsUp();
    return ok;
}

// Opens the table at a tool for editing; the number chosen in it ends in the local n and is not
// passed on.
void EditToolTable(uint8_t toolNumber, uint8_t mode) {
    int16_t n = toolNumber;
    ChooseTool(n, kLastToolIndex, mode);
}

// Passing false removes the help, load and save buttons; the fields can still be edited, and the
// results stay in the caller's array because nothing is stored here.
bool ChooseToolFromList(int16_t title, TToolRecord* tools, int16_t& index, int16_t lastIndex, uint8_t mode) {
    return RunToolTableDialog(title, tools, index, lastIndex, mode, false);
}

void EditCurrentToolCallback() {
    // The hook variables serve as parameters of this call without arguments. Only the low 16 bits
    // count as the tool number, and the number chosen goes back the same way.
    int16_t n = static_cast<int16_t>(static_cast<uint16_t>(ToolHookToolNumber & 0xFFFF));
    ChooseTool(n, kLastToolIndex, static_cast<uint8_t>(ToolHookMode & 0xFF));
    ToolHookToolNumber = n;
}

// ---- Templates -----------------------------------------------------------------------------------

void MakeToolTemplate(int n, TToolRecord& tool) {
    struct TTemplate {
        int16_t name;
        float fet, frs, fwi, frk, snr, sti;
    };
    // Ordered as the boxes of ChooseToolTemplate show them, four rows of five; the columns after
    // the message number are FEt, FrS, FWi, FrK, SnR and STi.
    static constexpr TTemplate kTemplates[20] = {
        {2890, 2, 1, 0, 0, 3, 1},        {2890, 3, 1.5f, 0, 0, 3, 1.5f},  {2890, 4, 2, 0, 0, 3, 2},
        {2891, 3, 0.05f, 59, 0, 1.5f, 3}, {2891, 3, 0.05f, 59, 0, 2, 3},   {2892, 0.2f, 0.1f, 20, 0, 2, 0},
        {2892, 0.2f, 0.15f, 20, 0, 2, 0}, {2892, 0.2f, 0.2f, 20, 0, 2, 0}, {2892, 0.2f, 0.1f, 25, 0, 2, 0},
        {2892, 0.2f, 0.15f, 25, 0, 2, 0}, {2893, 1, 0.05f, 30, 0, 2, 0},   {2893, 1, 0.1f, 30, 0, 2, 0},
        {2893, 1, 0.2f, 30, 0, 2, 0},     {2893, 1, 0.4f, 30, 0, 2, 0},    {2893, 1, 0.8f, 30, 0, 2, 0},
        {2894, 0, 0, 25, 0.2f, 2, 0},     {2894, 0, 0, 20, 0.5f, 2, 0},    {2894, 0, 0, 10, 1, 2, 0},
        {2894, 0, 0, 0, 2, 2, 0},         {2894, 0, 0, 0, 3, 3, 0},
    };
    // An n outside 0 to 19 takes the nearest template instead of reading past the table.
    const TTemplate& t = kTemplates[std::clamp(n, 0, 19)];
    InitToolRecord(tool, 0);
    tool.VXY = 1.0f;
    tool.EVZ = 0.8f;
    tool.Spd = 40000;
    tool.WSt = 1;
    tool.Name = GetMessageText(t.name, -20);
    tool.FEt = t.fet;
    tool.FrS = t.frs;
    tool.FWi = t.fwi;
    tool.FrK = t.frk;
    tool.SnR = t.snr;
    // The first five templates, the top row of boxes, also get values for depth passes. Template 0
    // has FEt 2 and STi 1, half its depth.
    if (n < 5) {
        tool.STi = t.sti;
        tool.BrZ = 1;
        tool.Sof = 10;
    }
}

// Shows the 20 templates as pictures and copies the clicked one into tool. The record stays
// untouched when the user leaves without a choice, and the result tells the two cases apart.
bool ChooseToolTemplate(int16_t x, int16_t y, TToolRecord& tool) {
    TPopupPanel panel;
    panel.X1 = x;
    panel.Y1 = y;
    panel.X2 = Short(x + 477);
    panel.Y2 = Short(y + 449);
    panel.Rows = Short(449 / 16 + 1);
    OpenPanel(panel);
    DrawPanelFace(panel.X1, panel.Y1, panel.X2, panel.Y2, GetMessageText(kMsgTemplatesCaption, -40), 3, panel.X2 - 26);
    TScreenRect cancel;
    cancel.Visible = 1;
    MakeBitmapButton(cancel, Short(panel.X2 - 26), Short(y + 4), "Abbruch");
    TScreenRect boxes[20];
    for (int i = 1; i <= 4; ++i)
        for (int j = 1; j <= 5; ++j) {
            TScreenRect& box = boxes[(i - 1) * 5 + (j - 1)];
            // i counts rows and j columns, both from 1. The first box begins 9 pixels right of x
            // and 33 below y, under the caption; steps of 92 and 104 leave gaps of 4 and 8 between
            // boxes of 88 by 96.
            box = TScreenRect{1, Short(x + 1 + 92 * j - 84), Short(y + 1 + 104 * i - 72), 0, 0};
            box.X2 = Short(box.X1 + 88);
            box.Y2 = Short(box.Y1 + 96);
            TToolRecord t;
            MakeToolTemplate((i - 1) * 5 + (j - 1), t);
            DrawToolProfile(box.X1, box.Y1, box.X2, box.Y2, t, kProfileGeometry);
        }
    SwitchToArrowCursor();
    bool taken = false;
    for (;;) {
        WaitForKeyOrClick();
        ReadMouse(CursorX, CursorY);
        if (MouseButtons == kMouseLeft) {
            if (IsCursorInRect(cancel)) break;
            int hit = -1;
            for (int k = 0; k < 20; ++k)
                if (IsCursorInRect(boxes[k])) hit = k;
            if (hit >= 0) {
                // The template is built again from its number, as the record used for drawing was
                // a local of the drawing loop.
                MakeToolTemplate(hit, tool);
                taken = true;
                break;
            }
            // A left click between the boxes is ignored; the release is awaited so that the same
            // press is not tested again.
            WaitMouseButtonsUp();
            continue;
        }
        break;  // Esc or any other key, the right button, a view event
    }
    // Without this wait the press that closed the window could still reach the dialog underneath.
    WaitMouseButtonsUp();
    HideSoftwareCursor();
    ClosePanel(panel);
    return taken;
}

}  // namespace zevo
