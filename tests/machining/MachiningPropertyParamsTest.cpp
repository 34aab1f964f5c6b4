/*
 * Feeds scripted keys to the machining property form and compares the stored section 35 with what
 * it should hold. The keys are queued before the form opens, and the section is read back once the
 * form and its stages have ended. The expected section is a copy of the earlier one with just the
 * typed fields changed, so a stray write to another field fails the byte comparison too.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/MachiningSections.h"
#include "core/ParamStore.h"
#include "machining/MachiningPropertyParams.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "support/FeatureParamsFixture.h"

namespace zevo {
namespace {

namespace script = platform::script;

using test::SameBytes;
using test::Section35;

class MachiningPropertyParamsTest : public test::FeatureParamsFixture {};

// The form's rows: end-feed percent, end-feed length, drilling feed, drilling kind, ramp
// angle (shown as 90 - the stored value), milling direction, then the four tab rows.
TEST_F(MachiningPropertyParamsTest, TheRampAngleIsTypedAsNinetyMinusTheStoredValue) {
    struct Case {
        const char* typed;  // into the ramp angle row; empty: left as shown
        float stored;
    };
    // "60" is stored as 90 - 60 = 30; the empty text accepts the 70 on show and so keeps 20.
    const Case cases[] = {{"", 20.0f}, {"60", 30.0f}, {"5", 85.0f}, {"90", 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case stores its own angle, so without this reset the check for 20 would fail from
        // the third case on.
        SetAllParamDefaults();
        const TMachiningProperties before = Section35();
        ASSERT_EQ(+before.Value32, 20.0f);
        // Four Enters pass the four rows above the ramp angle.
        for (int i = 0; i < 4; ++i) script::TypeChar('\r');
        script::TypeText(c.typed);
        script::PressKey(platform::VK_F1);
        EditMachiningPropertyParams();
        test::FinishStages();
        TMachiningProperties expected = before;
        expected.Value32 = c.stored;
        EXPECT_TRUE(SameBytes(Section35(), expected));
        EXPECT_EQ(+Section35().Value32, c.stored);
    }
}

TEST_F(MachiningPropertyParamsTest, EveryRowIsWrittenBackAndTheChoicesAsWholeNumbers) {
    // 50 %, 12.5 mm, 80 %, the third drilling kind, ramp as shown, the second direction,
    // three tabs at 45 degrees, 4 mm wide, 0.5 mm high.
    for (const char* row : {"50", "12.5", "80"}) {
        script::TypeText(row);
        script::TypeChar('\r');
    }
    // Choices are stored counting from 1: two steps down from the first give 3, and one step in
    // the direction row gives 2.
    script::PressKey(platform::VK_DOWN);
    script::PressKey(platform::VK_DOWN);
    script::TypeChar('\r');
    script::TypeChar('\r');
    script::PressKey(platform::VK_DOWN);
    script::TypeChar('\r');
    for (const char* row : {"3", "45", "4"}) {
        script::TypeText(row);
        script::TypeChar('\r');
    }
    // No Enter follows the last row, so F1 must also take over the text still being typed.
    script::TypeText("0.5");
    script::PressKey(platform::VK_F1);
    const TMachiningProperties before = Section35();
    EditMachiningPropertyParams();
    test::FinishStages();
    TMachiningProperties expected = before;
    expected.Value24 = 50.0f;
    expected.Value28 = 12.5f;
    expected.Value39 = 80.0f;
    expected.Value43 = 3;
    expected.Byte36 = 2;
    expected.Value45 = 3;
    expected.Values47[0] = 45.0f;
    expected.Values47[1] = 4.0f;
    expected.Values47[2] = 0.5f;
    const TMachiningProperties after = Section35();
    EXPECT_TRUE(SameBytes(after, expected));
    EXPECT_EQ(+after.Value43, 3);
    EXPECT_EQ(+after.Byte36, 2);
    EXPECT_EQ(+after.Value45, 3);
    EXPECT_EQ(+after.Values47[2], 0.5f);
}

TEST_F(MachiningPropertyParamsTest, ACancelledFormLeavesTheSectionAsItWas) {
    const TMachiningProperties before = Section35();
    script::TypeText("50");
    // Enter completes the first row while the second is left half typed; Escape (27) must discard
    // both.
    script::TypeChar('\r');
    script::TypeText("7");
    script::TypeChar(27);
    EditMachiningPropertyParams();
    test::FinishStages();
    EXPECT_TRUE(SameBytes(Section35(), before));
}

}  // namespace
}  // namespace zevo
