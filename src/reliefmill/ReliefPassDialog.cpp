#include "reliefmill/ReliefPassDialog.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <utility>

#include "core/CheckedFiles.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NamedBitmaps.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ReliefFiles.h"
#include "core/ScreenPixels.h"
#include "core/SystemServices.h"
#include "platform/BitmapFiles.h"
#include "reliefformats/ReliefRasterPanel.h"
#include "reliefmill/ReliefMachiningSettings.h"
#include "tooltable/ToolTableDialog.h"
#include "ui/BitmapButtons.h"
#include "ui/ChoiceMenus.h"
#include "ui/DialogLayout.h"
#include "ui/EntryFields.h"
#include "ui/HelpViewer.h"
#include "ui/PanelClicks.h"
#include "ui/PanelFaces.h"
#include "ui/Panels.h"
#include "ui/PicturePanel.h"
#include "ui/Waits.h"

namespace zevo {

namespace {


constexpr uint8_t kExitNext = 5;
constexpr uint8_t kExitPrevious = 4;
constexpr uint8_t kExitNextPass = 6;
constexpr uint8_t kExitPreviousPass = 7;
constexpr uint8_t kExitOk = 8;
constexpr uint8_t kExitChooser = 9;
constexpr uint8_t kExitPassOff = 47;  // Delete in a number field that leaves on it
constexpr uint8_t kToolFieldKind = 5;

constexpr uint16_t kColourValueBack = 261;
constexpr uint16_t kColourValueText = 274;
constexpr uint16_t kColourInactive = 260;
constexpr uint16_t kColourPassOff = 7;

constexpr int16_t kMsgBoxHeadingContours = 2223;
constexpr int16_t kMsgBoxHeadingLines = 2224;
constexpr int16_t kMsgLevelDepth = 1799;
constexpr int16_t kMsgLevelPercent = 1800;
constexpr int16_t kMsgStepoverMm = 210;
constexpr int16_t kMsgRowLabelFirst = 1843;  // 1843 ... 1847: tool, strategy, stepover, outline, levels
constexpr int16_t kMsgParameterButton = 1456;
constexpr int16_t kMsgDirectionFromOutside = 1841;
constexpr int16_t kMsgDirectionFromInside = 1842;
constexpr int16_t kMsgStepoverPanel = 1845;
constexpr int16_t kMsgOutlinePanel = 3764;
constexpr int16_t kMsgOutlineSubtitle = 1846;
constexpr int16_t kMsgLevelPanel = 3763;
constexpr int16_t kMsgLevelSubtitle = 1847;
constexpr uint16_t kFullRunHelpCode = 1757;

constexpr int16_t kLastTool = kToolCount - 1;
constexpr int kRows = 7;  // the editable rows; row 8 is the "Parameter" button
constexpr int kRowParameter = 8;
constexpr uint8_t kPictureItemState = 129;
constexpr int16_t kMenuItemHeight = 22;
constexpr int16_t kValueWidth = 12;

// The panel and its grid (text rows of 16 pixels, columns of 8).
constexpr int16_t kPanelY1 = 160;
constexpr int16_t kPanelY2 = 447;
constexpr int16_t kFullPanelX2 = 720;
constexpr int16_t kSinglePanelX2 = 496;
// The pass columns stand at text columns 30, 44 and 58 while the labels and pass names fit
// there (see LayOutColumns).
constexpr int16_t kFirstPassColumn = 30;
constexpr int16_t kPassColumnStep = 14;
constexpr int16_t kPassNameOffset = 3;  // the name beside the column's picture
constexpr int16_t kTitleLine = 12;
constexpr int16_t kPassNameLine = 13;
// The text line of each row (index = row); row 2 is the tool picture (lines 15 ... 17).
constexpr int16_t kRowLines[kRows + 1] = {0, 14, 15, 18, 19, 20, 21, 22};
constexpr int16_t kPictureLines = 3;
constexpr int16_t kLabelColumn = 2;
constexpr int16_t kBoxLine = 23;
constexpr int16_t kBoxValueColumn = 26;

// ---- The state of the open dialog -----------------------------------------------------------------

struct TPassDialog {
    TReliefPasses* passes = nullptr;        // the section copy (flag bytes of the settings form)
    TReliefPassRecord* shown[3] = {};       // the pass records of the columns
    int count = 3;                          // columns: 3, or 1 in the single-pass dialog
    bool single = false;
    uint8_t passKind = kFirstPassKind;      // single-pass dialog
    bool contours = false;
    int pass = 0;                           // current pass (column) 0 ... count - 1
    int row = 1;                            // current row 1 ... 8
    uint8_t lastMove = kExitNext;           // the direction row 2 is passed over in
    std::vector<TToolRecord> table;         // copy of the tool table
    TReliefHeader header{};
    uint16_t helpCode = kFullRunHelpCode;
    std::string title;
    TPopupPanel panel;
    TScreenRect ok, cancel, help, toolButton, parameter;
    int16_t columns[3] = {kFirstPassColumn, kFirstPassColumn + kPassColumnStep, kFirstPassColumn + 2 * kPassColumnStep};
    int labelCells = kFirstPassColumn - kLabelColumn - 2;   // the room of the title and row labels
    int nameCells = kPassColumnStep - kPassNameOffset - 2;  // the room of a pass name
};

int16_t Short(int v) { return static_cast<int16_t>(v); }

// The pass index of column c in the section (0 first, 1 second, 2 finishing).
int SectionPass(const TPassDialog& d, int c) {
    if (!d.single) return c;
    return d.passKind == kLastPassKind ? 2 : 0;
}

bool IsFinishing(const TPassDialog& d, int c) { return SectionPass(d, c) == 2; }

int16_t PassNameMessage(int sectionPass) { return Short(kMsgFirstPassName + sectionPass); }

std::string DegreeText(float value) { return FormatNumber(0, 3, value) + "\xF8"; }

// ---- Drawing ------------------------------------------------------------------------------------------

TScreenRect PictureField(const TPassDialog& d, int c) {
    TScreenRect r;
    r.Visible = 1;
    r.X1 = Short(8 * d.columns[c]);
    r.Y1 = Short(16 * kRowLines[2] + 4);
    r.X2 = Short(8 * (d.columns[c] + kValueWidth) - 1);
    r.Y2 = Short(16 * (kRowLines[2] + kPictureLines) - 1);
    return r;
}

// The name of a strategy or direction in the cell of column c and a row, as many
// characters as the cell holds.
std::string CellName(const TPassDialog& d, int16_t message, int c, int row) {
    return PadRight(
        FitTextToCells(GetMessageText(message, -39), 8 * d.columns[c], 16 * kRowLines[row] + 4, kValueWidth),
        kValueWidth);
}

std::string RowText(const TPassDialog& d, int c, int row) {
    const TReliefPassRecord& p = *d.shown[c];
    switch (row) {
        case 1: return FormatSmallInt(p.Tool, kValueWidth);
        case 3: {
            const int16_t m = StrategyNameMessage(p.StrategyLetter, IsFinishing(d, c));
            return m == 0 ? std::string(kValueWidth, ' ') : CellName(d, m, c, row);
        }
        case 4:
            return CellName(d, DirectionNameMessage(p.DirectionLetter), c, row);
        case 5: return FormatSmallInt(p.StepoverPercent, kValueWidth);
        case 6: return FormatSmallInt(p.OutlinePercent, kValueWidth);
        case 7: return FormatSmallInt(p.LevelCount, kValueWidth);
        default: return std::string(kValueWidth, ' ');
    }
}

uint16_t RowBackground(const TPassDialog& d, int c, int row) {
    const TReliefPassRecord& p = *d.shown[c];
    if (row == 4) return PassDirectionActive(p.StrategyLetter, IsFinishing(d, c)) ? kColourValueBack : kColourInactive;
    if (row == 6) return PassOutlineActive(p, d.contours) ? kColourValueBack : kColourInactive;
    return kColourValueBack;
}

void DrawCell(const TPassDialog& d, int c, int row, bool highlighted = false) {
    if (row == 2 || row < 1 || row > kRows) return;
    const int16_t column = d.columns[c];
    const int16_t line = kRowLines[row];
    if (!IsPassOn(*d.shown[c]) && row != 1) {
        WriteTextAt(column, line, std::string(kValueWidth, ' '), kColourPassOff, kColourPassOff, false);
        return;
    }
    WriteTextAt(column, line, RowText(d, c, row), RowBackground(d, c, row), kColourValueText, highlighted);
}

void DrawToolPicture(const TPassDialog& d, int c) {
    const TScreenRect field = PictureField(d, c);
    const int16_t tool = IsPassOn(*d.shown[c]) ? d.shown[c]->Tool : -1;
    int16_t drawn = -1;
    DrawFieldFrame(field.X1, field.Y1, field.X2, field.Y2, 0);
    DrawPassToolPicture(field, tool, drawn);
}

void DrawColumn(TPassDialog& d, int c) {
    for (int row = 1; row <= kRows; ++row) DrawCell(d, c, row);
    DrawToolPicture(d, c);
}

void DrawDerivedBox(TPassDialog& d) {
    const int sectionPass = SectionPass(d, d.pass);
    const int top = 16 * kBoxLine + 4;
    std::string heading = FitTextToCells(GetMessageText(d.contours ? kMsgBoxHeadingContours : kMsgBoxHeadingLines, -39),
                                         8 * kLabelColumn, top, 30);
    const int nameColumn = kLabelColumn + static_cast<int>(heading.size()) + 1;
    heading += ' ';
    heading += PadRight(FitTextToCells(GetMessageText(PassNameMessage(sectionPass), -39), 8 * nameColumn, top, 16), 16);
    WriteTextAt(kLabelColumn, kBoxLine, PadRight(heading, 48), kColourInactive, kColourValueText, false);
    const TPassDerivedValues v = ComputePassDerivedValues(*d.shown[d.pass], d.table, d.header);
    const int16_t labels[3] = {kMsgLevelDepth, kMsgLevelPercent, kMsgStepoverMm};
    const float values[3] = {v.LevelDepth, v.LevelPercent, v.StepoverMm};
    // The values stand one cell after the longest label, so that no label is cut.
    std::string texts[3];
    size_t longest = 0;
    for (int i = 0; i < 3; ++i) {
        texts[i] = GetMessageText(labels[i], -39);
        longest = std::max(longest, texts[i].size());
    }
    const int16_t valueColumn = std::max<int16_t>(kBoxValueColumn, Short(kLabelColumn + static_cast<int>(longest) + 1));
    for (int i = 0; i < 3; ++i) {
        const int16_t line = Short(kBoxLine + 1 + i);
        WriteTextAt(kLabelColumn, line,
                    FitTextToCells(texts[i], 8 * kLabelColumn, 16 * line + 4, valueColumn - kLabelColumn - 1),
                    kColourInactive, kColourValueText, false);
        WriteTextAt(valueColumn, line, FormatNumber(8, 3, values[i]), kColourValueBack, kColourValueText, false);
    }
}

void DrawAll(TPassDialog& d) {
    HideSoftwareCursor();
    std::string caption = d.single ? d.title : GetMessageText(kMsgPassDialogCaption, -40);
    d.ok.Visible = 1;
    d.cancel.Visible = 1;
    DrawDialogFrame(d.panel, caption, 1, d.ok, d.cancel);
    MakeBitmapButton(d.help, Short(d.panel.X2 - 74), Short(d.panel.Y1 + 4), "KHilfe");
    MakeBitmapButton(d.toolButton, Short(d.panel.X2 - 100), Short(d.panel.Y1 + 4), "Werkzeug");
    if (!d.single)
        WriteTextAt(kLabelColumn, kTitleLine,
                    FitTextToCells(GetMessageText(kMsgPassDialogTitle, -39), 8 * kLabelColumn, 16 * kTitleLine + 4,
                                   d.labelCells),
                    kColourValueBack, kColourValueText, false);
    const int16_t labelRows[5] = {1, 3, 5, 6, 7};
    for (int i = 0; i < 5; ++i) {
        const int16_t line = kRowLines[labelRows[i]];
        const std::string label = GetMessageText(Short(kMsgRowLabelFirst + i), -39);
        WriteTextAt(kLabelColumn, line,
                    PadRight(FitTextToCells(label, 8 * kLabelColumn, 16 * line + 4, d.labelCells), d.labelCells),
                    kColourValueBack, kColourValueText, false);
    }
    for (int c = 0; c < d.count; ++c) {
        const char* picture = d.single ? "WerkzeugF0" : (c == 0 ? "WerkzeugF5" : c == 1 ? "WerkzeugF2" : "WerkzeugF0");
        DrawBitmapResource(8 * d.columns[c], 16 * kTitleLine + 2, 16, 16, picture, platform::SRCCOPY);
        const int16_t nameColumn = Short(d.columns[c] + kPassNameOffset);
        const std::string name = GetMessageText(PassNameMessage(SectionPass(d, c)), -39);
        WriteTextAt(nameColumn, kTitleLine,
                    PadRight(FitTextToCells(name, 8 * nameColumn, 16 * kTitleLine + 4, d.nameCells), d.nameCells),
                    kColourValueBack, kColourValueText, false);
        WriteTextAt(d.columns[c], kPassNameLine, std::string(kValueWidth, ' '), kColourValueBack,
                    c == d.pass ? kColourValueText : kColourValueBack, false);
        DrawColumn(d, c);
    }
    d.parameter.Visible = 1;
    d.parameter.X1 = Short(d.panel.X2 - 132);
    d.parameter.Y1 = Short(16 * (kBoxLine + 1) + 2);
    d.parameter.X2 = Short(d.panel.X2 - 12);
    d.parameter.Y2 = Short(d.parameter.Y1 + 22);
    DrawButton(GetMessageText(kMsgParameterButton, -39), d.parameter, kColourInactive, kColourValueText, false);
    DrawDerivedBox(d);
}

// ---- Row editors ----------------------------------------------------------------------------------

// The tool table for the current pass (from its tool, or tool 0 when it is off); the table
// copy is read again and the dialog drawn anew.
void ChoosePassTool(TPassDialog& d) {
    TReliefPassRecord& p = *d.shown[d.pass];
    int16_t n = IsPassOn(p) ? p.Tool : 0;
    if (ChooseTool(n, kLastTool, 0)) p.Tool = n;
    d.table = ReadToolTable();
    DrawAll(d);
}

void ToolChanged(TPassDialog& d) {
    DrawColumn(d, d.pass);
    DrawDerivedBox(d);
}

uint8_t EditToolRow(TPassDialog& d) {
    TReliefPassRecord& p = *d.shown[d.pass];
    const int16_t column = d.columns[d.pass];
    const int16_t line = kRowLines[1];
    for (;;) {
        // The number without its padding, so that the field has room for a typed "/".
        std::string text = TrimLeading(FormatSmallInt(p.Tool, kValueWidth));
        uint8_t exitCode = 0;
        // Kind 5 takes "/" as typed (a number kind would refuse it).
        EditFieldAt(column, line, kValueWidth, kToolFieldKind, text, kColourValueText, kColourValueBack, exitCode);
        if (exitCode == kExitCancel) return exitCode;
        const int16_t before = p.Tool;
        if (exitCode == kExitPassOff || text.find('/') != std::string::npos) {
            p.Tool = -1;
            if (exitCode == kExitPassOff) exitCode = kExitNext;
        } else {
            int errorPos = 0;
            std::string typed = TrimLeading(text);
            TrimTrailingBlanks(typed);
            const int32_t value = ParseInteger(typed, errorPos);
            if (errorPos != 0 || value < -1 || value > kLastTool) {
                SignalBeep();
                continue;  // the field is edited again
            }
            p.Tool = Short(value);
        }
        if (exitCode == kExitChooser) {
            ChoosePassTool(d);
            continue;
        }
        if (p.Tool != before) ToolChanged(d);
        DrawCell(d, d.pass, 1);
        return exitCode;
    }
}

void OpenStrategyMenu(TPassDialog& d, uint8_t& exitCode) {
    TReliefPassRecord& p = *d.shown[d.pass];
    ChooseReliefStrategy(Short(8 * d.columns[d.pass]), Short(16 * (kRowLines[3] + 1)), p.StrategyLetter, exitCode,
                         IsFinishing(d, d.pass), d.contours, p);
    DrawAll(d);
}

void OpenDirectionMenu(TPassDialog& d, uint8_t& exitCode) {
    TReliefPassRecord& p = *d.shown[d.pass];
    const uint8_t before = p.DirectionLetter;
    ChooseReliefDirection(Short(8 * d.columns[d.pass]), Short(16 * (kRowLines[4] + 1)), p.DirectionLetter);
    if (p.DirectionLetter != before) exitCode = kExitAccept;
    DrawAll(d);
}

// Rows 3 and 4: the name is shown highlighted; Space, F2 or the middle button open the
// menu, the cursor keys and Enter move on.
uint8_t EditMenuRow(TPassDialog& d, int row) {
    for (;;) {
        DrawCell(d, d.pass, row, true);
        char key = 0;
        uint8_t exitCode = 0;
        EditKeyField(key, " ", Short(d.columns[d.pass] - 1), kRowLines[row], exitCode);
        WriteTextAt(Short(d.columns[d.pass] - 1), kRowLines[row], " ", kColourValueBack, kColourValueText, false);
        DrawCell(d, d.pass, row);
        if (key == ' ' || exitCode == kExitChooser) {
            exitCode = 0;
            if (row == 3) OpenStrategyMenu(d, exitCode);
            else OpenDirectionMenu(d, exitCode);
            if (exitCode == 0) continue;
        }
        return exitCode;
    }
}

struct TNumberRow {
    size_t offset;  // of the 16-bit field in the (packed) pass record
    int16_t minimum, maximum;
    int16_t title, subtitle;
    const char* picture;
    int16_t width, height;
};

constexpr TNumberRow kNumberRows[3] = {
    {offsetof(TReliefPassRecord, StepoverPercent), 1, 2000, kMsgStepoverPanel, 0, "AKFr\x84sgrafik_o.GIF", 138, 276},
    {offsetof(TReliefPassRecord, OutlinePercent), 0, 999, kMsgOutlinePanel, kMsgOutlineSubtitle, "AKBahn1_o.GIF", 96, 360},
    {offsetof(TReliefPassRecord, LevelCount), 1, 99, kMsgLevelPanel, kMsgLevelSubtitle, "AKFr\x84sschichten_o.GIF", 120, 373},
};

uint8_t EditNumberRow(TPassDialog& d, int row) {
    const TNumberRow& r = kNumberRows[row - 5];
    TReliefPassRecord& p = *d.shown[d.pass];
    TPopupPanel picture;
    OpenPicturePanel(Short(d.panel.X2 + 8), d.panel.Y1, r.picture, r.width, r.height, GetMessageText(r.title, -30),
                     r.subtitle == 0 ? std::string() : GetMessageText(r.subtitle, -30), picture);
    uint8_t* field = reinterpret_cast<uint8_t*>(&p) + r.offset;
    int16_t value = 0;
    std::memcpy(&value, field, sizeof value);
    value = std::clamp<int16_t>(value, r.minimum, r.maximum);
    uint8_t exitCode = 0;
    EditSmallIntField(value, r.maximum, r.minimum, kValueWidth, d.columns[d.pass], kRowLines[row], exitCode);
    ClosePanel(picture);
    if (exitCode != kExitCancel) std::memcpy(field, &value, sizeof value);
    DrawCell(d, d.pass, row);
    if (row == 7 || row == 5) DrawDerivedBox(d);
    if (row == 5) DrawCell(d, d.pass, 6);
    return exitCode;
}

void RunSettingsForm(TPassDialog& d) {
    TReliefPasses& s = *d.passes;
    EditReliefMachiningSettings(s.Passes[0].PassFlag, s.Passes[1].PassFlag, s.Passes[2].PassFlag,
                                s.Passes[0].ReduceFlag);
    if (d.single) {
        // The working record is copied over its section record after the dialog: it takes
        // the form's changes of its own flag bytes, so that they are not lost then.
        const TReliefPassRecord& own = s.Passes[SectionPass(d, 0)];
        d.shown[0]->PassFlag = own.PassFlag;
        d.shown[0]->ReduceFlag = own.ReduceFlag;
    }
    DrawAll(d);
}

uint8_t EditCurrentRow(TPassDialog& d) {
    const bool on = IsPassOn(*d.shown[d.pass]);
    switch (d.row) {
        case 1: return EditToolRow(d);
        case 2: return d.lastMove == kExitPrevious ? kExitPrevious : kExitNext;
        case 3:
        case 4:
            if (!on) return kExitPrevious;
            return EditMenuRow(d, d.row);
        case 5:
        case 6:
        case 7:
            if (!on) return kExitPrevious;
            return EditNumberRow(d, d.row);
        default:
            RunSettingsForm(d);
            d.row = 1;
            return 0;
    }
}

// ---- Moves and clicks -------------------------------------------------------------------------------

void SetCurrent(TPassDialog& d, int pass, int row) {
    if (pass != d.pass) {
        const int old = d.pass;
        d.pass = pass;
        WriteTextAt(d.columns[old], kPassNameLine, std::string(kValueWidth, ' '), kColourValueBack, kColourValueBack,
                    false);
        WriteTextAt(d.columns[pass], kPassNameLine, std::string(kValueWidth, ' '), kColourValueBack, kColourValueText,
                    false);
        DrawToolPicture(d, pass);
        DrawDerivedBox(d);
    }
    d.row = row;
}

void Move(TPassDialog& d, uint8_t exitCode) {
    switch (exitCode) {
        case kExitAccept:
        case kExitNext:
            d.lastMove = kExitNext;
            if (d.row < kRows) SetCurrent(d, d.pass, d.row + 1);
            else if (!d.single) SetCurrent(d, (d.pass + 1) % d.count, 1);
            break;
        case kExitPrevious:
            d.lastMove = kExitPrevious;
            if (d.row > 1) SetCurrent(d, d.pass, d.row - 1);
            else if (!d.single) SetCurrent(d, (d.pass + d.count - 1) % d.count, 6);
            break;
        case kExitNextPass:
            if (!d.single) SetCurrent(d, (d.pass + 1) % d.count, d.row);
            break;
        case kExitPreviousPass:
            if (!d.single) SetCurrent(d, (d.pass + d.count - 1) % d.count, d.row);
            break;
        default: break;
    }
}

bool InRect(const TScreenRect& r) {
    return r.Visible != 0 && CursorX >= r.X1 && CursorX <= r.X2 && CursorY >= r.Y1 && CursorY <= r.Y2;
}

// What a left click beside the exit buttons hit, found for HandleLeftClick.
struct TPassClick {
    enum class Target : uint8_t { Help, Tool, Parameter, Cell };
    Target target = Target::Cell;
    TPassDialog* d = nullptr;
    int column = 0;  // a cell: the pass column and the row (1 ... 7)
    int row = 0;
};

// The help, tool or parameter button or a row cell of any pass under the cursor; true
// when there is one.
bool FindClickTarget(void* click, const TPanelClickPlace& at) {
    TPassClick& t = *static_cast<TPassClick*>(click);
    const TPassDialog& d = *t.d;
    using Target = TPassClick::Target;
    const std::pair<const TScreenRect*, Target> buttons[] = {
        {&d.help, Target::Help}, {&d.toolButton, Target::Tool}, {&d.parameter, Target::Parameter}};
    for (const auto& [rect, target] : buttons)
        if (InRect(*rect)) {
            t.target = target;
            return true;
        }
    for (int c = 0; c < d.count; ++c) {
        const int16_t x1 = Short(8 * d.columns[c]);
        const int16_t x2 = Short(x1 + 8 * kValueWidth - 1);
        if (at.X < x1 || at.X > x2) continue;
        for (int row = 1; row <= kRows; ++row) {
            const int16_t y1 = Short(16 * kRowLines[row] + 4);
            const int16_t y2 = Short(16 * (kRowLines[row] + (row == 2 ? kPictureLines : 1)) - 1);
            if (at.Y < y1 || at.Y > y2) continue;
            t.target = Target::Cell;
            t.column = c;
            t.row = row;
            return true;
        }
    }
    return false;
}

// A left click after a field: the buttons, or a row cell of any pass. The exit code
// becomes what the click means (0: nothing more to do). Abbruch is tested before OK,
// so the column the two buttons share cancels. The panel does not move: its cells lie
// at fixed places.
void HandleLeftClick(TPassDialog& d, uint8_t& exitCode) {
    TPassClick t;
    t.d = &d;
    const TPanelClick click{
        .Buttons = {{d.cancel, kExitCancel}, {d.ok, kExitOk}}, .Context = &t, .PickField = FindClickTarget};
    const PanelClickPart part = HandlePanelClick(click, exitCode);
    if (part == PanelClickPart::Nothing) {
        if (exitCode == kExitAccept) exitCode = 0;  // a click beside the fields only ends the field
        // An exit the field ended with waits for the buttons as Abbruch and OK do.
        if (exitCode == kExitCancel || exitCode == kExitOk) WaitMouseButtonsUp();
        return;
    }
    if (part != PanelClickPart::Field) return;
    switch (t.target) {
        case TPassClick::Target::Help: ShowHelpTopic(d.helpCode); break;
        case TPassClick::Target::Tool: ChoosePassTool(d); break;
        case TPassClick::Target::Parameter: d.row = kRowParameter; break;
        case TPassClick::Target::Cell:
            SetCurrent(d, t.column, t.row == 2 ? 1 : t.row);
            // A click on a menu row opens its menu at once.
            if ((t.row == 3 || t.row == 4) && IsPassOn(*d.shown[t.column])) {
                uint8_t menuExit = 0;
                if (t.row == 3) OpenStrategyMenu(d, menuExit);
                else OpenDirectionMenu(d, menuExit);
            }
            break;
    }
}

void CopyPassTools(TPassDialog& d, TToolRecord* tools) {
    for (int c = 0; c < d.count; ++c)
        if (IsPassOn(*d.shown[c]) && static_cast<size_t>(d.shown[c]->Tool) < d.table.size())
            tools[c] = d.table[static_cast<size_t>(d.shown[c]->Tool)];
}

// The loop of both dialogs; returns 3 or 8, or whatever the field gave when a view event
// ended it.
uint8_t RunDialogLoop(TPassDialog& d) {
    d.panel.X1 = 0;
    d.panel.Y1 = kPanelY1;
    const int16_t last = d.columns[d.count - 1];
    d.panel.X2 = std::max<int16_t>(d.single ? kSinglePanelX2 : kFullPanelX2, Short(8 * (last + kValueWidth + 2)));
    d.panel.Y2 = kPanelY2;
    d.panel.Rows = Short((kPanelY2 - kPanelY1 + 16) / 16);
    d.panel.CellAligned = 1;
    OpenPanel(d.panel);
    DrawAll(d);
    SwitchToArrowCursor();
    uint8_t exitCode = 0;
    for (;;) {
        exitCode = EditCurrentRow(d);
        // A repaint of the window (ViewEvent) ends a field as if cancelled: the frame opens
        // the dialog again with everything entered so far.
        if (ViewEvent != 0) break;
        ReadMouseAfterField();  // a click that ended the field counts though it is over
        if (MouseButtons == kMouseRight) {
            exitCode = kExitCancel;
            WaitMouseButtonsUp();
        } else if (MouseButtons == kMouseLeft) {
            HandleLeftClick(d, exitCode);
        }
        if (exitCode == kExitCancel) break;
        if (exitCode == kExitOk) {
            if (d.single || IsPassCombinationValid(*d.passes, d.table)) break;
            ShowErrorMessage(kMsgInvalidPassCombination);
            exitCode = 0;
            continue;
        }
        Move(d, exitCode);
    }
    HideSoftwareCursor();
    ClosePanel(d.panel);
    return exitCode;
}

// The pass columns begin two cells after the longest of the title and the row labels, and
// each pass name (beside its column's picture) ends two cells before the next column; with
// the texts that fit there the columns stand at 30, 44 and 58.
void LayOutColumns(TPassDialog& d) {
    size_t label = d.single ? 0 : GetMessageText(kMsgPassDialogTitle, -39).size();
    for (int i = 0; i < 5; ++i) label = std::max(label, GetMessageText(Short(kMsgRowLabelFirst + i), -39).size());
    size_t name = 0;
    for (int c = 0; c < d.count; ++c)
        name = std::max(name, GetMessageText(PassNameMessage(SectionPass(d, c)), -39).size());
    const int first = std::max<int>(kFirstPassColumn, kLabelColumn + static_cast<int>(label) + 2);
    const int step = std::max<int>(kPassColumnStep, kPassNameOffset + static_cast<int>(name) + 2);
    for (int c = 0; c < 3; ++c) d.columns[c] = Short(first + c * step);
    d.labelCells = first - kLabelColumn - 2;
    d.nameCells = step - kPassNameOffset - 2;
}

// The start of either dialog: the tool table and the relief header, the letter fix-ups.
void PrepareDialog(TPassDialog& d) {
    LayOutColumns(d);
    d.table = ReadToolTable();
    ReadCurrentReliefHeader(d.header);
    for (int c = 0; c < d.count; ++c) {
        NormalisePassLetter(d.contours, d.shown[c]->StrategyLetter);
        d.shown[c]->CorrectionMode = 2;
        // A stored tool number beyond the table names no tool: the pass is off.
        if (d.shown[c]->Tool > kLastTool) d.shown[c]->Tool = -1;
        // Any direction but 'A' cuts from the inside outwards: it is shown and kept as 'I'.
        if (d.shown[c]->DirectionLetter != 'A') d.shown[c]->DirectionLetter = 'I';
    }
}

// The frame both dialogs run in: the relief raster panel behind the dialog, the whole
// dialog drawn again (same pass, row and values) as long as a view event ended it.
uint8_t RunInFrame(TPassDialog& d) {
    HideSoftwareCursor();
    uint8_t exitCode = 0;
    do {
        ShowCurrentReliefRasterPanel(false);
        ViewEvent = 0;
        exitCode = RunDialogLoop(d);
        CloseReliefRasterPanel();
    } while (ViewEvent != 0);
    return exitCode;
}

// Either dialog once its caller has filled in what it shows: the fix-ups, the start at row
// 1 of the first pass that is on (the finishing pass when none is), the frame; then the
// pass tools from the table copy after OK, or CalcErrorCode := 1 after a cancel.
uint8_t RunPassDialog(TPassDialog& d, TToolRecord* tools) {
    PrepareDialog(d);
    if (!d.single) d.pass = IsPassOn(*d.shown[0]) ? 0 : IsPassOn(*d.shown[1]) ? 1 : 2;
    d.row = 1;
    const uint8_t exitCode = RunInFrame(d);
    if (exitCode == kExitCancel) CalcErrorCode = 1;
    else CopyPassTools(d, tools);
    return exitCode;
}

}  // namespace

// ---- Letters and derived values ---------------------------------------------------------------------

void NormalisePassLetter(bool contoursPresent, uint8_t& letter) {
    if (contoursPresent) {
        if (letter != 0 && std::strchr("CHIJKLMNOPRTVWX", letter) != nullptr) letter = 'A';
        if (letter == 0 || std::strchr(kClearingLetters, letter) == nullptr) letter = 'A';
    } else {
        if (letter != 0 && std::strchr("ADZaz", letter) != nullptr) letter = 'R';
        // 'H' and 'V' (other names of the angle hatch) and every unknown letter.
        if (letter == 0 || std::strchr(kLineLetters, letter) == nullptr) letter = 'B';
    }
}

int16_t StrategyNameMessage(uint8_t letter, bool finishing) {
    switch (letter) {
        case 'A': return 3784;
        case 'a': return 3785;
        case 'B':
        case 'H':
        case 'V': return 3776;
        case 'C': return 3783;
        case 'D': return 3788;
        case 'E': return 3789;
        case 'F': return 3790;
        case 'G': return 3791;
        case 'K': return 3774;
        case 'L': return 3775;
        case 'M': return 3778;
        case 'N': return 3779;
        case 'O': return 3780;
        case 'P': return 3781;
        case 'Q': return 3792;
        case 'q': return 3793;
        case 'R': return finishing ? 3772 : 3773;
        case 'T': return 3782;
        case 'U': return 3794;
        case 'Y': return 3777;
        case 'Z': return 3786;
        case 'z': return 3787;
        default: return 0;
    }
}

int16_t DirectionNameMessage(uint8_t letter) { return letter == 'A' ? 3770 : 3771; }

bool IsPassOn(const TReliefPassRecord& pass) { return pass.Tool >= 0 && pass.Tool <= kLastTool; }

float PassToolSize(const std::vector<TToolRecord>& table, int16_t n) {
    if (n < 0 || n > kLastTool || static_cast<size_t>(n) >= table.size()) return 0.0f;
    const TToolRecord& t = table[static_cast<size_t>(n)];
    const float size = t.FrS + t.FrK;
    return std::isfinite(size) ? size : 0.0f;
}

TPassDerivedValues ComputePassDerivedValues(const TReliefPassRecord& pass, const std::vector<TToolRecord>& table,
                                            const TReliefHeader& header) {
    TPassDerivedValues v;
    const int levels = std::max<int>(pass.LevelCount, 1);
    v.LevelDepth = static_cast<float>(header.MaxRaw - header.MinRaw) * header.ZStep / static_cast<float>(levels);
    if (!std::isfinite(v.LevelDepth)) v.LevelDepth = 0.0f;
    v.ToolSize = PassToolSize(table, pass.Tool);
    v.LevelPercent = v.ToolSize > 0.0f ? v.LevelDepth * 100.0f / v.ToolSize : 0.0f;
    v.StepoverMm = static_cast<float>(pass.StepoverPercent) * v.ToolSize / 100.0f;
    return v;
}

bool IsPassCombinationValid(const TReliefPasses& passes, const std::vector<TToolRecord>& table) {
    const bool on1 = IsPassOn(passes.Passes[0]);
    const bool on2 = IsPassOn(passes.Passes[1]);
    const bool on3 = IsPassOn(passes.Passes[2]);
    const float s1 = on1 ? PassToolSize(table, passes.Passes[0].Tool) : 0.0f;
    const float s2 = on2 ? PassToolSize(table, passes.Passes[1].Tool) : 0.0f;
    const float s3 = on3 ? PassToolSize(table, passes.Passes[2].Tool) : 0.0f;
    if (on1 && !on2 && !on3) return s1 > 0.0f;
    if (!on1 && !on2 && on3) return s3 > 0.0f;
    if (on1 && !on2 && on3) return s1 > 0.0f && s3 <= s1;
    if (on1 && on2 && on3) return s1 > 0.0f && s2 <= s1 && s3 <= s2;
    return false;
}

bool PassDirectionActive(uint8_t letter, bool finishing) {
    if (letter == 'C' || letter == 'T' || (letter >= 'K' && letter <= 'P')) return true;
    return letter == 'R' && !finishing;
}

bool PassOutlineActive(const TReliefPassRecord& pass, bool contoursPresent) {
    if (contoursPresent || pass.DirectionLetter != 'A') return false;
    const uint8_t l = pass.StrategyLetter;
    return l == 'B' || l == 'C' || (l >= 'K' && l <= 'P') || l == 'R' || l == 'T' || l == 'Y';
}

// ---- Menus --------------------------------------------------------------------------------------------

namespace {

struct TMenuItem {
    int16_t message;
    const char* picture;
    uint8_t letter;
    char edit;  // 'A' the angle, 'R' the corner radius, 0 nothing
};

constexpr TMenuItem kLineItems[11] = {
    {1830, "_FRZEILABR", 'R', 0},  // the finishing pass: message 3765, picture "_FRZEILABR"
    {1831, "_FAbrKreise", 'K', 0},      {1832, "_FAbrKrEck", 'L', 0},    {2150, "_AbraemWink", 'B', 'A'},
    {2151, "_SCHRINNEN", 'Y', 'A'},     {1837, "_AbrVerbRadial", 'M', 0}, {1838, "_ABRAEMRADIAL", 'N', 0},
    {1839, "_AbrRadRecht", 'O', 0},     {1840, "_ZeilRadRecht", 'P', 0}, {2479, "_ReSpirRund", 'T', 'R'},
    {2606, "_ReSpirRund", 'C', 0},
};

constexpr TMenuItem kClearingItems[11] = {
    {2052, "_ABRINNENMITR", 'A', 'A'}, {3719, "_ABRINNENOHNER", 'a', 'A'}, {2053, "_ZEILENMITR", 'Z', 'A'},
    {3720, "_ZEILENOHNER", 'z', 'A'},  {2054, "_FrParAbr", 'D', 0},        {2756, "_KombiAbraeum", 'E', 'A'},
    {2757, "_KombiZeilen", 'F', 'A'},  {3766, "_ABRIMBLOCKZ", 'G', 0},     {3767, "_ABRIMBLOCKR", 'Q', 0},
    {3768, "_ABRIMBLOCKK", 'q', 0},    {3769, "_ABRIMBLOCKK", 'U', 0},
};

void RunPictureMenu(const TMenuItem* items, bool finishing, uint8_t& letter, TReliefPassRecord& record, int16_t x,
                    int16_t y) {
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = x;
    menu.Y = y;
    for (int i = 0; i < 11; ++i) {
        const TMenuItem& item = items[i];
        std::string text;
        if (items == kLineItems && i == 0) {
            text = GetMessageText(finishing ? 3765 : 1830, -40);
            menu.ItemPictures[i] = std::string(finishing ? "_FRZEILABR" : "_FrParAbr");
        } else {
            text = GetMessageText(item.message, -40);
            menu.ItemPictures[i] = std::string(item.picture);
        }
        if (item.edit == 'A') text += ": " + DegreeText(record.Angle);
        if (item.edit == 'R') text += ": " + FormatNumber(0, 3, record.CornerRadius) + "mm";
        menu.Items[i] = text;
    }
    SetChoiceMenuStates(menu, kPictureItemState);
    menu.Choice = 1;
    RunChoiceMenuEx(menu, kMenuItemHeight, kMenuNormal, 2, 0);
    if (menu.Choice < 1 || menu.Choice > 11) return;  // cancelled: the letter stays
    const TMenuItem& chosen = items[menu.Choice - 1];
    letter = chosen.letter;
    // Through a copy: the fields of the packed record are not aligned for a reference.
    uint8_t fieldExit = 0;
    if (chosen.edit == 'A') {
        float angle = record.Angle;
        InputPassAngle(angle, menu.X, menu.Y, fieldExit);
        record.Angle = angle;
    }
    if (chosen.edit == 'R') {
        float radius = record.CornerRadius;
        InputPassValue(radius, menu.X, menu.Y, fieldExit);
        record.CornerRadius = radius;
    }
}

}  // namespace

void ChooseLineStrategy(bool finishing, uint8_t& letter, TReliefPassRecord& record, int16_t x, int16_t y) {
    RunPictureMenu(kLineItems, finishing, letter, record, x, y);
}

void ChooseClearingStrategy(uint8_t& letter, TReliefPassRecord& record, int16_t x, int16_t y) {
    RunPictureMenu(kClearingItems, false, letter, record, x, y);
}

void ChooseReliefStrategy(int16_t x, int16_t y, uint8_t& letter, uint8_t& exitCode, bool finishing,
                          bool contoursPresent, TReliefPassRecord& record) {
    const uint8_t before = letter;
    const float angle = record.Angle;
    const float radius = record.CornerRadius;
    if (contoursPresent) ChooseClearingStrategy(letter, record, x, y);
    else ChooseLineStrategy(finishing, letter, record, x, y);
    if (letter != before || angle != record.Angle || radius != record.CornerRadius) exitCode = kExitAccept;
}

void ChooseReliefDirection(int16_t x, int16_t y, uint8_t& letter) {
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = x;
    menu.Y = y;
    menu.Items[0] = GetMessageText(kMsgDirectionFromOutside, -40);
    menu.ItemPictures[0] = std::string("_FRKORRINNEN");
    menu.Items[1] = GetMessageText(kMsgDirectionFromInside, -40);
    menu.ItemPictures[1] = std::string("_FrKorrAussen");
    SetChoiceMenuStates(menu, kPictureItemState);
    menu.Choice = letter == 'A' ? 1 : 2;
    RunChoiceMenuEx(menu, kMenuItemHeight, kMenuNormal, 2, 0);
    if (menu.Choice == 1) letter = 'A';
    else if (menu.Choice == 2) letter = 'I';
}

// ---- The dialogs ----------------------------------------------------------------------------------------

void RunReliefPassDialog(TReliefPasses& passes, TToolRecord tools[3], bool contoursPresent, uint8_t& exitCode) {
    const auto dialog = std::make_unique<TPassDialog>();
    TPassDialog& d = *dialog;
    d.passes = &passes;
    for (int c = 0; c < 3; ++c) d.shown[c] = &passes.Passes[c];
    d.contours = contoursPresent;
    d.helpCode = kFullRunHelpCode;
    exitCode = RunPassDialog(d, tools);
}

void RunSinglePassDialog(TReliefPasses& passes, TReliefPassRecord& pass, TToolRecord& tool, uint8_t& exitCode,
                         uint16_t helpCode, const std::string& title, uint8_t passKind, bool contoursPresent) {
    const auto dialog = std::make_unique<TPassDialog>();
    TPassDialog& d = *dialog;
    d.passes = &passes;
    d.shown[0] = &pass;
    d.count = 1;
    d.single = true;
    d.passKind = passKind;
    d.contours = contoursPresent;
    d.helpCode = helpCode;
    d.title = title;
    exitCode = RunPassDialog(d, &tool);
}

}  // namespace zevo
