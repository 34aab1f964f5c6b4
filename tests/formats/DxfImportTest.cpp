// The DXF import: dashing by line types, closing pen groups, the distribution of DXF layers
// onto the drawing layers and of the texts into the sign text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "formats/DxfImport.h"
#include "formats/DxfReader.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/ShellTestSupport.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "text/SignText.h"

namespace zevo {
namespace {

namespace script = platform::script;
using Records = std::vector<TVectorRecord>;

// The default tolerance of 1e-4 absorbs float rounding in computed cut points, so a dash end need
// not match to the last bit.
void ExpectRecords(const Records& got, const Records& want, float tolerance = 1e-4f) {
    test::ExpectRecordsNear(got, want, tolerance);
}

// The import steps exchange data through work files with fixed names in the program folder. A test
// therefore writes its input under such a name, runs one step and reads the result back from the
// same folder.
class DxfImportTest : public test::ProgramFolderTest {
protected:
    // The table is the bare records one after another, without a header. An empty vector still
    // writes an empty file; memcpy is skipped then because data() of an empty vector may be null.
    void WriteLineTypes(const std::vector<TLineTypeRecord>& types) {
        std::vector<uint8_t> bytes(types.size() * sizeof(TLineTypeRecord));
        if (!types.empty()) std::memcpy(bytes.data(), types.data(), bytes.size());
        test::WriteFileBytes(Path("Linetype.TMP"), bytes);
    }
    // Positive elements are dashes, negative ones gaps and zeros dots, so {5, -5} draws 5 and
    // skips 5. ElementCount takes the full number of elements while the copy stops at twelve, and
    // t{} leaves the unused places at zero.
    static TLineTypeRecord Type(uint8_t number, float length, std::vector<float> elements) {
        TLineTypeRecord t{};
        t.Number = number;
        t.ElementCount = static_cast<uint8_t>(elements.size());
        t.PatternLength = length;
        for (size_t i = 0; i < elements.size() && i < 12; ++i) t.Elements[i] = elements[i];
        return t;
    }
};

TEST_F(DxfImportTest, AFiveFiveLineTypeCutsATwentyTwoMillimetreLineIntoThreeDashes) {
    WriteLineTypes({Type(0, 0, {}), Type(1, 10, {5, -5})});
    // The 22 record selects line type 1 for the line from 0 to 22. The pattern of length 10 draws
    // 0 to 5, 10 to 15 and 20 to 22, the last dash being cut short by the end of the line. The 22
    // record itself is gone from the result.
    test::WriteRecordFile(Path("VekAR1.TMP"), {{22, 1, 0, 0}, {11, 0, 0, 0}, {10, 22, 0, 0}});
    ApplyLineTypes();
    ExpectRecords(test::ReadRecordFile(Path("VekAR1.TMP")),
                  {{11, 0, 0, 0}, {10, 5, 0, 0}, {11, 10, 0, 0}, {10, 15, 0, 0}, {11, 20, 0, 0}, {10, 22, 0, 0}});
    // The step uses the table up, so its line types do not linger in the folder for a later
    // import.
    EXPECT_FALSE(test::PosixFileExists(Path("Linetype.TMP")));
}

TEST_F(DxfImportTest, ThePatternRunsOnAcrossSegments) {
    WriteLineTypes({Type(0, 0, {}), Type(1, 10, {5, -5})});
    // The first segment uses 3 of the 5 mm dash, so the second draws the remaining 2 up to (3, 2),
    // skips 5 to (3, 7) and draws the last 2 to (3, 9). If the pattern restarted at the corner,
    // the gap would begin at (3, 5) instead.
    test::WriteRecordFile(Path("VekAR1.TMP"), {{22, 1, 0, 0}, {11, 0, 0, 0}, {10, 3, 0, 0}, {10, 3, 9, 0}});
    ApplyLineTypes();
    ExpectRecords(test::ReadRecordFile(Path("VekAR1.TMP")),
                  {{11, 0, 0, 0}, {10, 3, 0, 0}, {10, 3, 2, 0}, {11, 3, 7, 0}, {10, 3, 9, 0}});
}

TEST_F(DxfImportTest, SolidCasesLeaveTheLinesAlone) {
    struct Case {
        const char* name;
        float number;  // the line type the drawing selects
        std::vector<TLineTypeRecord> types;
        // True when the vector file must stay as it is, with its 22 record. Otherwise the line
        // stays whole but the 22 record is taken out.
        bool keepsTypeRecord;
    };
    // Apart from the first case, each gives a reason why no dashes can be cut: no length to
    // advance by, no gap, no dash, or a number past the two entries of the table.
    const std::vector<Case> cases = {
        {"one line type: nothing happens", 1, {Type(0, 10, {5, -5})}, true},
        {"pattern length 0", 1, {Type(0, 0, {}), Type(1, 0, {5, -5})}, false},
        {"one element", 1, {Type(0, 0, {}), Type(1, 5, {5})}, false},
        {"only dots", 1, {Type(0, 0, {}), Type(1, 5, {0, 0})}, false},
        {"number beyond the table", 5, {Type(0, 0, {}), Type(1, 10, {5, -5})}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both files are written anew for each case, because the step deletes the table and may
        // have rewritten the vector file.
        WriteLineTypes(c.types);
        const Records lines = {{22, c.number, 0, 0}, {11, 0, 0, 0}, {10, 22, 0, 0}};
        test::WriteRecordFile(Path("VekAR1.TMP"), lines);
        ApplyLineTypes();
        ExpectRecords(test::ReadRecordFile(Path("VekAR1.TMP")),
                      c.keepsTypeRecord ? lines : Records{{11, 0, 0, 0}, {10, 22, 0, 0}});
        // The table is removed in each case, even where the vector file is left untouched.
        EXPECT_FALSE(test::PosixFileExists(Path("Linetype.TMP")));
    }
}

TEST_F(DxfImportTest, PenGroupsAreClosedBehindTheirPenAndNameRecords) {
    test::WriteRecordFile(Path("VekAR2.TMP"), {{1, 2, 3, 4}});
    // A 128 record opens a pen group. Pen 1 has the three sides of a triangle as separate lines,
    // each with its own 11 start, which must be joined; the single line of pen 2 must stay in its
    // own group.
    test::WriteRecordFile(Path("VekAR1.TMP"),
                          {{128, 1, 0, 0}, {11, 0, 0, 0}, {10, 10, 0, 0}, {11, 10, 0, 0}, {10, 10, 10, 0},
                           {11, 10, 10, 0}, {10, 0, 0, 0}, {128, 2, 0, 0}, {11, 50, 50, 0}, {10, 60, 50, 0}});
    CloseImportedContours();
    const Records r = test::ReadRecordFile(Path("VekAR1.TMP"));
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(r[0].Op, 128);
    // Stays 0 if no second 128 record turns up, so the assertion after the loop fails instead of
    // the later lookups reading outside the group.
    size_t second = 0;
    for (size_t i = 1; i < r.size(); ++i)
        if (r[i].Op == 128) second = i;
    // A value above 1 also guarantees at least one record between the two pen records, which the
    // accesses to r[1] and r[second - 1] need.
    ASSERT_GT(second, 1u);
    EXPECT_FLOAT_EQ(r[second].X, 2);
    // The triangle of pen 1 is one closed contour: one start, back at its start.
    size_t starts = 0;
    // The comparison adds 1 for each start record; three separate sides would give 3.
    for (size_t i = 1; i < second; ++i) starts += r[i].Op == 11;
    EXPECT_EQ(starts, 1u);
    EXPECT_FLOAT_EQ(r[1].X, r[second - 1].X);
    EXPECT_FLOAT_EQ(r[1].Y, r[second - 1].Y);
    // The text records came back under their name.
    EXPECT_EQ(test::ReadRecordFile(Path("VekAR2.TMP")).size(), 1u);
    EXPECT_FALSE(test::PosixFileExists(Path("VekAR10.TMP")));
}

// Builds a drawing with the seventeen layers L0 to L16, one more than layers 0 to 15 can take.
// Layers 3, 15 and 16 each get a line and a text whose position and wording carry the layer
// number, so a record found anywhere tells where it came from.
std::string LayeredDxf() {
    std::string s = "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n";
    for (int i = 0; i <= 16; ++i) s += "0\nLAYER\n2\nL" + std::to_string(i) + "\n";
    s += "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    for (int layer : {3, 15, 16}) {
        const std::string x = std::to_string(layer);
        s += "0\nLINE\n8\nL" + x + "\n10\n" + x + "\n20\n0\n11\n" + x + "\n21\n5\n";
        s += "0\nTEXT\n8\nL" + x + "\n10\n" + x + "\n20\n1\n40\n2.5\n1\nT" + x + "\n";
    }
    return s + "0\nENDSEC\n0\nEOF\n";
}

TEST_F(DxfImportTest, DxfLayerSixteenLandsOnLayerZeroWithSixteenLayers) {
    test::OpenTestWindow(800, 600);
    // MaxLayer is the highest layer number, not the count: 15 means sixteen layers, 0 to 15.
    MaxLayer = 15;
    test::WriteFileText(Path("layers.dxf"), LayeredDxf());
    // Answers are queued before the import starts, as the box is answered from the script while
    // the import is running.
    script::PushBoxAnswer(platform::IDNO);  // keep the tool names
    ImportDxfFile(Path("layers.dxf"), false);
    const Records layer3 = test::ReadRecordFile(Path("Layer3.TMP"));
    const Records layer15 = test::ReadRecordFile(Path("Layer15.TMP"));
    const Records layer0 = test::ReadRecordFile(Path("Layer0.TMP"));
    // Exactly two records, the start and end of the line: no pen or line type records reach the
    // layer file.
    ASSERT_EQ(layer3.size(), 2u);
    EXPECT_FLOAT_EQ(layer3[0].X, 3);
    ASSERT_EQ(layer15.size(), 2u);
    EXPECT_FLOAT_EQ(layer15[0].X, 15);
    ASSERT_EQ(layer0.size(), 2u);
    // The coordinate 16 shows that this line came from L16 and not from L0, which has no entities.
    EXPECT_FLOAT_EQ(layer0[0].X, 16);
    // The texts follow their layers into the sign text.
    ReadSignParams(SignParams);
    // The unary plus passes a plain value to the macro instead of a reference to the field.
    ASSERT_EQ(+SignParams.LineCount, 3);
    const auto bytes = test::ReadFileBytes(Path("HS01.TMP"));
    // The sign text file is a header of 379 bytes followed by 219 bytes for each line, here 379 +
    // 657 = 1036.
    ASSERT_EQ(bytes.size(), 379u + 3u * 219u);
    std::vector<uint16_t> layers;
    std::vector<std::string> texts;
    for (int i = 0; i < 3; ++i) {
        TTextLine line;
        // The third line starts at 379 + 438 = 817. The copy relies on TTextLine having the same
        // 219 bytes as a line in the file.
        std::memcpy(static_cast<void*>(&line), bytes.data() + 379 + 219 * i, sizeof line);
        layers.push_back(line.Layer);
        texts.push_back(line.Text.str());
    }
    // The texts keep the order of the drawing, and the text from L16 goes to layer 0 just as its
    // line did.
    EXPECT_EQ(layers, (std::vector<uint16_t>{3, 15, 0}));
    EXPECT_EQ(texts, (std::vector<std::string>{"T3", "T15", "T16"}));
}

TEST_F(DxfImportTest, TheSignTextStopsAtFourThousandLinesWithAWarning) {
    ReadSignParams(SignParams);
    // One place is left below the limit of 4000, so of the two imported lines the first fits and
    // the second does not.
    PutSignParams(SignParams, 3999);
    std::vector<uint8_t> body(static_cast<size_t>(3999) * 219, 0);
    auto bytes = test::ReadFileBytes(Path("HS01.TMP"));
    // Only the header is kept; 3999 zeroed lines are then put behind it so that the file length
    // agrees with the stored line count.
    bytes.resize(379);
    bytes.insert(bytes.end(), body.begin(), body.end());
    test::WriteFileBytes(Path("HS01.TMP"), bytes);
    TTextLine line;
    // Clears the whole record, padding included, before its bytes are written to a file.
    std::memset(static_cast<void*>(&line), 0, sizeof line);
    line.Kind = 'V';
    line.Text = "A";
    std::vector<uint8_t> two(2 * sizeof line);
    std::memcpy(two.data(), &line, sizeof line);
    std::memcpy(two.data() + sizeof line, &line, sizeof line);
    test::WriteFileBytes(Path("VekAR2.TMP"), two);
    script::PushBoxAnswer(platform::IDOK);
    AppendImportedTextLines();
    // The parameters are read again so that the check sees the count the import stored, not the
    // one set up above.
    ReadSignParams(SignParams);
    EXPECT_EQ(+SignParams.LineCount, 4000);
    EXPECT_EQ(test::ReadFileBytes(Path("HS01.TMP")).size(), 379u + 4000u * 219u);
    // One box for the whole import, not one for each line.
    ASSERT_EQ(test::Boxes().size(), 1u);
}

// ---- Damaged and absurd drawings ----------------------------------------------------------------

std::string LayerPath(const std::string& folder, int layer) { return folder + "Layer" + std::to_string(layer) + ".TMP"; }

// The bytes of every layer file, to show that a refused import touched none of them.
std::vector<std::vector<uint8_t>> LayerBytes(const std::string& folder) {
    std::vector<std::vector<uint8_t>> all;
    // The range follows MaxLayer, so it must be set before the first snapshot and stay the same
    // until the second, or the two lists would differ in length.
    for (int layer = 0; layer <= MaxLayer; ++layer) all.push_back(test::ReadFileBytes(LayerPath(folder, layer)));
    return all;
}

// The fixed seed makes the bytes repeatable: the output sequence of mt19937 is laid down by the
// C++ standard, so a failure can be reproduced on another platform.
std::string RandomBytes(size_t size, uint32_t seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
    return bytes;
}

// The bytes are a std::string because a drawing may contain zero bytes. The name becomes part of
// the test name and so may hold only letters, digits and underscores.
struct RefusedDrawing {
    const char* name;
    std::string bytes;
    std::vector<std::string> told;  // parts of the box text
};

class DxfRefusedTest : public DxfImportTest, public ::testing::WithParamInterface<RefusedDrawing> {};

// A drawing the reader cannot read is refused with its own box and leaves every layer as it was.
TEST_P(DxfRefusedTest, GivesItsMessageAndLeavesTheLayers) {
    const RefusedDrawing& c = GetParam();
    test::OpenTestWindow(800, 600);
    MaxLayer = 15;
    test::WriteRecordFile(LayerPath(Folder(), 0), {{11, 1, 2, 0}, {10, 3, 4, 0}});
    test::WriteRecordFile(LayerPath(Folder(), 5), {{11, 5, 5, 0}, {10, 6, 6, 0}});
    // Taken after the two layers are filled and before the import, so that the comparison at the
    // end covers layers with content as well as the others.
    const auto before = LayerBytes(Folder());
    test::WriteFileBytes(Path("bad.dxf"), std::vector<uint8_t>(c.bytes.begin(), c.bytes.end()));
    // A single answer is enough, because a refused drawing does not get as far as the question
    // about the tool names.
    script::PushBoxAnswer(platform::IDOK);
    ImportDxfFile(Path("bad.dxf"), true);
    // An assertion, since the next line takes the first box and must not run without one.
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    const std::string text = script::BoxesShown()[0].text;
    for (const std::string& part : c.told) EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
    EXPECT_EQ(LayerBytes(Folder()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DxfRefusedTest,
    ::testing::Values(
        RefusedDrawing{"RandomBytes", RandomBytes(64 * 1024, 69), {"DXF-Datei", "Keine Gruppennummer in Zeile 1:"}},
        RefusedDrawing{"BinaryDxf", std::string("AutoCAD Binary DXF\r\n\x1a\0\0\0SECTION\0", 29),
                       {"DXF wird nicht gelesen", "ASCII-DXF"}},
        // A sound start, then a group code that is no number: its line and text are named.
        RefusedDrawing{"LettersForAGroupCode", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n0\n20\n0\nX1\n5\n",
                       {"DXF-Datei", "Zeile 11:", "\"X1\""}},
        // More values that are no numbers than values that are.
        RefusedDrawing{"MostlyUnreadableValues",
                       "0\nLINE\n10\nab\n20\ncd\n11\nef\n21\ngh\n40\nij\n41\nkl\n42\nmn\n43\nop\n",
                       {"fast nur Datenm", "Zeile 4:", "\"ab\""}}),
    [](const auto& info) { return std::string(info.param.name); });

// The circle of radius 1e30, the spline that claims two billion control points and the
// polyline with a vertex at 1e308 are skipped and named in one warning; the sound line and
// circle arrive.
TEST_F(DxfImportTest, EntitiesBeyondTheLimitsAreSkippedAndCountedInOneWarning) {
    test::OpenTestWindow(800, 600);
    MaxLayer = 15;
    CurrentLayer = 0;
    // The spline gives four control points but claims 2000000000 of them, so the claimed count
    // must not decide how much memory is taken. The polyline has sound vertices on both sides of
    // the one at 1e308, which fits a double but not a float.
    test::WriteFileText(Path("huge.dxf"),
                        "0\nSECTION\n2\nENTITIES\n"
                        "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n10\n21\n0\n"
                        "0\nCIRCLE\n8\n0\n10\n0\n20\n0\n40\n1e30\n"
                        "0\nSPLINE\n8\n0\n71\n3\n73\n2000000000\n10\n0\n20\n0\n10\n1\n20\n1\n10\n2\n20\n0\n10\n3\n20\n1\n"
                        "0\nPOLYLINE\n8\n0\n66\n1\n70\n0\n0\nVERTEX\n8\n0\n10\n0\n20\n0\n"
                        "0\nVERTEX\n8\n0\n10\n1e308\n20\n0\n0\nVERTEX\n8\n0\n10\n5\n20\n5\n0\nSEQEND\n"
                        "0\nCIRCLE\n8\n0\n10\n50\n20\n50\n40\n5\n"
                        "0\nENDSEC\n0\nEOF\n");
    // The answers are used in the order they are queued: first the question, then the warning.
    script::PushBoxAnswer(platform::IDNO);  // keep the tool names
    script::PushBoxAnswer(platform::IDOK);  // the warning
    ImportDxfFile(Path("huge.dxf"), false);
    ASSERT_EQ(script::BoxesShown().size(), 2u);
    const std::string text = script::BoxesShown()[1].text;
    // The literal is split after \xFC because the following b is a hexadecimal digit and would be
    // taken into the escape.
    EXPECT_NE(text.find("1 Kreis, 1 Polylinie, 1 Spline \xFC" "bersprungen"), std::string::npos) << text;
    EXPECT_NE(text.find("1000000 mm"), std::string::npos) << text;
    const Records layer = test::ReadRecordFile(LayerPath(Folder(), 0));
    bool lineEnd = false;
    size_t onCircle = 0;
    for (const TVectorRecord& r : layer) {
        // Checks each record against the limit of 1000000 mm that the warning names.
        EXPECT_LE(std::fabs(+r.X), 1e6f);
        EXPECT_LE(std::fabs(+r.Y), 1e6f);
        lineEnd = lineEnd || (r.X == 10 && r.Y == 0);
        // The circle is looked for by distance: a record counts when it lies 5 from (50, 50),
        // within 0.01. More than ten such points show that the circle arrived.
        onCircle += std::fabs(std::hypot(r.X - 50.0, r.Y - 50.0) - 5) < 0.01;
    }
    EXPECT_TRUE(lineEnd);
    EXPECT_GT(onCircle, 10u);
    // Nothing of the polyline: none of its sound segments is left behind on its own.
    for (const TVectorRecord& r : layer) EXPECT_FALSE(r.X == 5 && r.Y == 5);
}

// A drawing cut inside its ENTITIES section brings what came before the cut and says so.
TEST_F(DxfImportTest, ADrawingCutInItsEntitiesSaysSo) {
    test::OpenTestWindow(800, 600);
    MaxLayer = 15;
    // The first cut falls after a complete pair, the second between a group code and its value.
    // Both must be noticed.
    for (const char* cut : {"0\nLINE\n8\n0\n10\n20\n", "0\nLINE\n8\n0\n10\n"}) {
        SCOPED_TRACE(cut);
        // Clears the boxes and answers of the previous pass; otherwise the count of two boxes
        // would fail in the second one.
        script::Reset();
        script::SetScripted(true);
        // Empties the layer, so that the line from the first pass cannot satisfy the checks of the
        // second.
        test::WriteRecordFile(LayerPath(Folder(), 0), {});
        test::WriteFileText(Path("cut.dxf"),
                            std::string("0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n10\n21\n0\n") + cut);
        script::PushBoxAnswer(platform::IDNO);  // keep the tool names
        script::PushBoxAnswer(platform::IDYES);  // the question: keep what was read
        ImportDxfFile(Path("cut.dxf"), false);
        ASSERT_EQ(script::BoxesShown().size(), 2u);
        EXPECT_NE(script::BoxesShown()[1].text.find("endet vorzeitig"), std::string::npos) << script::BoxesShown()[1].text;
        EXPECT_NE(script::BoxesShown()[1].text.find("cut.dxf"), std::string::npos) << script::BoxesShown()[1].text;
        const Records layer = test::ReadRecordFile(LayerPath(Folder(), 0));
        // At least two, because the test leaves open whether the cut line adds records of its own;
        // the sound line comes first and ends at 10.
        ASSERT_GE(layer.size(), 2u);
        EXPECT_FLOAT_EQ(layer[1].X, 10);
    }
}

}  // namespace
}  // namespace zevo
