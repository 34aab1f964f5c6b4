// The travel-order names of the polyline clean-up: each argument reaches its place in
// OptimiseVectorFile, shown on files where that argument alone decides what is kept.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/VectorRecords.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "toolpath/VectorOptimisation.h"

namespace zevo {
namespace {

using TravelOrderTest = test::ProgramFolderTest;
using Records = std::vector<TVectorRecord>;

TVectorRecord R(uint8_t o, float x, float y, float z = 0) { return TVectorRecord{o, x, y, z}; }

TEST_F(TravelOrderTest, EachArgumentReachesItsPlaceInTheCleanUp) {
    // A short clockwise square, a three-record line with a point near its middle, a long line
    // with a point 0.003 off it, and an open polyline.
    const Records in = {R(11, 0, 0), R(10, 0, 0.04f), R(10, 0.04f, 0.04f), R(10, 0.04f, 0), R(10, 0, 0),
                        R(11, 10, 0), R(10, 15, 0.003f), R(10, 20, 0),
                        R(11, 30, 0), R(10, 40, 0), R(10, 40, 10)};
    struct {
        const char* name;
        uint16_t window;
        bool close;
        float tolerance, distance, squared, grid, minSize;
    } cases[] = {
        {"preview values", 2, false, 0.0022225f, 0.25f, 4.48e-6f, 0.0001f, 0.01f},
        {"window 4 drops the three-record line", 4, false, 0.0022225f, 0.25f, 4.48e-6f, 0.0001f, 0.01f},
        {"closing", 2, true, 0.0022225f, 0.25f, 4.48e-6f, 0.0001f, 0.01f},
        {"a chord tolerance above the offset drops the middle point", 2, false, 0.005f, 0.001f, 1e-9f, 0.0001f, 0.01f},
        {"a minimum size above the square drops it", 4, false, 0.0022225f, 0.001f, 1e-9f, 0.0001f, 0.05f},
        {"a coarse grid", 2, false, 0.0022225f, 0.001f, 1e-9f, 0.5f, 0.01f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::WriteRecordFile(Path("A.TMP"), in);
        test::WriteRecordFile(Path("B.TMP"), in);
        OptimiseTravelOrder(Path("A.TMP"), c.window, c.close, kOptimiseSilent, c.tolerance, c.distance, c.squared,
                            c.grid, c.minSize);
        OptimiseVectorFile(Path("B.TMP"), c.window, c.close, c.grid, c.minSize, c.squared, c.distance, c.tolerance,
                           kOptimiseSilent);
        test::ExpectRecordsFloatEq(test::ReadRecordFile(Path("A.TMP")), test::ReadRecordFile(Path("B.TMP")));
    }
    // The preview form is the travel order with window 2, no closing and |d| x 0.05.
    test::WriteRecordFile(Path("A.TMP"), in);
    test::WriteRecordFile(Path("B.TMP"), in);
    OptimiseTravelOrderPreview(Path("A.TMP"), kOptimiseSilent, -5.0f);
    OptimiseVectorFilePreview(Path("B.TMP"), kOptimiseSilent, -5.0f);
    test::ExpectRecordsFloatEq(test::ReadRecordFile(Path("A.TMP")), test::ReadRecordFile(Path("B.TMP")));
}

}  // namespace
}  // namespace zevo
