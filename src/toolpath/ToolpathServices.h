// Services of the relief core that the toolpath engine calls: the status word of the
// quiet file routines, the preview pen in world millimetres, the Escape poll and the
// progress bar of long computations.
//
// They are defined here until the relief core has a module of its own; the names and
// meanings are the ones that module gives them. The pen and the Escape poll forward to
// the view (MoveToWorld, LineToWorld) and the dialog kit (EscapePressed).
#pragma once

#include <cstdint>
#include <string>

#include "core/VectorChannels.h"

namespace zevo {

// Status of the quiet file routines and of the contour code: 0 ok, 1 cancelled, 1001
// open failed, 1004 close failed, 1008 create failed, 1011 block read or write failed,
// 1101 too many contours or points, 1103 fewer than 4 records. The last failure wins.
extern int16_t ReliefStatus;

void ResetToolpathServices();

// The preview pen: draw mode and colour, then moves and lines in world millimetres.
void ReliefSetDrawMode(int rop, uint16_t colour);
void ReliefMoveTo(float x, float y);
void ReliefLineTo(float x, float y);

// True when the key waiting is Escape and the user confirmed the abort (a waiting key
// is taken from the queue either way).
bool ReliefEscPressed();

// The progress bar of the relief core: a total, then the current count.
void ReliefProgressStart(int32_t total);
void ReliefProgressStep(int32_t count);

// The whole 13-byte record file in memory; on any failure the array is empty and
// ReliefStatus holds the code (1001 open, 1011 read). Shows and logs nothing.
void LoadVectorArrayQuiet(const std::string& name, TVectorArray& array);
// Copies the bytes of source to target (created anew, or appended to); failures set
// ReliefStatus. A missing source gives an empty or unchanged target.
void CopyFileBytes(const std::string& source, const std::string& target, bool append);

}  // namespace zevo
