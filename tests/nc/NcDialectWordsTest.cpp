// One fixed script of machine-function calls run for every dialect, its words compared
// with the checked-in transcript of that dialect (tests/fixtures/nc/words).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "nc/NcCoolant.h"
#include "nc/NcPositioning.h"
#include "nc/NcSpindleFeed.h"
#include "nc/NcTestSupport.h"
#include "nc/NcToolCall.h"
#include "nc/ToolChange.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"

namespace zevo {
namespace {

namespace script = platform::script;

class NcDialectWordsTest : public test::ProgramFolderTest {};

std::string Number(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
    return text;
}

// The script: positionings that change three, one, two and three axes, tool calls 5 and
// 1003, speeds 0 and 24000, feeds 0.005 and 2.4, coolant on and off twice, then a rapid
// positioning with the tool staying and one that asks for another tool.
std::string RunScript(int dialect, const TNcParamBlock& block) {
    auto state = test::MakeNcState(dialect, block);
    TNcGeneratorState& s = *state;
    std::string out;
    const auto line = [&out](const std::string& label, const NcText& text) {
        out += label + ": \"" + test::Visible(text.view()) + "\"\n";
    };
    const auto emitted = [&out, &s](const std::string& label, size_t from) {
        out += label + ": \"" + test::Visible(test::BufferedText(s).substr(from)) + "\"\n";
    };

    const struct {
        float x, y, z;
    } moves[] = {{10, 20, 5}, {10, 20.0004f, 6}, {15, 25, 6}, {-2.5f, 0.125f, -1}};
    for (const auto& m : moves)
        line("position " + Number(m.x) + " " + Number(m.y) + " " + Number(m.z),
             WritePositioningBlock(TVectorRecord{op::Point, m.x, m.y, m.z}, s));

    s.ToolName = "";
    for (int32_t tool : {5, 1003}) {
        s.CurrentToolNumber = tool;
        line("tool call " + std::to_string(tool), WriteToolCall(s));
    }
    for (float speed : {0.0f, 24000.0f}) {
        s.CurrentSpeed = speed;
        const NcText words = WriteSpindleSpeed(s);
        line("speed " + Number(speed) + " (kept " + Number(s.CurrentSpeed) + ")", words);
    }
    for (float feed : {0.005f, 2.4f}) {
        s.LastFeed = feed;
        line("feed " + Number(feed), WriteFeed(s));
    }
    for (int i = 0; i < 2; ++i) {
        s.ParamBlock.CoolantOn = 1;
        line("coolant on", WriteCoolantBlock(s));
        s.ParamBlock.CoolantOn = 0;
        line("coolant off", WriteCoolantBlock(s));
    }

    s.CurrentToolNumber = 3;
    s.NextToolNumber = 3;
    s.CoolantPending = 1;
    // As the main loop does: the target of the rapid is the approach target.
    s.ApproachTarget = TVectorRecord{op::Point, 30, 40, -2};
    size_t from = test::BufferedText(s).size();
    WriteToolChange(WritePositioningBlock(s.ApproachTarget, s), s);
    emitted("rapid, same tool", from);
    s.NextToolNumber = 8;
    s.NextSpeed = 18000.0f;
    s.ApproachTarget = TVectorRecord{op::Point, 50, 60, -2};
    from = test::BufferedText(s).size();
    WriteToolChange(WritePositioningBlock(s.ApproachTarget, s), s);
    emitted("rapid, tool 3 to 8 (then tool " + std::to_string(s.CurrentToolNumber) + ", " + Number(s.CurrentSpeed) +
                " rpm)",
            from);
    return out;
}

TEST_F(NcDialectWordsTest, EveryDialectAgainstItsTranscript) {
    const TNcParamBlock block = test::FactoryNcParamBlock();
    for (int dialect = 0; dialect < kNcDialectCount; ++dialect) {
        // The warnings of the pass: dialect 5's speed limit, the unnamed tool of 36 and 51.
        if (dialect == 5 || dialect == 36 || dialect == 51) script::PushBoxAnswer(platform::IDOK);
        char name[32];
        std::snprintf(name, sizeof name, "words/dialect-%03d.txt", dialect);
        test::ExpectMatchesFile(RunScript(dialect, block), name);
    }
    EXPECT_EQ(script::BoxesShown().size(), 3u);
}

}  // namespace
}  // namespace zevo
