// The panel of the W work layers (command 2005 of contour clearing): the twelve work
// files "WLayer0.TMP" ... "WLayer11.TMP" as buttons showing whether each holds a 2D or a
// 3D path and whether it is switched on (section 7 bytes 54 ... 65), and the two options
// of the layer list (bytes 52 and 53). OK stores section 7; Abbruch or the right button
// leave it as it was.
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

inline constexpr int kListedWorkLayers = 12;

// What the panel shows of a work file. State: 4 missing or 2D, 6 3D, 0 a header only
// (fewer than 13 records); bit 0 set while the layer is switched off.
struct TWorkLayerEntry {
    uint8_t State = 4;
    uint16_t Colour = 0;
    std::string Label;
};

// The entry of work file n (without the switch bit): a missing file is grey and labelled
// "-"; a file of fewer than 13 records is grey with state 0; otherwise its colour is that
// of its op-151 record (record 5) and its state 6 when one of records 12 ... 499 is a 3D
// point, else 4.
TWorkLayerEntry ProbeWorkLayer(int n);

// Command 2005.
void ShowLayerList();

}  // namespace zevo
