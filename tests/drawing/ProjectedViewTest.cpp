// The helix written into a vector file and the isometric view of a whole file.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "drawing/ProjectedView.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "support/ViewScreen.h"

namespace zevo {
namespace {

namespace script = platform::script;
constexpr float kPi = 3.14159265358979f;

class ProjectedViewTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadParamStore();
        OpenMessageFile();
        test::SetUpPickingScreen();
    }
};

TEST_F(ProjectedViewTest, HelixOfHalfATurnRisesToItsDepth) {
    test::WriteRecordFile(Path("HELIX.TMP"), {{op::Point, 1, 1, 1}});
    // Two degrees in radians. With a rise of 2 per turn, depth 1 is reached after half a turn,
    // which is 90 steps.
    const float step = 2.0f * kPi / 180.0f;
    ASSERT_TRUE(WriteHelixToFile(WorkFolder + "HELIX.TMP", 10, 20, 5, 0, step, 2, 1));
    const auto r = test::ReadRecordFile(Path("HELIX.TMP"));
    // One old record, the contour start and about 90 helix points; the range leaves room for float
    // rounding at the last step.
    ASSERT_GE(r.size(), 90u);
    ASSERT_LE(r.size(), 92u);
    EXPECT_EQ(r[0].Op, op::Point);  // appended behind what the file held
    EXPECT_EQ(r[1].Op, op::ContourStart);
    EXPECT_NEAR(r[1].X, 15.0f, 1e-4);
    EXPECT_NEAR(r[1].Y, 20.0f, 1e-4);
    // Begins at the second helix record and compares each Z with the one before, so the first
    // comparison is against the contour start.
    for (size_t i = 2; i < r.size(); ++i) {
        EXPECT_EQ(r[i].Op, op::Point3D) << i;
        EXPECT_GT(+r[i].Z, +r[i - 1].Z) << i;
        EXPECT_NEAR(std::hypot(r[i].X - 10, r[i].Y - 20), 5.0f, 1e-3) << i;
    }
    EXPECT_LE(+r.back().Z, 1.0f);
    // One step rises by 2 * 2 / 360, about 0.011, so the helix may end at most one step short of
    // its depth and never below it.
    EXPECT_GT(+r.back().Z, 1.0f - 2.0f * step / (2 * kPi));
    EXPECT_LT(+r[2].Y, 20.0f);  // clockwise: the second point lies below the start
}

TEST_F(ProjectedViewTest, HelixRefusesTinyValuesWithoutTouchingTheFile) {
    // Each call has a single value that is too small, in turn the radius, the step angle, the rise
    // per turn and the depth, so every limit is tested by itself.
    EXPECT_FALSE(WriteHelixToFile(WorkFolder + "NONE.TMP", 0, 0, 0.009f, 0, 0.1f, 2, 1));
    EXPECT_FALSE(WriteHelixToFile(WorkFolder + "NONE.TMP", 0, 0, 1, 0, kPi / 2000.0f, 2, 1));
    EXPECT_FALSE(WriteHelixToFile(WorkFolder + "NONE.TMP", 0, 0, 1, 0, 0.1f, 0.009f, 1));
    EXPECT_FALSE(WriteHelixToFile(WorkFolder + "NONE.TMP", 0, 0, 1, 0, 0.1f, 2, 0.009f));
    EXPECT_FALSE(test::PosixFileExists(Path("NONE.TMP")));
}

TEST_F(ProjectedViewTest, IsometricViewStopsAfterTheBlockWhenEscIsConfirmed) {
    std::vector<TVectorRecord> records;
    // Every tenth record starts a contour, and the remainders keep X and Y below 97 and 89, inside
    // the bounds given further down.
    for (int i = 0; i < 12000; ++i)
        records.push_back({static_cast<uint8_t>(i % 10 == 0 ? op::ContourStart : op::Point),
                           static_cast<float>(i % 97), static_cast<float>(i % 89), 1.0f});
    test::WriteRecordFile(Path("ISO.TMP"), records);
    const TExtentsPair bounds{{op::ExtentsMin, 0, 0, 0}, {op::ExtentsMax, 100, 100, 2}};
    bool escaped = false;
    script::SetDeliverOnWait(false);  // the key waits while the file is drawn
    script::TypeChar(27);
    script::SetDeliverOnWait(true);
    // Queued before the drawing starts, because the question comes up inside the call.
    script::PushBoxAnswer(platform::IDYES);  // the question whether to stop
    DrawVectorFileIsometric(WorkFolder + "ISO.TMP", bounds, escaped);
    EXPECT_TRUE(escaped);
    ASSERT_EQ(script::BoxesShown().size(), 1u);

    // The flag is still true from the first run. With no key waiting the call has to clear it
    // itself.
    DrawVectorFileIsometric(WorkFolder + "ISO.TMP", bounds, escaped);
    EXPECT_FALSE(escaped);
}

}  // namespace
}  // namespace zevo
