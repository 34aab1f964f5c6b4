// HP-GL plot files: the plain file export of a vector file (pen-up and pen-down moves and
// pen selections in whole plotter steps) and the reader that turns an HP-GL or HP-GL/2
// file into contours of the drawing. The direct output to machines in their dialects is
// built on the same number forms and file choice (machine/HpglOutput.h).
//
// The file written (ExportHpgl), one command a line, each ended by CR LF:
//   IN;                  first line
//   VS<speed>;           second line, the pen speed of the output settings rounded
//   SP<n>;               pen n selected (only when it changes)
//   PU<X><sep><Y>;       contour start (op 11)
//   PD<X><sep><Y>;       point (op 10, 12)
//   PU0<sep>0; SP0;      after the last record (left out when the export was stopped)
// X = x / unit + X offset and Y = y / unit + Y offset (unit, offsets and separator from
// the output settings, section 2), rounded halves to even and held to +-1,000,000.
// Pen records (op 128) select pen X + 1, tool headers (op 157) pen Z; other records are
// not written. A contour that is a single point gets a stroke one step to the left
// before the next contour, a pen change or the end of the file, so that it leaves a mark.
//
// The reader (ReadHpglFile) appends op-11 and op-10 records with Z 0 to the target file
// and, from the first pen selection "SPn" on, to the layer file of pen n - 1. It
// understands PA, PR, PU, PD, AA, AR, AT, RT, CI, EA, RA, ER, RR, SP and TA; other
// commands are skipped and listed in the status area. Every coordinate and radius is
// multiplied by the plotter unit of the output settings.
//
// Errors: a malformed or infinite number, parameters that run past the buffered data
// before the end of the file or an unterminated device-control sequence stop the reading
// (the records read until then stay in the drawing); a short write stops it with message 8.
// Before writing anything the reader scans the whole file once: a file with more
// unreadable commands than readable ones is refused with nothing written. Points, arcs,
// circles and rectangles beyond the import limits (formats/ImportLimits.h) are skipped.
// What was skipped, what could not be read (how many, and the first line) and a file that
// ends inside a command are told in one warning box (messages 4944 on). CalcErrorCode is 1
// when the reading stopped or anything was told, otherwise 0. The export shows message 8 after a
// short write or a confirmed Escape and leaves out its closing lines (after a short write the
// old file stays); file errors are in CalcErrorCode from the checked file routines.
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

// Messages.
inline constexpr int16_t kMsgHpglWriteError = 8;
inline constexpr int16_t kMsgHpglSkippedCommands = 284;

// The largest plotter coordinate the export writes.
inline constexpr int64_t kHpglCoordinateLimit = 1000000;
// The plotter unit used when the settings hold none that is finite and above 0.
inline constexpr float kHpglDefaultUnit = 0.025f;

// ---- Number forms shared with the machine output -----------------------------------------

// v rounded (halves to even) and held inside the 64-bit range; 0 for a value that is not
// finite, so that a damaged value never reaches an undefined conversion.
int64_t RoundHpglValue(float value);
// A plotter coordinate: value / unit + offset, rounded as above and held to
// +-kHpglCoordinateLimit.
int64_t HpglCoordinate(float value, float unit, int16_t offset);
// The plotter unit of the settings, or kHpglDefaultUnit when it is not finite and above 0.
float UsableHpglUnit(float unit);
// The save dialog of the HP-GL outputs: the folder of the last export (section 11), the
// extension of the output settings ("." and at most three characters); the chosen name's
// folder is stored back. "" when cancelled.
std::string SelectHpglOutputFile();

// ---- Export --------------------------------------------------------------------------------

// Command 3103: asks for the plot file (destination 1) and writes the vector file into it.
void ExportHpgl(const std::string& source, uint8_t destination);
// Writes the vector file source into the plot file target (written to a temporary that
// replaces target at the end, also after an Escape). A short write (a full disk) shows
// message 8 and leaves target as it was, with no temporary left.
void WriteHpglFile(const std::string& source, const std::string& target);

// ---- Import --------------------------------------------------------------------------------

// Command 3008: asks for the HP-GL file (folder of section 50, "*.plt", "*.hpg") and reads
// it into the target file and the layers of its pens.
void ImportHpgl(const std::string& target);
// The reader; see above for CalcErrorCode.
void ReadHpglFile(const std::string& target, const std::string& hpglFile);

}  // namespace zevo
