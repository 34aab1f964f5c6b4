#include "relieftools/ContourFillTool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/ProgramState.h"
#include "core/WorkFiles.h"
#include "reliefmodel/ProfileTables.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

constexpr int16_t kEmpty = -32767;

void WriteProfile(const std::string& path, const std::vector<TProfilePoint>& points) {
    std::vector<uint8_t> bytes(points.size() * sizeof(TProfilePoint));
    std::memcpy(bytes.data(), points.data(), bytes.size());
    test::WriteFileBytes(path, bytes);
}

// A relief of 41 x 41 cells of 0.5 mm; a straight contour along y = 10 from x = 2 to 18.
class ContourFillToolTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        header_ = test::Relief16Header(41, 41);
        header_.CellSizeX = header_.CellSizeY = 0.5f;
        // The cross-section: 2 mm on the line, falling linearly to 0 at 2 mm from it.
        WriteProfile(Path("RIDGE.PLI"), {{11, 0, 2}, {10, 2, 0}});
        test::WriteRecordFile(Path(kActiveObjectsFile), {{11, 2, 10, 0}, {10, 18, 10, 0}});
    }
    int16_t At(float x, float y) {
        const auto row = static_cast<size_t>(40 - std::lround(y / 0.5f)), col = static_cast<size_t>(std::lround(x / 0.5f));
        return test::ReadReliefCells(Path(kReliefWorkFile))[row * 41 + col];
    }
    TReliefHeader header_{};
};

// On a flat relief at 0 the cross-section is the profile mirrored on both sides of the line.
TEST_F(ContourFillToolTest, AStraightContourGivesTheProfileMirroredAcrossIt) {
    test::WriteReliefFile(Path(kReliefWorkFile), header_, std::vector<int16_t>(41 * 41, 0));
    ComputeContourFill(Path("RIDGE.PLI"), 1, false, 0, 0);
    ASSERT_EQ(CalcErrorCode, 0);
    for (float d : {0.0f, 0.5f, 1.0f, 1.5f}) {
        const double expected = (2 - d) * 100;
        EXPECT_NEAR(At(10, 10 + d), expected, 1.0) << d;
        EXPECT_EQ(At(10, 10 + d), At(10, 10 - d)) << d;
        EXPECT_EQ(At(6.5f, 10 + d), At(10, 10 + d)) << "the same along the line " << d;
    }
    EXPECT_EQ(At(10, 14), 0) << "beyond the profile";
}

// An empty base cell counts as height 0: the sweep writes the profile there, not
// -32767 plus the profile.
TEST_F(ContourFillToolTest, AnEmptyBaseCellCountsAsZero) {
    test::WriteReliefFile(Path(kReliefWorkFile), header_, std::vector<int16_t>(41 * 41, kEmpty));
    ComputeContourFill(Path("RIDGE.PLI"), 1, false, 0.5f, 0);
    EXPECT_NEAR(At(10, 10), 250, 1.0);
    EXPECT_NEAR(At(10, 11), 150, 1.0);
}

// On a sloped relief the ridge follows the slope: the base is taken at the foot point on
// the contour.
TEST_F(ContourFillToolTest, OnASlopeTheRidgeFollowsTheBaseAtTheFootPoint) {
    std::vector<int16_t> cells(41 * 41);
    for (int row = 0; row < 41; ++row)
        for (int col = 0; col < 41; ++col) cells[static_cast<size_t>(row) * 41 + col] = static_cast<int16_t>(col * 10);
    test::WriteReliefFile(Path(kReliefWorkFile), header_, cells);
    ComputeContourFill(Path("RIDGE.PLI"), 1, false, 0, 0);
    for (float x : {4.0f, 10.0f, 16.0f}) {
        const int base = static_cast<int>(std::lround(x / 0.5f)) * 10;
        EXPECT_NEAR(At(x, 11), base + 100, 1.0) << x;
    }
}

// At a sharp corner the disc at the vertex rounds the outer side; along a gently curved
// contour (turns of 1 degree) the hexagons join into the same cross-section all round.
TEST_F(ContourFillToolTest, CornersAreRoundedAndGentleCurvesKeepTheCrossSection) {
    test::WriteReliefFile(Path(kReliefWorkFile), header_, std::vector<int16_t>(41 * 41, 0));
    test::WriteRecordFile(Path(kActiveObjectsFile), {{11, 2, 10, 0}, {10, 10, 10, 0}, {10, 10, 2, 0}});
    ComputeContourFill(Path("RIDGE.PLI"), 1, false, 0, 0);
    EXPECT_NEAR(At(11, 11), (2 - std::sqrt(2.0)) * 100, 1.0) << "outside both rectangles: the disc";
    EXPECT_NEAR(At(10, 10), 200, 1.0);

    test::WriteReliefFile(Path(kReliefWorkFile), header_, std::vector<int16_t>(41 * 41, 0));
    std::vector<TVectorRecord> ring;
    for (int i = 0; i <= 360; ++i) {
        const double a = i * 3.141592653589793 / 180;
        ring.push_back({static_cast<uint8_t>(i == 0 ? 11 : 10), static_cast<float>(10 + 7 * std::cos(a)),
                        static_cast<float>(10 + 7 * std::sin(a)), 0});
    }
    test::WriteRecordFile(Path(kActiveObjectsFile), ring);
    ComputeContourFill(Path("RIDGE.PLI"), 1, false, 0, 0);
    for (int k = 0; k < 12; ++k) {
        const double a = k * 3.141592653589793 / 6;
        for (double r : {6.0, 7.0, 8.0}) {
            const float x = static_cast<float>(std::nearbyint((10 + r * std::cos(a)) * 2) / 2);
            const float y = static_cast<float>(std::nearbyint((10 + r * std::sin(a)) * 2) / 2);
            const double d = std::fabs(std::hypot(x - 10.0, y - 10.0) - 7);
            EXPECT_NEAR(At(x, y), (2 - d) * 100, 2.0) << x << " " << y;
        }
    }
}

}  // namespace
}  // namespace zevo
