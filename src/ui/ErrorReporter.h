// The calculation error reporter: calculations and file routines set the program-wide
// error number CalcErrorCode and return; ReportCalcError turns a pending number into one
// message. The main command loop calls it at the start of every pass, the workspace loops
// after every command, some long commands before they return.
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

// Shows at most one box for CalcErrorCode (ShowError, ShowWarning or ShowErrorMessage):
//   0, 23, 53 and negative values   nothing
//   1                               the log line of CommandCode marked " : AbbruchEsc"; stays 1
//   2 ... 14                        the offset engine's texts ("HRKORRD ...")
//   40 ... 45                       the hatch engine's texts ("HSCHRAFF ...")
//   50, 102                         message 8        51  message 1106
//   52                              "Kein Werkzeugwinkel!"    54  message 685
//   60                              message 59 (disk space)
//   100, 101, 103, 104              the path generation's texts ("KONTBILD ...")
//   105                             message 2330 (a warning)
//   200                             "Dieses Bildformat wird nicht unterstützt!" (a warning)
//   1000 ... 1100                   " File-Error IOResult=" and the number, the event-log
//                                   line "IOFehler <number>" (code 0); the number is cleared
//   any other positive value        "weiß-nicht-Fehler"
// Only the file errors are cleared; every other number stays until a routine sets it anew.
void ReportCalcError();

// The fixed text (Windows code page) shown for a value of the table, empty for values
// shown as a message number or not at all.
std::string CalcErrorText(int32_t code);

}  // namespace zevo
