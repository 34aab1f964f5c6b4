// The volume and surface report: known solids (a raised slab, a hemisphere, a plane at
// 45 degrees), the quad triangles of three raised corners, empty cells, files that
// cannot be read, and the text of the report box.
#include "relief/ReliefVolume.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/CodePage.h"
#include "core/Messages.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/HemisphereRelief.h"
#include "support/ReliefTestFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;

class ReliefVolumeTest : public test::ProgramFolderTest {};

TEST_F(ReliefVolumeTest, KnownSolidsGiveTheirVolumeAndSurface) {
    // A slab: 10 x 8 cells of 0.5 x 0.25 mm, raw 300 over the floor -100 at Z step 0.01
    // (4 mm high): volume 80 x 0.125 x 4 = 40, surface 9 x 7 quads of 0.125.
    TReliefHeader slab = test::Relief16Header(8, 10, -100, 300);
    slab.CellSizeX = 0.5f;
    slab.CellSizeY = 0.25f;
    test::WriteReliefFile(Path("SLAB.TMR"), slab, std::vector<int16_t>(80, 300));
    double volume = 0, area = 0;
    ComputeReliefVolume(Path("SLAB.TMR"), volume, area);
    EXPECT_NEAR(volume, 40.0, 1e-4);
    EXPECT_NEAR(area, 63 * 0.125, 1e-6);

    // Every cell on the floor: nothing above it.
    test::WriteReliefFile(Path("FLOOR.TMR"), test::Relief16Header(6, 6, 7, 7), std::vector<int16_t>(36, 7));
    ComputeReliefVolume(Path("FLOOR.TMR"), volume, area);
    EXPECT_EQ(volume, 0.0);
    EXPECT_EQ(area, 0.0);

    // A hemisphere of radius 10 mm on 0.05 mm cells: 2/3 pi r^3.
    test::WriteHemisphereRelief(Path("HEMI.TMR"), 10.0f, 0.05f, 0.001f);
    ComputeReliefVolume(Path("HEMI.TMR"), volume, area);
    EXPECT_NEAR(volume, 2094.4, 2094.4 * 0.001);

    // A plane rising at 45 degrees along X from the floor: sqrt 2 times its plan area.
    const int n = 200;
    std::vector<int16_t> ramp;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) ramp.push_back(static_cast<int16_t>(c * 10));
    TReliefHeader plane = test::Relief16Header(n, n, 0, (n - 1) * 10);
    plane.CellSizeX = plane.CellSizeY = 0.1f;
    test::WriteReliefFile(Path("PLANE.TMR"), plane, ramp);
    ComputeReliefVolume(Path("PLANE.TMR"), volume, area);
    const double plan = (n - 1) * 0.1 * (n - 1) * 0.1;
    EXPECT_NEAR(area, std::sqrt(2.0) * plan, std::sqrt(2.0) * plan * 0.01);
}

TEST_F(ReliefVolumeTest, ThreeRaisedCornersAddTheTriangleOppositeTheLowOne) {
    TReliefHeader h = test::Relief16Header(2, 2, 0, 400);
    h.CellSizeX = 3.0f;
    h.CellSizeY = 2.0f;
    // Raised corners at raw 400 (4 mm): each edge between two of them is flat, an edge
    // down to the floor has length sqrt(4^2 + run^2).
    struct Case {
        const char* name;
        int16_t a, b, c, d;
        double want;
    };
    const Case cases[] = {
        {"all raised", 400, 400, 400, 400, 6.0},
        {"a low", 0, 400, 400, 400, 3.0},
        {"b low", 400, 0, 400, 400, 3.0},
        {"c low", 400, 400, 0, 400, 3.0},
        {"d low", 400, 400, 400, 0, 3.0},
        {"two low", 0, 0, 400, 400, 0.0},
        {"a low, slope on cd", 0, 400, 0, 400, 0.0},
        {"a at the floor, d higher", 0, 400, 400, 700, 0.5 * std::sqrt(9.0 + 9.0) * std::sqrt(9.0 + 4.0)},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(QuadAreaAboveFloor(h, c.a, c.b, c.c, c.d), c.want, 1e-6) << c.name;
}

TEST_F(ReliefVolumeTest, EmptyCellsAddNoVolumeAndUnreadableFilesGiveZero) {
    std::vector<int16_t> cells(25, 100);
    cells[12] = -32767;
    test::WriteReliefFile(Path("HOLE.TMR"), test::Relief16Header(5, 5, 0, 100), cells);
    double volume = -1, area = -1;
    ComputeReliefVolume(Path("HOLE.TMR"), volume, area);
    EXPECT_NEAR(volume, 24.0, 1e-4);

    ComputeReliefVolume(Path("MISSING.TMR"), volume, area);
    EXPECT_EQ(volume, 0.0);
    EXPECT_EQ(area, 0.0);
    test::WriteReliefFile(Path("HEADER.TMR"), test::Relief16Header(5, 5), {});
    ComputeReliefVolume(Path("HEADER.TMR"), volume, area);
    EXPECT_EQ(volume, 0.0);
    EXPECT_EQ(area, 0.0);
}

TEST_F(ReliefVolumeTest, TheBoxShowsVolumeAndAreaWithTheirUnits) {
    test::WriteReliefFile(Path("RELAR0.TMR"), test::Relief16Header(8, 10, 0, 100), std::vector<int16_t>(80, 100));
    script::PushBoxAnswer(platform::IDOK);
    ShowReliefVolume();
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(script::BoxesShown()[0].caption, kProductWord);
    const std::string want = DosTextToAnsi(GetMessageText(kMsgReliefVolume, -39)) + " =     80.000 mm\xB3\r\n" +
                             DosTextToAnsi(GetMessageText(kMsgReliefArea, -39)) + " =     63.000 mm\xB2";
    EXPECT_EQ(script::BoxesShown()[0].text, want);
}

TEST_F(ReliefVolumeTest, WithoutReliefDataMessageFortyTwo) {
    script::PushBoxAnswer(platform::IDOK);
    ShowReliefVolume();
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(script::BoxesShown()[0].text, GetMessageText(42, -39));
}

}  // namespace
}  // namespace zevo
