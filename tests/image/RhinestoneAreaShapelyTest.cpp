// The area, raster and pattern layouts checked by an outside library (python3-shapely) on
// areas with holes: every stone centre lies inside the area (on its edge for stones along
// the contours) and no two kept stones are closer than the stone diameter.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/ImageSections.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "image/RhinestoneAreaLayouts.h"
#include "image/RhinestoneLayouts.h"
#include "platform/Script.h"
#include "support/ContourFiles.h"
#include "support/ExternalTool.h"
#include "support/MachiningFixture.h"
#include "support/RhinestoneFixture.h"
#include "support/TestSupport.h"
#include "ui/ChoiceMenus.h"

namespace zevo {
namespace {

namespace script = platform::script;
using test::Contour;

// Arguments: a manifest of lines "area-file layer-file diameter". The area is the even-odd
// union of the closed contours of the area file; the stones are the op-11 records of the
// layer file. Prints one line per fault; exit status 1 when any.
constexpr const char* kCheckScript = R"PY(
import struct, sys
from shapely.geometry import Point, Polygon
from scipy.spatial import cKDTree

def records(path):
    data = open(path, 'rb').read()
    return list(struct.iter_unpack('<Bfff', data[:len(data) // 13 * 13]))

def area(path):
    shape, ring = None, []
    for op, x, y, z in records(path) + [(11, 0, 0, 0)]:
        if op == 11:
            if len(ring) >= 3:
                p = Polygon(ring)
                shape = p if shape is None else shape.symmetric_difference(p)
            ring = [(x, y)]
        elif op in (10, 12):
            ring.append((x, y))
    return shape

bad = 0
for line in open(sys.argv[1]):
    f = line.split()
    if not f:
        continue
    shape, d = area(f[0]), float(f[2])
    stones = [(x, y) for op, x, y, z in records(f[1]) if op == 11]
    faults = []
    if len(stones) < 10:
        faults.append('only %d stones' % len(stones))
    near = shape.buffer(1e-3)
    outside = [s for s in stones if not near.contains(Point(s))]
    if outside:
        faults.append('%d stones outside the area, first at %.4f,%.4f' % (len(outside), outside[0][0], outside[0][1]))
    pairs = cKDTree(stones).query_pairs(d - 1e-4) if stones else set()
    if pairs:
        i, j = sorted(pairs)[0]
        faults.append('%d pairs closer than %.3f, first %s %s' % (len(pairs), d, stones[i], stones[j]))
    for x in faults:
        print('%s: %s' % (f[1], x))
        bad += 1
sys.exit(1 if bad else 0)
)PY";

class RhinestoneAreaShapelyTest : public test::RhinestoneLayoutTest {
protected:
    // Grows by one line per layout run. The Python check reads it once after the loop, so a single
    // interpreter start covers all 16 runs.
    std::string manifest_;
};

// One run of the command: set changes only the fields that matter to the case, on top of the base
// values the test writes first.
struct LayoutCase {
    const char* name;
    int16_t item;  // of the layout menu
    void (*set)(TRhinestoneSettings& s);
};

TEST_F(RhinestoneAreaShapelyTest, StonesOfEveryFillLieInsideAreasWithHolesAndKeepTheirDistance) {
    // Tried first so that a machine without the Python packages fails with an installation hint,
    // not with an import error after all the layouts have run.
    const test::ToolRun probe = test::RunTool({test::SystemPython(), "-c", "import shapely, scipy"});
    ASSERT_EQ(probe.exitCode, 0) << test::SystemPython()
                                 << " cannot import shapely and scipy: install python3-shapely and python3-scipy"
                                    " (the Makefile's package list)\n"
                                 << probe.output;
    // A square frame, and a rectangle with a round and a slanted hole.
    Contour round;
    // 36 corners at 10 degree steps on radius 5 about (14, 15), so the hole spans x 9 to 19 and
    // stays clear of the slanted one, which starts at x = 32.
    for (int i = 0; i < 36; ++i)
        round.push_back({14 + 5 * std::cos(i * 10 * M_PI / 180), 15 + 5 * std::sin(i * 10 * M_PI / 180)});
    // The first contour of each area is the outer edge. The check combines the contours even-odd,
    // so a contour lying inside it counts as a hole.
    const std::vector<std::vector<Contour>> areas = {
        {test::Square(0, 0, 40), test::Square(14, 12, 12, false)},
        {{{0, 0}, {50, 0}, {50, 30}, {0, 30}}, round, {{32, 6}, {44, 10}, {40, 24}}},
    };
    // Cases with AlongContours 'J' also put stones on the edge itself, which is why the script
    // widens the area by 0.001 before testing the centres.
    const LayoutCase cases[] = {
        {"hatch", 2, [](TRhinestoneSettings& s) { s.FillKind = kFillHatchLines, s.HatchAngle = 30, s.EdgeDistance = 0.8f; }},
        {"hatch and outline", 2,
         [](TRhinestoneSettings& s) { s.FillKind = kFillHatchLines, s.HatchAngle = 90, s.AlongContours = 'J'; }},
        {"rings", 2, [](TRhinestoneSettings& s) { s.FillKind = kFillRings, s.EdgeDistance = 1; }},
        {"raster", 3, [](TRhinestoneSettings& s) { s.PatternStep = 1.8f; }},
        {"scattered turned raster", 3,
         [](TRhinestoneSettings& s) {
             s.PatternStep = 2, s.RandomSeed = 9, s.RowFactor = 0.4f, s.SpacingGrowth = 0.5f, s.HatchAngle = 25,
             s.AlongContours = 'J';
         }},
        {"spiral", 4, [](TRhinestoneSettings& s) { s.PatternKind = kPatternSpiral, s.PatternStep = 2.5f; }},
        {"rings pattern", 4,
         [](TRhinestoneSettings& s) { s.PatternKind = kPatternRings, s.PatternStep = 3, s.AlongContours = 'J'; }},
        {"rays", 4, [](TRhinestoneSettings& s) { s.PatternKind = kPatternRays, s.PatternStep = 2; }},
    };
    // Each run writes to a layer of its own, 1 to 16 here, because the layers are not read until
    // all the runs are done.
    int16_t layer = 1;
    for (size_t a = 0; a < areas.size(); ++a) {
        // A separate copy of the contours for the check, so that its area does not depend on what
        // the command does with the active objects file.
        const std::string areaFile = Path("AREA" + std::to_string(a) + ".TMP");
        test::WriteContours(areaFile, areas[a]);
        for (const LayoutCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " in area " + std::to_string(a));
            // Written again for each case, so that a run starts from the same contours whatever
            // the one before left there.
            test::WriteContours(Path(kActiveObjectsFile), areas[a]);
            ActiveBufferInUse = 1;
            TRhinestoneSettings s{};
            ReadParamSection(kRhinestoneSection, &s, sizeof s);
            // The section still holds what the previous case stored, so the shared fields are set
            // back here: the spiral would otherwise inherit seed 9 and the 25 degree angle.
            // FillKind, PatternKind and PatternStep are not reset, and a case that depends on them
            // must set them itself.
            s.StoneSpacing = 2;
            s.StoneDiameter = 1.6f;
            s.SpacingMode = 0;
            s.SpacingGrowth = 1;
            s.RowFactor = 1;
            s.RandomSeed = 0;
            s.HatchAngle = 0;
            s.EdgeDistance = 0.5f;
            s.AlongContours = 'N';
            s.CentreInArea = 1;
            s.KeepSources = 'L';
            s.TargetLayer = layer;
            // Comes after the base values, since these would otherwise overwrite the case's own.
            c.set(s);
            WriteParamSection(kRhinestoneSection, &s, sizeof s);
            // Static, so that the lambda below can read it without a capture.
            static int16_t chosen;
            chosen = c.item;
            RhinestoneMenuSeam = [](TChoiceMenu& menu) { menu.Choice = chosen; };
            script::PressKey(platform::VK_F1);
            // Boxes add up over the loop, so the count is compared before and after the run: any
            // new box means a warning or a refusal.
            const size_t boxes = script::BoxesShown().size();
            RunRhinestoneLayouts();
            EXPECT_EQ(script::BoxesShown().size(), boxes);
            char diameter[32];
            std::snprintf(diameter, sizeof diameter, "%.4f", static_cast<double>(s.StoneDiameter));
            // The script splits the line at white space, so neither path may contain a blank.
            manifest_ += areaFile + " " + Path("Layer" + std::to_string(layer) + ".TMP") + " " + diameter + "\n";
            // Wraps from 40 to 1. More than 40 runs would overwrite layers that have not been
            // checked yet.
            layer = static_cast<int16_t>(layer % 40 + 1);
        }
    }
    test::WriteFileText(Path("cases.txt"), manifest_);
    test::WriteFileText(Path("check.py"), kCheckScript);
    const test::ToolRun check = test::RunTool({test::SystemPython(), Path("check.py"), Path("cases.txt")});
    // The output names the layer file and the first offending stone or pair; a script that breaks
    // off with an exception fails here too.
    EXPECT_EQ(check.exitCode, 0) << check.output;
}

}  // namespace
}  // namespace zevo
