#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "ContourEditTesting.h"
#include "core/ProgramState.h"
#include "core/RoutineTrace.h"
#include "drawing/SplineEditor.h"
#include "platform/Script.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "text/WorkspaceMenus.h"

namespace zevo {
namespace {

namespace script = platform::script;
using test::ClickAt;
using test::R;

std::deque<uint16_t>& Commands() {
    static std::deque<uint16_t> commands;
    return commands;
}
// The editor's next command; an empty list fails the test and cancels the editor.
void NextCommand() {
    if (Commands().empty()) {
        ADD_FAILURE() << "the editor asked for a command the test did not give";
        CommandCode = 659;
        return;
    }
    CommandCode = Commands().front();
    Commands().pop_front();
}

// An open zig-zag polyline and a closed square with the middles of its sides.
const std::vector<TVectorRecord> kZigZag = {R(11, 10, 10), R(10, 30, 30), R(10, 50, 10), R(10, 70, 30), R(10, 90, 10)};
const std::vector<TVectorRecord> kSquare = {R(11, 10, 10), R(10, 30, 10), R(10, 50, 10), R(10, 50, 30), R(10, 50, 50),
                                            R(10, 30, 50), R(10, 10, 50), R(10, 10, 30), R(10, 10, 10)};

class SplineEditorTest : public test::ContourEditTest {
protected:
    void SetUp() override {
        ContourEditTest::SetUp();
        Commands().clear();
        WaitForCommandHook = NextCommand;
    }
    void TearDown() override {
        EXPECT_TRUE(Commands().empty()) << "commands left over";
        ContourEditTest::TearDown();
    }
    std::vector<uint8_t> LayerBytes() { return test::ReadFileBytes(Path("Layer0.TMP")); }
};

TEST_F(SplineEditorTest, PickingOneNodeTwiceSmoothsTheWholeContourBetweenItsFixedEnds) {
    SetLayer(kZigZag);
    ClickAt(10, 10);
    ClickAt(10, 10);
    Commands() = {658};
    SmoothContourSection();
    const auto got = Layer();
    ASSERT_GT(got.size(), kZigZag.size());
    EXPECT_EQ(got.front().Op, op::ContourStart);
    EXPECT_FLOAT_EQ(got.front().X, 10);
    EXPECT_FLOAT_EQ(got.front().Y, 10);
    EXPECT_FLOAT_EQ(got.back().X, 90);
    EXPECT_FLOAT_EQ(got.back().Y, 10);
    // The curve passes through every node.
    for (const auto& node : kZigZag) {
        bool through = false;
        for (const auto& p : got) through = through || (std::fabs(p.X - node.X) < 1e-3f && std::fabs(p.Y - node.Y) < 1e-3f);
        EXPECT_TRUE(through) << node.X << " " << node.Y;
    }
    ExpectBufferEmpty();
}

TEST_F(SplineEditorTest, MultipliedNodesCutTheCornersAndKeepTheEnds) {
    SetLayer(kZigZag);
    ClickAt(10, 10);
    ClickAt(10, 10);
    Commands() = {654, 657};
    SmoothContourSection();
    const float t = 2.0f / 3.0f, s = 1.0f / 3.0f;
    test::ExpectRecordsFloatEq(Layer(), {R(11, 10, 10), R(10, 10 + 20 * t, 10 + 20 * t), R(10, 30 + 20 * s, 30 - 20 * s),
                                         R(10, 30 + 20 * t, 30 - 20 * t), R(10, 50 + 20 * s, 10 + 20 * s),
                                         R(10, 50 + 20 * t, 10 + 20 * t), R(10, 70 + 20 * s, 30 - 20 * s),
                                         R(10, 90, 10)});
}

TEST_F(SplineEditorTest, AnOuterSectionOfAClosedContourComesBackStartingAtItsFirstNode) {
    SetLayer(kSquare);
    ClickAt(50, 10);  // index 2
    ClickAt(50, 50);  // index 4
    ClickAt(10, 30);  // index 7: the part through the closing point
    Commands() = {657};
    SmoothContourSection();
    test::ExpectRecordsFloatEq(Layer(), {R(11, 50, 50), R(10, 30, 50), R(10, 10, 50), R(10, 10, 30), R(10, 10, 10),
                                         R(10, 30, 10), R(10, 50, 10), R(10, 50, 30), R(10, 50, 50)});
}

TEST_F(SplineEditorTest, CancellingLeavesTheLayerByteIdentical) {
    SetLayer(kZigZag);
    const auto before = LayerBytes();
    ClickAt(30, 30);
    ClickAt(70, 30);
    ClickAt(50, 10);
    Commands() = {654, 659};
    SmoothContourSection();
    EXPECT_EQ(LayerBytes(), before);
    ExpectBufferEmpty();
}

// A code in no row (the way back and the end of the program among them) keeps the editor
// waiting and is not noted in the routine trace; the rows run are, the way out among them.
TEST_F(SplineEditorTest, CodesWithoutARowKeepTheEditorWaiting) {
    SetLayer(kZigZag);
    const auto before = LayerBytes();
    ClickAt(30, 30);
    ClickAt(70, 30);
    ClickAt(50, 10);
    ResetRoutineTrace();
    Commands() = {9900, 9999, 654, 659};
    SmoothContourSection();
    EXPECT_EQ(LayerBytes(), before);
    EXPECT_FALSE(WasRoutineEntered(TCommandLoop::SplineEditor, 9900));
    EXPECT_FALSE(WasRoutineEntered(TCommandLoop::SplineEditor, 9999));
    EXPECT_TRUE(WasRoutineEntered(TCommandLoop::SplineEditor, 654));
    EXPECT_TRUE(WasRoutineEntered(TCommandLoop::SplineEditor, 659));
}

TEST_F(SplineEditorTest, RefusedSectionsPutTheContourBackUnchanged) {
    struct {
        const char* name;
        std::vector<TVectorRecord> contour;
        float x1, y1, x2, y2, x3, y3;
    } cases[] = {
        {"outer section of an open contour", kZigZag, 30, 30, 70, 30, 10, 10},
        {"inner section of neighbours", kZigZag, 30, 30, 50, 10, 30, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetLayer(c.contour);
        const auto before = LayerBytes();
        const size_t boxes = script::BoxesShown().size();
        ClickAt(c.x1, c.y1);
        ClickAt(c.x2, c.y2);
        ClickAt(c.x3, c.y3);
        script::PushBoxAnswer(1);
        SmoothContourSection();
        EXPECT_EQ(script::BoxesShown().size(), boxes + 1);
        EXPECT_EQ(LayerBytes(), before);
    }
}

TEST_F(SplineEditorTest, MultiplyingPast5000NodesIsRefusedWithMessage1232) {
    for (const int nodes : {2500, 2501}) {
        SCOPED_TRACE(nodes);
        script::Reset();
        script::SetScripted(true);
        std::vector<TVectorRecord> path{R(11, 0, 0)};
        for (int i = 1; i < nodes; ++i) path.push_back(R(10, 0.1f * static_cast<float>(i), static_cast<float>(i % 2)));
        const std::string file = Path("VekAR3.TMP");
        test::WriteRecordFile(file, path);
        const bool refused = nodes == 2501;
        if (refused) script::PushBoxAnswer(1);
        Commands() = {654, 657};
        RunSplineEditor(file);
        const auto got = test::ReadRecordFile(file);
        EXPECT_EQ(got.size(), refused ? path.size() : static_cast<size_t>(2 * nodes - 2));
        ASSERT_EQ(script::BoxesShown().size(), refused ? 1u : 0u);
        if (refused) {
            EXPECT_NE(script::BoxesShown()[0].text.find("5000"), std::string::npos);
        }
    }
}

TEST_F(SplineEditorTest, UnusablePathsAreRefused) {
    const std::string file = Path("VekAR3.TMP");
    struct {
        const char* name;
        std::vector<TVectorRecord> path;
    } cases[] = {
        {"two nodes", {R(11, 0, 0), R(10, 5, 0)}},
        {"second contour start", {R(11, 0, 0), R(10, 5, 0), R(11, 9, 0), R(10, 9, 5)}},
        {"doubled first node", {R(11, 0, 0), R(10, 0, 0), R(10, 5, 5), R(10, 9, 0)}},
        {"doubled last node", {R(11, 0, 0), R(10, 5, 5), R(10, 9, 0), R(10, 9, 0)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        script::Reset();
        script::SetScripted(true);
        test::WriteRecordFile(file, c.path);
        const auto before = test::ReadFileBytes(file);
        script::PushBoxAnswer(1);
        RunSplineEditor(file);
        EXPECT_EQ(script::BoxesShown().size(), 1u);
        EXPECT_EQ(test::ReadFileBytes(file), before);
    }
}

TEST(SplineNodesTest, ThinningDropsNodesOnAStraightRunAndKeepsTheEnds) {
    std::vector<TVectorRecord2D> nodes{{0, -2, 0}};
    for (int i = 0; i < 10; ++i) nodes.push_back(TVectorRecord2D{10, static_cast<float>(i), 0.0f});
    nodes.push_back(TVectorRecord2D{0, 11, 0});
    ASSERT_TRUE(ThinSplineNodes(nodes, 0.01f));
    ASSERT_GE(nodes.size(), 4u);
    EXPECT_LT(nodes.size(), 12u);
    EXPECT_FLOAT_EQ(nodes[1].X, 0);
    EXPECT_FLOAT_EQ(nodes[nodes.size() - 2].X, 9);
    std::vector<TVectorRecord2D> few(7, TVectorRecord2D{10, 0, 0});
    EXPECT_FALSE(ThinSplineNodes(few, 0.01f));
}

TEST(SplineNodesTest, EndHandlesLieTwoMillimetresFromTheirNodes) {
    // A straight run: the handle continues it backwards.
    const TVectorRecord2D h = SplineEndHandle({10, 0, 0}, {10, 5, 0}, {10, 10, 0}, false, {});
    EXPECT_NEAR(h.X, -2.0f, 1e-5f);
    EXPECT_NEAR(h.Y, 0.0f, 1e-5f);
    // A closed path: towards the node across the closure.
    const TVectorRecord2D c = SplineEndHandle({10, 0, 0}, {10, 5, 0}, {10, 5, 5}, true, {10, 0, 5});
    EXPECT_NEAR(c.X, 0.0f, 1e-5f);
    EXPECT_NEAR(c.Y, 2.0f, 1e-5f);
}

}  // namespace
}  // namespace zevo
