/*
 * Drives the contour split command through scripted keys and message box answers, then checks the
 * layers it chooses and the record files it leaves. The fixture gives sixteen empty layer files, 0
 * to 15. Input is queued before the call that consumes it, so a test types its answers first and
 * then opens the form through Ask, or runs the whole command through JoinContoursOfCurrentLayer.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/TestSupport.h"
#include "support/DialogTestScript.h"  // after TestSupport.h, which it uses
#include "support/VectorFiles.h"
#include "ui/ContourSplitCommand.h"

namespace zevo {
namespace {

namespace script = platform::script;
using test::Joined;
using test::RecordBytes;
using test::SquareContour;

TVectorRecord R(uint8_t o, float x, float y, float z = 0.0f) { return TVectorRecord{o, x, y, z}; }

// One Enter confirms one field; the form has two, so accepting both defaults takes two calls.
void Enter() { script::TypeChar('\r'); }

class ContourSplitCommandTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadParamStore();
        test::SetUpDialogScreen();
        script::SetDeliverOnWait(true);
        script::MoveMouse(1000, 700);
        MaxLayer = 15;
        for (int n = 0; n <= MaxLayer; ++n) CreateEmptyFile(LayerFileName(n));
    }
    static void Ask(uint8_t& closed, uint8_t& open, uint8_t& exitCode) {
        // The value 99 lies outside the layers 0 to 15, so a result the form fails to write shows
        // up in the comparison.
        closed = open = 99;
        AskSplitTargetLayers(closed, open, exitCode);
    }
};

TEST_F(ContourSplitCommandTest, TheTargetLayersFollowTheCurrentOneAndWrapAround) {
    uint8_t closed = 0, open = 0, exitCode = 0;
    // The defaults are the next two layers modulo MaxLayer + 1: from 15, 16 % 16 = 0 and 17 % 16 =
    // 1.
    CurrentLayer = 15;
    Enter();
    Enter();
    Ask(closed, open, exitCode);
    EXPECT_EQ(exitCode, 2);
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(open, 1);

    CurrentLayer = 14;
    Enter();
    Enter();
    Ask(closed, open, exitCode);
    EXPECT_EQ(closed, 15);
    EXPECT_EQ(open, 0);
}

TEST_F(ContourSplitCommandTest, TheFormIsAskedAgainUntilThreeDifferentLayersAreChosen) {
    uint8_t closed = 0, open = 0, exitCode = 0;
    CurrentLayer = 3;
    // The defaults are 4 and 5. Typing replaces the first field and Enter keeps the second, so the
    // rounds offer 3/5, 5/5 and finally 9/5.
    script::TypeText("3");  // the current layer: asked again
    Enter();
    Enter();
    script::TypeText("5");  // the same as the other: asked again
    Enter();
    Enter();
    script::TypeText("9");
    Enter();
    Enter();
    Ask(closed, open, exitCode);
    EXPECT_EQ(exitCode, 2);
    EXPECT_EQ(closed, 9);
    EXPECT_EQ(open, 5);

    script::TypeChar(27);
    Ask(closed, open, exitCode);
    EXPECT_EQ(exitCode, 3);
}

TEST_F(ContourSplitCommandTest, WithFewerThanThreeLayersTheCommandRefuses) {
    // Layers count from 0, so MaxLayer 1 means two layers: too few for a source and two targets.
    MaxLayer = 1;
    uint8_t closed = 0, open = 0, exitCode = 0;
    script::PushBoxAnswer(platform::IDOK);
    Ask(closed, open, exitCode);
    EXPECT_EQ(exitCode, 3);
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_NE(script::BoxesShown()[0].text.find("3 Layer"), std::string::npos);
}

TEST_F(ContourSplitCommandTest, TheContoursOfTheCurrentLayerGoOntoTheTwoLayers) {
    CurrentLayer = 2;
    const auto square = SquareContour(0, 0, 10);
    const std::vector<TVectorRecord> line = {R(11, 20, 0), R(10, 30, 0)};
    // The last point returns to the first, which makes this contour closed, while the line above
    // stays open.
    const std::vector<TVectorRecord> triangle = {R(11, 50, 0), R(10, 60, 0), R(10, 55, 5), R(10, 50, 0)};
    test::WriteRecordFile(Path("Layer2.TMP"), Joined({square, line}));
    test::WriteRecordFile(Path("Layer4.TMP"), {R(11, 90, 90), R(10, 91, 91)});
    test::WriteRecordFile(Path("VekAR1.TMP"), triangle);
    ActiveBufferInUse = 1;
    script::TypeText("4");
    Enter();
    script::TypeText("6");
    Enter();
    JoinContoursOfCurrentLayer();
    EXPECT_EQ(ActiveBufferInUse, 0);
    // The active objects go back into the source layer first, giving 5 + 2 + 4 = 11 records. The
    // closed contours are then appended to what layer 4 already holds, 2 + 5 + 4 = 11, and layer 6
    // gets the open line.
    EXPECT_EQ(test::ReadFileBytes(Path("Layer2.TMP")), RecordBytes(Joined({square, line, triangle})));
    EXPECT_EQ(test::ReadFileBytes(Path("Layer4.TMP")),
              RecordBytes(Joined({{R(11, 90, 90), R(10, 91, 91)}, square, triangle})));
    EXPECT_EQ(test::ReadFileBytes(Path("Layer6.TMP")), RecordBytes(line));
    EXPECT_EQ(LayerRecordCount[4], 11);
    EXPECT_EQ(LayerRecordCount[6], 2);
    EXPECT_EQ(LayerRecordCount[2], 11);

    // Undo brings all layers back.
    ASSERT_TRUE(UndoRedo(0));
    EXPECT_EQ(test::ReadFileBytes(Path("Layer6.TMP")), std::vector<uint8_t>{});
}

TEST_F(ContourSplitCommandTest, AnEmptyLayerIsRefusedWithMessageFortyTwo) {
    // Layer2.TMP exists from SetUp but has no records.
    CurrentLayer = 2;
    script::PushBoxAnswer(platform::IDOK);
    JoinContoursOfCurrentLayer();
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(script::BoxesShown()[0].text, GetMessageText(42, -39));
}

}  // namespace
}  // namespace zevo
