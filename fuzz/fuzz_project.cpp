// Fuzz target for the project reader: the input is an ".SLD" file, read as the new
// drawing (even sizes) or merged into the current one (odd sizes), in a temporary work
// folder with a drawing of 16 empty layers. Every box is answered from the script;
// font questions are answered "go on without a font".
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "core/CheckedFiles.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "platform/Platform.h"
#include "platform/Script.h"
#include "reliefmodel/PropertyStore.h"
#include "shell/ModuleReset.h"
#include "shell/ProjectFiles.h"
#include "text/SignText.h"

#include "FuzzSupport.h"

namespace {

std::string Folder;

void ResetDrawing() {
    for (int n = 0; n <= zevo::MaxLayer; ++n) zevo::CreateEmptyFile(zevo::LayerFileName(n));
    zevo::MaxLayer = 15;
    std::ofstream(Folder + "HS01.TMP", std::ios::binary | std::ios::trunc);
    zevo::ResetSignTextState();
    zevo::LoadSignParams();
    zevo::ResetPropertyFile();
    zevo::CalcErrorCode = 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Folder = zevo::fuzz::StartFuzzSession(argc, argv, "project");
    ResetDrawing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace script = zevo::platform::script;
    {
        std::ofstream out(Folder + "Fuzz.SLD", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    script::Reset();
    script::SetScripted(true);
    constexpr int kIdNo = 7;
    for (int i = 0; i < 64; ++i) script::PushBoxAnswer(kIdNo);
    try {
        zevo::ReadSldFile(zevo::WorkFolder + "Fuzz.SLD", static_cast<uint8_t>(size % 2));
    } catch (const script::ScriptExhausted&) {
        // More boxes than answers (a file with many unknown fonts): the input is done.
    }
    ResetDrawing();
    return 0;
}
