// The DXF reader: entities to vector records (polylines with bulges, lines with Z, circles
// in scaled inserts), inserts with attributes, blocks that insert themselves, line types,
// texts, statuses and flags.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/TextSections.h"
#include "core/VectorRecords.h"
#include "formats/DxfReader.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/FixtureTables.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;
using Records = std::vector<TVectorRecord>;
using Pairs = std::vector<std::pair<int, std::string>>;
// A float, like the coordinates in the records it is compared with.
constexpr float kPi = std::numbers::pi_v<float>;

std::string Dxf(const Pairs& pairs) {
    std::string s;
    for (const auto& [code, value] : pairs) s += std::to_string(code) + "\n" + value + "\n";
    return s;
}

// Wraps entity pairs into an ENTITIES section.
std::string Entities(const Pairs& pairs) {
    Pairs all = {{0, "SECTION"}, {2, "ENTITIES"}};
    all.insert(all.end(), pairs.begin(), pairs.end());
    all.push_back({0, "ENDSEC"});
    all.push_back({0, "EOF"});
    return Dxf(all);
}

// Keeps only the records that draw and drops extents, pen changes, layer names and line types.
// Tests can then address the first point as g[0] whatever the reader puts before it.
Records Geometry(const Records& records) {
    Records g;
    for (const auto& r : records)
        if (r.Op == 10 || r.Op == 11 || r.Op == 12 || r.Op == 13 || r.Op == 20 || r.Op == 21) g.push_back(r);
    return g;
}

// Reduces records to their codes, so that a whole sequence can be compared in one expectation.
std::vector<uint8_t> Ops(const Records& records) {
    std::vector<uint8_t> ops;
    for (const auto& r : records) ops.push_back(r.Op);
    return ops;
}

class DxfReaderTest : public test::ProgramFolderTest {
protected:
    // Both start at a value that no test expects, so a reader that left one of them unset would be
    // noticed.
    uint8_t status = 0xEE;
    uint8_t flags = 0xEE;

    // Runs the reader on the text and returns all vector records, unfiltered. Each call overwrites
    // the output files as well as status and flags, so a test with several calls must check these
    // before the next one.
    Records Read(const std::string& text) {
        test::WriteFileText(Path("in.dxf"), text);
        ReadDxfFile(Path("in.dxf"), Path("VekAR3.TMP"), Path("VekAR2.TMP"), Path("Linetype.TMP"), status, flags);
        return test::BytesToRecords(test::ReadFileBytes(Path("VekAR3.TMP")));
    }
    std::vector<TTextLine> Texts() {
        const auto bytes = test::ReadFileBytes(Path("VekAR2.TMP"));
        // The division drops an incomplete record at the end, and the copy takes only as many
        // bytes as the vector has room for.
        std::vector<TTextLine> lines(bytes.size() / sizeof(TTextLine));
        std::memcpy(static_cast<void*>(lines.data()), bytes.data(), lines.size() * sizeof(TTextLine));
        return lines;
    }
    // Like Texts, this reads what the latest Read left in the folder; a record's place in the
    // result is its line type number.
    std::vector<TLineTypeRecord> LineTypes() {
        const auto bytes = test::ReadFileBytes(Path("Linetype.TMP"));
        std::vector<TLineTypeRecord> types(bytes.size() / sizeof(TLineTypeRecord));
        std::memcpy(static_cast<void*>(types.data()), bytes.data(), types.size() * sizeof(TLineTypeRecord));
        return types;
    }
};

// A bulge belongs to the segment that begins at its vertex. The list may be shorter than the
// points: vertices without an entry get no group 42 and so start a straight segment. A closed
// polyline needs no repeated first point, as the flag in group 70 closes it.
Pairs Polyline(const std::vector<std::pair<float, float>>& points, const std::vector<float>& bulges, bool closed) {
    Pairs p = {{0, "POLYLINE"}, {8, "0"}, {66, "1"}, {70, closed ? "1" : "0"}};
    for (size_t i = 0; i < points.size(); ++i) {
        p.push_back({0, "VERTEX"});
        p.push_back({8, "0"});
        p.push_back({10, std::to_string(points[i].first)});
        p.push_back({20, std::to_string(points[i].second)});
        if (i < bulges.size()) p.push_back({42, std::to_string(bulges[i])});
    }
    p.push_back({0, "SEQEND"});
    return p;
}

TEST_F(DxfReaderTest, ABulgeOfMinusOneStartsOnTheSecondVertexWithASweepOfPi) {
    // A bulge is the tangent of a quarter of the arc's angle, so 1 stands for a half circle: 4 *
    // atan(1) = pi. A negative bulge runs clockwise; the reader turns it into an arc with a
    // positive sweep by starting at the other end, here at (10, 0) around the centre (5, 0).
    const Records g = Geometry(Read(Entities(Polyline({{0, 0}, {10, 0}}, {-1}, false))));
    EXPECT_EQ(status, kDxfOk);
    ASSERT_EQ(g.size(), 2u);
    EXPECT_EQ(g[0].Op, 11);
    EXPECT_NEAR(g[0].X, 10, 1e-4);
    EXPECT_NEAR(g[0].Y, 0, 1e-4);
    EXPECT_EQ(g[1].Op, 13);
    EXPECT_NEAR(g[1].X, 5, 1e-4);
    EXPECT_NEAR(g[1].Z, kPi, 1e-5);
    // Bulge +1: the arc starts on the first vertex.
    const Records h = Geometry(Read(Entities(Polyline({{0, 0}, {10, 0}}, {1}, false))));
    ASSERT_EQ(h.size(), 2u);
    EXPECT_NEAR(h[0].X, 0, 1e-4);
    EXPECT_NEAR(h[1].Z, kPi, 1e-5);
}

TEST_F(DxfReaderTest, AClosedPolylineOfThreeVerticesHasThreeSegmentsAndAnOpenOneTwo) {
    struct Case {
        bool closed;
        size_t points;
    };
    // Each segment brings its own start and end record, so three segments give 6 records and two
    // give 4; half of them are 10 records.
    for (const Case c : {Case{true, 6}, Case{false, 4}}) {
        const Records g = Geometry(Read(Entities(Polyline({{0, 0}, {10, 0}, {10, 10}}, {}, c.closed))));
        EXPECT_EQ(g.size(), c.points) << c.closed;
        EXPECT_EQ(std::count_if(g.begin(), g.end(), [](const TVectorRecord& r) { return r.Op == 10; }), c.points / 2);
    }
    // Runs only when the counts were right, because back() on an empty list is undefined.
    if (!::testing::Test::HasFailure()) {
        // The closing segment must end on the first vertex, (0, 0).
        const Records g = Geometry(Read(Entities(Polyline({{0, 0}, {10, 0}, {10, 10}}, {}, true))));
        EXPECT_FLOAT_EQ(g.back().X, 0);
        EXPECT_FLOAT_EQ(g.back().Y, 0);
    }
    // One vertex gives nothing.
    EXPECT_TRUE(Geometry(Read(Entities(Polyline({{3, 3}}, {}, true)))).empty());
}

TEST_F(DxfReaderTest, ALineWithZGivesThreeDimensionalPoints) {
    // Without any Z the line is a start and one end point in the plane.
    const Pairs flat = {{0, "LINE"}, {8, "0"}, {10, "1"}, {20, "2"}, {11, "3"}, {21, "4"}};
    EXPECT_EQ(Ops(Geometry(Read(Entities(flat)))), (std::vector<uint8_t>{11, 10}));
    Pairs raised = flat;
    // Only the end gets a height, the start has none. That is enough to turn the whole line into
    // spatial points: the start record is followed by two 12 records, of which the second is the
    // end (3, 4, 5).
    raised.push_back({31, "5"});
    const Records g = Geometry(Read(Entities(raised)));
    EXPECT_EQ(Ops(g), (std::vector<uint8_t>{11, 12, 12}));
    EXPECT_FLOAT_EQ(g[2].Z, 5);
    EXPECT_FLOAT_EQ(g[2].X, 3);
}

TEST_F(DxfReaderTest, AGroupCodeThatIsNoNumberStopsWithStatusFiveAndKeepsWhatWasRead) {
    // The first line is complete; the second has only begun when the code AB arrives and has no
    // coordinates yet. So the two records of the first line are what remains.
    const std::string text = Dxf({{0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {10, "0"}, {20, "0"}, {11, "5"},
                                  {21, "0"}, {0, "LINE"}}) +
                             "AB\n1\n";
    const Records g = Geometry(Read(text));
    EXPECT_EQ(status, kDxfBadGroupCode);
    EXPECT_EQ(g.size(), 2u);
}

TEST_F(DxfReaderTest, ACircleInABlockInsertedWithScalesTwoAndOneBecomesAnEllipse) {
    // The radius 3 is scaled to 6 in one direction and 3 in the other, which a circle record
    // cannot express. The ellipse takes a start point, a record with both radii and one with the
    // start angle and the sweep. The start lies at 100 + 6 = 106, and the sweep is a full turn
    // clockwise, -2 pi.
    const std::string text = Dxf({{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {2, "C"}, {10, "0"}, {20, "0"},
                                  {0, "CIRCLE"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "3"}, {0, "ENDBLK"},
                                  {0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}, {0, "INSERT"}, {2, "C"},
                                  {10, "100"}, {20, "50"}, {41, "2"}, {42, "1"}, {0, "ENDSEC"}, {0, "EOF"}});
    const Records g = Geometry(Read(text));
    ASSERT_EQ(Ops(g), (std::vector<uint8_t>{11, 20, 21}));
    EXPECT_FLOAT_EQ(g[0].X, 106);
    EXPECT_FLOAT_EQ(g[0].Y, 50);
    EXPECT_FLOAT_EQ(g[1].X, 6);
    EXPECT_FLOAT_EQ(g[1].Y, 3);
    EXPECT_FLOAT_EQ(g[2].X, 0);
    EXPECT_NEAR(g[2].Y, -2 * kPi, 1e-5);
}

TEST_F(DxfReaderTest, AnInsertWithAttributesIsOutputOnceAndAnUnknownBlockSetsFlagOne) {
    // The block contains an attribute definition besides its line; it must not add geometry.
    const Pairs block = {{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {2, "B"}, {0, "LINE"}, {10, "0"}, {20, "0"},
                         {11, "1"}, {21, "0"}, {0, "ATTDEF"}, {2, "TAG"}, {0, "ENDBLK"}, {0, "ENDSEC"}};
    Pairs all = block;
    // Two attributes and a SEQEND follow the insert. The block must come out once when the insert
    // is complete, not again for each of them; its line from 0 to 1 is moved by 5 and ends at 6.
    for (const auto& p : Pairs{{0, "SECTION"}, {2, "ENTITIES"}, {0, "INSERT"}, {66, "1"}, {2, "B"}, {10, "5"},
                               {20, "5"}, {0, "ATTRIB"}, {1, "v1"}, {0, "ATTRIB"}, {1, "v2"}, {0, "SEQEND"},
                               {0, "ENDSEC"}, {0, "EOF"}})
        all.push_back(p);
    const Records g = Geometry(Read(Dxf(all)));
    ASSERT_EQ(Ops(g), (std::vector<uint8_t>{11, 10}));
    EXPECT_FLOAT_EQ(g[1].X, 6);
    // Checked before the next Read, which sets the flags anew.
    EXPECT_EQ(flags & kDxfUnknownBlock, 0);
    // The same blocks, but the insert names X, which is not among them: nothing is drawn, and the
    // flag is the only trace.
    Pairs unknown = block;
    for (const auto& p : Pairs{{0, "SECTION"}, {2, "ENTITIES"}, {0, "INSERT"}, {2, "X"}, {0, "ENDSEC"}, {0, "EOF"}})
        unknown.push_back(p);
    EXPECT_TRUE(Geometry(Read(Dxf(unknown))).empty());
    EXPECT_NE(flags & kDxfUnknownBlock, 0);
}

TEST_F(DxfReaderTest, NestedInsertsAreTransformedAndABlockThatInsertsItselfIsReadOnce) {
    // B holds a line and an insert of A (rotated 90 degrees, scale 2); A inserts itself.
    const std::string text =
        Dxf({{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {2, "A"}, {0, "LINE"}, {10, "0"}, {20, "0"}, {11, "1"},
             {21, "0"}, {0, "INSERT"}, {2, "A"}, {10, "7"}, {20, "7"}, {0, "ENDBLK"}, {0, "BLOCK"}, {2, "B"},
             {0, "INSERT"}, {2, "A"}, {10, "10"}, {20, "0"}, {41, "2"}, {42, "2"}, {50, "90"}, {0, "ENDBLK"},
             {0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}, {0, "INSERT"}, {2, "B"}, {10, "0"}, {20, "100"},
             {0, "ENDSEC"}, {0, "EOF"}});
    // The end (1, 0) of the line in A is scaled to (2, 0), rotated to (0, 2), moved to (10, 2) by
    // the insert in B and to (10, 102) by the insert of B. The order matters: moving before
    // rotating would give another point. The insert of A within itself at (7, 7) adds nothing, so
    // one line remains.
    const Records g = Geometry(Read(text));
    EXPECT_EQ(status, kDxfOk);
    ASSERT_EQ(g.size(), 2u);
    EXPECT_NEAR(g[0].X, 10, 1e-4);
    EXPECT_NEAR(g[0].Y, 100, 1e-4);
    EXPECT_NEAR(g[1].X, 10, 1e-4);
    EXPECT_NEAR(g[1].Y, 102, 1e-4);
}

TEST_F(DxfReaderTest, DeeplyNestedBlocksStopAtTheNestingLimit) {
    // B0 holds a point at (1, 1); each further block inserts the one before, moved by 1 in X.
    Pairs p = {{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {2, "B0"}, {0, "POINT"}, {10, "1"}, {20, "1"},
               {0, "ENDBLK"}};
    // Five levels beyond the limit, so that the outer insert is clearly past it.
    const int depth = kMaxDxfBlockNesting + 5;
    for (int i = 1; i <= depth; ++i) {
        for (const auto& q : Pairs{{0, "BLOCK"}, {2, "B" + std::to_string(i)}, {0, "INSERT"},
                                   {2, "B" + std::to_string(i - 1)}, {10, "1"}, {0, "ENDBLK"}})
            p.push_back(q);
    }
    // Two inserts at the top level: one of the block exactly at the limit, which must still be
    // drawn, and one of the deepest block, which must give nothing.
    for (const auto& q : Pairs{{0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}, {0, "INSERT"},
                               {2, "B" + std::to_string(kMaxDxfBlockNesting)}, {0, "INSERT"},
                               {2, "B" + std::to_string(depth)}, {0, "ENDSEC"}, {0, "EOF"}})
        p.push_back(q);
    const Records g = Geometry(Read(Dxf(p)));
    // Reaching the limit is no error; the reader goes on and ends normally.
    EXPECT_EQ(status, kDxfOk);
    // The block at the limit holds its point; the blocks above it stay empty.
    ASSERT_EQ(g.size(), 2u);
    // The point starts at 1 and each level up to the limit moves it by 1 more.
    EXPECT_FLOAT_EQ(g[0].X, 1.0f + kMaxDxfBlockNesting);
}

TEST_F(DxfReaderTest, LineTypesKeepTwelveElementsTimesTheScale) {
    // The header scale of 2 applies to the pattern length as well as to the elements: 28 becomes
    // 56.
    Pairs p = {{0, "SECTION"}, {2, "HEADER"}, {9, "$LTSCALE"}, {40, "2"}, {0, "ENDSEC"}, {0, "SECTION"},
               {2, "TABLES"},  {0, "TABLE"}, {2, "LTYPE"},  {0, "LTYPE"},  {2, "CONTINUOUS"}, {73, "0"},
               {40, "0"},      {0, "LTYPE"}, {2, "LONG"},   {73, "14"},    {40, "28"}};
    // Gives 1, -2, 3, -4 and so on, a dash and a gap in turn. The twelfth element is -12 and is
    // stored as -24.
    for (int i = 0; i < 14; ++i) p.push_back({49, std::to_string(i % 2 == 0 ? 1 + i : -1 - i)});
    for (const auto& q : Pairs{{0, "ENDTAB"}, {0, "ENDSEC"}, {0, "EOF"}}) p.push_back(q);
    // The vector records do not matter here; the result is taken from the line type file.
    Read(Dxf(p));
    const auto types = LineTypes();
    // CONTINUOUS is the first type and gets number 0, so LONG is number 1.
    ASSERT_EQ(types.size(), 2u);
    EXPECT_EQ(types[1].Number, 1);
    // The count still tells the fourteen elements of the drawing, although only twelve are stored.
    // Code that walks the elements must therefore stop at twelve itself.
    EXPECT_EQ(types[1].ElementCount, 14);
    EXPECT_FLOAT_EQ(types[1].PatternLength, 56);
    EXPECT_FLOAT_EQ(types[1].Elements[0], 2);
    EXPECT_FLOAT_EQ(types[1].Elements[11], -24);
}

TEST_F(DxfReaderTest, OnlyEntitiesGiveUnknownLayersAndLineTypeZero) {
    const Records r = Read(Entities({{0, "LINE"}, {8, "WALLS"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "1"}}));
    // Both flags have to be set, so the masked value is compared with the two together and not
    // just with zero.
    EXPECT_EQ(flags & (kDxfUnknownLayer | kDxfUnknownLineType), kDxfUnknownLayer | kDxfUnknownLineType);
    // The four records looked at below come before or with the geometry, which is why the
    // unfiltered list is used.
    ASSERT_GE(r.size(), 4u);
    // A layer missing from the table is given the number 0 in the pen record.
    EXPECT_EQ(r[0].Op, 128);
    EXPECT_FLOAT_EQ(r[0].X, 0);
    EXPECT_EQ(r[1].Op, 152);
    // In a 152 record the bytes of the coordinates carry the layer name instead of numbers: a
    // length byte of 11, then WALLS filled up with blanks to ten characters and a closing zero.
    // Together that is 12 bytes, the room of three floats.
    const auto* bytes = reinterpret_cast<const uint8_t*>(&r[1].X);
    EXPECT_EQ(bytes[0], 11);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes + 1), 11), std::string("WALLS     \0", 11));
    EXPECT_EQ(r[3].Op, 22);
    EXPECT_FLOAT_EQ(r[3].X, 0);
}

TEST_F(DxfReaderTest, LayersAndExtentsFromTheTablesAndHeader) {
    // The corners of the extents become a 1 and a 5 record at the head of the file. Layers are
    // numbered in the order of the table from 0, so B, after 0 and A, is number 2.
    const std::string text =
        Dxf({{0, "SECTION"}, {2, "HEADER"}, {9, "$EXTMIN"}, {10, "1"}, {20, "2"}, {30, "0"}, {9, "$EXTMAX"},
             {10, "11"}, {20, "12"}, {30, "0"}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"},
             {2, "LAYER"}, {0, "LAYER"}, {2, "0"}, {0, "LAYER"}, {2, "A"}, {0, "LAYER"}, {2, "B"}, {0, "ENDTAB"},
             {0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}, {0, "POINT"}, {8, "B"}, {10, "3"}, {20, "4"},
             {0, "POINT"}, {8, "B"}, {10, "5"}, {20, "4"}, {0, "ENDSEC"}, {0, "EOF"}});
    const Records r = Read(text);
    ASSERT_GE(r.size(), 3u);
    EXPECT_EQ(r[0].Op, 1);
    EXPECT_FLOAT_EQ(r[0].X, 1);
    EXPECT_EQ(r[1].Op, 5);
    EXPECT_FLOAT_EQ(r[1].Y, 12);
    EXPECT_EQ(r[2].Op, 128);
    EXPECT_FLOAT_EQ(r[2].X, 2);
    // The second point on the same layer brings no second layer change.
    EXPECT_EQ(std::count_if(r.begin(), r.end(), [](const TVectorRecord& v) { return v.Op == 128; }), 1);
    // The layer is in the table this time, so the flag stays clear.
    EXPECT_EQ(flags & kDxfUnknownLayer, 0);
}

TEST_F(DxfReaderTest, ATextBecomesATextLine) {
    // The first text has both an insertion point (1, 2) and an alignment point (5, 6). Since
    // groups 72 and 73 ask for an alignment, the second point is the one that counts.
    const std::string text =
        Dxf({{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "STYLE"}, {0, "STYLE"}, {2, "STANDARD"},
             {3, "txt"}, {0, "ENDTAB"}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}, {0, "TEXT"}, {8, "0"},
             {7, "STANDARD"}, {10, "1"}, {20, "2"}, {40, "3.5"}, {50, "30"}, {1, "Gr\xFC\xDF"}, {72, "1"},
             {11, "5"}, {21, "6"}, {73, "2"}, {0, "TEXT"}, {1, ""}, {40, "1"}, {0, "ENDSEC"}, {0, "EOF"}});
    Read(text);
    const auto lines = Texts();
    ASSERT_EQ(lines.size(), 1u);  // the empty text gives no line
    const TTextLine& t = lines[0];
    // The line carries the name of the style, not the font file txt that the style refers to.
    EXPECT_EQ(t.FontFile.str(), "STANDARD");
    EXPECT_FLOAT_EQ(t.Height, 3.5f);
    EXPECT_NEAR(t.Rotation, 30, 1e-4);
    EXPECT_EQ(t.Alignment, 26 + 128);
    EXPECT_FLOAT_EQ(t.X, 5);
    EXPECT_FLOAT_EQ(t.Y, 6);
    // The umlaut and the sharp s arrive in the Windows character set, FC and DF, and are stored in
    // the DOS one, 81 and E1.
    EXPECT_EQ(t.Text.str(), "Gr\x81\xE1");
    // No width factor is given in the drawing, and 1 is the default.
    EXPECT_FLOAT_EQ(t.WidthFactor, 1);
    EXPECT_EQ(t.Kind, 'V');
}

TEST_F(DxfReaderTest, TextsAreConvertedByCodePageClassAndFromUtf8) {
    // Classes 0 and 2 turn Windows characters into DOS ones: E4 becomes 84 and B0 becomes F8.
    EXPECT_EQ(ConvertDxfText("\xE4\xB0", 0, false), "\x84\xF8");
    EXPECT_EQ(ConvertDxfText("\xE4\xB0", 2, false), "\x84\xF8");
    // Class 1 goes the other way, 84 to E4. The other three bytes check its replacements: C4 and
    // 9F become a hyphen, and a zero byte becomes FF. The explicit length of 4 is needed, as the
    // literal would otherwise end at the zero byte.
    EXPECT_EQ(ConvertDxfText(std::string("\x84\xC4\x9F\x00", 4), 1, false), std::string("\xE4-\x2D\xFF", 4));
    // In UTF-8 each of the two special letters takes two bytes, which must shrink to one character
    // each.
    EXPECT_EQ(ConvertDxfText("Gr\xC3\xBC\xC3\x9F", 0, true), "Gr\x81\xE1");
}

TEST_F(DxfReaderTest, EscapeLeavesNoVectorAndNoTextFile) {
    // Four hundred lines give the reader enough entities to be interrupted in the middle of its
    // work.
    Pairs p;
    for (int i = 0; i < 400; ++i)
        for (const auto& q : Pairs{{0, "LINE"}, {10, "0"}, {20, std::to_string(i)}, {11, "5"}, {21, std::to_string(i)}})
            p.push_back(q);
    // The key reaches the reader through the window's message queue.
    test::OpenTestWindow(640, 480);
    // 27 is the Escape character. Key and answer are both queued before the reader starts, since
    // Read returns only when it has finished.
    script::TypeChar(27);
    script::PushBoxAnswer(platform::IDYES);  // the abort is confirmed
    Read(Entities(p));
    EXPECT_EQ(status, kDxfCancelled);
    // Both outputs are removed, so the lines read before the abort cannot be taken for a whole
    // drawing.
    EXPECT_FALSE(test::PosixFileExists(Path("VekAR3.TMP")));
    EXPECT_FALSE(test::PosixFileExists(Path("VekAR2.TMP")));
}

TEST_F(DxfReaderTest, AFileThatCannotBeOpenedCreatesNoOutput) {
    // Calls the reader directly, because Read would first write an input file and afterwards load
    // the vector file that must not exist here.
    ReadDxfFile(Path("missing.dxf"), Path("VekAR3.TMP"), Path("VekAR2.TMP"), Path("Linetype.TMP"), status, flags);
    EXPECT_EQ(status, kDxfCannotOpen);
    EXPECT_FALSE(test::PosixFileExists(Path("VekAR3.TMP")));
}

TEST_F(DxfReaderTest, LightWeightPolylinesEllipsesAndSplinesAreRead) {
    // The bulge in group 42 belongs to the vertex before it, so the first segment is an arc. A
    // straight segment follows, and the closed flag adds a third back to the first vertex.
    const Records lw = Geometry(Read(Entities({{0, "LWPOLYLINE"}, {8, "0"}, {90, "3"}, {70, "1"}, {10, "0"},
                                                {20, "0"}, {42, "1"}, {10, "10"}, {20, "0"}, {10, "10"}, {20, "10"}})));
    EXPECT_EQ(Ops(lw), (std::vector<uint8_t>{11, 13, 11, 10, 11, 10}));
    // The axis end (20, 0) and the ratio 0.5 give half axes of 20 and 10. The curve arrives as a
    // row of points, and each of them must satisfy the ellipse equation.
    const Records e = Geometry(Read(Entities({{0, "ELLIPSE"}, {10, "0"}, {20, "0"}, {11, "20"}, {21, "0"},
                                               {40, "0.5"}, {41, "0"}, {42, "6.283185307179586"}})));
    ASSERT_GT(e.size(), 20u);
    for (const auto& r : e) {
        const double v = (r.X / 20.0) * (r.X / 20.0) + (r.Y / 10.0) * (r.Y / 10.0);
        EXPECT_NEAR(v, 1.0, 1e-4);
    }
    // A quadratic Bezier as a clamped B-spline: (0,0), (10,20), (20,0); its top is (10, 10).
    const Records s = Geometry(Read(Entities({{0, "SPLINE"}, {71, "2"}, {72, "6"}, {73, "3"}, {40, "0"}, {40, "0"},
                                               {40, "0"}, {40, "1"}, {40, "1"}, {40, "1"}, {10, "0"}, {20, "0"},
                                               {10, "10"}, {20, "20"}, {10, "20"}, {20, "0"}})));
    ASSERT_GT(s.size(), 10u);
    EXPECT_FLOAT_EQ(s.front().X, 0);
    EXPECT_NEAR(s.back().X, 20, 1e-4);
    float top = 0;
    // The braces copy the field into a float, so that std::max gets two arguments of the same type
    // and no reference to the field itself.
    for (const auto& r : s) top = std::max(top, float{r.Y});
    // The tolerance is wider here because the highest of the computed points need not fall exactly
    // on the top of the curve.
    EXPECT_NEAR(top, 10, 0.01);
}

// The damaged drawings of tests/fixtures/broken/dxf, each with the status it must give.
TEST_F(DxfReaderTest, DamagedDrawingsGiveTheirStatus) {
    // Each row of the table names a drawing and its status, so a new damaged file needs only a row
    // and no change here.
    const std::string table = test::FixturePath("broken/dxf/expected.txt");
    const int cases = test::ForEachFixtureRow(table, [&](std::istringstream& fields) {
        std::string name;
        // A row without a status leaves -1, which no uint8_t can equal, so the row fails instead
        // of passing by accident.
        int expected = -1;
        fields >> name >> expected;
        SCOPED_TRACE(name);
        script::PushBoxAnswer(platform::IDOK);  // a version notice, if any
        ReadDxfFile(test::FixturePath("broken/dxf/" + name), Path("VekAR3.TMP"), Path("VekAR2.TMP"),
                    Path("Linetype.TMP"), status, flags);
        // An answer that no box asked for would otherwise stay queued and be given to a later
        // drawing.
        script::Reset();
        script::SetScripted(true);
        EXPECT_EQ(status, expected);
        // A vector record takes 13 bytes, its code and three floats. However the reading ends, the
        // file must consist of whole records, or those who read it later would lose step.
        EXPECT_EQ(test::ReadFileBytes(Path("VekAR3.TMP")).size() % 13, 0u);
    });
    // Without this count an empty table would pass the test with nothing checked.
    EXPECT_GE(cases, 10);
}

// What the reader tells beyond its status: values that are no numbers (how many, and the
// line of the first), a file that ends inside a section, and a binary drawing.
struct ReportCase {
    // Becomes the suffix of the test name, so letters, digits and underscores only.
    const char* name;
    std::string text;
    uint8_t status;
    int64_t unreadable;
    // Counted from 1 over all lines of the file; 0 means that nothing was unreadable.
    int64_t firstLine;
    // The text as the report gives it, which may differ from the bytes in the file where they are
    // not printable.
    std::string firstText;
    bool endedEarly;
    bool binary;
};

// Takes files, status and flags from the reader's fixture and adds one table row for each run.
class DxfReportTest : public DxfReaderTest, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(DxfReportTest, TellsWhatItCouldNotRead) {
    const ReportCase& c = GetParam();
    test::WriteFileText(Path("in.dxf"), c.text);
    // A new report for each case, so that no counts are carried over.
    TDxfReadReport report;
    ReadDxfFile(Path("in.dxf"), Path("VekAR3.TMP"), Path("VekAR2.TMP"), Path("Linetype.TMP"), status, flags, report);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(report.Import.Unreadable, c.unreadable);
    EXPECT_EQ(report.Import.FirstLine, c.firstLine);
    EXPECT_EQ(report.Import.FirstText, c.firstText);
    EXPECT_EQ(report.Import.EndedEarly, c.endedEarly);
    EXPECT_EQ(report.Binary, c.binary);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DxfReportTest,
    ::testing::Values(
        ReportCase{"Sound", Entities({{0, "LINE"}, {10, "1"}, {20, "2"}}), 0, 0, 0, "", false, false},
        ReportCase{"NoEofAfterTheLastSection", "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n", 0, 0, 0, "", false, false},
        ReportCase{"TwoValuesThatAreNoNumbers",
                   Entities({{0, "LINE"}, {10, "1,5"}, {20, "2"}, {11, "x"}, {100, "AcDbLine"}}), 0, 2, 8, "1,5", false,
                   false},
        ReportCase{"CutInsideEntities", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n1\n", 0, 0, 0, "", true, false},
        ReportCase{"CutBetweenCodeAndValue", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n", 0, 0, 0, "", true, false},
        ReportCase{"GroupCodeOfLetters", "0\nSECTION\n2\nENTITIES\nzz\u00e9\n1\n", 5, 1, 5, "zz??", false, false},
        ReportCase{"Binary", std::string("AutoCAD Binary DXF\r\n\x1a\0", 22), 5, 0, 0, "", false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Values too large for a number leave their entity out; one too small is 0.
TEST_F(DxfReaderTest, ValuesBeyondTheRangeOfNumbersLeaveTheirEntityOut) {
    // 1e999 is beyond even a double and takes its whole line out. 1e-999 is too small for one and
    // counts as 0, so the second line remains and runs from (0, 0) to (2, 2).
    const Records r = Geometry(Read(Entities({{0, "LINE"}, {10, "1e999"}, {20, "0"}, {11, "1"}, {21, "1"},
                                              {0, "LINE"}, {10, "1e-999"}, {20, "0"}, {11, "2"}, {21, "2"}})));
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(+r[0].X, 0.0f);
    EXPECT_EQ(+r[1].X, 2.0f);
}

}  // namespace
}  // namespace zevo
