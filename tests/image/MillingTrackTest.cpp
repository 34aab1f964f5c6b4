// The milling track display: segments are cut into parts of the way covered in 0.1 s and
// paused for their time at the feed on the platform clock (the tests run the test clock,
// so nothing waits in real time); a pause never exceeds 5 s, a feed of 0 or less plays
// at 0.001 m/min, non-finite records are skipped; a file without tools plays with the
// current tool or, when that is unusable, gives message 508; Escape stops with 1.
#include "image/MillingTrack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/CodePage.h"
#include "core/GeneralSettings.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ToolRecord.h"
#include "core/VectorChannels.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/SystemInfo.h"
#include "platform/Window.h"
#include "support/ShellTestSupport.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;

class MillingTrackTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::SetUpShellScreen();
        LoadParamStore();
        OpenMessageFile();
        platform::UseTestClock(true);
        CalcErrorCode = 0;
    }
    void TearDown() override {
        RunTrackMenuTestSeam = nullptr;
        CloseMessageFile();
        ProgramFolderTest::TearDown();
    }
    // Milliseconds the play took on the test clock.
    static uint32_t Play(const std::string& file, float speed = 1.0f) {
        const uint32_t start = platform::TickCountMs();
        PlayMillingTrack(file, 12, true, false, false, 0, false, speed);
        return platform::TickCountMs() - start;
    }
    static void UsableTool(float feed) {
        TToolRecord tool{};
        DefaultToolRecord(tool, 0);
        tool.WSt = 1;
        tool.FEt = 1;
        tool.FrS = 1;
        tool.SnR = 1;
        tool.VXY = feed;
        StoreToolRecord(tool, 0);
    }
};

TVectorRecord Rec(uint8_t op, float x, float y, float z = 0) { return TVectorRecord{op, x, y, z}; }

// A path with its feed record: feed (m/min) and depth 0, a start at the origin, then the points.
std::vector<TVectorRecord> TrackPath(float feed, std::vector<TVectorRecord> points) {
    std::vector<TVectorRecord> r = {Rec(156, feed, 0, 0), Rec(11, 0, 0)};
    r.insert(r.end(), points.begin(), points.end());
    return r;
}

TEST_F(MillingTrackTest, ASegmentIsCutIntoPartsOfATenthOfASecond) {
    struct Case {
        float length, feed;
        int32_t parts;
        float partLength;
        uint32_t pause;
    };
    for (const Case c : {Case{22, 3, 5, 4.4f, 88}, Case{12, 2, 4, 3, 90}, Case{12, 20, 1, 12, 36},
                         Case{0, 3, 1, 0, 0}, Case{0.001f, 3, 1, 0.001f, 0}}) {
        const TTrackSegmentPlan plan = PlanTrackSegment(c.length, c.feed);
        EXPECT_EQ(plan.parts, c.parts) << c.length << " at " << c.feed;
        EXPECT_NEAR(plan.partLength, c.partLength, 1e-5) << c.length << " at " << c.feed;
        EXPECT_EQ(plan.pauseMs, c.pause) << c.length << " at " << c.feed;
    }
}

TEST_F(MillingTrackTest, APauseNeverExceedsFiveSecondsAndAZeroFeedPlaysSlowly) {
    EXPECT_EQ(TrackPauseMs(1000, 1), 5000u);
    EXPECT_EQ(TrackPauseMs(1000, 0.001f), 5000u);
    EXPECT_EQ(TrackPauseMs(0.001f, 0), 60u);  // 0.001 mm at kTrackSlowestFeed
    EXPECT_EQ(TrackPauseMs(0.001f, -2), 60u);
    const TTrackSegmentPlan plan = PlanTrackSegment(0.0105f, 0);
    EXPECT_EQ(plan.parts, 7);  // steps of 0.00167 mm
    EXPECT_LE(plan.pauseMs, 5000u);
    EXPECT_EQ(PlanTrackSegment(std::numeric_limits<float>::infinity(), 3).parts, 1);
}

TEST_F(MillingTrackTest, A22MillimetreSegmentAt3MetresPlaysIn440Milliseconds) {
    test::WriteRecordFile(Path("P.TMP"), TrackPath(3, {Rec(10, 22, 0)}));
    EXPECT_EQ(Play(Path("P.TMP")), 440u);
    EXPECT_EQ(CalcErrorCode, 0);
    // Ten times faster: one part of 22 mm and 44 ms.
    EXPECT_EQ(Play(Path("P.TMP"), 10), 44u);
}

TEST_F(MillingTrackTest, NonFiniteRecordsAreSkipped) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    test::WriteRecordFile(Path("P.TMP"),
                          TrackPath(3, {Rec(10, inf, 0), Rec(10, 22, nan), Rec(156, nan, 0), Rec(10, 22, 0)}));
    EXPECT_EQ(Play(Path("P.TMP")), 440u);
}

TEST_F(MillingTrackTest, RapidMovesArePlayedAtFeed5WhenShown) {
    // Two contours; the move between them is 50 mm: at 5 m/min 7 parts of 7.14 mm, 86 ms each.
    const std::vector<TVectorRecord> path = TrackPath(3, {Rec(10, 22, 0), Rec(11, 22, 50), Rec(10, 0, 50)});
    test::WriteRecordFile(Path("P.TMP"), path);
    const uint32_t start = platform::TickCountMs();
    PlayMillingTrack(Path("P.TMP"), 12, false, true, false, 0, false, 1);
    const uint32_t withRapids = platform::TickCountMs() - start;
    EXPECT_EQ(Play(Path("P.TMP")), 880u);  // without: only the two cuts
    EXPECT_EQ(withRapids, 880u + 7u * 86u);
}

TEST_F(MillingTrackTest, AFileWithoutToolsNeedsAUsableCurrentTool) {
    test::WriteRecordFile(Path("P.TMP"), {Rec(11, 0, 0), Rec(10, 22, 0)});
    CurrentLayer = 0;
    script::PushBoxAnswer(platform::IDOK);
    EXPECT_EQ(Play(Path("P.TMP")), 0u);
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_NE(script::BoxesShown()[0].text.find(DosTextToAnsi(GetMessageText(508, -39))), std::string::npos);

    // The current layer's tool plays the file at its feed and depth: the plunge of 1 mm
    // (20 ms), then the 22 mm.
    UsableTool(3);
    EXPECT_EQ(Play(Path("P.TMP")), 460u);
    EXPECT_EQ(script::BoxesShown().size(), 1u);
}

TEST_F(MillingTrackTest, AnEmptyNameDoesNothingAndAMissingFileGivesError4) {
    EXPECT_EQ(Play(""), 0u);
    EXPECT_EQ(CalcErrorCode, 0);
    UsableTool(3);
    Play(Path("missing.TMP"));
    EXPECT_EQ(CalcErrorCode, 4);
}

TEST_F(MillingTrackTest, EscapeConfirmedStopsThePlayWithError1) {
    test::WriteRecordFile(Path("P.TMP"), TrackPath(3, {Rec(10, 22, 0), Rec(10, 44, 0), Rec(10, 66, 0)}));
    platform::AtTestTick(platform::TickCountMs() + 100, [] {
        script::TypeChar(27);  // Esc
        script::PushBoxAnswer(platform::IDYES);
    });
    const uint32_t took = Play(Path("P.TMP"));
    EXPECT_EQ(CalcErrorCode, 1);
    EXPECT_LT(took, 3u * 440u);
}

int16_t g_choices[4];
int g_run = 0;
TChoiceMenu g_firstMenu;
void ScriptedTrackMenu(TChoiceMenu& menu) {
    if (g_run == 0) g_firstMenu = menu;
    menu.Choice = g_choices[g_run++];
}

TEST_F(MillingTrackTest, TheOptionsMenuGreysTheReliefItemsAndStoresTheOptions) {
    test::WriteRecordFile(Path("P.TMP"), TrackPath(3, {Rec(10, 22, 0)}));
    g_run = 0;
    g_choices[0] = 1;  // track on
    g_choices[1] = 2;  // rapid moves on
    g_choices[2] = 8;  // OK
    RunTrackMenuTestSeam = ScriptedTrackMenu;
    const uint32_t start = platform::TickCountMs();
    ShowMillingTrack(Path("P.TMP"));
    EXPECT_EQ(platform::TickCountMs() - start, 440u);
    EXPECT_EQ(g_run, 3);
    EXPECT_EQ(g_firstMenu.ItemStates[4], 0x13);
    EXPECT_EQ(g_firstMenu.ItemStates[5], 0x13);
    EXPECT_EQ(g_firstMenu.ItemStates[7], '!');
    uint8_t s3[120] = {};
    ReadParamSection(kScreenSection, s3, sizeof s3);
    int16_t track = 0, rapids = 0;
    std::memcpy(&track, s3 + kTrackOptionTrack, 2);
    std::memcpy(&rapids, s3 + kTrackOptionRapids, 2);
    EXPECT_EQ(track, 1);
    EXPECT_EQ(rapids, 1);
}

// The raster level item names the level whole in either language.
TEST_F(MillingTrackTest, TheRasterLevelShowsWhole) {
    struct Case {
        const char* language;
        int16_t level;
        std::string ending;  // of item 5; DOS code page
    };
    const Case cases[] = {
        {"DE", 6, ": Reliefraster"}, {"EN", 6, ": relief grid"}, {"DE", 5, ": gr\x94" "bste Stufe"},
    };
    test::WriteRecordFile(Path("P.TMP"), TrackPath(3, {Rec(10, 22, 0)}));
    RunTrackMenuTestSeam = ScriptedTrackMenu;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        test::UseMessagesOf(c.language);
        uint8_t s3[120] = {};
        ReadParamSection(kScreenSection, s3, sizeof s3);
        std::memcpy(s3 + kTrackOptionRaster, &c.level, 2);
        WriteParamSection(kScreenSection, s3, sizeof s3);
        g_run = 0;
        g_choices[0] = 0;
        ShowMillingTrack(Path("P.TMP"));
        const std::string item = g_firstMenu.Items[4].str();
        ASSERT_GE(item.size(), c.ending.size());
        EXPECT_EQ(item.substr(item.size() - c.ending.size()), c.ending);
    }
    test::UseMessagesOf("DE");
}

}  // namespace
}  // namespace zevo
