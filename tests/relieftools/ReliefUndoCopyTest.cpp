// The relief undo of the relief workspace (command 1702, Ctrl+Z) after the relief tools:
// each tool runs through the workspace's command with a scripted user, then the undo
// answered yes must give back the relief as it was before the tool, byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ScreenLayout.h"
#include "core/VectorChannels.h"
#include "core/UndoStore.h"
#include "core/WorkFiles.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "relief/ReliefWork.h"
#include "reliefmill/ReliefWorkspace.h"
#include "reliefmodel/ProfileChoice.h"
#include "reliefmodel/PropertyStore.h"
#include "reliefmodel/ToolPropertyFields.h"
#include "reliefmodel/SurfaceToolProperties.h"
#include "relieftools/GuideCurveSurfaceTool.h"
#include "relieftools/LayerInsertTool.h"
#include "relieftools/LineEngravingTool.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/DialogTestScript.h"  // after TestSupport.h, which it uses
#include "support/VectorFiles.h"
#include "support/ViewScreen.h"
#include "ui/ChoiceMenus.h"
#include "ui/DialogLayout.h"

namespace zevo {
namespace {

namespace script = platform::script;

constexpr uint16_t kUndoCommand = 1702;
constexpr uint16_t kPatternMenuCommand = 1736;
constexpr uint16_t kSandGrainsCommand = 1801;
constexpr uint8_t kAcceptItemState = 33;  // the tool's own "apply" item, last of the combination items

// The choice menu on the screen: its item states and the places of its items.
std::vector<uint8_t> shownStates;
std::vector<TScreenRect> shownItems;

std::vector<TVectorRecord> Tagged(std::vector<TVectorRecord> contour, int32_t n) {
    contour[0].Z = static_cast<float>(-1000 - n);
    return contour;
}

std::vector<TVectorRecord> Line(float x1, float y1, float x2, float y2) {
    return {{op::ContourStart, x1, y1, 0.0f}, {op::Point, x2, y2, 0.0f}};
}

std::pair<int, int> Centre(const TScreenRect& r) { return {(r.X1 + r.X2) / 2, (r.Y1 + r.Y2) / 2}; }

// A click on item n (1-based) of the menu shown when the stage comes.
test::UserStage MenuItem(int n) {
    return test::ClickWhere([n] { return Centre(shownItems.at(static_cast<size_t>(n - 1))); });
}

// A click on the menu's apply item.
test::UserStage Apply() {
    return test::ClickWhere([] {
        for (size_t i = 0; i < shownStates.size() && i < shownItems.size(); ++i)
            if (shownStates[i] == kAcceptItemState) return Centre(shownItems[i]);
        ADD_FAILURE() << "no apply item in the menu shown";
        return std::pair<int, int>{0, 0};
    });
}

test::UserStage ClickWorld(float x, float y, script::Button button = script::Button::Left) {
    return [=] {
        script::MoveMouse(test::ScreenXOf(x), test::ScreenYOf(y));
        script::Click(button, test::ScreenXOf(x), test::ScreenYOf(y));
    };
}

// A window dragged over the world rectangle.
std::vector<test::UserStage> DragWorld(float x1, float y1, float x2, float y2) {
    const int sx1 = test::ScreenXOf(x1), sy1 = test::ScreenYOf(y1);
    const int sx2 = test::ScreenXOf(x2), sy2 = test::ScreenYOf(y2);
    return {test::MoveTo(sx1, sy1), test::Press(sx1, sy1), test::MoveTo(sx2, sy2), test::Release(sx2, sy2)};
}

// A relief of 41 x 41 cells of 1 mm, 1 mm high, under a plate of 40 x 40 mm; the relief
// objects in layer 3; the screen of the tool dialogs.
class ReliefUndoCopyTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadOrSaveParamStore(true);
        SetAllParamDefaults();
        ResetPanels();
        ResetEntryFields();
        test::SetUpPickingScreen();
        MouseButtons = 0;
        PlateRect = TWorldRect{0, 0.0f, 0.0f, 0, 40.0f, 40.0f};
        SetViewWindow(PlateRect);
        ResetPropertyFile();
        FloatReliefMode = 0;
        ReliefObjectLayer = 3;
        ReliefObjectFileName = LayerFileName(3);
        ReliefWorkDiskFreeTestSeam = [](int16_t) -> int64_t { return int64_t{1} << 40; };
        test::WriteReliefFile(Path(kReliefWorkFile), test::Relief16Header(41, 41, 0, 100),
                              std::vector<int16_t>(41 * 41, 100));
        shownStates.clear();
        shownItems.clear();
        ChoicesOfferedTestSeam = [](const TChoicesOffered& offered) {
            if (offered.Menu == nullptr || offered.Items.empty()) return;
            shownStates.assign(std::begin(offered.Menu->ItemStates), std::end(offered.Menu->ItemStates));
            shownItems = offered.Items;
        };
    }
    void TearDown() override {
        ChoicesOfferedTestSeam = nullptr;
        ChooseProfileCurveHook = nullptr;  // wiring, which no module reset touches
        ReliefWorkDiskFreeTestSeam = nullptr;
        script::SetDeliverOnWait(false);
        ResetParamStore();
        ProgramFolderTest::TearDown();
    }
};

struct TUndoCase {
    const char* tool;
    uint16_t command;
    std::function<void(const ReliefUndoCopyTest&)> prepare;  // files and the scripted user
};

TEST_F(ReliefUndoCopyTest, UndoAfterEachToolGivesBackTheReliefBeforeIt) {
    auto path = [this](const std::string& name) { return Path(name); };
    const TUndoCase cases[] = {
        {"ellipse", 1727, [](const ReliefUndoCopyTest&) { test::QueueStages({Apply()}); }},
        {"spiral", kPatternMenuCommand,
         [path](const ReliefUndoCopyTest&) {
             // A bead of half-width 3 and height 2, taken by the profile item.
             test::WriteRecordFile(path("BEAD.LG1"),
                                   {TVectorRecord{op::ContourStart, 0, 2, 0}, TVectorRecord{op::Point, 1, 1.9f, 0},
                                    TVectorRecord{op::Point, 2, 1.4f, 0}, TVectorRecord{op::Point, 3, 0, 0}});
             ChooseProfileCurveHook = [](std::string& name, size_t, TScreenRect&, int) { name = "BEAD.LG1"; };
             test::QueueStages({MenuItem(10), MenuItem(1), Apply()});
         }},
        {"shapes at points", kPatternMenuCommand,
         [](const ReliefUndoCopyTest&) {
             test::QueueStages({MenuItem(9), Apply(), ClickWorld(20, 20), ClickWorld(10, 30),
                                ClickWorld(30, 30, script::Button::Right)});
         }},
        {"sand texture", kPatternMenuCommand,
         [path](const ReliefUndoCopyTest&) {
             test::WriteRecordFile(path(kParkingFile), test::SquareContour(10, 10, 20));
             test::QueueStages(test::Then(test::Then({MenuItem(5)}, DragWorld(8, 8, 32, 32)), {Apply()}));
         }},
        {"sand grains", kSandGrainsCommand,
         [path](const ReliefUndoCopyTest&) {
             test::WriteRecordFile(path(kActiveObjectsFile), test::SquareContour(10, 10, 20));
             ActiveBufferInUse = 1;
             test::QueueStages({Apply()});
         }},
        {"layer insert", kLayerInsertCommand,
         [path](const ReliefUndoCopyTest&) {
             WritePropertyRecord(1, TPropertyRecord{"RANDFL \"\" 2 0 4 0"});
             test::WriteRecordFile(path("Layer2.TMP"), Tagged(test::SquareContour(5, 5, 10), 1));
             test::QueueStages({Apply()});
         }},
        {"relief insert", 1769,
         [path](const ReliefUndoCopyTest&) {
             test::WriteReliefFile(path("INSERT.HRL"), test::Relief16Header(6, 6, 0, 300),
                                   std::vector<int16_t>(36, 300));
             script::FileDialogAccept(path("INSERT.HRL"));
             test::QueueStages({Apply()});
         }},
        {"guide curve surface", kGuideCurveSurfaceCommand,
         [path](const ReliefUndoCopyTest&) {
             std::filesystem::create_directory(path("PROJECT"));  // where the editor saves the profile
             test::WriteRecordFile(path(kParkingFile), test::Joined({Line(5, 10, 35, 10), Line(5, 30, 35, 30)}));
             // The guides by a click each, no ridge; the profile editor's OK writes the
             // proposed profile; then apply.
             test::QueueStages({ClickWorld(20, 10), ClickWorld(20, 30), ClickWorld(20, 20, script::Button::Right),
                                MenuItem(1),
                                test::ClickAt(ScreenWidth - 48 + 11, GraphicArea.Y1 + 15 + 4 + 11), Apply()});
         }},
        {"line engraving", kLineEngravingCommand,
         [](const ReliefUndoCopyTest&) {
             TProfileSettings s = ReadLineSettings();
             KindOf(s) = kLineByPositions;
             WriteLineSettings(s);
             test::QueueStages({ClickWorld(5, 5), ClickWorld(30, 20, script::Button::Right)});
         }},
    };
    const std::vector<uint8_t> start = test::ReadFileBytes(Path(kReliefWorkFile));
    for (const TUndoCase& c : cases) {
        SCOPED_TRACE(c.tool);
        test::WriteFileBytes(Path(kReliefWorkFile), start);
        std::remove(Path(kReliefWorkBackupFile).c_str());
        ClearActiveObjects();
        c.prepare(*this);
        CursorY = static_cast<int16_t>(GraphicArea.Y1 + 100);  // the pattern menu stands at the cursor
        RunReliefWorkspaceCommand(c.command, kReliefMainBlock);
        test::FinishStages();
        ASSERT_NE(test::ReadFileBytes(Path(kReliefWorkFile)), start) << "the tool changed the relief";
        script::PushBoxAnswer(platform::IDYES);
        RunReliefWorkspaceCommand(kUndoCommand, kReliefMainBlock);
        EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), start);
    }
}

// A tool given up in its dialog changes nothing, the undo copy of the change before it
// included: Ctrl+Z still takes that change back.
TEST_F(ReliefUndoCopyTest, AToolGivenUpKeepsTheUndoCopyOfTheChangeBeforeIt) {
    auto path = [this](const std::string& name) { return Path(name); };
    const TUndoCase cases[] = {
        {"sand texture", kPatternMenuCommand,
         [path](const ReliefUndoCopyTest&) {
             test::WriteRecordFile(path(kParkingFile), test::SquareContour(10, 10, 20));
             test::QueueStages(test::Then(test::Then({MenuItem(5)}, DragWorld(8, 8, 32, 32)), {test::Type(27)}));
         }},
        {"hammer blows", kPatternMenuCommand,
         [path](const ReliefUndoCopyTest&) {
             test::WriteRecordFile(path(kParkingFile), test::SquareContour(10, 10, 20));
             test::QueueStages(test::Then(test::Then({MenuItem(4)}, DragWorld(8, 8, 32, 32)), {test::Type(27)}));
         }},
        {"spiral", kPatternMenuCommand,
         [](const ReliefUndoCopyTest&) { test::QueueStages({MenuItem(10), test::Type(27)}); }},
        {"ellipse", 1727, [](const ReliefUndoCopyTest&) { test::QueueStages({test::Type(27)}); }},
    };
    // The relief before the last change, kept as its undo copy.
    std::vector<int16_t> earlier(41 * 41, 100);
    earlier[20 * 41 + 20] = 250;
    test::WriteReliefFile(Path("EARLIER.TMR"), test::Relief16Header(41, 41, 0, 250), earlier);
    const std::vector<uint8_t> copy = test::ReadFileBytes(Path("EARLIER.TMR"));
    const std::vector<uint8_t> start = test::ReadFileBytes(Path(kReliefWorkFile));
    for (const TUndoCase& c : cases) {
        SCOPED_TRACE(c.tool);
        test::WriteFileBytes(Path(kReliefWorkBackupFile), copy);
        ClearActiveObjects();
        c.prepare(*this);
        CursorY = static_cast<int16_t>(GraphicArea.Y1 + 100);
        RunReliefWorkspaceCommand(c.command, kReliefMainBlock);
        test::FinishStages();
        EXPECT_EQ(test::StagesLeft(), 0u);
        EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), start);
        EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkBackupFile)), copy);
    }
}

}  // namespace
}  // namespace zevo
