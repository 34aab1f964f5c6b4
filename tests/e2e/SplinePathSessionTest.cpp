// A whole-program session from a spline to its NC program: the user places a contour start
// ("Zeichnen", "Neuer Startpunkt"), draws a spline through four points with the spline
// command of the shapes menu ("Formen", "Spline Satz", which writes spline records; Control
// held on the last click ends it), and calculates the drawing as NC ("Ausgabe", "NC
// berechnen") with layer 0 chosen in the layer panel. LinuxCNC's interpreter runs the
// program: its cuts follow the curve through the clicked points.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "core/CurveFlattening.h"
#include "core/GeneralSettings.h"
#include "core/NcFileExtensions.h"
#include "core/VectorRecords.h"
#include "e2e/MenuSession.h"
#include "e2e/NcSession.h"
#include "exchange/CalculateAndOutput.h"
#include "platform/Script.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;

std::string g_folder;
bool g_splineSeen = false;
size_t g_resolution = 0;  // points per span while the session ran

// The program of "NC berechnen", which writes in its own dialect 107.
std::string ProgramName() {
    std::string extension;
    GetNcFileExtension(107, extension);
    return g_folder + "SPLINE" + extension;
}

// The layer panel: layer 0 alone.
bool ChooseLayerZero(uint8_t, uint8_t (&flags)[kLayerFlagCount], int16_t, ShortString<255>&, uint8_t) {
    std::fill(std::begin(flags), std::end(flags), uint8_t{0});
    flags[0] = 1;
    return true;
}

void ControlClickWorld(float x, float y) {
    int16_t sx = 0, sy = 0;
    WorldToScreen(x, y, sx, sy);
    script::MoveMouse(sx, sy);
    script::Click(script::Button::Left, sx, sy, platform::MK_CONTROL);
}

void PlaySplineSession() {
    script::Check([] { test::SetUpRectangleMillingToPark(); });
    script::TypeAltChar('z');  // "Zeichnen"
    script::TypeChar('n');     // "Neuer Startpunkt": 102
    test::ClickWorld(20, 40);
    script::TypeAltChar('f');  // "Formen"
    script::TypeChar('p');     // "Spline Satz": 218
    test::ClickWorld(35, 55);
    test::ClickWorld(50, 30);
    test::ClickWorld(65, 55);
    ControlClickWorld(80, 40);
    // The command waits for the next curve: a right click beside the drawing and Escape end it.
    test::ClickWorld(5, 95, script::Button::Right);
    script::TypeChar(27);
    script::Check([] {
        // The start, the opening handle, four points, the closing handle and the end.
        const std::vector<TVectorRecord> layer = test::ReadRecordFile(g_folder + "Layer0.TMP");
        const std::vector<uint8_t> ops = {11, 17, 18, 18, 18, 18, 17, 0};
        ASSERT_EQ(test::OpsOf(layer), ops);
        g_splineSeen = true;
        g_resolution = CurveResolution;
        // The curve as the program's curve flattening reads it, for the check below.
        FlattenCurvesFile(g_folder + "Layer0.TMP", g_folder + "curve.TMP", 0, 0);
    });
    script::TypeAltChar('u');  // "Ausgabe"
    script::TypeChar('c');     // "NC berechnen": 3185
    script::FileDialogAccept(ProgramName());
}

// How far (x, y) lies from the cut that runs from (fx, fy) to c: a straight piece, or an arc
// about its centre.
double DistanceToCut(double fx, double fy, const test::Rs274Cut& c, double x, double y) {
    if (c.arc) return std::fabs(std::hypot(x - c.cx, y - c.cy) - std::hypot(c.x - c.cx, c.y - c.cy));
    const double dx = c.x - fx, dy = c.y - fy, length2 = dx * dx + dy * dy;
    const double t = length2 > 0 ? std::clamp(((x - fx) * dx + (y - fy) * dy) / length2, 0.0, 1.0) : 0.0;
    return std::hypot(x - (fx + t * dx), y - (fy + t * dy));
}

class SplinePathSessionTest : public test::MenuSessionTest {};

TEST_F(SplinePathSessionTest, ASplineDrawnWithTheSplineCommandIsCutAlongItsCurve) {
    ASSERT_TRUE(test::Rs274Starts());
    g_folder = Folder();
    g_splineSeen = false;
    OutputLayerPanelTestSeam = ChooseLayerZero;
    RunSession(PlaySplineSession);
    OutputLayerPanelTestSeam = nullptr;
    ASSERT_TRUE(g_splineSeen);
    ASSERT_TRUE(test::PosixFileExists(ProgramName()));
    const std::string program = test::ReadFileText(ProgramName());
    const test::ToolRun run = test::InterpretNcText(g_folder, test::ForLinuxCnc(program, false));
    ASSERT_EQ(run.exitCode, 0) << run.output << "\n" << program;
    const std::vector<test::Rs274Cut> cuts = test::InterpretedCuts(g_folder);

    const std::vector<TVectorRecord> layer = test::ReadRecordFile(g_folder + "Layer0.TMP");
    const std::vector<TVectorRecord> curve = test::ReadRecordFile(g_folder + "curve.TMP");
    ASSERT_GT(g_resolution, 1u);
    ASSERT_EQ(curve.size(), 1 + 4 * g_resolution);
    // Every point of the curve is cut, and every cut ends on the curve (the program holds
    // three decimals).
    ASSERT_FALSE(cuts.empty());
    // Every cut ends on a point of the curve (the program holds three decimals).
    for (const test::Rs274Cut& c : cuts) {
        double nearest = 1e9;
        for (const TVectorRecord& p : curve) nearest = std::min(nearest, std::hypot(c.x - p.X, c.y - p.Y));
        EXPECT_LE(nearest, 0.001) << "cut " << c.x << " " << c.y;
    }
    // Every point of the curve lies on the cuts: on a line, or on an arc fitted through the
    // points within the arc tolerance.
    for (const TVectorRecord& p : curve) {
        const double x = p.X, y = p.Y;  // packed fields: copies
        double nearest = 1e9;
        for (size_t i = 1; i < cuts.size(); ++i)
            nearest = std::min(nearest, DistanceToCut(cuts[i - 1].x, cuts[i - 1].y, cuts[i], x, y));
        EXPECT_LE(nearest, 0.02) << "curve point " << x << " " << y;
    }
    // The curve runs through the clicked points.
    for (const TVectorRecord& r : layer) {
        if (r.Op != op::SplinePoint) continue;
        const float x = r.X, y = r.Y;
        EXPECT_TRUE(std::any_of(curve.begin(), curve.end(),
                                [x, y](const TVectorRecord& p) { return std::hypot(p.X - x, p.Y - y) < 1e-4; }))
            << x << " " << y;
    }
}

}  // namespace
}  // namespace zevo
