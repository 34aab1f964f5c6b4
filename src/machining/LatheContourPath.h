// The lathe contour path (edit command 796): one drawn profile becomes a turning path.
//
// The profile's highest point lies at Y 0 (placement 1 moves it there, placement 2 keeps
// the profile and refuses one that reaches above 0); the material to remove lies between
// Y 0 and the profile. Strategies: 1 the profile alone; 2 lines parallel to X, step apart,
// over the area between the profile and its top (hatched through the hatch engine), then
// the profile; 3 the profile scaled in Y by k * a (a = |step / minimum Y|, k = 1, 2, ...
// while k a < 1), then the profile itself.
//
// Settings: parameter-store section 78 (TLatheParams, core/MachiningSections.h).
// Work files: kActiveObjectsFile holds the profile (the placement move rewrites it in
// place); the path goes behind a tool header (tool index 0, function code 60.0) into
// kLathePathFile; strategy 2 hatches through kHatchSourceFile and kHatchLinesFile. On yes
// to the closing question the path goes to NC output with the lathe dialect 100.
//
// CalcErrorCode: 1 while no profile was found (warning 42); 0 when the command returns.
#pragma once

#include <cstdint>
#include <string>

#include "core/Hook.h"
#include "core/ToolRecord.h"
#include "core/VectorRecords.h"

namespace zevo {

// The NC output of a path file in a dialect (nc/NcGenerator.h: OutputNcWithDialect).
extern Hook<bool(const std::string& pathFile, int16_t dialect)> LatheNcOutputHook;

inline constexpr int16_t kLatheDialect = 100;
inline constexpr float kLatheFunctionCode = 60.0f;

// True unless both ops of the bounds are 0 (no usable profile).
bool LatheBoundsUsable(const TExtentsPair2D& bounds);

// The Z and placement check of the profile in file; the bounds of the (moved) profile, or
// both ops 0 when it cannot be used. keepPlacement: placement 2.
void CheckLatheProfile(const std::string& file, TExtentsPair2D& bounds, bool keepPlacement);

// Appends the strategy's path (tool header, records, header finished) to target; takes
// undo snapshot 6 first. Strategy 2 shows message 57 when the hatch engine fails with an
// error above 3, and writes nothing on any engine error.
void BuildLathePath(const std::string& file, const TExtentsPair2D& bounds, int16_t strategy, const TToolRecord& tool,
                    const std::string& target, float step);

// Command 796.
void RunLatheContourPath();

}  // namespace zevo
