// The cleaned staircase outlines of letters against potrace's curves of the same picture:
// a 300 dpi page of letters is written as PBM and traced by potrace (default settings,
// GeoJSON in pixel units); our staircase outlines of the same bitmap, cleaned by the
// line-drawing clean-up at level 0 with a step of one pixel, stay within 1.5 pixels of
// potrace's curves (Hausdorff distance both ways, computed by Shapely on both outlines
// densified to a tenth of a pixel). The largest distance lies at the round ends of the
// strokes (radius 3 pixels): potrace follows the round, the clean-up keeps the corners of
// its longer pixel runs (1.28 pixels here; level 1, whose reach is 3 pixels, squares the
// ends: 1.86 pixels).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "editing/LineDrawingCleanup.h"
#include "support/ExternalTool.h"
#include "support/ShapelyScripts.h"
#include "support/StaircaseOutlines.h"
#include "support/TestSupport.h"
#include "support/TraceFixtures.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

using LineDrawingPotraceTest = test::ProgramFolderTest;

// Our contours against the rings of potrace's GeoJSON: prints the Hausdorff distance.
constexpr const char* kHausdorffScript = R"PY(
import json
from shapely.geometry import LineString, MultiLineString

def dense(points, step=0.1):
    out = []
    for (x1, y1), (x2, y2) in zip(points, points[1:]):
        n = max(1, int(((x2 - x1) ** 2 + (y2 - y1) ** 2) ** 0.5 / step))
        out.extend((x1 + (x2 - x1) * k / n, y1 + (y2 - y1) * k / n) for k in range(n))
    out.append(points[-1])
    return out

ours = [dense(c) for c in contours(sys.argv[1]) if len(c) >= 2]
rings = []
for feature in json.load(open(sys.argv[2]))['features']:
    geometry = feature['geometry']
    polygons = geometry['coordinates'] if geometry['type'] == 'MultiPolygon' else [geometry['coordinates']]
    for polygon in polygons:
        rings.extend(dense([tuple(p) for p in ring]) for ring in polygon)
a = MultiLineString([LineString(c) for c in ours])
b = MultiLineString([LineString(r) for r in rings])
print(len(ours), len(rings), a.hausdorff_distance(b))
)PY";

TEST_F(LineDrawingPotraceTest, CleanedLettersStayWithinAPixelAndAHalfOfPotracesCurves) {
    const test::ToolRun probe = test::RunTool({test::SystemPython(), "-c", "import shapely"});
    ASSERT_EQ(probe.exitCode, 0) << test::SystemPython() << " has no Shapely (python3-shapely): " << probe.output;

    // Letters with strokes of 6 pixels (0.5 mm at 300 dpi).
    test::Bitmap picture(480, 320);
    test::DrawTestText(picture, 6);
    test::WritePbm(picture, Path("letters.pbm"));
    const test::ToolRun run =
        test::RunTool({"potrace", "-b", "geojson", "-o", Path("letters.json"), Path("letters.pbm")});
    ASSERT_EQ(run.exitCode, 0) << run.output;

    // Pixel units, y upwards from the bottom edge, as potrace writes them.
    test::WriteRecordFile(Path("stairs.TMP"), test::StaircaseOutlines(picture, 1.0));
    ASSERT_TRUE(TraceLineDrawing(Path("stairs.TMP"), Path("clean.TMP"), 0, 1.0f, 2));

    test::WriteFileText(Path("check.py"), std::string(test::kPythonContourReader) + kHausdorffScript);
    const test::ToolRun check =
        test::RunTool({test::SystemPython(), Path("check.py"), Path("clean.TMP"), Path("letters.json")});
    ASSERT_EQ(check.exitCode, 0) << check.output;
    int ours = 0, theirs = 0;
    double distance = -1;
    ASSERT_EQ(std::sscanf(check.output.c_str(), "%d %d %lf", &ours, &theirs, &distance), 3) << check.output;
    EXPECT_EQ(ours, theirs) << "every outline and hole once";
    EXPECT_LE(distance, 1.5) << "Hausdorff distance to potrace's curves, pixels: " << check.output;
    std::printf("cleaned outlines against potrace: %d contours, Hausdorff %.3f px\n", ours, distance);
}

}  // namespace
}  // namespace zevo
