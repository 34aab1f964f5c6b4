// The scan raster filters against scipy and scikit-image on drawings of line art: shrink and
// grow equal scipy.ndimage's binary_erosion and binary_dilation with a 3 x 3 square, the
// outline equals the picture XOR its erosion by the cross, everywhere away from the border;
// a thinning pass keeps the number of 8-connected parts and the Euler number that
// skimage.morphology.thin gives. (Further passes need not: the rules decide every pixel on
// the input, and where a stroke's upper-right concave corner meets a left edge two pixels
// that join the stroke can both go in one pass.)
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/ParamStore.h"
#include "core/SystemServices.h"
#include "image/ScanFilters.h"
#include "image/ScanRaster.h"
#include "platform/Script.h"
#include "support/ExternalTool.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

using Bytes = std::vector<uint8_t>;

// A drawing of strokes (round pens of 2 .. 7 pixels), rings and filled ellipses, kept 4
// pixels inside the border; 1-bit rows as in "Scan0.TMP".
Bytes LineArt(int32_t width, int32_t height, uint32_t seed) {
    std::mt19937 random(seed);
    const auto uniform = [&](double lo, double hi) {
        return lo + (hi - lo) * static_cast<double>(random()) / static_cast<double>(std::mt19937::max());
    };
    std::vector<uint8_t> px(static_cast<size_t>(width) * height, 0);
    const auto dab = [&](double cx, double cy, double r) {
        for (int32_t y = static_cast<int32_t>(cy - r) - 1; y <= static_cast<int32_t>(cy + r) + 1; ++y)
            for (int32_t x = static_cast<int32_t>(cx - r) - 1; x <= static_cast<int32_t>(cx + r) + 1; ++x)
                if (x >= 4 && y >= 4 && x < width - 4 && y < height - 4 && std::hypot(x - cx, y - cy) <= r)
                    px[static_cast<size_t>(y) * width + x] = 1;
    };
    for (int k = 0; k < 6; ++k) {  // strokes
        const double x0 = uniform(8, width - 8), y0 = uniform(8, height - 8);
        const double x1 = uniform(8, width - 8), y1 = uniform(8, height - 8);
        const double r = uniform(1.0, 3.5);
        const int steps = static_cast<int>(std::hypot(x1 - x0, y1 - y0) * 2) + 1;
        for (int s = 0; s <= steps; ++s) dab(x0 + (x1 - x0) * s / steps, y0 + (y1 - y0) * s / steps, r);
    }
    for (int k = 0; k < 3; ++k) {  // rings and filled ellipses
        const double cx = uniform(30, width - 30), cy = uniform(30, height - 30);
        const double a = uniform(8, 24), b = uniform(8, 24), pen = uniform(1.0, 3.0);
        const bool filled = k == 2;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                const double e = std::hypot((x - cx) / a, (y - cy) / b);
                if (x >= 4 && y >= 4 && x < width - 4 && y < height - 4 &&
                    (filled ? e <= 1 : std::fabs(e - 1) * std::min(a, b) <= pen))
                    px[static_cast<size_t>(y) * width + x] = 1;
            }
    }
    Bytes bytes(static_cast<size_t>(width / 8) * height, 0);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            if (px[static_cast<size_t>(y) * width + x] != 0)
                bytes[static_cast<size_t>(y) * (width / 8) + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    return bytes;
}

constexpr const char* kCheckScript = R"PY(
import sys
import numpy as np
from scipy import ndimage
from skimage.measure import euler_number
from skimage.morphology import thin

def load(path, w, h):
    raw = np.fromfile(path, dtype=np.uint8)
    return np.unpackbits(raw).reshape(h, w).astype(bool)

square = np.ones((3, 3), dtype=bool)
cross = ndimage.generate_binary_structure(2, 1)
faults = 0
for line in open(sys.argv[1]):
    name, w, h = line.split()
    w, h = int(w), int(h)
    img = load(name + '.in', w, h)
    want = {
        'shrink': ndimage.binary_erosion(img, structure=square),
        'grow': ndimage.binary_dilation(img, structure=square),
        'outline': img ^ ndimage.binary_erosion(img, structure=cross),
    }
    for kind, expected in want.items():
        got = load(name + '.' + kind, w, h)
        bad = int(np.count_nonzero(got[1:-1, 1:-1] != expected[1:-1, 1:-1]))
        if bad:
            print('%s %s: %d pixels differ' % (name, kind, bad))
            faults += 1
    thinned = load(name + '.thin', w, h)
    reference = thin(img)
    parts = ndimage.label(thinned, structure=square)[1], ndimage.label(reference, structure=square)[1]
    eulers = euler_number(thinned, connectivity=2), euler_number(reference, connectivity=2)
    if parts[0] != parts[1] or eulers[0] != eulers[1]:
        print('%s thin: parts %d, skimage %d; Euler %d, skimage %d' % (name, parts[0], parts[1], eulers[0], eulers[1]))
        faults += 1
    if np.count_nonzero(thinned & ~img):
        print('%s thin: ink where the picture had none' % name)
        faults += 1
sys.exit(1 if faults else 0)
)PY";

class ScanFiltersOracleTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ResetScanRaster();
        LoadParamStore();
        platform::script::SetScripted(true);
    }
    // Runs the filter on the picture and keeps the result as name + "." + kind.
    void Filter(const Bytes& picture, const std::string& name, const std::string& kind, void (*filter)()) {
        test::WriteFileBytes(Path("Scan0.TMP"), picture);
        filter();
        test::WriteFileBytes(Path(name + "." + kind), test::ReadFileBytes(Path("Scan0.TMP")));
    }
};

TEST_F(ScanFiltersOracleTest, FiltersMatchScipyAndThinningKeepsSkimagesTopology) {
    const test::ToolRun probe =
        test::RunTool({test::SystemPython(), "-c", "import scipy.ndimage, skimage.morphology"});
    ASSERT_EQ(probe.exitCode, 0) << test::SystemPython()
                                 << " lacks scipy or scikit-image (python3-scipy, python3-skimage): " << probe.output;
    std::string list;
    // Strokes up to 7 pixels wide, rings and a filled ellipse.
    const int32_t sizes[][2] = {{200, 120}, {136, 160}, {320, 90}};
    for (uint32_t seed = 1; seed <= 9; ++seed) {
        const int32_t width = sizes[seed % 3][0], height = sizes[seed % 3][1];
        ScanWidth = width;
        ScanHeight = height;
        const std::string name = Path("art" + std::to_string(seed));
        const Bytes picture = LineArt(width, height, seed);
        test::WriteFileBytes(name + ".in", picture);
        Filter(picture, "art" + std::to_string(seed), "shrink", ShrinkScanInk);
        Filter(picture, "art" + std::to_string(seed), "grow", GrowScanInk);
        Filter(picture, "art" + std::to_string(seed), "outline", ScanInkOutline);
        Filter(picture, "art" + std::to_string(seed), "thin", ThinScan);
        list += name + " " + std::to_string(width) + " " + std::to_string(height) + "\n";
    }
    test::WriteFileText(Path("cases.txt"), list);
    test::WriteFileText(Path("check.py"), kCheckScript);
    const test::ToolRun check = test::RunTool({test::SystemPython(), Path("check.py"), Path("cases.txt")});
    EXPECT_EQ(check.exitCode, 0) << check.output;
}

}  // namespace
}  // namespace zevo
