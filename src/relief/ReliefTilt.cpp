/*
 * Turns typed rises, an inclination or picked cells into two rises in raw steps, a across the
 * columns and b across the rows, and adds that ramp to the relief working file.
 * RunReliefTiltCommand lets one input function fill a TReliefCorrection, whose exit code stays at
 * cancel until the input has succeeded, and then hands A and B to TiltReliefByRises. That function
 * goes through the file twice, first to find the range after the tilt and then to write it. Rows
 * count downwards, so a relief that is to rise towards its top edge needs a negative b.
 */
#include "relief/ReliefTilt.h"

#include <algorithm>
#include <cmath>

#include "core/Colours.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/ScreenPixels.h"
#include "core/GeneralSettings.h"
#include "platform/Dc.h"
#include "relief/ReliefPicking.h"
#include "relief/ReliefRasterRows.h"
#include "relief/ReliefRowRewrite.h"
#include "ui/EntryFields.h"
#include "ui/Markers.h"
#include "ui/ProgressBar.h"
#include "ui/RedrawModes.h"
#include "ui/StatusLine.h"
#include "ui/Waits.h"

namespace zevo {

namespace {

constexpr uint8_t kReliefRedraw = 7;
constexpr int16_t kFieldColumn = 40;
constexpr uint16_t kPointColour = 13;
constexpr double kRadians = 3.14159265358979323846 / 180.0;

// Halves go to the even neighbour in the default rounding mode: 2.5 gives 2, 3.5 gives 4.
int32_t Rounded(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

}  // namespace

// ---- Computation ------------------------------------------------------------------------------

std::vector<int32_t> TiltGains(int32_t count, int32_t rise) {
    // A negative count gives an empty vector instead of wrapping to a huge size.
    std::vector<int32_t> gains(static_cast<size_t>(std::max(count, 0)), 0);
    // A single line has no distance to rise over, and count - 1 would be a division by zero.
    if (count < 2) return gains;
    const float step = static_cast<float>(rise) / static_cast<float>(count - 1);
    // Count 5 and rise 10 give a step of 2.5 and the gains 0, 2, 5, 8, 10. Each gain is rounded
    // from its own product, so rounding errors do not add up along the relief.
    for (int32_t i = 0; i < count; ++i) gains[static_cast<size_t>(i)] = Rounded(static_cast<double>(i) * step);
    return gains;
}

// The tangent times the width of the relief is the rise in length units, and ZStep turns it into
// raw steps: 200 columns of 0.1 at 45 degrees with a ZStep of 0.01 give a = 2000. The minus on
// Rows makes a positive angleY rise towards row 0.
void TiltFromAngles(const TReliefHeader& h, double angleX, double angleY, int32_t& a, int32_t& b) {
    a = Rounded(std::tan(angleX) * h.Columns * h.CellSizeX / h.ZStep);
    b = Rounded(std::tan(angleY) * -static_cast<double>(h.Rows) * h.CellSizeY / h.ZStep);
}

void TiltFromTwoPoints(const TReliefHeader& h, bool alongX, const TLevelPoint& p1, const TLevelPoint& p2,
                       int32_t& a, int32_t& b) {
    // The rise across the other axis stays 0. Two points in the same column (or row) leave both at
    // 0, which the command treats as nothing to do.
    a = b = 0;
    if (alongX) {
        if (p1.Column == p2.Column) return;
        const TLevelPoint& low = p1.Column < p2.Column ? p1 : p2;
        const TLevelPoint& high = p1.Column < p2.Column ? p2 : p1;
        // Sorting by column makes the result independent of the order of the picks. Raw 100 at
        // column 10 and raw 200 at column 60 in a relief of 100 columns give -100 / 50 * 100 =
        // -200, a ramp against the slope.
        a = Rounded(static_cast<double>(low.Raw - high.Raw) / std::abs(p2.Column - p1.Column) * h.Columns);
    } else {
        if (p1.Row == p2.Row) return;
        const TLevelPoint& low = p1.Row < p2.Row ? p1 : p2;
        const TLevelPoint& high = p1.Row < p2.Row ? p2 : p1;
        b = Rounded(static_cast<double>(low.Raw - high.Raw) / std::abs(p2.Row - p1.Row) * h.Rows);
    }
}

// The plane h = h1 + p (c - c1) + q (r - r1) through the three cells (columns and rows as
// coordinates, raw heights as values) by Cramer's rule; collinear cells have no plane.
bool TiltFromThreePoints(const TReliefHeader& h, const TLevelPoint pts[3], int32_t& a, int32_t& b) {
    // Past this test the points cover at least two columns and two rows, so the divisions by maxC
    // - minC and maxR - minR below cannot be by zero.
    const auto sameColumn = pts[0].Column == pts[1].Column && pts[1].Column == pts[2].Column;
    const auto sameRow = pts[0].Row == pts[1].Row && pts[1].Row == pts[2].Row;
    if (sameColumn || sameRow) return false;
    if (pts[0].Column == pts[1].Column && pts[0].Row == pts[1].Row) return false;
    const double dc2 = pts[1].Column - pts[0].Column, dr2 = pts[1].Row - pts[0].Row;
    const double dc3 = pts[2].Column - pts[0].Column, dr3 = pts[2].Row - pts[0].Row;
    const double dh2 = pts[1].Raw - pts[0].Raw, dh3 = pts[2].Raw - pts[0].Raw;
    // Twice the signed area of the triangle of the three cells; 0 means that they lie on one line,
    // or that two of them coincide.
    const double det = dc2 * dr3 - dc3 * dr2;
    if (det == 0.0) return false;
    const double p = (dh2 * dr3 - dh3 * dr2) / det;
    const double q = (dc2 * dh3 - dc3 * dh2) / det;
    // The plane is evaluated at corners of the rectangle around the points, which need not be
    // picked cells themselves.
    const auto height = [&](int32_t column, int32_t row) {
        return pts[0].Raw + p * (column - pts[0].Column) + q * (row - pts[0].Row);
    };
    int32_t minC = pts[0].Column, maxC = minC, minR = pts[0].Row, maxR = minR;
    for (int i = 1; i < 3; ++i) {
        minC = std::min(minC, pts[i].Column);
        maxC = std::max(maxC, pts[i].Column);
        minR = std::min(minR, pts[i].Row);
        maxR = std::max(maxR, pts[i].Row);
    }
    // Minus the slope times the full width. Cells (0, 0), (10, 0) and (0, 10) as column and row
    // with raw 100, 120 and 110 give p = 2 and q = 1; with 100 columns and 50 rows a is (100 -
    // 120) * 100 / 10 = -200 and b is (120 - 130) * 50 / 10 = -50.
    a = Rounded((height(minC, minR) - height(maxC, minR)) * h.Columns / (maxC - minC));
    b = Rounded((height(maxC, minR) - height(maxC, maxR)) * h.Rows / (maxR - minR));
    return true;
}

bool TiltReliefByRises(int32_t a, int32_t b) {
    std::vector<int32_t> columnGains, rowGains;
    std::vector<int16_t> row;
    // Opposite ends of the 16-bit range, so that the first row read sets both.
    int32_t lowest = 32767, highest = -32768;
    TReliefHeader h{};
    {
        // Every tilted cell in 32 bits before the working file is touched.
        ReliefRows file(ReliefFileName);
        if (!file.Ok()) return false;
        h = file.Header();
        if (h.Rows == 0 || h.Columns == 0) return false;
        columnGains = TiltGains(h.Columns, a);
        rowGains = TiltGains(h.Rows, b);
        row.resize(h.Columns);
        for (int32_t r = 0; r < h.Rows; ++r) {
            if (!file.Read(r, 0, h.Columns, row.data())) return false;
            const int32_t rowGain = rowGains[static_cast<size_t>(r)];
            int32_t low = lowest, high = highest;
            for (int32_t c = 0; c < h.Columns; ++c) {
                const int32_t v = row[static_cast<size_t>(c)] + columnGains[static_cast<size_t>(c)] + rowGain;
                low = std::min(low, v);
                high = std::max(high, v);
            }
            lowest = low;
            highest = high;
        }
    }
    // The span has its own limit because the result is stored as 0 .. highest - lowest: a relief
    // tilted to -20000 .. 20000 fits 16 bits as it is, but its MaxRaw would be 40000.
    if (lowest < -32767 || highest > 32767 || highest - lowest > 32767) {
        ShowErrorMessage(kMsgTiltLimit);
        return false;
    }

    ReliefRowRewrite rewrite;
    if (!rewrite.Begin()) return false;
    TReliefHeader out = rewrite.Source();
    out.MinRaw = 0;
    out.MaxRaw = static_cast<int16_t>(highest - lowest);
    // The gains and the row buffer were sized from the first reading, so a header with other
    // dimensions would index past them.
    if (out.Rows != h.Rows || out.Columns != h.Columns) {
        rewrite.PutBack();
        return false;
    }
    if (!rewrite.Create(out)) return false;
    // The steps run from 0 to Rows - 1; the lower bound of 1 keeps the range from being empty for
    // a relief of one row.
    StartProgress(std::max(h.Rows - 1, 1));
    for (int32_t r = 0; r < h.Rows; ++r) {
        if (!rewrite.ReadRow(row.data(), h.Columns)) {
            rewrite.PutBack();
            return false;
        }
        // Subtracting the lowest tilted value brings that cell to 0: with lowest -200 and highest
        // 5000 each cell gains 200 more and MaxRaw is 5200. The first pass has proved that the sum
        // fits the cast below.
        const int32_t shift = rowGains[static_cast<size_t>(r)] - lowest;
        for (int32_t c = 0; c < h.Columns; ++c) {
            int16_t& cell = row[static_cast<size_t>(c)];
            cell = static_cast<int16_t>(cell + columnGains[static_cast<size_t>(c)] + shift);
        }
        if (!rewrite.WriteRow(row.data(), h.Columns)) {
            rewrite.PutBack();
            ShowErrorMessage(8);
            return false;
        }
        StepProgressBar(r);
    }
    return rewrite.Finish(out);
}

// ---- Input ----------------------------------------------------------------------------------------

uint8_t EditReliefFields(const TPopupPanel& panel, const TScreenRect& ok, const TScreenRect& cancel,
                         int16_t firstRow, float* values, const float* lows, const float* highs, int count,
                         bool enterAccepts) {
    // The field index n moves by exit code or by a mouse click, and the loop ends only through the
    // returns below.
    int n = 0;
    uint8_t exitCode = 0;
    const int16_t lastRow = static_cast<int16_t>(firstRow + count - 1);
    for (;;) {
        EditFloatField(values[n], kFieldColumn, static_cast<int16_t>(firstRow + n), highs[n], lows[n], 3, exitCode);
        if (exitCode != kExitCancel && exitCode < 8) {
            int16_t line = 0;
            // Text rows are taken as 16 pixels high: firstRow 3 with two fields covers the pixel
            // rows 48 to 79. A click on a field comes back as its text row in line, and row 4 then
            // selects n = 1.
            CheckPanelClick(panel.X1, static_cast<int16_t>(firstRow * 16), panel.X2,
                            static_cast<int16_t>(lastRow * 16 + 15), firstRow, lastRow, ok, cancel, line, exitCode);
            if (line != 0 && exitCode != kExitCancel && exitCode < 8) {
                n = line - firstRow;
                continue;
            }
        }
        // Tested again because the click check may have turned the code into cancel or accept.
        if (exitCode == kExitCancel || exitCode >= 8) return exitCode;
        if (exitCode == kExitAccept && enterAccepts && n == count - 1) return exitCode;
        // The index stops at the ends and does not wrap. Without enterAccepts, Enter on the last
        // field therefore edits that field again.
        if (exitCode == kExitAccept || exitCode == 5 || exitCode == 6) n = std::min(n + 1, count - 1);
        if (exitCode == 4 || exitCode == 7) n = std::max(n - 1, 0);
    }
}

namespace {

// The two-field dialog of the tilt: caption 456, the lines at rows 3 and 4.
uint8_t TiltDialog(int16_t message1, int16_t message2, float* values, const float* lows, const float* highs) {
    TPopupPanel panel;
    TScreenRect cancel, ok;
    OpenDialogPanel(panel, 0, 50, 7, GetMessageText(kMsgTiltCaption, 39), cancel, ok);
    const int16_t messages[2] = {message1, message2};
    for (int i = 0; i < 2; ++i) {
        WriteTextAt(1, static_cast<int16_t>(3 + i), GetMessageText(messages[i], 39), kColourFace, kColourBlack, false);
        WriteTextAt(kFieldColumn, static_cast<int16_t>(3 + i), FormatNumber(8, 3, values[i]), kColourWhite,
                    kColourBlack, false);
    }
    SetCopyMode();
    // enterAccepts is false here, so Enter alone does not close the dialog. The values are edited
    // in place, even when the dialog is then cancelled.
    const uint8_t exitCode = EditReliefFields(panel, ok, cancel, 3, values, lows, highs, 2, false);
    HideSoftwareCursor();
    ClosePanel(panel);
    return exitCode;
}

bool ReadWorkingHeader(TReliefHeader& header) { return ReadReliefFileHeader(ReliefFileName, header); }

}  // namespace

void EnterTiltRises(TReliefCorrection& k) {
    k.ExitCode = kExitCancel;
    if (!ReadWorkingHeader(k.Header)) return;
    // The limit of both fields is the height of the highest raw value, but at least 100: MaxRaw
    // 20000, ZStep 0.01 and OriginZ 0 allow -200 .. 200.
    const float e = std::max(k.Header.MaxRaw * k.Header.ZStep + k.Header.OriginZ, 100.0f);
    float values[2] = {0.0f, 0.0f};
    const float lows[2] = {-e, -e}, highs[2] = {e, e};
    k.ExitCode = TiltDialog(kMsgRiseX, kMsgRiseY, values, lows, highs);
    if (k.ExitCode == kExitCancel) return;
    k.A = Rounded(values[0] / k.Header.ZStep);
    // A positive Y rise goes up towards row 0, while a positive b raises the last row, hence the
    // minus.
    k.B = Rounded(-values[1] / k.Header.ZStep);
}

void EnterTiltAngle(TReliefCorrection& k) {
    k.ExitCode = kExitCancel;
    float values[2] = {0.0f, 0.0f};
    const float lows[2] = {-45.0f, -360.0f}, highs[2] = {45.0f, 360.0f};
    k.ExitCode = TiltDialog(kMsgInclination, kMsgDirection, values, lows, highs);
    if (k.ExitCode == kExitCancel) return;
    const double inclination = values[0] * kRadians, direction = values[1] * kRadians;
    // The dialog limits do not depend on the relief, so the header is read only now; a failure
    // becomes a cancel, because ZStep and the sizes are needed for the tilt.
    if (!ReadWorkingHeader(k.Header)) {
        k.ExitCode = kExitCancel;
        return;
    }
    // The direction splits the angle itself into two parts: 30 degrees towards 60 degrees gives 15
    // along X and about 26 along Y. Neither part can exceed the 45 degrees allowed for the
    // inclination.
    TiltFromAngles(k.Header, std::cos(direction) * inclination, std::sin(direction) * inclination, k.A, k.B);
}

namespace {

void MarkPoint(int32_t column, int32_t row) {
    TReliefHeader h{};
    ReadWorkingHeader(h);
    float x = 0.0f, y = 0.0f;
    // Takes the row before the column, the reverse of MarkPoint's own order.
    ReliefCellCentre(h, row, column, x, y);
    SetDrawMode(platform::R2_COPYPEN, kPointColour);
    DrawMarker(1, x, y);
}

// A pick that ended with the left button on a cell of the relief.
bool PickPoint(const std::string& prompt, bool rubberLine, float& x, float& y, TLevelPoint& p) {
    int32_t level = 0;
    if (!PickReliefCellWithReadout(prompt, x, y, rubberLine, ReliefZAbsolute != 0, p.Column, p.Row, p.Raw, level))
        return false;
    if (p.Column < 0 || p.Row < 0) return false;
    SignalBeep();
    MarkPoint(p.Column, p.Row);
    return true;
}

}  // namespace

bool PickLevelPoint(TLevelPoint& point) {
    float x = 0.0f, y = 0.0f;
    const bool picked = PickPoint("", false, x, y, point);
    // Waits even after a failed pick, so that a button still held is not taken for the next input.
    WaitMouseButtonsUp();
    return picked;
}

void LevelByTwoPoints(TReliefCorrection& k, bool alongX) {
    k.ExitCode = kExitCancel;
    const std::string prompt = GetMessageText(kMsgPickReliefPoint, -39);
    float x = 0.0f, y = 0.0f;
    TLevelPoint p1, p2;
    if (!PickPoint("1. " + prompt, false, x, y, p1)) return;
    WaitMouseButtonsUp();
    // x and y still hold what the first pick left in them when the second starts with the rubber
    // line.
    if (!PickPoint("2. " + prompt, true, x, y, p2)) return;
    WaitMouseButtonsUp();
    if (!ReadWorkingHeader(k.Header)) return;
    TiltFromTwoPoints(k.Header, alongX, p1, p2, k.A, k.B);
    k.ExitCode = kExitAccept;
}

void LevelByThreePoints(TReliefCorrection& k) {
    k.ExitCode = kExitCancel;
    WriteTextAt(1, 2, GetMessageText(kMsgThreePoints, 39), kColourWhite, kColourBlack, false);
    TLevelPoint points[3];
    for (TLevelPoint& p : points)
        if (!PickLevelPoint(p)) return;
    if (!ReadWorkingHeader(k.Header)) return;
    if (!TiltFromThreePoints(k.Header, points, k.A, k.B)) return;
    // The command compares the code with cancel alone, so 0 counts as success here. Cells without
    // a plane leave the cancel set at the top.
    k.ExitCode = 0;
}

void RunReliefTiltCommand(int kind) {
    WaitMouseButtonsUp();
    TReliefCorrection k;
    switch (kind) {
        case kTiltByRises: EnterTiltRises(k); break;
        case kLevelThreePoints: LevelByThreePoints(k); break;
        case kTiltByAngle: EnterTiltAngle(k); break;
        case kLevelAlongX: LevelByTwoPoints(k, true); break;
        case kLevelAlongY: LevelByTwoPoints(k, false); break;
        default: break;
    }
    // A tilt of 0 and 0 is skipped because TiltReliefByRises would still rewrite the file and
    // shift its lowest cell to 0. The redraw runs whether or not the tilt was carried out. An
    // unknown kind leaves the initial cancel and ends here too.
    if (k.ExitCode != kExitCancel && (k.A != 0 || k.B != 0)) {
        TiltReliefByRises(k.A, k.B);
        RedrawView("", kReliefRedraw);
    }
    ClearStatusLine();
}

}  // namespace zevo
