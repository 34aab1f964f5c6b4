// The machining forms rendered offscreen in German and in English: every title, caption
// and value fits the room its form gives it, measured with the fonts the form draws in,
// and every form stays on the screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/MachiningSections.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "core/ToolRecord.h"
#include "machining/HatchClearing.h"
#include "machining/InlayClearing.h"
#include "machining/LaserHatching.h"
#include "machining/MillingPaths.h"
#include "machining/RadiusCorrectedPath.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "support/MachiningFixture.h"
#include "support/TestSupport.h"
#include "tooltable/ToolTable.h"
#include "ui/DialogLayout.h"
#include "ui/ParamForms.h"

namespace zevo {
namespace {

namespace script = platform::script;

// A form to open, and the name that a failure reports for it.
struct TFormCase {
    const char* name;
    void (*open)();
};

// The lambdas capture nothing, which lets them convert to plain function pointers. Their records
// start zeroed and are dropped afterwards, as only the layout of the form matters here.
const TFormCase kForms[] = {
    {"radius-corrected path", [] {
         TCamJobRecord job{};
         TToolRecord tool{};
         uint8_t code = 0;
         AskRadiusCorrectedPathParams(job, tool, code);
     }},
    {"hatch clearing", [] {
         THatchJobRecord hatch{};
         TCamJobRecord job{};
         TToolRecord tool{};
         uint8_t code = 0;
         AskHatchClearingParams(hatch, job, tool, code);
     }},
    {"engraving path", [] {
         TCamJobRecord job{};
         TToolRecord tool{};
         uint8_t code = 0;
         AskEngravingPathParams(job, tool, code);
     }},
    {"laser hatching", [] {
         THatchJobRecord hatch{};
         TCamJobRecord job{};
         TToolRecord tool{};
         uint8_t code = 0;
         AskLaserHatchingParams(hatch, job, tool, code);
     }},
    {"inlay clearing", [] {
         TCamJobRecord job{};
         TToolRecord tool{};
         uint8_t code = 0;
         AskInlayClearingParams(job, tool, code);
     }},
};

// Filled by the hook that SetUp installs, and emptied before each form so that one entry means one
// form.
std::vector<TDialogLayout> LaidOut;

// The folder fixture is not parameterised itself, so the language comes in through the second
// base.
class FormFitTest : public test::ProgramFolderTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        // English replaces the default text file before the dialogs are set up; "de" keeps the
        // file already there. Without the overwrite option the copy would fail on the existing
        // target.
        if (std::string(GetParam()) == "en") {
            std::filesystem::copy_file(Path("ZEVO_EN.TX0"), Path("ZEVO.TX0"),
                                       std::filesystem::copy_options::overwrite_existing);
        }
        test::SetUpMachiningDialogs();
        script::MoveMouse(1000, 700);
        // Values as wide as the fields allow, so that a value box too narrow shows.
        TCamJobRecord job{};
        // Only the two widest values are replaced; the rest of the stored section stays as it was.
        ReadParamSection(kMillingJobSection, &job, sizeof job);
        job.Offset = -99.999f;
        job.RoundingAngle = 180;
        WriteParamSection(kMillingJobSection, &job, sizeof job);
        StoreToolRecord(test::EndMill(), 0);
        LaidOut.clear();
        // Keeps a copy, so the layout can still be measured after its form has closed.
        DialogLaidOutTestSeam = [](const TDialogLayout& layout) { LaidOut.push_back(layout); };
    }
    void TearDown() override {
        // The hook is global and would otherwise go on collecting layouts in later tests of the
        // same program.
        DialogLaidOutTestSeam = nullptr;
        test::ProgramFolderTest::TearDown();
    }
};

TEST_P(FormFitTest, EveryTextFitsItsRoomAndEveryFormTheScreen) {
    for (const TFormCase& form : kForms) {
        SCOPED_TRACE(form.name);
        LaidOut.clear();
        // Queued before opening, because the form waits for input and returns only once it is
        // closed.
        script::PressKey(platform::VK_F1);  // OK on the values shown
        form.open();
        // Fatal, since front() needs an entry; a failure here also ends the run through the
        // remaining forms.
        ASSERT_EQ(LaidOut.size(), 1u) << "the form did not open";
        const TDialogLayout& layout = LaidOut.front();
        // A non-fatal check per text, so one run reports every clipped text of a form.
        for (const TDialogText& t : layout.Texts)
            EXPECT_LE(t.Left + DialogTextWidth(t), t.Right) << '"' << t.Text << "\" is clipped";
        const int x1 = layout.Panel.X1, y1 = layout.Panel.Y1, x2 = layout.Panel.X2, y2 = layout.Panel.Y2;
        // The right and lower edges may equal the screen size.
        EXPECT_TRUE(x1 >= 0 && y1 >= 0 && x2 <= ScreenWidth && y2 <= ScreenHeight)
            << "the form (" << x1 << ", " << y1 << ")-(" << x2 << ", " << y2 << ") leaves the screen";
    }
}

// Runs all forms once per language, each time with a fresh fixture.
INSTANTIATE_TEST_SUITE_P(Languages, FormFitTest, ::testing::Values("de", "en"));

}  // namespace
}  // namespace zevo
