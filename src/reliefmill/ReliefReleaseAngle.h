// Relief code 1779: a release angle for the relief. By its settings (section 48) it
// flattens every flank steeper than the angle allows (a tool-shape offset of the relief
// mirrored in Z), lowers the floor round the relief by a height, traces the outline just
// above the floor into "VekAR1.TMP", optionally adds a base, and sweeps a slope profile of
// the angle and the height ("#Schraeg.LG1", deleted after use) along that outline.
//
// Files: the relief before the command is copied to "RELAR1.BAK", which becomes
// "RELAR0.BAK" when the computation ends; a step that fails (CalcErrorCode above 0, 10 for
// a failed flattening) ends the computation and the relief is copied back from
// "RELAR0.BAK", so it is as before the command. The relief snapshots of the relief
// functions ("*RO*.TMR") are deleted first.
// Errors: no relief: message 3178. A relief that does not stand on a floor asks message
// 2344 (and 15); No ends the command.
#pragma once

#include <cstdint>
#include <string>

#include "core/Hook.h"
#include "core/ReliefHeader.h"
#include "core/ReliefSections.h"
#include "ui/ParamForms.h"

namespace zevo {

inline constexpr int16_t kReleaseAngleCommand = 1779;
inline constexpr int16_t kMsgReleaseCaption = 2337;
inline constexpr int16_t kMsgReleaseAngle = 2338;
inline constexpr int16_t kMsgReleaseFlatten = 2339;
inline constexpr int16_t kMsgReleaseHeight = 2341;
inline constexpr int16_t kMsgReleaseTrace = 2342;
inline constexpr int16_t kMsgReleaseBase = 2343;
inline constexpr int16_t kMsgReleaseNoFloor = 2344;
inline constexpr int32_t kReleaseFlattenFailed = 10;
inline constexpr const char* kReleaseProfileFile = "#Schraeg.LG1";
inline constexpr const char* kReleaseCopyFile = "RELAR1.BAK";

// Section 48 as this command reads it.
struct TReleaseAngleSettings {
    float angle = 0;       // degrees, 0 ... 45
    float height = 0;      // mm, 0 ... 1000
    int16_t flatten = 0;   // 0/1
    int16_t offsetMode = 2;
    int16_t traceAndSweep = 0;
    int16_t base = 0;
};
TReleaseAngleSettings ReleaseSettingsOf(const TReliefTiltSettings& section);
void StoreReleaseSettings(const TReleaseAngleSettings& settings, TReliefTiltSettings& section);

// The form of the command; tests put their answers in.
extern TestSeam<void(const std::string& caption, TParamForm& form, int16_t count, const std::string& picture,
                     int16_t width, int16_t height)>
    ReleaseAngleFormTestSeam;

// True when the computation ran.
bool AddReliefReleaseAngle();
// False when cancelled; the offset mode becomes 2.
bool EditReleaseAngleForm(TReleaseAngleSettings& settings);
// True when the relief stands on a low floor, or when the user confirms.
bool CheckReliefOnFloor(const std::string& file);
// 0 when the first or the last cell is at or above MinRaw + (MaxRaw - MinRaw) / 10; 1 for
// a row of at most 2 cells; 2 as soon as an inner cell is higher than the first or the
// last; otherwise 1.
int ClassifyFloorRow(const TReliefHeader& header, const int16_t* row);
// The steps; WorkspaceMode is 65535 while it runs and 1 afterwards.
void ComputeReleaseAngle(const TReleaseAngleSettings& settings);
void LowerReliefFloor(float height);

}  // namespace zevo
