// The relief edge tracing: without relief data it refuses; a cancelled sensitivity question
// puts the relief back unchanged and adds no lines; a groove becomes a line along its
// floor in the clipboard file, and the relief is put back after the trace.
#include "image/ReliefOutlineTrace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/Messages.h"
#include "core/WorkFiles.h"
#include "drawing/ScriptedView.h"
#include "platform/Script.h"
#include "support/ReliefTestFiles.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;

class ReliefOutlineTraceTest : public test::ScriptedViewTest {
protected:
    // A V-groove along column 12 of 30 x 25 cells of 0.5 mm from (10, 20).
    std::vector<uint8_t> WriteGroove() {
        TReliefHeader h = test::Relief16Header(30, 25, 0, 12);
        h.CellSizeX = h.CellSizeY = 0.5f;
        h.OriginX = 10.0f;
        h.OriginY = 20.0f;
        std::vector<int16_t> cells;
        for (int r = 0; r < 30; ++r)
            for (int c = 0; c < 25; ++c) cells.push_back(static_cast<int16_t>(std::abs(c - 12)));
        test::WriteReliefFile(Path(kReliefWorkFile), h, cells);
        test::WriteFileBytes(Path("VekArZw.TMP"), {});
        return test::ReadFileBytes(Path(kReliefWorkFile));
    }
};

TEST_F(ReliefOutlineTraceTest, WithoutReliefDataMessageFortyTwo) {
    script::PushBoxAnswer(platform::IDOK);
    TraceReliefOutline();
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(script::BoxesShown()[0].text, GetMessageText(42, -39));
    EXPECT_FALSE(test::PosixFileExists(Path("RELAR0.BAK")));
}

TEST_F(ReliefOutlineTraceTest, ACancelledQuestionRestoresTheReliefAndAddsNoLines) {
    const std::vector<uint8_t> before = WriteGroove();
    test::QueueStages({test::Type(27)});
    TraceReliefOutline();
    EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), before);
    EXPECT_TRUE(test::ReadFileBytes(Path("VekArZw.TMP")).empty());
}

// The groove's floor lies at x = 10 + 12 x 0.5 = 16 mm; the traced line runs along it
// and the relief comes back byte for byte.
TEST_F(ReliefOutlineTraceTest, AGrooveIsTracedAlongItsFloor) {
    const std::vector<uint8_t> before = WriteGroove();
    test::QueueStages({test::Type('3'), test::Type(13)});
    TraceReliefOutline();
    EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), before);
    const std::vector<TVectorRecord> lines = test::BytesToRecords(test::ReadFileBytes(Path("VekArZw.TMP")));
    ASSERT_GE(lines.size(), 2u);
    float lowY = 1e9f, highY = -1e9f;
    for (const TVectorRecord& r : lines) {
        const float x = r.X, y = r.Y;  // the records are packed
        EXPECT_NEAR(x, 16.0f, 0.3f);
        lowY = std::min(lowY, y);
        highY = std::max(highY, y);
    }
    // Rows 3 .. 26 of the 30 are judged: about 12 mm of groove.
    EXPECT_GT(highY - lowY, 8.0f);
}

}  // namespace
}  // namespace zevo
