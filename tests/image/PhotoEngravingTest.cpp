// Photo engraving: raster dots and dithering of small photo reliefs, the line engraving's
// level count, styles and power path, the two-level dots and the slicing of a flat photo.
// Dialogs are answered through the photo menu and value-edit seams.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/ImageSections.h"
#include "core/ParamStore.h"
#include "core/QuietFiles.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "image/PhotoDialogs.h"
#include "image/PhotoDots.h"
#include "image/PhotoLineEngraving.h"
#include "image/PhotoSlicing.h"
#include "image/PhotoTools.h"
#include "image/PhotoWorkspace.h"
#include "image/TwoLevelDots.h"
#include "platform/Script.h"
#include "support/ExternalTool.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

std::deque<int16_t> g_choices;
std::vector<int16_t> g_firstItemTool;
float g_editValue = 0;

void AnswerMenu(TChoiceMenu& menu) {
    ASSERT_FALSE(g_choices.empty()) << "a photo menu asked more answers than the test gave";
    menu.Choice = g_choices.front();
    g_choices.pop_front();
}

// The step a step page marks as current (its item in state 1), per menu shown.
std::vector<int> g_pageSteps;

void AnswerPageMenu(TChoiceMenu& menu) {
    int current = -1;
    for (int i = 0; i < 5; ++i)
        if (menu.ItemStates[i] == 1) current = i;
    g_pageSteps.push_back(current);
    AnswerMenu(menu);
}

void TypeValue(const std::string&, int16_t, float& value, float, float, float, uint8_t& exitCode) {
    value = g_editValue;
    exitCode = 2;
}

class PhotoEngravingTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadParamStore();
        platform::script::SetScripted(true);
        RunPhotoMenuTestSeam = AnswerMenu;
        EditPhotoValueTestSeam = TypeValue;
        g_choices.clear();
    }
    void TearDown() override {
        RunPhotoMenuTestSeam = nullptr;
        EditPhotoValueTestSeam = nullptr;
        ProgramFolderTest::TearDown();
    }
    // A photo of rows x columns cells of 0.1 mm with the grey value of each cell.
    void WritePhoto(uint16_t rows, uint16_t columns, int16_t minRaw, int16_t maxRaw,
                    const std::vector<int16_t>& cells) {
        TReliefHeader h = test::Relief16Header(rows, columns, minRaw, maxRaw);
        h.CellSizeX = h.CellSizeY = 0.1f;
        test::WriteReliefFile(Path(ReliefFileName), h, cells);
    }
    std::vector<TVectorRecord> Layer0() { return LoadVectorRecords(WLayerFileName(0)); }
    static TPhotoSettings Settings(int16_t method) {
        TPhotoSettings s = ReadPhotoSettings();
        s.RasterMethod = method;
        return s;
    }
};

int CountOp(const std::vector<TVectorRecord>& r, uint8_t opCode, size_t from = 0) {
    int n = 0;
    for (size_t i = from; i < r.size(); ++i) n += r[i].Op == opCode ? 1 : 0;
    return n;
}

int32_t RecordCount(const TVectorRecord& first) {
    int32_t n = 0;
    std::memcpy(&n, &first.Z, 4);
    return n;
}

TEST_F(PhotoEngravingTest, AFlatPhotoGivesAFinishedHeaderAndNoDotsInEveryMethod) {
    WritePhoto(40, 40, 50, 50, std::vector<int16_t>(1600, 50));
    for (int16_t method : {1, 2, 3, 4, 5, 6, 8, 9, 10}) {
        GeneratePhotoDots(WLayerFileName(0), Settings(method));
        const auto r = Layer0();
        ASSERT_EQ(r.size(), 13u) << "method " << method;
        EXPECT_EQ(r[0].Op, op::ExtentsMin);
        EXPECT_EQ(RecordCount(r[0]), 13);
        EXPECT_EQ(r[1].Op, op::ExtentsMax);
        EXPECT_FLOAT_EQ(r[1].X, 4.0f);
        EXPECT_FLOAT_EQ(r[1].Y, 4.0f);
        EXPECT_EQ(r[12].Op, op::PathEnd);
    }
}

TEST_F(PhotoEngravingTest, AReliefHeaderThatCannotBeReadWholeWritesNothing) {
    test::WriteFileBytes(Path(ReliefFileName), std::vector<uint8_t>(100, 0));
    test::WriteFileBytes(Path("WLayer0.TMP"), std::vector<uint8_t>(26, 1));
    EXPECT_FALSE(GeneratePhotoDots(WLayerFileName(0), Settings(1)));
    EXPECT_TRUE(Layer0().empty());
}

TEST_F(PhotoEngravingTest, AVerticalRampLeavesItsUnfinishedLastBandAndDarkerBandsGetDeeperDots) {
    // 50 rows from white at the top to black at the bottom; the pitch 0.566 mm does not
    // divide the 5 mm height: eight bands close, the four rows below them are not engraved.
    std::vector<int16_t> cells;
    for (int row = 0; row < 50; ++row)
        for (int c = 0; c < 50; ++c) cells.push_back(static_cast<int16_t>(255 - row * 255 / 49));
    WritePhoto(50, 50, 0, 255, cells);
    GeneratePhotoDots(WLayerFileName(0), Settings(1));
    const auto r = Layer0();
    ASSERT_GT(r.size(), 13u);
    float lowestY = 1e9f, depthAtLowest = 0, depthAtHighest = 0, highestY = -1e9f;
    for (size_t i = 12; i < r.size(); ++i) {
        if (r[i].Op != op::Point3D) continue;
        if (r[i].Y < lowestY) lowestY = r[i].Y, depthAtLowest = r[i].Z;
        if (r[i].Y > highestY) highestY = r[i].Y, depthAtHighest = r[i].Z;
    }
    const float pitch = 2 * std::sqrt(32.0f) * 0.05f;
    EXPECT_NEAR(lowestY, 5.0f - (8 * pitch - pitch / 2), 1e-4f) << "the centre line of the eighth band";
    EXPECT_GT(depthAtLowest, depthAtHighest);
    EXPECT_EQ(r.back().Op, op::PathEnd);
    EXPECT_EQ(RecordCount(r[0]), static_cast<int32_t>(r.size()));
}

// A black photo of 20 columns with a pitch of 0.4 mm (4 rows of 0.1 mm): the first band closes
// with row 5, the second with row 9. Whether row 9 is the picture's last row or two more rows
// follow, the dot rows lie on the band centre lines one pitch apart and nothing lies below them.
TEST_F(PhotoEngravingTest, BandsCloseOnTheirCentreLinesAndAnUnfinishedLastBandIsLeft) {
    for (uint16_t rows : {uint16_t{9}, uint16_t{11}}) {
        WritePhoto(rows, 20, 0, 255, std::vector<int16_t>(static_cast<size_t>(rows) * 20, 0));
        TPhotoSettings s = Settings(1);
        s.TipWidth = 0.05f;
        s.GreyLevels = 16;
        GeneratePhotoDots(WLayerFileName(0), s);
        std::set<float> ys;
        for (const TVectorRecord& rec : Layer0())
            if (rec.Op == op::Point3D) ys.insert(float{rec.Y});
        const float height = static_cast<float>(rows) * 0.1f;
        ASSERT_EQ(ys.size(), 2u) << rows << " rows";
        EXPECT_NEAR(*ys.rbegin(), height - 0.2f, 1e-5f) << rows << " rows";
        EXPECT_NEAR(*ys.begin(), height - 0.6f, 1e-5f) << rows << " rows";
    }
}

TEST_F(PhotoEngravingTest, TheDotToneIsTheCellMeanAboveTheLowestGreyOverTheRange) {
    // A grey of 3/4 of the way from MinRaw 100 to MaxRaw 300 gives dots of a quarter size.
    WritePhoto(30, 30, 100, 300, std::vector<int16_t>(900, 250));
    TPhotoSettings s = Settings(1);
    GeneratePhotoDots(WLayerFileName(0), s);
    const auto r = Layer0();
    const TPhotoDotGeometry g = ComputePhotoDotGeometry(s);
    int dots = 0;
    for (const TVectorRecord& rec : r) {
        if (rec.Op != op::Point3D) continue;
        EXPECT_NEAR(rec.Z, 0.25f * g.S * g.K, 1e-5f);
        ++dots;
    }
    EXPECT_GT(dots, 0);
}

// The cell tones against ImageMagick's box means: a picture of 41 x 33 cells of 1 mm with
// a pitch of 4 cells. The generator's first cell and band take one column and row more
// (a border belongs to the cell it closes), so from the second on cell k of band b covers
// columns 4k+1 .. 4k+4 and rows 4b+1 .. 4b+4: block (b, k) of the picture cut by one cell
// at the left and top and reduced by 4 with the box filter. Each dot's depth gives back
// its cell's mean grey value.
TEST_F(PhotoEngravingTest, CellTonesAreTheBoxMeansOfThePicture) {
    const int columns = 41, rows = 33;
    std::vector<int16_t> cells;
    std::string pgm = "P2\n" + std::to_string(columns) + " " + std::to_string(rows) + "\n255\n";
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const int grey = (c * 37 + r * 23 + (c * r) % 17) % 241;
            cells.push_back(static_cast<int16_t>(grey));
            pgm += std::to_string(grey) + (c + 1 == columns ? "\n" : " ");
        }
    TReliefHeader h = test::Relief16Header(rows, columns, 0, 255);
    test::WriteReliefFile(Path(ReliefFileName), h, cells);
    test::WriteFileText(Path("photo.pgm"), pgm);
    const test::ToolRun run = test::RunTool({"convert", Path("photo.pgm"), "-crop", "40x32+1+1", "+repage", "-filter",
                                             "box", "-resize", "10x8!", "-depth", "16", "-compress", "none",
                                             "pgm:" + Path("means.pgm")});
    ASSERT_EQ(run.exitCode, 0) << "ImageMagick (convert) is needed: " << run.output;
    std::vector<double> means;
    {
        const std::string text = test::ReadFileText(Path("means.pgm"));
        std::vector<double> numbers;
        size_t at = 2;
        while (at < text.size()) {
            char* end = nullptr;
            const double v = std::strtod(text.c_str() + at, &end);
            if (end == text.c_str() + at) {
                ++at;
                continue;
            }
            numbers.push_back(v);
            at = static_cast<size_t>(end - text.c_str());
        }
        ASSERT_EQ(numbers.size(), 3u + 80u);
        for (size_t i = 3; i < numbers.size(); ++i) means.push_back(numbers[i] / numbers[2] * 255.0);
    }
    TPhotoSettings s = Settings(1);
    s.TipWidth = 1.0f;
    s.GreyLevels = 4;
    s.FlankAngle = 45;
    s.ExtraDepth = 0;
    GeneratePhotoDots(WLayerFileName(0), s);
    const TPhotoDotGeometry g = ComputePhotoDotGeometry(s);
    ASSERT_FLOAT_EQ(g.P, 4.0f);
    std::map<float, std::map<int, double>> bands;  // y, then cell, then mean grey
    for (const TVectorRecord& r : Layer0()) {
        if (r.Op != op::Point3D) continue;
        const float x = r.X, y = r.Y, z = r.Z;
        const int k = static_cast<int>(std::lround((x - g.S) / g.P));
        bands[y][k] = 255.0 * (1.0 - z / (g.K * g.S));
    }
    ASSERT_EQ(bands.size(), 8u);
    int band = 0, compared = 0;
    for (auto it = bands.rbegin(); it != bands.rend(); ++it, ++band) {
        if (band == 0) continue;
        for (const auto& [k, mean] : it->second) {
            if (k == 0 || k > 8) continue;
            EXPECT_NEAR(mean, means[static_cast<size_t>(band * 10 + k)], 0.02)
                << "band " << band << " cell " << k;
            ++compared;
        }
    }
    EXPECT_EQ(compared, 7 * 8);
}

TEST_F(PhotoEngravingTest, WithInvertWhiteCellsGiveNoDitherDots) {
    WritePhoto(30, 30, 0, 255, std::vector<int16_t>(900, 255));
    TPhotoSettings s = Settings(9);
    s.Invert = 1;
    GeneratePhotoDots(WLayerFileName(0), s);
    EXPECT_EQ(Layer0().size(), 13u);
    // Black cells, inverted to white tones, give no sub-dots either; plain black gives many.
    WritePhoto(30, 30, 0, 255, std::vector<int16_t>(900, 0));
    GeneratePhotoDots(WLayerFileName(0), s);
    EXPECT_EQ(CountOp(Layer0(), op::Point, 12), 0);
    s.Invert = 0;
    GeneratePhotoDots(WLayerFileName(0), s);
    EXPECT_GT(CountOp(Layer0(), op::Point, 12), 10);
}

TEST_F(PhotoEngravingTest, APitchTypedBelowFourTipWidthsIsRaisedToIt) {
    WritePhoto(10, 10, 0, 255, std::vector<int16_t>(100, 128));
    TPhotoSettings s = Settings(1);
    s.TipWidth = 0.05f;
    g_editValue = 0.1f;          // the pitch typed
    g_choices = {5, 8};          // pitch item, OK
    uint8_t exitCode = 0;
    RunRasterDotsDialog(s, test::Relief16Header(10, 10), exitCode);
    EXPECT_EQ(exitCode, 2);
    EXPECT_NEAR(2 * std::sqrt(s.GreyLevels) * s.TipWidth, 0.2f, 1e-5f);
    EXPECT_NEAR(s.GreyLevels, 4.0f, 1e-4f);
}

// The settings record is packed: where it starts at a 4-byte boundary, as the program keeps
// it, the floats after its 16-bit raster method lie between two. Each value item of the dot
// dialogs edits its field all the same.
TEST_F(PhotoEngravingTest, EveryValueItemEditsItsFieldWhereverTheRecordLies) {
    WritePhoto(10, 10, 0, 255, std::vector<int16_t>(100, 128));
    using Dialog = void (*)(TPhotoSettings&, const TReliefHeader&, uint8_t&);
    const struct Case {
        const char* name;
        Dialog dialog;
        int16_t item, ok;
        float value;
        float (*field)(const TPhotoSettings&);
    } cases[] = {
        {"dots: clearance", RunRasterDotsDialog, 3, 8, 0.7f, [](const TPhotoSettings& s) { return +s.Clearance; }},
        {"dots: extra depth", RunRasterDotsDialog, 6, 8, 12.0f, [](const TPhotoSettings& s) { return +s.ExtraDepth; }},
        {"dither: clearance", RunDitherDialog, 3, 12, 0.4f, [](const TPhotoSettings& s) { return +s.Clearance; }},
        {"dither: dot depth", RunDitherDialog, 4, 12, 0.35f, [](const TPhotoSettings& s) { return +s.DotDepth; }},
        {"dither: contrast", RunDitherDialog, 8, 12, 0.25f, [](const TPhotoSettings& s) { return +s.Contrast; }},
    };
    alignas(4) unsigned char bytes[sizeof(TPhotoSettings)];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TPhotoSettings start = Settings(1);
        std::memcpy(bytes, &start, sizeof start);
        auto* s = reinterpret_cast<TPhotoSettings*>(bytes);
        g_editValue = c.value;
        g_choices = {c.item, c.ok};
        uint8_t exitCode = 0;
        c.dialog(*s, test::Relief16Header(10, 10), exitCode);
        EXPECT_EQ(exitCode, 2);
        TPhotoSettings edited{};
        std::memcpy(&edited, bytes, sizeof edited);
        EXPECT_FLOAT_EQ(c.field(edited), c.value);
    }
}

TEST_F(PhotoEngravingTest, CancelledRasterDialogStoresNothing) {
    WritePhoto(10, 10, 0, 255, std::vector<int16_t>(100, 128));
    const TPhotoSettings before = ReadPhotoSettings();
    g_choices = {4, 0};  // next method, then cancel
    EXPECT_FALSE(RunPhotoRasterEngraving(0));
    const TPhotoSettings after = ReadPhotoSettings();
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
}

TEST_F(PhotoEngravingTest, NextOnTheLastStepAndBackOnTheFirstOnlyBeep) {
    RunPhotoMenuTestSeam = AnswerPageMenu;
    g_pageSteps.clear();
    const size_t beeps = platform::script::BeepsHeard().size();
    // Back on step 0, four times next, next on step 4, back, then the end item.
    g_choices = {7, 6, 6, 6, 6, 6, 7, 9};
    EXPECT_EQ(RunRasterCutSteps(), 0);
    EXPECT_EQ(g_pageSteps, (std::vector<int>{0, 0, 1, 2, 3, 4, 4, 3}));
    EXPECT_EQ(platform::script::BeepsHeard().size(), beeps + 2);
    // The end item puts the page back to its first step.
    g_pageSteps.clear();
    g_choices = {9};
    RunHatchSteps();
    EXPECT_EQ(g_pageSteps, (std::vector<int>{0}));
}

TEST_F(PhotoEngravingTest, LineEngravingLevelCounts) {
    struct Case {
        float range, step;
        int32_t levels;
    };
    for (const Case& c : {Case{0.5f, 1.0f, 1}, Case{0.0f, 1.0f, 1}, Case{3.5f, 1.0f, 4}, Case{120.0f, 1.0f, 99},
                          Case{98.0f, 1.0f, 99}, Case{5.0f, 0.0f, 1}}) {
        EXPECT_EQ(LineEngravingLevelCount(c.range, c.step), c.levels) << c.range << " / " << c.step;
    }
}

TEST_F(PhotoEngravingTest, HatchStylesMapToPatternLettersAndOthersToB) {
    const std::string letters = "byBYtkLPOC";
    for (int16_t style = 0; style < 10; ++style) EXPECT_EQ(HatchStyleLetter(style), letters[style]);
    for (int16_t style : {-1, 10, 12, 300}) EXPECT_EQ(HatchStyleLetter(style), 'b');
}

// The line engraving menu names the hatch style whole in either language.
TEST_F(PhotoEngravingTest, TheHatchStyleShowsWhole) {
    struct Case {
        const char* language;
        int16_t style;
        std::string item;  // item 4; DOS code page
    };
    const Case cases[] = {
        {"DE", 0, "Abr\x84um-Verfahren:  Schraffur, eine Richtung"},
        {"EN", 0, "Clearing method:  Hatch, one direction"},
        {"DE", 3, "Abr\x84um-Verfahren:  Kreuzschraffur M\x84" "ander"},
    };
    static std::string item;
    RunPhotoMenuTestSeam = [](TChoiceMenu& menu) {
        item = menu.Items[3].str();
        menu.Choice = 0;
    };
    for (const Case& c : cases) {
        test::UseMessagesOf(c.language);
        TPhotoSettings s = ReadPhotoSettings();
        s.HatchStyle = c.style;
        WritePhotoSettings(s);
        item.clear();
        uint8_t exitCode = 0;
        RunPhotoLineDialog(0, exitCode);
        EXPECT_EQ(item, c.item) << c.language << " " << c.style;
    }
    test::UseMessagesOf("DE");
}

TEST_F(PhotoEngravingTest, APowerPathStartingInWhiteBeginsAtItsFirstDarkPoint) {
    const std::vector<TVectorRecord> dropped = {
        {op::ContourStart, 0, 0, 0}, {op::Point3D, 1, 0, 0.005f}, {op::Point3D, 2, 0, 0.5f},
        {op::Point3D, 3, 0, 0.995f}, {op::Point3D, 4, 0, 0.0f},  {op::Point3D, 5, 0, 0.4f}};
    const auto p = BuildPowerPath(dropped, 0.01f, 0.99f);
    ASSERT_GE(p.size(), 6u);
    EXPECT_EQ(p[0].Op, op::ContourStart);
    EXPECT_FLOAT_EQ(p[0].X, 2);
    EXPECT_FLOAT_EQ(p[0].Z, 0);
    EXPECT_FLOAT_EQ(p[1].X, 2);
    EXPECT_FLOAT_EQ(p[1].Z, 0.5f);
    EXPECT_FLOAT_EQ(p[2].Z, 1.0f);  // from the upper limit on: full power
    EXPECT_FLOAT_EQ(p[3].X, 3);     // switched off: the last point again at power 0
    EXPECT_FLOAT_EQ(p[3].Z, 0);
    EXPECT_FLOAT_EQ(p[4].X, 5);     // switched on again: first reached at power 0
    EXPECT_FLOAT_EQ(p[4].Z, 0);
    EXPECT_FLOAT_EQ(p[5].Z, 0.4f);
}

TEST_F(PhotoEngravingTest, ThePowerLineEngravingOfAPhotoWritesPowersBetweenZeroAndOne) {
    // A photo 4 x 3 mm whose left half is black and right half white, 1 mm of height range.
    std::vector<int16_t> cells;
    for (int row = 0; row < 31; ++row)
        for (int c = 0; c < 41; ++c) cells.push_back(static_cast<int16_t>(c < 20 ? 0 : 100));
    TReliefHeader h = test::Relief16Header(31, 41, 0, 100);
    h.CellSizeX = h.CellSizeY = 0.1f;
    test::WriteReliefFile(Path(ReliefFileName), h, cells);
    const std::vector<uint8_t> photo = test::ReadFileBytes(Path(ReliefFileName));
    TPhotoSettings s = ReadPhotoSettings();
    s.LineTool = kLinePowerTool;
    s.DepthStep = 10;
    s.HatchStyle = 2;
    s.HatchAngle = 0;
    s.LineDistance = 150;
    s.PowerLow = 0.01f;
    s.PowerHigh = 1.0f;
    WritePhotoSettings(s);
    float z = 0;
    ASSERT_TRUE(GenerateLineEngraving(z, 1));
    EXPECT_EQ(ReliefStatus, 0);
    EXPECT_EQ(test::ReadFileBytes(Path(ReliefFileName)), photo);
    EXPECT_FALSE(test::PosixFileExists(Path(kLineOffsetRelief)));
    const auto r = Layer0();
    ASSERT_GT(r.size(), 14u);
    int on = 0;
    for (size_t i = 12; i < r.size(); ++i) {
        if (r[i].Op < op::Point || r[i].Op > op::Point3D) continue;
        const float power = r[i].Z, x = r[i].X;
        EXPECT_GE(power, 0.0f);
        EXPECT_LE(power, 1.0f);
        if (power > 0.5f) {
            ++on;
            EXPECT_LT(x, 2.2f) << "only the black half is engraved";
        }
    }
    EXPECT_GT(on, 0);
    EXPECT_EQ(r[12].Op, op::ContourStart);
}

TEST_F(PhotoEngravingTest, TwoLevelDotsMarkBrightCellsAndWithInvertTheDarkOnes) {
    TMemoryRelief relief;
    relief.Header = test::Relief16Header(2, 3, 0, 255);
    relief.Raw = {255, 0, 255, 0, 0, 255};
    TPhotoSettings s = ReadPhotoSettings();
    s.LineTool = kStoneBlasterTool;
    s.Invert = 0;
    s.DotDirection = 0;
    WritePhotoSettings(s);
    ASSERT_TRUE(GenerateTwoLevelDots(relief, kStoneBlasterDots));
    auto r = Layer0();
    ASSERT_EQ(r.size(), 12u + 1 + 3 * 2 + 1);
    EXPECT_EQ(r[12].Op, op::ContourStart3D);
    // Row 0 (top, Y 1) left to right, then row 1 right to left.
    EXPECT_FLOAT_EQ(r[13].X, 0);
    EXPECT_FLOAT_EQ(r[13].Y, 1);
    EXPECT_FLOAT_EQ(r[15].X, 2);
    EXPECT_FLOAT_EQ(r[17].X, 2);
    EXPECT_FLOAT_EQ(r[17].Y, 0);
    EXPECT_EQ(r.back().Op, op::ContourStart3D);
    EXPECT_FLOAT_EQ(r.back().Z, 0);

    relief.Raw = {255, 0, 255, 0, 0, 255};
    s.Invert = 1;
    WritePhotoSettings(s);
    ASSERT_TRUE(GenerateTwoLevelDots(relief, kStoneBlasterDots));
    r = Layer0();
    EXPECT_EQ(r.size(), 12u + 1 + 3 * 2 + 1);
    EXPECT_FLOAT_EQ(r[13].X, 1);  // the dark cell (0, 1) of the top row
    EXPECT_FLOAT_EQ(r[13].Y, 1);
}

TEST_F(PhotoEngravingTest, APictureOfOneValueGivesNoTwoLevelDots) {
    TMemoryRelief relief;
    relief.Header = test::Relief16Header(2, 2, 7, 7);
    relief.Raw = {7, 7, 7, 7};
    TPhotoSettings s = ReadPhotoSettings();
    s.LineTool = kStoneBlasterTool;
    s.Invert = 0;
    WritePhotoSettings(s);
    ASSERT_TRUE(GenerateTwoLevelDots(relief, kStoneBlasterDots));
    EXPECT_EQ(Layer0().size(), 13u);  // the header and the closing record
}

TEST_F(PhotoEngravingTest, TheDitherPictureDialogStartsAtToolZeroWhateverIsStored) {
    TPhotoSettings s = ReadPhotoSettings();
    s.LineTool = 17;
    WritePhotoSettings(s);
    g_choices = {5};  // OK
    uint8_t exitCode = 0;
    RunTwoLevelDotsDialog(kDitherPictureDots, exitCode);
    EXPECT_EQ(exitCode, 2);
    EXPECT_EQ(static_cast<int>(ReadPhotoSettings().LineTool), 0);
    g_choices = {4};  // the stone blaster's OK is item 4
    RunTwoLevelDotsDialog(kStoneBlasterDots, exitCode);
    EXPECT_EQ(exitCode, 2);
    EXPECT_EQ(static_cast<int>(ReadPhotoSettings().LineTool), kStoneBlasterTool);
}

TEST_F(PhotoEngravingTest, SlicingAFlatPhotoEndsWithItsMessageAndLevelsSitInTheMiddle) {
    TSlicingSettings s{};
    s.LevelCount = 1;
    s.DensityA = 0;
    s.SpacingB = 0;
    s.HatchDirections = 1;
    s.SlicingTool.FrS = 0.2f;
    WritePhoto(10, 10, 40, 40, std::vector<int16_t>(100, 40));
    std::string levels;
    platform::script::PushBoxAnswer(1);  // the message of the flat photo
    EXPECT_FALSE(SlicePhoto(s, &levels));
    EXPECT_TRUE(levels.empty());
    // One level of a photo with range 0 .. 2.55 mm lies at its middle.
    std::vector<int16_t> cells(100, 0);
    for (size_t i = 50; i < 100; ++i) cells[i] = 255;
    WritePhoto(10, 10, 0, 255, cells);
    const std::vector<uint8_t> photo = test::ReadFileBytes(Path(ReliefFileName));
    EXPECT_TRUE(SlicePhoto(s, &levels));
    ASSERT_FALSE(levels.empty());
    EXPECT_NEAR(std::stof(levels), 1.275f, 0.02f);
    // The dark upper half is hatched behind one finished tool header; the photo is back and the
    // level file gone.
    const auto r = Layer0();
    ASSERT_GT(r.size(), 14u);
    EXPECT_EQ(RecordCount(r[0]), static_cast<int32_t>(r.size()));
    EXPECT_EQ(r.back().Op, op::PathEnd);
    int lines = 0;
    for (size_t i = 12; i + 1 < r.size(); ++i) {
        if (r[i].Op != op::Point && r[i].Op != op::ContourStart) continue;
        const float y = r[i].Y;
        EXPECT_GT(y, 0.45f) << "only the dark upper half (rows at Y 0.5 .. 0.9) is cut";
        lines += r[i].Op == op::ContourStart ? 1 : 0;
    }
    EXPECT_GT(lines, 0);
    EXPECT_EQ(test::ReadFileBytes(Path(ReliefFileName)), photo);
    EXPECT_FALSE(test::PosixFileExists(Path(SliceLevelFileName(1))));
    EXPECT_NEAR(SliceLevelSpacing(s, 1), 0.2f * 2.0f, 1e-6f);
}

}  // namespace
}  // namespace zevo
