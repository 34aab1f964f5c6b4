// A whole-program session of the selection menu, the milling track and the navigator:
// layer 0 holds a square path with its feed record. The user right-clicks the contour and
// takes the whole layer through the selection menu's first item; the active objects hold
// the layer. Then "Fräsbahn zeigen" (1003) from the tool-path menu plays the layer's path
// on the test clock: the square's four 20 mm sides at 3 m/min take 4 x 400 ms. Last the
// navigator (6001, from the project menu) opens with its start page, which sets the
// navigator-active flag of the settings, and its end item clears the flag again ("ZEVO.PAR"
// saved at both moments holds the flag set, then cleared).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "image/MillingTrack.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/SystemInfo.h"
#include "platform/Window.h"
#include "shell/MainLoop.h"
#include "shell/Navigators.h"
#include "shell/SelectionMenu.h"
#include "shell/Startup.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

namespace script = platform::script;
using script::Button;

std::string g_folder;
std::vector<TVectorRecord> g_layer;
bool g_selectionMenuSeen = false, g_takenSeen = false, g_trackPlayed = false, g_startPageSeen = false,
     g_flagClearedSeen = false;
uint32_t g_trackStart = 0;

std::vector<TVectorRecord> SquarePath() {
    std::vector<TVectorRecord> r = {TVectorRecord{156, 3, 0, 0}};
    const std::vector<TVectorRecord> square = test::SquareContour(20, 20, 20);
    r.insert(r.end(), square.begin(), square.end());
    return r;
}

void TakeWholeLayerItem(TChoiceMenu& menu) {
    g_selectionMenuSeen = true;
    EXPECT_EQ(menu.ItemStates[0], 1);  // the layer holds records
    menu.Choice = 1;
}

void PlayTrack(TChoiceMenu& menu) {
    g_trackStart = platform::TickCountMs();
    menu.Choice = 8;  // OK
}

bool StoredNavigatorFlag();

void LeaveByTheEndItem(TChoiceMenu& menu) {
    g_startPageSeen = true;
    EXPECT_TRUE(NavigatorActiveFlag());
    EXPECT_TRUE(StoredNavigatorFlag());
    EXPECT_EQ(menu.ItemPictures[3].str(), "EndNavig");
    menu.Choice = 4;
}

void PlaySession() {
    SetNavigatorActiveFlag(false);  // as the end item of an earlier session leaves it
    g_layer = SquarePath();
    test::WriteRecordFile(g_folder + "Layer0.TMP", g_layer);
    UpdateLayerRecordCounts();
    int16_t sx = 0, sy = 0;
    WorldToScreen(20, 30, sx, sy);  // the square's left edge
    script::Click(Button::Right, sx, sy);
    script::Check([] {
        g_takenSeen = true;
        EXPECT_TRUE(g_selectionMenuSeen);
        EXPECT_EQ(test::ReadFileBytes(g_folder + "VekAR1.TMP"), test::RecordBytes(g_layer));
        EXPECT_EQ(ActiveBufferInUse, 1);
    });
    script::TypeAltChar('w');  // "Werkzeugweg"
    script::TypeChar('f');     // "Fräsbahn zeigen", 1003
    script::Check([] {
        g_trackPlayed = true;
        // The play itself; the loop's own short waits may add a little.
        EXPECT_GE(platform::TickCountMs() - g_trackStart, 4u * 400u);
        EXPECT_LT(platform::TickCountMs() - g_trackStart, 4u * 400u + 100u);
        EXPECT_EQ(test::ReadFileBytes(g_folder + "Layer0.TMP"), test::RecordBytes(g_layer));
        EXPECT_FALSE(NavigatorActiveFlag());
    });
    script::TypeAltChar('p');  // "Projekt"
    script::TypeChar('g');     // "Navigator", 6001
    script::Check([] {
        g_flagClearedSeen = true;
        EXPECT_TRUE(g_startPageSeen);
        EXPECT_FALSE(NavigatorActiveFlag());
        EXPECT_FALSE(StoredNavigatorFlag());
        EXPECT_EQ(NavigatorKind, kNavigatorNone);
    });
}

// The navigator-active bit of "ZEVO.PAR" once the settings are saved as the program saves
// them when it ends.
bool StoredNavigatorFlag() {
    SaveParamStore();
    const std::vector<uint8_t> store = test::ReadFileBytes(g_folder + "ZEVO.PAR");
    const size_t at = static_cast<size_t>(ParamSectionOffset(0)) + kNavigatorFlagByte;
    EXPECT_GT(store.size(), at);
    return store.size() > at && (store[at] & kNavigatorActiveBit) != 0;
}

class NavigatorSessionTest : public test::ProgramFolderTest {
protected:
    void TearDown() override {
        RunSelectionMenuTestSeam = nullptr;
        RunTrackMenuTestSeam = nullptr;
        RunNavigatorMenuTestSeam = nullptr;
        ProgramFolderTest::TearDown();
    }
};

TEST_F(NavigatorSessionTest, SelectionMenuMillingTrackAndNavigatorInOneSession) {
    g_folder = Folder();
    test::WriteStoredMenuStyle(1);
    platform::UseTestClock(true);
    script::SetDeliverOnWait(true);
    ShowStartScreenTestSeam = PlaySession;
    RunSelectionMenuTestSeam = TakeWholeLayerItem;
    RunTrackMenuTestSeam = PlayTrack;
    RunNavigatorMenuTestSeam = LeaveByTheEndItem;
    script::PushBoxAnswer(platform::IDOK);  // the installation is not complete yet
    script::EditorClose();                  // and its report is closed
    EXPECT_THROW(Zevo7(Folder(), {}), script::ScriptExhausted);
    EXPECT_TRUE(g_takenSeen);
    EXPECT_TRUE(g_trackPlayed);
    EXPECT_TRUE(g_flagClearedSeen);
}

}  // namespace
}  // namespace zevo
