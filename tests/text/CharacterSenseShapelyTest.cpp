// Outside check of the contour direction pass: Liberation Sans from the TrueType import
// (outer contours clockwise there) corrected by CorrectFontSense; Shapely then finds every
// outer ring counter-clockwise and every hole clockwise.
#include <gtest/gtest.h>

#include <string>

#include "core/CurveFlattening.h"
#include "core/GeneralSettings.h"
#include "core/Messages.h"
#include "platform/Files.h"
#include "support/DialogTestScript.h"
#include "support/ExternalTool.h"
#include "support/ShapelyScripts.h"
#include "support/TestSupport.h"
#include "text/CharacterSense.h"
#include "text/FontEditorState.h"
#include "text/GlyphCoding.h"
#include "text/HzeFont.h"
#include "text/TrueTypeFont.h"

namespace zevo {
namespace {

// Per file: the nesting depth of each ring (rings containing it), then its turn.
constexpr const char* kCheckRings = R"PY(
from shapely.geometry import LinearRing, Polygon, Point
bad = []
for path in sys.argv[1:]:
    rings = [r for r in contours(path) if len(r) >= 4]
    polys = [Polygon(r) for r in rings]
    for i, r in enumerate(rings):
        probe = Point(r[0])
        depth = sum(1 for j, p in enumerate(polys) if j != i and p.contains(probe))
        if LinearRing(r).is_ccw != (depth % 2 == 0):
            bad.append('%s ring %d depth %d ccw %s' % (path, i, depth, LinearRing(r).is_ccw))
print('\n'.join(bad))
print('checked', len(sys.argv) - 1)
)PY";

class CharacterSenseShapelyTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::SetUpDialogScreen();
        OpenMessageFile();
        InitFontEditorState();
    }
};

TEST_F(CharacterSenseShapelyTest, LiberationSansEndsWithOuterRingsCounterClockwiseAndHolesClockwise) {
    const std::string python = test::SystemPython();
    const test::ToolRun probe = test::RunTool({python, "-c", "import shapely"});
    ASSERT_EQ(probe.exitCode, 0) << python << " without shapely: " << probe.output;
    const std::string ttf = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
    ASSERT_TRUE(test::PosixFileExists(ttf)) << ttf << " missing: install fonts-liberation2";
    uint8_t error = 0;
    ConvertTrueTypeFont(ttf, "LIBSANS.HZE", false, error);
    ASSERT_EQ(error, kTtfOk);
    FontEditorState.FontFile = "LIBSANS.HZE";
    FontEditorState.Loaded = kFontLoaded;
    // The rings Shapely finds turned against their nesting, and the glyphs looked at.
    auto check = [&](int& glyphs) {
        ReleaseFont();
        LoadFont("LIBSANS.HZE");
        // The program's factory settings for flattening the curves.
        ArcPrecision = 26;
        CurveResolution = 10;
        std::vector<std::string> argv = {python, "-c", std::string(test::kPythonContourReader) + kCheckRings};
        glyphs = 0;
        for (uint16_t c = 33; c <= 126; ++c) {
            if (!HasGlyph(c)) continue;
            const std::string name = "G" + std::to_string(c);
            ExtractGlyph(name + ".TMP", c);
            // Curves flattened, so that Shapely sees the outline itself.
            FlattenCurvesFile(name + ".TMP", name + ".FLT", 12, 0);
            argv.push_back(Path(name + ".FLT"));
            ++glyphs;
        }
        const test::ToolRun run = test::RunTool(argv);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        return run.output;
    };
    int glyphs = 0;
    const std::string before = check(glyphs);
    EXPECT_GT(before.size(), 100u) << "the imported font already turns the right way: " << before;
    CorrectFontSense(FontEditorState);
    const std::string after = check(glyphs);
    ASSERT_GT(glyphs, 90);
    EXPECT_EQ(after, "\nchecked " + std::to_string(glyphs) + "\n");
}

}  // namespace
}  // namespace zevo
