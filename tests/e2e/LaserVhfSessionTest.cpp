// Whole-program sessions with the laser job and the vhf import: a calculated drawing goes
// out through the full export menu's "Laser" (3115) with laser type 1 into a file named in
// the save dialog, and a vhf program comes back through the full import menu's
// "vhf CNC 950" (3030) into the current layer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/MachineSections.h"
#include "core/ParamStore.h"
#include "core/ToolRecord.h"
#include "core/VectorRecords.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "tooltable/ToolLibrary.h"

#include "e2e/ExchangeSession.h"

namespace zevo {
namespace {

namespace script = platform::script;
using ::testing::ExitedWithCode;

std::string g_folder;

constexpr int kLaserExportItem = 9;  // "Laser", 3115
constexpr int kLaserMenuItems = 5;
constexpr int kSpeedyItem = 1;
constexpr int kVhfImportItem = 19;  // "vhf CNC 950", 3030

void LaserSession() {
    test::MovePointerToMenuEdge();
    script::Check([] {
        test::MenuPointer pointer{test::ExchangePointerY()};
        test::OpenFullExportMenu(pointer);
        pointer.Choose(test::kFullExportItems, kLaserExportItem);
        pointer.Choose(kLaserMenuItems, kSpeedyItem);
        script::FileDialogAccept(g_folder + "LASER.PLT");
        pointer.Cancel(test::kFullExportItems);
        pointer.Cancel(test::kQuickMenuItems);
        script::RequestClose();
    });
}

void VhfSession() { test::ImportFromFullMenu(kVhfImportItem, g_folder + "PROGRAM.PLT"); }

// CR LF as "\n".
std::string Lines(const std::string& bytes) {
    std::string out;
    for (char c : bytes)
        if (c != '\r') out += c;
    return out;
}

class LaserVhfSessionTest : public test::ExchangeSessionTest {};
using LaserVhfSessionDeathTest = LaserVhfSessionTest;

TEST_F(LaserVhfSessionDeathTest, AMilledDrawingGoesToTheLaserFile) {
    g_folder = Folder();
    LoadParamStore();
    test::NumberLayer0Tool();
    TOutputSettings s = ReadOutputSettings();
    // No type stored yet: the laser menu asks, whichever way the export menu starts 3115.
    s.LaserType = 200;
    s.OutputDestination = 'J';
    s.OutputFileExtension = "PLT";
    s.LaserClampOffsetX = s.LaserClampOffsetY = 0;
    WriteOutputSettings(s);
    SaveParamStore();
    ResetParamStore();
    test::WriteRecordFile(Path("Layer0.TMP"), {{11, 10, 10, 0}, {10, 60, 10, 0}, {10, 60, 40, 0}, {10, 10, 40, 0},
                                               {10, 10, 10, 0}});
    EXPECT_EXIT(test::RunQuittingSession(g_folder, LaserSession), ExitedWithCode(0), "");

    ASSERT_TRUE(test::PosixFileExists(Path("LASER.PLT")));
    const std::string text = Lines(test::ReadFileText(Path("LASER.PLT")));
    EXPECT_EQ(text.substr(0, 8), "IN\nAP\nVL") << text;
    ASSERT_GE(text.size(), 3u);
    EXPECT_EQ(text.substr(text.size() - 3), "EC\n") << text;
    // The square's sides: 50 mm and 30 mm at 0.005 mm per step.
    size_t pa = 0;
    for (size_t at = 0; (at = text.find("\nPA", at)) != std::string::npos; ++at) ++pa;
    EXPECT_GE(pa, 5u) << text;
    EXPECT_NE(text.find("\nPD\n"), std::string::npos) << text;
    // The type chosen in the menu is stored.
    const std::vector<uint8_t> store = test::ReadFileBytes(Path("ZEVO.PAR"));
    ASSERT_EQ(store.size(), static_cast<size_t>(kParamStoreSize));
    TOutputSettings stored{};
    std::memcpy(&stored, store.data() + ParamSectionOffset(kOutputSettingsSection), sizeof stored);
    EXPECT_EQ(stored.LaserType, 1);
}

TEST_F(LaserVhfSessionDeathTest, AVhfProgramComesIntoTheCurrentLayer) {
    g_folder = Folder();
    test::WriteFileBytes(Path("PROGRAM.PLT"), test::ReadFileBytes(test::FixturePath("vhf/PROGRAM.PLT")));
    test::WriteRecordFile(Path("Layer0.TMP"), {});
    EXPECT_EXIT(test::RunQuittingSession(g_folder, VhfSession), ExitedWithCode(0), "");

    const std::vector<TVectorRecord> r = test::ReadRecordFile(Path("Layer0.TMP"));
    ASSERT_EQ(r.size(), 12u + 5u + 1u);
    TToolRecord tool{};
    ReadToolFromRecords(r.data(), r.size(), tool);
    EXPECT_EQ(tool.WSt, 3);
    EXPECT_FLOAT_EQ(tool.FrS, 0.25f);
    EXPECT_FLOAT_EQ(tool.VXY, 1.5f);
    EXPECT_FLOAT_EQ(tool.Spd, 18000.0f);
    test::ExpectRecordsNear(std::vector<TVectorRecord>(r.begin() + 12, r.end()),
                            {{27, 10, 20, -5}, {12, 10, 20, 0.5f}, {12, 30, 20, 0.5f}, {12, 30, 40, 0.5f},
                             {27, 30, 40, -5}, {9, 0, 0, 0}},
                            0.0001);
}

}  // namespace
}  // namespace zevo
