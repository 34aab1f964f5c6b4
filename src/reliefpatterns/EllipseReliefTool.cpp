/*
 * Raises the working relief by a cap or a bowl cut from an ellipsoid, and keeps its values as an
 * editable object. A negative height h gives a cap, highest at the centre; a positive h gives a
 * bowl that climbs from the centre to h at its rim. The dialog works on one TEllipseDialog and
 * shows each change through an XOR preview. ApplyEllipseRelief then picks the 16-bit or the float
 * kernel; both take their rows from EllipseWindow and their heights from TEllipseRows, and the
 * merge mode acts when the raster is closed. Centre and values go through the active objects file,
 * from which re-editing and recomputing read them back.
 */
#include "reliefpatterns/EllipseReliefTool.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/VectorFileServices.h"
#include "core/WorkFiles.h"
#include "drawing/PointMarkers.h"
#include "platform/Dc.h"
#include "platform/Files.h"
#include "relief/ReliefCommandEntry.h"
#include "relief/ReliefView.h"
#include "relief/ScanCrossings.h"
#include "reliefmodel/PathReliefKernel.h"
#include "reliefmodel/PropertyObjects.h"
#include "reliefmodel/ReliefFunctionList.h"
#include "reliefmodel/ReliefToolProtocol.h"
#include "reliefmodel/ReliefToolServices.h"
#include "reliefmodel/SurfaceToolProperties.h"
#include "toolpath/ToolpathServices.h"
#include "ui/ChoiceMenus.h"
#include "ui/ParamForms.h"
#include "ui/Questions.h"
#include "ui/RedrawModes.h"
#include "ui/StepValues.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewTransform.h"

namespace zevo {

namespace {

// The items of the dialog: six of the tool, the combination items from 7 (no INVERS, SKAL
// or AND (Clr)), the activity item 13 and the execute item 14.
constexpr int16_t kEllipseCombineFlags = 7;
constexpr int16_t kEllipseAcceptItem = 14;
constexpr int16_t kEllipseDialogOffsetY = 160;
constexpr uint16_t kPreviewColour = 85;
constexpr uint16_t kMarkerColour = 12;
constexpr uint16_t kMarkerEditColour = 14;
constexpr uint16_t kPreviewPattern = 0xF18F;
constexpr int kPreviewGap = 20;
constexpr float kTooHighMargin = 0.0001f;
// Larger than the 0.0001 tested in KeepBelowRadii, so a height that was pulled back passes the
// same test afterwards: with a radius of 5 it becomes 4.9998, which is below 4.9999.
constexpr float kKernelMargin = 0.0002f;
constexpr float kLeast = 0.001f;
constexpr float kRadiusLimit = 9999.0f;
// Wider than kRadiusLimit and open to negative numbers, because the form also takes the centre
// coordinates and the signed height. The limits that tie height and radii together are not applied
// there but by CheckEllipseValues at the end of the dialog.
constexpr float kFormLimit = 10000.0f;

std::string ActivePath() { return WorkFilePath(kActiveObjectsFile); }

// The first record of kActiveObjectsFile; false when the file holds none.
bool ReadFirstActiveRecord(TVectorRecord& record) {
    platform::FileHandle handle = platform::kNoHandle;
    if (platform::OpenFile(ActivePath(), platform::Access::ReadOnly, handle) != 0) return false;
    size_t done = 0;
    // A short read counts as a failure too, so an empty or cut-off file never passes for a centre.
    // After false the record may be partly overwritten and must not be used.
    const bool ok = platform::ReadFile(handle, &record, sizeof record, done) == 0 && done == sizeof record;
    platform::CloseFile(handle);
    return ok;
}

// |h| kept below both radii by the kernel's margin, its sign kept.
void KeepBelowRadii(float& h, float rX, float rY) {
    const float sign = h < 0 ? -1.0f : 1.0f;
    // The second test sees the result of the first, so the smaller radius decides. With h = -6, rX
    // = 5 and rY = 3, h becomes -4.9998 and then -2.9998.
    if (rX - 0.0001f < std::fabs(h)) h = sign * (rX - kKernelMargin);
    if (rY - 0.0001f < std::fabs(h)) h = sign * (rY - kKernelMargin);
}

// The column of x: round((x - OriginX) / CellSizeX), limited to the raster.
int32_t ColumnAt(const TReliefHeader& hd, double x) {
    const double c = std::nearbyint((x - hd.OriginX) / hd.CellSizeX);
    // The negated comparison catches a NaN as well as everything left of the raster, before the
    // conversion to an integer.
    if (!(c > 0)) return 0;
    return static_cast<int32_t>(std::min<double>(c, hd.Columns - 1));
}

// The rows and columns the footprint covers; false when it lies above the raster.
struct TEllipseWindow {
    int32_t Col0 = 0, Col1 = -1;
    int32_t RowTop = 0, RowBottom = 0;  // raster rows, RowTop >= RowBottom
};

bool EllipseWindow(const TReliefHeader& hd, float x, float y, float m, float a, TEllipseWindow& w) {
    if (hd.Columns == 0 || hd.Rows == 0 || !(hd.CellSizeX > 0) || !(hd.CellSizeY > 0)) return false;
    // A footprint wholly beside the raster still yields column 0 or the last column here.
    // TEllipseRows::Span and HeightAt are what drop such cells later.
    w.Col0 = ColumnAt(hd, x - a);
    w.Col1 = ColumnAt(hd, x + a);
    w.RowTop = GridRowAtY(hd, y + m);
    double yBottom = static_cast<double>(y) - m - 0.0001;
    // Raising the lower edge to the raster's origin first keeps the row number from going
    // negative; only then can the next test tell a footprint that starts above the last row.
    if (yBottom < hd.OriginY) yBottom = hd.OriginY;
    if (yBottom > hd.OriginY + static_cast<double>(hd.Rows) * hd.CellSizeY) return false;
    // The lowest row whose Y is at or above yBottom.
    const double r = std::ceil((yBottom - hd.OriginY) / hd.CellSizeY - 1e-9);
    // The small amount taken off before rounding up keeps a row that lies on the edge: a quotient
    // of 3.0000000001 gives row 3, not 4. The clamp keeps the index valid when the edge falls
    // between the last row and the raster's upper end.
    w.RowBottom = static_cast<int32_t>(std::clamp<double>(r, 0, hd.Rows - 1));
    return w.RowTop >= w.RowBottom;
}

// The shape rule with the values every cell shares: q = (dx K)^2 + dy^2 with K = rY / rX.
struct TEllipseRows {
    // K scales X so that the ellipse is handled as a circle of radius rY. Top is the height of the
    // cutting plane over the ellipsoid's centre. For rX = 10, rY = 5 and h = -2, K is 0.5, R2 is
    // 25 and Top is 3. K divides by rX, so both radii must be positive before an object is built.
    double K, R2, Top, H;
    bool Cap;
    TEllipseRows(float h, float rX, float rY)
        : K(static_cast<double>(rY) / rX), R2(static_cast<double>(rY) * rY),
          Top(rY - std::fabs(static_cast<double>(h))), H(h), Cap(h < 0) {}
    // u = dx K, dy2 = dy^2; false where nothing is written.
    bool HeightAt(double u, double dy2, float& z) const {
        const double q = u * u + dy2;
        // Keeps the square roots below from getting a negative argument, for cap and bowl alike.
        if (q >= R2) return false;
        double v = 0;
        if (Cap) {
            // With rY = 5 and h = -2 the centre gives 5 - 3 = 2, and a cell 3 away in Y gives
            // sqrt(25 - 9) - 3 = 1. At a distance of 4 the result is 0, and further out it is
            // negative and dropped.
            v = std::sqrt(R2 - q) - Top;
            if (v < 0) return false;
        } else {
            // With rY = 5 and h = 2 a cell 3 away in Y gets 5 - 4 = 1 and one 4 away gets 5 - 3 =
            // 2, the rim. Anything higher lies outside the cut.
            v = std::sqrt(R2) - std::sqrt(R2 - q);
            if (v > H) return false;
        }
        z = static_cast<float>(v);
        // A height of exactly zero counts as not written, so the caller adds no base height there.
        // This holds for the rim of a cap and for the exact centre of a bowl.
        return z != 0.0f;
    }
    // The columns of a row that can carry a height: |dx| below sqrt(m^2 - dy^2) / K, one
    // cell wider on each side, within first .. last; false when the row has none.
    bool Span(const TReliefHeader& hd, double x, double m, double dy2, int32_t& first, int32_t& last) const {
        const double rest = m * m - dy2;
        if (rest < 0) return false;
        const double half = std::sqrt(rest) / K;
        // On entry first and last hold the window's columns, and they can only be narrowed. The
        // spare cell on each side absorbs rounding; HeightAt still decides for each cell, so the
        // surplus costs time but changes no height.
        first = std::max<int32_t>(first, static_cast<int32_t>(std::floor((x - half - hd.OriginX) / hd.CellSizeX)) - 1);
        last = std::min<int32_t>(last, static_cast<int32_t>(std::ceil((x + half - hd.OriginX) / hd.CellSizeX)) + 1);
        return first <= last;
    }
};

// ---- The preview --------------------------------------------------------------------------------

void DrawEllipsePreview(float x, float y, float rX, float rY, float h) {
    if (rX <= 0 || rY <= 0 || h == 0) return;
    float m = 0, a = 0;
    EllipseFootprint(h, rX, rY, m, a);
    // Drawing in XOR mode makes a second call with the same values wipe out the first. Each change
    // of centre, height or radii must therefore be framed by two calls, one with the old values
    // and one with the new.
    SetDrawMode(platform::R2_XORPEN, kPreviewColour);
    const double s = std::min<double>(m * ViewScaleX / 5.0, 28.0);
    // The angle advances by 1/s per segment, so a full turn needs about 2 pi s of them. A scaled m
    // of 100 gives s = 20 and 126 segments; the cap of 28 on s holds the count to 176. For s = 0
    // only the closing line is drawn.
    const auto n = static_cast<int32_t>(std::nearbyint(2 * std::numbers::pi * s));
    MoveToWorld(x + a, y);
    for (int32_t k = 1; k < n && s > 0; ++k)
        LineToWorld(static_cast<float>(x + a * std::cos(k / s)), static_cast<float>(y + m * std::sin(k / s)));
    LineToWorld(x + a, y);
    int32_t sx = 0, sy = 0;
    WorldToScreenLong(x, y, sx, sy);
    SetLineStyle(4, kPreviewPattern, 1);
    DrawLine(sx - kPreviewGap, sy, GraphicArea.X1, sy);
    DrawLine(sx + kPreviewGap, sy, GraphicArea.X2, sy);
    DrawLine(sx, sy - kPreviewGap, sx, GraphicArea.Y1);
    DrawLine(sx, sy + kPreviewGap, sx, GraphicArea.Y2);
    // The line style is put back so that the pattern of the cross lines does not carry over into
    // later drawing.
    SetLineStyle(0, 0xFFFF, 1);
}

TVectorRecord2D PointOf(const TVectorRecord& r) { return TVectorRecord2D{r.Op, r.X, r.Y}; }

// The parameters of a running dialog.
struct TEllipseDialog {
    TVectorRecord Centre{};
    uint8_t Mode = kCombineAdd;
    float H = 0, RX = 0, RY = 0;

    void Preview() const { DrawEllipsePreview(Centre.X, Centre.Y, RX, RY, H); }
    void Marker(uint16_t colour) const {
        // The old marker is taken away before the new one is drawn, so the colour can change
        // around a height edit without leaving two markers. The height is passed with the dialog's
        // sign, positive for a cap.
        RestorePointMarker(0);
        DrawPointMarker(PointOf(Centre), colour, 0, -H);
    }
};

void PickEllipseCentre(TEllipseDialog& d) {
    TVectorRecord picked = d.Centre;
    picked.Z = -d.H;
    picked.Op = 0;
    PickPointRecord(picked, 0, -2);
    // Op is cleared before the call, so only a pick that really delivered a point record moves the
    // centre.
    if (picked.Op != 10) return;
    d.Preview();
    // Only X and Y are taken over. The picked Z carries the display height, while Centre.Z holds
    // the tag under which the object is stored again.
    d.Centre.X = picked.X;
    d.Centre.Y = picked.Y;
    d.Preview();
}

// The step panel of one value; the preview follows the value live.
void EditEllipseValue(TEllipseDialog& d, int kind) {
    static constexpr int16_t captions[] = {0, kMsgEllipseHeight, kMsgEllipseRadiusX, kMsgEllipseRadiusY,
                                           kMsgEllipseRadiusX};
    TStepDialog panel;
    EllipseValueLimits(kind, d.H, d.RX, d.RY, panel.Minimum, panel.Maximum);
    panel.Value = kind == 1 ? -d.H : (kind == 3 ? d.RY : d.RX);
    panel.Decimals = 3;
    // Kept for two uses: to restore everything on cancel, and to apply the final value once from
    // the starting state instead of on top of the live steps.
    const float startH = d.H, startX = d.RX, startY = d.RY;
    OpenStepDialogCaption(static_cast<int16_t>(ScreenWidth / 8), 6, GetMessageText(captions[kind], -39), panel);
    panel.Step = AutoStepForValue(panel.Value);
    float shown = panel.Value;
    do {
        RunStepDialogStep(panel, true);
        if (panel.Value != shown) {
            // Erases the ellipse with the values it was drawn with, so this has to come before
            // ApplyEllipseValue.
            d.Preview();
            ApplyEllipseValue(kind, panel.Value, d.H, d.RX, d.RY);
            shown = panel.Value;
            d.Preview();
        }
    } while (panel.Result == 0);
    ClosePanel(panel.Panel);
    // Erases the last live ellipse. The values may be reset only after this, or the old outline
    // would stay on the screen.
    d.Preview();
    if (panel.Result == 3) {
        d.H = startH, d.RX = startX, d.RY = startY;
    } else {
        // The limits of the values at the opening of the panel.
        float minimum = 0, maximum = 0;
        EllipseValueLimits(kind, startH, startX, startY, minimum, maximum);
        d.H = startH, d.RX = startX, d.RY = startY;
        // For kind 4 the change is relative to the current rX, so the start values have to be back
        // in place before the clamped value is applied.
        ApplyEllipseValue(kind, std::clamp(panel.Value, minimum, maximum), d.H, d.RX, d.RY);
    }
    d.Preview();
}

void NumberField(TParamField& f, const std::string& caption, float value) {
    f.Caption = caption;
    f.Kind = 'S';
    f.Width = 8;
    f.Decimals = 3;
    // The starting value is brought into the field's own range, so the form never opens with a
    // number outside its limits.
    f.Value = std::clamp(value, -kFormLimit, kFormLimit);
    f.Minimum = -kFormLimit;
    f.Maximum = kFormLimit;
}

void EditEllipseParameters(TEllipseDialog& d) {
    TParamForm form{};
    const std::string centre = GetMessageText(kMsgEllipseCentre, -39);
    NumberField(form[0], centre + " X", d.Centre.X);
    NumberField(form[1], centre + " Y", d.Centre.Y);
    NumberField(form[2], GetMessageText(kMsgEllipseHeight, -39), -d.H);
    NumberField(form[3], GetMessageText(kMsgEllipseRadiusX, -39), d.RX);
    NumberField(form[4], GetMessageText(kMsgEllipseRadiusY, -39), d.RY);
    RunParameterFormPlain(GetMessageText(kMsgEllipseParameters, -39), form, 5);
    if (ExitCode(form) == 3) return;
    // Erases with the old values and comes after the cancel test, so a cancelled form leaves the
    // preview untouched.
    d.Preview();
    d.Centre.X = form[0].Value;
    d.Centre.Y = form[1].Value;
    d.H = -form[2].Value;
    d.RX = form[3].Value;
    d.RY = form[4].Value;
    d.Preview();
}

void FillEllipseItems(TChoiceMenu& menu, const TEllipseDialog& d) {
    auto number = [](float v) { return FormatNumber(0, 3, v); };
    menu.Title = GetMessageText(kMsgEllipseTitle, -39);
    // The order is tied to the switch in RunEllipseDialog: item index 0 is choice 1, and so on up
    // to choice 6. The combination items follow from choice 7.
    menu.Items[0] = GetMessageText(kMsgEllipseCentre, -39);
    menu.ItemPictures[0] = "PPosEingabe";
    menu.Items[1] = GetMessageText(kMsgEllipseHeight, -39) + " " + number(-d.H);
    menu.ItemPictures[1] = "ProjEZ";
    menu.Items[2] = GetMessageText(kMsgEllipseRadiusX, -39) + " " + number(d.RX);
    menu.ItemPictures[2] = "ProjER";
    menu.Items[3] = GetMessageText(kMsgEllipseRadiusY, -39) + " " + number(d.RY);
    menu.ItemPictures[3] = "ProjERY";
    menu.Items[4] = GetMessageText(kMsgEllipseRadiusX, -39) + "+Y";
    menu.ItemPictures[4] = "ProjERXY";
    menu.Items[5] = GetMessageText(kMsgEllipseParameters, -39);
    menu.ItemPictures[5] = "Parameter";
}

void EditEllipseReliefFunction() { RunEllipseReliefTool(); }

}  // namespace

// ---- Geometry and kernels ------------------------------------------------------------------

void EllipseFootprint(float h, float rX, float rY, float& m, float& a) {
    m = a = 0;
    if (!(rY > 0)) return;
    // m is the half width in Y where the cutting plane meets the ellipsoid, and a is the same in
    // X. For rX = 10, rY = 5 and h = -2, d is 3, m is sqrt(25 - 9) = 4 and a is 8. The sign of h
    // plays no part. A height above twice rY makes m2 negative, which gives an empty footprint.
    const double ry = rY, d = ry - std::fabs(h);
    const double m2 = ry * ry - d * d;
    m = static_cast<float>(m2 > 0 ? std::sqrt(m2) : 0.0);
    a = static_cast<float>(m * static_cast<double>(rX) / ry);
}

bool EllipseHeightAt(double dx, double dy, float h, float rX, float rY, float& z) {
    // Both radii are tested before TEllipseRows is built, since its K divides by rX. When the
    // result is false, z is left unchanged.
    if (!(rX > 0) || !(rY > 0)) return false;
    const TEllipseRows rows(h, rX, rY);
    return rows.HeightAt(dx * rows.K, dy * dy, z);
}

namespace {

// One raster row of the 16-bit kernel: every cell of the footprint takes the larger of its
// value and the raw height of z + base (the saturating converter of the stamping kernels).
// draw shows each written cell.
void StampEllipseRow(TReliefWork& raster, int32_t row, const TEllipseRows& shape, const TEllipseWindow& w, float x,
                     float y, float m, float baseHeight, bool draw) {
    const TReliefHeader& hd = raster.Header;
    const double cy = hd.OriginY + static_cast<double>(row) * hd.CellSizeY;
    const double dy2 = (cy - y) * (cy - y);
    int32_t first = w.Col0, last = w.Col1;
    if (!shape.Span(hd, x, m, dy2, first, last)) return;
    int16_t* cells = raster.RowTable[static_cast<size_t>(row)];
    for (int32_t c = first; c <= last; ++c) {
        const double cx = hd.OriginX + static_cast<double>(c) * hd.CellSizeX;
        float z = 0;
        if (!shape.HeightAt((cx - x) * shape.K, dy2, z)) continue;
        int16_t raw = 0;
        // Cells are only raised, so overlapping stamps keep the higher surface whatever their
        // order. A cell whose height cannot be converted keeps its value.
        if (PathRawOfHeight(static_cast<double>(z) + baseHeight, hd.ZStep, raw) && raw > cells[c]) cells[c] = raw;
        if (draw) DrawViewDot(ReliefViewPixelX(static_cast<float>(cx)), ReliefViewPixelY(static_cast<float>(cy)));
    }
}

}  // namespace

void ComputeEllipseRelief(uint8_t /*mode*/, bool draw, TReliefWork& raster, float x, float y, float h, float rX,
                          float rY, float baseHeight) {
    // Changes only the local copy of h; the caller's value stays as entered. It must come before
    // the footprint so that window and shape rest on the same height.
    KeepBelowRadii(h, rX, rY);
    const TReliefHeader& hd = raster.Header;
    float m = 0, a = 0;
    EllipseFootprint(h, rX, rY, m, a);
    TEllipseWindow w;
    if (raster.RowTable.empty() || !EllipseWindow(hd, x, y, m, a, w)) return;
    float start = 0, factor = 0;
    const float yTop = hd.OriginY + static_cast<float>(w.RowTop) * hd.CellSizeY;
    const float yBottom = hd.OriginY + static_cast<float>(w.RowBottom) * hd.CellSizeY;
    ProgressPercentInit(start, factor, yTop, yBottom);
    const TEllipseRows shape(h, rX, rY);
    for (int32_t row = w.RowTop; row >= w.RowBottom; --row) {
        const float cy = hd.OriginY + static_cast<float>(row) * hd.CellSizeY;
        // The call gets a copy, so nothing it does to the index can move the loop.
        int32_t index = row;
        SelectReliefWorkRow(raster, index, cy);
        StampEllipseRow(raster, row, shape, w, x, y, m, baseHeight, draw);
        ProgressPercentStep(cy, start, factor);
        // Tested after each finished row, so Escape leaves whole rows stamped. The code is passed
        // on in CalcErrorCode and the raster stays open for the caller to close.
        if (EscapePressed()) {
            CalcErrorCode = 1;
            break;
        }
    }
}

void StampEllipseRows(TReliefWork& raster, int32_t rowLow, int32_t rowHigh, float x, float y, float h, float rX,
                      float rY, float baseHeight) {
    KeepBelowRadii(h, rX, rY);
    float m = 0, a = 0;
    EllipseFootprint(h, rX, rY, m, a);
    TEllipseWindow w;
    if (raster.RowTable.empty() || !EllipseWindow(raster.Header, x, y, m, a, w)) return;
    const TEllipseRows shape(h, rX, rY);
    // The footprint's rows are cut to the band rowLow .. rowHigh, and no overlap means no pass.
    // Calls with separate bands write to separate rows. Rows are not selected here, so the caller
    // must have the band reachable through RowTable; there is no progress display and no Escape
    // test.
    for (int32_t row = std::min(w.RowTop, rowHigh); row >= std::max(w.RowBottom, rowLow); --row)
        StampEllipseRow(raster, row, shape, w, x, y, m, baseHeight, false);
}

void ComputeEllipseReliefFloat(uint8_t /*mode*/, bool draw, TFloatReliefWork& raster, float x, float y, float h,
                               float rX, float rY, float baseHeight) {
    // Cleared before any early return, so a footprint that misses the raster is reported as
    // success to ApplyEllipseRelief.
    ReliefStatus = 0;
    KeepBelowRadii(h, rX, rY);
    const TReliefHeader& hd = raster.Header;
    float m = 0, a = 0;
    EllipseFootprint(h, rX, rY, m, a);
    TEllipseWindow w;
    if (raster.RowTable.empty() || !EllipseWindow(hd, x, y, m, a, w)) return;
    float start = 0, factor = 0;
    ReliefPercentInit(start, factor, hd.OriginY + static_cast<float>(w.RowTop) * hd.CellSizeY,
                      hd.OriginY + static_cast<float>(w.RowBottom) * hd.CellSizeY);
    const TEllipseRows shape(h, rX, rY);
    for (int32_t row = w.RowTop; row >= w.RowBottom; --row) {
        const double cy = hd.OriginY + static_cast<double>(row) * hd.CellSizeY;
        SelectFloatRowAtY(raster, static_cast<float>(cy));
        // Fetched only after the row has been selected. The heights go in as they are, without the
        // conversion to raw steps of the 16-bit kernel.
        float* cells = raster.RowTable[static_cast<size_t>(row)];
        const double dy2 = (cy - y) * (cy - y);
        int32_t first = w.Col0, last = w.Col1;
        if (shape.Span(hd, x, m, dy2, first, last)) {
            for (int32_t c = first; c <= last; ++c) {
                const double cx = hd.OriginX + static_cast<double>(c) * hd.CellSizeX;
                float z = 0;
                if (!shape.HeightAt((cx - x) * shape.K, dy2, z)) continue;
                cells[c] = std::max(cells[c], z + baseHeight);
                if (draw)
                    DrawViewDot(ReliefViewPixelX(static_cast<float>(cx)), ReliefViewPixelY(static_cast<float>(cy)));
            }
        }
        ReliefPercentStep(static_cast<float>(cy), start, factor);
        if (ReliefEscPressed()) {
            ReliefStatus = 1;
            break;
        }
    }
}

void ApplyEllipseRelief(uint8_t mode, bool draw, float x, float y, float h, float rX, float rY) {
    // Values this small are refused before a raster is opened, so nothing is merged. It also keeps
    // zero and negative radii away from the kernels.
    if (std::fabs(h) < kLeast || rX < kLeast || rY < kLeast) return;
    if (FloatReliefMode != 0) {
        TFloatReliefWork raster;
        OpenFloatReliefWork(raster);
        ComputeEllipseReliefFloat(mode, draw, raster, x, y, h, rX, rY, 0.0f);
        CloseFloatReliefWork(raster, true, mode);
        // The float kernel reports through ReliefStatus; copying it lets callers look at
        // CalcErrorCode in both modes.
        CalcErrorCode = ReliefStatus;
        return;
    }
    TReliefWork raster;
    int32_t snapshotFlag = 0;
    OpenReliefWork(raster, snapshotFlag);
    ComputeEllipseRelief(mode, draw, raster, x, y, h, rX, rY, 0.0f);
    CloseReliefWork(raster, snapshotFlag, mode);
}

// ---- The dialog's rules ----------------------------------------------------------------------

void EllipseValueLimits(int kind, float h, float rX, float rY, float& minimum, float& maximum) {
    (void)h;
    switch (kind) {
        case 1:
            // The limit is the same for cap and bowl and follows the smaller radius: rX = 5 and rY
            // = 3 allow -2.999 to 2.999.
            maximum = std::min(rX, rY) - kLeast;
            minimum = -maximum;
            break;
        case 4:
            // The panel shows rX while both radii move together, so the lower limit must keep rY
            // positive too. With rX = 8 and rY = 5 it is 3.01, which takes rY down to 0.01.
            minimum = rY < rX ? rX - rY + 0.01f : 0.01f;
            maximum = kRadiusLimit;
            break;
        default:
            minimum = kLeast;
            maximum = kRadiusLimit;
            break;
    }
}

void ApplyEllipseValue(int kind, float value, float& h, float& rX, float& rY) {
    switch (kind) {
        case 1: h = -value; break;
        case 2: rX = value; break;
        case 3: rY = value; break;
        case 4: {
            // Both radii change by the same amount, so their difference is kept and not their
            // ratio: setting 10 for rX = 8 and rY = 5 gives 10 and 7.
            const float d = value - rX;
            rX += d;
            rY += d;
            break;
        }
        default: break;
    }
}

bool CheckEllipseValues(float& h, float& rX, float& rY) {
    if (!(std::fabs(h) > rX - kTooHighMargin) && !(std::fabs(h) > rY - kTooHighMargin)) return true;
    ShowError(GetMessageText(kMsgEllipseTooHigh, -39));
    // Values too small to form a body cannot be repaired, and the dialog then drops the object.
    // Otherwise the height is cut back and the dialog goes on: h = -6 with radii 5 and 3 ends as
    // -2.999.
    if (std::fabs(h) < kLeast || rX < kLeast || rY < kLeast) return false;
    const float sign = h < 0 ? -1.0f : 1.0f;
    float v = std::fabs(h);
    if (v > rX - kLeast) v = rX - kLeast;
    if (v > rY - kLeast) v = rY - kLeast;
    h = sign * v;
    return true;
}

// ---- Property and object -----------------------------------------------------------------------

void ReadEllipseReliefProperty(int32_t n, float& h, float& rX, float& rY, uint8_t& mode) {
    TEllipseReliefProperty p;
    ReadToolProperty(n, p);
    // The height is stored with the kernel's sign, negative for a cap, and not with the reversed
    // sign the dialog shows. RadiusA lies along X and RadiusB along Y.
    h = p.Height;
    rX = p.RadiusA;
    rY = p.RadiusB;
    mode = p.CombineMode;
}

void WriteEllipseReliefProperty(const std::string& fileName, uint8_t mode, float h, float rX, float rY) {
    TEllipseReliefProperty p;
    p.Height = h;
    p.RadiusA = rX;
    p.RadiusB = rY;
    p.CombineMode = mode;
    WriteToolProperty(fileName, p);
}

float WriteEllipsePointObject(const TVectorRecord& centre) {
    platform::FileHandle handle = platform::kNoHandle;
    TVectorRecord first = centre;
    if (platform::OpenFile(ActivePath(), platform::Access::ReadWrite, handle) != 0) {
        if (platform::CreateFile(ActivePath(), platform::Access::ReadWrite, handle) != 0) return centre.Z;
    } else {
        size_t done = 0;
        TVectorRecord old{};
        // The Z of an existing first record is the object's tag and wins over centre.Z, so an
        // edited object keeps its identity. The return value is the tag that the caller passes to
        // StoreActiveInReliefObjects.
        if (platform::ReadFile(handle, &old, sizeof old, done) == 0 && done == sizeof old) first.Z = old.Z;
        // The read has moved the file position; without going back the two new records would land
        // behind the old first one.
        platform::SeekFile(handle, 0);
    }
    const TVectorRecord records[2] = {{11, centre.X, centre.Y, first.Z}, {10, centre.X, centre.Y, 0.0f}};
    size_t done = 0;
    platform::WriteFile(handle, records, sizeof records, done);
    platform::CloseFile(handle);
    ActiveBufferInUse = 1;
    return first.Z;
}

// ---- Entries -----------------------------------------------------------------------------------------

void RunEllipseDialog(TVectorRecord centre, uint8_t mode, bool reEdit, float h, float rX, float rY) {
    TEllipseDialog d;
    d.Centre = centre;
    d.Mode = mode;
    d.H = h;
    d.RX = rX;
    d.RY = rY;
    d.Marker(kMarkerColour);
    d.Preview();
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = ScreenWidth;
    menu.Y = static_cast<int16_t>(GraphicArea.Y1 + kEllipseDialogOffsetY);
    int16_t choice = 0;
    for (;;) {
        // The menu is set up anew in each round so that captions and mode show the current values;
        // only its position is carried over.
        const int16_t mx = menu.X, my = menu.Y;
        InitChoiceMenu(menu);
        menu.X = mx;
        menu.Y = my;
        FillEllipseItems(menu, d);
        FillCombineModeMenu(menu, kEllipseCombineFlags, d.Mode, "PEllipse", true, !reEdit);
        menu.Choice = 1;
        RunChoiceMenuWide(menu);
        choice = menu.Choice;
        // 0 is cancel and the accept item or above ends with the values kept; a negative choice
        // just shows the menu again.
        if (choice == 0 || choice >= kEllipseAcceptItem) break;
        if (choice < 0) continue;
        switch (choice) {
            case 1: PickEllipseCentre(d); break;
            case 2:
                d.Marker(kMarkerEditColour);
                EditEllipseValue(d, 1);
                d.Marker(kMarkerColour);
                break;
            case 3: EditEllipseValue(d, 2); break;
            case 4: EditEllipseValue(d, 3); break;
            case 5: EditEllipseValue(d, 4); break;
            case 6: EditEllipseParameters(d); break;
            default: ApplyCombineModeChoice(choice, kEllipseCombineFlags, true, d.Mode); break;
        }
    }
    // Erases the preview while the values still match what is on the screen; CheckEllipseValues
    // may change the height afterwards.
    d.Preview();
    RestorePointMarker(0);
    FreePointMarkers();
    if (choice == 0) {
        // The object is drawn back from the active file, so this has to happen before that file is
        // cleared.
        if (reEdit) DrawVectorFile(ActivePath(), platform::R2_COPYPEN, kColourReliefObjects, 0);
        ClearActiveObjects();
        return;
    }
    if (!CheckEllipseValues(d.H, d.RX, d.RY)) {
        ClearActiveObjects();
        return;
    }
    // A result of an earlier run is never stored with these values.
    DeleteFileQuiet(WorkFilePath(kReliefRunSnapshotFile));
    // Only a new ellipse is computed here, with the undo copy taken before the relief changes. A
    // re-edit just stores the new values, and RecomputeEllipseRelief is the routine that applies
    // stored ones.
    if (!reEdit) {
        if ((d.Mode & kCombineInactive) == 0) TakeReliefUndoCopy();
        ApplyEllipseRelief(d.Mode, true, d.Centre.X, d.Centre.Y, d.H, d.RX, d.RY);
        RedrawView("", 7);
    }
    // The point object and its property must both be in the active file before it is stored, and
    // the file is cleared only after that.
    const float tag = WriteEllipsePointObject(d.Centre);
    WriteEllipseReliefProperty(ActivePath(), d.Mode, d.H, d.RX, d.RY);
    StoreActiveInReliefObjects(tag);
    ClearActiveObjects();
}

void NewEllipseRelief() {
    if (!CheckReliefPresent()) return;
    TVectorRecord centre{};
    centre.X = (PlateRect.X1 + PlateRect.X2) / 2;
    centre.Y = (PlateRect.Y1 + PlateRect.Y2) / 2;
    // Clearing first keeps WriteEllipsePointObject from taking over the tag of an object left in
    // the active file.
    ClearActiveObjects();
    RunEllipseDialog(centre, kCombineAdd, false, kNewEllipseHeight, kNewEllipseRadius, kNewEllipseRadius);
    WarnReliefRangeLimit();
}

void RunEllipseReliefTool() {
    int32_t n = 0;
    if (FindObjectProperty(ActivePath(), 0, n) != kObjectsPoints || n <= 0) return;
    float h = 0, rX = 0, rY = 0;
    uint8_t mode = kCombineAdd;
    ReadEllipseReliefProperty(n, h, rX, rY, mode);
    TVectorRecord centre{};
    // The whole first record becomes the centre, so its Z carries the object's tag through the
    // dialog.
    if (!ReadFirstActiveRecord(centre)) return;
    RunEllipseDialog(centre, mode, true, h, rX, rY);
}

void RecomputeEllipseRelief(int32_t n) {
    float h = 0, rX = 0, rY = 0;
    uint8_t mode = kCombineAdd;
    ReadEllipseReliefProperty(n, h, rX, rY, mode);
    if (mode & kCombineInactive) return;
    // A stored result that can be reapplied saves the whole computation. Otherwise the result of
    // an earlier run is deleted before computing, so that SaveReliefSnapshot cannot file it under
    // this object.
    if (ReapplyReliefSnapshot(n, mode)) return;
    TVectorRecord centre{};
    if (!ReadFirstActiveRecord(centre)) return;
    DeleteFileQuiet(WorkFilePath(kReliefRunSnapshotFile));
    ApplyEllipseRelief(mode, false, centre.X, centre.Y, h, rX, rY);
    SaveReliefSnapshot(n);
}

void RegisterEllipseReliefHooks() {
    RegisterReliefToolEntries(kEllipseReliefOp, EditEllipseReliefFunction, RecomputeEllipseRelief);
    NewEllipseReliefHook = NewEllipseRelief;
}

}  // namespace zevo
