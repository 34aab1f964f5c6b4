#include "relieftools/LayerInsertTool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/GeneralSettings.h"
#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "relief/ReliefWork.h"
#include "reliefmodel/PropertyStore.h"
#include "reliefmodel/ShapeToolProperties.h"
#include "reliefmodel/ToolPropertyFields.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;

std::vector<TVectorRecord> Tagged(std::vector<TVectorRecord> contour, int32_t n) {
    contour[0].Z = static_cast<float>(-1000 - n);
    return contour;
}

std::string InsertLine(int16_t layer) {
    TLayerInsertProperty p;
    p.SourceLayer = layer;
    return std::string(kKeyLayerInsert) + " " + FormatToolPropertyLine(TLayerInsertProperty::Fields(), p);
}

// Layer 1 (C): a plateau of 2 mm; layer 2 (B): a plateau of 1 mm and an insert of layer 1;
// layer 3 (A, the relief layer): an insert of layer 2.
class LayerInsertToolTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ResetPropertyFile();
        ReliefWorkDiskFreeTestSeam = [](int16_t) -> int64_t { return int64_t{1} << 40; };
        PlateRect = TWorldRect{0, 0, 0, 0, 20, 20};
        WritePropertyRecord(1, TPropertyRecord{"RANDFL \"\" 2 0 4 0"});
        WritePropertyRecord(2, TPropertyRecord{"RANDFL \"\" 1 0 4 0"});
        WritePropertyRecord(3, TPropertyRecord{InsertLine(1)});
        WritePropertyRecord(4, TPropertyRecord{InsertLine(2)});
        const auto plate = test::SquareContour(0, 0, 20);
        test::WriteRecordFile(Path("Layer1.TMP"), Tagged(test::SquareContour(1.5f, 1.5f, 5), 1));
        test::WriteRecordFile(Path("Layer2.TMP"),
                              test::Joined({Tagged(test::SquareContour(10.5f, 10.5f, 6), 2), Tagged(plate, 3)}));
        test::WriteRecordFile(Path("Layer3.TMP"), Tagged(plate, 4));
        ReliefObjectLayer = 3;
        ReliefObjectFileName = LayerFileName(3);
        Flat(21);
    }
    void TearDown() override {
        ReliefWorkDiskFreeTestSeam = nullptr;
        ProgramFolderTest::TearDown();
    }
    void Flat(uint16_t side) {
        test::WriteReliefFile(Path(kReliefWorkFile), test::Relief16Header(side, side),
                              std::vector<int16_t>(size_t{side} * side, 0));
    }
    int16_t At(int x, int y, int side = 21) {
        return test::ReadReliefCells(Path(kReliefWorkFile))[static_cast<size_t>(side - 1 - y) * side + x];
    }
};

// A inserts B, which inserts C: the nested insert is refused with the warning naming C and
// B; A receives B's relief without C's part, and the relief layer is A again.
TEST_F(LayerInsertToolTest, ANestedInsertIsRefusedAndTheOuterOneGoesOn) {
    const size_t boxes = script::BoxesShown().size();
    script::PushBoxAnswer(platform::IDOK);
    RecomputeLayerInsert(4);
    ASSERT_EQ(script::BoxesShown().size(), boxes + 1);
    EXPECT_EQ(script::BoxesShown().back().text,
              "Layer#1 > Layer#2\r\nVerschachteltes Layereinf\xFCgen ist nicht zul\xE4ssig!");
    EXPECT_EQ(At(13, 13), 100) << "B's plateau";
    EXPECT_EQ(At(4, 4), 0) << "C's plateau is left out";
    EXPECT_EQ(ReliefObjectLayer, 3);
    EXPECT_EQ(ReliefObjectFileName.str(), LayerFileName(3));
    EXPECT_EQ(LayerInsertActive, 0);
    EXPECT_EQ(test::ReadHeaderBytes(Path("RO000004.TMR")).Rows, 21);
}

// A snapshot of the same geometry is merged again; after the relief was resized the
// source layer is computed afresh into the new geometry.
TEST_F(LayerInsertToolTest, ASnapshotOfAnotherGeometryIsComputedAfresh) {
    script::PushBoxAnswer(platform::IDOK);
    RecomputeLayerInsert(4);
    // Layer 2 loses its plateau: a reused snapshot still shows it, a fresh computation not.
    test::WriteRecordFile(Path("Layer2.TMP"), Tagged(test::SquareContour(0, 0, 20), 3));
    Flat(21);
    RecomputeLayerInsert(4);
    EXPECT_EQ(At(13, 13), 100) << "the snapshot of the same geometry is merged";
    Flat(25);
    script::PushBoxAnswer(platform::IDOK);
    RecomputeLayerInsert(4);
    EXPECT_EQ(test::ReadHeaderBytes(Path("RO000004.TMR")).Rows, 25);
    EXPECT_EQ(At(13, 13, 25), 0) << "computed afresh from the changed layer";
}

TEST_F(LayerInsertToolTest, TheNewObjectIsThePlateRectangle) {
    PlateRect = TWorldRect{0, 1, 2, 0, 30, 40};
    WritePlateRectangleObject();
    const std::vector<TVectorRecord> r = test::ReadRecordFile(Path(kActiveObjectsFile));
    ASSERT_EQ(r.size(), 5u);
    const float want[5][2] = {{1, 2}, {30, 2}, {30, 40}, {1, 40}, {1, 2}};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(int{r[i].Op}, i == 0 ? 11 : 10);
        EXPECT_EQ(float{r[i].X}, want[i][0]);
        EXPECT_EQ(float{r[i].Y}, want[i][1]);
    }
}

}  // namespace
}  // namespace zevo
