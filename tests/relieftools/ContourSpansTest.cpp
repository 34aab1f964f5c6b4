#include "relieftools/ContourSpans.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/RandomGenerator.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

class ContourSpansTest : public test::ProgramFolderTest {};

std::vector<float> Coordinates(const std::vector<TCrossing>& c, int16_t n) {
    std::vector<float> out;
    for (int16_t i = 0; i < n; ++i) {
        const float v = c[static_cast<size_t>(i)].Coordinate;  // packed field: copied
        out.push_back(v);
    }
    return out;
}

// The banded crossings equal the plain finder's, in the same order, on lines through
// records' points (tried again lower), lines between them, above and below the drawing,
// on drawings with pen-up gaps, level and zero-length segments, points that are not
// numbers, long segments over many bands and a zigzag with more crossings than a list
// holds; each with bands finer and coarser than the points.
TEST_F(ContourSpansTest, BandedCrossingsEqualThePlainFinder) {
    SetRandomSeed(5);
    std::vector<TVectorRecord> wavy;
    for (int i = 0; i <= 700; ++i) {
        const double a = 2 * 3.141592653589793 * (i % 700) / 700, r = 30 + 9 * std::sin(a * 23);
        wavy.push_back({static_cast<uint8_t>(i == 0 ? 11 : 10), static_cast<float>(40 + r * std::cos(a)),
                        static_cast<float>(40 + r * std::sin(a)), 0});
    }
    std::vector<TVectorRecord> mixed;
    for (int i = 0; i < 300; ++i) {
        const auto y = static_cast<float>(Random(80) / 4.0);  // many equal Y: points on lines
        mixed.push_back({static_cast<uint8_t>(i % 9 == 0 ? 11 : 10), static_cast<float>(Random(500) / 10.0), y, 0});
        if (i % 37 == 0) mixed.push_back(mixed.back());  // a zero-length segment
        if (i % 41 == 0) mixed.push_back({10, static_cast<float>(Random(500) / 10.0), y, 0});  // a level one
    }
    mixed.push_back({10, 3, std::nanf(""), 0});
    mixed.push_back({10, 5, 7.3f, 0});
    mixed.push_back({10, 6, std::numeric_limits<float>::infinity(), 0});
    mixed.push_back({10, 2, 1.1f, 0});
    std::vector<TVectorRecord> tall = {{11, 0, -500, 0}, {10, 10, 500, 0}, {10, 20, -500, 0}, {10, 0, -500, 0}};
    for (int i = 0; i < 200; ++i) {
        const auto y = static_cast<float>(Random(1000) - 500);
        tall.push_back({11, static_cast<float>(Random(100)), y, 0});
        tall.push_back({10, static_cast<float>(Random(100)), y + static_cast<float>(Random(60)) / 10, 0});
    }
    std::vector<TVectorRecord> zigzag;
    for (int i = 0; i <= 5200; ++i)
        zigzag.push_back({static_cast<uint8_t>(i == 0 ? 11 : 10), static_cast<float>(i * 0.01),
                          static_cast<float>(i % 2 == 0 ? 0 : 10), 0});
    const struct {
        const char* name;
        const std::vector<TVectorRecord>* records;
    } drawings[] = {{"wavy", &wavy}, {"mixed", &mixed}, {"tall", &tall}, {"zigzag", &zigzag}};
    std::vector<TCrossing> plain(kCrossingCapacity), banded(kCrossingCapacity);
    int indexed = 0;
    for (const auto& d : drawings) {
        const auto count = static_cast<int32_t>(d.records->size());
        for (const double height : {0.05, 1.0, 7.0}) {
            const TCrossingBands bands(d.records->data(), count, height, 2000);
            indexed += bands.Indexed();
            std::vector<double> ys;
            for (size_t i = 0; i < d.records->size(); i += d.records->size() / 300 + 1)
                ys.push_back((*d.records)[i].Y);  // through points
            for (int k = 0; k < 400; ++k) ys.push_back(-520 + Random(104000) / 100.0);
            for (const double y : ys) {
                int16_t n1 = -1, n2 = -1;
                FindCrossingsAtYRaw(d.records->data(), count, plain.data(), n1, 0.05, y);
                bands.Find(banded.data(), n2, 0.05, y);
                ASSERT_EQ(n2, n1) << d.name << " " << height << " y " << y;
                ASSERT_EQ(Coordinates(banded, n2), Coordinates(plain, n1)) << d.name << " " << height << " y " << y;
            }
        }
    }
    // The tall drawing's long segments over fine bands and the zigzag's over fine bands are
    // found plainly, the other ten with bands.
    EXPECT_EQ(indexed, 10);
    // The zigzag's lines between its turns cross more than a list holds: no crossings.
    int16_t n = -1;
    TCrossingBands(zigzag.data(), static_cast<int32_t>(zigzag.size()), 1.0, 100).Find(banded.data(), n, 0.05, 5.5);
    EXPECT_EQ(n, 0);
}

}  // namespace
}  // namespace zevo
