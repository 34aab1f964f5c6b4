// The EPS export: header, prolog, paths and painting words of small sources, the split of
// long paths, the clamp warning, Ghostscript running every file the cases write, and the
// import reading an exported file back to its points.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "core/GeneralSettings.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "formats/AiEpsImport.h"
#include "formats/EpsExport.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/SystemInfo.h"
#include "support/DialogTestScript.h"
#include "support/ExternalTool.h"
#include "support/LaidOutTexts.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;

TVectorRecord Rec(uint8_t op, float x, float y, float z = 0) { return TVectorRecord{op, x, y, z}; }

std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find("\r\n", at);
        EXPECT_NE(end, std::string::npos) << "a line without CR LF at byte " << at;
        if (end == std::string::npos) break;
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

// The lines after "%%EndSetup" up to "U".
std::vector<std::string> Body(const std::vector<std::string>& lines) {
    auto from = std::find(lines.begin(), lines.end(), "%%EndSetup");
    auto to = std::find(lines.begin(), lines.end(), "U");
    if (from == lines.end() || to == lines.end() || to < from) return {};
    return std::vector<std::string>(from + 1, to);
}

class EpsExportTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        platform::UseTestClock(true, 100000);
        test::SetUpDialogScreen();
        script::SetDeliverOnWait(true);
        LoadParamStore();
        MaxLayer = 15;
        CurrentLayer = 0;
    }
    std::vector<std::string> Export(const std::vector<TVectorRecord>& source, int16_t paintMode,
                                    const std::string& name = "OUT.EPS") {
        test::WriteRecordFile(Path("SOURCE.TMP"), source);
        WriteEpsFile(Path("SOURCE.TMP"), Path(name), paintMode);
        return LinesOf(test::ReadFileText(Path(name)));
    }
};

// The whole file of a square: header with the boxes in points, the prolog, the path and the
// trailer, line by line.
TEST_F(EpsExportTest, ASquareIsWrittenLineByLine) {
    const std::vector<std::string> lines = Export(test::SquareContour(0, 0, 10), 1);
    const std::vector<std::string> head = {"%!PS-Adobe-3.0 EPSF-3.0",
                                           "%%Creator: Adobe Illustrator compatible",
                                           "%%Title:         ZV-Soft  EPS-Export aus LG1",
                                           "%%BoundingBox:   0.000 0.000 28.346 28.346",
                                           "%%CreationDate:  0",
                                           "%%DocumentFonts: 0",
                                           "%%ColorUsage:    0",
                                           "%%TileBox:       0.000 0.000 28.346 28.346",
                                           "%%EndComments",
                                           "%%BeginProcSets:"};
    ASSERT_GT(lines.size(), head.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + head.size()), head);
    const auto procSet = std::find(lines.begin(), lines.end(), "/Adobe_Streamline_1.0");
    ASSERT_NE(procSet, lines.end());
    EXPECT_EQ(std::vector<std::string>(procSet, procSet + 3),
              (std::vector<std::string>{"/Adobe_Streamline_1.0", "end", "%%EndProcSet"}));
    const auto prolog = std::find(lines.begin(), lines.end(), "%%EndProlog");
    ASSERT_NE(prolog, lines.end());
    EXPECT_EQ(std::vector<std::string>(prolog, lines.end()),
              (std::vector<std::string>{"%%EndProlog", "%%BeginSetup", "%%EndSetup", "u",
                                        "0.000 0.000 0.000 1.000 K", "0.215 w", "0.000 0.000 m", "28.346 0.000 L",
                                        "28.346 28.346 L", "0.000 28.346 L", "0.000 0.000 L", "s", "U", "%%Trailer",
                                        "_E end"}));
}

struct PaintCase {
    const char* name;
    std::vector<TVectorRecord> source;
    int16_t paintMode;
    std::vector<std::string> body;
};

class EpsPaintCases : public EpsExportTest, public ::testing::WithParamInterface<PaintCase> {};

TEST_P(EpsPaintCases, WritesThisBody) {
    const PaintCase& c = GetParam();
    EXPECT_EQ(Body(Export(c.source, c.paintMode)), c.body);
}

const std::vector<TVectorRecord> kOpenL = {Rec(11, 0, 0), Rec(10, 10, 0), Rec(10, 10, 10)};
const std::vector<TVectorRecord> kTriangle = {Rec(11, 0, 0), Rec(10, 10, 0), Rec(10, 10, 10), Rec(10, 0, 0)};

INSTANTIATE_TEST_SUITE_P(
    Sources, EpsPaintCases,
    ::testing::Values(
        PaintCase{"OpenStrokedMode1", kOpenL, 1,
                  {"u", "0.000 0.000 0.000 1.000 K", "0.215 w", "0.000 0.000 m", "28.346 0.000 L", "28.346 28.346 L",
                   "S"}},
        PaintCase{"ClosedFilledMode2", kTriangle, 2,
                  {"u", "0.000 0.000 0.000 1.000 K", "0.215 w", "*u", "0.000 0.000 m", "28.346 0.000 L",
                   "28.346 28.346 L", "0.000 0.000 L", "b", "*U"}},
        PaintCase{"OpenFilledMode2", kOpenL, 2,
                  {"u", "0.000 0.000 0.000 1.000 K", "0.215 w", "*u", "0.000 0.000 m", "28.346 0.000 L",
                   "28.346 28.346 L", "B", "*U"}},
        // The paths of one object are one compound path; a tool header and a pen record
        // each end the object, a path open at the pen record going on from its last point.
        PaintCase{"ObjectsEndAtToolsAndPensMode2",
                  {Rec(11, 0, 0), Rec(10, 10, 0), Rec(10, 0, 0), Rec(11, 1, 1), Rec(10, 2, 1), Rec(150, 0, 0.5f),
                   Rec(11, 0, 10), Rec(10, 10, 10), Rec(128, 2, 0), Rec(10, 10, 20)},
                  2,
                  {"u", "0.000 0.000 0.000 1.000 K", "0.215 w", "*u", "0.000 0.000 m", "28.346 0.000 L",
                   "0.000 0.000 L", "b", "2.835 2.835 m", "5.669 2.835 L", "B", "*U", "2.835 w", "*u",
                   "0.000 28.346 m", "28.346 28.346 L", "B", "*U", "*u", "28.346 28.346 m", "28.346 56.693 L", "B",
                   "*U"}},
        PaintCase{"OtherModeWritesNoPaintingWord", kOpenL, 3,
                  {"u", "0.000 0.000 0.000 1.000 K", "0.215 w", "0.000 0.000 m", "28.346 0.000 L",
                   "28.346 28.346 L"}},
        // A tool header's Y 0.5 is a 1 mm tool: 2.835 pt; curves keep their control points.
        PaintCase{"ToolWidthAndCurve",
                  {Rec(150, 0, 0.5f), Rec(11, 0, 0), Rec(14, 0, 10), Rec(15, 10, 10), Rec(16, 10, 0)}, 1,
                  {"u", "0.000 0.000 0.000 1.000 K", "0.215 w", "2.835 w", "0.000 0.000 m",
                   "0.000 28.346 28.346 28.346 28.346 0.000 c", "S"}},
        // Each tool's width paints its own paths: the path open at the next tool header is
        // painted before the new width.
        PaintCase{"EachToolWidthPaintsItsOwnPaths",
                  {Rec(150, 0, 0.5f), Rec(11, 0, 0), Rec(10, 10, 0), Rec(150, 0, 1), Rec(11, 0, 10), Rec(10, 10, 10)},
                  1,
                  {"u", "0.000 0.000 0.000 1.000 K", "0.215 w", "2.835 w", "0.000 0.000 m", "28.346 0.000 L", "S",
                   "5.669 w", "0.000 28.346 m", "28.346 28.346 L", "S"}},
        // A start without points between two contours keeps the closed mark of the first.
        PaintCase{"LoneStartKeepsTheClosedMark",
                  {Rec(11, 0, 0), Rec(10, 10, 0), Rec(10, 0, 0), Rec(11, 5, 5), Rec(11, 1, 1), Rec(10, 2, 1)}, 1,
                  {"u", "0.000 0.000 0.000 1.000 K", "0.215 w", "0.000 0.000 m", "28.346 0.000 L", "0.000 0.000 L",
                   "s", "2.835 2.835 m", "5.669 2.835 L", "S"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A contour of 1200 segments is written as two paths: the second begins with "m" at the
// 1001st point, where the first stopped, and the first is painted open.
TEST_F(EpsExportTest, ALongContourIsSplitAfter1000Segments) {
    std::vector<TVectorRecord> contour = {Rec(11, 0, 0)};
    for (int k = 1; k <= 1200; ++k) contour.push_back(Rec(10, static_cast<float>(k) * 0.0254f * 50, 0));
    const std::vector<std::string> body = Body(Export(contour, 1));
    std::vector<size_t> moves;
    for (size_t i = 0; i < body.size(); ++i)
        if (body[i].ends_with(" m")) moves.push_back(i);
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[1] - moves[0], 1002u);  // moveto, 1000 lineto lines, "S"
    EXPECT_EQ(body[moves[1] - 1], "S");
    EXPECT_EQ(body[moves[1]], "3600.000 0.000 m");
    EXPECT_EQ(body[moves[1] - 2], "3600.000 0.000 L");
    EXPECT_EQ(body.back(), "S");
    EXPECT_EQ(body.size() - moves[1], 202u);
}

// Values beyond 32767 pt are held there and told in a warning box; no box without them.
TEST_F(EpsExportTest, AValueBeyondTheRangeIsClampedWithAWarning) {
    script::PushBoxAnswer(platform::IDOK);
    const std::vector<std::string> lines = Export({Rec(11, 0, 0), Rec(10, 20000, -20000)}, 1);
    EXPECT_EQ(lines[3], "%%BoundingBox:   0.000 -32768.000 32767.000 0.000");
    EXPECT_EQ(Body(lines)[4], "32767.000 -32768.000 L");
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_NE(script::BoxesShown()[0].text.find("32767"), std::string::npos) << script::BoxesShown()[0].text;
    script::Reset();
    script::SetScripted(true);
    Export(test::SquareContour(0, 0, 10), 1, "SMALL.EPS");
    EXPECT_TRUE(script::BoxesShown().empty());
}

TEST_F(EpsExportTest, AnEmptySourceWritesNoFile) {
    test::WriteRecordFile(Path("SOURCE.TMP"), {});
    WriteEpsFile(Path("SOURCE.TMP"), Path("EMPTY.EPS"), 1);
    EXPECT_FALSE(platform::FileExists(Path("EMPTY.EPS")));
}

// A short write shows message 8 and puts no cut file in place of the target.
TEST_F(EpsExportTest, AShortWriteShowsMessage8AndLeavesNoCutFile) {
    std::vector<TVectorRecord> many = {Rec(11, 0, 0)};
    for (int k = 1; k <= 12000; ++k) many.push_back(Rec(10, static_cast<float>(k % 100), static_cast<float>(k % 7)));
    test::WriteRecordFile(Path("SOURCE.TMP"), many);
    script::PushBoxAnswer(platform::IDOK);
    platform::InjectFault(platform::FileOp::Write, 2, 28, ".EPS");
    WriteEpsFile(Path("SOURCE.TMP"), Path("FULL.EPS"), 1);
    platform::ClearFaults();
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_NE(script::BoxesShown()[0].text.find("Schreibfehler"), std::string::npos);
    EXPECT_FALSE(platform::FileExists(Path("FULL.EPS")));
    EXPECT_FALSE(platform::FileExists(Path("FULL.EPS~")));
}

// With smoothing asked for and an arc tolerance, the points of a circle leave as curves.
TEST_F(EpsExportTest, SmoothingTurnsFittedArcsIntoCurves) {
    TGeneralSettings general{};
    ReadParamSection(kGeneralSection, &general, sizeof general);
    general.ArcFitTolerance = 0.01f;
    general.EpsCurveForm = 2;
    general.EpsPaintMode = 1;
    WriteParamSection(kGeneralSection, &general, sizeof general);
    std::vector<TVectorRecord> circle = {Rec(11, 20, 10)};
    for (int k = 1; k <= 72; ++k) {
        const double a = 2 * M_PI * k / 72;
        circle.push_back(Rec(10, static_cast<float>(10 + 10 * std::cos(a)), static_cast<float>(10 + 10 * std::sin(a))));
    }
    test::WriteRecordFile(Path("SOURCE.TMP"), circle);
    ExportEpsFile(Path("SOURCE.TMP"), Path("ROUND.EPS"));
    const std::vector<std::string> body = Body(LinesOf(test::ReadFileText(Path("ROUND.EPS"))));
    const auto curves = std::count_if(body.begin(), body.end(), [](const std::string& l) { return l.ends_with(" c"); });
    EXPECT_GE(curves, 10);  // at most 35 degrees each
    EXPECT_EQ(std::count_if(body.begin(), body.end(), [](const std::string& l) { return l.ends_with(" L"); }), 0);
}

// ---- Ghostscript and the import --------------------------------------------------------------

// Ghostscript runs every file without error, and the box of what it paints lies within the
// line width of "%%BoundingBox".
TEST_F(EpsExportTest, GhostscriptRunsEveryFileInsideItsBoundingBox) {
    const test::ToolRun probe = test::RunTool({"gs", "--version"});
    ASSERT_EQ(probe.exitCode, 0) << "gs is missing: " << probe.output;
    const std::vector<std::pair<std::vector<TVectorRecord>, int16_t>> sources = {
        {test::SquareContour(5, 5, 100), 1},
        {kTriangle, 2},
        {{Rec(150, 0, 0.5f), Rec(11, 10, 10), Rec(14, 10, 60), Rec(15, 60, 60), Rec(16, 60, 10), Rec(11, 70, 20),
          Rec(10, 150, 90), Rec(128, 2, 0), Rec(10, 70, 90)},
         1},
        {{Rec(11, 1, 1), Rec(10, 30, 1), Rec(11, 40, 40), Rec(10, 40, 80), Rec(10, 90, 80)}, 2},
    };
    int n = 0;
    for (const auto& [source, mode] : sources) {
        const std::string name = "GS" + std::to_string(++n) + ".EPS";
        SCOPED_TRACE(name);
        const std::vector<std::string> lines = Export(source, mode, name);
        double box[4] = {};
        std::istringstream(lines[3].substr(std::string("%%BoundingBox:").size())) >> box[0] >> box[1] >> box[2] >> box[3];
        double width = 0.215;
        for (const std::string& l : lines)
            if (l.ends_with(" w")) width = std::max(width, std::stod(l));
        const test::ToolRun run =
            test::RunTool({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=bbox", Path(name)});
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(run.output.find("Error"), std::string::npos) << run.output;
        const size_t at = run.output.find("%%HiResBoundingBox:");
        ASSERT_NE(at, std::string::npos) << run.output;
        double painted[4] = {};
        std::istringstream(run.output.substr(at + 19)) >> painted[0] >> painted[1] >> painted[2] >> painted[3];
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(painted[i], box[i], width) << "side " << i << "\n" << run.output;
    }
}

// Drawn as outlines (paint mode 1) the export shows the paths as the tools cut them: a ring
// cut with a 3 mm tool keeps its hole white, its outer square, the last path before a 6 mm
// tool, has ink 1.5 mm outside it, not 3 mm. Ghostscript renders the file at one pixel per
// millimetre.
TEST_F(EpsExportTest, GhostscriptShowsEachPathAsItsToolCutsIt) {
    const test::ToolRun probe = test::RunTool({"gs", "--version"});
    ASSERT_EQ(probe.exitCode, 0) << "gs is missing: " << probe.output;
    TGeneralSettings general{};
    ReadParamSection(kGeneralSection, &general, sizeof general);
    general.EpsPaintMode = 1;
    WriteParamSection(kGeneralSection, &general, sizeof general);
    std::vector<TVectorRecord> source = {Rec(150, 1.5f, 1.5f)};
    for (const TVectorRecord& r : test::SquareContour(25, 25, 20)) source.push_back(r);
    for (const TVectorRecord& r : test::SquareContour(10, 10, 50)) source.push_back(r);
    source.push_back(Rec(150, 3, 3));
    for (const TVectorRecord& r : test::SquareContour(80, 30, 10)) source.push_back(r);
    test::WriteRecordFile(Path("SOURCE.TMP"), source);
    ExportEpsFile(Path("SOURCE.TMP"), Path("RING.EPS"));

    const test::ToolRun box =
        test::RunTool({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=bbox", Path("RING.EPS")});
    const size_t at = box.output.find("%%HiResBoundingBox:");
    ASSERT_NE(at, std::string::npos) << box.output;
    double painted[2] = {};
    std::istringstream(box.output.substr(at + 19)) >> painted[0] >> painted[1];
    const double inkEdge = 8.5 * 72 / 25.4;
    EXPECT_NEAR(painted[0], inkEdge, 0.5) << box.output;
    EXPECT_NEAR(painted[1], inkEdge, 0.5) << box.output;

    const test::ToolRun render = test::RunTool({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pgmraw",
                                                "-r25.4", "-g100x60", "-sOutputFile=" + Path("RING.PGM"),
                                                Path("RING.EPS")});
    ASSERT_EQ(render.exitCode, 0) << render.output;
    const std::string pgm = test::ReadFileText(Path("RING.PGM"));
    // A binary grey map: "P5", comment lines, "100 60", "255", then the pixels by rows from the top.
    const size_t pixels = pgm.size() - 100 * 60;
    ASSERT_TRUE(pgm.starts_with("P5") && pgm.size() > 100 * 60 && pgm.substr(0, pixels).ends_with("\n100 60\n255\n"))
        << pgm.substr(0, 80);
    // The grey of the pixel whose square holds the point (x, y) in millimetres.
    auto grey = [&](int x, int y) { return static_cast<uint8_t>(pgm[pixels + static_cast<size_t>((59 - y) * 100 + x)]); };
    EXPECT_EQ(grey(35, 35), 255) << "the hole of the ring";
    EXPECT_EQ(grey(17, 35), 255) << "between the squares";
    // Black ink (CMYK 0 0 0 1) comes out dark grey through the colour profile.
    EXPECT_LT(grey(10, 35), 64) << "the outer square's stroke";
    EXPECT_LT(grey(25, 35), 64) << "the inner square's stroke";
}

// A grey map that Ghostscript rendered of an EPS file cropped to its "%%BoundingBox" at one
// pixel per millimetre; empty when Ghostscript failed or wrote no binary grey map.
struct CroppedRender {
    int width = 0, height = 0;
    std::string pixels;  // rows from the top
    std::string output;  // what Ghostscript said

    // The grey of the pixel that holds the point (x, y) in millimetres, counted from the
    // lower left corner of the box (the corner that -dEPSCrop puts at the page's origin).
    int Grey(double x, double y) const {
        const int column = static_cast<int>(std::floor(x)), row = height - 1 - static_cast<int>(std::floor(y));
        if (column < 0 || column >= width || row < 0 || row >= height) return -1;
        return static_cast<uint8_t>(pixels[static_cast<size_t>(row) * static_cast<size_t>(width) +
                                           static_cast<size_t>(column)]);
    }
};

CroppedRender RenderCropped(const std::string& eps, const std::string& pgm) {
    CroppedRender r;
    const test::ToolRun run = test::RunTool({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dEPSCrop",
                                             "-sDEVICE=pgmraw", "-r25.4", "-sOutputFile=" + pgm, eps});
    r.output = run.output;
    if (run.exitCode != 0) return r;
    const std::string data = test::ReadFileText(pgm);
    // "P5", then width, height and the largest grey as words, comment lines between them,
    // one white space and the pixels.
    std::vector<long> numbers;
    size_t at = 2;
    if (!data.starts_with("P5")) return r;
    while (numbers.size() < 3 && at < data.size()) {
        if (std::isspace(static_cast<unsigned char>(data[at]))) {
            ++at;
        } else if (data[at] == '#') {
            at = data.find('\n', at);
            if (at == std::string::npos) return r;
        } else {
            size_t end = at;
            while (end < data.size() && std::isdigit(static_cast<unsigned char>(data[end]))) ++end;
            if (end == at) return r;
            numbers.push_back(std::stol(data.substr(at, end - at)));
            at = end;
        }
    }
    if (numbers.size() < 3 || numbers[2] != 255) return r;
    const size_t size = static_cast<size_t>(numbers[0]) * static_cast<size_t>(numbers[1]);
    if (data.size() != at + 1 + size) return r;
    r.width = static_cast<int>(numbers[0]);
    r.height = static_cast<int>(numbers[1]);
    r.pixels = data.substr(at + 1);
    return r;
}

// A closed polygon: op 11 at the first point, op 10 at the others and back at the first.
void AddContour(std::vector<TVectorRecord>& to, const std::vector<std::pair<float, float>>& points) {
    to.push_back(Rec(11, points[0].first, points[0].second));
    for (size_t i = 1; i < points.size(); ++i) to.push_back(Rec(10, points[i].first, points[i].second));
    to.push_back(Rec(10, points[0].first, points[0].second));
}

// A circle of n segments about (cx, cy), from angle 0 counter-clockwise.
void AddCircle(std::vector<TVectorRecord>& to, float cx, float cy, float radius, int n) {
    std::vector<std::pair<float, float>> points;
    for (int k = 0; k < n; ++k) {
        const double a = 2 * M_PI * k / n;
        points.emplace_back(static_cast<float>(cx + radius * std::cos(a)), static_cast<float>(cy + radius * std::sin(a)));
    }
    AddContour(to, points);
}

// Ghostscript honours the bounding box of the file: with -dEPSCrop the page is the box, a
// 10 mm square at (100, 100) fills a page of 10 x 10 pixels at one pixel per millimetre.
TEST_F(EpsExportTest, GhostscriptCropsTheFileToItsBoundingBox) {
    const test::ToolRun probe = test::RunTool({"gs", "--version"});
    ASSERT_EQ(probe.exitCode, 0) << "gs is missing: " << probe.output;
    std::vector<TVectorRecord> square = {Rec(150, 0, 1)};  // a 2 mm tool: its inner half on the page
    for (const TVectorRecord& r : test::SquareContour(100, 100, 10)) square.push_back(r);
    Export(square, 1, "CROP.EPS");
    const CroppedRender page = RenderCropped(Path("CROP.EPS"), Path("CROP.PGM"));
    ASSERT_FALSE(page.pixels.empty()) << page.output;
    EXPECT_EQ(page.width, 10);
    EXPECT_EQ(page.height, 10);
    // The outline runs along the four edges of the page; its inside is white.
    for (const auto& [x, y] : {std::pair{0.5, 5.0}, {9.5, 5.0}, {5.0, 0.5}, {5.0, 9.5}})
        EXPECT_LT(page.Grey(x, y), 128) << "ink at " << x << " " << y;
    EXPECT_EQ(page.Grey(5, 5), 255);
}

// Filled paths (paint mode 2) keep the counters of letters empty, as the screen's filled
// drawing shows them: the paths of one object are filled together with the even-odd rule.
// The long "O" has an outer contour of 2500 segments, written in three paths; they are
// filled as the one contour they are.
struct LetterCase {
    const char* name;
    std::vector<TVectorRecord> (*source)();
    std::vector<std::pair<float, float>> inked, empty;  // mm from the lower left of the box
};

class EpsFilledLetters : public EpsExportTest, public ::testing::WithParamInterface<LetterCase> {};

TEST_P(EpsFilledLetters, GhostscriptLeavesTheCountersEmpty) {
    const test::ToolRun probe = test::RunTool({"gs", "--version"});
    ASSERT_EQ(probe.exitCode, 0) << "gs is missing: " << probe.output;
    const LetterCase& c = GetParam();
    Export(c.source(), 2, "LETTER.EPS");
    const CroppedRender page = RenderCropped(Path("LETTER.EPS"), Path("LETTER.PGM"));
    ASSERT_FALSE(page.pixels.empty()) << page.output;
    for (const auto& [x, y] : c.inked) EXPECT_LT(page.Grey(x, y), 128) << "ink at " << x << " " << y;
    for (const auto& [x, y] : c.empty) EXPECT_EQ(page.Grey(x, y), 255) << "paper at " << x << " " << y;
}

// An "O" of two circles about (10, 10), radii 10 and 5.
std::vector<TVectorRecord> LetterO() {
    std::vector<TVectorRecord> o;
    AddCircle(o, 10, 10, 10, 72);
    AddCircle(o, 10, 10, 5, 72);
    return o;
}

// A "B" of 16 x 20 mm with two rectangular counters.
std::vector<TVectorRecord> LetterB() {
    std::vector<TVectorRecord> b;
    AddContour(b, {{0, 0}, {12, 0}, {16, 4}, {16, 8}, {13, 10}, {15, 12}, {15, 16}, {12, 20}, {0, 20}});
    AddContour(b, {{4, 12}, {10, 12}, {10, 16}, {4, 16}});
    AddContour(b, {{4, 4}, {11, 4}, {11, 8}, {4, 8}});
    return b;
}

// An "O" about (20, 20) whose outer circle (radius 20) has 2500 segments.
std::vector<TVectorRecord> LongLetterO() {
    std::vector<TVectorRecord> o;
    AddCircle(o, 20, 20, 20, 2500);
    AddCircle(o, 20, 20, 8, 72);
    return o;
}

INSTANTIATE_TEST_SUITE_P(
    Letters, EpsFilledLetters,
    ::testing::Values(LetterCase{"O", LetterO, {{2.5f, 10}, {17.5f, 10}, {10, 2.5f}, {10, 17.5f}},
                                 {{10, 10}, {8, 11}, {0.5f, 0.5f}, {19.5f, 19.5f}}},
                      LetterCase{"B", LetterB, {{2, 10}, {7, 10}, {7, 2}, {7, 18}, {14, 6}},
                                 {{7, 14}, {7.5f, 6}, {5, 13}, {10, 5}, {15.5f, 10.5f}, {15.5f, 19.5f}}},
                      LetterCase{"LongO", LongLetterO,
                                 {{34, 20}, {6, 20}, {20, 34}, {20, 6}, {10, 10}, {30, 30}, {10, 30}, {30, 10}},
                                 {{20, 20}, {17, 23}, {24, 18}, {19, 15}, {0.5f, 0.5f}, {39.5f, 39.5f}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A fresh program exports filled paths: the compound paths of paint mode 2.
TEST_F(EpsExportTest, AFreshProgramExportsFilledPaths) {
    test::WriteRecordFile(Path("SOURCE.TMP"), LetterB());
    ExportEpsFile(Path("SOURCE.TMP"), Path("FRESH.EPS"));
    const std::vector<std::string> body = Body(LinesOf(test::ReadFileText(Path("FRESH.EPS"))));
    ASSERT_GE(body.size(), 5u);
    EXPECT_EQ(body[3], "*u");
    EXPECT_EQ(std::count(body.begin(), body.end(), "b"), 3);
    EXPECT_EQ(body.back(), "*U");
}

// The options form says what each target draws, in a caption shown whole; Esc writes nothing.
TEST_F(EpsExportTest, TheOptionsFormSaysWhatEachTargetDraws) {
    test::WriteRecordFile(Path("SOURCE.TMP"), LetterB());
    test::LaidOutTexts told;
    script::TypeChar(27);
    ExportEps(Path("SOURCE.TMP"));
    const std::string caption = GetMessageText(kMsgEpsTarget, -39);
    EXPECT_NE(caption.find("Corel5"), std::string::npos) << caption;
    EXPECT_NE(caption.find("Corel8"), std::string::npos) << caption;
    const TDialogText* shown = told.Find(caption);
    ASSERT_NE(shown, nullptr) << caption;
    EXPECT_FALSE(IsClipped(*shown)) << caption;
}

// What the export writes the import reads back to the same points within 0.001 mm.
TEST_F(EpsExportTest, TheImportReadsAnExportedFileBackToItsPoints) {
    const std::vector<TVectorRecord> source = {Rec(11, 1.5f, 2.25f),   Rec(10, 123.456f, 2.25f), Rec(10, 60, 77.7f),
                                               Rec(10, 1.5f, 2.25f),   Rec(11, -10, -20),        Rec(10, -30.003f, 40),
                                               Rec(10, 250.1f, 0.01f)};
    for (int16_t mode : {1, 2}) {
        SCOPED_TRACE(mode);
        Export(source, mode, "BACK.EPS");
        test::WriteRecordFile(Path("TARGET.TMP"), {});
        EXPECT_EQ(ReadAiEpsFile(Path("BACK.EPS"), Path("TARGET.TMP"), 8), kAiEpsEnd);
        EXPECT_EQ(CalcErrorCode, 0);
        test::ExpectRecordsNear(test::ReadRecordFile(Path("TARGET.TMP")), source, 0.001f);
    }
}

}  // namespace
}  // namespace zevo
