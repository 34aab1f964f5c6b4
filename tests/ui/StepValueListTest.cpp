#include "ui/StepValueList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/ProgramState.h"
#include "core/TimeFormat.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "support/DialogTestScript.h"
#include "support/TestSupport.h"
#include "ui/EntryFields.h"
#include "ui/Panels.h"
#include "ui/PicturePanel.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

namespace script = platform::script;
using test::ClickAt;
using test::Do;
using test::Type;
using test::UserStage;

// Three rows beside the side menu of the 1024 x 768 test screen (left column 99, value
// column 106, top row 7): the panel spans x 792 ... 1023 (clamped from 1024) and y 112 ...
// 288; row k's field row is 10 + 3k, its StepMinus x 851 ... 879, StepPlus x 991 ...
// 1019, field x 880 ... 990, all from 16 row - 4 to 16 row + 20. OK and Abbruch at
// x 975 and 997, y 116 ... 138.
constexpr int kMinusX = 865, kPlusX = 1005, kFieldX = 935;
constexpr int kOkX = 985, kCancelX = 1008, kCaptionButtonY = 127;
int RowY(int k) { return 16 * (10 + 3 * k) + 8; }

ClockMoment At(int h) {
    ClockMoment m;
    m.second = h / 100;
    m.millisecond = (h % 100) * 10;
    return m;
}

class StepValueListTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ResetPanels();
        ResetEntryFields();
        test::SetUpDialogScreen();
        MenuPanelRect = TScreenRect{1, 848, 52, 1023, 767};
        SetFixedClock(At(0));
        SoundMode = 1;
        for (int k = 0; k < 3; ++k) {
            rows[k].Value = static_cast<float>(k + 1);
            rows[k].Minimum = -10;
            rows[k].Maximum = 10;
            rows[k].Step = 0.5f;
            rows[k].Decimals = 2;
            rows[k].Label = "Wert " + std::to_string(k + 1);
            rows[k].Spare = 7;
        }
        OpenStepValueList(99, 106, 7, 3, rows, panel, "Werte");
    }
    void TearDown() override {
        ClearFixedClock();
        ProgramFolderTest::TearDown();
    }
    // One pass of a caller's loop: draw, run, close.
    uint8_t Pass(const std::vector<UserStage>& stages) {
        MouseButtons = 0;
        test::QueueStages(stages);
        DrawStepValueList(3, rows, panel, "Werte");
        uint8_t exitCode = 99;
        RunStepValueList(3, rows, exitCode);
        ClosePanel(panel);
        test::FinishStages();
        EXPECT_EQ(test::StagesLeft(), 0u);
        EXPECT_FALSE(test::ChangedArea().any) << "the screen under the list is put back";
        return exitCode;
    }
    std::vector<float> Values() const { return {rows[0].Value, rows[1].Value, rows[2].Value}; }

    TStepValueRow rows[3];
    TPopupPanel panel;
};

TEST_F(StepValueListTest, LayoutLeavesOnlyThePositions) {
    EXPECT_FALSE(test::ChangedArea().any);
    EXPECT_EQ(panel.SavedScreen, nullptr);
    EXPECT_EQ(panel.X1, 792);
    EXPECT_EQ(panel.X2, 1023);
    EXPECT_EQ(panel.Y1, 112);
    EXPECT_EQ(panel.Y2, 288);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const TStepDialog& d = rows[k].StepDialog;
        EXPECT_EQ(d.FieldRow, 10 + 3 * k);
        EXPECT_EQ(+d.MinusButtonRect.X1, 851);
        EXPECT_EQ(+d.MinusButtonRect.X2, 879);
        EXPECT_EQ(+d.PlusButtonRect.X1, 991);
        EXPECT_EQ(+d.PlusButtonRect.X2, 1019);
        EXPECT_EQ(+d.ValueBoxRect.X1, 880);
        EXPECT_EQ(+d.ValueBoxRect.X2, 990);
        EXPECT_EQ(+d.PlusButtonRect.Y1, 16 * d.FieldRow - 4);
        EXPECT_EQ(+d.PlusButtonRect.Y2, 16 * d.FieldRow + 20);
        EXPECT_EQ(+d.OkButtonRect.X1, 975);
        EXPECT_EQ(+d.CancelButtonRect.X1, 997);
        EXPECT_EQ(+d.CancelButtonRect.Y2, 138);
        EXPECT_FLOAT_EQ(d.Value, rows[k].Value);
        EXPECT_FLOAT_EQ(d.Step, 0.5f);
        EXPECT_EQ(d.Decimals, 2);
        EXPECT_EQ(d.Editing, 0);
        EXPECT_EQ(rows[k].Spare, 0);
    }
}

TEST_F(StepValueListTest, WheelStepReturnsAtOnceWithTheNewValue) {
    // The notch goes to the row under the pointer.
    EXPECT_EQ(Pass({test::MoveTo(kFieldX, RowY(1)), [] { script::Wheel(1, kFieldX, RowY(1)); }}), 0);
    EXPECT_EQ(Values(), (std::vector<float>{1, 2.5f, 3}));
    EXPECT_FLOAT_EQ(rows[1].StepDialog.Value, 2.5f);
    EXPECT_EQ(Pass({test::MoveTo(kFieldX, RowY(2)), [] { script::Wheel(-1, kFieldX, RowY(2)); }}), 0);
    EXPECT_EQ(Values(), (std::vector<float>{1, 2.5f, 2.5f}));
}

TEST_F(StepValueListTest, StepButtonsAndTypedValuesReturnEachChange) {
    EXPECT_EQ(Pass({Do([] { SetFixedClock(At(10)); }), ClickAt(kPlusX, RowY(2))}), 0);
    EXPECT_EQ(Values(), (std::vector<float>{1, 2, 3.5f}));
    EXPECT_EQ(Pass({Do([] { SetFixedClock(At(20)); }), ClickAt(kMinusX, RowY(0))}), 0);
    EXPECT_EQ(Values(), (std::vector<float>{0.5f, 2, 3.5f}));
    // A typed value counts once its entry is finished; it is kept within the limits.
    EXPECT_EQ(Pass({ClickAt(kFieldX, RowY(1)), Type('9'), Type('9'), Type(13)}), 0);
    EXPECT_EQ(Values(), (std::vector<float>{0.5f, 10, 3.5f}));
}

TEST_F(StepValueListTest, OkAndAbbruchEndTheList) {
    const struct {
        const char* name;
        std::vector<UserStage> stages;
        uint8_t exitCode;
    } cases[] = {
        {"OK", {ClickAt(kOkX, kCaptionButtonY)}, 2},
        {"Abbruch", {ClickAt(kCancelX, kCaptionButtonY)}, 3},
        {"right button on Abbruch", {ClickAt(kCancelX, kCaptionButtonY, script::Button::Right)}, 3},
        // Esc and clicks beside the rows' buttons do not end the list.
        {"Esc, then OK",
         {test::MoveTo(400, 400), Type(27), ClickAt(400, 400), ClickAt(kOkX, kCaptionButtonY)},
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Pass(c.stages), c.exitCode);
        EXPECT_EQ(Values(), (std::vector<float>{1, 2, 3}));
    }
}

TEST_F(StepValueListTest, ViewEventEndsTheWait) {
    // A redraw of the view under the list: the caller draws the list again.
    EXPECT_EQ(Pass({Do([] { ViewEvent = 2; })}), 0);
    EXPECT_EQ(ViewEvent, 0);
    EXPECT_EQ(Values(), (std::vector<float>{1, 2, 3}));
    // The shell ends the dialog.
    EXPECT_EQ(Pass({Do([] { ViewEvent = 1; })}), 3);
}

// ---- The picture panel ------------------------------------------------------------------------

TEST_F(StepValueListTest, PicturePanelGrowsByItsTitleAndSubtitle) {
    const struct {
        const char* title;
        const char* subtitle;
        int height;
    } cases[] = {{"", "", 16 + 28}, {"Titel", "", 16 + 28 + 16}, {"Titel", "Untertitel", 16 + 28 + 32}};
    // The picture is wide enough for the texts.
    for (const auto& c : cases) {
        TPopupPanel picture;
        OpenPicturePanel(100, 96, "OK", 100, 16, c.title, c.subtitle, picture);
        const test::TChangedArea area = test::ChangedArea();
        EXPECT_EQ(picture.X2 - picture.X1, 100 + 28);
        EXPECT_EQ(picture.Y2 - picture.Y1, c.height);
        ASSERT_TRUE(area.any);
        EXPECT_EQ(area.x1, 100);
        EXPECT_EQ(area.y1, 96);
        EXPECT_EQ(area.x2, 228);
        EXPECT_EQ(area.y2, 96 + c.height);
        ClosePanel(picture);
        EXPECT_FALSE(test::ChangedArea().any);
    }
}

}  // namespace
}  // namespace zevo
