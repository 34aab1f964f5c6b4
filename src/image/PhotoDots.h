// Photo raster dots and dithering: the photo held as the relief working file (grey value
// = raw height, the relief maximum is white) becomes engraving dots in "WLayer0.TMP".
//
// The photo is read row by row and summed into column sums over one band of rows (one
// pitch P = 2 S high); a band is cut into cells of P wide whose mean grey value gives the
// dot size H = (1 - tone) x S, tone = (mean - MinRaw) / (MaxRaw - MinRaw). Methods:
//   1-4  V-tool dots whose depth H x K makes the size (1 plunge, 2 with side points,
//        3 one polyline at varying depth, 4 short strokes); K = cot(flank) x (1 + extra%)
//   5, 6 one to three or six fixed plunges per cell by the dot size
//   7    error diffusion along each band (a plunge when the dark sum passes 2 white columns)
//   8-10 dithering: up to 9, 16 or 25 scattered fixed plunges per cell by the tone curve
// A photo without grey range (MaxRaw = MinRaw) gives no dots. The output is twelve header
// records (the raster tool header below), the dot records and an end record; records 0,
// 1 and 3 of the header get the picture rectangle and the block's record count at the end.
#pragma once

#include <cstdint>
#include <string>

#include "core/ImageSections.h"
#include "core/ReliefHeader.h"
#include "reliefformats/ReliefRasterPanel.h"  // kMsgNoReliefData

namespace zevo {


// Section 27 read and written whole.
TPhotoSettings ReadPhotoSettings();
void WritePhotoSettings(const TPhotoSettings& settings);

// The values of one dot run derived from the settings.
struct TPhotoDotGeometry {
    float K = 1;      // depth per dot size
    float S = 0;      // half-pitch
    float P = 0;      // pitch 2 S
    float Ox = 0, Oy = 0;  // sub-dot offsets
};
TPhotoDotGeometry ComputePhotoDotGeometry(const TPhotoSettings& s);

// The tone table of the contrast: a cubic Bezier from (0, 0) to (1, 1) resampled into
// 10,000 heights; contrast 0 gives the identity. index in 0 .. 9999.
void BuildToneCurve(float contrast, float* table);

// Empties WLayer0.TMP .. WLayer15.TMP, then writes the dots of the relief working file
// into the target (see above). False, with nothing written, when the relief header cannot
// be read whole or the target cannot be opened. Escape stops the row loop; bands already
// emitted stay.
bool GeneratePhotoDots(const std::string& target, const TPhotoSettings& settings);

// The raster-dots and dithering dialogs on a copy of the settings; exit code 3 when
// cancelled, 2 on OK. They show the relief header's picture size.
void RunRasterDotsDialog(TPhotoSettings& s, const TReliefHeader& header, uint8_t& exitCode);
void RunDitherDialog(TPhotoSettings& s, const TReliefHeader& header, uint8_t& exitCode);
// The end rule of the raster-dots dialog: a pitch below 4 x tip width is raised to it,
// and the grey levels follow the pitch.
void ClampRasterPitch(TPhotoSettings& s);

// Commands 1763 (kind 0, raster dots) and 1764 (kind 1, dithering): without relief
// message 42 and false; cancelled false; else section 27 is stored, the dots are
// generated into WLayer0.TMP and the result tells whether they were.
bool RunPhotoRasterEngraving(int kind);

}  // namespace zevo
