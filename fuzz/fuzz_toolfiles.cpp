// Fuzz target for the readers of tools from files. The first byte chooses: bit 0 a tool
// library loaded into the tool table (".WZB" through the file selection), otherwise a
// path file whose tool headers are read (ReadToolHeadersOfChannel, then the first tool);
// the rest is the file. Every table record a load leaves must be plausible.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "platform/Platform.h"
#include "platform/Script.h"
#include "shell/ModuleReset.h"
#include "tooltable/ToolLibrary.h"
#include "tooltable/ToolTable.h"

#include "FuzzSupport.h"

namespace {

std::string Folder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Folder = zevo::fuzz::StartFuzzSession(argc, argv, "tools");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace script = zevo::platform::script;
    if (size == 0) return 0;
    const bool library = (data[0] & 1) != 0;
    const std::string name = library ? "Fuzz.WZB" : "Fuzz.LG1";
    {
        std::ofstream out(Folder + name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    script::Reset();
    script::SetScripted(true);
    constexpr int kIdOk = 1;
    for (int i = 0; i < 8; ++i) script::PushBoxAnswer(kIdOk);
    zevo::CalcErrorCode = 0;
    try {
        if (library) {
            script::FileDialogAccept(zevo::WorkFolder + name);
            zevo::LoadToolLibrary();
            for (const zevo::TToolRecord& tool : zevo::ReadToolTable())
                if (zevo::IsToolRecordOutOfRange(tool)) std::abort();
        } else {
            uint8_t channel = 0;
            zevo::OpenChannel(zevo::WorkFolder + name, 1, channel, 0);
            if (channel != 0) {
                std::vector<zevo::TToolRecord> tools(zevo::kToolCount);
                std::vector<int32_t> positions;
                int16_t count = 0;
                zevo::ReadToolHeadersOfChannel(tools, positions, count, channel);
                zevo::CloseChannel(channel);
                if (count < 0 || count > zevo::kMostFileTools) std::abort();
                for (int16_t i = 0; i < count; ++i)
                    if (zevo::IsToolRecordOutOfRange(tools[static_cast<size_t>(i)])) std::abort();
            }
            zevo::TToolRecord first;
            zevo::ReadFirstToolOfFile(zevo::WorkFolder + name, first);
        }
    } catch (const script::ScriptExhausted&) {
        std::abort();
    }
    zevo::SetAllParamDefaults();
    return 0;
}
