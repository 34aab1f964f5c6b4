// Fuzz target for the DIN/ISO import: the input is a G-code program, imported with the
// fixed options (automatic centres, 3D) into a target holding two records. Besides the
// sanitizers the run checks what the import promises: the target holds whole 13-byte
// records, and every coordinate of a point or move in it is a finite number. Seeds:
// tests/fixtures/broken/diniso.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/VectorRecords.h"
#include "formats/DinIsoImport.h"

#include "FuzzSupport.h"

namespace {

std::string Folder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Folder = zevo::fuzz::StartFuzzSession(argc, argv, "diniso");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zevo::fuzz::WriteFuzzFile(Folder, "in.nc", data, size);
    const zevo::TVectorRecord before[2] = {{11, 1, 1, 0}, {10, 2, 2, 0}};
    zevo::fuzz::WriteFuzzFile(Folder, "target.TMP", reinterpret_cast<const uint8_t*>(before), sizeof before);
    // Every box (the K question among them) is answered OK.
    zevo::fuzz::StartFuzzInput(8);
    zevo::ImportDinIsoFile(Folder + "in.nc", Folder + "target.TMP", zevo::kDinIsoFixedOptions | zevo::kDinIsoNoZShift);
    const std::vector<uint8_t> out = zevo::fuzz::ReadFuzzFile(Folder + "target.TMP");
    if (out.size() % sizeof(zevo::TVectorRecord) != 0) std::abort();
    for (size_t at = 0; at < out.size(); at += sizeof(zevo::TVectorRecord)) {
        zevo::TVectorRecord r;
        std::memcpy(&r, out.data() + at, sizeof r);
        const bool point = r.Op == zevo::op::Point || r.Op == zevo::op::Point3D || r.Op == zevo::op::ContourStart ||
                           r.Op == zevo::op::RapidMove;
        if (point && !(std::isfinite(r.X) && std::isfinite(r.Y) && std::isfinite(r.Z))) std::abort();
    }
    return 0;
}
