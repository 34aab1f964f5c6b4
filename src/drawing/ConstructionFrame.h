// The construction command frame: every construction code (90 ... 399) runs through
// RunConstructionCommand, which draws new geometry straight into the current layer file.
//
// One run performs one step (one point, one segment, one shape) and returns; a polyline
// is drawn by running the command again and again. Each run rebuilds where the drawing
// stands from the end of the file: the last record is LastPoint (the anchor of the rubber
// line), the last op-11 record is the start of the current contour. A right click ends
// the drawing: the last contour leaves the layer and becomes the active objects.
//
// The run (RunConstructionCommand):
//   1. status line cleared, run state cleared, SnapRadius := SnapRadiusPixels
//   2. the active objects put back into the layer, an undo snapshot of the layer
//   3. the layer file opened (13-byte records for ".TMP", 9-byte ones for kind 3); it
//      stays open for the whole run except while snapping or the snap-point menu read it
//   4. the end of the file read (InitConstructionState)
//   5. the command of the code, unless it continues from a previous point and the layer
//      is empty: then error message 67 and nothing is written
//   6. the file closed; a run that ended with the right button hands the last contour
//      over (TakeLastContourAsActive)
//
// Points: two points coincide when they lie within 0.00005 mm in x and in y. A written
// point that coincides with the contour start is written as the start itself and the
// contour flashes (colour 12, a beep, 250 ms, the pen colour again). While a point is
// asked for, the cursor jumps onto the contour start when it comes closer than
// max(SnapRadius, 8) pixels. Using the snap-point menu sets SnapRadius to 0 for the rest
// of the run (the pull distance then is 8 pixels and the cursor snaps to the guide lines).
//
// The families of constructions (lines, arcs, circles, shapes, splines) run inside the
// frame and share its state and the input and output routines below.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/Hook.h"
#include "core/VectorRecords.h"

namespace zevo {

inline constexpr float kConstructionCoincidence = 0.00005f;  // mm
inline constexpr float kContourStartPullPixels = 8.0f;
inline constexpr int kConstructionPointBuffer = 1001;
inline constexpr uint16_t kMsgNeedsPreviousPoint = 67;
inline constexpr int16_t kMsgConstructionPoint = 32;

// The run state of one construction command.
struct TConstructionState {
    std::string FileName;
    TFileVar File;              // the layer file, open while the run writes
    uint8_t ChannelKind = 0;    // 1: 13-byte records, 3: 9-byte records
    uint8_t SnapRadius = 0;     // SnapRadiusPixels at the start; 0 once the snap-point menu ran
    TVectorRecord2D LastPoint{};     // the end of the drawing
    TVectorRecord2D ContourStart{};  // the start of the current contour (op 0: none)
    int32_t ContourStartIndex = 0;   // its record index
    bool CursorOnStart = false;
    bool Closed = false;        // the last written point closed the contour
    uint16_t PenColour = 0;
    std::string TypedText;
    uint8_t Buttons = 0;        // 2 left, 4 right, 0 none: how the last input ended
    int32_t RecordCount = 0;    // records in the file at the start of the run
    bool NoOpenContour = false; // empty file, or its last contour is closed
    std::vector<TVectorRecord2D> PointBuffer;  // generated curves; [0] the curve's start
    uint16_t PointCount = 0;
    float PreviewDensity = 0.0f;  // arc steps per radian per mm of radius for previews
    uint16_t Code = 0;
};

extern TConstructionState Construction;
void ResetConstructionFrame();

// ---- The frame ------------------------------------------------------------------------------

// The entry of the construction codes (see above).
void RunConstructionCommand(const std::string& layerFile, uint16_t code);
// Reads the end of the open file: LastPoint, ContourStart and its index, RecordCount,
// NoOpenContour. Without any op-11 record among the last 5000 the contour starts at the
// first record read.
void InitConstructionState();
// True (and NoOpenContour := true) for the codes that may start on an empty layer.
bool IsAllowedOnEmptyFile(uint16_t code);
// The records from ContourStartIndex on move into a new kActiveObjectsFile (drawn in colour
// 12), the layer is cut there and ActiveBufferInUse := 1. Nothing for an empty file, an
// index at or past the end, or a file of 9-byte records.
void TakeLastContourAsActive();

// ---- Point input --------------------------------------------------------------------------------

// One round of a wait loop: a status-line step; the middle button (or Shift with the
// right one) on a 13-byte file opens the snap-point menu on the current layer.
void ConstructionInputStep(std::string& typed);
// Guide-line snap of the cursor while SnapRadius is 0, then the jump onto the contour
// start when the cursor lies strictly closer than the pull distance.
void PullCursorToContourStart();
// The point of a click: the cursor snapped (SnapPoint with SnapMode), or the contour
// start when the cursor lay within the pull distance of it.
void TakeConstructionPoint(TVectorRecord2D& point);
// A point by click or two typed coordinates (absolute); Buttons holds the button; on the
// left button the point is marked. The cursor entering the status line counts as a
// right click.
void InputConstructionPoint(const std::string& prompt, TVectorRecord2D& point);
// The same with an XOR rubber line from LastPoint to the cursor, left at the final point.
void InputPointWithRubberBand(const std::string& prompt, TVectorRecord2D& point);
// InputConstructionPoint; unless cancelled the point gets the op and is written;
// LastPoint := the point.
void InputAndWritePoint(uint8_t opCode, int16_t prompt);
// The typed point when exactly two numbers were typed after a left click (accepted),
// else the construction point of the cursor (TakeConstructionPoint).
void TakeTypedOrCursorPoint(TVectorRecord2D& point, bool accepted);
// Up to count records of the open layer file from the index on, as 13-byte records (z 0
// for a 9-byte file); fewer at the end of the file, none when it is not open.
std::vector<TVectorRecord> ReadConstructionRecords(int32_t first, int32_t count);
// Marker 2 in colour 12 at the point.
void MarkConstructionPoint(const TVectorRecord2D& point);

// ---- Output ----------------------------------------------------------------------------------------

// Appends the point (z 0); a point that coincides with ContourStart becomes it and closes
// the contour (Closed := true, flash).
void WriteConstructionPoint(TVectorRecord2D& point);
// The same with the op and z given.
void WriteConstructionPointZ(uint8_t opCode, float z, float x, float y);
// Appends the point as the op-11 start of a new contour (z 0): it closes nothing and
// becomes ContourStart at its record index, so that the contour's closing point is
// tested against it and flashes the new contour.
void WriteContourStart(TVectorRecord2D& point);
// Appends the record as it is, without the closing test (a 9-byte file takes its op, x
// and y): curve samples and records whose x and y are no point (a rectangle's size).
void AppendConstructionRecord(const TVectorRecord& record);
// The records from ContourStartIndex on (at most 5000) in colour 12, a beep, 250 ms, then
// in PenColour again.
void FlashCurrentContour();

// Code 107. The stroke recorder (FreehandLine: file, flags, out closed) sits in the toolpath
// folder above this one and fills the cell; while it is empty 107 is "not available yet".
void DrawFreehandLine();
extern Hook<void(const std::string& fileName, uint8_t flags, bool& closed)> FreehandLineHook;
// WriteConstructionPoint, then the line from LastPoint to the point in the colour.
void WriteAndDrawSegment(TVectorRecord2D& point, uint16_t colour);
// Nothing when the op equals LastPoint's and the point coincides with it; otherwise the
// point with the op is marked, written and drawn (op 10 solid; others dotted, and they
// become ContourStart).
void FinishSegment(TVectorRecord2D& point, uint8_t opCode);

// True when the two points lie more than 0.00005 mm apart in x or in y.
bool PointsDiffer(const TVectorRecord2D& a, const TVectorRecord2D& b);

}  // namespace zevo
