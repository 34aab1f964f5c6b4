// The NC program of a sign text engraved with a V-cutter: the text outlines of a layer are
// made machinable by the layer's tool and written in dialect 0. The engraving runs at the
// tool's cutting depth, the spindle runs at the tool's speed from the first cut, and the
// coolant words are those of the dialect and the NC settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "core/GeneralSettings.h"
#include "core/MachiningSections.h"
#include "core/Messages.h"
#include "core/NcParamBlock.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ToolRecord.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "machining/TextObjectsToPaths.h"
#include "nc/NcGenerator.h"
#include "nc/NcPreamble.h"
#include "nc/NcTestSupport.h"
#include "support/DialogTestScript.h"
#include "support/SignTextFiles.h"
#include "support/ToolPathBlocks.h"
#include "support/VectorFiles.h"
#include "text/SignTextDrawing.h"

namespace zevo {
namespace {

std::string FixedDateTime() { return "24.12.12  14:03:05 h "; }

// The font engine: the outline of one letter stroke at the line's position.
void StrokeOutline(const TSignParams&, TTextLine& line, const TTextLineFrame&, uint8_t channel) {
    if (channel == 0) return;
    RecordBuffer[0] = TVectorRecord{op::ContourStart, line.X, line.Y, 0};
    RecordBuffer[1] = TVectorRecord{op::Point, line.X + 10, line.Y, 0};
    RecordBuffer[2] = TVectorRecord{op::Point, line.X + 10, line.Y + 10, 0};
    uint16_t written = 0;
    WriteChannel(channel, 3, written);
}

// The values of the words with the letter in one block (Z-0.2 gives -0.2 for 'Z').
std::vector<double> WordValues(const std::string& block, char letter) {
    std::vector<double> values;
    const std::regex word(std::string("(^| )") + letter + "(-?[0-9.]+)");
    for (auto it = std::sregex_iterator(block.begin(), block.end(), word); it != std::sregex_iterator(); ++it)
        values.push_back(std::atof((*it)[2].str().c_str()));
    return values;
}

// The blocks (lines without CR LF) of a program.
std::vector<std::string> Blocks(const std::string& program) {
    std::vector<std::string> blocks;
    size_t at = 0;
    while (at < program.size()) {
        size_t end = program.find("\r\n", at);
        if (end == std::string::npos) end = program.size();
        blocks.push_back(program.substr(at, end - at));
        at = end + 2;
    }
    return blocks;
}

size_t CountBlocks(const std::vector<std::string>& blocks, const std::string& word) {
    size_t n = 0;
    for (const std::string& b : blocks)
        if ((" " + b + " ").find(" " + word + " ") != std::string::npos) ++n;
    return n;
}

// A V-cutter for layer 2: tool number 5, cutting depth 0.2 mm, 18000 rpm.
TToolRecord VCutter(float depthPerPass) {
    TToolRecord tool = test::MakeTool(5, 0.1f, 0.2f, depthPerPass, 30.0f);
    tool.Spd = 18000;
    tool.VXY = 1.0f;
    tool.EVZ = 0.3f;
    tool.Off = 2.0f;
    return tool;
}

class SignTextProgramTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        OpenMessageFile();
        test::SetUpDialogScreen();
        OutputTextLineTestSeam = StrokeOutline;
        NcDateTimeTestSeam = FixedDateTime;
    }
    void TearDown() override {
        OutputTextLineTestSeam = nullptr;
        NcDateTimeTestSeam = nullptr;
        ProgramFolderTest::TearDown();
    }
    // Layer 2 made machinable with the V-cutter and written in dialect 0 with the coolant
    // setting; the layer holds the records given and the sign text lines.
    std::string Program(uint8_t coolantOn, const TToolRecord& tool, const std::vector<TVectorRecord>& layer,
                        const std::vector<TTextLine>& lines) {
        TNcParamBlock block = test::FactoryNcParamBlock();  // loads the factory store
        block.NumberingMode = 0;
        block.CoolantOn = coolantOn;
        WriteParamSection(kNcParamSection, &block, sizeof block);
        StoreToolRecord(tool, 2);
        PlateRect = TWorldRect{1, -100, -100, 5, 200, 200};
        TMachiningProperties props{};
        ReadParamSection(kMachiningPropertySection, &props, sizeof props);
        props.Value32 = 0;  // plunges without ramps
        props.Value45 = 0;  // no holding tabs
        WriteParamSection(kMachiningPropertySection, &props, sizeof props);
        test::WriteRecordFile(Path("Layer2.TMP"), layer);
        test::WriteSignText(lines);
        TLayerList list{};
        list.fill(kLayerListEnd);
        list[0] = 2;
        WriteTextObjectsAsPaths(WorkFolder + kSignTextFile, WorkFolder + "Paths.TMP", list, true, true);
        EXPECT_EQ(CalcErrorCode, 0);
        EXPECT_TRUE(GenerateNcProgram(Path("Paths.TMP"), Path("OUT.NC"), "OUT", 1, 0));
        return test::ReadFileText(Path("OUT.NC"));
    }
};

// The engraving of a sign text and of a drawn contour tagged for engraving (-4, cut in
// passes of 0.1 mm): every cut stays within the tool's cutting depth of 0.2 mm and
// reaches it; the spindle word is the tool's speed from the first block that turns the
// spindle on; coolant: dialect 0 writes M8 with the first cut when the NC settings have
// coolant on (their factory value) and none when off, and M9 at the end in both cases.
TEST_F(SignTextProgramTest, EngravingDepthSpindleAndCoolantOfDialectZero) {
    const struct Case {
        const char* what;
        float depthPerPass;
        std::vector<TVectorRecord> layer;
        std::vector<TTextLine> lines;
    } sources[] = {
        {"sign text", 0.2f, {}, {test::MakeSignLine(10, 10, "HELLO 123", 2)}},
        {"engraved contour", 0.1f, {{op::ContourStart, 10, 10, -4}, {op::Point, 20, 10, 0}, {op::Point, 20, 20, 0}}, {}},
    };
    for (const Case& source : sources) {
        for (const uint8_t coolantOn : {uint8_t{1}, uint8_t{0}}) {
            SCOPED_TRACE(std::string(source.what) + (coolantOn ? ", coolant on" : ", coolant off"));
            const std::string program = Program(coolantOn, VCutter(source.depthPerPass), source.layer, source.lines);
            const std::vector<std::string> blocks = Blocks(program);
            std::vector<double> depths;
            for (const std::string& b : blocks)
                if (b.rfind("G1", 0) == 0 || b.rfind("G2", 0) == 0 || b.rfind("G3", 0) == 0)
                    for (double z : WordValues(b, 'Z')) depths.push_back(z);
            ASSERT_FALSE(depths.empty()) << program;
            EXPECT_NEAR(*std::min_element(depths.begin(), depths.end()), -0.2, 1e-9) << program;

            std::vector<double> speeds;
            for (const std::string& b : blocks)
                for (double v : WordValues(b, 'S')) speeds.push_back(v);
            ASSERT_FALSE(speeds.empty()) << program;
            EXPECT_EQ(speeds.front(), 18000) << program;
            for (double s : speeds) EXPECT_TRUE(s == 18000 || s == 0) << s << "\n" << program;

            EXPECT_EQ(CountBlocks(blocks, "M8"), coolantOn ? 1u : 0u) << program;
            EXPECT_EQ(CountBlocks(blocks, "M9"), 1u) << program;
            if (coolantOn) {
                const auto firstCut = std::find_if(blocks.begin(), blocks.end(),
                                                   [](const std::string& b) { return b.rfind("G1", 0) == 0; });
                ASSERT_NE(firstCut, blocks.end());
                EXPECT_NE(firstCut->find(" M8"), std::string::npos) << *firstCut;
            }
        }
    }
}

}  // namespace
}  // namespace zevo
