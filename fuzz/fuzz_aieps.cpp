// Fuzz target for the Illustrator and EPS reader: the input is the file, refused first when
// it is a PDF file, then read into the current layer and the layers after it. Each input
// starts from a drawing of 16 empty layers. The broken files with their expected messages
// are in tests/fixtures/broken/aieps (tests/formats/AiEpsImportTest.cpp reads them).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "formats/AiEpsImport.h"
#include "platform/Script.h"

#include "FuzzSupport.h"

namespace {

std::string Folder;

void ResetDrawing() {
    zevo::MaxLayer = 15;
    zevo::CurrentLayer = 0;
    for (int n = 0; n <= zevo::MaxLayer; ++n) zevo::CreateEmptyFile(zevo::LayerFileName(n));
    zevo::CalcErrorCode = 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Folder = zevo::fuzz::StartFuzzSession(argc, argv, "aieps");
    ResetDrawing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace script = zevo::platform::script;
    zevo::fuzz::WriteFuzzFile(Folder, "FUZZ.AI", data, size);
    zevo::fuzz::StartFuzzInput(4);
    try {
        if (zevo::IsNotPdfFile(Folder + "FUZZ.AI"))
            zevo::ReadAiEpsFile(Folder + "FUZZ.AI", zevo::LayerFileName(0), 8);
    } catch (const script::ScriptExhausted&) {
        // The reader shows an error box and the help topic's box at most; running out would
        // be a finding of its own.
        std::abort();
    }
    ResetDrawing();
    return 0;
}
