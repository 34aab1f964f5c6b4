// The screen area saved as an 8-bit BMP: each pixel the nearest colour of the screen
// palette, rows bottom-up and padded, 300 dots per inch.
#include "reliefformats/PictureCommands.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/DamagedFiles.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/WorkFiles.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

namespace script = platform::script;

class PictureCommandsTest : public test::ProgramFolderTest {};

TEST_F(PictureCommandsTest, AScreenAreaIsSavedWithTheNearestPaletteIndices) {
    TLogPalette palette;
    palette.count = 4;
    palette.entries[0] = {0, 0, 0, 0};
    palette.entries[1] = {255, 0, 0, 0};
    palette.entries[2] = {0, 0, 255, 0};
    palette.entries[3] = {255, 255, 255, 0};
    TLogPalette* saved = LogPalette;
    LogPalette = &palette;
    // Top row: near red, near blue, white; bottom row: black, dark blue, pale grey.
    const std::vector<uint32_t> pixels = {0xF01010, 0x1010E0, 0xFFFFFF, 0x000000, 0x000090, 0xD0D0D0};
    const bool written = WriteViewPicture(Path("AREA.BMP"), pixels, 3, 2);
    LogPalette = saved;
    ASSERT_TRUE(written);
    const std::vector<uint8_t> b = test::ReadFileBytes(Path("AREA.BMP"));
    ASSERT_EQ(b.size(), 1078u + 2u * 4u);
    int32_t width, height, ppm;
    std::memcpy(&width, &b[18], 4);
    std::memcpy(&height, &b[22], 4);
    std::memcpy(&ppm, &b[38], 4);
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 2);
    EXPECT_EQ(ppm, 11811);
    EXPECT_EQ(b[54 + 4 * 1 + 2], 255);  // palette entry 1 is red: blue, green, red, 0
    const std::vector<uint8_t> rows(b.begin() + 1078, b.end());
    EXPECT_EQ(rows, (std::vector<uint8_t>{0, 2, 3, 0, 1, 2, 3, 0}));
}

TEST_F(PictureCommandsTest, APictureWithoutPixelsLeavesThePreviousReliefInPlace) {
    const TReliefHeader h = test::Relief16Header(2, 2, 0, 9);
    test::WriteReliefFile(Path(kReliefWorkFile), h, {1, 2, 3, 9});
    EXPECT_FALSE(LoadPictureAsRelief(""));
    test::WriteFileBytes(Path("BROKEN.GIF"), {'G', 'I', 'F', '8', '9', 'a', 1, 0});
    script::PushBoxAnswer(platform::IDOK);
    EXPECT_FALSE(LoadPictureAsRelief(Path("BROKEN.GIF")));
    EXPECT_EQ(test::ReadReliefCells(Path(kReliefWorkFile)), (std::vector<int16_t>{1, 2, 3, 9}));
    // The picture that gave no relief is named.
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(script::BoxesShown()[0].text, GetMessageText(kMsgNothingReadFrom, -39) + "\r\n" + Path("BROKEN.GIF"));
}

}  // namespace
}  // namespace zevo
