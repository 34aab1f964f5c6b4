// Layer milling: the slabs of a relief from the top down, the cut-out to the material of
// a slab, and the milled relief back in place however the command ends.
#include "reliefmill/ReliefLayerMilling.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/CheckedFiles.h"
#include "core/ParamStore.h"
#include "core/ProjectionSections.h"
#include "core/ReliefFiles.h"
#include "core/WorkFiles.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

namespace script = platform::script;

// What a milling run found in the working relief: its thickness in millimetres and its width in
// cells.
struct TSlab {
    float thickness;
    int32_t columns;
};
std::vector<TSlab> g_slabs;
int g_failOnRun = 0;  // the run (1-based) that is cancelled, 0 none

// The milling run of one layer: notes the slab the working relief holds.
void NoteSlab() {
    const TReliefHeader h = test::ReadHeaderBytes(kReliefWorkFile);
    // The thickness is the raw range times the Z step, so it depends on the header of each slab
    // being brought up to date with its cells. The slab is noted before the cancel check, so a
    // cancelled run counts as well.
    g_slabs.push_back({static_cast<float>(h.MaxRaw - h.MinRaw) * h.ZStep, h.Columns});
    if (static_cast<int>(g_slabs.size()) == g_failOnRun) CalcErrorCode = 1;
    SetProjectionZ(0.0f);  // the path layers are relief machining's
}

// Three seams replace the milling run, the 3D view and the result menu, so MillReliefLayers goes
// through its layers without a user. Choice 5 lets it carry on to the next layer.
class ReliefLayerMillingTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadOrSaveParamStore(true);
        SetAllParamDefaults();
        g_slabs.clear();
        g_failOnRun = 0;
        ReliefLayerMillingRunTestSeam = NoteSlab;
        ReliefLayerView3DTestSeam = [](uint8_t) { return false; };
        ReliefLayerResultMenuTestSeam = [](TChoiceMenu& menu) { menu.Choice = 5; };
    }
    // The seams are globals, so they are cleared here to keep them from reaching into later tests.
    void TearDown() override {
        ReliefLayerMillingRunTestSeam = nullptr;
        ReliefLayerView3DTestSeam = nullptr;
        ReliefLayerResultMenuTestSeam = nullptr;
        ResetParamStore();
        ProgramFolderTest::TearDown();
    }

    // A relief 9 mm high: 91 columns rising 0.1 mm each, raw steps of 0.01 mm.
    std::vector<uint8_t> WriteDeepRelief() {
        const int rows = 6, columns = 91;
        std::vector<int16_t> cells;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) cells.push_back(static_cast<int16_t>(c * 10));
        test::WriteReliefFile(Path(kReliefWorkFile), test::Relief16Header(rows, columns, 0, 900), cells);
        // The bytes are the reference with which the tests check that the working relief is put
        // back unchanged.
        return test::ReadFileBytes(Path(kReliefWorkFile));
    }
};

TEST_F(ReliefLayerMillingTest, ANineMillimetreReliefInLayersOfFourGivesThreeSlabs) {
    const std::vector<uint8_t> before = WriteDeepRelief();
    TExtentsPair box{};
    GetCurrentReliefExtents(box, true);
    // Nine millimetres in layers of four leave a last slab of one.
    MillReliefLayers(box, 0, 0.0f, 4.0f);
    ASSERT_EQ(g_slabs.size(), 3u);
    const float want[3] = {4.0f, 4.0f, 1.0f};
    for (size_t i = 0; i < 3; ++i) {
        // The tolerance is just over one raw step of 0.01 mm, so a slab may be off by a single
        // step.
        EXPECT_NEAR(g_slabs[i].thickness, want[i], 0.011f) << "slab " << i;
        EXPECT_EQ(g_slabs[i].columns, 91) << "without the cut-out every slab has the full size";
    }
    EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), before);
    EXPECT_FALSE(test::PosixFileExists(Path(kMilledReliefFile)));
    EXPECT_EQ(CalcErrorCode, 0);
}

TEST_F(ReliefLayerMillingTest, ACancelledRunAnsweredWithStopLeavesTheMilledReliefInPlace) {
    const std::vector<uint8_t> before = WriteDeepRelief();
    TExtentsPair box{};
    GetCurrentReliefExtents(box, true);
    // The second run is cancelled. Yes to the question then ends the command: two runs are noted,
    // the third layer is never milled, and the error code is back at 0.
    g_failOnRun = 2;
    script::PushBoxAnswer(platform::IDYES);  // stop?
    MillReliefLayers(box, 0, 0.0f, 4.0f);
    EXPECT_EQ(g_slabs.size(), 2u);
    EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), before);
    EXPECT_EQ(CalcErrorCode, 0);

    // No repeats the layer, and the milling goes on to the end.
    g_slabs.clear();
    script::PushBoxAnswer(platform::IDNO);
    MillReliefLayers(box, 0, 0.0f, 4.0f);
    // Clearing the list restarts the count, so run 2 is cancelled again. The repeat is run 3 and
    // goes through, giving layer 1, layer 2 twice and layer 3.
    ASSERT_EQ(g_slabs.size(), 4u);
    EXPECT_NEAR(g_slabs[1].thickness, g_slabs[2].thickness, 1e-6f) << "the second layer again";
    EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), before);
}

TEST_F(ReliefLayerMillingTest, StoppingInTheResultMenuEndsAfterThatLayer) {
    const std::vector<uint8_t> before = WriteDeepRelief();
    TExtentsPair box{};
    GetCurrentReliefExtents(box, true);
    // Choice 0 leaves the result menu and leads to a question; the queued yes ends the milling
    // after one slab.
    ReliefLayerResultMenuTestSeam = [](TChoiceMenu& menu) { menu.Choice = 0; };
    script::PushBoxAnswer(platform::IDYES);
    MillReliefLayers(box, 0, 0.0f, 4.0f);
    EXPECT_EQ(g_slabs.size(), 1u);
    EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), before);
}

TEST_F(ReliefLayerMillingTest, TheCutOutKeepsTheMaterialOfTheSlabAndTheMargin) {
    const std::vector<uint8_t> before = WriteDeepRelief();
    TExtentsPair box{};
    GetCurrentReliefExtents(box, true);
    MillReliefLayers(box, 1, 2.0f, 4.0f);
    ASSERT_EQ(g_slabs.size(), 3u);
    // The top slab has material from column 51 on: its window and two cells of margin.
    EXPECT_LT(g_slabs[0].columns, 91);
    // The top slab covers 5 to 9 mm. Columns 51 to 90 rise above its floor, which makes 40
    // columns, and the margin can only add to them on the left because the material reaches the
    // right edge.
    EXPECT_GE(g_slabs[0].columns, 40);
    EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), before);
}

TEST_F(ReliefLayerMillingTest, TheMaterialWindowHoldsTheCellsAboveTheFloor) {
    std::vector<int16_t> cells(8 * 10, 5);
    cells[2 * 10 + 3] = 40;
    // This cell is only 4 raw steps above the floor of 5 yet must widen the window. The two cells
    // lie at opposite corners, so each fixes one end of both ranges.
    cells[5 * 10 + 7] = 9;
    test::WriteReliefFile(Path("W.TMR"), test::Relief16Header(8, 10, 5, 40), cells);
    TMaterialWindow w;
    FindReliefMaterialWindow(Path("W.TMR"), w);
    EXPECT_EQ(w.firstColumn, 3);
    EXPECT_EQ(w.lastColumn, 7);
    EXPECT_EQ(w.firstRow, 2);
    EXPECT_EQ(w.lastRow, 5);

    test::WriteReliefFile(Path("F.TMR"), test::Relief16Header(8, 10, 5, 40), std::vector<int16_t>(80, 5));
    FindReliefMaterialWindow(Path("F.TMR"), w);
    // A relief with nothing above its floor gives an inverted window, first beyond last: the
    // column and row counts as the first, 0 as the last. Code using the window has to recognise
    // this as empty.
    EXPECT_EQ(w.firstColumn, 10);
    EXPECT_EQ(w.lastColumn, 0);
    EXPECT_EQ(w.firstRow, 8);
    EXPECT_EQ(w.lastRow, 0);
}

TEST_F(ReliefLayerMillingTest, WithoutAReliefMessageFortyTwo) {
    // The answer is queued before the call because the message box appears within it. No relief
    // was written, so the command must end before any milling run.
    script::PushBoxAnswer(platform::IDOK);
    RunReliefLayerMilling();
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_TRUE(g_slabs.empty());
}

}  // namespace
}  // namespace zevo
