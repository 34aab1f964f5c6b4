// A square path projected onto a concave cylinder (axis along X at Y 50, radius 50, 10 mm
// deep) in mode 'H', written by the NC output in dialect 0 and run by LinuxCNC's
// interpreter ("rs274 -g"): python3 computes the trough's depth at every STRAIGHT_FEED's
// X and Y from the surface formula and compares it with the feed's Z (the NC output's sign:
// Z = -depth), within 0.001 mm.
#include <gtest/gtest.h>

#include <string>

#include "core/ProjectionSections.h"
#include "core/WorkFiles.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "projection/CylinderProjection.h"
#include "support/ProjectionRs274.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

// Reads the canonical output and prints the number of feeds and the largest difference
// between each feed's Z and the negated trough depth at its X, Y.
constexpr const char* kCheckScript = R"(import math, re, sys
feeds = 0
worst = 0.0
for line in open(sys.argv[1]):
    m = re.search(r'STRAIGHT_FEED\(([-0-9.]+), ([-0-9.]+), ([-0-9.]+)', line)
    if not m:
        continue
    x, y, z = (float(v) for v in m.groups())
    u = y - 50.0
    s = -9999.999 if u * u > 2500.0 else math.sqrt(2500.0 - u * u)
    depth = s - 40.0 if s > 40.0 else 0.0
    worst = max(worst, abs(z + depth))
    feeds += 1
print(feeds, '%.6f' % worst)
)";

class CylinderProjectionRs274Test : public test::ProjectionRs274Test {};

TEST_F(CylinderProjectionRs274Test, ProjectedSquareFollowsTheTrough) {
    test::StoreFlatCheckTool();  // a flat tip: no ball correction of the radius
    test::WriteRecordFile(Path(kScratchFile), test::SquareContour(20, 20, 60));

    TProjectionRecord r{};
    ReadParamSection(kProjectionSection, &r, sizeof r);
    r.SourceMode = kSourcesDrawing;
    r.LiftEnabled = 0;
    r.AxisIsX = 1;
    r.AxisPosition = 50.0f;
    r.CylinderRadius = 50.0f;
    r.CylinderHeight = 10.0f;
    r.StepX = r.StepY = 0.5f;
    r.ToolOption = 0;
    platform::script::PressKey(platform::VK_F1);  // the tool values as they are
    ProjectOntoCylinder(r, false);
    ASSERT_TRUE(test::PosixFileExists(Path("PLayer0.TMP")));

    // The feeds across the trough: 60 mm at step 0.5 on each of the two sides across it.
    ExpectFeedsOnTheSurface(200u, kCheckScript, 0);
}

}  // namespace
}  // namespace zevo
