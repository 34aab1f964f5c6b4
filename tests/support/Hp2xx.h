// hp2xx as the outside reader of HP-GL files in tests: its gnuplot output ("-m gpt")
// turned into the pen-down polylines it drew, and the distance of a point from them.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace zevo::test {

using Polyline = std::vector<std::pair<double, double>>;

// The pen-down polylines of hp2xx's gnuplot output (points in mm, consecutive repeats
// dropped; polylines of fewer than two points left out).
inline std::vector<Polyline> Hp2xxPolylines(const std::string& gpt) {
    std::vector<Polyline> lines;
    Polyline current;
    std::istringstream in(gpt);
    std::string row;
    auto finish = [&] {
        if (current.size() >= 2) lines.push_back(current);
        current.clear();
    };
    while (std::getline(in, row)) {
        if (row.rfind("#PU", 0) == 0) {
            finish();
            continue;
        }
        if (row.empty() || row[0] == '#') continue;
        std::istringstream p(row);
        double x = 0, y = 0;
        if (!(p >> x >> y)) continue;
        if (!current.empty() && std::fabs(current.back().first - x) < 1e-3 && std::fabs(current.back().second - y) < 1e-3)
            continue;
        current.emplace_back(x, y);
    }
    finish();
    return lines;
}

// The distance of (x, y) from the nearest segment (or single point) of the polylines.
inline double DistanceToPolylines(double x, double y, const std::vector<Polyline>& lines) {
    double best = std::numeric_limits<double>::infinity();
    for (const Polyline& line : lines) {
        for (size_t i = 0; i < line.size(); ++i) {
            const auto [ax, ay] = line[i];
            const auto [bx, by] = i + 1 < line.size() ? line[i + 1] : line[i];
            const double dx = bx - ax, dy = by - ay;
            const double len2 = dx * dx + dy * dy;
            const double t = len2 > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / len2, 0.0, 1.0) : 0.0;
            best = std::min(best, std::hypot(x - (ax + t * dx), y - (ay + t * dy)));
        }
    }
    return best;
}

// The lowest X and Y of the polylines' points (hp2xx puts its origin there).
inline std::pair<double, double> LowestCorner(const std::vector<Polyline>& lines) {
    double x = std::numeric_limits<double>::infinity(), y = x;
    for (const Polyline& line : lines)
        for (const auto& [px, py] : line) {
            x = std::min(x, px);
            y = std::min(y, py);
        }
    return {x, y};
}

}  // namespace zevo::test
