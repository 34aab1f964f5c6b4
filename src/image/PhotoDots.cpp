/*
 * Turns the grey relief of a photo into engraving dots in a work layer file, and holds the dialogs
 * that set this up. RunPhotoRasterEngraving lets one dialog change a copy of the stored settings,
 * stores it and passes it to GeneratePhotoDots. That sums the relief rows column by column into
 * bands one pitch high and hands each closed band to a DotRun, which divides it into cells and
 * writes records by the raster method, reversing direction between bands. The tool header goes out
 * before the dots and is completed only after the writer has closed.
 */
#include "image/PhotoDots.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/MainWindow.h"
#include "core/NumberFormat.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/RandomGenerator.h"
#include "core/RecordFiles.h"
#include "core/ReliefFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "image/PhotoDialogs.h"
#include "reliefmodel/ProfileTables.h"
#include "tooltable/ToolHeader.h"
#include "ui/ChoiceMenus.h"
#include "ui/CurrentLayer.h"
#include "ui/ErrorReporter.h"
#include "ui/ProgressBar.h"
#include "ui/Questions.h"
#include "ui/RedrawModes.h"
#include "ui/StepValues.h"
#include "ui/ViewTransform.h"

namespace zevo {

TPhotoSettings ReadPhotoSettings() {
    TPhotoSettings s{};
    ReadParamSection(kPhotoSettingsSection, &s, sizeof s);
    return s;
}

void WritePhotoSettings(const TPhotoSettings& settings) {
    WriteParamSection(kPhotoSettingsSection, &settings, sizeof settings);
}

namespace {

constexpr uint8_t kPreviewColour = 13;
constexpr float kSmallestDot = 0.01f;
constexpr int kToneEntries = kProfileHeights;
constexpr int32_t kMaxRowCells = 65535;

// An angle of exactly 0 gives 0 instead of a division by zero, and ComputePhotoDotGeometry takes
// that 0 as no widening of the dot with depth. 45 degrees gives 1, 60 degrees about 0.577.
float Cotangent(float degrees) {
    const double a = degrees * M_PI / 180.0;
    const double sine = std::sin(a);
    return sine == 0 ? 0.0f : static_cast<float>(std::cos(a) / sine);
}

// The sub-dot offset tables of the dithering methods 8, 9 and 10.
struct TOffset {
    // Counted in steps of Ox and Oy, which ComputePhotoDotGeometry sets to a third, quarter or
    // fifth of the pitch to match the table. With 16 positions and a pitch of 0.8 the step is 0.2,
    // so the dots lie 0.1 and 0.3 either side of the cell centre.
    float X, Y;
};
// The order counts: ScatterSubDots uses the first q entries. Here q = 1 gives the centre alone,
// and q = 3 adds two opposite corners. Each position occurs once in its table, so a full cell has
// no doubled dot and no hole.
constexpr TOffset kDither9[9] = {{0, 0}, {1, 1}, {-1, -1}, {-1, 1}, {1, -1}, {0, 1}, {0, -1}, {-1, 0}, {1, 0}};
constexpr TOffset kDither16[16] = {{-0.5f, 0.5f},  {1.5f, -1.5f}, {-1.5f, -1.5f}, {1.5f, 1.5f},
                                   {-1.5f, 1.5f},  {0.5f, -0.5f}, {-1.5f, -0.5f}, {1.5f, 0.5f},
                                   {-0.5f, -1.5f}, {-0.5f, 1.5f}, {-0.5f, -0.5f}, {0.5f, 0.5f},
                                   {-1.5f, 0.5f},  {0.5f, 1.5f},  {1.5f, -0.5f},  {0.5f, -1.5f}};
constexpr TOffset kDither25[25] = {{-1, 1}, {1, 0},  {0, -2},  {-2, -1}, {1, 2},  {2, -2}, {-1, 0},
                                   {-2, 2}, {2, 1},  {1, -1},  {-2, -2}, {-2, 1}, {0, 2},  {2, 0},
                                   {0, -1}, {-1, -2}, {0, 1},  {2, 2},   {2, -1}, {-1, -1}, {0, 0},
                                   {1, 1},  {1, -2}, {-2, 0}, {-1, 2}};

// One run of the generator: settings, derived values, the relief's raw range and the
// record output.
class DotRun {
public:
    // Settings, relief header and writer are held by reference and must outlive the run. The tone
    // table depends only on the contrast, so it is built once here and looked up for each cell of
    // methods 8 to 10.
    DotRun(const TPhotoSettings& s, const TReliefHeader& h, RecordWriter& out)
        : s_(s), g_(ComputePhotoDotGeometry(s)), h_(h), out_(out), method_(s.RasterMethod) {
        BuildToneCurve(s.Contrast, tone_.data());
        cellValues_.reserve(256);
    }

    // sums[i] is the total of relief column i over the rows of the band, and y is the height at
    // which the band is engraved.
    void EmitBand(const std::vector<int32_t>& sums, int32_t rows, float y);
    void EmitErrorBand(const std::vector<int32_t>& sums, int32_t rows, float y);
    int64_t Dots() const { return dots_; }

private:
    void Put(uint8_t op, float x, float y, float z) {
        TVectorRecord r{op, x, y, z};
        out_.Put(&r);
    }
    // A plunge is a contour of its own: a start and one point at the same place, so no line joins
    // it to the dot before.
    void Point(float x, float y) {
        Put(op::ContourStart, x, y, 0);
        Put(op::Point, x, y, 0);
        ++dots_;
    }
    void Preview(float x, float y, float h);
    void WriteCellDot(float v, float x, float y, float s);
    void ScatterSubDots(float v, float x, float y);

    const TPhotoSettings& s_;
    TPhotoDotGeometry g_;
    const TReliefHeader& h_;
    RecordWriter& out_;
    int16_t method_;
    // Direction of the next cell band. It flips only when a band held at least two cells, while
    // errorForward_ flips after every band of method 7, even one without rows.
    bool forward_ = true;
    bool errorForward_ = true;
    // Index 0 to 3 of the mirroring that the next cell of methods 8 to 10 uses; each cell band
    // starts again at 0.
    int signStep_ = 0;
    int64_t dots_ = 0;
    // One entry per cell of the current band, always stored left to right whatever the direction;
    // -1 marks a cell too light to engrave.
    std::vector<float> cellValues_;
    std::array<float, kToneEntries> tone_{};
};

// Draws a cell's square while the band is being cut into cells, before its records exist. For
// methods 5 and 6 it rounds in the same steps as WriteCellDot, so a cell that gets no plunge shows
// no square: with method 5, h = 0.06 and S = 0.4 give 0.45, which rounds to 0.
void DotRun::Preview(float x, float y, float h) {
    if (method_ == 5 && std::nearbyint(3 * h / g_.S) == 0) return;
    if (method_ == 6 && std::nearbyint(6 * h / g_.S) == 0) return;
    if (method_ >= 8 && method_ <= 10 && std::nearbyint(16 * h / g_.S) == 0) return;
    if (x < ViewMinX || x > ViewMaxX || y < ViewMinY || y > ViewMaxY) return;
    int16_t sx = 0, sy = 0;
    WorldToScreen(x, y, sx, sy);
    const int half = static_cast<int>(std::nearbyint(h * ViewScaleX));
    SetDrawColour(kPreviewColour);
    // A dot smaller than half a pixel would vanish as a rectangle, so a short line marks it.
    // Method 7 passes h = 0 and takes this branch each time.
    if (half <= 0) {
        DrawLine(sx, sy, sx + 1, sy);
    } else {
        DrawRectangle(sx - half, sy - half, sx + half, sy + half);
    }
}

// Turns a cell's darkness into a number of sub-dots and places them around the cell centre. With
// method 9, v = 0.3, S = 0.4 and a straight tone curve, the index is 7499, the tone about 0.75 and
// q = 12 of 16. A brightness of 0.25 lowers the tone to 0.5 and q to 8; with Invert and no
// brightness q would be 4.
void DotRun::ScatterSubDots(float v, float x, float y) {
    const int index = std::min(static_cast<int>(std::nearbyint(v / g_.S * 9999)), kToneEntries - 1);
    float t = tone_[static_cast<size_t>(std::max(index, 0))];
    if (s_.Invert != 0) t = 1 - t;
    t -= s_.DitherBrightness;
    const TOffset* table = kDither9;
    int limit = 9;
    if (method_ == 9) {
        table = kDither16;
        limit = 16;
    } else if (method_ == 10) {
        table = kDither25;
        limit = 25;
    }
    // Brightness can push the tone below 0 or above 1, so q is clamped; otherwise the loop would
    // read past the table.
    const int q = std::clamp(static_cast<int>(std::nearbyint(t * static_cast<float>(limit))), 0, limit);
    static constexpr float kSigns[4][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
    const float sx = kSigns[signStep_][0];
    const float sy = kSigns[signStep_][1];
    // Mirroring the table differently for four cells in a row keeps equal tones from repeating one
    // visible pattern. The step also advances for a cell that gets no sub-dot.
    signStep_ = (signStep_ + 1) % 4;
    const float c = s_.DitherScatter;
    for (int j = 0; j < q; ++j) {
        const float rx = static_cast<float>(Random());
        const float ry = static_cast<float>(Random());
        // For a random number r from 0 to 1, r * 2 * c - c lies between -c and c, so the scatter
        // is centred on the table position. With c = 0.5 a dot moves by at most half a step each
        // way; with c = 0 it stays on the grid.
        Point(x + g_.Ox * (rx * 2 * c + table[j].X * sx - c), y + g_.Oy * (ry * 2 * c + table[j].Y * sy - c));
    }
}

// Writes the records of one dark cell centred at x, y. For methods 1 to 4 v is a depth; for the
// others it is the dot size, at most S for a cell mean within the relief's range, and is turned
// into a number of plunges. s is S with the sign of the travel direction.
void DotRun::WriteCellDot(float v, float x, float y, float s) {
    const float ox = g_.Ox, oy = g_.Oy;
    switch (method_) {
        case 1:
            Put(op::ContourStart, x, y, 0);
            Put(op::Point3D, x, y, v);
            ++dots_;
            break;
        case 2: {
            const float w = v * g_.K;
            // The tool comes down on the side it travels from and rises on the other, so the order
            // of the two outer points follows forward_. Both lie at -Clearance, on the other side
            // of zero from the dot depth v.
            const float side = forward_ ? -w : w;
            Put(op::Point3D, x + side, y, -s_.Clearance);
            Put(op::Point3D, x, y, v);
            Put(op::Point3D, x - side, y, -s_.Clearance);
            ++dots_;
            break;
        }
        case 3:
            // Only the centre is written, so neighbouring dark cells join into one line whose
            // depth changes from centre to centre. EmitBand breaks the line at a white cell.
            Put(op::Point3D, x, y, v);
            ++dots_;
            break;
        case 4:
            // The depth is held for half a pitch and then runs to that of the next cell. With S =
            // 0.4 the first cell of a forward band starts its contour at 0, reaches its depth at
            // 0.4 and keeps it up to 0.8; the next depth is reached at 1.2.
            Put(op::Point3D, x, y, v);
            Put(op::Point3D, x + s, y, v);
            ++dots_;
            break;
        case 5: {
            // Zero to three plunges by darkness: v = 0.3 with S = 0.4 gives 2.25 and so 2.
            // Backward bands use the same positions moved by Ox, half a pitch, and visit them in
            // reverse, which staggers neighbouring bands and keeps the travel short.
            const int q = static_cast<int>(std::nearbyint(v / g_.S * 3));
            if (q <= 0) break;
            if (forward_) {
                Point(x, y);
                if (q >= 3) Point(x, y - 2 * oy);
                if (q >= 2) Point(x + ox, y - oy);
            } else if (q == 1) {
                Point(x + ox, y);
            } else if (q == 2) {
                Point(x + 2 * ox, y - oy);
                Point(x + ox, y);
            } else {
                Point(x + 2 * ox, y - oy);
                Point(x + ox, y - 2 * oy);
                Point(x + ox, y);
            }
            break;
        }
        case 6: {
            // Zero to six plunges, so v = 0.3 with S = 0.4 gives 4.5, which nearbyint rounds to
            // the even 4 in the default rounding mode. Backward bands use the forward positions
            // moved by Ox, here a quarter of the pitch, in reverse order.
            const int q = static_cast<int>(std::nearbyint(v / g_.S * 6));
            if (q <= 0) break;
            if (forward_) {
                switch (q) {
                    case 1: Point(x, y); break;
                    case 2:
                        Point(x - ox, y + oy);
                        Point(x + ox, y - oy);
                        break;
                    case 3:
                        Point(x - ox, y + oy);
                        Point(x - ox, y - oy);
                        Point(x + 2 * ox, y);
                        break;
                    // Four to six plunges share this branch: the four corners are always written,
                    // the fifth is the centre and the sixth lies between this cell and the next.
                    // The conditions stand where they do to keep the points in travel order.
                    default:
                        Point(x - ox, y + oy);
                        Point(x + ox, y + oy);
                        if (q >= 5) Point(x, y);
                        Point(x - ox, y - oy);
                        Point(x + ox, y - oy);
                        if (q >= 6) Point(x + 2 * ox, y);
                        break;
                }
            } else {
                switch (q) {
                    case 1: Point(x + ox, y); break;
                    case 2:
                        Point(x + 2 * ox, y - oy);
                        Point(x, y + oy);
                        break;
                    case 3:
                        Point(x + 3 * ox, y);
                        Point(x, y - oy);
                        Point(x, y + oy);
                        break;
                    default:
                        if (q >= 6) Point(x + 3 * ox, y);
                        Point(x + 2 * ox, y - oy);
                        Point(x, y - oy);
                        if (q >= 5) Point(x + ox, y);
                        Point(x + 2 * ox, y + oy);
                        Point(x, y + oy);
                        break;
                }
            }
            break;
        }
        case 8:
        case 9:
        case 10: ScatterSubDots(v, x, y); break;
        default: break;  // a stored method outside 1 .. 10 writes no records
    }
}

// The cells of one band from the column sums: cells of P wide; the cell still open at the
// row's end is dropped. A cell's dot size grows with its darkness.
void DotRun::EmitBand(const std::vector<int32_t>& sums, int32_t rows, float y) {
    // A band without rows has no mean. GeneratePhotoDots sends one when a single relief row passes
    // several band limits, and it must not flip the direction.
    if (rows <= 0) return;
    cellValues_.clear();
    const float range = static_cast<float>(h_.MaxRaw) - static_cast<float>(h_.MinRaw);
    float border = g_.P;
    int64_t cellSum = 0;
    int32_t columns = 0;
    for (int32_t i = 0; i < static_cast<int32_t>(h_.Columns); ++i) {
        // The column that passes the border closes the cell but already belongs to the next one.
        // With columns 0.25 wide and a pitch of 1, column 5 at 1.25 closes a cell of columns 0 to
        // 4, and column 9 at 2.25 closes one of columns 5 to 8. The mean uses the real number of
        // columns, so unequal cells keep their tone.
        if (static_cast<float>(i) * h_.CellSizeX > border) {
            const int64_t m = std::max<int64_t>(static_cast<int64_t>(columns) * rows, 1);
            const float mean = static_cast<float>(cellSum) / static_cast<float>(m);
            float value = -1;
            // A photo without grey range has no tone to turn into dots.
            if (range > 0) {
                // The brightest raw value gives 0 and the darkest S. With a range of 0 to 200, a
                // mean of 50 and S = 0.4, H is 0.75 * 0.4 = 0.3.
                const float H = (1 - (mean - static_cast<float>(h_.MinRaw)) / range) * g_.S;
                if (H >= kSmallestDot) {
                    // Methods 1 to 4 need a depth, which K derives from the size by the flank
                    // angle: at 45 degrees without extra depth K is 1 and 0.3 stays 0.3. The
                    // preview is given the size, not the depth.
                    value = method_ >= 1 && method_ <= 4 ? H * g_.K : H;
                    Preview(border - g_.S, y, H);
                }
            }
            cellValues_.push_back(value);
            border += g_.P;
            cellSum = 0;
            columns = 0;
        }
        cellSum += sums[static_cast<size_t>(i)];
        ++columns;
    }
    // Leaves without turning the direction, so a band too narrow for two cells does not count as a
    // pass.
    if (cellValues_.size() < 2) return;
    bool gap = true;
    const int32_t count = static_cast<int32_t>(cellValues_.size());
    const float s = forward_ ? g_.S : -g_.S;
    signStep_ = 0;
    for (int32_t j = 0; j < count; ++j) {
        // Backward bands read the stored cells from the right, while x is still computed from the
        // cell number k, so cell k lies at the same x in both directions.
        const int32_t k = forward_ ? j : count - 1 - j;
        const float v = cellValues_[static_cast<size_t>(k)];
        const float x = static_cast<float>(k) * g_.P + g_.S;
        if (v > 0) {
            // The first dark cell of the band or after a white one opens a new contour, so no line
            // is drawn across the white. Method 4 opens it half a pitch earlier to leave room for
            // the run down to depth.
            if (gap) {
                Put(op::ContourStart, method_ == 4 ? x - s : x, y, 0);
                gap = false;
            }
            WriteCellDot(v, x, y, s);
        } else {
            gap = true;
        }
    }
    forward_ = !forward_;
}

// Method 7: error diffusion along the band; a plunge whenever the dark sum passes two
// white columns.
void DotRun::EmitErrorBand(const std::vector<int32_t>& sums, int32_t rows, float y) {
    if (rows > 0) {
        // The sum a fully white column reaches over the band. 64 bits are needed because twice
        // this value and the running dark sum are compared with it.
        const int64_t white = static_cast<int64_t>(h_.MaxRaw) * rows;
        int64_t a = 0;
        const int32_t last = static_cast<int32_t>(h_.Columns) - 1;
        int32_t i = errorForward_ ? 0 : last;
        // A forward pass reads every column; a backward pass stops before column 0. A threshold
        // reached with the last column read gives no plunge, as the loop has already ended.
        while (errorForward_ ? i <= last : i >= 1) {
            // With MaxRaw 200 and 2 rows, white is 400. Columns that sum to 100 add 300 each, so
            // the total is 900 after three of them, more than 800, and the plunge falls on column
            // 3.
            if (a > 2 * white) {
                const float x = static_cast<float>(i) * h_.CellSizeX;
                Point(x, y);
                Preview(x, y, 0);
                // The excess over the threshold is dropped, not carried on. i stays where it is,
                // so this column is added to the new sum on the next turn.
                a = 0;
            } else {
                a += white - sums[static_cast<size_t>(i)];
                i += errorForward_ ? 1 : -1;
            }
        }
    }
    errorForward_ = !errorForward_;
}

void PutHeaderRecord(TToolHeader& header, int index, uint8_t opCode, float x, float y, float z) {
    header.Records[index] = TVectorRecord{opCode, x, y, z};
}

// A name part as a length byte and up to eleven characters in the twelve data bytes.
void PutNameRecord(TToolHeader& header, int index, uint8_t opCode, const std::string& text) {
    TVectorRecord r{opCode, 0, 0, 0};
    uint8_t bytes[12] = {};
    const size_t n = std::min<size_t>(text.size(), 11);
    bytes[0] = static_cast<uint8_t>(n);
    std::memcpy(bytes + 1, text.data(), n);
    // The bytes are copied into the floats as they are, not converted, so the name can be read
    // back from the record's data bytes. Text beyond eleven characters is cut, and unused bytes
    // stay 0.
    std::memcpy(&r.X, bytes, 4);
    std::memcpy(&r.Y, bytes + 4, 4);
    std::memcpy(&r.Z, bytes + 8, 4);
    header.Records[index] = r;
}

void BuildRasterToolHeader(const TPhotoSettings& s, const TPhotoDotGeometry& g, const TReliefHeader& h,
                           TToolHeader& header) {
    const float width = static_cast<float>(h.Columns) * h.CellSizeX;
    const float height = static_cast<float>(h.Rows) * h.CellSizeY;
    PutHeaderRecord(header, 0, op::ExtentsMin, 0, 0, 0);
    // A fully dark cell has size S, so S * K is the greatest depth methods 1 to 4 write.
    PutHeaderRecord(header, 1, op::ExtentsMax, width, height, g.S * g.K);
    PutHeaderRecord(header, 2, op::HeaderThird, 1.0f, 0, 0);
    PutHeaderRecord(header, 3, op::HeaderFourth, 1.0f, 0, 0);
    PutHeaderRecord(header, 4, op::ToolGeometry, 2.0f, s.TipWidth, s.FlankAngle);
    const uint8_t colour[4] = {0x00, 0x00, 0x80, 0x00};
    float colourZ = 0;
    // The four colour bytes travel in the Z field as raw bits; that number has no meaning as a
    // coordinate.
    std::memcpy(&colourZ, colour, 4);
    PutHeaderRecord(header, 5, op::ToolBall, 0, 0, colourZ);
    PutNameRecord(header, 6, op::ToolName1, "RasterCut2");
    PutNameRecord(header, 7, op::ToolName2, FormatNumber(8, 3, g.P));
    PutHeaderRecord(header, 8, 154, 0, 0, 0);
    PutHeaderRecord(header, 9, 155, 0, 0, 5.0f);
    PutHeaderRecord(header, 10, 156, 5.0f, s.DotDepth, s.Clearance);
    PutHeaderRecord(header, 11, 157, 30000.0f, 0, 1.0f);
    PutHeaderRecord(header, 12, op::PathEnd, 0, 0, 0);
}

// Records 0, 1 and 3 of the block at the file's start get the picture rectangle and the
// count, and the end record follows the dots.
void FinishRasterBlock(const std::string& target, int32_t start, const TReliefHeader& h, TToolHeader& header) {
    // OpenChannel leaves 0 here when it fails, and the header then stays as first written. Channel
    // numbers count from 1, hence the - 1 when indexing ChannelFiles.
    uint8_t channel = 0;
    OpenChannel(target, 1, channel, 2);
    if (channel == 0) return;
    SeekChannelEnd(channel);
    // The size is taken after the writer has closed, so it includes all dots. start is the record
    // count from before the block, so blocks already in the file keep their headers.
    const int32_t end = FileSizeChecked(ChannelFiles[channel - 1]);
    TWorldRect picture;
    picture.X2 = static_cast<float>(h.Columns) * h.CellSizeX;
    picture.Y2 = static_cast<float>(h.Rows) * h.CellSizeY;
    FinishToolHeader(channel, picture, header, start, end);
    CloseChannel(channel);
}

}  // namespace

// Derives the sizes that the header, the band loop and DotRun share; each must use the same result
// or dots and bands would not line up. S is half the pitch P, and Ox and Oy are the steps between
// plunges inside a cell.
TPhotoDotGeometry ComputePhotoDotGeometry(const TPhotoSettings& s) {
    TPhotoDotGeometry g;
    g.K = Cotangent(s.FlankAngle);
    // K is 0 at a flank angle of 0, and the dot is then as wide as the tip at any depth. At 45
    // degrees, a depth of 0.2 and a tip of 0.1, base is 0.3, so method 5 gets S = 0.465 and P =
    // 0.93.
    const float dTanA = g.K != 0 ? s.DotDepth / g.K : 0.0f;
    const float base = dTanA + s.TipWidth;
    // A positive density setting enlarges the cells of methods 8 to 10 and so moves their sub-dots
    // apart; a negative one packs them closer.
    const float density = 1 + s.DitherDensity;
    switch (s.RasterMethod) {
        case 5: g.S = base * 1.55f; break;
        case 6: g.S = base * 2.4f; break;
        case 7: g.S = base * 0.9f; break;
        case 8: g.S = base * 1.5f * density; break;
        case 9: g.S = base * 2.0f * density; break;
        case 10: g.S = base * 2.5f * density; break;
        default:
            // Grey levels are rounded here, so the engraved pitch can differ a little from the one
            // entered. A pitch of 0.85 with a tip of 0.1 is stored as 18.0625 levels, rounds to 18
            // and gives a pitch of about 0.849.
            g.S = std::sqrt(std::nearbyint(s.GreyLevels)) * s.TipWidth;
            g.K *= 1 + s.ExtraDepth / 100;
            break;
    }
    g.P = 2 * g.S;
    g.Ox = g.Oy = g.P;
    switch (s.RasterMethod) {
        case 5: g.Ox = g.P / 2, g.Oy = g.P / 3; break;
        case 6: g.Ox = g.P / 4, g.Oy = g.P / 3; break;
        case 8: g.Ox = g.Oy = g.P / 3; break;
        case 9: g.Ox = g.Oy = g.P / 4; break;
        case 10: g.Ox = g.Oy = g.P / 5; break;
        default: break;
    }
    return g;
}

// Fills the table with a cubic Bezier curve from (0, 0) to (1, 1). Contrast 0 puts the inner
// control points on the ends, which gives a straight line. Contrast 0.5 gives c = 0.9 and an
// S-shaped curve that passes near (0.41, 0.16), so light tones get fewer dots and dark ones more.
void BuildToneCurve(float contrast, float* table) {
    const float c = contrast * 1.8f;
    float p1x = c, p1y = 0, p2x = 1 - c, p2y = 1;
    // Negative contrast moves the control points along the other axis, so the curve is steep at
    // both ends and flat in the middle. For c between -1 and 1 neither x nor y runs backwards; the
    // dialog's limits of 0.5 keep c within 0.9.
    if (c < 0) {
        p1x = 0, p1y = -c;
        p2x = 1, p2y = 1 + c;
    }
    std::vector<TProfilePoint> points;
    points.push_back(TProfilePoint{11, 0, 0});
    for (int i = 0; i < 20; ++i) {
        const float t = static_cast<float>(i) / 19.0f;
        const float u = 1 - t;
        const float x = 3 * u * u * t * p1x + 3 * u * t * t * p2x + t * t * t;
        const float y = 3 * u * u * t * p1y + 3 * u * t * t * p2y + t * t * t;
        points.push_back(TProfilePoint{10, x, y});
    }
    static TProfileTable profile;  // 40 kB: kept off the stack
    // The table is shared between calls, so they must not overlap; the heights are copied out
    // before returning.
    ResampleProfile(points.data(), static_cast<int32_t>(points.size()), profile, 1.0f, 1.0f);
    std::copy(profile.Heights, profile.Heights + kToneEntries, table);
}

// Writes one block of header and dots to target and returns whether the writer closed without
// failure. The work layers are cleared first, so they are gone even when the relief cannot be
// opened. A run stopped with Escape keeps the dots of the bands closed so far and still completes
// its header.
bool GeneratePhotoDots(const std::string& target, const TPhotoSettings& settings) {
    ClearWorkLayerFiles();
    if (settings.RasterMethod >= 8 && settings.RasterMethod <= 10) Randomize();

    RecordReader in(sizeof(int16_t), 32768);
    if (!in.Open(ReliefFileName)) return false;
    TReliefHeader h{};
    int16_t words[64] = {};
    // The 128 header bytes are read through the same word reader as the picture, which leaves it
    // at the first value of the first row.
    for (int16_t& w : words) {
        if (!in.Next(&w)) return false;  // a header that cannot be read whole: nothing written
    }
    std::memcpy(&h, words, sizeof h);

    EnsureFileExists(target);
    // Must be read before anything is appended: it marks where this block's header begins for
    // FinishRasterBlock.
    const int32_t start = GetRecordCount(target);
    RecordWriter out(sizeof(TVectorRecord), kBlockRecords);
    if (!out.OpenAppend(target)) return false;
    const TPhotoDotGeometry g = ComputePhotoDotGeometry(settings);
    TToolHeader header{};
    BuildRasterToolHeader(settings, g, h, header);
    out.PutMany(header.Records, kToolHeaderRecords);

    DotRun run(settings, h, out);
    const int32_t columns = std::min<int32_t>(h.Columns, kMaxRowCells);
    std::vector<int32_t> sums(static_cast<size_t>(columns), 0);
    std::vector<int16_t> row(static_cast<size_t>(columns), 0);
    const float totalHeight = static_cast<float>(h.Rows) * h.CellSizeY;
    const bool error = settings.RasterMethod == 7;
    const int16_t margin = settings.RasterMethod >= 5 && settings.RasterMethod <= 7 ? settings.WhiteMargin : 0;
    // Only methods 5 to 7 use the margin. With MaxRaw 1000 and a margin of 50, values from 951
    // count as 1000, so nearly white areas add no darkness; 950 is kept.
    const int32_t whiteLimit = static_cast<int32_t>(h.MaxRaw) - margin;
    auto emit = [&](int32_t rows, float y) {
        if (error) {
            run.EmitErrorBand(sums, rows, y);
        } else {
            run.EmitBand(sums, rows, y);
        }
        std::fill(sums.begin(), sums.end(), 0);
    };

    StartProgress(h.Rows);
    // Distance from the picture's top edge that the current band must pass. With rows 0.25 high
    // and a pitch of 1, the first band closes after row 5 at 1.25. An 8-row picture ends at 2.0,
    // which does not pass the second limit, so rows 6 to 8 are dropped.
    float limit = g.P;
    int32_t o = 0, n = 0;
    // A pitch of 0 would never close a band: then every row is one band.
    const bool flat = !(g.P > 0);
    while (columns > 0) {
        // A band closes once its rows reach past the band limit, also when that happens with the
        // last row of the picture.
        if (flat ? n > 0 : static_cast<float>(o) * h.CellSizeY > limit) {
            // Relief rows run from the top while y counts from the bottom. The first band has
            // limit = P and so lies S below the top edge, in the middle of its pitch.
            emit(n, totalHeight - (limit - g.S));
            limit += g.P;
            n = 0;
            // Tests the next limit before reading on, since one row may pass several. With rows
            // 0.5 high and a pitch of 0.2, the first row closes a band of one row and then an
            // empty one at limit 0.4.
            continue;
        }
        if (o >= static_cast<int32_t>(h.Rows)) break;
        bool whole = true;
        for (int32_t c = 0; c < columns && whole; ++c) whole = in.Next(&row[static_cast<size_t>(c)]);
        // A row cut short is dropped whole, because a partly filled row would mix in values of the
        // row before.
        if (!whole) break;
        ++o;
        ++n;
        UpdateProgress(o);
        for (int32_t c = 0; c < columns; ++c) {
            const int16_t v = row[static_cast<size_t>(c)];
            // 32 bits hold the sum of at least 65536 rows of 16-bit values.
            sums[static_cast<size_t>(c)] += margin > 0 && v > whiteLimit ? h.MaxRaw : v;
        }
        if (EscapePressed()) break;
    }
    // The rows of a last band that did not reach its limit are not engraved.
    ClearProgressBar();
    // The writer has to be closed before FinishRasterBlock reopens the file, otherwise buffered
    // dots would be missing from its size.
    const bool written = out.Close();
    TToolHeader finished = header;
    FinishRasterBlock(target, start, h, finished);
    return written;
}

// ---- Dialogs ------------------------------------------------------------------------------------

void ClampRasterPitch(TPhotoSettings& s) {
    // Keeps the pitch at four tip widths or more, which means at least 4 grey levels. One level
    // with a tip of 0.1 gives a pitch of 0.2, which is raised to 0.4 and stored as 4 levels. A tip
    // width of 0 leaves the levels alone, as nothing can be divided by it.
    float pitch = 2 * std::sqrt(s.GreyLevels) * s.TipWidth;
    if (pitch < 4 * s.TipWidth) pitch = 4 * s.TipWidth;
    if (s.TipWidth > 0) s.GreyLevels = (pitch / s.TipWidth / 2) * (pitch / s.TipWidth / 2);
}

namespace {

constexpr int16_t kMsgRasterTitle = 440;
constexpr int16_t kMsgDitherTitle = 1260;
constexpr int16_t kMsgPictureSize = 3486;
constexpr int16_t kMsgShownDepth = 2722;
constexpr int16_t kMsgDotsAcross = 3852;
constexpr int16_t kMsgDotsDown = 3853;
constexpr int16_t kMsgDotsTotal = 3487;
constexpr int16_t kMsgTipWidth = 3508;
constexpr int16_t kMsgFlankAngle = 3509;
constexpr int16_t kMsgClearance = 2905;
constexpr int16_t kMsgMethod = 687;
constexpr int16_t kMsgPitch = 441;
constexpr int16_t kMsgExtraDepth = 471;
constexpr int16_t kMsgHelp = 1154;
constexpr int16_t kMsgOk = 2040;
constexpr int16_t kMsgDepth = 2906;
constexpr int16_t kMsgDensity = 2140;
constexpr int16_t kMsgScatter = 3928;
constexpr int16_t kMsgBrightness = 3365;
constexpr int16_t kMsgContrast = 1041;
constexpr int16_t kMsgInvert = 3929;
constexpr int16_t kRasterMethodNames[4] = {1484, 1486, 1485, 3488};
constexpr uint16_t kRasterDotsCode = 1763;
constexpr uint16_t kDitherCode = 1764;

float TanDegrees(float degrees) { return static_cast<float>(std::tan(degrees * M_PI / 180.0)); }

float RasterPitch(const TPhotoSettings& s) { return 2 * std::sqrt(std::max(s.GreyLevels, 0.0f)) * s.TipWidth; }

void GreyLevelsFromPitch(TPhotoSettings& s, float pitch) {
    if (s.TipWidth > 0) s.GreyLevels = (pitch / s.TipWidth / 2) * (pitch / s.TipWidth / 2);
}

// The info panel of both dialogs: picture size, the depth or dot width, the dot counts and
// four explanation lines.
void DrawPhotoInfoPanel(const TReliefHeader& h, float depth, float divisor, bool total, const int16_t* lines) {
    const float width = static_cast<float>(h.Columns) * h.CellSizeX;
    const float height = static_cast<float>(h.Rows) * h.CellSizeY;
    const int32_t across = divisor > 0 ? static_cast<int32_t>(width / divisor) : 0;
    const int32_t down = divisor > 0 ? static_cast<int32_t>(height / divisor) : 0;
    TParameterSummary pairs;
    pairs[0] = {GetMessageText(kMsgPictureSize, -30), FormatPhotoValue(width) + " x " + FormatPhotoValue(height)};
    pairs[1] = {GetMessageText(kMsgShownDepth, -30), FormatPhotoValue(depth)};
    pairs[2] = {GetMessageText(kMsgDotsAcross, -30), std::to_string(across)};
    pairs[3] = {GetMessageText(kMsgDotsDown, -30), std::to_string(down)};
    // The product is formed in 64 bits, since two counts that each fit 32 bits can overflow
    // together.
    if (total) pairs[4] = {GetMessageText(kMsgDotsTotal, -30), std::to_string(int64_t{across} * down)};
    for (int i = 0; i < 4 && lines[i] != 0; ++i) {
        // Two explanation lines share one row. They start at row 5 when the total takes row 4,
        // otherwise at row 4; a message number of 0 ends them early.
        auto& pair = pairs[static_cast<size_t>(total ? 5 + i / 2 : 4 + i / 2)];
        if (!pair.first.empty()) pair.first += ' ';
        pair.first += GetMessageText(lines[i], -39);
    }
    ShowParameterSummary(pairs);
}

}  // namespace

// Repeats menu and edit until OK sets exit code 2 or leaving the menu sets 3. Edits go straight
// into s, also before a cancel, so the caller must pass a copy it can discard.
void RunRasterDotsDialog(TPhotoSettings& s, const TReliefHeader& header, uint8_t& exitCode) {
    exitCode = 0;
    // Both dialogs share one stored method. One left by the dither dialog, such as 9, opens here
    // as 4.
    if (s.RasterMethod > 4) s.RasterMethod = 4;
    if (s.RasterMethod < 1) s.RasterMethod = 1;
    PhotoDialogPicture picture("RasterCut1.gif", "_BildDat1.gif");
    static constexpr int16_t kLines[4] = {3489, 3490, 3491, 3492};
    while (exitCode == 0) {
        // Recomputed on every pass, because the grey levels are what is stored and the last edit
        // may have changed them.
        float pitch = RasterPitch(s);
        const float tanA = TanDegrees(s.FlankAngle);
        const float depth = tanA != 0 ? (pitch - s.TipWidth) / tanA : 0.0f;
        DrawPhotoInfoPanel(header, depth, pitch, true, kLines);
        TChoiceMenu menu;
        InitPhotoDialogMenu(menu, GetMessageText(kMsgRasterTitle, -39), picture);
        SetPhotoMenuItem(menu, 1, GetMessageText(kMsgTipWidth, -30) + FormatPhotoValue(s.TipWidth), "_SPEZSPITZVERS");
        SetPhotoMenuItem(menu, 2, GetMessageText(kMsgFlankAngle, -30) + FormatPhotoValue(s.FlankAngle), "WERKZFWI");
        SetPhotoMenuItem(menu, 3, GetMessageText(kMsgClearance, -30) + " [mm]:" + FormatPhotoValue(s.Clearance),
                         "WERKZOFF");
        SetPhotoMenuItem(menu, 4,
                         GetMessageText(kMsgMethod, -30) + ":" +
                             GetMessageText(kRasterMethodNames[std::clamp<int16_t>(s.RasterMethod, 1, 4) - 1], -30),
                         "_RASTVERFAHREN");
        SetPhotoMenuItem(menu, 5, GetMessageText(kMsgPitch, -30) + FormatPhotoValue(pitch), "_BOHRMATRIX");
        SetPhotoMenuItem(menu, 6, GetMessageText(kMsgExtraDepth, -30) + ":" + FormatPhotoValue(s.ExtraDepth),
                         "RelRechtIntp");
        SetPhotoMenuItem(menu, 7, GetMessageText(kMsgHelp, -30), "HILFE_W", kPhotoItemHelp);
        SetPhotoMenuItem(menu, 8, GetMessageText(kMsgOk, -30), "OK", kPhotoItemOk);
        RunPhotoDialogMenu(menu);
        uint8_t edit = 0;
        switch (menu.Choice) {
            case 0: exitCode = 3; break;
            case 1:
                s.TipWidth = EditedPhotoValue(GetMessageText(2902, -30), 1, s.TipWidth, 0.01f, 1.0f, 0.05f, edit);
                // pitch still holds the value from before the edit, so a new tip width keeps the
                // pitch and changes the levels: with pitch 0.8, going from tip 0.1 to 0.2 turns 16
                // levels into 4.
                GreyLevelsFromPitch(s, pitch);
                break;
            case 2: s.FlankAngle = EditedPhotoValue(GetMessageText(2904, -30), 2, s.FlankAngle, 1, 85, 5, edit); break;
            case 3:
                s.Clearance = EditedPhotoValue(GetMessageText(2905, -30), 3, s.Clearance, 0, 100, 0.1f, edit);
                break;
            case 4: s.RasterMethod = static_cast<int16_t>(s.RasterMethod >= 4 ? 1 : s.RasterMethod + 1); break;
            case 5:
                // pitch is a local float, so the hook can edit it in place; fields of s go through
                // EditedPhotoValue and its copy.
                EditPhotoValueTestSeam(GetMessageText(kMsgPitch, -30), 5, pitch, 0.1f, 10, 0.05f, edit);
                GreyLevelsFromPitch(s, pitch);
                break;
            case 6:
                s.ExtraDepth = EditedPhotoValue(GetMessageText(kMsgExtraDepth, -30), 6, s.ExtraDepth, -50, 50, 1, edit);
                break;
            case 7: ShowPhotoHelp(kRasterDotsCode); break;
            case 8: exitCode = 2; break;
            default: break;
        }
    }
    if (exitCode != 3) ClampRasterPitch(s);
}

// Same loop and exit codes as RunRasterDotsDialog, for methods 8 to 10. Any other stored method is
// replaced by 9, the one with 16 sub-dots.
void RunDitherDialog(TPhotoSettings& s, const TReliefHeader& header, uint8_t& exitCode) {
    exitCode = 0;
    if (s.RasterMethod < 8 || s.RasterMethod > 10) s.RasterMethod = 9;
    PhotoDialogPicture picture("DitherGrob0.gif", "_BildDat1.gif");
    static constexpr int16_t kLines[4] = {3510, 3511, 3512, 3513};
    static constexpr int16_t kEditLines[4][4] = {
        {3493, 3494, 3495, 0}, {3496, 3514, 3515, 0}, {3499, 3500, 3501, 0}, {3516, 3517, 3518, 0}};
    // Width of the cut at the surface, widened by the flank on both sides: tip 0.1, depth 0.2 and
    // 45 degrees give 0.5. The panel divides the picture size by it to get the dot counts.
    auto dotWidth = [&] { return s.TipWidth + 2 * s.DotDepth * TanDegrees(s.FlankAngle); };
    while (exitCode == 0) {
        DrawPhotoInfoPanel(header, s.DotDepth, dotWidth(), false, kLines);
        TChoiceMenu menu;
        InitPhotoDialogMenu(menu, GetMessageText(kMsgDitherTitle, -39), picture);
        SetPhotoMenuItem(menu, 1, GetMessageText(kMsgTipWidth, -30) + FormatPhotoValue(s.TipWidth), "_SPEZSPITZVERS");
        SetPhotoMenuItem(menu, 2, GetMessageText(kMsgFlankAngle, -30) + FormatPhotoValue(s.FlankAngle), "WERKZFWI");
        SetPhotoMenuItem(menu, 3, GetMessageText(kMsgClearance, -30) + " [mm]:" + FormatPhotoValue(s.Clearance),
                         "WERKZOFF");
        SetPhotoMenuItem(menu, 4, GetMessageText(kMsgDepth, -30) + " [mm]:" + FormatPhotoValue(s.DotDepth), "WerkzFEt");
        SetPhotoMenuItem(menu, 5,
                         GetMessageText(kMsgDensity, -20) + " [-0,5..+0,5]:  " + FormatPhotoValue(s.DitherDensity),
                         "_DITHERDICHTE");
        SetPhotoMenuItem(menu, 6, GetMessageText(kMsgScatter, -20) + " [0..1]:  " + FormatPhotoValue(s.DitherScatter),
                         "_DITHERSTREU");
        SetPhotoMenuItem(menu, 7,
                         GetMessageText(kMsgBrightness, -20) + " [-0,5..+0,5]:  " +
                             FormatPhotoValue(s.DitherBrightness),
                         "_DIHERHELL");
        SetPhotoMenuItem(menu, 8, GetMessageText(kMsgContrast, -20) + " [-0,5..+0,5]:  " + FormatPhotoValue(s.Contrast),
                         "RelDZGraf");
        SetPhotoMenuItem(menu, 9,
                         GetMessageText(kMsgInvert, -20) + ":  " + GetMessageText(s.Invert != 0 ? kMsgYes : kMsgNo, -8),
                         "_GRAFINVERS");
        static constexpr const char* kSubDots[3] = {"  9p", " 16p", " 25p"};
        SetPhotoMenuItem(menu, 10,
                         GetMessageText(kMsgMethod, -20) + ":  " + GetMessageText(kMsgDitherTitle, -16) +
                             kSubDots[std::clamp<int16_t>(s.RasterMethod, 8, 10) - 8],
                         "_DITHERVERF");
        SetPhotoMenuItem(menu, 11, GetMessageText(kMsgHelp, -30), "HILFE_W", kPhotoItemHelp);
        SetPhotoMenuItem(menu, 12, GetMessageText(kMsgOk, -30), "OK", kPhotoItemOk);
        RunPhotoDialogMenu(menu);
        uint8_t edit = 0;
        const int16_t choice = menu.Choice;
        // Shows the explanation of the chosen value beside its edit; the next pass of the loop
        // brings back the general lines.
        if (choice >= 1 && choice <= 4) DrawPhotoInfoPanel(header, s.DotDepth, dotWidth(), false, kEditLines[choice - 1]);
        switch (choice) {
            case 0: exitCode = 3; break;
            case 1:
                s.TipWidth = EditedPhotoValue(GetMessageText(2902, -30), 1, s.TipWidth, 0.01f, 1.0f, 0.05f, edit);
                break;
            case 2: s.FlankAngle = EditedPhotoValue(GetMessageText(2904, -30), 2, s.FlankAngle, 0, 85, 5, edit); break;
            case 3:
                s.Clearance = EditedPhotoValue(GetMessageText(2905, -30), 3, s.Clearance, 0, 100, 0.1f, edit);
                break;
            case 4:
                s.DotDepth = EditedPhotoValue(GetMessageText(kMsgDepth, -30), 4, s.DotDepth, 0, 10, 0.05f, edit);
                break;
            case 5:
                s.DitherDensity =
                    EditedPhotoValue(GetMessageText(kMsgDensity, -30), 5, s.DitherDensity, -0.5f, 0.5f, 0.05f, edit);
                break;
            case 6:
                s.DitherScatter =
                    EditedPhotoValue(GetMessageText(kMsgScatter, -30), 6, s.DitherScatter, 0, 1, 0.05f, edit);
                break;
            case 7:
                s.DitherBrightness = EditedPhotoValue(GetMessageText(kMsgBrightness, -30), 7, s.DitherBrightness, -0.5f,
                                                      0.5f, 0.05f, edit);
                break;
            case 8:
                s.Contrast =
                    EditedPhotoValue(GetMessageText(kMsgContrast, -30), 8, s.Contrast, -0.5f, 0.5f, 0.05f, edit);
                break;
            case 9: s.Invert = s.Invert != 0 ? 0 : 1; break;
            case 10: s.RasterMethod = static_cast<int16_t>(s.RasterMethod >= 10 ? 8 : s.RasterMethod + 1); break;
            case 11: ShowPhotoHelp(kDitherCode); break;
            case 12: exitCode = 2; break;
            default: break;
        }
    }
}

// Returns true only when dots were generated and written. Kind 0 opens the raster dialog, any
// other value the dither dialog.
bool RunPhotoRasterEngraving(int kind) {
    if (!ReliefFilePresent(ReliefFileName)) {
        ShowErrorMessage(kMsgNoReliefData);
        return false;
    }
    RedrawInRect("", PlateRect, 7);
    TPhotoSettings stored = ReadPhotoSettings();
    TPhotoSettings s = stored;
    TReliefHeader header{};
    ReadReliefHeaderQuiet(ReliefFileName, header);
    uint8_t exitCode = 0;
    if (kind == 0) {
        RunRasterDotsDialog(s, header, exitCode);
    } else {
        RunDitherDialog(s, header, exitCode);
    }
    // Leaves before anything is stored or cleared, so a cancel keeps both the saved settings and
    // the work layers.
    if (exitCode == 3) return false;
    WritePhotoSettings(s);
    return GeneratePhotoDots(WLayerFileName(0), s);
}

}  // namespace zevo
