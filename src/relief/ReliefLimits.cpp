/*
 * Crops the working relief to a window or to picked objects, puts a border round it and limits its
 * heights. Changes that last turn the working file into the backup, write a new working file from
 * it and bring the backup back when that fails. An extract that is merely saved borrows the same
 * backup: it holds the whole relief until the saving menu ends, so height limits in that time go
 * through a second file. Raw heights become mm by the header's ZStep plus an offset that depends
 * on ReliefZAbsolute. CalcErrorCode is shared state and is cleared before a change starts. A cell
 * window has to be worked out before the working file is moved away.
 */
#include "relief/ReliefLimits.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/ArcPoints.h"
#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/EventLog.h"
#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/VectorFileOps.h"
#include "core/WorkFiles.h"
#include "platform/Files.h"
#include "relief/ReliefCommands.h"
#include "relief/ReliefCrop.h"
#include "relief/ReliefFilters.h"
#include "relief/ReliefMargins.h"
#include "relief/ReliefResample.h"
#include "relief/ReliefTransforms.h"
#include "relief/ReliefLevelDialogs.h"
#include "relief/ReliefLoadSave.h"
#include "relief/ReliefPanelDrag.h"
#include "relief/ReliefPicking.h"
#include "relief/ReliefRowRewrite.h"
#include "relief/ReliefView.h"
#include "ui/ChoiceMenus.h"
#include "ui/DialogLayout.h"
#include "ui/EntryFields.h"
#include "ui/PanelPictures.h"
#include "ui/Panels.h"
#include "ui/ParamForms.h"
#include "ui/PointInput.h"
#include "ui/RedrawModes.h"
#include "ui/StatusLine.h"
#include "ui/StepValues.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewTransform.h"
#include "ui/Waits.h"

namespace zevo {

// The picking of objects for CutReliefToActiveObjects. It returns nothing; what was picked is told
// by ActiveBufferInUse afterwards.
Hook<void()> PickReliefObjectsHook;

namespace {

inline constexpr int16_t kMsgLimitsTitle = 959;
inline constexpr int16_t kMsgCutOut = 1211;
inline constexpr int16_t kMsgAddBorder = 1212;
inline constexpr int16_t kMsgUpperHeightLimit = 1213;
inline constexpr int16_t kMsgLowerHeightLimit = 1214;
inline constexpr int16_t kMsgLimitsInfo1 = 2186;
inline constexpr int16_t kMsgLimitsInfo2 = 2187;
inline constexpr int16_t kMsgBorderTitle = 1750;
inline constexpr int16_t kMsgBorderWidth = 1751;
inline constexpr int16_t kMsgBorderMode = 1752;
inline constexpr int16_t kMsgBorderLevel = 1753;
inline constexpr int16_t kMsgExtractTitle = 3336;
inline constexpr int16_t kMsgMeasure = 3337;
inline constexpr int16_t kMsgMmCentres = 3332;
inline constexpr int16_t kMsgMmEdges = 3333;
inline constexpr int16_t kMsgWidth = 3334;
inline constexpr int16_t kMsgHeight = 3335;
// The first of four consecutive messages: kMsgX0 + 0 .. 3 (3328 to 3331) caption x0, y0, x1 and
// y1, so these numbers must stay together and in this order.
inline constexpr int16_t kMsgX0 = 3328;
inline constexpr int16_t kMsgRectangle = 1278;
inline constexpr int16_t kMsgEllipse = 1279;
inline constexpr int16_t kMsgSaveAs = 1108;
inline constexpr int16_t kMsgKeepExtract = 3338;
inline constexpr int16_t kMsgSaveExtractTitle = 1972;
inline constexpr int16_t kMsgExport = 193;
inline constexpr uint16_t kMsgPickObjectsPrompt = 82;
inline constexpr uint16_t kColourWaiting = 11;

std::string Msg(int16_t n, int16_t length) { return GetMessageText(n, length); }

// What is added to raw * ZStep to get a height as shown. The way back to raw has to subtract the
// same value before dividing, as LimitReliefAtPickedHeight does.
float Offset(const TReliefHeader& h) { return ReliefZAbsolute != 0 ? h.OriginZ : 0.0f; }

void RedrawPlate() { RedrawInRect(std::string(), PlateRect, kReliefRedrawMode); }

// The current time as hh:mm:ss.
std::string TimeText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    return buffer;
}

// Rounds to the three decimals the entry fields show: 1.23456 becomes 1234.56, then 1235, then
// 1.235. Without it a field's limits could differ from the numbers on screen.
float Round3(float v) { return std::nearbyint(v * 1000.0f) / 1000.0f; }

// The border values asked in a parameter form; false when cancelled or the width is 0.
bool AskBorderInForm(char& mode, float& width, float& level) {
    TReliefHeader h{};
    ReadCurrentReliefHeader(h);
    const float o = Offset(h);
    // The level may lie just between the relief's own lowest and highest height. With MinRaw 50,
    // ZStep 0.01 and offset 100 the lower bound is 100.5.
    const float low = Round3(h.MinRaw * h.ZStep + o), high = Round3(h.MaxRaw * h.ZStep + o);
    TParamForm form{};
    form[0] = MakeParamField(Msg(kMsgBorderWidth, -39), 'S', 8, 0.0f, 0.0f, 9999.999f, 3);
    form[1] = MakeYesNoField(Msg(kMsgBorderMode, -39), false, 8);
    form[2] = MakeParamField(Msg(kMsgBorderLevel, -39), 'S', 8, low, low, high, 3);
    RunParameterFormPictured(Msg(kMsgBorderTitle, -39), form, 3, "RelRandBild", 63, 192);
    // The values are taken over after this test, so on cancel the caller's mode, width and level
    // stay as they were.
    if (ExitCode(form) == 3) return false;
    width = form[0].Value;
    mode = form[1].Value == 1.0f ? kBorderRepeatEdges : kBorderLevel;
    level = form[2].Value;
    return width > 0.0f;
}

// ---- The border panel ----

constexpr int16_t kBorderPanelX1 = 0, kBorderPanelX2 = 448;
constexpr int16_t kBorderPanelY1 = 160, kBorderPanelY2 = 328;
constexpr int16_t kBorderPanelRows = 11;
constexpr int16_t kBorderPictureWidth = 192, kBorderPictureHeight = 63;
constexpr int kBorderPictureTop = 30;  // below the caption bar
// Seven rows of 16 pixels put the fields 112 pixels below the panel top, clear of the line under
// the picture at 30 + 63 + 4 = 97. A taller picture needs a larger value here.
constexpr int16_t kBorderFirstFieldRow = 7;  // text rows below the panel's top row
constexpr int kBorderFields = 3;  // width, mode, level
constexpr uint8_t kExitOk = 8;

// The state of the open border panel. Panel is in pixels, while FirstRow, TextColumn and
// ValueColumn are in text cells of 8 by 16 pixels derived from it, so they must follow when the
// panel is dragged. Low and High bound Level in mm.
struct TBorderPanel {
    TPopupPanel Panel;
    TScreenRect Ok, Cancel;
    int16_t FirstRow = 0, TextColumn = 0, ValueColumn = 0;
    float Width = 0.0f, Level = 0.0f, Low = 0.0f, High = 0.0f;
    char Mode = kBorderLevel;
};

bool RepeatsEdges(char mode) { return mode == kBorderRepeatEdges; }

// Draws caption and value of one field: 0 width, 1 mode, 2 level. It reads the current Mode, so
// the level has to be drawn again whenever the mode changes.
void DrawBorderField(const TBorderPanel& d, int n) {
    const auto row = static_cast<int16_t>(d.FirstRow + n);
    const bool greyed = n == 2 && RepeatsEdges(d.Mode);
    const uint16_t ink = greyed ? kColourGrey : kColourBlack;
    const int16_t captions[kBorderFields] = {kMsgBorderWidth, kMsgBorderMode, kMsgBorderLevel};
    // The caption ends one cell before the value column: with text column 2 and value column 45 it
    // gets 42 cells.
    WriteTextAt(d.TextColumn, row, MessageInCells(captions[n], d.TextColumn, row, d.ValueColumn - d.TextColumn - 1),
                kColourFace, ink, false);
    const std::string value = n == 0   ? FormatNumber(8, 3, d.Width)
                              : n == 1 ? AnswerLetter(d.Mode)
                                       : FormatNumber(8, 3, d.Level);
    WriteTextAt(d.ValueColumn, row, value, kColourWhite, ink, false);
}

// Draws the panel from its current position. The Ok and Cancel rectangles passed to the caption
// are the ones EditBorderFields tests clicks against, so the panel is drawn before the editing
// starts.
void DrawBorderPanel(TBorderPanel& d) {
    const TPopupPanel& p = d.Panel;
    DrawDialogCaption(p.X1, p.Y1, p.X2, p.Y2, Msg(kMsgBorderTitle, -39), d.Ok, d.Cancel);
    // Centres the picture over the inclusive pixel range of the panel: (0 + 448 + 1 - 192) / 2 =
    // 128.
    const int pictureX = (p.X1 + p.X2 + 1 - kBorderPictureWidth) / 2, pictureY = p.Y1 + kBorderPictureTop;
    DrawPictureFile("RelRandBild", static_cast<int16_t>(pictureX), static_cast<int16_t>(pictureY),
                    kBorderPictureWidth, kBorderPictureHeight, 0);
    const int lineY = pictureY + kBorderPictureHeight + 4;
    SetDrawMode(platform::R2_COPYPEN, kColourGrey);
    DrawLine(p.X1 + 8, lineY, p.X2 - 8, lineY);
    SetCopyMode();
    for (int n = 0; n < kBorderFields; ++n) DrawBorderField(d, n);
}

// The fields in order until OK (true) or Abbruch (false). While the mode repeats the edges
// the level is greyed: moving to it returns to the mode field.
bool EditBorderFields(TBorderPanel& d) {
    int n = 0;
    for (;;) {
        // Tested at the top of the loop so that it holds however field 2 was reached, by stepping
        // on or by a click on its row.
        if (n == 2 && RepeatsEdges(d.Mode)) n = 1;
        uint8_t exitCode = 0;
        const auto row = static_cast<int16_t>(d.FirstRow + n);
        if (n == 0) {
            // The upper bound is passed before the lower one, here and for the level below.
            EditFloatField(d.Width, d.ValueColumn, row, 10000.0f, 0.0f, 3, exitCode);
        } else if (n == 1) {
            EditKeyField(d.Mode, "JNY", d.ValueColumn, row, exitCode);
            // Y is accepted as a second key for repeating the edges and turned into the one stored
            // value, since RepeatsEdges and AddReliefBorder's callers work with that value.
            if (d.Mode == 'Y') d.Mode = kBorderRepeatEdges;
            // Both rows are drawn again: the letter may have been replaced just above, and the ink
            // of the level depends on the mode.
            DrawBorderField(d, 1);
            DrawBorderField(d, 2);
        } else {
            EditFloatField(d.Level, d.ValueColumn, row, d.High, d.Low, 3, exitCode);
        }
        // An exit that is neither cancel nor OK may come from a click, so the panel is asked what
        // was hit. The answer can turn exitCode into OK or cancel, which is why those two are
        // tested afterwards.
        if (exitCode != kExitCancel && exitCode < kExitOk) {
            int16_t line = 0;
            CheckPanelClick(d.Panel.X1, static_cast<int16_t>(d.FirstRow * 16), d.Panel.X2,
                            static_cast<int16_t>((d.FirstRow + kBorderFields) * 16 - 1), d.FirstRow,
                            static_cast<int16_t>(d.FirstRow + kBorderFields - 1), d.Ok, d.Cancel, line, exitCode);
            // line is an absolute text row, 0 when no field was hit. With FirstRow 17 a click on
            // row 18 gives field 1.
            if (line != 0 && exitCode != kExitCancel && exitCode < kExitOk) {
                n = line - d.FirstRow;
                continue;
            }
        }
        if (exitCode == kExitCancel) return false;
        // Codes above kExitOk end the editing too, but count as not confirmed.
        if (exitCode >= kExitOk) return exitCode == kExitOk;
        // After a drag the same field is edited again at its new place. FirstRow and ValueColumn
        // are handed to the drag; TextColumn is not, so it is derived again from the panel's left
        // side.
        if (DragDialogPanel(d.Panel, d.Ok, d.Cancel, d.FirstRow, d.ValueColumn)) {
            d.TextColumn = static_cast<int16_t>(d.Panel.X1 / 8 + 2);
            continue;
        }
        // The steps stop at the first and last field instead of wrapping round. Accepting the
        // level therefore stays on the level, and the panel is left through OK or cancel.
        if (exitCode == kExitAccept || exitCode == 5 || exitCode == 6) n = std::min(n + 1, kBorderFields - 1);
        if (exitCode == 4 || exitCode == 7) n = std::max(n - 1, 0);
    }
}

// The border values asked in the pictured panel; false when cancelled or the width is 0.
bool AskBorderInPanel(char& mode, float& width, float& level) {
    TReliefHeader h{};
    ReadCurrentReliefHeader(h);
    const float o = Offset(h);
    TBorderPanel d;
    d.Low = Round3(h.MinRaw * h.ZStep + o);
    d.High = Round3(h.MaxRaw * h.ZStep + o);
    d.Level = d.Low;
    d.Panel.X1 = kBorderPanelX1;
    d.Panel.X2 = kBorderPanelX2;
    d.Panel.Y1 = kBorderPanelY1;
    d.Panel.Y2 = kBorderPanelY2;
    d.Panel.Rows = kBorderPanelRows;
    d.Panel.CellAligned = 1;  // dragged in whole cells, so that the fields stay on text cells
    OpenPanel(d.Panel);
    // The text positions are derived after the panel is opened. For the starting place they are
    // row 160 / 16 + 7 = 17 and columns 0 / 8 + 2 = 2 and 448 / 8 - 11 = 45.
    d.FirstRow = static_cast<int16_t>(d.Panel.Y1 / 16 + kBorderFirstFieldRow);
    d.TextColumn = static_cast<int16_t>(d.Panel.X1 / 8 + 2);
    d.ValueColumn = static_cast<int16_t>(d.Panel.X2 / 8 - 11);
    DrawBorderPanel(d);
    SetCopyMode();
    const bool confirmed = EditBorderFields(d);
    HideSoftwareCursor();
    ClosePanel(d.Panel);
    // The panel is already closed at this point, so both outcomes leave the screen without it; the
    // caller's values are set on confirmation only.
    if (!confirmed) return false;
    mode = d.Mode;
    width = d.Width;
    level = d.Level;
    return width > 0.0f;
}

// The common end of both ways of asking. CalcErrorCode must be cleared here because
// AddBorderToCurrentRelief returns at once while an older error stands. The result tells that a
// border was asked for, not that it was written.
bool ApplyBorder(bool asked, char mode, float width, float level) {
    if (!asked) return false;
    CalcErrorCode = 0;
    DeleteRoTmrFiles();
    AddBorderToCurrentRelief(mode, width, level);
    return true;
}

// The cells of a window in mm (cell centres) of the working relief.
TReliefCellWindow CellWindowOf(const TExtractWindow& w) {
    TWorldRect box{};
    box.X1 = w.X0;
    box.Y1 = w.Y0;
    box.X2 = w.X1;
    box.Y2 = w.Y1;
    TReliefCellWindow cells;
    GetCurrentReliefCellWindow(box, cells);
    return cells;
}

// Crops the cell window (first column, top row, last column, bottom row) of the backup
// into the working file; the crop takes the first column and row no longer kept.
bool CropWindowFromBackup(const TReliefCellWindow& c, bool floor) {
    // Because the source is the backup, MoveReliefToBak has to come first. Columns 10 to 19 are
    // passed as 10 and 20, which keeps ten columns.
    return CropRelief(kReliefWorkBackupFile, ReliefFileName, c.X1, c.Y1, c.X2 + 1, c.Y2 + 1, floor, false);
}

// Draws the window's outline by XOR, so a second call with the same window and shape erases the
// first. Callers must keep the calls in pairs and change neither value between drawing and
// erasing.
void DrawExtractWindow(const TExtractWindow& w, int16_t shape) {
    SetDrawMode(platform::R2_XORPEN, XorColour);
    if (shape == kExtractEllipse) {
        TExtentsPair2D e{};
        e.Min.X = w.X0;
        e.Min.Y = w.Y0;
        e.Max.X = w.X1;
        e.Max.Y = w.Y1;
        std::vector<TVectorRecord> points(1001);
        int16_t count = 0;
        EllipseToPoints(e, points.data(), count);
        // Joins each point to the one before it; with fewer than two points nothing is drawn.
        for (int16_t i = 1; i < count; ++i) {
            int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
            WorldToScreen(points[static_cast<size_t>(i - 1)].X, points[static_cast<size_t>(i - 1)].Y, x1, y1);
            WorldToScreen(points[static_cast<size_t>(i)].X, points[static_cast<size_t>(i)].Y, x2, y2);
            DrawLine(x1, y1, x2, y2);
        }
    } else {
        TWorldRect r{};
        r.X1 = w.X0;
        r.Y1 = w.Y0;
        r.X2 = w.X1;
        r.Y2 = w.Y1;
        DrawWorldRect(r);
    }
}

// The ellipse inscribed in the window as the active objects; false without records.
bool WriteEllipseObjects(const TExtractWindow& w) {
    TExtentsPair2D e{};
    e.Min.X = w.X0;
    e.Min.Y = w.Y0;
    e.Max.X = w.X1;
    e.Max.Y = w.Y1;
    std::vector<TVectorRecord> points(1001);
    int16_t count = 0;
    EllipseToPoints(e, points.data(), count);
    const std::string active = WorkFilePath(kActiveObjectsFile);
    platform::FileHandle h = platform::kNoHandle;
    if (platform::CreateFile(active, platform::Access::ReadWrite, h) != 0) return false;
    size_t done = 0;
    // Writes the count records that were filled, not the whole buffer of 1001.
    platform::WriteFile(h, points.data(), static_cast<size_t>(count) * sizeof(TVectorRecord), done);
    platform::CloseFile(h);
    // Marks the active objects as present, which needs at least one record. Callers extract under
    // the objects only when this function returns true.
    if (count > 0) ActiveBufferInUse = 1;
    return count > 0;
}

}  // namespace

// Lets the user pull up a rectangle and turns it into cells of the current relief. The box is
// handed back too, because the caller needs it to draw the rectangle again. On false the cell
// window is left untouched.
bool PickBoxCellWindow(TReliefCellWindow& window, TWorldRect& box) {
    bool picked = false;
    PickWorldRectangle(box, picked);
    if (!picked) return false;
    GetCurrentReliefCellWindow(box, window);
    return true;
}

// ---- Border ------------------------------------------------------------------------------------

void AddReliefBorder(char mode, const std::string& source, const std::string& target, float width, float level) {
    // The floating point relief takes the level as given. The 16-bit branch needs it relative to
    // the relief's origin, as the subtraction below does.
    if (FloatReliefMode != 0) {
        AddFloatReliefMargin(source, target, width, level, mode);
        return;
    }
    TReliefHeader h{};
    if (ReliefZAbsolute != 0) {
        // The origin comes from the source, not from the current relief, because the working file
        // may already have been moved to the backup. With OriginZ 100 an entered level of 102.5
        // becomes 2.5.
        ReadReliefHeader(source, h);
        level -= h.OriginZ;
    }
    AddReliefMargin(source, target, mode, width, level);
}

// Needs CalcErrorCode to be 0 on entry and does nothing otherwise. The border is written from the
// backup into a new working file; a positive error code afterwards brings the old relief back, and
// the plate is redrawn either way.
void AddBorderToCurrentRelief(char mode, float width, float level) {
    if (CalcErrorCode != 0) return;
    MoveReliefToBak();
    AddReliefBorder(mode, kReliefWorkBackupFile, ReliefFileName, width, level);
    if (CalcErrorCode > 0) RestoreRelief();
    RedrawPlate();
}

// False means cancelled or a width of 0, and then no file is touched. After true, CalcErrorCode
// tells whether the border calculation reported an error.
bool RunReliefBorderPicture() {
    char mode = kBorderLevel;
    float width = 0.0f, level = 0.0f;
    const bool asked = AskBorderInPanel(mode, width, level);
    return ApplyBorder(asked, mode, width, level);
}

bool RunReliefBorderForm() {
    char mode = kBorderLevel;
    float width = 0.0f, level = 0.0f;
    const bool asked = AskBorderInForm(mode, width, level);
    return ApplyBorder(asked, mode, width, level);
}

// ---- Limits --------------------------------------------------------------------------------------

float ProposedLimitLevel(const TReliefHeader& header, int16_t raw, bool absolute) {
    // Proposes one step above the picked height: raw 99 with ZStep 0.01 gives 1.00, plus OriginZ
    // when absolute. The sum is formed as int, so raw 32767 does not overflow.
    return static_cast<float>(raw + 1) * header.ZStep + (absolute ? header.OriginZ : 0.0f);
}

// Offers the four limits and carries out the chosen one. formFlag selects how the border values
// are asked, by parameter form or by pictured panel.
void RunReliefLimits(bool formFlag) {
    if (!CurrentReliefPresent()) {
        ShowErrorMessage(kMsgNoReliefFile);
        return;
    }
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = CursorX;
    menu.Y = static_cast<int16_t>(CursorY - 32);
    menu.Title = Msg(kMsgLimitsTitle, -30);
    const int16_t items[] = {kMsgCutOut, kMsgAddBorder, kMsgUpperHeightLimit, kMsgLowerHeightLimit};
    const char* pictures[] = {"Auszug", "RandAdd", "GrenzeOben", "GrenzeUnten"};
    for (int i = 0; i < 4; ++i) {
        menu.Items[i] = Msg(items[i], -30);
        menu.ItemPictures[i] = pictures[i];
    }
    SetChoiceMenuPicture("ReliefGrenzen", 40, 40, menu);
    // The menu keeps a pointer to these lines, so they must live until RunChoiceMenu has returned.
    TChoiceMenuInfoLines info;
    info[0] = Msg(kMsgLimitsInfo1, 39);
    info[1] = Msg(kMsgLimitsInfo2, 39);
    menu.InfoLines = &info;
    menu.Choice = 1;
    RunChoiceMenu(menu);
    const char* logTexts[] = {"Auszug XY", "Rand addieren", "Grenze Oben", "Grenze Unten"};
    // Leaves when nothing was chosen, and also keeps the index into logTexts below within its four
    // entries.
    if (menu.Choice < 1 || menu.Choice > 4) return;
    WriteEventLog(static_cast<uint16_t>(CommandCode), TimeText() + " " + logTexts[menu.Choice - 1]);
    switch (menu.Choice) {
        case 1: {
            TReliefCellWindow cells;
            TWorldRect box{};
            // The cells are worked out while the working relief is still in place; afterwards it
            // is the backup.
            if (!PickBoxCellWindow(cells, box)) break;
            DrawWorldRect(box);
            DeleteRoTmrFiles();
            MoveReliefToBak();
            CalcErrorCode = 0;
            if (CropWindowFromBackup(cells, true))
                RedrawPlate();
            else
                RestoreRelief();
            break;
        }
        case 2:
            if (formFlag)
                RunReliefBorderForm();
            else
                RunReliefBorderPicture();
            break;
        // Modes 2 and 3 limit the working relief itself and leave the earlier state in the backup.
        case 3: LimitReliefAtPickedHeight(2); break;
        default: LimitReliefAtPickedHeight(3); break;
    }
}

// Limits the heights at a picked point. An even mode sets the upper limit, an odd one the lower.
// Modes 2 and 3 go through the backup; modes 0 and 1 must leave it alone, since ExtractAndSave
// keeps the whole relief there. False means not picked or not confirmed; true does not tell
// whether the new file was written.
bool LimitReliefAtPickedHeight(int32_t mode) {
    const bool absolute = ReliefZAbsolute != 0;
    int16_t raw = 0;
    int32_t pickLevel = 0;
    if (!PickReliefPoint(raw, pickLevel, absolute) || (GetMouseButtons() & kMouseRight) != 0) return false;
    TReliefHeader h{};
    ReadCurrentReliefHeader(h);
    const float o = Offset(h);
    float level = ProposedLimitLevel(h, raw, absolute);
    uint8_t exitCode = 0;
    // The lowest bit carries the side to the dialog: 0 and 2 give 0, 1 and 3 give 1.
    RunReliefLevelDialog(level, mode & 1, h, h.MaxRaw * h.ZStep + o, h.MinRaw * h.ZStep + o, exitCode);
    if (exitCode != kLevelDialogOk) {
        RedrawView("", kReliefRedrawMode);
        ClearStatusLine();
        return false;
    }
    // Back from mm to raw, the reverse of ProposedLimitLevel. Rounding to the nearest is needed
    // because a quotient such as 1.00 / 0.01 may come out just below 100 and would be cut to 99.
    const auto r = static_cast<int32_t>(std::nearbyint((level - o) / h.ZStep));
    const bool upper = mode == 0 || mode == 2;
    // One end of the range is the entered height, the other stays at the relief's own extreme.
    // With raw heights 0 to 500 and r = 100 an upper limit keeps 0 to 100, a lower one 100 to 500.
    const int32_t low = upper ? h.MinRaw : r;
    const int32_t high = upper ? r : h.MaxRaw;
    CalcErrorCode = 0;
    if (mode >= 2) {
        MoveReliefToBak();
        RebaseReliefRange(kReliefWorkBackupFile, ReliefFileName, low, high, false);
        // Failure is recognised by the missing working file, which was moved away just before.
        if (!ReliefFilePresent(ReliefFileName)) RestoreRelief();
    } else {
        RebaseReliefRange(ReliefFileName, kRelief2File, low, high, true);
        // The working file is replaced once the second file exists. If the calculation leaves
        // none, the relief stays as it was.
        if (ReliefFilePresent(kRelief2File)) {
            DeleteFileQuiet(ReliefFileName);
            platform::MoveFile(kRelief2File, ReliefFileName, true);
        }
    }
    RedrawPlate();
    ClearStatusLine();
    return true;
}

// Opens the level dialog over the full height range, starting at the highest height. The value and
// the exit code are dropped, so the relief is not changed from here.
void RunReliefRangeDialog() {
    if (!CurrentReliefPresent()) {
        ShowErrorMessage(kMsgNoReliefFile);
        return;
    }
    TReliefHeader h{};
    ReadCurrentReliefHeader(h);
    const float o = Offset(h);
    float value = h.MaxRaw * h.ZStep + o;
    uint8_t exitCode = 0;
    RunReliefLevelDialog(value, -1, h, value, h.MinRaw * h.ZStep + o, exitCode);
    RedrawView("", kReliefRedrawMode);
}

// ---- Extraction ----------------------------------------------------------------------------------

TExtractShown ShowExtractWindow(const TExtractWindow& w, const TReliefHeader& h, int16_t measure) {
    // With origin 10 and cell size 0.5 the window 12 to 20 reads as 4 to 20 with width 16 in
    // cells, 12 to 20 with width 8 between centres, and 11.75 to 20.25 with width 8.5 between
    // edges.
    TExtractShown s;
    const float cx = h.CellSizeX, cy = h.CellSizeY;
    if (measure == kMeasureCells) {
        s.X0 = (w.X0 - h.OriginX) / cx;
        s.Y0 = (w.Y0 - h.OriginY) / cy;
        s.X1 = (w.X1 - h.OriginX) / cx;
        s.Y1 = (w.Y1 - h.OriginY) / cy;
        s.Width = (w.X1 - w.X0) / cx;
        s.Height = (w.Y1 - w.Y0) / cy;
        return s;
    }
    const float hx = measure == kMeasureMmEdges ? cx / 2 : 0.0f, hy = measure == kMeasureMmEdges ? cy / 2 : 0.0f;
    s.X0 = w.X0 - hx;
    s.Y0 = w.Y0 - hy;
    s.X1 = w.X1 + hx;
    s.Y1 = w.Y1 + hy;
    s.Width = s.X1 - s.X0;
    s.Height = s.Y1 - s.Y0;
    return s;
}

// The range one field may take in the chosen measure, given the other side of the window. Fields 0
// to 3 are x0, y0, x1, y1, and 4 and 5 are width and height, so even numbers work along x. The two
// sides stay at least one cell apart.
void ExtractFieldLimits(const TExtractWindow& w, const TReliefHeader& h, int16_t measure, int field, float& minimum,
                        float& maximum) {
    const float cx = h.CellSizeX, cy = h.CellSizeY;
    const bool inX = field == 0 || field == 2 || field == 4;
    const float cell = inX ? cx : cy;
    const float origin = inX ? h.OriginX : h.OriginY;
    const int32_t count = inX ? h.Columns : h.Rows;
    const float lo = inX ? w.X0 : w.Y0, hi = inX ? w.X1 : w.Y1;
    if (measure == kMeasureCells) {
        // Rounded to whole cells, since the division seldom gives them exactly. For origin 0, cell
        // 0.5 and a window 4 to 20 these are 8 and 40, so x0 may run from 0 to 39.
        const float loCell = std::nearbyint((lo - origin) / cell), hiCell = std::nearbyint((hi - origin) / cell);
        if (field < 2) {
            minimum = 0;
            maximum = hiCell - 1;
        } else if (field < 4) {
            minimum = loCell + 1;
            maximum = static_cast<float>(count - 1);
        } else {
            minimum = 1;
            maximum = static_cast<float>(count);
        }
        return;
    }
    // Measure 0 in window coordinates; measure 1 the same limits seen as edges.
    const float edge = measure == kMeasureMmEdges ? cell / 2 : 0.0f;
    // The lower side is shown half a cell further out, so its limits move down by edge. With the
    // same numbers x0 may run from 0 to 19.5 between centres and from -0.25 to 19.25 between
    // edges.
    if (field < 2) {
        minimum = origin - edge;
        maximum = hi - cell - edge;
    } else if (field < 4) {
        minimum = lo + cell + edge;
        maximum = origin + static_cast<float>(count) * cell + edge;
    } else {
        // Both sides lie half a cell further out, so a size gains two edges: one cell of 0.5
        // between centres reads as 1.0 between edges.
        minimum = cell + 2 * edge;
        maximum = static_cast<float>(count) * cell + 2 * edge;
    }
}

// Puts an entered value back into the window, the reverse of ShowExtractWindow. It clamps first,
// with the limits in the same measure, so the measure must be the one the value was entered in.
void ApplyExtractField(TExtractWindow& w, const TReliefHeader& h, int16_t measure, int field, float value) {
    float minimum = 0, maximum = 0;
    ExtractFieldLimits(w, h, measure, field, minimum, maximum);
    value = std::clamp(value, minimum, maximum);
    const bool inX = field == 0 || field == 2 || field == 4;
    const float cell = inX ? h.CellSizeX : h.CellSizeY;
    const float origin = inX ? h.OriginX : h.OriginY;
    // The value back in window coordinates (cell centres).
    float v = 0;
    if (measure == kMeasureCells)
        v = field < 4 ? origin + value * cell : value * cell;
    else if (measure == kMeasureMmEdges)
        v = field < 2 ? value + cell / 2 : field < 4 ? value - cell / 2 : value - cell;
    else
        v = value;
    float& lo = inX ? w.X0 : w.Y0;
    float& hi = inX ? w.X1 : w.Y1;
    if (field < 2) {
        lo = v;
    } else if (field < 4) {
        hi = v;
    } else {
        // A size changes evenly about the middle: 12 to 20 set to width 10 gives grow 1 and the
        // window 11 to 21. A smaller size makes grow negative and draws both sides in.
        const float grow = (v - (hi - lo)) / 2;
        lo -= grow;
        hi += grow;
    }
}

// Edits window, shape and measure in place until the user leaves: 1 save the extract, 2 keep it, 3
// neither. The outline must be on screen on entry and is still there on return, so the caller
// draws it before and erases it after.
int32_t RunReliefExtractionDialog(TExtractWindow& w, const TReliefHeader& h, int16_t& shape, int16_t& measure) {
    const auto measureText = [&measure] {
        return measure == kMeasureMmCentres ? Msg(kMsgMmCentres, -20)
               : measure == kMeasureMmEdges ? Msg(kMsgMmEdges, -20)
                                            : std::string(" Pix.");
    };
    // Cell numbers are rounded before printing, because the division by the cell size can leave
    // 3.9999 for 4.
    const auto number = [&measure](float v) {
        return measure == kMeasureCells ? FormatNumber(0, 0, std::nearbyint(v)) : FormatNumber(0, 3, v);
    };
    {
        // The extent of the whole relief, given as a window so that the same conversion serves it.
        // It is written once, in the measure valid on entry.
        const TExtractShown e = ShowExtractWindow(
            TExtractWindow{h.OriginX, h.OriginY, h.OriginX + h.Columns * h.CellSizeX, h.OriginY + h.Rows * h.CellSizeY},
            h, measure);
        const std::string unit = measure == kMeasureCells ? " Pix." : " mm";
        std::string line = Msg(kMsgLimitsTitle, -20) + "  ";
        const float values[4] = {e.X0, e.Y0, e.X1, e.Y1};
        for (int i = 0; i < 4; ++i)
            line += Msg(static_cast<int16_t>(kMsgX0 + i), -12) + ": " + number(values[i]) + unit + "  ";
        WriteStatusLine(1, line, 0, 0);
    }
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = ScreenWidth;
    menu.Y = static_cast<int16_t>(GraphicArea.Y1 + 32);
    for (;;) {
        const TExtractShown s = ShowExtractWindow(w, h, measure);
        // The menu is set up afresh in each round; its position is carried over so that it stays
        // where it was.
        const int16_t x = menu.X, y = menu.Y;
        InitChoiceMenu(menu);
        menu.X = x;
        menu.Y = y;
        menu.Title = Msg(kMsgExtractTitle, -30);
        const int16_t shapeText = shape == kExtractEllipse ? kMsgEllipse : kMsgRectangle;
        menu.Items[0] = Msg(kMsgLimitsTitle, -12) + ": " + Msg(shapeText, -16);
        menu.Items[1] = Msg(kMsgWidth, -16) + ": " + number(s.Width);
        menu.Items[2] = Msg(kMsgHeight, -16) + ": " + number(s.Height);
        const char* names[] = {"x0 ", "y0 ", "x1 ", "y1 "};
        const float values[] = {s.X0, s.Y0, s.X1, s.Y1};
        for (int i = 0; i < 4; ++i)
            menu.Items[3 + i] = names[i] + Msg(static_cast<int16_t>(kMsgX0 + i), -12) + ": " + number(values[i]);
        menu.Items[7] = Msg(kMsgMeasure, -16) + ": " + measureText();
        menu.Items[8] = Msg(kMsgSaveAs, -30);
        menu.Items[9] = Msg(kMsgKeepExtract, -30);
        const char* pictures[] = {"_RELAUSZGRENZE", "_RELAUSZBREITE", "_RELAUSZHOEHE", "_RELAUSZX0", "_RELAUSZY0",
                                  "_RELAUSZX1",     "_RELAUSZY1",     "Parameter",     "SpeichUnter", "Auszug"};
        for (int i = 0; i < 10; ++i) menu.ItemPictures[i] = pictures[i];
        menu.Choice = 1;
        RunChoiceMenu(menu);
        const int16_t c = menu.Choice;
        // These returns come before the outline is erased, as the caller counts on it still being
        // drawn.
        if (c == 9) return 1;
        if (c == 10) return 2;
        if (c < 1 || c > 10) return 3;
        // Erases the outline with the old window and shape. The changes come between this call and
        // the one at the end of the loop, which draws the new state.
        DrawExtractWindow(w, shape);
        if (c == 1) {
            shape = shape == kExtractEllipse ? kExtractRectangle : kExtractEllipse;
        } else if (c == 8) {
            // Steps through the measures 0, 1, 2 and back to 0; the window itself is unaffected.
            measure = static_cast<int16_t>((measure + 1) % 3);
        } else {
            // Fields: item 2 width, 3 height, 4 .. 7 x0, y0, x1, y1.
            const int field = c == 2 ? 4 : c == 3 ? 5 : c - 4;
            const float shown[] = {s.X0, s.Y0, s.X1, s.Y1, s.Width, s.Height};
            float value = shown[field];
            float minimum = 0, maximum = 0;
            ExtractFieldLimits(w, h, measure, field, minimum, maximum);
            const bool inX = field == 0 || field == 2 || field == 4;
            float step = measure == kMeasureCells ? 1.0f : inX ? h.CellSizeX : h.CellSizeY;
            // A size grows on both sides, so a step of two cells moves each side by one whole
            // cell.
            if (field >= 4 && measure != kMeasureCells) step *= 2;
            uint8_t exitCode = 0;
            InputValueWithSteps(menu.Items[c - 1].str() + " " + measureText(), static_cast<int16_t>(ScreenWidth / 8),
                                6, true, value, minimum, maximum, step, measure == kMeasureCells ? 0 : 3, exitCode);
            if (exitCode != 3) ApplyExtractField(w, h, measure, field, value);
        }
        DrawExtractWindow(w, shape);
    }
}

// Makes the extract for saving. For a rectangle the whole relief waits in the backup while the
// cropped one can be limited and saved, and it is put back at the end.
void ExtractAndSave(const TExtractWindow& w, int16_t shape) {
    if (shape == kExtractEllipse) {
        if (WriteEllipseObjects(w)) ExtractReliefUnderObjects(true);
    } else {
        // Taken before the move, because the cell window is read from the current relief.
        const TReliefCellWindow cells = CellWindowOf(w);
        MoveReliefToBak();
        CalcErrorCode = 0;
        if (CropWindowFromBackup(cells, false)) {
            RedrawView("", kReliefRedrawMode);
            for (;;) {
                TChoiceMenu menu;
                InitChoiceMenu(menu);
                menu.X = CursorX;
                menu.Y = static_cast<int16_t>(CursorY - 32);
                menu.Title = Msg(kMsgSaveExtractTitle, -39);
                menu.Items[0] = Msg(kMsgUpperHeightLimit, -30);
                menu.ItemPictures[0] = "GrenzeOben";
                menu.Items[1] = Msg(kMsgLowerHeightLimit, -30);
                menu.ItemPictures[1] = "GrenzeUnten";
                menu.Items[2] = Msg(kMsgExport, -30);
                menu.ItemPictures[2] = "EXPGRAFI";
                RunChoiceMenu(menu);
                if (menu.Choice == 1)
                    LimitReliefAtPickedHeight(0);
                else if (menu.Choice == 2)
                    LimitReliefAtPickedHeight(1);
                else if (menu.Choice == 3)
                    ChooseAndSaveRelief();
                // After a height limit the menu comes again, so that both limits can be set before
                // saving. Saving or leaving the menu ends the loop.
                if (menu.Choice < 1 || menu.Choice > 2) break;
            }
        }
        // The backup becomes the working relief again.
        if (ReliefFilePresent(kReliefWorkBackupFile)) {
            // Reached after a failed crop as well, so an unfinished working file gives way to the
            // whole relief too.
            DeleteFileQuiet(ReliefFileName);
            platform::MoveFile(kReliefWorkBackupFile, ReliefFileName, true);
        }
    }
    RedrawView("", kReliefRedrawMode);
}

// Makes the extract the working relief. Unlike ExtractAndSave, a successful rectangular crop
// leaves the whole relief in the backup instead of moving it back.
void ExtractInPlace(const TExtractWindow& w, int16_t shape) {
    if (shape == kExtractEllipse) {
        if (WriteEllipseObjects(w)) ExtractReliefUnderObjects(false);
    } else {
        const TReliefCellWindow cells = CellWindowOf(w);
        MoveReliefToBak();
        CalcErrorCode = 0;
        if (!CropWindowFromBackup(cells, false)) RestoreRelief();
    }
    RedrawView("", kReliefRedrawMode);
}

// Picks a window, lets it be edited and passes it on. A right choice of result matters here: 1
// saves the extract, 2 keeps it, and 3 just redraws the view.
void RunReliefExtraction() {
    if (!CurrentReliefPresent()) {
        ShowErrorMessage(kMsgNoReliefFile);
        return;
    }
    TWorldRect box{};
    bool picked = false;
    PickWorldRectangle(box, picked);
    if (!picked) {
        ClearHeader();
        return;
    }
    DrawWorldRect(box);  // the rubber band erased
    TReliefHeader h{};
    ReadCurrentReliefHeader(h);
    // Shape and measure from the last use, in this order in the section; the zeros stand when
    // nothing is read.
    int16_t settings[2] = {0, 0};
    ReadParamSection(kExtractionSection, settings, sizeof settings);
    // Stored values are brought into range: an unknown shape becomes the rectangle, and the
    // measure is clamped because it selects the conversion.
    int16_t shape = settings[0] == kExtractEllipse ? kExtractEllipse : kExtractRectangle;
    int16_t measure = std::clamp<int16_t>(settings[1], kMeasureMmCentres, kMeasureCells);
    TExtractWindow w{box.X1, box.Y1, box.X2, box.Y2};
    DrawExtractWindow(w, shape);
    const int32_t result = RunReliefExtractionDialog(w, h, shape, measure);
    // Erases the outline with the window and shape as the dialog left them, which is what is on
    // screen.
    DrawExtractWindow(w, shape);
    if (result == 1 || result == 2) {
        // The settings are stored when an extract is made; after leaving the dialog otherwise the
        // earlier ones remain.
        settings[0] = shape;
        settings[1] = measure;
        WriteParamSection(kExtractionSection, settings, sizeof settings);
        if (result == 1)
            ExtractAndSave(w, shape);
        else
            ExtractInPlace(w, shape);
    } else {
        RedrawView("", kReliefRedrawMode);
    }
    ClearHeader();
}

// Crops the relief to objects picked by the user. The active objects are cleared first, so that
// earlier ones do not join the pick, and again at the end.
void CutReliefToActiveObjects() {
    if (!CurrentReliefPresent()) {
        ShowErrorMessage(kMsgNoReliefFile);
        return;
    }
    ClearActiveObjects();
    WriteStatusLine(1, GetMessageText(kMsgPickObjectsPrompt, -39), 0, 0);
    PickReliefObjectsHook();
    if (ActiveBufferInUse != 0) ExtractReliefUnderObjects(true);
    RedrawView("", kReliefRedrawMode);
    const std::string active = WorkFilePath(kActiveObjectsFile);
    // The objects are copied to the parking file before the clearing below would lose them. This
    // happens after the redraw, which would otherwise paint over what the copy draws.
    CopyVectorFile(active, WorkFilePath(kParkingFile), kCopyDraw, kColourWaiting);
    ClearActiveObjects();
}

}  // namespace zevo
