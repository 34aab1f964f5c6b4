/*
 * Thins the contours of a file into a work file and fits arcs to the result, or falls back to a
 * plain copy. The work file also carries the decision: if it is missing or empty after the
 * reduction step, the source is copied.
 */
#include "toolpath/ReduceAndFit.h"

#include <algorithm>
#include <numbers>

#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/VectorChannels.h"
#include "platform/Files.h"
#include "toolpath/ArcFitting.h"
#include "toolpath/PointReduction.h"

namespace zevo {

namespace {

constexpr float kReduceTolerance = 0.002f;
constexpr float kFitTolerance = 0.002f;
constexpr float kFitMaxRadius = 10000.0f;
constexpr float kFitMaxSweep = static_cast<float>(2.0 * std::numbers::pi);
constexpr const char* kReducedFile = "REDFIT.TMP";

bool OnlyContours(const std::vector<TVectorRecord>& records) {
    // True for an empty list as well, which is why the caller tests for records first.
    return std::all_of(records.begin(), records.end(),
                       [](const TVectorRecord& r) { return r.Op == op::ContourStart || r.Op == op::Point; });
}

}  // namespace

void ReduceAndFitContours(const std::string& source, const std::string& target) {
    const std::vector<TVectorRecord> records = LoadVectorRecords(source);
    const std::string reduced = WorkFilePath(kReducedFile);
    // A file left from an earlier run would otherwise pass for the result of this reduction.
    platform::DeleteFile(reduced);
    if (!records.empty() && OnlyContours(records))
        ReduceContourPoints(source, reduced, 0, kReduceTolerance, kReduceAbsolute, 1.0f, 0.0f);
    if (!platform::FileExists(reduced) || GetRecordCountQuiet(reduced) <= 0) {
        // With source and target the same file, the unchanged contours are already in place.
        if (source != target) CopyFileBytes(source, target, false);
    } else {
        FitArcsToPolylines(reduced, target, 0, kFitMaxRadius, kFitTolerance, kFitMaxSweep);
    }
    platform::DeleteFile(reduced);
}

}  // namespace zevo
