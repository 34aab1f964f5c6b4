// A whole-program start on damaged layer files: the start-up checks every layer file,
// repairs the damaged numbers in place, says how many it repaired, and the program then
// works on the repaired drawing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Messages.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "shell/MainLoop.h"
#include "shell/Startup.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;
using test::ReadRecordFile;
using test::RecordBytes;
using test::WriteRecordFile;

TVectorRecord R(uint8_t o, float x, float y, float z = 0.0f) { return TVectorRecord{o, x, y, z}; }

class RepairSessionTest : public test::ProgramFolderTest {};

std::string g_folder;
bool g_waited = false;

TEST_F(RepairSessionTest, StartUpRepairsTheLayerFilesAndSaysHowManyValuesItRepaired) {
    g_folder = Folder();
    // Layer 0: a contour with a Y of 200,000; layer 3: an op-133 record with an X of 5
    // (its range is 0 ... 3); layer 5 is sound.
    const std::vector<TVectorRecord> sound = test::SquareContour(10, 10, 20);
    WriteRecordFile(Path("Layer0.TMP"), {R(11, 0, 0), R(10, 40, 200000), R(10, 40, 0)});
    WriteRecordFile(Path("Layer3.TMP"), {R(133, 5, 50, 1), R(11, 1, 1), R(10, 2, 2)});
    WriteRecordFile(Path("Layer5.TMP"), sound);
    test::CopyPictureFolders(Folder());  // a complete program folder: no installation warning

    script::SetDeliverOnWait(true);
    ShowStartScreenTestSeam = [] {
        // At the first wait for a command the files are repaired already.
        script::Check([] {
            g_waited = true;
            EXPECT_EQ(RecordBytes(ReadRecordFile(g_folder + "Layer0.TMP")),
                      RecordBytes({R(11, 0, 0), R(10, 40, 0), R(10, 40, 0)}));
            EXPECT_EQ(RecordBytes(ReadRecordFile(g_folder + "Layer3.TMP")),
                      RecordBytes({R(133, 0, 50, 1), R(11, 1, 1), R(10, 2, 2)}));
        });
    };
    script::PushBoxAnswer(platform::IDOK);  // the repairs
    EXPECT_THROW(Zevo7(Folder(), {}), script::ScriptExhausted);
    ShowStartScreenTestSeam = nullptr;

    EXPECT_TRUE(g_waited);
    ASSERT_FALSE(script::BoxesShown().empty());
    const std::string repairs = script::BoxesShown()[0].text;
    EXPECT_EQ(repairs.rfind("Layerdateien gepr\xFC" "ft:\r\n2 ", 0), 0u) << repairs;
    EXPECT_NE(repairs.find("Korrekturen vorgenommen"), std::string::npos) << repairs;
    EXPECT_EQ(RecordBytes(ReadRecordFile(Path("Layer5.TMP"))), RecordBytes(sound));
}

TEST_F(RepairSessionTest, ASoundDrawingStartsWithoutTheRepairMessage) {
    WriteRecordFile(Path("Layer0.TMP"), test::SquareContour(10, 10, 20));
    test::CopyPictureFolders(Folder());
    script::SetDeliverOnWait(true);
    EXPECT_THROW(Zevo7(Folder(), {}), script::ScriptExhausted);
    for (const auto& box : script::BoxesShown()) EXPECT_EQ(box.text.find("Layerdateien"), std::string::npos);
}

}  // namespace
}  // namespace zevo
