// The milling simulation: what a path file leaves of a block of material.
//
// A pass builds a fresh relief over the box of the paths ("DEFREL", every cell 0), sweeps
// the radial profile of each tool along the cutting moves of the file into a work raster
// and subtracts the raster from the block, so that a cell becomes minus the deepest cut
// that reached it. The tool comes from the tool records (ops 150..157) of the file, or,
// for points before any tool record, from the tool table at the current layer's number.
//
// Cutting (CutToolpathIntoRelief). Path records are collected in a buffer of at most
// 100,000 records and handed to the path stamping engine (reliefmodel/PathReliefKernel.h),
// which sweeps the profile along each segment once, stamps it at the points and keeps the
// largest cut per cell: a cell at distance r from the tool axis at a point of depth Z gets
// profile(r) - (M - Z), M the profile's highest value (the tip). Op 10 points cut at the
// tool's depth FEt, op 12 points at their own Z plus the Z offset; a contour start (op 11)
// that precedes points is cut at the same depth as the point after it. An op 9 record ends
// a tool: its cuts are stamped with its own profile before the next tool is read.
//
// Tool profile (BuildSimulationToolProfile): the radial section from the axis to the
// cutting radius SnR, a flat tip to FrS, a corner arc of FrK, a flank of half-angle FWi,
// shifted so that the point at SnR lies at height 0; written as a 13-byte profile
// (X the radius, Y the height) to kToolSectionFile, copied to kProfileWorkFile
// ("SPVERL.TMP") and loaded as a table of 10,000 heights.
//
// The relief being edited. The passes take the name of the relief working file; before
// a simulation the commands park the relief in "RELAR00.BAK" (SaveReliefToBak2) and bring
// it back byte for byte when the simulation closes, cancelled or not, so that no pass (the
// six-pass run replaces its result five times) and no render of the result can overwrite it.
//
// Errors: CalcErrorCode 1 after a confirmed Escape (cancel flag 1); message 508 as an
// error box for cutting points without a complete tool (cancel flag 1); message 42 for an
// empty layer file; message 508 as a warning when neither the file nor the layer has a
// usable tool.
#pragma once

#include <cstdint>
#include <string>

#include "core/Hook.h"
#include "core/ToolRecord.h"
#include "core/VectorRecords.h"
#include "relief/ReliefWork.h"
#include "reliefmodel/ProfileTables.h"

namespace zevo {

// The work file of the tool's radial section before it becomes the profile.
inline constexpr const char* kToolSectionFile = "VekAR2.TMP";
// Records of the cut buffer and of one read block of the path file.
inline constexpr int32_t kSimulationBufferRecords = 100000;
inline constexpr int32_t kSimulationReadRecords = 5000;
// A new polyline starts a new batch once more than this many records wait.
inline constexpr int32_t kSimulationBatchJoin = 10;
// Resolution levels: 0..5 one raster each, 6 all of them from 5 down to 0.
inline constexpr int16_t kSimulationAllLevels = 6;
// The smallest width and depth (mm) of the paths a simulation runs on.
inline constexpr float kSimulationSmallestSpan = 0.1f;
// Messages.
inline constexpr uint16_t kMsgSimulationNoRecords = 42;
inline constexpr uint16_t kMsgSimulationNoTool = 508;
inline constexpr int16_t kMsgSimulationTitle = 1055;
inline constexpr int16_t kMsgSimulationAllPasses = 3327;
inline constexpr int16_t kMsgSimulationEscHint = 185;
// Colour scheme of the simulated block.
inline constexpr int16_t kSimulationColourScheme = 1009;

// The Escape poll of the cutting and of the six-pass run (tests decide when it fires).
extern TestSeam<bool()> SimulationEscapeTestSeam;

// The cell factor of a resolution level: 0.25, 0.5, 1, 2, 3, 4 for levels 0..5; 1 for
// any other level.
float SimulationCellFactor(int16_t level);

// The radial section of the tool into the profile table (see the header comment). False
// (and the table empty) when SnR <= 0 or FWi, FrS and FrK are all <= 0.
bool BuildSimulationToolProfile(const TToolRecord& tool, TProfileTable& table);

// Cuts the path file into the open work raster (cells hold the cut depth). cutMoves
// turns arcs and rapid moves (ops 13, 27) into cutting points; otherwise they start a new
// polyline. The Z offset is added to every cutting point. cancel becomes 1 after Escape
// or after points without a complete tool. tool is the starting tool and is overwritten
// by the tool records of the file. box and snapshot are kept for callers that close the
// raster themselves; the cutting does not use them.
void CutToolpathIntoRelief(TReliefWork& raster, TToolRecord& tool, const std::string& pathFile, uint8_t& cancel,
                           uint8_t cutMoves, float zOffset, const TExtentsPair2D& box, int32_t& snapshot);

// One pass at a level over the 3D box: the working file becomes "RELAR0.BAK", a new block
// is made for the box and the file is cut into it and subtracted. redraw > 0 redraws the
// view. After Escape (CalcErrorCode 1) the relief of "RELAR0.BAK" comes back.
void SimulateToolpathAtResolution(int16_t level, const TExtentsPair& box, TToolRecord& tool, uint8_t& cancel,
                                  int16_t redraw, float zOffset, const std::string& pathFile);

// Simulates one file at a box mode (0 with the plate, 1 the paths alone) and a level
// (above 5: all levels, coarsest first). flag := 1 when the paths span less than 0.1 mm
// in X or Y, 0 otherwise; a file of at most one record leaves it as it was. A cancelled
// pass of the six-pass run stops the run with flag 0.
void RunMillingSimulation(const std::string& pathFile, int16_t boxMode, int16_t level, uint8_t& flag);

// Parks the relief being edited in "RELAR00.BAK" for a simulation (nested calls park
// once) and brings it back; every command that runs a simulation brackets it so.
void BeginSimulationParking();
void EndSimulationParking();
// Puts the parking depth back to 0 (the parked file stays where it is).
void ResetMillingSimulation();

}  // namespace zevo
