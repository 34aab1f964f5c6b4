// Whole-program sessions of the hand-over to a controller program.
//
// Settings: the user opens "Ausgabe", "Auto-Export", picks BEAMICON, then in its settings
// the program file and the data file in the file dialogs, and quits; the saved settings
// hold the target, the program and the data file.
//
// Hand-over: with BEAMICON set up (a fake program in a folder with a blank that records
// its arguments), the user calculates and outputs a drawing ("Ausgabe", "NC ausgeben",
// which with a hand-over target runs in output mode 2); the fake program gets "-q", "-u" and the NC file as three
// arguments, and the NC file runs through LinuxCNC's interpreter with its cuts on the
// drawing.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <deque>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/GeneralSettings.h"
#include "core/NcParamBlock.h"
#include "core/ParamStore.h"
#include "core/ToolRecord.h"
#include "core/VectorRecords.h"
#include "e2e/NcSession.h"
#include "nc/HandOverSettings.h"
#include "nc/NcTestSupport.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "shell/MainLoop.h"
#include "shell/Startup.h"
#include "support/ExternalTool.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "ui/ChoiceMenus.h"

namespace zevo {
namespace {

namespace script = platform::script;
using ::testing::ExitedWithCode;

std::string g_folder;
std::deque<int16_t> g_menuChoices;

void AnswerMenus(TChoiceMenu& menu) {
    if (g_menuChoices.empty()) {
        menu.Choice = 0;
        ADD_FAILURE() << "menu \"" << menu.Title.str() << "\" shown with no answer left";
        return;
    }
    menu.Choice = g_menuChoices.front();
    g_menuChoices.pop_front();
}

// A program that writes its arguments, one a line, to "args.txt" beside itself; the file
// appears whole (renamed into place) once the program is done.
std::string WriteFakeController(const std::string& path) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    test::WriteFileText(path,
                        "#!/bin/sh\n"
                        "out=\"$(dirname \"$0\")/args.txt\"\n"
                        ": > \"$out.part\"\n"
                        "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$out.part\"; done\n"
                        "mv \"$out.part\" \"$out\"\n");
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
}

// The section of the settings file the program saved when it quit.
TNcParamBlock SavedNcParams() {
    const std::vector<uint8_t> store = test::ReadFileBytes(g_folder + "ZEVO.PAR");
    TNcParamBlock block{};
    if (store.size() != static_cast<size_t>(kParamStoreSize)) {
        ADD_FAILURE() << "no settings file saved";
        return block;
    }
    std::memcpy(&block, store.data() + ParamSectionOffset(kNcParamSection), sizeof block);
    return block;
}

void RunSession(void (*play)()) {
    script::SetDeliverOnWait(true);
    ShowStartScreenTestSeam = play;
    RunHandOverMenuTestSeam = AnswerMenus;
    script::PushBoxAnswer(platform::IDYES);  // quit
    Zevo7(g_folder, {});
}

class HandOverSessionTest : public test::ProgramFolderTest {};
// Its cases end the program: death-test suites run before every other case of their
// process, so the fork comes from a process no other case has started threads in.
using HandOverSessionDeathTest = HandOverSessionTest;

void SettingsSession() {
    script::Check([] {
        g_menuChoices = {7, 1, 2, 0};  // BEAMICON; its program, its data file; closed
        script::TypeAltChar('u');      // "Ausgabe"
        script::TypeChar('a');         // "Auto-Export", 3190
        script::FileDialogAccept(g_folder + "Beamicon 2/beamicon");
        script::FileDialogAccept(g_folder + "NC Out/PART 1.TXT");
        script::RequestClose();
    });
}

TEST_F(HandOverSessionDeathTest, BeamiconIsChosenFromTheMenuWithItsProgramAndDataFile) {
    g_folder = Folder();
    test::WriteStoredMenuStyle(1);
    test::CopyPictureFolders(Folder());
    WriteFakeController(Path("Beamicon 2/beamicon"));
    std::filesystem::create_directories(Path("NC Out"));
    EXPECT_EXIT(RunSession(SettingsSession), ExitedWithCode(0), "");
    const TNcParamBlock saved = SavedNcParams();
    EXPECT_EQ(+saved.AutoExportMode, kHandOverBeamicon);
    // Names come from the file dialog in the program's notation.
    auto chosen = [](std::string path) {
        for (char& c : path)
            if (c == '/') c = '\\';
        return path;
    };
    EXPECT_EQ(saved.BeamiconProgram.str(), chosen(Path("Beamicon 2/beamicon")));
    EXPECT_EQ(saved.LastNcFile.str(), chosen(Path("NC Out/PART 1.TXT")));
}

// ---- The hand-over after a calculation -------------------------------------------------------

constexpr float kLeft = 10, kBottom = 5, kRight = 40, kTop = 25;

std::vector<TVectorRecord> Rectangle() {
    return {TVectorRecord{op::ContourStart, kLeft, kBottom, 0}, TVectorRecord{op::Point, kRight, kBottom, 0},
            TVectorRecord{op::Point, kRight, kTop, 0}, TVectorRecord{op::Point, kLeft, kTop, 0},
            TVectorRecord{op::Point, kLeft, kBottom, 0}};
}

void OutputSession() {
    script::Check([] {
        script::TypeAltChar('u');           // "Ausgabe"
        script::TypeChar('g');              // "NC ausgeben", 3189: with a target set, output mode 2
        script::PressKey(platform::VK_F1);  // the layers as they are
        script::RequestClose();
    });
}

// Waits (real time: the fake program runs on its own) for its record of the arguments.
std::vector<std::string> RecordedArguments(const std::string& file) {
    for (int i = 0; i < 500 && !test::PosixFileExists(file); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::vector<std::string> args;
    const std::string text = test::PosixFileExists(file) ? test::ReadFileText(file) : "";
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        args.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return args;
}

TEST_F(HandOverSessionDeathTest, OutputModeTwoHandsTheNcProgramToBeamicon) {
    ASSERT_TRUE(test::Rs274Starts());
    g_folder = Folder();
    test::WriteStoredMenuStyle(1);
    test::CopyPictureFolders(Folder());
    const std::string program = WriteFakeController(Path("Beamicon 2/beamicon"));
    std::filesystem::create_directories(Path("NC Out"));
    const std::string ncFile = Path("NC Out/part 1.txt");
    LoadParamStore();
    // Layer 0 is cut with tool number 1, so the calculation asks no question.
    TToolRecord tool{};
    GetToolRecord(tool, 0);
    tool.WSt = 1;
    StoreToolRecord(tool, 0);
    SetOutputMode(0);  // the NC output command sets mode 2 itself
    test::EditNcParams([&](TNcParamBlock& b) {
        b.AutoExportMode = kHandOverBeamicon;
        b.BeamiconProgram = program;
        b.LastNcFile = ncFile;
        b.NumberingMode = 0;
    });
    SaveParamStore();
    ResetParamStore();
    test::WriteRecordFile(Path("Layer0.TMP"), Rectangle());

    EXPECT_EXIT(RunSession(OutputSession), ExitedWithCode(0), "");

    EXPECT_EQ(RecordedArguments(Path("Beamicon 2/args.txt")), (std::vector<std::string>{"-q", "-u", ncFile}));
    ASSERT_TRUE(test::PosixFileExists(ncFile));
    EXPECT_EQ(+SavedNcParams().LastDialect, 76);
    const std::vector<uint8_t> store = test::ReadFileBytes(Path("ZEVO.PAR"));
    ASSERT_EQ(store.size(), static_cast<size_t>(kParamStoreSize));
    EXPECT_EQ(store[static_cast<size_t>(ParamSectionOffset(kOutputKindSection))], 2);  // the output mode
    const std::string text = test::ReadFileText(ncFile);
    test::WriteFileText(Path("tool.tbl"), "T1 P1 D3 Z0\nT2 P2 D3 Z0\nT3 P3 D3 Z0\n");
    test::WriteFileText(Path("p.ngc"), test::ForLinuxCnc(text, false));
    const test::ToolRun run =
        test::RunRs274({"rs274", "-t", Path("tool.tbl"), "-g", Path("p.ngc"), Path("canon.txt")}, false);
    ASSERT_EQ(run.exitCode, 0) << run.output << "\n" << text;
    const std::vector<test::Rs274Cut> cuts = test::InterpretedCuts(g_folder);
    ASSERT_GE(cuts.size(), 4u) << text;
    // Every cut ends on the rectangle's outline.
    for (const test::Rs274Cut& c : cuts) {
        const bool onVertical = (std::abs(c.x - kLeft) < 0.001 || std::abs(c.x - kRight) < 0.001) &&
                                c.y > kBottom - 0.001 && c.y < kTop + 0.001;
        const bool onHorizontal = (std::abs(c.y - kBottom) < 0.001 || std::abs(c.y - kTop) < 0.001) &&
                                  c.x > kLeft - 0.001 && c.x < kRight + 0.001;
        EXPECT_TRUE(onVertical || onHorizontal) << c.x << " " << c.y << "\n" << text;
    }
}

}  // namespace
}  // namespace zevo
