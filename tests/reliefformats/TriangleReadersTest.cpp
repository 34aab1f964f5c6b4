// The 3DFACE reader of DXF texts (faces in blocks, triangles, group codes with blanks,
// handles that look like numbers, files without "EOF", short files, Esc), its number
// reader, and the STL reading into the triangle work file with its status.
#include "reliefformats/TriangleReaders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/QuietFiles.h"
#include "core/VectorChannels.h"
#include "platform/Script.h"
#include "support/FixtureTables.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

namespace script = platform::script;

std::vector<TVectorRecord> Records(const std::string& path) {
    const std::vector<uint8_t> b = test::ReadFileBytes(path);
    std::vector<TVectorRecord> r(b.size() / sizeof(TVectorRecord));
    if (!r.empty()) std::memcpy(r.data(), b.data(), r.size() * sizeof(TVectorRecord));
    return r;
}

// A 3DFACE entity with the corners (x, y, z) x 4 and extra groups before the corners.
std::string Face(const std::vector<float>& c, const std::string& extra = "") {
    std::string s = "  0\r\n3DFACE\r\n" + extra + "  8\r\n0\r\n";
    for (int i = 0; i < 4; ++i)
        for (int axis = 0; axis < 3; ++axis)
            s += " " + std::to_string(10 * (axis + 1) + i) + "\r\n" + std::to_string(c[3 * i + axis]) + "\r\n";
    return s;
}

class TriangleReadersTest : public test::ProgramFolderTest {
protected:
    std::vector<TVectorRecord> Read(const std::string& text, TExtentsPair& extents) {
        test::WriteFileText(Path("in.dxf"), text);
        CalcErrorCode = 0;
        ReadDxf3DFaceFile(Path("in.dxf"), Path("faces.TMP"), extents);
        return Records(Path("faces.TMP"));
    }
};

// The extents start empty in Z too: faces between Z 1 and 3 give 1 .. 3, not 0 .. 3.
TEST_F(TriangleReadersTest, FacesInABlockAreReadAndATriangleRepeatsItsThirdCorner) {
    const std::string text = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n" +
                             Face({0, 0, 1, 10, 0, 2, 10, 20, 3, 10, 20, 3}) +
                             "0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n5\n0\nENDSEC\n0\nEOF\n";
    TExtentsPair e{};
    const std::vector<TVectorRecord> r = Read(text, e);
    ASSERT_EQ(r.size(), 5u);
    const uint8_t ops[5] = {11, 12, 12, 12, 12};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(+r[i].Op, ops[i]) << i;
    EXPECT_EQ(+r[2].X, +r[3].X);
    EXPECT_EQ(+r[2].Y, +r[3].Y);
    EXPECT_EQ(+r[2].Z, +r[3].Z);
    EXPECT_EQ(+r[4].X, +r[0].X);
    EXPECT_EQ(+r[4].Z, +r[0].Z);
    EXPECT_EQ(+e.Min.X, 0.0f);
    EXPECT_EQ(+e.Max.X, 10.0f);
    EXPECT_EQ(+e.Max.Y, 20.0f);
    EXPECT_EQ(+e.Min.Z, 1.0f);
    EXPECT_EQ(+e.Max.Z, 3.0f);
    EXPECT_EQ(CalcErrorCode, 0);
}

TEST_F(TriangleReadersTest, GroupCodesWithBlanksAndHandlesThatLookLikeNumbersAreRead) {
    // The handle's value "10" is a value line, not a group code; the exponent value and a
    // code line with leading blanks are taken as they are.
    const std::string text = "0\n3DFACE\n5\n10\n8\nLAYER\n     10\n-1.5E-3\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n"
                             "12\n1\n22\n1\n32\n0\n13\n0\n23\n1\n33\n2.5e1\n";  // no "EOF"
    TExtentsPair e{};
    const std::vector<TVectorRecord> r = Read(text, e);
    ASSERT_EQ(r.size(), 5u);
    EXPECT_FLOAT_EQ(+r[0].X, -0.0015f);
    EXPECT_EQ(+r[1].X, 1.0f);
    EXPECT_EQ(+r[3].Z, 25.0f);
}

TEST_F(TriangleReadersTest, AFaceWithABadCornerValueIsDroppedAndTheNextOneRead) {
    const std::string text = "0\n3DFACE\n10\nx\n" + Face({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}) + "0\nEOF\n";
    TExtentsPair e{};
    const std::vector<TVectorRecord> r = Read(text, e);
    EXPECT_EQ(r.size(), 5u);
}

// A file of one byte is not read: the face file is empty (never the faces of an earlier
// import) and the extents are empty.
TEST_F(TriangleReadersTest, AFileOfOneByteLeavesAnEmptyFaceFile) {
    test::WriteFileBytes(Path("faces.TMP"), std::vector<uint8_t>(65, 1));
    test::WriteFileText(Path("in.dxf"), "0");
    TExtentsPair e{};
    ReadDxf3DFaceFile(Path("in.dxf"), Path("faces.TMP"), e);
    EXPECT_TRUE(test::PosixFileExists(Path("faces.TMP")));
    EXPECT_TRUE(test::ReadFileBytes(Path("faces.TMP")).empty());
    EXPECT_GT(+e.Min.X, +e.Max.X);
    EXPECT_GT(+e.Min.Z, +e.Max.Z);
}

TEST_F(TriangleReadersTest, ManyFacesPassTheBufferAndEscKeepsWhatWasRead) {
    std::string text;
    for (int i = 0; i < 2100; ++i) text += Face({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, static_cast<float>(i)});
    TExtentsPair e{};
    EXPECT_EQ(Read(text + "0\nEOF\n", e).size(), 2100u * 5u);
    EXPECT_EQ(+e.Max.Z, 2099.0f);

    test::OpenTestWindow(640, 480);  // keys reach the queue through the window
    script::TypeChar(27);
    script::PushBoxAnswer(6);  // yes, stop
    const size_t read = Read(text, e).size();
    EXPECT_LT(read, 2100u * 5u);
    EXPECT_EQ(read % 5, 0u);
}

TEST_F(TriangleReadersTest, EveryDamagedFaceFileGivesItsRecords) {
    const int cases = test::ForEachFixtureRow(test::FixturePath("broken/dxfface/expected.txt"),
                                              [&](std::istringstream& fields) {
        std::string name;
        size_t records = 99;
        fields >> name >> records;
        SCOPED_TRACE(name);
        TExtentsPair e{};
        CalcErrorCode = 0;
        ReadDxf3DFaceFile(test::FixturePath("broken/dxfface/" + name), Path("faces.TMP"), e);
        const std::vector<TVectorRecord> r = Records(Path("faces.TMP"));
        EXPECT_EQ(r.size(), records);
        EXPECT_EQ(CalcErrorCode, 0);
        for (size_t k = 0; k < r.size(); ++k) EXPECT_EQ(+r[k].Op, k % 5 == 0 ? 11 : 12) << k;
    });
    EXPECT_EQ(cases, 7);
}

TEST_F(TriangleReadersTest, DxfNumbersAreTheFirstRunOfNumberCharacters) {
    const struct {
        const char* line;
        bool ok;
        double value;
    } cases[] = {
        {"-1.5E-3", true, -0.0015}, {"+2", true, 2}, {"  7.25  ", true, 7.25}, {"x12y", true, 12},
        {"1-2", false, 0},          {"abc", false, 0}, {"", false, 0},       {"1e400", false, 0}, {"-1e39", false, 0},
    };
    for (const auto& c : cases) {
        double v = 0;
        EXPECT_EQ(ParseDxfNumber(c.line, v), c.ok) << c.line;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.line;
        }
    }
}

TEST_F(TriangleReadersTest, AnStlFileBecomesTrianglesAndAMissingOneSetsTheStatus) {
    test::WriteFileText(Path("a.stl"),
                        "solid part\n facet normal 0 0 1\n  outer loop\n   vertex 0 0 1\n   vertex 4 0 1\n"
                        "   vertex 0 3 2\n  endloop\n endfacet\nendsolid part\n");
    TExtentsPair e{};
    CalcErrorCode = 5;
    ReadStlIntoTriangleFile(Path("a.stl"), Path("tri.TMP"), e);
    EXPECT_EQ(CalcErrorCode, 0);
    EXPECT_EQ(Records(Path("tri.TMP")).size(), 3u);
    EXPECT_EQ(+e.Max.X, 4.0f);
    EXPECT_EQ(+e.Max.Z, 2.0f);

    ReadStlIntoTriangleFile(Path("none.stl"), Path("tri.TMP"), e);
    EXPECT_EQ(CalcErrorCode, kReliefStatusOpen);
}

}  // namespace
}  // namespace zevo
