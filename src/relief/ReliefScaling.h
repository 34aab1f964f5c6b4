// The size of the relief working file without a change of its cell grid: new cell sizes,
// Z step or height factor (kind 'M' sizes in mm, 'S' percentages), the plate fitted to the
// relief, the relief centred on the plate or with the plate on the zero point, and the zero
// point of the relief by a code. All of it changes the header of the working file; only
// the height scaling of a float relief rewrites its cells (empty cells stay empty).
//
// Zero-point code: X code (0 left, 1 centre, 2 right) + 4 x Y code (0 bottom, 1 centre,
// 2 top) + 16 x Z code (0 top, 1 middle, 2 bottom); kNoZeroPreset: none, picked on the
// relief.
#pragma once

#include <cstdint>
#include <string>

#include "core/ReliefHeader.h"
#include "core/VectorRecords.h"

namespace zevo {

inline constexpr char kScaleBySize = 'M';
inline constexpr char kScaleByPercent = 'S';
inline constexpr int32_t kNoZeroPreset = 128;
// A float relief's heights are rewritten only for a factor further than this from 1.
inline constexpr float kScaleFactorTolerance = 0.0002f;

// Changes the header (and, for a float relief, the cells of the named file) by the kind;
// factor receives the height factor applied (float) or new ZStep / old ZStep (16-bit).
// False, with nothing changed, for kind 'M' on a relief of one row or one column.
bool ApplyReliefScale(TReliefHeader& header, const std::string& name, char kind, float x, float y, float z,
                      float& factor);
// Multiplies every filled cell of a float relief file by factor in place, after writing
// the header over the file's start; MinHeight and MaxHeight of the header are multiplied.
void ScaleFloatReliefCells(TReliefHeader& header, const std::string& name, float factor);
// The 16-bit working file's header scaled (channel header routines).
void ScaleReliefHeader(char kind, float x, float y, float z);
// A float relief file's header and cells scaled (quiet header routines).
void ScaleFloatReliefFile(const std::string& name, char kind, float x, float y, float z, float& factor);

// The box of the working relief of the current kind (Z with OriginZ while ReliefZAbsolute
// is set); Min.Op 0 when the relief is degenerate.
void GetWorkingReliefBox(TExtentsPair& box);

// PlateRect := the relief's X and Y extents, saved; redrawn in it (ZoomToReliefMode: with
// redraw false only the view window is set to the plate). A degenerate relief: nothing.
void ZoomToRelief();
void ZoomToReliefMode(bool redraw);
// Moves the relief so that its centre is the plate's centre.
void CentreReliefOnPlate();
// Puts the plate symmetric about (0, 0) and the relief's centre on (0, 0).
void CentreReliefAndPlateOnZero();
// Adds a displacement to the origins of the working file's header.
void MoveReliefOrigin(float dx, float dy);

// The code the extents have now: each axis matched within 0.001 mm, else kNoZeroPreset.
int32_t ZeroPointCodeOfBox(const TExtentsPair& box);
// The origins of a code (0 .. 42) for the extents; false for a code outside the table.
// zChanged: OriginZ was set.
bool ApplyZeroPointCode(TReliefHeader& header, const TExtentsPair& box, int32_t code, bool& zChanged);

// Copies the working file to "RELAR0.BAK" and writes the header over its start; a failed
// copy changes nothing (a short write shows message 8, CopyWholeFile).
void WriteReliefHeaderKeepCopy(const TReliefHeader& header);

}  // namespace zevo
