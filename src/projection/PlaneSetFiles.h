// The planes of the multi-plane kind outside the program: plane-set files (".PSP") and the
// plane text "HS05.TMP" that the user edits in the text editor.
//
// Plane-set file: the 51 plane records of the projection record (TPlaneRecord, 48 bytes
// each, little-endian, no header), record n at byte 48 n the plane of layer n; 2448 bytes
// in all. A shorter file fills the leading records it holds whole; the rest keep the
// default plane.
//
// Plane text: for each layer L = 0 .. MaxLayer three lines of 40 characters, one per point
// k = 1, 2, 3:
//     "L" L(2) " P" k ":" " X=" X(8.3) " Y=" Y(8.3) " Z=" Zk(8.3)
// Reading back takes each non-empty line: the layer from characters 2 and 3 (a layer that
// is not a number from 0 to 50 drops the line), the point from characters 5 and 6 ("P1",
// "P2", "P3"; any other drops the line) and, from character 9 on, three fields of 11
// characters: a key "X=", "Y=" or "Z=" and an 8-character number evaluated as a typed
// number entry. A field with another key, or whose number does not evaluate to a finite
// value, is skipped. Rises and validity are left for the next projection to compute.
//
// Errors: 28 for a plane-set file longer than 2448 bytes (the planes stay at the
// default). File errors set CalcErrorCode through the checked file operations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/ProjectionSections.h"
#include "core/ScreenLayout.h"

namespace zevo {

inline constexpr int32_t kPlaneSetBytes = kProjectionPlaneCount * static_cast<int32_t>(sizeof(TPlaneRecord));
inline constexpr int16_t kMsgPlaneSetTooLong = 28;
// The highest layer a plane text line may name.
inline constexpr int kHighestPlaneTextLayer = kProjectionPlaneCount - 1;

using TPlaneSet = TPlaneRecord[kProjectionPlaneCount];

// Every plane to the default plane of the plate (op bytes 0).
void ResetPlaneSet(TPlaneSet& planes, const TWorldRect& plate);

// The bytes of a plane-set file over the planes, after ResetPlaneSet: false for more than
// kPlaneSetBytes (nothing is read); otherwise the whole records the bytes hold are taken.
bool ReadPlaneSetBytes(const uint8_t* data, size_t size, TPlaneSet& planes, const TWorldRect& plate);

// Reads the file over the planes as ReadPlaneSetBytes; error 28 for a file that is too
// long. False when the file could not be read or was too long.
bool LoadPlaneSetFile(const std::string& name, TPlaneSet& planes, const TWorldRect& plate);
// Writes the 2448 bytes through a temporary that replaces the file when complete; error 8
// when the temporary could not be written whole. True when the file was replaced.
bool SavePlaneSetFile(const std::string& name, const TPlaneSet& planes);

// The three text lines of layer layer's plane.
std::string PlaneTextLine(const TPlaneRecord& plane, int layer, int point);
// One line of the plane text read into the planes (see above); true when the line named a
// layer and a point.
bool ReadPlaneTextLine(const std::string& line, TPlaneSet& planes);
// The plane text of layers 0 .. maxLayer into the file (CR LF line ends).
void WritePlaneText(const std::string& name, const TPlaneSet& planes, int maxLayer);
// Every line of the file read by ReadPlaneTextLine; nothing for a missing file.
void ReadPlaneText(const std::string& name, TPlaneSet& planes);

}  // namespace zevo
