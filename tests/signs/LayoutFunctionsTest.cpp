// The layout functions menu: the scope switch and its caption, the reference point of the
// plate found and chosen, and the move of the drawing, its sign text lines and the plate
// that puts the chosen point onto the origin, over all layers or the current one.
#include "signs/LayoutFunctions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/Messages.h"
#include "core/ScreenLayout.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "editing/LayoutTransforms.h"
#include "platform/Files.h"
#include "support/DialogTestScript.h"
#include "support/DrawingTestSupport.h"
#include "support/SignTextFiles.h"
#include "support/TestSupport.h"
#include "text/SignText.h"

namespace zevo {
namespace {

// The scripted menu: the choices in order (0 when they run out), and what each pass showed.
std::vector<int16_t> g_choices;
// A copy of what one pass of the menu showed. The field names count items from 1, as the choices
// do, while the menu's arrays count from 0: item12Picture is ItemPictures[11] and state16 is
// ItemStates[15].
struct TShownMenu {
    std::string item1;
    std::string item1Picture;
    uint8_t state1 = 0;
    uint8_t state16 = 0;
    std::string item12Picture;
};
// One entry is added per pass, so the size also tells how often the menu was shown before it
// ended.
std::vector<TShownMenu> g_shown;

// Stands in for the menu through RunLayoutMenuTestSeam. The copy is taken before the choice is
// handed out, so an entry shows the effect of the choices before it, not of its own.
void ScriptedMenu(TChoiceMenu& menu) {
    g_shown.push_back({menu.Items[0].str(), menu.ItemPictures[0].str(), menu.ItemStates[0], menu.ItemStates[15],
                       menu.ItemPictures[11].str()});
    // An empty list gives 0, the choice that ends the menu, so a script that runs short cannot
    // keep the menu loop going forever.
    menu.Choice = 0;
    if (!g_choices.empty()) {
        menu.Choice = g_choices.front();
        g_choices.erase(g_choices.begin());
    }
}

// The reference panel: the code it starts on, and the code the user picks (-1: cancels).
int g_pick = -1;
std::vector<uint8_t> g_offered;
// The alignment is both input and output: the code offered is noted before it is overwritten. With
// a pick of -1 it stays as offered, which is how a cancel looks to the caller.
void ScriptedReference(const std::string&, uint8_t& alignment) {
    g_offered.push_back(alignment);
    if (g_pick >= 0) alignment = static_cast<uint8_t>(g_pick);
}

// Corners go in as smallest X and Y, then largest X and Y. Op1 is set to 1 so that ExpectPlate can
// tell whether a move disturbed it.
TWorldRect Plate(float x1, float y1, float x2, float y2) {
    TWorldRect r;
    r.Op1 = 1;  // the frame switch stays as it is
    r.X1 = x1;
    r.Y1 = y1;
    r.X2 = x2;
    r.Y2 = y2;
    return r;
}

// A closed contour of four records: (x, y), (x + 10, y), (x + 10, y + 10) and back to (x, y). A
// move must shift the four alike.
std::vector<TVectorRecord> Square(float x, float y) {
    return {TVectorRecord{op::ContourStart, x, y, 0}, TVectorRecord{op::Point, x + 10, y, 0},
            TVectorRecord{op::Point, x + 10, y + 10, 0}, TVectorRecord{op::Point, x, y, 0}};
}

// Reads the laid-out frame of text line n, counted from 1, straight from the stored sign text.
TTextLineFrame StoredFrame(int n) {
    const std::vector<uint8_t> bytes = test::ReadFileBytes(platform::MapPath(WorkFolder + "HS01.TMP"));
    TTextLineFrame frame{};
    // The parameters come first, then one record per line that holds the text line and behind it
    // its frame. For n = 2 that skips the parameters, one whole record and the second line itself.
    const size_t at = kSignParamsSize + static_cast<size_t>(n - 1) * kTextLineRecordSize + kTextLineSize;
    // A file too short for the frame gives zero corners, so the comparison in the test fails
    // instead of reading past the buffer.
    if (bytes.size() >= at + sizeof frame) std::memcpy(&frame, bytes.data() + at, sizeof frame);
    return frame;
}

class LayoutFunctionsTest : public test::DrawingFolderTest {
protected:
    // The script variables and the layout state are globals that outlive a test, so they are put
    // back here; otherwise choices or codes left by one test would reach the next.
    void SetUp() override {
        DrawingFolderTest::SetUp();
        OpenMessageFile();
        test::SetUpDialogScreen();
        ResetLayoutTransforms();
        g_choices.clear();
        g_shown.clear();
        g_offered.clear();
        g_pick = -1;
        RunLayoutMenuTestSeam = ScriptedMenu;
        ChoosePlateReferenceTestSeam = ScriptedReference;
    }
    // The seams are released so that later tests in the same program do not run into this script.
    void TearDown() override {
        RunLayoutMenuTestSeam = nullptr;
        ChoosePlateReferenceTestSeam = nullptr;
        CloseMessageFile();
        DrawingFolderTest::TearDown();
    }

    // Op1 is checked along with the corners: a move may shift the plate but must leave its frame
    // switch at 1.
    static void ExpectPlate(float x1, float y1, float x2, float y2) {
        EXPECT_FLOAT_EQ(PlateRect.X1, x1);
        EXPECT_FLOAT_EQ(PlateRect.Y1, y1);
        EXPECT_FLOAT_EQ(PlateRect.X2, x2);
        EXPECT_FLOAT_EQ(PlateRect.Y2, y2);
        EXPECT_EQ(+PlateRect.Op1, 1);
    }
    // Every record of the layer is the square at (x, y).
    void ExpectSquareAt(int layer, float x, float y) {
        SCOPED_TRACE("layer " + std::to_string(layer));
        const std::vector<TVectorRecord> got = Layer(layer);
        const std::vector<TVectorRecord> want = Square(x, y);
        // A failed ASSERT leaves this helper only, not the calling test; it keeps the loop from
        // indexing past a shorter list.
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(+got[i].Op, +want[i].Op) << i;
            EXPECT_FLOAT_EQ(float{got[i].X}, float{want[i].X}) << i;
            EXPECT_FLOAT_EQ(float{got[i].Y}, float{want[i].Y}) << i;
        }
    }
};

// In this table a code is the sum of a row part (64 bottom, 128 middle, 192 top) and a column part
// (12 left, 26 centre, 18 right): the centre is 128 + 26 = 154. Both directions must match, so a
// plate with its left edge at 0 but Y from 10 to 200 gives 0. An edge 0.0009 off still counts, one
// 0.0011 off does not.
TEST_F(LayoutFunctionsTest, TheReferenceCodeNamesWhereTheOriginLiesOnThePlate) {
    const struct {
        const char* name;
        TWorldRect plate;
        uint8_t code;
    } cases[] = {
        {"bottom left", Plate(0, 0, 300, 200), 76},
        {"bottom centre", Plate(-150, 0, 150, 200), 90},
        {"bottom right", Plate(-300, 0, 0, 200), 82},
        {"middle left", Plate(0, -100, 300, 100), 140},
        {"centre", Plate(-150, -100, 150, 100), 154},
        {"middle right", Plate(-300, -100, 0, 100), 146},
        {"top left", Plate(0, -200, 300, 0), 204},
        {"top centre", Plate(-150, -200, 150, 0), 218},
        {"top right", Plate(-300, -200, 0, 0), 210},
        {"within the tolerance", Plate(0.0009f, -0.0009f, 300, 200), 76},
        {"just outside it", Plate(0.0011f, 0, 300, 200), 0},
        {"no place across", Plate(-50, -20, 150, 80), 0},
        {"only the horizontal place", Plate(0, 10, 300, 200), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The plus turns the byte into an int, so a failure prints a number and not a character.
        EXPECT_EQ(+PlateReferenceCode(c.plate), +c.code);
    }
}

TEST_F(LayoutFunctionsTest, EachCodeMovesItsPointOfThePlateOntoTheOrigin) {
    // The plate's centre is (50, 30) and no reference point lies on the origin. Each expected move
    // is the negated point: code 154 gives (-50, -30), code 210, the top right corner (150, 80),
    // gives (-150, -80).
    const TWorldRect plate = Plate(-50, -20, 150, 80);
    const struct {
        uint8_t code;
        float dx, dy;
    } cases[] = {{76, 50, 20},    {90, -50, 20},    {82, -150, 20},  {140, 50, -30}, {154, -50, -30},
                 {146, -150, -30}, {204, 50, -80},  {218, -50, -80}, {210, -150, -80}};
    for (const auto& c : cases) {
        SCOPED_TRACE(+c.code);
        // Start values that no case expects, so an output left unwritten is noticed.
        float dx = 99, dy = 99;
        PlateReferenceMove(plate, c.code, dx, dy);
        EXPECT_FLOAT_EQ(dx, c.dx);
        EXPECT_FLOAT_EQ(dy, c.dy);
        // The way back: the plate shifted by the move must be classed under the very code that
        // asked for it, which ties PlateReferenceMove to PlateReferenceCode.
        TWorldRect moved = plate;
        moved.X1 = moved.X1 + dx;
        moved.Y1 = moved.Y1 + dy;
        moved.X2 = moved.X2 + dx;
        moved.Y2 = moved.Y2 + dy;
        EXPECT_EQ(+PlateReferenceCode(moved), +c.code);
    }
}

TEST_F(LayoutFunctionsTest, ChoosingMiddleRightMovesDrawingTextsAndPlate) {
    // The middle of the right edge is (150, 30), so everything moves by (-150, -30): the text at
    // (10, 40) lands on (-140, 10), the contour at (20, 30) on (-130, 0).
    PlateRect = Plate(-50, -20, 150, 80);
    SetLayer(0, Square(0, 0));
    SetLayer(3, Square(20, 30));
    test::WriteSignText({test::MakeSignLine(10, 40, "ABC", 0), test::MakeSignLine(60, 50, "XYZ", 3)});
    g_pick = 146;
    MoveToPlateReference();

    ASSERT_EQ(g_offered.size(), 1u);
    EXPECT_EQ(+g_offered[0], 0) << "no reference before";
    ExpectPlate(-200, -50, 0, 50);
    ExpectSquareAt(0, -150, -30);
    ExpectSquareAt(3, -130, 0);
    EXPECT_FLOAT_EQ(float{test::StoredTextLine(1).X}, -140.0f);
    EXPECT_FLOAT_EQ(float{test::StoredTextLine(1).Y}, 10.0f);
    EXPECT_FLOAT_EQ(float{test::StoredTextLine(2).X}, -90.0f);
    EXPECT_FLOAT_EQ(float{test::StoredTextLine(2).Y}, 20.0f);
    // The frames are laid out at the new place: the left-aligned line starts at its X.
    const TTextLineFrame frame = StoredFrame(1);
    EXPECT_NEAR(frame.Corners[0], -140.0f, 0.5f);
    EXPECT_NEAR(frame.Corners[1], 10.0f, 0.5f);
    EXPECT_EQ(PlateReferenceCode(PlateRect), 146);
}

// Both picks hand back 154: one chooses the offered code again, the other leaves it alone. Neither
// may move anything.
TEST_F(LayoutFunctionsTest, TheCurrentReferenceChosenAgainOrACancelChangesNothing) {
    for (int pick : {154, -1}) {
        SCOPED_TRACE(pick);
        PlateRect = Plate(-100, -50, 100, 50);
        SetLayer(0, Square(0, 0));
        test::WriteSignText({test::MakeSignLine(10, 40)});
        // The files are read after the set-up and before the call, then compared byte for byte, so
        // even a rewrite with slightly different numbers would show.
        const std::vector<uint8_t> layer = test::ReadFileBytes(Path("Layer0.TMP"));
        const std::vector<uint8_t> text = test::ReadFileBytes(Path("HS01.TMP"));
        // SetUp does not run between the rounds of this loop, so the codes of the first round are
        // cleared here.
        g_offered.clear();
        g_pick = pick;
        MoveToPlateReference();
        ASSERT_EQ(g_offered.size(), 1u);
        EXPECT_EQ(+g_offered[0], 154) << "a plate centred on the origin";
        ExpectPlate(-100, -50, 100, 50);
        EXPECT_EQ(test::ReadFileBytes(Path("Layer0.TMP")), layer);
        EXPECT_EQ(test::ReadFileBytes(Path("HS01.TMP")), text);
    }
}

// The plate moves in both scopes; only the layers and text lines depend on the switch. With the
// current layer alone, layer 0 and its line stay at (30, 30) and (50, 60) while layer 5 goes from
// (40, 40) to (30, 20).
TEST_F(LayoutFunctionsTest, TheScopeDecidesWhichLayersAndTextLinesMove) {
    const struct {
        const char* name;
        uint8_t allLayers;
        bool layer0Moves, layer5Moves, line0Moves, line5Moves;
    } cases[] = {
        {"all layers", 1, true, true, true, true},
        {"current layer 5", 0, false, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LayoutAllLayers = c.allLayers;
        CurrentLayer = 5;
        PlateRect = Plate(10, 20, 110, 120);  // bottom left onto the origin: (-10, -20)
        SetLayer(0, Square(30, 30));
        SetLayer(5, Square(40, 40));
        test::WriteSignText({test::MakeSignLine(50, 60, "NULL", 0), test::MakeSignLine(70, 80, "FUENF", 5)});
        // Choice 12 opens the reference panel, which picks 76; the 0 then ends the menu.
        g_choices = {12, 0};
        g_pick = 76;
        RunLayoutFunctions();
        ExpectPlate(0, 0, 100, 100);
        ExpectSquareAt(0, c.layer0Moves ? 20 : 30, c.layer0Moves ? 10 : 30);
        ExpectSquareAt(5, c.layer5Moves ? 30 : 40, c.layer5Moves ? 20 : 40);
        EXPECT_FLOAT_EQ(float{test::StoredTextLine(1).X}, c.line0Moves ? 40.0f : 50.0f);
        EXPECT_FLOAT_EQ(float{test::StoredTextLine(2).Y}, c.line5Moves ? 60.0f : 80.0f);
    }
}

TEST_F(LayoutFunctionsTest, ItemOneTogglesTheScopeAndItsCaption) {
    CurrentLayer = 3;
    // Three passes: the scope as SetUp leaves it, after one toggle, and after the second, which
    // must bring back the first picture.
    g_choices = {1, 1, 0};
    RunLayoutFunctions();
    ASSERT_EQ(g_shown.size(), 3u);
    const std::string all = GetMessageText(749, -39);
    // The caption for a single layer ends in the layer's number, here " #3". The texts come from
    // the message file, so the test does not depend on their wording.
    const std::string current = GetMessageText(748, -39) + " #3";
    const struct {
        std::string caption;
        const char* picture;
        uint8_t state;
    } want[3] = {{all, "LayerNummer", 65}, {current, "AktLayerNr", 17}, {all, "LayerNummer", 65}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(g_shown[i].item1, want[i].caption);
        EXPECT_EQ(g_shown[i].item1Picture, want[i].picture);
        EXPECT_EQ(+g_shown[i].state1, +want[i].state);
        EXPECT_EQ(+g_shown[i].state16, +want[i].state);
        EXPECT_EQ(g_shown[i].item12Picture, "BEZUGPRAST");
    }
    // Two toggles cancel out, so the switch itself is back at 1 and not just its caption.
    EXPECT_EQ(+LayoutAllLayers, 1);
}

}  // namespace
}  // namespace zevo
