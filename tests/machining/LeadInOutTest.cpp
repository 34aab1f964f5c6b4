// Lead-in and lead-out: the paths the four kinds write around a square picked on its first
// side, with and without the slower end feed.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ToolRecord.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "machining/LeadInOut.h"
#include "support/MachiningFixture.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "ui/ChoiceMenus.h"
#include "ui/DialogLayout.h"

namespace zevo {
namespace {

TVectorRecord R(uint8_t op, float x, float y, float z = 0) { return {op, x, y, z}; }

std::vector<TVectorRecord> Square() {
    return {R(11, 0, 0), R(10, 10, 0), R(10, 10, 10), R(10, 0, 10), R(10, 0, 0)};
}

TToolRecord Tool(float depth) {
    TToolRecord tool{};
    InitToolRecord(tool, 1);
    tool.FEt = depth;
    tool.FrS = 1.5f;
    tool.VXY = 2.0f;
    tool.Off = 5.0f;
    tool.WSt = 1;
    return tool;
}

class LeadInOutTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadParamStore();
    }
};

size_t FeedRecords(const std::vector<TVectorRecord>& path) {
    size_t n = 0;
    for (const TVectorRecord& r : path) n += r.Op == op::ToolFeed ? 1 : 0;
    return n;
}

TEST_F(LeadInOutTest, ARampAtThirtyDegreesOneMillimetreDeepRunsBackTwiceItsLength) {
    TLeadSettings s;
    s.Kind = 3;
    s.EntryAngle = 30;
    s.ExitLength = 0;
    std::vector<TVectorRecord> path;
    MakeLeadPath(Square(), 1, 5, 0, s, Tool(1.0f), path);
    ASSERT_GT(path.size(), 6u);
    // The ramp starts 2 x 1.732 mm before the foot point, on the contour's last side.
    EXPECT_EQ(+path[0].Op, op::ContourStart);
    EXPECT_NEAR(path[0].X, 5.0f - 3.4641f, 2e-3);
    EXPECT_NEAR(path[0].Y, 0.0f, 1e-4);
    // It ends at the foot point at the full depth; the contour follows and closes there.
    size_t rampEnd = 1;
    while (rampEnd < path.size() && !(path[rampEnd].Op == op::Point3D && std::fabs(path[rampEnd].X - 5.0f) < 1e-4))
        ++rampEnd;
    ASSERT_LT(rampEnd, path.size());
    EXPECT_NEAR(path[rampEnd].Z, 1.0f, 1e-4);
    EXPECT_EQ(+path.back().X, 5.0f);
    EXPECT_EQ(+path.back().Op, op::Point);
    // An exit length of 0 writes no feed record at all.
    EXPECT_EQ(FeedRecords(path), 0u);
}

TEST_F(LeadInOutTest, TheSlowerEndWritesTheReducedFeedAndRestoresTheToolFeedAfterTheLead) {
    TLeadSettings s;
    s.Kind = 1;
    s.FeedPercent = 50;
    s.ExitLength = 3;
    std::vector<TVectorRecord> path;
    MakeLeadPath(Square(), 1, 5, 0, s, Tool(2.0f), path);
    ASSERT_EQ(FeedRecords(path), 2u);
    EXPECT_EQ(+path.back().Op, op::ToolFeed);
    EXPECT_EQ(+path.back().X, 2.0f);  // the tool feed
    EXPECT_EQ(+path.back().Y, 2.0f);  // its cutting depth
    EXPECT_EQ(+path.back().Z, 5.0f);  // its clearance
}

TEST_F(LeadInOutTest, TheTangentialArcHasItsRadiusAndMeetsTheContourAtTheFootPoint) {
    for (int16_t side : {1, 2}) {
        SCOPED_TRACE(side);
        TLeadSettings s;
        s.Kind = 1;
        s.Side = side;
        s.ArcAngle = 90;
        s.RadiusFactor = 2;
        std::vector<TVectorRecord> path;
        MakeLeadPath(Square(), 1, 5, 0, s, Tool(2.0f), path);
        // The contour runs along +X at the foot point: side 1 puts the centre on its right
        // (below), side 2 on its left.
        const float cy = side == 1 ? -3.0f : 3.0f;
        size_t foot = 0;
        while (foot < path.size() && !(std::fabs(path[foot].X - 5.0f) < 1e-3f && std::fabs(path[foot].Y) < 1e-3f))
            ++foot;
        ASSERT_LT(foot, path.size());
        ASSERT_GE(foot, 2u);
        for (size_t i = 0; i <= foot; ++i) EXPECT_NEAR(std::hypot(path[i].X - 5.0f, path[i].Y - cy), 3.0f, 1e-3);
        // Tangential: the last arc step arrives along the contour's direction.
        const float tx = path[foot].X - path[foot - 1].X, ty = path[foot].Y - path[foot - 1].Y;
        EXPECT_GT(tx, 0.0f);
        EXPECT_LT(std::fabs(ty) / std::hypot(tx, ty), 0.2f);
        // A quarter turn: the lead starts level with the centre.
        EXPECT_NEAR(path[0].Y, cy, 1e-3);
        for (size_t i = 1; i < path.size(); ++i) EXPECT_NE(+path[i].Op, op::Point3D);
    }
}

class LeadInOutMenuTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::SetUpMachiningDialogs();
        platform::script::MoveMouse(500, 400);
        CurrentLayer = 0;
    }
    void TearDown() override {
        ChoicesOfferedTestSeam = nullptr;
        ProgramFolderTest::TearDown();
    }
};

// The title and the first kind of the settings menu as it was drawn.
std::string g_title, g_firstKind;
void RecordMenu(const TChoicesOffered& shown) {
    if (!shown.Menu || shown.Items.empty()) return;
    g_title = shown.Menu->Title.str();
    g_firstKind = shown.Menu->Items[0].str();
}

// The settings menu shows its title alone above the kinds, in both languages: the title was
// read past its own message into the first kind's, and showed a cut "Tangent" under it.
TEST_F(LeadInOutMenuTest, TheMenuTitleIsItsOwnMessageWhole) {
    const struct {
        const char* language;
        const char* title;
        const char* firstKind;
    } cases[] = {{"DE", "Anfahren und Eintauchen", "Tangential ein"}, {"EN", "Lead-in and plunge", "Tangential in"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        test::UseMessagesOf(c.language);
        test::WriteRecordFile(Path("Layer0.TMP"), test::RectangleContour(10, 10, 50, 30));
        g_title.clear();
        g_firstKind.clear();
        ChoicesOfferedTestSeam = RecordMenu;
        test::QueueStages({test::Type(27)});
        RunLeadInOutCommand();
        test::FinishStages();
        EXPECT_EQ(g_title, c.title);
        EXPECT_EQ(g_firstKind, c.firstKind);
    }
    test::UseMessagesOf("DE");
}

}  // namespace
}  // namespace zevo
