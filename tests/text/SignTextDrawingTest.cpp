/*
 * Checks how a line of sign text gets its frame, how that frame is drawn, and how the lines stored
 * in "HS01.TMP" are walked and drawn. LayoutTextLine turns position, alignment, direction, slant
 * and arc radius into corners and arc values; DrawSignTexts reads the file, shortens it where the
 * list breaks off, and hands visible lines to the letter output. The fixture maps a 100 by 60 mm
 * plate onto a bitmap in memory. It also replaces measuring and letter output through global
 * function pointers, which must be set after the base setup and cleared again after each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/Colours.h"
#include "core/LayerVisibility.h"
#include "core/MainWindow.h"
#include "core/ParamStore.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "platform/Dc.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/MemoryDrawing.h"
#include "support/SignTextFiles.h"
#include "support/TestSupport.h"
#include "text/SignText.h"
#include "text/SignTextDrawing.h"
#include "ui/ViewFurniture.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

namespace script = platform::script;

constexpr int kWidth = 400;
constexpr int kHeight = 300;
constexpr uint32_t kBackground = 0x404040;
constexpr double kPi = 3.14159265358979323846;

// A valid straight line: centred on its baseline at (x, y), 10 mm high, 50 mm wide.
TTextLine MakeLine(float x, float y, uint16_t layer = 0) {
    TTextLine line = test::MakeSignLine(x, y, "ABC", layer);
    // The alignment byte holds two choices. The upper two bits pick the height: 64 baseline, 128
    // middle, 192 top line. The lower six pick the side: 12 left, 18 right, 26 centre. So 90 is 64
    // + 26, centred on the baseline.
    line.Alignment = 90;
    return line;
}

// What one call of the letter output saw: the position of the line and the drawing colour that was
// set at that moment.
struct Drawn {
    float x, y;
    uint16_t colour;
};
// The seams are plain function pointers and can't carry state, so the record lives in a static
// that SetUp empties before each test.
std::vector<Drawn>& LinesDrawn() {
    static std::vector<Drawn> drawn;
    return drawn;
}
void RecordLine(const TSignParams&, TTextLine& line, const TTextLineFrame&, uint8_t channel) {
    // The sign text on screen is expected on channel 0; each recorded line checks this.
    EXPECT_EQ(channel, 0);
    LinesDrawn().push_back(Drawn{line.X, line.Y, GetDrawColour()});
}
void DrawNoLetters(const TSignParams&, TTextLine&, const TTextLineFrame&, uint8_t) {}
// The frames are checked at the width a line stores, whatever its letters measure.
void MeasureStoredWidth(const TSignParams&, TTextLine& line, float& height, float& width) {
    height = line.Height;
    // An empty text gets 0.01 mm here as well, the width the real measuring gives it.
    width = line.Text.len == 0 ? 0.01f : line.Width;
}
bool AllButLayerTwo(int layer) { return layer != 2; }

class SignTextDrawingTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ResetSignTextDrawing();
        LoadParamStore();
        dc_ = test::OpenMemoryDrawing(kWidth, kHeight, static_cast<uint16_t>(NumPaletteColours + 1));
        // Without a drawing the rest of SetUp is skipped, since the clearing below needs the
        // device.
        ASSERT_NE(dc_, nullptr);
        GraphicArea = TScreenRect{1, 30, 60, 390, 280};
        PlateRect = TWorldRect{0, 0.0f, 0.0f, 0, 100.0f, 60.0f};
        MaxLayer = 31;
        SetViewWindow(PlateRect);
        platform::ClearDc(dc_, kBackground);
        LinesDrawn().clear();
        // With these two in place DrawSignTexts leaves no letters on the bitmap, and frames depend
        // only on the stored width. Tests of the real font engine set them back to null.
        OutputTextLineTestSeam = RecordLine;
        MeasureTextLineTestSeam = MeasureStoredWidth;
    }

    void TearDown() override {
        // The seams are globals that outlive the fixture, so each is cleared even if only one test
        // sets it. A seam left behind would change the tests that run next.
        LayerVisibleTestSeam = nullptr;
        MeasureTextLineTestSeam = nullptr;
        OutputTextLineTestSeam = nullptr;
        test::CloseMemoryDrawing(dc_);
        ProgramFolderTest::TearDown();
    }

    // "HS01.TMP" with a header of `count` lines and the records (frames zero).
    void WriteSignText(const std::vector<TTextLine>& lines, int16_t count, size_t cutBytes = 0) {
        TSignParams header{};
        // The count is independent of the number of records, which lets a test store a header that
        // promises too much, too little or a negative number.
        header.LineCount = count;
        std::vector<uint8_t> bytes(sizeof header);
        std::memcpy(bytes.data(), &header, sizeof header);
        for (const TTextLine& line : lines) {
            const size_t at = bytes.size();
            // A record is longer than the line itself. The line is copied to its start and the
            // remainder, where the frame is kept, stays zero.
            bytes.resize(at + kTextLineRecordSize, 0);
            std::memcpy(bytes.data() + at, &line, sizeof line);
        }
        // Bytes are taken off the end, so only the last record is damaged as long as the cut is
        // shorter than one record.
        bytes.resize(bytes.size() - cutBytes);
        test::WriteFileBytes(Path("HS01.TMP"), bytes);
    }
    int16_t StoredLineCount() {
        const std::vector<uint8_t> bytes = test::ReadFileBytes(Path("HS01.TMP"));
        int16_t count = 0;
        // The line count is a 16-bit value at byte 35 of the header; reading it from the file
        // shows what was saved, not what is in memory.
        std::memcpy(&count, bytes.data() + 35, 2);
        return count;
    }
    uint32_t Pixel(int x, int y) const { return platform::GetPixelValue(dc_, x, y); }
    uint32_t PixelAtWorld(float x, float y) const {
        int16_t sx = 0, sy = 0;
        WorldToScreen(x, y, sx, sy);
        return Pixel(sx, sy);
    }
    static uint32_t PaletteColour(int n) {
        const TPaletteEntry& e = LogPalette->entries[n];
        return platform::MakeColour(e.red, e.green, e.blue);
    }

    platform::Dc* dc_ = nullptr;
};

// ---- Frames ----------------------------------------------------------------------------------------

struct Corners {
    // Four x, y pairs in the order bottom left, bottom right, top right, top left, as seen along
    // the text before it is turned.
    float c[8];
};

TEST_F(SignTextDrawingTest, StraightFrames) {
    struct Case {
        const char* what;
        uint8_t alignment;
        char direction;
        float slant, rotation;
        Corners expected;
    } cases[] = {
        {"centred on the baseline", 90, 'P', 0, 0, {{-15, 20, 35, 20, 35, 30, -15, 30}}},
        {"centred on the middle", 154, 'P', 0, 0, {{-15, 15, 35, 15, 35, 25, -15, 25}}},
        {"direction N turns it about the point", 90, 'N', 0, 0, {{35, 20, -15, 20, -15, 10, 35, 10}}},
        {"slant 45 moves the top right", 90, 'P', 45, 0, {{-15, 20, 35, 20, 45, 30, -5, 30}}},
        {"left on the top line", 204, 'P', 0, 0, {{10, 10, 60, 10, 60, 20, 10, 20}}},
        {"right, turned by 90 degrees", 82, 'P', 0, 90, {{10, -30, 10, 20, 0, 20, 0, -30}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TTextLine line = MakeLine(10, 20);
        line.Alignment = c.alignment;
        line.Direction = static_cast<uint8_t>(c.direction);
        line.Slant = c.slant;
        line.Rotation = c.rotation;
        TTextLineFrame frame;
        ClearTextLineFrame(frame);
        // A marker in the bytes the layout must leave alone; it is checked after the call.
        frame.Reserved57[0] = 7;
        LayoutTextLine(SignParams, line, frame, platform::R2_COPYPEN, 3, false);
        for (int i = 0; i < 8; ++i) EXPECT_NEAR(frame.Corners[i], c.expected.c[i], 1e-4) << i;
        EXPECT_EQ(frame.IsArc, 0);
        EXPECT_EQ(+frame.BaseRadius, 0.0f);
        EXPECT_EQ(frame.Reserved57[0], 7) << "the last two bytes are not written";
    }
}

TEST_F(SignTextDrawingTest, ArcFrames) {
    const auto distance = [](const TTextLineFrame& f, int corner, float x, float y) {
        return std::hypot(f.Corners[2 * corner] - x, f.Corners[2 * corner + 1] - y);
    };
    // N, radius 100, left on the baseline at (0, 0): the baseline circle around (0, -100).
    TTextLine line = MakeLine(0, 0);
    line.ArcRadius = 100;
    line.Direction = 'N';
    line.Alignment = 76;
    TTextLineFrame f;
    ClearTextLineFrame(f);
    LayoutTextLine(SignParams, line, f, platform::R2_COPYPEN, 3, false);
    EXPECT_EQ(f.IsArc, 1);
    EXPECT_FLOAT_EQ(f.BaseRadius, 100);
    EXPECT_FLOAT_EQ(f.BaseStart, static_cast<float>(kPi / 2));
    // The sweep is width over radius, 50 / 100 = 0.5 radians, and negative because N runs
    // clockwise over the top of the circle.
    EXPECT_FLOAT_EQ(f.BaseSweep, -0.5f);
    EXPECT_FLOAT_EQ(f.TopRadius, 110);
    // The top arc starts where the baseline arc ends and sweeps back, so the four corners go round
    // the frame in one direction, as with straight text.
    EXPECT_FLOAT_EQ(f.TopStart, static_cast<float>(kPi / 2 - 0.5));
    EXPECT_FLOAT_EQ(f.TopSweep, 0.5f);
    EXPECT_NEAR(f.Corners[0], 0, 1e-4);
    EXPECT_NEAR(f.Corners[1], 0, 1e-4);
    EXPECT_NEAR(f.Corners[2], 100 * std::sin(0.5), 1e-3);
    EXPECT_NEAR(f.Corners[3], -100 + 100 * std::cos(0.5), 1e-3);
    EXPECT_NEAR(distance(f, 2, 0, -100), 110, 1e-3) << "corner 3 on the top circle";
    EXPECT_NEAR(distance(f, 3, 0, -100), 110, 1e-3);
    EXPECT_NEAR(f.Corners[6], 0, 1e-3) << "arc 2 ends above corner 1";

    // Centre given (radius -100), N, middle reference: the letters' middle on radius 100.
    line = MakeLine(5, 7);
    // A negative radius makes (x, y) the centre of the circle instead of a point on it. With the
    // middle as reference, half the height goes to each side of 100, giving 95 and 105.
    line.ArcRadius = -100;
    line.Direction = 'N';
    line.Alignment = 154;
    LayoutTextLine(SignParams, line, f, platform::R2_COPYPEN, 3, false);
    EXPECT_FLOAT_EQ(f.BaseRadius, 95);
    EXPECT_FLOAT_EQ(f.TopRadius, 105);
    for (int corner : {0, 1}) EXPECT_NEAR(distance(f, corner, 5, 7), 95, 1e-3);
    for (int corner : {2, 3}) EXPECT_NEAR(distance(f, corner, 5, 7), 105, 1e-3);
    // Half the width, 25, laid along radius 95 is an angle of 25 / 95, about 0.263, which puts the
    // corner at x = 5 - 24.7 = -19.7.
    EXPECT_NEAR(f.Corners[0], 5 - 95 * std::sin(25.0 / 95.0), 1e-3) << "centred over the top of the circle";

    // Centre given, P, baseline reference: the tops on radius 100, the baseline on 110.
    line.Direction = 'P';
    line.Alignment = 90;
    LayoutTextLine(SignParams, line, f, platform::R2_COPYPEN, 3, false);
    // For P the letters stand with their tops towards the centre, so the baseline circle is the
    // larger one.
    EXPECT_FLOAT_EQ(f.BaseRadius, 110);
    EXPECT_FLOAT_EQ(f.TopRadius, 100);
    for (int corner : {0, 1}) EXPECT_NEAR(distance(f, corner, 5, 7), 110, 1e-3);
    for (int corner : {2, 3}) EXPECT_NEAR(distance(f, corner, 5, 7), 100, 1e-3);
    EXPECT_LT(f.Corners[1], 7 - 100) << "P runs along the bottom of the circle";

    // A horizontal alignment that is none of the three: the arc values are 0.
    line.Alignment = 0x40 | 5;
    LayoutTextLine(SignParams, line, f, platform::R2_COPYPEN, 3, false);
    EXPECT_EQ(f.IsArc, 1);
    EXPECT_EQ(+f.BaseRadius, 0.0f);
    EXPECT_EQ(+f.TopSweep, 0.0f);
}

void MeasureThirty(const TSignParams&, TTextLine& line, float& height, float& width) {
    height = line.Height;
    width = 30;
    // The measuring may change the line itself; the test checks that the caller's line keeps the
    // new width after the layout.
    line.Width = 30;  // Kind V: the width becomes the measured one
}

TEST_F(SignTextDrawingTest, TheFontEngineMeasuresTheLineWhenItIsThere) {
    MeasureTextLineTestSeam = MeasureThirty;
    TTextLine line = MakeLine(10, 20);
    TTextLineFrame f;
    ClearTextLineFrame(f);
    LayoutTextLine(SignParams, line, f, platform::R2_COPYPEN, 3, false);
    // Centring uses the measured width, not the stored 50: 10 - 15 = -5 and 10 + 15 = 25.
    EXPECT_FLOAT_EQ(f.Corners[0], -5);
    EXPECT_FLOAT_EQ(f.Corners[2], 25);
    EXPECT_EQ(+line.Width, 30.0f);

    // With the seam cleared the real measuring runs.
    MeasureTextLineTestSeam = nullptr;
    line = MakeLine(10, 20);
    line.Text = "";
    LayoutTextLine(SignParams, line, f, platform::R2_COPYPEN, 3, false);
    EXPECT_NEAR(f.Corners[2] - f.Corners[0], 0.01, 1e-5) << "an empty text measures 0.01 mm";
}

TEST_F(SignTextDrawingTest, FramesAreDrawnOnlyWhileTheSignEditorRuns) {
    TTextLine line = MakeLine(50, 30);
    TTextLineFrame f;
    ClearTextLineFrame(f);
    // Drawing is requested here, but TextEditActive is still 0, so the bitmap must stay as it was.
    LayoutTextLine(SignParams, line, f, platform::R2_COPYPEN, 3, true);
    EXPECT_EQ(PixelAtWorld(50, 30), kBackground);

    TextEditActive = 1;
    ClearTextLineFrame(f);
    LayoutTextLine(SignParams, line, f, platform::R2_COPYPEN, 3, true);
    // The frame spans x 25 to 75 and y 30 to 40. One point on each of two edges and one in the
    // middle show an outline, not a filled box.
    EXPECT_EQ(PixelAtWorld(50, 30), PaletteColour(3)) << "the bottom edge";
    EXPECT_EQ(PixelAtWorld(25, 35), PaletteColour(3)) << "the left edge";
    EXPECT_EQ(PixelAtWorld(50, 35), kBackground);

    // In XOR the old frame disappears when the line moves.
    platform::ClearDc(dc_, kBackground);
    LayoutTextLine(SignParams, line, f, platform::R2_XORPEN, 3, false);
    // Puts the frame on the screen by hand, so that f holds exactly what is visible. The next
    // layout erases by drawing f once more in XOR before it stores the new corners; if f differed
    // from the screen, remains would stay behind.
    DrawTextLineFrame(f, platform::R2_XORPEN, 3);
    line.Y = 10;
    LayoutTextLine(SignParams, line, f, platform::R2_XORPEN, 3, true);
    EXPECT_EQ(PixelAtWorld(50, 30), kBackground) << "the old bottom edge is gone";
    EXPECT_EQ(PixelAtWorld(25, 35), kBackground) << "the old left edge is gone";
    // XOR mixes the pen with the background, so the pixel is compared with the background and not
    // with the palette colour.
    EXPECT_NE(PixelAtWorld(50, 10), kBackground);

    // Arc text: the baseline arc is drawn through the middle of its sweep.
    platform::ClearDc(dc_, kBackground);
    line = MakeLine(50, 0);
    // The centre is (50, 0) and the radius 25, so the baseline passes through (50, 25), the top of
    // the circle.
    line.ArcRadius = -25;
    line.Direction = 'N';
    LayoutTextLine(SignParams, line, f, platform::R2_COPYPEN, 3, true);
    int16_t sx = 0, sy = 0;
    WorldToScreen(50, 25, sx, sy);
    bool found = false;
    // The arc may be rounded to a neighbouring pixel row, so one row either way is accepted.
    for (int dy = -1; dy <= 1; ++dy) found = found || Pixel(sx, sy + dy) == PaletteColour(3);
    EXPECT_TRUE(found);
}

TEST_F(SignTextDrawingTest, FrameOutsideTheView) {
    TTextLineFrame f;
    ClearTextLineFrame(f);
    TTextLine line = MakeLine(50, 30);
    LayoutTextLine(SignParams, line, f, platform::R2_COPYPEN, 3, false);
    EXPECT_FALSE(IsTextLineFrameOutside(f));
    // One line beyond each side of the 100 by 60 view: left, right, below and above.
    for (const auto& [x, y] : {std::pair{-200.0f, 30.0f}, {300.0f, 30.0f}, {50.0f, -100.0f}, {50.0f, 200.0f}}) {
        line = MakeLine(x, y);
        LayoutTextLine(SignParams, line, f, platform::R2_COPYPEN, 3, false);
        EXPECT_TRUE(IsTextLineFrameOutside(f)) << x << "," << y;
    }
    // Centred on -20, the line spans -45 to 5, and the last 5 mm lie inside the view.
    line = MakeLine(-20, 30);  // reaching into the view from the left
    LayoutTextLine(SignParams, line, f, platform::R2_COPYPEN, 3, false);
    EXPECT_FALSE(IsTextLineFrameOutside(f));
}

// ---- The sign text in the view ---------------------------------------------------------------------

TEST_F(SignTextDrawingTest, AnInvalidLineEndsTheListAndCutsTheFile) {
    struct Case {
        const char* what;
        // Function pointers are enough because the lambdas below capture nothing.
        void (*spoil)(TTextLine&);
    } cases[] = {
        {"height 0", [](TTextLine& l) { l.Height = 0; }},
        {"layer 51", [](TTextLine& l) { l.Layer = 51; }},
        {"kind X", [](TTextLine& l) { l.Kind = 'X'; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LinesDrawn().clear();
        std::vector<TTextLine> lines{MakeLine(20, 10), MakeLine(50, 30), MakeLine(70, 50)};
        // Only the middle line is spoiled. The valid third one must go as well, because the file
        // is cut at the first invalid record.
        c.spoil(lines[1]);
        WriteSignText(lines, 3);
        DrawSignTexts();
        EXPECT_EQ(test::ReadFileBytes(Path("HS01.TMP")).size(), 379u + 219u);
        EXPECT_EQ(StoredLineCount(), 1);
        // The count lies at an odd offset in a packed header. The unary plus makes a copy, as GCC
        // refuses to bind the macro's reference to a packed field.
        EXPECT_EQ(+SignParams.LineCount, 1);
        ASSERT_EQ(LinesDrawn().size(), 1u);
        EXPECT_EQ(LinesDrawn()[0].x, 20.0f);
    }

    // A record cut short by the end of the file ends the list the same way.
    WriteSignText({MakeLine(20, 10), MakeLine(50, 30)}, 2, 219 - 100);
    LinesDrawn().clear();
    DrawSignTexts();
    EXPECT_EQ(StoredLineCount(), 1);
    EXPECT_EQ(test::ReadFileBytes(Path("HS01.TMP")).size(), 379u + 219u);
    EXPECT_EQ(LinesDrawn().size(), 1u);

    // A count beyond the end of the file: the lines that are there.
    WriteSignText({MakeLine(20, 10), MakeLine(50, 30)}, 5);
    LinesDrawn().clear();
    DrawSignTexts();
    EXPECT_EQ(StoredLineCount(), 2);
    EXPECT_EQ(test::ReadFileBytes(Path("HS01.TMP")).size(), 379u + 2 * 219u);
    EXPECT_EQ(LinesDrawn().size(), 2u);
    EXPECT_EQ(CalcErrorCode, 0);

    // The frame may be missing from the last record: the line still counts.
    WriteSignText({MakeLine(20, 10), MakeLine(50, 30)}, 2, 219 - 160);
    LinesDrawn().clear();
    DrawSignTexts();
    EXPECT_EQ(StoredLineCount(), 2);
    EXPECT_EQ(LinesDrawn().size(), 2u);
}

TEST_F(SignTextDrawingTest, SmallAndOutsideLinesAreLeftOutOnlyWhileEditing) {
    SetViewWindow(TWorldRect{0, 0.0f, 0.0f, 0, 10.0f, 21.2f});
    // At 10 pixels per mm the line of 0.5 mm height is only 5 pixels tall, the kind of text left
    // out while editing.
    ASSERT_NEAR(ViewScaleX, 10.0f, 1e-4);
    TTextLine small = MakeLine(5, 5, 4);
    small.Height = 0.5f;
    small.Width = 2;
    TTextLine outside = MakeLine(500, 5, 6);
    TTextLine fine = MakeLine(5, 10, 9);
    fine.Width = 4;
    WriteSignText({small, outside, fine}, 3);
    for (const uint8_t editing : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "editing " << int(editing));
        TextEditActive = editing;
        LinesDrawn().clear();
        DrawSignTexts();
        // Outside the editor even the line at x = 500 reaches the output. The good line is stored
        // last, so it is the last one recorded in both runs.
        ASSERT_EQ(LinesDrawn().size(), editing ? 1u : 3u);
        const Drawn& last = LinesDrawn().back();
        EXPECT_EQ(last.y, 10.0f);
        EXPECT_EQ(last.colour, GetPenColour(9)) << "in the pen colour of its layer";
    }
}

TEST_F(SignTextDrawingTest, LinesOfHiddenLayersAreNotDrawn) {
    LayerVisibleTestSeam = AllButLayerTwo;
    WriteSignText({MakeLine(20, 10, 1), MakeLine(50, 30, 2), MakeLine(70, 50, 3)}, 3);
    DrawSignTexts();
    ASSERT_EQ(LinesDrawn().size(), 2u);
    // The colours identify the lines: layers 1 and 3 are left, in file order.
    EXPECT_EQ(LinesDrawn()[0].colour, GetPenColour(1));
    EXPECT_EQ(LinesDrawn()[1].colour, GetPenColour(3));
}

TEST_F(SignTextDrawingTest, EscAfterTheSeventhLineEndsTheWalk) {
    std::vector<TTextLine> lines;
    for (int i = 0; i < 10; ++i) lines.push_back(MakeLine(50, 5.0f * static_cast<float>(i)));
    WriteSignText(lines, 10);
    // Key and answer are queued beforehand, because the walk looks for Esc by itself and then asks
    // in a message box.
    PushKey(27);
    script::PushBoxAnswer(platform::IDYES);
    DrawSignTexts();
    EXPECT_EQ(LinesDrawn().size(), 7u);
    // A walk ended by the user must not be taken for the end of the list, which would cut the file
    // after the seventh line.
    EXPECT_EQ(StoredLineCount(), 10) << "nothing is cut";
}

TEST_F(SignTextDrawingTest, ALineIsDrawnInItsFontInThePenColourInsideItsFrame) {
    OutputTextLineTestSeam = nullptr;
    MeasureTextLineTestSeam = nullptr;
    TTextLine deleted = MakeLine(50, 45, 5);
    deleted.Text = "";
    WriteSignText({MakeLine(50, 20, 5), deleted}, 2);
    DrawSignTexts();
    // The letters ABC, 10 mm high, centred on (50, 20): inside the box of their frame.
    TTextLine line = MakeLine(50, 20, 5);
    TTextLineFrame frame;
    ClearTextLineFrame(frame);
    // Computes the frame only; with the last argument false nothing is drawn that could disturb
    // the pixel count.
    LayoutTextLine(SignParams, line, frame, platform::R2_COPYPEN, 3, false);
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // Screen y grows downwards, so the lower left corner supplies the larger value y2 and the
    // upper right corner the smaller y1.
    WorldToScreen(frame.Corners[0], frame.Corners[1], x1, y2);
    WorldToScreen(frame.Corners[4], frame.Corners[5], x2, y1);
    const uint32_t pen = PaletteColour(GetPenColour(5));
    int inside = 0, outside = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (Pixel(x, y) != pen) continue;
            // One pixel of margin on each side allows for rounding in the transform and the line
            // drawing.
            const bool in = x >= x1 - 1 && x <= x2 + 1 && y >= y1 - 1 && y <= y2 + 1;
            ++(in ? inside : outside);
        }
    }
    // Makes sure that letters were drawn at all; on an empty bitmap the check for pixels outside
    // the frame would pass too.
    EXPECT_GT(inside, 30);
    EXPECT_EQ(outside, 0) << "a deleted line shows nothing, the letters stay in their frame";
    EXPECT_EQ(PixelAtWorld(50, 45), kBackground);
}

TEST_F(SignTextDrawingTest, NoLinesNothingDrawn) {
    OutputTextLineTestSeam = DrawNoLetters;
    WriteSignText({}, 0);
    DrawSignTexts();
    // With no lines, the file stays at its 379 bytes of header.
    EXPECT_EQ(test::ReadFileBytes(Path("HS01.TMP")).size(), 379u);
    WriteSignText({MakeLine(50, 20)}, -3);  // a damaged count
    DrawSignTexts();
    EXPECT_EQ(PixelAtWorld(50, 20), kBackground);
}

}  // namespace
}  // namespace zevo
