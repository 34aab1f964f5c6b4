// Drilling cycles: peck drilling record by record, the record limit, and the hole paths of
// the machining properties (drilled, spiral and helical holes) with the tool they are given.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/CodePage.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ToolRecord.h"
#include "core/VectorRecords.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "toolpath/DrillCycles.h"
#include "tooltable/ToolTable.h"

namespace zevo {
namespace {

using Records = std::vector<TVectorRecord>;
namespace script = platform::script;

struct R {
    uint8_t op;
    double x, y, z;
};

void ExpectRecords(const std::vector<R>& expected, const Records& actual, const std::string& what) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(+actual[i].Op, expected[i].op) << what << " record " << i;
        EXPECT_NEAR(+actual[i].X, expected[i].x, 1e-6) << what << " record " << i;
        EXPECT_NEAR(+actual[i].Y, expected[i].y, 1e-6) << what << " record " << i;
        EXPECT_NEAR(+actual[i].Z, expected[i].z, 1e-6) << what << " record " << i;
    }
}

double RadiusOf(const TVectorRecord& r, double cx, double cy) { return std::hypot(r.X - cx, r.Y - cy); }

class DrillCyclesTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadOrSaveParamStore(true);
        SetAllParamDefaults();
        TToolRecord t{};
        DefaultToolRecord(t, 3);
        t.EVZ = 0.5f;
        t.FEt = 12;
        t.Off = 4;
        StoreToolRecord(t, 3);
        DefaultToolRecord(t, 1);  // tool 1 of the table differs from the tools the holes get
        t.EVZ = 9;
        t.FEt = 99;
        t.STi = 33;
        StoreToolRecord(t, 1);
        test::WriteRecordFile(Path("D.TMP"), {});
        test::WriteRecordFile(Path("VekAR2.TMP"), {});
    }
    void TearDown() override {
        ResetParamStore();
        ProgramFolderTest::TearDown();
    }
    Records Written(const char* name = "D.TMP") { return test::ReadRecordFile(Path(name)); }

    static TToolRecord HoleTool() {
        TToolRecord t{};
        DefaultToolRecord(t, 5);
        t.FEt = 6;
        t.STi = 2;
        t.BrZ = 1;
        t.EVZ = 0.7f;
        t.Sof = 0;
        return t;
    }
};

// From 0 to 10 in pecks of 3 with a retract of 2; feed pairs (op 155 Z = feed, op 156 X = feed,
// Y = FEt, Z = Off) only where the feed changes.
TEST_F(DrillCyclesTest, PeckDrillingRecordByRecord) {
    struct Case {
        const char* name;
        uint8_t kind;
        float firstFeed, returnFeed;
        std::vector<R> expected;
    };
    const Case cases[] = {
        {"kind 1, first feed as EVZ", 1, 0.5f, 1,
         {{11, 7, 8, 0}, {12, 7, 8, 3}, {12, 7, 8, 1}, {12, 7, 8, 2.8}, {12, 7, 8, 6}, {12, 7, 8, 4}, {12, 7, 8, 5.8},
          {12, 7, 8, 9}, {12, 7, 8, 7}, {12, 7, 8, 8.8}, {12, 7, 8, 10}}},
        {"kind 1, another first feed", 1, 0.25f, 1,
         {{11, 7, 8, 0}, {155, 0, 0, 0.25}, {156, 0.25, 12, 4}, {12, 7, 8, 3}, {12, 7, 8, 1}, {12, 7, 8, 2.8},
          {155, 0, 0, 0.5}, {156, 0.5, 12, 4}, {12, 7, 8, 6}, {12, 7, 8, 4}, {12, 7, 8, 5.8}, {12, 7, 8, 9},
          {12, 7, 8, 7}, {12, 7, 8, 8.8}, {12, 7, 8, 10}}},
        {"kind 2: a point at the top, return feed for every retract, a final retract", 2, 0.5f, 1,
         {{11, 7, 8, 0}, {12, 7, 8, 0}, {12, 7, 8, 3}, {155, 0, 0, 1}, {156, 1, 12, 4}, {12, 7, 8, 1}, {12, 7, 8, 2.8},
          {155, 0, 0, 0.5}, {156, 0.5, 12, 4}, {12, 7, 8, 6}, {155, 0, 0, 1}, {156, 1, 12, 4}, {12, 7, 8, 4},
          {12, 7, 8, 5.8}, {155, 0, 0, 0.5}, {156, 0.5, 12, 4}, {12, 7, 8, 9}, {155, 0, 0, 1}, {156, 1, 12, 4},
          {12, 7, 8, 7}, {12, 7, 8, 8.8}, {155, 0, 0, 0.5}, {156, 0.5, 12, 4}, {12, 7, 8, 10}, {155, 0, 0, 1},
          {156, 1, 12, 4}, {12, 7, 8, 0}}},
        {"kind 3: retracts as moves and a final retract", 3, 0.5f, 1,
         {{11, 7, 8, 0}, {12, 7, 8, 3}, {27, 7, 8, 1}, {27, 7, 8, 2.8}, {12, 7, 8, 6}, {27, 7, 8, 4}, {27, 7, 8, 5.8},
          {12, 7, 8, 9}, {27, 7, 8, 7}, {27, 7, 8, 8.8}, {12, 7, 8, 10}, {27, 7, 8, 0}}},
    };
    for (const Case& c : cases) {
        test::WriteRecordFile(Path("D.TMP"), {});
        WritePeckDrilling(Path("D.TMP"), 3, c.kind, 7, 8, 0, 10, 3, 2, c.firstFeed, c.returnFeed);
        ExpectRecords(c.expected, Written(), c.name);
    }
}

// The plunge takes its feeds from the tool of the given number: EVZ x percent for the first
// peck, 2 x EVZ to return.
TEST_F(DrillCyclesTest, DrillPlungeFeedsFromItsTool) {
    WriteDrillPlunge(Path("D.TMP"), 3, 2, 0, 0, 4, 8, 4, 1, 50);
    ExpectRecords({{11, 0, 0, 0}, {12, 0, 0, 0}, {155, 0, 0, 0.25}, {156, 0.25, 12, 4}, {12, 0, 0, 8},
                   {155, 0, 0, 1}, {156, 1, 12, 4}, {12, 0, 0, 0}},
                  Written(), "plunge");
}

// More than 995 collected records: warning 27, pecking stops, the final retract is still
// written, and the records all fit (kind 2 collects up to 1,005).
TEST_F(DrillCyclesTest, PeckingStopsAtTheRecordLimit) {
    script::PushBoxAnswer(platform::IDOK);
    WritePeckDrilling(Path("D.TMP"), 3, 2, 0, 0, 0, 100, 0.01f, 0.5f, 0.5f, 1);
    const Records r = Written();
    EXPECT_GT(r.size(), 995u);
    EXPECT_LE(r.size(), 1005u);
    EXPECT_EQ(+r.back().Op, op::Point3D);
    EXPECT_EQ(+r.back().Z, 0.0f);
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(script::BoxesShown()[0].text, DosTextToAnsi(GetMessageText(27, -39)));
}

// A hole of the tool's width is plunged with the values of the tool the hole was given (its
// depth per pass, retract and depth), not with tool 1 of the table.
TEST_F(DrillCyclesTest, DrillHoleOfTheToolsWidthPlungesWithItsTool) {
    TToolRecord tool = HoleTool();
    WriteDrillHole(TVectorRecord{op::Point, 2, 3, 0}, tool, -1, 1.5f, 1.5f);
    ExpectRecords({{11, 2, 3, 0}, {12, 2, 3, 2}, {12, 2, 3, 1}, {12, 2, 3, 1.8}, {12, 2, 3, 4}, {12, 2, 3, 3},
                   {12, 2, 3, 3.8}, {12, 2, 3, 6}},
                  Written("VekAR2.TMP"), "plunge");
}

TEST_F(DrillCyclesTest, HoleNarrowerThanTheToolIsRefused) {
    TToolRecord tool = HoleTool();
    const TVectorRecord centre{op::Point, 0, 0, 0};
    for (int entry = 0; entry < 3; ++entry) {
        script::PushBoxAnswer(platform::IDOK);
        if (entry == 0) WriteDrillHole(centre, tool, -1, 1, 1.5f);
        if (entry == 1) WriteSpiralHole(centre, tool, -1, 1, 1, 2, 1.5f);
        if (entry == 2) WriteHelicalDrilling(centre, tool, -1, 1, 3, 90, 1, 1.5f);
        EXPECT_TRUE(Written("VekAR2.TMP").empty()) << entry;
        ASSERT_EQ(script::BoxesShown().size(), static_cast<size_t>(entry + 1));
        EXPECT_NE(script::BoxesShown().back().text.find(DosTextToAnsi(GetMessageText(1425, -39))), std::string::npos)
            << entry;
    }
}

// A wider hole: passes on the helix circle (hole radius - tool radius) down to FEt; with an
// allowance (Sof) the passes stop short of it and a finishing circle at the full radius and
// depth follows, reached and left by lead curves. A depth per pass below 0.1 becomes FEt.
TEST_F(DrillCyclesTest, DrillHoleOnAHelix) {
    struct Case {
        const char* name;
        float sof, sti;
        double passRadius, passDepth;
    };
    const Case cases[] = {{"no allowance", 0, 2, 3, 6}, {"allowance 50 %", 50, 2, 2.25, 3}, {"no depth per pass", 0, 0, 3, 6}};
    for (const Case& c : cases) {
        test::WriteRecordFile(Path("VekAR2.TMP"), {});
        TToolRecord tool = HoleTool();
        tool.Sof = c.sof;
        tool.STi = c.sti;
        WriteDrillHole(TVectorRecord{op::Point, 10, 10, 0}, tool, -1, 4.5f, 1.5f);
        if (c.sti < 0.1f) {
            EXPECT_EQ(+tool.STi, +tool.FEt) << c.name;
        }
        const Records r = Written("VekAR2.TMP");
        ASSERT_FALSE(r.empty()) << c.name;
        double deepest = 0, deepestPass = 0;
        for (const TVectorRecord& rec : r) {
            deepest = std::max(deepest, static_cast<double>(rec.Z));
            if (std::fabs(RadiusOf(rec, 10, 10) - c.passRadius) < 1e-3) deepestPass = std::max(deepestPass, static_cast<double>(rec.Z));
            EXPECT_LE(RadiusOf(rec, 10, 10), 3 + 1e-3) << c.name << ": outside the hole";
        }
        EXPECT_NEAR(deepest, 6, 1e-5) << c.name;
        EXPECT_NEAR(deepestPass, c.passDepth, 1e-5) << c.name;
        int finishing = 0;
        for (const TVectorRecord& rec : r) finishing += rec.Z == 6.0f && std::fabs(RadiusOf(rec, 10, 10) - 3) < 1e-3;
        if (c.sof > 0) {
            EXPECT_GE(finishing, 73) << c.name;
        }
    }
}

TEST_F(DrillCyclesTest, SpiralHole) {
    struct Case {
        const char* name;
        int16_t style;
        float holeRadius;
        size_t circle;  // points of the closing circle
    };
    const Case cases[] = {{"helix", 1, 4, 0}, {"helix and a circle", 2, 4, 72}, {"a hole of the tool's width", 2, 1.5f, 0}};
    for (const Case& c : cases) {
        test::WriteRecordFile(Path("VekAR2.TMP"), {});
        TToolRecord tool = HoleTool();
        WriteSpiralHole(TVectorRecord{op::Point, 1, 1, 0}, tool, -1, c.holeRadius, 2, c.style, 1.5f);
        const Records r = Written("VekAR2.TMP");
        ASSERT_GE(r.size(), 2u) << c.name;
        EXPECT_EQ(+r.front().Op, op::ContourStart) << c.name;
        ExpectRecords({{12, 1, 1, 6}}, Records(r.end() - 1, r.end()), c.name);
        const double radius = c.holeRadius - 1.5;
        for (size_t i = 0; i + 1 < r.size(); ++i) EXPECT_NEAR(RadiusOf(r[i], 1, 1), radius, 1e-4) << c.name;
        if (radius == 0) {
            EXPECT_EQ(r.size(), 2u) << c.name;  // a move to the centre and the plunge
            continue;
        }
        // Clockwise, 2 mm per turn, no deeper than FEt; the circle at the helix's last depth.
        const double lastHelixZ = r[r.size() - 2 - c.circle].Z;
        EXPECT_LE(lastHelixZ, 6.0) << c.name;
        EXPECT_GT(lastHelixZ, 6.0 - 2.0 / 72) << c.name;
        for (size_t i = r.size() - 1 - c.circle; i + 1 < r.size(); ++i) EXPECT_EQ(+r[i].Z, lastHelixZ) << c.name;
        const double a1 = std::atan2(r[1].Y - 1, r[1].X - 1);
        EXPECT_NEAR(a1, -5 * M_PI / 180, 1e-5) << c.name;
    }
}

// The countersunk hole: bore layers out to the bore path radius, the cone as an inward
// spiral, the rest on a helix. At 90 degrees there is no cone: the hole goes on from the bore.
TEST_F(DrillCyclesTest, CountersinkOrSpiralDrill) {
    struct Case {
        const char* name;
        double angleDegrees;
        double coneDepth;
    };
    const Case cases[] = {{"45 degrees", 45, 3}, {"90 degrees: no cone", 90, 0}};
    for (const Case& c : cases) {
        test::WriteRecordFile(Path("D.TMP"), {});
        const bool stopped = WriteCountersinkOrSpiralDrill(Path("D.TMP"), -1, 3, 0, 0, 2, 5,
                                                           static_cast<float>(c.angleDegrees * M_PI / 180), 2, 8, 1, 0,
                                                           1, 30, 1, 100);
        EXPECT_FALSE(stopped) << c.name;
        const Records r = Written();
        ASSERT_FALSE(r.empty()) << c.name;
        double deepest = 0, widestBelowBore = 0, widestInBore = 0;
        for (const TVectorRecord& rec : r) {
            const double radius = RadiusOf(rec, 0, 0), z = rec.Z;
            deepest = std::max(deepest, z);
            if (z > 0 && z <= 2 + 1e-6) widestInBore = std::max(widestInBore, radius);
            if (z > 2 + 1e-4) widestBelowBore = std::max(widestBelowBore, radius);
            // Below the bore the hole narrows along the cone to the hole path radius.
            if (z > 2 + 1e-4 && z < 2 + c.coneDepth) {
                EXPECT_LE(radius, 5 - (z - 2) + 0.2) << c.name;
            }
            if (z >= 2 + c.coneDepth + 1e-4) {
                EXPECT_LE(radius, 2 + 1e-3) << c.name;
            }
        }
        EXPECT_NEAR(deepest, 8, 1e-5) << c.name;
        EXPECT_NEAR(widestInBore, 5, 1e-3) << c.name;
        if (c.coneDepth > 0) {
            EXPECT_GT(widestBelowBore, 4.5) << c.name;
        } else {
            EXPECT_LE(widestBelowBore, 2 + 1e-3) << c.name;
        }
    }
}

TEST_F(DrillCyclesTest, HelicalDrillingOfAMachiningProperty) {
    TToolRecord tool = HoleTool();
    tool.STi = 0;
    WriteHelicalDrilling(TVectorRecord{op::Point, 0, 0, 0}, tool, -1, 1, 4, 90, 3, 1);
    EXPECT_EQ(+tool.STi, +tool.FEt);
    const Records r = Written("VekAR2.TMP");
    ASSERT_FALSE(r.empty());
    double deepest = 0, widest = 0;
    for (const TVectorRecord& rec : r) {
        deepest = std::max(deepest, static_cast<double>(rec.Z));
        widest = std::max(widest, RadiusOf(rec, 0, 0));
    }
    EXPECT_NEAR(deepest, 6, 1e-5);  // FEt
    EXPECT_NEAR(widest, 3, 1e-3);   // the bore path radius 4 - 1
}

// A helix radius of at most 0.01: a plunge, then the finishing circle at the finishing depth.
TEST_F(DrillCyclesTest, HelixDrillingOfANarrowHole) {
    WriteHelixDrilling(Path("D.TMP"), 'L', -1, 0, 0, 0.005f, 2, 0, 4, 5, 4, 30, 1, 3, 100, 1);
    const Records r = Written();
    ASSERT_EQ(r.size(), 2u + 73);
    ExpectRecords({{11, 0, 0, 0}, {12, 0, 0, 4}, {12, 2, 0, 5}}, Records(r.begin(), r.begin() + 3), "plunge");
    for (size_t i = 2; i < r.size(); ++i) {
        EXPECT_EQ(+r[i].Op, op::Point3D);
        EXPECT_NEAR(RadiusOf(r[i], 0, 0), 2, 1e-5);
        EXPECT_EQ(+r[i].Z, 5.0f);
    }
}

}  // namespace
}  // namespace zevo
