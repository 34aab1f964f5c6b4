/*
 * Runs the editing commands of the scan raster against real files in a program folder and compares
 * the resulting bytes with values worked out by hand. The raster lives in two places that must
 * agree: the headerless 1-bit rows in "Scan0.TMP", top row first, and the globals ScanWidth,
 * ScanHeight and ScanDpi, while a descriptor in the parameter store keeps the lasting copy of the
 * size. Callers count rows from the bottom, so row r is file row ScanHeight - 1 - r. The first
 * fixture calls the raster functions directly; the second queues clicks, keys and dialog answers
 * and then runs a whole command, which consumes them. Input therefore has to be queued before the
 * call it is meant for.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/CodePage.h"
#include "core/ImageSections.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ScreenLayout.h"
#include "core/SystemServices.h"
#include "image/ScanEditing.h"
#include "image/ScanRaster.h"
#include "platform/Dc.h"
#include "platform/Script.h"
#include "core/FolderSections.h"
#include "core/GeneralSettings.h"
#include "core/ShortString.h"
#include "support/FixtureTables.h"
#include "support/MemoryDrawing.h"
#include "support/TestSupport.h"
#include "support/DialogTestScript.h"  // after TestSupport.h, which it uses
#include "support/ViewScreen.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

namespace script = platform::script;
using Bytes = std::vector<uint8_t>;

// These are the values of IDOK, IDYES and IDNO as the Windows message box returns them, so they
// can't be renumbered.
constexpr int kIdOk = 1;
constexpr int kIdYes = 6;
constexpr int kIdNo = 7;

// Fixture for direct calls: a test writes "Scan0.TMP" and sets the size globals, calls one
// function, then reads the file and the stored descriptor back.
class ScanEditingTest : public test::ProgramFolderTest {
protected:
    // The raster and screen globals outlive a single test in the same process, so they are set
    // afresh here. A failed ASSERT_NE skips the test body, but gtest still runs TearDown.
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ResetScanRaster();
        LoadParamStore();
        script::SetScripted(true);
        dc_ = test::OpenMemoryDrawing(400, 300, static_cast<uint16_t>(NumPaletteColours + 1));
        ASSERT_NE(dc_, nullptr);
        GraphicArea = TScreenRect{1, 30, 60, 390, 280};
        ScreenHeight = 280;
        MenuPanelLeft = 300;
        MenuPanelRect = TScreenRect{1, 300, 10, 399, 40};
    }
    void TearDown() override {
        test::CloseMemoryDrawing(dc_);
        ProgramFolderTest::TearDown();
    }

    // A raster of width x height pixels whose file row i holds bytes made of i.
    Bytes MakeScan(int32_t width, int32_t height) {
        Bytes bytes;
        // Neighbouring bytes differ, so a shifted row or column shows: row 1 of a 16-pixel raster
        // is 17, 18. The cast wraps at 256, so the pattern repeats after 16 rows. The width must
        // be a multiple of 8, or its last pixels would get no byte.
        for (int32_t r = 0; r < height; ++r)
            for (int32_t b = 0; b < width / 8; ++b) bytes.push_back(static_cast<uint8_t>(16 * r + b + 1));
        test::WriteFileBytes(Path("Scan0.TMP"), bytes);
        // The file carries no size of its own, so the globals have to be set together with it.
        ScanWidth = width;
        ScanHeight = height;
        ScanDpi = 300;
        return bytes;
    }
    Bytes Scan() const { return test::ReadFileBytes(Path("Scan0.TMP")); }
    // Reads the parameter store and not the globals, so it shows whether a command really saved
    // the new size.
    static TScanDescriptor StoredDescriptor() {
        TScanDescriptor d{};
        ReadParamSection(kScanDescriptorSection, &d, sizeof d);
        return d;
    }

    platform::Dc* dc_ = nullptr;
};

// ---- Crop ---------------------------------------------------------------------------------------

TEST_F(ScanEditingTest, CropKeepsWholeBytesAndFillsTheHeightUpToAMultipleOf16) {
    // c2 and r2 are exclusive. Columns 9 to 23 touch bytes 9 / 8 = 1 to 23 / 8 = 2, so two whole
    // bytes stay and the width becomes 16, although 15 columns were asked for.
    struct Case {
        const char* what;
        int32_t width, height;
        int32_t c1, c2, r1, r2;
        int32_t firstByte, bytes;  // of the old rows kept
        int32_t newHeight;
    } cases[] = {
        {"20 rows become 32", 16, 64, 0, 16, 10, 30, 0, 2, 32},
        {"32 rows add none", 16, 64, 0, 16, 0, 32, 0, 2, 32},
        {"10 pixels from column 5 keep bytes 0 and 1", 32, 16, 5, 15, 0, 16, 0, 2, 16},
        {"columns 9 to 23 keep bytes 1 and 2", 32, 16, 9, 24, 4, 8, 1, 2, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes old = MakeScan(c.width, c.height);
        CropScanRows(c.c1, c.c2, c.r1, c.r2);
        EXPECT_EQ(ScanWidth, 8 * c.bytes);
        EXPECT_EQ(ScanHeight, c.newHeight);
        Bytes want;
        const int32_t oldRowBytes = c.width / 8;
        // Turns rows from the bottom into file rows. With height 64, r1 = 10 and r2 = 30 this runs
        // from 34 to 53, which is 20 rows.
        for (int32_t row = c.height - c.r2; row <= c.height - 1 - c.r1; ++row)
            for (int32_t b = 0; b < c.bytes; ++b)
                want.push_back(old[static_cast<size_t>(row * oldRowBytes + c.firstByte + b)]);
        // The added rows are zero bytes after the kept ones, so they lie below the picture. In the
        // first case 40 bytes are copied and 24 zeros bring the file to 32 rows of 2 bytes.
        want.resize(static_cast<size_t>(c.newHeight * c.bytes), 0);
        EXPECT_EQ(Scan(), want);
        const TScanDescriptor d = StoredDescriptor();
        // The unary plus hands the macro a temporary value, so no reference is bound to the field
        // itself; small integer fields also print as numbers.
        EXPECT_EQ(+d.Width, ScanWidth);
        EXPECT_EQ(+d.Height, ScanHeight);
    }
}

// A crop that can't read all its rows must not announce a new size. Had it gone through, the 8
// rows asked for would have become 16.
TEST_F(ScanEditingTest, ACropWhoseLastRowIsMissingKeepsTheSize) {
    Bytes old = MakeScan(16, 32);
    old.resize(old.size() - 2);  // the bottom row is missing
    test::WriteFileBytes(Path("Scan0.TMP"), old);
    // Rows 0 to 7 from the bottom are file rows 24 to 31, and row 31 is the one cut off.
    CropScanRows(0, 16, 0, 8);
    EXPECT_EQ(ScanWidth, 16);
    EXPECT_EQ(ScanHeight, 32);
}

// ---- Rectangles ----------------------------------------------------------------------------------

TEST_F(ScanEditingTest, FillingARectangleChangesOnlyTheBitsBetweenItsMasks) {
    // Mode 1 sets the bits and mode 2 clears them. Columns 10 to 13 give the mask 0x3C in byte 1:
    // 0x5A | 0x3C = 0x7E and 0x5A & ~0x3C = 0x42. Columns 3 to 19 give the masks 0x1F, 0xFF and
    // 0xF0. 0x5A has ones and zeros both inside and outside 0x3C, so a bit changed by mistake
    // shows.
    struct Case {
        const char* what;
        int32_t c1, c2;
        uint8_t mode;
        Bytes row;  // a filled row of three bytes 0x5A
    } cases[] = {
        {"inside one byte, set", 10, 14, 1, {0x5A, 0x7E, 0x5A}},
        {"inside one byte, clear", 10, 14, 2, {0x5A, 0x42, 0x5A}},
        {"across three bytes, set", 3, 20, 1, {0x5F, 0xFF, 0xFA}},
        {"across three bytes, clear", 3, 20, 2, {0x40, 0x00, 0x0A}},
        {"empty", 10, 10, 1, {0x5A, 0x5A, 0x5A}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh file of 4 rows of 3 bytes, since the fill changes it in
        // place.
        test::WriteFileBytes(Path("Scan0.TMP"), Bytes(12, 0x5A));
        ScanWidth = 24;
        ScanHeight = 4;
        FillScanRows(c.c1, c.c2, 1, 3, c.mode);  // rows 1 and 2 from the bottom: file rows 1 and 2
        Bytes want(3, 0x5A);
        want.insert(want.end(), c.row.begin(), c.row.end());
        want.insert(want.end(), c.row.begin(), c.row.end());
        want.insert(want.end(), 3, 0x5A);
        EXPECT_EQ(Scan(), want);
    }
}

// The result tells whether the file changed, not whether the pixel now has the wanted colour: the
// second identical call returns false.
TEST_F(ScanEditingTest, APixelChangesOnlyWhenItIsNotSoAlready) {
    test::WriteFileBytes(Path("Scan0.TMP"), Bytes(6, 0));
    ScanWidth = 16;
    ScanHeight = 3;
    EXPECT_TRUE(SetScanPixel(9, 0, true));  // bottom row: file row 2, byte 1, bit 6
    EXPECT_FALSE(SetScanPixel(9, 0, true));
    EXPECT_EQ(Scan(), (Bytes{0, 0, 0, 0, 0, 0x40}));
    // Column 16 equals the width and row 3 equals the height, so both are the first positions
    // outside; they are refused without an error.
    EXPECT_FALSE(SetScanPixel(16, 0, true));
    EXPECT_FALSE(SetScanPixel(0, 3, true));
    EXPECT_TRUE(SetScanPixel(9, 0, false));
    EXPECT_EQ(Scan(), Bytes(6, 0));
}

// ---- Invert ----------------------------------------------------------------------------------------

TEST_F(ScanEditingTest, InvertingTwiceGivesTheFileBackByteForByte) {
    // 3 bytes by 17 rows are 51 bytes, an odd count, so a single byte at the end has to be
    // inverted too.
    const Bytes old = MakeScan(24, 17);
    InvertScanFile();
    const Bytes once = Scan();
    // Must stop the test on a mismatch, because the loop below indexes both vectors by the old
    // size.
    ASSERT_EQ(once.size(), old.size());
    for (size_t i = 0; i < old.size(); ++i) EXPECT_EQ(once[i], static_cast<uint8_t>(~old[i]));
    InvertScanFile();
    EXPECT_EQ(Scan(), old);
}

TEST_F(ScanEditingTest, TheInvertCommandAsksFirst) {
    const Bytes old = MakeScan(16, 8);
    // The answer is queued first, since the question comes up while InvertScan runs.
    script::PushBoxAnswer(kIdNo);
    InvertScan();
    EXPECT_EQ(Scan(), old);
    script::PushBoxAnswer(kIdYes);
    InvertScan();
    EXPECT_EQ(Scan()[0], static_cast<uint8_t>(~old[0]));
}

// ---- Descriptor and import ---------------------------------------------------------------------------

TEST_F(ScanEditingTest, TheDescriptorKeepsTheStoredBytesAfterItsFirst14) {
    // Starts from the stored descriptor and marks fields that have no global behind them.
    // PutScanDescriptor has to read, change and write back; a descriptor built from nothing would
    // lose these three marks.
    TScanDescriptor d = StoredDescriptor();
    d.SmoothCorners = 'J';
    d.TracingSetting = 77;
    d.SmoothingLevels[2] = 9;
    WriteParamSection(kScanDescriptorSection, &d, sizeof d);
    ScanWidth = 128;
    ScanHeight = 99;
    ScanDpi = 600;
    ScanLineWidthClass = 3;
    ScanTraceKind = 2;
    PutScanDescriptor();
    const TScanDescriptor s = StoredDescriptor();
    EXPECT_EQ(+s.Width, 128);
    EXPECT_EQ(+s.Height, 99);
    EXPECT_EQ(+s.Resolution, 600);
    EXPECT_EQ(+s.LineWidthClass, 3);
    EXPECT_EQ(+s.TracingKind, 2);
    EXPECT_EQ(+s.SmoothCorners, 'J');
    EXPECT_EQ(+s.TracingSetting, 77);
    EXPECT_EQ(+s.SmoothingLevels[2], 9);
}

TEST_F(ScanEditingTest, APictureIsChosenByItsExtensionAndItsSizeIsStored) {
    // A PCX under a lower-case name loads; the same bytes as ".PNG" are not looked at.
    const Bytes pcx = test::ReadFileBytes(test::FixturePath("scan/pattern.PCX"));
    test::WriteFileBytes(Path("copy.png"), pcx);
    LoadPictureIntoScan(Path("copy.png"));
    // This must come before the PCX is loaded, as that load creates the file and the check would
    // then prove nothing.
    EXPECT_FALSE(test::PosixFileExists(Path("Scan0.TMP")));
    test::WriteFileBytes(Path("copy.pcx"), pcx);
    LoadPictureIntoScan(Path("copy.pcx"));
    EXPECT_EQ(ScanWidth, 80);
    EXPECT_EQ(ScanHeight, 41);
    EXPECT_EQ(+StoredDescriptor().Width, 80);
    EXPECT_EQ(+StoredDescriptor().Height, 41);
    // Covers both loads: the unknown extension is passed over silently, not reported.
    EXPECT_TRUE(script::BoxesShown().empty());
}

TEST_F(ScanEditingTest, APictureThatIsRefusedShowsMessage26AndKeepsTheRaster) {
    const Bytes old = MakeScan(16, 8);
    // Stores 16 x 8 beforehand, so the checks at the end can tell an untouched descriptor from one
    // overwritten by the refused picture.
    PutScanDescriptor();
    script::PushBoxAnswer(kIdOk);
    LoadPictureIntoScan(test::FixturePath("broken/scan/width_70000.BMP"));
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(Scan(), old);
    EXPECT_EQ(+StoredDescriptor().Width, 16);
    EXPECT_EQ(+StoredDescriptor().Height, 8);
}

// Every damaged picture of tests/fixtures/broken/scan is named in its box; a refused one
// leaves the raster byte for byte.
TEST_F(ScanEditingTest, DamagedPicturesAreNamedAndARefusedOneKeepsTheRaster) {
    const int rows = test::ForEachFixtureRow(
        test::FixturePath("broken/scan/expected.txt"), [&](std::istringstream& fields) {
            std::string name;
            int status = 0, kept = 0, message = 0;
            fields >> name >> status >> kept >> message;
            SCOPED_TRACE(name);
            const std::string path = test::FixturePath("broken/scan/" + name);
            const Bytes old = MakeScan(16, 8);
            // The list of boxes grows over all rows of the table, so each row compares with the
            // count before its own load.
            const size_t boxes = script::BoxesShown().size();
            script::PushBoxAnswer(kIdOk);
            LoadPictureIntoScan(path);
            // Leaves only the lambda on failure, not the whole test. It also keeps back() from
            // reading the box of an earlier row.
            ASSERT_EQ(script::BoxesShown().size(), boxes + 1);
            EXPECT_EQ(script::BoxesShown().back().text,
                      DosTextToAnsi(GetMessageText(static_cast<int16_t>(message), -39)) + "\r\n" + path);
            // A nonzero value marks a picture whose load must leave the raster alone; for the
            // others just the message is checked.
            if (kept != 0) {
                EXPECT_EQ(Scan(), old);
            }
        });
    // Without this, an empty table would pass with nothing tested.
    EXPECT_GT(rows, 0);
}

// ---- The commands with the mouse ------------------------------------------------------------------

// The program's window with a 400 x 300 raster of bytes 0x0F (in each byte 4 pixels of paper,
// then 4 of ink) shown at 1:1 from (0, 0); the user clicks at raster pixels.
class ScanCommandTest : public test::ProgramFolderTest {
protected:
    // The zoom is set before the scales and the pixel size are read, because the upper view limits
    // are the size of the graphic area divided by the scale. A row of 400 pixels takes 50 bytes,
    // the number ByteAt relies on.
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ResetScanRaster();
        LoadParamStore();
        test::SetUpDialogScreen();
        GraphicArea = TScreenRect{1, 40, 52, 847, 700};
        ScanWidth = 400;
        ScanHeight = 300;
        ScanDpi = 300;
        test::WriteFileBytes(Path("Scan0.TMP"), Bytes(50 * 300, 0x0F));
        SetScanZoom(1.0f);
        ViewMinX = 0;
        ViewMinY = 0;
        ViewMaxX = (GraphicArea.X2 - GraphicArea.X1) / ViewScaleX;
        ViewMaxY = (GraphicArea.Y2 - GraphicArea.Y1) / ViewScaleY;
        p_ = GetScanPixelSize();
        script::SetDeliverOnWait(true);
    }
    // Goes from a raster column to view units through p_, then to the screen. Rows work alike and
    // count from the bottom.
    int ScreenX(float column) const { return test::ScreenXOf(column * p_); }
    int ScreenY(float row) const { return test::ScreenYOf(row * p_); }
    // Just queues the click; the command started afterwards takes the clicks in the order they
    // were made.
    void ClickAtPixel(float x, float y, script::Button b = script::Button::Left) {
        script::Click(b, ScreenX(x), ScreenY(y));
    }
    static TScanDescriptor StoredDescriptor() {
        TScanDescriptor d{};
        ReadParamSection(kScanDescriptorSection, &d, sizeof d);
        return d;
    }
    // The byte of file row `row` (from the top) and byte column `column`.
    uint8_t ByteAt(int row, int column) const {
        return test::ReadFileBytes(Path("Scan0.TMP"))[static_cast<size_t>(row * 50 + column)];
    }
    float p_ = 0;
};

// Two clicks give opposite corners, and the button of the third decides: right cancels, left
// fills. The second corner is exclusive, so 14 and 102 end the area at column 13 and row 101.
TEST_F(ScanCommandTest, ARectangleIsFilledOnlyAfterTheLeftButtonConfirmsIt) {
    // Columns 10 .. 13 (byte 1, bits 2 .. 5) of rows 100 .. 101 from the bottom.
    ClickAtPixel(10.0f, 100.0f);
    ClickAtPixel(14.0f, 102.0f);
    ClickAtPixel(200.0f, 200.0f, script::Button::Right);
    FillScanRectangle(1);
    EXPECT_EQ(test::ReadFileBytes(Path("Scan0.TMP")), Bytes(50 * 300, 0x0F));

    ClickAtPixel(10.0f, 100.0f);
    ClickAtPixel(14.0f, 102.0f);
    ClickAtPixel(200.0f, 200.0f);
    FillScanRectangle(1);
    // The mask for columns 10 to 13 is 0x3C, and 0x0F | 0x3C = 0x3F. Rows 197 and 200 are checked
    // below as the neighbours just outside.
    for (int row : {198, 199}) {  // file row = 299 - row from the bottom
        EXPECT_EQ(ByteAt(row, 1), 0x3F) << row;
        EXPECT_EQ(ByteAt(row, 0), 0x0F);
        EXPECT_EQ(ByteAt(row, 2), 0x0F);
    }
    EXPECT_EQ(ByteAt(197, 1), 0x0F);
    EXPECT_EQ(ByteAt(200, 1), 0x0F);
}

// Columns 16 to 39 are bytes 2 to 4, hence width 24. The 20 picked rows are filled up to 32, so 60
// bytes of 0x0F are followed by 36 zeros.
TEST_F(ScanCommandTest, ACropAskedAndConfirmedTakesThePickedRows) {
    ClickAtPixel(16.0f, 0.0f);
    ClickAtPixel(40.0f, 20.0f);
    script::PushBoxAnswer(kIdYes);
    CropScanToRectangle();
    EXPECT_EQ(ScanWidth, 24);
    EXPECT_EQ(ScanHeight, 32);
    Bytes want(20 * 3, 0x0F);
    want.resize(32 * 3, 0);
    EXPECT_EQ(test::ReadFileBytes(Path("Scan0.TMP")), want);
    EXPECT_EQ(+StoredDescriptor().Width, 24);
    EXPECT_EQ(+StoredDescriptor().Height, 32);
}

TEST_F(ScanCommandTest, PaintingChangesOnlyPixelsThatAreNotSoAlready) {
    SoundMode = 1;
    // Pixel 2 of row 10 from the bottom is paper, pixel 5 ink; file row 289.
    const auto press = [this](float column, script::Button b) {
        // The added half aims at the middle of the pixel, so rounding to screen coordinates can't
        // slip to a neighbour.
        script::MoveMouse(ScreenX(column + 0.5f), ScreenY(10.5f));
        script::MouseDown(b, ScreenX(column + 0.5f), ScreenY(10.5f));
        script::MouseUp(b, ScreenX(column + 0.5f), ScreenY(10.5f));
    };
    press(5.0f, script::Button::Left);   // ink over ink
    press(2.0f, script::Button::Right);  // paper over paper
    press(2.0f, script::Button::Left);   // paper becomes ink
    // Queued after the presses, as it ends the painting and anything behind it would not be
    // painted.
    script::TypeChar(27);  // Esc
    PaintScanPixels();
    // Pixel 2 is the bit 0x20, so 0x0F becomes 0x2F. Of the three presses only this one changes
    // the raster, and the single beep belongs to it.
    EXPECT_EQ(ByteAt(289, 0), 0x2F);
    EXPECT_EQ(script::BeepsHeard().size(), 1u);
    EXPECT_EQ(CursorShape, 0);
}

TEST_F(ScanCommandTest, ARasterExportedAsPcxComesBackThroughTheImport) {
    // A raster of 16 x 8 with one ink pixel per row, moving right.
    Bytes scan;
    // The diagonal has no mirror symmetry, so a picture that comes back flipped, mirrored or
    // inverted would differ.
    for (int r = 0; r < 8; ++r) {
        scan.push_back(static_cast<uint8_t>(0x80 >> r));
        scan.push_back(0);
    }
    test::WriteFileBytes(Path("Scan0.TMP"), scan);
    ScanWidth = 16;
    ScanHeight = 8;
    script::FileDialogAccept(Path("PICTURE.PCX"));
    ExportScanPicture();
    ASSERT_TRUE(test::PosixFileExists(Path("PICTURE.PCX")));

    // Wipes out the raster and its size, so the comparison can't succeed on leftovers and the
    // import has to restore both.
    test::WriteFileBytes(Path("Scan0.TMP"), Bytes(4, 0xFF));
    ScanWidth = ScanHeight = 0;
    script::FileDialogAccept(Path("PICTURE.PCX"));
    ImportScanPicture();
    EXPECT_EQ(test::ReadFileBytes(Path("Scan0.TMP")), scan);
    EXPECT_EQ(+StoredDescriptor().Width, 16);
    EXPECT_EQ(+StoredDescriptor().Height, 8);
    ShortString<255> folder;
    ReadParamSection(kReliefFolderSection, &folder, sizeof folder);
    EXPECT_FALSE(folder.str().empty()) << "the folder of the picture is kept";
}

}  // namespace
}  // namespace zevo
