// The inlay shoulder (item 1 of the inlay menu): outline passes of the active contours
// with a first tool into the job's layer, whose inside corners follow the tool, and,
// when a shoulder width and depth are given, a second tool's outline and shoulder ring
// into a second layer.
//
// Settings: section 32 (TCamJobRecord: ToolIndex, Layer, Offset, InlayToolIndex,
// InlayLayer, InlayWidth, InlayDepth, Side, Direction, RoundingAngle, Allowance,
// InlayVariant, SaveWithTool), edited in a code-drawn panel.
//
// Work files (WorkFolder): kActiveObjectsFile the thinned contours; kParkingFile the
// oriented contours, put back at the end; kCentredPathFile ("VekAR4.TMP") the outlines
// the shoulder ring lies between; kThinnedContoursFile, kPathBuildFile, kFirstRingFile
// the offsets and the ring; kOffsetCornerPiecesFile ("VekAR12.TMP") the first tool's
// path before it goes into its layer.
//
// Each tool's path is a block behind a tool header (function code 50.0) carrying the
// number of the layer the block goes to; header extents are the plate's.
//
// Errors: 51 (FrS + Offset <= 0.001: nothing written, the objects put back, no message);
// offset errors are reported by the pass that met them (100 of the ring is not).
// CalcErrorCode is 0 when the command returns.
#pragma once

#include <cstdint>

#include "core/ToolRecord.h"
#include "machining/RadiusCorrectedPath.h"

namespace zevo {

// The largest shoulder width a second tool can cut: twice its tip radius less 0.001.
float MaxInlayWidth(const TToolRecord& secondTool);

// The panel on section 32 with both tools' pictures. exitCode 3: cancelled (nothing
// stored), or accepted with a first tool failing ValidateToolRecord 31, or with a
// shoulder (width and depth above 0) at least as deep as the first tool cuts (warning
// 58, 2691, 2692). Otherwise the record is stored and both tools are loaded.
void AskInlayShoulderParams(TCamJobRecord& job, TToolRecord& firstTool, TToolRecord& secondTool, uint8_t& exitCode);

// The command. Leaves CalcErrorCode at 0.
void RunInlayShoulder();

}  // namespace zevo
