#include "toolpath/SnapAndConvert.h"

#include <cstdint>

#include "toolpath/ArcFitting.h"
#include "toolpath/GridSnap.h"

namespace zevo {

namespace {

constexpr float kSnapGrid = 0.001f;

}  // namespace

void SnapAndConvertVectorFile(const std::string& source, const std::string& target, uint8_t mode, float maxRadius,
                              float tolerance, float maxSweep) {
    SnapAndCleanPathFile(source, 0, kSnapGrid);
    // The fitting runs without its progress bar for a negative mode (INT32_MIN standing for 0).
    int fitMode = mode & ~kConvertQuiet;
    if ((mode & kConvertQuiet) != 0) fitMode = fitMode == 0 ? INT32_MIN : -fitMode;
    FitArcsToPolylines(source, target, fitMode, maxRadius, tolerance, maxSweep);
}

}  // namespace zevo
