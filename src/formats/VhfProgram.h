// vhf program import (import command 3030): a program in the vhf controller's command
// language, as the direct HP-GL output writes it for that controller, read back into
// 13-byte vector records.
//
// Commands end at ";" (dropped) or CR (kept as the last character); LF is dropped wherever
// it stands; a command keeps at most 255 characters. Coordinates are micrometres (x 0.001),
// feeds mm/min (x 0.001 to m/min). An empty field keeps the last point's value.
//   "GA" x,y,z   op 27 at the point            "T0"       op 9
//   "PA" x,y,z   op 12 at the point            "T" n > 0  op 9 after an earlier header, then
//   "GA,,,0"     output to fileA from here                the 12-record tool header of n
//   "GA,,,18000" output to fileB from here                (T10 and T20 are ignored)
//   "/..."       tool comment: "FrS=", "FrK=", "FWi=", "SnR=", "FEt=", "VXY=", "VEZ=" up to
//                "Spd=" become the tool of the current header (rewritten in place)
// Other commands are read and ignored. A field that does not convert drops the point of its
// command or the whole tool comment; a number too large for a coordinate counts as one
// that does not convert.
//
// Errors: file errors set CalcErrorCode through the checked file operations; a program that
// cannot be read whole, written whole or gives no record is refused (VhfRead).
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

inline constexpr int kVhfCommandLength = 255;
inline constexpr int kVhfReadBuffer = 50000;
// The import folder section and the file kind of the selection.
inline constexpr int kVhfFileKind = 19;

// Command 3030: the file selection in the import folder (section 50), then the import
// (fileB from the start, fileA after "GA,,,0"), the layer counts and the view fitted. A
// refused program shows the error box with the file's name and the reason, and changes
// nothing.
void ImportVhfProgram(const std::string& fileA, const std::string& fileB);

// Why a program was not taken; each refusal has its line below "Nichts eingelesen aus der
// Datei:" and the file's name.
enum class VhfRead : uint8_t {
    Read,         // taken
    CannotOpen,   // the input cannot be opened (5760)
    ReadFailed,   // a read of the input failed part way (5761)
    WriteFailed,  // an output could not be written or put in place (5762)
    NoCommands,   // the input holds no command that gives a record (5763)
};
inline constexpr int16_t kMsgVhfCannotOpen = 5760;
inline constexpr int16_t kMsgVhfReadFailed = 5761;
inline constexpr int16_t kMsgVhfWriteFailed = 5762;
inline constexpr int16_t kMsgVhfNoCommands = 5763;

// The import of one program file: fileB receives the records from the start, fileA those
// after "GA,,,0" (both one file when the names are equal). The records are written into
// the save temporaries of the targets, which replace them only when the program was read
// and written whole and gave at least one record; on any refusal the targets stay byte for
// byte as they were (of two targets, a failed rename of the second leaves the first
// replaced) and no temporary is left.
VhfRead ReadVhfProgramChecked(const std::string& input, const std::string& fileA, const std::string& fileB);
// The same; true when the program was taken.
bool ReadVhfProgram(const std::string& input, const std::string& fileA, const std::string& fileB);
// The line that says why (0 for VhfRead::Read).
int16_t VhfRefusalMessage(VhfRead result);

}  // namespace zevo
