// A grid of lines projected onto a convex saddle (over the plate 0..100 x 0..100: segment 1
// along X at Y 50, radius 60 and height -8; segment 2 along Y at X 50, radius 40 and height
// -5) in mode 'H', written by the NC output in dialect 0 and run by LinuxCNC's interpreter
// ("rs274 -g"): python3 computes the saddle's depth at every STRAIGHT_FEED's X and Y from the
// sum of the two segments and compares it with the feed's Z (Z = -depth), within 0.001 mm.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ProjectionSections.h"
#include "core/ScreenLayout.h"
#include "core/WorkFiles.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "projection/SaddleProjection.h"
#include "support/ProjectionRs274.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

// Reads the canonical output and prints the number of feeds on the surface and the largest
// difference between each one's Z and the negated saddle depth at its X, Y.
constexpr const char* kCheckScript = R"(import math, re, sys
def segment(h, r, u):
    if h > 0:
        s = -9999.999 if u * u >= r * r else math.sqrt(r * r - u * u)
        return s - (r - h) if s > r - h else 0.0
    d = r - math.sqrt(r * r - u * u) if u * u < r * r else r
    return min(d, abs(h))
feeds = 0
worst = 0.0
after_traverse = False
for line in open(sys.argv[1]):
    if 'STRAIGHT_TRAVERSE' in line:
        after_traverse = True
    m = re.search(r'STRAIGHT_FEED\(([-0-9.]+), ([-0-9.]+), ([-0-9.]+)', line)
    if not m:
        continue
    x, y, z = (float(v) for v in m.groups())
    # A path starts at the top of the plate and plunges from there: the feed down to Z 0
    # after a traverse is the approach, not a point on the surface.
    approach = after_traverse and z == 0.0
    after_traverse = False
    if approach:
        continue
    depth = segment(-8.0, 60.0, y - 50.0) + segment(-5.0, 40.0, x - 50.0)
    worst = max(worst, abs(z + depth))
    feeds += 1
print(feeds, '%.6f' % worst)
)";

class SaddleProjectionRs274Test : public test::ProjectionRs274Test {};

TEST_F(SaddleProjectionRs274Test, ProjectedGridFollowsTheConvexSaddle) {
    test::StoreFlatCheckTool();  // a flat tip: no ball correction of the radius
    std::vector<TVectorRecord> grid;
    for (float v : {20.0f, 50.0f, 80.0f}) {
        grid.push_back(TVectorRecord{op::ContourStart, 0.0f, v, 0.0f});  // along segment 1
        grid.push_back(TVectorRecord{op::Point, 100.0f, v, 0.0f});
        grid.push_back(TVectorRecord{op::ContourStart, v, 5.0f, 0.0f});  // along segment 2
        grid.push_back(TVectorRecord{op::Point, v, 95.0f, 0.0f});
    }
    test::WriteRecordFile(Path(kScratchFile), grid);
    PlateRect = TWorldRect{0, 0.0f, 0.0f, 0, 100.0f, 100.0f};

    TProjectionRecord r{};
    ReadParamSection(kProjectionSection, &r, sizeof r);
    r.SourceMode = kSourcesDrawing;
    r.LiftEnabled = 0;
    r.SaddlePosition1 = 50.0f;
    r.SaddleRadius1 = 60.0f;
    r.SaddleHeight1 = -8.0f;
    r.SaddlePosition2 = 50.0f;
    r.SaddleRadius2 = 40.0f;
    r.SaddleHeight2 = -5.0f;
    r.StepX = r.StepY = 0.5f;
    r.ToolOption = 0;
    platform::script::PressKey(platform::VK_F1);  // the tool values and the option as they are
    ProjectOntoSaddle(r, false);
    ASSERT_TRUE(test::PosixFileExists(Path("PLayer0.TMP")));

    // Six lines of 90 and 100 mm at the step 0.5.
    // Every feed but the approaches to the top of the plate is compared.
    ExpectFeedsOnTheSurface(400u, kCheckScript, 6);
}

}  // namespace
}  // namespace zevo
