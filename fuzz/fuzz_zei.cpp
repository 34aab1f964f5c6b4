// Fuzz target for ZEI stroke fonts: the input is a ".ZEI" file. It is loaded, every
// character is rendered and decoded, and the image is saved. Besides the sanitizers the
// run checks what the loader promises: the table ascends, the end entry stays inside the
// record space, and the saved file is 628 + end bytes. Seeds: tests/fixtures/broken/zei.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/VectorChannels.h"
#include "platform/Script.h"
#include "text/ZeiFont.h"
#include "text/ZeiRendering.h"
#include "text/ZeiToHze.h"

#include "FuzzSupport.h"

namespace {

std::string Folder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Folder = zevo::fuzz::StartFuzzSession(argc, argv, "zei");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zevo::fuzz::WriteFuzzFile(Folder, "in.zei", data, size);
    zevo::fuzz::StartFuzzInput(0);
    zevo::LoadZeiFont(Folder + "in.zei");
    for (int c = 0; c < 100; ++c)
        if (zevo::ZeiOffset(c) > zevo::ZeiOffset(c + 1)) std::abort();
    const uint16_t end = zevo::ZeiOffset(100);
    if (end > zevo::kZeiMaxLoad - zevo::kZeiTableEnd) std::abort();
    {
        zevo::RecordBufferHold hold;
        uint8_t channel = 0;
        zevo::OpenChannel(Folder + "out.TMP", 2, channel, 2);
        for (uint16_t c = 0; c < 100; ++c) {
            zevo::RenderZeiCharacter(channel, c, true, 0, 0, 1, 1, 0.2f, 0.1f, 0.3f, 8, false);
            int32_t count = 0;
            zevo::DecodeZeiCharacter(c, count);
            if (count < 0 || count > 5001) std::abort();
        }
        zevo::CloseChannel(channel);
    }
    zevo::SaveZeiFont(Folder + "out.zei");
    if (zevo::fuzz::ReadFuzzFile(Folder + "out.zei").size() != 628u + end) std::abort();
    return 0;
}
