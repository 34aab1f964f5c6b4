// Fuzz target for the Nill & Ritz LOG reader: the input is a LOG file. Besides the
// sanitizers the run checks what the reader promises: it reads every file it can open,
// the output holds whole records of tool headers (ops below 10 and 150 ... 158) and
// points (ops 10, 11, 12) only, and every point has finite coordinates (a number too
// large for a coordinate counts as 0). Seeds: tests/fixtures/broken/log.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/VectorRecords.h"
#include "formats/NillRitzLog.h"

#include "FuzzSupport.h"

namespace {

std::string Folder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Folder = zevo::fuzz::StartFuzzSession(argc, argv, "nillritz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zevo::fuzz::WriteFuzzFile(Folder, "in.LOG", data, size);
    zevo::fuzz::WriteFuzzFile(Folder, "out.TMP", data, 0);
    zevo::fuzz::StartFuzzInput(0);
    if (!zevo::ReadNillRitzLog(Folder + "in.LOG", Folder + "out.TMP")) std::abort();
    const std::vector<uint8_t> out = zevo::fuzz::ReadFuzzFile(Folder + "out.TMP");
    if (out.size() % sizeof(zevo::TVectorRecord) != 0) std::abort();
    for (size_t at = 0; at < out.size(); at += sizeof(zevo::TVectorRecord)) {
        zevo::TVectorRecord r{};
        std::memcpy(&r, out.data() + at, sizeof r);
        const bool header = r.Op < 10 || (r.Op >= 150 && r.Op <= 158);
        const bool point = r.Op == 10 || r.Op == 11 || r.Op == 12;
        if (!header && !point) std::abort();
        if (point && !(std::isfinite(r.X) && std::isfinite(r.Y) && std::isfinite(r.Z))) std::abort();
    }
    return 0;
}
