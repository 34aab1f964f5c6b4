// A square path projected onto an inclined plane, written by the NC output in dialect 0
// and run by LinuxCNC's interpreter ("rs274 -g"): every feed move must lie on the plane,
// its Z the plane's depth at its X and Y in the NC output's sign, within 0.001 mm (after the
// feed to the plate's top at the start).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/ProjectionSections.h"
#include "core/WorkFiles.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "projection/PlaneProjection.h"
#include "support/ProjectionRs274.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

class PlaneProjectionRs274Test : public test::ProjectionRs274Test {};

TEST_F(PlaneProjectionRs274Test, ProjectedSquareFollowsThePlane) {
    PlateRect = TWorldRect{0, 0.0f, 0.0f, 0, 100.0f, 100.0f};
    test::StoreFlatCheckTool();  // a flat tip: no ball lift on the slope
    test::WriteRecordFile(Path(kScratchFile), test::SquareContour(20, 20, 60));

    TProjectionRecord r{};
    ReadParamSection(kProjectionSection, &r, sizeof r);
    r.SourceMode = kSourcesDrawing;
    r.LiftEnabled = 0;
    r.Plane.P1 = {0, 0.0f, 0.0f};
    r.Plane.P2 = {0, 100.0f, 0.0f};
    r.Plane.P3 = {0, 100.0f, 100.0f};
    r.Plane.Z1 = 0.0f;
    r.Plane.Z2 = 2.0f;
    r.Plane.Z3 = 5.0f;
    platform::script::PressKey(platform::VK_F1);  // the tool values as they are
    ProjectOntoPlane(r, false);
    ASSERT_TRUE(test::PosixFileExists(Path("PLayer0.TMP")));

    const test::FramedLoopRun run = RunPLayer0ThroughRs274();
    ASSERT_EQ(run.exitCode, 0) << run.output << "\n" << run.body;
    const std::vector<test::Rs274Cut> cuts = test::Rs274CutsOf(run.canon);
    ASSERT_GE(cuts.size(), 5u) << run.body;
    // The first feed goes down to the plate's top at the contour start (the op-11 record at
    // Z 0 in front of every projected path); every later feed lies on the plane.
    EXPECT_NEAR(cuts[0].z, 0.0, 0.001);
    for (size_t i = 1; i < cuts.size(); ++i) {
        const test::Rs274Cut& c = cuts[i];
        ASSERT_FALSE(c.arc);
        const double depth = 0.02 * c.x + 0.03 * c.y;  // the plane through the three points
        EXPECT_NEAR(c.z, -depth, 0.001) << c.x << ", " << c.y << "\n" << run.body;
    }
    // The four corners of the square are reached.
    for (const auto& [x, y] : {std::pair{20.0, 20.0}, {80.0, 20.0}, {80.0, 80.0}, {20.0, 80.0}}) {
        bool found = false;
        for (const test::Rs274Cut& c : cuts) found = found || (std::fabs(c.x - x) < 1e-3 && std::fabs(c.y - y) < 1e-3);
        EXPECT_TRUE(found) << x << ", " << y;
    }
}

}  // namespace
}  // namespace zevo
