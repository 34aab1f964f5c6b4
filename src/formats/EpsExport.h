// The EPS export (command 3102): a vector file written as an Encapsulated PostScript file in
// the style of an illustration program's document, each line ended by CR LF:
//
//   header    "%!PS-Adobe-3.0 EPSF-3.0", fixed comments with "%%BoundingBox:" and
//             "%%TileBox:" in points
//   prolog    between "%%BeginProcSets:" and "%%EndProlog" the dictionary
//             "Adobe_Streamline_1.0" that defines every operator of the body (u U K w m L c
//             s S b B *u *U _E, "_E" ending the page with showpage); it stays open on the
//             dictionary stack until the trailer's "_E end"; round line joins and caps
//   body      "u", the colour line, the line width "<w> w", then per path "<x> <y> m" and
//             "<x> <y> L" or "<x1> <y1> <x2> <y2> <x3> <y3> c" lines ended by the painting
//             word: paint mode 1 "s" closed, "S" open (each path stroked); mode 2 "b" closed,
//             "B" open, the paths of one object between "*u" and "*U" (a compound path,
//             filled as one with the even-odd rule, so that holes stay empty, and stroked);
//             an object ends at a tool header, a pen or colour record and the last block
//   trailer   "U", "%%Trailer", "_E end"
//
// Millimetres become points by 72/25.4, written with three decimals and held to -32768 ...
// 32767; when a value had to be held a warning box (message 4977) says so after the export.
// A path is split after 1000 segments: the next path starts with "m" at the point reached.
// Op 150 (tool header) sets the line width to twice its Y (the diameter), at least 0.215 pt.
//
// Errors: message 8 after a short write (the export stops after the block, no trailer). A
// source without records writes no file.
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

inline constexpr int16_t kMsgEpsWriteError = 8;
inline constexpr int16_t kMsgEpsCaption = 2799;
inline constexpr int16_t kMsgEpsCurves = 2800;
inline constexpr int16_t kMsgEpsTarget = 2801;
inline constexpr int16_t kMsgEpsCurvesAsPoints = 2802;
inline constexpr int16_t kMsgEpsCurvesSmoothed = 2803;
inline constexpr int16_t kMsgEpsValuesClamped = 4977;

// Segments of one path before it is split.
inline constexpr int32_t kEpsPathSegments = 1000;

// Asks for the options (section 0, bytes 148 and 147), then for the ".EPS" file (folder of
// section 11), and exports sourceFile.
void ExportEps(const std::string& sourceFile);
// Smooths the source into "VekAR2.TMP" when byte 148 asks for it and the arc tolerance is
// above 0, then writes with the paint mode of byte 147.
void ExportEpsFile(const std::string& sourceFile, const std::string& targetFile);
// Writes sourceFile into targetFile beside it, then renamed in place; a short write (a full
// disk) shows message 8 and leaves targetFile as it was.
void WriteEpsFile(const std::string& sourceFile, const std::string& targetFile, int16_t paintMode);

}  // namespace zevo
