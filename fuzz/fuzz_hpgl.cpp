// Fuzz target for the HP-GL reader: the input is the plot file, read into an empty target
// file and the layers of its pens. Each input starts from a drawing of 16 empty layers.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "formats/HpglFile.h"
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
    zevo::fuzz::WriteFuzzFile(Folder, "FUZZ.PLT", data, size);
    zevo::fuzz::StartFuzzInput(4);
    try {
        zevo::ReadHpglFile(zevo::WorkFolder + "TARGET.TMP", Folder + "FUZZ.PLT");
    } catch (const script::ScriptExhausted&) {
        // The reader shows two boxes at most (a write error, its report); running out would be
        // a finding of its own.
        std::abort();
    }
    ResetDrawing();
    return 0;
}
