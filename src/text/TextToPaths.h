// Layers with their sign texts as vector records. Sign texts live as text lines in
// "HS01.TMP" and are only turned into outlines when needed: the conversion
// (WriteTextObjectsAsPaths, built with the machining it does in tool mode further up and
// reached from here through WriteTextObjectsAsPathsHook) writes chosen layers, each
// followed by the outlines of its text lines, into one target file.
//
// This file holds the text side of it: the text lines of a layer, the output of one line's
// outlines through the font engine (OutputTextLineTestSeam, text/SignTextDrawing.h) and the
// serial-number fields of the lines.
//
// CalcErrorCode: 100 when the target holds no record afterwards; 1 when cancelled, and
// from ConvertActiveTextToPaths when nothing is there to machine (after warning 42).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Hook.h"
#include "core/ScreenLayout.h"
#include "text/SignText.h"

namespace zevo {

// The layer list of the conversion: one layer number per byte in the order of output,
// 255 ends it.
inline constexpr int kLayerListLength = 51;
inline constexpr uint8_t kLayerListEnd = 255;
using TLayerList = std::array<uint8_t, kLayerListLength>;

// The character that marks a serial-number field in a text line.
inline constexpr char kSerialFieldMark = 8;

// WriteTextObjectsAsPaths(textFile, target, layerList, toolMode, penRecords).
extern Hook<void(const std::string& textFile, const std::string& target, const TLayerList& layers, bool toolMode,
                 bool penRecords)>
    WriteTextObjectsAsPathsHook;

// Writes layer `layer` (every layer 0 ... MaxLayer when negative), each followed by its
// text lines, into target (created anew), in plain mode.
void ConvertTextLayersToPaths(const std::string& target, int16_t layer, bool penRecords = false);

// Before a machining command: when objects are active (kActiveObjectsFile holds more than one
// record) status text 3738 and they are kept; otherwise ActiveBufferInUse := 0, status
// text 3737, and the current layer with its texts into kActiveObjectsFile. A buffer of one
// record or none then: warning 42 and CalcErrorCode 1.
void ConvertActiveTextToPaths();

// ---- Text lines -----------------------------------------------------------------------------

// For each line of the text file (count from its header, read into SignParams), its layer,
// or -1 when the line has no text. Stops at an invalid or short line.
std::vector<int16_t> ReadTextLineLayers(const std::string& textFile);
// Reads line n (1-based) of the text file; false when it is not there whole.
bool ReadTextLine(const std::string& textFile, int n, TTextLine& line);
// Writes line n (1-based) back into the text file.
bool WriteTextLine(const std::string& textFile, int n, const TTextLine& line);

// Lays line n of the text file out and writes its outlines into the channel in the colour;
// the four corners of its frame widen the extents.
void OutputTextLineIntoFile(const std::string& textFile, int n, uint8_t channel, uint16_t colour, TWorldRect& extents);

// The text with its serial-number field filled for sign number nr: the field is the
// digits, "+" and "-" after the mark, its width their count without a leading sign; the
// new number is nr + the field's value (nr alone when the field is no valid integer),
// padded on the left with "0" to the width. A text without the mark stays; the result is
// never longer than 100 characters.
std::string FillSerialNumberText(const std::string& text, int32_t nr);
// Fills the field of the line (FixSignSerialNumber on SignParams first) and writes the
// line back as line lineIndex (1-based) of the text file.
void FillSerialNumberField(const std::string& textFile, TTextLine& line, int lineIndex);

}  // namespace zevo
