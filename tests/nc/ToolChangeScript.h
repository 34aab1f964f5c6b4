// The two-tool script of the tool-change tests: one path with two tools, each cutting a
// square, written by the main loop from the state a preamble leaves, and its text as a
// transcript of one line per block for the expected files under tests/fixtures/nc.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "nc/NcMainLoop.h"
#include "nc/NcTestSupport.h"
#include "support/VectorFiles.h"

namespace zevo::test {

inline const ToolSpec kScriptFirstTool{1, 12000.0f, 1.5f, 0.5f, 2.0f, 5.0f, 0.0f, "MILL6"};
inline const ToolSpec kScriptSecondTool{2, 18000.0f, 0.8f, 0.3f, 1.0f, 3.0f, 0.0f, "DRILL3"};

// Two tools, each cutting a square; the second square lies elsewhere.
inline std::vector<TVectorRecord> TwoToolPath() {
    return Joined({ToolHeader(kScriptFirstTool), SquareContour(10, 10, 20), ToolHeader(kScriptSecondTool),
                   SquareContour(60, 40, 10)});
}

// The state as a preamble leaves it: the first tool in the spindle at its speed, the tool
// at the safe height.
inline void StartLikePreamble(TNcGeneratorState& s, const ToolSpec& first) {
    s.CurrentToolNumber = s.NextToolNumber = first.number;
    s.CurrentSpeed = s.NextSpeed = first.speed;
    s.ApproachSafeZ = s.ParamBlock.SafeZ;
    s.LastPosition.Z = -s.ParamBlock.SafeZ;
}

// The text with each line shown visibly (\r, \n) on a line of its own.
inline std::string Transcript(const std::string& text) {
    std::string out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size() - 1;
        out += Visible(text.substr(start, end + 1 - start)) + "\n";
        start = end + 1;
    }
    return out;
}

// A program folder with the factory NC settings in block_; Run writes the records with the
// main loop as the preamble would leave the first tool and keeps the pass's state.
class ToolChangeScriptTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        block_ = FactoryNcParamBlock();
    }
    // The NC text the main loop writes for the records; prepare may change the state
    // before the loop runs.
    template <typename Prepare>
    std::string Run(int dialect, const std::vector<TVectorRecord>& records, Prepare prepare) {
        WriteRecordFile(Path("PATH.TMP"), records);
        auto state = MakeNcState(dialect, block_);
        state_ = state.get();
        StartLikePreamble(*state, kScriptFirstTool);
        prepare(*state);
        OpenNcFile(*state);
        RunNcMainLoop(*state);
        const std::string text = CloseNcFile(*state);
        last_ = std::move(state);
        return text;
    }
    std::string Run(int dialect, const std::vector<TVectorRecord>& records) {
        return Run(dialect, records, [](TNcGeneratorState&) {});
    }
    TNcParamBlock block_{};
    TNcGeneratorState* state_ = nullptr;
    std::unique_ptr<TNcGeneratorState> last_;
};

}  // namespace zevo::test
