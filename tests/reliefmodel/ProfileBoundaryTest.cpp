// The profile shape editor and the boundary frame: guide values, clamped Bezier
// controls, the corrected slope, the profile work file and its save, the frame stored
// only from closed contours, and the frame item offered only when a frame exists.
#include "reliefmodel/ProfileBoundary.h"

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
#include "core/ReliefSections.h"
#include "core/WorkFiles.h"
#include "platform/Script.h"
#include "reliefmodel/StandardProfiles.h"
#include "support/ContourFiles.h"
#include "support/TestSupport.h"
#include "support/DialogTestScript.h"  // after TestSupport.h, which it uses

namespace zevo {
namespace {

namespace script = platform::script;

// Scripted answers for the menus and the button panel, taken from the front one by one. The seams
// are lambdas without captures, so the script and the recordings live in static storage instead of
// in the fixture.
std::vector<int16_t>& Choices() {
    static std::vector<int16_t> choices;
    return choices;
}
std::vector<TChoiceMenu>& Menus() {
    static std::vector<TChoiceMenu> menus;
    return menus;
}
std::vector<std::string>& Buttons() {
    static std::vector<std::string> buttons;
    return buttons;
}
// Values the form takes (by field), and whether it is cancelled.
std::vector<float>& FormValues() {
    // The values are not used up: each form shown takes them again from field 0.
    static std::vector<float> values;
    return values;
}
bool& FormCancel() {
    static bool cancel = false;
    return cancel;
}

class ProfileBoundaryTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadParamStore();
        // Static storage outlives a test, so a choice left over from an earlier test would
        // otherwise steer the next menu.
        Choices().clear();
        Menus().clear();
        Buttons().clear();
        FormValues().clear();
        FormCancel() = false;
        ProfileBoundaryMenuTestSeam = [](TChoiceMenu& menu) {
            // The menu is copied before its choice is set, so tests see the items and states as
            // offered.
            Menus().push_back(menu);
            // An empty queue answers 0, the value the button panel gives for its close button, so
            // a command that asks more often than scripted does not get a stale choice.
            menu.Choice = Choices().empty() ? 0 : Choices().front();
            if (!Choices().empty()) Choices().erase(Choices().begin());
        };
        ShapeButtonPanelTestSeam = [](const std::vector<std::string>& buttons) {
            Buttons() = buttons;
            const int16_t choice = Choices().empty() ? 0 : Choices().front();
            if (!Choices().empty()) Choices().erase(Choices().begin());
            return choice;
        };
        ProfileBoundaryFormTestSeam = [](const std::string&, TParamForm& form, int16_t count, const std::string&,
                                         int16_t, int16_t) {
            for (int i = 0; i < count && i < static_cast<int>(FormValues().size()); ++i)
                form[static_cast<size_t>(i)].Value = FormValues()[static_cast<size_t>(i)];
            // The last form record carries the outcome in Decimals: 3 for cancelled, 8 for
            // accepted.
            form[kParamFormFields - 1].Decimals = FormCancel() ? 3 : 8;
        };
    }
    void TearDown() override {
        // The seams are globals; left set, they would go on intercepting menus in later tests of
        // other fixtures.
        ProfileBoundaryMenuTestSeam = nullptr;
        ProfileBoundaryFormTestSeam = nullptr;
        ShapeButtonPanelTestSeam = nullptr;
        ProgramFolderTest::TearDown();
    }
    static TProfileShape Shape() {
        // Read back from the parameter store, so the tests check what a command saved and not a
        // copy in memory.
        TProfileShape s{};
        ReadParamSection(kReliefModelSection, &s, sizeof s);
        return s;
    }
    std::string Frame() const { return Path(kBoundaryFrameFile); }
    std::string Active() const { return Path(kActiveObjectsFile); }
};

TEST_F(ProfileBoundaryTest, AGuideValueGoesIntoTheFirstFreeSlotUnlessItIsThere) {
    // Slots 1, 3 and 4 start free. 3.0005 counts as the 3 already present; 5, 6 and 8 then fill
    // the free slots in order, and 9 is dropped without any change to the list.
    float list[5] = {3.0f, kNoGuideLine, 7.0f, -20000.0f, kNoGuideLine};
    AddGuideValue(list, 5, 3.0005f);
    EXPECT_FLOAT_EQ(list[1], kNoGuideLine) << "within 0.001 of 3";
    AddGuideValue(list, 5, 5.0f);
    EXPECT_FLOAT_EQ(list[1], 5.0f);
    AddGuideValue(list, 5, 6.0f);
    EXPECT_FLOAT_EQ(list[3], 6.0f) << "-20000 is free too";
    AddGuideValue(list, 5, 8.0f);
    AddGuideValue(list, 5, 9.0f);
    const float full[5] = {3, 5, 7, 6, 8};
    for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(list[i], full[i]) << "no free slot is left for 9";
}

TEST_F(ProfileBoundaryTest, BezierControlsAreClampedIntoTheProfileBox) {
    TProfileShape s{};
    s.Width = 10;
    s.Height = 4;
    // X is held to 0..10 and Y to 0..4. The quadratic control leaves the box at the right and
    // below, the first cubic one at the left and above; the second cubic one lies inside and must
    // come back unchanged.
    s.QuadX = 12;
    s.QuadY = -2;
    s.Cubic1X = -1;
    s.Cubic1Y = 9;
    s.Cubic2X = 5;
    s.Cubic2Y = 2;
    ClampBezierControls(s);
    const float qx = s.QuadX, qy = s.QuadY, c1x = s.Cubic1X, c1y = s.Cubic1Y, c2x = s.Cubic2X, c2y = s.Cubic2Y;
    EXPECT_FLOAT_EQ(qx, 10);
    EXPECT_FLOAT_EQ(qy, 0);
    EXPECT_FLOAT_EQ(c1x, 0);
    EXPECT_FLOAT_EQ(c1y, 4);
    EXPECT_FLOAT_EQ(c2x, 5);
    EXPECT_FLOAT_EQ(c2y, 2);
}

TEST_F(ProfileBoundaryTest, TheButtonPanelGivesTheClickedButtonOrZeroForItsCloseButton) {
    test::StartDialogTest();
    const std::vector<std::string> names = {"PolyDiagonal", "PolyRadius", "PolyRadiusE", "PolyRadiusSW",
                                            "PolyParabel",  "PolyBezier", "PolyDraw"};
    const TScreenRect panel = ShapeButtonPanelRect(names.size());
    EXPECT_EQ(panel.X2 - panel.X1, 144);
    EXPECT_EQ(panel.Y2 - panel.Y1, 454);
    EXPECT_EQ(ShapeButtonRect(panel, 2).Y1 - ShapeButtonRect(panel, 1).Y1, 60);
    const struct {
        const char* name;
        int x, y;
        int16_t choice;
    } cases[] = {
        {"the fifth button", ShapeButtonRect(panel, 5).X1 + 40, ShapeButtonRect(panel, 5).Y1 + 24, 5},
        {"the close button", panel.X2 - 10, panel.Y1 + 12, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A click between two buttons is ignored; then the button.
        test::QueueStages({test::ClickAt(ShapeButtonRect(panel, 1).X1 + 40, ShapeButtonRect(panel, 1).Y2 + 6),
                           test::ClickAt(c.x, c.y)});
        // The click in the gap must leave the panel open, or the click queued after it would never
        // be used.
        EXPECT_EQ(RunShapeButtonPanel(names), c.choice);
        test::FinishStages();
        EXPECT_FALSE(test::ChangedArea().any) << "the screen under the panel is put back";
    }
}

TEST_F(ProfileBoundaryTest, ASlopeWithoutFlatStartAndAngleGetsAFlatStartAndAWarning) {
    Choices() = {1};             // "PolyDiagonal"
    FormValues() = {5, 0, 0, 0};  // height 5, no flat start, no angle, no mirror
    // The answers are queued before the call, because the editor runs its dialogs to the end
    // without returning to the test.
    script::PushBoxAnswer(platform::IDOK);
    script::FileDialogCancel();  // the ".PLI" save
    RunPolylineEditor(0);
    ASSERT_EQ(Buttons().size(), 7u);
    EXPECT_EQ(Buttons()[6], "PolyDraw");
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(script::BoxesShown()[0].text, GetMessageText(kMsgSlopeCorrected, -39));
    const TProfileShape s = Shape();
    const float flatStart = s.FlatStart;
    EXPECT_FLOAT_EQ(flatStart, 0.01f);
    EXPECT_EQ(s.Shape, kShapeFlat) << "the cancelled save resets the shape";
    EXPECT_TRUE(s.FileName.str().empty());
    // The work file is written even though the save was cancelled, and its highest point reaches
    // the height of 5 from the form.
    const std::vector<TVectorRecord> points = test::ReadRecords(Path(kFreeProfileWorkFile));
    ASSERT_GE(points.size(), 2u);
    EXPECT_EQ(points[0].Op, 11);
    float maxY = 0;
    for (const TVectorRecord& p : points) {
        const float y = p.Y;
        maxY = std::max(maxY, y);
    }
    EXPECT_FLOAT_EQ(maxY, 5.0f);
}

TEST_F(ProfileBoundaryTest, ASavedProfileBecomesTheShapesFile) {
    Choices() = {5};                     // "PolyParabel"
    // The form's third value, 10, is the width. The editor clamps as in the test of the controls:
    // QuadX 12 becomes 10 and QuadY -3 becomes 0.
    FormValues() = {4, 0, 10, 12, -3, 0};  // QuadX beyond the width, QuadY below 0
    const std::string pli = Path("PARA.PLI");
    script::FileDialogAccept(pli);
    RunPolylineEditor(2);
    EXPECT_EQ(Buttons().size(), 6u) << "mode 2: no seventh button";
    const TProfileShape s = Shape();
    const float qx = s.QuadX, qy = s.QuadY;
    EXPECT_FLOAT_EQ(qx, 10);
    EXPECT_FLOAT_EQ(qy, 0);
    EXPECT_EQ(s.Shape, kShapeQuadratic);
    EXPECT_NE(s.FileName.str().find("PARA.PLI"), std::string::npos) << s.FileName.str();
    const std::vector<uint8_t> saved = test::ReadFileBytes(pli);
    const size_t records = test::ReadRecords(Path(kFreeProfileWorkFile)).size();
    // A saved record is one operation byte and two 4-byte floats, so three points take 27 bytes.
    EXPECT_EQ(saved.size(), records * 9) << "9-byte records of the work file";
}

TEST_F(ProfileBoundaryTest, DrawingByHandSetsTheBoxAndGuideLinesAndKeepsTheUsersOnes) {
    TGuideLines user{};
    // Zero is a valid guide position, so a zeroed struct would hold a guide line at 0 in every
    // slot; the slots are marked free first.
    std::fill(std::begin(user.Positions0), std::end(user.Positions0), kNoGuideLine);
    std::fill(std::begin(user.Positions220), std::end(user.Positions220), kNoGuideLine);
    user.Positions0[3] = 7.5f;
    WriteParamSection(kGuideLineSection, &user, sizeof user);
    // The second run finds the editor's own lines, 0 and 20 by 0 and 4, in the guide-line section.
    // Saving those again would destroy the stored 7.5; Byte442 at 1 marks that the user's lines
    // are already kept.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        Choices() = {7};            // "PolyDraw"
        FormValues() = {4, 20};     // height, length
        RunPolylineEditor(0);
        const TProfileShape s = Shape();
        const float x1 = s.Box.X1, y1 = s.Box.Y1, x2 = s.Box.X2, y2 = s.Box.Y2;
        EXPECT_FLOAT_EQ(x1, 0);
        EXPECT_FLOAT_EQ(y1, 0);
        EXPECT_FLOAT_EQ(x2, 20);
        EXPECT_FLOAT_EQ(y2, 4);
        TGuideLines lines{};
        ReadParamSection(kGuideLineSection, &lines, sizeof lines);
        std::vector<float> vertical, horizontal;
        for (float v : lines.Positions0)
            if (v > kNoGuideLine) vertical.push_back(v);
        for (float v : lines.Positions220)
            if (v > kNoGuideLine) horizontal.push_back(v);
        // The user's 7.5 is gone from the lines in use: the box has replaced them, with X
        // positions in Positions0 and Y positions in Positions220.
        EXPECT_EQ(vertical, (std::vector<float>{0, 20}));
        EXPECT_EQ(horizontal, (std::vector<float>{0, 4}));
        // The user's own lines are saved once, not overwritten by the second run.
        TGuideLines saved{};
        ReadParamSection(kReliefGuideLineSection, &saved, sizeof saved);
        EXPECT_EQ(saved.Byte442, 1);
        const float kept = saved.Positions0[3];
        EXPECT_FLOAT_EQ(kept, 7.5f);
    }
}

TEST_F(ProfileBoundaryTest, AnExportedProfileStartingAtFiveIsMovedToTheOriginOnYes) {
    const struct {
        int answer;
        const char* file;
        float firstX;
    } cases[] = {{platform::IDYES, "YES.PLI", 0.0f}, {platform::IDNO, "NO.PLI", 5.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        test::WriteRecords(Path("Layer0.TMP"), {});
        // The profile starts at (5, 0): Yes shifts it by -5 in X, No leaves it where it is.
        test::WriteRecords(Active(), {{11, 5, 0, 0}, {10, 8, 2, 0}, {10, 12, 3, 0}});
        ActiveBufferInUse = 1;
        Choices() = {3};
        script::FileDialogAccept(Path(c.file));
        script::PushBoxAnswer(c.answer);
        RunBoundaryCommand();
        const std::vector<uint8_t> pli = test::ReadFileBytes(Path(c.file));
        ASSERT_GE(pli.size(), 18u);
        ASSERT_EQ(pli.size() % 9, 0u) << "9-byte records";
        float x = -1, y = -1;
        // X sits at byte 1 and Y at byte 5, after the operation byte; memcpy is used because a
        // float cannot portably be read in place from an odd address.
        std::memcpy(&x, &pli[1], 4);
        std::memcpy(&y, &pli[5], 4);
        EXPECT_NEAR(x, c.firstX, 0.0003) << "the optimisation snaps to its grid of 0.0002667";
        EXPECT_NEAR(y, 0, 0.0003);
        EXPECT_EQ(ActiveBufferInUse, 0) << "the active objects are cleared";
    }
}

TEST_F(ProfileBoundaryTest, AnImportedProfileIsShownWithGuideLinesAtItsBounds) {
    TGuideLines user{};
    std::fill(std::begin(user.Positions0), std::end(user.Positions0), kNoGuideLine);
    std::fill(std::begin(user.Positions220), std::end(user.Positions220), kNoGuideLine);
    user.Positions0[0] = 2.0f;  // already at the profile's minimum X: not added twice
    user.Positions220[5] = 9.0f;
    WriteParamSection(kGuideLineSection, &user, sizeof user);
    // A ".PLI" profile of 9-byte records from (2, 0) to (12, 3).
    std::vector<uint8_t> pli;
    for (const TVectorRecord2D r : {TVectorRecord2D{11, 2, 0}, TVectorRecord2D{10, 6, 2}, TVectorRecord2D{10, 12, 3}}) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(&r);
        pli.insert(pli.end(), bytes, bytes + sizeof r);
    }
    test::WriteFileBytes(Path("IN.PLI"), pli);
    test::WriteRecords(Path("Layer0.TMP"), {});
    Choices() = {2};
    script::FileDialogAccept(Path("IN.PLI"));
    RunBoundaryCommand();
    EXPECT_EQ(ActiveBufferInUse, 1);
    EXPECT_EQ(test::ReadRecords(Active()).size(), 3u);
    const TProfileShape s = Shape();
    const float x1 = s.Box.X1, x2 = s.Box.X2, y2 = s.Box.Y2;
    EXPECT_FLOAT_EQ(x1, 2);
    EXPECT_FLOAT_EQ(x2, 12);
    EXPECT_FLOAT_EQ(y2, 3);
    TGuideLines lines{};
    ReadParamSection(kGuideLineSection, &lines, sizeof lines);
    std::vector<float> vertical, horizontal;
    for (float v : lines.Positions0)
        if (v > kNoGuideLine) vertical.push_back(v);
    for (float v : lines.Positions220)
        if (v > kNoGuideLine) horizontal.push_back(v);
    // Slot 0 already holds 2, so only 12 is added and it goes into slot 1. The lists are collected
    // in slot order: 0 and 3 take slots 0 and 1, and the user's 9 sits in slot 5.
    EXPECT_EQ(vertical, (std::vector<float>{2, 12}));
    EXPECT_EQ(horizontal, (std::vector<float>{0, 3, 9})) << "the user's line at 9 stays";
    EXPECT_TRUE(lines.Byte440 != 0 && lines.Byte441 != 0) << "the guide-line switch is on";
}

TEST_F(ProfileBoundaryTest, AFrameIsStoredOnlyFromClosedContours) {
    // A valid frame is in place first, so each refusal can be shown to leave it byte for byte as
    // it was.
    test::WriteRecords(Frame(), {{11, 0, 0, 0}, {10, 1, 0, 0}, {10, 0, 0, 0}});
    const std::vector<uint8_t> before = test::ReadFileBytes(Frame());
    // One open contour is enough to refuse the whole set, and so is a record of operation 12, even
    // where the contour returns to its start.
    const struct {
        const char* name;
        std::vector<TVectorRecord> active;
    } open[] = {
        {"open contour", {{11, 0, 0, 0}, {10, 10, 0, 0}, {10, 10, 10, 0}, {10, 0, 10, 0}}},
        {"closed and open", {{11, 0, 0, 0}, {10, 5, 0, 0}, {10, 5, 5, 0}, {10, 0, 0, 0}, {11, 20, 0, 0}, {10, 30, 0, 0}}},
        {"a 3D point", {{11, 0, 0, 0}, {12, 5, 0, 1}, {10, 5, 5, 0}, {10, 0, 0, 0}}},
    };
    for (const auto& c : open) {
        SCOPED_TRACE(c.name);
        test::WriteRecords(Active(), c.active);
        EXPECT_FALSE(AllContoursClosed(Active()));
        // The list of boxes grows from case to case, so the check counts from its present length.
        const size_t boxes = script::BoxesShown().size();
        script::PushBoxAnswer(platform::IDOK);
        EXPECT_FALSE(StoreBoundaryFrame());
        ASSERT_EQ(script::BoxesShown().size(), boxes + 1);
        EXPECT_EQ(script::BoxesShown().back().text, GetMessageText(kMsgContoursOpen, -39));
        EXPECT_EQ(test::ReadFileBytes(Frame()), before);
    }
    // A closed square, counter-clockwise, slightly off the 0.001 grid: reversed and snapped.
    test::WriteRecords(Active(), {{11, 0, 0, 0},
                                  {10, 10.0004f, 0, 0},
                                  {10, 10.0004f, 10, 0},
                                  {10, 0, 10, 0},
                                  {10, 0, 0, 0}});
    EXPECT_TRUE(AllContoursClosed(Active()));
    ASSERT_TRUE(StoreBoundaryFrame());
    const std::vector<TVectorRecord> frame = test::ReadRecords(Frame());
    ASSERT_EQ(frame.size(), 5u);
    // Sum of the shoelace formula, twice the signed area, where counter-clockwise is positive. The
    // square of 10 x 10 would give about 200 as written and gives about -200 once reversed.
    double area = 0;
    for (size_t i = 0; i + 1 < frame.size(); ++i) {
        // 10.0004 unsnapped would give 10000.4, which is 0.4 from a whole number and far outside
        // the tolerance.
        EXPECT_NEAR(frame[i].X * 1000.0, std::round(frame[i].X * 1000.0), 1e-3);
        area += static_cast<double>(frame[i].X) * frame[i + 1].Y - static_cast<double>(frame[i + 1].X) * frame[i].Y;
    }
    EXPECT_LT(area, 0.0) << "every contour is reversed";
}

TEST_F(ProfileBoundaryTest, TheFrameItemIsGreyWithoutAFrame) {
    const struct {
        const char* name;
        bool write;
        std::vector<TVectorRecord> records;
        bool grey;
    } cases[] = {{"missing", false, {}, true},
                 {"empty", true, {}, true},
                 {"with records", true, {{11, 0, 0, 0}, {10, 1, 0, 0}, {10, 0, 0, 0}}, false}};
    // The order of the cases matters: a written file stays in the folder, so the missing frame has
    // to come before the cases that write one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.write) test::WriteRecords(Frame(), c.records);
        Menus().clear();
        // No choice is queued, so the menu is answered with 0 and must be shown just once.
        RunBoundaryCommand();
        ASSERT_EQ(Menus().size(), 1u);
        // Item 4 has its text in Items[4] but its state in ItemStates[3]; state 1 means it can be
        // chosen.
        EXPECT_EQ(Menus()[0].Items[4].str(), GetMessageText(1623, -29));
        EXPECT_EQ(Menus()[0].ItemStates[3] != 1, c.grey);
    }
    // Item 4 with a frame: the frame becomes the active objects.
    test::WriteRecords(Path("Layer0.TMP"), {});
    Choices() = {4};
    RunBoundaryCommand();
    EXPECT_EQ(ActiveBufferInUse, 1);
    // The frame is taken over byte for byte, without the reversal that storing it applies.
    EXPECT_EQ(test::ReadFileBytes(Active()), test::ReadFileBytes(Frame()));
}

}  // namespace
}  // namespace zevo
