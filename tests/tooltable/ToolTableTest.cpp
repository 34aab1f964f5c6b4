/*
 * Checks tool records: how they are filled, validated, upgraded, described as text and stored per
 * layer. A test takes a record from Complete() or from the default and init functions, changes a
 * few fields and compares what the tool table functions return. Stored records and CurrentLayer
 * are global state, so a test that asks about the current tool first stores a record and then
 * selects its layer. Message boxes are scripted: the answer is queued before the call that opens
 * the box, and the boxes shown are read back afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "core/Colours.h"
#include "core/Geometry.h"
#include "core/ParamStore.h"
#include "core/ToolRecord.h"
#include "core/VectorChannels.h"
#include "platform/Script.h"
#include "support/TestSupport.h"
#include "tooltable/ToolTable.h"

namespace zevo {
namespace {

namespace script = platform::script;

class ToolTableTest : public test::ProgramFolderTest {
protected:
    // The base class is set up first and torn down last, so the parameter store is filled and
    // reset while the base fixture is still in force.
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadOrSaveParamStore(true);
        SetAllParamDefaults();
    }
    void TearDown() override {
        ResetParamStore();
        ProgramFolderTest::TearDown();
    }

    // A record that passes ValidateToolRecord with mask 31, so a test can spoil single fields and
    // know that nothing else is missing. VXY is not set here: InitToolRecord supplies it, and the
    // validation test has to zero it to make it missing.
    static TToolRecord Complete() {
        TToolRecord t;
        InitToolRecord(t, 1);
        t.FEt = 1;
        t.FrS = 0.5f;
        t.WSt = 3;
        return t;
    }
};

TEST_F(ToolTableTest, EffectiveRadiusIsTheCutWidthOfTheCurrentLayersTool) {
    TToolRecord t = Complete();
    t.FrS = 0.25f;
    t.FWi = 0.0f;  // a straight cutter cuts with its tip radius at any depth
    t.SnR = 3.0f;
    StoreToolRecord(t, 5);
    CurrentLayer = 5;
    TToolRecord copy = t;
    EXPECT_FLOAT_EQ(GetCurrentToolEffectiveRadius(), GetToolCutWidth(copy));
    // This test stores nothing for layer 6, so the expected width is worked out from whatever
    // record the table returns for it.
    CurrentLayer = 6;
    TToolRecord other;
    GetToolRecord(other, 6);
    EXPECT_FLOAT_EQ(GetCurrentToolEffectiveRadius(), GetToolCutWidth(other));
}

TEST_F(ToolTableTest, DescribeToolGivesTheOneLineFormat) {
    TToolRecord t;
    InitToolRecord(t, 0);
    t.WSt = 3;
    t.FrS = 0.1f;
    t.FWi = 30;
    t.SnR = 3;
    t.FEt = 0.2f;
    t.Name = "V30 ";
    // FrK is absent here and appears in the second text once it is set. The blank after "FEt=" is
    // padding to six characters, while FrS fits its five exactly.
    EXPECT_EQ(DescribeTool(t), "T3 FrS=0.100 FWi=30.000 SnR=3.000 FEt= 0.200  V30");
    EXPECT_EQ(t.Name.str(), "V30");  // the record's name lost its trailing blank

    t.FrK = 0.25f;
    // 65535 - 65536 = -1, hence "T-1" in the text.
    t.WSt = 65535;  // read as a signed 16-bit number
    EXPECT_EQ(DescribeTool(t), "T-1 FrS=0.100 FrK=0.25 FWi=30.000 SnR=3.000 FEt= 0.200  V30");
}

TEST_F(ToolTableTest, FormatToolValueDropsZerosOnlyWhenWidthIsBelowThreeDecimals) {
    struct Case {
        int width, decimals;
        double value;
        const char* text;
    };
    // At width 0 the value 1.0 becomes "1.000" and then "1"; at width 3 it stays "1.000". A short
    // number is padded on the left, and 123.5 at width 5 grows to seven characters rather than
    // lose digits.
    const Case cases[] = {
        {0, 3, 1.0, "1"},         {0, 3, 0.5, "0.5"},       {0, 3, 0.25, "0.25"},  {0, 3, 1.205, "1.205"},
        {0, 3, 12.0, "12"},       {3, 3, 1.0, "1.000"},     {5, 3, 0.1, "0.100"},  {6, 3, 0.2, " 0.200"},
        {5, 3, 123.5, "123.500"}, {8, 2, 1e9, "10000000"},  {5, 0, 2.4, "    2"},  {2, 1, -1.26, "-1.3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatToolValue(c.width, c.decimals, c.value), c.text) << c.width << " " << c.decimals << " " << c.value;
    EXPECT_EQ(FormatToolNumber(42), "42");
    // 40000 - 65536 = -25536: the number wraps as a signed 16-bit value.
    EXPECT_EQ(FormatToolNumber(40000), "-25536");
}

TEST_F(ToolTableTest, ValidateShowsOnlyTheFirstMissingGroup) {
    TToolRecord t = Complete();
    // Depth and tool number are both missing, yet one box appears, and it speaks of the depth.
    t.FEt = 0;
    t.WSt = 0;
    script::PushBoxAnswer(1);
    EXPECT_FALSE(ValidateToolRecord(t, 31));
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_NE(script::BoxesShown()[0].text.find("tiefe"), std::string::npos);

    // BoxesShown keeps growing through the test, so the second failure is found at index 1 and the
    // count is 2.
    t = Complete();
    t.VXY = 0;
    t.WSt = 0;
    script::PushBoxAnswer(1);
    EXPECT_FALSE(ValidateToolRecord(t, 31));
    ASSERT_EQ(script::BoxesShown().size(), 2u);
    EXPECT_NE(script::BoxesShown()[1].text.find("Vorschub"), std::string::npos);

    t = Complete();
    // A complete record opens no box: no answer is queued and the count stays at 2.
    EXPECT_TRUE(ValidateToolRecord(t, 31));
    EXPECT_EQ(script::BoxesShown().size(), 2u);

    // Comparisons with NaN are false, so a check written as FEt <= 0 would let it pass. The depth
    // must count as missing unless it is truly above zero.
    t.FEt = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(CheckToolFields(t, 31), kToolNeedsDepth);
    EXPECT_EQ(MissingToolFieldMessage(CheckToolFields(t, 31)), 1031);
}

TEST_F(ToolTableTest, DefaultRecordsOfAnyColourAreDefault) {
    TToolRecord t;
    DefaultToolRecord(t, 7);
    EXPECT_TRUE(IsDefaultToolRecord(t));
    // Pen, Version and PathUsed are left out of the comparison with the default; a changed Spd is
    // not.
    t.Pen = 13;
    t.Version = 40;
    t.PathUsed = 12;
    EXPECT_TRUE(IsDefaultToolRecord(t));
    t.Spd = 1;
    EXPECT_FALSE(IsDefaultToolRecord(t));
}

TEST_F(ToolTableTest, OutOfRangeFieldsAreImplausible) {
    struct Case {
        const char* what;
        // Lambdas without captures convert to plain function pointers, so the table needs no
        // std::function.
        void (*change)(TToolRecord&);
        bool out;
    };
    // The limits themselves are allowed: 90 and 10000 pass while 90.5 and 10001 do not. NaN counts
    // as out of range, and the name is judged by its length field, set here without any text.
    const Case cases[] = {
        {"default", [](TToolRecord&) {}, false},
        {"FWi 90.5", [](TToolRecord& t) { t.FWi = 90.5f; }, true},
        {"FWi 90", [](TToolRecord& t) { t.FWi = 90.0f; }, false},
        {"Spd 500001", [](TToolRecord& t) { t.Spd = 500001.0f; }, true},
        {"WSt 10001", [](TToolRecord& t) { t.WSt = 10001; }, true},
        {"WSt 10000", [](TToolRecord& t) { t.WSt = 10000; }, false},
        {"SnR -1", [](TToolRecord& t) { t.SnR = -1.0f; }, true},
        {"EVZ 1000.5", [](TToolRecord& t) { t.EVZ = 1000.5f; }, true},
        {"Off NaN", [](TToolRecord& t) { t.Off = std::numeric_limits<float>::quiet_NaN(); }, true},
        {"name 41", [](TToolRecord& t) { t.Name.len = 41; }, true},
    };
    for (const Case& c : cases) {
        TToolRecord t;
        DefaultToolRecord(t, 0);
        c.change(t);
        EXPECT_EQ(IsToolRecordOutOfRange(t), c.out) << c.what;
    }
}

TEST_F(ToolTableTest, UpgradeRaisesOlderRecordsOnly) {
    TToolRecord t = Complete();
    t.PlungeAngle = 12;
    t.Reserved107 = 5;
    t.Reserved128 = 77;
    // A record that is already current must come back byte for byte, reserved fields included.
    TToolRecord current = t;
    UpgradeToolRecord(current);
    EXPECT_EQ(std::memcmp(&current, &t, sizeof t), 0);

    t.Version = 50;
    UpgradeToolRecord(t);
    EXPECT_EQ(t.Version, 53);
    // EXPECT_EQ takes its arguments by reference. The unary plus hands it a temporary value
    // instead of the field, since a reference cannot bind to a packed field.
    EXPECT_EQ(+t.PlungeAngle, 0.0f);
    EXPECT_EQ(t.Reserved107, 0);
    EXPECT_EQ(+t.Reserved128, 0u);
    EXPECT_EQ(+t.FEt, 1.0f);
}

TEST_F(ToolTableTest, StoredToolsComeBackAndCountAsDefined) {
    EXPECT_FALSE(AnyToolDefined(199));
    TToolRecord t = Complete();
    t.Name = "Stichel";
    StoreToolRecord(t, 120);
    // The argument is the last layer looked at, itself included: 119 stops short of the stored
    // tool and 120 finds it.
    EXPECT_FALSE(AnyToolDefined(119));
    EXPECT_TRUE(AnyToolDefined(120));
    TToolRecord back;
    GetToolRecord(back, 120);
    EXPECT_EQ(std::memcmp(&back, &t, sizeof t), 0);

    // Layer 50 lies just past the range that is reset, so its name must survive.
    StoreToolRecord(t, 50);
    ResetFirstFiftyTools();
    GetToolRecord(back, 50);
    EXPECT_EQ(back.Name.str(), "Stichel");
}

TEST_F(ToolTableTest, CurrentToolNeedsRadiiAboveFiveMicrons) {
    TToolRecord t = Complete();
    t.FrS = 0;
    t.FrK = 0.004f;
    StoreToolRecord(t, 2);
    CurrentLayer = 2;
    // A radius of 0.004 is enough for the field check, which then reports no missing group, but it
    // is below the 0.005 that a usable current tool needs.
    EXPECT_EQ(CheckToolFields(t, kToolNeedsRadius), 0);
    EXPECT_FALSE(IsCurrentToolUsable());
    t.FrK = 0.006f;
    // The table holds its own copy, so the new radius counts only after the record is stored
    // again.
    StoreToolRecord(t, 2);
    EXPECT_TRUE(IsCurrentToolUsable());
}

TEST_F(ToolTableTest, PenColoursAndLaserTools) {
    EXPECT_EQ(PenToRgb(15), 0xFFFFFFu);
    EXPECT_EQ(PenToRgb(0), 0u);
    EXPECT_EQ(PenToRgb(32), 0u);
    EXPECT_EQ(PenToRgb(4), PenToRgb(6));
    EXPECT_EQ(PenToRgb(1), 0x800000u);
    EXPECT_EQ(PenToRgb(26), 0x0000FFu);

    TToolRecord laser;
    // The width 0.3 is halved to the radius 0.15, which goes into both FrS and SnR.
    MakeLaserToolRecord(laser, 5, 0.3f);
    EXPECT_EQ(laser.Name.str(), "Laser");
    EXPECT_FLOAT_EQ(+laser.FrS, 0.15f);
    EXPECT_FLOAT_EQ(+laser.SnR, 0.15f);
    EXPECT_EQ(+laser.WSt, 1);
    EXPECT_EQ(+laser.Pen, GetPenColour(5));
    EXPECT_FALSE(IsToolComplete(laser));  // FEt 0: a laser cuts no depth

    EXPECT_EQ(GetToolSourceIconName(50), "FrKorr2D");
    EXPECT_EQ(GetToolSourceIconName(0x100 + 70), "Bohrung");
    EXPECT_EQ(GetToolSourceIconName(81), "leer");
    EXPECT_EQ(GetToolSourceIconName(22), "PSchraege");
}

}  // namespace
}  // namespace zevo
