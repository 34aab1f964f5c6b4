// The commands around the milling simulation: main commands 1203 (simulation with the
// view menu) and 1204 (simulation with the picture export), the simulation menu the export
// aids open, the photo workspace's simulation into a rendered picture and the ".H2R" export
// of a path file.
//
// Settings: the projection record (section 5) keeps the box mode (Value127: 0 with the
// plate, 1 the paths alone), the resolution level (Value129, 0..6) and the view of the
// rendered picture (LightAngleX/Y the view angles, LightDistance the view distance,
// RenderTilt/RenderRotation the view rotation, RenderRaster, RenderDrawing and
// RenderContrast the render type, drawing kind and colour kind).
//
// Every command parks the relief being edited for the whole simulation
// (BeginSimulationParking) and gives it back unchanged at its end. The passes use the undo
// copy "RELAR0.BAK" as their parking place for the blocks, so after a simulation that ran it
// holds a block, not the relief before the last edit.
#pragma once

#include <cstdint>
#include <string>

#include "core/Hook.h"

namespace zevo {

struct TChoiceMenu;

// Menu pictures and messages of the simulation menus.
inline constexpr int16_t kMsgSimulationBoxMode = 1056;
inline constexpr int16_t kMsgSimulationBoxWithPlate = 1049;
inline constexpr int16_t kMsgSimulationBoxPaths = 1050;
inline constexpr int16_t kMsgSimulationResolution = 298;
inline constexpr int16_t kMsgSimulationRun = 1950;
inline constexpr int16_t kMsgSimulationNote1 = 2214;
inline constexpr int16_t kMsgSimulationNote2 = 2215;

// The menus of this module run through this seam (tests choose the items).
extern TestSeam<void(TChoiceMenu& menu)> SimulationMenuTestSeam;

// The message text of a resolution level (0..6).
std::string SimulationLevelText(int16_t level);

// 1203: the simulation of the current layer with the view menu.
void RunMillingSimulationCommand();
// 1204: the simulation of the current layer with the picture export.
void RunSimulationExportCommand();
// The simulation menu (box mode, resolution, run), the simulation and the view menu.
void ShowMillingSimulation(const std::string& pathFile);
// The photo workspace's simulation: one pass over the plate (its top at topZ) and, with
// render, the rendered picture in the working file. The relief being edited comes back.
void SimulatePathsAsRelief(const std::string& pathFile, uint8_t render, float topZ);
// Export codes 3110 and 3111: the path file without pen records as a 9-byte ".H2R" file.
void ExportAsH2RFile(const std::string& source);

}  // namespace zevo
