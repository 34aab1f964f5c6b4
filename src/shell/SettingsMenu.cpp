/*
 * Shows the settings pages as parameter forms and carries accepted values into the parameter store
 * and the live globals. A page reads whole sections into structs, fills a form by row index, runs
 * it and reads the same indices back; the sign page instead works directly on the global
 * SignParams. Sections are written back whole, so fields that a page does not show keep their
 * stored values. RunSettingsMenu switches between the pages until the tab box is closed or a view
 * event ends it, and repaints once at the end.
 */
#include "shell/SettingsMenu.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/CodePage.h"
#include "core/GeneralSettings.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "shell/EventLogStart.h"
#include "shell/InputLoop.h"
#include "shell/MainLoop.h"
#include "shell/MenuText.h"
#include "shell/ScreenFrame.h"
#include "shell/Startup.h"
#include "shell/VectorFileLoad.h"
#include "text/SignText.h"
#include "tooltable/AutoCorrectionForm.h"
#include "ui/CursorTracking.h"
#include "ui/Palettes.h"
#include "ui/ParamForms.h"
#include "ui/TabBox.h"
#include "ui/ViewTransform.h"

namespace zevo {

namespace {

constexpr uint8_t kFormCancelled = 3;
constexpr uint8_t kPageFlag = 0x80;
constexpr int16_t kMsgLayerCountRefused = 626;
// A curve resolution level outside 3 ... 80: SetArcResolution then gives the arc step
// limits of the start (ApplyGeneralSettings).
constexpr int kArcLimitsOfTheStart = 0;

std::string Caption(int16_t number, bool firstPage) {
    return firstPage ? GetMessageText(number, 29) : GetMessageText(number, -39);
}

TParamField Field(int16_t caption, char kind, float value, float minimum, float maximum, uint8_t width,
                  uint8_t decimals, bool firstPage = false) {
    return MakeParamField(Caption(caption, firstPage), kind, width, value, minimum, maximum, decimals);
}

TParamField CheckBox(int16_t caption, bool on, bool firstPage = false) {
    return MakeYesNoField(Caption(caption, firstPage), on, 8);
}

// The value is the number of the selected item. Settings stored from 0 are passed in plus one and
// reduced by one when read back, so a stored 2 travels as 3; others, such as SoundMode, are passed
// unshifted.
TParamField Choice(int16_t caption, int value, const std::vector<std::string>& items, bool firstPage = false) {
    return MakeChoiceField(Caption(caption, firstPage), static_cast<float>(value), items);
}

std::vector<std::string> MessageItems(std::initializer_list<int16_t> numbers) {
    std::vector<std::string> items;
    for (int16_t n : numbers) items.push_back(GetMessageText(n, -39));
    return items;
}

// Form values are floats. Rounding instead of truncating keeps a value such as 2.9999 at 3.
int IntOf(const TParamField& f) { return static_cast<int>(std::lround(f.Value)); }
bool OnOf(const TParamField& f) { return f.Value == 1.0f; }

// Leaving the form with OK but without an edit also counts as not accepted, so nothing is
// rewritten in that case.
bool Accepted(const TParamForm& form) { return ExitCode(form) != kFormCancelled && Changed(form) == 1; }

// The page flag travels in the same number as the row count: 14 rows with mode 0x80 give 142, and
// with mode 0 plain 14. A row count must stay below 128 to remain separate from the flag.
void RunPage(int16_t title, TParamForm& form, int16_t rows, uint8_t mode) {
    RunParameterFormAt(GetMessageText(title, -39), form, static_cast<int16_t>(rows + mode), "", 0, 0, 0);
}

// The struct starts zeroed, so bytes that the read does not fill are 0. Callers change single
// fields and write the whole struct back, so they need a fresh copy whenever something else has
// written the section in between.
TScreenSettings ReadScreen() {
    TScreenSettings s{};
    ReadParamSection(kScreenSection, &s, sizeof s);
    return s;
}

TGeneralSettings ReadGeneral() {
    TGeneralSettings g{};
    ReadParamSection(kGeneralSection, &g, sizeof g);
    return g;
}

// The other bits are left alone: clearing 0x04 in 0x05 gives 0x01.
void SetBit(uint8_t& byte, uint8_t bit, bool on) { byte = static_cast<uint8_t>(on ? byte | bit : byte & ~bit); }

}  // namespace

// ---- Page 1: screen ------------------------------------------------------------------------

void EditScreenSettings(uint8_t& oldStyle, uint8_t& newStyle, uint8_t mode) {
    TScreenSettings s = ReadScreen();
    TGeneralSettings g = ReadGeneral();
    // Both outputs are set before the form runs; newStyle is replaced afterwards by the form's
    // value, so the caller can compare the two.
    oldStyle = s.Value62;
    newStyle = s.Value62;
    const std::vector<std::string> palettes = {"   White", "White-Ln", "   LGray", "   Black",
                                               " White t", "Whi-Ln t", " LGray t"};
    TParamForm form{};
    form[0] = Field(201, 'I', s.ArcPrecision, 3, ArcStepsPerRadianMax, 2, 0, true);
    form[1] = Field(202, 'I', s.CurveResolution, 2, 80, 2, 0, true);
    form[2] = Choice(288, s.ScreenColourScheme, palettes, true);
    form[3] = Field(586, 'S', s.GridStepX, 0, 100, 8, 3, true);
    form[4] = Field(587, 'S', s.GridStepY, 0, 100, 8, 3, true);
    form[5] = Field(438, 'S', s.CursorCircleRadius, 0, 99.99f, 8, 3, true);
    form[6] = Field(416, 'I', s.PickBoxHalfSize, 0, 50, 3, 0, true);
    form[7] = Field(427, 'I', s.SnapMode, -1, MaxLayer, 3, 0, true);
    form[8] = Field(314, 'S', g.ArcFitTolerance, 0, 1, 8, 3, true);
    form[9] = Choice(627, s.Value62 + 1, MessageItems({2940, 2941, 3206}), true);
    form[10] = Choice(2001, s.SoundMode, MessageItems({363, 2002, 364}), true);
    form[11] = CheckBox(1013, s.WarnOn3DPoints == 1, true);
    form[12] = CheckBox(1014, s.WarnOnToolRecords == 1, true);
    form[13] = CheckBox(2840, s.ScreenSwitch == 1, true);
    RunPage(287, form, 14, mode);

    s.ArcPrecision = static_cast<uint8_t>(IntOf(form[0]));
    s.CurveResolution = static_cast<uint8_t>(IntOf(form[1]));
    s.ScreenColourScheme = static_cast<uint8_t>(IntOf(form[2]));
    s.GridStepX = form[3].Value;
    s.GridStepY = form[4].Value;
    s.CursorCircleRadius = form[5].Value;
    s.PickBoxHalfSize = static_cast<uint8_t>(IntOf(form[6]));
    // Cast to a signed type, unlike its neighbours, because the field allows -1.
    s.SnapMode = static_cast<int16_t>(IntOf(form[7]));
    g.ArcFitTolerance = form[8].Value;
    s.Value62 = static_cast<uint8_t>(IntOf(form[9]) - 1);
    s.SoundMode = static_cast<uint8_t>(IntOf(form[10]));
    s.WarnOn3DPoints = OnOf(form[11]) ? 1 : 0;
    s.WarnOnToolRecords = OnOf(form[12]) ? 1 : 0;
    s.ScreenSwitch = OnOf(form[13]) ? 1 : 0;
    newStyle = s.Value62;

    // The globals take the form's values whatever the exit (a cancel restored them).
    ArcPrecision = s.ArcPrecision;
    CurveResolution = s.CurveResolution;
    // The arc step limits stay those the start gave (a level outside 3 ... 80): an arc
    // imported or drawn after this page has as many points as one before it.
    SetArcResolution(kArcLimitsOfTheStart);
    // A grid step of 0 would make the snap divide by zero: applied as 0.0001, stored as typed.
    GridStepX = std::max(s.GridStepX, 0.0001f);
    GridStepY = std::max(s.GridStepY, 0.0001f);
    CursorCircleRadiusMm = s.CursorCircleRadius;
    ScaleCursorCircle();
    PrepareCircleTable();
    // One form field feeds two globals: the pick box and the snap radius take the same number.
    PickBoxHalfSize = s.PickBoxHalfSize;
    SnapRadiusPixels = s.PickBoxHalfSize;
    SnapMode = s.SnapMode;
    SoundMode = s.SoundMode;
    WarnOn3DPoints = s.WarnOn3DPoints;
    WarnOnToolRecords = s.WarnOnToolRecords;
    ShowObjectHandles = s.ScreenSwitch;
    // Bit 0x20 keeps its live state and the other bits come from the store. Live 0x21 with stored
    // 0x06 gives 0x26; live 0x01 with stored 0x26 gives 0x06.
    DisplayFlags = static_cast<uint8_t>((DisplayFlags & 0x20) | (s.DisplayFlags & ~0x20));
    // View mode 5 is kept only while stored flag 0x02 is set; otherwise the view falls back to
    // mode 2.
    if (ViewMode == 5 && (s.DisplayFlags & 0x02) == 0) ViewMode = 2;

    if (!Accepted(form)) return;
    WriteParamSection(kScreenSection, &s, sizeof s);
    WriteParamSection(kGeneralSection, &g, sizeof g);
    // Runs after the section is written: this page copies the colour scheme into the store but
    // into no global of its own.
    InitScreenPalette();
    LogScreenParams();
}

// ---- Page 2: display -------------------------------------------------------------------------

bool EditDisplayOptions(uint8_t mode) {
    TScreenSettings s = ReadScreen();
    TGeneralSettings g = ReadGeneral();
    TParamForm form{};
    // The mask yields 0 or 8, which the bool parameter turns into off or on, so the bit's position
    // does not matter here.
    form[0] = CheckBox(1084, g.LayerDrawFlags & 0x08);
    form[1] = CheckBox(1099, g.Options104 & 0x04);
    form[2] = CheckBox(1100, g.Options104 & 0x08);
    form[3] = CheckBox(1853, g.Options104 & 0x10);
    form[4] = CheckBox(2329, g.LayerDrawFlags & 0x04);
    // Ten characters: at eight, the edit of a limit above 99,999,999 would cut its digits.
    form[5] = Field(2884, 'S', static_cast<float>(g.DeviceCoordinateLimit), 500, 2147483648.0f, 10, 0);
    form[6] = Field(4027, 'S', static_cast<float>(g.FilledContourCapacity), 50, 8000, 8, 0);
    form[7] = Choice(3136, s.PointMarkLevel + 1, MessageItems({269, 3137, 3138}));
    form[8] = Choice(3212, s.ViewSetting + 1, MessageItems({3884, 3885, 3886}));
    RunPage(1086, form, 9, mode);
    if (!Accepted(form)) return false;

    SetBit(g.LayerDrawFlags, 0x08, OnOf(form[0]));
    SetBit(g.Options104, 0x04, OnOf(form[1]));
    SetBit(g.Options104, 0x08, OnOf(form[2]));
    SetBit(g.Options104, 0x10, OnOf(form[3]));
    SetBit(g.LayerDrawFlags, 0x04, OnOf(form[4]));
    // Only bits 0x02, 0x04 and 0x08 survive, whatever else was stored: 0x1D becomes 0x0C.
    g.LayerDrawFlags &= 0x0E;
    // The form allows 2^31, one more than the 32-bit field holds.
    g.DeviceCoordinateLimit = static_cast<int32_t>(std::min<double>(std::floor(form[5].Value), kDeviceLimitMax));
    g.FilledContourCapacity = static_cast<int32_t>(std::lround(form[6].Value));
    const uint8_t lineMode = static_cast<uint8_t>(IntOf(form[7]) - 1);
    // Compared before the field is overwritten on the next line. The result is the return value,
    // so a cancelled or unchanged form reports false.
    const bool lineModeChanged = lineMode != s.PointMarkLevel;
    s.PointMarkLevel = lineMode;
    s.ViewSetting = static_cast<uint8_t>(IntOf(form[8]) - 1);

    WriteParamSection(kGeneralSection, &g, sizeof g);
    WriteParamSection(kScreenSection, &s, sizeof s);
    // The globals take the values after limiting, so they match the store. A limit of 2147483647
    // appears in the form as the float 2147483648 and is brought back to 2147483647 by the clamp
    // above.
    DeviceCoordinateLimit = g.DeviceCoordinateLimit;
    FilledContourCapacity = g.FilledContourCapacity;
    PointMarkLevel = s.PointMarkLevel;
    ViewSetting = s.ViewSetting;
    LogFlagParams();
    return lineModeChanged;
}

// ---- Page 3: menu and layers ---------------------------------------------------------------

bool ChangeLayerCount(uint16_t newCount) {
    // n is a count and m the highest layer index, so an unchanged count also takes the raising
    // branch: 16 layers mean MaxLayer 15, and 16 > 15.
    const int n = newCount;
    const int m = MaxLayer;
    if (n > m) {
        RaiseLayerCount(newCount);
    } else {
        // All the layers to be dropped are checked before the first file is deleted, so a refusal
        // leaves every file in place. Going from 20 layers to 16 checks layers 16 to 19.
        for (int layer = n; layer <= m; ++layer)
            if (GetRecordCount(LayerFileName(layer)) > 0) return false;
        for (int layer = n; layer <= m; ++layer) DeleteFileIfExists(LayerFileName(layer));
    }
    // Section 3 is read and written here independently of the caller, whose own copy still holds
    // the former count afterwards.
    TScreenSettings s = ReadScreen();
    s.LayerCount = static_cast<uint8_t>(newCount);
    WriteParamSection(kScreenSection, &s, sizeof s);
    MaxLayer = static_cast<uint8_t>(newCount - 1);
    if (CurrentLayer >= MaxLayer) CurrentLayer = 0;
    return true;
}

void EditMenuAndLayerSettings(uint8_t mode) {
    TScreenSettings s = ReadScreen();
    TGeneralSettings g = ReadGeneral();
    TMenuStyleSettings menu{};
    ReadParamSection(kMenuStyleSection, &menu, sizeof menu);
    TParamForm form{};
    // The form shows a count while MaxLayer is an index, hence the plus one. The limits 16 to 51
    // correspond to MaxLayer 15 to 50.
    form[0] = Field(624, 'I', MaxLayer + 1, 16, 51, 2, 0);
    form[1] = Choice(2226, s.MenuPanelStyle, {"    Text", "    ICON", "Txt+ICON"});
    form[2] = CheckBox(2577, s.ShowRulers == 1);
    form[3] = CheckBox(2578, s.ShowTopBar == 1);
    form[4] = CheckBox(2792, g.Options106 & 0x01);
    form[5] = CheckBox(2795, g.Value107 == 1);
    form[6] = CheckBox(2886, s.AskSaveAtExit == 1);
    form[7] = Field(3112, 'I', s.HintDelay, 0, 100, 3, 0);
    form[8] = CheckBox(3158, s.Value103 == 1);
    form[9] = CheckBox(3480, s.Value106 == 1);
    form[10] = CheckBox(377, menu.Value5 == 1);
    RunPage(625, form, 11, mode);
    if (!Accepted(form)) return;

    const uint16_t count = static_cast<uint16_t>(IntOf(form[0]));
    // Done before the other fields because this step can refuse; at this point no section has been
    // written and no other global changed.
    if (!ChangeLayerCount(count)) {
        ShowError(GetMessageText(kMsgLayerCountRefused, -39));
        return;
    }
    // Writing the copy from the top of the function would put the old count back over the new one.
    s = ReadScreen();  // the layer count just written
    // Must be evaluated while s still holds the stored switches; the assignments below would make
    // both comparisons equal.
    const bool layoutChanged = (OnOf(form[2]) ? 1 : 0) != s.ShowRulers || (OnOf(form[3]) ? 1 : 0) != s.ShowTopBar;
    s.MenuPanelStyle = static_cast<uint8_t>(IntOf(form[1]));
    s.ShowRulers = OnOf(form[2]) ? 1 : 0;
    s.ShowTopBar = OnOf(form[3]) ? 1 : 0;
    SetBit(g.Options106, 0x01, OnOf(form[4]));
    g.Value107 = OnOf(form[5]) ? 1 : 0;
    s.AskSaveAtExit = OnOf(form[6]) ? 1 : 0;
    s.HintDelay = static_cast<int16_t>(IntOf(form[7]));
    s.Value103 = OnOf(form[8]) ? 1 : 0;
    s.Value106 = OnOf(form[9]) ? 1 : 0;
    menu.Value5 = OnOf(form[10]) ? 1 : 0;
    WriteParamSection(kGeneralSection, &g, sizeof g);
    WriteParamSection(kScreenSection, &s, sizeof s);
    WriteParamSection(kMenuStyleSection, &menu, sizeof menu);
    MenuStyle = s.MenuPanelStyle;
    ConvertDosText = s.Value103 == 1 ? 1 : 0;
    // Follows the section writes because ApplyGraphicAreaLayout reads its switches from the store,
    // not from s. The repaint is left to RunSettingsMenu.
    if (layoutChanged) ApplyGraphicAreaLayout();
}

// ---- Page 5: sign defaults ---------------------------------------------------------------------

void EditSignDefaults(uint8_t mode) {
    // A reference to the live parameters, not a copy. The serial number is therefore fixed even
    // when the form is cancelled, while the form's values reach p only after acceptance.
    TSignParams& p = SignParams;
    FixSignSerialNumber(p);
    TParamForm form{};
    form[0] = Field(340, 'S', p.Gr, 10, 1000, 8, 3);
    form[1] = Field(341, 'S', p.Kl, 10, 1000, 8, 3);
    form[2] = Field(342, 'S', p.Ho, -100, 100, 8, 3);
    form[3] = Field(343, 'S', p.Ti, -100, 100, 8, 3);
    form[4] = Field(344, 'S', p.Ve, 10, 1000, 8, 3);
    form[5] = Field(345, 'S', p.Ne, -45, 45, 8, 3);
    form[6] = Field(346, 'S', p.Sp, 10, 300, 8, 3);
    form[7] = Field(347, 'S', p.Sv, -45, 45, 8, 3);
    // Shown multiplied by 100 and divided again on the way back: a stored 0.75 appears as 75, and
    // the limit of 10000 corresponds to a stored 100.
    form[8] = Field(1512, 'S', p.Wa * 100.0f, 0, 10000, 8, 3);
    // The integer passes through a float. Within the field's limits of -99999 to 99999 a float
    // holds every whole number exactly, so the round trip loses nothing.
    form[9] = Field(1909, 'S', static_cast<float>(p.Nr), -99999, 99999, 8, 0);
    RunPage(339, form, 10, mode);
    if (!Accepted(form)) return;
    p.Gr = form[0].Value;
    p.Kl = form[1].Value;
    p.Ho = form[2].Value;
    p.Ti = form[3].Value;
    p.Ve = form[4].Value;
    p.Ne = form[5].Value;
    p.Sp = form[6].Value;
    p.Sv = form[7].Value;
    p.Wa = form[8].Value / 100.0f;
    p.Nr = static_cast<int32_t>(std::lround(form[9].Value));
    // The line count is saved before it is cleared, since the second PutSignParams call needs it;
    // the first call runs with a count of 0.
    const int16_t lines = p.LineCount;
    p.LineCount = 0;
    PutSignParams(p, 0);
    PutSignParams(p, lines);
    LogSignParams();
}

// ---- General options -----------------------------------------------------------------------------

void EditGeneralOptions() {
    // The fields also appear on the screen, display and menu pages and share their stored values,
    // so an edit here shows up there the next time the page is opened.
    TScreenSettings s = ReadScreen();
    TGeneralSettings g = ReadGeneral();
    TParamForm form{};
    form[0] = CheckBox(2577, s.ShowRulers == 1);
    form[1] = Field(3112, 'I', s.HintDelay, 0, 100, 3, 0);
    form[2] = Field(314, 'S', g.ArcFitTolerance, 0, 1, 8, 3);
    form[3] = CheckBox(2886, s.AskSaveAtExit == 1);
    form[4] = Choice(3212, s.ViewSetting + 1, MessageItems({3884, 3885, 3886}));
    RunPage(287, form, 5, 0);
    if (!Accepted(form)) return;
    // Taken before ShowRulers is overwritten; afterwards the old state would be lost.
    const bool rulersChanged = (OnOf(form[0]) ? 1 : 0) != s.ShowRulers;
    s.ShowRulers = OnOf(form[0]) ? 1 : 0;
    s.HintDelay = static_cast<int16_t>(IntOf(form[1]));
    g.ArcFitTolerance = form[2].Value;
    s.AskSaveAtExit = OnOf(form[3]) ? 1 : 0;
    s.ViewSetting = static_cast<uint8_t>(IntOf(form[4]) - 1);
    WriteParamSection(kGeneralSection, &g, sizeof g);
    WriteParamSection(kScreenSection, &s, sizeof s);
    ViewSetting = s.ViewSetting;
    // The new switch is already stored when the layout is read back. Unlike the tab pages, this
    // form has no surrounding menu loop to repaint, so it does so itself, and only when the
    // geometry changed.
    if (rulersChanged) {
        ApplyGraphicAreaLayout();
        RepaintView();
    }
}

// ---- The menu ---------------------------------------------------------------------------------------

void RunSettingsMenu() {
    HideSoftwareCursor();
    CursorShape = 4;
    TrackCursorWithReadout();
    TTabBox box;
    box.Title = GetMessageText(287, 40);
    // The order of the captions must match the cases of the switch below, which uses the tab's
    // index.
    const int16_t tabs[5] = {816, 738, 817, 818, 819};
    for (int i = 0; i < 5; ++i) box.TabCaptions[i] = GetMessageText(tabs[i], -39);
    OpenTabBox(box);
    // These track the cursor line style over the whole visit, since the screen page can be opened
    // several times. oldStyle comes from the first opening only and newStyle from the last:
    // changing 0 to 1 and later back to 0 counts as no change.
    uint8_t oldStyle = 0, newStyle = 0;
    bool styleSeen = false;
    // A negative selection ends the loop, as does a ViewEvent above 2. The first page is run
    // straight after OpenTabBox, before any RunTabBox.
    while (box.Selected >= 0 && ViewEvent <= 2) {
        switch (box.Selected) {
            case 0: {
                uint8_t before = 0, after = 0;
                EditScreenSettings(before, after, kPageFlag);
                if (!styleSeen) oldStyle = before;
                styleSeen = true;
                newStyle = after;
                break;
            }
            case 1: EditDisplayOptions(kPageFlag); break;
            case 2: EditMenuAndLayerSettings(kPageFlag); break;
            case 3: EditAutoCorrectionParams(kPageFlag, 0); break;
            case 4: EditSignDefaults(kPageFlag); break;
            default: break;
        }
        // Tested again because a page may have raised the event while its form was open; the tab
        // box must not then wait for another choice.
        if (ViewEvent > 2) break;
        RunTabBox(box);
    }
    CloseTabBox();
    // Applied once after the tab box is closed, and skipped when the screen page was never opened,
    // as both styles would then be mere starting zeros.
    if (styleSeen && newStyle != oldStyle) SetCursorLineStyle(newStyle);
    RepaintView();
    CommandCode = 0;
}

}  // namespace zevo
