// Checks shared by the tests of the shape dialogs' outlines: one closed contour of an
// op-11 start and op-10 points at Z 0, its signed area and its bounds.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/VectorRecords.h"

namespace zevo::test {

// One op-11 start, op-10 points after it, Z 0 throughout and the last point exactly on
// the start.
inline void ExpectClosedOutline(const std::vector<TVectorRecord>& records) {
    ASSERT_GE(records.size(), 4u);
    EXPECT_EQ(+records.front().Op, 11);
    for (size_t i = 1; i < records.size(); ++i) EXPECT_EQ(+records[i].Op, 10) << "record " << i;
    for (const TVectorRecord& r : records) EXPECT_EQ(+r.Z, 0.0f);
    EXPECT_EQ(+records.back().X, +records.front().X);
    EXPECT_EQ(+records.back().Y, +records.front().Y);
}

// Shoelace area: positive counter-clockwise, negative clockwise.
inline double SignedArea(const std::vector<TVectorRecord>& records) {
    double sum = 0;
    for (size_t i = 0; i + 1 < records.size(); ++i)
        sum += double{records[i].X} * records[i + 1].Y - double{records[i + 1].X} * records[i].Y;
    return sum / 2;
}

struct TBounds {
    double minX = 1e30, minY = 1e30, maxX = -1e30, maxY = -1e30;
};

inline TBounds BoundsOf(const std::vector<TVectorRecord>& records) {
    TBounds b;
    for (const TVectorRecord& r : records) {
        b.minX = std::min(b.minX, double{r.X});
        b.minY = std::min(b.minY, double{r.Y});
        b.maxX = std::max(b.maxX, double{r.X});
        b.maxY = std::max(b.maxY, double{r.Y});
    }
    return b;
}

}  // namespace zevo::test
