// Serial signs: many equal signs on one plate, each with its own texts from the text table
// "SERTXT.TXT" (signs/SerialSignText.h). A grid of sign cells is laid over the plate; the
// texts of each sign become text lines of the sign text "HS01.TMP" inside the sign's data
// frame; an optional border around each sign goes into a border layer.
//
// Modes: 1 every sign takes its own group of table lines; 2 the first group is a template
// whose placeholders take successive values of the table, and whose numbers count up from
// sign to sign.
//
// Geometry of a layout (all in mm):
//   pitch px = width + horizontal gap, py = height + vertical gap;
//   columns = Trunc(plate width / px), rows = Trunc(plate height / py);
//   cell (row b, column e from 0): x1 = plate left + e px; the top y2 = plate bottom +
//   py (b + 1) when filled from the bottom, else plate top - py b; x2 = x1 + width,
//   y1 = y2 - height. Cells are filled row by row, left to right.
//   The data frame lies inside the cell by the margins, in percent of the cell's size.
//   A text block of n lines (template height h, line spacing s): h + (n - 1) x pitch,
//   pitch = h s / 10 for s >= 0, h - s for s < 0 (a negative spacing is a gap in mm).
//
// Messages: 78 no text table (it is then created empty), 334 the text block is higher than
// the data frame, 1169 the grid holds fewer cells than signs, 2101 the status after a
// build, 1505/1170/3145 ... 3150/2830 the overflow question.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/ScreenLayout.h"
#include "core/TextSections.h"

namespace zevo {

inline constexpr int16_t kMsgNoSerialText = 78;
inline constexpr int16_t kMsgTextBlockTooHigh = 334;
inline constexpr int16_t kMsgGridTooSmall = 1169;
inline constexpr int16_t kMsgOverflowLines = 1170;
inline constexpr int16_t kMsgOverflowTitle = 1505;
inline constexpr int16_t kMsgOverflowText1 = 3145;  // 3146 ... 3148 the next lines
inline constexpr int16_t kMsgOverflowNarrow = 3149;
inline constexpr int16_t kMsgOverflowSettings = 3150;
inline constexpr int16_t kMsgOverflowClose = 2830;
inline constexpr int16_t kMsgSignsMade = 2101;

// Border kinds.
inline constexpr int16_t kBorderNone = 0;
inline constexpr int16_t kBorderFrame = 1;
inline constexpr int16_t kBorderCorners = 2;
inline constexpr int16_t kBorderPoints = 3;

#pragma pack(push, 1)
// The serial-sign settings, parameter-store section 33 (206 bytes).
struct TSerialSignParams {
    float Width;          // 0: sign width, mm, 0.1 ... 1000
    float Height;         // 4: sign height, mm, 0.1 ... 1000
    TWorldRect Margins;   // 8: data-frame margins in percent, 0 ... 49.99 (X1 left, Y1 bottom, X2 right, Y2 top)
    int16_t Count;        // 26: number of signs, 1 ... 900
    float GapX;           // 28: gap between signs, 0 ... 1000
    float GapY;           // 32
    int16_t LinesPerSign; // 36: 1 ... 20
    uint8_t FillOrder;    // 38: 0 rows from the top down, otherwise from the bottom up
    uint8_t Reserved39;
    int16_t BorderKind;   // 40: 0 none, 1 frame, 2 corner marks, 3 corner points
    int16_t BorderLayer;  // 42
    TTextLine Template;   // 44: the text line every sign line copies; FieldWidth is the line spacing
    uint8_t NumberingChar;    // 204
    uint8_t PlaceholderChar;  // 205
};
#pragma pack(pop)
static_assert(sizeof(TSerialSignParams) == 206);
static_assert(sizeof(TSerialSignParams) == sizeof(TSerialSignSettings));
static_assert(offsetof(TSerialSignParams, Margins) == 8 && offsetof(TSerialSignParams, Count) == 26);
static_assert(offsetof(TSerialSignParams, GapX) == 28 && offsetof(TSerialSignParams, LinesPerSign) == 36);
static_assert(offsetof(TSerialSignParams, FillOrder) == 38 && offsetof(TSerialSignParams, BorderKind) == 40);
static_assert(offsetof(TSerialSignParams, BorderLayer) == 42 && offsetof(TSerialSignParams, Template) == 44);
static_assert(offsetof(TSerialSignParams, NumberingChar) == 204);

// ---- Module state ------------------------------------------------------------------------

struct TSerialSignRun {
    int16_t Counter = 0;        // signs made by the last build
    int16_t Overflows = 0;      // lines wider than their data frame
    float LargestRatio = 1.0f;  // the largest (line width + 0.001) / frame width
};
extern TSerialSignRun SerialSignRun;
void ResetSerialSignGenerator();

// ---- Settings ------------------------------------------------------------------------------

// Section 33 (the factory values when the store holds none).
void ReadSerialSignParams(TSerialSignParams& params);
void WriteSerialSignParams(const TSerialSignParams& params);

// ---- Geometry (no drawing) ----------------------------------------------------------------

struct TSignGrid {
    int32_t Columns = 0;
    int32_t Rows = 0;
};
// The grid of sign cells on the plate; 0 x 0 for a pitch of 0 or less.
TSignGrid SerialSignGrid(const TSerialSignParams& params, const TWorldRect& plate);
// Cell (row, column) from 0.
TWorldRect SerialSignCell(const TSerialSignParams& params, const TWorldRect& plate, int32_t row, int32_t column);
// The data frame of a cell.
TWorldRect SignDataFrame(const TSerialSignParams& params, const TWorldRect& cell);
// The height of a block of n lines of the template.
float TextBlockHeight(int32_t n, const TTextLine& line);
// The block test: false when the data frame is lower than the block of lines-per-sign
// lines.
bool TextBlockFits(const TSerialSignParams& params);

// ---- Drawing and writing ----------------------------------------------------------------------

// Appends the border records of one sign (op 11 moves and op 10 lines at z 0) to the end of
// the layer file (when a name is given) and draws them in copy mode in the colour. Kind 1
// the frame, 2 corner marks 0.45 x the smaller side long (at most 5 mm), 3 a point at each
// corner; any other kind nothing.
void AppendSignBorder(int16_t kind, const std::string& layerFile, uint16_t colour, const TWorldRect& rect);
// The sign filled in the plate colour and outlined in colour 12, its data frame dashed.
void DrawSignCell(const TWorldRect& cell, const TWorldRect& margins);
// Every cell of the layout, up to the number of signs; message 1169 as an error when the
// grid holds fewer cells than signs.
void PreviewSerialSignLayout(const TSerialSignParams& params);

// Places, draws and writes the lines of the current sign (the slots of the text table) in
// its cell; placeholders are filled in mode 2 only. Needs the open build (BuildSerialSigns).
void PutSignTextLines(const TSerialSignParams& params, const TWorldRect& cell, bool usePlaceholders);

// One complete build of mode 1 or 2 into "HS01.TMP" and the border layer. Without a table:
// the table is created empty and message 78 shown; a data frame lower than the text
// block: message 334; both change nothing else. SerialSignRun holds the counts afterwards.
void BuildSerialSigns(const TSerialSignParams& params, uint8_t mode);

// Builds, stores the settings and, when lines were too wide, asks what to do: 1 narrow the
// template by the largest ratio and build again, 2 the settings form and build again
// (settingsChanged is set), 3 close the panel; cancel ends with the panel open. True when
// the panel is to close (a build without overflow, or answer 3).
bool GenerateSerialSigns(TSerialSignParams& params, uint8_t mode, bool& settingsChanged);

}  // namespace zevo
