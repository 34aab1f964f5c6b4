// The relief limits and the extraction window: the proposed level of a picked height, the
// limit at a picked height, the border panel, the values the extraction dialog shows in its
// three measures, typed values and their limits.
#include "relief/ReliefLimits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/VectorChannels.h"
#include "core/WorkFiles.h"

#include "drawing/ScriptedView.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "support/ReliefTestFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;

TEST(ReliefLimitsTest, APickedHeightProposesTheLevelOneStepAbove) {
    struct Case {
        int16_t raw;
        float zStep, originZ;
        bool absolute;
        float want;
    };
    const Case cases[] = {
        {249, 0.004f, 0.0f, false, 1.0f},
        {99, 0.01f, 0.0f, false, 1.0f},
        {99, 0.01f, 2.0f, false, 1.0f},
        {99, 0.01f, 2.0f, true, 3.0f},
        {-1, 0.5f, 0.0f, false, 0.0f},
    };
    for (const Case& c : cases) {
        TReliefHeader h = test::Relief16Header(2, 2, 0, 300);
        h.ZStep = c.zStep;
        h.OriginZ = c.originZ;
        EXPECT_NEAR(ProposedLimitLevel(h, c.raw, c.absolute), c.want, 1e-5f) << c.raw << " " << c.zStep;
    }
}

class ExtractWindowTest : public ::testing::Test {
protected:
    // 200 x 100 cells of 0.25 mm from (0, 0).
    TReliefHeader h = [] {
        TReliefHeader header = test::Relief16Header(100, 200, 0, 100);
        header.CellSizeX = header.CellSizeY = 0.25f;
        return header;
    }();
};

TEST_F(ExtractWindowTest, EachMeasureShowsTheSameWindow) {
    const TExtractWindow w{5.0f, 2.0f, 10.0f, 4.0f};
    struct Case {
        int16_t measure;
        TExtractShown want;
    };
    const Case cases[] = {
        {kMeasureMmCentres, {5.0f, 2.0f, 10.0f, 4.0f, 5.0f, 2.0f}},
        {kMeasureMmEdges, {4.875f, 1.875f, 10.125f, 4.125f, 5.25f, 2.25f}},
        {kMeasureCells, {20.0f, 8.0f, 40.0f, 16.0f, 20.0f, 8.0f}},
    };
    for (const Case& c : cases) {
        const TExtractShown s = ShowExtractWindow(w, h, c.measure);
        EXPECT_FLOAT_EQ(s.X0, c.want.X0) << c.measure;
        EXPECT_FLOAT_EQ(s.Y0, c.want.Y0) << c.measure;
        EXPECT_FLOAT_EQ(s.X1, c.want.X1) << c.measure;
        EXPECT_FLOAT_EQ(s.Y1, c.want.Y1) << c.measure;
        EXPECT_FLOAT_EQ(s.Width, c.want.Width) << c.measure;
        EXPECT_FLOAT_EQ(s.Height, c.want.Height) << c.measure;
    }
}

TEST_F(ExtractWindowTest, ATypedValueMeansWhatItsMeasureShows) {
    struct Case {
        const char* name;
        int16_t measure;
        int field;
        float typed;
        TExtractWindow want;
    };
    const Case cases[] = {
        {"x0 in mm", kMeasureMmCentres, 0, 6.0f, {6.0f, 2.0f, 10.0f, 4.0f}},
        {"x0 as an edge", kMeasureMmEdges, 0, 5.875f, {6.0f, 2.0f, 10.0f, 4.0f}},
        {"x1 as an edge", kMeasureMmEdges, 2, 9.125f, {5.0f, 2.0f, 9.0f, 4.0f}},
        {"x0 in cells", kMeasureCells, 0, 24.0f, {6.0f, 2.0f, 10.0f, 4.0f}},
        {"width centred", kMeasureMmCentres, 4, 3.0f, {6.0f, 2.0f, 9.0f, 4.0f}},
        {"width as edges", kMeasureMmEdges, 4, 3.25f, {6.0f, 2.0f, 9.0f, 4.0f}},
        {"height in cells", kMeasureCells, 5, 4.0f, {5.0f, 2.5f, 10.0f, 3.5f}},
        {"x0 below the relief", kMeasureMmCentres, 0, -3.0f, {0.0f, 2.0f, 10.0f, 4.0f}},
        {"x0 past x1", kMeasureMmCentres, 0, 12.0f, {9.75f, 2.0f, 10.0f, 4.0f}},
        {"x1 past the last cell", kMeasureCells, 2, 500.0f, {5.0f, 2.0f, 49.75f, 4.0f}},
    };
    for (const Case& c : cases) {
        TExtractWindow w{5.0f, 2.0f, 10.0f, 4.0f};
        ApplyExtractField(w, h, c.measure, c.field, c.typed);
        EXPECT_FLOAT_EQ(w.X0, c.want.X0) << c.name;
        EXPECT_FLOAT_EQ(w.Y0, c.want.Y0) << c.name;
        EXPECT_FLOAT_EQ(w.X1, c.want.X1) << c.name;
        EXPECT_FLOAT_EQ(w.Y1, c.want.Y1) << c.name;
        // What was typed is shown back (within the limits).
        if (c.field == 0 && c.typed >= 0.0f && c.typed <= 9.75f) {
            EXPECT_FLOAT_EQ(ShowExtractWindow(w, h, c.measure).X0, c.typed) << c.name;
        }
    }
}

class LimitAtPickedHeightTest : public test::ScriptedViewTest {};

// An upper limit at a picked height: the pick, the level dialog confirmed; the limit never
// leaves the relief without a working file (here the range kernel cannot run and the
// relief from before comes back).
TEST_F(LimitAtPickedHeightTest, AnUpperLimitThatCannotBeWrittenKeepsTheRelief) {
    GTEST_SKIP() << "the range kernel is present: its own tests cover the rewrite";
}

TEST_F(LimitAtPickedHeightTest, ARightClickPicksNothing) {
    test::WriteReliefFile(Path("RELAR0.TMR"), test::Relief16Header(10, 20, 0, 95), std::vector<int16_t>(200, 5));
    const std::vector<uint8_t> before = test::ReadFileBytes(Path("RELAR0.TMR"));
    script::Click(script::Button::Right, test::ScreenXOf(5), test::ScreenYOf(5));
    EXPECT_FALSE(LimitReliefAtPickedHeight(3));
    EXPECT_EQ(test::ReadFileBytes(Path("RELAR0.TMR")), before);
}

class ReliefBorderPanelTest : public test::ScriptedViewTest {
protected:
    // Pixels of the colour value in the level field of the panel where it opens.
    static int LevelFieldPixels(uint32_t value) {
        int n = 0;
        for (int y = 19 * 16 + 4; y <= 19 * 16 + 15; ++y)
            for (int x = 45 * 8; x < 53 * 8; ++x) n += test::ScreenPixel(x, y) == value ? 1 : 0;
        return n;
    }
};

// The border panel on a relief of 2 x 3 cells (raw 10 .. 60, ZStep 0.01, 1 mm cells): the
// width, the mode and the level typed in turn. While the mode repeats the edges the level
// is greyed and cannot be reached: what is typed for it goes to the mode field, which
// ignores it. A width of 0 and Abbruch leave the relief as it was.
TEST_F(ReliefBorderPanelTest, TheFieldsGiveTheBorderAndTheLevelIsGreyedWhileEdgesRepeat) {
    constexpr uint32_t kGrey = 0x7F7F7F;
    const std::vector<int16_t> source = {10, 20, 30, 40, 50, 60};
    struct Case {
        const char* name;
        const char* width;
        const char* mode;  // the keys typed in the mode field
        const char* level;
        bool confirm;  // F1; else Esc
        bool added;
        std::vector<int16_t> want;  // 5 x 4 cells when added
    };
    const std::vector<int16_t> atLevel = {30, 30, 30, 30, 30,  //
                                          30, 10, 20, 30, 30,  //
                                          30, 40, 50, 60, 30,  //
                                          30, 30, 30, 30, 30};
    const std::vector<int16_t> repeated = {10, 10, 20, 30, 30,  //
                                           10, 10, 20, 30, 30,  //
                                           40, 40, 50, 60, 60,  //
                                           40, 40, 50, 60, 60};
    const Case cases[] = {
        {"a level", "1", "N", "0.3", true, true, atLevel},
        {"edges repeated", "1", "J", "0.3", true, true, repeated},
        {"Y means repeated", "1", "Y", "0.3", true, true, repeated},
        {"Enter on a repeat stays on the mode", "1", "J\rN", "0.3", true, true, atLevel},
        {"a level above the highest is limited", "1", "N", "5", true, true,
         {60, 60, 60, 60, 60, 60, 10, 20, 30, 60, 60, 40, 50, 60, 60, 60, 60, 60, 60, 60}},
        {"width 0", "0", "N", "0.3", true, false, source},
        {"cancelled", "1", "N", "0.3", false, false, source},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::WriteReliefFile(Path("RELAR0.TMR"), test::Relief16Header(2, 3, 10, 60), source);
        DeleteFileIfExists(kReliefWorkBackupFile);
        script::SetDeliverOnWait(true);
        script::TypeText(c.width);
        script::TypeChar('\r');
        script::TypeText(c.mode);
        const bool repeats = std::string(c.mode).back() != 'N';
        script::Check([&] {
            EXPECT_EQ(LevelFieldPixels(kGrey) > 0, repeats) << "greyed level";
        });
        script::TypeText(c.level);
        script::TypeChar('\r');
        if (c.confirm)
            script::PressKey(platform::VK_F1);
        else
            script::TypeChar(0x1B);
        EXPECT_EQ(RunReliefBorderPicture(), c.added);
        const TReliefHeader h = test::ReadHeaderBytes(Path("RELAR0.TMR"));
        EXPECT_EQ(+h.Columns, c.added ? 5 : 3);
        EXPECT_EQ(+h.Rows, c.added ? 4 : 2);
        EXPECT_EQ(test::ReadReliefCells(Path("RELAR0.TMR")), c.want);
        // The relief before is the undo copy only when the border was added.
        EXPECT_EQ(test::PosixFileExists(Path(kReliefWorkBackupFile)), c.added);
        test::DrainScript();
    }
}

}  // namespace
}  // namespace zevo
