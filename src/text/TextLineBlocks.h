// Text line blocks: consecutive lines of the sign text form a block (a paragraph) when
// each stands exactly where the line spacing of the line before puts it. The text line
// editor carries a change of one line through its block: in group mode every field change
// reaches all lines of the block; a change of height or line spacing, in any mode, places
// the following lines of the block again so that the block stays a block.
//
// Lines are written into "HS01.TMP" whole: a record written behind the end of the file
// gets a cleared 59-byte frame, so the file never ends inside a record.
//
// The editor's marks live here too: the block frame (a dotted XOR frame round the block
// or the current line) and the position marker (marker kind 9 in XOR at the current line's
// anchor). Drawing a mark twice erases it.
#pragma once

#include <cstdint>

#include "text/SignText.h"

namespace zevo {

// Field codes of CopyTextLineField and ApplyTextLineChange.
namespace field {
inline constexpr int16_t Position = 0;  // copies nothing; the move of a block's first line
inline constexpr int16_t Direction = 1;
inline constexpr int16_t Case = 2;
inline constexpr int16_t Font = 3;
inline constexpr int16_t Alignment = 4;
inline constexpr int16_t Layer = 5;
inline constexpr int16_t Kind = 8;
inline constexpr int16_t LineSpacing = 9;
inline constexpr int16_t WidthFactor = 10;
inline constexpr int16_t Width = 11;
inline constexpr int16_t Spacing = 12;
inline constexpr int16_t ArcRadius = 14;
inline constexpr int16_t Height = 15;
inline constexpr int16_t Slant = 16;
inline constexpr int16_t Rotation = 17;
}  // namespace field

// ---- Editor state (reset when the editor starts) ----------------------------------------

// 1: changes apply to the whole block of the current line; 0: to the current line only.
extern uint8_t TextGroupMode;
// 1 when the block of the current line has more than one line (the frame is then the
// bounding rectangle of the block).
extern uint8_t TextBlockIsMultiLine;
// The bounds of the frames of the block's lines, and whether the block frame is shown.
struct TTextBlockBounds {
    float MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
    bool Empty = true;
    uint8_t Shown = 0;
};
extern TTextBlockBounds TextBlockBounds;
// 1 while the position marker is on screen, at PositionMarkX, PositionMarkY.
extern uint8_t PositionMarkShown;
extern float PositionMarkX, PositionMarkY;

void ResetTextLineBlocks();

// ---- The block rule -----------------------------------------------------------------------

// Where next stands when it follows line in a block: one line spacing below (tenths of the
// height when the spacing is 0 or more, height plus the gap in mm when below 0), the height
// taken as next's raised by 0.3 of the difference when line is taller; turned about line's
// anchor by its rotation.
void NextLinePosition(const TTextLine& line, const TTextLine& next, float& x, float& y);
// True when next follows previous in a block: both straight, equal alignment and direction,
// next within 0.002 of NextLinePosition in x and y.
bool LinesChained(const TTextLine& previous, const TTextLine& next);
// The first and last line of the block of line n in "HS01.TMP" (both n when not grouped).
void FindTextBlock(int16_t n, bool grouped, int16_t& first, int16_t& last);
// Copies the field of the code from one line to another (codes 0, 6, 7, 13 and above 17
// copy nothing).
void CopyTextLineField(int16_t code, const TTextLine& from, TTextLine& to);

// ---- Writing ----------------------------------------------------------------------------------

// Writes line n (repaired first) into the open sign text file; a record behind the end of
// the file gets a cleared frame. False when the write fell short.
bool WriteTextLineRecord(TFileVar& file, int32_t n, TTextLine line);
// WriteTextLineRecord, and the record's frame cleared also when the record was there
// before. False when a write fell short.
bool WriteTextLineRecordClearingFrame(TFileVar& file, int32_t n, const TTextLine& line);
// WriteTextLineRecord on "HS01.TMP", opened for the call (created when missing).
bool WriteTextLine(int32_t n, const TTextLine& line);

// ---- Drawing ----------------------------------------------------------------------------------

// The line laid out under SignParams and its outline drawn in the colour (copy mode) to
// the channel; channel 0 draws on the screen.
void DrawTextLineOutline(TTextLine line, uint8_t channel, uint16_t colour);
// Lines first ... last of "HS01.TMP" in the colour.
void DrawTextLines(int16_t first, int16_t last, uint16_t colour);
// Block frame and position marker erased, then lines first ... last drawn in PlateColour.
void EraseTextLines(int16_t first, int16_t last);
// CurrentTextLine drawn in the colour, the position marker moved to its anchor.
void RedrawCurrentTextLine(uint16_t colour);
// The position marker at (x, y) (erased at its old place first) and its erasing.
void MovePositionMark(float x, float y);
void ErasePositionMark();
// The block frame in XOR shifted by (dx, dy): drawn twice it is gone (the frame of a move).
void DrawBlockFrameShifted(float dx, float dy);
// Erases the block frame when it is shown.
void EraseBlockFrame();
// Computes and draws the block frame of line n (TextGroupMode decides the block); a single
// line's frame becomes CurrentTextLineFrame.
void ShowTextBlock(int16_t n);

// ---- Changes ----------------------------------------------------------------------------------

// Writes changed as line n and carries the field of the code through its block (see the
// top of this file): codes 9 (line spacing) and 15 (height) always act on the block, the
// others only in group mode. Lines are erased before and drawn after; line n becomes
// CurrentTextLine and its block frame is shown.
void ApplyTextLineChange(int16_t n, const TTextLine& changed, int16_t code);

}  // namespace zevo
