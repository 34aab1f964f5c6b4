// A grid of lines projected onto a concave cone (axis along X at Y 50 over the plate
// 0..100 x 0..100; radius 50 and height 10 at X 0, radius 40 and height 4 at X 100) in mode
// 'H', written by the NC output in dialect 0 and run by LinuxCNC's interpreter
// ("rs274 -g"): python3 computes the cone's depth at every STRAIGHT_FEED's X and Y from the
// surface formula and compares it with the feed's Z (Z = -depth), within 0.001 mm.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ProjectionSections.h"
#include "core/ScreenLayout.h"
#include "core/WorkFiles.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "projection/ConeProjection.h"
#include "support/ProjectionRs274.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

// Reads the canonical output and prints the number of feeds on the surface and the largest
// difference between each one's Z and the negated cone depth at its X, Y.
constexpr const char* kCheckScript = R"(import math, re, sys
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
    t = x / 100.0
    r = 50.0 - 10.0 * t
    h = 10.0 - 6.0 * t
    u = y - 50.0
    s = -9999.999 if u * u >= r * r else math.sqrt(r * r - u * u)
    depth = s - (r - h) if s > r - h else 0.0
    worst = max(worst, abs(z + depth))
    feeds += 1
print(feeds, '%.6f' % worst)
)";

class ConeProjectionRs274Test : public test::ProjectionRs274Test {};

TEST_F(ConeProjectionRs274Test, ProjectedGridFollowsTheConcaveCone) {
    test::StoreFlatCheckTool();  // a flat tip: no ball correction of the radius
    std::vector<TVectorRecord> grid;
    for (float v : {20.0f, 50.0f, 80.0f}) {
        grid.push_back(TVectorRecord{op::ContourStart, 0.0f, v, 0.0f});  // along the axis
        grid.push_back(TVectorRecord{op::Point, 100.0f, v, 0.0f});
        grid.push_back(TVectorRecord{op::ContourStart, v, 5.0f, 0.0f});  // across it
        grid.push_back(TVectorRecord{op::Point, v, 95.0f, 0.0f});
    }
    test::WriteRecordFile(Path(kScratchFile), grid);
    PlateRect = TWorldRect{0, 0.0f, 0.0f, 0, 100.0f, 100.0f};

    TProjectionRecord r{};
    ReadParamSection(kProjectionSection, &r, sizeof r);
    r.SourceMode = kSourcesDrawing;
    r.LiftEnabled = 0;
    r.ConeAxisIsX = 1;
    r.ConePosition = 50.0f;
    r.ConeRadius1 = 50.0f;
    r.ConeHeight1 = 10.0f;
    r.ConeRadius2 = 40.0f;
    r.ConeHeight2 = 4.0f;
    r.StepX = r.StepY = 0.5f;
    r.ToolOption = 0;
    platform::script::PressKey(platform::VK_F1);  // the tool values as they are
    ProjectOntoCone(r, false);
    ASSERT_TRUE(test::PosixFileExists(Path("PLayer0.TMP")));

    // Three lines across the axis, 90 mm at step 0.5 each, and three along it.
    // Every feed but the approaches to the top of the plate is compared.
    ExpectFeedsOnTheSurface(400u, kCheckScript, 6);
}

}  // namespace
}  // namespace zevo
