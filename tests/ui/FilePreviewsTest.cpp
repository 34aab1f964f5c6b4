/*
 * Draws previews of vector, project, archive, relief, picture and model files onto a test canvas
 * and checks pixels of the result. Each test puts small input files into the program folder, sends
 * them through ShowFilePreview or calls a drawing routine directly, and compares pixels with
 * colours worked out by hand or read from the live palette. kUntouched marks a pixel nobody
 * painted, which tells a refused file from one whose background was drawn. Kinds that need a
 * reader from another subsystem reach it through global hooks, which the tests clear or replace
 * with small fakes. The last test walks a table of damaged files.
 */
#include "ui/FilePreviews.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/MainWindow.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ScreenPixels.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "platform/Dc.h"
#include "support/PreviewFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "ui/KTextDlg.h"
#include "ui/Palettes.h"

namespace zevo {
namespace {

using test::Grey;
using test::kUntouched;
using test::PreviewCanvas;

constexpr int kBoxWidth = 174;
constexpr int kBoxHeight = 130;
constexpr uint32_t kWhite = platform::MakeColour(255, 255, 255);
constexpr uint32_t kBlack = platform::MakeColour(0, 0, 0);

// Reads LogPalette at the moment of the call, so the expected colour follows whatever palette is
// loaded then. That is why SetUp has to fill the palette before a test compares anything.
uint32_t PaletteColour(int index) {
    const TPaletteEntry& e = LogPalette->entries[index];
    return platform::MakeColour(e.red, e.green, e.blue);
}

class FilePreviewsTest : public test::ProgramFolderTest {
protected:
    // The base set-up comes first and the palette last, once the window and the screen size exist.
    // The width of 1024 set here is also what the project test expects to find again after a
    // preview.
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::OpenTestWindow(1024, 768);
        ScreenWidth = 1024;  // as the screen layout sets them
        ScreenHeight = 768;
        InitScreenPalette();
    }
    // WorkFolder is joined without a separator, so it must end in one. The preview routines get
    // names built here, while the tests read and write the same files under Path.
    std::string Work(const std::string& name) const { return WorkFolder + name; }
    // The dialog's preview of the file into a fresh box.
    void Preview(PreviewCanvas& canvas, const std::string& name) {
        ShowFilePreview(canvas.Dc(), 0, 0, kBoxWidth, kBoxHeight, Work(name));
    }
    // A routine of the family drawn on the canvas as DrawDC.
    template <typename Draw>
    void DrawOn(PreviewCanvas& canvas, Draw draw) {
        // The routines called through here take no device context and draw on the global DrawDC,
        // so it is swapped for the time of the call. SelectDrawingObjects runs again after each
        // swap because pens, brushes and fonts are selected per context; without the second call
        // the old context would be left without a fresh selection.
        platform::Dc* saved = DrawDC;
        DrawDC = canvas.Dc();
        SelectDrawingObjects();
        ResetClipWindow();
        draw();
        DrawDC = saved;
        SelectDrawingObjects();
    }
    // Only the far corner is set; X1 and Y1 keep the defaults of the type. The sizes are cast
    // because the corner fields hold 16-bit values.
    static TScreenRect Box(int width = kBoxWidth, int height = kBoxHeight) {
        TScreenRect r;
        r.Visible = 1;
        r.X2 = static_cast<int16_t>(width);
        r.Y2 = static_cast<int16_t>(height);
        return r;
    }
};

// ---- Vector files ----------------------------------------------------------------------------

// A square of 20 mm at (10, 10) as 9-byte records: s = min(171 / 20, 130 / 20) = 6.5, so
// its corners land at (0, 130), (130, 130), (130, 0) and (0, 0).
TEST_F(FilePreviewsTest, AVectorFileIsFittedOnItsBackgroundWithoutArcs) {
    // The arc at (99, 99) must count neither for the extents nor as a line. If it did count, the
    // extent would be 89 instead of 20, the scale 130 / 89 = 1.46, and the right edge would stand
    // at column 29 instead of 130.
    const std::vector<TVectorRecord2D> square = {{op::ContourStart, 10, 10}, {op::Point, 30, 10},
                                                 {op::Point, 30, 30},        {op::Point, 10, 30},
                                                 {op::Arc, 99, 99},          {op::Point, 10, 10}};
    test::WriteFileBytes(Path("square.H2R"), test::Record2DBytes(square));
    PreviewCanvas canvas(kBoxWidth, kBoxHeight);
    Preview(canvas, "square.H2R");
    // The lower edge falls on row 130, one past the last row of the box, so the test probes the
    // top and right edges instead.
    EXPECT_EQ(canvas.At(65, 0), kBlack);      // the top edge
    EXPECT_EQ(canvas.At(130, 65), kBlack);    // the right edge
    EXPECT_EQ(canvas.At(65, 65), kWhite);     // the background (colour 261)
    EXPECT_EQ(canvas.At(170, 65), kWhite);    // beyond the square, still the background
}

TEST_F(FilePreviewsTest, APenUpPointMovesAndAVerticalLineDrawsNothing) {
    // The third value of a record is its height, and -10000 there lifts the pen on the way to that
    // point. The square has the same extents as the one above, so the scale is again 6.5 and the
    // right side would lie in column 130 if it were drawn.
    test::WriteRecordFile(Path("pen.LG1"), {{op::ContourStart, 10, 10, 0},
                                            {op::Point, 30, 10, 0},
                                            {op::Point, 30, 30, -10000},
                                            {op::Point, 10, 30, 0}});
    PreviewCanvas canvas(kBoxWidth, kBoxHeight);
    DrawOn(canvas, [&] { DrawVectorFilePreview(Work("pen.LG1"), Box(), kPreviewWindowColour, false); });
    EXPECT_EQ(canvas.At(130, 65), kWhite);  // the pen-up move up the right side
    EXPECT_EQ(canvas.At(65, 0), kBlack);    // the line along y = 30 after the move

    // Both points have x = 5, so the extent is 0 wide and there is no width to fit. The routine
    // leaves before it paints even the background, hence the count of 0 touched pixels rather than
    // a white box.
    test::WriteRecordFile(Path("vertical.LG1"), {{op::ContourStart, 5, 0, 0}, {op::Point, 5, 40, 0}});
    PreviewCanvas empty(kBoxWidth, kBoxHeight);
    DrawOn(empty, [&] { DrawVectorFilePreview(Work("vertical.LG1"), Box(), kPreviewWindowColour, false); });
    EXPECT_EQ(empty.Touched(), 0);
}

TEST_F(FilePreviewsTest, TheTileFormDrawsInsideAFrameWithTheSize) {
    test::WriteRecordFile(Path("tile.LG1"), test::SquareContour(0, 0, 100));
    PreviewCanvas canvas(200, 150);
    // Box supplies the Visible flag; the corners are then moved to (10, 10) and (190, 134), which
    // keeps the size of 180 x 124. The canvas is larger than the tile so that painting outside the
    // frame would show.
    TScreenRect tile = Box(180, 124);
    tile.X1 = 10;
    tile.Y1 = 10;
    tile.X2 = 190;
    tile.Y2 = 134;
    DrawOn(canvas, [&] { DrawPreviewInRect(Work("tile.LG1"), tile); });
    EXPECT_EQ(canvas.At(5, 5), kUntouched);     // outside the frame
    EXPECT_EQ(canvas.At(10, 10), kUntouched);   // the frame line itself stays
    EXPECT_NE(canvas.At(12, 12), kUntouched);   // inside: the drawing
    // The size text in colour 13 near the top right of the tile.
    bool sizeText = false;
    // One pixel of the colour is enough, because the exact shape of the letters depends on the
    // font.
    for (int x = 100; x < 190; ++x)
        for (int y = 11; y < 26; ++y) sizeText = sizeText || canvas.At(x, y) == PaletteColour(13);
    EXPECT_TRUE(sizeText);
}

// ---- Projects ----------------------------------------------------------------------------------

// Frame 100 x 50 in a box of 174 x 130: m = max(100 x 130 / 174, 50) = 74.7, scale =
// 122 / 74.7 = 1.633, the frame's corner 4 pixels inside the lower left corner; a line
// at y = 25 lies on row 130 - round(27.45 x 1.633) = 85.
TEST_F(FilePreviewsTest, AProjectIsFittedToItsFrame) {
    // The four numbers are the frame's corners. The line runs at half the frame's height, and
    // 27.45 in the sum above is 25 plus the 4-pixel margin expressed in drawing units, 4 / 1.633 =
    // 2.45.
    test::WriteFileBytes(Path("plan.SLD"), test::ProjectBytes(0, 0, 100, 50,
                                                               {{op::ContourStart, 0, 25, 0}, {op::Point, 100, 25, 0}}));
    PreviewCanvas canvas(kBoxWidth, kBoxHeight);
    Preview(canvas, "plan.SLD");
    EXPECT_EQ(canvas.At(80, 85), kBlack);
    EXPECT_EQ(canvas.At(80, 60), kWhite);
    // The axis y = 0 sits on the margin, at row 130 - 4 = 126. A dotted line has gaps, so column
    // 80 has to fall on a dot for this to hold.
    EXPECT_EQ(canvas.At(80, 126), PaletteColour(14));  // the dotted axis through y = 0
    // The view of the main window is put back.
    EXPECT_EQ(ScreenWidth, 1024);
    EXPECT_EQ(ViewMode, 254);
}

TEST_F(FilePreviewsTest, ProjectOffsetsPastTheEndAndOneUnusedLineAreHarmless) {
    std::vector<uint8_t> bytes =
        test::ProjectBytes(0, 0, 100, 50, {{op::ContourStart, 0, 25, 0}, {op::Point, 100, 25, 0}});
    // The 32-bit value at offset 81 is the end of the vector data and the one at offset 77 its
    // start. Here only the end is moved far past the file, so the records between the true start
    // and the file's end are still drawn.
    test::PutAt(bytes, 81, int32_t{2'000'000'000});
    test::WriteFileBytes(Path("long.SLD"), bytes);
    PreviewCanvas canvas(kBoxWidth, kBoxHeight);
    Preview(canvas, "long.SLD");
    EXPECT_EQ(canvas.At(80, 85), kBlack);  // the end is taken as the file's end

    // The end is still 2,000,000,000 from the step above, so start and end are in order but both
    // lie beyond the file. The white pixel shows that the background is painted all the same.
    test::PutAt(bytes, 77, int32_t{1'500'000'000});
    test::WriteFileBytes(Path("past.SLD"), bytes);
    PreviewCanvas past(kBoxWidth, kBoxHeight);
    Preview(past, "past.SLD");
    EXPECT_EQ(past.At(80, 85), kWhite);  // nothing to draw, the background only

    // One unused text line: the text engine is not asked.
    static int calls = 0;
    // The lambda captures nothing, which is why the counter it raises is static.
    DrawPreviewTextLineHook = [](const uint8_t*, TTextLine&) { ++calls; };
    std::vector<uint8_t> oneLine = test::ProjectBytes(0, 0, 100, 50, {});
    // The count of text lines at offset 35 is set to 1, and the file grows to 379 + 219 = 598
    // bytes: the header and one line record filled with zeros, which marks it as unused. Start and
    // end of the vector data both point to 598, so no vector records follow.
    test::PutAt(oneLine, 35, int16_t{1});
    oneLine.resize(379 + 219, 0);
    test::PutAt(oneLine, 77, int32_t{379 + 219});
    test::PutAt(oneLine, 81, int32_t{379 + 219});
    test::WriteFileBytes(Path("oneline.SLD"), oneLine);
    PreviewCanvas lines(kBoxWidth, kBoxHeight);
    Preview(lines, "oneline.SLD");
    EXPECT_EQ(calls, 0);

    // One byte less than the 379 of the header. Such a file is refused before the background is
    // painted, unlike the file with offsets past its end.
    test::WriteFileBytes(Path("short.SLD"), std::vector<uint8_t>(378, 0));
    PreviewCanvas shortFile(kBoxWidth, kBoxHeight);
    Preview(shortFile, "short.SLD");
    EXPECT_EQ(shortFile.Touched(), 0);
}

// ---- Archives ---------------------------------------------------------------------------------

TEST_F(FilePreviewsTest, AnArchiveShowsItsDescriptionOfVersionTwoOnly) {
    test::WriteFileBytes(Path("a.PRO"), test::ArchiveBytes(2, "Erste Zeile\r\nZweite Zeile"));
    PreviewCanvas canvas(kBoxWidth, kBoxHeight);
    Preview(canvas, "a.PRO");
    // Text rows are 14 pixels high and start at row 4, so the first line covers rows 4 to 17 and
    // the second 18 to 31. Black pixels in both bands show that the line break was obeyed, and
    // none from row 40 down that nothing else was written.
    int firstRow = 0, secondRow = 0, below = 0;
    for (int x = 0; x < kBoxWidth; ++x) {
        for (int y = 4; y < 18; ++y) firstRow += canvas.At(x, y) == kBlack;
        for (int y = 18; y < 32; ++y) secondRow += canvas.At(x, y) == kBlack;
        for (int y = 40; y < kBoxHeight; ++y) below += canvas.At(x, y) == kBlack;
    }
    EXPECT_GT(firstRow, 0);
    EXPECT_GT(secondRow, 0);
    EXPECT_EQ(below, 0);

    test::WriteFileBytes(Path("b.PRO"), test::ArchiveBytes(3, "Erste Zeile"));
    PreviewCanvas other(kBoxWidth, kBoxHeight);
    Preview(other, "b.PRO");
    EXPECT_EQ(other.Touched(), 0);
}

// ---- Reliefs ------------------------------------------------------------------------------------

TEST_F(FilePreviewsTest, ASmallReliefIsDrawnAtItsNaturalSizeInTheHeightColours) {
    // Cells below the minimum (an empty cell among them) take the first colour of the table.
    test::WriteFileBytes(Path("small.HRL"),
                         test::ReliefBytes({{0, 50, 100, -32767}, {10, 20, 30, -5}, {0, 0, 0, 0}}, 0, 100));
    PreviewCanvas canvas(kBoxWidth, kBoxHeight);
    Preview(canvas, "small.HRL");
    // One entry for each 16-bit value, indexed by the height itself, so table[100] is the palette
    // index for height 100. The maximum is passed before the minimum.
    std::vector<uint8_t> table(65536);
    BuildHeightColourTable(100, 0, table.data());
    EXPECT_EQ(canvas.At(0, 0), PaletteColour(table[0]));
    EXPECT_EQ(canvas.At(2, 0), PaletteColour(table[100]));
    EXPECT_EQ(canvas.At(3, 0), PaletteColour(table[0]));  // the empty cell
    EXPECT_EQ(canvas.At(3, 1), PaletteColour(table[0]));  // below the minimum
    EXPECT_EQ(canvas.At(4, 0), kUntouched);
    EXPECT_EQ(canvas.At(0, 3), kUntouched);
}

TEST_F(FilePreviewsTest, ALargeReliefIsShrunkWithOneFactorAndAZeroRangeDividesByNothing) {
    // 400 x 100 cells: factor min(174 / 400, 130 / 100) = 0.435, 174 columns, 44 rows.
    test::WriteFileBytes(Path("wide.HRL"), test::FlatReliefBytes(100, 400, 50, 50, 50));
    PreviewCanvas canvas(kBoxWidth, kBoxHeight);
    Preview(canvas, "wide.HRL");
    EXPECT_NE(canvas.At(173, 0), kUntouched);
    EXPECT_NE(canvas.At(0, 43), kUntouched);
    EXPECT_EQ(canvas.At(0, 44), kUntouched);
}

TEST_F(FilePreviewsTest, AReliefShorterThanItsHeaderSaysDrawsNothing) {
    std::vector<uint8_t> bytes = test::FlatReliefBytes(2, 4, 10, 0, 20);
    // The file holds 2 x 4 = 8 cells, while the changed header asks for 100 x 4 = 400. The preview
    // draws nothing at all, not even the two rows that exist.
    test::PutAt(bytes, 2, uint16_t{100});  // claims 100 rows
    test::WriteFileBytes(Path("cut.HRL"), bytes);
    PreviewCanvas canvas(kBoxWidth, kBoxHeight);
    Preview(canvas, "cut.HRL");
    EXPECT_EQ(canvas.Touched(), 0);
}

TEST_F(FilePreviewsTest, AFloatReliefIsDrawnInGreyAndAZeroRangeGivesTheLowestGrey) {
    test::WriteFileBytes(Path("f.HRS"), test::FloatReliefBytes({{0.0f, 10.0f}, {5.0f, -3.0f}}, 0.0f, 10.0f));
    PreviewCanvas canvas(kBoxWidth, kBoxHeight);
    Preview(canvas, "f.HRS");
    // The greys run from 0 at the minimum to n at the maximum, capped at 255. The height 5 lies
    // halfway; for an odd n such as 223 that is 111.5, which nearbyint takes to the even 112, so
    // the expected value must be rounded in this way and not by adding a half.
    const int n = NumPaletteColours - 32;
    EXPECT_EQ(canvas.At(0, 0), Grey(0));
    EXPECT_EQ(canvas.At(1, 0), Grey(std::min(n, 255)));
    EXPECT_EQ(canvas.At(0, 1), Grey(static_cast<int>(std::nearbyint(5.0 * n / 10.0))));
    EXPECT_EQ(canvas.At(1, 1), Grey(0));  // below the minimum

    // Minimum and maximum are both 4, so there is no range to divide by, and the cell takes the
    // lowest grey.
    test::WriteFileBytes(Path("flat.HRS"), test::FloatReliefBytes({{4.0f, 4.0f}}, 4.0f, 4.0f));
    PreviewCanvas flat(kBoxWidth, kBoxHeight);
    Preview(flat, "flat.HRS");
    EXPECT_EQ(flat.At(0, 0), Grey(0));
}

TEST_F(FilePreviewsTest, AnRlfReliefIsCheckedAgainstTheFile) {
    test::WriteFileBytes(Path("r.RLF"), test::RlfBytes({{0, 100}, {50, 100}}, 0, 100));
    PreviewCanvas canvas(kBoxWidth, kBoxHeight);
    DrawOn(canvas, [&] { DrawRlfPreview(Work("r.RLF"), Box()); });
    // Here the greys keep the offset of 32 that the HRS preview drops: the minimum gives 32 and
    // the maximum n + 32, cut to one byte by the remainder of 256.
    const int n = NumPaletteColours - 32;
    EXPECT_EQ(canvas.At(0, 0), Grey(32));
    EXPECT_EQ(canvas.At(1, 0), Grey((n + 32) % 256));
    EXPECT_EQ(canvas.At(2, 0), kUntouched);

    // 40,000 columns in a file of a few bytes: nothing is read or drawn.
    std::vector<uint8_t> wide = test::RlfBytes({{1, 2}}, 0, 10);
    // The column count is the 16-bit value at offset 11.
    test::PutAt(wide, 11, uint16_t{40000});
    test::WriteFileBytes(Path("wide.RLF"), wide);
    PreviewCanvas none(kBoxWidth, kBoxHeight);
    DrawOn(none, [&] { DrawRlfPreview(Work("wide.RLF"), Box()); });
    EXPECT_EQ(none.At(0, 0), kUntouched);
    EXPECT_EQ(none.At(1, 0), kUntouched);
}

// ---- Pictures -----------------------------------------------------------------------------------

class PicturePreviewTest : public FilePreviewsTest, public ::testing::WithParamInterface<const char*> {};

// The fixtures (made with ImageMagick's convert) are 40 x 30 pixels, black left, white right.
TEST_P(PicturePreviewTest, APictureIsDrawnInGreyAtItsNaturalSize) {
    const std::string name = GetParam();
    // copy_file fails if the target exists, so the name must not yet be present in the program
    // folder. The extension is kept, as it tells the preview which reader to use.
    std::filesystem::copy_file(test::FixturePath("previews/" + name), Path(name));
    PreviewCanvas canvas(kBoxWidth, kBoxHeight);
    Preview(canvas, name);
    const uint32_t left = canvas.At(5, 5), right = canvas.At(30, 5);
    // The limits of 8 and 247 leave room for the small errors of JPEG compression; exact black and
    // white would be too strict for those files. Columns 5 and 30 lie well inside the two halves,
    // away from the edge at column 20.
    EXPECT_LE(left & 0xFF, 8u) << name;
    EXPECT_GE(right & 0xFF, 247u) << name;
    EXPECT_EQ(left & 0xFF, (left >> 8) & 0xFF) << "grey";
    EXPECT_EQ(canvas.At(40, 5), kUntouched);
    EXPECT_EQ(canvas.At(5, 30), kUntouched);
}

// The JPEG picture runs under both spellings of its extension, since each has to be recognised.
INSTANTIATE_TEST_SUITE_P(Kinds, PicturePreviewTest,
                         ::testing::Values("halves.bmp", "halves.gif", "halves.jpg", "halves.jpeg"));

TEST_F(FilePreviewsTest, PcxPicturesShowTheirValuesAsGreys) {
    // 1 bit: a set bit is white (ImageMagick sets the left half); 8 bits: the index itself.
    std::filesystem::copy_file(test::FixturePath("previews/mono.pcx"), Path("mono.pcx"));
    std::filesystem::copy_file(test::FixturePath("previews/grey.pcx"), Path("grey.pcx"));
    PreviewCanvas mono(kBoxWidth, kBoxHeight);
    Preview(mono, "mono.pcx");
    EXPECT_EQ(mono.At(5, 5), Grey(255));
    EXPECT_EQ(mono.At(30, 5), Grey(0));
    EXPECT_EQ(mono.At(40, 5), kUntouched);
    PreviewCanvas grey(kBoxWidth, kBoxHeight);
    Preview(grey, "grey.pcx");
    // The file's own palette plays no part: index 2 comes out as Grey(2), almost black, whatever
    // colour the palette gives it.
    EXPECT_EQ(grey.At(5, 5), Grey(0));
    EXPECT_EQ(grey.At(30, 5), Grey(2));
    EXPECT_EQ(grey.At(5, 25), Grey(1));
    EXPECT_EQ(grey.At(5, 30), kUntouched);
}

TEST_F(FilePreviewsTest, APcxWithXmaxBelowXminDrawsNothing) {
    std::vector<uint8_t> bytes = test::ReadFileBytes(test::FixturePath("previews/grey.pcx"));
    // With Xmax 39 the width would be 39 - 50 + 1 = -10, which must be refused before it is used
    // as a size.
    test::PutAt(bytes, 4, uint16_t{50});  // Xmin 50 > Xmax 39
    test::WriteFileBytes(Path("bad.pcx"), bytes);
    PreviewCanvas canvas(kBoxWidth, kBoxHeight);
    Preview(canvas, "bad.pcx");
    EXPECT_EQ(canvas.Touched(), 0);
}

// ---- Kinds read through other subsystems -------------------------------------------------------

TEST_F(FilePreviewsTest, EmptyReaderHooksShowNothingAndTouchNoWorkFile) {
    // The hooks are globals and stay as a test leaves them, so the tests below that need one set
    // it themselves.
    ReadSorProgramHook = nullptr;  // the shell fills these with the SOR, STL and relief code
    ReadStlFileHook = nullptr;
    TriangleRenderHook = nullptr;
    ReadPackedReliefHook = nullptr;
    ConvertImageFileHook = nullptr;
    for (const char* name : {"m.STL", "p.SOR", "r.HRP", "t.TIF"}) test::WriteFileText(Path(name), "data");
    // This work file stands for the output a reader would fill. A preview without a reader must
    // not create it afresh or empty it, which the last check proves by reading the text back.
    test::WriteFileText(Path("VekAR2.TMP"), "scratch");
    for (const char* name : {"m.STL", "p.SOR", "r.HRP", "t.TIF"}) {
        PreviewCanvas canvas(kBoxWidth, kBoxHeight);
        Preview(canvas, name);
        EXPECT_EQ(canvas.Touched(), 0) << name;
    }
    EXPECT_EQ(test::ReadFileText(Path("VekAR2.TMP")), "scratch");
}

TEST_F(FilePreviewsTest, AnStlOfFiftyMillionBytesIsTooBig) {
    test::WriteFileText(Path("big.STL"), "");
    // Setting the length avoids writing 50 MB of data. Exactly 50,000,000 bytes already counts as
    // too big, and the preview then shows a message in colour 13 instead of reading the file.
    std::filesystem::resize_file(Path("big.STL"), 50'000'000);
    PreviewCanvas canvas(kBoxWidth, kBoxHeight);
    Preview(canvas, "big.STL");
    int text = 0;
    for (int x = 8; x < 90; ++x)
        for (int y = 1; y < 18; ++y) text += canvas.At(x, y) == PaletteColour(13);
    EXPECT_GT(text, 0);
}

// The render hook writes a relief of one value under whatever name ReliefFileName holds.
void RenderFlatRelief(const TExtentsPair&) {
    test::WriteFileBytes(platform::MapPath(ReliefFileName), test::FlatReliefBytes(4, 4, 7, 0, 10));
}

TEST_F(FilePreviewsTest, TheStlPreviewRendersIntoARasterOfItsOwnAndLeavesTheWorkingReliefAlone) {
    test::WriteFileText(Path("m.STL"), "solid x\nendsolid x\n");
    const std::vector<uint8_t> working = test::FlatReliefBytes(2, 2, 1, 0, 1);
    // RELAR0.TMR stands for the relief the user is working on. Its bytes differ from those the
    // render hook writes, so an overwrite would be noticed.
    test::WriteFileBytes(Path("RELAR0.TMR"), working);
    // The fake reader leaves an empty vector file and hands over only extents and a title; the
    // picture comes wholly from the relief that RenderFlatRelief writes afterwards.
    ReadStlFileHook = [](const std::string&, const std::string& out, TExtentsPair& bounds, uint8_t, std::string& title) {
        test::WriteFileBytes(platform::MapPath(out), {});
        bounds.Min = TVectorRecord{op::ExtentsMin, 0, 0, 0};
        bounds.Max = TVectorRecord{op::ExtentsMax, 10, 10, 1};
        title = "STL";
    };
    TriangleRenderHook = RenderFlatRelief;
    const std::string relief = ReliefFileName;
    PreviewCanvas canvas(kBoxWidth, kBoxHeight);
    Preview(canvas, "m.STL");
    // Three things must hold after the drawing: the working relief is unchanged, ReliefFileName is
    // back at its old value, and the temporary raster is deleted.
    EXPECT_NE(canvas.At(2, 2), kUntouched);
    EXPECT_EQ(test::ReadFileBytes(Path("RELAR0.TMR")), working);
    EXPECT_EQ(ReliefFileName, relief);
    EXPECT_FALSE(test::PosixFileExists(Path(kStlPreviewReliefFile)));
}

TEST_F(FilePreviewsTest, SorTiffAndPackedReliefsAreDrawnFromWhatTheirReadersWrite) {
    for (const char* name : {"p.SOR", "r.HRP", "t.TIF"}) test::WriteFileText(Path(name), "data");
    // Each fake writes its output under the name it is given and reports success in its own way,
    // status 0 here and for TIFF, true for the packed relief. The SOR reader delivers vector
    // records, the other two a relief, so both kinds of follow-up drawing are covered.
    ReadSorProgramHook = [](const std::string&, const std::string& out, std::string&, int16_t& status, uint8_t) {
        test::WriteRecordFile(platform::MapPath(out), test::SquareContour(0, 0, 10));
        status = 0;
    };
    ReadPackedReliefHook = [](const std::string&, const std::string& out, bool report) {
        EXPECT_FALSE(report) << "a preview never shows a box";
        test::WriteFileBytes(platform::MapPath(out), test::FlatReliefBytes(3, 3, 5, 0, 10));
        return true;
    };
    ConvertImageFileHook = [](const std::string&, const std::string& out, uint8_t, int16_t& status) {
        test::WriteFileBytes(platform::MapPath(out), test::FlatReliefBytes(3, 3, 5, 0, 10));
        status = 0;
    };
    for (const char* name : {"p.SOR", "r.HRP", "t.TIF"}) {
        PreviewCanvas canvas(kBoxWidth, kBoxHeight);
        Preview(canvas, name);
        EXPECT_GT(canvas.Touched(), 0) << name;
    }
    EXPECT_FALSE(test::PosixFileExists(Path(kTiffPreviewReliefFile)));
}

TEST_F(FilePreviewsTest, ASecondPreviewDoesNotStartWhileOneIsDrawing) {
    // The flag is set by hand to imitate a preview in progress, and the call then returns without
    // drawing. It must go back to 0, or later previews would be refused as well.
    PreviewBusy = 1;
    test::WriteFileBytes(Path("small.HRL"), test::FlatReliefBytes(2, 2, 1, 0, 2));
    PreviewCanvas canvas(kBoxWidth, kBoxHeight);
    Preview(canvas, "small.HRL");
    EXPECT_EQ(canvas.Touched(), 0);
    PreviewBusy = 0;
    Preview(canvas, "small.HRL");
    EXPECT_GT(canvas.Touched(), 0);
}

// ---- The dialog's own previews --------------------------------------------------------------------

bool HasErrorMark(const PreviewCanvas& canvas) {
    // Counts black pixels in a window of 80 x 20 where the mark is written. A vertical line one
    // pixel wide crossing the window gives just 20, so asking for more than 20 keeps the side of a
    // fitted drawing from passing as a mark.
    int black = 0;
    for (int x = 20; x < 100; ++x)
        for (int y = 40; y < 60; ++y) black += canvas.At(x, y) == kBlack;
    return black > 20;
}

TEST_F(FilePreviewsTest, TheDialogsLg1PreviewFitsTheDrawingAndMarksBadFiles) {
    test::WriteRecordFile(Path("a.lg1"), test::SquareContour(0, 0, 100));
    PreviewCanvas canvas(kBoxWidth, kBoxHeight);
    DrawLg1FilePreview(canvas.Dc(), 0, 0, kBoxWidth, kBoxHeight, Work("a.lg1"));
    EXPECT_GT(canvas.Touched(), 200);
    EXPECT_FALSE(HasErrorMark(canvas));

    std::vector<uint8_t> ragged = test::RecordBytes(test::SquareContour(0, 0, 100));
    // One extra byte makes the length no multiple of the record size. The other bad cases are a
    // coordinate of 2e9, a file with a pen change but no point, and a name that was never written.
    ragged.push_back(1);
    test::WriteFileBytes(Path("ragged.lg1"), ragged);
    test::WriteRecordFile(Path("huge.lg1"), {{op::ContourStart, 0, 0, 0}, {op::Point, 2e9f, 0, 0}});
    test::WriteRecordFile(Path("none.lg1"), {{op::PenChange, 1, 0, 0}});
    for (const char* name : {"ragged.lg1", "huge.lg1", "none.lg1", "missing.lg1"}) {
        PreviewCanvas bad(kBoxWidth, kBoxHeight);
        DrawLg1FilePreview(bad.Dc(), 0, 0, kBoxWidth, kBoxHeight, Work(name));
        EXPECT_TRUE(HasErrorMark(bad)) << name;
    }
}

TEST_F(FilePreviewsTest, TheDialogsRlfPreviewEnlargesAndCentresTheRelief) {
    // 4 columns, 2 rows: the width fills the box, 87 rows centred from row 21.
    test::WriteFileBytes(Path("r.rlf"), test::RlfBytes({{0, 0, 0, 0}, {0, 0, 0, 100}}, 0, 100));
    // The factor is 174 / 4 = 43.5, so two rows become 87 pixels, and (130 - 87) / 2 = 21.5 is cut
    // to 21. The rows drawn are therefore 21 to 107. Unlike the RLF drawing above, small reliefs
    // are enlarged and the greys span 0 to 255.
    PreviewCanvas canvas(kBoxWidth, kBoxHeight);
    DrawRlfFilePreview(canvas.Dc(), 0, 0, kBoxWidth, kBoxHeight, Work("r.rlf"));
    EXPECT_EQ(canvas.At(0, 20), kUntouched);
    EXPECT_EQ(canvas.At(0, 21), Grey(0));
    EXPECT_EQ(canvas.At(173, 21 + 86), Grey(255));
    EXPECT_EQ(canvas.At(0, 21 + 87), kUntouched);

    std::vector<uint8_t> wide = test::RlfBytes({{1, 2}, {3, 4}}, 0, 10);
    // The same false width as in the earlier RLF test, but the dialog's routine answers with the
    // error mark where the other leaves the box untouched.
    test::PutAt(wide, 11, uint16_t{40000});
    test::WriteFileBytes(Path("wide.rlf"), wide);
    PreviewCanvas bad(kBoxWidth, kBoxHeight);
    DrawRlfFilePreview(bad.Dc(), 0, 0, kBoxWidth, kBoxHeight, Work("wide.rlf"));
    EXPECT_TRUE(HasErrorMark(bad));
}

// ---- Broken files ----------------------------------------------------------------------------------

TEST_F(FilePreviewsTest, BrokenFilesGiveTheirExpectedPictures) {
    std::ifstream list(test::FixturePath("broken/previews/EXPECTED.txt"));
    ASSERT_TRUE(list.good());
    std::string line;
    int cases = 0;
    while (std::getline(list, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        // A line of the table holds file, reader and expectation, separated by tabs. The reader is
        // note, dialog or anything else for the general preview; for note the expectation is not
        // looked at, as the result must be an empty text.
        std::string file, reader, expected;
        std::getline(fields, file, '\t');
        std::getline(fields, reader, '\t');
        std::getline(fields, expected);
        ++cases;
        // Overwriting lets the table name the same file more than once, for example with different
        // readers.
        std::filesystem::copy_file(test::FixturePath("broken/previews/" + file), Path(file),
                                   std::filesystem::copy_options::overwrite_existing);
        if (reader == "note") {
            // The name must contain a dot: without one, rfind gives npos and substr throws.
            std::string ext = file.substr(file.rfind('.'));
            EXPECT_EQ(ReadFileNote(Work(file), ext), "") << file;
            continue;
        }
        PreviewCanvas canvas(kBoxWidth, kBoxHeight);
        if (reader == "dialog") {
            const std::string ext = file.substr(file.rfind('.'));
            if (ext == ".lg1") DrawLg1FilePreview(canvas.Dc(), 0, 0, kBoxWidth, kBoxHeight, Work(file));
            else DrawRlfFilePreview(canvas.Dc(), 0, 0, kBoxWidth, kBoxHeight, Work(file));
        } else {
            Preview(canvas, file);
        }
        // Collects the colours that were painted and leaves out kUntouched, so an empty set means
        // nothing was drawn, and a set of one means a single flat area.
        std::set<uint32_t> colours;
        int black = 0;
        for (int y = 0; y < kBoxHeight; ++y)
            for (int x = 0; x < kBoxWidth; ++x) {
                const uint32_t c = canvas.At(x, y);
                if (c != kUntouched) colours.insert(c);
                black += c == kBlack;
            }
        // The word no lines allows a painted background but no black pixel, while nothing forbids
        // both. An unknown word is a failure, so a slip in the table cannot pass unnoticed.
        if (expected == "nothing") EXPECT_TRUE(colours.empty()) << file;
        else if (expected == "drawn") EXPECT_GT(black, 0) << file;
        else if (expected == "no lines") EXPECT_EQ(black, 0) << file;
        else if (expected == "error mark") EXPECT_TRUE(HasErrorMark(canvas)) << file;
        else if (expected == "flat grey") EXPECT_EQ(colours.size(), 1u) << file;
        else ADD_FAILURE() << "unknown expectation " << expected;
    }
    EXPECT_GT(cases, 0);  // the table was read
}

}  // namespace
}  // namespace zevo
