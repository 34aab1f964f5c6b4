/*
 * Runs construction commands by code number on layer 0 and checks the records they leave in its
 * file. A test writes the layer, queues mouse or keyboard input, and then calls Run; the input has
 * to be queued first because the command consumes it while it runs. The layer is then read back as
 * records, and a flash of the contour is recognised by the beeps logged during the run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/GeneralSettings.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "drawing/ConstructionFrame.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "support/ViewScreen.h"

namespace zevo {
namespace {

namespace script = platform::script;
using script::Button;
using test::ScreenXOf;
using test::ScreenYOf;

// The z is fixed at 0, so a record with another fourth value, such as the arc further down, is
// spelled out in full.
TVectorRecord R(uint8_t o, float x, float y) { return TVectorRecord{o, x, y, 0.0f}; }

class ConstructionFrameTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadParamStore();
        test::SetUpPickingScreen();
        // Assigned after LoadParamStore, so these values stand whatever the store loads. Picks
        // then stay where they were clicked; the snap test switches snapping on itself.
        SoundMode = 1;
        SnapRadiusPixels = 0;
        SnapMode = -1;
        GuideLineSnapOn = 0;
        script::MoveMouse(ScreenXOf(90), ScreenYOf(300));
    }

    std::vector<TVectorRecord> Layer() { return test::ReadRecordFile(Path("Layer0.TMP")); }
    void SetLayer(const std::vector<TVectorRecord>& records) { test::WriteRecordFile(Path("Layer0.TMP"), records); }
    void Run(uint16_t code) {
        // The beep log grows through the whole test, so only beeps beyond this count belong to the
        // command. Without it the second pass of a loop would still see the flash of the first.
        beepsBefore_ = script::BeepsHeard().size();
        RunConstructionCommand(LayerFileName(0), code);
    }
    bool Flashed() const { return script::BeepsHeard().size() > beepsBefore_; }

    size_t beepsBefore_ = 0;
};

// A typed point next to the contour start: within 0.00005 mm it is written as the start
// itself and the contour flashes; further off it is written as typed.
TEST_F(ConstructionFrameTest, APointBesideTheStartIsWrittenAsTheStartAndClosesTheContour) {
    struct {
        const char* typed;
        float x;
        bool closes;
    } cases[] = {{"10.00003 10", 10.0f, true}, {"10.0001 10", 10.0001f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        SetLayer({R(11, 10, 10), R(10, 40, 10), R(10, 40, 40)});
        script::TypeText(c.typed);
        script::TypeChar('\r');
        Run(103);
        const std::vector<TVectorRecord> layer = Layer();
        ASSERT_EQ(layer.size(), 4u);
        EXPECT_EQ(layer[3].Op, 10);
        EXPECT_FLOAT_EQ(layer[3].X, c.x);
        EXPECT_EQ(layer[3].Y, 10.0f);
        EXPECT_EQ(Construction.Closed, c.closes);
        EXPECT_EQ(Flashed(), c.closes);
        if (c.closes) {
            // EXPECT_FLOAT_EQ above tolerates a few float steps, but a closing point has to equal
            // the start exactly.
            EXPECT_EQ(layer[3].X, 10.0f) << "exactly the start";
        }
    }
}

// Code 107: the stroke the recorder leaves in "VekAR1.TMP" is appended to the layer (its
// starts and points; other records stay out), and a closed stroke flashes.
TEST_F(ConstructionFrameTest, AFreehandStrokeIsAppendedToTheLayer) {
    // The hook lambda captures nothing, so it reaches the values of the running case through these
    // statics.
    static bool strokeClosed = false;
    static std::string strokeFile;
    strokeFile = Path(kActiveObjectsFile);
    FreehandLineHook = [](const std::string& file, uint8_t flags, bool& closed) {
        EXPECT_EQ(file, WorkFolder + kActiveObjectsFile);
        EXPECT_EQ(flags, 3);
        // The record with code 9 stands in the middle: it has to be dropped without ending the
        // copy, so four of these five records reach the layer.
        test::WriteRecordFile(strokeFile, {R(11, 0, 0), R(10, 10, 0), R(9, 0, 0), R(10, 10, 10), R(10, 0, 0)});
        closed = strokeClosed;
    };
    for (const bool closes : {false, true}) {
        SCOPED_TRACE(closes);
        strokeClosed = closes;
        SetLayer({R(11, 50, 50), R(10, 60, 50)});
        Run(107);
        const std::vector<TVectorRecord> expected = {R(11, 50, 50), R(10, 60, 50), R(11, 0, 0),
                                                     R(10, 10, 0),  R(10, 10, 10), R(10, 0, 0)};
        EXPECT_EQ(test::RecordBytes(Layer()), test::RecordBytes(expected));
        EXPECT_EQ(Flashed(), closes);
    }
    // The hook is global and would otherwise stay in force for later tests.
    FreehandLineHook = nullptr;
}

TEST_F(ConstructionFrameTest, ALineToAPointOnAnEmptyLayerGivesMessage67AndWritesNothing) {
    script::PushBoxAnswer(platform::IDOK);
    const size_t boxes = script::BoxesShown().size();
    Run(103);
    ASSERT_EQ(script::BoxesShown().size(), boxes + 1);
    EXPECT_NE(script::BoxesShown().back().text.find(GetMessageText(kMsgNeedsPreviousPoint, -39)), std::string::npos);
    EXPECT_TRUE(Layer().empty());
}

// Code 90 cuts the layer from its last contour start to the end, so what is left is a prefix of
// the input: the first square, nothing for a lone start, and 6000 - 5000 = 1000 records when no
// start is within reach.
TEST_F(ConstructionFrameTest, DeletingTheLastContour) {
    struct {
        const char* name;
        std::vector<TVectorRecord> layer;
        size_t left;
    } cases[] = {
        {"two contours", test::Joined({test::SquareContour(10, 10, 5), test::SquareContour(30, 30, 5)}), 5},
        {"one record", {R(11, 1, 1)}, 0},
        // No contour start among the last 5000 records: those 5000 go.
        {"long contour", [] {
             std::vector<TVectorRecord> r(6000, R(10, 20, 20));
             r[0] = R(11, 0, 0);
             return r;
         }(), 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetLayer(c.layer);
        Run(90);
        const std::vector<TVectorRecord> layer = Layer();
        ASSERT_EQ(layer.size(), c.left);
        EXPECT_EQ(test::RecordBytes(layer),
                  test::RecordBytes(std::vector<TVectorRecord>(c.layer.begin(), c.layer.begin() + c.left)));
    }
}

// Code 91 removes just the final record, 4 - 1 = 3 left, and the arc record (13) stays without its
// end. Code 229 takes the arc too and leaves 2.
TEST_F(ConstructionFrameTest, DeletingTheLastPointTakesAnArcEndWithItsArcInTheRecordVariant) {
    const std::vector<TVectorRecord> withArc = {R(11, 0, 0), R(10, 10, 0), TVectorRecord{13, 5, 0, 1}, R(0, 20, 0)};
    struct {
        uint16_t code;
        size_t left;
    } cases[] = {{91, 3}, {229, 2}};
    for (const auto& c : cases) {
        SetLayer(withArc);
        Run(c.code);
        EXPECT_EQ(Layer().size(), c.left) << c.code;
    }
}

// With snapping at 15 pixels the cursor is pulled onto the start from 15 pixels; once the
// snap-point menu was opened (and left with "Eingabe") only from 8 pixels.
TEST_F(ConstructionFrameTest, UsingTheSnapMenuShortensThePullDistanceForTheRestOfTheRun) {
    struct {
        bool menu;
        float pixels;
        bool pulled;
    } cases[] = {{false, 12, true}, {true, 12, false}, {true, 6, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.menu ? "menu " : "") << c.pixels);
        SetLayer({R(11, 20, 20), R(10, 60, 20), R(10, 60, 50)});
        SnapRadiusPixels = 15;
        SnapMode = 3;  // an empty layer: no file point to snap to
        if (c.menu) {
            script::Click(Button::Middle, 300, 200);
            script::Click(Button::Left, 312, 200 + 28 + 10);  // "Eingabe"
        }
        // At 2 pixels per mm, 12 pixels give x = 26 and 6 pixels x = 23. Without the menu 12 is
        // within 15, so the pick lands on 20; after it 12 exceeds 8 and stays at 26, while 6 is
        // still pulled.
        const float x = 20 + c.pixels / 2;
        script::MoveMouse(ScreenXOf(x), ScreenYOf(20));
        script::Click(Button::Left, ScreenXOf(x), ScreenYOf(20));
        Run(103);
        const std::vector<TVectorRecord> layer = Layer();
        ASSERT_EQ(layer.size(), 4u);
        EXPECT_FLOAT_EQ(layer[3].X, c.pulled ? 20.0f : x);
        EXPECT_EQ(Construction.SnapRadius, c.menu ? 0 : 15);
    }
}

// The right click ends the command without a new point. The contour has to be moved, not copied,
// so both the layer and the active-object file are compared.
TEST_F(ConstructionFrameTest, ARightClickHandsTheLastContourOverAsActiveObjects) {
    const std::vector<TVectorRecord> first = test::SquareContour(10, 10, 5);
    const std::vector<TVectorRecord> last = {R(11, 40, 40), R(10, 60, 40), R(10, 60, 60)};
    SetLayer(test::Joined({first, last}));
    script::Click(Button::Right, ScreenXOf(80), ScreenYOf(80));
    Run(103);
    EXPECT_EQ(test::RecordBytes(Layer()), test::RecordBytes(first));
    EXPECT_EQ(test::ReadFileBytes(Path(kActiveObjectsFile)), test::RecordBytes(last));
    EXPECT_EQ(ActiveBufferInUse, 1);
}

// Code 94 writes a start and a point at the same place, code 104 a start alone: 2 + 2 + 1 = 5
// records. The second command continues on the file the first one left.
TEST_F(ConstructionFrameTest, ADrillPointAndANewContourStartByJump) {
    SetLayer({R(11, 10, 10), R(10, 20, 10)});
    script::Click(Button::Left, ScreenXOf(30), ScreenYOf(40));
    Run(94);
    script::Click(Button::Left, ScreenXOf(50), ScreenYOf(60));
    Run(104);
    const std::vector<TVectorRecord> layer = Layer();
    ASSERT_EQ(layer.size(), 5u);
    EXPECT_EQ(test::RecordBytes({layer[2], layer[3], layer[4]}),
              test::RecordBytes({R(11, 30, 40), R(10, 30, 40), R(11, 50, 60)}));
}

}  // namespace
}  // namespace zevo
