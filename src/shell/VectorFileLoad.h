// Loading a vector file that is not a project (".LG1", ".TMP", ".H2R", ".PLI") into the
// layer files "Layer<n>.TMP" of the drawing, and raising the layer count.
//
// Pen records (op 128) send the records behind them to the layer of their number; tool
// headers are stored with their paths; arcs become points (unless the setting keeps
// them); records of kinds a drawing does not hold are dropped.
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

// Flags of a load.
inline constexpr uint8_t kLoadAsNewDrawing = 0x01;  // clear the drawing, load into layer 0, set the plate
inline constexpr uint8_t kLoadDrawn = 0x04;         // draw the records while loading
inline constexpr uint8_t kLoadQuiet = 0x10;         // no closing status messages

// Parameter-store section 3: byte 60 the number of layers (MaxLayer + 1); the 16-bit
// value at 106 is 1 when arcs are kept as op-27 records.
inline constexpr int16_t kViewSettingsSection = 3;
inline constexpr uint16_t kLayerCountByte = 60;
inline constexpr uint16_t kArcModeOffset = 106;

// The highest layer a pen record can reach.
inline constexpr uint8_t kHighestPenLayer = 49;

// Loads the file into the layers (new drawing: layer 0 on, else CurrentLayer on).
// Refuses quietly files of other kinds and files that do not exist, before anything is
// cleared. Shows: error 8 after a short write to a layer (the rest of the load stops
// after its block, the plate is not changed); the layer warning (messages 1513 and
// 1514) once when a pen record raised the layer count; the zero-plunge-feed warning
// (3279, after 3278 for an old path file). Escape stops after the current block. The
// caller recounts the layers and redraws.
void LoadVectorFileIntoLayers(const std::string& fileName, uint8_t flags);

// The layer a pen record's X names: rounded (halves to even), below 0 or from 50 on
// layer 49. False for a value that is not a finite number: such a pen record is refused.
bool PenRecordLayer(float x, uint8_t& layer);

// When MaxLayer is below n - 1: MaxLayer := n - 1 (at most 50), the layer files of the
// new numbers are created empty and byte 60 of section 3 becomes the new count. A count
// that is not larger changes nothing.
void RaiseLayerCount(uint16_t n);

}  // namespace zevo
