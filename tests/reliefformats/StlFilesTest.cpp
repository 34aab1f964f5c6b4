// STL meshes: the form detection, ASCII and binary reading with the extents and the
// title, damaged files, vector scaling, and meshes written by admesh as ASCII and binary
// whose facet count and extents admesh prints.
#include "reliefformats/StlFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "core/QuietFiles.h"
#include "core/VectorRecords.h"
#include "support/ExternalTool.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

using Bytes = std::vector<uint8_t>;
using Triangle = std::vector<float>;  // nine coordinates

// Builds a binary STL in memory: an 80-byte header filled up with zeros, the count at byte 80,
// then 50 bytes per facet. The count is written as given, not taken from the facets, so a test can
// announce more facets than follow. Two facets give 84 + 2 x 50 = 184 bytes.
Bytes BinaryStl(const std::string& header, const std::vector<Triangle>& facets, uint32_t count) {
    Bytes b(80, 0);
    // A longer header is cut at 80 bytes, so the copy stays inside the buffer and the count keeps
    // its place.
    std::memcpy(b.data(), header.data(), std::min<size_t>(header.size(), 80));
    b.resize(84);
    std::memcpy(&b[80], &count, 4);
    for (const Triangle& t : facets) {
        const float normal[3] = {0, 0, 1};
        const auto* n = reinterpret_cast<const uint8_t*>(normal);
        b.insert(b.end(), n, n + 12);
        // Each Triangle must hold nine floats: 36 bytes are copied without a look at its size.
        const auto* v = reinterpret_cast<const uint8_t*>(t.data());
        b.insert(b.end(), v, v + 36);
        // Two closing bytes bring 12 + 36 up to 50; without them the next facet would start too
        // early.
        b.push_back(0);
        b.push_back(0);
    }
    return b;
}

// Reads a vector file back by copying its bytes over the records, so the file must have the memory
// layout of TVectorRecord. The division drops a partial record at the end.
std::vector<TVectorRecord> Records(const std::string& path) {
    const Bytes b = test::ReadFileBytes(path);
    std::vector<TVectorRecord> r(b.size() / sizeof(TVectorRecord));
    if (!r.empty()) std::memcpy(r.data(), b.data(), r.size() * sizeof(TVectorRecord));
    return r;
}

class StlFilesTest : public test::ProgramFolderTest {
protected:
    // Each call writes to the same out.VEK, so a test takes its Records before the next Read. The
    // title is handed back, and length is the most characters it may have.
    std::string Read(const std::string& name, TExtentsPair& extents, uint8_t length = 255) {
        std::string title;
        ReadStlFile(Path(name), Path("out.VEK"), extents, title, length);
        return title;
    }
};

TEST_F(StlFilesTest, TheFormIsAsciiOnlyWithASolidLineAndAFacetLine) {
    struct Case {
        const char* what;
        std::string text;
        bool ascii;
    };
    const std::vector<Case> cases = {
        {"lower case, indented facet line", "solid part\r\n   facet normal 0 0 1\r\n", true},
        {"leading blanks before solid", "  \tSOLID x\nFACET NORMAL 0 0 1\n", true},
        {"an empty solid", "solid part\nendsolid part\n", false},
        {"a binary header beginning with solid", "solid by a writer\0\0\0\x01\x02", false},
        {"no solid", "facet normal\nfacet normal\n", false},
    };
    for (const Case& c : cases) {
        test::WriteFileBytes(Path("f.stl"), Bytes(c.text.begin(), c.text.end()));
        EXPECT_EQ(IsAsciiStl(Path("f.stl")), c.ascii) << c.what;
    }
}

TEST_F(StlFilesTest, AnAsciiMeshGivesThreePointsPerFacetTheExtentsAndTheSolidLine) {
    const std::string text =
        "solid part\n"
        "  facet normal 0 0 1\n"
        "    outer loop\n"
        "      vertex 1.5e+01 -2 3\n"
        "      vertex 0 0 0\n"
        "      vertex 1,2 x 7.25\n"  // commas split the numbers as blanks do
        "      vertex 9 9 9\n"          // a fourth vertex is ignored
        "    endloop\n"
        "  endfacet\n"
        "  vertex 5 5 5\n"  // outside a loop
        "  facet normal 0 0 1\n"
        "    outer loop\n"
        "      vertex 1 1 1\n"
        "      vertex 2 --- 3\n"  // an unreadable number: it and the rest are 0
        "      vertex 4 4 4\n"
        "    endloop\n"
        "  endfacet\n"
        "endsolid part\n"
        "  facet normal 0 0 1\n    outer loop\n      vertex 99 99 99\n";
    // The points 9, 5 and 99 in the text are traps: if one of them were taken, the record count or
    // the maximum of 15 in X would be wrong.
    test::WriteFileBytes(Path("a.stl"), Bytes(text.begin(), text.end()));
    TExtentsPair e;
    EXPECT_EQ(Read("a.stl", e), "STL - ASCII solid part");
    EXPECT_EQ(ReliefStatus, 0);
    const std::vector<TVectorRecord> r = Records(Path("out.VEK"));
    ASSERT_EQ(r.size(), 6u);
    // In the third point a lone x before 7.25 does not spoil Z, while in the fifth the --- turns
    // both Y and Z into 0.
    const float expected[6][3] = {{15, -2, 3}, {0, 0, 0}, {1, 2, 7.25f}, {1, 1, 1}, {2, 0, 0}, {4, 4, 4}};
    for (size_t k = 0; k < 6; ++k) {
        EXPECT_EQ(r[k].Op, 12);
        EXPECT_FLOAT_EQ(r[k].X, expected[k][0]) << k;
        EXPECT_FLOAT_EQ(r[k].Y, expected[k][1]) << k;
        EXPECT_FLOAT_EQ(r[k].Z, expected[k][2]) << k;
    }
    EXPECT_FLOAT_EQ(e.Min.X, 0);
    EXPECT_FLOAT_EQ(e.Max.X, 15);
    EXPECT_FLOAT_EQ(e.Min.Y, -2);
    EXPECT_FLOAT_EQ(e.Max.Z, 7.25f);
    // The limit counts the fixed prefix too: eight characters end inside the word ASCII.
    EXPECT_EQ(Read("a.stl", e, 8), "STL - AS");
}

TEST_F(StlFilesTest, BinaryMeshesGiveTheirFacetsAndTheCountAndHeaderAsTitle) {
    // The second facet dips to Z -3 at its middle corner, so the minimum in Z can only come from
    // reading past the first facet.
    const std::vector<Triangle> two = {{0, 0, 0, 10, 0, 0, 0, 20, 5}, {10, 0, 0, 10, 20, -3, 0, 20, 5}};
    test::WriteFileBytes(Path("b.stl"), BinaryStl("mesh", two, 2));
    TExtentsPair e;
    EXPECT_EQ(Read("b.stl", e), "STL - Bin\x84r 2 Faces mesh");
    const std::vector<TVectorRecord> r = Records(Path("out.VEK"));
    ASSERT_EQ(r.size(), 6u);
    for (size_t k = 0; k < 6; ++k) {
        EXPECT_EQ(r[k].Op, 12);
        // k / 3 picks the facet and 3 * (k % 3) the corner's X. For k = 4 that is facet 1, index
        // 3, so X is 10, and index 5 gives Z -3.
        EXPECT_FLOAT_EQ(r[k].X, two[k / 3][3 * (k % 3)]);
        EXPECT_FLOAT_EQ(r[k].Z, two[k / 3][3 * (k % 3) + 2]);
    }
    EXPECT_FLOAT_EQ(e.Min.Z, -3);
    EXPECT_FLOAT_EQ(e.Max.Y, 20);

    // A header beginning "solid" is still binary; a facet cut short is dropped.
    Bytes cut = BinaryStl("solid cube", two, 7);
    // 184 - 20 leaves 164 bytes: 84 before the facets, one whole facet of 50 and 30 bytes of the
    // second. So three records are expected, while the title still shows the 7 from the file.
    cut.resize(cut.size() - 20);
    test::WriteFileBytes(Path("c.stl"), cut);
    EXPECT_EQ(Read("c.stl", e), "STL - Bin\x84r 7 Faces solid cube");
    EXPECT_EQ(Records(Path("out.VEK")).size(), 3u);

    // No facets: an empty vector file and the untouched extents.
    test::WriteFileBytes(Path("d.stl"), BinaryStl("empty", {}, 0));
    EXPECT_EQ(Read("d.stl", e), "STL - Bin\x84r 0 Faces empty");
    EXPECT_TRUE(Records(Path("out.VEK")).empty());
    // The same e held the extents of the mesh read before, so these values show that the reader
    // resets them itself. Min above Max marks extents that no point has touched.
    EXPECT_FLOAT_EQ(e.Min.X, 100000);
    EXPECT_FLOAT_EQ(e.Max.Z, -1000000);
}

TEST_F(StlFilesTest, AMissingFileSetsTheOpenStatus) {
    TExtentsPair e;
    // The returned title is ignored here; the failure is reported through the global ReliefStatus.
    Read("none.stl", e);
    EXPECT_EQ(ReliefStatus, kReliefStatusOpen);
}

TEST_F(StlFilesTest, ScalingMultipliesEveryCoordinateOfEveryRecord) {
    // The two records have different Op values, since only the coordinates may change: 3 x 2.5 =
    // 7.5, -4 x 2.5 = -10 and 0.5 x 2.5 = 1.25, with Op still 1 in the first.
    std::vector<TVectorRecord> r = {{1, 1, 2, 3}, {12, -4, 0.5f, 8}};
    Bytes b(r.size() * sizeof(TVectorRecord));
    std::memcpy(b.data(), r.data(), b.size());
    test::WriteFileBytes(Path("v.VEK"), b);
    ScaleVectorFileXYZ(Path("v.VEK"), 2.5f);
    const std::vector<TVectorRecord> s = Records(Path("v.VEK"));
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].Op, 1);
    EXPECT_FLOAT_EQ(s[0].Z, 7.5f);
    EXPECT_FLOAT_EQ(s[1].X, -10);
    EXPECT_FLOAT_EQ(s[1].Y, 1.25f);
}

// admesh writes a mesh as ASCII and as binary STL; both read as admesh counts them.
TEST_F(StlFilesTest, MeshesWrittenByAdmeshMatchItsFacetCountAndExtents) {
    std::vector<Triangle> facets;
    // The nine facets spread differently along each axis: X runs from 0 to 9.5, Y from 0 to 64 and
    // Z from -8 to 3. A mix-up of axes would therefore show in the extents.
    for (int k = 0; k < 9; ++k) {
        const float f = static_cast<float>(k);
        facets.push_back({f, 0, -f, f + 1.5f, 2 * f, 0.25f, 0, f * f, 3});
    }
    test::WriteFileBytes(Path("in.stl"), BinaryStl("grid", facets, 9));
    const test::ToolRun run =
        test::RunTool({"admesh", "-c", "-a", Path("ascii.stl"), "-b", Path("binary.stl"), Path("in.stl")});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(run.output, m, std::regex(R"(Number of facets\s*:\s*(\d+))"))) << run.output;
    // The count is taken out before m is used again for the axes. m only points into run.output,
    // which has to stay alive and unchanged until the last match is read.
    const size_t count = std::stoul(m[1]);
    float lo[3], hi[3];
    for (int a = 0; a < 3; ++a) {
        const std::string axis(1, static_cast<char>('X' + a));
        ASSERT_TRUE(std::regex_search(run.output, m,
                                      std::regex("Min " + axis + " =\\s*(\\S+), Max " + axis + " =\\s*(\\S+)")));
        lo[a] = std::strtof(m[1].str().c_str(), nullptr);
        hi[a] = std::strtof(m[2].str().c_str(), nullptr);
    }
    for (const char* name : {"ascii.stl", "binary.stl"}) {
        EXPECT_EQ(IsAsciiStl(Path(name)), std::string(name) == "ascii.stl") << name;
        TExtentsPair e;
        Read(name, e);
        // The expected number comes from admesh's report and not from the 9 facets put in, at
        // three points per facet.
        EXPECT_EQ(Records(Path("out.VEK")).size(), 3 * count) << name;
        const float ourLo[3] = {e.Min.X, e.Min.Y, e.Min.Z}, ourHi[3] = {e.Max.X, e.Max.Y, e.Max.Z};
        for (int a = 0; a < 3; ++a) {
            // The limits were read back from printed decimals, so a small difference is allowed.
            EXPECT_NEAR(ourLo[a], lo[a], 1e-5) << name << " axis " << a;
            EXPECT_NEAR(ourHi[a], hi[a], 1e-5) << name << " axis " << a;
        }
    }
}

}  // namespace
}  // namespace zevo
