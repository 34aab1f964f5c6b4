// The layer statistics: the length and time estimate of paths, the time texts, the report
// of a layer with the tool of the table and of a file with its own tool headers, the option
// form, and the report of one file's project data and tools.
#include "editing/LayerStatistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "core/MachiningSections.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/TimeFormat.h"
#include "core/ToolRecord.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "drawing/ScriptedView.h"
#include "platform/Script.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "tooltable/ToolHeader.h"

namespace zevo {
namespace {

namespace script = platform::script;
using Records = std::vector<TVectorRecord>;

TVectorRecord R(uint8_t o, float x, float y, float z = 0) { return TVectorRecord{o, x, y, z}; }

std::string Msg(int16_t n) { return GetMessageText(n, -29); }

TToolRecord Tool(float fet, float vxy, float evz) {
    TToolRecord t{};
    // Runs before the fields are set, so that its initial values don't overwrite them.
    InitToolRecord(t, 1);
    t.Name = "Fraeser";
    t.FEt = fet;
    t.VXY = vxy;
    t.EVZ = evz;
    t.FrS = 0.5f;
    t.SnR = 1.5f;
    t.WSt = 3;
    return t;
}

class LayerStatisticsTest : public test::ScriptedViewTest {
protected:
    void SetUp() override {
        ScriptedViewTest::SetUp();
        // The report prints date and time, so the clock is fixed to make that line comparable.
        SetFixedClock(ClockMoment{2026, 12, 14, 9, 5, 7, 0});
    }
    void TearDown() override {
        ClearFixedClock();
        ScriptedViewTest::TearDown();
    }
    std::vector<std::string> ReportLines() {
        std::istringstream in(test::ReadFileText(Path("LAYERINH.TXT")));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            // getline strips the line feed but leaves a carriage return, which would break the
            // comparisons of whole lines.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
        }
        return lines;
    }
    static bool Has(const std::vector<std::string>& lines, const std::string& text) {
        for (const std::string& l : lines)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
};

TEST_F(LayerStatisticsTest, LengthsAndTimesOfPaths) {
    struct Case {
        const char* name;
        Records records;
        float evz, vxy, fet;
        double feed, rapid, feedTime, rapidTime;
    };
    // Feeds are in m/min, so 3.6 is 60 mm/s. In the first case 600 mm and a plunge of 1 mm make
    // 601, and 600 / 60 + 1 / 5 = 10.2 s. In the second, 200 mm of path and 2 plunges of 2 mm make
    // 204, while 300 mm of rapid moves at 100 mm/s take 3 s. The 3D line from (0, 0, -1) to (3, 4,
    // 11) is 13 long, as 9 + 16 + 144 = 169. The plunge depth is capped at 999.999 mm and the feed
    // at 10000 mm/s.
    const std::vector<Case> cases{
        {"a 600 mm line with one plunge", {R(11, 0, 0), R(10, 600, 0)}, 0.3f, 3.6f, 1, 601, 0, 10.2, 0},
        {"a move of 300 mm between two paths",
         {R(11, 0, 0), R(10, 100, 0), R(11, 400, 0), R(10, 500, 0)}, 0.6f, 1.2f, 2, 204, 300, 200.0 / 20 + 0.4, 3},
        {"a feed of 0 counts as 0.1 mm/s", {R(11, 0, 0), R(10, 1, 0)}, 0, 0, 0, 1, 0, 10, 0},
        {"3D points in 3D, headers ignored",
         {R(1, 0, 0), R(5, 9, 9), R(11, 0, 0, -1), R(12, 3, 4, 11), R(128, 9, 9), R(27, 3, 8)}, 0.6f, 0.6f, 0,
         13, 4, 1.3, 0.04},
        {"a depth and feeds above their limits", {R(11, 0, 0), R(10, 0, 0)}, 1e6f, 1e6f, 5000, 999.999, 0,
         999.999 / 10000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::WriteRecordFile(Path("p.TMP"), c.records);
        const TPathLengths v =
            ComputePathLengths(Path("p.TMP"), 0, static_cast<int32_t>(c.records.size()), c.evz, c.vxy, c.fet);
        EXPECT_NEAR(v.FeedLength, c.feed, 1e-3);
        EXPECT_NEAR(v.RapidLength, c.rapid, 1e-3);
        EXPECT_NEAR(v.FeedTime, c.feedTime, 1e-3);
        EXPECT_NEAR(v.RapidTime, c.rapidTime, 1e-3);
        EXPECT_TRUE(std::isfinite(v.FeedTime));
    }
    // A stretch of the file only, and a missing file.
    test::WriteRecordFile(Path("p.TMP"), {R(11, 0, 0), R(10, 10, 0), R(11, 50, 0), R(10, 60, 0)});
    // The range is given in records with the end not included: 2 and 3 hold the second path, from
    // 50 to 60, so the length is 10.
    EXPECT_NEAR(ComputePathLengths(Path("p.TMP"), 2, 4, 1, 1, 0).FeedLength, 10, 1e-4);
    EXPECT_EQ(ComputePathLengths(Path("none.TMP"), 0, 9, 1, 1, 1).FeedLength, 0);
}

TEST_F(LayerStatisticsTest, TimesAreTruncatedHoursMinutesAndSeconds) {
    // 3725.9 s is 1 h, 2 min and 5.9 s, and the fraction is cut off. Hours may take three digits,
    // and a negative time shows as zero.
    const struct {
        double seconds;
        const char* text;
    } cases[] = {{10.2, "00:00:10"}, {3725.9, "01:02:05"}, {0, "00:00:00"}, {360000, "100:00:00"}, {-5, "00:00:00"}};
    for (const auto& c : cases) EXPECT_EQ(FormatReportTime(c.seconds), c.text) << c.seconds;
}

TEST_F(LayerStatisticsTest, ALayerIsReportedWithTheToolOfTheTable) {
    // The layer below has no tool header, so the report takes its tool from this table entry. The
    // values are those of the first path case: 601 mm in 10.2 s, shown as 00:00:10.
    StoreToolRecord(Tool(1, 3.6f, 0.3f), 0);
    test::WriteRecordFile(Path("Layer0.TMP"), {R(11, 0, 0), R(10, 600, 0)});
    // Queued in advance for the editor that opens during the call below.
    script::EditorClose();
    ShowLayerStatistics(1);
    const std::vector<std::string> lines = ReportLines();
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[0].rfind("ZEVO - [", 0), 0u);
    EXPECT_EQ(lines[1], "14.12.26  09:05:07");
    EXPECT_TRUE(Has(lines, Msg(1812) + "        1")) << "path count";
    EXPECT_TRUE(Has(lines, Msg(1780) + "        2")) << "record count";
    EXPECT_TRUE(Has(lines, "\"Fraeser"));
    EXPECT_TRUE(Has(lines, "  " + Msg(1768) + "    601.000 mm   Zeit: 00:00:10"));
    EXPECT_FALSE(Has(lines, Msg(1783))) << "the fixed options leave out the grand total";
    EXPECT_TRUE(Has(lines, Msg(1777) + " x=    0.000   y=    0.000")) << "the plate";
    EXPECT_EQ(script::EditorsShown().size(), 1u);
}

TEST_F(LayerStatisticsTest, AFileWithThreeToolsEndsWithTheirTotals) {
    Records file;
    // 20, 40 and 60 mm/s over 120 mm take 6, 3 and 2 s. The plunges of 1 mm at 10 mm/s add 0.1 s
    // each, so the total of 11.3 s is printed as 11.
    const float feeds[3] = {1.2f, 2.4f, 3.6f};
    for (int i = 0; i < 3; ++i) {
        TToolHeader header{};
        BuildToolHeaderRecords(static_cast<uint16_t>(i), Tool(1, feeds[i], 0.6f), header, 0);
        for (int k = 0; k < kToolHeaderRecords; ++k) file.push_back(header.Records[k]);
        file.push_back(R(11, 0, 10.0f * i));
        file.push_back(R(10, 120, 10.0f * i));
        // The header's record at index 12 goes behind the path, not in front of it with the
        // others.
        file.push_back(header.Records[12]);
    }
    test::WriteRecordFile(Path("Layer0.TMP"), file);
    script::EditorClose();
    ShowLayerStatistics(1);
    const std::vector<std::string> lines = ReportLines();
    // The size stands for "not found", so the check after the loop fails before a line past the
    // end is read.
    size_t totals = lines.size();
    int toolBlocks = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == "  " + Msg(1772)) totals = i;
        if (lines[i].find(Msg(1771)) != std::string::npos) ++toolBlocks;
    }
    EXPECT_EQ(toolBlocks, 3);
    ASSERT_LT(totals + 3, lines.size()) << "no totals line";
    // 3 x 121 mm of feed; the moves between the tool's paths: none within a tool.
    EXPECT_EQ(lines[totals + 1], "  " + Msg(1768) + "    363.000 mm   Zeit: 00:00:11");
    EXPECT_NE(lines[totals + 2].find(Msg(1769)), std::string::npos);
    EXPECT_NE(lines[totals + 3].find(Msg(1770)), std::string::npos);
}

TEST_F(LayerStatisticsTest, EmptyLayersGetALineOnlyWhenAskedAndTheFormCancelWritesNothing) {
    TDrawingReportSettings options{};
    // With the switches on, layers without records get a line too. The options are stored before
    // the call because the form starts from the stored values.
    for (uint8_t& b : options.Switches) b = 1;
    WriteParamSection(47, &options, sizeof options);
    // The option form: Enter over all eleven fields keeps the stored options.
    for (int i = 0; i < 11; ++i) script::TypeChar('\r');
    script::EditorClose();
    ShowLayerStatistics(0xC3);
    const std::vector<std::string> lines = ReportLines();
    int empty = 0;
    for (const std::string& l : lines)
        if (l.find(Msg(1776)) != std::string::npos) ++empty;
    // Layers run from 0 to MaxLayer, and this test fills none of them.
    EXPECT_EQ(empty, MaxLayer + 1);

    // Deleted first, so a file found afterwards could only come from the run cancelled with Escape
    // (27).
    platform::DeleteFile(Path("LAYERINH.TXT"));
    script::TypeChar(27);
    ShowLayerStatistics(0xC3);
    EXPECT_FALSE(test::PosixFileExists(Path("LAYERINH.TXT")));
}

TEST_F(LayerStatisticsTest, TheLayerReportListsTheToolHeadersOfAFile) {
    TToolHeader header{};
    BuildToolHeaderRecords(0, Tool(1.25f, 3.6f, 0.3f), header, 0);
    // The 13 header records stand without a path, so the values checked below come from the header
    // alone.
    Records file(header.Records, header.Records + 13);
    test::WriteRecordFile(Path("path.TMP"), file);
    script::EditorClose();
    WriteLayerReport(Path("path.TMP"));
    const std::vector<std::string> lines = ReportLines();
    EXPECT_TRUE(Has(lines, "    Eintauchtiefe    [mm]:    1.250"));
    EXPECT_TRUE(Has(lines, "    Vorschub XY   [m/min]:    3.600"));
    EXPECT_TRUE(Has(lines, "    Wechselstation       :    3.000"));
    EXPECT_TRUE(Has(lines, "Fraeser"));
}

}  // namespace
}  // namespace zevo
