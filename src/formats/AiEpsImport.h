// The Illustrator and EPS import (command 3006): the path data of an Illustrator file, or of
// an EPS file written in that style, appended to the layers as vector records.
//
// The prolog (up to the line beginning "%%EndProlog") and the setup ("%%BeginSetup" to
// "%%EndSetup") are skipped; the body is read line by line as tokens with a stack of at most
// 50 numbers that empties at every line start, so an operator's operands stand on its line.
// Words by their first character: m moveto, L/l lineto (not "Lb"/"LB"), R rectangle by two
// corners, C/c V/v Y/y Bezier curves, S U b f s commit the path read since the last commit;
// other words end the line. "%%Trailer" ends the reading, "%AI5_EndLayer--" moves on to the
// next drawing layer (to 0 after MaxLayer) when records were committed since the last move.
// Points become millimetres by 25.4/72, X and Y as they are, Z 0. A curve becomes
// curveSteps op-10 points, or ops 14, 15, 16 when curveSteps is 0. Records of a path never
// committed (a path ended only by "F" or "n" at the end of the file) are dropped.
//
// The path is buffered in memory, 5000 records at most; beyond that it overflows into
// "VekAR1.TMP" (the active objects are overwritten).
//
// Errors, after the reading, each in the box that names the file (core/DamagedFiles.h) with
// CalcErrorCode 1: 764 an operator with too few operands or a 51st operand on a line, 58 a
// number token that does not parse or lies beyond the import limit (formats/ImportLimits.h),
// 8 a short write to a layer file, 5494 a file that ends inside a line of the body. With
// nothing committed the file is refused (42 when no error came first, 5491 an empty file);
// with records committed the user is asked whether to keep them, and the import command
// takes them back when not. A file that cannot be opened is refused with 2042; a PDF file
// is refused by IsNotPdfFile with messages 3142 to 3144 and its name.
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

inline constexpr int16_t kMsgAiEpsNothingRead = 42;
inline constexpr int16_t kMsgAiEpsBadNumber = 58;
inline constexpr int16_t kMsgAiEpsOperands = 764;
inline constexpr int16_t kMsgAiEpsCannotOpen = 2042;
inline constexpr int16_t kMsgAiEpsIsPdf1 = 3142;
inline constexpr int16_t kMsgAiEpsIsPdf2 = 3143;
inline constexpr int16_t kMsgAiEpsIsPdf3 = 3144;
inline constexpr int16_t kMsgAiEpsWriteError = 8;
inline constexpr uint16_t kAiEpsHelpTopic = 3006;

// Reading status.
inline constexpr uint16_t kAiEpsReading = 0;
inline constexpr uint16_t kAiEpsEnd = 1;
inline constexpr uint16_t kAiEpsOperandError = 3;
inline constexpr uint16_t kAiEpsNumberError = 4;

inline constexpr int kAiEpsMaxOperands = 50;

// Asks for the file (folder of section 50, every file shown) and reads it into targetFile
// (the current layer file) and the layers after it, curves by CurveResolution.
void ImportAiEps(const std::string& targetFile);
// False, after a warning box, when the file begins with "%PDF" or cannot be opened.
bool IsNotPdfFile(const std::string& name);
// The reader; gives the status the reading ended with (kAiEps...; write failures aside).
uint16_t ReadAiEpsFile(const std::string& name, const std::string& targetFile, uint16_t curveSteps);

}  // namespace zevo
