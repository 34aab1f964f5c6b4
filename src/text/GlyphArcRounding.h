// Arcs fitted into character paths, rounded to what the short arc command of a glyph
// stream holds (radius in hundredths of a unit, start and sweep in hundredths of a degree).
#pragma once

#include <string>

namespace zevo {

// Appends the records of source to target (a vector file, created when missing). Each arc
// (op 13: radius, start, sweep, followed by its end point) is rounded; when the rounded arc
// ends more than 0.01 mm from the true end point, a line to that point follows. A contour
// whose last point lies within 0.02 mm of its start is closed onto the start exactly.
void RoundArcsToGlyphPrecision(const std::string& source, const std::string& target);

}  // namespace zevo
