// The dialogs that draw their texts themselves, each opened in German and in English and
// left as a user leaves it (Escape, then a right click): every text the dialog lays out
// fits the room it is drawn in (see DialogLaidOutTestSeam) and is no message or menu caption
// cut short (test::CutTexts). The menu crawl sees only the first dialog of each menu line and
// its walk one level deeper the dialog after each item of a first choice; the dialogs below
// need more: some are opened by their routines, the others through the program's menus with
// the set-up they need (a machine on its port for the zero points and the probe cycles, a
// raster picture for the tracing, a path to export for the dialect chooser).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/CodePage.h"
#include "core/MachineSections.h"
#include "core/Messages.h"
#include "core/NcParamBlock.h"
#include "core/ProgramState.h"
#include "core/ToolRecord.h"
#include "core/WorkFiles.h"
#include "e2e/MachineWindowSession.h"
#include "e2e/McgSession.h"
#include "exchange/ImportExportDispatcher.h"
#include "image/ScanLoaders.h"
#include "image/TraceDialog.h"
#include "machining/OutlineFont.h"
#include "nc/ExtraNcLinesEditor.h"
#include "platform/Encoding.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "shell/InputLoop.h"
#include "shell/MenuText.h"
#include "shell/ScreenFrame.h"
#include "signs/LineSpacingDialog.h"
#include "signs/ScaleLabelEditor.h"
#include "signs/ScaleWorkspace.h"
#include "signs/SerialSignSettings.h"
#include "support/DialogTestScript.h"
#include "support/McgController.h"
#include "support/PtyPeer.h"
#include "support/ReliefTestFiles.h"
#include "support/ScreenTexts.h"
#include "support/TestSupport.h"
#include "support/TraceFixtures.h"
#include "toolpath/DashPatternDialogs.h"
#include "toolpath/WorkLayerList.h"
#include "ui/ChoiceMenus.h"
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

// Each text laid out fits its room and is no message or caption of the language cut short.
void ExpectEveryTextFitsAndIsWhole(bool english) {
    std::set<std::string> shown;
    for (const TDialogText& t : g_laidOut) shown.insert(DosTextToAnsi(t.Text));
    for (const TDialogText& t : g_laidOut) {
        const std::string text = platform::WindowsToUtf8(DosTextToAnsi(t.Text));
        EXPECT_FALSE(IsClipped(t)) << '"' << text << "\" needs " << DialogTextWidth(t) << " pixels, has "
                                   << t.Right - t.Left;
        const std::string whole = test::CutTextsOf(english).CutIn(DosTextToAnsi(t.Text), shown);
        EXPECT_EQ(whole, "") << '"' << text << "\" is \"" << platform::WindowsToUtf8(whole) << "\" cut short";
    }
}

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
        ExpectEveryTextFitsAndIsWhole(std::string(GetParam()).find("_EN") != std::string::npos);
    }
}

std::string LanguageName(const ::testing::TestParamInfo<const char*>& info) {
    return std::string(info.param).find("_EN") != std::string::npos ? "English" : "German";
}

INSTANTIATE_TEST_SUITE_P(Languages, HandDrawnDialogFitTest, ::testing::Values("ZEVO_DE.TX0", "ZEVO_EN.TX0"),
                         LanguageName);

// ---- Through the program -----------------------------------------------------------------------

// The user's steps, one taken at each wait that finds no input queued; after the last the
// dialog is left by the ways out above until the program waits for a command again, where
// the session ends.
std::vector<std::function<void()>> g_steps;
size_t g_nextStep = 0;
// The items of the last choice menu or tab box that began to wait.
std::vector<TScreenRect> g_offered;

void TakeStep() {
    if (g_nextStep < g_steps.size()) {
        g_steps[g_nextStep++]();
        return;
    }
    if (!AwaitingCommand) LeaveTheDialog();
}

// The side-menu line with the code, clicked (the menus of both languages hold the same codes).
void ClickLineOf(uint16_t code) {
    for (int i = 0; i <= SideMenuLastIndex; ++i)
        if (SideMenuCodes[i] == code) {
            script::Click(script::Button::Left, MenuPanelX + 40, SideMenuItemTop(i) + 6);
            return;
        }
    ADD_FAILURE() << "the side menu shows no line " << code;
}

// Item n (from 1) of the choice menu or tab box waiting, clicked.
void ChooseOffered(size_t n) {
    if (n > g_offered.size()) {
        ADD_FAILURE() << "item " << n << " of a choice of " << g_offered.size();
        return;
    }
    const TScreenRect& item = g_offered[n - 1];
    const int x = (item.X1 + item.X2) / 2, y = (item.Y1 + item.Y2) / 2;
    script::MoveMouse(x, y);
    script::Click(script::Button::Left, x, y);
}

// A dialog opened through the menus: the message of one of its texts (which shows that it
// was laid out), the program folder's set-up and the user's steps to it.
struct SessionCase {
    const char* name;
    int16_t marker;
    std::function<void(const std::string& folder)> setUp;
    std::vector<std::function<void()>> steps;
};

// The machine of the zero-point sessions: a LANG MCG on the pseudo-terminal peer, layer 1
// holding a path to run.
std::string g_folder;
bool g_english = false;

void SetUpMachine() {
    test::SetUpMachineWindowLayer(g_folder, [](TMachineRecord& m) { test::MakeSessionMcg(m, 0.01f); });
}

// The steps to the zero point dialog: the machine window from the export menu (the fixture
// answers it and the output layers), its clamp menu, the zero points.
std::vector<std::function<void()>> ToZeroPoints() {
    return {[] {
                SetUpMachine();
                script::TypeAltChar('u');
            },
            [] { ClickLineOf(3198); }, [] { ClickLineOf(3211); }, [] { ChooseOffered(1); }};
}

// The steps to probe cycle `item` of the zero point's probing menu (F2 on its number).
std::vector<std::function<void()>> ToProbing(size_t item) {
    std::vector<std::function<void()>> steps = ToZeroPoints();
    steps.push_back([] { script::PressKey(platform::VK_F1 + 1); });
    steps.push_back([item] { ChooseOffered(item); });
    return steps;
}


// A raster picture of two blocks as "LOGO.PCX" in the program folder.
void WriteLogoPicture(const std::string& folder) {
    test::Bitmap picture(160, 100);
    for (int r = 10; r < 75; ++r)
        for (int c = 10; c < 80; ++c) picture.Set(c, r);
    for (int r = 30; r < 90; ++r)
        for (int c = 95; c < 145; ++c) picture.Set(c, r);
    test::WriteFileBytes(folder + "Scan0.TMP", test::ScanBytes(picture));
    WritePcxFromScan(folder + "LOGO.PCX", picture.width, picture.height);
    std::filesystem::remove(folder + "Scan0.TMP");
}

// A small relief in the program folder, the relief workspace entered from the Extras menu
// and its editing menu shown.
std::vector<std::function<void()>> ToReliefEditing() {
    return {[] {
                std::vector<int16_t> cells(21 * 21);
                for (size_t i = 0; i < cells.size(); ++i) cells[i] = static_cast<int16_t>(i % 21 * (i / 21) / 4);
                test::WriteReliefFile(g_folder + kReliefWorkFile, test::Relief16Header(21, 21, 0, 100), cells);
                script::TypeAltChar('x');
            },
            [] { ClickLineOf(9944); }, [] { script::TypeAltChar(g_english ? 'e' : 'b'); }};
}

// The steps to item `item` of the relief scaling's menu.
std::vector<std::function<void()>> ToReliefScaling(size_t item) {
    std::vector<std::function<void()>> steps = ToReliefEditing();
    steps.push_back([] { ClickLineOf(1740); });
    steps.push_back([item] { ChooseOffered(item); });
    return steps;
}

const std::vector<SessionCase>& SessionDialogs() {
    static const std::vector<SessionCase> dialogs = {
        {"zero points", 3036, nullptr, ToZeroPoints()},  // its hint line, the last text it lays out
        {"probing: rectangle edges", 3066, nullptr, ToProbing(2)},
        {"probing: rectangle offset", 3078, nullptr, ToProbing(3)},
        {"probing: outer circle", 3067, nullptr, ToProbing(4)},
        {"probing: inner circle", 3077, nullptr, ToProbing(5)},
        {"tracing settings", 292, WriteLogoPicture,
         {[] { script::TypeAltChar('x'); }, [] { ClickLineOf(9917); },
          [] {
              ClickLineOf(8201);
              script::FileDialogAccept(g_folder + "LOGO.PCX");
          },
          [] { ClickLineOf(8002); }}},
        {"relief size in percent", 1063, nullptr, ToReliefScaling(1)},
        {"relief size in millimetres", 1063, nullptr, ToReliefScaling(2)},
        {"layout limits", 2087, nullptr,
         {[] { script::TypeAltChar(g_english ? 'e' : 'b'); }, [] { ClickLineOf(20); }}},
        {"dialect chooser", 228, nullptr,
         {[] {
              test::SetUpMachineWindowLayer(g_folder, [](TMachineRecord&) {});
              RememberExportCode(3107);  // DIN/ISO, the export menu's first line
              script::TypeAltChar('u');
          },
          [] { ClickLineOf(3198); }}},
    };
    return dialogs;
}

void NoteOffered(const TChoicesOffered& offered) {
    if (!offered.Items.empty()) g_offered = offered.Items;
}

void NoteLaidOut(const TDialogLayout& layout) {
    g_laidOut.insert(g_laidOut.end(), layout.Texts.begin(), layout.Texts.end());
}

class HandDrawnDialogSessionFitTest : public test::MachineWindowSessionTest,
                                      public ::testing::WithParamInterface<const char*> {
protected:
    void TearDown() override {
        DialogLaidOutTestSeam = nullptr;
        ChoicesOfferedTestSeam = nullptr;
        MachineWindowSessionTest::TearDown();
    }
};

TEST_P(HandDrawnDialogSessionFitTest, EveryTextFitsItsRoom) {
    g_english = std::string(GetParam()).find("_EN") != std::string::npos;
    for (size_t i = 0; i < SessionDialogs().size(); ++i) {
        const SessionCase& dialog = SessionDialogs()[i];
        SCOPED_TRACE(dialog.name);
        if (i > 0) {
            TearDown();
            SetUp();
        }
        g_folder = Folder();
        if (g_english)
            for (const auto& [from, to] : {std::pair{"ZEVO_EN.TX0", "ZEVO.TX0"}, std::pair{"ZEVOEN.TXT", "ZEVO.TXT"}})
                std::filesystem::copy_file(Path(from), Path(to), std::filesystem::copy_options::overwrite_existing);
        if (dialog.setUp) dialog.setUp(Folder());
        test::PtyPeer peer;
        peer.AttachAs(1);
        test::McgController mcg;
        peer.AnswerWith(std::ref(mcg));
        g_laidOut.clear();
        g_offered.clear();
        g_waysOut = 0;
        g_steps = dialog.steps;
        g_nextStep = 0;
        DialogLaidOutTestSeam = NoteLaidOut;
        ChoicesOfferedTestSeam = NoteOffered;
        RunSession([] { script::SetCrawl(TakeStep); });
        EXPECT_EQ(g_nextStep, g_steps.size()) << "the session ended before its last step";
        EXPECT_LE(g_waysOut, kWaysOutLimit) << "not back at a command loop";
        std::string marker = GetMessageText(dialog.marker, -39);
        TrimTrailingBlanks(marker);
        EXPECT_TRUE(std::any_of(g_laidOut.begin(), g_laidOut.end(),
                                [&](const TDialogText& t) { return t.Text == marker; }))
            << "the dialog was not laid out: no text \"" << platform::WindowsToUtf8(DosTextToAnsi(marker)) << '"';
        ExpectEveryTextFitsAndIsWhole(g_english);
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, HandDrawnDialogSessionFitTest, ::testing::Values("ZEVO_DE.TX0", "ZEVO_EN.TX0"),
                         LanguageName);

}  // namespace
}  // namespace zevo
