// The contour direction of engraving characters: outer contours counter-clockwise, holes
// clockwise, as engraving and milling of filled characters need them.
//
// The check flattens the character (kGlyphWorkFile) into kScratchFile and judges each
// closed contour of more than 3 records (the first 500 such contours, the first 5000
// records of the file): a horizontal ray through the middle of the contour's height finds
// the contour's leftmost crossing; the contour runs counter-clockwise when that edge runs
// downwards, and it is an outer contour when an even number of edges of the whole
// character cross the ray left of it. A contour whose turn and nesting disagree is wrong.
//
// Correcting reverses the wrong contours alone, so that a character with one right and one
// wrong contour ends with both right. Records are reversed one by one (ReverseVectorFileInto);
// a contour with arcs or splines is flattened, reversed and fitted with arcs again (its
// outline may change within the arc tolerance).
//
// The font pass corrects every character in memory and rewrites the font once at the end,
// through a temporary that replaces the font when complete (the old font kept as ".BAK",
// the pair table kept).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Hook.h"
#include "core/VectorRecords.h"
#include "text/FontEditorState.h"

namespace zevo {

// The largest number of contours judged and of records read for the check.
inline constexpr int kSenseMaxContours = 500;
inline constexpr int32_t kSenseMaxRecords = 5000;

// What the check found: per contour of the file (counted by their op-11 starts, from 0)
// 1 when it runs the wrong way; judged counts the contours looked at.
struct TContourCheck {
    std::vector<TVectorRecord> Buffer;
    std::vector<uint8_t> Wrong;
    int Judged = 0;
    bool AnyWrong() const;
};

// Whether the contour (records, op 11 first) runs counter-clockwise at the ray height;
// ray is raised by 0.00002 while it meets a vertex, limit receives the leftmost crossing
// less 0.0005 (10000 when none).
bool IsContourCounterClockwise(const TVectorRecord* contour, int32_t count, double& ray, double& limit);
// Whether an even number of the edges of all records cross the ray left of limit.
bool IsOuterContour(const std::vector<TVectorRecord>& all, double& ray, double limit);
// Judges one contour (its start and points) as contour index of check.Buffer's file.
void CheckContourSense(TContourCheck& check, const std::vector<TVectorRecord>& contour, int index);
// Reads the file's first 5000 records and judges its contours.
void CheckCharacterContours(const std::string& file, TContourCheck& check);
// The same for records in memory (the first 5000 of them).
void CheckContourRecords(const std::vector<TVectorRecord>& records, TContourCheck& check);
// Corrects glyph records in memory (flattened for the check as CorrectCharacterSense does):
// 0 nothing wrong, 1 the wrong contours reversed, -1 a wrong contour holds arcs or splines
// (the records are unchanged; the file path must turn them).
int CorrectGlyphRecords(std::vector<TVectorRecord>& records);

// Writes the records of source from its end to its start into target with the ops of
// the other direction; false when the source holds arcs or splines (ops 13, 17, 18).
bool ReverseVectorFileInto(const std::string& source, const std::string& target);
// Reverses every contour of a vector file in place (through "<name>.BAK").
void ReverseContoursOfFile(const std::string& name);
// Reverses the records in place with the ops of the other direction; false for arcs and
// splines (the records are then unchanged).
bool ReverseRecords(std::vector<TVectorRecord>& records);

// The three commands of the character tools menu.
void ReverseCharacterContours(TFontEditorState& state);
// Corrects the glyph work file; true when something was reversed.
bool CorrectCharacterSense(TFontEditorState& state, bool showView = true);
void CorrectFontSense(TFontEditorState& state);

// Filled by the toolpath folder: every contour of the file reversed (pen >= 0 draws), and
// the arc fitting of a file into another.
extern Hook<void(const std::string& file, int16_t pen)> ReverseAllContoursOfFileHook;
extern Hook<void(const std::string& source, const std::string& target, uint8_t mode, float maxRadius, float tolerance,
                 float maxSweep)>
    FitArcsToFileHook;

}  // namespace zevo
