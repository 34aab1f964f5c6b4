#include "projection/CircularSegmentDialog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/CodePage.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ScreenPixels.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "support/TestSupport.h"
#include "support/ViewScreen.h"

namespace zevo {
namespace {

namespace script = platform::script;

TEST(CircularSegmentTest, TheModeDerivesTheThirdValue) {
    struct {
        const char* name;
        TCircularSegment given;
        TCircularSegment derived;
    } cases[] = {
        {"R + H", {10, 2, 0, 1}, {10, 2, 12, 1}},
        {"R + H, H above R", {3, 5, 0, 1}, {5.0001f, 5, 2 * std::sqrt(5.0001f * 5.0001f - 0.0001f * 0.0001f), 1}},
        {"R + W", {10, 0, 12, 2}, {10, 2, 12, 2}},
        {"R + W, W above the diameter", {5, 0, 12, 2}, {6.0001f, 6.0001f - std::sqrt(6.0001f * 6.0001f - 36), 12, 2}},
        {"H + W", {99, 2, 12, 3}, {10, 2, 12, 3}},
        {"H + W, no height keeps R", {7, 0, 12, 3}, {7, 0, 12, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TCircularSegment s = c.given;
        RecomputeCircularSegment(s);
        EXPECT_NEAR(s.Radius, c.derived.Radius, 0.0005f);
        EXPECT_NEAR(s.Height, c.derived.Height, 0.0005f);
        EXPECT_NEAR(s.Width, c.derived.Width, 0.0005f);
    }
}

class CircularSegmentDialogTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadParamStore();
        test::SetUpPickingScreen();
    }
    // The OK button of the panel's caption bar.
    static void ClickOk() { script::Click(script::Button::Left, ScreenWidth - 48 + 11, 49 + 4 + 11); }
    static void TypeField(const std::string& text) { script::TypeText(text + "\r"); }
};

// Enter on the mode list keeps "R + H"; R and H are typed, the answer set to yes, and OK
// returns the height negated.
TEST_F(CircularSegmentDialogTest, OkReturnsTheTypedValuesWithTheHeightSignedByTheAnswer) {
    script::TypeText("\r");
    TypeField("10");
    TypeField("2");
    script::TypeChar('J');
    ClickOk();
    float radius = 1.0f, height = 0.5f, extra = -1.0f;
    EXPECT_TRUE(EditCircularSegment(radius, height, extra));
    EXPECT_FLOAT_EQ(radius, 10.0f);
    EXPECT_FLOAT_EQ(height, -2.0f);
    EXPECT_EQ(extra, -1.0f);
}

// The answer row asks the question its yes answers: yes gives the negative height, which
// the cylinder, saddle and cone kinds take as the convex crest (a trough 16.2 deep came out
// of a form whose row read "Concave: No").
TEST_F(CircularSegmentDialogTest, TheAnswerRowNamesTheFormThatYesGives) {
    constexpr int16_t kMsgAnswerRow = 997;
    const struct {
        const char* language;
        const char* caption;
    } languages[] = {{"EN", "Convex"}, {"DE", "Konvex"}};
    for (const auto& l : languages) {
        SCOPED_TRACE(l.language);
        test::UseMessagesOf(l.language);
        EXPECT_EQ(DosTextToAnsi(GetMessageText(kMsgAnswerRow, -39)), l.caption);
        script::TypeText("\r");
        TypeField("40");
        TypeField("16.2");
        script::TypeChar('J');
        ClickOk();
        float radius = 1.0f, height = 0.5f, extra = -1.0f;
        ASSERT_TRUE(EditCircularSegment(radius, height, extra));
        EXPECT_FLOAT_EQ(height, -16.2f);
    }
}

// Cancelled after edits, all three values are as on entry, the sign of H included.
TEST_F(CircularSegmentDialogTest, CancelRestoresTheValues) {
    for (const bool rightButton : {false, true}) {
        SCOPED_TRACE(rightButton);
        script::TypeText("\r");
        TypeField("10");
        if (rightButton) {
            script::Click(script::Button::Right, ScreenWidth - 100, 200);
        } else {
            script::TypeText("\x1B");
        }
        float radius = 4.0f, height = -1.5f, extra = 3.0f;
        EXPECT_FALSE(EditCircularSegment(radius, height, extra));
        EXPECT_EQ(radius, 4.0f);
        EXPECT_EQ(height, -1.5f);
        EXPECT_EQ(extra, 3.0f);
    }
}

}  // namespace
}  // namespace zevo
