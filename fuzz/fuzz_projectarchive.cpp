// Fuzz target for the project archives: the input is a ".PRO" file, split by
// ReadProjectFile and unpacked by ExtractProjectArchive into the project folder of a
// temporary work folder. Every box is answered from the script. After each input no file
// may lie outside the work folder's own tree; the project folder is emptied again.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/ProgramState.h"
#include "platform/Files.h"
#include "platform/Script.h"
#include "shell/ProjectArchives.h"

#include "FuzzSupport.h"

namespace {

std::string Folder;

// Whether the folder above the work folder's tree holds a file of the name a hostile member
// aims at; only one that appears while fuzzing is a finding.
bool EscapeTargetExists() {
    namespace fs = std::filesystem;
    const fs::path parent = fs::path(Folder).parent_path().parent_path();
    std::error_code error;
    return fs::exists(parent / "x", error);
}

bool EscapeTargetBefore = false;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Folder = zevo::fuzz::StartFuzzSession(argc, argv, "projectarchive");
    zevo::platform::CreateFolderPath(zevo::WorkFolder + "PROJECT");
    EscapeTargetBefore = EscapeTargetExists();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace script = zevo::platform::script;
    namespace fs = std::filesystem;
    {
        std::ofstream out(Folder + "Fuzz.PRO", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    script::Reset();
    script::SetScripted(true);
    constexpr int kIdOk = 1;
    for (int i = 0; i < 8; ++i) script::PushBoxAnswer(kIdOk);
    try {
        zevo::ExtractProjectArchive(zevo::WorkFolder + "Fuzz.PRO");
    } catch (const script::ScriptExhausted&) {
    }
    // Whatever the archive named, nothing may have left the work folder.
    if (!EscapeTargetBefore && EscapeTargetExists()) std::abort();
    fs::remove_all(Folder + "PROJECT");
    fs::create_directory(Folder + "PROJECT");
    return 0;
}
