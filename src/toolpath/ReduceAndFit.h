// Point reduction and curve fitting of a contour file, as one step: the contours are
// thinned within 0.002 and runs of points on one circle become arc records (op 13).
#pragma once

#include <string>

namespace zevo {

// Thins and fits the contours of source into target (target may be source). A file that
// holds anything but contour records (op 11 starts and op 10 points), or whose contours
// the reduction drops whole, is copied unchanged instead: nothing of it may be lost.
void ReduceAndFitContours(const std::string& source, const std::string& target);

}  // namespace zevo
