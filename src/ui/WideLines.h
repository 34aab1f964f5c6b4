// Wide lines and tool-width previews: paths shown as the track a tool leaves, lines of a
// width in pixels with round ends whose width may change along a segment.
//
// The wide-line pen is a world pen like that of ui/VectorDrawing.h (PenWorldX, PenWorldY,
// PenUpPending) with a start and an end radius in pixels. Its lines are clipped against
// the view window widened by 100 pixels on every side; where a line is cut the radius is
// interpolated. Device points are relative to the drawing window:
//   px = Round((x - ViewMinX) * ViewScaleX), py = AreaHeight - Round((y - ViewMinY) * ViewScaleY).
//
// The machining previews draw work layers and generated paths with the cutting width
// the tool has at each point's depth (DrawVectorArrayWithTool); the sign code draws text
// with a stroke width in millimetres (DrawVectorFileThick).
#pragma once

#include <cstdint>
#include <string>

#include "core/Hook.h"
#include "core/ToolRecord.h"
#include "core/VectorChannels.h"

namespace zevo {

// The state of one wide-line drawing.
struct TThickLineState {
    float TargetX = 0, TargetY = 0;  // the world point the next line goes to (clipping may move it)
    float ClipX1 = 0, ClipY1 = 0, ClipX2 = 0, ClipY2 = 0;  // the clip window in mm
    int16_t StartRadius = 0, EndRadius = 0;  // radii in pixels at the two ends of the next segment
    int16_t CurrentX = 0, CurrentY = 0;      // the device point reached
    uint16_t AreaHeight = 0;                 // the height that turns world y into device y
};

// Flags of the tool-width drawing.
inline constexpr uint8_t kToolFixedWidth = 0x03;     // not 0: every line has the radius FrS; op 12 moves
inline constexpr uint8_t kToolRaise3DPoints = 0x01;  // (= 1) op-12 points at or above the depth limit become op 10
inline constexpr uint8_t kToolOfCurrentLayer = 0x10; // (file drawing) the tool of the current layer
inline constexpr uint8_t kToolKeepTool = 0x20;       // tool header records do not change the tool

// ---- Module state -------------------------------------------------------------------------

// The wide-line pen that DrawDisc and ThickSegmentTo draw with.
extern TThickLineState ThickLine;
// Bit 0 (set by the photo-engraving workspace): 2D points are drawn as short dashes.
extern uint16_t ToolPreviewDots;

// DrawDisc as the wide lines call it; tests put their own routine in.
extern TestSeam<void(int16_t radius)> DrawDiscTestSeam;

void ResetWideLines();

// ---- The pen -------------------------------------------------------------------------------

// A filled polygon approximating a disc of the radius (at most 1000) around (CurrentX,
// CurrentY) of ThickLine: 4 points for radius 1, 8 for 2, 12 for 3, 24 from 4 on; nothing
// below 1.
void DrawDisc(int16_t radius);
// One wide segment from (CurrentX, CurrentY) to the device point: a trapezoid of the half
// widths StartRadius and EndRadius, with discs at every second pixel of radius change
// where the radii differ by more than one; both radii 0: a hairline (one pixel when the
// ends coincide). Then the point is current and gets the end disc.
void ThickSegmentTo(int16_t x, int16_t y);
// The pen draws into the drawing window: clipped to GraphicArea, AreaHeight its height.
void UseGraphicArea(TThickLineState& state);
// The clip window of the pen: the view window widened by 100 pixels on every side.
void SetThickClipWindow(TThickLineState& state);
// From the world pen to (TargetX, TargetY): the pen moves to the target, the line is
// clipped (radii interpolated at the cuts); a start outside or after a move gets its round
// start (DrawDisc of StartRadius) before the segment.
void ThickLineToWorld(TThickLineState& state);

// ---- Files and arrays ---------------------------------------------------------------------

// A vector file with lines of a fixed radius in mm (ops 10 and 12 lines, 11 moves) in the
// colour. With clip the drawing window is GraphicArea; without it the window stays as it
// is and AreaHeight is ScreenHeight - HeaderHeight. PollRedrawAbort after each block of
// 5000 records ends the drawing when the user cancels. A file that cannot be opened
// draws nothing.
void DrawVectorFileThick(const std::string& name, uint16_t colour, bool clip, float radius);
// The tool-width drawing of the records (kTool... flags; rop a raster operation; colour c:
// a negative one keeps |c| through pen and colour records). Lines get the cutting width
// the tool has at their depth; tool header records (150, 151, 156) change the tool unless
// kToolKeepTool. With kToolRaise3DPoints the array's op-12 records at or above the depth
// limit become op 10 while the width is above 1 pixel. PollRedrawAbort every 128 records.
// Nothing for fewer than two records.
void DrawVectorArrayWithTool(TVectorArray& array, uint8_t flags, int rop, int16_t colour, TToolRecord tool);
// Loads the file, draws it with DrawVectorArrayWithTool (copy mode) and frees it again.
void DrawVectorFileFromMemory(const std::string& name, uint8_t flags, int16_t colour, const TToolRecord& tool);
// When the file exists: CalcErrorCode := 0 and DrawVectorFileFromMemory with the tool of
// the current layer (kToolOfCurrentLayer) or the default preview tool. A cancel shows as
// CalcErrorCode 1.
void DrawVectorFileWithTool(const std::string& name, uint8_t flags, uint16_t colour);

// The default preview tool: empty name, FEt 0, Off 0.5, FrS 0.1, FWi 0, FrK 0, SnR 2.0,
// everything else 0.
void DefaultPreviewTool(TToolRecord& tool);

}  // namespace zevo
