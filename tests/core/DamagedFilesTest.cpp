// The name of a file as a box shows it, and the layers an import takes back.
#include <gtest/gtest.h>

#include <string>

#include "core/DamagedFiles.h"
#include "core/VectorChannels.h"
#include "platform/Files.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

// The width counts the three dots too. In the second case \type1\fonts\NIMBUSS.PFB has 24
// characters, 27 with the dots; \rel5 would make it 32, over 28, so that folder goes as a whole.
// The last two file names do not fit even alone and lose their front: a width of 8 leaves five
// characters, R.PFB.
TEST(ShownFileNameTest, KeepsTheFileNameWholeAndCutsFoldersAtTheirSeparator) {
    const struct {
        const char* file;
        size_t width;
        const char* shown;
    } cases[] = {
        {"C:\\FONTS\\NIMBUSS.PFB", 28, "C:\\FONTS\\NIMBUSS.PFB"},
        // A name cut at its front would read "mp\rel5\...": the cut falls on a separator.
        {"C:\\temp\\rel5\\type1\\fonts\\NIMBUSS.PFB", 28, "...\\type1\\fonts\\NIMBUSS.PFB"},
        {"/tmp/zevo/abcdefghijklmnopqrstuvwxyz/NIMBUSS.PFB", 20, ".../NIMBUSS.PFB"},
        // A file name longer than the line keeps its end.
        {"/a/AVERYLONGFILENAMEINDEED.PFB", 12, "...NDEED.PFB"},
        {"NOFOLDER.PFB", 8, "...R.PFB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string shown = ShownFileName(c.file, c.width);
        EXPECT_EQ(shown, c.shown);
        EXPECT_LE(shown.size(), c.width);
    }
}

class LayerTakeBackTest : public test::ProgramFolderTest {};

// When the sizes are taken, one layer has 13 bytes, one is empty and two are missing, so all three
// states have to come back.
TEST_F(LayerTakeBackTest, PutLayersBackCutsWhatWasAppendedAndRemovesNewLayers) {
    MaxLayer = 3;
    test::WriteFileText(Path("Layer0.TMP"), "0123456789abc");
    test::WriteFileText(Path("Layer2.TMP"), "");
    const TLayerSizes before = TakeLayerSizes();
    EXPECT_FALSE(LayersChangedSince(before));
    // The first 13 bytes stay as they were, so cutting the file to its old size restores its text.
    test::WriteFileText(Path("Layer0.TMP"), "0123456789abcAPPENDED-RECORD");
    test::WriteFileText(Path("Layer1.TMP"), "a layer the import made");
    test::WriteFileText(Path("Layer2.TMP"), "more");
    EXPECT_TRUE(LayersChangedSince(before));
    PutLayersBack(before);
    EXPECT_EQ(test::ReadFileText(Path("Layer0.TMP")), "0123456789abc");
    EXPECT_FALSE(platform::FileExists(Path("Layer1.TMP")));
    EXPECT_EQ(test::ReadFileText(Path("Layer2.TMP")), "");
    EXPECT_FALSE(platform::FileExists(Path("Layer3.TMP")));
    EXPECT_FALSE(LayersChangedSince(before));
}

// A line counts as ended by LF, by a lone CR, or by LF and the end mark 1A. An empty or missing
// file has no open line, so both give false.
TEST_F(LayerTakeBackTest, ATextFileCutShortEndsInsideALine) {
    const struct {
        const char* text;
        bool inside;
    } cases[] = {{"GOTO/1,2,3\r\n", false}, {"GOTO/1,2", true}, {"", false}, {"END\n\x1A", false}, {"X\r", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        test::WriteFileText(Path("in.TXT"), c.text);
        EXPECT_EQ(EndsInsideLine(Path("in.TXT")), c.inside);
    }
    EXPECT_FALSE(EndsInsideLine(Path("missing.TXT")));
}

}  // namespace
}  // namespace zevo
