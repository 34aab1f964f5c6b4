// Rhinestone layouts (command 803): stone positions laid along the contours of the active
// objects, written as points (an op-11 record followed by an op-10 record at the same
// place) into a target layer, and the two commands that turn the points of a layer into
// circles of a hole diameter or into drilling cycles. The settings live in parameter-store
// section 79 (TRhinestoneSettings).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/Hook.h"
#include "core/ImageSections.h"
#include "core/VectorRecords.h"

namespace zevo {

// Message numbers.
inline constexpr int16_t kMsgStoneLimit = 1097;
inline constexpr int16_t kMsgTargetNotPoints = 3955;
inline constexpr int16_t kMsgStoneSpacing = 3956;
inline constexpr int16_t kMsgStoneDiameter = 3957;
inline constexpr int16_t kMsgSpacingModeFirst = 3958;  // ... 3961
inline constexpr int16_t kMsgSpacingGrowth = 3962;
inline constexpr int16_t kMsgLineLayout = 3963;
inline constexpr int16_t kMsgAreaLayout = 3969;
inline constexpr int16_t kMsgRasterLayout = 3972;
inline constexpr int16_t kMsgPatternLayout = 3979;
inline constexpr int16_t kMsgHoleDiameterOfPoints = 3980;
inline constexpr int16_t kMsgPointsToCircles = 3981;
inline constexpr int16_t kMsgPointsToDrilling = 3982;
inline constexpr int16_t kMsgSpacingKeptConstant = 3954;
inline constexpr int16_t kMsgRhinestoneLayouts = 3990;

// The most stones a list, and a contour, holds.
inline constexpr int32_t kStoneListSize = 100000;

// One stone: its centre and its size; a size of 0 or less marks a removed stone.
struct TStone {
    float X = 0;
    float Y = 0;
    float Size = 0;
};
using TStoneList = std::vector<TStone>;

// The points along the polyline `points` (op-10 records at Z 0) from its start: mode 0
// every `spacing`; modes 1 (rounded), 2 (rounded down) and 3 (rounded up unless the
// fraction is at most 0.05) spread n equal steps over the length so that both ends get a
// point. With a growth other than 1 (beyond 0.001) the first gap is the spacing and each
// later gap is growth - 1 longer than the one before (mode counts as 0); a gap that would
// fall below 1 % of the spacing stays there and message 3954 is shown once (shrunk is then
// true). At most kStoneListSize points:
// the contour is cut there with message 1097.
std::vector<TVectorRecord> PlaceStonesAlongContour(const std::vector<TVectorRecord2D>& points, float growth,
                                                   float spacing, int16_t mode, bool* shrunk = nullptr);

// The stones along every contour of the vector file (op 11 starts a contour, ops 10 and
// 12 add to it), each of size 1.0; a contour whose last stone lies within 0.01 of its
// first loses the last one. The list holds at most kStoneListSize stones; more end with
// message 1097.
void PlaceStonesAlongFile(const TRhinestoneSettings& settings, const std::string& source, TStoneList& stones);

// Of every two stones closer than `diameter` the earlier one gets size -1; removed stones
// still count as partners. Candidates come from a uniform grid of cells at least the
// diameter wide.
void RemoveOverlappingStones(TStoneList& stones, float diameter);
// The same result by comparing every pair; for checks of the grid.
void RemoveOverlappingStonesPairwise(TStoneList& stones, float diameter);

// Appends every stone of size above 0 as a point (op 11, then op 10, Z 0) to the layer file.
void WriteStonesToLayer(const TStoneList& stones, const std::string& layerFile);

// PlaceStonesAlongFile, RemoveOverlappingStones with the stone diameter, WriteStonesToLayer.
void PlaceRhinestones(const TRhinestoneSettings& settings, const std::string& source, const std::string& layerFile);

// Stores the entered line-layout values into the settings the way every layout form does:
// row factor 1, size mode 0, size factor 1 and the diameter at most spacing - 0.01.
void FinishLayoutSettings(TRhinestoneSettings& settings);

// The common end of every layout: status line cleared, CalcErrorCode 0, the view refreshed.
void EndRhinestoneLayout();
// The record count of a layer (0 ... 50) taken anew from its file.
void RecountRhinestoneLayer(int16_t layer);
// Writes the settings into section 79.
void WriteRhinestoneSettings(const TRhinestoneSettings& settings);

struct TChoiceMenu;
// Runs the layout menu (RunChoiceMenuEx with item height 23); tests answer it here.
extern TestSeam<void(TChoiceMenu& menu)> RhinestoneMenuSeam;

// The common start of the layouts from the active objects: text converted into paths (an
// error refreshes the view and ends it), the special-data question, section 79 read into
// settings and the layout's form run; after OK an undo snapshot. True when the layout goes on.
bool PrepareRhinestoneSource(const std::function<bool(TRhinestoneSettings&)>& editForm,
                             TRhinestoneSettings& settings);
// The form of the line layout; OK stores the values (FinishLayoutSettings) in section 79.
bool EditLineLayoutSettings(TRhinestoneSettings& settings);

// The picture menu of the six layouts: 1 ... 6, or 0 (cancel, help).
int16_t RunRhinestoneLayoutMenu();
// Layout 1: stones along the contours of the active objects.
void RunLineLayout();
// Layout 5: the points of the target layer become circles of the hole diameter.
void RunCircleLayout();
// Layout 6: the points of the target layer become drilling cycles of the hole diameter.
void RunDrillLayout();

// Command 803.
void RunRhinestoneLayouts();

}  // namespace zevo
