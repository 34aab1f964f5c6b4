#include "reliefpatterns/ShapesAtPointsTool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/QuietFiles.h"
#include "core/UndoStore.h"
#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "ui/ChoiceMenus.h"
#include "ui/DialogLayout.h"
#include "ui/EntryFields.h"
#include "ui/Panels.h"
#include "platform/Script.h"
#include "relief/ReliefWork.h"
#include "reliefmodel/PropertyStore.h"
#include "support/ExternalTool.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "support/ViewScreen.h"
#include "support/DialogTestScript.h"  // after TestSupport.h, which it uses

namespace zevo {
namespace {

namespace script = platform::script;

constexpr uint16_t kCells = 121;  // 60 x 60 mm, cells of 0.5 mm

// A new application's dialog, the chooser and the placement loop on a flat relief, with the
// drawing at 2 pixels per mm.
class ShapesAtPointsTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        // The dialog test's start without a second window: the picking screen opens it.
        LoadOrSaveParamStore(true);
        SetAllParamDefaults();
        ResetPanels();
        ResetEntryFields();
        test::SetUpPickingScreen();
        test::StageTails().clear();
        MouseButtons = 0;
        ResetPropertyFile();
        WriteFlat();
        ReliefObjectFileName = LayerFileName(3);
        CreateEmptyFile(LayerFileName(3));
        std::filesystem::create_directory(Path("PROJECT"));
        // A ridge 2 mm high falling to 0 at 3 mm from the stroke.
        test::WriteRecord2DFile(Path("PROJECT/LINE0001.PLI"), {{11, 0, 2}, {10, 3, 0}});
    }
    void TearDown() override {
        ResetParamStore();
        ProgramFolderTest::TearDown();
    }
    void WriteFlat() {
        TReliefHeader h = test::Relief16Header(kCells, kCells, 0, 0);
        h.CellSizeX = h.CellSizeY = 0.5f;
        h.ZStep = 0.001f;
        test::WriteReliefFile(Path(kReliefWorkFile), h, std::vector<int16_t>(size_t{kCells} * kCells, 0));
        FloatReliefMode = 0;
    }
    int16_t RawAt(float x, float y) {
        const auto cells = test::ReadReliefCells(Path(kReliefWorkFile));
        return cells[(kCells - 1 - static_cast<size_t>(std::lround(y * 2))) * kCells +
                     static_cast<size_t>(std::lround(x * 2))];
    }
    static test::UserStage ClickItem(int item) {
        return test::ClickAt(ScreenWidth - 30, GraphicArea.Y1 + 144 + 24 + 4 + 21 * (item - 1) + 10);
    }
    static test::UserStage ChooserItem(int item, script::Button button = script::Button::Left) {
        return test::ClickAt(ScreenWidth - 30, GraphicArea.Y1 + 160 + 24 + 4 + 21 * (item - 1) + 10, button);
    }
    static test::UserStage ClickWorld(float x, float y, script::Button button = script::Button::Left) {
        return test::ClickAt(test::ScreenXOf(x), test::ScreenYOf(y), button);
    }
    // The objects of the relief object file: the op-11 records.
    std::vector<TVectorRecord> Starts() {
        std::vector<TVectorRecord> starts;
        for (const TVectorRecord& r : test::ReadRecordFile(Path("Layer3.TMP")))
            if (r.Op == 11) starts.push_back(r);
        return starts;
    }
};

TEST_F(ShapesAtPointsTest, AnOutlineShapeWithoutProfileIsRefusedAndABodyShapeAccepted) {
    const auto before = test::ReadFileBytes(Path(kReliefWorkFile));
    script::PushBoxAnswer(platform::IDOK);
    // The chooser: five times next (shape 6), take it; OK refused; an activity toggle and a
    // combination item keep the dialog; the chooser: three times previous (shape 3), take
    // it; OK; then the right button ends the placing at once.
    std::vector<test::UserStage> stages = {ClickItem(1)};
    for (int i = 0; i < 5; ++i) stages.push_back(ChooserItem(1));
    stages.push_back(ChooserItem(3));
    stages.push_back(ClickItem(12));
    stages.push_back(ClickItem(11));
    stages.push_back(ClickItem(11));
    stages.push_back(ClickItem(5));
    stages.push_back(ClickItem(1));
    for (int i = 0; i < 3; ++i) stages.push_back(ChooserItem(2));
    stages.push_back(ChooserItem(3));
    stages.push_back(ClickItem(12));
    stages.push_back(ClickWorld(20, 20, script::Button::Right));
    test::QueueStages(stages);
    RunShapesAtPointsTool(1);
    test::FinishStages();
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_NE(script::BoxesShown()[0].text.find("Bitte zuerst ein Profil"), std::string::npos)
        << script::BoxesShown()[0].text;
    EXPECT_EQ(test::StagesLeft(), 0u) << "every stage reached the dialog: it stayed open after the refusal";
    EXPECT_TRUE(Starts().empty());
    EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), before);
}

TEST_F(ShapesAtPointsTest, ThreeClicksMakeThreePointObjectsWithThreeProperties) {
    // Default shape 1 (a half ellipsoid of size 10) added at each point; the second point is
    // typed, the left button then takes the typed one wherever the pointer is.
    std::vector<test::UserStage> stages = {ClickItem(12), ClickWorld(15, 15)};
    for (const test::UserStage& s : test::Typed("12.5 40")) stages.push_back(s);
    stages.push_back(ClickWorld(50, 50));
    stages.push_back(ClickWorld(45, 15));
    stages.push_back(ClickWorld(30, 30, script::Button::Right));
    test::QueueStages(stages);
    RunShapesAtPointsTool(1);
    test::FinishStages();
    const std::vector<TVectorRecord> objects = test::ReadRecordFile(Path("Layer3.TMP"));
    ASSERT_EQ(objects.size(), 6u);
    std::set<int32_t> numbers;
    for (size_t i = 0; i < 3; ++i) {
        const TVectorRecord& start = objects[2 * i];
        const TVectorRecord& point = objects[2 * i + 1];
        EXPECT_EQ(+start.Op, 11);
        EXPECT_EQ(+point.Op, 10);
        EXPECT_EQ(+point.Z, 0.0f);
        EXPECT_EQ(+point.X, +start.X);
        const int32_t n = DecodePropertyNumber(start.Z);
        numbers.insert(n);
        EXPECT_EQ(GetPropertyOpCode(n), kShapesAtPointsOp);
        TShapesAtPointsParams p;
        ReadShapesAtPointsProperty(n, p);
        EXPECT_EQ(p.Size, 10.0f);
        EXPECT_EQ(p.Shape, 1);
        EXPECT_EQ(p.Mode, kCombineAdd);
    }
    EXPECT_EQ(numbers.size(), 3u);
    EXPECT_NEAR(objects[0].X, 15, 0.6);
    EXPECT_EQ(+objects[2].X, 12.5f) << "the typed point";
    EXPECT_EQ(+objects[2].Y, 40.0f);
    EXPECT_NEAR(RawAt(12.5f, 40), 9999, 2) << "a dome of radius 10 on the typed point";
    EXPECT_GT(RawAt(45, 15), 9000);
    EXPECT_EQ(RawAt(50, 50), 0) << "the pointer's place of the typed point stays";
    EXPECT_TRUE(test::ReadRecordFile(Path(kActiveObjectsFile)).empty());
}

TEST_F(ShapesAtPointsTest, AnInactiveApplicationStoresItsObjectsAndLeavesTheRelief) {
    const auto before = test::ReadFileBytes(Path(kReliefWorkFile));
    TShapesAtPointsParams p;
    p.Mode = kCombineAdd | kCombineInactive;
    script::Click(script::Button::Left, test::ScreenXOf(20), test::ScreenYOf(20));
    script::Click(script::Button::Right, test::ScreenXOf(20), test::ScreenYOf(20));
    PlaceShapesAtPoints(p);
    EXPECT_EQ(Starts().size(), 1u);
    EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), before);
    // Below the least size nothing is stamped either, but the object is stored.
    p.Mode = kCombineAdd;
    p.Size = 0.005f;
    script::Click(script::Button::Left, test::ScreenXOf(30), test::ScreenYOf(20));
    script::Click(script::Button::Right, test::ScreenXOf(20), test::ScreenYOf(20));
    PlaceShapesAtPoints(p);
    EXPECT_EQ(Starts().size(), 2u);
    EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), before);
}

// Line shape 1 (a bar of half length 10) with the ridge profile, stamped at a typed point,
// against numpy's profile of the distance to the bar; the recompute of the stored object
// (its profile stored relative to the project folder) gives the same relief.
TEST_F(ShapesAtPointsTest, ALineShapeAtAClickedPointFollowsTheDistanceToItsBar) {
    TShapesAtPointsParams p;
    p.Shape = 24;
    p.Profile = Path("PROJECT/LINE0001.PLI");
    for (char c : std::string("27.5 31")) script::TypeChar(static_cast<uint8_t>(c));
    script::Click(script::Button::Left, test::ScreenXOf(5), test::ScreenYOf(5));
    script::Click(script::Button::Right, test::ScreenXOf(5), test::ScreenYOf(5));
    PlaceShapesAtPoints(p);
    const std::string script = Path("check.py");
    std::ofstream(script) << R"PY(
import struct, sys
import numpy as np
data = open(sys.argv[1], 'rb').read()
rows, cols = struct.unpack_from('<HH', data, 2)
cx, cy, zs, ox, oy, oz = struct.unpack_from('<ffffff', data, 10)
raw = np.frombuffer(data, dtype='<i2', count=rows * cols, offset=128).reshape(rows, cols).astype(float)
X, Y = np.meshgrid(ox + np.arange(cols) * cx, oy + (rows - 1 - np.arange(rows)) * cy)
px, py = 27.5, 31.0
t = np.clip(X - px, -10, 10)
d = np.hypot(X - px - t, Y - py)
want = np.where(d < 3, 2 * (1 - d / 3), 0)
sample = np.abs(d - 3) > 0.05
off = np.abs(raw * zs - want)[sample]
print('cells', int(np.count_nonzero(want > 0)), 'largest difference', off.max())
sys.exit(1 if off.max() > 0.01 or np.count_nonzero(want > 0) < 100 else 0)
)PY";
    const test::ToolRun run = test::RunTool({test::SystemPython(), script, Path(kReliefWorkFile)});
    EXPECT_EQ(run.exitCode, 0) << run.output;

    const auto stamped = test::ReadFileBytes(Path(kReliefWorkFile));
    const std::vector<TVectorRecord> object = test::ReadRecordFile(Path("Layer3.TMP"));
    ASSERT_EQ(object.size(), 2u);
    const int32_t n = DecodePropertyNumber(object[0].Z);
    // The stored name as a re-edit stores it: relative to the project folder.
    TShapesAtPointsParams stored = p;
    stored.Profile = "LINE0001.PLI";
    test::WriteRecordFile(Path(kActiveObjectsFile), object);
    WriteShapesAtPointsProperty(Path(kActiveObjectsFile), stored);
    WriteFlat();
    std::filesystem::remove(Path(kProfileWorkFile));
    RecomputeShapesAtPoints(n);
    EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), stamped);
}

TEST_F(ShapesAtPointsTest, AReEditStoresTheNewModeAndClearsTheBuffer) {
    test::WriteRecordFile(Path(kActiveObjectsFile), {{11, 20, 20, 0}, {10, 20, 20, 0}});
    WriteShapesAtPointsProperty(Path(kActiveObjectsFile), TShapesAtPointsParams{});
    ActiveBufferInUse = 1;
    const int32_t n = DecodePropertyNumber(test::ReadRecordFile(Path(kActiveObjectsFile))[0].Z);
    // COPY, then OK.
    test::QueueStages({ClickItem(7), ClickItem(12)});
    RunShapesAtPointsTool(0);
    test::FinishStages();
    TShapesAtPointsParams back;
    ReadShapesAtPointsProperty(n, back);
    EXPECT_EQ(back.Mode, kCombineCopy);
    EXPECT_EQ(ActiveBufferInUse, 0);
    EXPECT_TRUE(test::ReadRecordFile(Path(kActiveObjectsFile)).empty()) << "no later put-back can duplicate it";

    // A contour is no single point object: the tool ends without a dialog or a message.
    test::WriteRecordFile(Path(kActiveObjectsFile), test::SquareContour(10, 10, 10));
    RunShapesAtPointsTool(0);
    EXPECT_TRUE(script::BoxesShown().empty());
}

TEST_F(ShapesAtPointsTest, TheChooserStaysWithinItsShapesAndACancelKeepsTheNumber) {
    int16_t shape = 57;
    test::QueueStages({ChooserItem(1), ChooserItem(3)});
    ChooseShape(shape);
    test::FinishStages();
    EXPECT_EQ(shape, 57);
    shape = 1;
    test::QueueStages({ChooserItem(2), ChooserItem(3)});
    ChooseShape(shape);
    test::FinishStages();
    EXPECT_EQ(shape, 1);
    shape = 10;
    test::QueueStages({ChooserItem(1), ChooserItem(1), ChooserItem(1, script::Button::Right)});
    ChooseShape(shape);
    test::FinishStages();
    EXPECT_EQ(shape, 10);
}

// The title and the first three items of the first chooser drawn (DOS code page).
std::vector<std::string> g_chooserTexts;
void RecordChooserTexts(const TChoicesOffered& shown) {
    if (!shown.Menu || shown.Items.empty() || !g_chooserTexts.empty()) return;
    g_chooserTexts = {shown.Menu->Title.str(), shown.Menu->Items[0].str(), shown.Menu->Items[1].str(),
                      shown.Menu->Items[2].str()};
}

// The chooser reads in the language of the message file, its umlauts in the menu's code page.
TEST_F(ShapesAtPointsTest, TheChooserTextsFollowTheLanguage) {
    const struct {
        const char* language;
        std::vector<std::string> texts;
    } cases[] = {{"EN", {"Choose shape", "Next shape", "Previous shape", "Take:#10"}},
                 {"DE", {"Formenwahl", "n\x84" "chste Form", "letzte Form", "\x81" "bernehmen:#10"}}};
    for (const auto& c : cases) {
        test::UseMessagesOf(c.language);
        g_chooserTexts.clear();
        ChoicesOfferedTestSeam = RecordChooserTexts;
        int16_t shape = 10;
        test::QueueStages({ChooserItem(1, script::Button::Right)});
        ChooseShape(shape);
        test::FinishStages();
        ChoicesOfferedTestSeam = nullptr;
        EXPECT_EQ(g_chooserTexts, c.texts) << c.language;
    }
}

}  // namespace
}  // namespace zevo
