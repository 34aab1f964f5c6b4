// The rendered picture of a relief: the relief of "RELAR0.BAK", optionally tilted and
// rotated, smoothed and lit by a point light, written as brightness values into the
// working file, so that the relief display shows it.
//
// The projected raster: a cell (column c, row r from the top, raw h) is the point
// x = c x CellX, y = (Rows - r) x CellY, z = h x ZStep; (x, y) is turned by the rotation
// about the middle of the relief and projected to Y = y' cos(tilt) + z sin(tilt). The
// output raster covers the projected corners widened by 2 cells in X and 1 in Y; it has at
// least 500 x F cells each way (F the raster option) and at most 32768 columns and rows.
// Its cells are 0 .. 32000 (0 where nothing was drawn); nearer rows cover farther ones.
//
// CalcErrorCode: 1 for a raster without cells and for Escape, 1080 for a projected raster
// the memory cannot hold (the raster then stays as it was); the render skips the rest of
// its steps after any step that sets it.
#pragma once

#include <cstdint>
#include <string>

#include "core/ReliefMemory.h"
#include "core/VectorRecords.h"

namespace zevo {

// Title of a projected raster.
inline constexpr const char* kProjectedReliefTitle = "ProjAnsicht";
// Largest cell value of a projected raster.
inline constexpr int16_t kProjectedMaxRaw = 32000;
// The render refused while FloatReliefMode is set.
inline constexpr int16_t kMsgRenderNotForFloat = 4026;
// Most columns and rows of a projected raster.
inline constexpr int32_t kProjectedMaxCells = 32768;

// The factor of a contrast option: 1 -> 0.5, 2 -> 1, 3 -> 2, 4 -> 4, others 1.
float RenderContrastFactor(int16_t contrast);

// Replaces a 16-bit raster held in memory (rows in file order) by its projection.
void RenderReliefToRaster(TMemoryRelief& raster, int16_t rasterOption, float contrastFactor, float tilt,
                          float rotation);

// Builds the rendered picture from "RELAR0.BAK" into the working file: contrast option k,
// raster option i (1 reduces large reliefs before the flat render, 2 keeps them whole),
// drawing option j (1 smoothing kind 7, 2 kind 5, 3 none), zoom kind (0 or more zooms the
// view to the picture), the light point (X, Y, Z of the record), rotation and tilt in
// radians. With both angles 0 the contrast has no effect. Refused with message 4026 (and
// CalcErrorCode 1) while FloatReliefMode is set.
void RenderReliefView(int16_t contrast, int16_t rasterOption, int16_t drawing, int16_t zoomKind,
                      const TVectorRecord& light, float rotation, float tilt);

// The working relief rendered lit from the upper left for the previews of the 3D-object
// imports: the display mode (byte 6 of section 58) held at 1 while it runs, the relief
// file (ReliefFileName, the preview's) shaded in place as RenderReliefView shades it with
// raster option 2, no smoothing, no turn and no zoom. The undo copy "RELAR0.BAK" is not
// touched.
void RenderReliefViewGrey();

// The light point of angles WX and WY (degrees) and distance A: (-sin WX x A, -sin WY x A, A),
// op 12.
TVectorRecord LightOfAngles(float angleX, float angleY, float distance);

}  // namespace zevo
