/*
 * Finds kerning values by drawing two characters into a raster and counting the free cells between
 * them. ComputeAutoKerning drives the run: it flattens glyphs on demand, draws the left one and
 * takes its profile with MeasureLeftProfile, then redraws the right part for each partner and lets
 * MeasurePairGap turn both profiles into a value. The measuring functions share one
 * TKerningWindow, so the left profile, LeftLimit and LeftArea must be in place before a gap is
 * measured, and they serve until the left character changes. RunKerningEditor loads the font and
 * asks for the free space first.
 */
#include "text/AutoKerning.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/CharacterSetFile.h"
#include "core/Colours.h"
#include "core/GeneralSettings.h"
#include "core/Messages.h"
#include "core/SystemServices.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "text/GlyphCoding.h"
#include "text/GlyphEditorView.h"
#include "text/HzeFont.h"
#include "text/PairSpacing.h"
#include "ui/ParamForms.h"
#include "ui/ProgressBar.h"
#include "ui/Questions.h"
#include "ui/StatusLine.h"
#include "ui/ViewFurniture.h"
#include "ui/Waits.h"

namespace zevo {

namespace {

constexpr const char* kLeftGlyphFile = "VekAR2.TMP";
constexpr const char* kRightGlyphFile = "VekAR4.TMP";
constexpr float kPairX = 10.0f;
// The sums for LeftLimit and RightLimit in ComputeAutoKerning add a literal 3 in place of this
// edge, so they must change together with it.
constexpr float kLeftEdge = -3.0f;
// Caps in mm how far the window reaches to either side of the pair column; at 5 the left limit is
// column (10 - 5 + 3) x 10 = 80 and cannot lie further left.
constexpr float kHalfLimit = 5.0f;
constexpr uint8_t kDecodeResolution = 5;
constexpr uint32_t kShowEveryMs = 40;

std::string Fixed2(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

// The placed points of a glyph; Big when it has kKerningBufferPoints or more.
struct TGlyphPoints {
    std::vector<TVectorRecord> Points;
    bool Big = false;
};

// A contour start only sets the pen and each later point draws on from there, so the records must
// come in contour order. Other ops are passed over.
void DrawPoints(TGlyphRaster& raster, const TVectorRecord* points, int32_t count, float penWidth, float dx) {
    for (int32_t k = 0; k < count; ++k) {
        const TVectorRecord& p = points[k];
        const float x = p.X + dx;
        if (p.Op == op::ContourStart) {
            if (penWidth > 0) SetRasterPenWidth(raster, x, p.Y, penWidth);
            else SetRasterPen(raster, x, p.Y);
        } else if (p.Op == op::Point || p.Op == 12) {
            if (penWidth > 0) RasterThickLineTo(raster, x, p.Y, penWidth);
            else RasterLineTo(raster, x, p.Y);
        }
    }
}

// The flattened glyph of code at the origin (arcs and curves at resolution 5).
TGlyphPoints FlattenedGlyph(uint16_t code) {
    TGlyphPoints out;
    std::vector<TVectorRecord> records;
    TGlyphReader reader;
    if (reader.Open(code, true)) {
        TVectorRecord r{};
        while (reader.Next(r)) records.push_back(r);
    }
    // Both settings are globals that FlattenGlyphRecords works under, so they are put back
    // straight after the call; an early return between would leave the coarse values in force.
    const uint8_t resolution = CurveResolution;
    const int16_t precision = ArcPrecision;
    CurveResolution = kDecodeResolution;
    ArcPrecision = kDecodeResolution;
    FlattenGlyphRecords(records.data(), records.size(), out.Points);
    CurveResolution = resolution;
    ArcPrecision = precision;
    // Exactly 5000 points already count as too many, so a glyph that is not Big has at most 4999.
    if (static_cast<int32_t>(out.Points.size()) >= kKerningBufferPoints) {
        out.Points.clear();
        out.Big = true;
    }
    return out;
}

// A glyph too big for the record buffer: rendered into a file and drawn from there.
void DrawThroughFile(TGlyphRaster& raster, uint16_t code, float x, float penWidth, const char* file) {
    // When the file cannot be rendered nothing is drawn, and the pair is measured as if this
    // character had no ink.
    if (!RenderGlyphIntoFile(file, code, x)) return;
    RasterizeVectorFile(raster, file, false, penWidth);
}

// The bytes of a raster row; the kerning raster is one block, so rows lie whole in it.
const uint8_t* RowBytes(const TGlyphRaster& raster, int32_t row) {
    // Callers test for null: in the profiles a row outside the raster is not scanned and counts as
    // 0 free cells.
    if (row < 0 || row >= raster.Height) return nullptr;
    return RasterByte(raster, row * raster.BytesPerRow);
}

// Clears the columns from column to the right edge in every row.
void ClearRightPart(TGlyphRaster& raster, int32_t column) {
    // Walking a row by pointer needs it whole in memory, which holds for a single block; otherwise
    // the fill goes through FillRasterRows.
    if (raster.BlockCount != 1) {
        FillRasterRows(raster, column, 0, raster.Height - 1, raster.Width);
        return;
    }
    const int32_t first = column / 8;
    // Keeps the cells of the first byte left of column, the highest bit being the leftmost cell.
    // For column 129 the byte is 16 and the mask 0x80, so cell 128 stays while 129 to 135 are
    // cleared.
    const uint8_t keep = static_cast<uint8_t>(~(0xFF >> (column % 8)));
    for (int32_t r = 0; r < raster.Height; ++r) {
        uint8_t* row = const_cast<uint8_t*>(RowBytes(raster, r));
        if (row == nullptr) continue;
        row[first] &= keep;
        std::fill(row + first + 1, row + raster.BytesPerRow, uint8_t{0});
    }
}

}  // namespace

void DecodeGlyphToBuffer(const TGlyphPlacement& placement, int32_t& count) {
    count = 0;
    if (RecordBuffer == nullptr) return;
    const TGlyphPoints g = FlattenedGlyph(placement.Code);
    if (g.Big) {
        // This count doubles as the mark for an oversized glyph; a normal one ends at 4999 or
        // less, which also bounds the writes below.
        count = kKerningBufferPoints;
        return;
    }
    for (const TVectorRecord& p : g.Points) {
        TVectorRecord& r = RecordBuffer[count++];
        r = p;
        // WidthFactor stretches x alone. With Scale 2, WidthFactor 0.5 and X 10, a point at x = 3
        // lands at 3 x 2 x 0.5 + 10 = 13.
        r.X = p.X * placement.Scale * placement.WidthFactor + placement.X;
        r.Y = p.Y * placement.Scale + placement.Y;
    }
}

void DrawBufferIntoRaster(TGlyphRaster& raster, int32_t count, float penWidth) {
    if (RecordBuffer == nullptr) return;
    DrawPoints(raster, RecordBuffer, std::clamp<int32_t>(count, 0, kKerningBufferPoints), penWidth, 0);
}

void MeasureLeftProfile(const TGlyphRaster& raster, TKerningWindow& w) {
    for (int32_t r = 0; r <= w.RowTop; ++r) {
        const uint8_t* row = RowBytes(raster, r);
        int32_t c = w.C10;
        // Byte by byte: the inked cells of a byte at or left of c, the nearest one ends the
        // scan; a byte without one sends c to the last cell of the byte before.
        while (row != nullptr && c > w.LeftLimit) {
            // From c = 129 the mask is 0xC0, cells 128 and 129. The lowest set bit is the inked
            // cell nearest to c: ink 0x80 has 7 trailing zeros, giving cell 128 and a profile of
            // 1.
            const uint8_t ink = static_cast<uint8_t>(row[c / 8] & (0xFF << (7 - c % 8)));
            if (ink != 0) {
                c = (c / 8) * 8 + 7 - std::countr_zero(ink);
                break;
            }
            c = (c / 8) * 8 - 1;
        }
        // The byte steps can overshoot the limit, even to -1 from the first byte; ink found beyond
        // it counts as standing at the limit.
        c = std::max(c, w.LeftLimit);
        w.Left[r] = w.C10 - c;
    }
}

int16_t MeasurePairGap(const TGlyphRaster& raster, TKerningWindow& w, float freeSpace) {
    double sum = 0;
    int32_t gap = INT32_MAX;
    for (int32_t r = 0; r <= w.RowTop; ++r) {
        const uint8_t* row = RowBytes(raster, r);
        int32_t c = w.C10;
        // Byte by byte: the inked cells of a byte at or right of c, the nearest one ends the
        // scan; a byte without one sends c to the first cell of the next.
        while (row != nullptr && c < w.RightLimit) {
            // From c = 129 the mask is 0x7F, so cell 128, which belongs to the left side, is not
            // seen. Here the highest set bit is the nearest ink.
            const uint8_t ink = static_cast<uint8_t>(row[c / 8] & (0xFF >> (c % 8)));
            if (ink != 0) {
                c = (c / 8) * 8 + std::countl_zero(ink);
                break;
            }
            c = (c / 8 + 1) * 8;
        }
        c = std::min(c, w.RightLimit);
        w.Right[r] = c - w.C10;
        sum += w.Left[r] + w.Right[r];
        gap = std::min(gap, w.Left[r] + w.Right[r]);
    }
    const double area = w.LeftArea + w.RightArea;
    const double f = area > 0 ? sum / area : 0.0;
    // The gap is in cells of 0.1 mm, so m is in tenths too. With gap 12, f 0.5 and freeSpace 0.4,
    // m is 6, k is 0.5 x 0.4 - 0.6 = -0.4 mm and the result is -4.
    const double m = std::nearbyint(gap / 10.0 * f * 10.0);
    const double k = (1 - f) * freeSpace - m / 10.0;
    w.FreeRatio = f;
    w.Kerning = k;
    // Clamped while still a double, because converting an out-of-range value to int16_t would not
    // give a usable number.
    return static_cast<int16_t>(std::clamp(std::nearbyint(k * 10.0), -32768.0, 32767.0));
}

void ComputeAutoKerning(TFontEditorState& font, uint8_t mode, float freeSpace) {
    // NaN passes through std::clamp unchanged, so it is replaced beforehand; the range then fits
    // the header byte, 2.55 becoming 255.
    freeSpace = std::isnan(freeSpace) ? 0.0f : std::clamp(freeSpace, 0.0f, kKerningFreeSpaceMax);
    CurrentFontHeader.AutoSpacingGap = static_cast<uint8_t>(std::nearbyint(freeSpace * 100.0f));
    ClearStatusLine();
    WriteTextAt(1, 2, font.FontFile + "  Fr=" + Fixed2(freeSpace) + "   ", kColourWhite, kColourBlack, false);
    WriteTextAt(26, 2, "Kerning ", kColourWhite, kColourBlack, false);

    TGlyphRaster raster;
    raster.MinX = kLeftEdge;
    // The rows run from this edge to MaxY; the RowTop sum repeats both numbers and has to follow
    // them.
    raster.MinY = -3.75f;
    raster.MaxX = 24.0f;
    raster.MaxY = 12.0f;
    raster.PixelSizeX = raster.PixelSizeY = 0.1f;
    raster.Mode = 3;
    CreateGlyphRaster(raster);
    const float pen = freeSpace * 2.0f * 1.055f;
    if (mode == 1) {
        if (!KerningTable) MarkKerningTableAbsent();
        ClearKerningTable();
    }
    RecordBufferHold hold;
    if (raster.Error == 0) {
        // One step for each code from 33 to 255; i - 32 therefore runs from 1 to 223.
        StartProgress(223);
        TKerningWindow w;
        w.C10 = static_cast<int32_t>(std::lround((kPairX - kLeftEdge) * 10)) - 1;
        // 157.5 is a tie and nearbyint, in the default rounding mode, takes the even 158. The
        // result 157 is the last index of Left and Right, so a taller raster needs larger arrays.
        w.RowTop = static_cast<int32_t>(std::nearbyint((12.0 + 3.75) * 10)) - 1;
        // Each right character is flattened once for the whole run.
        std::vector<TGlyphPoints> glyphs(256);
        // A separate flag, since an empty point list is also a valid result for a blank or Big
        // glyph and must not cause another flattening.
        std::vector<bool> flattened(256, false);
        auto glyph = [&](uint16_t c) -> const TGlyphPoints& {
            if (!flattened[c]) {
                glyphs[c] = FlattenedGlyph(c);
                flattened[c] = true;
            }
            return glyphs[c];
        };
        int32_t previousLeft = -1;
        uint16_t firstRight = 0;
        uint32_t shownAt = GetTickCountMs();
        float hL = 0;
        bool stop = false;
        for (uint16_t i = 33; i <= 255 && !stop; ++i) {
            if (!HasGlyph(i)) continue;
            for (uint16_t j = 33; j <= 255 && !stop; ++j) {
                if (GetKerningPairIndex(mode == 1, i, j) < 0 || !HasGlyph(j)) continue;
                // Rounded to whole raster cells, 5.27 becoming 5.3. The test that follows drops
                // zero and negative widths, and NaN as well.
                const float wL = static_cast<float>(std::nearbyint(GetGlyphWidth(i) * 10.0) / 10.0);
                if (!(wL > 0)) continue;
                // The left side is set up at its first usable partner, so a character without one
                // costs no drawing.
                if (i != previousLeft) {
                    previousLeft = i;
                    firstRight = j;
                    StepProgressBar(i - 32);
                    FillRasterRows(raster, 0, 0, raster.Height - 1, raster.Width);
                    const float x = kPairX - pen - wL;
                    const TGlyphPoints& g = glyph(i);
                    if (g.Big) DrawThroughFile(raster, i, x, pen, kLeftGlyphFile);
                    else DrawPoints(raster, g.Points.data(), static_cast<int32_t>(g.Points.size()), pen, x);
                    // Half the advance plus the free space: a width of 6 with 0.5 gives 3.5 mm,
                    // hence LeftLimit (10 - 3.5 + 3) x 10 = 95. hL is kept for the partners that
                    // follow.
                    hL = std::min(wL / 2 + freeSpace, kHalfLimit);
                    w.LeftLimit = std::max<int32_t>(static_cast<int32_t>(std::lround((kPairX - hL + 3) * 10)), 0);
                    // Must run before any right character is drawn, as one reaching left of the
                    // pair column would otherwise be taken for ink of the left character.
                    MeasureLeftProfile(raster, w);
                    w.LeftArea = double(w.RowTop) * (w.C10 - w.LeftLimit);
                }
                float hR = GetGlyphWidth(j) / 2 + freeSpace;
                if (!(hR > 0)) continue;
                // Besides the previous partner this removes what the left character has from c10
                // on, which would be measured as ink of the right one. Partner ink left of c10
                // stays, but is not scanned again for this left character.
                ClearRightPart(raster, w.C10);
                const TGlyphPoints& g = glyph(j);
                if (g.Big) DrawThroughFile(raster, j, kPairX, 0, kRightGlyphFile);
                else DrawPoints(raster, g.Points.data(), static_cast<int32_t>(g.Points.size()), 0, kPairX);
                // The right side reaches no further than the left. With hR 2.5 the limit is (2.5 +
                // 10 + 3) x 10 = 155, a window of 26 columns.
                hR = std::min(hR, hL);
                w.RightLimit = std::min<int32_t>(static_cast<int32_t>(std::lround((hR + kPairX + 3) * 10)), raster.Width - 1);
                w.RightArea = double(w.RowTop) * (w.RightLimit - w.C10);
                const int16_t v = MeasurePairGap(raster, w, freeSpace);
                if (mode == 1) SetKerning(i, j, v);
                else SetKerningClassValue(i, j, v);
                // The pair's figures; drawn at most every 40 ms (and for each new left
                // character), which a reader cannot tell from every pair but costs far less.
                const uint32_t now = GetTickCountMs();
                // The unsigned difference stays right when the tick count wraps around to 0.
                if (j == firstRight || now - shownAt >= kShowEveryMs) {
                    shownAt = now;
                    WriteTextAt(35, 2,
                                std::string(1, static_cast<char>(i)) + ".." + std::string(1, static_cast<char>(j)) +
                                    " :" + Fixed2(w.FreeRatio) + " " + Fixed2(w.Kerning),
                                kColourWhite, kColourBlack, false);
                }
            }
            // Escape is polled once per left character: a poll pumps the window's messages,
            // which per pair would cost more than the pair itself.
            if (EscapePressed()) stop = true;
        }
    }
    // Stores the AutoSpacingGap set at the start, which RunKerningEditor offers as the value next
    // time.
    WriteCurrentFontHeader();
    if (mode == 1) SaveKerningTable();
    FreeGlyphRaster(raster);
    ClearStatusLine();
    ClearGraphicArea();
}

void RunKerningEditor(TFontEditorState& font, uint8_t mode) {
    if (!FontEditorHasFont()) {
        ShowErrorMessage(390);
        return;
    }
    LoadFont(font.FontFile);
    float fr = CurrentFontHeader.AutoSpacingGap / 100.0f, unused2 = 0, unused3 = 0, unused4 = 0;
    uint8_t exitCode = 0;
    EditValuesForm(GetMessageText(kMsgKerningCaption, -39), "Fr:", fr, "", unused2, "", unused3, "", unused4, 1, exitCode);
    // Leaving the form this way keeps the header and the kerning values untouched, since both are
    // changed in ComputeAutoKerning.
    if (exitCode == 3) return;
    ComputeAutoKerning(font, mode, fr);
    ShowGlyphEditorView();
}

}  // namespace zevo
