/*
 * Plays scripted mouse strokes into FreehandLine and checks the record file it leaves and the
 * closed flag it returns. Stroke queues the stages, runs the function on STROKE.TMP and reads the
 * file back, so a test is mostly a list of positions in mm. These pass through screen pixels at 2
 * per mm, which is why coordinates are compared within about half a millimetre. The view, the
 * cursor settings and the snapping hook are globals: SetUp fixes the ones the strokes depend on,
 * and TearDown puts the hook back.
 */
#include "toolpath/FreehandLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/WorkFiles.h"
#include "platform/Script.h"
#include "support/DialogTestScript.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "support/ViewScreen.h"
#include "ui/CursorTracking.h"
#include "ui/GraphicToolbar.h"
#include "ui/Panels.h"
#include "ui/PointSnapping.h"
#include "ui/RedrawModes.h"
#include "ui/ViewFurniture.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

namespace script = platform::script;
using test::MoveTo;
using test::Press;
using test::Release;
using test::UserStage;

// The graphics area shows the plate at 2 pixels per mm, as in the point input tests.
class FreehandLineTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadOrSaveParamStore(true);
        SetAllParamDefaults();
        test::SetUpDialogScreen();
        HeaderHeight = 52;
        MenuPanelRect = TScreenRect{1, 848, 52, 1023, 500};
        PlateRect = TWorldRect{0, 0.0f, 0.0f, 0, 100.0f, 353.5f};
        SetViewWindow(PlateRect);
        // The stage positions and tolerances assume this scale. A fatal failure here also keeps
        // the test body from running.
        ASSERT_EQ(ViewScaleX, 2.0f);
        LayoutGraphicToolbar();
        CursorShape = 2;
        GridVisible = 0;
        // A capture circle turns guide-line snapping off, so tests start without one and set a
        // radius when they need it.
        CursorCircleRadiusPx = 0;
        MouseButtons = 0;
        test::FillPattern();
    }
    void TearDown() override {
        // The hook is global, so a replacement left in place would also act in later tests. The
        // cast names the signature wanted, in case the function has overloads.
        SnapPointToGuideLinesTestSeam = static_cast<void (*)(TVectorRecord&)>(SnapPointToGuideLines);
        ViewEvent = 0;
        ResetParamStore();
        ProgramFolderTest::TearDown();
    }
    static int SX(float x) { return test::ScreenXOf(x); }
    static int SY(float y) { return test::ScreenYOf(y); }
    static UserStage At(float x, float y) { return MoveTo(SX(x), SY(y)); }

    std::vector<TVectorRecord> Stroke(const std::vector<UserStage>& stages, uint8_t flags, bool& closed) {
        // The stages must be queued before the call, because FreehandLine takes its mouse input
        // from them while it runs.
        test::QueueStages(stages);
        FreehandLine(Path("STROKE.TMP"), flags, closed);
        test::FinishStages();
        // A test may draw several strokes, and each must begin with no button held.
        MouseButtons = 0;
        return test::ReadRecordFile(Path("STROKE.TMP"));
    }
    // A square stroke from (20, 20) that comes back to 1.5 mm beside its start.
    static std::vector<UserStage> SquareStroke() {
        // The path runs right, up, left and down in steps of 1 mm, or 2 pixels. It stops at (20,
        // 22) and then moves to (21.5, 20.5), about 1.6 mm from the start, so closing has to
        // bridge a real gap.
        std::vector<UserStage> stages = {Press(SX(20), SY(20))};
        for (int i = 1; i <= 20; ++i) stages.push_back(At(20 + i, 20));
        for (int i = 1; i <= 20; ++i) stages.push_back(At(40, 20 + i));
        for (int i = 1; i <= 20; ++i) stages.push_back(At(40 - i, 40));
        for (int i = 1; i <= 18; ++i) stages.push_back(At(20, 40 - i));
        stages.push_back(At(21.5f, 20.5f));
        stages.push_back(Release(SX(21.5f), SY(20.5f)));
        return stages;
    }
};

TEST_F(FreehandLineTest, AStrokeBackToItsStartEndsClosedExactlyOnIt) {
    // The three bytes are a marker: any write to the scratch file would change them.
    const std::vector<uint8_t> scratchBefore = {1, 2, 3};
    test::WriteFileBytes(Path(kScratchFile), scratchBefore);
    bool closed = false;
    const auto r = Stroke(SquareStroke(), kFreehandDraw, closed);
    EXPECT_TRUE(closed);
    ASSERT_GE(r.size(), 60u);
    EXPECT_EQ(r.front().Op, op::ContourStart);
    EXPECT_EQ(+r.front().Z, 0.0f);
    for (size_t i = 1; i < r.size(); ++i) EXPECT_EQ(r[i].Op, op::Point);
    // Compared exactly, because a closed stroke must end on the start point itself and not merely
    // near it.
    EXPECT_EQ(+r.back().X, +r.front().X);
    EXPECT_EQ(+r.back().Y, +r.front().Y);
    EXPECT_NEAR(+r.front().X, 20, 0.5);
    EXPECT_NEAR(+r.front().Y, 20, 0.5);
    // Without smoothing the scratch file is not touched.
    EXPECT_EQ(test::ReadFileBytes(Path(kScratchFile)), scratchBefore);
}

// Every file of the folder but the stroke and the scratch file, with its bytes.
std::map<std::string, std::vector<uint8_t>> OtherFiles(const std::string& folder) {
    // Keyed by full path with the contents as value, so a file that was added, removed or changed
    // makes two snapshots differ.
    std::map<std::string, std::vector<uint8_t>> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file() || name == "STROKE.TMP" || name == kScratchFile) continue;
        files[entry.path().string()] = test::ReadFileBytes(entry.path().string());
    }
    return files;
}

TEST_F(FreehandLineTest, SmoothedStrokeStaysClosedOnItsStartWithFewerPoints) {
    bool closed = false;
    const auto raw = Stroke(SquareStroke(), 0, closed);
    ASSERT_TRUE(closed);
    // Taken after the raw stroke, so a difference can come only from the smoothed one.
    const auto before = OtherFiles(Folder());
    const auto smooth = Stroke(SquareStroke(), kFreehandDraw | kFreehandSmooth, closed);
    // Compared inside EXPECT_TRUE so that a failure does not print the bytes of whole files.
    EXPECT_TRUE(OtherFiles(Folder()) == before);
    EXPECT_TRUE(closed);
    ASSERT_GE(smooth.size(), 5u);
    EXPECT_EQ(smooth.front().Op, op::ContourStart);
    EXPECT_EQ(+smooth.back().X, +smooth.front().X);
    EXPECT_EQ(+smooth.back().Y, +smooth.front().Y);
    EXPECT_LE(smooth.size(), raw.size());
    // The corners of the square are kept.
    bool corner = false;
    // Only the corner at (40, 40) is looked for. The 0.6 mm margin is slightly more than one
    // pixel.
    for (const auto& p : smooth) corner |= std::fabs(p.X - 40) < 0.6 && std::fabs(p.Y - 40) < 0.6;
    EXPECT_TRUE(corner);
}

TEST_F(FreehandLineTest, AnOpenStrokeEndsWhereTheButtonIsReleased) {
    // Starts as true, so the check below proves that the call clears it.
    bool closed = true;
    const auto r = Stroke({Press(SX(10), SY(10)), At(15, 12), At(20, 15), Release(SX(30), SY(15))}, 0, closed);
    EXPECT_FALSE(closed);
    // Press, two moves and release give one record each. The release counts because it is 10 mm
    // from the last move.
    ASSERT_EQ(r.size(), 4u);
    EXPECT_NEAR(+r.back().X, 30, 0.5);
}

TEST_F(FreehandLineTest, GuideLinesSnapOnlyWithoutACaptureCircle) {
    // Stands in for the guide lines by rounding Y to a multiple of 5: 11 / 5 = 2.2 becomes 2, so Y
    // is 10, and 12 gives 10 as well.
    SnapPointToGuideLinesTestSeam = [](TVectorRecord& p) {
        p.Y = std::round(p.Y / 5) * 5;
        p.Op = 10;
    };
    bool closed = false;
    auto r = Stroke({Press(SX(10), SY(10)), At(15, 11), At(20, 12), Release(SX(20), SY(12))}, 0, closed);
    // Four stages give three records, because the release is at the position of the last move and
    // adds no point.
    ASSERT_EQ(r.size(), 3u);  // the points move onto the line Y = 10
    EXPECT_EQ(+r[1].Y, 10.0f);
    EXPECT_EQ(+r[2].Y, 10.0f);
    CursorCircleRadiusPx = 5;
    r = Stroke({Press(SX(10), SY(10)), At(15, 11), Release(SX(15), SY(11))}, 0, closed);
    ASSERT_EQ(r.size(), 2u);
    // The margin of 0.5 around 11 excludes 10, so a snapped point would fail here.
    EXPECT_NEAR(+r[1].Y, 11.0f, 0.5f);
}

TEST_F(FreehandLineTest, TheRightButtonLeavesAnEmptyFile) {
    bool closed = true;
    const auto r = Stroke({test::ClickAt(SX(10), SY(10), script::Button::Right)}, 0, closed);
    EXPECT_FALSE(closed);
    EXPECT_TRUE(r.empty());
    // Tells a file that exists without records from one that was never created.
    EXPECT_TRUE(test::PosixFileExists(Path("STROKE.TMP")));
}

}  // namespace
}  // namespace zevo
