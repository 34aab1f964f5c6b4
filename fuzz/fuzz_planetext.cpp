// Fuzz target for the plane text "HS05.TMP" of the multi-plane projection, which the user
// edits in the text editor: the input is the text, read back over the 51 planes. Only the
// planes a line names may change, every value stays a finite number, and reading the text
// twice gives the planes of reading it once.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/ProjectionSections.h"
#include "core/WorkFiles.h"
#include "projection/PlaneSetFiles.h"

#include "FuzzSupport.h"

namespace {

std::string Folder;

bool Finite(const zevo::TPlaneRecord& p) {
    const float values[] = {p.Z1, p.Z2, p.Z3, p.P1.X, p.P1.Y, p.P2.X, p.P2.Y, p.P3.X, p.P3.Y};
    for (float v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Folder = zevo::fuzz::StartFuzzSession(argc, argv, "planetext");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zevo::fuzz::WriteFuzzFile(Folder, zevo::kTextListFile, data, size);
    zevo::fuzz::StartFuzzInput(0);
    const zevo::TWorldRect plate{0, 0.0f, 0.0f, 0, 200.0f, 100.0f};
    zevo::TPlaneSet defaults{};
    zevo::ResetPlaneSet(defaults, plate);
    zevo::TPlaneSet once{};
    zevo::ResetPlaneSet(once, plate);
    zevo::ReadPlaneText(zevo::WorkFolder + zevo::kTextListFile, once);
    zevo::TPlaneSet twice{};
    std::memcpy(twice, once, sizeof once);
    zevo::ReadPlaneText(zevo::WorkFolder + zevo::kTextListFile, twice);
    if (std::memcmp(twice, once, sizeof once) != 0) std::abort();
    for (int n = 0; n < zevo::kProjectionPlaneCount; ++n) {
        if (!Finite(once[n])) std::abort();
        // Rises, validity and op bytes are never read from the text.
        if (once[n].RiseX != defaults[n].RiseX || once[n].Valid != defaults[n].Valid) std::abort();
        if (once[n].P1.Op != 0 || once[n].P2.Op != 0 || once[n].P3.Op != 0) std::abort();
    }
    zevo::CalcErrorCode = 0;
    return 0;
}
