// Project files (".SLD") and path-object files: writing the drawing into one file and
// reading it back.
//
// File layout (little-endian). The 379-byte header is the sign parameter header
// (TSignParams); the sections follow it, each located by offsets in the header:
//   379          text lines: one 160-byte TTextLine per line with text (full projects)
//   [77, 81)     vector section: 13-byte records; per layer with records an op-128 record
//                (X = layer) and the layer's records of the kept ops. A path-object file
//                holds a byte copy of one vector file here.
//   [81, 85)     guide-line block: parameter-store section 1 (443 bytes)
//   [85, 89)     tool records 0..MaxLayer of the tool table (140 bytes each)
//   [89, 97)     frame records: the bytes of "RAHMEN.TMP"
//   [97, 101)    object properties: lines of the property store
// Header fields written: the plate (0-17, byte 0 the frame marker), the margins and
// their flags (18-34), the line count (35), the offsets, fourteen copies of offset 97
// (105-160) and the version 9 (174); the file note (175-378) is the drawing's.
//
// Older and newer versions place their sections differently (LocateSldSections).
#pragma once

#include <cstdint>
#include <string>

#include "core/FolderSections.h"
#include "core/MachiningSections.h"
#include "text/SignText.h"

namespace zevo {

inline constexpr uint8_t kSldVersion = 9;

// Write modes.
inline constexpr uint8_t kSldPathFile = 1;      // header and a byte copy of one vector file
inline constexpr uint8_t kSldPathFileFull = 2;  // the same and the guide lines, tools, frame, properties
inline constexpr uint8_t kSldProject = 255;     // the whole drawing

// Read modes: bit 0 merges into the current drawing.
inline constexpr uint8_t kSldOpen = 0;
inline constexpr uint8_t kSldMerge = 1;

// Parameter-store sections used by the project files; the guide lines' section and the
// drawing's file name (kGuideLineSection, kProjectNameSection) come from core.
inline constexpr int16_t kSettingsSection = 0;           // byte 107: take every tool record
inline constexpr uint16_t kTakeAllToolsByte = 107;
inline constexpr uint16_t kGuideLineBytes = 443;
inline constexpr int16_t kImportFolderSection = 9;       // folder of the last opened file
inline constexpr int16_t kPathFileFolderSection = 11;    // folder of the last path-object file

// Kept ops of the vector section of a full project.
bool IsProjectVectorOp(uint8_t op);

// Where the sections of a project file lie (byte offsets; an empty range is start = end).
struct TSldSections {
    int64_t LinesEnd = 0;
    int64_t VectorStart = 0, VectorEnd = 0;
    int64_t GuideStart = 0, GuideEnd = 0;
    int64_t ToolStart = 0, ToolEnd = 0;
    int64_t FrameStart = 0, FrameEnd = 0;
    int64_t PropertyStart = 0, PropertyEnd = 0;
    // Versions 11 to 20 come from a newer program: the caller warns (1625, 1626).
    bool NewerVersion = false;
};

// Applies the version rules to the header read from a file of fileSize bytes and
// locates its sections:
//   version 4:        vectors [77, 81), tools [85, end of file), no frame, no properties;
//                     offset 97 := file size, Wa (61) := 1.0, byte 169 := 3.0
//   versions 5 to 7:  all sections by their offsets; byte 169 := 3.0
//   versions 8 to 10: all sections by their offsets
//   11 to 20:         vectors from 77 to the end of the file and nothing else; offset
//                     97 := file size, Wa := 1.0, version := 3; NewerVersion set
//   0 to 3, 21-255:   as 11 to 20, NewerVersion not set
// The vector section starts at the smaller of offset 77 and the file size. False (a
// damaged file) when the file is shorter than the header, the line count is outside
// 0..4000, the text lines reach into the vector section, or the offsets the version
// uses run backwards or beyond the end of the file.
bool LocateSldSections(TSignParams& header, int64_t fileSize, TSldSections& sections);

// Writes a project (mode 255: text lines from "HS01.TMP", vectors from the layer files)
// or a path-object file (modes 1 and 2: a byte copy of sourceFile) as targetName. The
// file is written under a temporary name (a stale one of an earlier save is removed
// first), synced and moved over targetName only when every write succeeded; otherwise
// error 8 is shown and an existing targetName stays as it was. True when the file was
// written.
bool WriteSldFile(const std::string& sourceFile, const std::string& targetName, uint8_t mode);

// Reads a project file: mode 0 as the new drawing; bit 0 set merges it into the
// current drawing (its text lines are appended, its vectors start at CurrentLayer, its
// property numbers are renumbered where taken, the guide lines, tools and frame are not
// read, the plate and the sign header stay). A file that cannot be opened or is damaged
// (LocateSldSections) leaves the drawing untouched: the first sets CalcErrorCode through
// the file routines, the second sets 1011 and logs the file as a failed block read. The
// fonts of all text lines are resolved before the drawing changes; a font question
// answered with cancel leaves the drawing, the sign text and the settings untouched and
// sets no error. Returns true when the file was read or the user cancelled it.
bool ReadSldFile(const std::string& fileName, uint8_t mode);
// The same, telling the three outcomes apart; beforeChange (when given) runs once the file
// is checked and the font questions answered, just before the drawing changes.
enum class TSldLoad { Read, Refused, Cancelled };
TSldLoad LoadSldFile(const std::string& fileName, uint8_t mode, void (*beforeChange)());
// Opens the file and checks it as ReadSldFile does, reading nothing into the drawing:
// true when ReadSldFile would take it. A damaged file is reported as there.
bool CheckSldFile(const std::string& fileName);

}  // namespace zevo
