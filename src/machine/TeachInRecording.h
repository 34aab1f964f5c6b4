// Teach-in recording: the operator drives the machine to points with the jog panel and
// every taken point is appended to a drawing layer as two records (a contour start and a
// point, a 3D point with Z), relative to the current zero point. An axis whose letter is
// lower case (reversed) is written mirrored.
#pragma once

#include <cstdint>

#include "core/CheckedFiles.h"
#include "core/MachineSections.h"

namespace zevo {

struct TPathRunContext;

inline constexpr int16_t kMsgTeachInTitle = 2148;
inline constexpr int16_t kMsgTeachInLayer = 1423;
inline constexpr int16_t kMsgTeachInWithZ = 2149;
inline constexpr int16_t kMsgTeachInToEnd = 1209;
inline constexpr int16_t kTeachInStartLayer = 14;

// The layer form: layer (0 ... MaxLayer, 14 at every start) and with Z (no at the start).
// Returns the form's exit code (3: cancelled).
uint8_t EditTeachInSettings(int16_t& layer, bool& withZ);
// Appends the two records of the machine point (x, y, z) to the open layer file.
void WriteTeachInPoint(TFileVar& layerFile, const TMachineRecord& machine, float x, float y, float z, bool withZ);
// The command: for LANG MCG, Kuhlmann, PC-NC, isel and Roland 2D ("Error MaschTyp!" for
// the others). The machine is opened for the recording and closed (its driver too) when
// the recording ends; LastX and LastY keep the last panel position and section 22 is
// written unless the machine failed.
void RecordTeachInPoints(TMachineRecord& machine, TPathRunContext* context);

}  // namespace zevo
