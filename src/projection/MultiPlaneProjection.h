// The multi-plane kind of the projection workspace (code 9932, side-menu block 32): every
// drawing layer n has a plane of its own (Planes[n] of the projection record, arithmetic
// as the plane kind's), and one projection lays each chosen layer file "Layer<n>.TMP" onto
// its layer's plane. The result goes through kMultiPlaneResultFile into the PLayer files,
// sorted by tool number (projection/MultiPlaneProjector.h). The planes are saved to and
// loaded from plane-set files, edited as text (projection/PlaneSetFiles.h), and a folder of
// ".LG1" drawings, one per layer (the layer is the number the file name begins with), is
// loaded together with the folder's first plane-set file.
//
// The kind uses the normal drawing view, not the section panels of the other kinds. The
// plane edited is always that of CurrentLayer: its three points are numbered point markers,
// the points of the other layers XOR boxes.
//
// Commands: 1092 settings, 1105 whole plate, 1106 zoom out, 1107 zoom rectangle, 7926 the
// current layer, 8601 / 8602 load / save a plane set, 8603 a folder of drawings, 8620 / 8621
// the last result in height colours over the plate / a rectangle, 8622 position readout on
// the last result, 8701..8703 pick P1..P3, 8704..8706 edit Z1..Z3, 8707 the planes as text,
// 8708 show one layer, 8709 and 8718 project, 8799 3D preview.
//
// Messages: 27 and 28 (plane-set file), 42 (no chosen layer file; codes 8620..8622 before a
// projection), 83 (load question), 122 and 1090 (folder question), 241 (Z prompt), 302 and
// 1511 (a layer without a valid plane), 380 (a projected Z below 0), 1088 (plane set of the
// folder loaded), 1089 (folder without plane set), 1091 and 1092 (drawing names that give
// no layer), 1114 and 1115 (tool values from the files / asked), 2480 (point prompt).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/CommandTable.h"
#include "core/Hook.h"
#include "core/ProjectionSections.h"

namespace zevo {

inline constexpr int16_t kMultiPlaneBlock = 32;

inline constexpr int16_t kMsgLoadPlaneSet = 83;
inline constexpr int16_t kMsgFolderOverwrite = 122;
inline constexpr int16_t kMsgPlaneSetLoaded = 1088;
inline constexpr int16_t kMsgNoPlaneSetInFolder = 1089;
inline constexpr int16_t kMsgLoadDrawingFolder = 1090;
inline constexpr int16_t kMsgUnusableDrawingName = 1091;
inline constexpr int16_t kMsgDrawingNameRule = 1092;
inline constexpr int16_t kMsgToolsFromFiles = 1114;
inline constexpr int16_t kMsgToolsAsked = 1115;
inline constexpr int16_t kMsgPlanePointPrompt = 2480;

// The values of the kind while it runs: the lowest and highest Z of the last projection
// (9999 and 0: nothing projected yet) and the colour scale made from them.
struct TMultiPlaneState {
    float Lowest = 9999.0f;
    float Highest = 0.0f;
    float Scale = 1.0f;
    bool Projected() const { return !(Lowest == 9999.0f && Highest == 0.0f); }
};

// The drawing loader of the shell: the ".LG1" file into CurrentLayer.
extern Hook<void(const std::string& fileName)> MultiPlaneLoadDrawingHook;
// The layout limits set to the drawing of all layers.
extern Hook<void()> MultiPlaneLimitsToDrawingHook;

// The layer a drawing file's name gives: the digits among its first two characters, as
// long as the name begins with one; -1 for a name that does not begin with a digit.
int DrawingNameLayer(const std::string& name);

// Code 8603 (see above).
void LoadDrawingFolder(TProjectionRecord& record);
// Codes 8709 and 8718: the chosen layers onto their planes, then into the PLayer files.
void ProjectLayersOntoPlanes(TProjectionRecord& record, TMultiPlaneState& state);

// One command of the kind's loop (the codes above); other codes do nothing.
void RunMultiPlaneCommand(TProjectionRecord& record, uint16_t code, TMultiPlaneState& state);
// The kind's command table, for the menu check and the menu crawl.
std::span<const CommandRow> MultiPlaneCommandTable();
// The kind's command loop: runs the commands until CommandCode reaches 9998 or more, writes
// the record to section 5 and restores ViewMode.
void RunMultiPlaneProjection(TProjectionRecord& record);

// Forgets the command call the kind's loop was running.
void ResetMultiPlaneCommandCall();

}  // namespace zevo
