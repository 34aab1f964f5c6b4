// The sign text file "HS01.TMP": the lettering of the drawing as parameter records.
//
// File layout (little-endian):
//   0                     379 bytes  TSignParams, the sign-wide settings
//   379 + (n - 1) x 219   219 bytes  line n (1-based): TTextLine (160) + TTextLineFrame (59)
// Only the first LineCount records are lines; bytes behind them are ignored. At most
// 4000 lines. A project file (".SLD") begins with the same 379-byte header; its
// section offsets and its file note live in the header's later fields.
//
// This module holds the working copies (SignParams, CurrentTextLine and its frame,
// CurrentTextLineNumber), the validity rules of a text line (TTextLine, the record of
// parameter-store section 38) and the header operations the project files and the text
// commands share.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/CheckedFiles.h"
#include "core/ShortString.h"
#include "core/TextSections.h"
#include "core/WorkFiles.h"
#include "ui/ViewTransform.h"

namespace zevo {

inline constexpr int32_t kSignParamsSize = kSignTextHeaderSize;
inline constexpr int32_t kTextLineSize = 160;
inline constexpr int32_t kTextLineFrameSize = 59;
inline constexpr int32_t kTextLineRecordSize = kTextLineSize + kTextLineFrameSize;  // 219
inline constexpr int16_t kMaxTextLines = 4000;
inline constexpr size_t kMaxTextLength = 100;

#pragma pack(push, 1)

// The sign parameter header (379 bytes). Fields a project file uses are named after
// their role there; the others carry the sign settings of the text functions.
struct TSignParams {
    TWorldRect SignFrame;      // 0: the plate; byte 0 is the frame marker of a project
    float MarginLeft;          // 18: positive percent of the sign size, negative mm
    float MarginTop;           // 22
    float MarginRight;         // 26
    float MarginBottom;        // 30
    uint8_t MarginFlags;       // 34: 1 margin rectangle, 2 centre lines, 4 origin marker
    int16_t LineCount;         // 35
    float Gr;                  // 37: enlargement of control code 24, percent
    float Kl;                  // 41: reduction of control code 25, percent
    float Ho;                  // 45: raise of control code 30, percent of the height
    float Ti;                  // 49: lowering of control code 31
    float Ve;                  // 53: width and spacing factor of codes 29 and 19
    float Ne;                  // 57: slant added by control code 15, degrees
    float Wa;                  // 61: factor of the advance of a space
    float Percent65;           // 65
    float Sp;                  // 69
    float Sv;                  // 73: vertical shear of control code 4, degrees
    int32_t VectorStart;       // 77: project: offset of the vector section
    int32_t GuideLineStart;    // 81: project: guide-line block (end of the vectors)
    int32_t ToolStart;         // 85: project: tool records
    int32_t FrameStart;        // 89: project: frame records
    int32_t Nr;                // 93: step of a running number
    int32_t PropertyStart;     // 97: project: object properties (end of the frame)
    int32_t PropertyEnd;       // 101: project: end of the properties (the file size)
    int32_t Reserved105[14];   // 105: project: fourteen copies of PropertyStart
    uint8_t Reserved161[8];    // 161
    float LayoutDistance;      // 169: mm, used by the sign layout
    uint8_t Reserved173;       // 173
    uint8_t Version;           // 174: project file version
    // 175: the drawing's file note, four lines. The same 204 bytes are where a sign text
    // keeps the names of its four fonts: one field, emptied by ClearFileNote.
    ShortString<50> FileNote[4];
};

// The outline frame computed for a text line (59 bytes).
struct TTextLineFrame {
    float BaseRadius, BaseStart, BaseSweep;  // 0: arc through the baseline
    float TopRadius, TopStart, TopSweep;     // 12: arc through the top
    float Corners[8];                        // 24: four corner points, x then y
    uint8_t IsArc;                           // 56
    uint8_t Reserved57[2];                   // 57
};

#pragma pack(pop)

static_assert(sizeof(TSignParams) == kSignParamsSize);
static_assert(offsetof(TSignParams, MarginLeft) == 18 && offsetof(TSignParams, MarginTop) == 22);
static_assert(offsetof(TSignParams, MarginRight) == 26 && offsetof(TSignParams, MarginBottom) == 30);
static_assert(offsetof(TSignParams, MarginFlags) == 34 && offsetof(TSignParams, LineCount) == 35);
static_assert(offsetof(TSignParams, Gr) == 37 && offsetof(TSignParams, Wa) == 61);
static_assert(offsetof(TSignParams, Sv) == 73 && offsetof(TSignParams, VectorStart) == 77);
static_assert(offsetof(TSignParams, GuideLineStart) == 81 && offsetof(TSignParams, ToolStart) == 85);
static_assert(offsetof(TSignParams, FrameStart) == 89 && offsetof(TSignParams, Nr) == 93);
static_assert(offsetof(TSignParams, PropertyStart) == 97 && offsetof(TSignParams, PropertyEnd) == 101);
static_assert(offsetof(TSignParams, Reserved105) == 105 && offsetof(TSignParams, Reserved161) == 161);
static_assert(offsetof(TSignParams, LayoutDistance) == 169 && offsetof(TSignParams, Version) == 174);
static_assert(offsetof(TSignParams, FileNote) == 175);

static_assert(sizeof(TTextLine) == kTextLineSize);

static_assert(sizeof(TTextLineFrame) == kTextLineFrameSize);
static_assert(offsetof(TTextLineFrame, Corners) == 24 && offsetof(TTextLineFrame, IsArc) == 56);

// The warning of a line index beyond the end of the sign text (the index follows, then "!").
inline constexpr char kTextLineIndexWarning[] = "Fehler: TextZeile #";

// The text of one layer: its printable characters and its text lines.
struct TLayerTextCount {
    uint32_t Chars = 0;
    uint16_t Lines = 0;
};
using TLayerTextCounts = std::array<TLayerTextCount, 51>;  // layers 0 ... 50

// ---- Module state ----------------------------------------------------------------

// The header of the sign text file in memory.
extern TSignParams SignParams;
// The line being edited and its frame; CurrentTextLineNumber is 1-based.
extern TTextLine CurrentTextLine;
extern TTextLineFrame CurrentTextLineFrame;
extern int16_t CurrentTextLineNumber;

// Zeroes the working copies and sets CurrentTextLineNumber to 1.
void ResetSignTextState();

// ---- The file --------------------------------------------------------------------

// WorkFolder + "HS01.TMP".
std::string SignTextFileName();
// Opens the sign text file (byte records) for reading and writing, creating it when
// missing; false when it could not be opened (the checked file operations reported it).
bool OpenSignTextFile(TFileVar& f);

// ---- Header ------------------------------------------------------------------------

// Fills a header with the values of a new sign text (frame and margins from the plate
// at this moment, Gr 150, Kl 75, Ho 50, Ti 50, Ve 150, Ne 10, Wa 1, 110, Sp 150, Sv 10,
// Nr 1, 3.0 at 169, version 8); the section offsets and byte 173 stay as they were.
// Then empties the file note of SignParams, writes SignParams to the file and sets
// CurrentTextLineNumber to 1.
void InitSignParams(TSignParams& header);
// Opens "HS01.TMP" (created when missing); a file shorter than 379 bytes gets a new
// header (InitSignParams, written into it), otherwise its first 379 bytes are read.
void ReadSignParams(TSignParams& header);
// ReadSignParams (SignParams): at start-up and by the text commands.
void LoadSignParams();
// Raises header.LineCount to n when smaller, then writes the 379 bytes over the start
// of "HS01.TMP" (created when missing). False when the write fell short.
bool PutSignParams(TSignParams& header, int16_t n);
// A new, empty sign text: "HS01.TMP" holds only the header (frame and margins taken
// from the plate again, no lines), kScratchFile is emptied, the current line becomes
// the default line and its frame is cleared.
void ResetSignText();
// Empties the four lines of the file note in SignParams and writes the header.
void ClearFileNote();
// Nr of 0 or beyond 100,000 in magnitude becomes 1.
void FixSignSerialNumber(TSignParams& header);
// True when "HS01.TMP" exists and the line count of its header is above 0.
bool HasTextObjects();
// True when "HS01.TMP" holds at least 598 bytes and its line count is above 1, or is 1
// and that line has text.
bool SignTextHasContent();
// Reads the header of "HS01.TMP" into SignParams and, when it has exactly one line, that
// line into CurrentTextLine; true when the sign text holds text (one line with a text,
// or more than one line). A file shorter than a header and one line: false, nothing read.
bool ReadSignTextContent();

// ---- Text lines --------------------------------------------------------------------

// line := section 38 (reset to the factory default first when unusable), placed at the
// middle of the plate below its top margin, with no text, on CurrentLayer.
void SetDefaultTextLine(TTextLine& line);
// CurrentTextLine := section 38; an invalid stored line resets section 38 to the
// factory default (the working copy keeps what was read).
void LoadDefaultTextLine();
// True when a field is outside its valid range (values that are not numbers included)
// or Kind is not 'B', 'T' or 'V'.
bool IsInvalidTextLine(const TTextLine& line);
// True when the text is empty or the line is invalid.
bool IsUnusedTextLine(const TTextLine& line);
// True when the text is not empty; a length above 100 is cut to 100 in place.
bool IsTextLineActive(TTextLine& line);
void ClearTextLineFrame(TTextLineFrame& frame);
// Puts every field of the line into its valid range, field by field: X, Y (beyond 10000,
// or not a finite number: 0), the font name (cut to 12 characters), Rotation, CaseMode
// ('K' unless 'G'), Height (below 0.005, above 9999.99 or not a number: 10), Kind ('V'
// unless 'B' or 'T'), WidthFactor (magnitude below 0.001 or not finite: 1), LineWidth
// (magnitude below 0.001 or above 10000, or not a number: 1), Slant (beyond 50: 0),
// Spacing (above 10000, negative or not a number: 2.5), Alignment (90 unless one of the
// nine alignments), ArcRadius (magnitude between 0 and 1, or not finite: 0), Rotation
// again (beyond 360 or not a number: 0), Direction ('P' unless 'N'), LineSpacing (above
// 10000, negative or not a number: 15), the text (longer than 100: empty) and Layer (above
// 50: 0). Gives the number of values replaced.
int RepairTextLine(TTextLine& line);
// The same for every field but LineSpacing, which is left to the caller: records that
// keep another value at its offset go through this one (the serial-sign template, whose
// negative spacing is a gap in mm; a scale label, which keeps its mark's angle there).
int RepairTextLineButSpacing(TTextLine& line);

// ---- Lines of the file -------------------------------------------------------------------

// The offset of line i + 1 (i 0-based) behind the header: i x 219. An index beyond
// SignParams.LineCount + 1 is warned about ("Fehler: TextZeile #" i "!", shown and written
// to the event log with code 0) and taken as LineCount + 1; then held to 0 ... 4000.
int32_t TextLineOffset(int32_t i);
// Line n (1-based) of the open sign text file (record size 1), repaired (RepairTextLine). The default line
// (SetDefaultTextLine) when n is not a line of SignParams.LineCount or the file does not
// hold its 160 bytes.
void ReadTextLine(TFileVar& file, int32_t n, TTextLine& line);
// ReadTextLine from "HS01.TMP", opened read only for the call (the default line when it
// cannot be opened).
void ReadTextLineFromFile(int32_t n, TTextLine& line);
// True when "HS01.TMP" holds more than its header.
bool HasTextLines();
// The number of lines of "HS01.TMP" with a text on the layer (-1: on every layer). The
// file is created empty when it is missing.
uint16_t CountLayerTextLines(int16_t layer);
// Reads the header of "HS01.TMP" into SignParams and counts, for every whole line record
// with a text on a layer 0 ... 50, the line and its characters above code 32.
void CountTextCharsPerLayer(TLayerTextCounts& counts);
// The text of every line becomes a single blank; the lines stay active.
void BlankAllTextLines();
// The text of every line of the layer becomes empty: the lines count as deleted.
void DeactivateLayerTextLines(int16_t layer);
// DeactivateLayerTextLines, then PackTextLines.
void DeleteLayerTextLines(int16_t layer);
// Writes the header of the source and every line with a text (a record cut short behind
// its 160 line bytes gets a cleared frame) to the target, with the number written as its
// line count; CurrentTextLineNumber becomes 1. True when lines were left out. A source
// without a whole header writes nothing.
bool CopyActiveTextLines(const std::string& source, const std::string& target);
// Drops the deleted lines: CopyActiveTextLines from "HS01.TMP" to "HS04.TMP", which then
// replaces "HS01.TMP" when it was written whole (otherwise "HS01.TMP" stays as it was),
// and SignParams is read again.
void PackTextLines();
// The recovery after a data error at start-up: repairs the header of "HS01.TMP" (frame
// and margins, line count, the percentages, Wa, Sv, the values at 77 ... 92, Nr) and every
// line (RepairTextLine), writing back what changed. Gives the number of values replaced.
int RepairSignParams();
// ---- Serial numbers ------------------------------------------------------------------

// The running number of a line's text: the digits (with an optional sign) after the
// first backspace character (code 8) are read as a number and replaced by it plus step,
// or by the step alone when no number can be read, padded with zeros on the left to the
// old width. A text without a backspace is left alone. The text keeps at most 100
// characters.
void AdvanceSerialNumber(ShortString<100>& text, int32_t step);
// AdvanceSerialNumber of the line with the step of SignParams (Nr), and the 160-byte
// line record written back as line n (1-based) of the sign text file fileName (header
// and 219-byte records as "HS01.TMP"). False when the file could not be written.
bool ParseLdrToolField(const std::string& fileName, TTextLine& line, int32_t n);

// Writes the text settings of SignParams to the event log (codes 9805 and 9806).
void LogSignParams();

}  // namespace zevo
