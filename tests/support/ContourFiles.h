// Small helpers of the toolpath tests: vector files of contours written and read back.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "core/VectorRecords.h"
#include "support/TestSupport.h"

namespace zevo::test {

struct XY {
    double x, y;
};
using Contour = std::vector<XY>;

inline std::vector<TVectorRecord> ReadRecords(const std::string& path) {
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    std::vector<TVectorRecord> r(bytes.size() / sizeof(TVectorRecord));
    if (!r.empty()) std::memcpy(static_cast<void*>(r.data()), bytes.data(), r.size() * sizeof(TVectorRecord));
    return r;
}

inline void WriteRecords(const std::string& path, const std::vector<TVectorRecord>& r) {
    std::vector<uint8_t> bytes(r.size() * sizeof(TVectorRecord));
    if (!r.empty()) std::memcpy(bytes.data(), r.data(), bytes.size());
    WriteFileBytes(path, bytes);
}

// Each contour as op 11 and op-10 points; closed contours get their first point again.
inline std::vector<TVectorRecord> ContourRecords(const std::vector<Contour>& contours, bool close = true) {
    std::vector<TVectorRecord> r;
    for (const Contour& c : contours) {
        for (size_t i = 0; i < c.size(); ++i)
            r.push_back({static_cast<uint8_t>(i == 0 ? op::ContourStart : op::Point), static_cast<float>(c[i].x),
                         static_cast<float>(c[i].y), 0.0f});
        if (close && !c.empty()) r.push_back({op::Point, static_cast<float>(c[0].x), static_cast<float>(c[0].y), 0.0f});
    }
    return r;
}

inline void WriteContours(const std::string& path, const std::vector<Contour>& contours, bool close = true) {
    WriteRecords(path, ContourRecords(contours, close));
}

// The contours of a file (op 11 starts one; ops 10 and 12 are points).
inline std::vector<Contour> ReadContours(const std::string& path) {
    std::vector<Contour> out;
    for (const TVectorRecord& r : ReadRecords(path)) {
        if (r.Op == op::ContourStart) out.emplace_back();
        if ((r.Op == op::ContourStart || r.Op == op::Point || r.Op == op::Point3D) && !out.empty())
            out.back().push_back({r.X, r.Y});
    }
    return out;
}

// Twice the signed area (positive counter-clockwise), of a closed point list.
inline double SignedArea(const Contour& c) {
    double a = 0;
    for (size_t i = 0; i + 1 < c.size(); ++i) a += c[i].x * c[i + 1].y - c[i + 1].x * c[i].y;
    if (!c.empty()) a += c.back().x * c.front().y - c.front().x * c.back().y;
    return a / 2;
}

inline Contour Square(double x0, double y0, double side, bool counterClockwise = true) {
    Contour c{{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}};
    if (!counterClockwise) c = {{x0, y0}, {x0, y0 + side}, {x0 + side, y0 + side}, {x0 + side, y0}};
    return c;
}

}  // namespace zevo::test
