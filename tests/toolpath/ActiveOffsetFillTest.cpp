// Offset and fill of the active objects: real engine runs on small drawings with the
// distance typed into the question, the inside found whatever the contours' direction,
// and the refusals that must leave the active objects as they were.
#include "toolpath/ActiveOffsetFill.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/CodePage.h"
#include "core/GeneralSettings.h"
#include "core/MachiningSections.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ScreenLayout.h"
#include "core/TimeFormat.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/ContourFiles.h"
#include "support/DialogTestScript.h"
#include "support/TestSupport.h"
#include "toolpath/OffsetWrappers.h"
#include "ui/EntryFields.h"
#include "ui/Panels.h"
#include "ui/StatusLine.h"

namespace zevo {
namespace {

namespace script = platform::script;
using test::Contour;
using test::ReadRecords;
using test::Type;
using test::WriteContours;

class ActiveOffsetFillTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadParamStore();
        OpenMessageFile();
        ResetPanels();
        ResetEntryFields();
        ResetStatusLine();
        ResetGeneralSettings();
        test::SetUpDialogScreen();
        MenuPanelRect = TScreenRect{1, 848, 52, 1023, 767};
        SetFixedClock(ClockMoment{});
        TSpecialCuttingParams p{};
        ReadParamSection(kSpecialCuttingSection, &p, sizeof p);
        OffsetSide(p) = 1;  // a stored side to the right must not turn the fill outwards
        WriteParamSection(kSpecialCuttingSection, &p, sizeof p);
        PlateRect = TWorldRect{};
        PlateRect.X2 = 100;
        PlateRect.Y2 = 100;
        ActiveBufferInUse = 1;
        CalcErrorCode = 0;
    }
    void TearDown() override {
        OffsetContoursTestSeam = nullptr;
        ClearFixedClock();
        ProgramFolderTest::TearDown();
    }
    std::string Active() const { return Path(kActiveObjectsFile); }
    // Runs the routine with the distance typed ("2") or the question cancelled (Esc).
    bool Run(const std::vector<test::UserStage>& answer) {
        test::QueueStages(answer);
        const bool done = OffsetAndFillActive();
        test::FinishStages();
        return done;
    }
};

std::vector<test::UserStage> Typed(const std::string& text) {
    std::vector<test::UserStage> stages;
    for (char c : text) stages.push_back(Type(c));
    stages.push_back(Type(13));
    return stages;
}

// The distance of a point from the nearest side of the square (x0, y0, side).
double Inset(const test::XY& q, double x0, double y0, double side) {
    return std::min({q.x - x0, q.y - y0, x0 + side - q.x, y0 + side - q.y});
}

TEST_F(ActiveOffsetFillTest, TheSquareIsFilledInsideAtTheDistanceAndEvery055TimesItWhateverItsDirection) {
    for (const bool counterClockwise : {true, false}) {
        SCOPED_TRACE(counterClockwise ? "counter-clockwise" : "clockwise");
        WriteContours(Active(), {test::Square(0, 0, 30, counterClockwise)});
        ASSERT_TRUE(Run(Typed("2")));
        EXPECT_EQ(ActiveBufferInUse, 1);
        const std::vector<Contour> fill = test::ReadContours(Active());
        // The path at 2 from the sides, then rings at 3.1, 4.2, ... short of the middle.
        ASSERT_GE(fill.size(), 8u);
        for (size_t k = 0; k < fill.size(); ++k) {
            const double want = 2.0 + 1.1 * static_cast<double>(k);
            ASSERT_LT(want, 15.0);
            for (const test::XY& q : fill[k]) EXPECT_NEAR(Inset(q, 0, 0, 30), want, 0.02) << "contour " << k;
        }
    }
}

TEST_F(ActiveOffsetFillTest, AHoleIsKeptClearOfTheFill) {
    // The outline and the hole both given counter-clockwise: the nesting decides.
    WriteContours(Active(), {test::Square(0, 0, 40), test::Square(15, 15, 10)});
    ASSERT_TRUE(Run(Typed("2")));
    const std::vector<Contour> fill = test::ReadContours(Active());
    ASSERT_GE(fill.size(), 2u);
    for (const Contour& c : fill)
        for (const test::XY& q : c) {
            EXPECT_GE(Inset(q, 0, 0, 40), 2.0 - 0.02);
            // Outside the hole by at least the distance (rounded corners: by the corner).
            const double dx = std::max({15.0 - q.x, 0.0, q.x - 25.0});
            const double dy = std::max({15.0 - q.y, 0.0, q.y - 25.0});
            EXPECT_GE(std::hypot(dx, dy), 2.0 - 0.02) << q.x << ", " << q.y;
        }
}

void EngineFails(const std::string&, uint8_t, float, float, float) { CalcErrorCode = 13; }

TEST_F(ActiveOffsetFillTest, RefusalsAnswerFalseAndLeaveTheActiveObjectsAsTheyWere) {
    struct Case {
        const char* what;
        std::vector<Contour> contours;
        bool active;
        std::vector<test::UserStage> answer;
        bool engineFails;
        int boxes;  // message boxes the refusal shows
    };
    const Contour clockwise = test::Square(0, 0, 30, false);
    const Case cases[] = {
        {"nothing active", {clockwise}, false, {}, false, 1},
        {"question cancelled", {clockwise}, true, {Type(27)}, false, 0},
        {"distance below 0.01", {clockwise}, true, Typed("0.005"), false, 0},
        {"no closed contour", {{{0, 0}, {10, 0}}}, true, Typed("2"), false, 0},
        {"engine error", {clockwise}, true, Typed("2"), true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteContours(Active(), c.contours, c.contours[0].size() > 2);
        const std::vector<TVectorRecord> before = ReadRecords(Active());
        ActiveBufferInUse = c.active ? 1 : 0;
        OffsetContoursTestSeam = c.engineFails ? EngineFails : nullptr;
        CalcErrorCode = 0;
        for (int i = 0; i < c.boxes; ++i) script::PushBoxAnswer(platform::IDOK);
        const size_t shown = script::BoxesShown().size();
        EXPECT_FALSE(Run(c.answer));
        EXPECT_EQ(script::BoxesShown().size(), shown + static_cast<size_t>(c.boxes));
        if (!c.active) {
            EXPECT_NE(script::BoxesShown().back().text.find(DosTextToAnsi(GetMessageText(82, -39))),
                      std::string::npos);
        }
        const std::vector<TVectorRecord> after = ReadRecords(Active());
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < after.size(); ++i) {
            EXPECT_EQ(+after[i].Op, +before[i].Op);
            EXPECT_EQ(+after[i].X, +before[i].X);
            EXPECT_EQ(+after[i].Y, +before[i].Y);
        }
    }
}

}  // namespace
}  // namespace zevo
