// The line styles of the active objects: dash lines through the chooser (every dash kept,
// however many the pattern makes), the dot row with its stretched spacing and thinning,
// and the refusal without active objects.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/GeneralSettings.h"
#include "core/ParamStore.h"
#include "core/ToolRecord.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/TestSupport.h"
#include "support/DialogTestScript.h"  // after TestSupport.h, which it uses
#include "support/VectorFiles.h"
#include "toolpath/LineStyles.h"

namespace zevo {
namespace {

namespace script = platform::script;
using test::ClickAt;
using test::QueueStages;
using test::ReadRecordFile;
using test::RecordBytes;
using test::WriteRecordFile;

TVectorRecord R(uint8_t o, float x, float y, float z = 0.0f) { return TVectorRecord{o, x, y, z}; }

constexpr int kOkX = 208, kOkY = 151;  // the chooser's OK

class LineStylesTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadParamStore();
        test::SetUpDialogScreen();
        script::SetDeliverOnWait(true);
        script::MoveMouse(700, 600);
    }
    std::string Active() const { return Path("VekAR1.TMP"); }
    static void StorePattern1(std::initializer_list<float> lengths) {
        TDashPatternSettings s{};
        ReadParamSection(kDashPatternSection, &s, sizeof s);
        s.Chosen = 1;
        TDashPattern& p = s.Patterns[0];
        p = TDashPattern{};
        int i = 0;
        float period = 0;
        for (float l : lengths) {
            p.Lengths[i++] = l;
            period += std::fabs(l);
        }
        p.Count = static_cast<uint8_t>(i);
        p.Period = period;
        WriteParamSection(kDashPatternSection, &s, sizeof s);
    }
};

TEST_F(LineStylesTest, AMetreDashedByTenthsKeepsEveryDash) {
    StorePattern1({0.1f, -0.1f});
    WriteRecordFile(Active(), {R(11, 0, 0), R(10, 1000, 0)});
    ActiveBufferInUse = 1;
    QueueStages({ClickAt(kOkX, kOkY)});
    DashActiveObjects();
    test::FinishStages();
    const auto out = ReadRecordFile(Active());
    ASSERT_EQ(out.size(), 10000u);  // far beyond the 2n + 1000 = 1004 of a fixed output
    const float lastStart = out[out.size() - 2].X, lastEnd = out.back().X;
    EXPECT_NEAR(lastStart, 999.8f, 1e-2);
    EXPECT_NEAR(lastEnd, 999.9f, 1e-2);
    EXPECT_EQ(ActiveBufferInUse, 1);
    EXPECT_FALSE(test::PosixFileExists(Path("VekAR3.TMP")));
}

TEST_F(LineStylesTest, CancellingTheChooserChangesNothing) {
    const std::vector<TVectorRecord> line = {R(11, 0, 0), R(10, 10, 0)};
    WriteRecordFile(Active(), line);
    ActiveBufferInUse = 1;
    QueueStages({ClickAt(358, 151)});
    DashActiveObjects();
    test::FinishStages();
    EXPECT_EQ(RecordBytes(ReadRecordFile(Active())), RecordBytes(line));
}

TEST_F(LineStylesTest, TheDotRowStretchesTheSpacingAndThinsCloseDots) {
    // A 10 mm line and, 1 mm above it, a parallel one: spacing 3 gives dots 3.333 apart
    // from each start (three spacings, the last ending at the line's end); those of the
    // second line lie too close to the first line's.
    WriteRecordFile(Active(), {R(11, 0, 0), R(10, 10, 0), R(11, 0, 1), R(10, 10, 1)});
    ActiveBufferInUse = 1;
    QueueStages({test::Type('3'), test::Type('\r')});
    EXPECT_TRUE(MakeDotRowFromActive());
    test::FinishStages();
    const auto out = ReadRecordFile(Active());
    ASSERT_EQ(out.size(), 6u);
    const float want[3] = {0, 10.0f / 3, 20.0f / 3};
    for (size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(out[2 * k].Op, op::ContourStart);
        EXPECT_EQ(out[2 * k + 1].Op, op::Point);
        const float x = out[2 * k].X, y = out[2 * k].Y;
        EXPECT_NEAR(x, want[k], 1e-3);
        EXPECT_EQ(y, 0);
    }
    TGeneralSettings s{};
    ReadParamSection(kGeneralSection, &s, sizeof s);
    EXPECT_EQ(+s.DotSpacing, 3.0f);
}

TEST_F(LineStylesTest, WithoutActiveObjectsEveryItemShowsMessage82) {
    WriteRecordFile(Active(), {R(11, 0, 0), R(10, 10, 0)});
    ActiveBufferInUse = 0;
    script::PushBoxAnswer(platform::IDOK);
    script::PushBoxAnswer(platform::IDOK);
    DashActiveObjects();
    EXPECT_FALSE(MakeDotRowFromActive());
    ASSERT_EQ(script::BoxesShown().size(), 2u);
    EXPECT_NE(script::BoxesShown()[0].text.find("Objekte"), std::string::npos);
    ActiveBufferInUse = 1;
    WriteRecordFile(Active(), {R(11, 0, 0)});  // fewer than 2 records
    script::PushBoxAnswer(platform::IDOK);
    EXPECT_FALSE(MakeDotRowFromActive());
    EXPECT_EQ(script::BoxesShown().size(), 3u);
}

}  // namespace
}  // namespace zevo
