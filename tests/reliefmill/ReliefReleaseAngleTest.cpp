// The release angle: the floor question, the lowered floor, and the relief put back from
// its undo copy when a step fails.
#include "reliefmill/ReliefReleaseAngle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/GeneralSettings.h"
#include "core/ParamStore.h"
#include "core/WorkFiles.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

namespace script = platform::script;

TReleaseAngleSettings g_form;
uint8_t g_formExit = 8;

void AnswerForm(const std::string&, TParamForm& form, int16_t, const std::string&, int16_t, int16_t) {
    form[0].Value = g_form.angle;
    form[1].Value = static_cast<float>(g_form.flatten);
    form[2].Value = g_form.height;
    form[3].Value = static_cast<float>(g_form.traceAndSweep);
    form[4].Value = static_cast<float>(g_form.base);
    form[kParamFormFields - 1].Decimals = g_formExit;
}

// A block 5 mm high on a floor at 0: 20 x 20 cells, the block in the middle 10 x 10.
constexpr int kSide = 20;
bool InBlock(int r, int c) { return r >= 5 && r < 15 && c >= 5 && c < 15; }

class ReliefReleaseAngleTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadOrSaveParamStore(true);
        SetAllParamDefaults();
        ReleaseAngleFormTestSeam = AnswerForm;
        g_form = TReleaseAngleSettings{};
        g_formExit = 8;
        ReliefZAbsolute = 1;
        std::vector<int16_t> cells;
        for (int r = 0; r < kSide; ++r)
            for (int c = 0; c < kSide; ++c) cells.push_back(InBlock(r, c) ? 500 : 0);
        test::WriteReliefFile(Path(kReliefWorkFile), test::Relief16Header(kSide, kSide, 0, 500), cells);
        before_ = test::ReadFileBytes(Path(kReliefWorkFile));
    }
    void TearDown() override {
        ReleaseAngleFormTestSeam = nullptr;
        ResetParamStore();
        ProgramFolderTest::TearDown();
    }
    std::vector<uint8_t> before_;
};

TEST_F(ReliefReleaseAngleTest, AngleZeroLowersTheFloorByTheHeightAndTracesNothing) {
    g_form.angle = 0;
    g_form.height = 3.0f;
    g_form.flatten = 1;
    g_form.traceAndSweep = 1;
    EXPECT_TRUE(AddReliefReleaseAngle());
    const TReliefHeader h = test::ReadHeaderBytes(Path(kReliefWorkFile));
    const std::vector<int16_t> cells = test::ReadReliefCells(Path(kReliefWorkFile));
    ASSERT_EQ(cells.size(), static_cast<size_t>(kSide * kSide));
    for (int r = 0; r < kSide; ++r)
        for (int c = 0; c < kSide; ++c) {
            const float z = static_cast<float>(cells[static_cast<size_t>(r * kSide + c)]) * h.ZStep + h.OriginZ;
            ASSERT_NEAR(z, InBlock(r, c) ? 5.0f : -3.0f, h.ZStep) << r << "," << c;
        }
    EXPECT_FALSE(platform::FileExists(Path(kActiveObjectsFile))) << "no outline was traced";
    EXPECT_EQ(test::ReadFileBytes(Path("RELAR0.BAK")), before_);
    EXPECT_FALSE(platform::FileExists(Path(kReleaseCopyFile)));
    // The settings went into section 48 with the offset mode of the form.
    TReliefTiltSettings section{};
    ReadParamSection(kReliefTiltSection, &section, sizeof section);
    const TReleaseAngleSettings stored = ReleaseSettingsOf(section);
    EXPECT_FLOAT_EQ(stored.height, 3.0f);
    EXPECT_EQ(stored.offsetMode, 2);
}

TEST_F(ReliefReleaseAngleTest, AFailingStepPutsTheReliefBack) {
    g_form.angle = 0;
    g_form.height = 3.0f;
    // The new working file cannot be written: the floor step fails.
    platform::InjectFault(platform::FileOp::Write, 1, 28, "RELAR0.TMR");
    script::PushBoxAnswer(platform::IDOK);
    script::PushBoxAnswer(platform::IDOK);
    AddReliefReleaseAngle();
    platform::ClearFaults();
    EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), before_);
    EXPECT_EQ(test::ReadFileBytes(Path("RELAR0.BAK")), before_);
}

TEST_F(ReliefReleaseAngleTest, ACancelledFormOrNoFloorChangesNothing) {
    g_formExit = 3;
    EXPECT_FALSE(AddReliefReleaseAngle());
    EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), before_);

    // High borders: no floor; the question answered No ends before the form.
    g_formExit = 8;
    g_form.height = 3.0f;
    test::WriteReliefFile(Path(kReliefWorkFile), test::Relief16Header(kSide, kSide, 0, 500),
                          std::vector<int16_t>(kSide * kSide, 500));
    const std::vector<uint8_t> high = test::ReadFileBytes(Path(kReliefWorkFile));
    script::PushBoxAnswer(platform::IDNO);
    EXPECT_FALSE(AddReliefReleaseAngle());
    EXPECT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), high);
}

TEST(ClassifyFloorRowTest, RowsScoreByTheirBordersAndInnerCells) {
    TReliefHeader h{};
    h.MinRaw = 0;
    h.MaxRaw = 100;  // the level is 10
    struct Case {
        std::vector<int16_t> row;
        int want;
    };
    const Case cases[] = {
        {{0, 50, 0}, 2},      // a hill between low borders
        {{0, 0, 0, 0}, 1},    // flat floor
        {{10, 50, 0}, 0},     // a border at the level
        {{0, 5}, 1},          // two cells
        {{5, 3, 2, 5}, 1},    // a dip
        {{0, 0, 60, 9}, 2},   // higher than the last border
    };
    for (const Case& c : cases) {
        h.Columns = static_cast<int32_t>(c.row.size());
        EXPECT_EQ(ClassifyFloorRow(h, c.row.data()), c.want);
    }
}

}  // namespace
}  // namespace zevo

namespace zevo {
namespace {

// With an angle and trace-and-sweep the outline just above the lowered floor is traced
// into "VekAR1.TMP" and a rim is swept along it; the slope profile is deleted afterwards.
TEST_F(ReliefReleaseAngleTest, AnAngleTracesTheOutlineAndSweepsARim) {
    // A block large enough for the outline tracer: 80 x 80 cells of 0.25 mm on 160 x 160.
    constexpr int kBig = 160;
    std::vector<int16_t> big;
    for (int r = 0; r < kBig; ++r)
        for (int c = 0; c < kBig; ++c) big.push_back(r >= 40 && r < 120 && c >= 40 && c < 120 ? 500 : 0);
    TReliefHeader bh = test::Relief16Header(kBig, kBig, 0, 500);
    bh.CellSizeX = bh.CellSizeY = 0.25f;
    test::WriteReliefFile(Path(kReliefWorkFile), bh, big);
    g_form.angle = 30.0f;
    g_form.height = 2.0f;
    g_form.traceAndSweep = 1;
    EXPECT_TRUE(AddReliefReleaseAngle());
    EXPECT_EQ(CalcErrorCode, 0);
    EXPECT_FALSE(platform::FileExists(Path(kReleaseProfileFile)));
    EXPECT_GT(platform::FileExists(Path(kActiveObjectsFile)) ? test::ReadFileBytes(Path(kActiveObjectsFile)).size() : 0u,
              0u);
    const TReliefHeader h = test::ReadHeaderBytes(Path(kReliefWorkFile));
    const std::vector<int16_t> cells = test::ReadReliefCells(Path(kReliefWorkFile));
    ASSERT_EQ(cells.size(), static_cast<size_t>(kBig * kBig));
    // The block keeps its top; a far corner lies on the lowered floor.
    EXPECT_NEAR(cells[static_cast<size_t>(80 * kBig + 80)] * h.ZStep + h.OriginZ, 5.0f, 0.05f);
    EXPECT_NEAR(cells[0] * h.ZStep + h.OriginZ, -2.0f, 0.05f);
}

}  // namespace
}  // namespace zevo
