// "tasten & fräsen": engraving an uneven workpiece on a LANG MCG in one workflow. The
// probe is set up, the workpiece zero probed, the surface under the engraving paths
// probed (the paths come back with their Z following it, in "VekAR10.TMP"), and the
// projected paths are run with the zero point's Z raised by the surface's height
// reference (Top) and an extra depth (ImmersionOffset). The zero point's Z is put back
// after every run.
//
// The last projection survives in "MaschPro.TMP" in the work folder:
//   bytes 0..103  the description, 104 characters of the Windows code page:
//                 "LANG MCG tasten & fräsen" CR LF "Projektion erstellt " date and time
//                 CR LF "*" offset (width 8, 3 decimals), blanks to the end
//   from 104      the projected paths, 13-byte vector records (record 8 on)
// The file is outside input: one shorter than the description or not made of whole
// records after it counts as no projection at all.
//
// At the menu's start a saved projection becomes the file that runs: its records are
// copied into the backup name (".BAK") of the window's path file, so that a repetition
// works on it at once. When the menu closes the window's path file runs again and a
// machine error of the menu is forgotten.
#pragma once

#include <cstdint>
#include <string>

#include "core/Hook.h"
#include "core/MachineSections.h"
#include "ui/ChoiceMenus.h"

namespace zevo {

struct TPathRunContext;

inline constexpr const char* kMaschProFile = "MaschPro.TMP";
inline constexpr const char* kProbeAndMillHelpFile = "AbtFraes.DOC";
inline constexpr int kMaschProDescriptionBytes = 104;
inline constexpr int kMaschProFirstRecord = 8;  // 104 bytes are 8 records of 13

// Entries of the menu.
inline constexpr int16_t kProbeMillSetup = 1, kProbeMillZeroPoint = 2, kProbeMillOffset = 3,
                         kProbeMillRun = 4, kProbeMillRepeat = 5, kProbeMillPreview = 6, kProbeMillSaveProject = 7,
                         kProbeMillHelp = 8;

// The state of one opening of the menu.
struct TProbeAndMillSession {
    TMachineRecord& Machine;
    TPathRunContext& Context;
    bool MadeProjection = false;
    float ImmersionOffset = 0;  // extra depth of a run, added to the surface height
    float Top = 0;              // the height reference of the surface probing
    float SavedZeroZ = 0;       // Z of the current zero point outside the runs
};

// Command 3228 on the window's machine record and run context.
void RunProbeAndMillMenu(TMachineRecord& machine, TPathRunContext& context);

// Station 99 becomes the probe (its length from the probe settings), the reference and
// the spindle tool. False, with "Bitte zuerst Tasterlänge eingeben!", without a length.
bool UseProbeAsTool(TMachineRecord& machine);
// Probes the surface under the opened path file and runs (mode 1) or previews (mode 3)
// the projection.
void ProbeAndMill(TProbeAndMillSession& s, int16_t mode);
// Runs the projection again (after an offered tool change) with the current offset.
void RepeatProjectedMilling(TProbeAndMillSession& s, int16_t mode);
// The zero-point dialog with the probe as the tool; SavedZeroZ := the probed Z.
void ProbeZeroPointForProjection(TProbeAndMillSession& s);

// ---- "MaschPro.TMP" ----------------------------------------------------------------------------

// True when "MaschPro.TMP" holds a description and whole records after it.
bool MaschProExists();
// The 104-character description with the offset, the date and time of now.
std::string BuildMaschProDescription(float offset);
// The description of "MaschPro.TMP"; empty when there is no projection.
std::string ReadMaschProDescription();
// Trailing blanks removed, LF dropped, CR as " / ", "*" as "EintOffs=".
std::string FormatMaschProDescription(const std::string& text);
std::string MaschProDescriptionLine();
// The offset written after the first "*" (up to 8 characters); 0 when there is none or
// it is not a number.
float MaschProOffset(const std::string& description);
// Rewrites "MaschPro.TMP" with the description and the records of the path file (only
// after a projection of this opening, and only when the path file is a projection).
void SaveMaschPro(const TProbeAndMillSession& s);
// A new description (time and offset) over the first 104 bytes; the records stay.
void UpdateMaschProOffset(float offset);
// "Keine Projektionsdaten vorhanden!" and false without a projection; otherwise the
// description is shown with message 15 and the answer is the result.
bool ConfirmSavedProjection();
// The saved projection becomes the file that runs (see above); OpenedPathFile := the
// path file in every case.
void LoadSavedProjection(TProbeAndMillSession& s);
// The ".SLD" project of the saved projection: the chosen file, its sign header with the
// line as its first note, its drawing the projected paths; other sections empty.
void SaveProjectionAsProject(const std::string& line);
// Writes the project file (the routine behind SaveProjectionAsProject's choice); false
// when it could not be written.
bool WriteProjectionProject(const std::string& fileName, const std::string& line);
// The save selection of the project file; empty when cancelled.
std::string ChooseProjectionProjectFile();

// Test seam: the surface probing of the path file (ProbeSurfaceAlongPolylines of
// probing/ProbeLines.h, names up to 255 characters): fileName becomes the projected file,
// top the height reference.
extern TestSeam<void(std::string& fileName, TMachineRecord& machine, float& top)> ProbeSurfaceTestSeam;
// Test seam: the run of the menu.
extern TestSeam<void(TChoiceMenu& menu)> ProbeAndMillMenuTestSeam;

}  // namespace zevo
