// The settings of relief machining: the getters, the settings form (cancelled, accepted),
// the boundary contour check, the tool warning and the relief to machine.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/GeneralSettings.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ProjectionSections.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "reliefmill/ReliefMachiningSettings.h"
#include "reliefmodel/PropertyObjects.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "support/ViewScreen.h"

namespace zevo {
namespace {

namespace script = platform::script;

// The functions under test take their input from the parameter store, from work files in the
// program folder and from scripted keys and box answers, and the tests read the results back from
// the same places. SetUp therefore loads the store, opens the message file and prepares a screen
// before each test. Keys and answers have to be queued before the call that uses them, because the
// forms and boxes run inside that call. The list of boxes shown grows during a test, so the checks
// look at its size or at its last entry.
class ReliefMachiningSettingsTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadParamStore();
        OpenMessageFile();
        test::SetUpPickingScreen();
    }
    // Reads the section anew at each call, so a check sees what was really stored and not a copy
    // the test still holds.
    static TGeneralSettings General() {
        TGeneralSettings s{};
        ReadParamSection(kGeneralSection, &s, sizeof s);
        return s;
    }
    static void StoreGeneral(const TGeneralSettings& s) { WriteParamSection(kGeneralSection, &s, sizeof s); }
};

TEST_F(ReliefMachiningSettingsTest, GettersReadTheStoreAndANegativeZOffsetCountsAsZero) {
    // Nothing has been written yet: these are the values the store has after loading.
    EXPECT_FLOAT_EQ(GetRampAngle(), 30.0f);
    EXPECT_FLOAT_EQ(GetReliefPathZOffset(), 0.1f);
    EXPECT_FLOAT_EQ(GetPathTolerance(), 0.001f);
    TProjectionRecord p{};
    ReadParamSection(kProjectionSection, &p, sizeof p);
    // Stored in degrees, returned in radians: 2 becomes about 0.0349.
    p.PatternAngleStep = 2.0f;
    WriteParamSection(kProjectionSection, &p, sizeof p);
    EXPECT_FLOAT_EQ(GetSpiralAngleStep(), static_cast<float>(2.0 * 0.017453292519943295));

    TGeneralSettings s = General();
    s.PatternDropDepth = -0.5f;
    StoreGeneral(s);
    EXPECT_EQ(GetReliefPathZOffset(), 0.0f);
    // The plus makes a plain value of the field, since EXPECT_EQ takes its arguments by reference.
    // The getter alone turns the negative offset into zero; the section keeps its sign.
    EXPECT_EQ(+General().PatternDropDepth, -0.5f);  // stored as it was
}

TEST_F(ReliefMachiningSettingsTest, CancelledFormLeavesTheSettingsAndTheOptions) {
    TGeneralSettings s = General();
    s.PatternDropDepth = -0.5f;
    StoreGeneral(s);
    const TGeneralSettings before = General();
    // Mixed values, so that a form setting all options alike would be noticed.
    uint8_t reset = 1, o1 = 1, o2 = 0, o3 = 1;
    // The 45 is typed but Escape follows, so it must not reach the store.
    script::TypeText("45");
    script::TypeChar(27);
    EditReliefMachiningSettings(reset, o1, o2, o3);
    EXPECT_EQ(reset, 1);
    EXPECT_EQ(o1, 1);
    EXPECT_EQ(o2, 0);
    EXPECT_EQ(o3, 1);
    const TGeneralSettings after = General();
    EXPECT_EQ(+after.ReliefRampAngle, +before.ReliefRampAngle);
    // Still negative: cancelling must not write back the zero that the getter gives for it.
    EXPECT_EQ(+after.PatternDropDepth, -0.5f);
    EXPECT_EQ(+after.ReliefPathTolerance, +before.ReliefPathTolerance);
}

TEST_F(ReliefMachiningSettingsTest, AcceptedFormStoresTheValuesAndClearsReset) {
    uint8_t reset = 1, o1 = 1, o2 = 0, o3 = 1;
    // Enter takes the 45 into the first field, the ramp angle; F1 then accepts the whole form.
    script::TypeText("45");
    script::TypeChar('\r');
    script::PressKey(platform::VK_F1);
    EditReliefMachiningSettings(reset, o1, o2, o3);
    EXPECT_EQ(GetRampAngle(), 45.0f);
    // Only accepting clears this; after Escape it stays 1, as the test above shows.
    EXPECT_EQ(reset, 0);
    EXPECT_EQ(o1, 1);
    EXPECT_EQ(o2, 0);
    EXPECT_EQ(o3, 1);
}

TEST_F(ReliefMachiningSettingsTest, BoundaryCheckOfEmptyOpenAndClosedContours) {
    CreateEmptyFileQuiet(WorkFilePath(kParkingFile));
    EXPECT_EQ(CheckReliefBoundaryContours(), 0);
    EXPECT_TRUE(script::BoxesShown().empty());

    // The last point (5, 5) is not the start (0, 0), so the contour is open.
    test::WriteRecordFile(Path(kParkingFile),
                          {{op::ContourStart, 0, 0, 0}, {op::Point, 5, 0, 0}, {op::Point, 5, 5, 0}});
    script::PushBoxAnswer(platform::IDOK);
    // The same result as for a closed contour: 1 says that there are contours, and only the box
    // tells that one is open.
    EXPECT_EQ(CheckReliefBoundaryContours(), 1);
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_NE(script::BoxesShown()[0].text.find(GetMessageText(kMsgClosedContoursOnly, -39)), std::string::npos);

    test::WriteRecordFile(Path(kParkingFile), {{op::ContourStart, 0, 0, 0},
                                               {op::Point, 5, 0, 0},
                                               {op::Point, 5, 5, 0},
                                               {op::Point, 0, 0, 0}});
    EXPECT_EQ(CheckReliefBoundaryContours(), 1);
    // Still the one box of the open contour, so the closed one raised none.
    EXPECT_EQ(script::BoxesShown().size(), 1u);

    // An ellipse record (a start at angle 0 and its radii: the centre lies at (20, 20)) is
    // closed; the passes get its points.
    test::WriteRecordFile(Path(kParkingFile), {{op::ContourStart, 30, 20, 0}, {op::EllipseRadii, 10, 5, -1.0f}});
    EXPECT_EQ(CheckReliefBoundaryContours(), 1);
    EXPECT_EQ(script::BoxesShown().size(), 1u);
    // The boundary file holds the contour as plain points, with the ellipse record resolved.
    const std::vector<TVectorRecord> points = test::ReadRecordFile(Path(kReliefBoundaryFile));
    ASSERT_GT(points.size(), 20u);
    EXPECT_EQ(points.front().Op, op::ContourStart);
    for (size_t i = 1; i < points.size(); ++i) {
        EXPECT_EQ(points[i].Op, op::Point);
        // Offsets from the centre divided by the radii 10 and 5; on the ellipse their squares add
        // up to 1, as for (20, 25) with 0 + 1.
        const double u = (points[i].X - 20.0) / 10.0, v = (points[i].Y - 20.0) / 5.0;
        EXPECT_NEAR(u * u + v * v, 1.0, 0.01);
    }
    // The last point is the start again, so the resolved contour is closed too.
    EXPECT_FLOAT_EQ(float{points.back().X}, 30.0f);
    EXPECT_FLOAT_EQ(float{points.back().Y}, 20.0f);

    // Without contours the passes' copy is emptied as well.
    CreateEmptyFileQuiet(WorkFilePath(kParkingFile));
    // The boundary file still has the ellipse's points at this moment; left there, they would go
    // on bounding the passes.
    EXPECT_EQ(CheckReliefBoundaryContours(), 0);
    EXPECT_TRUE(test::ReadRecordFile(Path(kReliefBoundaryFile)).empty());
}

TEST_F(ReliefMachiningSettingsTest, MissingToolFieldWarningNamesTheFirstMissingGroup) {
    struct Case {
        int32_t flags;
        int16_t message;
    } cases[] = {{2 | 4 | 16, kMsgMissingRadius}, {8 | 16, kMsgMissingFeed}, {16, kMsgMissingNumber}};
    // Bit 16 is set in all three cases but is named only when it stands alone: the radius group (2
    // and 4) comes before the feed (8), and the feed before the number.
    for (const Case& c : cases) {
        script::PushBoxAnswer(platform::IDOK);
        WarnMissingToolFields("Schlichten", c.flags);
        const std::string text = script::BoxesShown().back().text;
        EXPECT_NE(text.find("Schlichten"), std::string::npos);
        EXPECT_NE(text.find(GetMessageText(c.message, -39)), std::string::npos) << c.flags;
    }
}

TEST_F(ReliefMachiningSettingsTest, MillingReliefNameAndBoxZNormalisation) {
    std::string name;
    GetMillingReliefName(name);
    EXPECT_EQ(name, ReliefFileName);
    FloatReliefMode = 1;
    FloatReliefFolder = "F/";
    GetMillingReliefName(name);
    // The folder is put in front as it is, so it has to bring its own slash.
    EXPECT_EQ(name, "F/SRELAR0.TMR");

    TExtentsPair box{};
    box.Min.Z = 2.0f;
    box.Max.Z = 5.0f;
    TExtentsPair absolute = box, relative = box;
    // With true the range 2 to 5 is negated and its ends change places, giving -5 to -2. With
    // false the lower end is taken off both, giving 0 to 3.
    NormaliseBoxZBy(true, absolute);
    EXPECT_EQ(+absolute.Min.Z, -5.0f);
    EXPECT_EQ(+absolute.Max.Z, -2.0f);
    NormaliseBoxZBy(false, relative);
    EXPECT_EQ(+relative.Min.Z, 0.0f);
    EXPECT_EQ(+relative.Max.Z, 3.0f);
}

// In float relief mode the box is that of the float relief working file, its Z the heights.
TEST_F(ReliefMachiningSettingsTest, MillingReliefBoxOfTheFloatRelief) {
    FloatReliefMode = 1;
    FloatReliefFolder = "";
    TReliefHeader h = test::FloatReliefHeader(4, 6, 1.5f, 3.25f);
    h.CellSizeX = h.CellSizeY = 0.5f;
    // All 24 cells are 2.0 while the header says 1.5 to 3.25, so the Z values expected below can
    // only come from the header.
    test::WriteFloatReliefFile(Path("SRELAR0.TMR"), h, std::vector<float>(24, 2.0f));
    TExtentsPair box{}, expected{};
    GetMillingReliefBox(box);
    EXPECT_EQ(+box.Min.Z, 1.5f);
    EXPECT_EQ(+box.Max.Z, 3.25f);
    GetReliefHeaderBox(h, expected);
    EXPECT_EQ(+box.Min.X, +expected.Min.X);
    EXPECT_EQ(+box.Max.X, +expected.Max.X);
    EXPECT_EQ(+box.Max.Y, +expected.Max.Y);
    // Four cells of 0.5 mm make 2 mm and six make 3 mm, so X must span more than the shorter side.
    // It also rules out two empty boxes that merely agree.
    EXPECT_GT(+box.Max.X, +box.Min.X + 2.0f);
}

TEST_F(ReliefMachiningSettingsTest, PassFieldCallbacksTakeTheTypedValueAndClearTheExitCode) {
    float angle = 0;
    // A value other than zero, so that the clearing can be seen; it is set again before the second
    // call for the same reason.
    uint8_t exitCode = 9;
    script::TypeText("7.5");
    script::TypeChar('\r');
    InputPassAngle(angle, 400, 300, exitCode);
    EXPECT_FLOAT_EQ(angle, 7.5f);
    EXPECT_EQ(exitCode, 0);
    float value = 1;
    exitCode = 9;
    script::TypeText("2.25");
    script::TypeChar(27);
    InputPassValue(value, 400, 300, exitCode);
    EXPECT_FLOAT_EQ(value, 1.0f);  // cancelled: kept
    EXPECT_EQ(exitCode, 0);
}

TEST_F(ReliefMachiningSettingsTest, ToolPictureStoresTheNumberItShows) {
    TScreenRect field{};
    field.Visible = 1;
    field.X1 = 100;
    field.Y1 = 100;
    field.X2 = 180;
    field.Y2 = 180;
    for (int16_t number : {int16_t{3}, int16_t{-1}, int16_t{250}}) {
        // 77 is none of the numbers tried, so an untouched variable fails. The number is stored as
        // given, even when negative.
        int16_t stored = 77;
        DrawPassToolPicture(field, number, stored);
        EXPECT_EQ(stored, number);
    }
}

}  // namespace
}  // namespace zevo
