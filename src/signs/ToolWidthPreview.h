// The tool-width preview: the drawing as it will look when cut. Every shown layer's
// contours and paths, and the outlines of the sign text lines, are drawn as strokes as wide
// as the tool of their layer (layer n is cut with tool n); closed contours tagged -1 (to be
// cleared) are shown hatched with their offset outline, those tagged -2 with their offset
// outline only; contours tagged with a drilling or pocket property (below -999) show the
// holes and pocket passes the property will cut; splines (ops 17 and 18) are drawn as
// their smooth curves; the thin lines are drawn on top. Nothing is written into the drawing: the
// preview uses the work files kScratchFile ("VekAR2.TMP") and kPathBuildFile ("VekAR10.TMP")
// only; offsets are made in memory.
//
// The preview width of a tool is worked out once per command and kept in a working copy of
// the tool table (its cutting-radius field, the version byte set to 255 as the mark).
//
// Options (byte 104 of parameter-store section 0): 4 the width is the cutting width at the
// tool's depth (else its tip value FrS); 8 offsets through the contour offset engine (else
// the one-sided polyline offset, made in memory); 16 the turning sense of the contours
// shown as well (their insides filled, as the view's turning-sense display fills them).
//
// Errors: CalcErrorCode 1 when Escape stopped the preview; 100 when a contour kept fewer
// than 3 records after thinning; the offset engine's errors.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/ToolRecord.h"
#include "core/VectorRecords.h"

namespace zevo {

inline constexpr uint8_t kPreviewWidthAtDepth = 4;
inline constexpr uint8_t kPreviewOffsetEngine = 8;
inline constexpr uint8_t kPreviewTurningSense = 16;
// The byte of section 0 that holds the options.
inline constexpr uint16_t kPreviewOptionsByte = 104;

// ---- Module state (for the time of the command) -------------------------------------------

extern std::vector<TToolRecord> PreviewTools;
extern uint8_t PreviewOptions;

void ResetToolWidthPreview();

// The command (1306).
void ShowToolWidthPreview();
// The preview width of tool n (0 for a tool numbered 0), computed once and cached.
float PreviewToolWidth(int16_t n);
// A layer file without tool records, in the colour, with the tool of the layer.
void PreviewContourFile(int16_t layer, const std::string& file, uint16_t colour);
// A layer file with tool records: each closed path drawn with its tool.
void PreviewPathFile(int16_t layer, const std::string& file, uint16_t colour);
// The sign text lines with the tools of their layers.
void PreviewTextLines();
// The offset outline of a contour (records in memory) at the distance, its sign the side:
// through the contour offset engine (thinned at 0.001 mm first; the engine run a little
// beyond the distance and cut back to it), else the one-sided polyline offset. True
// when the outline holds at least 2 records and no error was set; no file is used.
bool OffsetForPreview(bool engine, float distance, const std::vector<TVectorRecord>& contour,
                      std::vector<TVectorRecord>& outline);

}  // namespace zevo
