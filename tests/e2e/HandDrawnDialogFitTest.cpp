// The dialogs that draw their texts themselves, each opened in German and in English and
// left as a user leaves it (Escape, then a right click): every text the dialog lays out
// fits the room it is drawn in (see DialogLaidOutTestSeam). The menu crawl sees only the
// first dialog of each menu line; these are opened by their routines.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/CodePage.h"
#include "core/Messages.h"
#include "core/NcParamBlock.h"
#include "core/ToolRecord.h"
#include "image/TraceDialog.h"
#include "machining/OutlineFont.h"
#include "nc/ExtraNcLinesEditor.h"
#include "platform/Encoding.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "signs/LineSpacingDialog.h"
#include "signs/ScaleLabelEditor.h"
#include "signs/ScaleWorkspace.h"
#include "signs/SerialSignSettings.h"
#include "support/DialogTestScript.h"
#include "support/TestSupport.h"
#include "toolpath/DashPatternDialogs.h"
#include "toolpath/WorkLayerList.h"
#include "ui/DialogLayout.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

namespace script = platform::script;

// The user's ways out, taken in turn whenever the dialog waits: Escape twice, then a right
// click in the graphic area; a dialog still open after kWaysOutLimit of them fails the test.
constexpr int kWaysOutLimit = 12;
int g_waysOut = 0;

void LeaveTheDialog() {
    if (++g_waysOut > kWaysOutLimit) return;  // the wait then ends the script
    if (g_waysOut % 3 != 0) {
        script::TypeChar(27);
        return;
    }
    script::Click(script::Button::Right, (GraphicArea.X1 + GraphicArea.X2) / 2, (GraphicArea.Y1 + GraphicArea.Y2) / 2);
}

std::vector<TDialogText> g_laidOut;

struct DialogCase {
    const char* name;
    std::function<void()> open;
};

const std::vector<DialogCase>& Dialogs() {
    static const std::vector<DialogCase> dialogs = {
        {"line spacing",
         [] {
             float spacing = 10.0f, height = 5.0f;
             EditLineSpacingDialog(spacing, height);
         }},
        {"work-layer list", [] { ShowLayerList(); }},
        {"scan settings", [] { EditScanSettings(); }},
        {"outline font",
         [] {
             TOutlineFontSettings settings = DefaultOutlineFontSettings();
             RunOutlineFontDialog(settings);
         }},
        {"dash pattern editor",
         [] {
             TDashPattern pattern{};
             EditDashPattern(pattern);
         }},
        {"dash pattern chooser",
         [] {
             TDashPattern pattern{};
             ChooseDashPattern(pattern);
         }},
        {"serial sign settings",
         [] {
             TSerialSignParams params{};
             EditSerialSignSettings(params);
         }},
        {"extra NC lines",
         [] {
             TExtraNcLines lines{};
             EditExtraNcLines("DIN/ISO", lines);
         }},
        {"scale mark kind", [] { EditMarkKind(1); }},
        {"scale numbering", [] { NumberScaleLabels(); }},
    };
    return dialogs;
}

class HandDrawnDialogFitTest : public test::ProgramFolderTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::StartDialogTest();
        CloseMessageFile();
        std::filesystem::copy_file(Path(GetParam()), Path("ZEVO.TX0"), std::filesystem::copy_options::overwrite_existing);
        OpenMessageFile();
        DialogLaidOutTestSeam = [](const TDialogLayout& layout) {
            g_laidOut.insert(g_laidOut.end(), layout.Texts.begin(), layout.Texts.end());
        };
    }
    void TearDown() override {
        DialogLaidOutTestSeam = nullptr;
        script::SetCrawl({});
        ProgramFolderTest::TearDown();
    }
};

TEST_P(HandDrawnDialogFitTest, EveryTextFitsItsRoom) {
    script::SetDeliverOnWait(true);
    for (const DialogCase& dialog : Dialogs()) {
        SCOPED_TRACE(dialog.name);
        g_laidOut.clear();
        g_waysOut = 0;
        script::SetCrawl(LeaveTheDialog);
        try {
            dialog.open();
        } catch (const script::ScriptExhausted& e) {
            ADD_FAILURE() << "still open after " << kWaysOutLimit << " ways out: " << e.what();
        }
        script::SetCrawl({});
        EXPECT_FALSE(g_laidOut.empty()) << "laid out no text";
        for (const TDialogText& t : g_laidOut)
            EXPECT_FALSE(IsClipped(t)) << '"' << platform::WindowsToUtf8(DosTextToAnsi(t.Text)) << "\" needs "
                                       << DialogTextWidth(t) << " pixels, has " << t.Right - t.Left;
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, HandDrawnDialogFitTest, ::testing::Values("ZEVO_DE.TX0", "ZEVO_EN.TX0"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param).find("_EN") != std::string::npos ? "English" : "German";
                         });

}  // namespace
}  // namespace zevo
