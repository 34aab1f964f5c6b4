/*
 * Tests the form for a section's feature parameters in two ways: filled by FillFeatureParams and
 * examined row by row, and run as a dialog by EditPropertyEditorParams with scripted keys. The
 * keys are queued before the dialog is opened. Section35() reads the stored section before and
 * after, which shows what the dialog wrote.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "core/MachiningSections.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "reliefmodel/FeatureParamsForm.h"
#include "support/FeatureParamsFixture.h"

namespace zevo {
namespace {

namespace script = platform::script;

using test::Section35;

class FeatureParamsFormTest : public test::FeatureParamsFixture {};

TEST_F(FeatureParamsFormTest, TheRowsShowTheStoredValuesWithTheirKindsAndLimits) {
    struct Row {
        int16_t field;
        char kind;
        float value, minimum, maximum;
        uint8_t decimals;
        int16_t firstItem;  // message of the first choice item, 0 for none
    };
    // The ramp angle is not shown as stored: 20 appears as 70, which is 90 - 20. Rows of kind 'A'
    // are the ones with a choice list, so only they name a first item.
    const Row rows[] = {
        {kFeatureEndFeedPercent, 'S', 100.0f, 1, 100, 3, 0},
        {kFeatureEndFeedLength, 'S', 0.0f, 0, 10000, 3, 0},
        {kFeatureDrillFeedPercent, 'S', 100.0f, 1, 100, 3, 0},
        {kFeatureDrillingKind, 'A', 1.0f, 1, 3, 0, 3914},
        {kFeatureRampAngle, 'S', 70.0f, 5, 90, 3, 0},  // 20 stored
        {kFeatureMillingDirection, 'A', 1.0f, 1, 2, 0, 1472},
        {kFeatureTabCount, 'I', 0.0f, 0, 4, 0, 0},
        {kFeatureTabAngle, 'S', 90.0f, -180, 360, 3, 0},
        {kFeatureTabWidth, 'S', 3.0f, 0, 100, 3, 0},
        {kFeatureTabHeight, 'S', 0.2f, 0, 10, 3, 0},
    };
    int16_t fields[std::size(rows)];
    for (size_t i = 0; i < std::size(rows); ++i) fields[i] = rows[i].field;
    TParamForm form;
    FillFeatureParams(form, Section35(), fields);
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& r = rows[i];
        SCOPED_TRACE(r.field);
        TParamField& f = form[i];
        EXPECT_EQ(f.Caption.str(), GetMessageText(r.field, -39));
        EXPECT_EQ(f.Kind, r.kind);
        EXPECT_EQ(f.Width, 8);
        EXPECT_EQ(f.Decimals, r.decimals);
        // The unary plus hands EXPECT_EQ a copy of the value instead of a reference into the
        // record.
        EXPECT_EQ(+f.Value, r.value);
        EXPECT_EQ(+f.Minimum, r.minimum);
        EXPECT_EQ(+f.Maximum, r.maximum);
        EXPECT_EQ(f.ChoiceList != nullptr, r.firstItem != 0);
        if (f.ChoiceList) {
            EXPECT_EQ(f.ChoiceList->Items[0].str(), GetMessageText(r.firstItem, 8));
            delete f.ChoiceList;  // never run, so never freed by the form
            f.ChoiceList = nullptr;
        }
    }
    // Kind 0 in the row after the tenth shows that nothing was added beyond the fields asked for.
    EXPECT_EQ(form[std::size(rows)].Kind, 0);
}

TEST_F(FeatureParamsFormTest, ThePropertyEditorFormWritesOnlyTheTabFields) {
    const TMachiningProperties before = Section35();
    // A tab count of 2.5 is stored rounded, halves to even.
    for (const char* row : {"2.5", "-45", "5"}) {
        // Return ends each of the first three rows; the fourth, 0.5, is ended by F1, which accepts
        // the whole form.
        script::TypeText(row);
        script::TypeChar('\r');
    }
    script::TypeText("0.5");
    script::PressKey(platform::VK_F1);
    EditPropertyEditorParams();
    test::FinishStages();
    const TMachiningProperties after = Section35();
    EXPECT_EQ(+after.Value45, 2);
    EXPECT_EQ(+after.Values47[0], -45.0f);
    EXPECT_EQ(+after.Values47[1], 5.0f);
    EXPECT_EQ(+after.Values47[2], 0.5f);
    const auto* a = reinterpret_cast<const unsigned char*>(&after);
    const auto* b = reinterpret_cast<const unsigned char*>(&before);
    // The 12 bytes are the three floats of Values47, so the two compares cover what lies before
    // and behind the tab fields.
    const size_t first = offsetof(TMachiningProperties, Value45), end = offsetof(TMachiningProperties, Values47) + 12;
    EXPECT_EQ(std::memcmp(a, b, first), 0);
    EXPECT_EQ(std::memcmp(a + end, b + end, sizeof after - end), 0);

    // Cancelled: nothing changes.
    script::TypeText("4");
    // 27 is Escape. The section is compared with the state after the first run, so the values
    // accepted there must survive as well.
    script::TypeChar(27);
    EditPropertyEditorParams();
    test::FinishStages();
    EXPECT_TRUE(test::SameBytes(Section35(), after));
}

}  // namespace
}  // namespace zevo
