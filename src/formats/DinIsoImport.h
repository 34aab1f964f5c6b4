// The DIN/ISO import: a G-code program read as text and turned into vector records.
//
// The reader knows the address letters A, B, C, F, G, I, J, K, R, S, T, X, Y and Z (upper
// or lower case), the motion codes G0 to G3 and nothing else; every coordinate is absolute.
// A line is read when its first visible character is a letter; "(", ";", "[" and "{" end
// what is read of a line, and G98 drops the rest of it. Lines of any length are read whole.
//
// Records written into kScratchFile ("VekAR2.TMP"), in the file's units times the unit
// factor (25.4 for inches, else 1):
//   source       2D (options bit 2 clear)        3D (bit 2 set)
//   rapid        op 11 at (X, Y, 0)              op 27 at (X, Y, -Z)
//   linear       op 10 at (X, Y, 0)              op 12 at (X, Y, -Z)
//   arc          op 13: X radius, Y start angle, Z sweep (radians, negative clockwise)
//   tool change  op 128, X = T mod MaxLayer       op 9 closing an open path, 12 header records
// A move equal to the last one written (op and values before the unit factor) is left out.
// The result is cleaned (2D: CleanDinIsoPath), flattened and delivered to the target.
//
// Stop states: 1 an unreadable number (error 4963 with the file's name, the target
// untouched), 2 a write error on the work file (message 8), 3 cancelled at the first K word.
// Escape ends the reading and imports what was read. A program without a move leaves the
// target as it was (warning 1451 with the file's name and 1452).
//
// A block with an X, Y, Z, I, J or R value beyond kImportCoordinateLimit mm after the unit
// factor (formats/ImportLimits.h; far beyond any machine) is left out whole and counted. A
// program of such blocks alone is refused, naming the file and message 5820; one that also
// gave moves asks whether the moves read are kept (AskKeepImportPart); No leaves the target
// as it was.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/VectorRecords.h"

namespace zevo {

// Options (byte 31 of parameter-store section 0, IsoImportOptions).
inline constexpr uint8_t kDinIsoCentreMask = 0x03;   // 1 automatic, 2 relative to the start, 3 (and 0) absolute
inline constexpr uint8_t kDinIsoCentreAuto = 1;
inline constexpr uint8_t kDinIsoCentreRelative = 2;
inline constexpr uint8_t kDinIsoCentreAbsolute = 3;
inline constexpr uint8_t kDinIso3D = 0x04;           // Z kept, tool changes write tool headers
inline constexpr uint8_t kDinIsoKeepHeaders = 0x08;  // tool headers and extents kept in the result
inline constexpr uint8_t kDinIsoInches = 0x10;       // values times 25.4
// The options of the relief core's call: automatic centres, 3D, millimetres.
inline constexpr uint8_t kDinIsoFixedOptionValue = 5;

// Call flags of ImportDinIsoFile.
inline constexpr uint8_t kDinIsoAppend = 0x01;        // flatten into "VekAR3.TMP" and append that to the target
inline constexpr uint8_t kDinIsoFixedOptions = 0x02;  // no form: kDinIsoFixedOptionValue
inline constexpr uint8_t kDinIsoNoZShift = 0x10;      // no question about shifting Z

// Stop states of a run.
inline constexpr uint8_t kDinIsoRunning = 0;
inline constexpr uint8_t kDinIsoBadNumber = 1;
inline constexpr uint8_t kDinIsoWriteError = 2;
inline constexpr uint8_t kDinIsoCancelled = 3;

// The value X, Y and Z hold until a program gives them.
inline constexpr double kDinIsoUnknown = -10000.0;

// The messages of the import.
inline constexpr int16_t kMsgDinIsoBadNumber = 4963;
inline constexpr int16_t kMsgDinIsoReading = 663;
inline constexpr int16_t kMsgDinIsoNoMove1 = 1451;
inline constexpr int16_t kMsgDinIsoNoMove2 = 1452;
// The reason of a program with coordinates beyond the import limit: "Koordinaten jenseits
// jeder Maschine."
inline constexpr int16_t kMsgDinIsoBeyondMachine = 5820;

// The state of one import. Coordinates are the file's own values (before the unit factor).
struct TDinIsoReader {
    uint8_t Options = 0;
    double Unit = 1.0;
    uint8_t Motion = 2;  // 0 none, 1 rapid, 2 linear, 3 clockwise arc, 4 counter-clockwise arc
    double X = kDinIsoUnknown, Y = kDinIsoUnknown, Z = kDinIsoUnknown;
    double I = 0, J = 0, R = 0;
    bool RadiusForm = false;  // the last centre word was R (else I/J)
    double F = 0, S = 0, T = 0;
    bool ToolChangePending = false;
    bool BlockValid = false;
    bool KAsked = false;
    // The last move written.
    uint8_t LastOp = op::ContourStart;
    double LastX = 0, LastY = 0, LastZ = 0;
    double HighestZ = 0;
    bool MoveWritten = false;
    // Automatic centre reading: 0 undecided, 1 relative, 2 absolute, and the evidence.
    uint8_t CentreDecision = 0;
    int32_t AbsoluteArcs = 0, RelativeArcs = 0;
    bool PathOpen = false;
    // Blocks left out whole for a coordinate, centre or radius beyond the import limit.
    int32_t AbsurdBlocks = 0;
    uint8_t Stop = kDinIsoRunning;
    std::string ToolName;  // "DIN/ISO " and the file's name, at most 40 characters
    // Records not yet flushed; with Channel 0 everything stays here (the flush is skipped).
    std::vector<TVectorRecord> Buffer;
    uint8_t Channel = 0;
};

// Starts the state for the options (unit factor, buffer room).
void StartDinIsoReader(TDinIsoReader& reader, uint8_t options, const std::string& toolName);
// Reads one line (without its line end) and writes its moves.
void ReadDinIsoLine(TDinIsoReader& reader, std::string_view line);
// Closes an open path (3D) and writes the buffer out.
void FinishDinIsoReader(TDinIsoReader& reader);

// The arc of a G2 (clockwise) or G3 block from I and J to X, Y.
void WriteDinIsoArc(TDinIsoReader& reader, bool clockwise);
// The arc of a G2 or G3 block of radius R to X, Y: nothing when the chord exceeds 2 |R| or
// has no length.
void WriteDinIsoRadiusArc(TDinIsoReader& reader, bool clockwise);

// The options form (or kDinIsoFixedOptionValue under kDinIsoFixedOptions); false when it
// was cancelled. Section 0 is written in both cases.
bool AskDinIsoOptions(uint8_t callFlags, uint8_t& options);

// The import of a program into target (see above).
void ImportDinIsoFile(const std::string& file, const std::string& target, uint8_t flags);

// The clean-up of a 2D result in kScratchFile: contour starts without points and pen
// records dropped, a point repeating the one before within 0.001 left out.
void CleanDinIsoPath();

// Import command: asks for the program in the folder of section 50 and imports it into
// target (the current layer file).
void RunDinIsoImport(const std::string& target);

}  // namespace zevo
