// Commands whose routine is not built yet, reached the way a user reaches them: a line of
// the side menu, an icon button and a button of the start screen. The box and the event
// log name the element by its own caption and the command's code, never a routine.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/CodePage.h"
#include "core/EventLog.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "core/VectorChannels.h"
#include "drawing/ConstructionFrame.h"
#include "platform/Script.h"
#include "shell/Dispatcher.h"
#include "shell/IconPanel.h"
#include "shell/InputLoop.h"
#include "shell/MenuBar.h"
#include "shell/MenuText.h"
#include "shell/ScreenFrame.h"
#include "support/DialogTestScript.h"
#include "support/ShellTestSupport.h"
#include "support/TestSupport.h"
#include "ui/EntryFields.h"
#include "ui/NotAvailable.h"
#include "ui/Panels.h"

namespace zevo {
namespace {

namespace script = platform::script;

// Block 0 the bar, block 2 the file block: "Layout" (26) names its code in the captions,
// and two more commands.
std::vector<std::vector<test::TTestMenuLine>> Blocks() {
    std::vector<std::vector<test::TTestMenuLine>> blocks(11);
    blocks[0] = {{"Datei", 'D', 9902}, {"Zeichnen", 'Z', 9904}};
    blocks[2] = {{"Datei:", ' ', 0, '0'}, {"Layout", 'L', 26}, {"Rasterpunkte", 'R', 803}, {"Freihand", 'F', 107}};
    for (int b = 3; b <= 10; ++b) blocks[static_cast<size_t>(b)] = {{"Zeile", 'Z', 3011}};
    return blocks;
}

class StandInCaptionTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::WriteMenuFile(Path("ZEVO.TXT"), Blocks());
        test::SetUpShellScreen();
        ResetPanels();
        ResetEntryFields();
        MenuStyle = 3;
        ComputeScreenLayout();
        SideMenuFlag = 1;
        LayoutToolbarButtons();
        LoadMenuBar(0);
        SelectMenuBlock(2);
    }
};

// The side-menu line `item` of block 2 chosen with the left button, then dispatched.
void ChooseSideMenuLine(int item) {
    SideMenuHighlight = static_cast<int8_t>(item);
    MouseButtons = kMouseLeft;
    ChooseSideMenuItem();
    MouseButtons = 0;
    DispatchCommand();
}

// The icon button of the code clicked in the command wait, then dispatched.
void ClickIconOf(int16_t code) {
    int button = 0;
    for (int n = 7; n <= kToolbarButtonCount && button == 0; ++n)
        if (std::abs(int{(*ToolbarButtons)[static_cast<size_t>(n - 1)].Code}) == code) button = n;
    ASSERT_NE(button, 0);
    const TScreenRect& r = ToolbarButtonRects[button - 1];
    script::SetDeliverOnWait(true);
    script::Click(script::Button::Left, (r.X1 + r.X2) / 2, (r.Y1 + r.Y2) / 2);
    WaitForCommand();
    ASSERT_EQ(CommandCode, code);
    DispatchCommand();
}

struct StandInCase {
    const char* name;
    std::function<void()> reach;
    std::string caption;  // as the element shows it (DOS text)
    uint16_t code;
};

TEST_F(StandInCaptionTest, TheBoxAndTheLogNameTheClickedElementAndTheCode) {
    const std::vector<StandInCase> cases = {
        {"side menu", [] { ChooseSideMenuLine(3); }, "Freihand", 107},
        {"icon button", [] { ClickIconOf(107); }, "Freihand", 107},
    };
    // Every command reached from the menus is built; the freehand line's routine comes
    // through a hook, taken out here.
    FreehandLineHook = nullptr;
    for (int layer = 0; layer <= MaxLayer; ++layer) EnsureFileExists(LayerFileName(layer));
    for (const StandInCase& c : cases) {
        SCOPED_TRACE(c.name);
        script::Reset();
        script::PushBoxAnswer(platform::IDOK);
        c.reach();
        std::string caption = c.caption;
        TrimTrailingBlanks(caption);
        const std::string name = caption + " (" + std::to_string(c.code) + ")";
        ASSERT_EQ(script::BoxesShown().size(), 1u);
        EXPECT_EQ(script::BoxesShown()[0].text,
                  DosTextToAnsi(GetMessageText(kMsgCommandNotAvailable, -39) + "\r\n" + name));
        EXPECT_TRUE(test::LogHas(Folder(), FormatLogCode(c.code) + " : nicht verf\x81gbar: " + name))
            << test::ReadFileText(Path("MENUREC.TXT"));
    }
}

TEST_F(StandInCaptionTest, AnElementCaptionHoldsOnlyForItsCall) {
    // The caption of an element names the stand-ins reached inside its call; afterwards the
    // menus name the command again.
    script::PushBoxAnswer(platform::IDOK);
    script::PushBoxAnswer(platform::IDOK);
    DispatchedCommand = 26;
    {
        const CommandCaptionScope scope(20, "Zeichnung schieben   ");
        ShowCommandNotAvailable("PlaceDrawingInLimits");
    }
    ShowCommandNotAvailable("RunLayoutFunctions");
    DispatchedCommand = 0;
    ASSERT_EQ(script::BoxesShown().size(), 2u);
    EXPECT_TRUE(test::Contains(script::BoxesShown()[0].text, "\r\nZeichnung schieben (20)"));
    EXPECT_TRUE(test::Contains(script::BoxesShown()[1].text, "\r\nLayout (26)"));
}

}  // namespace
}  // namespace zevo
