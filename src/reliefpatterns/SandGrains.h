// Relief code 1801: a sand texture. The closed contours of the active objects are filled
// with small grains, each an ellipsoidal cap of random size, height, jitter and (by the
// shape) elongation and rotation; the grains are written as a point file and stamped into
// a work raster that is merged into the working relief by the chosen combination mode.
// Every run starts from the same settings; no property is stored, so the grains are not
// recomputed with the relief model.
//
// Grain file "VekAR3.TMP", three records per grain: op 11 the centre (Z 0), op 10 the
// centre with Z the height H (mm), op 18 with X the semi-axis A, Y the semi-axis B (mm)
// and Z the rotation T (radians). After a run the contours follow behind a separating
// op-10 record at Z -10001; the contours go back to "VekArZw.TMP".
//
// Random numbers come from the program's generator, seeded from the clock at the start of
// each generation (tests seed it through SandGrainSeedTestSeam).
// Errors: no relief: message 3178. Objects that are not all closed contours: message 1289
// as an error; the objects still go to "VekArZw.TMP". Escape during the generation
// (CalcErrorCode 1) stamps nothing, so the relief stays as it was; Escape during the
// stamping leaves the relief unchanged too.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Hook.h"
#include "core/VectorRecords.h"
#include "relief/ReliefWork.h"
#include "ui/ChoiceMenus.h"

namespace zevo {

inline constexpr int16_t kSandGrainsCommand = 1801;
inline constexpr const char* kSandGrainFile = "VekAR3.TMP";
inline constexpr int16_t kMsgSandHeight = 1016;
inline constexpr int16_t kMsgSandSize = 1934;
inline constexpr int16_t kMsgSandSpacing = 2140;
inline constexpr int16_t kMsgSandLowerLimit = 1969;
inline constexpr int16_t kMsgSandRun = 1950;

// The grain shapes.
inline constexpr uint8_t kGrainRound = 0;
inline constexpr uint8_t kGrainEllipse = 1;
inline constexpr uint8_t kGrainRotated = 2;

// The settings of one run, with their start values.
struct TSandGrainSettings {
    float minHeight = 0.1f;
    float maxHeight = 0.2f;
    float size = 1.0f;
    float spacing = 3.0f;
    float lowerLimit = 0.0f;
    uint8_t shape = kGrainRotated;
    uint8_t mode = 4;  // ADD; bit 7 marks the tool inactive
};

// The settings menu "Ellipsen Punkte"; tests put their answers in.
extern TestSeam<void(TChoiceMenu& menu)> SandGrainMenuTestSeam;
// The seeding at the start of a generation (Randomize).
extern TestSeam<void()> SandGrainSeedTestSeam;

void RunSandGrains();
// Writes the grain file from the active contours; CalcErrorCode 1 on Escape.
void GenerateSandGrains(const TSandGrainSettings& settings);
// Stamps the grain file into a work raster and merges it by the mode.
void StampSandGrains(uint8_t mode);
// One grain into the work raster: an ellipsoid with semi-axes A (its own x), B (its own y)
// and B (height), turned by T, whose top rises H above the base; overlapping grains keep
// the highest cell.
void StampEllipsoidGrain(TReliefWork& raster, const TVectorRecord& centre, float t, float b, float a, float h);

}  // namespace zevo
