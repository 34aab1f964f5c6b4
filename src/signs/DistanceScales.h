// Distance scales: a table of distances becomes the sign text of two engraved distance
// scales, each a column of marks with labels. The whole sign text ("HS01.TMP") is replaced
// by their lines, written to a temporary file that replaces it only after the cap heights
// were confirmed.
//
// The table is a text file (8-bit characters, lines ending in CR LF or LF). Lines before the
// first one whose first 9 characters are "unendlich" are ignored, and so are empty lines;
// from that line on every line is a row, split at tabs into at most 6 fields:
//   1 label (at most 10 characters)   2 value (a decimal number, the first ',' a point)
//   3 ignored   4 kind (4: the row gets its label)   5 mark (1: character 151, else 150)
// At most 101 rows are taken. A text that is no number reads as 0.
//
// Names are then split: a first row named exactly "unendlich" becomes character 133; in
// every other row, with n = the count of characters 27 plus twice the count of '"', n = 1
// drops the name's last character, and n of 2 or more splits the name behind its first
// "'" into the label (the "'" included) and a second label set smaller behind it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/ShortString.h"
#include "core/TextSections.h"
#include "text/SignText.h"

namespace zevo {

inline constexpr int kMaxDistanceRows = 101;
// The value of a row divided by this gives millimetres along the scale.
inline constexpr float kDistanceScaleDivisor = 1.3201792f;
inline constexpr const char* kDistanceScaleFont = "LG1052.HZE";

#pragma pack(push, 1)
struct TDistanceRow {
    ShortString<10> Name;
    ShortString<10> Second;
    float Value;
    int16_t Kind;
    int16_t Mark;
};
#pragma pack(pop)
static_assert(sizeof(TDistanceRow) == 30);

// The rows of a table's contents, names prepared.
std::vector<TDistanceRow> ReadDistanceTable(const std::string& contents);

// The lines of scale A and then scale B, in their order, for the cap heights h1 (large)
// and h2 (small). The gap of a second label is measured with the header (MeasureTextLine
// through its test seam).
std::vector<TTextLine> BuildDistanceScaleLines(const std::vector<TDistanceRow>& rows, float h1, float h2,
                                               const TSignParams& header);

// The form of the two cap heights (section 4, offsets 185 and 189, limits 1 ... 10); true
// unless cancelled, and then both are stored into section 4.
bool AskCapHeights(float& large, float& small);

// Code 1384 of the text workspace: the table chosen, the save question, the cap heights,
// then the sign text replaced by the two scales.
void RunDistanceScaleTexts();

}  // namespace zevo
