/*
 * Approximates a relief's 16-bit height grid by bicubic Bezier patches and writes them as numbered
 * VDA-FS text lines. The export entry loads the relief and gathers the header texts; the writer
 * then cuts the grid into blocks and visits them row by row. A block is sampled into a 4 x 4
 * control net, evaluated back onto the grid and corrected until it meets the tolerance, or else
 * split recursively. Accepted nets stay in block-local coordinates until they are written, when
 * they get the origin and are converted to power coefficients. One grid buffer serves all
 * evaluations, so its content belongs to the latest one only.
 */
#include "reliefformats/VdaSurfaces.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/QuietFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/SaveErrors.h"
#include "reliefformats/ReliefRasterPanel.h"
#include "toolpath/ToolpathServices.h"
#include "ui/ProgramTitle.h"
#include "ui/StatusLine.h"

namespace zevo {

// Shared by the exports: copied into the header texts when a sender is asked for. An empty Company
// selects the short header.
TVdaSender VdaSender;

void ResetVdaSurfaces() { VdaSender = TVdaSender{}; }

namespace {

constexpr double kBernsteinToPower[4][4] = {{1, 0, 0, 0}, {-3, 3, 0, 0}, {3, -6, 3, 0}, {-1, 3, -3, 1}};

// Rounds up for a >= 0, so 7 / 2 gives 4; a divisor of 0 or less gives 0.
int32_t CeilDiv(int32_t a, int32_t b) { return b <= 0 ? 0 : (a + b - 1) / b; }

// n x k / 3 rounded to the nearest integer, halves to even.
int32_t ThirdOffset(int32_t n, int32_t k) { return static_cast<int32_t>(std::nearbyint(n * k / 3.0)); }

// Cubic Bernstein form for one coordinate; t = 0 gives p0 and t = 1 gives p3, while p1 and p2 are
// in general not passed through.
double Bezier(double p0, double p1, double p2, double p3, double t) {
    const double s = 1.0 - t;
    return s * s * s * p0 + 3.0 * s * s * t * p1 + 3.0 * s * t * t * p2 + t * t * t * p3;
}

// The curve through four control points (position, value), its inner values moved a
// quarter of the way towards the interpolating ones, sampled at 2n + 1 parameters and
// read at positions k x step for k = 1 .. n - 1; the ends are the end values.
void EvaluateCurve(const double pos[4], const double val[4], int32_t n, double step, double* out,
                   ptrdiff_t stride) {
    out[0] = val[0];
    if (n <= 0) return;
    out[n * stride] = val[3];
    if (n < 2) return;
    const double v0 = val[0], v3 = val[3];
    // The bracket is the control value that would make the curve pass through val[1] at t = 1/3
    // and val[2] at t = 2/3, and a quarter of the difference is added. Values 0, 4, 4, 0 have 6 as
    // the interpolating value, so v1 = 4 + (6 - 4) / 4 = 4.5. The weights sum to 1, so a flat row
    // stays flat.
    const double v1 = val[1] + ((-5.0 / 6.0) * val[0] + 3.0 * val[1] - 1.5 * val[2] + (1.0 / 3.0) * val[3] - val[1]) / 4.0;
    const double v2 = val[2] + ((1.0 / 3.0) * val[0] - 1.5 * val[1] + 3.0 * val[2] - (5.0 / 6.0) * val[3] - val[2]) / 4.0;
    const int32_t samples = 2 * n;
    std::vector<double> sx(static_cast<size_t>(samples) + 1), sz(static_cast<size_t>(samples) + 1);
    // Position and value both depend on t, so a value at a given position cannot be computed
    // directly. The curve is tabulated here and read by linear interpolation below.
    for (int32_t i = 0; i <= samples; ++i) {
        const double t = static_cast<double>(i) / samples;
        sx[static_cast<size_t>(i)] = Bezier(pos[0], pos[1], pos[2], pos[3], t);
        sz[static_cast<size_t>(i)] = Bezier(v0, v1, v2, v3, t);
    }
    // Never set back within the loop: x grows with k, so the search goes on from the last segment.
    // This needs positions that do not decrease along the curve.
    size_t seg = 0;
    for (int32_t k = 1; k < n; ++k) {
        const double x = k * step;
        while (seg + 2 < sx.size() && sx[seg + 1] < x) ++seg;
        const double x0 = sx[seg], x1 = sx[seg + 1];
        // Control positions are rounded to whole cells and may coincide; a segment without length
        // takes its left value instead of dividing by zero.
        const double t = x1 > x0 ? std::clamp((x - x0) / (x1 - x0), 0.0, 1.0) : 0.0;
        out[k * stride] = sz[seg] + t * (sz[seg + 1] - sz[seg]);
    }
}

// Holds the state of one export. The texts and the progress callback are kept by reference and
// must outlive the writer; the header is a copy.
class BezierWriter {
public:
    BezierWriter(const TMemoryRelief& relief, const TVdaTexts& texts, float tolerance, const SurfaceProgress& progress)
        : h_(relief.Header), cells_(SurfaceCells(relief)), texts_(texts), tolerance_(tolerance), progress_(progress),
          grid_(static_cast<size_t>(kMaxPatchCells + 1) * (kMaxPatchCells + 1)) {}

    bool Run(const std::string& outputFile, int32_t blockCount);

private:
    // Corner cells are inclusive, so neighbouring patches share their border samples. The net is
    // relative to (col1, row1), with y growing with the row and z without the origin.
    struct Patch {
        int32_t col1, row1, col2, row2;
        TBezierNet net;
    };
    // Height in the unit of ZStep, without OriginZ; the tolerance is compared in this unit.
    [[nodiscard]] double Height(int32_t row, int32_t col) const {
        return static_cast<double>(cells_[static_cast<size_t>(row) * h_.Columns + col]) * h_.ZStep;
    }
    void Line(const std::string& content) { out_.PutLine(VdaLine(content, lineNumber_++)); }
    void WriteHeader();
    void Sample(Patch& p) const;
    void Evaluate(const Patch& p);
    bool Fit(Patch& p);
    bool TryPatch(int32_t c1, int32_t r1, int32_t c2, int32_t r2);
    void Subdivide(int32_t c1, int32_t r1, int32_t c2, int32_t r2);
    void WritePatch(const Patch& p);

    const TReliefHeader h_;
    std::vector<int16_t> cells_;
    const TVdaTexts& texts_;
    double tolerance_;
    const SurfaceProgress& progress_;
    std::vector<double> grid_;  // z(k, j) at k x (kMaxPatchCells + 1) + j
    SurfaceOutput out_;
    int32_t lineNumber_ = 1;
    int32_t surfName_ = 1;
    int32_t patches_ = 0;
};

// The number after HEADER counts the lines that follow, closing stars included. The short form has
// three; the long form has eight fixed lines plus one per address, so 12 holds for four addresses.
// Adding a line means changing the count.
void BezierWriter::WriteHeader() {
    const std::string stars(70, '*');
    if (!texts_.Sender.Company.empty()) {
        Line("VDADAT    = HEADER / 12");
        Line(stars);
        Line("VDAFS Version      : 2.0");
        Line("-------- ANGABEN UEBER DEN ABSENDER ----------------------------------");
        Line("Sendefirma         : " + texts_.Sender.Company);
        for (const std::string& address : texts_.Sender.Address) Line("  Adresse          : " + address);
        Line("Erzeugendes System : " + texts_.System);
        Line("Erzeugungsdatum    : " + texts_.DateTime);
        Line("Sende-Filename     : " + h_.Title.str());
        Line(stars);
    } else {
        Line("VDADAT    = HEADER / 3");
        Line(stars);
        Line("VDAFS Version      : 2.0");
        Line(stars);
    }
}

// Control points lie on real cells near the thirds of the patch: a width of 10 takes the columns
// 0, 3, 7 and 10. Calling it again discards the corrections made by Fit.
void BezierWriter::Sample(Patch& p) const {
    const int32_t w = p.col2 - p.col1, h = p.row2 - p.row1;
    for (int32_t r = 0; r < 4; ++r) {
        const int32_t b = ThirdOffset(h, r);
        for (int32_t c = 0; c < 4; ++c) {
            const int32_t a = ThirdOffset(w, c);
            p.net[r][c] = {a * static_cast<double>(h_.CellSizeX), b * static_cast<double>(h_.CellSizeY),
                           Height(p.row1 + b, p.col1 + a)};
        }
    }
}

// Fills grid_ from (0, 0) to (h, w) in two passes; the rows must come first, because the columns
// start from their results. The stride stays kMaxPatchCells + 1 whatever the patch size, so
// neither side may exceed kMaxPatchCells.
void BezierWriter::Evaluate(const Patch& p) {
    const int32_t w = p.col2 - p.col1, h = p.row2 - p.row1;
    constexpr ptrdiff_t kStride = kMaxPatchCells + 1;
    double pos[4], val[4];
    // Along each control row, into the grid row of that control row.
    for (int32_t r = 0; r < 4; ++r) {
        for (int32_t c = 0; c < 4; ++c) {
            pos[c] = p.net[r][c][0];
            val[c] = p.net[r][c][2];
        }
        const int32_t b = ThirdOffset(h, r);
        EvaluateCurve(pos, val, w, h_.CellSizeX, grid_.data() + b * kStride, 1);
    }
    // Down each column through the values of the control rows.
    for (int32_t j = 0; j <= w; ++j) {
        for (int32_t r = 0; r < 4; ++r) {
            const int32_t b = ThirdOffset(h, r);
            pos[r] = p.net[r][0][1];
            // Copied before EvaluateCurve writes into the same column, so the pass can work in
            // place.
            val[r] = grid_[static_cast<size_t>(b * kStride + j)];
        }
        EvaluateCurve(pos, val, h, h_.CellSizeY, grid_.data() + j, kStride);
    }
}

// Corrects the net in place and gives true once the largest error in each zone is within the
// tolerance. After false the net keeps its shifted heights and must be sampled again before use.
bool BezierWriter::Fit(Patch& p) {
    const int32_t w = p.col2 - p.col1, h = p.row2 - p.row1;
    // Patches under four cells both ways are accepted as sampled, without a check.
    if (w < 4 && h < 4) return true;
    constexpr ptrdiff_t kStride = kMaxPatchCells + 1;
    // Assigns a grid row to the control row that corrects it. With h = 12, rows 0-1 go to 0, 2-5
    // to 1, 6-9 to 2 and 10-12 to 3.
    const auto band = [&](int32_t k) {
        if (k < std::max(h / 6, 1)) return 0;
        if (k < h / 2) return 1;
        if (k < 5 * h / 6) return 2;
        return 3;
    };
    for (int32_t round = 1; round <= kPatchFitRounds; ++round) {
        Evaluate(p);
        double errors[4][2] = {};
        for (int32_t k = 0; k <= h; ++k) {
            const int32_t b = band(k);
            for (int32_t j = 1; j < w; ++j) {
                const int32_t half = j < w / 2 ? 0 : 1;
                const double e = grid_[static_cast<size_t>(k * kStride + j)] - Height(p.row1 + k, p.col1 + j);
                // Keeps the sign along with the largest magnitude, since the correction needs its
                // direction.
                if (std::fabs(e) > std::fabs(errors[b][half])) errors[b][half] = e;
            }
        }
        bool within = true;
        for (const auto& zone : errors)
            for (double e : zone)
                if (std::fabs(e) > tolerance_) within = false;
        if (within) return true;
        if (round == kPatchFitRounds) break;
        // Half the error is taken off the inner control heights: a surface 0.2 too high lowers its
        // control point by 0.1. The outer net columns keep their sampled heights.
        for (int32_t b = 0; b < 4; ++b) {
            p.net[b][1][2] -= errors[b][0] / 2.0;
            p.net[b][2][2] -= errors[b][1] / 2.0;
        }
    }
    return false;
}

// Success has a side effect: the patch is already written, so the caller must not cover that area
// again.
bool BezierWriter::TryPatch(int32_t c1, int32_t r1, int32_t c2, int32_t r2) {
    if (c2 <= c1 || r2 <= r1) return false;
    Patch p{c1, r1, c2, r2, {}};
    Sample(p);
    if (!Fit(p)) return false;
    WritePatch(p);
    return true;
}

// Covers the rectangle with patches, clipped to the last row and column; one without width or
// depth writes nothing. Halves are split again only while they have at least three cells, which
// ends the recursion.
void BezierWriter::Subdivide(int32_t c1, int32_t r1, int32_t c2, int32_t r2) {
    c2 = std::min<int32_t>(c2, h_.Columns - 1);
    r2 = std::min<int32_t>(r2, h_.Rows - 1);
    if (c2 <= c1 || r2 <= r1) return;
    Patch whole{c1, r1, c2, r2, {}};
    Sample(whole);
    if (Fit(whole)) {
        WritePatch(whole);
        return;
    }
    const int32_t hw = CeilDiv(c2 - c1, 2), hh = CeilDiv(r2 - r1, 2);
    const int32_t cm = c1 + hw, rm = r1 + hh;
    // Too small to split further, so the patch is written even though it misses the tolerance.
    // Sampling again drops the shifts left by the failed fit.
    if (hw < 3 && hh < 3) {
        Sample(whole);
        WritePatch(whole);
        return;
    }
    if (hw < 3) {
        Subdivide(c1, r1, c2, rm);
        Subdivide(c1, rm, c2, r2);
        return;
    }
    if (hh < 3) {
        Subdivide(c1, r1, cm, r2);
        Subdivide(cm, r1, c2, r2);
        return;
    }
    const auto tl = [&] { Subdivide(c1, r1, cm, rm); };
    const auto tr = [&] { Subdivide(cm, r1, c2, rm); };
    const auto bl = [&] { Subdivide(c1, rm, cm, r2); };
    const auto br = [&] { Subdivide(cm, rm, c2, r2); };
    // Two halves are tried before four quarters to save patches. Once one half is written, only
    // the other remains: as a whole if it fits, otherwise as its two quarters. In the last two
    // cases the opposite half has already failed, so its quarters follow directly.
    if (TryPatch(c1, r1, c2, rm)) {
        if (!TryPatch(c1, rm, c2, r2)) {
            bl();
            br();
        }
    } else if (TryPatch(c1, r1, cm, r2)) {
        if (!TryPatch(cm, r1, c2, r2)) {
            tr();
            br();
        }
    } else if (TryPatch(c1, rm, c2, r2)) {
        tl();
        tr();
    } else if (TryPatch(cm, r1, c2, r2)) {
        tl();
        bl();
    } else {
        tl();
        tr();
        bl();
        br();
    }
}

void BezierWriter::WritePatch(const Patch& p) {
    TBezierNet net = p.net;
    for (auto& row : net)
        for (auto& point : row) {
            point[0] += p.col1 * static_cast<double>(h_.CellSizeX) + h_.OriginX;
            // Row 0 is the far edge in Y, so the direction is reversed. With 100 rows of 0.5, row1
            // = 10 and a local y of 2 give 89 x 0.5 - 2 = 42.5 plus the origin, which is the
            // position of row 14.
            point[1] = (h_.Rows - p.row1 - 1) * static_cast<double>(h_.CellSizeY) - point[1] + h_.OriginY;
            point[2] += h_.OriginZ;
        }
    char name[16];
    std::snprintf(name, sizeof name, "S%07d", static_cast<int>(surfName_++ % 10000000));
    Line(std::string(name) + "  = SURF / 1,1,0.,1.,0.,1.,4,4,");
    const TPowerForm a = BezierToPowerForm(net);
    std::string buffer;
    int32_t written = 0;
    for (int32_t coord = 0; coord < 3; ++coord)
        for (int32_t i = 0; i < 4; ++i)
            for (int32_t j = 0; j < 4; ++j) {
                char number[40];
                std::snprintf(number, sizeof number, "%16.8E", a[static_cast<size_t>(coord)][i][j]);
                std::string text = number;
                // There are 3 x 16 = 48 coefficients, x first, then y and z; the last one ends the
                // list without a comma. Lines break between numbers, never inside one.
                if (++written < 48) text += ',';
                if (buffer.size() + text.size() > kVdaNumberLine) {
                    Line(buffer);
                    buffer.clear();
                }
                buffer += text;
            }
    if (!buffer.empty()) Line(buffer);
    ++patches_;
    ReliefSetDrawMode(13, 13);
    ReliefMoveTo(static_cast<float>(net[0][0][0]), static_cast<float>(net[0][0][1]));
    ReliefLineTo(static_cast<float>(net[0][3][0]), static_cast<float>(net[0][3][1]));
    ReliefLineTo(static_cast<float>(net[3][3][0]), static_cast<float>(net[3][3][1]));
    ReliefLineTo(static_cast<float>(net[3][0][0]), static_cast<float>(net[3][0][1]));
    ReliefLineTo(static_cast<float>(net[0][0][0]), static_cast<float>(net[0][0][1]));
}

bool BezierWriter::Run(const std::string& outputFile, int32_t blockCount) {
    ReliefStatus = 0;
    out_.CreateUserFile(outputFile);
    WriteHeader();
    const int32_t blocks = std::max<int32_t>(blockCount, 1);
    // The clamp keeps blocks within the evaluation grid, so a small block count can still give
    // more blocks than asked for.
    const int32_t ew = std::clamp(CeilDiv(h_.Columns, blocks), 1, kMaxPatchCells);
    const int32_t eh = std::clamp(CeilDiv(h_.Rows, blocks), 1, kMaxPatchCells);
    const int32_t total = static_cast<int32_t>(h_.Rows) * h_.Columns;
    ReliefProgressStart(total);
    bool escaped = false;
    // Blocks advance by their own size and so share border cells. One that starts on the last row
    // or column has no extent, and Subdivide skips it.
    for (int32_t g = 0; g < h_.Rows && !escaped && !out_.Failed(); g += eh) {
        for (int32_t l = 0; l < h_.Columns && !escaped; l += ew) {
            Subdivide(l, g, l + ew, g + eh);
            if (progress_) progress_(patches_);
            ReliefProgressStep(std::min(total, g * h_.Columns + (l + ew) * eh));
            // Escape stops after the current block. The end line is still written, and the result
            // reports only whether writing succeeded.
            if (ReliefEscPressed()) escaped = true;
        }
    }
    Line("VDADAT    = END");
    out_.Close();
    return !out_.Failed();
}

}  // namespace

std::string VdaLine(const std::string& content, int32_t number) {
    std::string line = content.substr(0, kVdaLineContent);
    line.resize(kVdaLineContent, ' ');
    char digits[16];
    std::snprintf(digits, sizeof digits, " %07d0", static_cast<int>(number % 10000000));
    return line + digits;
}

// Index i is the power of the parameter along the columns and j the power along the rows, although
// the net is addressed row first.
TPowerForm BezierToPowerForm(const TBezierNet& net) {
    TPowerForm a{};
    for (int32_t coord = 0; coord < 3; ++coord)
        for (int32_t i = 0; i < 4; ++i)
            for (int32_t j = 0; j < 4; ++j) {
                double sum = 0.0;
                for (int32_t c = 0; c < 4; ++c)
                    for (int32_t r = 0; r < 4; ++r)
                        sum += kBernsteinToPower[i][c] * kBernsteinToPower[j][r] * net[r][c][coord];
                a[static_cast<size_t>(coord)][i][j] = sum;
            }
    return a;
}

bool ExportReliefBezierSurfaces(const std::string& reliefFile, const std::string& outputFile, int32_t blockCount,
                                bool withSender, uint8_t kind, float tolerance) {
    if (!ReliefFilePresent(reliefFile)) {
        ShowErrorMessage(kMsgNoReliefData);
        return false;
    }
    TMemoryRelief relief;
    LoadReliefRaw(reliefFile, relief);
    if (!relief.HasRows() || relief.IsFloat()) {
        ShowErrorMessage(kMsgNoReliefData);
        return false;
    }
    TVdaTexts texts;
    // Without this copy Company stays as constructed; the system and date texts set below appear
    // only in the long header.
    if (withSender) texts.Sender = VdaSender;
    texts.System = GetProgramTitle();
    texts.DateTime = FormatDateTimeNow();
    ClearStatusLine();
    const bool ok =
        WriteReliefBezierSurfaces(relief, outputFile, blockCount, ShowSurfaceFaceCount, texts, kind, tolerance);
    relief = TMemoryRelief{};
    SleepMs(500);
    ClearHeaderArea();
    if (!ok) ShowWriteErrorOf(outputFile);
    return ok;
}

bool WriteReliefBezierSurfaces(const TMemoryRelief& relief, const std::string& outputFile, int32_t blockCount,
                               const SurfaceProgress& progress, const TVdaTexts& texts, uint8_t /*kind*/,
                               float tolerance) {
    // Checked before the writer exists, so a refused relief leaves the output file untouched. A
    // single row or column passes and gives a file without surfaces.
    if (!relief.HasRows() || relief.IsFloat() || relief.Header.Rows < 1 || relief.Header.Columns < 1) return false;
    BezierWriter writer(relief, texts, tolerance, progress);
    return writer.Run(outputFile, blockCount);
}

}  // namespace zevo
