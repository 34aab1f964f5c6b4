/*
 * Checks the measuring of the area enclosed by contours, the test for their turning sense and the
 * filling of them on screen. Contours are built as op-11 and op-10 records and handed over as an
 * array, a RAM file or a layer file; results are compared with areas worked out by hand or by the
 * shoelace sum. A sweep adds up line lengths, so its sum times the step is the area.
 * ContourAreasTest calls the functions directly on a memory drawing, while ContourAreaCommandTest
 * runs the commands with keys and box answers queued before the call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/ParamStore.h"
#include "core/RamFile.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "platform/Dc.h"
#include "platform/Script.h"
#include "support/MemoryDrawing.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "support/ViewScreen.h"
#include "ui/ContourAreas.h"
#include "ui/CursorTracking.h"
#include "ui/Palettes.h"
#include "ui/Panels.h"
#include "ui/ViewFurniture.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

namespace script = platform::script;

constexpr int kWidth = 400;
constexpr int kHeight = 300;
constexpr uint32_t kBackground = 0x404040;

TVectorRecord Rec(uint8_t o, float x, float y) { return TVectorRecord{o, x, y, 0.0f}; }

// A contour through the points, closed on its first, started by op 11.
std::vector<TVectorRecord> Polygon(const std::vector<std::pair<float, float>>& points) {
    std::vector<TVectorRecord> r{Rec(op::ContourStart, points[0].first, points[0].second)};
    for (size_t i = 1; i < points.size(); ++i) r.push_back(Rec(op::Point, points[i].first, points[i].second));
    r.push_back(Rec(op::Point, points[0].first, points[0].second));
    return r;
}

// Reversing leaves the start record last, so the ops are written anew: the first record becomes
// the start and the rest plain points. Other ops are lost and an empty list is not allowed. A
// closed contour keeps its starting point and changes its turning sense.
std::vector<TVectorRecord> Reversed(std::vector<TVectorRecord> c) {
    std::vector<TVectorRecord> r(c.rbegin(), c.rend());
    for (auto& p : r) p.Op = op::Point;
    r.front().Op = op::ContourStart;
    return r;
}

// A regular polygon of n corners about (cx, cy), counter-clockwise.
std::vector<TVectorRecord> Circle(float cx, float cy, float radius, int n) {
    std::vector<std::pair<float, float>> pts;
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * M_PI * i / n + 0.1234;
        pts.emplace_back(static_cast<float>(cx + radius * std::cos(a)), static_cast<float>(cy + radius * std::sin(a)));
    }
    return Polygon(pts);
}

// Sums the cross products of neighbouring records, which gives twice the signed area. There is no
// step from the last record back to the first, so the contour must repeat its start. The unit
// square gives 0 + 1 + 1 + 0 = 2 and so an area of 1; fabs makes the turning sense irrelevant.
double ShoelaceArea(const std::vector<TVectorRecord>& c) {
    double s = 0;
    for (size_t i = 0; i + 1 < c.size(); ++i) s += double(c[i].X) * c[i + 1].Y - double(c[i + 1].X) * c[i].Y;
    return std::fabs(s) / 2.0;
}

// Starts the RAM file anew and writes the records in pieces of at most kBlockRecords, since a
// write takes a 16-bit count. The caller gives the file back with RamFileClear.
void FillRam(TRamFile& ram, const std::vector<TVectorRecord>& records) {
    RamFileInit(ram);
    for (size_t k = 0; k < records.size(); k += kBlockRecords) {
        uint16_t part = static_cast<uint16_t>(std::min<size_t>(records.size() - k, kBlockRecords)), written = 0;
        RamFileWrite(ram, records.data() + k, part, written);
    }
}

// Reads back HighWater records from the beginning. The step is the count really read, so a short
// read is continued where it stopped, and a read of 0 ends the loop instead of repeating forever.
std::vector<TVectorRecord> RamRecords(TRamFile& ram) {
    std::vector<TVectorRecord> r(static_cast<size_t>(ram.HighWater));
    RamFileSeek(ram, 0);
    uint16_t read = 0;
    for (size_t k = 0; k < r.size(); k += read) {
        RamFileRead(ram, r.data() + k, static_cast<uint16_t>(std::min<size_t>(r.size() - k, kBlockRecords)), read);
        if (read == 0) break;
    }
    return r;
}

const auto kCcwSquare = test::SquareContour(0, 0, 1);  // (0,0) (1,0) (1,1) (0,1) (0,0)
const auto kCwSquare = Reversed(test::SquareContour(0, 0, 1));
// Left-most point is the last record: the turn there wraps to record 1.
const auto kCcwTriangle = std::vector<TVectorRecord>{Rec(11, 0, 0), Rec(10, 2, -1), Rec(10, 2, 1), Rec(10, 0, 0)};
// A doubled corner at the left-most point.
const auto kCcwDoubled = std::vector<TVectorRecord>{Rec(11, 5, 0), Rec(10, 5, 5), Rec(10, 0, 5), Rec(10, 0, 5),
                                                    Rec(10, 0, 0), Rec(10, 5, 0)};

struct SenseCase {
    const char* name;
    std::vector<TVectorRecord> records;
    bool positive;
    bool ramToo = true;  // the RAM-file test does not skip doubled points
};

// Shapes come in both directions, so an answer that ignores the order of the points fails.
// ThreeRecords turns counter-clockwise and is still expected to be false: with a repeated start, a
// triangle needs four records.
std::vector<SenseCase> SenseCases() {
    return {{"CcwSquare", kCcwSquare, true},
            {"CwSquare", kCwSquare, false},
            {"CcwTriangleWrapping", kCcwTriangle, true},
            {"CwTriangleWrapping", Reversed(kCcwTriangle), false},
            {"CcwDoubledCorner", kCcwDoubled, true, false},
            {"CwDoubledCorner", Reversed(kCcwDoubled), false, false},
            {"ThreeRecords", {Rec(11, 0, 0), Rec(10, 1, 0), Rec(10, 0, 1)}, false}};
}

// Gives the direct tests a memory drawing whose world window is set from -1 to 11, so that the 10
// x 10 squares at the origin lie inside it with a margin. Lines drawn by a sweep can then be
// counted by colour.
class ContourAreasTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        dc_ = test::OpenMemoryDrawing(kWidth, kHeight, static_cast<uint16_t>(NumPaletteColours + 1));
        ASSERT_NE(dc_, nullptr);
        GraphicArea = TScreenRect{1, 40, 20, 360, 260};
        SetViewWindow(TWorldRect{0, -1.0f, -1.0f, 0, 11.0f, 11.0f});
        platform::ClearDc(dc_, kBackground);
    }
    void TearDown() override {
        test::CloseMemoryDrawing(dc_);
        ProgramFolderTest::TearDown();
    }
    uint32_t PaletteColour(int n) const {
        const TPaletteEntry& e = LogPalette->entries[n];
        return platform::MakeColour(e.red, e.green, e.blue);
    }
    int CountColour(int n) const {
        int count = 0;
        const uint32_t c = PaletteColour(n);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) count += platform::GetPixelValue(dc_, x, y) == c;
        return count;
    }
    static bool BoxShownWith(const std::string& part) {
        for (const auto& b : script::BoxesShown())
            if (b.text.find(part) != std::string::npos) return true;
        return false;
    }
    // Sweeps the records with check and gives area x step.
    static double MeasuredArea(const std::vector<TVectorRecord>& records, float step, bool& cancelled) {
        TRamFile ram;
        FillRam(ram, records);
        double area = 0;
        // The sweep gives the sum of the crossed lengths, not an area: a thousand lines of length
        // 10 at step 0.01 give 10000, which the factor step turns into 100. Colour 5 is used for
        // the counted lines, and true asks for the check of the turning sense.
        AnalyseContours(cancelled, ram, 5, step, true, area);
        RamFileClear(ram);
        return area * step;
    }

    platform::Dc* dc_ = nullptr;
};

TEST_F(ContourAreasTest, TurningSenseOfArraysAndRamFiles) {
    for (const SenseCase& c : SenseCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsContourOrientedPositive(c.records.data(), static_cast<int32_t>(c.records.size())), c.positive);
        if (!c.ramToo) continue;
        TRamFile ram;
        FillRam(ram, c.records);
        EXPECT_EQ(IsRamContourOrientedPositive(ram), c.positive);
        RamFileClear(ram);
    }
}

// The function answers whether the turns of the whole file bend one way, not which way: both a
// clockwise and a counter-clockwise contour give true. One turn against the others, within a
// contour or between two, gives false.
TEST_F(ContourAreasTest, ContoursTurnSenseNeedsConvexContoursOfOneSense) {
    const auto lShape = Polygon({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}});
    // The middle point (1, 0) gives a turn of zero, which counts as clockwise and so conflicts
    // with the left turns at the real corners.
    const auto collinear = Polygon({{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}});
    struct Case {
        const char* name;
        std::vector<TVectorRecord> records;
        bool expected;
    } cases[] = {
        {"ConvexCcw", Polygon({{0, 0}, {4, 0}, {5, 2}, {2, 4}, {-1, 2}}), true},
        {"ConvexCw", kCwSquare, true},
        {"TwoCcwSquares", test::Joined({kCcwSquare, test::SquareContour(5, 5, 2)}), true},
        {"LShapeConcave", lShape, false},
        {"CollinearCountsAsClockwise", collinear, false},
        {"CcwAndCwSquares", test::Joined({kCcwSquare, Reversed(test::SquareContour(5, 5, 2))}), false},
        // Only the closing turn (at the start) bends the other way.
        {"ConcaveAtTheStart", Polygon({{1, 1}, {2, 0}, {2, 2}, {0, 2}, {0, 0}}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::WriteRecordFile(Path("t.TMP"), c.records);
        EXPECT_EQ(GetContoursTurnSense("t.TMP"), c.expected);
    }
}

// The second argument asks for a message when the path is open. The closed path shows no box even
// with it, and the open one shows none without it.
TEST_F(ContourAreasTest, ClosedPathComparesFirstAndLastRecord) {
    test::WriteRecordFile(Path("closed.TMP"), kCcwSquare);
    test::WriteRecordFile(Path("open.TMP"), {Rec(11, 0, 0), Rec(10, 1, 0), Rec(10, 1, 1)});
    test::WriteRecordFile(Path("one.TMP"), {Rec(11, 0, 0)});
    EXPECT_TRUE(IsClosedPath("closed.TMP", true));
    EXPECT_FALSE(IsClosedPath("open.TMP", false));
    EXPECT_TRUE(script::BoxesShown().empty());
    // A single record equals itself as first and last, yet does not count as closed.
    EXPECT_FALSE(IsClosedPath("one.TMP", false));
    script::PushBoxAnswer(1);
    EXPECT_FALSE(IsClosedPath("open.TMP", true));
    ASSERT_EQ(script::BoxesShown().size(), 1u);
}

TEST_F(ContourAreasTest, SplitKeepsOnlyClosedContoursAndClosesThemExactly) {
    // Its end misses the start by 0.0005, which still counts as closed. The near end is kept and
    // an exact copy of the start is added behind it, so four records become five.
    const auto nearlyClosed =
        std::vector<TVectorRecord>{Rec(11, 2, 5), Rec(10, 3, 5), Rec(10, 3, 6), Rec(10, 2.0005f, 5)};
    const auto open = std::vector<TVectorRecord>{Rec(11, 5, 5), Rec(10, 8, 5), Rec(10, 8, 8)};
    const auto twoRecords = std::vector<TVectorRecord>{Rec(11, 9, 9), Rec(10, 9, 9)};
    auto withOthers = test::Joined({{Rec(op::ExtentsMin, 0, 0), Rec(op::ExtentsMax, 50, 5)},
                                    kCcwSquare,
                                    {Rec(op::PenChange, 3, 0)},
                                    open,
                                    nearlyClosed,
                                    twoRecords});
    test::WriteRecordFile(Path("in.TMP"), withOthers);
    TRamFile ram;
    RamFileInit(ram);
    bool failed = true;
    SplitIntoContours(failed, "in.TMP", ram, 10, 14);
    EXPECT_FALSE(failed);
    auto expected = test::Joined({kCcwSquare, nearlyClosed, {Rec(10, 2, 5)}, twoRecords});
    EXPECT_EQ(test::RecordBytes(RamRecords(ram)), test::RecordBytes(expected));
    EXPECT_GT(CountColour(10), 0);
    EXPECT_GT(CountColour(14), 0);
    RamFileClear(ram);
}

TEST_F(ContourAreasTest, SplitOfAMissingFileFails) {
    TRamFile ram;
    RamFileInit(ram);
    bool failed = false;
    for (int i = 0; i < 4; ++i) script::PushBoxAnswer(1);
    SplitIntoContours(failed, "missing.TMP", ram, 10, 14);
    EXPECT_TRUE(failed);
    EXPECT_EQ(ram.HighWater, 0);
    RamFileClear(ram);
}

// The outer square of 100 less the hole of 16 gives 84, since the two turn opposite ways.
TEST_F(ContourAreasTest, RingAreaCountsOnlyOppositelyTurningNests) {
    const auto outer = test::SquareContour(0, 0, 10);
    const auto hole = Reversed(test::SquareContour(3, 3, 4));
    bool cancelled = true;
    EXPECT_NEAR(MeasuredArea(test::Joined({outer, hole}), 0.01f, cancelled), 84.0, 0.05);
    EXPECT_FALSE(cancelled);
    EXPECT_TRUE(script::BoxesShown().empty());
    EXPECT_GT(CountColour(5), 0);
    EXPECT_EQ(CountColour(12), 0);

    script::PushBoxAnswer(1);
    // With equal senses, the lines between y 3 and 7 cross both squares and are left out over
    // their full width: 10 x (10 - 4) = 60. They are drawn in colour 12 and one message is shown.
    const double sameSense = MeasuredArea(test::Joined({outer, test::SquareContour(3, 3, 4)}), 0.01f, cancelled);
    EXPECT_NEAR(sameSense, 60.0, 0.05);  // the hole's lines are marked, not counted
    EXPECT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_GT(CountColour(12), 0);
}

TEST_F(ContourAreasTest, OnlyTheViewsYRangeIsMeasured) {
    bool cancelled = false;
    const double area = MeasuredArea(test::SquareContour(0, -100, 5, 0) /*wholly below*/, 0.01f, cancelled);
    EXPECT_EQ(area, 0.0);
    // 5 wide from y -50 to 50: only ViewMinY ... ViewMaxY of it.
    const double tall = MeasuredArea(Polygon({{0, -50}, {5, -50}, {5, 50}, {0, 50}}), 0.01f, cancelled);
    EXPECT_NEAR(tall, 5.0 * (ViewMaxY - ViewMinY), 0.1);
    // Makes sure the window is far lower than the strip of height 100, or the comparison above
    // would prove nothing.
    EXPECT_LT(ViewMaxY - ViewMinY, 20.0f);
}

TEST_F(ContourAreasTest, ALineThroughAVertexIsRaisedByATwentiethOfTheStep) {
    // Step 1 over a square from 0 to 10: the first line (y 10) hits two corners and is
    // raised to 10.05, so the ten lines 9.05 ... 0.05 cross it, each 10 long.
    bool cancelled = false;
    EXPECT_NEAR(MeasuredArea(test::SquareContour(0, 0, 10), 1.0f, cancelled), 100.0, 1e-3);
    // A diamond whose side corners lie on line 5: that line is raised to 5.05.
    TRamFile ram;
    FillRam(ram, Polygon({{5, 0}, {10, 5}, {5, 10}, {0, 5}}));
    double area = 0;
    AnalyseContours(cancelled, ram, 5, 1.0f, true, area);
    RamFileClear(ram);
    // Lines 10 (vertex, raised to 10.05: none), 9.05, 8.05, ..., 0.05 at widths 2 * (5 - |y - 5|).
    double expected = 0;
    // The ten widths are 1.9, 3.9, 5.9, 7.9, 9.9, 8.1, 6.1, 4.1, 2.1 and 0.1. They add up to 50,
    // which at step 1 is also the true area of the diamond.
    for (double y = 9.05; y > 0; y -= 1.0) expected += 2.0 * (5.0 - std::fabs(y - 5.0));
    EXPECT_NEAR(area, expected, 1e-3);
}

TEST_F(ContourAreasTest, LargeFilesAreSweptInBandsWithTheSameArea) {
    // 6000 points: the banded sweep; the hole keeps its turn inside every band.
    auto outer = Circle(5, 5, 5.5f, 4000);
    auto hole = Reversed(Circle(5, 5, 2.0f, 2000));
    const double expected = ShoelaceArea(outer) - ShoelaceArea(hole);
    bool cancelled = true;
    const double area = MeasuredArea(test::Joined({outer, hole}), 0.01f, cancelled);
    EXPECT_FALSE(cancelled);
    EXPECT_NEAR(area, expected, 0.2);
    EXPECT_TRUE(script::BoxesShown().empty());
}

TEST_F(ContourAreasTest, OrderShortPiecesFillsBetweenCrossings) {
    auto records = test::Joined({test::SquareContour(0, 0, 10), Reversed(test::SquareContour(3, 3, 4))});
    TVectorArray array{records.data(), static_cast<int32_t>(records.size()), static_cast<int32_t>(records.size())};
    OrderShortPieces(array, 6, 1.0f / ViewScaleY);
    int16_t sx = 0, sy = 0;
    auto colourAt = [&](float x, float y) {
        WorldToScreen(x, y, sx, sy);
        return platform::GetPixelValue(dc_, sx, sy);
    };
    // Between the outer left side at 0 and the hole's left side at 3; the next probe lies below
    // the hole, where a line crosses the outer square alone.
    EXPECT_EQ(colourAt(1.5f, 5.0f), PaletteColour(6));
    EXPECT_EQ(colourAt(5.0f, 1.5f), PaletteColour(6));
    EXPECT_EQ(colourAt(5.0f, 5.0f), kBackground);  // the hole
    EXPECT_EQ(colourAt(10.7f, 5.0f), kBackground);
}


// The commands on a window of 1024 x 768 pixels showing 2 pixels per mm (a pixel is
// 0.5 mm), five layers, the user acting whenever the program waits.
class ContourAreaCommandTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::SetUpPickingScreen();
        // The step test below relies on this scale, as one pixel is then 1 / 2 = 0.5 mm.
        ASSERT_EQ(ViewScaleY, 2.0f);
    }
    // The file is written past the program, so its record counts have to be brought up to date
    // before a command looks at the layer.
    void SetLayer(const std::vector<TVectorRecord>& records) {
        test::WriteRecordFile(Path("Layer0.TMP"), records);
        UpdateLayerRecordCounts();
    }
    static std::string LastBoxText() {
        return script::BoxesShown().empty() ? std::string() : script::BoxesShown().back().text;
    }
};

TEST_F(ContourAreaCommandTest, TheRingIsReportedInThreeUnits) {
    SetLayer(test::Joined({test::SquareContour(0, 0, 10), Reversed(test::SquareContour(3, 3, 4))}));
    script::TypeText("0.01");
    script::TypeChar('\r');
    script::PushBoxAnswer(1);
    ShowContourAreas();
    const std::string text = LastBoxText();
    const size_t mm = text.find(" mm\xB2");
    ASSERT_NE(mm, std::string::npos) << text;
    // Searches backwards from the unit, so the number taken is the one directly before it and not
    // an earlier value in the text. The 2 skips the equals sign and the space.
    const size_t eq = text.rfind("= ", mm);
    EXPECT_NEAR(std::stod(text.substr(eq + 2, mm - eq - 2)), 84.0, 0.05) << text;
    EXPECT_NE(text.find("= 0.84"), std::string::npos) << text;
    EXPECT_NE(text.find(" cm\xB2"), std::string::npos);
    // The space before the m keeps this from matching the mm or cm units.
    EXPECT_NE(text.find(" m\xB2"), std::string::npos);
    EXPECT_EQ(script::BoxesShown().size(), 1u);
}

TEST_F(ContourAreaCommandTest, ATooLargeStepIsCutToOnePixel) {
    // A step of 5 mm becomes one pixel (0.5 mm): the square of side 10 measures 100.
    SetLayer(test::SquareContour(0, 0, 10));
    script::TypeText("5");
    script::TypeChar('\r');
    script::PushBoxAnswer(1);
    ShowContourAreas();
    const std::string text = LastBoxText();
    const size_t mm = text.find(" mm\xB2");
    ASSERT_NE(mm, std::string::npos) << text;
    const size_t eq = text.rfind("= ", mm);
    EXPECT_NEAR(std::stod(text.substr(eq + 2, mm - eq - 2)), 100.0, 1e-3) << text;
}

TEST_F(ContourAreaCommandTest, EmptyLayerOpenContoursAndACancelledStepEndTheCommand) {
    script::PushBoxAnswer(1);
    ShowContourAreas();  // empty layer
    ASSERT_EQ(script::BoxesShown().size(), 1u);

    SetLayer({Rec(11, 0, 0), Rec(10, 5, 0), Rec(10, 5, 5)});
    script::PushBoxAnswer(1);
    ShowContourAreas();
    ASSERT_EQ(script::BoxesShown().size(), 2u);
    EXPECT_EQ(LastBoxText().substr(LastBoxText().size() - 2), " 0");

    SetLayer(test::SquareContour(0, 0, 10));
    script::TypeChar(27);
    ShowContourAreas();
    EXPECT_EQ(script::BoxesShown().size(), 2u);
}

TEST_F(ContourAreaCommandTest, TheLayerIsFilledOnlyWhenTheOptionIsOn) {
    SetLayer(test::SquareContour(10, 10, 20));
    int16_t sx = 0, sy = 0;
    WorldToScreen(20.0f, 20.0f, sx, sy);
    platform::Dc* dc = DrawDC;
    const uint32_t before = platform::GetPixelValue(dc, sx, sy);
    CheckCurrentLayerTurnSense();
    EXPECT_EQ(platform::GetPixelValue(dc, sx, sy), before);

    LoadOrSaveParamStore(true);
    uint8_t general[105] = {};
    ReadParamSection(kGeneralSection, general, sizeof general);
    // Read, changed by one bit and written back, so the other settings of the section keep their
    // values. The bit sits in the last of the 105 bytes.
    general[104] |= 0x10;
    WriteParamSection(kGeneralSection, general, sizeof general);
    CheckCurrentLayerTurnSense();
    const uint32_t filled = platform::GetPixelValue(dc, sx, sy);
    EXPECT_NE(filled, before);

    // A layer with 3D points is left alone.
    ClearGraphicArea();
    SetLayer(test::Joined({test::SquareContour(10, 10, 20), {Rec(op::Point3D, 50, 50)}}));
    // Read again after clearing, since the earlier fill would hide whether a new one was drawn.
    const uint32_t cleared = platform::GetPixelValue(dc, sx, sy);
    CheckCurrentLayerTurnSense();
    EXPECT_EQ(platform::GetPixelValue(dc, sx, sy), cleared);
    LoadOrSaveParamStore(false);
}

TEST_F(ContourAreaCommandTest, EscapeCancelsTheSweep) {
    script::SetDeliverOnWait(false);  // the key waits at once, as one typed during the sweep
    script::TypeChar(27);
    script::PushBoxAnswer(6);  // yes, cancel
    TRamFile ram;
    FillRam(ram, test::SquareContour(0, 0, 10));
    bool cancelled = false;
    double area = 0;
    AnalyseContours(cancelled, ram, 5, 0.01f, true, area);
    RamFileClear(ram);
    EXPECT_TRUE(cancelled);
    // A complete sweep gives 10000 x 0.01 = 100, so a value below 99 proves that it stopped early.
    EXPECT_LT(area * 0.01, 99.0);
}

}  // namespace
}  // namespace zevo
