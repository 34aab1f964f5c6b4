// Laser hatching (edit command 710): the contours of the active objects (or of the
// current layer when nothing is picked) prepared for a laser: an optional small offset
// for the beam, then hatch lines in one to six directions spread evenly over 180
// degrees, all behind a tool header (function code 60.0) in the layer file of the job.
// The laser is a tool record made on the fly ("Laser", width twice the line width).
//
// Settings: section 32 (TCamJobRecord: LaserPen, Layer, Offset, Side, DeleteSource,
// LaserLineWidth, SaveWithTool, and Direction and RoundingAngle for the offset) and
// section 24 (THatchJobRecord: WithContours, DirectionSet; the hatch fields set from
// them). Section 24 is stored again with angle 0 and the limit of the run.
//
// Work files (WorkFolder): kActiveObjectsFile the objects, then the thinned contours
// before the offset; kParkingFile the contours oriented by nesting (the objects that go
// back); kTurnedPathFile ("VekAR3.TMP") the contour path the lines are made in;
// kSecondRingFile ("VekAR8.TMP") the offset; kHatchSourceFile and kHatchLinesFile per
// direction, deleted at the end.
//
// The layer receives behind the header the lines of each direction in turn, then the
// contour path (WithContours 'J'), then the end record.
//
// Errors: an offset error leaves the contour path empty (no lines, no contours) and is
// reported once at the end (ReportCalcError); a hatch error of one direction drops that
// direction silently. CalcErrorCode is 0 when the command returns.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/ToolRecord.h"
#include "machining/HatchClearing.h"
#include "machining/RadiusCorrectedPath.h"

namespace zevo {

// The angles in degrees of a direction set 1 ... 6: n directions 180 / n apart from 0.
// Any other set gives none.
std::vector<float> LaserDirectionAngles(int set);

// The ten-character text of a direction set in the form's choice list; "Fehler" for a
// set outside 1 ... 6.
std::string LaserDirectionSetText(int set);

// Reads sections 32 and 24, makes the laser tool from the stored line width and layer,
// shows the form of eight fields; exitCode 3 cancelled (nothing stored), any other
// exit stores both sections with the values taken (see the header comment).
void AskLaserHatchingParams(THatchJobRecord& hatch, TCamJobRecord& job, TToolRecord& tool, uint8_t& exitCode);

// Command 710. Leaves CalcErrorCode at 0 and redraws the view.
void RunLaserHatching();

}  // namespace zevo
