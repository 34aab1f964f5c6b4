// The relief as VDA-FS Bezier patches: the line format, the patch count of the tiling,
// and each patch's power form evaluated by numpy at its corners against the relief.
#include "reliefformats/VdaSurfaces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/ExternalTool.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

// Builds a relief in memory from cells given row by row, row 0 being the one with the highest Y.
// The two cell sizes differ and no origin is zero, so an exchanged axis or a forgotten offset
// shows up in the corner check. With 14 rows, row 0 lies at Y = -5 + 13 * 0.25 = -1.75.
TMemoryRelief Relief(uint16_t rows, uint16_t columns, const std::vector<int16_t>& cells) {
    TMemoryRelief r;
    r.Header = test::Relief16Header(rows, columns, -32767, 32767);
    r.Header.CellSizeX = 0.5f;
    r.Header.CellSizeY = 0.25f;
    r.Header.OriginX = 10.0f;
    r.Header.OriginY = -5.0f;
    r.Header.OriginZ = 2.0f;
    r.Header.Title = "Vda";
    r.Raw = cells;
    return r;
}

// Splits at CR LF only. Text that ends with CR LF gives no empty last entry, because the loop
// stops once the position reaches the size.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find("\r\n", at);
        if (end == std::string::npos) {
            // The mark makes an unterminated last line ten characters longer, so an 80 character
            // line fails the length check instead of passing unnoticed.
            lines.push_back(text.substr(at) + "<no CR LF>");
            break;
        }
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

// Counts the same mark at which the Python script begins a new patch, so this count and the one
// the script prints can be compared.
int SurfCount(const std::vector<std::string>& lines) {
    int n = 0;
    for (const std::string& l : lines)
        if (l.find("= SURF /") != std::string::npos) ++n;
    return n;
}

// The numpy peer: every SURF's power form at (u, v) = (0, 0), (1, 0), (0, 1), (1, 1)
// against the relief height at the grid point nearest to the corner's x and y.
constexpr const char* kCornerCheck = R"(
import sys, numpy as np
lines = open(sys.argv[1], 'rb').read().decode('latin-1').split('\r\n')
cells = np.loadtxt(sys.argv[2], ndmin=2)
rows, cols = cells.shape
cx, cy, ox, oy, oz, zstep = [float(v) for v in sys.argv[3:9]]
content = [l[:72] for l in lines if l]
patches, cur = [], None
for l in content:
    if '= SURF /' in l:
        cur = []
        patches.append(cur)
        continue
    if cur is not None and not l.startswith('VDADAT'):
        cur.extend(float(t) for t in l.replace(' ', '').split(',') if t)
worst = 0.0
for p in patches:
    a = np.array(p).reshape(3, 4, 4)
    for u, v in ((0, 0), (1, 0), (0, 1), (1, 1)):
        pw = np.array([[u**i * v**j for j in range(4)] for i in range(4)])
        x, y, z = (a * pw).sum(axis=(1, 2))
        col = int(round((x - ox) / cx))
        row = int(round(rows - 1 - (y - oy) / cy))
        assert abs(col * cx + ox - x) < 1e-4 and abs((rows - 1 - row) * cy + oy - y) < 1e-4, (x, y)
        worst = max(worst, abs(cells[row, col] * zstep + oz - z))
print(len(patches), 'ok' if worst < 0.001 else 'off by %g' % worst)
)";

class VdaSurfacesTest : public test::ProgramFolderTest {
protected:
    // Writes the cells as text, one line per relief row, and lets the script compare them with the
    // patches in the file. The result is the printed line, such as "25 ok"; a corner that lies off
    // the grid stops the script with an exit code other than 0.
    std::string CheckCorners(const TMemoryRelief& r, const std::string& vda) {
        std::string cells;
        for (int row = 0; row < r.Header.Rows; ++row) {
            for (int col = 0; col < r.Header.Columns; ++col)
                cells += std::to_string(r.Raw[static_cast<size_t>(row) * r.Header.Columns + col]) + " ";
            cells += "\n";
        }
        test::WriteFileText(Path("cells.txt"), cells);
        // std::to_string keeps six decimals, so a step is off by at most 0.0000005. Over 500 raw
        // steps that is 0.00025, still below the script's height limit of 0.001.
        const auto num = [](float v) { return std::to_string(v); };
        // The six numbers must keep this order, since the script reads them by position: cell size
        // X and Y, origin X, Y and Z, then the Z step.
        const test::ToolRun run = test::RunTool(
            {test::SystemPython(), "-c", kCornerCheck, vda, Path("cells.txt"), num(r.Header.CellSizeX),
             num(r.Header.CellSizeY), num(r.Header.OriginX), num(r.Header.OriginY), num(r.Header.OriginZ),
             num(r.Header.ZStep)},
            false);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        return run.output;
    }
};

TEST_F(VdaSurfacesTest, AFlatReliefOfTwentyFiveByFourteenGivesTwentyFiveNumberedPatches) {
    const TMemoryRelief r = Relief(14, 25, std::vector<int16_t>(14 * 25, 40));
    ASSERT_TRUE(WriteReliefBezierSurfaces(r, Path("FLAT.VDA"), 6, nullptr, TVdaTexts{}, kSurfaceVda, 0.01f));
    const std::string text = test::ReadFileText(Path("FLAT.VDA"));
    const std::vector<std::string> lines = Lines(text);
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(SurfCount(lines), 25);
    for (size_t i = 0; i < lines.size(); ++i) {
        // This has to stop the test on a short line, because substr(71) below throws when the line
        // has fewer than 71 characters.
        ASSERT_EQ(lines[i].size(), 80u) << i;
        char number[16];
        std::snprintf(number, sizeof number, " %07zu0", i + 1);
        ASSERT_EQ(lines[i].substr(71), number) << "line numbers run 1, 2, 3 ... without a gap";
    }
    EXPECT_EQ(lines[0], VdaLine("VDADAT    = HEADER / 3", 1));
    EXPECT_EQ(lines[0].substr(0, 22), "VDADAT    = HEADER / 3");
    EXPECT_EQ(lines[1].substr(0, 71), std::string(70, '*') + " ");
    EXPECT_EQ(lines.back().substr(0, 15), "VDADAT    = END");
    EXPECT_EQ(CheckCorners(r, Path("FLAT.VDA")), "25 ok\n");
}

TEST_F(VdaSurfacesTest, CurvedPatchesMeetTheReliefAtTheirCorners) {
    // A dome over 60 x 48 cells with an empty corner region (written at MinRaw): the fit
    // halves tiles, and every patch still starts and ends on relief heights.
    const int rows = 48, cols = 60;
    std::vector<int16_t> cells(static_cast<size_t>(rows) * cols);
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < cols; ++col) {
            const double dx = (col - 30) / 30.0, dy = (row - 24) / 24.0;
            // The peak of 500 is at row 24, column 30; halfway to the left edge, at column 15, it
            // is (1 - 0.25) * 500 = 375. Outside the ellipse the value is cut to 0, which leaves a
            // crease at the rim.
            cells[static_cast<size_t>(row) * cols + col] =
                static_cast<int16_t>(std::lround(std::max(0.0, 1.0 - dx * dx - dy * dy) * 500.0));
        }
    TMemoryRelief r = Relief(static_cast<uint16_t>(rows), static_cast<uint16_t>(cols), cells);
    // The helper sets MinRaw to -32767. With 0 the empty cell is written level with the ground
    // around the dome and not as a deep pit.
    r.Header.MinRaw = 0;
    r.Raw[0] = -32767;
    ASSERT_TRUE(WriteReliefBezierSurfaces(r, Path("DOME.VDA"), 6, nullptr, TVdaTexts{}, kSurfaceVda, 0.02f));
    const std::vector<std::string> lines = Lines(test::ReadFileText(Path("DOME.VDA")));
    EXPECT_GT(SurfCount(lines), 36) << "tiles that do not fit are halved";
    r.Raw[0] = 0;  // the empty cell is written at MinRaw
    const std::string result = CheckCorners(r, Path("DOME.VDA"));
    // The number of patches depends on the fit, so only the part from the first blank on is
    // compared.
    EXPECT_EQ(result.substr(result.find(' ')), " ok\n");
}

TEST_F(VdaSurfacesTest, TheSenderHeaderNamesCompanyAddressSystemAndTitle) {
    TVdaTexts texts;
    texts.Sender.Company = "Muster GmbH";
    // The empty third entry still has to give an address line of its own, as the expected list
    // shows.
    texts.Sender.Address = {"Weg 1", "12345 Ort", "", "DE"};
    texts.System = "ZEVO";
    // Date and time stand together without a blank, and the header is expected to carry the text
    // unchanged.
    texts.DateTime = "01.02.0312:00:00";
    const TMemoryRelief r = Relief(4, 4, std::vector<int16_t>(16, 0));
    ASSERT_TRUE(WriteReliefBezierSurfaces(r, Path("S.VDA"), 6, nullptr, texts, kSurfaceVda, 0.01f));
    const std::vector<std::string> lines = Lines(test::ReadFileText(Path("S.VDA")));
    ASSERT_GE(lines.size(), 14u);
    // The null entry skips the row of asterisks. The file name in the last entry is the relief's
    // title "Vda", not the name S.VDA it is written to.
    const char* expected[] = {"VDADAT    = HEADER / 12", nullptr, "VDAFS Version      : 2.0",
                              "-------- ANGABEN UEBER DEN ABSENDER ----------------------------------",
                              "Sendefirma         : Muster GmbH", "  Adresse          : Weg 1",
                              "  Adresse          : 12345 Ort", "  Adresse          : ", "  Adresse          : DE",
                              "Erzeugendes System : ZEVO", "Erzeugungsdatum    : 01.02.0312:00:00",
                              "Sende-Filename     : Vda"};
    for (size_t i = 0; i < std::size(expected); ++i) {
        if (!expected[i]) continue;
        std::string content = expected[i];
        content.resize(71, ' ');
        EXPECT_EQ(lines[i].substr(0, 71), content);
    }
}

// In the net the column runs with u and the row with v, while the power form has the exponent of u
// first. X grows only with the column and Y changes only with the row, so a transposed result
// fails: at (1, 0) X must be 3 and Y 0.
TEST_F(VdaSurfacesTest, ThePowerFormOfABezierNetEqualsTheNetAtItsCorners) {
    TBezierNet net{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) net[r][c] = {c * 1.0, -r * 2.0, (r + 1) * (c + 2) * 0.1 + (r == 1 ? 0.7 : 0.0)};
    const TPowerForm a = BezierToPowerForm(net);
    // std::pow(0, 0) is 1, so at (0, 0) the sum is just the constant coefficient.
    const auto eval = [&](int coord, double u, double v) {
        double s = 0;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) s += a[coord][i][j] * std::pow(u, i) * std::pow(v, j);
        return s;
    };
    for (int coord = 0; coord < 3; ++coord) {
        EXPECT_NEAR(eval(coord, 0, 0), net[0][0][coord], 1e-12);
        EXPECT_NEAR(eval(coord, 1, 0), net[0][3][coord], 1e-12);
        EXPECT_NEAR(eval(coord, 0, 1), net[3][0][coord], 1e-12);
        EXPECT_NEAR(eval(coord, 1, 1), net[3][3][coord], 1e-12);
    }
    // The middle of the patch is the Bernstein average (1, 3, 3, 1) / 8 in both directions.
    const double w[4] = {1, 3, 3, 1};
    double mid = 0;
    // The corners test only four of the 16 net points; this sum takes in the inner ones too. The
    // 0.7 added to row 1 adds 0.7 * 3 * 8 / 64 = 0.2625, and the whole sum is 0.875 + 0.2625 =
    // 1.1375.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) mid += w[r] * w[c] * net[r][c][2] / 64.0;
    EXPECT_NEAR(eval(2, 0.5, 0.5), mid, 1e-12);
}

}  // namespace
}  // namespace zevo
