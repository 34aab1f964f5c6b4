// Whole-program sessions that edit the tools of a path file: layer 1 holds two paths, each
// behind its tool header, the first header carrying a job number. The user opens the
// output menu with Alt+U and chooses "Layer-Werkzeug" (945), or the toolpath menu with Alt+W
// and chooses "Bahnwerkzeuge" (3099); the tool list shows the two tools of the file; the user
// goes on to the second, cuts its name (the header pads it to 20 characters), types a new one
// and confirms. Only the second
// header is written back; the first, job number and all, and every path record stay as
// they were.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ProgramState.h"
#include "core/ToolRecord.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "e2e/MenuSession.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "support/TestSupport.h"
#include "support/ToolPathBlocks.h"
#include "support/VectorFiles.h"
#include "tooltable/ToolLibrary.h"

namespace zevo {
namespace {

namespace script = platform::script;

std::string g_folder;
char g_hotKey = 'l';
bool g_checked = false;

constexpr float kJobNumber = 7;

std::vector<TVectorRecord> PathFile() {
    TToolRecord first = test::MakeTool(3, 1.5f, 2);
    first.Name = "Fraeser 3";
    TToolRecord second = test::MakeTool(6, 0.5f, 1);
    second.Name = "Stichel 6";
    std::vector<TVectorRecord> file = test::ToolPathBlock(1, first, test::SquareContour(0, 0, 20));
    file[5].Y = kJobNumber;  // op 151: the job number the job list keeps there
    const std::vector<TVectorRecord> block = test::ToolPathBlock(1, second, test::SquareContour(30, 0, 10));
    file.insert(file.end(), block.begin(), block.end());
    return file;
}

void SetUpLayer() {
    test::WriteRecordFile(g_folder + "Layer1.TMP", PathFile());
    UpdateLayerRecordCounts();
    CurrentLayer = 1;
}

void CheckLayer() {
    g_checked = true;
    const std::vector<TVectorRecord> before = PathFile();
    const std::vector<TVectorRecord> after = test::ReadRecordFile(g_folder + "Layer1.TMP");
    ASSERT_EQ(after.size(), before.size());
    const size_t second = before.size() - (12 + 5 + 1);  // the second block's first record
    // The first block, header and path, byte for byte.
    EXPECT_EQ(test::RecordBytes({after.begin(), after.begin() + second}),
              test::RecordBytes({before.begin(), before.begin() + second}));
    // The second header names the renamed tool; its path records are unchanged.
    TToolRecord tool;
    ReadToolFromRecords(&after[second + 4], 8, tool);
    EXPECT_EQ(tool.Name.str().substr(0, 3), "Neu");
    EXPECT_EQ(tool.WSt, 6);
    EXPECT_FLOAT_EQ(+tool.FrS, 0.5f);
    EXPECT_EQ(test::RecordBytes({after.begin() + second + 12, after.end()}),
              test::RecordBytes({before.begin() + second + 12, before.end()}));
}

void PlaySession() {
    script::Check(SetUpLayer);
    script::TypeAltChar(g_hotKey == 'l' ? 'u' : 'w');  // "Ausgabe" or "Werkzeugweg"
    script::TypeChar(static_cast<uint8_t>(g_hotKey));
    script::PressKey(platform::VK_NEXT);  // the second tool of the file
    script::TypeControlLetter('a');  // the name, padded to its 20 characters, cut
    script::TypeText("Neu");
    script::TypeChar('\r');
    script::PressKey(platform::VK_F1);  // confirmed
    script::Check(CheckLayer);
}

class ToolHeaderEditSessionTest : public test::MenuSessionTest, public ::testing::WithParamInterface<char> {};

TEST_P(ToolHeaderEditSessionTest, OnlyTheEditedHeaderIsWrittenBack) {
    g_folder = Folder();
    g_hotKey = GetParam();
    g_checked = false;
    RunSession(PlaySession);
    EXPECT_TRUE(g_checked);
}

INSTANTIATE_TEST_SUITE_P(MenuLines, ToolHeaderEditSessionTest, ::testing::Values('l', 'w'),
                         [](const ::testing::TestParamInfo<char>& info) {
                             return std::string(info.param == 'l' ? "LayerTool945" : "FileTools3099");
                         });

}  // namespace
}  // namespace zevo
