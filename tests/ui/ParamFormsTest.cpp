#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ScreenPixels.h"
#include "core/SystemServices.h"
#include "core/TimeFormat.h"
#include "platform/DesktopInput.h"
#include "platform/Script.h"
#include "platform/TextsDrawn.h"
#include "platform/Window.h"
#include "support/DialogTestScript.h"
#include "support/LaidOutTexts.h"
#include "support/TestSupport.h"
#include "ui/CursorTracking.h"
#include "ui/DialogLayout.h"
#include "ui/EntryFields.h"
#include "ui/Panels.h"
#include "ui/ParamForms.h"
#include "ui/RedrawModes.h"
#include "ui/Waits.h"

namespace zevo {
namespace {

namespace script = platform::script;
using script::Button;

// Keys as a person types them; each reaches the form while it waits.
void Enter() { script::TypeChar('\r'); }
void Esc() { script::TypeChar(27); }
void Tab() { script::TypeChar('\t'); }
void Text(const std::string& s) { script::TypeText(s); }
void FKey(int n) { script::PressKey(platform::VK_F1 + static_cast<uint32_t>(n - 1)); }
void Down() { script::PressKey(platform::VK_DOWN); }
void Up() { script::PressKey(platform::VK_UP); }
void Press(int x, int y) { script::MouseDown(Button::Left, x, y); }
void Release(int x, int y) { script::MouseUp(Button::Left, x, y); }

std::function<void()> g_onHelp;
int g_toolHookCalls = 0;
int32_t g_toolHookSeen = -1;
int32_t g_toolModeSeen = -1;
std::vector<int16_t> g_profileTools;

class ParamFormsTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ResetPanels();
        ResetEntryFields();
        ResetParamForms();
        DialogLaidOutTestSeam = nullptr;
        test::SetUpDialogScreen();
        SetFixedClock(ClockMoment{});
        script::SetDeliverOnWait(true);
        script::MoveMouse(1000, 700);  // away from every form and list
        g_onHelp = nullptr;
        HelpHandler = [] {
            if (g_onHelp) g_onHelp();
        };
        g_toolHookCalls = 0;
        g_toolHookSeen = g_toolModeSeen = -1;
        g_profileTools.clear();
    }

    static TParamField Number(const std::string& caption, float value, float minimum = -1000, float maximum = 1000,
                              char kind = 'S') {
        TParamField f;
        f.Caption = caption;
        f.Value = value;
        f.Minimum = minimum;
        f.Maximum = maximum;
        f.Kind = kind;
        f.Width = 8;
        f.Decimals = 2;
        return f;
    }

    static uint8_t Run(TParamForm& form, int16_t count, int16_t placement = 0) {
        uint8_t exitCode = 0;
        RunParameterForm("Werte", form, count, placement, 0, exitCode);
        EXPECT_EQ(exitCode, ExitCode(form));
        return exitCode;
    }

    static bool ScreenUntouched() { return !test::ChangedArea().any; }
};

// A centred form of n plain fields on the 1024 x 768 test screen: 26 columns (208
// pixels) wide from x 400; its rows start at text row (23 - (n + 3) / 2) + 2.
struct PlainLayout {
    int n;
    int X1() const { return 400; }
    int X2() const { return 608; }
    int Y1() const { return (23 - (n + 3) / 2) * 16; }
    int FieldY(int i) const { return Y1() + 16 * (i + 1) + 8; }
    int ValueX() const { return 8 * 67 + 10; }
};

// ---- Ending a form ----------------------------------------------------------------------------

TEST_F(ParamFormsTest, EnterOnTheLastFieldEndsWithTwoAndRestoresTheScreen) {
    TParamForm form{};
    form[0] = Number("Tiefe", 1.5f);
    form[1] = Number("Breite", 2.0f);
    form[2] = Number("Laenge", 3.0f);
    Enter();
    Enter();
    Enter();
    EXPECT_EQ(Run(form, 3), 2);
    EXPECT_EQ(LastField(form), 4.0f);
    EXPECT_EQ(Changed(form), 0);
    EXPECT_EQ(+form[0].Value, 1.5f);
    EXPECT_EQ(+form[2].Value, 3.0f);
    EXPECT_TRUE(ScreenUntouched());
}

TEST_F(ParamFormsTest, F2InANumberFieldEndsWithNineAndMarksThatField) {
    TParamForm form{};
    form[0] = Number("Tiefe", 1.5f);
    form[1] = Number("Breite", 2.0f);
    form[2] = Number("Laenge", 3.0f);
    Text("7");
    Enter();
    Text("8");
    FKey(2);
    EXPECT_EQ(Run(form, 3), 9);
    EXPECT_EQ(LastField(form), 2.0f);
    EXPECT_EQ(form[1].Decimals, 9);
    EXPECT_EQ(form[0].Decimals, 0);
    EXPECT_EQ(form[2].Decimals, 0);
    EXPECT_EQ(+form[0].Value, 7.0f);
    EXPECT_EQ(+form[1].Value, 8.0f);  // the typed value counts
    EXPECT_EQ(Changed(form), 1);
}

TEST_F(ParamFormsTest, FunctionKeysEndTheFormWithTheirCodes) {
    struct Case {
        int key;
        uint8_t exit;
    } cases[] = {{1, 8}, {3, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        TParamForm form{};
        form[0] = Number("A", 1);
        form[1] = Number("B", 2);
        Enter();
        FKey(c.key);
        EXPECT_EQ(Run(form, 2), c.exit);
        EXPECT_EQ(form[1].Decimals, c.exit > 8 ? c.exit : 0);
    }
}

TEST_F(ParamFormsTest, EscRestoresEveryValueAndText) {
    TParamForm form{};
    form[0] = Number("Tiefe", 1.5f);
    form[1].Caption = "Name";
    form[1].Kind = 'T';
    form[1].Width = 10;
    form[1].TextValue = "ALT";
    form[2] = Number("Laenge", 3.0f);
    Text("9");
    Enter();
    Text("NEU");
    Enter();
    Esc();
    EXPECT_EQ(Run(form, 3), 3);
    EXPECT_EQ(+form[0].Value, 1.5f);
    EXPECT_EQ(form[1].TextValue.str(), "ALT");
    EXPECT_EQ(Changed(form), 0);
    EXPECT_EQ(LastField(form), 3.0f);
}

TEST_F(ParamFormsTest, ATypedTextBecomesTheTextValue) {
    TParamForm form{};
    form[0].Caption = "Name";
    form[0].Kind = 'T';
    form[0].Width = 10;
    form[0].TextValue = "ALT";
    script::TypeControlLetter('y');  // clears the line in free text
    Text("Neu");
    Enter();
    Enter();
    const uint8_t code = Run(form, 1);
    // Ctrl+Y leaves the text field with its own code; the form visits it again.
    EXPECT_EQ(code, 2);
    EXPECT_EQ(form[0].TextValue.str().substr(0, 3), "Neu");
    EXPECT_EQ(Changed(form), 1);
}

TEST_F(ParamFormsTest, DownAndTabStayOnTheLastFieldUpNotBeforeTheFirst) {
    TParamForm form{};
    form[0] = Number("A", 1);
    form[1] = Number("B", 2);
    Up();  // stays on field 1
    Text("5");
    Down();
    Down();  // stays on field 2
    Tab();   // the line editor takes Tab as Enter: past the last field
    EXPECT_EQ(Run(form, 2), 2);
    EXPECT_EQ(+form[0].Value, 5.0f);
}

// ---- Limits ------------------------------------------------------------------------------------

TEST_F(ParamFormsTest, AValueOutsideTheLimitsIsEditedAgain) {
    TParamForm form{};
    form[0] = Number("A", 1, 0, 10);
    Text("50");
    Enter();  // refused: the field is edited again
    Text("7");
    Enter();
    EXPECT_EQ(Run(form, 1), 2);
    EXPECT_EQ(+form[0].Value, 7.0f);
}

TEST_F(ParamFormsTest, EscOnAValueOutsideTheLimitsSetsTheMinimumAndCancels) {
    TParamForm form{};
    form[0] = Number("A", 4, 2, 10);
    Text("50");
    Esc();
    EXPECT_EQ(Run(form, 1), 3);
    EXPECT_EQ(+form[0].Value, 4.0f);  // the cancel restores it
}

// A radius of 0 where the least is 0.001, confirmed with a click on OK: the form does not
// go on with the old radius the user no longer sees; the field shows it again and a new
// entry is confirmed. A click on Abbruch still cancels at once.
TEST_F(ParamFormsTest, AValueOutsideTheLimitsConfirmedByAClickOnOkIsNotTakenAsTheOldValue) {
    const PlainLayout l{1};
    const int ok = l.X2() - 37, cancel = l.X2() - 15, y = l.Y1() + 15;
    TParamForm form{};
    form[0] = Number("R", 8, 0.001f, 9999.999f);
    Text("0");
    Press(ok, y);
    Release(ok, y);
    Text("5");
    Press(ok, y);
    Release(ok, y);
    EXPECT_EQ(Run(form, 1), 8);
    EXPECT_EQ(+form[0].Value, 5.0f);

    form[0] = Number("R", 8, 0.001f, 9999.999f);
    Text("0");
    Press(cancel, y);
    Release(cancel, y);
    EXPECT_EQ(Run(form, 1), 3);
    EXPECT_EQ(+form[0].Value, 8.0f);
}

TEST_F(ParamFormsTest, AToolFieldClampsItsValueAndEditsAgain) {
    TParamForm form{};
    form[0] = Number("Werkzeug", 5, 0, 199, 'W');
    form[0].ToolMarker = 1;
    Text("250");
    Enter();  // shown as 199 and edited again
    Enter();  // takes the 199
    EXPECT_EQ(Run(form, 1), 2);
    EXPECT_EQ(+form[0].Value, 199.0f);
}

TEST_F(ParamFormsTest, AnUnreadableNumberKeepsTheUserInTheField) {
    TParamForm form{};
    form[0] = Number("A", 1);
    Text("-");
    Enter();
    Text("3");
    Enter();
    EXPECT_EQ(Run(form, 1), 2);
    EXPECT_EQ(+form[0].Value, 3.0f);
}

// ---- Yes/no fields -------------------------------------------------------------------------------

TEST_F(ParamFormsTest, YesNoKeysSetTheValue) {
    struct Case {
        char key;
        float start;
        float expected;
    } cases[] = {{'y', 0, 1}, {'J', 0, 1}, {'o', 0, 1}, {'N', 1, 0}, {'x', 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        TParamForm form{};
        form[0].Caption = "Schalter";
        form[0].Kind = 'B';
        form[0].Width = 5;
        form[0].Value = c.start;
        script::TypeChar(static_cast<uint8_t>(c.key));
        Enter();
        EXPECT_EQ(Run(form, 1), 2);
        EXPECT_EQ(+form[0].Value, c.expected);
    }
}

TEST_F(ParamFormsTest, AYesNoFieldSetToYesWithKindDEndsTheForm) {
    TParamForm form{};
    form[0].Caption = "Ende";
    form[0].Kind = 'D';
    form[0].Width = 5;
    form[1] = Number("B", 2);
    script::TypeChar('j');
    Tab();
    EXPECT_EQ(Run(form, 2), 5);
    EXPECT_EQ(+form[0].Value, 1.0f);
    EXPECT_EQ(LastField(form), 2.0f);
}

// ---- Buttons and clicks ---------------------------------------------------------------------------

TEST_F(ParamFormsTest, OkAndAbbruchButtonsEndTheForm) {
    const PlainLayout l{2};
    struct Case {
        int x;
        uint8_t exit;
        float value;
    } cases[] = {{l.X2() - 37, 8, 6}, {l.X2() - 15, 3, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exit);
        TParamForm form{};
        form[0] = Number("A", 1);
        form[1] = Number("B", 2);
        Text("6");
        Press(c.x, l.Y1() + 15);
        Release(c.x, l.Y1() + 15);
        EXPECT_EQ(Run(form, 2), c.exit);
        EXPECT_EQ(+form[0].Value, c.value);
        EXPECT_EQ(LastField(form), 1.0f);
    }
}

// The window procedure of the desktop clicks below: the desktop's release comes in the pump
// after the press reached the program.
bool g_releaseFollowsPress = false;
int g_releaseX = 0, g_releaseY = 0;
int32_t ReleaseFollowsPressProc(const platform::Message& msg) {
    if (msg.message == platform::WM_LBUTTONDOWN && g_releaseFollowsPress) {
        g_releaseFollowsPress = false;
        platform::PostDesktopMouseButton(false, 1, g_releaseX, g_releaseY);
    }
    return MainWindowProc(msg);
}

// A tap on OK with no time between press and release, through the desktop's own events
// (not the script's messages), ends the form as a longer click does.
TEST_F(ParamFormsTest, AZeroLengthDesktopClickOnOkEndsTheForm) {
    const PlainLayout l{2};
    const int x = l.X2() - 37, y = l.Y1() + 15;
    for (const bool releaseWithPress : {true, false}) {
        SCOPED_TRACE(releaseWithPress ? "press and release in one pump" : "release in the next pump");
        TParamForm form{};
        form[0] = Number("A", 1);
        form[1] = Number("B", 2);
        Text("6");
        // The user taps while the form waits in its first field.
        script::Check([&] {
            platform::PostDesktopMouseButton(true, 1, x, y);
            if (releaseWithPress) {
                platform::PostDesktopMouseButton(false, 1, x, y);
            } else {
                g_releaseFollowsPress = true;
                g_releaseX = x;
                g_releaseY = y;
            }
        });
        platform::RegisterWindowProcedure(ReleaseFollowsPressProc);
        EXPECT_EQ(Run(form, 2), 8);
        platform::RegisterWindowProcedure(MainWindowProc);
        EXPECT_EQ(+form[0].Value, 6);
        EXPECT_EQ(GetMouseButtons(), 0);
        EXPECT_EQ(script::PendingEvents(), 0u);
    }
}

TEST_F(ParamFormsTest, AClickOnARowMakesItCurrent) {
    const PlainLayout l{3};
    TParamForm form{};
    form[0] = Number("A", 1);
    form[1] = Number("B", 2);
    form[2] = Number("C", 3);
    Press(l.ValueX(), l.FieldY(3));
    Release(l.ValueX(), l.FieldY(3));
    Text("9");
    FKey(2);
    EXPECT_EQ(Run(form, 3), 9);
    EXPECT_EQ(LastField(form), 3.0f);
    EXPECT_EQ(+form[2].Value, 9.0f);
}

TEST_F(ParamFormsTest, APlacedFormIsDraggedByItsCaptionAndItsRowsFollow) {
    const PlainLayout l{3};
    TParamForm form{};
    form[0] = Number("A", 1);
    form[1] = Number("B", 2);
    form[2] = Number("C", 3);
    // Dragged by 10 columns and 4 rows, then row 3 is clicked at its new place.
    Press(l.X1() + 50, l.Y1() + 10);
    script::MoveMouse(l.X1() + 130, l.Y1() + 74);
    Release(l.X1() + 130, l.Y1() + 74);
    Press(l.ValueX() + 80, l.FieldY(3) + 64);
    Release(l.ValueX() + 80, l.FieldY(3) + 64);
    Text("9");
    FKey(2);
    EXPECT_EQ(Run(form, 3, 5), 9);
    EXPECT_EQ(LastField(form), 3.0f);
    EXPECT_EQ(+form[2].Value, 9.0f);
    EXPECT_TRUE(ScreenUntouched());
}

TEST_F(ParamFormsTest, AClickOutsideEndsAFormWithCount128AndTheButtonStaysDown) {
    TParamForm form{};
    form[0] = Number("A", 1);
    form[1] = Number("B", 2);
    Text("4");
    Press(100, 100);
    EXPECT_EQ(Run(form, 2 + 128), 2);
    EXPECT_EQ(+form[0].Value, 4.0f);
    EXPECT_EQ(LastField(form), 2.0f);
    PollMouseButtons();
    EXPECT_EQ(MouseButtons, 2);
    Release(100, 100);
    while (MouseButtons != 0) {
        WaitForMessage();
        PollMouseButtons();
    }
}

TEST_F(ParamFormsTest, AClickOutsideWithoutCount128DoesNotEndTheForm) {
    TParamForm form{};
    form[0] = Number("A", 1);
    form[1] = Number("B", 2);
    Press(100, 100);  // leaves field 1 like Enter
    Release(100, 100);
    Esc();
    EXPECT_EQ(Run(form, 2), 3);
    EXPECT_EQ(LastField(form), 2.0f);
}

// ---- Choice fields -----------------------------------------------------------------------------------

TParamField ChoiceField(float selected) {
    TParamField f;
    f.Caption = "Art";
    f.Kind = 'A';
    f.Width = 8;
    f.Value = selected;
    f.Minimum = 1;
    f.Maximum = 3;
    TChoiceList* list = NewChoiceList();
    list->Items[0] = "Eins";
    list->Items[1] = "Zwei";
    list->Items[2] = "Drei";
    f.ChoiceList = list;
    return f;
}

TEST_F(ParamFormsTest, AChoiceInRowOneStartsClosedAndOpensWhenReachedAgain) {
    TParamForm form{};
    form[0] = ChoiceField(1);
    form[1] = Number("B", 2);
    Down();  // closed list: next field
    Up();    // back: the list opens
    Down();  // highlight item 2
    Enter();  // takes it and moves on
    Enter();
    EXPECT_EQ(Run(form, 2), 2);
    EXPECT_EQ(+form[0].Value, 2.0f);
    const TChoiceList* left = form[0].ChoiceList;
    EXPECT_EQ(left, nullptr);  // freed by the form
    EXPECT_TRUE(ScreenUntouched());
}

TEST_F(ParamFormsTest, AClickedItemIsPickedAndTheFieldShowsClosedAgain) {
    const PlainLayout l{2};
    TParamForm form{};
    form[0] = Number("B", 2);
    form[1] = ChoiceField(1);
    Enter();  // to the choice field, which opens below row of field 2
    // Item 3 lies on the third row under the field.
    const int itemY = l.FieldY(2) + 3 * 16;
    Press(l.ValueX(), itemY);
    Release(l.ValueX(), itemY);
    Enter();  // the closed list moves on: 5, which stays on the last field
    Esc();    // the closed list cancels
    EXPECT_EQ(Run(form, 2), 3);
    EXPECT_EQ(+form[1].Value, 1.0f);  // restored by the cancel
    EXPECT_EQ(LastField(form), 2.0f);
}

TEST_F(ParamFormsTest, AClickedItemIsKept) {
    const PlainLayout l{2};
    TParamForm form{};
    form[0] = Number("B", 2);
    form[1] = ChoiceField(1);
    Enter();
    const int itemY = l.FieldY(2) + 3 * 16;
    Press(l.ValueX(), itemY);
    Release(l.ValueX(), itemY);
    FKey(1);
    EXPECT_EQ(Run(form, 2), 8);
    EXPECT_EQ(+form[1].Value, 3.0f);
    EXPECT_EQ(Changed(form), 1);
}

TEST_F(ParamFormsTest, AnOpenListKeepsItsItemsWholeAndRestoresTheScreen) {
    TChoiceList* list = NewChoiceList();
    EXPECT_EQ(list->Width, 1);
    EXPECT_EQ(list->Selected, 1);
    list->Column = 20;
    list->Row = 10;
    list->Width = 4;
    list->Selected = 1;
    list->Items[0] = "Eins";
    list->Items[1] = "Zweihundert";
    list->Items[2] = "Drei";
    Down();
    Down();
    Down();  // on the last item: leaves with 5
    RunChoiceList(*list, true);
    EXPECT_EQ(list->ExitCode, 5);
    EXPECT_EQ(list->Selected, 3);
    EXPECT_EQ(list->Items[1].str(), "Zweihundert");
    EXPECT_TRUE(ScreenUntouched());
    delete list;
}

// A repaint of the whole window while a choice field waits, its list opened with Down or
// closed (as the form opens): the repaint draws a new background and takes the save-unders
// anew. The form stands drawn again before the next key, one Escape closes it, and the
// screen is the new background everywhere, below the form where the open list reached too.
constexpr uint32_t kNewBackground = platform::MakeColour(0, 90, 180);

void DrawNewBackground() {
    FillRectangleRgb(0, 0, test::kScreenPixelsX - 1, test::kScreenPixelsY - 1, kNewBackground);
    ViewEvent = 2;
    DispatchPanelRepaints();
}

// The first pixel of the area that is not the new background, "" when all are.
std::string FirstNotNewBackground(int x1, int y1, int x2, int y2) {
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            if (test::ScreenPixel(x, y) != kNewBackground) return std::to_string(x) + "," + std::to_string(y);
    return "";
}

TEST_F(ParamFormsTest, AWholeRepaintWhileAChoiceWaitsDrawsTheFormAgainAndOneEscCloses) {
    const PlainLayout l{1};
    const auto savedViewMode = ViewMode;
    for (const bool open : {true, false}) {
        SCOPED_TRACE(open ? "the list open" : "the list closed");
        test::FillPattern();
        TParamForm form{};
        form[0] = MakeChoiceField("Art", 1, {"Eins", "Zwei", "Drei"});
        if (open) Down();
        script::Check([] {
            ViewMode = 0;
            RepaintHandler = DrawNewBackground;
            platform::InvalidateRect(platform::PixelRect{0, 0, test::kScreenPixelsX, test::kScreenPixelsY});
        });
        std::string formWhere = "not looked at";
        script::Check([&] { formWhere = FirstNotNewBackground(l.X1() + 2, l.Y1() + 2, l.X2() - 2, l.Y1() + 20); });
        Esc();
        EXPECT_EQ(Run(form, 1), kExitCancel);
        RepaintHandler = nullptr;
        EXPECT_NE(formWhere, "") << "the form's caption bar is drawn after the repaint";
        EXPECT_EQ(FirstNotNewBackground(0, 0, test::kScreenPixelsX - 1, test::kScreenPixelsY - 1), "");
    }
    ViewMode = savedViewMode;
}

// A choice item of up to 39 characters shows whole: in the form's value column (which
// grows to it) and in the open list (as wide as its longest item, moved left to stay
// inside the window when its field lies near the right edge).
TEST_F(ParamFormsTest, ChoiceItemsShowWholeInTheFormAndInTheOpenList) {
    const struct Case {
        const char* name;
        std::string item;
        int16_t column;
    } cases[] = {
        {"an item of 22 characters", "Strichzeichnung mittel", 20},
        {"an item of 39 characters", "Eine Auswahl mit neununddreissig Zeiche", 20},
        {"a list at the right edge", "Eine Auswahl mit neununddreissig Zeiche", 120},
    };
    test::LaidOutTexts told;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        told.Clear();
        TParamForm form{};
        form[0] = MakeChoiceField("Art", 2, {"Kurz", c.item});
        Esc();
        Run(form, 1);
        const TDialogText* value = told.Find(c.item);
        ASSERT_NE(value, nullptr) << "the form shows the item whole";
        EXPECT_FALSE(IsClipped(*value));

        TChoiceList list;
        list.Column = c.column;
        list.Row = 10;
        list.Width = 6;
        list.Items[0] = "Kurz";
        list.Items[1] = c.item;
        std::string drawn;
        script::SetTextDrawnWatcher([&](int, int, const std::string& text) { drawn += text; });
        test::TChangedArea area;
        test::QueueStages({test::Do([&] { area = test::ChangedArea(); }), test::Type(27)});
        RunChoiceList(list, true);
        test::FinishStages();
        script::SetTextDrawnWatcher({});
        EXPECT_NE(drawn.find(c.item), std::string::npos) << drawn;
        EXPECT_EQ(list.Items[1].str(), c.item);
        ASSERT_TRUE(area.any);
        EXPECT_GE(area.x1, 0);
        EXPECT_LE(area.x2, ScreenWidth);
        EXPECT_GE(area.x2 - area.x1, 8 * static_cast<int>(c.item.size()));
        EXPECT_TRUE(ScreenUntouched());
    }
    DialogLaidOutTestSeam = nullptr;
}

TEST_F(ParamFormsTest, ListKeysGiveTheirExitCodes) {
    struct Case {
        const char* name;
        bool open;
        std::function<void()> key;
        uint8_t exit;
    } cases[] = {
        {"open up on first", true, Up, 4},   {"open pgdn", true, [] { script::PressKey(platform::VK_NEXT); }, 6},
        {"open tab", true, Tab, 5},          {"open esc", true, Esc, 3},
        {"open F3", true, [] { FKey(3); }, 10},
        {"closed enter", false, Enter, 5},   {"closed up", false, Up, 4},
        {"closed esc", false, Esc, 3},       {"closed F5", false, [] { FKey(5); }, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TChoiceList list;
        list.Column = 20;
        list.Row = 10;
        list.Width = 6;
        list.Items[0] = "Eins";
        list.Items[1] = "Zwei";
        c.key();
        try {
            RunChoiceList(list, c.open);
        } catch (const script::ScriptExhausted&) {
            ADD_FAILURE() << "the list did not end";
            continue;
        }
        EXPECT_EQ(list.ExitCode, c.exit);
    }
}

TEST_F(ParamFormsTest, AnEmptyListReturnsAtOnce) {
    TChoiceList list;
    list.ExitCode = 77;
    RunChoiceList(list, true);  // no input scripted: must not wait
    EXPECT_EQ(list.ExitCode, 77);
}

// ---- Layer and tool fields ------------------------------------------------------------------------

TEST_F(ParamFormsTest, F2InALayerFieldChoosesALayerInsteadOfEnding) {
    ChooseLayerHook = [](uint16_t& layer) {
        EXPECT_EQ(layer, 4);
        layer = 12;
        return true;
    };
    TParamForm form{};
    form[0] = Number("Ebene", 4, 0, 31, 'L');
    FKey(2);
    Enter();
    EXPECT_EQ(Run(form, 1), 2);
    EXPECT_EQ(+form[0].Value, 12.0f);
    EXPECT_EQ(form[0].Decimals, 0);
}

TEST_F(ParamFormsTest, TheToolChooserServesTheToolField) {
    ChooseToolHook = [] {
        ++g_toolHookCalls;
        g_toolHookSeen = ToolHookToolNumber;
        g_toolModeSeen = ToolHookMode;
        ToolHookToolNumber = 0x30007;  // only the low 16 bits count
    };
    DrawToolProfileHook = [](int16_t, int16_t, int16_t, int16_t, TToolRecord, uint8_t mode) {
        EXPECT_EQ(mode, 0);
        g_profileTools.push_back(0);
    };
    TParamForm form{};
    form[0] = Number("Tiefe", 1);
    form[1] = Number("Werkzeug", 5, 0, 199, 'W');
    form[1].ToolMarker = 0x21;
    FKey(4);  // the chooser from any field
    Enter();
    FKey(2);  // F2 in the tool field: the chooser again, not the end
    Enter();
    EXPECT_EQ(Run(form, 2), 2);
    EXPECT_EQ(g_toolHookCalls, 2);
    EXPECT_EQ(g_toolHookSeen, 7);
    EXPECT_EQ(g_toolModeSeen, 2);
    EXPECT_EQ(+form[1].Value, 7.0f);
    EXPECT_FALSE(g_profileTools.empty());
}

// ---- Layout -------------------------------------------------------------------------------------

struct LayoutCase {
    const char* name;
    std::string caption;
    std::string picture;
    int16_t pictureWidth, pictureHeight;
    bool toolField;
    int width;  // pixels
    int rows;
};

TEST_F(ParamFormsTest, TheFormGrowsForCaptionPictureAndToolField) {
    const LayoutCase cases[] = {
        {"plain", "Werte", "", 0, 0, false, 26 * 8, 5},
        // 30 cells would leave the title 204 pixels before the caption bar's buttons; in the
        // caption font it needs 268.
        {"long caption", std::string(30, 'K'), "", 0, 0, false, 41 * 8, 5},
        {"picture 200 x 120", "Werte", "bild.BMP", 200, 120, false, 26 * 8, 13},
        {"wide picture", "Werte", "bild.BMP", 300, 120, false, 39 * 8, 13},
        {"tool field", "Werte", "", 0, 0, true, 26 * 8, 14},
        {"tool and picture", "Werte", "bild.BMP", 200, 40, true, 39 * 8, 14},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::FillPattern();
        TParamForm form{};
        form[0] = Number("A", 1);
        form[1] = Number("B", 2);
        form[0].PictureName = c.picture;
        form[0].PictureWidth = c.pictureWidth;
        form[0].PictureHeight = c.pictureHeight;
        if (c.toolField) form[1].ToolMarker = 1;
        test::TChangedArea seen;
        g_onHelp = [&] { seen = test::ChangedArea(); };
        FKey(9);
        Esc();
        uint8_t exitCode = 0;
        RunParameterForm(c.caption, form, 2, 0, 0, exitCode);
        EXPECT_EQ(exitCode, 3);
        ASSERT_TRUE(seen.any);
        EXPECT_EQ(seen.x2 - seen.x1, c.width);
        EXPECT_EQ(seen.y2 - seen.y1, c.rows * 16 - 8);
        EXPECT_EQ(seen.x1 % 8, 0);
        EXPECT_EQ(seen.y1 % 16, 0);
        EXPECT_TRUE(ScreenUntouched());
    }
}

TEST_F(ParamFormsTest, PlacementsPutTheFormAtTheEdges) {
    struct Case {
        int16_t placement;
        int x1, y1;
    } cases[] = {
        {1, 40, 48}, {3, (1023 - 208) / 8 * 8, 48}, {7, 40, (767 - 72) / 16 * 16}, {5, 400, 336}, {0, 400, 336}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.placement);
        test::FillPattern();
        TParamForm form{};
        form[0] = Number("A", 1);
        form[1] = Number("B", 2);
        test::TChangedArea seen;
        g_onHelp = [&] { seen = test::ChangedArea(); };
        FKey(9);
        Esc();
        uint8_t exitCode = 0;
        RunParameterForm("Werte", form, 2, c.placement, 0, exitCode);
        ASSERT_TRUE(seen.any);
        EXPECT_EQ(seen.x1, c.x1);
        EXPECT_EQ(seen.y1, c.y1);
    }
}

// ---- Field builders ----------------------------------------------------------------------------

// What a builder must leave in every member of the field; list* only for kind 'A'.
struct BuilderCase {
    const char* name;
    std::function<TParamField()> make;
    std::string caption;
    std::string text;
    char kind;
    int width;
    float value, minimum, maximum;
    int decimals;
    std::vector<std::string> listItems = {};  // the items up to the first empty one
    int listWidth = 0, listSelected = 0;
};

const std::string k45(45, 'x');
const std::vector<std::string> kThree = {"Eins", "Zwei", "Drei"};
const std::vector<std::string> kTwelve = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"};

const BuilderCase kBuilderCases[] = {
    {"NumberWithDecimals", [] { return MakeParamField("Tiefe", 'S', 8, 2.5f, -10, 10, 3); }, "Tiefe", "", 'S', 8,
     2.5f, -10, 10, 3},
    {"WholeNumberNoDecimals", [] { return MakeParamField("Lage", 'I', 2, 7, 0, 99); }, "Lage", "", 'I', 2, 7, 0, 99,
     0},
    {"ValueOutsideLimitsKept", [] { return MakeParamField("Rand", 'S', 8, 250, -100, 100, 3); }, "Rand", "", 'S', 8,
     250, -100, 100, 3},
    {"LongCaptionCut", [] { return MakeParamField(k45, 'I', 3, 1, 0, 5); }, std::string(39, 'x'), "", 'I', 3, 1, 0,
     5, 0},
    {"YesNoOn", [] { return MakeYesNoField("Rahmen", true, 5); }, "Rahmen", "", 'B', 5, 1, 0, 1, 0},
    {"YesNoOff", [] { return MakeYesNoField("Rahmen", false, 8); }, "Rahmen", "", 'B', 8, 0, 0, 1, 0},
    {"Text", [] { return MakeTextField("Endung", 3, "PLT"); }, "Endung", "PLT", 'T', 3, 0, 0, 0, 0},
    {"LongTextCut", [] { return MakeTextField("Name", 16, std::string(20, 'n')); }, "Name", std::string(16, 'n'), 'T',
     16, 0, 0, 0, 0},
    {"ChoiceInRange", [] { return MakeChoiceField("Art", 2, kThree); }, "Art", "", 'A', 8, 2, 1, 3, 0, kThree, 8, 2},
    {"ChoiceAboveClamped", [] { return MakeChoiceField("Art", 7, kThree, 5); }, "Art", "", 'A', 5, 3, 1, 3, 0, kThree,
     5, 3},
    {"ChoiceBelowClamped", [] { return MakeChoiceField("Art", 0, kThree); }, "Art", "", 'A', 8, 1, 1, 3, 0, kThree, 8,
     1},
    {"ChoiceFractionCutBeforeClamp", [] { return MakeChoiceField("Art", 2.7f, kThree); }, "Art", "", 'A', 8, 2, 1, 3,
     0, kThree, 8, 2},
    {"ChoiceAsGivenKeepsValueAndListDefaults",
     [] { return MakeChoiceField("Art", 5, kThree, 8, TChoiceSetup::AsGiven); }, "Art", "", 'A', 8, 5, 1, 3, 0, kThree,
     1, 1},
    {"ChoiceKeepsElevenItemsCountsAll", [] { return MakeChoiceField("Art", 12, kTwelve); }, "Art", "", 'A', 8, 12, 1,
     12, 0, std::vector<std::string>(kTwelve.begin(), kTwelve.begin() + 11), 8, 12},
    {"ChoiceItemsCutTo39", [] { return MakeChoiceField("Art", 1, {std::string(45, 'i'), "B"}); }, "Art", "", 'A', 8, 1,
     1, 2, 0, {std::string(39, 'i'), "B"}, 8, 1},
};

class FieldBuilderTest : public testing::TestWithParam<BuilderCase> {};

TEST_P(FieldBuilderTest, SetsEveryMember) {
    const BuilderCase& c = GetParam();
    TParamField f = c.make();
    EXPECT_EQ(f.Caption.str(), c.caption);
    EXPECT_EQ(f.TextValue.str(), c.text);
    EXPECT_EQ(f.Kind, c.kind);
    EXPECT_EQ(f.Width, c.width);
    EXPECT_EQ(+f.Value, c.value);
    EXPECT_EQ(+f.Minimum, c.minimum);
    EXPECT_EQ(+f.Maximum, c.maximum);
    EXPECT_EQ(f.Decimals, c.decimals);
    EXPECT_TRUE(f.PictureName.empty());
    EXPECT_EQ(+f.PictureWidth, 0);
    EXPECT_EQ(+f.PictureHeight, 0);
    EXPECT_EQ(f.ToolMarker, 0);
    TChoiceList* list = f.ChoiceList;
    if (c.kind != 'A') {
        EXPECT_EQ(list, nullptr);
        return;
    }
    ASSERT_NE(list, nullptr);
    std::vector<std::string> items;
    for (int i = 0; i < kChoiceListItems && !list->Items[i].empty(); ++i) items.push_back(list->Items[i].str());
    EXPECT_EQ(items, c.listItems);
    EXPECT_EQ(+list->Width, c.listWidth);
    EXPECT_EQ(+list->Selected, c.listSelected);
    EXPECT_EQ(+list->Column, 0);
    EXPECT_EQ(+list->Row, 0);
    EXPECT_EQ(list->ExitCode, 0);
    delete list;  // never run: the form would free it
}

INSTANTIATE_TEST_SUITE_P(Kinds, FieldBuilderTest, testing::ValuesIn(kBuilderCases),
                         [](const testing::TestParamInfo<BuilderCase>& info) { return std::string(info.param.name); });

TEST_F(ParamFormsTest, BuiltFieldsRunAndTheFormFreesTheChoiceList) {
    TParamForm form{};
    form[0] = MakeParamField("Tiefe", 'S', 8, 1.5f, 0, 10, 2);
    form[1] = MakeYesNoField("Rahmen", false, 5);
    form[2] = MakeChoiceField("Art", 1, kThree, 8, TChoiceSetup::AsGiven);
    form[3] = MakeTextField("Endung", 3, "PLT");
    Text("2");
    Enter();
    script::TypeChar('J');
    Enter();  // the list opens on item 1: the form gave it the field's value
    Down();
    Down();
    Enter();
    script::TypeControlLetter('y');  // clears the text; the form visits the field again
    Text("HPG");
    Enter();
    Enter();
    EXPECT_EQ(Run(form, 4), 2);
    EXPECT_EQ(+form[0].Value, 2.0f);
    EXPECT_EQ(+form[1].Value, 1.0f);
    EXPECT_EQ(+form[2].Value, 3.0f);
    EXPECT_EQ(form[3].TextValue.str().substr(0, 3), "HPG");
    const TChoiceList* left = form[2].ChoiceList;
    EXPECT_EQ(left, nullptr);
}

// ---- Wrappers and the empty form ---------------------------------------------------------------

TEST_F(ParamFormsTest, AFormWithoutFieldsLeavesEverythingAlone) {
    TParamForm form{};
    form[19].Decimals = 77;
    uint8_t exitCode = 0;
    RunParameterForm("Leer", form, 128, 0, 0, exitCode);
    EXPECT_EQ(exitCode, 3);
    EXPECT_EQ(ExitCode(form), 77);
    EXPECT_TRUE(ScreenUntouched());
}

TEST_F(ParamFormsTest, EditValuesFormWritesBackAllFourValues) {
    float a = 1, b = 2, c = 3, d = 4;
    Text("5");
    Enter();
    Enter();
    uint8_t exitCode = 0;
    EditValuesForm("Werte", "A", a, "B", b, "C", c, "D", d, 2, exitCode);
    EXPECT_EQ(exitCode, 2);
    EXPECT_EQ(a, 5.0f);
    EXPECT_EQ(b, 2.0f);
    EXPECT_EQ(c, 3.0f);
    EXPECT_EQ(d, 4.0f);
}

TEST_F(ParamFormsTest, EditValuesFormKeepsItsLimits) {
    float a = 1, b = 2, c = 3, d = 4;
    Text("12000");
    Enter();
    Text("-9999");
    Enter();
    uint8_t exitCode = 0;
    EditValuesForm("Werte", "A", a, "B", b, "C", c, "D", d, 1, exitCode);
    EXPECT_EQ(exitCode, 2);
    EXPECT_EQ(a, -9999.0f);
}

TEST_F(ParamFormsTest, RunParameterFormAtGivesEveryFieldThePicture) {
    TParamForm form{};
    form[0] = Number("A", 1);
    form[1] = Number("B", 2);
    form[1].ToolMarker = 1;
    Enter();
    Enter();
    RunParameterFormAt("Werte", form, 2, "bild.BMP", 40, 30, 1);
    EXPECT_EQ(ExitCode(form), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(form[static_cast<size_t>(i)].PictureName.str(), "bild.BMP");
        EXPECT_EQ(+form[static_cast<size_t>(i)].PictureHeight, 30);
        EXPECT_EQ(form[static_cast<size_t>(i)].ToolMarker, 0);
    }
}

// ---- Room for the values ----------------------------------------------------------------------

std::vector<TDialogLayout> g_laidOut;

// Every value shows whole in the value column, measured in the form's font, whatever the
// width its field asks for: a number wider than its field, a choice item longer than the
// field. Taken unchanged, such a number keeps every digit.
TEST_F(ParamFormsTest, EveryValueShowsWholeAndKeepsItsDigits) {
    const struct Case {
        const char* name;
        TParamField field;
    } cases[] = {
        {"decimals", MakeParamField("Vorschub", 'S', 7, 123.4567f, 0, 1000, 4)},
        {"whole number", MakeParamField("Drehzahl", 'I', 3, 12345, 0, 99999)},
        {"choice", MakeChoiceField("Datei", 2, {"Kurz", "Verfahrensdatei (.AKV)"})},
    };
    g_laidOut.clear();
    DialogLaidOutTestSeam = [](const TDialogLayout& layout) { g_laidOut.push_back(layout); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_laidOut.clear();
        TParamForm form{};
        form[0] = c.field;
        const float value = form[0].Value;
        FKey(1);
        Run(form, 1);
        ASSERT_EQ(g_laidOut.size(), 1u);
        for (const TDialogText& t : g_laidOut.front().Texts)
            EXPECT_FALSE(IsClipped(t)) << '"' << t.Text << "\" needs " << DialogTextWidth(t) << " pixels, has "
                                       << t.Right - t.Left;
        EXPECT_EQ(+form[0].Value, value);
    }
}

// The title shows whole in the caption bar up to its buttons, measured in the caption font:
// a title that fits its count of cells but not the font (wide letters, a count just at the
// form's width) widens the form; a short title keeps the form as wide as its fields need.
TEST_F(ParamFormsTest, TheTitleShowsWholeUpToTheCaptionButtons) {
    const struct Case {
        const char* title;
        int fields;
        int width;  // of the form; 0: not checked
    } cases[] = {
        {"Rechteck mit Innenrundung", 7, 0},
        {"Rectangle, inner rounding", 7, 0},
        {"WWWWWWWWWWWWWWWWWWWW", 2, 0},
        {"Werte", 2, 26 * 8},
    };
    DialogLaidOutTestSeam = [](const TDialogLayout& layout) { g_laidOut.push_back(layout); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        g_laidOut.clear();
        TParamForm form{};
        for (int i = 0; i < c.fields; ++i) form[static_cast<size_t>(i)] = Number("Breite", 10);
        Esc();
        uint8_t exitCode = 0;
        RunParameterForm(c.title, form, static_cast<int16_t>(c.fields), 0, 0, exitCode);
        ASSERT_EQ(g_laidOut.size(), 1u);
        const TDialogText& title = g_laidOut.front().Texts.front();
        EXPECT_EQ(title.Text, c.title);
        EXPECT_FALSE(IsClipped(title)) << "needs " << DialogTextWidth(title) << " pixels, has " << title.Right;
        const TScreenRect& panel = g_laidOut.front().Panel;
        if (c.width > 0) {
            EXPECT_EQ(panel.X2 - panel.X1, c.width);
        }
    }
}

}  // namespace
}  // namespace zevo
