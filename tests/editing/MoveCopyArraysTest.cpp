#include "editing/MoveCopyArrays.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/CodePage.h"
#include "core/MachiningSections.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "drawing/ScriptedView.h"
#include "editing/PolarArray.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "text/LayerChoicePanel.h"

namespace zevo {
namespace {

namespace script = platform::script;
using script::Button;
using test::Joined;
using test::ReadRecordFile;
using test::ScreenXOf;
using test::ScreenYOf;
using test::SquareContour;
using test::WriteRecordFile;

constexpr int kIdOk = 1;
constexpr int kIdYes = 6;
constexpr int kIdNo = 7;

TVectorRecord R(uint8_t o, float x, float y, float z = 0.0f) { return TVectorRecord{o, x, y, z}; }

// The records moved by (dx, dy) in X and Y of ops 10, 11 and 12.
std::vector<TVectorRecord> Moved(std::vector<TVectorRecord> records, float dx, float dy) {
    for (TVectorRecord& r : records) {
        if (r.Op != op::Point && r.Op != op::ContourStart && r.Op != op::Point3D) continue;
        r.X = r.X + dx;
        r.Y = r.Y + dy;
    }
    return records;
}

// Records equal in op, X, Y and Z within a thousandth of a millimetre.
void ExpectRecordsNear(const std::vector<TVectorRecord>& got, const std::vector<TVectorRecord>& want) {
    test::ExpectRecordsNear(got, want, 1e-3);
}

// The texts of the boxes shown since the mark.
size_t BoxMark = 0;
void MarkBoxes() { BoxMark = script::BoxesShown().size(); }
std::vector<std::string> BoxTexts() {
    std::vector<std::string> texts;
    const auto& boxes = script::BoxesShown();
    for (size_t i = BoxMark; i < boxes.size(); ++i) texts.push_back(boxes[i].text);
    return texts;
}

// A message as a box shows it.
std::string Message(int16_t number) { return DosTextToAnsi(GetMessageText(number, -39)); }

// Files compare as their bytes.
std::vector<uint8_t> Bytes(const std::vector<TVectorRecord>& records) { return test::RecordBytes(records); }

std::vector<TVectorRecord> Layer0() { return SquareContour(300, 300, 4); }
std::vector<TVectorRecord> Active() {
    return Joined({SquareContour(20, 30, 10), {R(op::PenChange, 3, 0), R(op::Arc, 5, 0.5f, 1.0f)}});
}

// The active objects: a 10 mm square from (20, 30) with a pen record and an arc record
// behind it (which copies keep unchanged); the current layer 0 holds a 4 mm square at
// (300, 300).
class MoveCopyArraysTest : public test::ScriptedViewTest {
protected:
    void SetUp() override {
        ScriptedViewTest::SetUp();
        MarkBoxes();
        WriteRecordFile(Path("Layer0.TMP"), Layer0());
        WriteRecordFile(Path(kActiveObjectsFile), Active());
        ActiveBufferInUse = 1;
        UpdateLayerRecordCounts();
    }
    void TearDown() override {
        ArrayDiskFreeTestSeam = nullptr;
        PlaceActiveObjectsTestSeam = nullptr;
        ScriptedViewTest::TearDown();
    }

    std::vector<TVectorRecord> LayerRecords(int n) {
        return ReadRecordFile(Path("Layer" + std::to_string(n) + ".TMP"));
    }
    std::vector<TVectorRecord> ActiveRecords() { return ReadRecordFile(Path(kActiveObjectsFile)); }
};

// ---- Row and tile arrays -------------------------------------------------------------------

// The form starts in its first field: each value is typed, Enter goes on to the next
// field, F1 in the last one confirms.
void TypeForm(const std::vector<std::string>& values) {
    for (size_t i = 0; i < values.size(); ++i) {
        script::TypeText(values[i]);
        if (i + 1 < values.size()) script::TypeChar('\r');
    }
    script::PressKey(platform::VK_F1);
}

TEST_F(MoveCopyArraysTest, RowAndTileArraysAppendTheCopiesInTheirOrder) {
    struct Case {
        const char* what;
        uint8_t mode;
        std::vector<std::string> typed;
        std::vector<std::pair<float, float>> offsets;  // in the order written
    };
    const Case cases[] = {
        {"row of 3, dX 10", kArrayRow, {"3", "10", "0"}, {{0, 0}, {10, 0}, {20, 0}}},
        {"row of 2 downwards", kArrayRow, {"2", "0", "-15"}, {{0, 0}, {0, -15}}},
        {"tiles 3 x 2 run serpentine", kArrayTiles, {"3", "2", "12", "20"},
         {{0, 0}, {12, 0}, {24, 0}, {24, 20}, {12, 20}, {0, 20}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteRecordFile(Path("Layer0.TMP"), Layer0());
        WriteRecordFile(Path(kActiveObjectsFile), Active());
        ActiveBufferInUse = 1;
        TypeForm(c.typed);
        MakeRowOrTileArray(c.mode);
        std::vector<TVectorRecord> want = Layer0();
        for (const auto& [dx, dy] : c.offsets) {
            const std::vector<TVectorRecord> copy = Moved(Active(), dx, dy);
            want.insert(want.end(), copy.begin(), copy.end());
        }
        EXPECT_EQ(Bytes(LayerRecords(0)), Bytes(want));
        ExpectRecordsNear(LayerRecords(0), want);
        EXPECT_TRUE(ActiveRecords().empty()) << "the first copy takes the place of the objects";
        EXPECT_EQ(ActiveBufferInUse, 0);
        EXPECT_EQ(LayerRecordCount[0], static_cast<int32_t>(want.size()));
        EXPECT_TRUE(BoxTexts().empty());
        test::DrainScript();
    }
}

TEST_F(MoveCopyArraysTest, AnArrayWithoutEffectOrBeyondReachIsRefusedWithMessage27) {
    struct Case {
        const char* what;
        uint8_t mode;
        std::vector<std::string> typed;
    };
    const Case cases[] = {
        {"no step", kArrayRow, {"3", "0", "0"}},
        {"one copy only", kArrayTiles, {"1", "1", "10", "10"}},
        {"500 columns of 25 mm", kArrayTiles, {"500", "1", "25", "0"}},
        {"rows reaching 10000 mm", kArrayTiles, {"2", "400", "1", "25"}},
        {"a row of 400 reaching 10000 mm in Y", kArrayRow, {"400", "0", "25"}},
        {"a row of 999 with a large dY", kArrayRow, {"999", "1", "9999"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MarkBoxes();
        TypeForm(c.typed);
        script::PushBoxAnswer(kIdOk);
        MakeRowOrTileArray(c.mode);
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{Message(27)});
        EXPECT_EQ(Bytes(LayerRecords(0)), Bytes(Layer0()));
        EXPECT_EQ(Bytes(ActiveRecords()), Bytes(Active()));
        EXPECT_EQ(ActiveBufferInUse, 1);
        test::DrainScript();
    }
}

TEST_F(MoveCopyArraysTest, ACancelledFormChangesNothing) {
    script::TypeText("7");
    script::TypeChar(27);
    MakeRowOrTileArray(kArrayRow);
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(Bytes(LayerRecords(0)), Bytes(Layer0()));
    EXPECT_EQ(Bytes(ActiveRecords()), Bytes(Active()));
}

// Seven records in three copies need 13 x 7 x 3 = 273 bytes, which must be less than what
// is free.
int64_t FakeFreeBytes = 0;

TEST_F(MoveCopyArraysTest, TheCopiesMustFitOnTheDiskAt13BytesARecord) {
    ArrayDiskFreeTestSeam = [](int16_t) { return FakeFreeBytes; };
    struct Case {
        int64_t free;
        bool written;
    };
    const Case cases[] = {{100, false}, {273, false}, {274, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.free);
        MarkBoxes();
        BeginCommandMessages();  // each array is a command of its own
        FakeFreeBytes = c.free;
        WriteRecordFile(Path("Layer0.TMP"), Layer0());
        WriteRecordFile(Path(kActiveObjectsFile), Active());
        ActiveBufferInUse = 1;
        TypeForm({"3", "10", "0"});
        if (!c.written) script::PushBoxAnswer(kIdOk);
        MakeRowOrTileArray(kArrayRow);
        if (c.written) {
            EXPECT_TRUE(BoxTexts().empty());
            EXPECT_EQ(LayerRecords(0).size(), Layer0().size() + 3 * Active().size());
        } else {
            EXPECT_EQ(BoxTexts(), std::vector<std::string>{Message(59)});
            EXPECT_EQ(Bytes(LayerRecords(0)), Bytes(Layer0()));
            EXPECT_EQ(Bytes(ActiveRecords()), Bytes(Active()));
        }
        test::DrainScript();
    }
}

TEST_F(MoveCopyArraysTest, AShortWriteStopsTheArrayAndKeepsTheActiveObjects) {
    platform::InjectFault(platform::FileOp::Write, 2, 28, "Layer0.TMP");
    TypeForm({"3", "10", "0"});
    script::PushBoxAnswer(kIdOk);
    MakeRowOrTileArray(kArrayRow);
    platform::ClearFaults();
    EXPECT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(Bytes(ActiveRecords()), Bytes(Active()));
    EXPECT_EQ(ActiveBufferInUse, 1);
}

// ---- Polar array ------------------------------------------------------------------------

// The dialog's panel spans x 687 ... 1023 on the 1024-pixel screen; OK lies at its lower
// left (x 695 ... 783, y 231 ... 263); row r of the fields is text row 5 + r.
constexpr int kOkX = 739, kOkY = 247;
int RowY(int row) { return 16 * (5 + row) + 8; }
constexpr int kValueX = 960;

void SetPolarSettings(int16_t count, float total, char turn) {
    TConstructionSwitches s{};
    ReadParamSection(kConstructionSwitchSection, &s, sizeof s);
    s.Value0 = count;
    s.Value2 = total;
    s.Flag6 = static_cast<uint8_t>(turn);
    WriteParamSection(kConstructionSwitchSection, &s, sizeof s);
}

// A copy of the square turned by quarter turns about its centre (25, 35) and moved by
// (dx, dy).
std::vector<TVectorRecord> TurnedSquare(int quarters, float dx, float dy) {
    std::vector<TVectorRecord> r = Active();
    for (TVectorRecord& p : r) {
        if (p.Op != op::Point && p.Op != op::ContourStart) continue;
        float x = p.X - 25.0f, y = p.Y - 35.0f;
        for (int q = 0; q < quarters; ++q) {
            const float t = x;
            x = -y;
            y = t;
        }
        p.X = 25.0f + x + dx;
        p.Y = 35.0f + y + dy;
    }
    return r;
}

// The centre is picked at (25, 15): B = (25, 35) lies 20 mm straight above it, so the start
// angle is 90 degrees and the copies stand at 90, 180, 270 and 360 degrees.
TEST_F(MoveCopyArraysTest, APolarArrayOfFourStandsAtQuarterTurnsAndTurnsItsCopiesWhenAsked) {
    struct Case {
        char turn;
        bool turned;
    };
    for (const Case c : {Case{'N', false}, Case{'J', true}}) {
        SCOPED_TRACE(c.turn);
        WriteRecordFile(Path("Layer0.TMP"), Layer0());
        WriteRecordFile(Path(kActiveObjectsFile), Active());
        ActiveBufferInUse = 1;
        SetPolarSettings(4, 360.0f, c.turn);
        script::Click(Button::Left, ScreenXOf(25), ScreenYOf(15));
        script::Click(Button::Left, kOkX, kOkY);
        RunPolarArray();
        // Centre offsets of the copies: at 90, 180, 270, 360 degrees on the 20 mm circle.
        const std::pair<float, float> moves[] = {{0, 0}, {-20, -20}, {0, -40}, {20, -20}};
        std::vector<TVectorRecord> want = Layer0();
        for (int k = 0; k < 4; ++k) {
            const auto copy = TurnedSquare(c.turned ? k : 0, moves[k].first, moves[k].second);
            want.insert(want.end(), copy.begin(), copy.end());
        }
        ExpectRecordsNear(LayerRecords(0), want);
        EXPECT_TRUE(ActiveRecords().empty());
        EXPECT_EQ(ActiveBufferInUse, 0);
        test::DrainScript();
    }
}

// The count edited to 1 in the dialog: one copy where the objects stood. Enter after the
// count goes on to the start angle, Esc leaves the editor; the settings keep the count.
TEST_F(MoveCopyArraysTest, APolarArrayOfOneEditedInTheDialogLeavesTheObjectsInPlace) {
    SetPolarSettings(4, 360.0f, 'N');
    test::QueueStages({test::ClickAt(ScreenXOf(25), ScreenYOf(15)), test::ClickAt(kValueX, RowY(3)),
                       test::Type('1'), test::Type('\r'), test::Type(27), test::ClickAt(kOkX, kOkY)});
    RunPolarArray();
    ExpectRecordsNear(LayerRecords(0), Joined({Layer0(), Active()}));
    TConstructionSwitches s{};
    ReadParamSection(kConstructionSwitchSection, &s, sizeof s);
    EXPECT_EQ(s.Value0, 1);
    EXPECT_EQ(float{s.Value2}, 360.0f);
}

TEST_F(MoveCopyArraysTest, APolarArrayWithoutActiveObjectsIsRefusedWithMessage82) {
    ClearActiveObjects();
    script::PushBoxAnswer(kIdOk);
    RunPolarArray();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{Message(82)});
    EXPECT_EQ(Bytes(LayerRecords(0)), Bytes(Layer0()));
}

TEST_F(MoveCopyArraysTest, TheStartAngleRunsFromMinus90To360) {
    struct Case {
        float dx, dy, angle;
    };
    const Case cases[] = {{1, 1, 45},   {-1, 1, 135},  {-1, -1, 225}, {1, -1, 315},
                          {1, 0, 360},  {0, 2, 90},    {0, -2, -90},  {0, 0, -90}};
    for (const Case& c : cases) EXPECT_NEAR(PolarStartAngle(c.dx, c.dy), c.angle, 1e-4f) << c.dx << ", " << c.dy;
}

// Each step changes one row's value and shows what follows from it; the steps run in
// order on one array whose box centre lies at (30, 40) from the centre (0, 0).
TEST_F(MoveCopyArraysTest, EditingOneFieldOfThePolarArrayKeepsTheOthersInStep) {
    struct Step {
        const char* what;
        int16_t row;
        std::function<void(TPolarArray&)> change;
        std::function<void(const TPolarArray&)> check;
    };
    const Step steps[] = {
        {"count 6: step 60", 3, [](TPolarArray& a) { a.Count = 6; },
         [](const TPolarArray& a) { EXPECT_EQ(a.StepAngle, 60.0f); }},
        {"step 30: total 180", 6, [](TPolarArray& a) { a.StepAngle = 30.0f; },
         [](const TPolarArray& a) { EXPECT_EQ(a.TotalAngle, 180.0f); }},
        {"count 1: step 0", 3, [](TPolarArray& a) { a.Count = 1; },
         [](const TPolarArray& a) { EXPECT_EQ(a.StepAngle, 0.0f); }},
        {"the centre takes the radius along", 0, [](TPolarArray& a) { a.CentreX = 30.0f; },
         [](const TPolarArray& a) { EXPECT_EQ(a.Radius, 40.0f); }},
        {"the same radius at 0.001 mm is no edit", 2, [](TPolarArray& a) { a.Radius = 40.0004f; },
         [](const TPolarArray& a) { EXPECT_FALSE(a.RadiusEdited); }},
        {"a new radius is an edit", 2, [](TPolarArray& a) { a.Radius = 12.5f; },
         [](const TPolarArray& a) { EXPECT_TRUE(a.RadiusEdited); }},
        {"an edited radius stays when the centre moves", 1, [](TPolarArray& a) { a.CentreY = 0.5f; },
         [](const TPolarArray& a) { EXPECT_EQ(a.Radius, 12.5f); }},
    };
    TPolarArray a;
    StartPolarArray(a, 0, 0, 30, 40);
    EXPECT_EQ(a.Radius, 50.0f);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const TPolarArray before = a;
        step.change(a);
        ApplyPolarArrayChange(a, before, step.row);
        step.check(a);
    }
}

// ---- Move and copy menu ---------------------------------------------------------------------

std::vector<std::pair<int, int>> Placements;

// The menu opens 32 pixels above the cursor; below its caption item i lies 21 pixels
// apart. A click moves the cursor, so the next menu opens there.
struct MenuClicker {
    int x = 400, y = 300;
    MenuClicker() {
        CursorX = static_cast<int16_t>(x);
        CursorY = static_cast<int16_t>(y);
    }
    void Choose(int item) {
        const int cx = x + 12, cy = y - 32 + 28 + 21 * (item - 1) + 10;
        script::Click(Button::Left, cx, cy);
        x = cx;
        y = cy;
    }
    void Cancel() { script::Click(Button::Right, x + 12, y - 32 + 28 + 10); }
};

TEST_F(MoveCopyArraysTest, TheMoveCopyMenuStartsThePlacementWithItsModeAndTheCopyFlag) {
    PlaceActiveObjectsTestSeam = [](uint8_t mode, uint8_t repeat) { Placements.emplace_back(mode, repeat); };
    struct Case {
        const char* what;
        uint8_t copy;
        std::vector<int> items;  // 0: cancel
        std::vector<std::pair<int, int>> placed;
    };
    const Case cases[] = {
        {"move freely", 0, {2}, {{1, 0}}},
        {"copy in X", 1, {3}, {{7, 1}}},
        {"copy in Y, absolute", 1, {1, 4}, {{24, 1}}},
        {"absolute and back to relative", 0, {1, 1, 2}, {{1, 0}}},
        {"cancelled", 0, {0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Placements.clear();
        MenuClicker menu;
        for (int item : c.items) {
            if (item == 0)
                menu.Cancel();
            else
                menu.Choose(item);
        }
        RunMoveCopyMenu(c.copy);
        EXPECT_EQ(Placements, c.placed);
        test::DrainScript();
    }
}

// The whole way into the placement itself: copying in X (item 3) with a base point clicked
// on the square and 4 typed leaves a copy in the layer and moves the objects by 4 mm.
TEST_F(MoveCopyArraysTest, TheMenuEndsInThePlacementThatLeavesACopy) {
    MenuClicker menu;
    menu.Choose(3);
    test::ScriptClick(20, 30);
    script::TypeText("4");
    script::TypeChar('\r');
    RunMoveCopyMenu(1);
    EXPECT_EQ(Bytes(LayerRecords(0)), Bytes(Joined({Layer0(), Active()})));
    EXPECT_EQ(Bytes(ActiveRecords()), Bytes(Moved(Active(), 4, 0)));
}

// The array menu leads to the row form (three fields) or the tile form (four fields).
TEST_F(MoveCopyArraysTest, TheArrayMenuLeadsToTheRowOrTheTileArray) {
    struct Case {
        const char* what;
        int item;
        std::vector<std::string> typed;
        std::vector<std::pair<float, float>> offsets;
    };
    const Case cases[] = {
        {"row", 1, {"2", "5", "3"}, {{0, 0}, {5, 3}}},
        {"tiles", 3, {"2", "2", "5", "3"}, {{0, 0}, {5, 0}, {5, 3}, {0, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteRecordFile(Path("Layer0.TMP"), Layer0());
        WriteRecordFile(Path(kActiveObjectsFile), Active());
        ActiveBufferInUse = 1;
        MenuClicker menu;
        menu.Choose(c.item);
        TypeForm(c.typed);
        RunArrayMenu();
        std::vector<TVectorRecord> want = Layer0();
        for (const auto& [dx, dy] : c.offsets) {
            const std::vector<TVectorRecord> copy = Moved(Active(), dx, dy);
            want.insert(want.end(), copy.begin(), copy.end());
        }
        EXPECT_EQ(Bytes(LayerRecords(0)), Bytes(want));
        test::DrainScript();
    }
}

// ---- Layers ---------------------------------------------------------------------------------

// A click on the layer's button of the open layer panel.
test::UserStage ClickLayerButton(int layer) {
    return test::ClickWhere([layer] {
        const TScreenRect& b = LayerChoicePanel->LayerButtons[layer];
        return std::make_pair((b.X1 + b.X2) / 2, (b.Y1 + b.Y2) / 2);
    });
}

TEST_F(MoveCopyArraysTest, TransferToALayerMovesOrCopiesTheActiveObjects) {
    for (uint8_t copy : {0, 1}) {
        SCOPED_TRACE(copy);
        WriteRecordFile(Path("Layer0.TMP"), Layer0());
        CreateEmptyFile(LayerFileName(2));
        WriteRecordFile(Path(kActiveObjectsFile), Active());
        ActiveBufferInUse = 1;
        test::QueueStages({ClickLayerButton(2)});
        TransferActiveToLayer(copy);
        EXPECT_EQ(Bytes(LayerRecords(2)), Bytes(Active()));
        EXPECT_EQ(Bytes(LayerRecords(0)), Bytes(copy != 0 ? Joined({Layer0(), Active()}) : Layer0()));
        EXPECT_TRUE(ActiveRecords().empty());
        EXPECT_EQ(ActiveBufferInUse, 0);
        EXPECT_EQ(CurrentLayer, 0);
        EXPECT_EQ(LayerRecordCount[2], static_cast<int32_t>(Active().size()));
        test::DrainScript();
    }
}

TEST_F(MoveCopyArraysTest, ACancelledLayerChoiceTransfersNothing) {
    test::QueueStages({test::ClickAt(500, 400, Button::Right)});
    TransferActiveToLayer(1);
    EXPECT_EQ(Bytes(ActiveRecords()), Bytes(Active()));
    EXPECT_EQ(Bytes(LayerRecords(0)), Bytes(Layer0()));
    EXPECT_EQ(CurrentLayer, 0);
}

// Layer 2 holds a 20 mm square at (40, 50) and a 6 mm square at (80, 80); a click on the
// big one's left edge picks it, the right button ends the picking.
TEST_F(MoveCopyArraysTest, CopyFromALayerAppendsThePickedContoursToTheCurrentLayer) {
    const auto big = SquareContour(40, 50, 20), small = SquareContour(80, 80, 6);
    WriteRecordFile(Path("Layer2.TMP"), Joined({big, small}));
    test::QueueStages({ClickLayerButton(2), test::ClickAt(ScreenXOf(40), ScreenYOf(60)),
                       test::ClickAt(ScreenXOf(90), ScreenYOf(200), Button::Right)});
    CopyFromLayer();
    EXPECT_EQ(CurrentLayer, 0);
    EXPECT_EQ(Bytes(LayerRecords(0)), Bytes(Joined({Layer0(), Active(), big}))) << "the active objects went back first";
    const auto source = LayerRecords(2);
    EXPECT_EQ(source.size(), big.size() + small.size());
    EXPECT_EQ(test::CountContourStarts(source), 2u);
    EXPECT_TRUE(ActiveRecords().empty());
    EXPECT_EQ(ActiveBufferInUse, 0);
}

// ---- Placing a vector file ------------------------------------------------------------------

TEST_F(MoveCopyArraysTest, AVectorFileBecomesTheActiveObjectsBehindAReferenceRecord) {
    PlaceActiveObjectsTestSeam = [](uint8_t mode, uint8_t repeat) { Placements.emplace_back(mode, repeat); };
    const auto contour = SquareContour(5, 5, 3);
    const TVectorRecord tool = R(op::ToolGeometry, 1, 2, 3), pen = R(op::PenChange, 2, 0);
    WriteRecordFile(Path("plain.lg1"), Joined({{pen}, contour}));
    WriteRecordFile(Path("tools.lg1"), Joined({{tool, pen}, contour}));
    WriteRecordFile(Path("single.lg1"), {R(op::ContourStart, 1, 1)});
    const TVectorRecord reference = R(op::ContourStart, 0, 0, -3.0f);
    struct Case {
        const char* file;
        int answer;  // the answer to the tool-record question, 0: not asked
        std::vector<TVectorRecord> active;  // empty: nothing placed
    };
    const Case cases[] = {
        {"plain.lg1", 0, Joined({{reference}, contour})},
        {"tools.lg1", kIdYes, Joined({{reference, tool}, contour})},
        {"tools.lg1", kIdNo, {}},
        {"single.lg1", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.answer));
        MarkBoxes();
        Placements.clear();
        WriteRecordFile(Path("Layer0.TMP"), Layer0());
        WriteRecordFile(Path(kActiveObjectsFile), Active());
        ActiveBufferInUse = 1;
        script::FileDialogAccept(Path(c.file));
        if (c.answer != 0) script::PushBoxAnswer(c.answer);
        PlaceLg1File();
        EXPECT_EQ(BoxTexts().size(), c.answer != 0 ? 1u : 0u);
        EXPECT_EQ(Bytes(LayerRecords(0)), Bytes(Joined({Layer0(), Active()}))) << "the active objects went back first";
        if (c.active.empty()) {
            EXPECT_TRUE(Placements.empty());
        } else {
            EXPECT_EQ(Bytes(ActiveRecords()), Bytes(c.active));
            EXPECT_EQ(ActiveBufferInUse, 1);
            EXPECT_EQ(Placements, (std::vector<std::pair<int, int>>{{17, 2}}));
        }
        test::DrainScript();
    }
}

// Two typed values put the file's origin (the reference record) at that point.
TEST_F(MoveCopyArraysTest, ALoadedFileIsPlacedByItsOriginAtTypedCoordinates) {
    const auto contour = SquareContour(5, 5, 3);
    WriteRecordFile(Path("part.lg1"), contour);
    script::FileDialogAccept(Path("part.lg1"));
    script::TypeText("30 40");
    script::TypeChar('\r');
    PlaceLg1File();
    EXPECT_EQ(Bytes(ActiveRecords()), Bytes(Joined({{R(op::ContourStart, 30, 40, -3.0f)}, Moved(contour, 30, 40)})));
    EXPECT_EQ(Bytes(LayerRecords(0)), Bytes(Joined({Layer0(), Active()})));
}

}  // namespace
}  // namespace zevo
