// The parallels and tool-radius offsets of the active objects, driven as a user would:
// typed distances, clicks on the menus at the pointer, answers of the questions. The
// results are measured by the boxes of the contours they leave in the layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/MachiningSections.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/ToolRecord.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "editing/EditCommands.h"
#include "editing/OffsetMenus.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "reliefmodel/LineProfileCommands.h"
#include "support/ContourFiles.h"
#include "support/DialogTestScript.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "support/ViewScreen.h"
#include "tooltable/ToolTable.h"
#include "ui/NotAvailable.h"
#include "ui/Questions.h"

namespace zevo {
namespace {

namespace script = platform::script;
using script::Button;

// The command of the edit code, as the menu starts it.
void RunCode(uint16_t code) {
    // RunEditCommand takes no argument; it finds the command to run in the global CommandCode,
    // which therefore has to be set first.
    CommandCode = code;
    RunEditCommand();
}

using test::Contour;

// The menus open at the pointer, their top 32 pixels above it. With the pointer at the right
// edge of the screen a panel ends at x 1022 and its items lie left of that end; item i is
// centred 38 + 21 (i - 1) pixels below the top. A click moves the pointer, and with it the
// next menu.
constexpr int kPointerX = 1023;
// With the pointer at 132 the first menu's top is at 132 - 32 = 100, so item 1 is centred at 138
// and item 2 at 159.
constexpr int kPointerY = 132;
constexpr int kItemX = 1010;
// This is a prediction made while clicks are queued, before the command has opened its menu. It
// must follow each queued click, or later clicks would land on the wrong item.
int menuTop = kPointerY - 32;
// Pointer and menuTop are reset together, because the clicks of an earlier case have moved both.
// Cases that click on a menu call this before they queue anything.
void PointerToStart() {
    CursorX = kPointerX;
    CursorY = kPointerY;
    menuTop = kPointerY - 32;
}
void ClickItem(Button b, int item) {
    // From the start position item 2 is clicked at 100 + 38 + 21 = 159, which puts the next menu's
    // top at 127. Item 4 is then at 127 + 38 + 63 = 228.
    const int y = menuTop + 38 + 21 * (item - 1);
    script::Click(b, kItemX, y);
    menuTop = y - 32;
}
void ChooseItem(int item) { ClickItem(Button::Left, item); }
// The right button goes through ClickItem too, so that menuTop stays in step if more clicks
// follow.
void CancelMenu() { ClickItem(Button::Right, 1); }

// A typed value ended with Enter, or Esc alone for "", in the step dialog.
void TypeValue(const std::string& text) {
    if (text.empty()) {
        script::TypeChar(27);
        return;
    }
    for (char c : text) script::TypeChar(static_cast<uint8_t>(c));
    script::TypeChar(13);
}

// The edges start inside out, so the first point added sets all four. A contour without points
// keeps them that way and gets a negative width, which matches no expected value.
struct Box {
    double x1 = 1e9, y1 = 1e9, x2 = -1e9, y2 = -1e9;
    double Width() const { return x2 - x1; }
};
Box BoxOf(const Contour& c) {
    Box b;
    for (const test::XY& p : c) {
        b.x1 = std::min(b.x1, p.x);
        b.y1 = std::min(b.y1, p.y);
        b.x2 = std::max(b.x2, p.x);
        b.y2 = std::max(b.y2, p.y);
    }
    return b;
}

// Most tests start from a square of side 10, so the width alone tells what happened to it: an
// offset by d gives 10 + 2 d outside and 10 - 2 d inside, and an untouched source gives 10.
class OffsetMenusTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadParamStore();
        test::SetUpPickingScreen();
        TToolRecord tool;
        InitToolRecord(tool, 1);
        tool.FEt = 1;
        tool.FrS = 1.5f;
        tool.FWi = 0;
        tool.SnR = 3;
        tool.WSt = 1;
        StoreToolRecord(tool, 0);
        PointerToStart();
        // PointerToStart sets only the program's own cursor variables; the script's mouse has to
        // be moved to the same place as well.
        script::MoveMouse(kPointerX, kPointerY);
        // This is a global that outlives a test, and many tests expect it to be 0 after their
        // command, so it must not carry over a value from an earlier one.
        CalcErrorCode = 0;
    }
    void TearDown() override {
        test::FinishStages();
        ProgramFolderTest::TearDown();
    }

    std::string Active() const { return Path(kActiveObjectsFile); }
    std::string Layer() const { return Path("Layer0.TMP"); }
    // The file and the flag together make up the active objects, and a command that uses them up
    // is expected to clear both. Pass close as false for open paths, which some commands treat
    // differently.
    void SetActive(const std::vector<Contour>& contours, bool close = true) {
        test::WriteContours(Active(), contours, close);
        ActiveBufferInUse = 1;
    }
    // The widths of the layer's contours in file order.
    std::vector<double> LayerWidths() const {
        std::vector<double> widths;
        for (const Contour& c : test::ReadContours(Layer())) widths.push_back(BoxOf(c).Width());
        return widths;
    }
    // Order matters as well as size, since the position of the source among the results is part of
    // what a command promises. A wrong count ends this helper before it indexes past the expected
    // values, but the calling test goes on.
    void ExpectWidths(const std::vector<double>& expected, double tolerance, const std::string& what) const {
        const std::vector<double> widths = LayerWidths();
        ASSERT_EQ(widths.size(), expected.size()) << what;
        for (size_t i = 0; i < widths.size(); ++i) EXPECT_NEAR(widths[i], expected[i], tolerance) << what << " " << i;
    }
    // The active objects are gone and the layer count follows the file.
    void ExpectActiveEmptiedAndLayerCounted() const {
        EXPECT_EQ(ActiveBufferInUse, 0);
        EXPECT_TRUE(test::ReadRecords(Active()).empty());
        // The count is of records and not of contours, so it has to be compared with the raw
        // record list.
        EXPECT_EQ(LayerRecordCount[0], static_cast<int32_t>(test::ReadRecords(Layer()).size()));
    }
    static TMillingJobSettings Settings() {
        TMillingJobSettings s{};
        ReadParamSection(kMillingJobSection, &s, sizeof s);
        return s;
    }
    // The section is read, changed and written back whole, so its other fields keep their values.
    // Codes 705 and 711 both take their distance and switches from here.
    static void SetSettings(float distance, uint8_t direction, uint8_t corners, uint8_t keep) {
        TMillingJobSettings s = Settings();
        s.Value33 = distance;
        s.Bytes37[0] = direction;
        s.Bytes37[1] = corners;
        s.Bytes37[2] = keep;
        WriteParamSection(kMillingJobSection, &s, sizeof s);
    }
    // Shown boxes pile up over the whole test. Callers note the count before running a command and
    // pass it as from, so that a box of an earlier case cannot satisfy the check.
    static bool BoxShownWith(size_t from, int16_t message) {
        const std::vector<script::ShownBox>& boxes = script::BoxesShown();
        for (size_t i = from; i < boxes.size(); ++i)
            if (boxes[i].text.find(GetMessageText(message, -39)) != std::string::npos) return true;
        return false;
    }
};

// ---- Code 70 ---------------------------------------------------------------------------

TEST_F(OffsetMenusTest, ParallelsAreAddedOneAfterAnotherUntilTheAnswerIsNo) {
    const float radius = GetCurrentToolEffectiveRadius();
    // With a radius near zero the parallel would be as wide as the source square, and the third
    // case could not tell one from the other.
    ASSERT_GT(radius, 0.5f);
    struct Case {
        const char* what;
        std::string typed;  // "" accepts the tool's radius as offered
        std::vector<int> answers;
        std::vector<double> widths;  // the parallels, then the source square put back
    };
    // Each yes adds a parallel of the one before, not of the source: by 2 the widths go 10 + 4 =
    // 14, then 18, then 22. The no adds nothing and ends the round, after which the source of
    // width 10 follows as the last contour.
    const Case cases[] = {
        {"three yes, then no", "2", {platform::IDYES, platform::IDYES, platform::IDYES, platform::IDNO},
         {14, 18, 22, 10}},
        {"no at once", "2", {platform::IDNO}, {10}},
        {"the tool's radius", "", {platform::IDYES, platform::IDNO}, {10 + 2 * radius, 10}},
    };
    for (const Case& c : cases) {
        PointerToStart();
        // The layer still holds the contours of the case before, and the widths are compared with
        // the whole file.
        test::WriteRecords(Layer(), {});
        SetActive({test::Square(20, 20, 10)});
        // Accepting the offered value takes Enter alone. TypeValue cannot be used for it, since it
        // turns an empty text into Esc, which cancels.
        if (c.typed.empty())
            script::TypeChar(13);
        else
            TypeValue(c.typed);
        // Answers are queued before the command starts, because RunCode returns only when the
        // command has finished with its questions.
        for (int a : c.answers) script::PushBoxAnswer(a);
        RunCode(70);
        // Counter-clockwise, the parallel on the right lies outside: each grows by 2 d.
        ExpectWidths(c.widths, 0.002, c.what);
        ExpectActiveEmptiedAndLayerCounted();
        EXPECT_EQ(CalcErrorCode, 0) << c.what;
    }
}

TEST_F(OffsetMenusTest, ACancelledDistanceLeavesEverythingAsItWas) {
    // The layer is not emptied between the two codes, as neither run may write into it.
    for (const uint16_t code : {70, 704}) {
        SetActive({test::Square(20, 20, 10)});
        // The records are kept as they were so that they can be compared byte for byte; a width
        // check would miss a shifted or rewritten contour.
        const std::vector<TVectorRecord> before = test::ReadRecords(Active());
        TypeValue("");
        RunCode(code);
        EXPECT_TRUE(test::ReadRecords(Layer()).empty()) << code;
        EXPECT_EQ(test::RecordBytes(test::ReadRecords(Active())), test::RecordBytes(before)) << code;
        EXPECT_EQ(ActiveBufferInUse, 1) << code;
    }
}

// ---- Code 704 --------------------------------------------------------------------------

TEST_F(OffsetMenusTest, TheStepwiseOffsetGoesInStepsOfAHundredthUntilItReachesTheDistance) {
    struct Case {
        const char* typed;
        double grownBy;  // the steps x 0.01 on each side
    };
    const Case cases[] = {
        {"0.035", 0.04},  // four steps: s reaches 0.04
        {"0.02", 0.02},   // two steps end exactly on the distance
        {"0.001", 0.01},  // one step at least
    };
    for (const Case& c : cases) {
        PointerToStart();
        test::WriteRecords(Layer(), {});
        SetActive({test::Square(20, 20, 10)});
        TypeValue(c.typed);
        RunCode(704);
        // One step more or less changes the width by 0.02, ten times the tolerance, so this also
        // checks the number of steps. For 0.035 the width is 10 + 2 * 0.04 = 10.08.
        ExpectWidths({10 + 2 * c.grownBy, 10}, 0.002, c.typed);
        ExpectActiveEmptiedAndLayerCounted();
        EXPECT_EQ(CalcErrorCode, 0) << c.typed;
    }
}

TEST_F(OffsetMenusTest, EscBetweenTheStepsEndsWithoutAResult) {
    for (const int answer : {platform::IDYES, platform::IDNO}) {
        test::WriteRecords(Layer(), {});
        SetActive({test::Square(20, 20, 10)});
        // The distance and its Enter with keys typed ahead: the dialog's last look at the
        // pointer takes the "x", the steps find the Esc; then the answer to its question.
        for (char ch : std::string("0.5")) script::TypeChar(static_cast<uint8_t>(ch));
        script::Check([] {
            script::SetDeliverOnWait(false);
            script::TypeText("\rx\x1b");
            script::SetDeliverOnWait(true);
        });
        // Yes stops the calculation and no lets it run to its end. In the second case 51 steps
        // give 10 + 2 * 0.51 = 11.02, where 50 steps would give 11.00.
        script::PushBoxAnswer(answer);
        const size_t boxes = script::BoxesShown().size();
        RunCode(704);
        EXPECT_TRUE(BoxShownWith(boxes, kMsgCancelCalculation));
        if (answer == platform::IDYES) {
            // The tolerance is much tighter than for the offsets, because the source is put back
            // as it was and not calculated.
            ExpectWidths({10}, 1e-6, "cancelled");  // only the source square, put back
            EXPECT_EQ(CalcErrorCode, 1);
        } else {
            // Fifty hundredths summed in single precision stay below 0.5: a 51st step.
            ExpectWidths({11.02, 10}, 0.002, "going on");
            EXPECT_EQ(CalcErrorCode, 0);
        }
        // This holds for both answers: even a calculation stopped halfway uses up the active
        // objects and leaves the source in the layer. Only Esc at the distance itself keeps them
        // active.
        ExpectActiveEmptiedAndLayerCounted();
    }
}

// ---- Codes 71 to 74 -----------------------------------------------------------------------

TEST_F(OffsetMenusTest, ToolPathsByToolFollowTheirFlags) {
    // The frame runs from 30 to 60 in X and Y, and the points of the clearing are checked against
    // these limits with 0.01 to spare.
    PlateRect = TWorldRect{0, 30.0f, 30.0f, 0, 60.0f, 60.0f};
    struct Case {
        uint16_t code;
        std::vector<double> widths;  // empty: a clearing
    };
    // With a radius of 2 the offset is 10 + 2 * 2 = 14 wide. Unlike code 70, these commands do not
    // put the source back: 71 and 74 leave the offset alone, and only 72 has the 10 in front of
    // it.
    const Case cases[] = {
        {71, {14}},      // flags 1: the radius asked, the offset alone
        {72, {10, 14}},  // flags 3: the contours themselves before it
        {73, {}},        // flags 5: a clearing inside the frame
        {74, {14}},      // the radius-corrected contour
    };
    for (const Case& c : cases) {
        PointerToStart();
        test::WriteRecords(Layer(), {});
        SetActive({test::Square(40, 40, 10)});
        TypeValue("2");
        RunCode(c.code);
        const std::string what = std::to_string(c.code);
        if (!c.widths.empty()) {
            ExpectWidths(c.widths, 0.01, what);
        } else {
            const std::vector<TVectorRecord> layer = test::ReadRecords(Layer());
            // Without a minimum number of records an empty layer would pass the loop below without
            // a single check.
            ASSERT_GT(layer.size(), 20u) << what;
            for (const TVectorRecord& r : layer) {
                // The plus makes a temporary value of the field, so that the macro, which takes
                // its arguments by reference, does not bind to the record's own member.
                EXPECT_GE(+r.X, 29.99f) << what;
                EXPECT_LE(+r.X, 60.01f) << what;
                EXPECT_GE(+r.Y, 29.99f) << what;
                EXPECT_LE(+r.Y, 60.01f) << what;
            }
        }
        ExpectActiveEmptiedAndLayerCounted();
        EXPECT_EQ(CalcErrorCode, 0) << what;
    }
}

TEST_F(OffsetMenusTest, ACancelledRadiusKeepsTheActiveObjects) {
    for (const uint16_t code : {71, 72, 73, 74}) {
        SetActive({test::Square(40, 40, 10)});
        TypeValue("");
        RunCode(code);
        EXPECT_TRUE(test::ReadRecords(Layer()).empty()) << code;
        EXPECT_EQ(test::ReadContours(Active()).size(), 1u) << code;
        EXPECT_EQ(ActiveBufferInUse, 1) << code;
        // Cancelling at the radius does not count as a calculation error, whereas stopping code
        // 704 between its steps sets the code to 1.
        EXPECT_EQ(CalcErrorCode, 0) << code;
    }
}

// ---- Code 705 --------------------------------------------------------------------------

TEST_F(OffsetMenusTest, TheToolOffsetMenuOffsetsByItsSwitches) {
    struct Case {
        const char* what;
        uint8_t direction, keep;
        std::vector<int> items;  // before OK
        std::string typed;       // after item 1
        std::vector<double> widths;
        float storedDistance;
        uint8_t storedDirection, storedKeep;
    };
    // Distance 1 gives 12 outside and 8 inside, and 2.5 gives 15. Kept sources come first in the
    // layer. Items 2 and 4 flip what is stored, so the last case goes from 0, 0 to 1, 1 and ends
    // like the first.
    const Case cases[] = {
        {"as the nesting gives, sources kept", 1, 1, {}, "", {10, 12}, 1, 1, 1},
        {"reversed: the offset goes inside", 1, 1, {2}, "", {10, 8}, 1, 0, 1},
        {"sources removed", 1, 1, {4}, "", {12}, 1, 1, 0},
        {"a typed distance", 1, 1, {1}, "2.5", {10, 15}, 2.5f, 1, 1},
        {"two flips cancel", 0, 0, {2, 4}, "", {10, 12}, 1, 1, 1},
    };
    for (const Case& c : cases) {
        PointerToStart();
        test::WriteRecords(Layer(), {});
        SetActive({test::Square(20, 20, 10)});
        SetSettings(1.0f, c.direction, 1, c.keep);
        // The value must be queued directly after the click on item 1, because the dialog it opens
        // takes the next keys before the menu sees the next click.
        for (int item : c.items) {
            ChooseItem(item);
            if (item == 1) TypeValue(c.typed);
        }
        ChooseItem(5);
        RunCode(705);
        ExpectWidths(c.widths, 0.01, c.what);
        ExpectActiveEmptiedAndLayerCounted();
        // The settings are read back from the store, which shows that OK saves the switches and
        // the distance along with making the offset.
        const TMillingJobSettings s = Settings();
        EXPECT_FLOAT_EQ(s.Value33, c.storedDistance) << c.what;
        EXPECT_EQ(s.Bytes37[0], c.storedDirection) << c.what;
        EXPECT_EQ(s.Bytes37[2], c.storedKeep) << c.what;
        EXPECT_EQ(CalcErrorCode, 0) << c.what;
    }
}

TEST_F(OffsetMenusTest, TheMenusRefuseATooSmallDistanceAndStay) {
    struct Case {
        const char* what;
        uint16_t code;
        float distance;
    };
    // Every comparison with a value that is not a number is false, so a plain test for a distance
    // below the limit would let it through. It therefore has its own row for each menu.
    const Case cases[] = {
        {"705, the factory distance 0", 705, 0.0f},
        {"705, not a number", 705, std::nanf("")},
        {"711, just below 0.0005", 711, 0.0004f},
        {"711, not a number", 711, std::nanf("")},
    };
    for (const Case& c : cases) {
        PointerToStart();
        if (c.code == 705)
            SetActive({test::Square(20, 20, 10)});
        else
            SetActive({{{20, 20}, {40, 20}}}, false);
        const std::vector<TVectorRecord> before = test::ReadRecords(Active());
        SetSettings(c.distance, 1, 1, 1);
        const size_t boxes = script::BoxesShown().size();
        script::PushBoxAnswer(platform::IDOK);
        // The menu of 711 has no corner switch, so its OK is item 4 instead of 5. In both menus
        // the keep switch is the item just above OK.
        const int ok = c.code == 705 ? 5 : 4;
        // The flip gives the last check its meaning: the stored switch can still be 1 afterwards
        // only if the cancelled menu did not save it.
        ChooseItem(ok - 1);  // the keep switch flipped
        ChooseItem(ok);      // refused
        CancelMenu();        // the menu was still there
        RunCode(c.code);
        EXPECT_TRUE(BoxShownWith(boxes, 2788)) << c.what;
        EXPECT_EQ(script::BoxesShown().size(), boxes + 1) << c.what;
        EXPECT_TRUE(test::ReadRecords(Layer()).empty()) << c.what;
        EXPECT_EQ(test::RecordBytes(test::ReadRecords(Active())), test::RecordBytes(before)) << c.what;
        EXPECT_EQ(Settings().Bytes37[2], 1) << c.what;  // a cancelled menu stores nothing
    }
}

TEST_F(OffsetMenusTest, TheToolOffsetMenuWantsClosedContours) {
    // The three points are left open. No menu click is queued, since the refusal comes before the
    // menu opens.
    SetActive({{{20, 20}, {30, 20}, {30, 30}}}, false);
    const size_t boxes = script::BoxesShown().size();
    script::PushBoxAnswer(platform::IDOK);
    RunCode(705);
    EXPECT_TRUE(BoxShownWith(boxes, 1395));
    EXPECT_TRUE(test::ReadRecords(Layer()).empty());
    EXPECT_EQ(ActiveBufferInUse, 1);
}

TEST_F(OffsetMenusTest, TheCornerSwitchRoundsOrKeepsTheCorners) {
    struct Case {
        const char* what;
        std::vector<int> items;
        double area;  // of the offset of a square of 10 by 1
        double tolerance;
        uint8_t storedCorners;
    };
    // The offset square has sides of 12 and an area of 144. Rounding replaces four corner squares
    // of 1 by quarter circles of radius 1, which takes away 4 - pi, about 0.86, far more than
    // either tolerance.
    const Case cases[] = {
        {"rounded", {}, 144 - (4 - M_PI), 0.05, 1},
        {"sharp", {3}, 144, 0.01, 0},
    };
    for (const Case& c : cases) {
        PointerToStart();
        test::WriteRecords(Layer(), {});
        SetActive({test::Square(20, 20, 10)});
        // The keep switch is 0, so that the offset is the only contour in the layer.
        SetSettings(1.0f, 1, 1, 0);
        for (int item : c.items) ChooseItem(item);
        ChooseItem(5);
        RunCode(705);
        const std::vector<Contour> layer = test::ReadContours(Layer());
        ASSERT_EQ(layer.size(), 1u) << c.what;
        // The sign of the area depends on the direction of the contour, which is not what is being
        // measured here.
        EXPECT_NEAR(std::fabs(test::SignedArea(layer[0])), c.area, c.tolerance) << c.what;
        EXPECT_EQ(Settings().Bytes37[1], c.storedCorners) << c.what;
    }
}

// ---- Code 711 --------------------------------------------------------------------------

TEST_F(OffsetMenusTest, TheParallelShiftMovesOpenPathsToTheChosenSide) {
    struct Case {
        const char* what;
        uint8_t right, keep;
        std::vector<int> items;
        std::vector<double> ys;  // the Y of each contour of the layer, in file order
        bool activeLeft;
    };
    // The line runs towards larger X, so its right side is below: 20 - 1.5 = 18.5, and the left
    // side is at 21.5. A kept source follows its shifted copy here, while code 705 puts it first.
    // In the second case items 2 and 3 flip both switches to 0.
    const Case cases[] = {
        {"right, kept", 1, 1, {}, {18.5, 20}, false},
        {"left, removed", 1, 1, {2, 3}, {21.5}, false},
        {"right, removed", 1, 0, {}, {18.5}, false},
    };
    for (const Case& c : cases) {
        PointerToStart();
        test::WriteRecords(Layer(), {});
        SetActive({{{20, 20}, {40, 20}}}, false);
        SetSettings(1.5f, c.right, 1, c.keep);
        const size_t boxes = script::BoxesShown().size();
        for (int item : c.items) ChooseItem(item);
        ChooseItem(4);
        RunCode(711);
        EXPECT_EQ(script::BoxesShown().size(), boxes) << c.what;  // open paths: no question
        const std::vector<Contour> layer = test::ReadContours(Layer());
        ASSERT_EQ(layer.size(), c.ys.size()) << c.what;
        for (size_t i = 0; i < layer.size(); ++i) {
            const Box b = BoxOf(layer[i]);
            // Both Y limits are compared with the same value, so the path must have stayed level
            // and not only have one end in the right place.
            EXPECT_NEAR(b.y1, c.ys[i], 1e-3) << c.what;
            EXPECT_NEAR(b.y2, c.ys[i], 1e-3) << c.what;
            EXPECT_NEAR(b.Width(), 20, 1e-3) << c.what;
        }
        ExpectActiveEmptiedAndLayerCounted();
    }
}

TEST_F(OffsetMenusTest, TheParallelShiftAsksFirstForClosedContours) {
    for (const int answer : {platform::IDNO, platform::IDYES}) {
        PointerToStart();
        test::WriteRecords(Layer(), {});
        SetActive({test::Square(20, 20, 10)});
        SetSettings(1.0f, 1, 1, 0);
        const size_t boxes = script::BoxesShown().size();
        script::PushBoxAnswer(answer);
        // After a no the command ends without opening its menu, so a click queued for OK would be
        // left over in the script.
        if (answer == platform::IDYES) ChooseItem(4);
        RunCode(711);
        ASSERT_EQ(script::BoxesShown().size(), boxes + 1);
        EXPECT_TRUE(BoxShownWith(boxes, 2789));
        if (answer == platform::IDNO) {
            EXPECT_TRUE(test::ReadRecords(Layer()).empty());
            EXPECT_EQ(ActiveBufferInUse, 1);
        } else {
            ExpectWidths({12}, 0.002, "shifted to the right: outside");
        }
    }
}

TEST_F(OffsetMenusTest, AParallelThatCannotBeWrittenLeavesTheLayerAndTheSourcesWhole) {
    struct Case {
        const char* what;
        uint16_t code;
    };
    const Case cases[] = {{"shift with the sources removed", 711}, {"parallels", 70}};
    for (const Case& c : cases) {
        PointerToStart();
        test::WriteRecords(Layer(), {});
        SetActive({{{20, 20}, {40, 20}}}, false);
        // The keep switch is 0, so the shift would normally drop the source. That makes its return
        // after the failed write worth checking.
        SetSettings(1.5f, 1, 1, 0);
        const size_t boxes = script::BoxesShown().size();
        if (c.code == 711) {
            ChooseItem(4);
        } else {
            TypeValue("1.5");
            // One yes is enough: the first parallel already fails, and the next answer in the
            // queue belongs to the error box.
            script::PushBoxAnswer(platform::IDYES);
        }
        script::PushBoxAnswer(platform::IDOK);  // the short write
        // The disk is full for the first write into the layer; the sources go back after it.
        platform::InjectFault(platform::FileOp::Write, 1, platform::kErrDiskFull, "Layer0");
        BeginCommandMessages();
        RunCode(c.code);
        // The fault is cleared before the files are read back and before the next case prepares
        // its own.
        platform::ClearFaults();
        EXPECT_TRUE(BoxShownWith(boxes, kMsgWriteError)) << c.what;
        const std::vector<Contour> layer = test::ReadContours(Layer());
        ASSERT_EQ(layer.size(), 1u) << c.what;  // the source line alone
        // A Y of 20 shows that this is the source line; the parallel would be at 18.5.
        EXPECT_NEAR(BoxOf(layer[0]).y1, 20, 1e-6) << c.what;
        ExpectActiveEmptiedAndLayerCounted();
    }
}

// ---- Code 707 --------------------------------------------------------------------------

int& ZCourseForms() {
    // The counter lives in a function so that the form hook, a lambda without captures, can reach
    // it as well as the test.
    static int forms = 0;
    return forms;
}

TEST_F(OffsetMenusTest, TheDepthMenuOffsetsWithDepthOrReachesTheProfileEditor) {
    struct Case {
        const char* what;
        int item;  // 0: cancelled
    };
    const Case cases[] = {{"sharp corners", 1}, {"round corners", 2}, {"Z profile", 3}, {"cancelled", 0}};
    // The hook answers in place of the profile form, so no keys are queued for it, and it counts
    // how often the form is asked for.
    LineProfileFormTestSeam = [](const std::string&, TParamForm& form, int16_t, const std::string&, int16_t,
                                 int16_t) {
        ++ZCourseForms();
        form[kParamFormFields - 1].Decimals = 3;
    };
    for (const Case& c : cases) {
        PointerToStart();
        test::WriteRecords(Layer(), {});
        // Two squares joined by a pen-up move: the move becomes a contour start first.
        std::vector<TVectorRecord> active = test::ContourRecords({test::Square(20, 20, 10)});
        // This move is the only break between the squares: the loop below leaves out the second
        // square's own contour start. SetActive would write two separate contours, so the records
        // are written directly.
        active.push_back({op::Point, 50, 20, -10000.0f});
        for (const TVectorRecord& r : test::ContourRecords({test::Square(50, 20, 10)}))
            if (r.Op != op::ContourStart) active.push_back(r);
        test::WriteRecords(Active(), active);
        ActiveBufferInUse = 1;
        CommandCode = 707;
        // Cleared for each case, so that the check after item 3 sees only what this run has set.
        LastStandInRoutine = nullptr;
        if (c.item == 0) {
            CancelMenu();
        } else {
            ChooseItem(c.item);
            if (c.item == 3) ZCourseForms() = 0;  // the form is cancelled: the line stays as it was
            else script::TypeChar(13);           // the distance 1 as offered
        }
        RunCode(707);
        const std::vector<TVectorRecord> after = test::ReadRecords(Active());
        // The roles of the files are swapped compared with the other offsets: the result stays in
        // the active objects, and the sources go to the layer.
        if (c.item == 1 || c.item == 2) {
            EXPECT_EQ(test::ReadContours(Layer()).size(), 2u) << c.what;  // the sources went back
            ASSERT_FALSE(after.empty()) << c.what;
            // Two starts are expected although the input had only one, which shows that the pen-up
            // move was turned into the second.
            int starts = 0;
            for (const TVectorRecord& r : after) {
                EXPECT_TRUE(r.Op == op::ContourStart || r.Op == op::Point3D) << c.what;
                starts += r.Op == op::ContourStart;
            }
            EXPECT_EQ(starts, 2) << c.what;
        } else {
            // The conversion of the pen-up move must not show here: with the form or the menu
            // cancelled, the active file stays byte for byte the same.
            EXPECT_EQ(test::RecordBytes(after), test::RecordBytes(active)) << c.what;
            EXPECT_TRUE(test::ReadRecords(Layer()).empty()) << c.what;
        }
        if (c.item == 3) {
            EXPECT_EQ(ZCourseForms(), 1) << "the Z course asks for its heights";
            EXPECT_EQ(LastStandInRoutine, nullptr);
        }
        EXPECT_EQ(CommandCode, 41) << c.what;  // the default command mode
    }
    // The hook is global and would otherwise stay in force for the tests that run after this one.
    LineProfileFormTestSeam = nullptr;
}

}  // namespace
}  // namespace zevo
