// The large form of the 3D view dialog names its view button in the message file's words,
// whole beside the button's picture.
#include "drawing/View3DDialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProjectionSections.h"
#include "platform/Script.h"
#include "support/TestSupport.h"
#include "support/ViewScreen.h"
#include "ui/DialogLayout.h"

namespace zevo {
namespace {

namespace script = platform::script;

// Filled by the lambda set in SetUp, which captures nothing and so needs a variable outside the
// fixture.
std::vector<TDialogLayout> g_laidOut;

class View3DDialogTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadParamStore();
        OpenMessageFile();
        test::SetUpPickingScreen();
        g_laidOut.clear();
        DialogLaidOutTestSeam = [](const TDialogLayout& layout) { g_laidOut.push_back(layout); };
    }
    void TearDown() override {
        // The seam outlives the fixture, so a hook left in place would go on recording layouts in
        // later tests.
        DialogLaidOutTestSeam = nullptr;
        ResetView3DDialog();
        // The last case leaves the messages in "EN".
        test::UseMessagesOf("DE");
        ProgramFolderTest::TearDown();
    }
};

TEST_F(View3DDialogTest, TheLargeFormShowsTheViewButtonCaptionWhole) {
    const struct {
        const char* language;
        const char* caption;
    } cases[] = {{"DE", "Grafik"}, {"EN", "View"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        test::UseMessagesOf(c.language);
        g_laidOut.clear();
        TProjectionRecord r{};
        // Reading the stored section first means the write below changes ViewMode3D and puts the
        // other fields back as read.
        ReadParamSection(kProjectionSection, &r, sizeof r);
        r.ViewMode3D = 1;  // the large form
        WriteParamSection(kProjectionSection, &r, sizeof r);
        float rotation = 0, tilt = 30;
        int16_t modes = 0;
        uint8_t state = 0, result = 0;
        // Escape is queued before the call, so the dialog finds it waiting and returns with the
        // cancel result.
        script::TypeChar(27);
        Run3DViewDialog(rotation, tilt, modes, state, result);
        EXPECT_EQ(result, kView3DCancel);
        // The size check comes first because front() on an empty list is undefined.
        const auto told = std::find_if(g_laidOut.begin(), g_laidOut.end(), [&](const TDialogLayout& l) {
            return l.Texts.size() == 1 && l.Texts.front().Text == c.caption;
        });
        // Stops here when no layout matched, since told is dereferenced below.
        ASSERT_NE(told, g_laidOut.end()) << c.caption;
        const TDialogText& t = told->Texts.front();
        EXPECT_FALSE(IsClipped(t)) << "needs " << DialogTextWidth(t) << " pixels, has " << t.Right - t.Left;
        // With Panel.X1 at 100, the caption must start at 122 or further right.
        EXPECT_GE(t.Left, told->Panel.X1 + 22) << "right of the picture";
    }
}

}  // namespace
}  // namespace zevo
