// Fuzz target for the HP-GL reader: the input is the plot file, read into an empty target
// file and the layers of its pens. Each input starts from a drawing of 16 empty layers.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "exchange/HpglFile.h"
#include "platform/Script.h"

#include "FuzzSupport.h"

namespace {

std::string Folder;

void ResetDrawing() {
    zevo::MaxLayer = 15;
    for (int n = 0; n <= zevo::MaxLayer; ++n) zevo::CreateEmptyFile(zevo::LayerFileName(n));
    zevo::CreateEmptyFile(zevo::WorkFolder + "TARGET.TMP");
    zevo::CalcErrorCode = 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Folder = zevo::fuzz::StartFuzzSession(argc, argv, "hpgl");
    ResetDrawing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace script = zevo::platform::script;
    {
        std::ofstream out(Folder + "FUZZ.PLT", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    script::Reset();
    script::SetScripted(true);
    constexpr int kIdOk = 1;
    for (int i = 0; i < 4; ++i) script::PushBoxAnswer(kIdOk);
    try {
        zevo::ReadHpglFile(zevo::WorkFolder + "TARGET.TMP", Folder + "FUZZ.PLT");
    } catch (const script::ScriptExhausted&) {
        // The reader shows one box at most; running out would be a finding of its own.
        std::abort();
    }
    ResetDrawing();
    return 0;
}
