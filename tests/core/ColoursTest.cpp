/*
 * Checks how a pen number becomes a screen colour, and how the shared PlateColour setting changes
 * the answer for pen 0 and the text colour drawn on it.
 */
#include <gtest/gtest.h>

#include "core/Colours.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

using PenColoursTest = test::ProgramFolderTest;

TEST_F(PenColoursTest, PensMapThroughTheTableByTheirRemainders) {
    struct Case {
        int16_t pen;
        uint8_t colour;
    };
    // The values fit a remainder by 50 followed by one by 27, sign ignored: 77 leaves 27 and then
    // 0, so colour 8; 61 leaves 11, so 16; -1 gives the same colour as 1.
    const Case cases[] = {{0, 8},  {27, 8},  {50, 8},  {-1, 6},  {11, 16}, {26, 31}, {1, 6},
                          {4, 1},  {10, 13}, {28, 6},  {61, 16}, {77, 8},  {-27, 8}, {-50, 8}};
    for (const Case& c : cases) EXPECT_EQ(GetPenColour(c.pen), c.colour) << "pen " << c.pen;
}

TEST_F(PenColoursTest, TheDarkPlateDrawsPenZeroInLightGrey) {
    PlateColour = 274;
    EXPECT_EQ(GetPenColour(0), 7);
    EXPECT_EQ(GetPenColour(27), 7);
    EXPECT_EQ(GetPenColour(50), 7);
    EXPECT_EQ(GetPenColour(-1), 6);
    ResetColours();
    EXPECT_EQ(PlateColour, 261);
    EXPECT_EQ(GetPenColour(0), 8);
}

TEST_F(PenColoursTest, TextOnLightPenColoursIsBlack) {
    EXPECT_EQ(GetTextColourForPen(6), 274);   // colour 14
    EXPECT_EQ(GetTextColourForPen(9), 274);   // colour 9
    EXPECT_EQ(GetTextColourForPen(0), 15);    // colour 8
    EXPECT_EQ(GetTextColourForPen(4), 15);    // colour 1
    PlateColour = 274;
    EXPECT_EQ(GetTextColourForPen(0), 274);   // colour 7 on the dark plate
}

}  // namespace
}  // namespace zevo
