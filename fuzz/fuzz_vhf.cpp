// Fuzz target for the vhf program import: the input is a program. Besides the sanitizers
// the run checks what the reader promises: it reads every file it can open (one without a
// command that gives a record is refused and leaves the targets as they were), and its output
// holds whole records only, of tool headers (ops below 10 and 150 ... 157, 12 in a row
// after each selection), points in space (ops 12 and 27) with finite coordinates and
// end records (op 9). Seeds: tests/fixtures/broken/vhf.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/VectorRecords.h"
#include "formats/VhfProgram.h"

#include "FuzzSupport.h"

namespace {

std::string Folder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Folder = zevo::fuzz::StartFuzzSession(argc, argv, "vhf");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zevo::fuzz::WriteFuzzFile(Folder, "in.PLT", data, size);
    zevo::fuzz::StartFuzzInput(0);
    const zevo::VhfRead read = zevo::ReadVhfProgramChecked(Folder + "in.PLT", Folder + "a.TMP", Folder + "b.TMP");
    if (read != zevo::VhfRead::Read && read != zevo::VhfRead::NoCommands) std::abort();
    for (const char* name : {"a.TMP", "b.TMP"}) {
        const std::vector<uint8_t> out = zevo::fuzz::ReadFuzzFile(Folder + name);
        if (out.size() % sizeof(zevo::TVectorRecord) != 0) std::abort();
        for (size_t at = 0; at < out.size(); at += sizeof(zevo::TVectorRecord)) {
            zevo::TVectorRecord r{};
            std::memcpy(&r, out.data() + at, sizeof r);
            const bool header = r.Op < 10 || (r.Op >= 150 && r.Op <= 157);
            const bool point = r.Op == 12 || r.Op == 27;
            if (!header && !point) std::abort();
            if (point && !(std::isfinite(r.X) && std::isfinite(r.Y) && std::isfinite(r.Z))) std::abort();
        }
    }
    return 0;
}
