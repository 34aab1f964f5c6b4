// Multi-axis output of tilted paths: the conversion for XYZ, XYZB and XYZBC (the pivot in
// the NC parameter block, contour starts written twice, the collision warning), the
// menu of code 8850 with its forms, the output into a layer (section 14 put back) and the
// description document.
#include "projection/MultiAxisOutput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/CodePage.h"
#include "core/Messages.h"
#include "core/NcParamBlock.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ProjectionSections.h"
#include "core/QuietFiles.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "platform/Process.h"
#include "platform/Script.h"
#include "projection/TiltProjection.h"
#include "support/TestSupport.h"
#include "support/DialogTestScript.h"  // after TestSupport.h, which it uses
#include "support/LayerChoiceScreen.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;
using Records = std::vector<TVectorRecord>;

constexpr float kPi = 3.14159265358979f;
constexpr float kDeg = kPi / 180.0f;

TVectorRecord Rec(uint8_t o, float x, float y, float z = 0.0f) { return TVectorRecord{o, x, y, z}; }
TVectorRecord Angles(float a, float b, float c = 0.0f) { return Rec(op::RotaryAngles, a, b, c); }

// The layer panel's button of a layer (MaxLayer 15: columns of 8 at the top right of the
// 1024 x 768 screen).
int ButtonX(int layer) { return 431 + (35 * (layer / 8) + 2) * 8 + 100; }
int ButtonY(int layer) { return 20 * (layer % 8) + 48 + 8; }

// True when a box from the first'th on shows the text.
bool BoxShows(const std::string& text, size_t first = 0) {
    const auto& boxes = script::BoxesShown();
    for (size_t i = first; i < boxes.size(); ++i)
        if (boxes[i].text.find(text) != std::string::npos) return true;
    return false;
}

class MultiAxisOutputTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::SetUpLayerChoiceScreen();
        OpenMessageFile();
        for (int n = 0; n <= MaxLayer; ++n) CreateEmptyFile(LayerFileName(n));
        UpdateLayerRecordCounts();
    }
    void TearDown() override {
        MultiAxisMenuTestSeam = nullptr;
        TiltFormTestSeam = nullptr;
        ProgramFolderTest::TearDown();
    }
    static TProjectionRecord Record(int16_t kinematics) {
        TProjectionRecord r{};
        ReadParamSection(kProjectionSection, &r, sizeof r);
        r.Kinematics = kinematics;
        r.Values2808[0] = 0.0f;   // direction of the B axis
        r.Values2808[1] = 10.0f;  // swivel length
        r.Values2808[2] = 2.0f;   // safe height
        r.AngleLimits[0] = 2.0f, r.AngleLimits[1] = -2.0f;  // B
        r.AngleLimits[2] = 2.0f, r.AngleLimits[3] = -2.0f;  // C
        r.Value2840 = 1;
        return r;
    }
    Records Convert(const Records& source, const TProjectionRecord& record) {
        test::WriteRecordFile(Path("in.TMP"), source);
        test::WriteRecordFile(Path("out.TMP"), {Rec(op::ToolFunction, 1, 1, 1)});  // rewritten
        ConvertToMultiAxis(Path("in.TMP"), Path("out.TMP"), record);
        return test::ReadRecordFile(Path("out.TMP"));
    }
    static TNcParamBlock NcBlock() {
        TNcParamBlock b{};
        ReadParamSection(kNcParamSection, &b, sizeof b);
        return b;
    }
};

const Records kTilted = {Rec(op::ToolFunction, 33, 0, 0), Angles(0, 0),   Rec(op::ContourStart, 1, 2, 0),
                         Angles(0.1f, 0.3f),              Rec(op::Point3D, 1, 2, 0.5f), Rec(op::RapidMove, 3, 4, 1),
                         Angles(0.2f, -0.9f),             Rec(op::Point3D, 3, 4, 0.5f), Rec(op::PathEnd, 0, 0, 0)};

TEST_F(MultiAxisOutputTest, XyzDropsTheAnglesAndKeepsEverythingElse) {
    Records want;
    for (const TVectorRecord& r : kTilted)
        if (r.Op != op::RotaryAngles) want.push_back(r);
    test::ExpectRecordsNear(Convert(kTilted, Record(kKinematicsXyz)), want, 0.0f);
}

TEST_F(MultiAxisOutputTest, XyzbTurnsPointsByTheAxisDirectionAndTheTiltAcrossItBecomesB) {
    struct Case {
        float direction;  // degrees
        Records want;
    };
    const float b = 90 * kDeg;
    const Case cases[] = {
        // Direction 0: the points stay; (A, B) becomes (0, B within the limits, 0); the
        // travel move (op 27) becomes a start at the safe height.
        {0,
         {Rec(op::ToolFunction, 33, 0, 0), Angles(0, 0, 0), Rec(op::ContourStart, 1, 2, -2), Angles(0, 0.3f, 0),
          Rec(op::Point3D, 1, 2, 0.5f), Rec(op::ContourStart, 3, 4, -2), Angles(0, -0.5f, 0),
          Rec(op::Point3D, 3, 4, 0.5f), Rec(op::PathEnd, 0, 0, 0)}},
        // Direction 90: (x, y) -> (-y, x); the tilt across the axis is -A.
        {90,
         {Rec(op::ToolFunction, 33, 0, 0), Angles(0, 0, b), Rec(op::ContourStart, -2, 1, -2), Angles(0, -0.1f, b),
          Rec(op::Point3D, -2, 1, 0.5f), Rec(op::ContourStart, -4, 3, -2), Angles(0, -0.2f, b),
          Rec(op::Point3D, -4, 3, 0.5f), Rec(op::PathEnd, 0, 0, 0)}},
    };
    for (const Case& c : cases) {
        TProjectionRecord record = Record(kKinematicsXyzb);
        record.Values2808[0] = c.direction * kDeg;
        record.AngleLimits[0] = 0.5f, record.AngleLimits[1] = -0.5f;
        test::ExpectRecordsNear(Convert(kTilted, record), c.want, 1e-5f);
        const TNcParamBlock nc = NcBlock();
        EXPECT_EQ(nc.StartX, 0.0f);
        EXPECT_EQ(nc.StartY, 0.0f);
        EXPECT_EQ(nc.EndX, 0.0f);
        EXPECT_EQ(nc.EndY, 0.0f);
        EXPECT_EQ(nc.SafeZ, 2.0f);
    }
}

// XYZBC on the left side: the output point is (Z, -X, -Y), B = -A - 90 degrees; the first
// point of a contour comes twice as a start, with the angles of the start and the current
// ones; a path ends lifted to the safe height and at the pivot (-L, 0).
TEST_F(MultiAxisOutputTest, XyzbcWritesEachContoursFirstPointTwiceAndEndsEachPathAtThePivot) {
    const Records source = {Angles(0.1f, 0), Rec(op::ContourStart, 1, 2, 0),  Angles(0.2f, 0),
                            Rec(op::Point3D, 1, 2, 0.5f), Angles(0.3f, 0),    Rec(op::Point3D, 3, 2, 0.5f),
                            Rec(op::PathEnd, 0, 0, 0),    Rec(op::ContourStart, 5, 5, 0), Rec(op::Point3D, 5, 5, 1)};
    const float q = kPi / 2;
    const Records want = {
        Angles(0, -0.1f - q, 0), Rec(op::ContourStart, -2, -1, -2), Angles(0, -0.2f - q, 0),
        Rec(op::ContourStart, -2, -1, -2), Angles(0, -0.2f - q, 0), Rec(op::Point3D, 0.5f, -1, -2),
        Angles(0, -0.3f - q, 0), Rec(op::Point3D, 0.5f, -3, -2), Angles(0, -0.3f - q, 0),
        Rec(op::ContourStart, -2, -3, -2), Angles(0, 0, 0), Rec(op::ContourStart, -10, 0, 0),
        Rec(op::PathEnd, 0, 0, 0),
        // The next path starts from the pivot again.
        Angles(0, 0, 0), Rec(op::ContourStart, -10, 0, 0), Angles(0, -0.3f - q, 0), Rec(op::ContourStart, -2, -5, -5),
        Angles(0, -0.3f - q, 0), Rec(op::ContourStart, -2, -5, -5), Angles(0, -0.3f - q, 0),
        Rec(op::Point3D, 1, -5, -5)};
    test::ExpectRecordsNear(Convert(source, Record(kKinematicsXyzbcLeft)), want, 1e-5f);
    EXPECT_TRUE(script::BoxesShown().empty());
    const TNcParamBlock nc = NcBlock();
    EXPECT_EQ(nc.StartX, -10.0f);
    EXPECT_EQ(nc.EndX, -10.0f);
    EXPECT_EQ(nc.StartY, 0.0f);
    EXPECT_EQ(nc.EndY, 0.0f);
}

TEST_F(MultiAxisOutputTest, XyzbcTurnsThePointByTheCAngleAndClampsBAndC) {
    TProjectionRecord record = Record(kKinematicsXyzbcRight);
    record.Value2840 = 2;
    record.AngleLimits[0] = 1.0f, record.AngleLimits[1] = 0.0f;   // B
    record.AngleLimits[2] = 0.3f, record.AngleLimits[3] = -0.3f;  // C
    const Records out = Convert({Angles(2.0f, 0.5f), Rec(op::ContourStart, 0, 0, 0), Rec(op::Point3D, 1, 0, 0)}, record);
    // C = 0.5 limited to 0.3; (X, Z) = (1, 0) turned by -0.3; right side: (-Z, X, -Y);
    // B = A + 90 degrees limited to 1.
    const float x = std::cos(0.3f), z = -std::sin(0.3f);
    ASSERT_EQ(out.size(), 6u);
    test::ExpectRecordsNear({out[4], out[5]}, {Angles(0, 1.0f, 0.3f), Rec(op::Point3D, -z, x, 0)}, 1e-5f);
    EXPECT_EQ(NcBlock().StartX, 10.0f);
}

// A travel start (at X = -safe height on the left, +safe height on the right) that
// reaches the cutting points warns; the output is written all the same.
TEST_F(MultiAxisOutputTest, ATravelMoveReachingTheCuttingPointsWarnsAndTheOutputGoesOn) {
    struct Case {
        int16_t kinematics, side;
        float depth;
        bool warns;
    };
    const Case cases[] = {{kKinematicsXyzbcLeft, 1, 0.5f, false},
                          {kKinematicsXyzbcLeft, 1, -3.0f, true},
                          {kKinematicsXyzbcRight, 2, 0.5f, false},
                          {kKinematicsXyzbcRight, 2, -3.0f, true}};
    const std::string warning = DosTextToAnsi("Leerbewegungen k\x94nnen zur Kollision");
    for (const Case& c : cases) {
        const size_t shown = script::BoxesShown().size();
        TProjectionRecord record = Record(c.kinematics);
        record.Value2840 = c.side;
        if (c.warns) script::PushBoxAnswer(platform::IDOK);
        const Records out = Convert({Rec(op::ContourStart, 1, 1, 0), Rec(op::Point3D, 1, 1, c.depth),
                                     Rec(op::Point3D, 2, 1, c.depth), Rec(op::PathEnd, 0, 0, 0)},
                                    record);
        EXPECT_EQ(BoxShows(warning, shown), c.warns) << c.kinematics << " " << c.depth;
        EXPECT_EQ(out.size(), 13u) << c.kinematics << " " << c.depth;
    }
}

TEST_F(MultiAxisOutputTest, TheTravelWarningIsInTheChosenLanguage) {
    const struct {
        const char* language;
        const char* text;  // Windows code page
    } cases[] = {
        {"DE", "Leerbewegungen k\xF6nnen zur Kollision\r\nf\xFChren. Erh\xF6hen Sie die Flugh\xF6he!"},
        {"EN", "Rapid moves may lead to a collision.\r\nRaise the clearance height!"},
    };
    for (const auto& c : cases) {
        test::UseMessagesOf(c.language);
        const size_t shown = script::BoxesShown().size();
        TProjectionRecord record = Record(kKinematicsXyzbcLeft);
        record.Value2840 = 1;
        script::PushBoxAnswer(platform::IDOK);
        Convert({Rec(op::ContourStart, 1, 1, 0), Rec(op::Point3D, 1, 1, -3.0f), Rec(op::Point3D, 2, 1, -3.0f),
                 Rec(op::PathEnd, 0, 0, 0)},
                record);
        ASSERT_EQ(script::BoxesShown().size(), shown + 1) << c.language;
        EXPECT_EQ(script::BoxesShown().back().text, c.text) << c.language;
    }
    test::UseMessagesOf("DE");
}

// The menu: items 1 to 4 set the kinematics (2 to 4 with their forms), item 5 without
// paths shows error 42 and the menu opens again, item 7 opens the description.
TEST_F(MultiAxisOutputTest, TheMenuSetsTheKinematicsRunsTheFormsAndOpensTheDescription) {
    static std::vector<int16_t> choices;
    static std::vector<std::string> captions;
    MultiAxisMenuTestSeam = [](TChoiceMenu& menu) {
        EXPECT_EQ(menu.Items[4].str(), GetMessageText(2966, -39));
        menu.Choice = choices.empty() ? 0 : choices.front();
        if (!choices.empty()) choices.erase(choices.begin());
    };
    TiltFormTestSeam = [](const std::string& caption, TParamForm& form, int16_t count, const std::string& picture,
                          int16_t, int16_t) {
        captions.push_back(caption + " " + picture);
        for (int i = 0; i < count; ++i) form[static_cast<size_t>(i)].Value = 10.0f * static_cast<float>(i + 1);
        form[kParamFormFields - 1].Decimals = 8;
    };
    test::WriteFileBytes(ProgramFolder + kMultiAxisDocument, {'{', '}'});
    platform::ClearDocumentsOpened();
    choices = {1, 2, 4, 5, 7, 0};
    script::PushBoxAnswer(platform::IDOK);  // error 42 of item 5
    TProjectionRecord record = Record(kKinematicsXyz);
    RunMultiAxisOutput(record);
    EXPECT_TRUE(choices.empty());
    EXPECT_EQ(captions, (std::vector<std::string>{GetMessageText(2962, -39) + " _MFORMLIEGEND",
                                                  GetMessageText(2963, -39) + " _MFORMSTEHEND"}));
    EXPECT_TRUE(BoxShows(DosTextToAnsi(GetMessageText(42, -39))));
    TProjectionRecord stored{};
    ReadParamSection(kProjectionSection, &stored, sizeof stored);
    for (const TProjectionRecord* r : {&record, &stored}) {
        EXPECT_EQ(+r->Kinematics, kKinematicsXyzbcRight);
        EXPECT_EQ(+r->Value2840, 2);
        EXPECT_NEAR(+r->AngleLimits[2], 30 * kDeg, 1e-6);  // standing form, row 3
        EXPECT_FLOAT_EQ(+r->Values2808[1], 50.0f);           // swivel length, row 5
        EXPECT_FLOAT_EQ(+r->Values2808[2], 60.0f);           // safe height, row 6
        EXPECT_NEAR(+r->Values2808[0], 30 * kDeg, 1e-6);     // B direction from the lying form
    }
    ASSERT_EQ(platform::DocumentsOpened().size(), 1u);
    EXPECT_EQ(platform::DocumentsOpened()[0], ProgramFolder + kMultiAxisDocument);
}

// Item 6 converts the PLayer files into the layer chosen and puts section 14 back.
TEST_F(MultiAxisOutputTest, CopyingIntoALayerKeepsSection14ByteForByte) {
    test::WriteRecordFile(Path("PLayer0.TMP"),
                          {Rec(op::ExtentsMin, 0, 0, 0), Rec(op::ExtentsMax, 3, 2, 0), Rec(op::HeaderThird, 0, 0, 0),
                           Rec(op::HeaderFourth, 0, 0, 0), Rec(op::ToolGeometry, 1, 1, 1), Rec(op::ToolBall, 0, 0, 0),
                           Rec(op::ToolName1, 0, 0, 0), Rec(op::ToolName2, 0, 0, 0), Rec(op::ToolZero, 0, 0, 0),
                           Rec(op::ToolFunction, 33, 0, 0), Rec(op::ToolFeed, 0, 0, 0), Rec(op::ToolSpeed, 0, 0, 0),
                           Angles(0, 0), Rec(op::ContourStart, 1, 2, 0), Angles(0.1f, 0.2f),
                           Rec(op::Point3D, 1, 2, 0.5f), Angles(0.1f, 0.2f), Rec(op::Point3D, 3, 2, 0.5f)});
    std::vector<uint8_t> before(sizeof(TNcParamBlock));
    ReadParamSection(kNcParamSection, before.data(), static_cast<uint16_t>(before.size()));
    static std::vector<int16_t> choices;
    choices = {6};
    MultiAxisMenuTestSeam = [](TChoiceMenu& menu) {
        menu.Choice = choices.empty() ? 0 : choices.front();
        if (!choices.empty()) choices.erase(choices.begin());
    };
    TProjectionRecord record = Record(kKinematicsXyzbcLeft);
    test::QueueStages({test::ClickAt(ButtonX(4), ButtonY(4))});
    RunMultiAxisOutput(record);
    test::FinishStages();
    std::vector<uint8_t> after(sizeof(TNcParamBlock));
    ReadParamSection(kNcParamSection, after.data(), static_cast<uint16_t>(after.size()));
    EXPECT_TRUE(before == after);
    const Records layer = test::ReadRecordFile(Path("Layer4.TMP"));
    size_t starts = 0, angles = 0;
    for (const TVectorRecord& r : layer) {
        starts += r.Op == op::ContourStart ? 1 : 0;
        angles += r.Op == op::RotaryAngles ? 1 : 0;
    }
    EXPECT_EQ(starts, 4u);  // the start twice, the lift and the pivot
    EXPECT_EQ(angles, 6u);
    EXPECT_EQ(LayerRecordCount[4], static_cast<int32_t>(layer.size()));
}

}  // namespace
}  // namespace zevo
