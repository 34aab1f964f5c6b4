#include "support/TestSupport.h"

#include <unistd.h>

#include <cstddef>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "core/GeneralSettings.h"
#include "core/Messages.h"
#include "core/WorkFiles.h"
#include "core/NamedBitmaps.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "platform/Script.h"
#include "platform/SerialPort.h"
#include "platform/SystemInfo.h"
#include "core/MainWindow.h"
#include "machine/SerialDeviceChoice.h"
#include "platform/Window.h"
#include "shell/HookRegistry.h"
#include "shell/LanguageSwitch.h"
#include "shell/MainLoop.h"
#include "shell/ModuleReset.h"
#include "shell/ProgramMenu.h"

namespace fs = std::filesystem;

namespace zevo::test {

void ProgramFolderTest::SetUp() {
    char tmpl[] = "/tmp/zevo-test-XXXXXX";
    char* made = mkdtemp(tmpl);
    ASSERT_NE(made, nullptr) << "cannot create a temporary program folder";
    folder_ = std::string(made) + "/";
    // The data files the build puts beside the executable.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(ZEVO_DATA_DIR, ec)) {
        if (!entry.is_regular_file() || entry.path().filename() == "zevo") continue;
        fs::copy_file(entry.path(), folder_ + entry.path().filename().string(), ec);
    }
    char cwd[4096];
    previousCwd_ = getcwd(cwd, sizeof cwd) ? cwd : "/";
    ASSERT_EQ(chdir(made), 0);
    // Start-up makes sure the event log exists; the log itself never creates it.
    WriteFileText(folder_ + "MENUREC.TXT", "");
    ResetAllModules();
    RegisterAllHooks();
    // The start screen waits for a choice at every start of the main loop: tests that run
    // the loop or the whole program skip it unless they put their own routine (or the
    // real one, with nullptr) into the seam.
    ShowStartScreenTestSeam = [] {};
    // The serial devices of the machine the tests run on are none of theirs: the port
    // settings offer none unless a test puts its own in.
    SerialDeviceListTestSeam = [] { return std::vector<std::string>{}; };
    SetProgramAndWorkFolder(folder_);
    platform::script::Reset();
    platform::script::SetScripted(true);
    // Time passes only when the program waits or sleeps, and at once: no case waits for
    // real seconds, and every run sees the same ticks.
    platform::UseTestClock(true);
    platform::ResetSerialPorts();
}

void OpenTestWindow(int width, int height) {
    CreateMainWindow(WS_MAXIMIZE, 1);
    OpenGraphicsContext();
    platform::ResizeClient(width, height);
    PumpMessages();
}

void ProgramFolderTest::TearDown() {
    // What a session left held (a workspace the script left in the middle of its loop keeps
    // its saved screen pieces) is given back here, not only by the next case's start: the
    // last case of a process would otherwise end with it still allocated.
    ResetAllModules();
    platform::script::Reset();
    platform::UseTestClock(false);
    if (chdir(previousCwd_.c_str()) != 0) {
        // the previous folder vanished; stay where we are
    }
    std::error_code ec;
    if (!folder_.empty()) fs::remove_all(folder_, ec);
}

void WriteStoredMenuStyle(uint8_t style) {
    LoadParamStore();
    TScreenSettings s3;
    ReadParamSection(kScreenSection, &s3, sizeof s3);
    s3.MenuPanelStyle = style;
    WriteParamSection(kScreenSection, &s3, sizeof s3);
    SaveParamStore();
    ResetParamStore();
}

void WriteStoredStartScreen(bool on) {
    const std::string store = std::string(kParamStoreFile);
    if (!PosixFileExists(store)) {
        LoadParamStore();
        SaveParamStore();
        ResetParamStore();
    }
    std::vector<uint8_t> bytes = ReadFileBytes(store);
    const size_t at = static_cast<size_t>(ParamSectionOffset(kGeneralSection)) + offsetof(TGeneralSettings, Options106);
    ASSERT_GT(bytes.size(), at);
    if (on)
        bytes[at] = static_cast<uint8_t>(bytes[at] | kStartScreenBit);
    else
        bytes[at] = static_cast<uint8_t>(bytes[at] & ~kStartScreenBit);
    WriteFileBytes(store, bytes);
}

void CopyPictureFolders(const std::string& folder) {
    std::error_code ec;
    for (const char* name : {"Resourc0", "Resourc1", "Resourc0EN", "Resourc1EN"})
        fs::copy(std::string(ZEVO_DATA_DIR) + "/" + name, folder + name,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    LoadResourceLibrary();
}

namespace {

// The whole file in one read (a character-by-character stream copy costs seconds per
// page raster in the sanitized build); empty when the file cannot be read.
template <typename Bytes>
Bytes ReadWhole(const std::string& path) {
    Bytes bytes;
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return bytes;
    const std::streamoff size = in.tellg();
    if (size <= 0) return bytes;
    bytes.resize(static_cast<size_t>(size));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), size);
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

}  // namespace

std::string PlaceProgramBinary(const std::string& folder) {
    const std::string source = std::string(ZEVO_DATA_DIR) + "/zevo", program = folder + "zevo";
    std::error_code ec;
    fs::remove(program, ec);
    fs::create_hard_link(source, program, ec);
    if (ec) fs::copy_file(source, program, fs::copy_options::overwrite_existing, ec);
    return ec ? std::string() : program;
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) { return ReadWhole<std::vector<uint8_t>>(path); }

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFileText(const std::string& path) { return ReadWhole<std::string>(path); }

void WriteFileText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

bool PosixFileExists(const std::string& path) { return fs::exists(path); }

std::string FixturePath(const std::string& name) { return std::string(ZEVO_FIXTURE_DIR) + "/" + name; }

void UseMessagesOf(const std::string& code) {
    CloseMessageFile();
    ASSERT_TRUE(CopyFileBlocks(ProgramFolder + "ZEVO_" + code + ".TX0", WorkFilePath(kMessageFile)));
    OpenMessageFile();
}

}  // namespace zevo::test
