// The chain a relief pass runs: a pattern laid over the relief box, dropped onto the
// relief and written in ramped depth levels behind the path file's header. No written
// point may lie deeper than the relief under it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/VectorRecords.h"
#include "reliefmill/DepthLevels.h"
#include "reliefmill/MachiningPatterns.h"
#include "reliefmill/ReliefDrop.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

using Records = std::vector<TVectorRecord>;

class ReliefPathChainTest : public test::ProgramFolderTest {};

TEST_F(ReliefPathChainTest, LevelsNeverCutBelowTheRelief) {
    // A dome of 6 mm on 60 x 40 cells of 0.5 mm, raw steps of 0.01 mm.
    const uint16_t rows = 40, columns = 60;
    std::vector<int16_t> cells(static_cast<size_t>(rows) * columns);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const double dx = (c - 30) / 30.0, dy = (r - 20) / 20.0;
            cells[static_cast<size_t>(r) * columns + c] =
                static_cast<int16_t>(std::lround(600 * std::max(0.0, 1 - dx * dx - dy * dy)));
        }
    TReliefHeader h = test::Relief16Header(rows, columns, 0, 600);
    h.CellSizeX = h.CellSizeY = 0.5f;
    test::WriteReliefFile(Path("SRELAR1.TMR"), h, cells);

    for (char letter : std::string("HVKMRSt")) {
        SCOPED_TRACE(letter);
        const float inset = 0.4f, maxX = 29.5f - inset, maxY = 19.5f - inset;
        if (letter == 't') GenerateConcentricPattern(letter, 'A', "VekAR1.TMP", inset, inset, maxX, maxY, 1.0f);
        else GenerateLinePattern(letter, 'A', "VekAR1.TMP", inset, inset, maxX, maxY, 1.0f, 0.0174533f);
        float maxDepth = 0;
        DropPathOntoRelief("VekAR1.TMP", "VekAR2.TMP", "SRELAR1.TMR", h, 0, 1.0f, maxDepth, 0.01f);
        EXPECT_NEAR(maxDepth, 6.0f, 0.3f);
        const Records header{{op::ToolGeometry, 1, 2, 3}};
        test::WriteRecordFile(Path("PLayer2.TMP"), header);
        TExtentsPair box{};
        box.Max.Z = 6.0f;
        WritePathInDepthLevels("VekAR2.TMP", "PLayer2.TMP", box, 3, 30.0f, 0, 0.01f);
        const Records out = test::ReadRecordFile(Path("PLayer2.TMP"));
        ASSERT_GT(out.size(), 10u);
        EXPECT_EQ(out[0].Op, op::ToolGeometry);
        ASSERT_TRUE(LoadDropRelief("SRELAR1.TMR", h));
        int deeper = 0;
        for (size_t i = 1; i < out.size(); ++i) {
            if (out[i].Op != op::Point3D) continue;
            const float z = out[i].Z;
            const float relief = SampleReliefDepth16(out[i].X, out[i].Y);
            if (z > relief + 0.05f && ++deeper < 4) ADD_FAILURE() << "point " << i << " at depth " << z << " below " << relief;
            EXPECT_GE(z, 0.0f);
        }
        EXPECT_EQ(deeper, 0);
    }
}

}  // namespace
}  // namespace zevo
