// Layers with their sign texts as plain records for the machining commands: the copy
// rules of the layer's records, the text lines of that layer only (through a fake of the
// font engine that writes one record per line), and the active objects kept.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/ContourFiles.h"
#include "support/TestSupport.h"
#include "support/DialogTestScript.h"  // after TestSupport.h, which it uses
#include "text/SignText.h"
#include "text/SignTextDrawing.h"
#include "text/TextToPaths.h"

namespace zevo {
namespace {

namespace script = platform::script;
using test::ReadRecords;
using test::WriteRecords;

std::string g_folder;

TTextLine Line(float x, float y, uint16_t layer, const std::string& text) {
    TTextLine line{};
    SetDefaultTextLine(line);
    line.X = x;
    line.Y = y;
    line.Text = text;
    line.Layer = layer;
    return line;
}

void WriteSignText(const std::vector<TTextLine>& lines) {
    TSignParams head{};
    InitSignParams(head);
    head.LineCount = static_cast<int16_t>(lines.size());
    std::vector<uint8_t> bytes(kSignParamsSize);
    std::memcpy(bytes.data(), &head, kSignParamsSize);
    for (const TTextLine& line : lines) {
        std::vector<uint8_t> record(kTextLineRecordSize, 0);
        std::memcpy(record.data(), &line, sizeof line);
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    test::WriteFileBytes(g_folder + kSignTextFile, bytes);
}

// The font engine: one contour start at the line's position per line, into the channel.
void FakeOutlines(const TSignParams&, TTextLine& line, const TTextLineFrame&, uint8_t channel) {
    if (channel == 0) return;
    RecordBuffer[0] = TVectorRecord{op::ContourStart, line.X, line.Y, 0};
    uint16_t written = 0;
    WriteChannel(channel, 1, written);
}

class TextToPathsTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadParamStore();
        OpenMessageFile();
        test::SetUpDialogScreen();
        g_folder = Folder();
        OutputTextLineTestSeam = FakeOutlines;
        WriteSignText({});
    }
    void TearDown() override {
        OutputTextLineTestSeam = nullptr;
        ProgramFolderTest::TearDown();
    }
};

TEST_F(TextToPathsTest, TheLayerIsCopiedByItsRulesAndFollowedByItsOwnTextLines) {
    WriteRecords(Path("Layer2.TMP"), {{op::ContourStart, 0, 0, 0},
                                      {op::Point, 1, 0, 0},
                                      {op::Point, 5, 5, -10000},  // pen up
                                      {255, 9, 9, 0},               // deleted
                                      {op::ColourRecord, 1, 123, 5}});
    WriteSignText({Line(20, 30, 2, "AB"), Line(40, 50, 3, "CD"), Line(60, 70, 2, "")});
    ConvertTextLayersToPaths(WorkFolder + "out.TMP", 2);
    EXPECT_EQ(CalcErrorCode, 0);
    const std::vector<TVectorRecord> out = ReadRecords(Path("out.TMP"));
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(out[2].Op, op::ContourStart);
    EXPECT_EQ(+out[2].Z, 0.0f);
    EXPECT_EQ(out[3].Op, op::ColourRecord);
    EXPECT_EQ(+out[3].Y, 0.0f);  // no job number
    EXPECT_EQ(+out[3].Z, 5.0f);
    EXPECT_EQ(+out[4].X, 20.0f);  // the one text line of layer 2 with a text
}

TEST_F(TextToPathsTest, ActiveObjectsAreKeptAndAnEmptyLayerIsNothingToMachine) {
    CurrentLayer = 1;
    WriteRecords(Path("Layer1.TMP"), {{op::ContourStart, 0, 0, 0}, {op::Point, 1, 0, 0}});
    const std::vector<TVectorRecord> picked = {{op::ContourStart, 3, 3, 0}, {op::Point, 4, 4, 0}};
    WriteRecords(Path(kActiveObjectsFile), picked);
    ActiveBufferInUse = 1;
    ConvertActiveTextToPaths();
    EXPECT_EQ(CalcErrorCode, 0);
    EXPECT_EQ(ReadRecords(Path(kActiveObjectsFile)).size(), 2u);
    EXPECT_EQ(+ReadRecords(Path(kActiveObjectsFile))[0].X, 3.0f);

    ActiveBufferInUse = 0;  // nothing picked: the layer
    ConvertActiveTextToPaths();
    EXPECT_EQ(CalcErrorCode, 0);
    EXPECT_EQ(+ReadRecords(Path(kActiveObjectsFile))[0].X, 0.0f);
    EXPECT_EQ(ActiveBufferInUse, 0);

    CurrentLayer = 3;  // an empty layer without texts
    WriteRecords(Path("Layer3.TMP"), {});
    script::PushBoxAnswer(platform::IDOK);
    ConvertActiveTextToPaths();
    EXPECT_EQ(CalcErrorCode, 1);
    ASSERT_EQ(script::BoxesShown().size(), 1u);
}

}  // namespace
}  // namespace zevo
