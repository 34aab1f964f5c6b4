// Fuzz target for the support grid files (".SPT") of the projection: the input is the file,
// loaded over a grid of 3 x 3 points on a plate of 0..200 x 0..100 (questions answered No).
// A refused file must leave grid and plate as they were; a taken one must hold C x R heights
// within -1000..1000 on a plate of positive size, and its surface must be finite everywhere
// the projection asks for it.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/ProjectionSections.h"
#include "core/ScreenLayout.h"
#include "platform/Script.h"
#include "projection/SupportGridCommands.h"
#include "projection/SupportSurface.h"

#include "FuzzSupport.h"

namespace {

std::string Folder;

void StartGrid() {
    zevo::PlateRect = zevo::TWorldRect{0, 0.0f, 0.0f, 0, 200.0f, 100.0f};
    zevo::ResetSupportGridHeader();
    zevo::UpdateSupportGridHeader(zevo::SupportGridHeader);
    if (!zevo::AllocSupportGrid()) std::abort();
    for (size_t k = 0; k < zevo::SupportGrid.Heights.size(); ++k) zevo::SupportGrid.Heights[k] = static_cast<float>(k % 5);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Folder = zevo::fuzz::StartFuzzSession(argc, argv, "supportgrid");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace script = zevo::platform::script;
    zevo::fuzz::WriteFuzzFile(Folder, "Fuzz.SPT", data, size);
    StartGrid();
    const std::vector<uint8_t> before = zevo::SupportGridFileBytes();
    zevo::fuzz::StartFuzzInput(0);
    constexpr int kIdNo = 7;
    for (int i = 0; i < 4; ++i) script::PushBoxAnswer(kIdNo);
    bool taken = false;
    try {
        taken = zevo::LoadSupportGridFrom(Folder + "Fuzz.SPT");
    } catch (const script::ScriptExhausted&) {
        std::abort();
    }
    const zevo::TWorldRect& p = zevo::PlateRect;
    if (!taken) {
        if (zevo::SupportGridFileBytes() != before) std::abort();
        if (p.X1 != 0.0f || p.Y1 != 0.0f || p.X2 != 200.0f || p.Y2 != 100.0f) std::abort();
        return 0;
    }
    const zevo::TSupportGridHeader& h = zevo::SupportGridHeader;
    if (h.Count != h.Columns * h.Rows || zevo::SupportGrid.Heights.size() != static_cast<size_t>(h.Count)) std::abort();
    for (const float v : zevo::SupportGrid.Heights)
        if (!(v >= -1000.0f && v <= 1000.0f)) std::abort();
    if (!(p.X1 < p.X2) || !(p.Y1 < p.Y2)) std::abort();
    zevo::TProjectionRecord record{};
    record.ToolRadius = 1.0f;
    float smallest = 0, range = 0;
    zevo::PrepareSupportSurface(true, record, smallest, range);
    zevo::SetSupportProjectionBounds(10.0f, 2.0f);
    for (const float fx : {-0.2f, 0.0f, 0.31f, 0.5f, 0.77f, 1.0f, 1.2f})
        for (const float fy : {-0.2f, 0.0f, 0.5f, 1.0f, 1.2f}) {
            const float z = zevo::SupportProjectionHeight(p.X1 + fx * (p.X2 - p.X1), p.Y1 + fy * (p.Y2 - p.Y1));
            if (!std::isfinite(z)) std::abort();
        }
    zevo::CalcErrorCode = 0;
    return 0;
}
