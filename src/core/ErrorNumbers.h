// The error numbers of CalcErrorCode and ReliefStatus (core/Messages.h), each named once
// beside its meaning. A routine sets the number and returns; the loop that ran the command
// reports it once (ReportCalcError) and clears it. Numbers without a name here are only
// set and reported by one routine, which documents them.
#pragma once

#include <cstdint>

namespace zevo {

// ---- General ---------------------------------------------------------------------------------

// The user cancelled (Esc, Abbruch); reported without a box.
inline constexpr int32_t kErrCancelled = 1;

// ---- The offset engine (2 ... 14) -------------------------------------------------------------

inline constexpr int32_t kErrOffsetTooManyVectors = 2;    // too many vectors in one path
inline constexpr int32_t kErrOffsetTooManyContours = 3;   // more than 20,000 contours
inline constexpr int32_t kErrOffsetDisk = 4;              // a work file failed
inline constexpr int32_t kErrOffsetContour = 13;          // a damaged contour
inline constexpr int32_t kErrOffsetMemory = 14;           // no memory left

// ---- The hatch engine: its error byte HatchError and the numbers callers report ------------------
// HatchContourFile sets its own error byte; a caller that reports it puts HatchError + 20 into
// CalcErrorCode, so that ReportCalcError shows the "HSCHRAFF" texts 40 ... 45 (and an Escape,
// 23, silently).

inline constexpr uint8_t kHatchOk = 0;
inline constexpr uint8_t kHatchEscape = 3;         // stopped with Escape
inline constexpr uint8_t kHatchOutsideLimit = 20;  // the data reach outside the given limit
inline constexpr uint8_t kHatchEmptySource = 21;   // the source file holds no records
// Wrong clearing data: a spacing that is no positive number, or a read or write of the source,
// the destination or the band file failed (the destination is then incomplete).
inline constexpr uint8_t kHatchBadData = 22;
inline constexpr uint8_t kHatchBandTooSmall = 23;  // a band would hold fewer than 750 records
inline constexpr uint8_t kHatchTooManyLines = 24;  // more than 45,000 lines in one band
inline constexpr uint8_t kHatchBadAngle = 25;      // |Angle| of 2 pi or more

inline constexpr int32_t kHatchErrorOffset = 20;   // CalcErrorCode = HatchError + 20
inline constexpr int32_t kErrHatchEscape = kHatchEscape + kHatchErrorOffset;             // 23, not shown
inline constexpr int32_t kErrHatchOutsideLimit = kHatchOutsideLimit + kHatchErrorOffset; // 40
inline constexpr int32_t kErrHatchEmptySource = kHatchEmptySource + kHatchErrorOffset;   // 41
inline constexpr int32_t kErrHatchBadData = kHatchBadData + kHatchErrorOffset;             // 42
inline constexpr int32_t kErrHatchBandTooSmall = kHatchBandTooSmall + kHatchErrorOffset; // 43
inline constexpr int32_t kErrHatchTooManyLines = kHatchTooManyLines + kHatchErrorOffset; // 44
inline constexpr int32_t kErrHatchBadAngle = kHatchBadAngle + kHatchErrorOffset;         // 45

// ---- The contour picture of the offset results (100 ... 105) -------------------------------------

inline constexpr int32_t kErrContourNoData = 100;         // nothing to connect
inline constexpr int32_t kErrContourTooManyPieces = 101;  // too many partial paths
// Connecting gave no path; also a failed bitmap export.
inline constexpr int32_t kErrContourNoPath = 102;
inline constexpr int32_t kErrContourImpossible = 103;     // no path can be made
inline constexpr int32_t kErrBitmapExport = kErrContourNoPath;

// ---- Pictures -------------------------------------------------------------------------------------

// A picture format that cannot become a grey raster.
inline constexpr int32_t kErrPictureFormat = 200;

// ---- Files (1000 ... 1100, also in ReliefStatus) -------------------------------------------------

inline constexpr int32_t kErrReset = 1001;           // ResetFileChecked: the file cannot be opened
inline constexpr int32_t kErrRewriteText = 1002;     // RewriteTextChecked
inline constexpr int32_t kErrResetText = 1003;       // ResetTextChecked
inline constexpr int32_t kErrAssignClose = 1004;     // AssignFileChecked, CloseFileChecked
inline constexpr int32_t kErrErase = 1005;           // EraseFileChecked
inline constexpr int32_t kErrRename = 1006;          // RenameOpenFileChecked, RenameFileReplace
inline constexpr int32_t kErrNameOrReadLine = 1007;  // empty name, ReadLine*
inline constexpr int32_t kErrRewrite = 1008;         // RewriteFileChecked: the file cannot be created
inline constexpr int32_t kErrAttributes = 1009;      // SetFileAttr
inline constexpr int32_t kErrPosOrSize = 1010;       // FilePosChecked, FileSizeChecked
inline constexpr int32_t kErrBlock = 1011;           // Block{Read,Write}{Checked,Long}: a short read or write
inline constexpr int32_t kErrFileFirst = 1000;       // the range of the file errors
inline constexpr int32_t kErrFileLast = 1100;

// ---- Contour tables and nesting (ReliefStatus) ----------------------------------------------------

// More contours or records than the tables hold.
inline constexpr int32_t kErrTableOverflow = 1101;

}  // namespace zevo
