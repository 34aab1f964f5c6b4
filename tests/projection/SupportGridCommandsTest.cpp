// The user side of the support-point kind: grid files (.SPT) with the damaged files of
// tests/fixtures/broken/spt, the plate question, the new-grid panel, the height table and
// the height mode switch.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "core/CodePage.h"
#include "core/MainWindow.h"
#include "core/ScreenPixels.h"
#include "projection/ProjectionSupport.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "projection/SupportGridCommands.h"
#include "projection/SupportSurface.h"
#include "support/FixtureTables.h"
#include "support/TestSupport.h"
#include "support/ViewScreen.h"
#include "ui/Palettes.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

namespace script = platform::script;

// X runs from 0 to 200 and Y from 0 to 100, so a grid of 3 x 3 points without symmetry has a
// spacing of 100 by 50.
const TWorldRect kPlate{0, 0.0f, 0.0f, 0, 200.0f, 100.0f};

// Exact comparison is intended: a plate that is only close to the expected one counts as moved.
bool SameRect(const TWorldRect& a, const TWorldRect& b) {
    return a.X1 == b.X1 && a.Y1 == b.Y1 && a.X2 == b.X2 && a.Y2 == b.Y2;
}

// The header, the heights and the plate are globals that the commands read and change, so a test
// builds its grid with MakeGrid before the call. Keys, box answers and dialog names are queued
// beforehand as well, because a command runs to its end inside the one call.
class SupportGridCommandsTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadParamStore();
        OpenMessageFile();
        test::SetUpPickingScreen();
        InitScreenPalette();
        // The plate has to be set before the view window is laid over it and before MakeGrid,
        // where the header update takes area and spacing from it.
        PlateRect = kPlate;
        SetViewWindow(PlateRect);
    }

    // An empty list gives a grid of zeros; otherwise the list needs a * b values. A failed ASSERT
    // in here leaves only this helper, and the calling test goes on.
    static void MakeGrid(int16_t a, int16_t b, const std::vector<float>& heights) {
        ResetSupportGridHeader();
        SupportGridHeader.PointsX = a;
        SupportGridHeader.PointsY = b;
        // Count and spacing must follow the new point numbers before the allocation and the index
        // calculation use them.
        UpdateSupportGridHeader(SupportGridHeader);
        ASSERT_TRUE(AllocSupportGrid());
        // Values come row by row from the bottom, and the + 1 steps over the border ring. In a 3 x
        // 3 grid, stored as 5 x 5, list index 5 (i = 2, j = 1) lands in column 3, row 2.
        for (int j = 0; j < b; ++j)
            for (int i = 0; i < a; ++i)
                SupportGrid.Heights[SupportGridIndex(SupportGridHeader, i + 1, j + 1)] =
                    heights.empty() ? 0.0f : heights[static_cast<size_t>(j * a + i)];
        // This comes last because border points are extrapolated from the support points: an edge
        // value 1 with 4 behind it gives 2 * 1 - 4 = -2.
        ComputeSupportBorder(SupportGridHeader, SupportGrid.Heights);
    }

    // Indices count support points from 0 and leave out the border; they are not range checked.
    static float Support(int i, int j) { return SupportGrid.Heights[SupportGridIndex(SupportGridHeader, i + 1, j + 1)]; }

    // The palette colour as the screen reads it back (equal colours give one number).
    static int Shown(int colour) {
        // The line overwrites the screen at (20, 20), so a pixel under test must lie elsewhere.
        SetPenColourNumber(static_cast<uint16_t>(colour));
        DrawLine(20, 20, 21, 20);
        return GetPixelColourNumber(20, 20);
    }

    // Only the start of the box text is compared, so a box that adds details after the message
    // still counts. The message is converted first because the boxes hold ANSI text.
    static size_t BoxesWith(int16_t message) {
        const std::string text = DosTextToAnsi(GetMessageText(message, -39));
        size_t n = 0;
        for (const auto& box : script::BoxesShown()) n += box.text.rfind(text, 0) == 0 ? 1 : 0;
        return n;
    }

    TSupportKindView view_;
};

// ---- Files ----------------------------------------------------------------------------------------

TEST_F(SupportGridCommandsTest, FixtureFilesGiveTheirExpectedResults) {
    const std::vector<float> heights = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    // A row holds the file name, then "read" or the number of the refusal message, the expected
    // Count, and the number of a question or 0.
    const int rows = test::ForEachFixtureRow(test::FixturePath("broken/spt/expected.txt"), [&](std::istringstream& fields) {
        std::string name, result;
        int values = 0, question = 0;
        fields >> name >> result >> values >> question;
        SCOPED_TRACE(name);
        // Plate and grid are rebuilt for each row, since a file taken in the row before has
        // replaced them.
        PlateRect = kPlate;
        MakeGrid(3, 3, heights);
        script::Reset();
        // This snapshot of header and heights shows later that a refused file has not touched the
        // grid in memory.
        const std::vector<uint8_t> before = SupportGridFileBytes();
        // The answer must be queued before the load. At the plate question, No keeps the grid's
        // own area and moves the plate to it.
        if (question != 0) script::PushBoxAnswer(platform::IDNO);
        if (result != "read") script::PushBoxAnswer(platform::IDOK);
        const bool taken = LoadSupportGridFrom(test::FixturePath("broken/spt/" + name));
        EXPECT_EQ(script::BoxesShown().size(), question != 0 || result != "read" ? 1u : 0u);
        if (result != "read") {
            EXPECT_FALSE(taken);
            EXPECT_EQ(BoxesWith(static_cast<int16_t>(std::stoi(result))), 1u);
            EXPECT_EQ(SupportGridFileBytes(), before);
            EXPECT_TRUE(SameRect(PlateRect, kPlate));
            // This leaves only the callback, so the next row still runs; the same holds for a
            // failed ASSERT below.
            return;
        }
        ASSERT_TRUE(taken);
        // The unary plus makes a temporary, so the reference parameters of gtest do not bind to
        // the record field itself.
        EXPECT_EQ(+SupportGridHeader.Count, values);
        if (question != 0) {
            EXPECT_EQ(BoxesWith(static_cast<int16_t>(question)), 1u);
        }
        // Written as two positive comparisons, the check also fails for NaN.
        for (const float h : SupportGrid.Heights) EXPECT_TRUE(h >= -1000.0f && h <= 1000.0f);
        // A successful load also has to bring the work file up to date.
        EXPECT_EQ(test::ReadFileBytes(Path(kSupportGridWorkFile)), SupportGridFileBytes());
    });
    // Without a lower bound, an empty table would pass by checking nothing.
    EXPECT_GE(rows, 20);
}

TEST_F(SupportGridCommandsTest, ASavedGridLoadsBackByteIdentical) {
    MakeGrid(4, 3, {0.5f, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    SupportGridHeader.Symmetry = kSymmetryY;
    // Symmetry changes how the points spread over the plate, so the derived fields are worked out
    // again.
    UpdateSupportGridHeader(SupportGridHeader);
    // Top, here the highest height, is part of the header bytes and must be set before they are
    // taken for comparison.
    SupportGridHeader.Top = 11.0f;
    const std::vector<uint8_t> grid = SupportGridFileBytes();
    script::FileDialogAccept(Path("BOWL.SPT"));
    SaveSupportGridFile();
    const std::vector<uint8_t> saved = test::ReadFileBytes(Path("BOWL.SPT"));
    EXPECT_EQ(saved, grid);
    // A different grid in memory makes sure that the equality below comes from the file and not
    // from leftovers.
    MakeGrid(3, 3, {});
    script::FileDialogAccept(Path("BOWL.SPT"));
    LoadSupportGridFile(view_);
    EXPECT_EQ(SupportGridFileBytes(), saved);
    EXPECT_EQ(test::ReadFileBytes(Path(kSupportGridWorkFile)), saved);
}

TEST_F(SupportGridCommandsTest, AGridOfZerosIsNotSavedAndGivesMessage42) {
    MakeGrid(3, 3, {});
    script::PushBoxAnswer(platform::IDOK);
    SaveSupportGridFile();
    EXPECT_EQ(BoxesWith(42), 1u);
    // The refusal comes before a file name is asked for.
    EXPECT_TRUE(script::FileDialogsShown().empty());
}

TEST_F(SupportGridCommandsTest, AGridOfAnotherPlateIsRespacedOrMovesThePlate) {
    MakeGrid(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    PlateRect = TWorldRect{0, 10.0f, 20.0f, 0, 110.0f, 70.0f};
    // The update ties the grid to the smaller plate, so the saved file carries that area and a
    // spacing of 100 / 2 = 50.
    UpdateSupportGridHeader(SupportGridHeader);
    script::FileDialogAccept(Path("OTHER.SPT"));
    SaveSupportGridFile();
    struct Case {
        int answer;
        TWorldRect plate;  // after the load
        // Yes spreads the grid over the current plate, 200 / 2 = 100; No keeps the 50 of the file
        // and moves the plate.
        float dx;
    } cases[] = {{platform::IDYES, kPlate, 100.0f}, {platform::IDNO, {0, 10.0f, 20.0f, 0, 110.0f, 70.0f}, 50.0f}};
    for (const Case& c : cases) {
        PlateRect = kPlate;
        // Boxes of the previous case must be gone, or the count of one would not hold.
        script::Reset();
        script::PushBoxAnswer(c.answer);
        ASSERT_TRUE(LoadSupportGridFrom(Path("OTHER.SPT")));
        EXPECT_EQ(BoxesWith(265), 1u);
        EXPECT_TRUE(SameRect(PlateRect, c.plate)) << c.answer;
        EXPECT_EQ(+SupportGridHeader.SpacingX, c.dx);
        EXPECT_TRUE(SameRect(SupportGridHeader.Area, c.plate));
        // Heights are not resampled: the last point keeps its 9 under both answers.
        EXPECT_EQ(Support(2, 2), 9.0f);
    }
}

// ---- New grid, height table, mode -----------------------------------------------------------------

TEST_F(SupportGridCommandsTest, LeavingTheNewGridPanelWithEscStillMakesTheGridShown) {
    MakeGrid(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    // The 4 is still in its field, not confirmed by Enter, when Esc arrives.
    script::TypeText("5\r4");
    script::TypeChar(27);
    RunNewSupportGridDialog(view_);
    EXPECT_EQ(+SupportGridHeader.PointsX, 5);
    EXPECT_EQ(+SupportGridHeader.PointsY, 4);
    EXPECT_EQ(+SupportGridHeader.Count, 7 * 6);
    for (const float h : SupportGrid.Heights) EXPECT_EQ(h, 0.0f);
    // A header of 46 bytes is followed by 4 bytes for each of the 42 values, border included: 214
    // bytes.
    EXPECT_EQ(test::ReadFileBytes(Path(kSupportGridWorkFile)).size(), 46u + 4u * 42u);
}

TEST_F(SupportGridCommandsTest, ANewGridOverTheLimitGivesMessage264AndNoGrid) {
    MakeGrid(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    // With the border this asks for 1000 * 1000 values, far over the limit.
    script::TypeText("998\r998");
    script::PressKey(platform::VK_F1);
    script::PushBoxAnswer(platform::IDOK);
    RunNewSupportGridDialog(view_);
    EXPECT_EQ(BoxesWith(264), 1u);
    // The old grid is lost too: a refused size leaves no grid rather than the previous one.
    EXPECT_EQ(+SupportGridHeader.Count, 0);
    EXPECT_FALSE(SupportGridUsable());
}

// Enter takes 0..999.999 only; Up takes any number and goes back, from the first column to
// the last column of the row before; F1 goes back one point and ends the table.
TEST_F(SupportGridCommandsTest, HeightTableTakesTypedHeightsIntoGridAndWorkFile) {
    MakeGrid(3, 3, {});
    SaveSupportGridWorkFile();
    // 1 goes to (0, 0). 1200 is refused and the cursor stays, so 2 goes to (1, 0) and 3 to (2, 0).
    // Up then takes -4 at (0, 1) and steps back to (2, 0), where 5 replaces the 3.
    script::TypeText("1\r1200\r2\r3\r-4");
    script::PressKey(platform::VK_UP);
    script::TypeText("5");
    script::PressKey(platform::VK_F1);
    RunSupportHeightEditor(view_);
    const float want[3][3] = {{1, 2, 5}, {-4, 0, 0}, {0, 0, 0}};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) EXPECT_EQ(Support(i, j), want[j][i]) << i << ", " << j;
    EXPECT_EQ(+SupportGridHeader.Top, 5.0f);
    // The border below the first point must follow the edit: 2 * 1 + 4 = 6.
    EXPECT_EQ(SupportGrid.Heights[SupportGridIndex(SupportGridHeader, 1, 0)], 2.0f * 1 - (-4));
    EXPECT_EQ(test::ReadFileBytes(Path(kSupportGridWorkFile)), SupportGridFileBytes());
}

TEST_F(SupportGridCommandsTest, TheTableWindowScrollsWithTheEditedPoint) {
    MakeGrid(10, 3, {});
    // Nine steps along the first row reach its last point (the window shows 8 columns).
    script::TypeText("\r\r\r\r\r\r\r\r\r7");
    // The key also takes the 7 still being typed before it moves from (9, 0) to (9, 1).
    script::PressKey(platform::VK_NEXT);  // one row down
    script::TypeText("8");
    script::TypeChar(27);
    RunSupportHeightEditor(view_);
    EXPECT_EQ(Support(9, 0), 7.0f);
    EXPECT_EQ(Support(9, 1), 8.0f);
    // Enter on an untouched field moves on and leaves the height as it was.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(Support(i, 0), 0.0f);
}

TEST_F(SupportGridCommandsTest, TheHeightModeSwitchesOnlyAfterYes) {
    struct Case {
        int answer;
        uint8_t mode;
    } cases[] = {{platform::IDNO, kHeightModeN}, {platform::IDYES, kHeightModeK}};
    for (const Case& c : cases) {
        // The rebuild puts the mode back to N, the starting point of both cases.
        MakeGrid(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
        SaveSupportGridWorkFile();
        script::Reset();
        script::PushBoxAnswer(c.answer);
        ToggleSupportHeightMode(view_);
        EXPECT_EQ(BoxesWith(68), 1u);
        EXPECT_EQ(+SupportGridHeader.HeightMode, c.mode);
        // The mode is the byte at offset 11 of the file, so this proves that the switch was saved
        // as well.
        EXPECT_EQ(test::ReadFileBytes(Path(kSupportGridWorkFile))[11], c.mode);
    }
}

// ---- Pictures ---------------------------------------------------------------------------------------

// Heights rising in X from 0 to 10 mm: mode N colours the lowest edge NumPaletteColours and
// the highest edge 10 mm of palette steps less, mode K the other way round; a flat grid
// leaves the plate as it was.
TEST_F(SupportGridCommandsTest, ShadingColoursThePlateByHeightInBothModes) {
    struct Case {
        uint8_t mode;
        std::vector<float> heights;
        int leftSteps, rightSteps;  // palette steps below NumPaletteColours; -1 nothing drawn
    } cases[] = {
        {kHeightModeN, {0, 5, 10, 0, 5, 10, 0, 5, 10}, 0, 10},
        {kHeightModeK, {0, 5, 10, 0, 5, 10, 0, 5, 10}, 10, 0},
        {kHeightModeN, {4, 4, 4, 4, 4, 4, 4, 4, 4}, -1, -1},
    };
    for (const Case& c : cases) {
        MakeGrid(3, 3, c.heights);
        // The mode is set after MakeGrid, which resets the header.
        SupportGridHeader.HeightMode = c.mode;
        RedrawSupportPointProjection(view_);
        float scale = 1.0f;
        ComputeHeightColourScale(false, scale, 0.0f, 10.0f);
        const int y = test::ScreenYOf(50.0f);
        // Read between redraw and shading, this is the bare plate colour that the flat grid must
        // leave in place.
        const int before = GetPixelColourNumber(view_.Plate.X1, y);
        ShadeSupportSurface(view_);
        const int left = GetPixelColourNumber(view_.Plate.X1, y), right = GetPixelColourNumber(view_.Plate.X2, y);
        // Within one palette step of the colour of the height.
        const auto near = [&](int pixel, int steps) {
            if (steps < 0) return pixel == before;
            // The steps of a case are multiplied by scale, the palette steps per millimetre for
            // heights from 0 to 10.
            const int c = NumPaletteColours - static_cast<int>(std::nearbyint(static_cast<float>(steps) * scale));
            return pixel == Shown(c) || pixel == Shown(c - 1) || pixel == Shown(c + 1);
        };
        EXPECT_TRUE(near(left, c.leftSteps)) << c.mode << " " << left;
        EXPECT_TRUE(near(right, c.rightSteps)) << c.mode << " " << right;
        EXPECT_EQ(left == right, c.leftSteps == c.rightSteps);
    }
}

// The side strip shows each support column from its outer (right) edge: mode N a support
// point of height h at h mm inside the edge, mode K at top - h.
TEST_F(SupportGridCommandsTest, SectionsStandOffTheStripEdgeByTheHeight) {
    struct Case {
        uint8_t mode;
        float offset;  // mm inside the right edge at the support point (0, 1) of height 4
    } cases[] = {{kHeightModeN, 4.0f}, {kHeightModeK, 6.0f}};
    for (const Case& c : cases) {
        MakeGrid(3, 3, {2, 2, 2, 4, 4, 4, 10, 10, 10});
        SupportGridHeader.HeightMode = c.mode;
        // Mode K measures from Top, so the point of height 4 stands 10 - 4 = 6 mm inside the edge.
        SupportGridHeader.Top = 10.0f;
        RedrawSupportPointProjection(view_);
        const int y = test::ScreenYOf(50.0f);
        const int x = view_.SidePanel.X2 - static_cast<int>(std::nearbyint(c.offset * ViewScaleX));
        EXPECT_EQ(GetPixelColourNumber(x, y), Shown(12)) << c.mode;
        // Three pixels further in the colour must be gone, which tells a thin line from a filled
        // area.
        EXPECT_NE(GetPixelColourNumber(x - 3, y), Shown(12)) << c.mode;
    }
}

}  // namespace
}  // namespace zevo
