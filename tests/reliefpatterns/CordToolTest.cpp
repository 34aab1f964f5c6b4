/*
 * Runs the cord relief tool on small hand-made paths and checks sizes, strand positions and the
 * raised cells. The whole runs go through files: the fixture writes the bead profile, each run
 * writes a flat relief and a path file, ComputeCord changes the relief and the cells are read
 * back. CordSizes and CordStrandCentres are called directly with values in memory, so a wrong
 * number can be told apart from a wrong raster.
 */
#include "reliefpatterns/CordTool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/WorkFiles.h"
#include "relief/ReliefWork.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

class CordToolTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        // A bead of half-width 3 and height 2.
        test::WriteRecordFile(Path("BEAD.LG1"),
                              {TVectorRecord{op::ContourStart, 0, 2, 0}, TVectorRecord{op::Point, 1, 1.9f, 0},
                               TVectorRecord{op::Point, 2, 1.4f, 0}, TVectorRecord{op::Point, 3, 0, 0}});
    }
    // Each call starts from a new relief of 80 x 80 = 6400 zero cells, so two results can be
    // compared cell by cell without the earlier cord showing through.
    std::vector<int16_t> Compute(const TCordProperty& p, const std::vector<TVectorRecord>& paths) {
        TReliefHeader h = test::Relief16Header(80, 80, 0, 0);
        h.CellSizeX = h.CellSizeY = 0.5f;
        test::WriteReliefFile(Path(kReliefWorkFile), h, std::vector<int16_t>(6400, 0));
        test::WriteRecordFile(Path(kActiveObjectsFile), paths);
        ComputeCord(p, false);
        EXPECT_EQ(CalcErrorCode, 0);
        return test::ReadReliefCells(Path(kReliefWorkFile));
    }
};

TEST_F(CordToolTest, TheSizesFollowFromTheBeadWidth) {
    // The expected numbers fit together: D is 30 % of 3 = 0.9, A is the remaining 2.1, and C is
    // twice D plus an extra of 0.01, which gives 1.81.
    const TCordSizes s = CordSizes(3, 30, -25);
    EXPECT_NEAR(s.A, 2.1, 1e-9);
    EXPECT_NEAR(s.B, 0.01, 1e-9);
    EXPECT_NEAR(s.C, 1.81, 1e-9);
    EXPECT_NEAR(s.D, 0.9, 1e-9);
    EXPECT_NEAR(CordSizes(3, 100, 0).A, 0.01, 1e-9) << "strands of size 100 are round bumps";
    // Twice 10 % of 3 is 0.6, and a gap of 100 adds the same amount again.
    EXPECT_NEAR(CordSizes(3, 10, 100).C, 0.6 + 0.6, 1e-9);
    EXPECT_NEAR(CordSizes(3, 10, -90).C, 0.61, 1e-9) << "the extra pitch is at least 0.01";
}

TEST_F(CordToolTest, AStrokeGapOfZeroAndOfMinus90GiveTheSameRelief) {
    TCordProperty p;
    p.ProfileFile = Path("BEAD.LG1");
    p.CrossDistance = 0;
    const std::vector<TVectorRecord> line = {TVectorRecord{op::ContourStart, 5, 20, 0},
                                             TVectorRecord{op::Point, 35, 22, 0}};
    const std::vector<int16_t> zero = Compute(p, line);
    p.CrossDistance = -90;
    EXPECT_EQ(Compute(p, line), zero);
    int raised = 0;
    // Two untouched reliefs would also compare equal, so the count proves that a cord was made at
    // all.
    for (int16_t c : zero) raised += c > 0;
    EXPECT_GT(raised, 200);
    p.CrossDistance = 100;
    EXPECT_NE(Compute(p, line), zero) << "a wider gap cuts the bead away between the strands";
}

TEST_F(CordToolTest, AContourHoldsRoundTOverCStrandsEvenlySpaced) {
    const struct {
        float Length, Pitch;
        int Strands;
    } cases[] = {{20, 3, 7}, {20, 4, 5}, {30, 4, 8}, {9, 4, 2}};
    // Length over pitch gives 6.67, 5, 7.5 and 2.25, so the cases cover rounding up, an exact fit,
    // a half and rounding down.
    for (const auto& c : cases) {
        const std::vector<TVectorRecord> line = {TVectorRecord{op::ContourStart, 0, 0, 0},
                                                 TVectorRecord{op::Point, c.Length, 0, 0}};
        const std::vector<TVectorRecord> centres = CordStrandCentres(line, c.Pitch);
        ASSERT_EQ(static_cast<int>(centres.size()), c.Strands) << c.Length << " / " << c.Pitch;
        for (int k = 0; k < c.Strands; ++k) {
            // The strands share the whole length instead of keeping the pitch: 9 / 4 gives 2
            // strands with centres at 2.25 and 6.75, 4.5 apart.
            EXPECT_NEAR(centres[static_cast<size_t>(k)].X, (2 * k + 1) * c.Length / (2.0 * c.Strands), 1e-4)
                << c.Length << " " << k;
            EXPECT_NEAR(centres[static_cast<size_t>(k)].Z, 0, 1e-6) << "the path runs along X";
        }
    }
}

TEST_F(CordToolTest, AShortLastContourStillGetsItsFinalStrand) {
    // Shorter than half the pitch: no dash ends inside it; the final strand is placed.
    const std::vector<TVectorRecord> line = {TVectorRecord{op::ContourStart, 0, 0, 0},
                                             TVectorRecord{op::Point, 0.5f, 0, 0}};
    const std::vector<TVectorRecord> centres = CordStrandCentres(line, 4);
    ASSERT_EQ(centres.size(), 1u);
    // The centre lies at the end of the contour, not at its middle 0.25 where the even spacing of
    // the longer contours would put it.
    EXPECT_NEAR(centres[0].X, 0.5, 1e-6);
}

TEST_F(CordToolTest, TheFloatReliefGetsTheCordToo) {
    TReliefHeader h = test::FloatReliefHeader(80, 80, 0.0f, 0.0f);
    h.CellSizeX = h.CellSizeY = 0.5f;
    const std::vector<TVectorRecord> line = {TVectorRecord{op::ContourStart, 5, 20, 0},
                                             TVectorRecord{op::Point, 35, 22, 0}};
    test::WriteRecordFile(Path(kActiveObjectsFile), line);
    TCordProperty p;
    p.ProfileFile = Path("BEAD.LG1");
    std::vector<std::vector<float>> results;
    for (float gap : {0.0f, -90.0f}) {
        // The run before has raised this file, so each gap needs it flat again.
        test::WriteFloatReliefFile(Path(kFloatReliefWorkFile), h, std::vector<float>(6400, 0.0f));
        FloatReliefMode = 1;
        p.CrossDistance = gap;
        ComputeCord(p, false);
        EXPECT_EQ(CalcErrorCode, 0);
        results.push_back(test::ReadFloatReliefCells(Path(kFloatReliefWorkFile)));
    }
    EXPECT_EQ(results[0], results[1]);
    int raised = 0;
    for (float v : results[0]) raised += v > 0.1f;
    EXPECT_GT(raised, 200);
    // The line covers about 60 cells and the bead 12 cells across, about 720 in all, so 1000
    // leaves room for the ends but not for a cord that spreads.
    EXPECT_LT(raised, 1000) << "the cord stays along the line";
}

}  // namespace
}  // namespace zevo
