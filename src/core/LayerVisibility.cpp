/*
 * Holds the flag bytes that decide which layers are shown. As static storage they begin at 0, so
 * ResetLayerVisibility has to run before layers count as shown.
 */
#include "core/LayerVisibility.h"

#include <algorithm>
#include <iterator>

namespace zevo {

uint8_t LayerVisible[kLayerFlagCount];
uint8_t ReliefObjectLayerVisible = 1;
TestSeam<bool(int)> LayerVisibleTestSeam{IsLayerVisible};

bool IsLayerVisible(int layer) {
    if (layer < 0 || layer >= kLayerFlagCount) return true;
    return LayerVisible[layer] != 0;
}

void ResetLayerVisibility() {
    std::fill(std::begin(LayerVisible), std::end(LayerVisible), uint8_t{1});
    ReliefObjectLayerVisible = 1;
}

}  // namespace zevo
