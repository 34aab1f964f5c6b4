// The layer insert tool (property "EINFÜG", op -974, relief command 1804): makes the relief
// model of another layer one function of the current one. The source layer's relief
// functions are computed into a flat relief of the current geometry, that result is kept
// as the property's snapshot (rows lowest first) and merged into the current relief by the
// combination mode (all nine modes offered).
//
// While a source layer is computed LayerInsertActive is set; a layer insert met in that
// computation is refused with a warning (no nesting). The current layer and "RELAR0.TMR"
// are the same before and after ApplyLayerInsert: the current relief is parked as
// "RelLay<current>.TMR" meanwhile.
//
// Errors: after Esc or an error during the source layer's computation no snapshot is kept
// and nothing is merged; a snapshot that cannot be found afterwards gives message 58.
#pragma once

#include <cstdint>
#include <string>

#include "core/Hook.h"

namespace zevo {

inline constexpr int16_t kLayerInsertOp = -974;
inline constexpr int16_t kLayerInsertCommand = 1804;
inline constexpr int16_t kMsgLayerInsertTitle = 2279;
inline constexpr int16_t kMsgRebuildFromLayer = 5196;
// The refusal of a nested layer insert: two messages on one line.
inline constexpr int16_t kMsgNestedLayerInsert = 5416;
inline constexpr int16_t kMsgNotAllowed = 5417;

// Set while ApplyLayerInsert computes a source layer.
extern uint8_t LayerInsertActive;
// LayerInsertActive := 0.
void ResetLayerInsert();

// Recomputes every relief function of the relief object file without asking and without
// saving; RecomputeReliefFunctions unless a test puts its own routine in.
extern TestSeam<void()> RecomputeHook;

// The warning text of a nested insert of layer into current.
std::string NestedLayerInsertWarning(int32_t layer, int32_t current);
// True when n > 0 and the snapshot of property n has the geometry of the working relief.
bool CheckLayerInsertSnapshot(int32_t n);
// The source layer computed, kept as snapshot n and merged by mode.
void ApplyLayerInsert(uint16_t layer, uint8_t mode, bool redraw, int32_t n);
// The relief model switched to the layer: it becomes the relief layer, the relief flat,
// its functions recomputed.
void RebuildFromLayer(uint16_t layer);
// The plate rectangle as the object of a new application in "VekAR1.TMP".
void WritePlateRectangleObject();

void RunLayerInsertTool(uint16_t runFlag);
void RecomputeLayerInsert(int32_t n);
void RegisterLayerInsertHooks();

}  // namespace zevo
