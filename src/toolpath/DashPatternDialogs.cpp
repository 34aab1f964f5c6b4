/*
 * Lets the user pick one of four stored dash patterns and edit its lengths. ChooseDashPattern
 * reads the parameter section into a local settings copy, draws a preview row per pattern and
 * loops over mouse clicks until OK or cancel. An edit goes through EditDashPattern, which works on
 * a further copy and hands it back only on OK, so changes reach the store only after both dialogs
 * are confirmed. Count and Period are derived from the lengths by CompleteDashPattern, and the
 * preview depends on them for its loop and its scale.
 */
#include "toolpath/DashPatternDialogs.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/Colours.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ScreenPixels.h"
#include "platform/Dc.h"
#include "ui/BitmapButtons.h"
#include "ui/CursorTracking.h"
#include "ui/DialogLayout.h"
#include "ui/EntryFields.h"
#include "ui/PanelFaces.h"
#include "ui/Panels.h"
#include "ui/Waits.h"

namespace zevo {

namespace {

constexpr int16_t kChooserRight = 416;
constexpr int16_t kChooserMiddle = kChooserRight / 2;
constexpr int16_t kChooserRows = 11;
constexpr int16_t kMsgChooserCaption = 746;
constexpr int16_t kMsgEditButton = 747;
constexpr int16_t kMsgOkButton = 192;
constexpr int16_t kMsgEditorCaption = 744;
constexpr int16_t kMsgEditorHint = 745;
constexpr int kAreaEdit = 5, kAreaOk = 6, kAreaCancel = 7;
constexpr uint8_t kExitOk = 8;
constexpr float kMostLength = 999.999f;
// Colours of the preview rows: highlighted, plain.
constexpr uint16_t kFillHighlighted = 8, kFrameHighlighted = 8, kPenHighlighted = 15;
constexpr uint16_t kFramePlain = 7, kPenPlain = 1;
constexpr uint16_t kHintColour = 1;

int16_t Short(int v) { return static_cast<int16_t>(v); }

TScreenRect Area(int x1, int y1, int x2, int y2) { return TScreenRect{1, Short(x1), Short(y1), Short(x2), Short(y2)}; }

// Replaces NaN and infinity by 0 before a stored number is drawn or edited; a NaN would pass
// through std::clamp, and converting it to int is undefined.
float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }

// The pixel (x, y) in the draw colour: a line of one pixel (a line leaves out its end).
void PenPixel(int x, int y) {
    MoveToPoint(x, y);
    LineToPoint(x + 1, y);
    // Back to (x, y), so that a following line starts at this pixel and not one beyond it.
    MoveToPoint(x, y);
}

// The stored chosen number, 1 .. 4 (a damaged store gives 1).
int ChosenOf(const TDashPatternSettings& s) { return s.Chosen >= 1 && s.Chosen <= kDashPatterns ? s.Chosen : 1; }

// Column and row of length n (1 .. 12) in the editor: the edit field, the shown value
// one column to its right.
int16_t LengthColumn(int n) { return Short(n <= 6 ? 8 * (n - 1) + 1 : 8 * (n - 7) + 1); }
// Example: length 8 stands in column 9 of row 5, right below length 2 in row 4.
int16_t LengthRow(int n) { return Short(n <= 6 ? 4 : 5); }

}  // namespace

// The order gives the areas their numbers: area k is element k - 1, and the preview of pattern n
// uses element n - 1, so the four rows must come first.
TChooserAreas DashChooserAreas() {
    constexpr int r = kChooserRight, m = kChooserMiddle;
    return {Area(8, 40, r - 8, 56),   Area(8, 64, r - 8, 80),       Area(8, 88, r - 8, 104),
            Area(8, 112, r - 8, 128), Area(8, 136, 108, 167),       Area(m - 50, 136, m + 50, 167),
            Area(r - 108, 136, r - 8, 167)};
}

// Searching from the end keeps zeros between other lengths, which are dots, and drops only
// trailing ones. Example: 5, -3, 0, 2 followed by zeros gives count 4 and period 10. It has to run
// after every change of the lengths.
void CompleteDashPattern(TDashPattern& pattern) {
    int count = 1;
    for (int i = kDashLengths; i >= 2; --i) {
        if (pattern.Lengths[i - 1] != 0) {
            count = i;
            break;
        }
    }
    float period = 0;
    for (int i = 0; i < count; ++i) period += std::fabs(pattern.Lengths[i]);
    pattern.Count = static_cast<uint8_t>(count);
    pattern.Period = period;
}

void DrawDashPatternPreview(int n, bool highlighted, const TDashPatternSettings& settings,
                            const TChooserAreas& areas) {
    if (n < 1 || n > kDashPatterns) return;
    const TScreenRect& a = areas[n - 1];
    const TDashPattern& p = settings.Patterns[n - 1];
    SetRasterOp(platform::R2_COPYPEN);
    SetFillStyle(1, highlighted ? kFillHighlighted : kColourWhite);
    DrawRectangle(a.X1, a.Y1, a.X2, a.Y2);
    SetDrawColour(highlighted ? kFrameHighlighted : kFramePlain);
    DrawFrameRect(a.X1, a.Y1, a.X2, a.Y2);
    // The stored count is a plain byte, so it is limited here to keep the loop inside Lengths.
    const int count = std::min<int>(p.Count, kDashLengths);
    if (count == 0) return;
    const uint16_t pen = highlighted ? kPenHighlighted : kPenPlain;
    SetDrawColour(pen);
    const int x0 = a.X1 + 4;
    const int right = a.X2 - 4;
    const int y = (a.Y1 + a.Y2) / 2;
    MoveToPoint(x0, y);
    const float period = Finite(p.Period);
    if (!(period > 0)) {
        // Only dots: the scale cannot be formed; the row shows the one dot they all fall on.
        PenPixel(x0, y);
        return;
    }
    // Pixels per unit of length, with eight periods across the row. Example: a row from 8 to 408
    // leaves 392 pixels, 49 per period; with period 10 the scale is 4.9, and a first dash of 6
    // ends 29 pixels from the start.
    const double f = static_cast<double>(right - x0) / period / 8.0;
    double s = 0;
    for (int turn = 0; turn < 8; ++turn) {
        for (int i = 0; i < count; ++i) {
            const float length = Finite(p.Lengths[i]);
            // The sum runs on over all eight turns and only the pixel position is rounded, so
            // rounding errors do not add up along the row.
            s += std::fabs(length);
            // Keeps the drawing inside the row even when the stored period is smaller than the sum
            // of the lengths.
            const int x = static_cast<int>(std::clamp(x0 + std::nearbyint(s * f), static_cast<double>(x0),
                                                      static_cast<double>(right)));
            // The line leaves out its end, so the pixel is added; for a length of 0 that pixel is
            // the whole dot.
            if (length >= 0) {
                LineToPoint(x, y);
                PenPixel(x, y);
            } else {
                MoveToPoint(x, y);
            }
        }
    }
}

void EditDashPattern(TDashPattern& pattern) {
    TPopupPanel panel;
    TScreenRect cancel, ok;
    OpenDialogPanel(panel, 0, 52, 10, GetMessageText(kMsgEditorCaption, 39), cancel, ok);
    DrawFieldFrame(panel.X1 + 4, panel.Y1 + 56, panel.X2 - 4, panel.Y1 + 104, 0);
    WriteTextAt(1, 2, GetMessageText(kMsgEditorHint, 39), kColourFace, kHintColour, false);
    TDashPattern copy = pattern;
    for (int i = 1; i <= kDashLengths; ++i)
        WriteTextAt(Short(LengthColumn(i) + 1), LengthRow(i), FormatNumber(7, 3, Finite(copy.Lengths[i - 1])),
                    kColourWhite, kColourBlack, false);
    SetCopyMode();

    int n = 1;
    uint8_t exitCode = 0;
    do {
        float value = Finite(copy.Lengths[n - 1]);
        EditFloatField3(value, LengthColumn(n), LengthRow(n), kMostLength, -kMostLength, exitCode);
        copy.Lengths[n - 1] = value;
        if (exitCode != kExitCancel && exitCode != kExitOk) {
            int16_t line = 0;
            CheckPanelClick(panel.X1, Short(panel.Y1 + 64), panel.X2, Short(panel.Y1 + 96), 1, 2, ok, cancel, line,
                            exitCode);
            if (line != 0 && exitCode != kExitCancel && exitCode != kExitOk) {
                // A click on the other row moves there in the same column; a click on the
                // current row keeps the field.
                if (line == 2 && n <= 6) n += 6;
                if (line == 1 && n >= 7) n -= 6;
                // Cleared so that the switch below does not move n a second time.
                exitCode = 0;
            }
        }
        // Codes 5 and accept go to the next length, 4 to the previous one, 6 and 7 change the row
        // within the column: from 3, code 6 leads to 9. Nothing wraps, and accepting length 12
        // stays there without closing the editor.
        switch (exitCode) {
            case kExitAccept:
            case 5:
                if (n < kDashLengths) ++n;
                break;
            case 4:
                if (n > 1) --n;
                break;
            case 6:
                if (n <= 6) n += 6;
                break;
            case 7:
                if (n >= 7) n -= 6;
                break;
            default:
                break;
        }
    } while (exitCode != kExitCancel && exitCode != kExitOk);
    if (exitCode == kExitOk) {
        // The copy still has the count and period from before the edit, so they are derived anew
        // before the pattern is handed back.
        CompleteDashPattern(copy);
        pattern = copy;
    }
    HideSoftwareCursor();
    ClosePanel(panel);
}

bool ChooseDashPattern(TDashPattern& pattern) {
    // Starts as zeros: whatever the read leaves untouched then means pattern 1 is chosen and the
    // rows are empty.
    TDashPatternSettings settings{};
    TPopupPanel panel;
    panel.Rows = kChooserRows;
    OpenTopPanel(panel, kChooserRight, GetMessageText(kMsgChooserCaption, 39));
    // The structure is read and written as raw bytes, so its layout is the stored format.
    ReadParamSection(kDashPatternSection, &settings, sizeof settings);
    int chosen = ChosenOf(settings);

    TChooserAreas areas = DashChooserAreas();
    DrawButton(GetMessageText(kMsgEditButton, -39), areas[kAreaEdit - 1], kColourFace, kColourBlack, false);
    const std::string okCaption = GetMessageText(kMsgOkButton, -39);
    DrawBitmapButton(okCaption, "OK", areas[kAreaOk - 1], kColourFace, kColourBlack, false);
    DialogLaidOutTestSeam(TDialogLayout{{PictureButtonCaption(okCaption, areas[kAreaOk - 1])}, areas[kAreaOk - 1]});
    DrawBitmapButton("Esc", "Abbruch", areas[kAreaCancel - 1], kColourFace, kColourBlack, false);
    for (int k = 1; k <= kDashPatterns; ++k) DrawDashPatternPreview(k, false, settings, areas);
    DrawDashPatternPreview(chosen, true, settings, areas);

    CursorShape = 4;
    int area = 0;
    for (;;) {
        // A button still held from the previous click would otherwise count as a new one.
        WaitMouseButtonsUp();
        uint8_t buttons = 0;
        do {
            TrackCursorWithReadoutOrWait();
            buttons = GetMouseButtons();
        } while (buttons == 0);
        // Forgets the last hit; a click outside all areas leaves 0 and the loop waits again.
        area = 0;
        if (buttons == kMouseLeft) {
            for (int k = 1; k <= kChooserAreas && area == 0; ++k)
                if (IsCursorInRect(areas[k - 1])) area = k;
        } else if (buttons == kMouseRight) {
            area = kAreaCancel;
        }
        if (area >= 1 && area <= kDashPatterns) {
            HideSoftwareCursor();
            // The old row is drawn plain while chosen still holds its number.
            DrawDashPatternPreview(chosen, false, settings, areas);
            chosen = area;
            DrawDashPatternPreview(chosen, true, settings, areas);
        } else if (area == kAreaEdit) {
            HideSoftwareCursor();
            DrawDashPatternPreview(chosen, false, settings, areas);
            // Changes only the local settings; the row is then redrawn with the new lengths.
            EditDashPattern(settings.Patterns[chosen - 1]);
            DrawDashPatternPreview(chosen, true, settings, areas);
        } else if (area == kAreaOk || area == kAreaCancel) {
            break;
        }
    }
    HideSoftwareCursor();
    ClosePanel(panel);
    pattern = settings.Patterns[chosen - 1];
    if (area != kAreaOk) return false;
    // The whole structure is written, so edits to patterns other than the chosen one are stored
    // too.
    settings.Chosen = static_cast<uint8_t>(chosen);
    WriteParamSection(kDashPatternSection, &settings, sizeof settings);
    return true;
}

}  // namespace zevo
