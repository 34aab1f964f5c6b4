// The cone kind: its depth, its relation to the cylinder, the sign of the heights in the
// loop and the refusals.
#include "projection/ConeProjection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ProjectionSections.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "projection/CylinderProjection.h"
#include "projection/ProjectionCommands.h"
#include "support/CommandCodes.h"
#include "support/ProjectionScreen.h"
#include "support/TestSupport.h"
#include "support/ViewScreen.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

namespace script = platform::script;

class ConeProjectionTest : public test::ProjectionScreenTest {
protected:
    void SetUp() override {
        ProjectionScreenTest::SetUp();
        PlateRect = TWorldRect{0, 0.0f, 0.0f, 0, 200.0f, 100.0f};
    }

    // A cone along X at Y 50 over the plate 0..200 x 0..100.
    static TProjectionRecord Cone(float r1, float h1, float r2, float h2) {
        TProjectionRecord r{};
        ReadParamSection(kProjectionSection, &r, sizeof r);
        r.ConeAxisIsX = 1;
        r.ConePosition = 50.0f;
        r.ConeRadius1 = r1;
        r.ConeHeight1 = h1;
        r.ConeRadius2 = r2;
        r.ConeHeight2 = h2;
        r.ToolRadius = 0.0f;
        return r;
    }
};

// Equal ends give the cylinder's depths at every point, trough and bar alike.
TEST_F(ConeProjectionTest, EqualEndsGiveTheCylinder) {
    for (float h : {10.0f, -8.0f}) {
        TProjectionRecord r = Cone(40.0f, h, 40.0f, h);
        r.AxisIsX = 1;
        r.AxisPosition = 50.0f;
        r.CylinderRadius = 40.0f;
        r.CylinderHeight = h;
        TConeSurface cone;
        ASSERT_TRUE(SetUpConeSurface(r, false, cone));
        TCylinderSurface cylinder;
        SetUpCylinderSurface(r, false, cylinder);
        for (float x = -20.0f; x <= 220.0f; x += 37.0f)
            for (float y = -10.0f; y <= 110.0f; y += 3.5f)
                EXPECT_NEAR(ConeDepth(cone, x, y), CylinderDepth(cylinder, x, y), 1e-4f) << h << " " << x << " " << y;
    }
}

// On the axis of a trough the depth runs linearly from H1 to H2 and goes on beyond the
// plate; a bar's crest lies 0 deep at the end with the larger height and |H1| - |H2| deep
// at the other, its base |Hmax| deep.
TEST_F(ConeProjectionTest, DepthsAlongTheAxisAndAcrossIt) {
    struct Case {
        float h1, h2, x, y, depth;
    } cases[] = {
        {6.0f, 2.0f, 0.0f, 50.0f, 6.0f},     {6.0f, 2.0f, 100.0f, 50.0f, 4.0f},
        {6.0f, 2.0f, 200.0f, 50.0f, 2.0f},   {6.0f, 2.0f, 250.0f, 50.0f, 1.0f},
        {6.0f, 2.0f, 100.0f, 99.0f, 0.0f},   {-6.0f, -2.0f, 0.0f, 50.0f, 0.0f},
        {-6.0f, -2.0f, 200.0f, 50.0f, 4.0f}, {-2.0f, -6.0f, 0.0f, 50.0f, 4.0f},
        {-2.0f, -6.0f, 200.0f, 50.0f, 0.0f}, {-6.0f, -2.0f, 100.0f, 0.0f, 6.0f},
    };
    for (const Case& c : cases) {
        TConeSurface s;
        ASSERT_TRUE(SetUpConeSurface(Cone(40.0f, c.h1, 40.0f, c.h2), false, s));
        EXPECT_NEAR(ConeDepth(s, c.x, c.y), c.depth, 1e-4f) << c.h1 << " " << c.h2 << " " << c.x << " " << c.y;
    }
}

// A plate without extent along the axis is refused with message 27; so is a ball larger
// than a trough's radius, whose radius is then taken as 0.
TEST_F(ConeProjectionTest, RefusalsShowMessage27) {
    PlateRect = TWorldRect{0, 5.0f, 0.0f, 0, 5.0f, 100.0f};
    TConeSurface s;
    script::PushBoxAnswer(platform::IDOK);
    size_t boxes = script::BoxesShown().size();
    EXPECT_FALSE(SetUpConeSurface(Cone(40.0f, 6.0f, 40.0f, 2.0f), false, s));
    ASSERT_EQ(script::BoxesShown().size(), boxes + 1);
    EXPECT_EQ(ConeDepth(s, 5.0f, 50.0f), 0.0f);

    PlateRect = TWorldRect{0, 0.0f, 0.0f, 0, 200.0f, 100.0f};
    TProjectionRecord r = Cone(3.0f, 2.0f, 40.0f, 2.0f);
    r.ToolRadius = 5.0f;
    script::PushBoxAnswer(platform::IDOK);
    boxes = script::BoxesShown().size();
    EXPECT_TRUE(SetUpConeSurface(r, true, s));
    EXPECT_EQ(script::BoxesShown().size(), boxes + 1);
    EXPECT_EQ(s.R1, 0.0f);
    EXPECT_FLOAT_EQ(s.R1 + s.DR, 35.0f);
}

std::vector<uint16_t> g_codes;
void NextConeCode() { test::TakeNextCommandCode(g_codes); }

// Editing H1 from 3 to -2 makes H2 negative; the record is stored when the loop ends.
TEST_F(ConeProjectionTest, AHeightTypedInTheLoopTurnsTheOtherEndsSign) {
    g_codes = {8753, 8751};
    ProjectionWaitForCommandHook = NextConeCode;
    TProjectionRecord r = Cone(40.0f, 3.0f, 30.0f, 1.5f);
    script::TypeText("-2\r");
    RunConeProjection(r);
    ProjectionWaitForCommandHook = nullptr;
    TProjectionRecord stored{};
    ReadParamSection(kProjectionSection, &stored, sizeof stored);
    EXPECT_FLOAT_EQ(+stored.ConeHeight1, -2.0f);
    EXPECT_FLOAT_EQ(+stored.ConeHeight2, -1.5f);
    EXPECT_EQ(stored.ConeAxisIsX, 0);
    EXPECT_STREQ(ConeKindPicture(stored), "ProjBKegYE");
}

// After every code the side menu shows each value the kind edits from it, the two heights
// included, as they stand after the code.
TEST_F(ConeProjectionTest, TheCaptionsShowEveryValueTheMenuEdits) {
    static std::map<int, std::string> captions;
    captions.clear();
    g_codes = {8753};
    ProjectionWaitForCommandHook = NextConeCode;
    ProjectionMenuSuffixHook = [](int index, const std::string& text) { captions[index] = text; };
    TProjectionRecord r = Cone(40.0f, 3.0f, 30.0f, 1.5f);
    script::TypeText("-2\r");
    RunConeProjection(r);
    ProjectionWaitForCommandHook = nullptr;
    ProjectionMenuSuffixHook = nullptr;
    const std::map<int, std::string> want{{1, FormatNumber(8, 3, 50.0f)},  {2, FormatNumber(8, 3, 40.0f)},
                                          {3, FormatNumber(8, 3, 30.0f)},  {4, "   X"},
                                          {5, FormatNumber(8, 3, -2.0f)}, {6, FormatNumber(8, 3, -1.5f)}};
    EXPECT_EQ(captions, want);
}

}  // namespace
}  // namespace zevo
