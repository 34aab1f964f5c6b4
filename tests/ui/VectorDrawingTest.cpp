#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <climits>
#include <cfenv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/ErrorNumbers.h"
#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "platform/Dc.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/MemoryDrawing.h"
#include "support/TestSupport.h"
#include "ui/Markers.h"
#include "ui/Palettes.h"
#include "ui/RedrawModes.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

namespace script = platform::script;

constexpr int kWidth = 400;
constexpr int kHeight = 300;
constexpr uint32_t kBackground = 0x404040;
constexpr uint8_t kClipped = 0x01;  // a flag with no effect but the choice of the clipped path

TVectorRecord Rec(uint8_t op, float x, float y, float z = 0.0f) { return TVectorRecord{op, x, y, z}; }
TVectorRecord ColourRecord(uint32_t rgb) { return Rec(op::ToolBall, 0, 0, std::bit_cast<float>(rgb)); }

// Two drawn areas, side by side.
void ExpectSameArea(const platform::PixelRect& got, const platform::PixelRect& expected) {
    EXPECT_EQ(got.left, expected.left);
    EXPECT_EQ(got.top, expected.top);
    EXPECT_EQ(got.right, expected.right);
    EXPECT_EQ(got.bottom, expected.bottom);
}

// The view on an off-screen context that stands in for the window: a 320 x 240 pixel
// graphics area (an even height, so both file paths round alike) with the plate of
// 100 x 60 mm fitted into it; every palette entry a colour of its own.
class VectorDrawingTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        dc_ = test::OpenMemoryDrawing(kWidth, kHeight, static_cast<uint16_t>(NumPaletteColours + 1));
        ASSERT_NE(dc_, nullptr);

        GraphicArea = TScreenRect{1, 40, 20, 360, 260};
        PlateRect = TWorldRect{0, 0.0f, 0.0f, 0, 100.0f, 60.0f};
        MaxLayer = 31;
        PointMarkLevel = 1;
        FilledContourCapacity = 8000;
        DeviceCoordinateLimit = 16000;
        SetViewWindow(PlateRect);
        platform::ClearDc(dc_, kBackground);
    }

    void TearDown() override {
        test::CloseMemoryDrawing(dc_);
        ProgramFolderTest::TearDown();
    }

    static uint32_t PaletteColour(int n) {
        const TPaletteEntry& e = LogPalette->entries[n];
        return platform::MakeColour(e.red, e.green, e.blue);
    }
    uint32_t Pixel(int x, int y) const { return platform::GetPixelValue(dc_, x, y); }
    // The palette entry the pixel shows, -1 for any other colour.
    int ColourNumberAt(int x, int y) const {
        const uint32_t value = Pixel(x, y);
        for (int n = 0; n < 256; ++n)
            if (PaletteColour(n) == value) return n;
        return -1;
    }
    int ColourNumberAtWorld(float x, float y) const {
        int16_t sx = 0, sy = 0;
        WorldToScreen(x, y, sx, sy);
        return ColourNumberAt(sx, sy);
    }
    uint32_t PixelAtWorld(float x, float y) const {
        int16_t sx = 0, sy = 0;
        WorldToScreen(x, y, sx, sy);
        return Pixel(sx, sy);
    }
    std::vector<uint32_t> Snapshot() const {
        std::vector<uint32_t> px;
        px.reserve(kWidth * kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) px.push_back(Pixel(x, y));
        return px;
    }
    static int CountOf(const std::vector<uint32_t>& px, uint32_t value) {
        int n = 0;
        for (uint32_t p : px) n += p == value ? 1 : 0;
        return n;
    }
    void Clear() { platform::ClearDc(dc_, kBackground); }

    // Writes the records as a file in the work folder and gives its name.
    std::string WriteRecords(const std::string& name, const std::vector<TVectorRecord>& records) {
        std::vector<uint8_t> bytes(records.size() * sizeof(TVectorRecord));
        if (!records.empty()) std::memcpy(bytes.data(), records.data(), bytes.size());
        test::WriteFileBytes(Path(name), bytes);
        return WorkFolder + name;
    }
    // The pixels of the file drawn on a cleared view.
    std::vector<uint32_t> DrawnPixels(const std::string& name, uint16_t colour, uint8_t flags) {
        Clear();
        DrawVectorFile(name, 13, colour, flags);
        return Snapshot();
    }

    platform::Dc* dc_ = nullptr;
};

// A drawing of every kind of record the view shows, all on the plate: contours of pen
// and colour records, filled contours with a lifted pen inside, moves, 3D paths, single
// points and records the view passes over, and one path longer than a polyline holds.
std::vector<TVectorRecord> MixedDrawing() {
    std::vector<TVectorRecord> r;
    uint32_t s = 12345;
    auto next = [&s](float lo, float hi) {
        s = s * 1103515245u + 12345u;
        return lo + (hi - lo) * static_cast<float>((s >> 8) & 0xFFFF) / 65535.0f;
    };
    r.push_back(Rec(op::ExtentsMin, 0, 0, 0));
    r.push_back(Rec(op::ExtentsMax, 100, 60, 0));
    for (int c = 0; c < 60; ++c) {
        if (c % 7 == 0) r.push_back(Rec(op::PenChange, static_cast<float>(c % 32), 0));
        if (c % 11 == 3) r.push_back(ColourRecord(c % 2 ? 0xFF00FFu : 0x0000FFu));
        const bool filled = c % 4 == 1;
        const float cx = next(10, 90), cy = next(8, 52), radius = next(0.5f, 7.0f);
        const int points = 3 + c % 25;
        r.push_back(Rec(c % 5 == 4 ? op::RapidMove : op::ContourStart, cx + radius, cy, filled ? -1.0f : 0.0f));
        for (int i = 1; i <= points; ++i) {
            const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(points);
            const float px = cx + radius * std::cos(a), py = cy + radius * std::sin(a);
            const bool lift = filled && i == points / 2;
            r.push_back(Rec(op::Point, px, py, lift ? -10000.0f : 0.0f));
            if (i == 2) r.push_back(Rec(op::Arc, 3.0f, 1.0f, 2.0f));  // passed over
        }
    }
    // Single points: plain, inside a filled contour, and a 3D point after a move.
    r.push_back(Rec(op::ContourStart, 20.5f, 30.25f, 0.0f));
    r.push_back(Rec(op::Point, 20.5f, 30.25f, 0.0f));
    r.push_back(Rec(op::ContourStart, 70.5f, 40.25f, -1.0f));
    r.push_back(Rec(op::Point, 70.5f, 40.25f, 0.0f));
    r.push_back(Rec(op::RapidMove, 44.0f, 14.0f, 0.0f));
    r.push_back(Rec(op::Point3D, 44.0f, 14.0f, -2.0f));
    r.push_back(Rec(op::Point3D, 52.0f, 19.0f, -2.5f));
    r.push_back(Rec(op::Point3D, 44.0f, 14.0f, -2.0f));
    r.push_back(Rec(op::Empty, 1e30f, -1e30f, 0.0f));
    r.push_back(Rec(op::ToolGeometry, 3.0f, 0.5f, 30.0f));
    // A zigzag of 9000 points: longer than one polyline.
    r.push_back(Rec(op::PenChange, 3, 0));
    r.push_back(Rec(op::ContourStart, 2.0f, 2.0f, 0.0f));
    for (int i = 0; i < 9000; ++i)
        r.push_back(Rec(op::Point, 2.0f + 96.0f * static_cast<float>(i) / 9000.0f, i % 2 ? 5.0f : 2.0f, 0.0f));
    return r;
}

// ---- The two file paths ----------------------------------------------------------------------

TEST_F(VectorDrawingTest, AFileOnThePlateDrawsTheSameByTheFastAndTheClippedPath) {
    const std::string name = WriteRecords("Layer1.TMP", MixedDrawing());
    ASSERT_TRUE(PlateFitsDeviceRange());
    struct Case {
        uint8_t markLevel;
        int32_t capacity;
    };
    for (const Case c : {Case{1, 8000}, Case{2, 8000}, Case{1, 37}}) {
        SCOPED_TRACE(testing::Message() << "mark level " << int(c.markLevel) << ", capacity " << c.capacity);
        PointMarkLevel = c.markLevel;
        FilledContourCapacity = c.capacity;
        const std::vector<uint32_t> fast = DrawnPixels(name, 2, 0);
        const std::vector<uint32_t> clipped = DrawnPixels(name, 2, kClipped);
        EXPECT_EQ(CalcErrorCode, 0);
        EXPECT_GT(kWidth * kHeight - CountOf(fast, kBackground), 3000);
        EXPECT_GT(CountOf(fast, 0xFFFFFF), 50);  // the dots of the filled contours
        EXPECT_TRUE(fast == clipped);
    }
}

// A long file: the same pixels and the same drawn area on the fast path as on the
// clipped path (which draws each record in turn), over many blocks and with polylines
// cut short by the capacity.
TEST_F(VectorDrawingTest, ALongFileDrawsTheSameByTheFastAndTheClippedPath) {
    std::vector<TVectorRecord> records;
    for (int copy = 0; copy < 9; ++copy) {
        const std::vector<TVectorRecord> one = MixedDrawing();
        records.insert(records.end(), one.begin(), one.end());
    }
    ASSERT_GT(records.size(), 80000u);
    const std::string name = WriteRecords("Long.TMP", records);
    struct Case {
        uint8_t markLevel;
        int32_t capacity;
    };
    for (const Case c : {Case{1, 8000}, Case{2, 37}}) {
        SCOPED_TRACE(testing::Message() << "mark level " << int(c.markLevel) << ", capacity " << c.capacity);
        PointMarkLevel = c.markLevel;
        FilledContourCapacity = c.capacity;
        std::vector<uint32_t> pixels[2];
        platform::PixelRect dirty[2];
        for (int way = 0; way < 2; ++way) {
            Clear();
            platform::PixelRect ignored;
            platform::TakeDirtyRect(dc_, ignored);
            DrawVectorFile(name, 13, 2, way == 1 ? kClipped : 0);
            EXPECT_EQ(CalcErrorCode, 0);
            ASSERT_TRUE(platform::TakeDirtyRect(dc_, dirty[way]));
            pixels[way] = Snapshot();
        }
        EXPECT_GT(CountOf(pixels[0], 0xFFFFFF), 50);  // the dots of the filled contours
        EXPECT_TRUE(pixels[0] == pixels[1]);
        ExpectSameArea(dirty[0], dirty[1]);
    }
}

// Lines in runs that the clipped path has to break: pen and colour records and a
// lifted pen in the middle of contours, single points (marked), filled contours, long
// strokes across the middle of the plate, and a zigzag longer than one polyline holds.
std::vector<TVectorRecord> RunBreakingDrawing() {
    std::vector<TVectorRecord> r;
    for (int c = 0; c < 24; ++c) {
        const float cx = 8.0f + 3.7f * static_cast<float>(c), cy = 10.0f + static_cast<float>((c * 7) % 40);
        r.push_back(Rec(op::ContourStart, cx + 4, cy, c % 3 == 1 ? -1.0f : 0.0f));
        for (int i = 1; i <= 12; ++i) {
            const float a = 6.2831853f * static_cast<float>(i) / 12.0f;
            if (i == 5 && c % 4 == 0) r.push_back(Rec(op::PenChange, static_cast<float>(c % 9), 0));
            if (i == 7 && c % 5 == 2) r.push_back(ColourRecord(0x00FF00u));
            const bool lift = i == 9 && c % 6 == 3;
            r.push_back(Rec(op::Point, cx + 4 * std::cos(a), cy + 4 * std::sin(a), lift ? -10000.0f : 0.0f));
        }
    }
    r.push_back(Rec(op::ContourStart, 33.0f, 44.0f));
    r.push_back(Rec(op::Point, 33.0f, 44.0f));
    for (int i = 0; i < 30; ++i) {
        r.push_back(Rec(op::ContourStart, 1.0f + 3.0f * static_cast<float>(i), 2.0f));
        r.push_back(Rec(op::Point, 99.0f - 3.0f * static_cast<float>(i), 58.0f));
        r.push_back(Rec(op::Point, 50.0f, 30.5f + 0.25f * static_cast<float>(i)));
    }
    // Lines shorter than a pixel, and one right of the zigzag below, whose line-start mark
    // no line paints over.
    r.push_back(Rec(op::ContourStart, 60.0f, 12.0f));
    for (int i = 1; i <= 40; ++i) r.push_back(Rec(op::Point, 60.0f + 0.05f * static_cast<float>(i), 12.0f + 0.3f * (i % 3)));
    r.push_back(Rec(op::ContourStart, 99.5f, 30.0f));
    r.push_back(Rec(op::Point, 99.51f, 30.0f));
    r.push_back(Rec(op::ContourStart, 1.0f, 1.0f));
    for (int i = 0; i < 9000; ++i)
        r.push_back(Rec(op::Point, 1.0f + 98.0f * static_cast<float>(i) / 9000.0f, i % 2 ? 59.0f : 1.0f));
    return r;
}

TEST_F(VectorDrawingTest, TheClippedPathPaintsItsFileLikeItsRecordsDrawnOneLineAtATime) {
    const std::vector<TVectorRecord> records = RunBreakingDrawing();
    const std::string name = WriteRecords("Runs.TMP", records);
    // The same records through the single-record drawing, every line its own LineTo
    // (with line-start marks: the mark at the pen first, then the line).
    auto drawRecords = [&records](uint16_t colour, bool marks) {
        FreePolygonBuffer();
        SetDrawMode(13, colour);
        SetFillStyle(8, colour);
        MoveToWorld(0.0f, 0.0f);
        for (const TVectorRecord& r : records) {
            if (marks && r.Op == op::Point && r.Z != -10000.0f)  // the drawing's lifts are -10000
                DrawMarker(11, PenWorldX, PenWorldY);
            if (r.Op == op::PenChange)
                SetDrawColour(GetPenColour(static_cast<int16_t>(r.X)));
            else if (r.Op == op::ToolBall)
                SetDrawColour(GetColourRecordColour(r));
            else
                DrawVectorRecord(r);
        }
        FlushPolygon();
    };
    struct Pen {
        const char* name;
        int kind, width;
    };
    struct View {
        const char* name;
        TWorldRect window;
        bool plateFits;  // the plate projects within the device range
    };
    const Pen pens[] = {{"thin solid", 0, 1}, {"thin dotted", 1, 1}, {"wide", 0, 3}};
    // The last view is so small that the plate leaves the device range: nearly every line
    // crosses the window or lies beyond it, and the zigzag runs through it many times.
    const View views[] = {{"plate", PlateRect, true},
                          {"middle", TWorldRect{0, 30.0f, 20.0f, 0, 70.0f, 40.0f}, true},
                          {"beyond the device range", TWorldRect{0, 49.75f, 30.0f, 0, 50.25f, 30.375f}, false}};
    for (const bool marks : {false, true}) {
        for (const View& view : views) {
            for (const Pen& pen : pens) {
                SCOPED_TRACE(testing::Message() << view.name << ", " << pen.name
                                                << (marks ? ", line starts marked" : ""));
                SetViewWindow(view.window);
                ASSERT_EQ(PlateFitsDeviceRange(), view.plateFits);
                platform::PixelRect dirty[2];
                std::vector<uint32_t> pixels[2];
                int penX[2] = {}, penY[2] = {};
                uint8_t penUp[2] = {};
                for (int by = 0; by < 2; ++by) {
                    Clear();
                    platform::PixelRect ignored;
                    platform::TakeDirtyRect(dc_, ignored);
                    SetLineStyle(pen.kind, 0, pen.width);
                    if (by == 0)
                        DrawVectorFile(name, 13, 4, marks ? kDrawLineStartMarks : kClipped);
                    else
                        drawRecords(4, marks);
                    ASSERT_TRUE(platform::TakeDirtyRect(dc_, dirty[by]));
                    pixels[by] = Snapshot();
                    platform::GetCurrentPosition(dc_, penX[by], penY[by]);
                    penUp[by] = PenUpPending;
                }
                EXPECT_EQ(penUp[0], penUp[1]);
                // The device pen is left where the last line ended.
                EXPECT_EQ(penX[0], penX[1]);
                EXPECT_EQ(penY[0], penY[1]);
                EXPECT_EQ(CalcErrorCode, 0);
                EXPECT_GT(kWidth * kHeight - CountOf(pixels[0], kBackground), 2000);
                EXPECT_TRUE(pixels[0] == pixels[1]);
                // The line shorter than a pixel on the right leaves its mark to see.
                if (marks && view.window.X2 == PlateRect.X2) {
                    EXPECT_FALSE(pixels[0] == DrawnPixels(name, 4, kClipped));
                }
                ExpectSameArea(dirty[0], dirty[1]);
            }
        }
    }
    SetLineStyle(0, 0, 1);
}

// Restores round-to-nearest when a test that changed the rounding mode ends.
struct RoundingMode {
    explicit RoundingMode(int mode) { std::fesetround(mode); }
    ~RoundingMode() { std::fesetround(FE_TONEAREST); }
    RoundingMode(const RoundingMode&) = delete;
    RoundingMode& operator=(const RoundingMode&) = delete;
};

struct ModeCase {
    const char* name;
    int mode;
};
constexpr ModeCase kRoundingModes[] = {
    {"to nearest", FE_TONEAREST}, {"downward", FE_DOWNWARD}, {"upward", FE_UPWARD}, {"towards zero", FE_TOWARDZERO}};

// Four pixels a millimetre from the world origin at the area's lower left corner, so
// that world points on a quarter millimetre land on whole pixels in any rounding mode.
void UseQuarterMillimetrePixels() {
    ViewScaleX = ViewScaleY = 4.0f;
    ViewMinX = ViewMinY = 0.0f;
    ViewMaxX = 80.0f;
    ViewMaxY = 60.0f;
}

TEST_F(VectorDrawingTest, BothPathsRoundScreenCoordinatesInTheCurrentRoundingMode) {
    // A vertical line at x = (k + 0.5) / 4 lies exactly between two pixel columns.
    UseQuarterMillimetrePixels();
    ASSERT_TRUE(PlateFitsDeviceRange());
    for (const ModeCase& m : kRoundingModes) {
        for (const int k : {20, 21, 150}) {
            for (const uint8_t flags : {uint8_t{0}, kClipped}) {
                SCOPED_TRACE(testing::Message() << m.name << ", k " << k << ", flags " << int(flags));
                const float x = (static_cast<float>(k) + 0.5f) / 4.0f;
                const std::string name = WriteRecords("Half.TMP", {Rec(op::ContourStart, x, 10), Rec(op::Point, x, 40)});
                int column = 0;
                {
                    RoundingMode mode(m.mode);
                    column = GraphicArea.X1 + static_cast<int>(std::nearbyint(static_cast<double>(k) + 0.5));
                    Clear();
                    DrawVectorFile(name, 13, 9, flags);
                }
                const int y = GraphicArea.Y2 - 100;  // 25 mm up
                EXPECT_EQ(ColourNumberAt(column, y), 9);
                EXPECT_EQ(ColourNumberAt(column - 1, y), -1);
                EXPECT_EQ(ColourNumberAt(column + 1, y), -1);
            }
        }
    }
}

TEST_F(VectorDrawingTest, APointLiftsThePenWhenItsZRoundsToTheLiftValuesInTheCurrentMode) {
    struct Case {
        int mode;
        float z;
        bool lifted;
    };
    const Case cases[] = {
        {FE_TONEAREST, -10000.0f, true},   {FE_TONEAREST, -10001.0f, true},  {FE_TONEAREST, -9999.5f, true},
        {FE_TONEAREST, -9999.25f, false},  {FE_TONEAREST, -10001.5f, false}, {FE_TONEAREST, -10001.25f, true},
        {FE_DOWNWARD, -9999.25f, true},    {FE_DOWNWARD, -9999.0f, false},   {FE_DOWNWARD, -10001.25f, false},
        {FE_UPWARD, -10001.75f, true},     {FE_UPWARD, -10002.0f, false},    {FE_UPWARD, -9999.75f, false},
        {FE_TOWARDZERO, -10001.75f, true}, {FE_TOWARDZERO, -9999.75f, false}, {FE_TONEAREST, 0.0f, false},
    };
    UseQuarterMillimetrePixels();
    for (const Case& c : cases) {
        for (const uint8_t flags : {uint8_t{0}, kClipped}) {
            SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", z " << c.z << ", flags " << int(flags));
            const std::string name =
                WriteRecords("Lift.TMP", {Rec(op::ContourStart, 10, 30), Rec(op::Point, 50, 30, c.z)});
            {
                RoundingMode mode(c.mode);
                Clear();
                DrawVectorFile(name, 13, 9, flags);
            }
            EXPECT_EQ(ColourNumberAtWorld(30, 30) == 9, !c.lifted);
        }
    }
}

TEST_F(VectorDrawingTest, TheFastPathIsTakenOnlyWhileThePlateProjectsWithinTheLimit) {
    // A single point shows as one pixel in the fast path while point marks are off, and
    // not at all in the clipped path: that tells the paths apart.
    PointMarkLevel = 0;
    const std::string name = WriteRecords("P.TMP", {Rec(op::ContourStart, 40, 30), Rec(op::Point, 40, 30)});
    const uint32_t grey5 = platform::MakeColour(5, 5, 5);
    struct Case {
        const char* name;
        float zoom;  // the view's scale is the fitted one times this
        int32_t limit;
        uint8_t flags;
        bool fast;
    };
    const Case cases[] = {
        {"fitted", 1, 16000, 0, true},
        {"clipping flag", 1, 16000, kClipped, false},
        {"colour flags only", 1, 16000, kDrawIgnoreColours | kDrawIgnorePens, true},
        {"other flag", 1, 16000, 0x80, false},
        {"small limit", 1, 200, 0, false},
        {"zoomed within", 40, 16000, 0, true},
        {"zoomed beyond", 100, 16000, 0, false},
    };
    const float fitted = ViewScaleX;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewScaleX = ViewScaleY = fitted * c.zoom;
        ViewMinX = 40 - 100 / ViewScaleX;  // the point stays in the view
        ViewMinY = 30 - 100 / ViewScaleY;
        ViewMaxX = ViewMinX + 320 / ViewScaleX;
        ViewMaxY = ViewMinY + 240 / ViewScaleY;
        DeviceCoordinateLimit = c.limit;
        EXPECT_EQ(PlateFitsDeviceRange(), c.fast || (c.flags & kDrawClippedPathFlags) != 0);
        Clear();
        DrawVectorFile(name, 13, 5, c.flags);
        EXPECT_EQ(PixelAtWorld(40, 30) == grey5, c.fast);
    }
}

TEST_F(VectorDrawingTest, TheDeviceRangeTestTakesEachPlateEdgeStrictlyWithinTheLimit) {
    // Fitted: the plate spans 309 x 185 pixels from 4 pixels inside the lower left corner.
    const float s = ViewScaleX;
    ViewMinX = 0.0f;
    ViewMinY = 0.0f;
    DeviceCoordinateLimit = 309;
    EXPECT_FALSE(PlateFitsDeviceRange());  // |100 x s| = 309.3... is not below 309
    DeviceCoordinateLimit = 310;
    EXPECT_TRUE(PlateFitsDeviceRange());
    ViewMinY = PlateRect.Y2 + 400 / s;  // the top edge lands 400 pixels below the area...
    EXPECT_FALSE(PlateFitsDeviceRange());
    DeviceCoordinateLimit = 16000;
    EXPECT_TRUE(PlateFitsDeviceRange());
    ViewMinX = -16000 / s;  // ...and the left edge 16000 pixels right of it
    EXPECT_FALSE(PlateFitsDeviceRange());
}

// A layer of every size of line the view draws, on and off the plate: rings from a
// fraction of a pixel to many pixels across drawn with points much closer than a pixel,
// in pens and colours; arc records the view passes over, a drawn ellipse, strokes far
// outside the view and across it, and a zigzag longer than one polyline holds.
std::vector<TVectorRecord> VariedDrawing() {
    std::vector<TVectorRecord> r;
    uint32_t s = 4242;
    auto next = [&s](float lo, float hi) {
        s = s * 1103515245u + 12345u;
        return lo + (hi - lo) * static_cast<float>((s >> 8) & 0xFFFF) / 65535.0f;
    };
    r.push_back(Rec(op::ExtentsMin, -20, -20, 0));
    r.push_back(Rec(op::ExtentsMax, 120, 80, 0));
    for (int c = 0; c < 120; ++c) {
        if (c % 5 == 0) r.push_back(Rec(op::PenChange, static_cast<float>(c % 40), 0));
        if (c % 7 == 3) r.push_back(ColourRecord(c % 2 ? 0x00FFFFu : 0x800080u));
        const float cx = next(-15, 115), cy = next(-12, 72), radius = next(0.05f, 12.0f);
        const int points = 6 + (c * 37) % 180;
        r.push_back(Rec(c % 6 == 5 ? op::RapidMove : op::ContourStart, cx + radius, cy));
        for (int i = 1; i <= points; ++i) {
            const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(points);
            r.push_back(Rec(op::Point, cx + radius * std::cos(a), cy + 0.7f * radius * std::sin(a)));
            if (i == 3) r.push_back(Rec(op::Arc, 2.0f, 0.5f, 1.0f));  // passed over
        }
    }
    r.push_back(Rec(op::ContourStart, 62.0f, 30.0f));
    r.push_back(Rec(op::EllipseRadii, 12.0f, 7.0f, -1.0f));  // the whole ellipse round (50, 30)
    r.push_back(Rec(op::EllipseRadii, 4.0f, 3.0f, 0.0f));    // an elliptical arc's radii: passed over
    r.push_back(Rec(op::EllipseArc, 0.0f, 1.5f, 0.0f));
    r.push_back(Rec(op::ContourStart, -500.0f, 29.0f));
    r.push_back(Rec(op::Point, 600.0f, 33.0f));
    r.push_back(Rec(op::Point, 1.0e7f, -1.0e7f));
    r.push_back(Rec(op::Point, 51.0f, 28.0f));
    r.push_back(Rec(op::ContourStart, -300.0f, -300.0f));
    r.push_back(Rec(op::Point, -200.0f, -310.0f));
    r.push_back(Rec(op::ContourStart, 1.0f, 1.0f));
    for (int i = 0; i < 9000; ++i)
        r.push_back(Rec(op::Point, -5.0f + 110.0f * static_cast<float>(i) / 9000.0f, i % 2 ? 59.0f : 1.0f));
    return r;
}

// The fast path draws thin solid pens by its own means: polylines wholly outside the
// view are not handed over, and one wholly inside is written straight into the image. A
// pen whose pattern has every bit set paints the same pixels through the general line
// drawing, segment by segment, so it gives the picture and the area drawn to compare with.
TEST_F(VectorDrawingTest, TheFastPathPaintsAVariedLayerAsTheGeneralLineDrawingDoes) {
    const std::string name = WriteRecords("Varied.TMP", VariedDrawing());
    struct View {
        const char* name;
        TWorldRect window;
    };
    const View views[] = {{"plate", PlateRect}, {"middle", TWorldRect{0, 30.0f, 20.0f, 0, 70.0f, 40.0f}}};
    for (const View& view : views) {
        for (const int width : {1, 4}) {
            SCOPED_TRACE(testing::Message() << view.name << ", pen width " << width);
            SetViewWindow(view.window);
            ASSERT_TRUE(PlateFitsDeviceRange());
            platform::PixelRect dirty[2];
            std::vector<uint32_t> pixels[2];
            for (int by = 0; by < 2; ++by) {
                Clear();
                platform::PixelRect ignored;
                platform::TakeDirtyRect(dc_, ignored);
                if (by == 0)
                    SetLineStyle(0, 0, width);
                else
                    SetLineStyle(5, 0xFFFF, width);  // every bit on
                DrawVectorFile(name, 13, 4, 0);
                ASSERT_TRUE(platform::TakeDirtyRect(dc_, dirty[by]));
                pixels[by] = Snapshot();
            }
            EXPECT_EQ(CalcErrorCode, 0);
            EXPECT_GT(kWidth * kHeight - CountOf(pixels[0], kBackground), 5000);
            EXPECT_TRUE(pixels[0] == pixels[1]);
            ExpectSameArea(dirty[0], dirty[1]);
        }
    }
    SetLineStyle(0, 0, 1);
}

// Runs of plain lines of every length round multiples of four and eight, broken by
// lifted pens, by Z values low enough to be looked at (but not a lift) and by other
// records, on half pixels (so that every rounding mode rounds them its own way), with
// points repeated, points far off and not numbers, filled contours and contours across
// the view's edge.
std::vector<TVectorRecord> RunsOfEveryLength() {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    std::vector<TVectorRecord> r;
    for (int c = 0; c < 40; ++c) {
        const float cx = 2.125f + 1.875f * static_cast<float>(c), cy = 4.125f + static_cast<float>((c * 11) % 50);
        r.push_back(Rec(op::ContourStart, cx, cy, c % 3 == 0 ? -1.0f : 0.0f));
        const int points = 1 + c % 19;
        for (int i = 1; i <= points; ++i) {
            const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(points);
            float z = 0.0f;
            if (i == 6 && c % 4 == 1) z = -10000.0f;   // lifts the pen
            if (i == 3 && c % 5 == 2) z = -20000.0f;   // low, but no lift
            if (i == 7 && c % 3 == 1) z = -9999.25f;   // a lift in some rounding modes only
            const float step = static_cast<float>(i / 2) * 0.625f;  // points repeated in pairs
            r.push_back(Rec(op::Point, cx + (1.0f + step) * std::cos(a), cy + 2.0f * std::sin(a), z));
            if (i == 9 && c % 6 == 0) r.push_back(Rec(op::Arc, 1.0f, 1.0f, 1.0f));  // passed over
        }
    }
    r.push_back(Rec(op::ContourStart, 10.125f, 50.125f));
    for (int i = 0; i < 11; ++i) r.push_back(Rec(op::Point, 10.125f + 0.125f * static_cast<float>(i / 3), 50.125f));
    r.push_back(Rec(op::ContourStart, 70.0f, 30.0f));
    const float far[] = {75.0f, nan, 20.0f, inf, 22.0f, -inf, 30.0f, 1.0e9f, 34.0f, 120.0f, 40.0f, 41.0f};
    for (int i = 0; i < 12; ++i) r.push_back(Rec(op::Point, far[i], far[(i + 5) % 12]));
    r.push_back(Rec(op::ContourStart, -3.0f, 20.0f, -1.0f));
    for (int i = 0; i < 30; ++i) r.push_back(Rec(op::Point, -3.0f + 0.5f * static_cast<float>(i), 20.0f + (i % 2)));
    r.push_back(Rec(op::ContourStart, 1.0f, 1.0f));
    for (int i = 0; i < 500; ++i)
        r.push_back(Rec(op::Point, 1.0f + 97.0f * static_cast<float>(i) / 500.0f, i % 2 ? 58.125f : 1.875f));
    return r;
}

// The pictures and drawn areas of the transform kernels 0 (the widest the processor has)
// and 2 (four at a time) against those of kernel 1 (one at a time).
void ExpectEveryKernelDrawsAsOneAtATime(const std::vector<uint32_t> (&pixels)[3],
                                        const platform::PixelRect (&dirty)[3]) {
    for (const int kernel : {0, 2}) {
        SCOPED_TRACE(testing::Message() << "kernel " << kernel);
        EXPECT_TRUE(pixels[kernel] == pixels[1]);
        ExpectSameArea(dirty[kernel], dirty[1]);
    }
}

// Where the processor has AVX2, the fast path takes plain lines four at a time, and
// eight at a time with AVX-512; each must give the picture and drawn area of the plain
// path one at a time.
TEST_F(VectorDrawingTest, FourOrEightRecordsAtATimeDrawWhatOneAtATimeDraws) {
    if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "the processor has no AVX2";
    const std::string name = WriteRecords("Runs.TMP", RunsOfEveryLength());
    struct View {
        const char* name;
        TWorldRect window;
    };
    const View views[] = {{"plate", PlateRect}, {"middle", TWorldRect{0, 30.0f, 20.0f, 0, 70.0f, 40.0f}}};
    for (const View& view : views) {
        for (const ModeCase& m : kRoundingModes) {
            for (const int32_t capacity : {8000, 12, 7}) {
                for (const int width : {1, 3}) {
                    SCOPED_TRACE(testing::Message() << view.name << ", " << m.name << ", capacity " << capacity
                                                    << ", pen width " << width);
                    SetViewWindow(view.window);
                    ASSERT_TRUE(PlateFitsDeviceRange());
                    FilledContourCapacity = capacity;
                    std::vector<uint32_t> pixels[3];
                    platform::PixelRect dirty[3];
                    for (const int kernel : {0, 1, 2}) {
                        VectorTransformKernel = kernel;
                        SetLineStyle(0, 0, width);
                        Clear();
                        platform::PixelRect ignored;
                        platform::TakeDirtyRect(dc_, ignored);
                        {
                            RoundingMode mode(m.mode);
                            DrawVectorFile(name, 13, 4, 0);
                        }
                        EXPECT_EQ(CalcErrorCode, 0);
                        ASSERT_TRUE(platform::TakeDirtyRect(dc_, dirty[kernel]));
                        pixels[kernel] = Snapshot();
                    }
                    EXPECT_GT(kWidth * kHeight - CountOf(pixels[1], kBackground), 2000);
                    ExpectEveryKernelDrawsAsOneAtATime(pixels, dirty);
                }
            }
        }
    }
    SetLineStyle(0, 0, 1);
}

// A run of plain lines of every length from one to nineteen drawn alone, in each of four
// directions, followed by records that draw nothing in the view: with AVX2 the last one
// to three lines of the run go through the four-at-a-time step together, with AVX-512
// the last one to seven through the eight-at-a-time step. The run's end point, which no
// line paints, must stay out of the area drawn as one at a time leaves it.
TEST_F(VectorDrawingTest, TheLastLinesOfARunDrawAndCountWhatOneAtATimeDoes) {
    if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "the processor has no AVX2";
    struct Direction {
        const char* name;
        float dx, dy;
    };
    const Direction directions[] = {{"right", 1.5f, 0.25f}, {"left", -1.5f, 0.25f}, {"up", 0.25f, 1.5f},
                                    {"down", 0.25f, -1.5f}};
    for (const Direction& d : directions) {
        for (int lines = 1; lines <= 19; ++lines) {
            SCOPED_TRACE(testing::Message() << d.name << ", " << lines << " lines");
            std::vector<TVectorRecord> records = {Rec(op::ContourStart, 50.0f, 30.0f)};
            for (int i = 1; i <= lines; ++i)
                records.push_back(Rec(op::Point, 50.0f + d.dx * static_cast<float>(i),
                                      30.0f + d.dy * static_cast<float>(i)));
            records.push_back(Rec(op::ContourStart, 500.0f, 500.0f));  // far beyond the view
            for (int i = 0; i < 6; ++i) records.push_back(Rec(op::Point, 500.0f + static_cast<float>(i), 500.0f));
            const std::string name = WriteRecords("Run.TMP", records);
            std::vector<uint32_t> pixels[3];
            platform::PixelRect dirty[3];
            for (const int kernel : {0, 1, 2}) {
                VectorTransformKernel = kernel;
                Clear();
                platform::PixelRect ignored;
                platform::TakeDirtyRect(dc_, ignored);
                DrawVectorFile(name, 13, 4, 0);
                EXPECT_EQ(CalcErrorCode, 0);
                ASSERT_TRUE(platform::TakeDirtyRect(dc_, dirty[kernel]));
                pixels[kernel] = Snapshot();
            }
            ExpectEveryKernelDrawsAsOneAtATime(pixels, dirty);
        }
    }
    VectorTransformKernel = 0;
}

// A layer drawn on several threads is cut into parts at its contour starts and moves,
// walked at once and drawn in the file's order: the pixels, the drawn area and the pen
// and operation left behind are those of one thread, whether every thread writes pixels
// or the drawing thread writes those the others list. The layers hold every kind of
// record (colour changes, filled contours, lifted pens, marks, ellipses, records far
// off), runs rounded differently in each mode, polylines cut short by the capacity, and
// a last part of more than one read without a contour start, so that a polyline runs on
// across reads.
TEST_F(VectorDrawingTest, SeveralThreadsDrawALayerAsOneThreadDoes) {
    // Each copy of a drawing is moved a little, so that no copy draws over what another
    // would leave out.
    auto append = [](std::vector<TVectorRecord>& to, std::vector<TVectorRecord> records, int copy) {
        for (TVectorRecord& r : records) {
            if (r.Op == op::Point || r.Op == op::ContourStart || r.Op == op::RapidMove || r.Op == op::Point3D) {
                r.X = r.X + 0.37f * static_cast<float>(copy % 7);
                r.Y = r.Y - 0.29f * static_cast<float>(copy % 5);
            }
        }
        to.insert(to.end(), records.begin(), records.end());
    };
    std::vector<TVectorRecord> mixed, runs;
    for (int copy = 0; copy < 9; ++copy) {
        append(mixed, MixedDrawing(), copy);
        append(mixed, VariedDrawing(), copy + 3);
    }
    for (int copy = 0; copy < 60; ++copy) append(runs, RunsOfEveryLength(), copy);
    std::vector<TVectorRecord> across = mixed;
    across.push_back(Rec(op::ContourStart, 3.0f, 3.0f, -1.0f));
    for (int i = 0; i < 700000; ++i)
        across.push_back(Rec(op::Point, 3.0f + 0.0001f * static_cast<float>(i), i % 3 ? 57.0f : 3.0f + (i % 7)));
    across.push_back(Rec(op::Point3D, 20.0f, 20.0f, -1.0f));
    struct Layer {
        const char* name;
        std::string file;
    };
    const Layer layers[] = {{"mixed", WriteRecords("Mixed.TMP", mixed)},
                            {"runs", WriteRecords("Runs.TMP", runs)},
                            {"across reads", WriteRecords("Across.TMP", across)}};
    struct Setting {
        uint8_t markLevel;
        int32_t capacity;
        int mode;
    };
    const Setting settings[] = {{1, 8000, FE_TONEAREST}, {2, 37, FE_UPWARD}, {1, 7, FE_TOWARDZERO}};
    struct Result {
        std::vector<uint32_t> pixels;
        platform::PixelRect dirty;
        float penX, penY;
        uint8_t lastOp, filling;
    };
    auto draw = [&](const std::string& file, int threads, int mode) {
        VectorDrawThreads = threads;
        Clear();
        platform::PixelRect ignored;
        platform::TakeDirtyRect(dc_, ignored);
        {
            RoundingMode rounding(mode);
            DrawVectorFile(file, 13, 4, 0);
        }
        Result r;
        EXPECT_EQ(CalcErrorCode, 0);
        EXPECT_TRUE(platform::TakeDirtyRect(dc_, r.dirty));
        r.pixels = Snapshot();
        r.penX = PenWorldX;
        r.penY = PenWorldY;
        r.lastOp = LastDrawOp;
        r.filling = PolygonFilling;
        return r;
    };
    for (const Layer& layer : layers) {
        for (const Setting& setting : settings) {
            PointMarkLevel = setting.markLevel;
            FilledContourCapacity = setting.capacity;
            const Result one = draw(layer.file, 1, setting.mode);
            EXPECT_GT(kWidth * kHeight - CountOf(one.pixels, kBackground), 2000);
            for (const auto& [threads, writes] : {std::pair{2, 1}, {8, 1}, {3, 2}, {8, 2}}) {
                SCOPED_TRACE(testing::Message() << layer.name << ", mark level " << int(setting.markLevel)
                                                << ", capacity " << setting.capacity << ", mode " << setting.mode
                                                << ", " << threads << " threads, writes " << writes);
                VectorDrawSharedWrites = writes;
                const Result several = draw(layer.file, threads, setting.mode);
                EXPECT_TRUE(several.pixels == one.pixels);
                ExpectSameArea(several.dirty, one.dirty);
                EXPECT_EQ(several.penX, one.penX);
                EXPECT_EQ(several.penY, one.penY);
                EXPECT_EQ(several.lastOp, one.lastOp);
                EXPECT_EQ(several.filling, one.filling);
            }
        }
    }
    VectorDrawThreads = 0;
    VectorDrawSharedWrites = 0;
}

// A helper of the threaded drawing that gets no processor after taking a part holds up
// nothing: the drawing thread walks the part itself (with one writer, after sleeping on
// it), and the late helper's walk, whenever it ends, changes neither that drawing nor the
// next ones. Here the first helper to take a part is held until the drawings are over.
TEST_F(VectorDrawingTest, APartHeldUpOnAHelperIsWalkedByTheDrawingThread) {
    std::vector<TVectorRecord> records;
    for (int copy = 0; copy < 12; ++copy) {
        std::vector<TVectorRecord> one = copy % 2 ? MixedDrawing() : VariedDrawing();
        for (TVectorRecord& r : one)
            if (r.Op == op::Point || r.Op == op::ContourStart || r.Op == op::RapidMove) r.X += 0.41f * (copy % 5);
        records.insert(records.end(), one.begin(), one.end());
    }
    ASSERT_GT(records.size(), 4u * kBlockRecords);
    const std::string name = WriteRecords("Held.TMP", records);
    VectorDrawThreads = 1;
    const std::vector<uint32_t> one = DrawnPixels(name, 4, 0);

    static std::atomic<int> held{0};     // 1 while a helper is held, 2 once it has come back
    static std::atomic<bool> release{false};
    for (const int32_t writes : {1, 2}) {
        SCOPED_TRACE(testing::Message() << "writes " << writes);
        VectorDrawSharedWrites = writes;
        held = 0;
        release = false;
        VectorDrawPartTaken = [] {
            int none = 0;
            if (!held.compare_exchange_strong(none, 1)) return;
            const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
            while (!release.load() && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            held = 2;
        };
        VectorDrawThreads = 4;
        // Until a helper has taken a part (on a busy machine the drawing thread may walk them
        // all), and twice more while it is held.
        int afterwards = 0;
        for (int drawing = 0; drawing < 200 && afterwards < 3; ++drawing) {
            const auto started = std::chrono::steady_clock::now();
            EXPECT_TRUE(DrawnPixels(name, 4, 0) == one) << "drawing " << drawing;
            EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30)) << "the drawing waited";
            if (held.load() == 1) ++afterwards;
        }
        EXPECT_EQ(afterwards, 3) << "no helper took a part";
        release = true;
        while (held.load() == 1) std::this_thread::sleep_for(std::chrono::microseconds(200));
        VectorDrawPartTaken = nullptr;
        EXPECT_TRUE(DrawnPixels(name, 4, 0) == one);
        EXPECT_EQ(CalcErrorCode, 0);
    }
    VectorDrawThreads = 0;
    VectorDrawSharedWrites = 0;
}

// The drawing of a large layer takes several threads while they have been no slower per
// record than one, and one thread while several have been slower (on a busy machine); the
// way not taken is taken again every so often. A way's time is the middle one of its
// last three drawings: one drawing held up for a moment does not tip the choice, two
// after the load has changed do.
TEST(FastPathChoiceTest, SeveralThreadsWhileTheyAreNoSlowerThanOne) {
    constexpr int kEvery = FastPathChoice::kProbeEvery;
    FastPathChoice choice;
    EXPECT_EQ(choice.Threads(1), 1) << "no CPU for a helper";
    EXPECT_EQ(choice.Threads(6), 6) << "several first";
    choice.Note(6, 2e-9);
    EXPECT_EQ(choice.Threads(6), 1) << "then one";
    choice.Note(1, 4e-9);
    // Several are faster: taken but every kEvery-th drawing, which takes one.
    std::vector<int> ways;
    for (int i = 0; i < 2 * kEvery; ++i) ways.push_back(choice.Threads(6));
    EXPECT_EQ(std::count(ways.begin(), ways.end(), 1), 2);
    EXPECT_EQ(std::count(ways.begin(), ways.end(), 6), 2 * kEvery - 2);
    // One drawing on one thread held up (20e-9 s a record) leaves several faster.
    choice.Note(1, 20e-9);
    EXPECT_EQ(choice.Threads(6), 6) << "one slow drawing of one thread";
    // A busy machine: several threads took 7e-9 s a record, once and then again.
    choice.Note(6, 7e-9);
    EXPECT_EQ(choice.Threads(6), 6) << "one slow drawing of several";
    choice.Note(6, 7e-9);
    EXPECT_EQ(choice.Threads(6), 1) << "two slow drawings of several";
    ways.clear();
    for (int i = 0; i < 2 * kEvery; ++i) ways.push_back(choice.Threads(4));
    EXPECT_EQ(std::count(ways.begin(), ways.end(), 4), 2) << "several are tried again";
    // The load has gone: two drawings on several threads that were fast enough tip it back.
    choice.Note(4, 1.5e-9);
    EXPECT_EQ(choice.Threads(4), 1);
    choice.Note(4, 1.5e-9);
    EXPECT_EQ(choice.Threads(4), 4);
    // Times of nothing, or of no end, are not taken.
    for (const double none : {0.0, -1e-9, std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity()}) {
        choice.Note(4, none);
        choice.Note(4, none);
    }
    EXPECT_EQ(choice.Threads(4), 4);
}

// On a busy machine the way not taken is tried half as often each time it is found slower
// again, down to once every kProbeEvery * kProbeSpread drawings; once the load has gone,
// a try that was faster brings the tries back to every kProbeEvery drawings, and the next
// one tips the choice.
TEST(FastPathChoiceTest, TheWayNotTakenIsTriedLessOftenWhileItStaysSlower) {
    constexpr int kEvery = FastPathChoice::kProbeEvery, kMost = kEvery * FastPathChoice::kProbeSpread;
    FastPathChoice choice;
    double onSeveral = 10e-9;  // seconds per record
    auto tries = [&](int drawings) {
        std::vector<int> gaps;
        int since = 0;
        for (int i = 0; i < drawings; ++i) {
            const int threads = choice.Threads(8);
            choice.Note(threads, threads > 1 ? onSeveral : 4e-9);
            ++since;
            if (threads > 1) {
                gaps.push_back(since);
                since = 0;
            }
        }
        return gaps;
    };
    EXPECT_EQ(tries(2), (std::vector<int>{1})) << "several first, then one";
    EXPECT_EQ(tries(kEvery + 2 * kEvery + 4 * kEvery + 2 * kMost),
              (std::vector<int>{kEvery, 2 * kEvery, 4 * kEvery, kMost, kMost}));
    // The load has gone: the next try is faster, the one after it kEvery drawings later
    // tips the choice, and several threads are taken from then on.
    onSeveral = 2e-9;
    const std::vector<int> gaps = tries(kMost + kEvery + 10);
    ASSERT_EQ(gaps.size(), 12u);
    EXPECT_EQ(gaps[1], kEvery);
    EXPECT_EQ(gaps.back(), 1);
}

// Points far off the plate, infinite or not numbers at all reach the device limited to
// +-1e9 pixels (a value that is not a number at the lower limit), rounded in the
// current mode: lines to them from the view and back are drawn as lines to those points.
TEST_F(VectorDrawingTest, TheFastPathLimitsDevicePointsFarOffThePlate) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        float x, y;
    };
    const Case cases[] = {{"far right", 1.0e12f, 31.0f},   {"far left and up", -1.0e12f, 1.0e12f},
                          {"not a number", nan, 31.0f},     {"down, not a number", 52.0f, nan},
                          {"infinite", inf, -inf},           {"just inside the limit", 40.0f + 3.0e8f, -3.0e8f}};
    const double h = GraphicArea.Y2 - GraphicArea.Y1;
    auto device = [](double v) {
        if (!(v >= -1.0e9)) return -1000000000;
        if (v > 1.0e9) return 1000000000;
        return static_cast<int>(std::nearbyint(v));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<TVectorRecord> records = {Rec(op::ContourStart, 40.0f, 30.0f), Rec(op::Point, c.x, c.y),
                                                    Rec(op::Point, 60.0f, 20.0f), Rec(op::Point, 30.0f, 50.0f)};
        const std::vector<uint32_t> fast = DrawnPixels(WriteRecords("Far.TMP", records), 9, 0);

        Clear();
        SetDrawMode(13, 9);
        SetClipToGraphicArea();
        for (size_t i = 0; i < records.size(); ++i) {
            const int x = device((static_cast<double>(records[i].X) - ViewMinX) * ViewScaleX);
            const int y = device(h - (static_cast<double>(records[i].Y) - ViewMinY) * ViewScaleY);
            if (i == 0)
                MoveToPoint(x, y);
            else
                LineToPoint(x, y);
        }
        ResetClipWindow();
        EXPECT_GT(kWidth * kHeight - CountOf(fast, kBackground), 100);
        EXPECT_TRUE(fast == Snapshot());
    }
}

// ---- Lines and clipping ------------------------------------------------------------------------

// In a view on the middle of the plate (still the fast path), lines a few pixels below
// the graphics area: a thin pen paints none of them, a wide one reaches into the area and
// paints there as ever. Either way the drawing window is the whole screen afterwards, as
// after every polyline, also when no polyline was drawn at all.
TEST_F(VectorDrawingTest, LinesJustOutsideTheViewPaintOnlyWhereAWidePenReaches) {
    SetViewWindow(TWorldRect{0, 25.0f, 15.0f, 0, 75.0f, 45.0f});
    ASSERT_TRUE(PlateFitsDeviceRange());
    const float bottom = ViewMinY - 4.0f / ViewScaleY;  // 4 pixels below the area
    std::vector<TVectorRecord> r;
    for (int i = 0; i < 20; ++i) {
        r.push_back(Rec(op::ContourStart, 26.0f + 2.0f * static_cast<float>(i), bottom));
        r.push_back(Rec(op::Point, 27.5f + 2.0f * static_cast<float>(i), bottom));
    }
    const std::string name = WriteRecords("Below.TMP", r);
    auto paintedInTheArea = [this] {
        int n = 0;
        for (int y = GraphicArea.Y1; y <= GraphicArea.Y2; ++y)
            for (int x = GraphicArea.X1; x <= GraphicArea.X2; ++x) n += Pixel(x, y) != kBackground ? 1 : 0;
        return n;
    };
    for (const int width : {1, 15}) {
        SCOPED_TRACE(testing::Message() << "pen width " << width);
        Clear();
        SetLineStyle(0, 0, width);
        SetClipWindow(GraphicArea.X1, GraphicArea.Y1, GraphicArea.X2, GraphicArea.Y2);
        DrawVectorFile(name, 13, 9, 0);
        SetLineStyle(0, 0, 1);
        if (width == 1)
            EXPECT_EQ(paintedInTheArea(), 0);
        else
            EXPECT_GT(paintedInTheArea(), 20 * 8);
        EXPECT_EQ(ClipWindow.x1, 0);
        EXPECT_EQ(ClipWindow.y1, 0);
        EXPECT_EQ(ClipWindow.x2, ScreenWidth);
        EXPECT_EQ(ClipWindow.y2, ScreenHeight);
    }
}

TEST_F(VectorDrawingTest, ALineFromFarLeftIsDrawnFromTheLeftBorder) {
    SetDrawMode(13, 9);
    MoveToWorld(-1000.0f, 30.0f);
    LineToWorld(50.0f, 30.0f);
    int16_t ex = 0, y = 0;
    WorldToScreen(50.0f, 30.0f, ex, y);
    EXPECT_EQ(ColourNumberAt(GraphicArea.X1 - 1, y), -1);
    for (int x = GraphicArea.X1; x < ex; ++x) ASSERT_EQ(ColourNumberAt(x, y), 9) << x;
    EXPECT_EQ(ColourNumberAt(ex, y), -1);  // a line leaves out its end
    EXPECT_EQ(PenWorldX, 50.0f);
    EXPECT_EQ(PenWorldY, 30.0f);
    EXPECT_EQ(LastDrawOp, 10);
    EXPECT_EQ(PenUpPending, 0);
}

TEST_F(VectorDrawingTest, ALineOutsideDrawsNothingAndTheNextVisibleLineStartsWithAMove) {
    SetDrawMode(13, 9);
    MoveToWorld(50.0f, 30.0f);
    LineToWorld(50.0f, 1000.0f);  // leaves the view through its top
    EXPECT_EQ(PenUpPending, 0);
    const std::vector<uint32_t> before = Snapshot();
    LineToWorld(-1000.0f, 1000.0f);  // above the view
    LineToWorld(-1000.0f, 30.0f);    // left of it
    EXPECT_TRUE(Snapshot() == before);
    EXPECT_EQ(PenWorldX, -1000.0f);
    EXPECT_EQ(PenWorldY, 30.0f);
    EXPECT_EQ(PenUpPending, 1);
    EXPECT_EQ(LastDrawOp, 10);

    LineToWorld(20.0f, 30.0f);
    int16_t topX = 0, topY = 0, y = 0, ex = 0;
    WorldToScreen(50.0f, 1000.0f, topX, topY);
    topY = GraphicArea.Y1;
    WorldToScreen(20.0f, 30.0f, ex, y);
    EXPECT_EQ(ColourNumberAt(GraphicArea.X1, y), 9);
    EXPECT_EQ(ColourNumberAt(ex - 1, y), 9);
    // Nothing joins the exit at the top border to the entry at the left border.
    EXPECT_EQ(ColourNumberAt((topX + GraphicArea.X1) / 2, (topY + y) / 2), -1);
}

TEST_F(VectorDrawingTest, AWorldRectangleIsItsFourEdges) {
    SetDrawMode(13, 3);
    DrawWorldRect(TWorldRect{0, 10.0f, 10.0f, 0, 90.0f, 50.0f});
    for (const auto& p : {std::pair{10.0f, 10.0f}, {90.0f, 10.0f}, {90.0f, 50.0f}, {10.0f, 50.0f}, {50.0f, 10.0f},
                          {90.0f, 30.0f}, {50.0f, 50.0f}, {10.0f, 30.0f}})
        EXPECT_EQ(ColourNumberAtWorld(p.first, p.second), 3) << p.first << " " << p.second;
    EXPECT_EQ(ColourNumberAtWorld(50.0f, 30.0f), -1);
    EXPECT_EQ(PenWorldX, 10.0f);
    EXPECT_EQ(PenWorldY, 10.0f);
}

// ---- Records ------------------------------------------------------------------------------------

TEST_F(VectorDrawingTest, ASinglePointIsMarkedByTheMarkLevel) {
    struct Case {
        uint8_t level;
        bool filled;
        int kind;  // -1: nothing drawn
    };
    const Case cases[] = {{0, false, -1}, {0, true, -1}, {1, false, 7}, {1, true, 10}, {2, false, 7}, {2, true, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << int(c.level) << (c.filled ? " filled" : ""));
        PointMarkLevel = c.level;
        Clear();
        SetDrawMode(13, 4);
        DrawVectorRecord(Rec(op::ContourStart, 33.3f, 22.2f, c.filled ? -1.0f : 0.0f));
        DrawVectorRecord(Rec(op::Point, 33.3f, 22.2f));
        FlushPolygon();
        EXPECT_EQ(LastDrawOp, 10);
        EXPECT_EQ(PenUpPending, 1);
        const std::vector<uint32_t> drawn = Snapshot();
        Clear();
        SetDrawMode(13, 4);
        if (c.kind >= 0) DrawMarker(static_cast<int16_t>(c.kind), 33.3f, 22.2f);
        const std::vector<uint32_t> expected = Snapshot();
        EXPECT_TRUE(drawn == expected);
        EXPECT_EQ(CountOf(drawn, kBackground) < kWidth * kHeight, c.kind >= 0);
    }
}

TEST_F(VectorDrawingTest, FilledContoursAreDottedInThePlateColourUnlessDrawnInIt) {
    auto square = [](float z) {
        return std::vector<TVectorRecord>{Rec(op::ContourStart, 10, 10, z), Rec(op::Point, 90, 10),
                                          Rec(op::Point, 90, 50), Rec(op::Point, 10, 50), Rec(op::Point, 10, 10)};
    };
    const std::string plain = WriteRecords("Plain.TMP", square(0.0f));
    const std::string filled = WriteRecords("Filled.TMP", square(-1.0f));
    const uint32_t plate = 0xFFFFFF;  // colour 261, the plate of the start scheme
    ASSERT_EQ(PlateColour, 261);
    for (uint8_t flags : {uint8_t{0}, kClipped}) {
        SCOPED_TRACE(int(flags));
        const std::vector<uint32_t> outline = DrawnPixels(plain, 6, flags);
        const std::vector<uint32_t> dotted = DrawnPixels(filled, 6, flags);
        int dots = 0, kept = 0;
        for (size_t i = 0; i < outline.size(); ++i) {
            if (outline[i] == kBackground) {
                ASSERT_EQ(dotted[i], kBackground) << i;
            } else {
                ASSERT_TRUE(dotted[i] == outline[i] || dotted[i] == plate) << i;
                dots += dotted[i] == plate ? 1 : 0;
                kept += dotted[i] == outline[i] ? 1 : 0;
            }
        }
        EXPECT_GT(dots, 100);
        EXPECT_GT(kept, 100);
        // In the plate colour itself a filled contour is a plain line.
        EXPECT_TRUE(DrawnPixels(filled, 261, flags) == DrawnPixels(plain, 261, flags));
    }
}

TEST_F(VectorDrawingTest, PenAndColourRecordsSetTheColourUnlessTheirFlagIsSet) {
    struct Case {
        const char* name;
        TVectorRecord record;
        uint8_t flags;
        int colour;
    };
    const Case cases[] = {
        {"pen 5", Rec(op::PenChange, 5, 0), 0, 5},
        {"pen 27", Rec(op::PenChange, 27, 0), 0, 8},
        {"pen above the last layer", Rec(op::PenChange, 40, 0), 0, 1},  // as pen 31
        {"pen 26.4", Rec(op::PenChange, 26.4f, 0), 0, 31},
        {"pen -1", Rec(op::PenChange, -1, 0), 0, 3},
        {"pen 999", Rec(op::PenChange, 999, 0), 0, 3},
        {"pens ignored", Rec(op::PenChange, 5, 0), kDrawIgnorePens, 3},
        {"red", ColourRecord(0x0000FF), 0, 12},
        {"0x80", ColourRecord(0x80), 0, 6},
        {"other value", ColourRecord(0x123456), 0, 15},
        {"colours ignored", ColourRecord(0x0000FF), kDrawIgnoreColours, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name =
            WriteRecords("C.TMP", {Rec(op::ContourStart, 10, 30), c.record, Rec(op::Point, 90, 30)});
        for (uint8_t path : {uint8_t{0}, kClipped}) {
            Clear();
            DrawVectorFile(name, 13, 3, static_cast<uint8_t>(c.flags | path));
            EXPECT_EQ(ColourNumberAtWorld(50, 30), c.colour) << "path " << int(path);
        }
    }
}

TEST_F(VectorDrawingTest, MovesAreShownInColourSevenExceptTheFirstWhenAsked) {
    const std::string name = WriteRecords("M.TMP", {Rec(op::ContourStart, 20, 10), Rec(op::Point, 20, 50),
                                                    Rec(op::RapidMove, 80, 50), Rec(op::Point, 80, 10)});
    for (uint8_t flags : {uint8_t{0}, kDrawShowMoves}) {
        SCOPED_TRACE(int(flags));
        Clear();
        DrawVectorFile(name, 13, 2, flags);
        EXPECT_EQ(ColourNumberAtWorld(20, 30), 2);
        EXPECT_EQ(ColourNumberAtWorld(80, 30), 2);
        EXPECT_EQ(ColourNumberAtWorld(50, 50), flags ? 7 : -1);  // the move
        EXPECT_EQ(ColourNumberAtWorld(10, 5), -1);                // from (0, 0) to the first move
    }
}

TEST_F(VectorDrawingTest, MoreCollectedPointsThanTheRoomAreNeverStored) {
    // A filled contour and a path of 9000 points each, drawn with capacities outside
    // 2 ... 8000: the polyline and the collection keep to their room, and a capacity
    // below 2 still draws the lines.
    std::vector<TVectorRecord> records = {Rec(op::ContourStart, 5, 5, -1.0f)};
    for (int i = 0; i < 9000; ++i) records.push_back(Rec(op::Point, 5 + 90 * (i + 1) / 9000.0f, i % 2 ? 55.0f : 5.0f));
    records.push_back(Rec(op::ContourStart, 5, 30));
    for (int i = 0; i < 9000; ++i) records.push_back(Rec(op::Point, 5 + 90 * (i + 1) / 9000.0f, i % 2 ? 35.0f : 30.0f));
    const std::string name = WriteRecords("Big.TMP", records);
    const std::vector<uint32_t> reference = DrawnPixels(name, 2, 0);
    FilledContourCapacity = 2;  // every segment a polyline of its own, the dots restarting each time
    const std::vector<uint32_t> shortest = DrawnPixels(name, 2, 0);
    for (int32_t capacity : {100000, 8001, 1, 0, -5}) {
        SCOPED_TRACE(capacity);
        FilledContourCapacity = capacity;
        EXPECT_TRUE(DrawnPixels(name, 2, 0) == (capacity > 8000 ? reference : shortest));
        DrawnPixels(name, 2, kClipped);
        EXPECT_EQ(ColourNumberAtWorld(50, 32.5f), 2);
        for (int i = 0; i < 9000; ++i) DrawVectorRecord(records[static_cast<size_t>(i)]);
        EXPECT_LE(PolygonCount, 8000);
        FlushPolygon();
    }
}

// ---- Escape and files that cannot be drawn ------------------------------------------------------

TEST_F(VectorDrawingTest, EscBetweenBlocksAsksWhetherToStop) {
    // Three blocks: a line in the first, another in the last.
    std::vector<TVectorRecord> records(12000, Rec(op::Empty, 0, 0));
    records[0] = Rec(op::ContourStart, 10, 10);
    records[1] = Rec(op::Point, 90, 10);
    records[11000] = Rec(op::ContourStart, 10, 50);
    records[11001] = Rec(op::Point, 90, 50);
    const std::string name = WriteRecords("Esc.TMP", records);
    struct Case {
        const char* name;
        uint8_t flags;
        uint8_t viewEvent;
        int answer;  // 0: no question
        int32_t errorBefore;
        bool whole;
        int32_t errorAfter;
    };
    const Case cases[] = {
        {"clipped, yes", kClipped, 0, platform::IDYES, 0, false, 1},
        {"clipped, no", kClipped, 0, platform::IDNO, 0, true, 0},
        {"clipped, yes, earlier error", kClipped, 0, platform::IDYES, 1005, false, 1005},
        {"fast, no view event", 0, 0, 0, 0, true, 0},
        {"fast, view event, yes", 0, 1, platform::IDYES, 0, false, 1},
        {"fast, view event, no", 0, 1, platform::IDNO, 0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script::Reset();
        ClearKeyQueue();
        PushKey(27);
        if (c.answer) script::PushBoxAnswer(c.answer);
        ViewEvent = c.viewEvent;
        CalcErrorCode = c.errorBefore;
        Clear();
        DrawVectorFile(name, 13, 2, c.flags);
        EXPECT_EQ(ColourNumberAtWorld(50, 10), 2);
        EXPECT_EQ(ColourNumberAtWorld(50, 50), c.whole ? 2 : -1);
        EXPECT_EQ(CalcErrorCode, c.errorAfter);
        ASSERT_EQ(script::BoxesShown().size(), c.answer ? 1u : 0u);
        if (c.answer) {
            EXPECT_EQ(script::BoxesShown()[0].caption, "ZEVO");
            EXPECT_EQ(script::BoxesShown()[0].text, "Exit J/N?");
        }
        EXPECT_EQ(KeyQueueCount, c.answer ? 0 : 1);  // the fast path leaves the key alone
    }
}

TEST_F(VectorDrawingTest, OtherKeysBetweenBlocksAreDropped) {
    std::vector<TVectorRecord> records(10001, Rec(op::Empty, 0, 0));
    records[10000] = Rec(op::Point, 50, 50);
    const std::string name = WriteRecords("Keys.TMP", records);
    PushKey('a');
    PushKey(0);
    PushKey(27);  // the scan code of an extended key, not Esc
    PushKey('b');
    DrawVectorFile(name, 13, 2, kClipped);
    EXPECT_TRUE(script::BoxesShown().empty());
    EXPECT_EQ(KeyQueueCount, 1);  // one key taken after each of the two full blocks
    EXPECT_EQ(ReadKey(), 'b');
    EXPECT_EQ(CalcErrorCode, 0);
}

TEST_F(VectorDrawingTest, FilesThatCannotBeDrawnLeaveTheView) {
    const std::vector<uint32_t> before = Snapshot();
    DrawVectorFile("", 13, 2, 0);
    DrawVectorFile(WorkFolder, 13, 2, 0);
    DrawVectorFile(WriteRecords("Empty.TMP", {}), 13, 2, kClipped);
    EXPECT_EQ(CalcErrorCode, 0);
    EXPECT_TRUE(Snapshot() == before);
    EXPECT_EQ(test::ReadFileText(Path("MENUREC.TXT")), "");

    // The checked open reports a missing file (and writes its error number at the
    // window's top left corner, over the top rows of the area); nothing is drawn.
    for (uint8_t flags : {uint8_t{0}, kClipped}) {
        CalcErrorCode = 0;
        DrawVectorFile(WorkFolder + "Missing.TMP", 13, 2, flags);
        EXPECT_EQ(CalcErrorCode, kErrReset);
    }
    EXPECT_NE(test::ReadFileText(Path("MENUREC.TXT")).find("Reset()"), std::string::npos);
    const std::vector<uint32_t> after = Snapshot();
    for (int y = GraphicArea.Y1 + 20; y <= GraphicArea.Y2; ++y)
        for (int x = GraphicArea.X1; x <= GraphicArea.X2; ++x)
            ASSERT_EQ(after[static_cast<size_t>(y * kWidth + x)], kBackground) << x << "," << y;
}

// Records are read several blocks at a time. A read that fails is made again one block
// at a time: a fault that stays stops the drawing after a whole number of blocks and is
// reported; one that goes leaves the drawing whole. (A reported fault writes its number
// over the top rows of the area, which are left out of the comparisons.)
TEST_F(VectorDrawingTest, AFailedReadOfALayerIsMadeAgainBlockByBlock) {
    std::vector<TVectorRecord> records;
    for (int copy = 0; copy < 9; ++copy) {
        const std::vector<TVectorRecord> one = MixedDrawing();
        records.insert(records.end(), one.begin(), one.end());
    }
    const std::string name = WriteRecords("Long.TMP", records);
    const int blocks = static_cast<int>(records.size() / kBlockRecords);
    ASSERT_GE(blocks, 8);
    auto below = [](const std::vector<uint32_t>& px) {
        return std::vector<uint32_t>(px.begin() + static_cast<ptrdiff_t>((GraphicArea.Y1 + 20) * kWidth), px.end());
    };
    struct Way {
        uint8_t flags;
        int32_t threads;
    };
    for (const Way way : {Way{0, 1}, Way{kClipped, 1}, Way{0, 4}}) {
        const uint8_t flags = way.flags;
        VectorDrawThreads = way.threads;
        SCOPED_TRACE(testing::Message() << "flags " << int(flags) << ", threads " << way.threads);
        // The drawings of the file cut after each whole block, and of all of it.
        std::vector<std::vector<uint32_t>> cut;
        for (int k = 1; k <= blocks; ++k) {
            const std::string part = WriteRecords(
                "Part.TMP", std::vector<TVectorRecord>(records.begin(), records.begin() + k * kBlockRecords));
            cut.push_back(below(DrawnPixels(part, 2, flags)));
        }
        const std::vector<uint32_t> whole = below(DrawnPixels(name, 2, flags));
        ASSERT_EQ(CalcErrorCode, 0);

        // Every read fails: nothing is drawn.
        platform::InjectFault(platform::FileOp::Read, 1, platform::kErrReadFault, "Long.TMP", -1);
        std::vector<uint32_t> pixels = below(DrawnPixels(name, 2, flags));
        platform::ClearFaults();
        EXPECT_EQ(CalcErrorCode, kErrBlock);
        EXPECT_EQ(CountOf(pixels, kBackground), static_cast<int>(pixels.size()));
        // The first read fails once: read again, the drawing is whole.
        CalcErrorCode = 0;
        platform::InjectFault(platform::FileOp::Read, 1, platform::kErrReadFault, "Long.TMP", 1);
        pixels = below(DrawnPixels(name, 2, flags));
        platform::ClearFaults();
        EXPECT_EQ(CalcErrorCode, 0);
        EXPECT_TRUE(pixels == whole);
        // Every read after the first fails: the blocks of the first are drawn. (The fast
        // path draws the polyline it holds after the report, in the report's colour.)
        platform::InjectFault(platform::FileOp::Read, 2, platform::kErrReadFault, "Long.TMP", -1);
        pixels = below(DrawnPixels(name, 2, flags));
        platform::ClearFaults();
        EXPECT_EQ(CalcErrorCode, kErrBlock);
        CalcErrorCode = 0;
        EXPECT_FALSE(pixels == whole);
        EXPECT_GE(static_cast<int>(pixels.size()) - CountOf(pixels, kBackground),
                  static_cast<int>(cut[0].size()) - CountOf(cut[0], kBackground));
        if (flags == kClipped) {
            EXPECT_NE(std::find(cut.begin(), cut.end() - 1, pixels), cut.end() - 1);
        }
    }
}

// ---- Colours ------------------------------------------------------------------------------------

TEST_F(VectorDrawingTest, StandardColourValuesMapToTheirNumbers) {
    struct Case {
        uint32_t value;
        uint16_t number;
    };
    const Case cases[] = {{0x0, 0},       {0x800000, 1},  {0x8000, 2},    {0x808000, 3}, {0x80, 6},
                          {0x800080, 5},  {0xC0C0C0, 7},  {0x808080, 8},  {0xFF0000, 9}, {0xFF00, 10},
                          {0xFFFF00, 11}, {0xFF, 12},     {0xFF00FF, 13}, {0xFFFF, 14},  {0x808081, 15},
                          {0x008080, 15}, {0xFFFFFF, 15}, {0x1000000, 15}};
    for (const Case& c : cases) EXPECT_EQ(RgbToColourNumber(c.value), c.number) << std::hex << c.value;
    EXPECT_EQ(GetColourRecordColour(ColourRecord(0xFF00)), 10);
    TVectorRecord other = ColourRecord(0xFF00);
    other.Op = op::Point;
    EXPECT_EQ(GetColourRecordColour(other), 0);
}

}  // namespace
}  // namespace zevo
