// The settings pages driven by typed input: the layer count and its refusal, grid steps
// applied and stored, the device limit that its integer field holds, and the menu of
// command 1092 with its tab box.
#include "shell/SettingsMenu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/ArcPoints.h"
#include "core/CheckedFiles.h"
#include "core/GeneralSettings.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "platform/Files.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "shell/Dispatcher.h"
#include "support/DialogTestScript.h"
#include "support/DrawingTestSupport.h"
#include "support/LaidOutTexts.h"
#include "ui/DialogLayout.h"
#include "ui/ParamForms.h"

namespace zevo {
namespace {

namespace script = platform::script;

void Enter(int times = 1) {
    for (int i = 0; i < times; ++i) script::TypeChar('\r');
}
void Ok() { script::PressKey(platform::VK_F1); }

class SettingsMenuTest : public test::DrawingFolderTest {
protected:
    void SetUp() override {
        DrawingFolderTest::SetUp();
        test::SetUpDialogScreen();
        script::SetDeliverOnWait(true);
        script::MoveMouse(1000, 700);
    }

    // A drawing of `count` layers with empty files.
    void UseLayers(int count) {
        for (int n = 0; n < 51; ++n) platform::DeleteFile(LayerFile(n));
        TScreenSettings s{};
        ReadParamSection(kScreenSection, &s, sizeof s);
        s.LayerCount = static_cast<uint8_t>(count);
        WriteParamSection(kScreenSection, &s, sizeof s);
        MaxLayer = static_cast<uint8_t>(count - 1);
        for (int n = 0; n < count; ++n) CreateEmptyFile(LayerFile(n));
    }
    // The file of layer n by its name (LayerFileName wraps numbers above MaxLayer).
    static std::string LayerFile(int n) { return WorkFolder + "Layer" + std::to_string(n) + ".TMP"; }
    static TScreenSettings Screen() {
        TScreenSettings s{};
        ReadParamSection(kScreenSection, &s, sizeof s);
        return s;
    }
    static TGeneralSettings General() {
        TGeneralSettings g{};
        ReadParamSection(kGeneralSection, &g, sizeof g);
        return g;
    }
};

TEST_F(SettingsMenuTest, ALayerWithARecordKeepsTheCountAndShows626) {
    UseLayers(32);
    SetLayer(30, {{op::ContourStart, 1, 1, 0}, {op::Point, 2, 2, 0}});
    script::TypeText("24");
    Ok();
    script::PushBoxAnswer(test::kIdOk);
    EditMenuAndLayerSettings(0x80);
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(script::BoxesShown()[0].text, DosTextToAnsi(GetMessageText(626, -39)));
    EXPECT_EQ(Screen().LayerCount, 32);
    EXPECT_EQ(MaxLayer, 31);
    for (int n = 24; n < 32; ++n) EXPECT_TRUE(platform::FileExists(LayerFile(n))) << n;
}

TEST_F(SettingsMenuTest, EmptyLayersGoAndTheCurrentLayerFallsBackToZero) {
    UseLayers(32);
    CurrentLayer = 25;
    script::TypeText("24");
    Ok();
    EditMenuAndLayerSettings(0x80);
    EXPECT_TRUE(script::BoxesShown().empty());
    EXPECT_EQ(Screen().LayerCount, 24);
    EXPECT_EQ(MaxLayer, 23);
    EXPECT_EQ(CurrentLayer, 0);
    for (int n = 0; n < 24; ++n) EXPECT_TRUE(platform::FileExists(LayerFile(n))) << n;
    for (int n = 24; n < 32; ++n) EXPECT_FALSE(platform::FileExists(LayerFile(n))) << n;
}

TEST_F(SettingsMenuTest, LayerCountChanges) {
    struct Case {
        int from, to, current;
        bool result;
        int maxLayer, currentAfter;
    };
    const Case cases[] = {
        {16, 20, 5, true, 19, 5},    // more layers: new empty files
        {32, 16, 15, true, 15, 0},   // the last remaining layer counts as "at MaxLayer or above"
        {32, 16, 14, true, 15, 14},
        {20, 20, 19, true, 19, 0},   // the same count
    };
    for (const Case& c : cases) {
        UseLayers(c.from);
        CurrentLayer = static_cast<uint8_t>(c.current);
        EXPECT_EQ(ChangeLayerCount(static_cast<uint16_t>(c.to)), c.result) << c.from << "->" << c.to;
        EXPECT_EQ(MaxLayer, c.maxLayer) << c.from << "->" << c.to;
        EXPECT_EQ(CurrentLayer, c.currentAfter) << c.from << "->" << c.to;
        EXPECT_EQ(Screen().LayerCount, c.to);
        for (int n = 0; n < c.to; ++n) EXPECT_TRUE(platform::FileExists(LayerFile(n))) << n;
        EXPECT_FALSE(platform::FileExists(LayerFile(c.to)));
    }
}

TEST_F(SettingsMenuTest, AGridStepOfZeroIsAppliedAsATenThousandthAndStoredAsTyped) {
    Enter(3);
    script::TypeText("0");
    Enter();
    script::TypeText("2.5");
    Ok();
    uint8_t before = 9, after = 9;
    EditScreenSettings(before, after, 0x80);
    EXPECT_FLOAT_EQ(GridStepX, 0.0001f);
    EXPECT_FLOAT_EQ(GridStepY, 2.5f);
    EXPECT_EQ(Screen().GridStepX, 0.0f);
    EXPECT_FLOAT_EQ(Screen().GridStepY, 2.5f);
    EXPECT_EQ(before, after);
}

// An arc has as many points after the screen page as before it: the page leaves the arc
// step limits of the start, whatever curve resolution it stores (the same drawing imported
// before and after the page gave 251 and 28 points).
TEST_F(SettingsMenuTest, AnArcKeepsItsPointsAcrossTheScreenPage) {
    ApplyGeneralSettings();
    auto arcPoints = [] {
        std::vector<TVectorRecord> points(kArcPointCapacity);
        int16_t count = 0;
        ArcToPoints(points.data(), count, 100, 0, 0, 100, 100, 0, 3.14159265f);
        return count;
    };
    const int16_t before = arcPoints();
    ASSERT_GT(before, 100);
    Ok();
    uint8_t oldStyle = 0, newStyle = 0;
    EditScreenSettings(oldStyle, newStyle, 0x80);
    EXPECT_EQ(arcPoints(), before);
}

TEST_F(SettingsMenuTest, ACancelledPageStoresNothing) {
    Enter(4);
    script::TypeText("7");
    script::TypeChar(27);
    const std::vector<uint8_t> before = test::ReadFileBytes(Path("ZEVO.PAR"));
    uint8_t oldStyle = 0, newStyle = 0;
    EditScreenSettings(oldStyle, newStyle, 0x80);
    EXPECT_EQ(test::ReadFileBytes(Path("ZEVO.PAR")), before);
}

// The line style's choices are their messages whole: the form shows the chosen one.
TEST_F(SettingsMenuTest, TheLineStyleShowsItsChoiceWhole) {
    const struct {
        uint8_t style;
        const char* shown;
    } cases[] = {{0, "voll"}, {1, "gepunktet"}, {2, "gestrichelt"}};
    test::LaidOutTexts told;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        TScreenSettings s = Screen();
        s.Value62 = c.style;
        WriteParamSection(kScreenSection, &s, sizeof s);
        told.Clear();
        script::TypeChar(27);
        uint8_t oldStyle = 0, newStyle = 0;
        EditScreenSettings(oldStyle, newStyle, 0x80);
        const TDialogText* value = told.Find(c.shown);
        ASSERT_NE(value, nullptr);
        EXPECT_FALSE(IsClipped(*value));
    }
    DialogLaidOutTestSeam = nullptr;
}

// Field 2884 shows the stored 2,147,483,647 as the float 2^31; a save must not overflow.
TEST_F(SettingsMenuTest, TheDeviceLimitIsStoredAtMostAsTheLargest32BitInteger) {
    TGeneralSettings g = General();
    g.DeviceCoordinateLimit = kDeviceLimitMax;
    WriteParamSection(kGeneralSection, &g, sizeof g);
    Enter(6);
    script::TypeText("4000");
    Ok();
    EditDisplayOptions(0x80);
    const TGeneralSettings stored = General();
    EXPECT_EQ(+stored.DeviceCoordinateLimit, kDeviceLimitMax);
    EXPECT_EQ(+stored.FilledContourCapacity, 4000);
    EXPECT_EQ(DeviceCoordinateLimit, kDeviceLimitMax);
}

TEST_F(SettingsMenuTest, Command1092RunsThePagesOfTheTabBox) {
    Enter(4);
    script::TypeText("1.25");
    Ok();  // the screen page
    Ok();  // F1 closes the tab box
    CommandCode = 1092;
    DispatchCommand();
    EXPECT_EQ(CommandCode, 0);
    EXPECT_FLOAT_EQ(Screen().GridStepY, 1.25f);
    EXPECT_TRUE(script::BoxesShown().empty());
}

}  // namespace
}  // namespace zevo
