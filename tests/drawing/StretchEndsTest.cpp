#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "ContourEditTesting.h"
#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "drawing/StretchEnds.h"
#include "platform/Files.h"
#include "platform/Script.h"

namespace zevo {
namespace {

namespace script = platform::script;
using script::Button;
using test::ClickAt;
using test::Join;
using test::R;

const std::vector<TVectorRecord>& kLine = test::kLineAside;

// Each case: the layer, the clicks (x < 0: the right button), the layer afterwards (the
// edited stretches last).
struct EndCase {
    const char* name;
    std::vector<TVectorRecord> layer;
    std::vector<std::pair<float, float>> clicks;
    std::vector<TVectorRecord> want;
};

class StretchEndsTest : public test::ContourEditTest {
protected:
    void RunCases(const std::vector<EndCase>& cases, void (*command)()) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            SetLayer(c.layer);
            for (const auto& [x, y] : c.clicks) {
                if (x < 0)
                    ClickAt(40, 40, Button::Right);
                else
                    ClickAt(x, y);
            }
            command();
            test::ExpectRecordsFloatEq(Layer(), c.want);
            ExpectBufferEmpty();
        }
    }
    void SetGap(float gap) {
        TGeneralSettings general{};
        ReadParamSection(0, &general, sizeof general);
        general.WidthDistance = gap;
        WriteParamSection(0, &general, sizeof general);
    }
};

TEST_F(StretchEndsTest, ConnectPointsJoinsTheTwoNearestEnds) {
    const std::vector<TVectorRecord> left = {R(11, 10, 10), R(10, 30, 10)};
    const std::vector<TVectorRecord> leftBackwards = {R(11, 30, 10), R(10, 10, 10)};
    const std::vector<TVectorRecord> rightNear = {R(11, 30.03f, 10), R(10, 50, 10)};
    const std::vector<TVectorRecord> rightTouching = {R(11, 30.01f, 10), R(10, 50, 10)};
    const std::vector<TVectorRecord> u = {R(11, 10, 10, 2), R(10, 50, 10), R(10, 50, 50), R(10, 10, 10.01f)};
    RunCases({
        {"ends 0.03 apart: a connecting line", Join(Join(left, rightNear), kLine), {{30, 10}},
         Join(kLine, {R(11, 10, 10), R(10, 30, 10), R(10, 30.03f, 10), R(10, 50, 10)})},
        {"ends 0.01 apart merge", Join(Join(left, rightTouching), kLine), {{30, 10}},
         Join(kLine, {R(11, 10, 10), R(10, 30, 10), R(10, 50, 10)})},
        // Two starts: the second contour is read backwards, all its points op 10.
        {"two starts reverse the second contour", Join(Join(leftBackwards, rightNear), kLine), {{30, 10}},
         Join(kLine, {R(11, 50, 10), R(10, 30.03f, 10), R(10, 30, 10), R(10, 10, 10)})},
        // No other end nearer than its own: the contour closes exactly on its start.
        {"one contour closes", Join(u, kLine), {{10, 10}},
         Join(kLine, {R(11, 10, 10, 2), R(10, 50, 10), R(10, 50, 50), R(10, 10, 10, 2)})},
    }, ConnectPoints);
}

TEST_F(StretchEndsTest, AppendPointFollowsThePickedEnd) {
    const std::vector<TVectorRecord> stretch = {R(11, 10, 10), R(10, 30, 10), R(10, 30, 30)};
    RunCases({
        {"at the end", Join(stretch, kLine), {{30, 30}, {40, 40}},
         Join(kLine, Join(stretch, {R(10, 40, 40)}))},
        // The start picked: the stretch is reversed first, the point follows the old start.
        {"at the start", Join(stretch, kLine), {{10, 10}, {10, 40}},
         Join(kLine, {R(11, 30, 30), R(10, 30, 10), R(10, 10, 10), R(10, 10, 40)})},
        {"cancelled: the stretch comes back as taken", Join(stretch, kLine), {{30, 30}, {-1, -1}},
         Join(kLine, stretch)},
    }, AppendPoint);
}

TEST_F(StretchEndsTest, JoinStretchesJoinsTheNearestOtherEndOrCloses) {
    const std::vector<TVectorRecord> first = {R(11, 10, 10, 4), R(10, 50, 10), R(10, 50, 50)};
    const std::vector<TVectorRecord> second = {R(11, 60, 60), R(10, 80, 60)};
    RunCases({
        // Nearer to the second stretch's start than to the first's own start: joined.
        {"joined at the second stretch's start", Join(Join(first, second), kLine), {{50, 50}, {59, 59}},
         Join(kLine, {R(11, 10, 10, 4), R(10, 50, 10), R(10, 50, 50), R(10, 60, 60), R(10, 80, 60)})},
        // The second stretch's end was nearer: it is reversed so that the end joins.
        {"joined at the second stretch's end", Join(Join(first, second), kLine), {{50, 50}, {79, 61}},
         Join(kLine, {R(11, 10, 10, 4), R(10, 50, 10), R(10, 50, 50), R(10, 80, 60), R(10, 60, 60)})},
        // The second point lies nearest the first stretch's own start: it closes.
        {"closed", Join(Join(first, second), kLine), {{50, 50}, {12, 12}},
         Join(Join(second, kLine), Join(first, {R(10, 10, 10, 4)}))},
        {"cancelled", Join(Join(first, second), kLine), {{50, 50}, {-1, -1}}, Join(Join(second, kLine), first)},
    }, JoinStretches);
}

TEST_F(StretchEndsTest, ShortenStretchEndsTheGapShortOfTheNearestSegment) {
    // The nearest segment is the vertical line x = 40.
    const std::vector<TVectorRecord> wall = {R(11, 40, 0), R(10, 40, 30)};
    struct {
        const char* name;
        float gap;
        std::vector<TVectorRecord> stretch;
        float x, y;
        std::vector<TVectorRecord> want;
    } cases[] = {
        {"crossing end shortened", 2, {R(11, 10, 10), R(10, 30, 10), R(10, 45, 10)}, 45, 10,
         {R(11, 10, 10), R(10, 30, 10), R(10, 38, 10)}},
        {"short end lengthened", 2, {R(11, 10, 10), R(10, 30, 10), R(10, 32, 10)}, 32, 10,
         {R(11, 10, 10), R(10, 30, 10), R(10, 38, 10)}},
        {"the start picked", 2, {R(11, 45, 10, 3), R(10, 60, 10), R(10, 60, 20)}, 45, 10,
         {R(11, 42, 10, 3), R(10, 60, 10), R(10, 60, 20)}},
        // The gap is longer than the way from the neighbour to the line: the end goes onto
        // its neighbour.
        {"gap longer than the last segment", 5, {R(11, 10, 10), R(10, 38, 10), R(10, 39, 10)}, 39, 10,
         {R(11, 10, 10), R(10, 38, 10), R(10, 38, 10)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetGap(c.gap);
        SetLayer(Join(wall, c.stretch));
        ClickAt(c.x, c.y);
        ShortenStretch();
        test::ExpectRecordsNear(Layer(), Join(wall, c.want), 1e-4f);
        ExpectBufferEmpty();
    }
}

TEST_F(StretchEndsTest, ShortenStretchParallelToTheSegmentChangesNothing) {
    const std::vector<TVectorRecord> wall = {R(11, 40, 0), R(10, 40, 30)};
    const std::vector<TVectorRecord> stretch = {R(11, 30, 10), R(10, 30, 20)};
    SetGap(1);
    SetLayer(Join(wall, stretch));
    ClickAt(30, 20);
    ExpectRefused(ShortenStretch, "Kein Schnittpunkt: Linien parallel!", Join(wall, stretch));
}

TEST_F(StretchEndsTest, AStretchThatCannotLeaveTheLayerStaysInIt) {
    const std::vector<TVectorRecord> stretch = {R(11, 10, 10), R(10, 30, 10), R(10, 30, 30)};
    SetLayer(Join(stretch, kLine));
    // The layer without the stretch cannot be written: the stretch stays where it was.
    platform::InjectFault(platform::FileOp::Write, 1, platform::kErrDiskFull, "Layer0.TMP~");
    script::PushBoxAnswer(1);
    bool atStart = true, found = true;
    TakeStretchByEnd(Path("Layer0.TMP"), Path(kActiveObjectsFile), TVectorRecord2D{10, 30, 30}, atStart, found, 100);
    platform::ClearFaults();
    EXPECT_FALSE(found);
    test::ExpectRecordsFloatEq(Layer(), Join(stretch, kLine));
    EXPECT_TRUE(test::ReadRecordFile(Path(kActiveObjectsFile)).empty());
}

TEST_F(StretchEndsTest, AJoinWhoseWorkCopyCannotBeWrittenPutsTheStretchBack) {
    const std::vector<TVectorRecord> stretch = {R(11, 10, 10), R(10, 30, 10), R(10, 30, 30)};
    SetLayer(Join(stretch, kLine));
    ClickAt(30, 30);
    platform::InjectFault(platform::FileOp::Write, 1, platform::kErrDiskFull, "VekAR3");
    script::PushBoxAnswer(1);
    JoinStretches();
    platform::ClearFaults();
    test::ExpectRecordsFloatEq(Layer(), Join(kLine, stretch));
    ExpectBufferEmpty();
}

TEST_F(StretchEndsTest, AnEditedStretchThatCannotGoBackStaysActive) {
    const std::vector<TVectorRecord> stretch = {R(11, 10, 10), R(10, 30, 10), R(10, 30, 30)};
    SetLayer(Join(stretch, kLine));
    ClickAt(30, 30);
    ClickAt(40, 40);
    // Every write to the layer fails once the stretch is out of it (the first write is the
    // layer without the stretch).
    platform::InjectFault(platform::FileOp::Write, 2, platform::kErrDiskFull, "Layer0.TMP", -1);
    script::PushBoxAnswer(1);
    script::PushBoxAnswer(1);
    AppendPoint();
    platform::ClearFaults();
    test::ExpectRecordsFloatEq(Layer(), kLine);
    test::ExpectRecordsFloatEq(test::ReadRecordFile(Path(kActiveObjectsFile)), Join(stretch, {R(10, 40, 40)}));
    EXPECT_EQ(ActiveBufferInUse, 1);
}

TEST_F(StretchEndsTest, ReadingBackwardsMakesEveryPointALine) {
    test::ExpectRecordsFloatEq(ReadBackwards({R(11, 0, 0, 1), R(12, 5, 0, -2), R(10, 5, 5)}),
                               {R(11, 5, 5), R(10, 5, 0, -2), R(10, 0, 0, 1)});
}

}  // namespace
}  // namespace zevo
