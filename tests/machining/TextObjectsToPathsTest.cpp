// Layers with their sign texts written as paths: the plain copy with pen records, the tool
// mode's headers, questions and machined contours, and the serial-number fields of text
// lines. The font engine is a fake that writes one contour start per line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/CurveFlattening.h"
#include "core/GeneralSettings.h"
#include "core/MachiningSections.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "core/ToolRecord.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "machining/TextObjectsToPaths.h"
#include "platform/Script.h"
#include "platform/SystemInfo.h"
#include "reliefmodel/MachiningFeature.h"
#include "reliefmodel/PropertyStore.h"
#include "support/TestSupport.h"
#include "support/ToolPathBlocks.h"
#include "support/VectorFiles.h"
#include "text/SignText.h"
#include "text/SignTextDrawing.h"
#include "text/TextToPaths.h"

namespace zevo {
namespace {

using Records = std::vector<TVectorRecord>;

// A copy of the fixture's folder for WriteSignText, which is a free function and has no access to
// the fixture. SetUp must set it before the first sign text is written.
std::string g_folder;
std::vector<int16_t> g_answers;  // the answers of the tool question, in order
int g_questions = 0;

// The defaults go in first, because applied afterwards they would overwrite the position, text and
// layer given by the test.
TTextLine Line(float x, float y, uint16_t layer, const std::string& text) {
    TTextLine line{};
    SetDefaultTextLine(line);
    line.X = x;
    line.Y = y;
    line.Text = text;
    line.Layer = layer;
    return line;
}

// Builds the whole file in memory: the head, whose LineCount has to match what follows, then one
// record of fixed size per line. Each call replaces the earlier file. The sign number nr is what
// the serial-number fields are filled from.
void WriteSignText(const std::vector<TTextLine>& lines, int32_t nr = 1) {
    TSignParams head{};
    InitSignParams(head);
    head.LineCount = static_cast<int16_t>(lines.size());
    head.Nr = nr;
    std::vector<uint8_t> bytes(kSignParamsSize);
    std::memcpy(bytes.data(), &head, kSignParamsSize);
    for (const TTextLine& line : lines) {
        // The record on file may be longer than the structure; the zeroed buffer gives the
        // remainder a defined content. The structure must not be larger than kTextLineRecordSize,
        // or the copy would run past the buffer.
        std::vector<uint8_t> record(kTextLineRecordSize, 0);
        std::memcpy(record.data(), &line, sizeof line);
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    test::WriteFileBytes(g_folder + kSignTextFile, bytes);
}

// The font engine: one contour start at the line's position per line, into the channel.
void FakeOutlines(const TSignParams&, TTextLine& line, const TTextLineFrame&, uint8_t channel) {
    // Channel 0 gets no output from the fake.
    if (channel == 0) return;
    // The record carries the line's own position, so a test can tell from X which line was
    // written, and in what order. It passes through the shared RecordBuffer, from which
    // WriteChannel takes one record.
    RecordBuffer[0] = TVectorRecord{op::ContourStart, line.X, line.Y, 0};
    uint16_t written = 0;
    WriteChannel(channel, 1, written);
}

// Counts each question and hands out the queued answers from the front. In these tests 1 cancels
// and 2 goes on; once the queue is empty the answer is 0, so an unexpected question shows up in
// g_questions and does not block.
int16_t ScriptedAnswer(const std::string&, const std::string&) {
    ++g_questions;
    if (g_answers.empty()) return 0;
    const int16_t a = g_answers.front();
    g_answers.erase(g_answers.begin());
    return a;
}

TLayerList List(std::initializer_list<uint8_t> layers) {
    TLayerList list{};
    // Filled with the end mark before the layers are copied over the front, so the list is
    // terminated right after the last one given. Zeros would not do as a filler, because layer 0
    // can itself be listed. The layers must be fewer than the array holds, or no end mark remains.
    list.fill(kLayerListEnd);
    std::copy(layers.begin(), layers.end(), list.begin());
    return list;
}

class TextObjectsToPathsTest : public test::ProgramFolderTest {
protected:
    // The parameter store has to be loaded before its machining section is read and written back,
    // and g_folder set before WriteSignText. The last call leaves a sign text without lines, so
    // tests about layers alone need not write one.
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadParamStore();
        OpenMessageFile();
        g_folder = Folder();
        g_answers.clear();
        g_questions = 0;
        OutputTextLineTestSeam = FakeOutlines;
        AskToolForLayerTestSeam = ScriptedAnswer;
        PlateRect = TWorldRect{1, -100, -100, 5, 200, 200};
        // Plunges without ramps, no holding tabs.
        TMachiningProperties props{};
        // Read, changed and written back whole, so the other values of the section keep what the
        // store holds.
        ReadParamSection(kMachiningPropertySection, &props, sizeof props);
        props.Value32 = 0;
        props.Value45 = 0;
        WriteParamSection(kMachiningPropertySection, &props, sizeof props);
        WriteSignText({});
    }
    void TearDown() override {
        OutputTextLineTestSeam = nullptr;
        AskToolForLayerTestSeam = nullptr;
        ProgramFolderTest::TearDown();
    }
    // Runs the conversion and returns what it wrote. Tools, layers, sign text and answers must be
    // in place before the call, as everything is read from the files and globals during it.
    Records Convert(std::initializer_list<uint8_t> layers, bool toolMode, bool penRecords) {
        WriteTextObjectsAsPaths(WorkFolder + kSignTextFile, WorkFolder + "Out.TMP", List(layers), toolMode, penRecords);
        return test::ReadRecordFile(Path("Out.TMP"));
    }
};

TEST_F(TextObjectsToPathsTest, PlainListWithPenRecordsWritesLayersInListOrderWithTheirLines) {
    test::WriteRecordFile(Path("Layer4.TMP"), {{op::ContourStart, 4, 4, 0}, {op::Point, 5, 4, 0}});
    test::WriteRecordFile(Path("Layer1.TMP"), {{op::ContourStart, 1, 1, 0}, {op::Point, 2, 1, 0}});
    WriteSignText({Line(40, 41, 4, "A"), Line(42, 43, 4, "B"), Line(10, 11, 1, "")});
    const Records out = Convert({4, 1}, false, true);
    EXPECT_EQ(CalcErrorCode, 0);
    // The eight records are a pen record, two points and two text outlines for layer 4, then a pen
    // record and two points for layer 1.
    ASSERT_EQ(out.size(), 8u);
    EXPECT_EQ(out[0].Op, op::PenChange);
    EXPECT_EQ(+out[0].X, 0.0f);
    EXPECT_EQ(+out[1].X, 4.0f);
    EXPECT_EQ(+out[3].X, 40.0f);  // the outlines of layer 4's two lines
    EXPECT_EQ(+out[4].X, 42.0f);
    EXPECT_EQ(out[5].Op, op::PenChange);
    // X of the pen record is the position in the list, counted from 0, and not the layer number:
    // layer 4 comes first and has 0, layer 1 comes second and has 1.
    EXPECT_EQ(+out[5].X, 1.0f);
    EXPECT_EQ(+out[6].X, 1.0f);  // layer 1; its line without text writes nothing
    EXPECT_EQ(out.size(), 8u);
}

TEST_F(TextObjectsToPathsTest, NothingToWriteGivesOneHundred) {
    test::WriteRecordFile(Path("Layer3.TMP"), {});
    // Pen records are asked for here, yet the output stays empty: a layer without records or text
    // lines does not get a pen record either.
    const Records out = Convert({3}, false, true);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(CalcErrorCode, 100);
}

TEST_F(TextObjectsToPathsTest, CancelledToolQuestionStopsWithNothingWrittenAfterIt) {
    StoreToolRecord(test::MakeTool(5, 1, 2, 1), 1);
    // Tool number 0 stands for no tool and brings up the question for layer 2. Layer 1 has tool 5
    // and is converted before the question is asked.
    StoreToolRecord(test::MakeTool(0, 1, 2, 1), 2);
    test::WriteRecordFile(Path("Layer1.TMP"), {{op::ContourStart, 0, 0, 0}, {op::Point, 5, 0, 0}});
    test::WriteRecordFile(Path("Layer2.TMP"), {{op::ContourStart, 9, 9, 0}, {op::Point, 9, 19, 0}});
    WriteSignText({Line(50, 50, 2, "X")});
    g_answers = {1};  // Abbruch
    const Records out = Convert({1, 2}, true, false);
    EXPECT_EQ(CalcErrorCode, 1);
    EXPECT_EQ(g_questions, 1);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back().Op, op::PathEnd);  // layer 1's block, finished
    // X 9 occurs only in the contour of layer 2 and X 50 only in its text line, so these two loops
    // show that neither followed the cancelled question.
    for (const TVectorRecord& r : out) EXPECT_NE(+r.X, 9.0f);
    for (const TVectorRecord& r : out) EXPECT_NE(+r.X, 50.0f);
}

TEST_F(TextObjectsToPathsTest, OkWithoutToolCopiesContoursWithoutHeader) {
    StoreToolRecord(test::MakeTool(0, 1, 2, 1), 2);
    test::WriteRecordFile(Path("Layer2.TMP"), {{op::ContourStart, 9, 9, -2}, {op::Point, 9, 19, 0}});
    g_answers = {2};  // OK
    const Records out = Convert({2}, true, false);
    EXPECT_EQ(CalcErrorCode, 0);
    // Two records mean that neither the 12 header records nor the closing PathEnd was written. The
    // mark -2 on the contour start has no effect here, since there is no tool radius to offset by.
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].Op, op::ContourStart);
}

// A layer whose tool has no depth per pass is cut at its full depth: one beep for the
// layer and a pause of 500 ms after it; a tool with a depth per pass neither.
TEST_F(TextObjectsToPathsTest, MissingDepthPerPassBeepsOnceAndPausesAfterTheLayer) {
    const struct {
        const char* name;
        float depthPerPass;
        size_t beeps;
        // The totals are for two layers: one beep and 500 ms each make two beeps and 1000 ms.
        uint32_t pause;
    } cases[] = {{"missing", 0, 2, 1000}, {"given", 1, 0, 0}};
    SoundMode = 1;
    for (const auto& c : cases) {
        // Forgets the beeps of the previous case, which would otherwise be counted again.
        platform::script::Reset();
        platform::script::SetScripted(true);
        // On the test clock the tick difference is made up of the pauses alone, which allows an
        // exact comparison.
        platform::UseTestClock(true);
        for (uint8_t layer : {1, 2}) {
            // Both layers get the same tool with the same values; two different tools under one
            // number would bring up a question.
            StoreToolRecord(test::MakeTool(3, 1, 2, c.depthPerPass), layer);
            test::WriteRecordFile(Path("Layer" + std::to_string(layer) + ".TMP"),
                                  test::SquareContour(0, 0, 20, -2));  // milled outside
        }
        const uint32_t before = platform::TickCountMs();
        const Records out = Convert({1, 2}, true, false);
        EXPECT_EQ(CalcErrorCode, 0) << c.name;
        EXPECT_FALSE(out.empty()) << c.name;
        EXPECT_EQ(platform::script::BeepsHeard().size(), c.beeps) << c.name;
        EXPECT_EQ(platform::TickCountMs() - before, c.pause) << c.name;
    }
    // The clock is switched globally, so it goes back to real time for the tests that follow.
    platform::UseTestClock(false);
}

// Distance from a point to the square (0, 0) to (side, side). Each axis contributes how far the
// point overshoots, or 0 when it lies between the edges; the two are joined by Pythagoras, so a
// path rounding a corner also measures 1. At side 20 the point (21, 10) gives 1, (23, 24) gives 5,
// and a point inside gives 0.
double OutsideDistance(const TVectorRecord& r, double side) {
    return std::hypot(std::max({0.0, -double{r.X}, r.X - side}), std::max({0.0, -double{r.Y}, r.Y - side}));
}
// Distance to the nearest of the four edges, negative for a point outside. At side 20 the point
// (1, 10) gives 1.
double InsideDistance(const TVectorRecord& r, double side) {
    return std::min({double{r.X}, side - r.X, double{r.Y}, side - r.Y});
}

struct TagCase {
    const char* name;
    // Goes into Z of the contour start, where -2 asks for milling outside the contour and -1 for
    // milling inside.
    float tag;
    bool outside;
};

class TaggedSquareTest : public TextObjectsToPathsTest, public ::testing::WithParamInterface<TagCase> {};

TEST_P(TaggedSquareTest, ClosedSquareIsMilledOneMillimetreAwayInTwoPasses) {
    const TagCase& c = GetParam();
    // The arguments are tool number 3, radius 1, depth 2 and depth per pass 1. The radius gives
    // the expected distance of 1, and the two depths give the passes at 1 and 2.
    StoreToolRecord(test::MakeTool(3, 1, 2, 1), 1);
    test::WriteRecordFile(Path("Layer1.TMP"), test::SquareContour(0, 0, 20, c.tag));
    const Records out = Convert({1}, true, false);
    EXPECT_EQ(CalcErrorCode, 0);
    ASSERT_GT(out.size(), 14u);
    EXPECT_EQ(out[0].Op, op::ExtentsMin);
    // The first header record holds the number of records in the block, stored as the bits of an
    // integer in the float Z. Read as a float it would be meaningless.
    EXPECT_EQ(FloatBitsToInt(out[0].Z), static_cast<int32_t>(out.size()));
    EXPECT_EQ(out[4].Op, op::ToolGeometry);
    EXPECT_EQ(out.back().Op, op::PathEnd);
    std::vector<float> depths;
    int points = 0;
    // Leaves out the 12 header records and the closing PathEnd, whose coordinates are not
    // positions on the path.
    for (size_t i = 12; i + 1 < out.size(); ++i) {
        const TVectorRecord& r = out[i];
        if (r.Op != op::Point3D) continue;
        ++points;
        if (std::find(depths.begin(), depths.end(), +r.Z) == depths.end()) depths.push_back(+r.Z);
        const double d = c.outside ? OutsideDistance(r, 20) : InsideDistance(r, 20);
        EXPECT_NEAR(d, 1.0, 0.02) << "record " << i << " at " << r.X << ", " << r.Y;
    }
    // Without points the loop would have checked nothing and still passed.
    EXPECT_GT(points, 8);
    // The depths were collected in the order they appeared; sorting limits the check to which
    // depths occur, each once.
    std::sort(depths.begin(), depths.end());
    EXPECT_EQ(depths, (std::vector<float>{1, 2}));
}

INSTANTIATE_TEST_SUITE_P(Table, TaggedSquareTest,
                         ::testing::Values(TagCase{"OutsideTagMinusTwo", -2, true},
                                           TagCase{"InsideTagMinusOne", -1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextObjectsToPathsTest, OpenContourTaggedOutsideIsCopiedUnchanged) {
    StoreToolRecord(test::MakeTool(3, 1, 2, 1), 1);
    const Records open = {{op::ContourStart, 0, 0, -2}, {op::Point, 20, 0, 0}, {op::Point, 20, 20, 0}};
    test::WriteRecordFile(Path("Layer1.TMP"), open);
    const Records out = Convert({1}, true, false);
    // 12 header records, the three contour records and the PathEnd. An open contour has no
    // outside, so it is not offset although it is marked -2, and even the mark in Z is kept.
    ASSERT_EQ(out.size(), 12u + 3u + 1u);
    for (size_t i = 0; i < open.size(); ++i) {
        EXPECT_EQ(out[12 + i].Op, open[i].Op);
        EXPECT_EQ(+out[12 + i].X, +open[i].X);
        EXPECT_EQ(+out[12 + i].Y, +open[i].Y);
        EXPECT_EQ(+out[12 + i].Z, +open[i].Z);
    }
}

// A spline of the drawing (the record variant of the spline command: an opening handle,
// the points it runs through, a closing handle and an op-0 record) is machined as the curve
// the flattening reads, continuing its contour; a spline left open adds nothing.
TEST_F(TextObjectsToPathsTest, ASplineOfTheDrawingIsMachinedAsItsFlattenedCurve) {
    // Eight chords per spline segment. The spline runs from (10, 0) through three points, which
    // makes three segments and thus the 3 * 8 points expected below.
    CurveResolution = 8;
    StoreToolRecord(test::MakeTool(3, 1, 2, 1), 1);
    const Records spline = {{op::SplineEdge, 13, 3, 0},
                            {op::SplinePoint, 20, 10, 0},
                            {op::SplinePoint, 30, 0, 0},
                            {op::SplinePoint, 40, 10, 0},
                            {op::SplineEdge, 40.3f, 10.3f, 0}};
    Records layer = {{op::ContourStart, 0, 0, 0}, {op::Point, 10, 0, 0}};
    layer.insert(layer.end(), spline.begin(), spline.end());
    // The op-0 record ends the complete spline. The lone SplineEdge after it opens another that is
    // never closed, and the new contour at (60, 0) must follow without any trace of it.
    const Records after = {{op::Empty, 40, 10, 0}, {op::SplineEdge, 50, 50, 0}, {op::ContourStart, 60, 0, 0},
                           {op::Point, 70, 0, 0}};
    layer.insert(layer.end(), after.begin(), after.end());
    test::WriteRecordFile(Path("Layer1.TMP"), layer);

    // The expected curve comes from the flattening itself. The spline takes its beginning from the
    // point before it, so the separate file has to start at (10, 0), where the layer's straight
    // line ends.
    Records curve = {{op::ContourStart, 10, 0, 0}};
    curve.insert(curve.end(), spline.begin(), spline.end());
    test::WriteRecordFile(Path("curve.TMP"), curve);
    FlattenCurvesFile(Path("curve.TMP"), Path("flat.TMP"), 0, 0);
    Records want = {{op::ContourStart, 0, 0, 0}, {op::Point, 10, 0, 0}};
    // Only the points are taken over: the contour start of the flattened file would break the
    // contour that the curve is meant to continue.
    for (const TVectorRecord& r : test::ReadRecordFile(Path("flat.TMP")))
        if (r.Op == op::Point) want.push_back(r);
    ASSERT_EQ(want.size(), 2u + 3 * 8);
    want.push_back({op::ContourStart, 60, 0, 0});
    want.push_back({op::Point, 70, 0, 0});

    const Records out = Convert({1}, true, false);
    EXPECT_EQ(CalcErrorCode, 0);
    ASSERT_EQ(out.size(), 12u + want.size() + 1);
    const Records paths(out.begin() + 12, out.end() - 1);
    // Comparing bytes covers the op and Z as well as X and Y, and allows no rounding difference
    // between the two ways of flattening.
    EXPECT_EQ(test::RecordBytes(paths), test::RecordBytes(want));
    // The curve runs through the spline's points.
    for (const float x : {20.0f, 30.0f, 40.0f})
        EXPECT_TRUE(std::any_of(paths.begin(), paths.end(), [x](const TVectorRecord& r) { return r.X == x; })) << x;
}

// The other curves of the drawing are machined the same way: each continues its contour as
// the curve the flattening reads from the point where it begins, and a point on the curve
// shows the path follows it (not the straight line to its end) within its flattening.
TEST_F(TextObjectsToPathsTest, ArcsEllipsesAndBeziersOfTheDrawingAreMachinedAsTheirFlattenedCurves) {
    struct Case {
        const char* kind;
        Records curve;
        // Chosen well away from the straight line between the curve's ends. The middle of the arc,
        // for instance, lies about 2.9 from its chord, far more than the 0.2 allowed at the end.
        float onX, onY;  // a point the curve runs through
    };
    const float quarter = 1.5707964f;
    const Case cases[] = {
        // Radius 10 from angle pi/2 turning a quarter clockwise: from (10, 0) about (10, -10).
        {"arc", {{op::Arc, 10, quarter, -quarter}, {op::Empty, 20, -10, 0}}, 17.0710678f, -2.9289322f},
        // The drawn ellipse: radii 10 and 5 with Z -1, whole from the point at angle 0.
        {"ellipse", {{op::EllipseRadii, 10, 5, -1}}, 0, 5},
        // Radii 10 and 5, then half the ellipse from angle 0: centre (0, 0), ends at (-10, 0).
        {"elliptical arc", {{op::EllipseRadii, 10, 5, 0}, {op::EllipseArc, 0, 2 * quarter, 0}}, 0, 5},
        // Controls (10, 20) and (30, 20), end (30, 0): its middle is (20, 15).
        {"Bezier", {{op::Bezier1, 10, 20, 0}, {op::Bezier2, 30, 20, 0}, {op::BezierEnd, 30, 0, 0}}, 20, 15},
    };
    CurveResolution = 8;
    StoreToolRecord(test::MakeTool(3, 1, 2, 1), 1);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.kind);
        // Each curve begins at (10, 0), which its numbers are laid out for: the ellipse starts
        // there at angle 0 with radius 10, so its centre is (0, 0) and (0, 5) is its top. The
        // contour added behind shows that reading the curve stops at its own last record.
        Records layer = {{op::ContourStart, 0, 0, 0}, {op::Point, 10, 0, 0}};
        layer.insert(layer.end(), k.curve.begin(), k.curve.end());
        layer.push_back({op::ContourStart, 60, 0, 0});
        layer.push_back({op::Point, 70, 0, 0});
        test::WriteRecordFile(Path("Layer1.TMP"), layer);

        Records curve = {{op::ContourStart, 10, 0, 0}};
        curve.insert(curve.end(), k.curve.begin(), k.curve.end());
        test::WriteRecordFile(Path("curve.TMP"), curve);
        FlattenCurvesFile(Path("curve.TMP"), Path("flat.TMP"), 0, 0);
        Records want = {{op::ContourStart, 0, 0, 0}, {op::Point, 10, 0, 0}};
        for (const TVectorRecord& r : test::ReadRecordFile(Path("flat.TMP")))
            if (r.Op == op::Point) want.push_back(r);
        ASSERT_GT(want.size(), 4u);
        want.push_back({op::ContourStart, 60, 0, 0});
        want.push_back({op::Point, 70, 0, 0});

        const Records out = Convert({1}, true, false);
        EXPECT_EQ(CalcErrorCode, 0);
        EXPECT_EQ(out.size(), 12u + want.size() + 1);
        // A wrong size skips only this kind of curve and lets the others run. It also keeps the
        // slice below from reaching past the end of a short result.
        if (out.size() != 12u + want.size() + 1) continue;
        const Records paths(out.begin() + 12, out.end() - 1);
        EXPECT_EQ(test::RecordBytes(paths), test::RecordBytes(want));
        double nearest = 1e9;
        // Measures to the path's points, not to the chords between them, so the chosen point may
        // lie a little way from the nearest one.
        for (const TVectorRecord& r : paths) nearest = std::min(nearest, std::hypot(double{r.X} - k.onX, double{r.Y} - k.onY));
        EXPECT_LT(nearest, 0.2) << k.onX << " " << k.onY;
    }
}

TEST_F(TextObjectsToPathsTest, LayerWithAFinishedPathIsCopiedWithItsHeaderAndWithoutItsLines) {
    const TToolRecord tool = test::MakeTool(3, 1, 2, 1);
    const Records block = test::ToolPathBlock(1, tool, test::SquareContour(0, 0, 5, 0));
    test::WriteRecordFile(Path("Layer1.TMP"), block);
    WriteSignText({Line(60, 60, 1, "T")});
    const Records out = Convert({1}, true, false);
    EXPECT_EQ(CalcErrorCode, 0);
    // The same size as the block rules out both a second header in front of it and an outline for
    // the text line at (60, 60).
    ASSERT_EQ(out.size(), block.size());
    EXPECT_EQ(out[5].Op, op::ToolBall);
    EXPECT_EQ(+out[5].Y, 0.0f);  // no job number
}

TEST_F(TextObjectsToPathsTest, DifferentToolsWithOneToolNumberAreQuestioned) {
    // Both tools have number 3 but radii of 0.5 and 1. One number would mean the same cutter for
    // both layers, so the conversion asks once before it goes on.
    StoreToolRecord(test::MakeTool(3, 0.5f, 2, 1), 1);
    StoreToolRecord(test::MakeTool(3, 1.0f, 2, 1), 2);
    test::WriteRecordFile(Path("Layer1.TMP"), {{op::ContourStart, 0, 0, 0}, {op::Point, 5, 0, 0}});
    test::WriteRecordFile(Path("Layer2.TMP"), {{op::ContourStart, 0, 9, 0}, {op::Point, 5, 9, 0}});
    g_answers = {2};  // OK: go on
    Convert({1, 2}, true, false);
    EXPECT_EQ(g_questions, 1);
    EXPECT_EQ(CalcErrorCode, 0);
}

TEST_F(TextObjectsToPathsTest, DrillingPropertyOnAPointWritesAHole) {
    StoreToolRecord(test::MakeTool(3, 1, 2, 1), 1);
    TPropertyRecord record;
    // The key of a drilled hole followed by its radius, 3. Stored under number 7, it is found
    // again through the tag, which carries that number in Z of the contour start.
    record = "BOHRUN    3.000";
    WritePropertyRecord(7, record);
    float tag = 0;
    EncodePropertyNumber(tag, 7);
    // Start and end coincide, so the contour is a single point and marks the centre of the hole.
    test::WriteRecordFile(Path("Layer1.TMP"), {{op::ContourStart, 30, 30, tag}, {op::Point, 30, 30, 0}});
    const Records out = Convert({1}, true, false);
    EXPECT_EQ(CalcErrorCode, 0);
    double deepest = 0, widest = 0;
    for (size_t i = 12; i + 1 < out.size(); ++i) {
        deepest = std::max(deepest, double{out[i].Z});
        widest = std::max(widest, std::hypot(out[i].X - 30.0, out[i].Y - 30.0));
    }
    // The depth is the tool's 2, as the property gives only a radius.
    EXPECT_NEAR(deepest, 2.0, 1e-4);
    EXPECT_LE(widest, 2.0 + 1e-3);  // hole radius 3 less the tool radius 1
    // The lower bound shows that the tool moves outwards to widen the hole; a plain plunge at the
    // centre would leave this at 0.
    EXPECT_GT(widest, 1.0);
}

// ---- The machining feature of a property ----------------------------------------------------

class MachiningFeatureTest : public test::ProgramFolderTest {};

TEST_F(MachiningFeatureTest, KeysGiveTheirKindAndValues) {
    struct Case {
        const char* line;
        int16_t kind;
        std::array<float, 4> values;
    };
    // Values that the line does not give come back as 0. A key that names no feature, or a value
    // that is not a number, yields no feature, and its numbers are not passed on: "KONTUR 2.5 3"
    // returns four zeros.
    const Case cases[] = {
        {"TASCHE ", kFeaturePocket, {0, 0, 0, 0}},
        {"BOHRUN    2.500", kFeatureDrill, {2.5f, 0, 0, 0}},
        {"SPIRBO 1.5 0.25 4", kFeatureSpiralDrill, {1.5f, 0.25f, 4, 0}},
        {"SENKUN    1.000    3.000   45.000    1.250", kFeatureCountersink, {1, 3, 45, 1.25f}},
        {"KONTUR 2.5 3", kFeatureNone, {0, 0, 0, 0}},
        {"BOHRUN  abc", kFeatureNone, {0, 0, 0, 0}},
    };
    // Each line is stored under a number of its own, so a lookup cannot be satisfied by the record
    // of an earlier case.
    int32_t n = 1;
    for (const Case& c : cases) {
        TPropertyRecord record;
        record = c.line;
        WritePropertyRecord(n, record);
        float tag = 0;
        EncodePropertyNumber(tag, n);
        int16_t kind = 1;
        // Both results start with values that no case expects together, so a call that left them
        // untouched would fail.
        std::array<float, 4> values{9, 9, 9, 9};
        GetMachiningFeature(tag, kind, values);
        EXPECT_EQ(kind, c.kind) << c.line;
        EXPECT_EQ(values, c.values) << c.line;
        ++n;
    }
    int16_t kind = 1;
    std::array<float, 4> values{9, 9, 9, 9};
    GetMachiningFeature(-2.0f, kind, values);  // a mark, no property
    EXPECT_EQ(kind, kFeatureNone);
    EXPECT_EQ(values, (std::array<float, 4>{0, 0, 0, 0}));
}

// ---- Serial numbers ------------------------------------------------------------------------

struct SerialCase {
    const char* name;
    // The character \x08 marks where the field begins. It is written as a string of its own before
    // digits, because a hex escape in C++ takes in all hex digits that follow and "\x080000" would
    // be one character.
    std::string text;
    int32_t nr;
    std::string expected;
};

class SerialNumberTest : public ::testing::TestWithParam<SerialCase> {};

TEST_P(SerialNumberTest, FieldIsFilled) {
    EXPECT_EQ(FillSerialNumberText(GetParam().text, GetParam().nr), GetParam().expected);
}

// The number is added to the digits of the field and keeps their width: 007 plus 41 gives 048. A
// signed field lowers it, so -2 with 41 gives 39, and a field without digits receives the number
// itself. The mark disappears from the result. In the last case the field becomes 12345, but only
// its first digit fits within 100 characters.
INSTANTIATE_TEST_SUITE_P(
    Table, SerialNumberTest,
    ::testing::Values(SerialCase{"Zeros", std::string("SN\x08") + "0000", 1, "SN0001"},
                      SerialCase{"NoDigits", std::string("Teil \x08") + "x", 7, "Teil 7x"},
                      SerialCase{"Added", std::string("\x08") + "007", 41, "048"},
                      SerialCase{"SignedField", std::string("\x08") + "-2", 41, "39"},
                      SerialCase{"NoField", "Schild", 5, "Schild"},
                      SerialCase{"NeverLongerThan100", std::string(99, 'a') + "\x08" + "0", 12345,
                                 std::string(99, 'a') + "1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextObjectsToPathsTest, OutputFillsTheSerialNumberOfTheLine) {
    WriteSignText({Line(1, 1, 0, std::string("SN\x08") + "0000")}, 0);
    test::WriteRecordFile(Path("Layer0.TMP"), {});
    // The returned records are not needed: the filled text is written back to the sign text file
    // that served as input, and the check reads it from there.
    Convert({0}, false, false);
    TTextLine line{};
    ASSERT_TRUE(ReadTextLine(WorkFolder + kSignTextFile, 1, line));
    EXPECT_EQ(line.Text.str(), "SN0001");  // a sign number of 0 counts as 1
}

}  // namespace
}  // namespace zevo
