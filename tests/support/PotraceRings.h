// The rings of potrace's GeoJSON output, for the tests that compare the tracers with it.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "support/SegmentGrid.h"

namespace zevo::test {

using PotraceRing = std::vector<GridPoint>;

// The rings of every polygon of potrace's GeoJSON output (outer rings and holes alike).
inline std::vector<PotraceRing> ParseGeoJsonRings(const std::string& text) {
    std::vector<PotraceRing> rings;
    size_t at = 0;
    while ((at = text.find("\"coordinates\"", at)) != std::string::npos) {
        at = text.find('[', at);
        int depth = 0;
        PotraceRing ring;
        for (; at < text.size(); ++at) {
            const char ch = text[at];
            if (ch == '[') {
                ++depth;
                if (depth == 3) {
                    char* end = nullptr;
                    const double x = std::strtod(text.c_str() + at + 1, &end);
                    while (*end == ',' || *end == ' ') ++end;
                    const double y = std::strtod(end, &end);
                    ring.push_back(GridPoint{x, y});
                }
            } else if (ch == ']') {
                --depth;
                if (depth == 1 && !ring.empty()) {
                    rings.push_back(ring);
                    ring.clear();
                }
                if (depth == 0) break;
            }
        }
    }
    return rings;
}


}  // namespace zevo::test
