/*
 * Stamps a swept cross-section into the relief, on one of two routes chosen by FloatReliefMode. A
 * caller resolves the stored profile name, reads its points and passes them on with the path. The
 * outcome comes back in globals: each stamping clears CalcErrorCode first, so it must be read
 * before the next one.
 */
#include "reliefpatterns/PatternStamping.h"

#include <algorithm>
#include <memory>

#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ScreenLayout.h"
#include "relief/ActiveObjectsLoading.h"
#include "relief/ProjectFilePaths.h"
#include "relief/ReliefWork.h"
#include "reliefmodel/PathReliefKernel.h"
#include "reliefmodel/ProfileStamping.h"
#include "relieftools/ContourReliefTool.h"

namespace zevo {

void ResolveStrandProfileName(std::string& name) {
    constexpr size_t kNameLength = 255;
    // The length test comes first because size() - 4 would wrap round for a shorter name. The
    // comparison is case-sensitive, so a name ending in ".pli" takes the other branch.
    if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".PLI") == 0)
        ResolveProjectFile(name, kNameLength);
    else
        EnsureDefaultProfile(name, kNameLength, kProfileCurveSteps);
}

bool ReadStrandProfile(const std::string& name, std::vector<TProfilePoint>& points) {
    points.clear();
    if (!ProfileFileUsable(name)) {
        ShowFileNotFoundMessage(name);
        return false;
    }
    ReadProfileFile(name, points);
    ReliefStatus = 0;
    return true;
}

void StampStrandRecords(std::vector<TVectorRecord>& records, int32_t count, const std::vector<TProfilePoint>& points,
                        float baseHeight, bool draw, bool roundedEnds, uint8_t mode) {
    // A count beyond the vector is cut to its size; zero or less returns with CalcErrorCode 0 and
    // opens no raster.
    count = std::min<int32_t>(count, static_cast<int32_t>(records.size()));
    CalcErrorCode = 0;
    if (count <= 0) return;
    if (FloatReliefMode != 0) {
        TWorldRect box{};
        // Cleared first, because a status left from earlier work would make the test below skip
        // the stamping.
        ReliefStatus = 0;
        GetVectorBufferBox(records, count, box);
        if (ReliefStatus == 0)
            StampPathsInFrame(records.data(), count, box, points.data(), static_cast<int32_t>(points.size()),
                              baseHeight, 0, draw ? 1 : 0, roundedEnds ? 1 : 0, mode);
        CalcErrorCode = ReliefStatus;
        return;
    }
    auto table = std::make_unique<TProfileTable>();
    ResampleProfile(points.data(), static_cast<int32_t>(points.size()), *table, 1.0f, 1.0f);
    TReliefWork raster;
    int32_t snapshotFlag = 0;
    OpenReliefWork(raster, snapshotFlag);
    // A raster without rows or a profile without length or step skips the kernel, but the close
    // below still pairs with the open.
    if (!raster.RowTable.empty() && table->Length > 0 && table->Step > 0)
        StampPathProfileRecords(records.data(), count, raster, *table, 0.0f, roundedEnds, baseHeight, draw, false,
                                true, ProfileRisesAboveStart(*table));
    CloseReliefWork(raster, snapshotFlag, mode);
}

}  // namespace zevo
