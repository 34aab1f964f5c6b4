#include "ui/ActiveObjectInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "platform/Dc.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "support/DialogTestScript.h"
#include "support/TestSupport.h"
#include "ui/Panels.h"

namespace zevo {
namespace {

namespace script = platform::script;

TVectorRecord R(uint8_t op, float x, float y, float z = 0.0f) { return TVectorRecord{op, x, y, z}; }
TVectorRecord Start(float x, float y, float z = 0.0f) { return R(op::ContourStart, x, y, z); }
TVectorRecord Pt(float x, float y, float z = 0.0f) { return R(op::Point, x, y, z); }
TVectorRecord Pt3(float x, float y, float z) { return R(op::Point3D, x, y, z); }

void WriteRecords(const std::string& path, const std::vector<TVectorRecord>& records) {
    std::vector<uint8_t> bytes(records.size() * sizeof(TVectorRecord));
    if (!records.empty()) std::memcpy(bytes.data(), records.data(), bytes.size());
    test::WriteFileBytes(path, bytes);
}

std::vector<TVectorRecord> Join(std::vector<TVectorRecord> a, const std::vector<TVectorRecord>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A closed square from (2, 3) to (12, 13), drawn counter-clockwise.
const std::vector<TVectorRecord> kSquare = {Start(2, 3), Pt(12, 3), Pt(12, 13), Pt(2, 13), Pt(2, 3)};
// An open polyline of length 5 + 6.
const std::vector<TVectorRecord> kPolyline = {Start(1, 1), Pt(4, 5), Pt(4, 11)};

class ActiveObjectInfoTest : public test::ProgramFolderTest {};

// ---- Statistics ---------------------------------------------------------------------------

TEST_F(ActiveObjectInfoTest, StatisticsOfSmallFiles) {
    struct Case {
        const char* name;
        std::vector<TVectorRecord> records;
        int32_t count, closed, open;
        bool has3D;
        float length, width, height, centreX, centreY, minX, minY;
        int16_t title;  // -1: not a single contour
    };
    // A closed circle: the kind code lies in its first point, not in the start or the rest.
    const std::vector<TVectorRecord> circle = {Start(10, 0, 0), Pt(0, 10, -906), Pt(-10, 0), Pt(0, -10), Pt(10, 0)};
    const Case cases[] = {
        {"closed square", kSquare, 5, 1, 0, false, 40, 10, 10, 7, 8, 2, 3, 2727},
        {"open polyline", kPolyline, 3, 0, 1, false, 11, 3, 10, 2.5f, 6, 1, 1, 2727},
        {"two contours", Join(kSquare, kPolyline), 8, 1, 1, false, 51, 11, 12, 6.5f, 7, 1, 1, -1},
        // No length between the end of one contour and the start of the next.
        {"3D points",
         {Start(0, 0), Pt3(3, 4, -1), Pt3(3, 0, -2), Start(10, 10), Pt3(10, 12, -1)},
         5, 0, 2, true, 11, 10, 12, 5, 6, 0, 0, -1},
        {"circle closed", circle, 5, 1, 0, false, 4 * std::sqrt(200.0f), 20, 20, 0, 0, -10, -10, 2728},
        {"arc open, kind rounded", {Start(10, 0), Pt(0, 10, -905.6f), Pt(-10, 0)},
         3, 0, 1, false, 2 * std::sqrt(200.0f), 20, 10, 0, 5, -10, 0, 2729},
        // Arcs, curves and pen records neither end a contour nor widen the bounds.
        {"other ops passed over", {Start(0, 0), Pt(10, 10), R(op::Arc, 100, 100, 5), R(255, 50, -50)},
         4, 0, 1, false, std::sqrt(200.0f), 10, 10, 5, 5, 0, 0, 2727},
        // Points before the first start belong to no contour; the start forgets their kind.
        {"points before the first start", {Pt(-5, 0, -906), Pt(-5, 4, -906), Start(0, 0), Pt(3, 4)},
         4, 0, 1, false, 9, 8, 4, -1, 2, -5, 0, 2727},
        {"empty buffer", {}, 0, 0, 0, false, 0, 0, 0, 0, 0, 0, 0, -1},
        // Min x equal to max x: no width, but the records, height and length count.
        {"vertical line", {Start(5, 0), Pt(5, 10)}, 2, 0, 1, false, 10, 0, 10, 5, 5, 5, 0, 2727},
        // Records without a point: shown as 0 records.
        {"no point record", {R(op::Arc, 1, 1, 0)}, 0, 0, 0, false, 0, 0, 0, 0, 0, 0, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteRecords(Path("VekAR1.TMP"), c.records);
        const TActiveObjectStats s = GetVectorFileStats(WorkFolder + "VekAR1.TMP");
        EXPECT_EQ(s.Records, c.count);
        EXPECT_EQ(s.ClosedContours, c.closed);
        EXPECT_EQ(s.OpenContours, c.open);
        EXPECT_EQ(s.Has3D, c.has3D);
        EXPECT_NEAR(s.Length, c.length, 1e-4);
        EXPECT_FLOAT_EQ(s.Width, c.width);
        EXPECT_FLOAT_EQ(s.Height, c.height);
        EXPECT_FLOAT_EQ(s.CentreX, c.centreX);
        EXPECT_FLOAT_EQ(s.CentreY, c.centreY);
        EXPECT_FLOAT_EQ(s.MinX, c.minX);
        EXPECT_FLOAT_EQ(s.MinY, c.minY);
        if (c.title >= 0) {
            EXPECT_EQ(ContourTitleMessage(s), c.title);
        }
    }
    EXPECT_EQ(CalcErrorCode, 0);
}

TEST_F(ActiveObjectInfoTest, ContoursAndLengthCarryAcrossReadBlocks) {
    // 12,001 records, read in three blocks: a zigzag of 12,000 unit steps back to its start.
    std::vector<TVectorRecord> records = {Start(0, 0)};
    for (int i = 1; i <= 12000; ++i) records.push_back(Pt(static_cast<float>(i % 2), 0));
    records.push_back(Start(0, 5));  // an open contour at the end of the file
    records.push_back(Pt(1, 5));
    WriteRecords(Path("VekAR1.TMP"), records);
    const TActiveObjectStats s = GetVectorFileStats(WorkFolder + "VekAR1.TMP");
    EXPECT_EQ(s.Records, 12003);
    EXPECT_FLOAT_EQ(s.Length, 12001.0f);
    EXPECT_EQ(s.ClosedContours, 1);
    EXPECT_EQ(s.OpenContours, 1);
    EXPECT_FLOAT_EQ(s.Height, 5.0f);
}

TEST_F(ActiveObjectInfoTest, TitleByTheKindOfASingleContour) {
    struct Case {
        float z;
        bool closed;
        int16_t title;
    } cases[] = {
        {0, true, 2727},      {0.4f, false, 2727},  {-906, true, 2728},   {-905, true, 2728},
        {-906, false, 2729},  {-905.4f, false, 2729}, {-917, true, 2730}, {-916, false, 2730},
        {-915, true, 2730},   {-914, true, 0},      {-918, true, 0},      {-908, true, 1279},
        {-907, false, 1279},  {-904, true, 1305},   {-903, true, 1305},   {-902, true, 1278},
        {-901, false, 1278},  {-900, true, 0},      {-909, true, 0},      {5, true, 0},
        {std::numeric_limits<float>::quiet_NaN(), true, 0}, {3e38f, true, 0},
    };
    for (const Case& c : cases) {
        TActiveObjectStats s;
        s.ClosedContours = c.closed ? 1 : 0;
        s.OpenContours = c.closed ? 0 : 1;
        s.KindRecord = Pt(1, 1, c.z);
        EXPECT_EQ(ContourTitleMessage(s), c.title) << "z " << c.z << (c.closed ? " closed" : " open");
    }
}

// ---- Lines of the panel ---------------------------------------------------------------------

std::string Msg(int16_t number) { return GetMessageText(number, -29); }

TEST_F(ActiveObjectInfoTest, LinesOfOneContourStartWithItsTitle) {
    WriteRecords(Path("VekAR1.TMP"), kSquare);
    const std::vector<TInfoLine> lines = ComposeActiveObjectInfoLines(GetVectorFileStats(WorkFolder + "VekAR1.TMP"));
    const std::vector<std::pair<std::string, std::string>> expected = {
        {Msg(2727), ""},         {Msg(2734), "5"},        {Msg(2735), "  10.000"}, {Msg(2736), "  10.000"},
        {Msg(2737), "   7.000"}, {Msg(2738), "   8.000"}, {Msg(1461), "   2.000"}, {Msg(1462), "   3.000"},
        {Msg(3315), "  40.000"},
    };
    ASSERT_EQ(lines.size(), expected.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].Label, expected[i].first) << "line " << i;
        EXPECT_EQ(lines[i].Value, expected[i].second) << "line " << i;
    }
    EXPECT_EQ(lines[0].Label, "Kontur");  // the German message file's text
}

TEST_F(ActiveObjectInfoTest, LinesOfSeveralContoursCountClosedAndOpen) {
    TActiveObjectStats s;
    s.ClosedContours = 3;
    s.OpenContours = 2;
    s.Has3D = true;
    s.Records = 123456;
    s.Width = 123456.789f;  // wider than the field: no digit is lost
    s.MinX = -0.0001f;      // rounds to zero: no minus sign
    std::vector<TInfoLine> lines = ComposeActiveObjectInfoLines(s);
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0].Label, Msg(2732) + " 3D");
    EXPECT_EQ(lines[0].Value, "3");
    EXPECT_EQ(lines[1].Label, Msg(2733) + " 3D");
    EXPECT_EQ(lines[1].Value, "2");
    EXPECT_EQ(lines[2].Value, "123456");
    EXPECT_EQ(lines[3].Value, "123456.789");
    EXPECT_EQ(lines[7].Value, "   0.000");

    s = TActiveObjectStats{};  // no contour at all: the two counts, both 0, in 2D
    lines = ComposeActiveObjectInfoLines(s);
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0].Label, Msg(2732) + " 2D");
    EXPECT_EQ(lines[0].Value, "0");
    EXPECT_EQ(lines[1].Label, Msg(2733) + " 2D");
    EXPECT_EQ(lines[2].Value, "0");

    s.OpenContours = 1;  // one contour of a kind without a title: an empty first line
    s.KindRecord = Pt(0, 0, -42);
    lines = ComposeActiveObjectInfoLines(s);
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[0].Label, "");
    EXPECT_EQ(lines[0].Value, "");
}

// ---- The panel -------------------------------------------------------------------------------

// The horizontal extent of the text pixels in a band of the screen; x1 > x2 when none.
struct Extent {
    int x1 = 1 << 20, x2 = -1;
};
Extent TextPixels(int left, int right, int top, int bottom) {
    const uint32_t ink = ColourNumberToColorRef(274);
    Extent e;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            if (test::ScreenPixel(x, y) == ink) {
                e.x1 = std::min(e.x1, x);
                e.x2 = std::max(e.x2, x);
            }
    return e;
}

TEST_F(ActiveObjectInfoTest, PanelShowsTheLinesUntilAKeyAndLeavesTheScreenAsBefore) {
    test::SetUpDialogScreen();
    HeaderHeight = 40;
    WriteRecords(Path("VekAR1.TMP"), Join(kSquare, {Start(20, 20), Pt3(25, 20, -1)}));
    const std::vector<TInfoLine> lines = ComposeActiveObjectInfoLines(GetVectorFileStats(WorkFolder + "VekAR1.TMP"));
    ASSERT_EQ(lines.size(), 10u);

    // ScreenWidth 1023: the panel spans x 768 (775 down to a multiple of 8) ... 1022, y 56 ... 247.
    const int x1 = 768, x2 = 1022, y1 = 56, y2 = 247;
    bool looked = false;
    script::SetDeliverOnWait(true);
    script::Check([&] {
        looked = true;
        const test::TChangedArea area = test::ChangedArea();
        ASSERT_TRUE(area.any);
        EXPECT_GE(area.x1, x1);
        EXPECT_LE(area.x2, x2);
        EXPECT_GE(area.y1, y1);
        EXPECT_LE(area.y2, y2);
        // Inside the sunken edge of the white field.
        const int left = x1 + 7, right = x2 - 7;
        for (size_t i = 0; i < lines.size(); ++i) {
            SCOPED_TRACE(lines[i].Label);
            // The glyphs of a line at y lie in rows y - 2 ... y + 13 (accents, descenders).
            const int top = y1 + 32 + 16 * static_cast<int>(i) - 2, bottom = top + 15;
            const int labelWidth = GetLabelTextWidth(lines[i].Label);
            const int valueWidth = GetLabelTextWidth(TrimLeading(lines[i].Value));
            const Extent row = TextPixels(left, right, top, bottom);
            ASSERT_LE(row.x1, row.x2);
            EXPECT_NEAR(row.x1, x1 + 8, 2);
            EXPECT_NEAR(row.x2, x2 - 8, 3);
            const Extent label = TextPixels(left, x1 + 8 + labelWidth + 3, top, bottom);
            EXPECT_NEAR(label.x2, x1 + 8 + labelWidth, 3);
            const Extent value = TextPixels(x2 - 8 - valueWidth - 4, right, top, bottom);
            EXPECT_NEAR(value.x1, x2 - 8 - valueWidth, 3);
            // Between the two only the background.
            const Extent gap = TextPixels(x1 + 8 + labelWidth + 4, x2 - 8 - valueWidth - 5, top, bottom);
            EXPECT_GT(gap.x1, gap.x2);
        }
        // Nothing below the last line.
        const int below = y1 + 32 + 16 * static_cast<int>(lines.size()) - 2;
        const Extent rest = TextPixels(left, right, below, y2 - 7);
        EXPECT_GT(rest.x1, rest.x2);
    });
    script::TypeChar(' ');

    ShowActiveObjectInfo();

    EXPECT_TRUE(looked);
    EXPECT_EQ(script::PendingEvents(), 0u);
    EXPECT_FALSE(KeyPressed());
    EXPECT_FALSE(test::ChangedArea().any) << "the screen under the panel is put back";
}

}  // namespace
}  // namespace zevo
