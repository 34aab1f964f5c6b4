// The relief edge tracing refuses without relief data and, when its sensitivity question
// does not go on, puts the relief back unchanged and adds no lines.
#include "image/ReliefOutlineTrace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Messages.h"
#include "core/WorkFiles.h"
#include "platform/Script.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "ui/NotAvailable.h"

namespace zevo {
namespace {

namespace script = platform::script;

class ReliefOutlineTraceTest : public test::ProgramFolderTest {};

TEST_F(ReliefOutlineTraceTest, WithoutReliefDataMessageFortyTwo) {
    script::PushBoxAnswer(platform::IDOK);
    TraceReliefOutline();
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(script::BoxesShown()[0].text, GetMessageText(42, -39));
    EXPECT_FALSE(test::PosixFileExists(Path("RELAR0.BAK")));
}

TEST_F(ReliefOutlineTraceTest, ACancelledQuestionRestoresTheReliefAndAddsNoLines) {
    test::WriteReliefFile(Path(kReliefWorkFile), test::Relief16Header(10, 10), std::vector<int16_t>(100, 7));
    test::WriteFileBytes(Path("VekArZw.TMP"), {});
    const std::vector<uint8_t> before = test::ReadFileBytes(Path(kReliefWorkFile));
    script::PushBoxAnswer(platform::IDOK);  // the sensitivity question is not available yet
    TraceReliefOutline();
    EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), before);
    EXPECT_TRUE(test::ReadFileBytes(Path("VekArZw.TMP")).empty());
    ASSERT_NE(LastStandInRoutine, nullptr);
    EXPECT_STREQ(LastStandInRoutine, "AskEdgeSensitivity");
}

}  // namespace
}  // namespace zevo
