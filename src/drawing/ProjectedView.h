// 3D paths drawn into the flat graphics view as an oblique projection: a point (x, y, z)
// is turned about the centre of the bounds by the rotation angle (counter-clockwise for
// positive angles), giving (xr, yr), and shown at the world point
// (xr, yr cos tilt - z sin tilt). The 3D views of paths and layers draw through a
// TProjectedView and its pen operations; the projected lines can also be recorded as a
// flat drawing in kScratchFile (op 11 a move, op 10 a line, Z 0).
//
// Also here: the box of the bounds turned by both angles (DrawProjectedBox), lines in
// height colours (DrawHeightColouredLine) and the turning of a point by two angles.
#pragma once

#include <cstdint>
#include <string>

#include "core/CheckedFiles.h"
#include "core/PointRotation.h"
#include "core/VectorRecords.h"

namespace zevo {

inline constexpr int kProjectedBufferRecords = 1000;

// One projected drawing; the caller owns it.
struct TProjectedView {
    uint16_t ColourBelow = 7;  // lines that stay at or below ZLevel
    uint16_t LineColour = 7;   // ProjMoveOrDraw in line mode
    uint16_t ColourAbove = 8;  // lines with an end above ZLevel
    float Rotation = 0;        // radians
    float Tilt = 0;            // radians
    TVectorRecord2D Centre{};
    float ZLevel = 10000.0f;
    float LastZ = 0;
    uint8_t LineMode = 0;  // 1: ProjMoveOrDraw draws lines
    float CosTilt = 1, SinTilt = 0;
    uint16_t BufferCount = 0;
    TVectorRecord Buffer[kProjectedBufferRecords]{};
    TFileVar RecordFile;
    uint8_t Recording = 0;
    uint8_t BoxShown = 0;
    // Corners 1 (Xmin, Ymin), 2 (Xmax, Ymin), 3 (Xmax, Ymax), 4 (Xmin, Ymax) projected at
    // Zmin and at Zmax, in pairs.
    TVectorRecord2D BoxCorners[8]{};
};

// The record given to DrawHeightColouredLine; the caller keeps it between calls.
struct THeightLineRecord {
    TVectorRecord Current{};
    TVectorRecord Previous{};
    float ZMin = 0;
    float ColourScale = 1;  // palette steps per mm
};

// Starts a projected drawing of the bounds: pens by the plate colour, ZLevel 10000, the
// angles (degrees), line mode when lineChar is 'J', the base box in colour 11 and the
// origin mark; fitView sets the view to the projected box (unless recording), record
// rewrites kScratchFile and records the pen operations into it.
void BeginProjectedView(const TExtentsPair& bounds, TProjectedView& view, float rotationDeg, float tiltDeg,
                        char lineChar, bool fitView, bool record);
// The world point of (x, y, z) in the view.
void ProjectPoint(const TProjectedView& view, float x, float y, float z, float& wx, float& wy);
void ProjMoveTo(TProjectedView& view, float x, float y, float z);
// A line in LineColour in line mode, else a move.
void ProjMoveOrDraw(TProjectedView& view, float x, float y, float z);
// A line in ColourAbove when it starts or ends above ZLevel, else in ColourBelow.
void ProjLineTo(TProjectedView& view, float x, float y, float z);
// Writes the recording and closes it; redraws the front edges of the base box.
void EndProjectedView(TProjectedView& view);

// Previous -> Current in 2D with the pen stepping through the palette by height;
// Previous ends at Current.
void DrawHeightColouredLine(THeightLineRecord& record);

// Sets the view to the turned box of the bounds and draws its 12 edges in colour 11 and
// the turned origin in colour 14.
void DrawProjectedBox(const TExtentsPair& bounds, float rotation, float tilt);

// A whole vector file in the fixed isometric view (tilt 60 degrees, turned by 20 degrees
// about the middle of the bounds) in the colour of pen 0, with the box of the bounds and
// the axes in colour 13; escaped is true when Esc stopped it.
void DrawVectorFileIsometric(const std::string& name, const TExtentsPair& bounds, bool& escaped);

// Appends a helix turning clockwise from startAngle (radians) to the vector file: op 11
// and then op-12 points, angleStep (radians) apart, rising by pitch per turn until depth.
// False without touching the file for a radius, pitch or depth of 0.009 or less or an
// angle step of pi / 2000 or less; false after error box 8 when the file cannot be
// written.
bool WriteHelixToFile(const std::string& name, float centreX, float centreY, float radius, float startAngle,
                      float angleStep, float pitch, float depth);

}  // namespace zevo
