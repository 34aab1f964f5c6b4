// The relief as facets (binary STL plain, connected and closed; DXF 3DFACE) and as a DXF
// grid of every cell square: facet counts and file sizes of the tiling, the tolerance,
// empty cells, degenerate tiles, write errors, and the files read by admesh, numpy-stl
// and ezdxf.
#include "reliefformats/SurfaceExports.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/Messages.h"
#include "core/SaveErrors.h"
#include "core/WorkFiles.h"
#include "core/ParamStore.h"
#include "core/QuietFiles.h"
#include "platform/Files.h"
#include "platform/Script.h"
#include "support/DialogTestScript.h"
#include "support/ExternalTool.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

namespace script = platform::script;

// The first 48 bytes of a binary STL facet, normal before corners. StlFacets copies file bytes
// straight over it, so the order and the float type must stay.
struct Facet {
    float n[3];
    float v[3][3];
};

// The count the file states at byte 80, or 0 when the file is too short to have one. StlFacets
// goes by the file's length instead, so comparing the two checks one against the other.
uint32_t StlCount(const std::vector<uint8_t>& b) {
    uint32_t count = 0;
    if (b.size() >= 84) std::memcpy(&count, &b[80], 4);
    return count;
}

std::vector<Facet> StlFacets(const std::vector<uint8_t>& b) {
    std::vector<Facet> facets;
    // Steps by the 50 bytes of a facet but copies 48, leaving out the two closing bytes. An
    // incomplete facet at the end is not returned.
    for (size_t at = 84; at + 50 <= b.size(); at += 50) {
        Facet f;
        std::memcpy(&f, &b[at], 48);
        facets.push_back(f);
    }
    return facets;
}

// A relief held in memory, cells top row first.
TMemoryRelief MemoryRelief(uint16_t rows, uint16_t columns, const std::vector<int16_t>& cells, float zStep = 0.01f,
                           int16_t minRaw = 0, int16_t maxRaw = 100) {
    TMemoryRelief r;
    // The whole header is assigned first; setting ZStep or Title before it would lose them.
    r.Header = test::Relief16Header(rows, columns, minRaw, maxRaw);
    r.Header.ZStep = zStep;
    r.Header.Title = "Test";
    r.Raw = cells;
    return r;
}

// With the default raw 50 and the Z step of 0.01 the surface lies at 0.5, the height the STL and
// DXF tests expect.
TMemoryRelief FlatRelief(uint16_t rows, uint16_t columns, int16_t raw = 50) {
    return MemoryRelief(rows, columns, std::vector<int16_t>(static_cast<size_t>(rows) * columns, raw));
}

// 40 x 40 cells at 0 with a square of 12 x 12 cells raised to 100 off the tile grid.
TMemoryRelief RaisedSquare() {
    TMemoryRelief r = FlatRelief(40, 40, 0);
    // Rows 9 to 20 and columns 11 to 22 are raised, from 0 to a height of 100 x 0.01 = 1, so the
    // relief has steep flanks on all four sides.
    for (int row = 9; row < 21; ++row)
        for (int col = 11; col < 23; ++col) r.Raw[static_cast<size_t>(row) * 40 + col] = 100;
    return r;
}

// The arguments reach the code as sys.argv[1] and up. A failing script is recorded as a test
// failure but does not stop the test, so the caller's comparison with the output still runs.
std::string Python(const std::string& code, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {test::SystemPython(), "-c", code};
    argv.insert(argv.end(), args.begin(), args.end());
    const test::ToolRun run = test::RunTool(argv, false);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    return run.output;
}

// admesh's report of a mesh: facets and facets with 1, 2 or 3 disconnected edges.
struct AdmeshReport {
    int facets = -1;
    int disconnected = -1;
};

AdmeshReport Admesh(const std::string& stl) {
    const test::ToolRun run = test::RunTool({"admesh", "-e", stl});
    EXPECT_EQ(run.exitCode, 0) << run.output << " (admesh is in the Makefile's package list)";
    AdmeshReport report;
    // Finds the key and reads the first number after the next colon; atoi stops at the first
    // character that is no digit. A key that is not in the report gives -1.
    const auto number = [&](const std::string& key) {
        const size_t at = run.output.find(key);
        if (at == std::string::npos) return -1;
        const size_t colon = run.output.find(':', at);
        return std::atoi(run.output.c_str() + colon + 1);
    };
    report.facets = number("Number of facets");
    // A facet is counted once, however many of its edges are open, so the sum is a number of
    // facets and not of edges.
    report.disconnected = number("Facets with 1 disconnected edge") +
                          number("Facets with 2 disconnected edges") + number("Facets with 3 disconnected edges");
    return report;
}

class SurfaceExportsTest : public test::ProgramFolderTest {};

// Each rectangle becomes two facets. For 40 x 70 cells the tile edge is 7, as the first face in
// the DXF test shows: 69 steps across make ten tile columns and 39 steps down make six rows, so 60
// rectangles and 120 facets.
TEST_F(SurfaceExportsTest, AFlatReliefGivesOneRectanglePerTile) {
    const struct {
        uint16_t rows, columns;
        uint32_t facets;
    } cases[] = {{40, 70, 120}, {600, 600, 72}, {40, 71, 120}, {13, 13, 32}, {2, 2, 2}};
    // 71 columns and 13 x 13 cells: the last tile column (and row) has no width and is skipped.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + " x " + std::to_string(c.columns));
        // Starts at a value no export can report, so a callback that is never called fails the
        // check below. Its last call must give the final total.
        int32_t lastCount = -1;
        ASSERT_TRUE(WriteReliefTiledSurface(FlatRelief(c.rows, c.columns), Path("FLAT.STL"), kSurfaceBlockCount,
                                            [&](int32_t n) { lastCount = n; }, kSurfaceStl, 0.001f));
        const std::vector<uint8_t> b = test::ReadFileBytes(Path("FLAT.STL"));
        EXPECT_EQ(StlCount(b), c.facets);
        EXPECT_EQ(b.size(), 84u + 50u * c.facets);
        EXPECT_EQ(lastCount, static_cast<int32_t>(c.facets));
    }
    // The rectangle file is only needed during the export and must be gone afterwards.
    EXPECT_FALSE(test::PosixFileExists(Path(kSurfaceRectFile)));
}

TEST_F(SurfaceExportsTest, TheStlOfSeventyByFortyIsReadAsOneHundredTwentyFacets) {
    // The progress callback may be left out with nullptr.
    ASSERT_TRUE(WriteReliefTiledSurface(FlatRelief(40, 70), Path("FLAT.STL"), 6, nullptr, kSurfaceStl, 0.01f));
    const std::vector<uint8_t> b = test::ReadFileBytes(Path("FLAT.STL"));
    // 84 + 120 x 50 = 6084.
    ASSERT_EQ(b.size(), 6084u);
    const std::string header(reinterpret_cast<const char*>(b.data()), 80);
    // The title from the header follows a fixed prefix; these nine characters and 71 zeros fill
    // the 80 bytes.
    EXPECT_EQ(header, std::string("ZVS: Test") + std::string(71, '\0'));
    EXPECT_EQ(Admesh(Path("FLAT.STL")).facets, 120);
    const std::string out = Python(
        "import sys, numpy as np\n"
        "from stl import mesh\n"
        "m = mesh.Mesh.from_file(sys.argv[1])\n"
        "n = m.normals / np.linalg.norm(m.normals, axis=1)[:, None]\n"
        "print(len(m.vectors), int(np.all(m.normals[:, 2] > 0.999)), float(m.x.min()), float(m.x.max()),"
        " float(m.y.max()), float(m.z.min()))\n",
        {Path("FLAT.STL")});
    // The corners lie on cell positions one unit apart, so 70 columns reach from 0 to 69 and 40
    // rows up to 39. The 1 after the count says that every normal points straight up.
    EXPECT_EQ(out, "120 1 0.0 69.0 39.0 0.5\n");
}

TEST_F(SurfaceExportsTest, EveryFacetIsCounterClockwiseWithItsUpwardUnitNormal) {
    // A flat relief would make this test weak; the flanks of the square give sloping facets whose
    // normals have to be computed.
    TMemoryRelief r = RaisedSquare();
    for (uint8_t kind : {kSurfaceStl, kSurfaceStlConnected, kSurfaceStlClosed}) {
        SCOPED_TRACE(static_cast<int>(kind));
        ASSERT_TRUE(WriteReliefTiledSurface(r, Path("SQ.STL"), 6, nullptr, kind, 0.01f));
        const std::vector<uint8_t> b = test::ReadFileBytes(Path("SQ.STL"));
        const std::vector<Facet> facets = StlFacets(b);
        ASSERT_EQ(facets.size(), StlCount(b));
        for (const Facet& f : facets) {
            // Twice the facet's signed area in plan, from two edges that start at the first
            // corner. It uses the corners alone, so it checks their order apart from the stored
            // normal, and a facet without area in plan fails too.
            const double ux = f.v[1][0] - f.v[0][0], uy = f.v[1][1] - f.v[0][1];
            const double vx = f.v[2][0] - f.v[0][0], vy = f.v[2][1] - f.v[0][1];
            ASSERT_GT(ux * vy - uy * vx, 0.0) << "counter-clockwise seen from above";
            const double length = std::sqrt(f.n[0] * f.n[0] + f.n[1] * f.n[1] + f.n[2] * f.n[2]);
            ASSERT_NEAR(length, 1.0, 1e-5);
            // Holds for the closed kind as well: it may have no upright walls and no underside.
            ASSERT_GT(f.n[2], 0.0f);
        }
    }
}

TEST_F(SurfaceExportsTest, TheConnectedAndClosedStlLeaveFewerOpenEdgesThanThePlainOne) {
    const TMemoryRelief r = RaisedSquare();
    ASSERT_TRUE(WriteReliefTiledSurface(r, Path("K0.STL"), 6, nullptr, kSurfaceStl, 0.01f));
    ASSERT_TRUE(WriteReliefTiledSurface(r, Path("K10.STL"), 6, nullptr, kSurfaceStlConnected, 0.01f));
    ASSERT_TRUE(WriteReliefTiledSurface(r, Path("K11.STL"), 6, nullptr, kSurfaceStlClosed, 0.01f));
    const AdmeshReport plain = Admesh(Path("K0.STL"));
    const AdmeshReport connected = Admesh(Path("K10.STL"));
    const AdmeshReport closed = Admesh(Path("K11.STL"));
    // Without open edges in the plain mesh the comparison below would have nothing to improve on.
    ASSERT_GT(plain.disconnected, 0);
    EXPECT_LT(connected.disconnected, plain.disconnected);
    // Open edges of the connected mesh lie only on the relief's border.
    EXPECT_LE(connected.disconnected, 4 * 39);
    EXPECT_GT(connected.facets, plain.facets) << "the fans add facets at the T junctions";
    // Unlike the connected kind, the closed one adds no facets; it closes gaps by changing corner
    // heights.
    EXPECT_EQ(closed.facets, plain.facets);
}

TEST_F(SurfaceExportsTest, TheClosedStlTakesTheNeighboursEdgeHeightAtAMidEdgeCorner) {
    // 9 x 9 cells at 0, a bump of 100 at (row 2, col 2) and 3 (within the tolerance of 5
    // steps) at (row 4, col 2): the bottom half is one rectangle whose top edge runs at 0
    // from (0, 4) to (8, 4), and the small rectangles above it have corners at (2, 4).
    TMemoryRelief r = FlatRelief(9, 9, 0);
    // Raw 100 is a height of 1 and breaks the tolerance of 0.05, which forces the single tile to
    // be split. Raw 3 is 0.03 and stays within it, so it alone causes no split but leaves a corner
    // off the neighbour's edge.
    r.Raw[2 * 9 + 2] = 100;
    r.Raw[4 * 9 + 2] = 3;
    const float x = 2.0f, y = 4.0f;  // grid point (col 2, row 4): y = (9 - 1 - 4) x 1
    // Collects the height of every facet corner at (x, y), one entry per facet that touches the
    // point. The exact comparison works because grid positions are small whole numbers.
    const auto heightsAt = [&](const std::string& file) {
        std::vector<float> z;
        for (const Facet& f : StlFacets(test::ReadFileBytes(file)))
            for (const auto& v : f.v)
                if (v[0] == x && v[1] == y) z.push_back(v[2]);
        return z;
    };
    ASSERT_TRUE(WriteReliefTiledSurface(r, Path("K0.STL"), 1, nullptr, kSurfaceStl, 0.05f));
    ASSERT_TRUE(WriteReliefTiledSurface(r, Path("K11.STL"), 1, nullptr, kSurfaceStlClosed, 0.05f));
    const std::vector<float> plain = heightsAt(Path("K0.STL"));
    const std::vector<float> closed = heightsAt(Path("K11.STL"));
    // The loops below would pass without checking anything if no corner lay at this point.
    ASSERT_FALSE(plain.empty());
    ASSERT_EQ(plain.size(), closed.size());
    for (float z : plain) EXPECT_FLOAT_EQ(z, 0.03f) << "the plain export keeps the cell's own height";
    for (float z : closed) EXPECT_FLOAT_EQ(z, 0.0f) << "the closed export takes the edge of the large rectangle";
    // The + 1 makes this "not more than": closing may leave the number equal but must not raise
    // it.
    EXPECT_LT(Admesh(Path("K11.STL")).disconnected, Admesh(Path("K0.STL")).disconnected + 1);
}

TEST_F(SurfaceExportsTest, TheToleranceAllowsOneRawStepAtZStepOneMicron) {
    const struct {
        int16_t bump;
        bool oneRectangle;
    } cases[] = {{1, true}, {2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bump);
        TMemoryRelief r = MemoryRelief(5, 5, std::vector<int16_t>(25, 10), 0.001f);
        // Cell 12 is the middle of the 5 x 5 cells. One step is 0.001, exactly the tolerance, and
        // must still pass, so the limit is inclusive in spite of float rounding; two steps are
        // 0.002 and split the rectangle.
        r.Raw[12] = static_cast<int16_t>(10 + c.bump);
        ASSERT_TRUE(WriteReliefTiledSurface(r, Path("T.STL"), 1, nullptr, kSurfaceStl, 0.001f));
        EXPECT_EQ(StlCount(test::ReadFileBytes(Path("T.STL"))) == 2u, c.oneRectangle);
    }
}

TEST_F(SurfaceExportsTest, EmptyCellsAreWrittenAtMinRaw) {
    // The cell with -32767 is the empty one. MinRaw is 20 like all other cells, so the surface
    // must come out flat at 1 + 20 x 0.01 = 1.2; taken as a height, the empty cell would lie more
    // than 300 units lower.
    TMemoryRelief r = MemoryRelief(3, 3, {20, 20, 20, 20, -32767, 20, 20, 20, 20}, 0.01f, 20, 20);
    r.Header.OriginZ = 1.0f;
    ASSERT_TRUE(WriteReliefTiledSurface(r, Path("E.STL"), 6, nullptr, kSurfaceStl, 0.001f));
    const std::vector<Facet> facets = StlFacets(test::ReadFileBytes(Path("E.STL")));
    ASSERT_FALSE(facets.empty());
    for (const Facet& f : facets)
        for (const auto& v : f.v) EXPECT_FLOAT_EQ(v[2], 1.2f);
}

TEST_F(SurfaceExportsTest, TheDxfFacesOfTheTilingAndOfTheGridAreReadByEzdxf) {
    ASSERT_TRUE(WriteReliefTiledSurface(FlatRelief(40, 70), Path("TILES.DXF"), 6, nullptr, kSurfaceDxf, 0.01f));
    const TReliefHeader h = test::Relief16Header(4, 5, 0, 100);
    std::vector<int16_t> cells(20);
    // Each cell gets its own height, so a swapped row, column or corner shows in the output: cell
    // 6 has raw 30 and must appear as 0.3 at (1, 2).
    for (size_t i = 0; i < cells.size(); ++i) cells[i] = static_cast<int16_t>(i * 5);
    test::WriteReliefFile(Path("GRID.TMR"), h, cells);
    ASSERT_TRUE(WriteDxf3DFaceGrid(Path("GRID.TMR"), Path("GRID.DXF")));
    test::WriteReliefFile(Path("G34.TMR"), test::Relief16Header(3, 4, 0, 100), std::vector<int16_t>(12, 7));
    ASSERT_TRUE(WriteDxf3DFaceGrid(Path("G34.TMR"), Path("G34.DXF")));
    const std::string out = Python(
        "import sys, ezdxf\n"
        "from ezdxf import recover\n"
        "for name in sys.argv[1:]:\n"
        "    doc, auditor = recover.readfile(name)\n"
        "    faces = doc.modelspace().query('3DFACE')\n"
        "    print(len(faces), len(auditor.errors), faces[0].dxf.layer)\n"
        "    f = faces[0]\n"
        "    print(' '.join('%g,%g,%g' % tuple(f.dxf.get(k)) for k in ('vtx0', 'vtx1', 'vtx2', 'vtx3')))\n",
        {Path("TILES.DXF"), Path("GRID.DXF"), Path("G34.DXF")});
    // The grid writes one face per square between cells: 3 x 4 = 12 for 4 x 5 cells and 2 x 3 = 6
    // for 3 x 4. Its faces start at the lower left corner and go up first, while those of the
    // tiling start at the upper left and go right.
    EXPECT_EQ(out,
              "60 0 Relief\n0,39,0.5 7,39,0.5 7,32,0.5 0,32,0.5\n"
              "12 0 Relief\n0,2,0.25 0,3,0 1,3,0.05 1,2,0.3\n"
              "6 0 Relief\n0,1,0.07 0,2,0.07 1,2,0.07 1,1,0.07\n");
}

TEST_F(SurfaceExportsTest, AGridOfAReliefWithoutHeaderHoldsOnlyTheEndGroups) {
    // Three bytes are too few for a header. The call still succeeds and leaves a file with no
    // faces.
    test::WriteFileBytes(Path("SHORT.TMR"), {1, 2, 3});
    ASSERT_TRUE(WriteDxf3DFaceGrid(Path("SHORT.TMR"), Path("S.DXF")));
    EXPECT_EQ(test::ReadFileText(Path("S.DXF")), "0\r\nENDSEC\r\n0\r\nEOF\r\n");
}

TEST_F(SurfaceExportsTest, AWriteErrorShowsMessageEightAndTheExportFails) {
    test::WriteReliefFile(Path(kReliefWorkFile), test::Relief16Header(10, 10), std::vector<int16_t>(100, 3));
    // The relief itself can be read; it is the missing folder that makes creating the output fail.
    const std::string target = Path("NOFOLDER/OUT.STL");
    // Message 8, that no file was made, and the file's name.
    const std::string notSaved = GetMessageText(kMsgWriteError, -39) + "\r\n" +
                                 GetMessageText(kMsgNotSavedNothingMade, -39) + "\r\n" + target;
    for (uint8_t kind : {kSurfaceStl, kSurfaceDxf, kSurfaceStlConnected}) {
        SCOPED_TRACE(static_cast<int>(kind));
        BeginCommandMessages();
        // The list of boxes grows over the passes, so the number before the export is kept and
        // exactly one more is expected.
        const size_t boxes = script::BoxesShown().size();
        // The answer has to be queued before the export, which shows its box while it runs.
        script::PushBoxAnswer(platform::IDOK);
        EXPECT_FALSE(ExportReliefTiledSurface(Path(kReliefWorkFile), target, 6, kind, 0.01f));
        ASSERT_EQ(script::BoxesShown().size(), boxes + 1);
        EXPECT_EQ(script::BoxesShown().back().text, notSaved);
    }
    BeginCommandMessages();
    script::PushBoxAnswer(platform::IDOK);
    // The grid export reports the same text by itself, without going through
    // ExportReliefTiledSurface.
    EXPECT_FALSE(WriteDxf3DFaceGrid(Path(kReliefWorkFile), target));
    EXPECT_EQ(script::BoxesShown().back().text, notSaved);
}

TEST_F(SurfaceExportsTest, AFullDiskDuringTheWritingFailsEveryKind) {
    // The disk is full from the first write of the output on.
    for (uint8_t kind : {kSurfaceStl, kSurfaceDxf, kSurfaceStlConnected, kSurfaceStlClosed}) {
        SCOPED_TRACE(static_cast<int>(kind));
        BeginCommandMessages();
        TMemoryRelief relief = RaisedSquare();
        platform::InjectFault(platform::FileOp::Write, 1, platform::kErrDiskFull, "OUT.", -1);
        const bool written = WriteReliefTiledSurface(relief, Path("OUT.STL"), 6, nullptr, kind, 0.001f);
        // Cleared before the checks, so the fault cannot reach the next pass or a later test.
        platform::ClearFaults();
        EXPECT_FALSE(written);
        // The rectangle file must be removed on the failing path too.
        EXPECT_FALSE(test::PosixFileExists(Path(kSurfaceRectFile)));
    }
}

TEST_F(SurfaceExportsTest, WithoutReliefDataMessageFortyTwoAndNoFile) {
    script::PushBoxAnswer(platform::IDOK);
    EXPECT_FALSE(ExportReliefTiledSurface(Path("NONE.TMR"), Path("X.STL"), 6, kSurfaceStl, 0.01f));
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(script::BoxesShown()[0].text, GetMessageText(42, -39));
    // The relief is missing, so the target must not be left behind, not even empty.
    EXPECT_FALSE(test::PosixFileExists(Path("X.STL")));
}

TEST_F(SurfaceExportsTest, TheToleranceIsKeptInSectionFiftyFive) {
    LoadParamStore();
    WriteSurfaceTolerance(0.25f);
    EXPECT_FLOAT_EQ(ReadSurfaceTolerance(), 0.25f);
    uint8_t section[8] = {};
    // Reads the section directly to fix the stored layout: the tolerance is a float in bytes 4 to
    // 7 of the eight. A change of place would still pass the round trip above but fail here.
    ReadParamSection(kSurfaceToleranceSection, section, 8);
    float stored = 0;
    std::memcpy(&stored, section + 4, 4);
    EXPECT_FLOAT_EQ(stored, 0.25f);
}

}  // namespace
}  // namespace zevo
