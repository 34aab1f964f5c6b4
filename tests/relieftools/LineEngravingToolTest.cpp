/*
 * Covers line engraving from the height steps and the building of a line up to the whole command
 * and its dialog. The first tests work on records in memory; the file and command tests go through
 * the layer file, the property records and the relief. A line begins with an op-11 start, whose Z
 * can carry the property number, followed by op-12 points with their heights; op-10 records are
 * control points or, with a Z of -10000, pen-ups. In the command tests the clicks and keys are
 * queued first and used up when the command or the dialog runs.
 */
#include "relieftools/LineEngravingTool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/MainWindow.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "reliefmodel/PropertyStore.h"
#include "reliefmodel/ReliefToolProtocol.h"
#include "reliefmodel/ToolPropertyFields.h"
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

// Z has no default here, because in these tests it carries a height, a property number or the
// pen-up mark and should be stated each time.
TVectorRecord R(uint8_t op, float x, float y, float z) { return TVectorRecord{op, x, y, z}; }

// Gives the raw bytes of the records, so that two lines can be compared in all fields at once and
// without tolerance. An empty line gives an empty vector.
std::vector<uint8_t> Bytes(const std::vector<TVectorRecord>& records) {
    const auto* p = reinterpret_cast<const uint8_t*>(records.data());
    return std::vector<uint8_t>(p, p + records.size() * sizeof(TVectorRecord));
}

// The keys count only with the extended flag; the same code 61 without it is an ordinary character
// and changes nothing. The wheel first brings the height onto a multiple of ZStep: 0.23 becomes
// 0.25 and one step up gives 0.3. From 0.01 it goes to 0 and is held there by Zmin, which still
// counts as a change.
TEST(LineEngravingHeightsTest, KeysAndTheWheelStepZAktWithinItsLimits) {
    struct Case {
        const char* what;
        float zakt;
        bool extended;
        uint8_t key;
        int16_t wheel;
        float expected;
        bool changed;
    };
    const Case cases[] = {
        {"F3 raises by ZStep", 0.2f, true, 61, 0, 0.25f, true},
        {"F3 at Zmax stays", 10.0f, true, 61, 0, 10.0f, false},
        {"F4 lowers by ZStep", 0.2f, true, 62, 0, 0.15f, true},
        {"F4 at Zmin stays", 0.0f, true, 62, 0, 0.0f, false},
        {"the character ; is no F1..F4", 0.2f, false, 61, 0, 0.2f, false},
        {"the wheel rounds to a step first", 0.23f, false, 255, 120, 0.3f, true},
        {"the wheel stops at Zmin", 0.01f, false, 255, -120, 0.0f, true},
        {"a height step of 0: F3 changes nothing", 0.2f, true, 61, 0, 0.2f, false},
        {"a height step of 0: the wheel changes nothing", 0.2f, false, 255, 120, 0.2f, false},
    };
    for (const Case& c : cases) {
        TLineHeights h;
        // The wording of the case decides its step: a description containing "step of 0" gets a
        // ZStep of 0, so rewording it would change what is tested.
        if (std::string(c.what).find("step of 0") != std::string::npos) h.ZStep = 0.0f;
        h.ZAkt = c.zakt;
        MouseWheelDelta = c.wheel;
        EXPECT_EQ(StepLineHeight(h, c.extended, c.key), c.changed) << c.what;
        EXPECT_NEAR(h.ZAkt, c.expected, 1e-6) << c.what;
        // The wheel movement must be used up even when the height stays as it is, otherwise it
        // would act again at the next call.
        EXPECT_EQ(MouseWheelDelta, 0) << c.what;
    }
}

TEST(LineEngravingLineTest, AFreehandStrokeIsCopiedWholeAndLaterStrokesJoinByPenUps) {
    TLineBuilder line(false);
    std::vector<TVectorRecord> stroke{R(11, 0, 0, 0)};
    // Odd points get op 10 and even ones op 12, so the check below shows that both arrive as op
    // 12. The heights repeat from 0 to 0.6, which makes a lost or shifted point visible.
    for (int i = 1; i < 1500; ++i) stroke.push_back(R(i % 2 ? 10 : 12, static_cast<float>(i), 0, 0.1f * (i % 7)));
    CopyFreehandStroke(stroke, line);
    ASSERT_EQ(line.Records().size(), 1500u);
    EXPECT_EQ(+line.Records()[0].Op, 11);
    for (size_t i = 1; i < 1500; ++i) {
        // The unary plus passes a copied value in place of a reference to the record's field, and
        // turns the op into an int that is printed as a number.
        ASSERT_EQ(+line.Records()[i].Op, 12) << i;
        ASSERT_EQ(+line.Records()[i].Z, +stroke[i].Z) << i;
    }
    CopyFreehandStroke({R(11, 5, 5, 0)}, line);  // a single record is no stroke
    EXPECT_EQ(line.Records().size(), 1500u);
    // A second stroke adds its two records, 1500 + 2 = 1502. Its op-11 start becomes an op-10
    // pen-up with Z -10000, so the line remains one object with a single start.
    CopyFreehandStroke({R(11, 7, 7, 0), R(10, 8, 8, 0.5f)}, line);
    ASSERT_EQ(line.Records().size(), 1502u);
    EXPECT_EQ(+line.Records()[1500].Op, 10);
    EXPECT_EQ(+line.Records()[1500].Z, -10000.0f);
    EXPECT_EQ(+line.Records()[1501].Op, 12);
}

// The line opens with three records: the start, the first curve point and the first control
// record. Each of the three spans between the four control points then adds 8 curve points and one
// control record.
TEST(LineEngravingLineTest, ASplineRunsThroughItsControlPointsWithAControlRecordBehindEach) {
    const std::vector<TVectorRecord> controls{R(10, 0, 0, 0.2f), R(10, 10, 0, 0.4f), R(10, 20, 10, 0.6f),
                                              R(10, 30, 10, 0.8f)};
    const std::vector<TVectorRecord> line = BuildSplineLine(controls, 8);
    ASSERT_GE(line.size(), 3u);
    EXPECT_EQ(+line[0].Op, 11);
    EXPECT_EQ(+line[0].Z, 0.0f);
    EXPECT_EQ(+line[1].Op, 12);
    EXPECT_EQ(+line[2].Op, 10);
    std::vector<TVectorRecord> seen;
    // Starts behind the opening records, so seen collects the control points 1 to 3, and
    // controls[k + 1] is the partner of seen[k].
    for (size_t i = 3; i < line.size(); ++i) {
        if (line[i].Op != 10) continue;
        seen.push_back(line[i]);
        // The curve point before a control record lies on the control point.
        EXPECT_NEAR(line[i - 1].X, line[i].X, 1e-3) << i;
        EXPECT_NEAR(line[i - 1].Y, line[i].Y, 1e-3) << i;
        EXPECT_NEAR(line[i - 1].Z, line[i].Z, 1e-3) << i;
    }
    ASSERT_EQ(seen.size(), 3u);
    for (size_t k = 0; k < 3; ++k) EXPECT_EQ(+seen[k].X, +controls[k + 1].X) << k;
    // 3 opening records, 3 spans of 8 curve points and 3 control records make 30.
    EXPECT_EQ(line.size(), 3u + 3 * 8 + 3);
    // Without its control records the line keeps the start and the curve points.
    const std::vector<TVectorRecord> swept = DropControlPoints(line);
    // All four control records go, the one in the opening included, which leaves 26 of the 30.
    EXPECT_EQ(swept.size(), line.size() - 4);
    // Reduced to its control points and rebuilt, it comes back the same.
    EXPECT_EQ(Bytes(RebuildSplineLine(KeepControlPoints(line), 8)), Bytes(line));
}

// Three control points are too few for a curve. What remains is the start, the first point and its
// control record, so the caller still gets a line that begins in the usual way.
TEST(LineEngravingLineTest, ASplineOfFewerThanFourControlPointsKeepsOnlyItsFirstPoint) {
    const std::vector<TVectorRecord> line = BuildSplineLine({R(10, 0, 0, 0.2f), R(10, 10, 0, 0.3f), R(10, 20, 5, 0.4f)}, 8);
    ASSERT_EQ(line.size(), 3u);
    EXPECT_EQ(+line[1].X, 0.0f);
    EXPECT_EQ(+line[2].Op, 10);
}

TEST(LineEngravingLineTest, PenUpPointsStayWhenControlRecordsGo) {
    // Two of the records have op 10. The one with height 0.2 is a control point and goes; the one
    // with Z -10000 is a pen-up and must stay, or the two strokes would be joined.
    const std::vector<TVectorRecord> line{R(11, 0, 0, -1001), R(12, 1, 0, 0.2f), R(10, 1, 0, 0.2f),
                                          R(10, 2, 0, -10000), R(12, 3, 0, 0.1f)};
    const std::vector<TVectorRecord> kept = DropControlPoints(line);
    // Five records less the one control point make four, which moves the pen-up from index 3 to 2.
    ASSERT_EQ(kept.size(), 4u);
    EXPECT_EQ(+kept[2].Z, -10000.0f);
}

TEST(LineEngravingLineTest, TheNearestPointIsAPointRecordWithinTenMetres) {
    const std::vector<TVectorRecord> line{R(11, 0, 0, -1001), R(12, 0.5f, 0, 0.2f), R(10, 5, 0, 0.2f),
                                          R(12, 9, 0, 0.1f)};
    EXPECT_EQ(FindNearestLinePoint(line, 0, 0), 1) << "the start record is never picked";
    // The control record at (5, 0) is about 1 away and wins over the op-12 point at (9, 0), so
    // op-10 records can be picked too.
    EXPECT_EQ(FindNearestLinePoint(line, 5.2f, 1), 2);
    // The nearest record is 19991 mm away, beyond the limit, and the result is -1 instead of an
    // index.
    EXPECT_EQ(FindNearestLinePoint(line, 20000, 0), -1);
}

class LineEngravingFileTest : public test::ProgramFolderTest {};

// The stored object is found by the Z of its start record, here -1002. Its three records give way
// to the two of the changed line, so the file shrinks from 7 to 6 records and the object behind it
// moves up.
TEST_F(LineEngravingFileTest, AChangedLineReplacesItsStoredObjectWhole) {
    const std::string objects = Path("Objects.TMP");
    test::WriteRecordFile(objects, {R(11, 0, 0, -1001), R(12, 1, 1, 0), R(11, 5, 5, -1002), R(12, 6, 6, 0.2f),
                                    R(12, 7, 7, 0.3f), R(11, 9, 9, -1003), R(12, 9, 8, 0)});
    const std::vector<TVectorRecord> line{R(11, 5, 5, -1002), R(12, 6.5f, 6, 0.25f)};
    ASSERT_TRUE(StoreChangedLineObject(objects, line));
    const std::vector<TVectorRecord> after = test::ReadRecordFile(objects);
    ASSERT_EQ(after.size(), 6u);
    EXPECT_EQ(+after[2].Z, -1002.0f);
    EXPECT_EQ(+after[3].X, 6.5f);
    EXPECT_EQ(+after[4].Z, -1003.0f);
    // No stored start carries -1009. The line is then added at the end, 6 + 2 = 8 records, and the
    // result false tells the caller that nothing was replaced.
    EXPECT_FALSE(StoreChangedLineObject(objects, {R(11, 0, 0, -1009), R(12, 1, 1, 0)}));
    EXPECT_EQ(test::ReadRecordFile(objects).size(), 8u) << "a line not stored yet is appended";
}

// The drawing of a new line by positions on a relief of 1 mm cells.
class LineEngravingCommandTest : public test::ProgramFolderTest {
protected:
    // Prepares a flat relief of 41 by 41 cells and an empty layer 3 as the object file. The line
    // kind is set by reading the settings, changing that one field and writing them back, so the
    // other settings keep their defaults.
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::SetUpPickingScreen();
        LoadOrSaveParamStore(true);
        SetAllParamDefaults();
        ResetPropertyFile();
        test::WriteReliefFile(Path(kReliefWorkFile), test::Relief16Header(41, 41, 0, 100),
                              std::vector<int16_t>(41 * 41, 100));
        ReliefObjectFileName = LayerFileName(3);
        CreateEmptyFile(LayerFileName(3));
        TProfileSettings s = ReadLineSettings();
        KindOf(s) = kLineByPositions;
        WriteLineSettings(s);
    }
    // Turns world coordinates into screen pixels, which rounds them; positions read back from the
    // line can therefore be compared with a tolerance only.
    static void ClickAtWorld(float x, float y, script::Button button = script::Button::Left) {
        script::MoveMouse(test::ScreenXOf(x), test::ScreenYOf(y));
        script::Click(button, test::ScreenXOf(x), test::ScreenYOf(y));
    }
};

// The dialog is titled with the whole name of the tool in either language.
TEST_F(LineEngravingCommandTest, TheDialogTitleIsTheWholeName) {
    const struct {
        const char* language;
        std::string title;  // DOS code page
    } cases[] = {{"DE", "Liniengravur"}, {"EN", "Line engraving"}};
    // Being static, the string can be used in the lambda without a capture and keeps its contents
    // between the rounds.
    static std::string title;
    ChoicesOfferedTestSeam = [](const TChoicesOffered& offered) {
        // Offers without a menu or without items are passed over, so they can't overwrite the
        // title.
        if (offered.Menu != nullptr && !offered.Items.empty()) title = offered.Menu->Title.str();
    };
    for (const auto& c : cases) {
        test::UseMessagesOf(c.language);
        title.clear();
        script::SetDeliverOnWait(true);
        // Key 27 is Esc and closes the dialog, so that RunLineEngravingDialog returns.
        test::QueueStages({test::Type(27)});
        RunLineEngravingDialog();
        test::FinishStages();
        EXPECT_EQ(title, c.title) << c.language;
    }
    // The seam and the message language are global and are put back for the tests that follow.
    ChoicesOfferedTestSeam = nullptr;
    test::UseMessagesOf("DE");
}

// The left clicks add points, and the right click adds the last one and ends the line, which gives
// 4 points and the start, 5 records in all. F3 comes between the second and the third click, so
// the heights are 0.2, 0.2, 0.25 and 0.25.
TEST_F(LineEngravingCommandTest, PositionsGiveAStartAndAPointPerClickEachWithItsHeight) {
    ClickAtWorld(5, 5);
    ClickAtWorld(15, 5);
    script::PressKey(platform::VK_F1 + 2);  // F3: 0.25
    ClickAtWorld(15, 15);
    ClickAtWorld(25, 15, script::Button::Right);
    const auto reliefBefore = test::ReadFileBytes(Path(kReliefWorkFile));
    RunLineEngravingCommand();
    const std::vector<TVectorRecord> object = test::ReadRecordFile(Path("Layer3.TMP"));
    ASSERT_EQ(object.size(), 5u);
    EXPECT_EQ(+object[0].Op, 11);
    const float heights[4] = {0.2f, 0.2f, 0.25f, 0.25f};
    const float xs[4] = {5, 15, 15, 25};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(+object[i + 1].Op, 12) << i;
        EXPECT_NEAR(object[i + 1].Z, heights[i], 1e-6) << i;
        // Allows for the rounding to whole pixels in ClickAtWorld, whereas the heights come from
        // steps and are checked closely.
        EXPECT_NEAR(object[i + 1].X, xs[i], 0.6) << i;
    }
    TPropertyRecord record;
    // The start's Z leads to the property record, which shows that the line and its settings were
    // stored as a pair.
    ReadPropertyRecord(DecodePropertyNumber(object[0].Z), record);
    EXPECT_EQ(record.str().substr(0, 6), "LINGRA");
    EXPECT_EQ(GetPropertyOpCode(DecodePropertyNumber(object[0].Z)), kLineEngravingOp);
    EXPECT_NE(test::ReadFileBytes(Path(kReliefWorkFile)), reliefBefore) << "the profile was swept along the line";
    EXPECT_NEAR(ReadLineSettings().Value259, 0.25f, 1e-6) << "the last ZAkt is kept";
}

// A right click ends a line that already has points, but as the very first input it cancels. The
// layer, the active objects and the relief must then be as before.
TEST_F(LineEngravingCommandTest, ACancelledFirstPointStoresNothing) {
    const auto reliefBefore = test::ReadFileBytes(Path(kReliefWorkFile));
    ClickAtWorld(5, 5, script::Button::Right);
    RunLineEngravingCommand();
    EXPECT_TRUE(test::ReadRecordFile(Path("Layer3.TMP")).empty());
    EXPECT_TRUE(test::ReadRecordFile(Path(kActiveObjectsFile)).empty());
    EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), reliefBefore);
}

TEST_F(LineEngravingCommandTest, TheRecomputeGivesTheSameReliefAsTheCommand) {
    const auto reliefBefore = test::ReadFileBytes(Path(kReliefWorkFile));
    ClickAtWorld(5, 5);
    ClickAtWorld(30, 20, script::Button::Right);
    RunLineEngravingCommand();
    const auto reliefAfter = test::ReadFileBytes(Path(kReliefWorkFile));
    const std::vector<TVectorRecord> object = test::ReadRecordFile(Path("Layer3.TMP"));
    ASSERT_EQ(object.size(), 3u);
    // The number found in the start record is used for both the recompute call and the name of the
    // snapshot file.
    const int32_t n = DecodePropertyNumber(object[0].Z);
    // Once from the stored snapshot, once computed anew without it.
    for (bool withSnapshot : {true, false}) {
        // The snapshot's name has the number padded to six digits, so 1 gives RO000001.TMR. The
        // round with the snapshot must come first, since this one deletes it.
        if (!withSnapshot) std::remove((Path("RO") + std::string(6 - std::to_string(n).size(), '0') +
                                        std::to_string(n) + ".TMR").c_str());
        // Both rounds start from the relief before the engraving; otherwise the line would be cut
        // into a relief that already contains it.
        test::WriteFileBytes(Path(kReliefWorkFile), reliefBefore);
        test::WriteRecordFile(Path(kActiveObjectsFile), object);
        RecomputeLineEngraving(n);
        EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), reliefAfter) << withSnapshot;
    }
}

// The tool dialog stands at the right edge with its top 160 pixels below the graphic area.
int ToolItemY(int item) { return GraphicArea.Y1 + kReliefToolDialogOffsetY + 24 + 4 + 21 * (item - 1) + 10; }
// Shared X of the clicks on dialog items, with ToolItemY giving the height. Item 7 lies 24 + 4 +
// 126 + 10 = 164 pixels below the dialog's top, item 15 at 332.
constexpr int kToolItemX = 960;

TEST_F(LineEngravingCommandTest, ATableEditEndedWithAbbruchLeavesTheLineUnchanged) {
    ClickAtWorld(5, 5);
    ClickAtWorld(15, 5);
    ClickAtWorld(30, 20, script::Button::Right);
    RunLineEngravingCommand();
    const auto stored = test::ReadFileBytes(Path("Layer3.TMP"));
    const std::vector<TVectorRecord> object = test::ReadRecordFile(Path("Layer3.TMP"));
    test::WriteRecordFile(Path(kActiveObjectsFile), object);
    // Together with the object written to the active file, this makes the tool open on an existing
    // line instead of an empty selection.
    ActiveBufferInUse = 1;
    script::Click(script::Button::Left, kToolItemX, ToolItemY(7));  // the point table
    // Enter takes over the typed 99 and Esc then leaves the table, so the test shows that a value
    // already entered is dropped as well.
    script::TypeText("99\r\x1B");                                    // X of point 0 typed, then Abbruch
    script::Click(script::Button::Left, kToolItemX, ToolItemY(15));  // accept the dialog
    RunLineEngravingTool();
    // The dialog itself is accepted afterwards, so an unchanged file means that the table's cancel
    // was enough to discard the edit.
    EXPECT_EQ(test::ReadFileBytes(Path("Layer3.TMP")), stored);
    EXPECT_EQ(CommandCode, kLineEngravingCommand);
}

TEST_F(LineEngravingCommandTest, ATableEditEndedWithOkStoresTheChangedLine) {
    ClickAtWorld(5, 5);
    ClickAtWorld(15, 5);
    ClickAtWorld(30, 20, script::Button::Right);
    RunLineEngravingCommand();
    const std::vector<TVectorRecord> object = test::ReadRecordFile(Path("Layer3.TMP"));
    test::WriteRecordFile(Path(kActiveObjectsFile), object);
    ActiveBufferInUse = 1;
    script::Click(script::Button::Left, kToolItemX, ToolItemY(7));
    // An empty Enter keeps a field's value, which is how the Y of the point is passed over on the
    // way to its Z.
    script::TypeText("9\r\r0.75\r");  // X of point 0, its Y kept, its Z
    script::TypeText("\x0D");           // on to point 1
    // OK: the table's OK button, 22 pixels left of Abbruch at its top right.
    const int right = 8 * (ScreenWidth / 8 - 53) + 8 * 47 + 32;
    // With a screen width divisible by 8, right is ScreenWidth - 16, and the click lands 53 pixels
    // from the right edge at a height of 79.
    script::Click(script::Button::Left, right - 37, 16 * 4 + 15);
    script::Click(script::Button::Left, kToolItemX, ToolItemY(15));
    RunLineEngravingTool();
    const std::vector<TVectorRecord> after = test::ReadRecordFile(Path("Layer3.TMP"));
    ASSERT_EQ(after.size(), object.size());
    // Index 1 is the table's point 0, because the start record comes before it. 9 and 0.75 can be
    // held exactly in a float, so no tolerance is needed.
    EXPECT_EQ(+after[1].X, 9.0f);
    EXPECT_EQ(+after[1].Z, 0.75f);
    // Enter was pressed on point 1 without typing a value, so its X must be the stored one.
    EXPECT_EQ(+after[2].X, +object[2].X);
}

}  // namespace
}  // namespace zevo
