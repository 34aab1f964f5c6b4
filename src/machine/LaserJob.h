// Laser job output (export command 3115): a finished path file sent to a laser engraver in
// its HP-GL-like command language, to the serial port or to a file (the laser channel of
// HpglChannel.h).
//
// A job (WriteLaserJob) moves the path into the laser's frame (origin at the top-left
// corner of the plate shifted by the clamp offsets, Y growing downwards) into
// kLaserFrameFile, tests every point against the type's work area, fits arcs as the direct
// HP-GL output does, and then writes the start block (with parameter set 1), one command
// line per move, arc and parameter-set change, and the end block.
//
// Laser types (+182 of section 2): 1 "Trotec Speedy" (step 0.005 mm, speed cap 200000),
// 2 "Trotec Professional" (step 0.001047 mm, cap 955000); any other type writes nothing.
// Sixteen parameter sets (section 2, +194) are chosen by pen-change records (pen + 1) and by
// the tool number of op-157 records.
//
// Work area: the width and height in mm of each type are user settings
// ("Laser/Type<n>/WorkWidth", "Laser/Type<n>/WorkHeight"); missing or not above 0 they are
// the defaults below.
//
// Errors: CalcErrorCode 1 for a point outside the work area (warning 2955 + 1170, nothing
// written), a port that is not ready, a link error (message 1612 after closing) and Escape
// during the records; the end block is written only while CalcErrorCode is not above 0.
#pragma once

#include <cstdint>
#include <string>

#include "core/Hook.h"
#include "core/MachineSections.h"
#include "core/VectorRecords.h"
#include "machine/HpglChannel.h"
#include "ui/ChoiceMenus.h"

namespace zevo {

// Message numbers.
inline constexpr int16_t kMsgLaserExport = 193;
inline constexpr int16_t kMsgLaserOutside = 2955;
inline constexpr int16_t kMsgLaserOutside2 = 1170;
inline constexpr int16_t kMsgLaserParameterSet = 3250;
inline constexpr int16_t kMsgLaserSetNumber = 3251;
inline constexpr int16_t kMsgLaserSetCaption = 3252;
inline constexpr int16_t kMsgLaserFirstField = 3253;
inline constexpr int16_t kMsgLaserInterface = 3269;
inline constexpr int16_t kMsgLaserClamps = 3270;
inline constexpr int16_t kMsgLaserMenu = 3271;

// Work area defaults (mm) of types 1 and 2.
inline constexpr float kLaserWorkWidth1 = 610.0f, kLaserWorkHeight1 = 305.0f;
inline constexpr float kLaserWorkWidth2 = 1016.0f, kLaserWorkHeight2 = 610.0f;

// "Trotec Speedy", "Trotec Professional", else "unbekannt".
std::string GetLaserTypeName(int16_t type);
// +182 of section 2.
int16_t ReadLaserTypeSetting();
// The work area of the type in mm (user settings, else the defaults).
void GetLaserWorkArea(int16_t type, float& width, float& height);

// Command 3115: the stored type, or the laser menu when the stored type is below -1 or
// above 100.
void ExportLaserJob(const std::string& input);
// The menu of the two types and the three setting forms; a written job or a cancel ends it.
void ShowLaserMenu(const std::string& input);
// One job: input path file, output file name ("" lets the file dialog ask in file mode),
// type. Stores the type as the last one used.
void WriteLaserJob(const std::string& input, const std::string& outputName, int16_t type);

// The number of a parameter set (1..16) and then that set; cancel changes nothing.
void ChooseLaserParameterSet();
// The sixteen fields of one set (number 1..16) in section 2; stored when accepted changed.
void EditLaserParameterSet(TLaserParameterSet& set, int16_t number);
void EditLaserInterface();
void EditLaserClampOffsets();

// The state of one laser job (its settings copy with the forced step and separator).
struct TLaserRunState {
    int16_t Type = 0;
    TOutputSettings Settings{};
    TLaserChannel Channel;
    int16_t CurrentSet = -1;
    TVectorRecord LastMove{0, 0, 0, 0};
    TVectorRecord ArcMarker{0, 0, 0, 0};
    std::string ToolName;
};
extern TLaserRunState LaserRun;
void ResetLaserJob();

// The pieces of a job, on LaserRun (exposed for the tests of the command forms).
void WriteLaserStartBlock();
void WriteLaserParameterSet(int16_t set);
void SelectLaserParameterSet(int32_t n);
void WriteLaserMove(uint8_t op, float x, float y);
void WriteLaserArc();
void WriteLaserEndBlock();

// Every choice menu of this module runs through this seam (RunChoiceMenu).
extern TestSeam<void(TChoiceMenu& menu)> RunLaserMenuTestSeam;

}  // namespace zevo
