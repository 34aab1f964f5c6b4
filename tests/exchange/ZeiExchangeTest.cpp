// ZEI projects and characters exchanged with engraving machines: project file names, the
// project export by layer and its import back, one path per group.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/GeneralSettings.h"
#include "core/ParamStore.h"
#include "core/VectorChannels.h"
#include "exchange/ZeiExchange.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/DialogTestScript.h"
#include "support/ShellTestSupport.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "support/ZeiFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;

float IntBits(int32_t v) {
    float f;
    std::memcpy(&f, &v, sizeof f);
    return f;
}

int32_t BitsOf(float f) {
    int32_t v;
    std::memcpy(&v, &f, sizeof v);
    return v;
}

// A path block as the layers hold it: 12 header records with the layer in the op-7 Z,
// the path, the closing op-9 record.
std::vector<TVectorRecord> PathBlock(int layer, const std::vector<TVectorRecord>& path) {
    std::vector<TVectorRecord> r = {{1, 0, 0, 0},      {5, 0, 0, 0},   {6, 1, 0, 0},   {7, 1, 0, IntBits(layer)},
                                    {150, 1, 0, 0},    {151, 0, 0, 0}, {152, 0, 0, 0}, {153, 0, 0, 0},
                                    {154, 0, 0, 0},    {155, 0, 0, 0}, {156, 0, 0, 0}, {157, 0, 0, 0}};
    r.insert(r.end(), path.begin(), path.end());
    r.push_back({9, 0, 0, 0});
    return r;
}

class ZeiExchangeTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::SetUpShellScreen();
        TGeneralSettings general{};
        ReadParamSection(kGeneralSection, &general, sizeof general);
        general.ArcFitTolerance = 0;
        WriteParamSection(kGeneralSection, &general, sizeof general);
    }
    std::vector<TVectorRecord> ReadRecords(const std::string& name) {
        return test::BytesToRecords(test::ReadFileBytes(Path(name)));
    }
};

TEST(ZeiNamesTest, GroupLettersFollowTheLayers) {
    const std::vector<std::pair<int, char>> cases = {{0, '1'}, {8, '9'},  {9, '0'},  {10, 'A'}, {11, 'S'},
                                                     {12, 'B'}, {28, 'R'}, {29, 'T'}, {34, 'Y'}, {35, 'Z'}, {50, 'Z'}};
    for (const auto& [layer, letter] : cases) EXPECT_EQ(ZeiGroupLetter(layer), letter) << layer;
}

TEST(ZeiNamesTest, ProjectNamesNeedAnImportLetterAndTwoDigits) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"PLATES01.ZEI", true}, {"/x/PLATEA07.zei", true}, {"PLATE101.ZEI", true}, {"PLATEX01.ZEI", false},
        {"PLATESx1.ZEI", false}, {"PLATE6.ZEI", false}, {"01.ZEI", false}, {"PLATEB01.ZEI", false}};
    for (const auto& [name, ok] : cases) EXPECT_EQ(IsZeiProjectFileName(name), ok) << name;
}

TEST(ZeiNamesTest, GroupHeaderCarriesTheToolAndTheGroupNumber) {
    TVectorRecord r[12];
    BuildZeiGroupHeader(3, r);
    EXPECT_EQ(r[3].Op, 7);
    EXPECT_EQ(+r[3].X, 3.0f);
    EXPECT_EQ(BitsOf(r[3].Z), 3);
    EXPECT_EQ(+r[4].X, 2.0f);   // cutting radius
    EXPECT_EQ(+r[9].Z, 1.0f);   // plunge feed
    EXPECT_EQ(+r[10].X, 2.0f);  // feed XY
    EXPECT_EQ(+r[11].Z, 4.0f);
    uint8_t name[12];
    std::memcpy(name, &r[6].X, 12);
    EXPECT_EQ(name[0], 11);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), 11), "ZEI Projekt");
    std::memcpy(name, &r[7].X, 12);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), std::string(11, ' '));
}

TEST_F(ZeiExchangeTest, ProjectGoesOutByLayerAndComesBackOnePathPerGroup) {
    const std::vector<TVectorRecord> onLayer2 = {{11, 0, 0, 0}, {10, 10, 0, 0}, {10, 10, 5, 0}};
    const std::vector<TVectorRecord> onLayer10 = {{11, 1, 1, 0}, {10, 4, 1, 0}, {10, 4, 3, 0}, {10, 1, 1, 0}};
    std::vector<TVectorRecord> drawing = PathBlock(2, onLayer2);
    const std::vector<TVectorRecord> second = PathBlock(10, onLayer10);
    drawing.insert(drawing.end(), second.begin(), second.end());
    test::WriteFileBytes(Path("PATHS.TMP"), test::RecordBytes(drawing));

    script::FileDialogAccept(Path("PLATE.ZEI"));
    ExportZeiProject("PATHS.TMP");
    EXPECT_TRUE(platform::FileExists(Path("PLATE301.ZEI")));
    EXPECT_TRUE(platform::FileExists(Path("PLATEA01.ZEI")));
    EXPECT_FALSE(platform::FileExists(Path("PLATE.ZEI")));

    test::WriteFileBytes(Path("LAYER.TMP"), {});
    script::FileDialogAccept(Path("PLATEA01.ZEI"));
    ImportZeiProject("LAYER.TMP");
    const std::vector<TVectorRecord> got = ReadRecords("LAYER.TMP");
    // Two blocks: header, path, closing record; group A (layer 10) first.
    ASSERT_GE(got.size(), 26u);
    const int32_t firstCount = BitsOf(got[0].Z);
    ASSERT_GT(firstCount, 13);
    ASSERT_LT(static_cast<size_t>(firstCount), got.size());
    EXPECT_EQ(got[firstCount - 1].Op, 9);
    EXPECT_EQ(got[firstCount].Op, 1);
    const int32_t secondCount = BitsOf(got[firstCount].Z);
    EXPECT_EQ(static_cast<size_t>(firstCount + secondCount), got.size());
    EXPECT_EQ(got.back().Op, 9);
    for (int32_t start : {0, firstCount}) {
        const std::vector<uint8_t> ops = {1, 5, 6, 7, 150, 151, 152, 153, 154, 155, 156, 157};
        for (int i = 0; i < 12; ++i) EXPECT_EQ(got[start + i].Op, ops[i]) << start << " " << i;
    }
    EXPECT_EQ(BitsOf(got[3].Z), 0);
    EXPECT_EQ(BitsOf(got[firstCount + 3].Z), 1);
    // Group A holds the layer-10 rectangle: its extents are those of the path.
    EXPECT_NEAR(got[0].X, 1, 0.01);
    EXPECT_NEAR(got[1].X, 4, 0.01);
    EXPECT_NEAR(got[1].Y, 3, 0.01);
    EXPECT_NEAR(got[firstCount + 1].X, 10, 0.01);
    EXPECT_NEAR(got[firstCount + 1].Y, 5, 0.01);
    size_t points = 0;
    for (int32_t i = 12; i < firstCount - 1; ++i)
        if (got[i].Op == 10) ++points;
    EXPECT_EQ(points, 3u);
}

// A part file that the save dialog did not ask about (the name chosen was "T.ZEI", the part
// of layer 0 is T101.ZEI) is asked about before it is replaced: No keeps it byte for byte,
// Yes replaces it. The part the dialog asked about is not asked again.
TEST_F(ZeiExchangeTest, AnExistingPartIsAskedAboutBeforeItIsReplaced) {
    test::WriteFileBytes(Path("PATHS.TMP"), test::RecordBytes(PathBlock(0, {{11, 0, 0, 0}, {10, 10, 0, 0}})));
    const std::vector<uint8_t> old(3000, 0x5A);
    test::WriteFileBytes(Path("T101.ZEI"), old);

    script::FileDialogAccept(Path("T.ZEI"));
    script::PushBoxAnswer(platform::IDNO);
    ExportZeiProject("PATHS.TMP");
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_NE(script::BoxesShown().back().text.find("T101.ZEI"), std::string::npos);
    EXPECT_EQ(test::ReadFileBytes(Path("T101.ZEI")), old);

    script::FileDialogAccept(Path("T.ZEI"));
    script::PushBoxAnswer(platform::IDYES);
    ExportZeiProject("PATHS.TMP");
    EXPECT_EQ(script::BoxesShown().size(), 2u);
    EXPECT_NE(test::ReadFileBytes(Path("T101.ZEI")), old);
    EXPECT_FALSE(platform::FileExists(Path("T101.ZEI~")));

    // A part of the name chosen in the dialog (which asked itself) is not asked about again.
    test::WriteFileBytes(Path("TABCDE01.ZEI"), old);
    script::FileDialogAccept(Path("TABCDE01.ZEI"));
    script::PushBoxAnswer(platform::IDYES);  // the dialog's "replace?"
    ExportZeiCharacters("PATHS.TMP");
    EXPECT_EQ(script::BoxesShown().size(), 3u);
    EXPECT_NE(test::ReadFileBytes(Path("TABCDE01.ZEI")), old);
}

TEST_F(ZeiExchangeTest, ABadProjectNameIsRefusedWithMessage3) {
    test::WriteFileBytes(Path("PLATEX01.ZEI"), test::ZeiFileBytes({{33, test::LineRecord(1, 1)}}));
    test::WriteFileBytes(Path("LAYER.TMP"), {});
    script::FileDialogAccept(Path("PLATEX01.ZEI"));
    script::PushBoxAnswer(platform::IDOK);
    ImportZeiProject("LAYER.TMP");
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_TRUE(ReadRecords("LAYER.TMP").empty());
}

TEST_F(ZeiExchangeTest, CharacterExportWritesNumberedParts) {
    test::WriteFileBytes(Path("PATHS.TMP"),
                         test::RecordBytes({{11, 0, 0, 0}, {10, 10, 0, 0}, {10, 10, 5, 0}, {10, 0, 0, 0}}));
    script::FileDialogAccept(Path("SIGNLONG.ZEI"));
    ExportZeiCharacters("PATHS.TMP");
    // The base keeps six characters of the file name.
    EXPECT_TRUE(platform::FileExists(Path("SIGNLO01.ZEI")));
    // Back in as character 'A' (ZEI code 33) of the file.
    test::WriteFileBytes(Path("LAYER.TMP"), {});
    script::FileDialogAccept(Path("SIGNLO01.ZEI"));
    test::QueueStages({test::Type(13)});
    ImportZeiCharacters("LAYER.TMP");
    const std::vector<TVectorRecord> got = ReadRecords("LAYER.TMP");
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got[0].Op, 11);
    EXPECT_NEAR(got.back().X, 0, 0.01);
}

}  // namespace
}  // namespace zevo
