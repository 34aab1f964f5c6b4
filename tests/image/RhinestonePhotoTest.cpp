// Rhinestone photo: the level of a grey value, the layers the levels take, the points of a
// relief (every column, buffered per level), and the step menu run with scripted answers:
// steps out of order refused, the picture sized and resampled, points counted, hole
// diameters limited below the spacing, circles and centring holes, the relief working file
// given back at the end; a failed layer check that keeps the step below 3.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/CodePage.h"
#include "core/ImageSections.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ReliefHeader.h"
#include "core/ToolRecord.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "image/RhinestonePhoto.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/ContourFiles.h"
#include "support/MachiningFixture.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "ui/ChoiceMenus.h"

namespace zevo {
namespace {

namespace script = platform::script;
using test::ReadRecords;
using test::WriteRecords;

// Gives each test a plate, empty layer files and silent seams. The layers must start empty because
// the level check refuses target layers that hold records.
class RhinestonePhotoTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::SetUpMachiningDialogs();
        script::MoveMouse(500, 400);
        test::SetPlate(100, 100);
        // The highest layer number, not the count: 49 stands for 50 layers, hence the loop up to
        // and including it. Set for each test because the level check can raise it.
        MaxLayer = 49;
        for (int layer = 0; layer <= MaxLayer; ++layer) CreateEmptyFile(LayerFileName(layer));
        CalcErrorCode = 0;
    }
    void TearDown() override {
        // The seams are global and would otherwise answer the menus of the next test.
        RhinestonePhotoMenuSeam = nullptr;
        RhinestoneSizePanelSeam = nullptr;
        test::ProgramFolderTest::TearDown();
    }
    static TRhinestoneSettings Stored() {
        TRhinestoneSettings s{};
        ReadParamSection(kRhinestoneSection, &s, sizeof s);
        return s;
    }
    static void Store(const TRhinestoneSettings& s) { WriteParamSection(kRhinestoneSection, &s, sizeof s); }
    std::string LayerPath(int n) const { return Path("Layer" + std::to_string(n) + ".TMP"); }
    // The points (op-11 records followed by an op-10 record at the same place) of a layer;
    // a record of another shape fails the test.
    std::vector<TVectorRecord> PointsOf(int layer) const {
        const std::vector<TVectorRecord> r = ReadRecords(LayerPath(layer));
        std::vector<TVectorRecord> points;
        EXPECT_EQ(r.size() % 2, 0u) << "layer " << layer;
        // The size check above does not stop the test, so the bound i + 1 keeps an unpaired last
        // record from being read past the end.
        for (size_t i = 0; i + 1 < r.size(); i += 2) {
            // The unary plus turns the field into a plain value, which the macro can take by
            // reference even from a packed record.
            EXPECT_EQ(+r[i].Op, op::ContourStart);
            EXPECT_EQ(+r[i + 1].Op, op::Point);
            EXPECT_EQ(+r[i].X, +r[i + 1].X);
            EXPECT_EQ(+r[i].Y, +r[i + 1].Y);
            EXPECT_EQ(+r[i].Z, 0.0f);
            points.push_back(r[i]);
        }
        return points;
    }
    bool BoxSaid(size_t index, const std::string& dosText) const {
        // The index is tested first, so a box that was not shown gives false and no access past
        // the end. The expected text is in the DOS code page, where \x94 is an o umlaut, and is
        // converted before comparing.
        return index < script::BoxesShown().size() && script::BoxesShown()[index].text == DosTextToAnsi(dosText);
    }
};

TEST(RhinestoneLevelTest, GreyValuesPickTheirLevel) {
    struct Case {
        const char* what;
        int32_t h, m, M;
        int16_t levels, level;
    };
    // The expected levels follow (h - m) / (M - m) * (levels - 1), with halves going to the even
    // number: 100 / 200 * 15 = 7.5 gives 8, 1.5 gives 2, but 0.5 gives 0. With 121 the quotient is
    // 0.505 and the level 1. Values outside the range end at the first or last level, and a range
    // of zero width gives level 0.
    const Case cases[] = {
        {"lowest grey value", 20, 20, 220, 16, 0},
        {"highest grey value", 220, 20, 220, 16, 15},
        {"halfway, 16 levels: round(7.5)", 120, 20, 220, 16, 8},
        {"halfway, 5 levels", 120, 20, 220, 5, 2},
        {"halfway, 4 levels: round(1.5)", 120, 20, 220, 4, 2},
        {"halfway, 2 levels: round(0.5)", 120, 20, 220, 2, 0},
        {"just above halfway, 2 levels", 121, 20, 220, 2, 1},
        {"an empty cell", -32767, 20, 220, 8, 0},
        {"above the range", 400, 20, 220, 8, 7},
        {"one grey value", 90, 90, 90, 16, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(StoneLevelOf(c.h, c.m, c.M, c.levels), c.level) << c.what;
}

TEST_F(RhinestonePhotoTest, TheLevelsTakeTheLayersFromHalfTheLayerCountAndRaiseItWhenTooFew) {
    struct Case {
        const char* what;
        uint8_t maxLayer;
        int16_t levels;
        uint8_t maxLayerAfter;
        int16_t first;
        const char* warning;
    };
    // The first layer is half of MaxLayer rounded down: 49 gives 24 and 7 gives 3. The values fit
    // a need for twice as many layers as levels: 8 layers do for 4 levels, while 7 raise MaxLayer
    // to 8 and the first layer becomes 4.
    const Case cases[] = {
        {"16 levels in 50 layers", 49, 16, 49, 24, nullptr},
        {"16 levels in 16 layers", 15, 16, 32, 16, "Layerzahl ist zu gering\r\nDie Layerzahl wird erh\x94ht!"},
        {"4 levels in 8 layers", 7, 4, 7, 3, nullptr},
        {"4 levels in 7 layers", 6, 4, 8, 4, "Layerzahl ist zu gering\r\nDie Layerzahl wird erh\x94ht!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the boxes of the previous case, so that the one expected here has index 0. The
        // delivery mode is set again after it.
        script::Reset();
        script::SetDeliverOnWait(true);
        MaxLayer = c.maxLayer;
        // The answer must be waiting before the call, because the box is answered while the check
        // is still running.
        if (c.warning) script::PushBoxAnswer(platform::IDOK);
        // No case expects -1, so a check that leaves the value unset is noticed.
        int16_t first = -1;
        EXPECT_TRUE(CheckLevelLayers(c.levels, first));
        EXPECT_EQ(+MaxLayer, c.maxLayerAfter);
        EXPECT_EQ(first, c.first);
        if (c.warning) {
            ASSERT_EQ(script::BoxesShown().size(), 1u);
            EXPECT_TRUE(BoxSaid(0, c.warning));
            EXPECT_TRUE(test::PosixFileExists(LayerPath(c.maxLayerAfter)));
        } else {
            EXPECT_TRUE(script::BoxesShown().empty());
        }
    }

    // A record in the last of the sixteen layers 24 ... 39 fails the check; layer 40 does not count.
    MaxLayer = 49;
    // Sixteen levels from layer 24 end at 24 + 15 = 39, so this record lies just past the range
    // and must not count.
    WriteRecords(LayerPath(40), {{op::ContourStart, 1, 1, 0}, {op::Point, 1, 1, 0}});
    int16_t first = -1;
    EXPECT_TRUE(CheckLevelLayers(16, first));
    WriteRecords(LayerPath(39), {{op::ContourStart, 1, 1, 0}, {op::Point, 1, 1, 0}});
    // The last case of the loop showed a box of its own, so the new one is found by the count
    // taken here and not at index 0.
    const size_t boxes = script::BoxesShown().size();
    script::PushBoxAnswer(platform::IDOK);
    EXPECT_FALSE(CheckLevelLayers(16, first));
    EXPECT_TRUE(BoxSaid(boxes, "Ziellayer sind nicht leer!"));
}

TEST_F(RhinestonePhotoTest, EveryCellOfEveryRowBecomesAPointInTheLayerOfItsLevel) {
    // 3 rows of 7 columns, cells 2 x 0.5 mm, raw range 0 ... 60, 4 levels (steps of 20).
    TReliefHeader h = test::Relief16Header(3, 7, 0, 60);
    // Unequal cell sides, so that swapped axes or a wrong origin show up in the coordinates. The
    // relief measures 14 by 1.5 mm.
    h.CellSizeX = 2.0f;
    h.CellSizeY = 0.5f;
    // The top row contains the halves: 10, 30 and 50 are 0.5, 1.5 and 2.5 steps and go to levels
    // 0, 2 and 2. The bottom row lies one unit on either side of them: 9 and 11 give 0 and 1, 49
    // and 51 give 2 and 3.
    const std::vector<int16_t> cells = {0,  10, 20, 30, 40, 50, 60,   // top row
                                        60, 60, 60, 60, 60, 60, 60,   //
                                        9,  11, 29, 31, 49, 51, 0};   // bottom row
    test::WriteReliefFile(Path(kReliefWorkFile), h, cells);
    ComputeRhinestonePoints(4, 24);
    std::vector<int> perRow(3, 0);
    size_t total = 0;
    for (int16_t k = 0; k < 4; ++k) {
        for (const TVectorRecord& p : PointsOf(24 + k)) {
            ++total;
            // Works back from the point to its cell. Points sit at cell centres and row 0 is at
            // the top, so (5, 0.75) is column 2 of row 1.
            const int column = static_cast<int>(std::lround((p.X - 1.0f) / 2.0f));
            const int row = static_cast<int>(std::lround((1.5f - 0.25f - p.Y) / 0.5f));
            // Has to stop the test, because both numbers are used as indexes below.
            ASSERT_TRUE(column >= 0 && column < 7 && row >= 0 && row < 3) << p.X << "," << p.Y;
            EXPECT_NEAR(p.X, 2.0f * column + 1.0f, 1e-5);
            EXPECT_NEAR(p.Y, 1.25f - 0.5f * row, 1e-5);
            const int16_t h16 = cells[static_cast<size_t>(row * 7 + column)];
            // In the default rounding mode nearbyint takes halves to the even number, as the
            // levels do; std::round would give 3 for the cell of 50.
            EXPECT_EQ(k, static_cast<int16_t>(std::nearbyint(h16 / 20.0))) << "cell " << row << "," << column;
            ++perRow[static_cast<size_t>(row)];
        }
    }
    EXPECT_EQ(total, 21u);
    // A point lost in one row and doubled in another would leave the total at 21; the counts per
    // row reveal it.
    EXPECT_EQ(perRow, (std::vector<int>{7, 7, 7}));
    // Four levels from layer 24 end at 27, so nothing may reach the layer after them.
    EXPECT_TRUE(ReadRecords(LayerPath(28)).empty());
}

TEST_F(RhinestonePhotoTest, APictureOfOneGreyValueGivesLevelZeroEverywhereInRowOrder) {
    // 40 x 40 cells of one height: 1600 points, more than a level's buffer holds at once.
    const std::vector<int16_t> cells(1600, 77);
    // Lowest and highest value are equal, so the range is zero and the level cannot come from a
    // division by it.
    test::WriteReliefFile(Path(kReliefWorkFile), test::Relief16Header(40, 40, 77, 77), cells);
    WriteRecords(LayerPath(24), {{op::ContourStart, -5, -5, 0}, {op::Point, -5, -5, 0}});  // kept
    ComputeRhinestonePoints(8, 24);
    const std::vector<TVectorRecord> points = PointsOf(24);
    // The 1600 new points follow the one already in the layer: the computation appends and does
    // not replace.
    ASSERT_EQ(points.size(), 1601u);
    EXPECT_EQ(+points[0].X, -5.0f);
    for (size_t n = 1; n < points.size(); ++n) {
        // The kept point takes index 0, so cell i is found at i + 1. Point 41 is cell 40, the
        // first of the second row, at (0.5, 38.5).
        const size_t i = n - 1;
        EXPECT_EQ(+points[n].X, static_cast<float>(i % 40) + 0.5f) << n;
        // Compared exactly, which works because coordinates ending in .5 of this size have no
        // rounding error in a float.
        EXPECT_EQ(+points[n].Y, 39.5f - static_cast<float>(i / 40)) << n;
    }
    for (int layer = 25; layer < 32; ++layer) EXPECT_TRUE(ReadRecords(LayerPath(layer)).empty()) << layer;
}

TEST_F(RhinestonePhotoTest, TheDimensionPanelKeepsTheProportionsWhenAskedAndKeepsTypedValuesOnCancel) {
    struct Case {
        const char* what;
        std::function<void()> keys;
        float width, height;
        uint8_t exitCode;
    };
    const auto enter = [] { script::TypeChar('\r'); };
    // Each case starts from 16 x 8, a ratio of 2 to 1: a width of 32 brings the height to 16, and
    // a height of 4 brings the width to 8. The exit code is 8 after F1 and 3 after Esc.
    const Case cases[] = {
        {"proportional, OK with F1",
         [&] {
             enter();  // the proportions stay 'J'
             script::TypeText("32");
             // F1 comes straight after the digits, without Enter, and the typed width still has to
             // count.
             script::PressKey(platform::VK_F1);
         },
         32, 16, 8},
        {"height changed proportionally",
         [&] {
             enter();
             enter();
             script::TypeText("4");
             script::PressKey(platform::VK_F1);
         },
         8, 4, 8},
        {"free, cancelled with Esc",
         [&] {
             script::TypeText("N");  // taken, and the next row
             script::TypeText("10");
             enter();
             // Left with Esc and not with Enter, yet 5 is expected back instead of the 8 from the
             // start.
             script::TypeText("5");
             script::TypeChar(27);
         },
         10, 5, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The keys are queued first, because the panel runs inside the call and returns only when
        // it is left.
        c.keys();
        float w = 16, h = 8;
        uint8_t exitCode = 0;
        EditRhinestonePictureSize(w, h, exitCode);
        EXPECT_FLOAT_EQ(w, c.width);
        EXPECT_FLOAT_EQ(h, c.height);
        EXPECT_EQ(exitCode, c.exitCode);
    }
}

// ---- The step menu ---------------------------------------------------------------------------------

struct TShownMenu {
    // A copy of what one showing of the menu displayed, since the menu itself is filled anew as
    // the steps go on.
    std::vector<std::string> items;
    std::vector<int> states;
    std::string picture;
    std::string help;
};

// Filled at each showing before the answer is acted on, so g_menus[n] shows the result of the
// first n answers.
std::vector<TShownMenu> g_menus;
std::vector<std::function<int()>> g_answers;  // each gives the item chosen at one showing

// Stands in for the menu on the screen: records the showing, then takes the next answer from the
// queue.
void AnswerMenu(TChoiceMenu& menu) {
    TShownMenu shown;
    for (int i = 0; i < 15; ++i) {
        shown.items.emplace_back(menu.Items[i]);
        shown.states.push_back(menu.ItemStates[i]);
    }
    shown.picture = menu.PictureFile;
    // The help lines are optional, so the pointer is tested before the first two are joined with a
    // blank.
    if (menu.InfoLines) shown.help = std::string((*menu.InfoLines)[0]) + " " + std::string((*menu.InfoLines)[1]);
    g_menus.push_back(shown);
    // With no answers left the choice is 0, which leaves the menu. A command that shows it once
    // too often therefore ends and is caught by the count of showings.
    if (g_answers.empty()) {
        menu.Choice = 0;
        return;
    }
    // Copied before the erase, which destroys the stored function.
    const std::function<int()> answer = g_answers.front();
    g_answers.erase(g_answers.begin());
    menu.Choice = static_cast<int16_t>(answer());
}

// For steps that need no keys. An answer that does type queues its keys only when its menu is
// showing, so they reach the form it opens and no earlier one.
std::function<int()> Choose(int item) {
    return [item] { return item; };
}

class RhinestonePhotoMenuTest : public RhinestonePhotoTest {
protected:
    void SetUp() override {
        RhinestonePhotoTest::SetUp();
        g_menus.clear();
        g_answers.clear();
        RhinestonePhotoMenuSeam = AnswerMenu;
        // Replaces the size panel by a fixed 16 x 16 mm and exit code 8, the one the panel gives
        // for F1.
        RhinestoneSizePanelSeam = [](float& w, float& h, uint8_t& exitCode) {
            w = 16;
            h = 16;
            exitCode = 8;
        };
        test::WriteFileBytes(Path("PIC.BMP"), test::ReadFileBytes(test::FixturePath("reliefpictures/grey-0-255.bmp")));
        // The relief working file the command borrows.
        test::WriteReliefFile(Path(kReliefWorkFile), test::Relief16Header(2, 3, 0, 5), {0, 1, 2, 3, 4, 5});
        // Read after the file is written: these bytes are what the tests expect to find again when
        // the command has ended.
        before_ = test::ReadFileBytes(Path(kReliefWorkFile));
        TRhinestoneSettings s = Stored();
        // Differs from the 2 that the tests type, so a spacing form that ignored its input would
        // be noticed.
        s.StoneSpacing = 3;
        s.PhotoLevels = 4;
        Store(s);
    }
    // Answers the spacing form with 2 mm and the levels with 4.
    static void TypeSpacingAndLevels() {
        script::TypeText("2");
        script::TypeChar('\r');
        script::TypeText("4");
        script::TypeChar('\r');
    }
    std::vector<uint8_t> before_;
};

TEST_F(RhinestonePhotoMenuTest, TheStepsRunInOrderFromThePictureToCirclesAndCentringHoles) {
    TRhinestoneSettings s = Stored();
    s.CentringHoleDiameter = 3;
    s.CentringMarginX = 5;
    s.CentringMarginY = 4;
    s.CentringHoleKind = 1;
    Store(s);
    script::FileDialogAccept(Path("PIC.BMP"));
    int32_t cells = 0;
    std::string report;
    // Ten answers for ten showings. Choice n belongs to items[n - 1], so choice 3 is the line
    // checked as items[2]. The refused choices come before the step they lack or after the one
    // that rules them out.
    g_answers = {
        Choose(4),  // before the points: refused
        Choose(3),  // before spacing and levels: refused
        Choose(1),  // 16 x 16 mm
        [] {
            TypeSpacingAndLevels();
            return 2;
        },
        Choose(3),
        [] {
            // Queued in advance, because the report editor holds the command until it is closed.
            // Its text can still be read afterwards from EditorsShown.
            script::EditorClose();
            return 4;
        },
        [] {
            // The spacing (2) is above the largest diameter: not taken; 1.5 then is.
            script::TypeText("2");
            script::TypeChar('\r');
            script::TypeText("1.5");
            script::TypeChar('\r');
            // The diameters of levels 1 to 3; level 0 got the 1.5 above.
            for (const char* d : {"1", "0.8", "1.2"}) {
                script::TypeText(d);
                script::TypeChar('\r');
            }
            return 5;
        },
        Choose(6),
        Choose(4),  // after the circles: refused
        [] {
            script::PressKey(platform::VK_F1);  // the centring-hole form as it stands
            return 8;
        },
    };
    for (int n = 0; n < 4; ++n) script::PushBoxAnswer(platform::IDOK);
    RunRhinestonePhoto();

    // Leftover answers would mean that the menu closed before the last step.
    EXPECT_TRUE(g_answers.empty());
    ASSERT_EQ(g_menus.size(), 10u);  // the last step closes the menu
    ASSERT_GE(script::BoxesShown().size(), 3u);
    EXPECT_TRUE(BoxSaid(0, "Zuerst Rhinestone Punkte berechnen!"));
    EXPECT_TRUE(BoxSaid(1, "Zuerst Punktabstand + Stufen eingeben!"));
    EXPECT_TRUE(BoxSaid(2, "Anzeige ist nicht mehr m\x94glich!"));
    EXPECT_EQ(g_menus[0].picture, kStonePictureFile);
    EXPECT_EQ(g_menus[0].help, "Bestimmen Sie die Bildabmessungen.");
    EXPECT_EQ(g_menus[0].items[0], "Bildabmessung: ?");
    EXPECT_EQ(g_menus[3].items[0], "Bildabmessung: 1");
    // Showing 3 comes after the first three answers: both refusals left no mark and only the
    // picture size is done.
    EXPECT_EQ(g_menus[3].items[1], "Punktabstand + Stufen: ?");
    EXPECT_EQ(g_menus[3].items[10], "Abmessung X:  16.000 ");
    EXPECT_EQ(g_menus[3].items[13], "Stufen:  ? ");
    EXPECT_EQ(g_menus[3].states[13], 20);
    // After step 2 the resampled relief is the size of the raster.
    EXPECT_EQ(g_menus[4].items[1], "Punktabstand + Stufen: 1");
    EXPECT_EQ(g_menus[4].items[12], "Pkt.Abstand:   2.000 ");
    EXPECT_EQ(g_menus[4].items[13], "Stufen:  4 ");
    EXPECT_EQ(g_menus[4].help, "Lassen Sie Rhinestone Punkte berechnen.");
    // Showing 4 is before the points and showing 5 after them, so the state of the display item
    // changes between the two.
    EXPECT_EQ(g_menus[4].states[3], 19);
    EXPECT_EQ(g_menus[5].states[3], 17);
    const TReliefHeader resampled = test::ReadHeaderBytes(Path(kRelief1BackupFile));
    // The raster has one cell per stone, so this product is the number that the menu, the report
    // and the circles must all arrive at.
    cells = resampled.Rows * resampled.Columns;
    EXPECT_LT(cells, 256);
    EXPECT_GT(cells, 1);
    char total[32];
    // The count stands right-aligned in eight places, and the spaces are part of the comparison.
    std::snprintf(total, sizeof total, "Gesamt-Punktzahl:%8d ", cells);
    EXPECT_EQ(g_menus[5].items[14], total);

    // The report listed the four level layers and the sum, then was deleted.
    ASSERT_EQ(script::EditorsShown().size(), 1u);
    report = script::EditorsShown()[0].text;
    EXPECT_NE(report.find("Layer #24  Punkte ="), std::string::npos) << report;
    EXPECT_NE(report.find("Layer #27  Punkte ="), std::string::npos) << report;
    char sum[48];
    std::snprintf(sum, sizeof sum, "Gesamt-Punktzahl  =%6d", cells);
    EXPECT_NE(report.find(sum), std::string::npos) << report;
    EXPECT_FALSE(test::PosixFileExists(Path(kStoneCountFile)));

    const TRhinestoneSettings after = Stored();
    EXPECT_FLOAT_EQ(after.StoneSpacing, 2.0f);
    EXPECT_EQ(after.PhotoLevels, 4);
    EXPECT_FLOAT_EQ(after.LevelHoleDiameters[0], 1.5f);
    EXPECT_FLOAT_EQ(after.LevelHoleDiameters[1], 1.0f);
    EXPECT_FLOAT_EQ(after.LevelHoleDiameters[2], 0.8f);
    EXPECT_FLOAT_EQ(after.LevelHoleDiameters[3], 1.2f);

    // Every level layer: one closed circle of its diameter per point, then the four centring
    // circles outside the corners of the points' plate.
    int32_t circles = 0;
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const auto contours = test::ReadContours(LayerPath(24 + k));
        ASSERT_GE(contours.size(), 4u);
        // The four centring circles were written last. The check for at least four contours comes
        // first because this unsigned difference would otherwise wrap round.
        const size_t stones = contours.size() - 4;
        circles += static_cast<int32_t>(stones);
        std::vector<test::XY> centres;
        for (size_t c = 0; c < contours.size(); ++c) {
            // 1.5 is half the centring diameter of 3 set at the start; a stone of level 0 has
            // radius 0.75.
            const double r = c < stones ? after.LevelHoleDiameters[k] / 2 : 1.5;
            const auto& ring = contours[c];
            ASSERT_GT(ring.size(), 8u);
            // A circle starts at its rightmost point, so the centre lies one radius to the left: a
            // start at x = 10.75 with radius 0.75 gives 10. A wrong radius would shift this centre
            // and fail the distance check on the ring.
            const double cx = ring.front().x - r, cy = ring.front().y;
            centres.push_back({cx, cy});
            EXPECT_NEAR(ring.front().x, ring.back().x, 1e-3);
            EXPECT_NEAR(ring.front().y, ring.back().y, 1e-3);
            for (const auto& p : ring) EXPECT_NEAR(std::hypot(p.x - cx, p.y - cy), r, 2e-3);
        }
        // The centring holes in their order round the plate, 5 and 4 mm outside it.
        const test::XY* h = centres.data() + stones;
        // The order is lower left, upper left, upper right, lower right, so 0 and 1 share the left
        // side and 0 and 3 the lower one.
        EXPECT_NEAR(h[0].x, h[1].x, 1e-3);
        EXPECT_NEAR(h[2].x, h[3].x, 1e-3);
        EXPECT_NEAR(h[0].y, h[3].y, 1e-3);
        EXPECT_NEAR(h[1].y, h[2].y, 1e-3);
        for (size_t c = 0; c < stones; ++c) {
            // The stones must keep the margins of 5 mm in X and 4 mm in Y from the centring holes
            // on all four sides.
            EXPECT_GE(centres[c].x, h[0].x + 5 - 1e-3);
            EXPECT_LE(centres[c].x, h[2].x - 5 + 1e-3);
            EXPECT_GE(centres[c].y, h[0].y + 4 - 1e-3);
            EXPECT_LE(centres[c].y, h[1].y - 4 + 1e-3);
        }
        EXPECT_EQ(LayerRecordCount[24 + k], static_cast<int32_t>(ReadRecords(LayerPath(24 + k)).size()));
    }
    // Summed over the four layers: no stone is lost or doubled on the way from the raster to the
    // circles.
    EXPECT_EQ(circles, cells);
    // The working picture is gone and the relief working file is as it was.
    EXPECT_FALSE(test::PosixFileExists(Path(kStonePictureFile)));
    EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), before_);
}

TEST_F(RhinestonePhotoMenuTest, AFailedLayerCheckKeepsTheStepBelowThreeAndTheLayerAsItWas) {
    script::FileDialogAccept(Path("PIC.BMP"));
    // Static, like the path below, so that an answer without captures can use them.
    static const std::vector<TVectorRecord> drawing = {{op::ContourStart, 1, 1, 0}, {op::Point, 9, 1, 0}};
    static std::string layer25;
    // Assigned here and not in the declaration, because a static initialiser would run once and
    // keep the path of the first run.
    layer25 = LayerPath(25);
    g_answers = {
        [] {
            TypeSpacingAndLevels();
            return 2;
        },
        [] {
            // Written while the menu is open. The command also checks the layers when it starts
            // and would end there if the drawing existed before.
            WriteRecords(layer25, drawing);  // a drawing in a level layer
            return 3;
        },
        Choose(3),
    };
    for (int n = 0; n < 2; ++n) script::PushBoxAnswer(platform::IDOK);
    RunRhinestonePhoto();
    ASSERT_EQ(g_menus.size(), 4u);
    ASSERT_EQ(script::BoxesShown().size(), 2u);
    EXPECT_TRUE(BoxSaid(0, "Ziellayer sind nicht leer!"));
    EXPECT_TRUE(BoxSaid(1, "Ziellayer sind nicht leer!"));
    // Showing 2 follows the first refusal and showing 3 the second; the step stays open both
    // times.
    EXPECT_EQ(g_menus[2].items[2], "Rhinestone Punkte: ?");
    EXPECT_EQ(g_menus[3].items[2], "Rhinestone Punkte: ?");
    const auto kept = ReadRecords(LayerPath(25));
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(+kept[1].X, 9.0f);
    // The drawing is in the second level layer, so an empty first one shows that the check
    // precedes all writing.
    EXPECT_TRUE(ReadRecords(LayerPath(24)).empty());
}

// Drilling needs the tool (F1 takes the one offered); Escape during it puts the step back to
// 2, and the points are then computed again over the partly converted layers.
TEST_F(RhinestonePhotoMenuTest, EscapeDuringTheDrillingLeadsBackToNewPointsAndThenDrillingCycles) {
    TToolRecord tool = test::EndMill();
    tool.STi = tool.FEt;  // one peck to the depth
    StoreToolRecord(tool, 0);
    TRhinestoneSettings s = Stored();
    s.DrillingTool = 0;
    // The hole is as wide as the tool, so a point needs just a plunge. That makes the plunges
    // countable against the cells.
    for (float& d : s.LevelHoleDiameters) d = 3;  // the tool's own width: plunges
    Store(s);
    script::FileDialogAccept(Path("PIC.BMP"));
    // Builds the answer for the drilling step, once broken off with Esc and once carried through.
    auto drill = [](bool escape) {
        return [escape] {
            // F1 takes the tool; Esc goes into the queue at once, for the poll after the
            // first drilling.
            script::SetDeliverOnWait(!escape);
            script::PressKey(platform::VK_F1);
            if (escape) script::TypeChar(27);
            return 7;
        };
    };
    g_answers = {[] {
                     TypeSpacingAndLevels();
                     return 2;
                 },
                 Choose(3), drill(true),
                 [] {
                     // The aborted drilling switched delivery on waiting off, so it is switched on
                     // again before the menu goes on.
                     script::SetDeliverOnWait(true);
                     return 3;
                 },
                 drill(false)};
    // Answers are used in the order in which the boxes appear: the warning, the question after
    // Esc, then the warning of the second drilling.
    script::PushBoxAnswer(platform::IDOK);   // the tool warning
    script::PushBoxAnswer(platform::IDYES);  // Escape: stop
    script::PushBoxAnswer(platform::IDOK);   // the tool warning
    RunRhinestonePhoto();
    // Five answers and a sixth showing, which finds the queue empty and leaves the menu.
    ASSERT_EQ(g_menus.size(), 6u);
    ASSERT_EQ(script::BoxesShown().size(), 3u);
    // The radius is half the largest hole diameter: 3 / 2 = 1.5.
    EXPECT_TRUE(BoxSaid(0, "Bohrwerkzeug mit Max.Radius =   1.500\r\nbereitstellen!"));
    EXPECT_EQ(g_menus[3].items[2], "Rhinestone Punkte: ?");  // back at step 2
    EXPECT_EQ(g_menus[4].items[2], "Rhinestone Punkte: 1");
    EXPECT_EQ(g_menus[5].items[6].substr(g_menus[5].items[6].size() - 3), ": 1");

    const TReliefHeader resampled = test::ReadHeaderBytes(Path(kRelief1BackupFile));
    const int cells = resampled.Rows * resampled.Columns;
    int plunges = 0;
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const auto layer = ReadRecords(LayerPath(24 + k));
        // Must hold before the search below, which runs to begin() + 12.
        ASSERT_GE(layer.size(), 12u);
        auto toolRecord = [](const TVectorRecord& r) { return r.Op == op::ToolGeometry; };
        EXPECT_EQ(std::count_if(layer.begin(), layer.begin() + 12, toolRecord), 1);  // one header opens it
        // A second tool record further on would mean that the new cycles were appended to those of
        // the aborted drilling.
        EXPECT_EQ(std::count_if(layer.begin(), layer.end(), toolRecord), 1);
        for (const TVectorRecord& r : layer)
            if (r.Op == op::Point3D && std::fabs(r.Z - test::EndMill().FEt) < 1e-4f) ++plunges;
        EXPECT_EQ(LayerRecordCount[24 + k], static_cast<int32_t>(layer.size()));
    }
    // The points drilled before Esc would push the count above the number of cells if their layers
    // had not been started afresh.
    EXPECT_EQ(plunges, cells);  // one plunge to the depth at every point, none twice
}

TEST_F(RhinestonePhotoMenuTest, TheMenuOnTheScreenIsLeftWithEscAndTheReliefComesBack) {
    // Takes out the scripted menu installed by SetUp, so that the real one opens and reads the key
    // queued below.
    RhinestonePhotoMenuSeam = nullptr;
    script::FileDialogAccept(Path("PIC.BMP"));
    script::TypeChar(27);
    RunRhinestonePhoto();
    EXPECT_TRUE(script::BoxesShown().empty());
    EXPECT_FALSE(test::PosixFileExists(Path(kStonePictureFile)));
    EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), before_);
}

TEST_F(RhinestonePhotoMenuTest, UsedLevelLayersEndTheCommandBeforeThePictureIsAsked) {
    // The stored 4 levels would need only layers 24 to 27. A refusal because of layer 30 shows
    // that the check at the start covers more layers than those.
    WriteRecords(LayerPath(30), {{op::ContourStart, 1, 1, 0}, {op::Point, 1, 1, 0}});
    script::PushBoxAnswer(platform::IDOK);
    RunRhinestonePhoto();
    EXPECT_TRUE(g_menus.empty());
    // No file dialog may have opened: the refusal comes before the user has to choose a picture.
    EXPECT_TRUE(script::FileDialogsShown().empty());
    EXPECT_TRUE(BoxSaid(0, "Ziellayer sind nicht leer!"));
    EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), before_);
}

}  // namespace
}  // namespace zevo
