// Two further views of the working relief in the graphics view: lines of equal height
// (command 1746) and a projected 3D view drawn as row lines, height-coloured points, a
// hidden-surface grid or a height-coloured surface (command 1747).
//
// Everything is drawn into an off-screen 8-bit canvas of the graphics area less 2 pixels
// on every side, filled with palette index 240, and copied to the screen at the end.
// Colours: 42 lines of equal height, 0 lines of the projected views, 255 fill of the
// grid, the relief display's height colours for points and the surface.
//
// The projection: a cell (column c, row r from the top, raw h) is the point
// x = c x CellX, y = (Rows - r) x CellY, z = h x ZStep; (x, y) is turned by the rotation
// R about the middle of the relief; X = x', Y = y' cos T + z sin T.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/ReliefMemory.h"

namespace zevo {

inline constexpr uint8_t kCanvasBackground = 240;
inline constexpr uint8_t kIsoLineColour = 42;
inline constexpr uint8_t kProjectionLineColour = 0;
inline constexpr uint8_t kGridFillColour = 255;
// Levels of the lines of equal height.
inline constexpr int32_t kIsoLevels = 50;
// The relief workspace commands.
inline constexpr int16_t kIsoLinesCommand = 1746;
inline constexpr int16_t kReliefViewAnglesCommand = 1747;

// One palette index per pixel, row 0 the top row.
struct TReliefCanvas {
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<uint8_t> Pixels;

    void Make(int32_t width, int32_t height);  // every pixel kCanvasBackground
    void Set(int32_t x, int32_t y, uint8_t colour);  // outside the canvas: nothing
    uint8_t At(int32_t x, int32_t y) const;
    // Steps the longer axis one pixel at a time, rounding the other.
    void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t colour);
};

// Marks the lines of equal height of a relief held in memory (rows in file order) into
// the canvas; false (nothing marked) without rows, columns or height range.
bool MarkReliefIsoLines(const TMemoryRelief& relief, TReliefCanvas& canvas);
// The lines of equal height of the working relief, drawn into the graphics view.
void DrawReliefIsoLines();

// The density factor of the row step for a tilt (radians): from round(10 cos T) 2, 3 ->
// 0.7; 4, 5 -> 0.8; 6, 7 -> 0.9; 8, 9 -> 0.95; 10 -> 1; anything else 0.6.
double ReliefViewDensityFactor(float tilt);

// The view window and the first and last row drawn.
struct TReliefViewWindow {
    double MinX = 0, MinY = 0, ScaleX = 1, ScaleY = 1;
    int32_t FirstRow = 0, LastRow = 0;  // rows F with FirstRow < F <= LastRow are drawn
};
// The fitted window: the projected box of the relief padded to the canvas proportions.
TReliefViewWindow FitReliefView(const TReliefHeader& header, const TReliefCanvas& canvas, float rotation,
                                float tilt);
// Draws the projection of a relief held in memory into the canvas: mode 1 row lines, 2
// points, 3 hidden-surface grid, 4 coloured surface. False when Escape ended it.
bool DrawReliefProjectionInto(const TMemoryRelief& relief, int mode, const TReliefViewWindow& window,
                              float rotation, float tilt, TReliefCanvas& canvas);

// The projected view of the working relief, fitted or in a window the user spans
// (nothing when cancelled); angles in radians.
void DrawReliefProjection(int mode, bool fit, float rotation, float tilt);
void DrawReliefColourSurface(bool fit, float rotation, float tilt);
// The view kind of the stored 3D view settings: 1 grid, 2 row lines, 3 points, 4 surface.
void DrawReliefViewKind(bool fit, float rotation, float tilt);
// The 3D view loop: the 3D view dialog edits the angles and the kind; the view is redrawn
// until it ends.
void AdjustReliefViewAngles();

}  // namespace zevo
