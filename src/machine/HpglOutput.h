// Direct HP-GL output: a finished path file (13-byte records with tool headers) written
// in one of eighteen plotter, engraver, router and laser dialects to the serial port, a
// file, or a printer queue (HpglChannel.h), with a trace of what is written on the screen.
//
// The job (WriteMachineHpgl) stores the dialect as the last one used (+52 of section 2),
// runs the dialect's preparation (option form, forced step, arc fitting, the half turn of
// dialect 17), opens the destination, writes the start block, then reads the path file
// in blocks of 5000 records and turns each record into plunges, lifts, moves, speeds,
// arcs and tool changes (HpglDialects.h), and ends with the end block. Escape (confirmed)
// or a link error stops the record loop; the end block is then left out, the destination
// is closed as usual, and a link error is shown as message 1612.
//
// Records read: 10 line to, 11 contour start, 12 point in space, 19 arc marker (centre,
// sweep in radians), 27 move in space, 128 pen change (X 0 with Y 1 or 2: include file;
// X < 0: rotary value in Y), 150 to 157 tool header. Z is positive downwards.
//
// Z frames. 3D: lifts to -Clearance, lines at Depth, points keep their Z. 2D: lifts to 0,
// lines at Depth + Clearance, points get Clearance added. The first contour start of a
// job goes to -SafetyHeight (the setting, at least 0.5) in both.
//
// Errors: CalcErrorCode from the file routines (102 for a short write) is reported when
// the destination closes; message 1612 after a link error; message 1611 when dialect 4
// forces its step.
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

// Message numbers.
inline constexpr int16_t kMsgHpglStepForced = 1611;
inline constexpr int16_t kMsgHpglExport = 193;
// The name shown for a dialect or a laser type outside the lists.
inline constexpr int16_t kMsgUnknownKind = 5514;
inline constexpr int16_t kMsgHpglDialectMenu = 1107;
inline constexpr int16_t kMsgHpglSettingsMismatch = 3641;
inline constexpr int16_t kMsgHpglSettingsMismatch2 = 3642;
inline constexpr int16_t kMsgHpglOptionsCaption = 931;
// Help topic and command of the dialect menu.
inline constexpr int16_t kHpglCommand = 3109;

// The temporary half-turned copy of a dialect-17 job, in the work folder.
inline constexpr const char* kHpglNegatedFile = "HPGLNEG.TMP";

// Runs one job: input path file, output file name ("" lets the destination choose),
// dialect. No result: failures end in CalcErrorCode (reported) or message 1612.
void WriteMachineHpgl(const std::string& input, const std::string& outputName, int16_t dialect);
// Command 3109: the stored dialect without checks, or the dialect menu when none is stored
// (a value below -1 or above 100).
void ExportMachineHpgl(const std::string& input);
// The menu of the eighteen dialects, the two settings pages and help.
void ShowHpglDialectMenu(const std::string& input);
void CheckAndWriteMachineHpgl(int16_t dialect, const std::string& input);
// Separator and step (forms: options page), then the serial settings unless the output
// goes to a file (form: port page), as the dialect's machine needs them.
void CheckHpglDialectSettings(int16_t dialect);
// The dialect's name; "unbekannt" outside -1..16.
std::string GetHpglDialectName(int16_t dialect);
// +52 of section 2.
int16_t ReadHpglDialectSetting();

// The option forms of dialects 4, 9, 6, 10 and 15: false when cancelled.
bool EditPortatecOptions();
bool EditMultiCamOptions();
bool EditZuendMLineOptions();
bool EditVhfOutputOptions();
bool EditZuend2DOptions();

// Arc fitting of dialects 4, 9 and 14: with an arc tolerance above 0 (section 0) the input
// is converted into kScratchFile, which is then the job's input.
void FitArcsForHpgl(std::string& input);
// The job's records of ops 10, 11, 12 and 27 turned half about the origin, in a copy
// (kHpglNegatedFile) that becomes the job's input; the caller's file is not touched.
void NegateJobXY(std::string& input);

}  // namespace zevo
