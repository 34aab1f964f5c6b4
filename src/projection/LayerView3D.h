// The 3D view of path and drawing files: a set of files drawn rotated and tilted with
// their depths, optionally sliced at a Z level, as filled curtains, or flat in height
// colours. The main window (codes 1201 and 1202), the projection and relief workspaces
// and the corner preview of every surface kind call it.
//
// Flags of a call:
//   0x01  the user spans a zoom rectangle; the view keeps it instead of fitting
//   0x0E  the file set: 2 PLayer files 0..15, 4 layer files 0..MaxLayer, 6 the current
//         layer file, 8 kActiveObjectsFile, 0 WLayer files 0..15; other values name no file
//   0x10  the projected lines are recorded into kScratchFile
//   0x20  curtains instead of lines
//   0x40  interactive: the 3D view dialog in a loop
//   0x80  the fixed view of the previews (tilt 60, rotation 30, no dialog)
//
// Settings in the projection record (section 5): ViewTilt, ViewRotation, ViewDrawFirst
// (0: the view is drawn before the dialog first opens), ViewMode3D (display mode 0..3)
// and ViewLevelZ (10000 or more: no level).
//
// Message 42 when no file of the set holds records (not for the fixed view).
#pragma once

#include <cstdint>
#include <string>

#include "core/VectorRecords.h"

namespace zevo {

inline constexpr uint8_t kView3DZoomBox = 0x01;
inline constexpr uint8_t kView3DSetMask = 0x0E;
inline constexpr uint8_t kView3DWLayerFiles = 0x00;
inline constexpr uint8_t kView3DPLayerFiles = 0x02;
inline constexpr uint8_t kView3DLayerFiles = 0x04;
inline constexpr uint8_t kView3DCurrentLayer = 0x06;
inline constexpr uint8_t kView3DActiveObjects = 0x08;
inline constexpr uint8_t kView3DRecord = 0x10;
inline constexpr uint8_t kView3DCurtains = 0x20;
inline constexpr uint8_t kView3DInteractive = 0x40;
inline constexpr uint8_t kView3DFixedPreview = 0x80;
// A level of this value or more slices nothing.
inline constexpr float kNoViewLevel = 10000.0f;

// True when the interactive dialog was left with state 3.
bool Show3DLayerView(uint8_t flags);
// Main code 1201: the current layer, interactive; the plate's 2D view again afterwards
// when the dialog ended with state 3.
void Show3DCurrentLayer();
// Projection workspace code 1201: the PLayer files; the sources again afterwards.
void Show3DProjectedPaths(uint8_t mode);
// Relief workspace code 1201: the PLayer files; the plate again afterwards.
void Show3DReliefPaths();

// The bounds of the points (ops 10, 11, 12 and 27) of a vector file; false when it has
// none or cannot be read.
bool GetPathFileBounds3D(const std::string& name, TExtentsPair& bounds);

}  // namespace zevo
