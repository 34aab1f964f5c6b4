// Fuzz target for the measuring-file readers: the first byte picks MES, IBL or MF, the rest is
// the file. Besides the sanitizers the run checks that the vector file holds whole records of
// ops 11 and 12 only, each line an op-11 record followed by at least one op-12 record, that
// the count equals the records, and that the spacing found in them proposes finite cells of at
// least 0.0005 mm.
// Seeds: tests/fixtures/broken/measuredpoints (with a first byte 0, 1 or 2 by the extension).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/VectorRecords.h"
#include "formats/MeasuredPointFiles.h"

#include "FuzzSupport.h"

namespace {

std::string Folder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Folder = zevo::fuzz::StartFuzzSession(argc, argv, "measuredpoints");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    zevo::fuzz::WriteFuzzFile(Folder, "in.TXT", data + 1, size - 1);
    zevo::fuzz::WriteFuzzFile(Folder, "out.TMP", nullptr, 0);
    zevo::fuzz::StartFuzzInput(0);
    const std::string in = Folder + "in.TXT", out = Folder + "out.TMP";
    int32_t count = -1;
    float sx = 0, sy = 0;
    switch (data[0] % 3) {
        case 0: zevo::ReadMesFile(in, out, sx, sy, count); break;
        case 1: zevo::ReadIblFile(in, out, count); break;
        default: zevo::ReadMfFile(in, out, count); break;
    }
    const std::vector<uint8_t> bytes = zevo::fuzz::ReadFuzzFile(out);
    if (bytes.size() % sizeof(zevo::TVectorRecord) != 0) std::abort();
    if (zevo::CalcErrorCode == 0 && static_cast<size_t>(count) * sizeof(zevo::TVectorRecord) != bytes.size())
        std::abort();
    bool lineOpen = false;
    for (size_t at = 0; at < bytes.size(); at += sizeof(zevo::TVectorRecord)) {
        const uint8_t op = bytes[at];
        if (op == 11) {
            lineOpen = true;
            if (at + sizeof(zevo::TVectorRecord) >= bytes.size() || bytes[at + sizeof(zevo::TVectorRecord)] != 12)
                std::abort();
        } else if (op != 12 || !lineOpen) {
            std::abort();
        }
    }
    zevo::DetectGridSpacing(out, sx, sy);
    zevo::ProposeCellSizes(sx, sy);
    if (!(sx >= 0.0005f) || !(sy >= 0.0005f) || !std::isfinite(sx) || !std::isfinite(sy)) std::abort();
    return 0;
}
