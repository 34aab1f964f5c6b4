// Which layers are shown: one byte per layer 0 ... 50. Every drawing of the layers and
// every pick in any layer asks LayerShown; the layer commands (ui/CurrentLayer.h) set
// the bytes.
#pragma once

#include <cstdint>

#include "core/Hook.h"

namespace zevo {

// Layers 0 ... 50: the most the settings allow.
inline constexpr int kLayerFlagCount = 51;

// 1 when the layer is drawn (all 1 at start).
extern uint8_t LayerVisible[kLayerFlagCount];
// The entry of the relief objects layer, copied when that layer is chosen (1 at start):
// the relief picture is overdrawn with its objects while it is set.
extern uint8_t ReliefObjectLayerVisible;

// LayerVisible [layer]; a number outside 0 ... 50 counts as shown.
bool IsLayerVisible(int layer);
// IsLayerVisible; tests hide layers through it.
extern TestSeam<bool(int layer)> LayerVisibleTestSeam;

// Whether the layer is drawn and picked.
inline bool LayerShown(int layer) { return LayerVisibleTestSeam(layer); }

// Every layer shown; ReliefObjectLayerVisible := 1.
void ResetLayerVisibility();

}  // namespace zevo
