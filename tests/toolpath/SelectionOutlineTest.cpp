// The outline of a drawing at a distance, checked by an outside library: a few lines of
// Python read the 13-byte records of the outline with struct and compare its contour with
// Shapely's buffer of the source polygon (mitred joins) by the Hausdorff distance. Also
// command 712 on the active objects, and an outline that leaves nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/ProgramState.h"
#include "core/VectorRecords.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/ExternalTool.h"
#include "support/ShapelyScripts.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "toolpath/SelectionOutline.h"

namespace zevo {
namespace {

using test::ReadRecordFile;
using test::RecordBytes;
using test::WriteRecordFile;

// Arguments: the source file, the outline file and the distance. Prints the faults; exit
// status 1 when there is any.
constexpr const char* kCheckScript = R"PY(
import struct, sys
from shapely.geometry import LinearRing, LineString, Polygon


src, dst, d = sys.argv[1], sys.argv[2], float(sys.argv[3])
source = contours(src)
outline = contours(dst)
want = Polygon(source[0]).buffer(d, join_style=2, mitre_limit=10.0)
faults = []
if len(outline) != 1:
    faults.append('%d contours instead of one' % len(outline))
else:
    ring = outline[0]
    if ring[0] != ring[-1]:
        faults.append('the outline is not closed')
    # Between lines: GEOS measures rings against each other from their first points only.
    h = LineString(ring).hausdorff_distance(LineString(want.exterior.coords))
    if h > 0.01:
        faults.append('Hausdorff distance %.4f from the mitred buffer' % h)
    if not LinearRing(ring).is_ccw:
        faults.append('the outline is not counter-clockwise')
print('\n'.join(faults))
sys.exit(1 if faults else 0)
)PY";

TVectorRecord R(uint8_t o, float x, float y) { return TVectorRecord{o, x, y, 0}; }

const std::vector<TVectorRecord> kSquare = test::SquareContour(0, 0, 10);
const std::vector<TVectorRecord> kL = {R(11, 0, 0),  R(10, 20, 0), R(10, 20, 8), R(10, 8, 8),
                                       R(10, 8, 20), R(10, 0, 20), R(10, 0, 0)};

class SelectionOutlineTest : public test::ProgramFolderTest {};

TEST_F(SelectionOutlineTest, TheOutlinesOfASquareAndAnLLieOnTheMitredBuffer) {
    const test::ToolRun probe = test::RunTool({test::SystemPython(), "-c", "import shapely"});
    ASSERT_EQ(probe.exitCode, 0) << test::SystemPython() << " without shapely: " << probe.output;
    const std::string script = Path("outline_check.py");
    test::WriteFileText(script, std::string(test::kPythonContourReader) + kCheckScript);
    for (const auto& [name, shape] : {std::pair{"square", kSquare}, std::pair{"L", kL}}) {
        SCOPED_TRACE(name);
        WriteRecordFile(Path("Form.TMP"), shape);
        WriteRecordFile(Path("Umriss.TMP"), {R(11, 99, 99)});
        OutlineDrawing(Path("Form.TMP"), Path("Umriss.TMP"), 2);
        const test::ToolRun run =
            test::RunTool({test::SystemPython(), script, Path("Form.TMP"), Path("Umriss.TMP"), "2"});
        EXPECT_EQ(run.exitCode, 0) << run.output;
    }
}

TEST_F(SelectionOutlineTest, Command712ReplacesTheActiveObjectsByASquareTwoMillimetresOutside) {
    WriteRecordFile(Path("VekAR1.TMP"), kSquare);
    ActiveBufferInUse = 1;
    OutlineActiveAtDistance();
    const auto out = ReadRecordFile(Path("VekAR1.TMP"));
    ASSERT_FALSE(out.empty());
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (const TVectorRecord& r : out) {
        const float x = r.X, y = r.Y;
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    }
    EXPECT_NEAR(minX, -2, 0.01);
    EXPECT_NEAR(minY, -2, 0.01);
    EXPECT_NEAR(maxX, 12, 0.01);
    EXPECT_NEAR(maxY, 12, 0.01);
}

TEST_F(SelectionOutlineTest, AnEmptySourceLeavesTheDestinationAsItWas) {
    WriteRecordFile(Path("Form.TMP"), {});
    const std::vector<TVectorRecord> before = {R(11, 1, 1), R(10, 2, 2)};
    WriteRecordFile(Path("Umriss.TMP"), before);
    platform::script::PushBoxAnswer(platform::IDOK);  // the joining finds no data
    OutlineDrawing(Path("Form.TMP"), Path("Umriss.TMP"), 2);
    EXPECT_EQ(RecordBytes(ReadRecordFile(Path("Umriss.TMP"))), RecordBytes(before));
}

}  // namespace
}  // namespace zevo
