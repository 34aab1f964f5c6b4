// The staircase outlines of a 1-bit picture: the pixel edges between ink and paper linked
// into closed contours (ink on the left, so outer outlines run counter-clockwise), one
// point where the direction changes, as the raster tracing writes them before the clean-up.
// Header-only, so that the bench programs use the same outlines.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/VectorRecords.h"
#include "support/TraceFixtures.h"

namespace zevo::test {

// The outlines as vector records (op 11, op 10 ..., the start again at the end). A grid
// corner (c, r) of the picture lies at (x0 + c * step, y0 + (height - r) * step): y runs
// upwards from the bottom edge.
inline std::vector<TVectorRecord> StaircaseOutlines(const Bitmap& b, double step, double x0 = 0, double y0 = 0) {
    // Grid points (c, r) with r counted downwards; an edge from a point in a direction
    // 0 right, 1 up, 2 left, 3 down.
    const int64_t stride = b.width + 1;
    auto key = [&](int c, int r) { return static_cast<int64_t>(r) * stride + c; };
    std::unordered_map<int64_t, uint8_t> out;  // bit d: an unused edge leaves in direction d
    auto add = [&](int c, int r, int d) { out[key(c, r)] |= static_cast<uint8_t>(1 << d); };
    for (int r = 0; r < b.height; ++r)
        for (int c = 0; c < b.width; ++c) {
            if (!b.Get(c, r)) continue;
            if (!b.Get(c, r + 1)) add(c, r + 1, 0);      // bottom edge, rightwards
            if (!b.Get(c + 1, r)) add(c + 1, r + 1, 1);  // right edge, upwards
            if (!b.Get(c, r - 1)) add(c + 1, r, 2);      // top edge, leftwards
            if (!b.Get(c - 1, r)) add(c, r, 3);          // left edge, downwards
        }
    const int dc[4] = {1, 0, -1, 0}, dr[4] = {0, -1, 0, 1};
    std::vector<TVectorRecord> records;
    std::vector<std::pair<int, int>> corners;
    for (int r = 0; r <= b.height; ++r)
        for (int c = 0; c <= b.width; ++c) {
            auto it = out.find(key(c, r));
            if (it == out.end() || it->second == 0) continue;
            int d = 0;
            while (!(it->second & (1 << d))) ++d;
            corners.clear();
            int pc = c, pr = r, prevDir = -1;
            const int startC = c, startR = r;
            for (;;) {
                uint8_t& bits = out[key(pc, pr)];
                // At a point with two edges leaving, turn left first (ink stays apart).
                int next = -1;
                if (prevDir >= 0) {
                    for (const int turn : {1, 0, 3}) {
                        const int t = (prevDir + turn) % 4;
                        if (bits & (1 << t)) {
                            next = t;
                            break;
                        }
                    }
                } else {
                    next = d;
                }
                if (next < 0) break;
                bits = static_cast<uint8_t>(bits & ~(1 << next));
                if (next != prevDir) corners.emplace_back(pc, pr);
                prevDir = next;
                pc += dc[next];
                pr += dr[next];
                if (pc == startC && pr == startR && !(out[key(pc, pr)] & (1 << d))) break;
            }
            if (corners.size() < 3) continue;
            for (size_t i = 0; i <= corners.size(); ++i) {
                const auto& [cc, rr] = corners[i % corners.size()];
                records.push_back(TVectorRecord{static_cast<uint8_t>(i == 0 ? 11 : 10),
                                                static_cast<float>(x0 + cc * step),
                                                static_cast<float>(y0 + (b.height - rr) * step), 0.0f});
            }
            --c;  // the point may have another unused edge
        }
    return records;
}

}  // namespace zevo::test
