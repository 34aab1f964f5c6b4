// Fuzz target for the job database reader: the input is taken as "RIVIrDB.TMP"; every
// entry position the first bytes choose is read with buffers of several sizes, and the
// report of each is built and shown.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "core/CheckedFiles.h"
#include "core/JobDatabase.h"
#include "core/ProgramState.h"
#include "core/WorkFiles.h"
#include "platform/Platform.h"
#include "platform/Script.h"
#include "shell/ModuleReset.h"

#include "FuzzSupport.h"

namespace {

std::string Folder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Folder = zevo::fuzz::StartFuzzSession(argc, argv, "jobs");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace script = zevo::platform::script;
    {
        std::ofstream out(Folder + zevo::kJobDatabaseFile, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    script::Reset();
    script::SetScripted(true);
    constexpr int kIdOk = 1;
    // Positions: 0, each of the first four bytes taken as one, and the file's end.
    int32_t positions[6] = {0, -1, -1, -1, -1, static_cast<int32_t>(size)};
    for (size_t i = 0; i < 4 && i < size; ++i) positions[i + 1] = data[i] % (static_cast<int32_t>(size) + 1);
    for (const int32_t position : positions) {
        for (const uint32_t capacity : {0u, 23u, 71u, 256u}) {
            uint8_t buffer[256];
            std::memset(buffer, 0xA5, sizeof buffer);
            int32_t key = 0;
            std::string name;
            uint32_t got = 0;
            zevo::ReadJobEntry(position, key, name, got, buffer, capacity, 255);
            if (got > capacity || name.size() > zevo::kJobNameLength) std::abort();
            for (size_t k = capacity; k < sizeof buffer; ++k)
                if (buffer[k] != 0xA5) std::abort();  // written past the buffer given
        }
        script::PushBoxAnswer(kIdOk);
        try {
            zevo::ShowJobReport(position);
        } catch (const script::ScriptExhausted&) {
            std::abort();
        }
    }
    zevo::CalcErrorCode = 0;
    return 0;
}
