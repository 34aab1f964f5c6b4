// Fuzz target for the loader of vector files into the layers. The first byte chooses:
// bit 0 a 2D file (".H2R", 9-byte records) instead of ".LG1" (13-byte records), bit 1 a
// load as the new drawing, bit 2 arcs made into points instead of kept; the rest is the
// file. Each input starts from a drawing of 16 empty layers.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "core/CheckedFiles.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "platform/Platform.h"
#include "platform/Script.h"
#include "shell/ModuleReset.h"
#include "shell/VectorFileLoad.h"

#include "FuzzSupport.h"

namespace {

std::string Folder;

void ResetDrawing() {
    for (int n = 0; n <= zevo::MaxLayer; ++n) zevo::CreateEmptyFile(zevo::LayerFileName(n));
    zevo::MaxLayer = 15;
    zevo::CalcErrorCode = 0;
}

void SetArcMode(uint16_t mode) {
    uint8_t section[120] = {};
    zevo::ReadParamSection(zevo::kViewSettingsSection, section, sizeof section);
    std::memcpy(section + zevo::kArcModeOffset, &mode, sizeof mode);
    zevo::WriteParamSection(zevo::kViewSettingsSection, section, sizeof section);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Folder = zevo::fuzz::StartFuzzSession(argc, argv, "vectors");
    ResetDrawing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace script = zevo::platform::script;
    if (size == 0) return 0;
    const uint8_t choice = data[0];
    const std::string name = (choice & 1) ? "Fuzz.H2R" : "Fuzz.LG1";
    {
        std::ofstream out(Folder + name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    SetArcMode((choice & 4) ? 0 : 1);
    script::Reset();
    script::SetScripted(true);
    constexpr int kIdOk = 1;
    for (int i = 0; i < 8; ++i) script::PushBoxAnswer(kIdOk);
    const uint8_t flags = zevo::kLoadDrawn | ((choice & 2) ? zevo::kLoadAsNewDrawing : 0);
    try {
        zevo::LoadVectorFileIntoLayers(zevo::WorkFolder + name, flags);
    } catch (const script::ScriptExhausted&) {
        // Every box the loader shows has an answer; running out would be a finding of its own.
        std::abort();
    }
    ResetDrawing();
    return 0;
}
