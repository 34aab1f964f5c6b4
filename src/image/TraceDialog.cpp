/*
 * Asks how a scanned picture is to be traced, runs the fitting tracer and puts the resulting paths
 * into the current layer. RunTraceDialog settles what happens to a layer that holds data, has the
 * settings edited and calls TraceRasterImage, which chooses among outlines, centre lines and
 * smoothed outlines. The paths then pass from one work file to the next, and the last copy goes
 * into the layer. The settings exist both in globals, which the steps after a trace read, and in
 * the stored scan descriptor, from which EditScanSettings reloads them. A CalcErrorCode above 0
 * after the trace keeps the paths out of the layer.
 */
#include "image/TraceDialog.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/ImageSections.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/VectorFileOps.h"
#include "core/VectorFileServices.h"
#include "core/WorkFiles.h"
#include "drawing/VectorFileFilters.h"
#include "editing/LineDrawingCleanup.h"
#include "image/CentreLineTracer.h"
#include "image/OutlineTracer.h"
#include "image/ScanEditing.h"
#include "image/ScanRaster.h"
#include "image/SmoothOutlineTracer.h"
#include "toolpath/ArcFitting.h"
#include "toolpath/VectorOptimisation.h"
#include "ui/ChoiceMenus.h"
#include "ui/DialogLayout.h"
#include "ui/EntryFields.h"
#include "ui/Panels.h"
#include "ui/ParamForms.h"
#include "ui/Questions.h"
#include "ui/StatusLine.h"
#include "ui/ViewFurniture.h"
#include "ui/ViewTransform.h"
#include "ui/Waits.h"

namespace zevo {

// 'J' or 'N'. With 'J', FinishTracedPaths rounds the corners and fits arcs before it orders the
// paths; any other character in the stored descriptor is read as 'N'.
uint8_t ScanSmoothCorners = 'N';

void ResetTraceDialog() { ScanSmoothCorners = 'N'; }

namespace {

// Message numbers.
constexpr int16_t kMsgNoObjects = 42;
constexpr int16_t kMsgStrokesNotThinned = 5800, kMsgThinFirst = 5801;
constexpr int16_t kMsgLayerNotEmpty = 2080;
constexpr int16_t kMsgLayerHoldsData = 2081;
constexpr int16_t kMsgAppendOrReplace = 2082;
// The buttons of the layer question. The texts go with their pictures: append beside
// "OK", replace beside "LOESCHEN", cancel beside "Abbruch".
constexpr int16_t kMsgCancelButton = 2083;
constexpr int16_t kMsgAppendButton = 2084;
constexpr int16_t kMsgReplaceButton = 609;
constexpr int16_t kMsgSettingsCaption = 295;
constexpr int16_t kMsgResolution = 292;
constexpr int16_t kMsgLineWidthClass = 293;
constexpr int16_t kMsgTraceKind = 294;
constexpr int16_t kMsgCornerRounding = 1908;
// Item numbers are this base plus the stored value, which counts from 0: kinds 0 to 4 use 1896 to
// 1900, and classes 0 to 4 use 1902 to 1906 in the same way. Both lists rely on their messages
// being consecutive.
constexpr int16_t kMsgFirstTraceKind = 1896;
constexpr int16_t kMsgFirstLineWidthClass = 1902;
constexpr int16_t kMsgYesItem = 100;
constexpr int16_t kMsgNoItem = 101;
constexpr int16_t kMsgSmoothCaption = 3441;
constexpr int16_t kMsgSmoothRunLength = 3442;
constexpr int16_t kMsgSmoothLevel1 = 3443;

constexpr uint16_t kEndWorkspace = 9998;
constexpr uint16_t kColourGreyText = kColourFace;  // 260
constexpr uint16_t kColourText = kColourBlack;     // 274

// ---- Smoothing levels ------------------------------------------------------------------

constexpr std::array<float, 10> kLevelValue1{10.0f, 4.0f, 2.0f, 1.2f, 0.9f, 0.75f, 0.7f, 0.65f, 0.6f, 0.5f};
// Goes to the smooth tracer as its corner factor, in pixels. Level 1 gives 2.0, at which the
// tracer's corner limit becomes 0 and no corners are looked for; higher levels lower the limit, so
// that smaller bends count as corners.
constexpr std::array<float, 10> kLevelValue2{2.0f, 1.0f, 0.7f, 0.6f, 0.55f, 0.5f, 0.45f, 0.4f, 0.3f, 0.2f};
// Divides the pixel size p to give the travel tolerance of the smooth mode: p / 200 at level 1, p
// / 50 at level 6, p / 10 at level 10.
constexpr std::array<float, 10> kLevelDivisor{200, 150, 100, 75, 60, 50, 40, 30, 20, 10};

// A level outside 1 to 10 returns false and leaves `value` as the caller set it, so a caller that
// ignores the result needs a usable starting value.
bool LevelValue(const std::array<float, 10>& table, int32_t level, float& value) {
    if (level < 1 || level > 10) return false;
    value = table[static_cast<size_t>(level - 1)];
    return true;
}

// ---- The settings panel ------------------------------------------------------------------

constexpr int16_t kPanelRow = 3;
// Fields are aligned to this column from the right: a field of 8 characters begins at column 40,
// one of 20 at column 28.
constexpr int16_t kPanelRight = 49;
constexpr int16_t kPanelRows = 7;
// Text row of panel row i (1 ... 4).
int16_t RowOf(int i) { return static_cast<int16_t>(kPanelRow + 1 + i); }
// Text column of a value field of `width` characters ending one character before the
// panel's right edge.
int16_t FieldColumn(int width) { return static_cast<int16_t>(kPanelRight - 1 - width); }

constexpr int kChoiceCount = 5;  // trace kinds, and line width classes

// The width of the two choice fields: their longest item, at least 20 characters.
int ChoiceWidth() {
    size_t widest = 20;
    for (int i = 0; i < kChoiceCount; ++i)
        widest = std::max({widest, GetMessageText(static_cast<int16_t>(kMsgFirstTraceKind + i), -39).size(),
                           GetMessageText(static_cast<int16_t>(kMsgFirstLineWidthClass + i), -39).size()});
    return static_cast<int>(widest);
}

// The name of a choice in the field of its row.
std::string ChoiceText(int16_t message, int row) {
    // The text is padded to the full field width so that a shorter name wipes out the rest of a
    // longer one written there before.
    const int width = ChoiceWidth();
    return PadRight(MessageInCells(message, FieldColumn(width), RowOf(row), width), width);
}
std::string TraceKindText(int kind) { return ChoiceText(static_cast<int16_t>(kMsgFirstTraceKind + kind), 2); }
std::string LineWidthClassText(int cls) { return ChoiceText(static_cast<int16_t>(kMsgFirstLineWidthClass + cls), 4); }

// The panel edits this copy, and the globals and the descriptor take it over only after OK. The
// ranges are 50 to 9600 for dpi, 0 to 4 for kind and lineClass, and 'J' or 'N' for corners.
struct ScanSettingsCopy {
    int32_t dpi;
    uint8_t kind;
    uint8_t corners;
    uint8_t lineClass;
};

void WriteSettingsRow(int row, const ScanSettingsCopy& s) {
    switch (row) {
        case 1:
            WriteTextAt(FieldColumn(8), RowOf(1), PadLeft(std::to_string(s.dpi), 8), kColourWhite, kColourBlack, false);
            break;
        case 2:
            WriteTextAt(FieldColumn(ChoiceWidth()), RowOf(2), TraceKindText(s.kind), kColourWhite, kColourBlack, false);
            break;
        case 3:
            WriteTextAt(FieldColumn(8), RowOf(3), PadLeft(YesNoText(static_cast<char>(s.corners)), 8), kColourWhite,
                        kColourBlack, false);
            break;
        default:
            // The colour depends on the kind, not on the class: kinds 2 to 4 show the class in the
            // text colour, 0 and 1 in grey. A change of kind in row 2 therefore has to repaint
            // this row as well.
            WriteTextAt(FieldColumn(ChoiceWidth()), RowOf(4), LineWidthClassText(s.lineClass), kColourWhite,
                        s.kind > 1 ? kColourText : kColourGreyText, false);
            break;
    }
}

// A list field at panel row `row` with the items.
TChoiceList MakeList(int row, int width, int16_t firstMessage, int count, int selected) {
    // Selected counts from 1 while the stored kinds and classes count from 0, so callers pass the
    // value plus 1 and subtract 1 from what comes back.
    TChoiceList list;
    list.Column = FieldColumn(width);
    list.Row = RowOf(row);
    list.Width = static_cast<int16_t>(width);
    list.Selected = static_cast<int16_t>(selected);
    for (int i = 0; i < count; ++i) list.Items[i] = GetMessageText(static_cast<int16_t>(firstMessage + i), -39);
    return list;
}

// Waits until a button is down (the keys are consumed); the click is then looked at by
// the caller.
void WaitForPanelClick() {
    do {
        WaitForKeyOrClick();
    } while ((ReadMouseButtons() & (kMouseLeft | kMouseRight)) == 0);
}

}  // namespace

// The three values of a level go different ways in TraceRasterImage: the first is the length
// factor of the smooth tracer, the second its corner factor, and the third divides the pixel size
// to give the travel tolerance.
bool SmoothLevelValue1(int32_t level, float& value) { return LevelValue(kLevelValue1, level, value); }
bool SmoothLevelValue2(int32_t level, float& value) { return LevelValue(kLevelValue2, level, value); }
bool SmoothLevelValue3(int32_t level, float& value) { return LevelValue(kLevelDivisor, level, value); }

// The result is a fraction of the pixel size in millimetres. At 300 dpi a pixel is 25.4 / 300 =
// 0.0847 mm, which gives 0.0212 for kind 4 and 0.0071 for the others. A resolution below 1 counts
// as 1, which keeps the division defined.
float TraceTravelTolerance(int32_t dpi, uint8_t traceKind) {
    const float s = 25.4f / static_cast<float>(std::max(dpi, 1));
    return traceKind == 4 ? s / 4 : s / 12;
}

// A quarter of a pixel, but at most 0.01 mm. The cap takes effect for pixels above 0.04 mm, that
// is below 635 dpi: 300 dpi gives 0.01 instead of 0.0212, while 1200 dpi gives 0.0053.
float SmoothArcTolerance(float pixelSize) { return std::min(pixelSize / 4, 0.01f); }

void AskScanResolution(int32_t& dpi) {
    static constexpr std::array<int32_t, 10> kDpi{50, 100, 150, 200, 300, 600, 1200, 2400, 4800, 9600};
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = 392;
    menu.Y = 32;
    menu.Title = GetMessageText(kMsgResolution, -39);
    for (size_t i = 0; i < kDpi.size(); ++i) {
        menu.Items[i] = PadLeft(std::to_string(kDpi[i]), 7);
        menu.ItemStates[i] = kDpi[i] == 300 || kDpi[i] == 600 || kDpi[i] == 1200 ? 49 : 18;
    }
    menu.Choice = 1;
    RunChoiceMenu(menu);
    // Any choice outside the ten items leaves dpi as it was, so the caller can go on with its old
    // value.
    if (menu.Choice >= 1 && menu.Choice <= 10) dpi = kDpi[static_cast<size_t>(menu.Choice - 1)];
}

// Returns true only after OK, which is exit code 8; the new settings are then in the globals and
// in the descriptor. After a cancel it returns false, and the globals hold what the descriptor had
// stored, since they are loaded from it at the start.
bool EditScanSettings() {
    TScanDescriptor d{};
    ReadParamSection(kScanDescriptorSection, &d, sizeof d);
    ScanDpi = d.Resolution;
    ScanTraceKind = d.TracingKind;
    ScanSmoothCorners = d.SmoothCorners == 'J' ? 'J' : 'N';
    ScanLineWidthClass = d.LineWidthClass;
    // The stored values are brought into range before use: the dpi to the limits of its entry
    // field, the kind and class to 4 at most, because they are added to the first message number
    // to find their texts.
    ScanSettingsCopy s{std::clamp(ScanDpi, 50, 9600), static_cast<uint8_t>(std::min<int>(ScanTraceKind, 4)),
                       ScanSmoothCorners, static_cast<uint8_t>(std::min<int>(ScanLineWidthClass, 4))};

    TPopupPanel panel;
    TScreenRect cancel, ok;
    OpenDialogPanel(panel, kPanelRow, kPanelRight, kPanelRows, GetMessageText(kMsgSettingsCaption, -39), cancel, ok);
    // Each caption has 20 characters, or less where the row's field or key hint begins first.
    const int16_t hintColumn = static_cast<int16_t>(FieldColumn(8) - 7);
    const int16_t choiceColumn = FieldColumn(ChoiceWidth());
    // A caption starts at column 1 and may be as long as the column of the next item less 2, which
    // leaves one blank cell between them. With a choice field of 30 characters, beginning at
    // column 18, the caption gets 16 cells and column 17 stays free.
    const int16_t captionEnds[4] = {hintColumn, choiceColumn, FieldColumn(8), choiceColumn};
    const int16_t captions[4] = {kMsgResolution, kMsgTraceKind, kMsgCornerRounding, kMsgLineWidthClass};
    for (int row = 1; row <= 4; ++row)
        WriteTextAt(1, RowOf(row),
                    MessageInCells(captions[row - 1], 1, RowOf(row), std::min(20, captionEnds[row - 1] - 2)),
                    kColourFace, kColourBlack, false);
    WriteTextAt(hintColumn, RowOf(1), "<M,F2>", kColourFace, kColourBlack, false);
    for (int row = 1; row <= 4; ++row) WriteSettingsRow(row, s);

    int row = 1;
    int lastRow = 0;
    uint8_t exitCode = 0;
    for (;;) {
        // True when the previous pass accepted this same row. After a pick in row 2, code 1
        // becomes kExitAccept and the row stays, so the list runs again with false as its second
        // argument; accepting once more moves to row 3, where lastRow differs and the argument is
        // true again. This has to be worked out before lastRow and exitCode are overwritten.
        const bool closed = lastRow == row && exitCode == kExitAccept;
        lastRow = row;
        exitCode = 0;
        switch (row) {
            case 1:
                EditLongIntField(s.dpi, 9600, 50, FieldColumn(8), RowOf(1), exitCode);
                // Code 9 from the entry field calls up the menu of resolutions. Clearing it
                // afterwards keeps the loop on row 1, with the chosen value in the field.
                if (exitCode == 9) {
                    AskScanResolution(s.dpi);
                    exitCode = 0;
                }
                WriteSettingsRow(1, s);
                break;
            case 2: {
                TChoiceList list = MakeList(2, ChoiceWidth(), kMsgFirstTraceKind, kChoiceCount, s.kind + 1);
                RunChoiceList(list, !closed);
                if (list.Selected >= 1 && list.Selected <= 5) s.kind = static_cast<uint8_t>(list.Selected - 1);
                exitCode = list.ExitCode;
                WriteSettingsRow(2, s);
                WriteSettingsRow(3, s);
                WriteSettingsRow(4, s);
                break;
            }
            case 3: {
                TChoiceList list;
                list.Column = FieldColumn(8);
                list.Row = RowOf(3);
                list.Width = 8;
                list.Selected = s.corners == 'J' ? 1 : 2;
                list.Items[0] = PadLeft(GetMessageText(kMsgYesItem, -8), 8);
                list.Items[1] = PadLeft(GetMessageText(kMsgNoItem, -8), 8);
                RunChoiceList(list, !closed);
                s.corners = list.Selected == 1 ? 'J' : 'N';
                exitCode = list.ExitCode;
                WriteSettingsRow(3, s);
                break;
            }
            default:
                if (s.kind > 1) {
                    TChoiceList list =
                        MakeList(4, ChoiceWidth(), kMsgFirstLineWidthClass, kChoiceCount, s.lineClass + 1);
                    RunChoiceList(list, !closed);
                    if (list.Selected >= 1 && list.Selected <= 5) s.lineClass = static_cast<uint8_t>(list.Selected - 1);
                    exitCode = list.ExitCode;
                } else {
                    // The class means nothing to these kinds: the panel waits for a click.
                    WaitForPanelClick();
                }
                WriteSettingsRow(4, s);
                break;
        }
        // A pressed button decides: the right one cancels, the left one picks OK,
        // Abbruch or a row, elsewhere nothing.
        const uint8_t buttons = ReadMouseButtons();
        if ((buttons & kMouseRight) != 0) {
            exitCode = kExitCancel;
        } else if ((buttons & kMouseLeft) != 0) {
            int16_t line = 0;
            uint8_t clickCode = 0;
            // A text row is 16 units high, so rows 5 to 8 of the screen cover the heights 80 to
            // 143. A hit there comes back in `line` as 1 to 4, the panel's own row numbers.
            CheckPanelClick(panel.X1, static_cast<int16_t>(16 * RowOf(1)), panel.X2,
                            static_cast<int16_t>(16 * RowOf(4) + 15), 1, 4, ok, cancel, line, clickCode);
            if (clickCode == kExitCancel || clickCode == 8) {
                exitCode = clickCode;
            } else if (line >= 1 && line <= 4) {
                row = line;
                // Zero matches no row, so `closed` is false in the next pass even if the click was
                // on the row already being edited.
                lastRow = 0;
                exitCode = 0;
            } else {
                exitCode = 0;
            }
            // The release is awaited before the next pass, which would otherwise take the same
            // press for a new click; on row 4 with kind 0 or 1, WaitForPanelClick would return at
            // once.
            WaitMouseButtonsUp();
        }
        if (exitCode == kExitCancel || exitCode == 8) break;
        // Accept and code 5 go one row down and stop at row 4, code 4 goes up and stops at row 1.
        // The code is not cleared here because the next pass still needs it to work out `closed`.
        switch (exitCode) {
            case 1: exitCode = kExitAccept; break;  // picked: the same row once more, closed
            case kExitAccept:
            case 5:
                if (row < 4) ++row;
                break;
            case 4:
                if (row > 1) --row;
                break;
            default: break;
        }
    }
    ClosePanel(panel);
    if (exitCode != 8) return false;
    ScanDpi = s.dpi;
    ScanTraceKind = s.kind;
    ScanSmoothCorners = s.corners;
    ScanLineWidthClass = s.lineClass;
    // The section is read again so that only these four fields change; everything else in the
    // descriptor is written back as it is stored at this moment.
    ReadParamSection(kScanDescriptorSection, &d, sizeof d);
    d.Resolution = ScanDpi;
    d.TracingKind = ScanTraceKind;
    d.SmoothCorners = ScanSmoothCorners;
    d.LineWidthClass = ScanLineWidthClass;
    WriteParamSection(kScanDescriptorSection, &d, sizeof d);
    return true;
}

// The four outputs are filled in both cases, after a cancel from the settings as they were stored.
// The caller has to look at the result to know whether the user agreed.
bool EditSmoothTraceSettings(int32_t& runLength, float& value1, float& value2, float& value3) {
    TScanDescriptor d{};
    ReadParamSection(kScanDescriptorSection, &d, sizeof d);
    static constexpr std::array<const char*, 10> kLevelItems{"1(min.)1", "       2", "       3", "       4",
                                                             "       5", "Stand. 6", "       7", "       8",
                                                             "       9", "(max.)10"};
    TParamForm form{};
    form[0].Caption = GetMessageText(kMsgSmoothRunLength, -39);
    form[0].Kind = 'I';
    form[0].Value = static_cast<float>(d.TracingSetting);
    form[0].Minimum = 1;
    form[0].Maximum = 200;
    form[0].Width = 8;
    for (int i = 0; i < 3; ++i) {
        TParamField& f = form[static_cast<size_t>(i + 1)];
        f.Caption = GetMessageText(static_cast<int16_t>(kMsgSmoothLevel1 + i), -39);
        f.Kind = 'A';
        const int32_t level = d.SmoothingLevels[i];
        f.Value = static_cast<float>(std::clamp(level, 1, 10));
        f.Minimum = 1;
        f.Maximum = 10;
        f.Width = 8;
        TChoiceList* list = NewChoiceList();
        for (size_t k = 0; k < kLevelItems.size(); ++k) list->Items[k] = kLevelItems[k];
        f.ChoiceList = list;
    }
    RunParameterFormAt(GetMessageText(kMsgSmoothCaption, -39), form, 4, "", 0, 0, 0);
    const bool done = ExitCode(form) != kExitCancel;
    if (done) {
        // The form holds its numbers as floats. Rounding to the nearest integer keeps a value such
        // as 39.99999 at 40, where a plain cast would give 39.
        d.TracingSetting = static_cast<int32_t>(std::nearbyint(form[0].Value));
        for (int i = 0; i < 3; ++i)
            d.SmoothingLevels[i] = static_cast<int32_t>(std::nearbyint(form[static_cast<size_t>(i + 1)].Value));
        WriteParamSection(kScanDescriptorSection, &d, sizeof d);
    }
    SmoothLevelValue1(d.SmoothingLevels[0], value1);
    SmoothLevelValue2(d.SmoothingLevels[1], value2);
    SmoothLevelValue3(d.SmoothingLevels[2], value3);
    runLength = d.TracingSetting;
    return done;
}

// The window is the smallest one around both the raster, which starts at 0, 0 and measures its
// pixel counts times the pixel size, and the plate. A picture that reaches beyond the plate is
// thus still shown whole.
void ShowTracedView() {
    const float p = GetScanPixelSize();
    TExtentsPair2D scan{{10, 0.0f, 0.0f}, {10, static_cast<float>(ScanWidth) * p, static_cast<float>(ScanHeight) * p}};
    TExtentsPair2D plate{{10, PlateRect.X1, PlateRect.Y1}, {10, PlateRect.X2, PlateRect.Y2}};
    TExtentsPair2D both;
    UnionBounds2DPair(scan, plate, both);
    SetViewWindow(TWorldRect{10, both.Min.X, both.Min.Y, 10, both.Max.X, both.Max.Y});
    DrawPlate(false);
}

namespace {

// The post-processing of the traced polylines in "VekAR2.TMP" into "VekAR1.TMP" and on
// into the current layer; `window` is 4 for outlines, 2 for centre lines.
void FinishTracedPaths(int16_t window, uint8_t mode) {
    if (CalcErrorCode > 0) return;
    const float s = 25.4f / static_cast<float>(std::max(ScanDpi, 1));
    const std::string active = WorkFilePath(kActiveObjectsFile);
    const std::string traced = WorkFilePath(kScratchFile);
    const std::string rounded = WorkFilePath(kTurnedPathFile);
    const uint8_t pen = CurrentLayerPen();
    // Kind 0 comes here only from the centre-line mode, because TraceRasterImage sends outlines of
    // kind 0 to the smooth tracer. The paths are then copied; kinds 1 to 4 go to TraceLineDrawing
    // as 0 to 3.
    if (ScanTraceKind == 0) {
        CopyVectorFile(traced, active, 29, pen);
    } else {
        TraceLineDrawing(traced, active, static_cast<uint8_t>(ScanTraceKind - 1), s, window);
    }
    if (CalcErrorCode > 0) return;
    // The rounding goes through a third work file, since each step reads one file and writes
    // another. The arc fitting brings the result back into the active file, where the travel
    // ordering expects it with or without this step.
    if (ScanSmoothCorners == 'J') {
        SmoothVectorFileCorners(active, rounded, -1, s / 3);
        FitArcsToPolylines(rounded, active, 7, 5000, s / 3, 2 * std::numbers::pi_v<float>);
        if (CalcErrorCode > 0) return;
    }
    const float t = TraceTravelTolerance(ScanDpi, ScanTraceKind);
    ClearStatusLine();
    OptimiseTravelOrder(active, static_cast<uint16_t>(window), mode == kTraceModeOutlines, pen, t, t, 2 * t * t,
                        0.001f, 0.001f);
    CopyVectorFile(active, CurrentLayerFileName(), 0, pen);
}

// True when the raster's ink is mostly strokes wider than one pixel: more than a third of
// the ink pixels start a 2 x 2 block of ink. A thinned picture has such blocks only where
// its lines meet; the centre-line walk goes round wider strokes as outlines.
bool ScanInkIsMostlyWide() {
    const int32_t bytes = std::max(ScanWidth, 0) / 8;
    if (bytes <= 0 || ScanHeight < 2) return false;
    TFileVar file;
    AssignFileChecked(file, WorkFilePath(kScanFile));
    ResetFileChecked(file, 1, 0);
    if (!file.IsOpen()) return false;
    std::vector<uint8_t> above(static_cast<size_t>(bytes)), row(static_cast<size_t>(bytes));
    int64_t ink = 0, blocks = 0;
    for (int32_t r = 0; r < ScanHeight; ++r) {
        uint32_t done = 0;
        BlockRead(file, row.data(), static_cast<uint32_t>(bytes), done);
        // A short read or an error ends the count, and the rows read so far decide.
        if (CheckIOResult() != 0 || done != static_cast<uint32_t>(bytes)) break;
        for (int32_t i = 0; i < bytes; ++i) {
            const auto at = static_cast<size_t>(i);
            ink += std::popcount(static_cast<unsigned>(row[at]));
            if (r == 0) continue;
            // Both rows inked, then two neighbouring bits (the next byte's first bit too).
            const unsigned both = static_cast<unsigned>(above[at] & row[at]);
            const unsigned next = i + 1 < bytes ? static_cast<unsigned>(above[at + 1] & row[at + 1]) : 0u;
            // The first pixel of a byte is its highest bit, so a bit that survives the AND with
            // the shifted word stands for a pixel whose right neighbour is inked too. The mask
            // drops pairs that begin in the next byte, which are counted in its own turn. With
            // both = 0x01 and next = 0x80 the word is 0x0180, the result 0x0100: one block across
            // the byte boundary.
            const unsigned word = (both << 8) | next;
            blocks += std::popcount((word & (word << 1)) & 0xFF00u);
        }
        // The row just read becomes the row above; the other buffer is overwritten by the next
        // read.
        std::swap(above, row);
    }
    CloseFileChecked(file);
    // A line one pixel wide has no blocks and gives false. A straight stroke 2 pixels wide and 10
    // long has 20 ink pixels and 9 blocks, and 27 > 20 gives true.
    return ink > 0 && blocks * 3 > ink;
}

}  // namespace

void TraceRasterImage(uint8_t mode) {
    WaitMouseButtonsUp();
    if (!IsScanPresent()) {
        CreateEmptyFile(WorkFilePath(kScanFile));
        return;
    }
    TakeUndoSnapshot(kUndoCurrentLayer);
    ClearGraphicArea();
    PrepareScanPreview();
    ScanZoomFactor = 1;
    ScanFirstScreenRow = 0;
    PreviewAllScanRows(ScanWidth, ScanHeight);
    ScanPreviewRow.clear();
    PutScanDescriptor();

    const float p = GetScanPixelSize();
    // This has to happen before the switch, as it turns the outline mode into the smooth one for
    // kind 0. The smooth case is the default branch, so it also takes every mode that is neither
    // outlines nor centre lines.
    if (mode == kTraceModeOutlines && ScanTraceKind == 0) mode = kTraceModeSmoothOutlines;
    // Zoom, first row and the reduced flag are read after the preview has run, so the tracers get
    // the display state that it left.
    const int32_t factor = ScanZoomFactor;
    const int32_t first = ScanFirstScreenRow;
    const bool reduced = ScanZoomReduced != 0;
    switch (mode) {
        case kTraceModeOutlines:
            // The offsets p / 2 and -p / 2 put each point in the middle of its pixel: column 0
            // lies at 0.5 p, and row 0 of a raster of 100 rows at 99.5 p.
            TraceOutlines(factor, first, reduced, p, p, p / 2, -p / 2, WorkFilePath(kActiveObjectsFile));
            ShowTracedView();
            // This tracer writes to the active file, while FinishTracedPaths reads the scratch
            // file; the corner smoothing also carries the paths across. The centre-line tracer
            // writes to the scratch file directly.
            if (CalcErrorCode == 0)
                SmoothVectorFileCorners(WorkFilePath(kActiveObjectsFile), WorkFilePath(kScratchFile), -1, p);
            FinishTracedPaths(4, mode);
            break;
        case kTraceModeCentreLines:
            // The walk follows strokes one pixel wide; wider ones come out as closed outlines.
            // The user is told to thin the picture first.
            if (ScanInkIsMostlyWide())
                ShowWarning(GetMessageText(kMsgStrokesNotThinned, -39) + "\r\n" + GetMessageText(kMsgThinFirst, -39));
            TraceCentreLines(factor, first, reduced, p, p, p / 2, -p / 2, WorkFilePath(kScratchFile));
            ShowTracedView();
            FinishTracedPaths(2, mode);
            break;
        default: {
            int32_t runLength = 0;
            // value3 starts at 1 because p is divided by it below and an invalid level would leave
            // it untouched.
            float value1 = 0, value2 = 0, value3 = 1;
            if (!EditSmoothTraceSettings(runLength, value1, value2, value3)) return;
            const float t = p / value3;
            const float a = SmoothArcTolerance(p);
            TraceSmoothOutlines(factor, first, reduced, p, p, p / 2, -p / 2, 6, p / 2, runLength, value1, value2,
                                200000, WorkFilePath(kScratchFile));
            // Every status above 0 stops here, not only file errors: 1 after Escape, and 50 when a
            // contour could not be written whole although the run went on. The current layer has
            // not been written to at this point.
            if (CalcErrorCode > 0) return;
            FitArcsToPolylines(WorkFilePath(kScratchFile), WorkFilePath(kActiveObjectsFile), 7, 10000, a,
                               2 * std::numbers::pi_v<float>);
            if (CalcErrorCode > 0) return;
            ClearStatusLine();
            ShowTracedView();
            const uint8_t pen = CurrentLayerPen();
            OptimiseTravelOrder(WorkFilePath(kActiveObjectsFile), 4, true, pen, t, t, 2 * t * t, 0.001f, 0.001f);
            CopyVectorFile(WorkFilePath(kActiveObjectsFile), CurrentLayerFileName(), 0, pen);
            ShowTracedView();
            break;
        }
    }
    RestoreStatusLine();
    UpdateCurrentLayerRecordCount();
}

void RunTraceDialog(uint8_t mode) {
    if (!IsScanPresent()) {
        ShowWarning(GetMessageText(kMsgNoObjects, -39));
        return;
    }
    if (LayerRecordCount[CurrentLayer] > 0) {
        int16_t choice = 0;
        AskButtonChoice(GetMessageText(kMsgLayerNotEmpty, -39),
                        GetMessageText(kMsgLayerHoldsData, -39) + "\r\n" + GetMessageText(kMsgAppendOrReplace, -39),
                        GetMessageText(kMsgAppendButton, -39), "OK", GetMessageText(kMsgReplaceButton, -39),
                        "LOESCHEN", GetMessageText(kMsgCancelButton, -39), "Abbruch", 2, 3, choice);
        // The key that answered the question is not for the settings panel.
        ClearKeyQueue();
        LastKeyCode = 0;
        // The buttons count from 1: append, replace, cancel. No choice and cancel leave before
        // anything has changed; append simply goes on with the layer's file as it is.
        if (choice == 0 || choice == 3) return;
        if (choice == 2) {
            CreateEmptyFile(CurrentLayerFileName());
            UpdateCurrentLayerRecordCount();
        }
    }
    if (!EditScanSettings()) return;
    TraceRasterImage(mode);
    // Reached only when the settings were confirmed; leaving at the question or the panel keeps
    // CommandCode unchanged.
    CommandCode = kEndWorkspace;
}

}  // namespace zevo
