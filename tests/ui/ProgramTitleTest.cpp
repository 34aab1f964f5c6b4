/*
 * Checks the program title and the drawing of a picture taken out of an archive file. The fixture
 * draws into a 320 x 200 memory DC and builds a small archive in the test folder; the tests call
 * ShowPictureFile and then compare the whole DC and look for the extracted temporary file. The DC
 * reaches the drawing code through the global DrawDC, so it must be set before a picture is shown.
 */
#include "core/ProgramState.h"
#include "ui/ProgramTitle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/MainWindow.h"
#include "core/ScreenPixels.h"
#include "platform/Dc.h"
#include "support/TestSupport.h"
#include "ui/Pictures.h"
#include "ui/RedrawModes.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

namespace fs = std::filesystem;

// Appends the value low byte first: 0x0102 becomes 02 01 00 00.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Builds the archive in memory: signature, entry count, directory, then the picture data. Offsets
// count from the start of the data, and the closing "~end" entry holds the total size, so a
// picture ends where the next entry's offset begins. Two pictures of n bytes give the count 3 and
// the offsets 0, n and 2n.
std::vector<uint8_t> Archive(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& pictures) {
    std::vector<uint8_t> out = {'t', 'e', 's', 't', 'a', 'r', 'c'};
    Put32(out, static_cast<uint32_t>(pictures.size() + 1));
    uint32_t offset = 0;
    auto entry = [&](const std::string& name, uint32_t at) {
        out.push_back(static_cast<uint8_t>(name.size()));
        out.insert(out.end(), name.begin(), name.end());
        // Pads the name field to 39 bytes. A longer name would make the unsigned difference wrap
        // around, so names must not exceed that.
        out.resize(out.size() + (39 - name.size()), 0);
        Put32(out, at);
    };
    for (const auto& p : pictures) {
        entry(p.first, offset);
        offset += static_cast<uint32_t>(p.second.size());
    }
    entry("~end", offset);
    for (const auto& p : pictures) out.insert(out.end(), p.second.begin(), p.second.end());
    return out;
}

constexpr int kScreenW = 320;
constexpr int kScreenH = 200;
constexpr uint32_t kBackground = 0x123456;

class ProgramTitleTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        dc_ = platform::CreateMemoryDc(kScreenW, kScreenH);
        ASSERT_NE(dc_, nullptr);
        DrawDC = dc_;
        GraphicsState = 2;
        // These globals hold the last column and row, 319 and 199, not the size.
        ScreenWidth = kScreenW - 1;
        ScreenHeight = kScreenH - 1;
        InitGreyDibHeader();
        InitTrueColourDibHeader();
        Clear();
        gif_ = test::ReadFileBytes(test::FixturePath("pictures/four-colours.gif"));
        test::WriteFileBytes(Path("ZVSBild.DAT"), Archive({{"FUP001.GIF", gif_}, {"PLAIN", gif_}}));
    }
    void TearDown() override {
        // The global is cleared before the DC is destroyed, so it never points to a dead one.
        DrawDC = nullptr;
        GraphicsState = 0;
        platform::DestroyDc(dc_);
        ProgramFolderTest::TearDown();
    }
    void Clear() { platform::ClearDc(dc_, kBackground); }
    std::vector<uint32_t> Screen() const {
        std::vector<uint32_t> pixels;
        for (int y = 0; y < kScreenH; ++y)
            for (int x = 0; x < kScreenW; ++x) pixels.push_back(platform::GetPixelValue(dc_, x, y));
        return pixels;
    }
    bool Untouched() const {
        for (uint32_t p : Screen())
            if (p != kBackground) return false;
        return true;
    }
    std::vector<std::string> Leftovers() const {
        std::vector<std::string> names;
        // rfind with position 0 matches only at the start of the name, so this keeps the files
        // that begin with the prefix.
        for (const auto& e : fs::directory_iterator(Folder()))
            if (e.path().filename().string().rfind("_BildDat", 0) == 0) names.push_back(e.path().filename().string());
        return names;
    }

    platform::Dc* dc_ = nullptr;
    std::vector<uint8_t> gif_;
};

TEST_F(ProgramTitleTest, TitleIsTheProductNameAndItsPurposeInTheDosCodePage) {
    // The escapes are the umlauts of "für" and "Fräs" in DOS code pages such as 437 and 850.
    EXPECT_EQ(GetProgramTitle(), "ZEVO - CAD/CAM f\x81r Fr\x84s-/Graviermaschinen");
}

TEST_F(ProgramTitleTest, PictureIsDrawnAsTheScaledDrawingDrawsItAndItsFileDeleted) {
    // The same picture drawn straight from a file of its own is the reference.
    test::WriteFileBytes(Path("REF.GIF"), gif_);
    DrawPictureFileScaled("REF.GIF", TScreenRect{1, 20, 30, 120, 90}, 4);
    const std::vector<uint32_t> reference = Screen();
    // Without this check, two blank screens would compare equal below.
    ASSERT_FALSE(Untouched());

    Clear();
    // The archive stores the name in capitals, so this call also shows that the lookup ignores
    // case.
    ShowPictureFile("ZVSBild.DAT", "fup001.gif", 20, 30, 120, 90, 4);
    EXPECT_EQ(Screen(), reference);
    EXPECT_TRUE(Leftovers().empty());
    EXPECT_EQ(ClipWindow.x1, 0);  // the clip window is the whole screen again
}

TEST_F(ProgramTitleTest, PictureTheArchiveLacksLeavesTheEmptyExtractedFile) {
    ShowPictureFile("ZVSBild.DAT", "FUP999.GIF", 20, 30, 120, 90, 4);
    EXPECT_TRUE(Untouched());
    EXPECT_EQ(Leftovers(), std::vector<std::string>{"_BildDat.GIF"});
    EXPECT_TRUE(test::ReadFileBytes(Path("_BildDat.GIF")).empty());
}

TEST_F(ProgramTitleTest, PictureWithoutExtensionIsExtractedButNotDrawnAndDeleted) {
    // The data is the same GIF that draws under its other name, so the missing extension alone
    // prevents the drawing.
    ShowPictureFile("ZVSBild.DAT", "PLAIN", 20, 30, 120, 90, 4);
    EXPECT_TRUE(Untouched());
    EXPECT_TRUE(Leftovers().empty());
}

TEST_F(ProgramTitleTest, DrawingEndedByAViewChangeStillDeletesTheFile) {
    ViewEvent = 1;  // ends the drawing after its first source row, which is never drawn
    ShowPictureFile("ZVSBild.DAT", "FUP001.GIF", 20, 30, 120, 90, 4);
    // The event is a global that this fixture does not reset, so it must not stay set for later
    // tests.
    ViewEvent = 0;
    EXPECT_TRUE(Untouched());
    EXPECT_TRUE(Leftovers().empty());
}

}  // namespace
}  // namespace zevo
