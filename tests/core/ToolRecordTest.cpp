/*
 * Checks the default contents of the tool-related parameter sections and the routines that work on
 * tool records and arc feeds. The fixture empties the parameter store and loads it without a
 * parameter file, so the section tests start from rebuilt defaults. Sections are read as raw bytes
 * and compared at fixed offsets, which pins the stored layout as well as the values. Other tests
 * read the same sections into structures, change them and call the routines under test. The field
 * check needs no store and therefore runs outside the fixture.
 */
#include "core/ToolRecord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/ParamStore.h"
#include "support/TestSupport.h"
#include "tooltable/ToolTable.h"

namespace zevo {
namespace {

using Bytes = std::vector<uint8_t>;

// Copies the four bytes instead of casting the pointer, because offsets such as 42 or 33 are not
// aligned for a float.
float FloatAt(const Bytes& b, size_t offset) {
    float f;
    std::memcpy(&f, &b[offset], 4);
    return f;
}
// Puts the low byte first; the cast turns 0xFFFF into -1, which the multi-pass entries rely on.
int16_t I16At(const Bytes& b, size_t offset) { return static_cast<int16_t>(b[offset] | (b[offset + 1] << 8)); }

class ToolRecordTest : public test::ProgramFolderTest {
protected:
    // The base class goes first and the reset comes before the load, so nothing kept from an
    // earlier test can hide a wrong default.
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ResetParamStore();
        LoadParamStore();  // no "ZEVO.PAR": a rebuilt store
    }
    void TearDown() override {
        ResetParamStore();
        ProgramFolderTest::TearDown();
    }
    // Takes the length from ParamSectionSize, so the size assertions in the tests check that table
    // too.
    static Bytes Section(int16_t n) {
        Bytes b(ParamSectionSize[n]);
        ReadParamSection(n, b.data(), static_cast<uint16_t>(b.size()));
        return b;
    }
};

// ---- The tool table of a rebuilt store ------------------------------------------------

TEST_F(ToolRecordTest, RebuiltToolTableHoldsTwoHundredDefaultTools) {
    const Bytes table = Section(kToolTableSection);
    ASSERT_EQ(table.size(), 28000u);
    for (size_t i = 0; i < 200; ++i) {
        SCOPED_TRACE("tool " + std::to_string(i));
        // Records lie 140 bytes apart, and 200 x 140 gives the 28000 bytes above; tool 199 starts
        // at 27860.
        const size_t t = i * 140;
        EXPECT_EQ(table[t + 0], 53) << "version";
        EXPECT_EQ(table[t + 1], 0) << "name length";
        EXPECT_EQ(FloatAt(table, t + 42), 0.0f) << "FEt";
        EXPECT_EQ(FloatAt(table, t + 46), 0.5f) << "Off";
        EXPECT_EQ(FloatAt(table, t + 62), 2.0f) << "SnR";
        EXPECT_EQ(FloatAt(table, t + 66), 2.0f) << "VXY";
        EXPECT_EQ(FloatAt(table, t + 70), 1.0f) << "EVZ";
        EXPECT_EQ(I16At(table, t + 82), 0) << "WSt";
        for (size_t k = 86; k < 140; ++k) EXPECT_EQ(table[t + k], 0) << "byte " << k;
        TToolRecord tool;
        GetToolRecord(tool, static_cast<int16_t>(i));
        EXPECT_FALSE(IsToolComplete(tool)) << "a default tool has no cutting depth";
    }
}

// The expected colours fit a count that restarts every 50 slots and repeats every 27 within them.
// Slot 77 becomes 27, then 0, and gives 8 like slot 0; slot 199 becomes 49, then 22, and gives 27
// like slot 49.
TEST_F(ToolRecordTest, DefaultToolsTakeThePenColourOfTheirLayer) {
    const struct {
        int16_t slot;
        uint16_t colour;
    } kCases[] = {{0, 8},   {1, 6},   {2, 2},   {4, 1},   {6, 14},  {10, 13}, {11, 16},
                  {26, 31}, {27, 8},  {28, 6},  {49, 27}, {50, 8},  {77, 8},  {199, 27}};
    for (const auto& c : kCases) {
        TToolRecord tool;
        GetToolRecord(tool, c.slot);
        EXPECT_EQ(uint16_t{tool.Pen}, c.colour) << "slot " << c.slot;
    }
    // A slot below the table still yields a colour, the same one as slot 1.
    EXPECT_EQ(ToolSlotPenColour(-1), 6);
}

// ---- The other tool sections ----------------------------------------------------------

TEST_F(ToolRecordTest, MultiPassSetUpDefaults) {
    const Bytes s = Section(kMultiPassSection);
    ASSERT_EQ(s.size(), 49u);
    for (size_t k = 0; k < 16; ++k) EXPECT_EQ(s[k], 0);
    // Ten entries of three bytes, a 16-bit number and one byte, follow the 16 zero bytes. The last
    // one ends at byte 45, so the three letters fill 46 to 48.
    for (int e = 0; e < 10; ++e) {
        EXPECT_EQ(I16At(s, 16 + e * 3), e == 0 ? 0 : -1) << "entry " << e;
        EXPECT_EQ(s[18 + e * 3], 51) << "entry " << e;
    }
    EXPECT_EQ(std::string(s.begin() + 46, s.end()), "ZSE");
}

TEST_F(ToolRecordTest, DashPatternDefaults) {
    const Bytes s = Section(kDashPatternSection);
    ASSERT_EQ(s.size(), 217u);
    EXPECT_EQ(s[0], 1);
    const struct {
        uint8_t count;
        // The first value is the sum of the magnitudes of the others, and count leaves it out: 1.4
        // + 0.6 = 2.0 with a count of 2.
        std::vector<float> values;
    } kBlocks[4] = {
        {2, {1.0f, 0.75f, -0.25f}},
        {2, {2.0f, 1.4f, -0.6f}},
        {4, {1.0f, 0.5f, -0.25f, 0.0f, -0.25f}},
        {4, {2.1f, 1.0f, -0.5f, 0.1f, -0.5f}},
    };
    for (size_t b = 0; b < 4; ++b) {
        SCOPED_TRACE("block " + std::to_string(b + 1));
        // A block takes 54 bytes, two single bytes and 13 floats, so four blocks after the leading
        // byte make 217.
        const size_t at = 1 + b * 54;
        EXPECT_EQ(s[at], 0);
        EXPECT_EQ(s[at + 1], kBlocks[b].count);
        for (size_t v = 0; v < 13; ++v) {
            const float want = v < kBlocks[b].values.size() ? kBlocks[b].values[v] : 0.0f;
            EXPECT_EQ(FloatAt(s, at + 2 + v * 4), want) << "value " << v;
        }
    }
}

TEST_F(ToolRecordTest, ArcFitAndLayerSliceDefaults) {
    const Bytes arcs = Section(kArcFitSection);
    ASSERT_EQ(arcs.size(), 117u);
    EXPECT_EQ(FloatAt(arcs, 0), 10.0f);
    const float kRadii[14] = {0.5f, 1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000};
    const float kPercents[14] = {5, 10, 20, 30, 40, 50, 60, 70, 80, 90, 95, 100, 100, 100};
    // The 14 radii start at byte 4 and their percentages at 60, so index i pairs a limit with its
    // feed share.
    for (size_t i = 0; i < 14; ++i) {
        EXPECT_EQ(FloatAt(arcs, 4 + i * 4), kRadii[i]);
        EXPECT_EQ(FloatAt(arcs, 60 + i * 4), kPercents[i]);
    }
    EXPECT_EQ(arcs[116], 0);

    const Bytes slices = Section(kLayerSliceSection);
    ASSERT_EQ(slices.size(), 81u);
    // Three arrays of 11 follow each other: 16-bit numbers from 0, letters from 22 and floats from
    // 33, ending at 77.
    for (size_t i = 0; i < 11; ++i) {
        EXPECT_EQ(I16At(slices, i * 2), 1);
        EXPECT_EQ(slices[22 + i], 'L');
        EXPECT_EQ(FloatAt(slices, 33 + i * 4), 45.0f);
    }
    for (size_t k = 77; k < 81; ++k) EXPECT_EQ(slices[k], 0);

    const Bytes marks = Section(kPathCheckMarkSection);
    ASSERT_EQ(marks.size(), 4002u);
    for (uint8_t b : marks) ASSERT_EQ(b, 0);
}

// ---- Feed by arc radius -----------------------------------------------------------------

TEST_F(ToolRecordTest, ArcFeedFollowsTheRadiusTable) {
    TArcFitSettings s;
    ReadParamSection(kArcFitSection, &s, sizeof s);
    const struct {
        float radius;
        int32_t percent;
    } kCases[] = {
        {3.0f, 23},     // between 2 mm (20 %) and 5 mm (30 %)
        {0.5f, 5},      {0.1f, 5},     {0.0f, 5},  {-4.0f, 5},
        {2.0f, 20},     {7.5f, 35},    {1.5f, 15}, {750.0f, 92},  // 92.5 rounds to even
        {10000.0f, 100}, {50000.0f, 100},
        {std::numeric_limits<float>::quiet_NaN(), 5},
    };
    for (const auto& c : kCases) EXPECT_EQ(ArcFeedPercent(s, c.radius), c.percent) << "radius " << c.radius;
    // The result is 23 % of the 10.0 at the start of the section, so the rounded percentage is
    // used; the path's feed of 100 only acts as an upper limit.
    EXPECT_FLOAT_EQ(ArcFeedForRadius(s, 3.0f, 100.0f), 2.3f);
    EXPECT_FLOAT_EQ(ArcFeedForRadius(s, 3.0f, 1.5f), 1.5f) << "never above the path's feed";
}

TEST_F(ToolRecordTest, ArcFeedWithLimitsOutOfOrderStaysFinite) {
    TArcFitSettings s;
    ReadParamSection(kArcFitSection, &s, sizeof s);
    // Equal limits leave an interval of width zero, where interpolation would divide by zero; the
    // percentage of the first of the two is expected.
    s.FeedRadii[3] = s.FeedRadii[2];  // two equal limits
    EXPECT_EQ(ArcFeedPercent(s, 2.0f), 20);
    s.FeedRadii[5] = 1.0f;  // a limit below the one before
    const int32_t p = ArcFeedPercent(s, 15.0f);
    EXPECT_GE(p, 0);
    EXPECT_LE(p, 100);
}

// ---- Completeness ------------------------------------------------------------------

TEST(ToolFields, CheckToolFieldsAndItsMessage) {
    TToolRecord complete;
    InitToolRecord(complete, 3);
    complete.FEt = 1.0f;
    complete.FrS = 0.1f;
    complete.WSt = 7;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* what;
        // The NaN arrives as an argument because a lambda that captured it could not convert to
        // this plain function pointer.
        void (*change)(TToolRecord&, float);
        uint8_t flags;
        uint8_t missing;
        // One message covers several missing fields and follows the lowest bit: 1 gives 1031, 2
        // gives 1032, 4 or 8 gives 1033, and 16 gives 1034. So 4 | 16 reports 1033.
        uint16_t message;
    } kCases[] = {
        {"complete", [](TToolRecord&, float) {}, 31, 0, 0},
        {"default record", [](TToolRecord& t, float) { InitToolRecord(t, 0); }, 31, 1 | 2 | 16, 1031},
        {"no depth and no number", [](TToolRecord& t, float) { t.FEt = 0; t.WSt = 0; }, 31, 1 | 16, 1031},
        {"no radius", [](TToolRecord& t, float) { t.FrS = 0; }, 31, 2, 1032},
        {"ball radius only", [](TToolRecord& t, float) { t.FrS = 0; t.FrK = 0.004f; }, 31, 0, 0},
        {"no feed and no number", [](TToolRecord& t, float) { t.VXY = 0; t.WSt = 0; }, 31, 4 | 16, 1033},
        {"negative plunge feed", [](TToolRecord& t, float) { t.EVZ = -1; }, 31, 8, 1033},
        {"no number", [](TToolRecord& t, float) { t.WSt = 0; }, 31, 16, 1034},
        {"depth not a number", [](TToolRecord& t, float n) { t.FEt = n; }, 31, 1, 1031},
        {"radii not numbers", [](TToolRecord& t, float n) { t.FrS = n; t.FrK = n; }, 31, 2, 1032},
        {"only the asked fields", [](TToolRecord& t, float) { t.FEt = 0; t.WSt = 0; }, 2 | 4 | 8, 0, 0},
        {"feed asked alone", [](TToolRecord& t, float) { t.VXY = 0; t.EVZ = 0; }, 4, 4, 1033},
    };
    for (const auto& c : kCases) {
        TToolRecord t = complete;
        c.change(t, nan);
        const uint8_t missing = CheckToolFields(t, c.flags);
        EXPECT_EQ(missing, c.missing) << c.what;
        EXPECT_EQ(MissingToolFieldMessage(missing), c.message) << c.what;
        // IsToolComplete takes no flags, so it is only comparable where all five fields were asked
        // for.
        if (c.flags == 31) {
            EXPECT_EQ(IsToolComplete(t), c.missing == 0) << c.what;
        }
    }
}

// ---- The tool table routines ---------------------------------------------------------

TEST_F(ToolRecordTest, ResetFirstFiftyToolsKeepsTheOthers) {
    std::vector<TToolRecord> tools(200);
    ReadParamSection(kToolTableSection, tools.data(), 28000);
    // The picks include both sides of the limit, 49 and 50, and both ends of the table.
    for (int i : {0, 23, 49, 50, 199}) {
        tools[i].FEt = 3.0f;
        tools[i].Name = "Fraeser";
        tools[i].Pen = 200;
        tools[i].Reserved128 = 0xDEADBEEF;
    }
    WriteParamSection(kToolTableSection, tools.data(), 28000);

    ResetFirstFiftyTools();

    for (int i : {0, 23, 49}) {
        TToolRecord t, want;
        GetToolRecord(t, static_cast<int16_t>(i));
        InitToolRecord(want, static_cast<int16_t>(ToolSlotPenColour(static_cast<int16_t>(i))));
        // Comparing whole records also shows that the name and the reserved bytes were reset, not
        // just the visible fields.
        EXPECT_EQ(std::memcmp(&t, &want, sizeof t), 0) << "tool " << i;
    }
    for (int i : {50, 199}) {
        TToolRecord t;
        GetToolRecord(t, static_cast<int16_t>(i));
        EXPECT_EQ(std::memcmp(&t, &tools[i], sizeof t), 0) << "tool " << i;
    }
}

TEST_F(ToolRecordTest, ToolNumberOutsideTheTableGivesADefaultRecord) {
    for (int16_t n : {int16_t{-1}, int16_t{200}, int16_t{32767}}) {
        TToolRecord t;
        // The filler makes a field that GetToolRecord leaves untouched show up as a wrong value.
        std::memset(static_cast<void*>(&t), 0x5A, sizeof t);
        GetToolRecord(t, n);
        EXPECT_EQ(t.Version, 53) << n;
        EXPECT_EQ(float{t.SnR}, 2.0f) << n;
        EXPECT_TRUE(t.Name.empty()) << n;
    }
}

}  // namespace
}  // namespace zevo
