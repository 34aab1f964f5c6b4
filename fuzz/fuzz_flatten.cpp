// Fuzz target for the layer-file validation and the curve flattening. The first byte
// chooses: bit 0 flattens to 3D points, bit 1 keeps contour starts to close arcs, bit 2
// flattens the file as it came (without the validation first), bits 4 to 7 the curve
// resolution; the rest is a layer file. Besides the sanitizers the run checks what both
// passes promise:
// - a validated file has nothing left to repair, and validation keeps its size;
// - the flattened file holds only records of the ops flattening writes, pen records name
//   a layer 0 ... MaxLayer, and after validation every point is a finite number (unless
//   the file has elliptical arcs, whose radii validation does not check).
// Seeds: tests/fixtures/broken/*.TMP.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/CurveFlattening.h"
#include "core/GeneralSettings.h"
#include "core/LayerValidation.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "platform/Platform.h"
#include "platform/Script.h"
#include "shell/HookRegistry.h"
#include "shell/ModuleReset.h"

#include "FuzzSupport.h"

namespace {

std::string Folder;

std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Written(uint8_t op) {
    switch (op) {
        case 1: case 5: case 6: case 7: case 9: case 10: case 11: case 12: case 22: case 27: case 128:
            return true;
        default: return op >= 150 && op <= 157;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Folder = zevo::fuzz::StartFuzzSession(argc, argv, "flatten");
    zevo::MaxLayer = 15;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t choice = data[0];
    {
        std::ofstream out(Folder + "Layer0.TMP", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    zevo::platform::script::Reset();
    zevo::platform::script::SetScripted(true);
    zevo::CalcErrorCode = 0;
    zevo::CurveResolution = static_cast<uint8_t>(1 + (choice >> 4) * 4);
    const bool validate = (choice & 4) == 0;
    bool ellipses = false;
    if (validate) {
        int32_t fixes = 0;
        zevo::ValidateVectorFile(zevo::WorkFolder + "Layer0.TMP", fixes);
        if (ReadAll(Folder + "Layer0.TMP").size() != size - 1) std::abort();
        zevo::ValidateVectorFile(zevo::WorkFolder + "Layer0.TMP", fixes);
        if (fixes != 0) std::abort();
        for (size_t at = 1; at + sizeof(zevo::TVectorRecord) <= size; at += sizeof(zevo::TVectorRecord))
            ellipses |= data[at] == zevo::op::EllipseRadii || data[at] == zevo::op::EllipseArc;
    }
    const uint8_t flags = choice & (zevo::kFlatten3D | zevo::kFlattenCloseArcs);
    zevo::FlattenCurvesFile(zevo::WorkFolder + "Layer0.TMP", zevo::WorkFolder + "Flach.TMP", 7, flags);
    const std::vector<uint8_t> flat = ReadAll(Folder + "Flach.TMP");
    for (size_t at = 0; at + sizeof(zevo::TVectorRecord) <= flat.size(); at += sizeof(zevo::TVectorRecord)) {
        zevo::TVectorRecord r;
        std::memcpy(&r, flat.data() + at, sizeof r);
        if (!Written(r.Op)) std::abort();
        if (r.Op == zevo::op::PenChange && !(r.X >= 0 && r.X <= zevo::MaxLayer)) std::abort();
        const bool point = r.Op == zevo::op::Point || r.Op == zevo::op::Point3D || r.Op == zevo::op::ContourStart;
        if (validate && !ellipses && point && !(std::isfinite(r.X) && std::isfinite(r.Y) && std::isfinite(r.Z))) std::abort();
    }
    return 0;
}
