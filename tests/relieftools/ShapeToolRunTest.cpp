// The run entries of the sculpting and the mirror surface tools with a scripted user: a
// new application confirmed with the execute item computes into the working relief,
// stores the tool's property on the objects (with the relief snapshot of the run under the
// property's number) and hands the objects to the relief object file; a cancel computes
// and stores nothing but hands the objects over all the same.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/ScreenLayout.h"
#include "core/UndoStore.h"
#include "core/WorkFiles.h"
#include "platform/Script.h"
#include "relief/ReliefWork.h"
#include "reliefmodel/PropertyStore.h"
#include "reliefmodel/ReliefToolProtocol.h"
#include "relieftools/MirrorSurfaceTool.h"
#include "relieftools/SculptingTool.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/DialogTestScript.h"  // after TestSupport.h, which it uses
#include "support/VectorFiles.h"

namespace zevo {
namespace {

class ShapeToolRunTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::StartDialogTest();
        platform::script::SetDeliverOnWait(true);
        TReliefHeader h = test::Relief16Header(80, 80, 0, 100);
        h.CellSizeX = h.CellSizeY = 0.25f;
        h.ZStep = 0.001f;
        test::WriteReliefFile(Path(kReliefWorkFile), h, std::vector<int16_t>(80 * 80, 0));
        test::WriteRecordFile(Path(kActiveObjectsFile), test::SquareContour(5, 5, 10));
        ActiveBufferInUse = 1;
        ReliefObjectFileName = Path("VekArZw.TMP");
    }
    void TearDown() override {
        ResetParamStore();
        ProgramFolderTest::TearDown();
    }
    // Clicks item `item` of a tool menu at the right edge whose top is `top`.
    static test::UserStage ClickItem(int top, int item) {
        return test::ClickAt(ScreenWidth - 30, top + 24 + 4 + 21 * (item - 1) + 10);
    }
    // The raw cell at (x, y) mm.
    int16_t RawAt(float x, float y) {
        const auto cells = test::ReadReliefCells(Path(kReliefWorkFile));
        return cells[(79 - static_cast<size_t>(y * 4)) * 80 + static_cast<size_t>(x * 4)];
    }
    // The property line of the first object handed to the relief object file.
    std::string StoredLine() {
        const auto objects = test::ReadRecordFile(Path("VekArZw.TMP"));
        if (objects.empty()) return "";
        TPropertyRecord record;
        ReadPropertyRecord(DecodePropertyNumber(objects[0].Z), record);
        return record.str();
    }
};

TEST_F(ShapeToolRunTest, ASculptingRunComputesStoresAndHandsTheObjectsOver) {
    const int top = GraphicArea.Y1 + 32;
    const auto before = test::ReadFileBytes(Path(kReliefWorkFile));
    test::QueueStages({ClickItem(top, 25)});  // the execute item, behind the ten combination items
    RunSculptingTool(1);
    test::FinishStages();
    EXPECT_EQ(CalcErrorCode, 0);
    EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkBackupFile)), before) << "the relief undo copy";
    EXPECT_NEAR(RawAt(10, 5) * 0.001f, 1.0f, 0.02f);  // the stamps' height on the square's edge
    EXPECT_EQ(RawAt(10, 10), 0);                       // 5 mm inside: beyond RadiusB
    EXPECT_EQ(StoredLine().substr(0, 6), "SCULPT");
    EXPECT_TRUE(test::PosixFileExists(Path("RO000001.TMR")));
    EXPECT_EQ(test::ReadRecordFile(Path("VekArZw.TMP")).size(), 5u);
    EXPECT_EQ(ActiveBufferInUse, 0);
}

TEST_F(ShapeToolRunTest, AMirrorSurfaceRunComputesStoresAndHandsTheObjectsOver) {
    const int top = GraphicArea.Y1 + kReliefToolDialogOffsetY;
    const auto before = test::ReadFileBytes(Path(kReliefWorkFile));
    test::QueueStages({ClickItem(top, 17)});
    RunMirrorSurfaceTool(1);
    test::FinishStages();
    EXPECT_EQ(CalcErrorCode, 0);
    EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkBackupFile)), before) << "the relief undo copy";
    EXPECT_NEAR(RawAt(10, 10) * 0.001f, 1.0f, 0.002f);  // ProfileHeight 1 at the apex, added to 0
    EXPECT_EQ(StoredLine().substr(0, 6), "SURFA2");
    EXPECT_TRUE(test::PosixFileExists(Path("RO000001.TMR")));
}

TEST_F(ShapeToolRunTest, ACancelledRunComputesAndStoresNothing) {
    const auto before = test::ReadFileBytes(Path(kReliefWorkFile));
    test::QueueStages({test::Type(27)});
    RunSculptingTool(1);
    test::FinishStages();
    EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), before);
    EXPECT_EQ(StoredLine(), "");
    EXPECT_EQ(test::ReadRecordFile(Path("VekArZw.TMP")).size(), 5u);
    EXPECT_EQ(ActiveBufferInUse, 0);
}

}  // namespace
}  // namespace zevo
