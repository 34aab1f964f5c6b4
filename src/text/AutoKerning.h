// Automatic kerning of the current font: every pair of characters is drawn into a one-bit
// raster side by side, and the free area between them gives the pair's value.
//
// The raster (text/GlyphRaster.h) covers x -3 .. 24 mm and y -3.75 .. 12 mm in cells of
// 0.1 mm. The pair column c10 (129) is the last cell left of x = 10 mm; rows 0 .. rT (157)
// are measured. The left character i is drawn once for all its partners with its advance
// ending at 10 - P, with a round pen of P = Fr x 2 x 1.055 mm (thin lines for Fr 0); per
// right character j only the columns from c10 on are cleared and j is drawn thin with its
// origin at x = 10. Per row, L counts the free cells left of c10 down to the left limit
// cL and R those right of it up to cR. With S the sum and G the smallest of L + R over the
// rows and f = S / (AL + AR) the free ratio of the window, m = round(G x f) and the value
// is round(((1 - f) x Fr - m / 10) x 10) tenths of a millimetre.
//
// Fr is held to 0 .. 2.55 mm, what the header byte KerningFreeSpace (1654) can store.
// Glyphs are flattened into points (arcs with ArcPrecision 5, curves with CurveResolution
// 5, both put back); a glyph of 5000 points or more is drawn through a vector file
// instead ("VekAR2.TMP" for the left, "VekAR4.TMP" for the right character), so the shared
// record buffer never overflows.
#pragma once

#include <cstdint>

#include "text/FontEditorState.h"
#include "text/GlyphRaster.h"
#include "text/GlyphRendering.h"

namespace zevo {

inline constexpr int16_t kMsgKerningCaption = 420;
inline constexpr float kKerningFreeSpaceMax = 2.55f;
// The points a glyph may have in the record buffer before it is drawn through a file.
inline constexpr int32_t kKerningBufferPoints = 5000;

// The measuring window of one pair and its profiles.
struct TKerningWindow {
    int32_t C10 = 129;
    int32_t RowTop = 157;
    int32_t LeftLimit = 0;   // cL
    int32_t RightLimit = 0;  // cR
    double LeftArea = 0;     // AL
    double RightArea = 0;    // AR
    int32_t Left[158] = {};  // L[r]
    int32_t Right[158] = {}; // R[r]
    double FreeRatio = 0;    // f of the last pair measured
    double Kerning = 0;      // k of the last pair measured, mm
};

// 8986: asks Fr (message 420, field "Fr:") and computes the pair table (mode 1) or the
// built-in class values (mode 0) of the edited font. Without a font: error box 390.
void RunKerningEditor(TFontEditorState& font, uint8_t mode);
// The computation for the current font (see above); Esc (polled after each left character)
// ends it early, and what was computed so far, the header and (mode 1) the pair table are
// saved all the same.
void ComputeAutoKerning(TFontEditorState& font, uint8_t mode, float freeSpace);
// The glyph of placement.Code as points in RecordBuffer (op 11 starts, op 10 points),
// placed by the placement's offset; count kKerningBufferPoints (and nothing usable)
// when the glyph has that many points or more.
void DecodeGlyphToBuffer(const TGlyphPlacement& placement, int32_t& count);
// The first count points of RecordBuffer into the raster: a round pen of the width when
// it is above 0, else thin lines.
void DrawBufferIntoRaster(TGlyphRaster& raster, int32_t count, float penWidth);
// L[r] for every row, scanning left from c10 down to the window's LeftLimit.
void MeasureLeftProfile(const TGlyphRaster& raster, TKerningWindow& window);
// R[r] for every row and the pair's value in tenths of a millimetre.
int16_t MeasurePairGap(const TGlyphRaster& raster, TKerningWindow& window, float freeSpace);

}  // namespace zevo
