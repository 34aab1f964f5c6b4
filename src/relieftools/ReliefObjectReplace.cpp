/*
 * Swaps one object's records in the relief object file by loading the whole file, splicing the new
 * list in memory and writing it back. Both entry points end in the same splice: one takes the tag
 * from the first edited record, the other gets it from its caller and draws the records first.
 */
#include "relieftools/ReliefObjectReplace.h"

#include <algorithm>
#include <vector>

#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/VectorFileServices.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "platform/Dc.h"
#include "reliefmodel/ReliefToolProtocol.h"
#include "ui/VectorDrawing.h"

namespace zevo {

namespace {

void Replace(const std::vector<TVectorRecord>& active, float tag) {
    const std::string store = ReliefObjectPath();
    const std::vector<TVectorRecord> old = LoadVectorRecords(store);
    // Both start at the end, so without a match nothing is cut out and the new records land last.
    // With contour starts at 0, 5 and 9 and the tag at 5, first is 5 and rest is 9.
    size_t first = old.size(), rest = old.size();
    if (tag != 0.0f) {
        const auto it = std::find_if(old.begin(), old.end(), [tag](const TVectorRecord& r) {
            return r.Op == op::ContourStart && r.Z == tag;
        });
        if (it != old.end()) {
            first = static_cast<size_t>(it - old.begin());
            const auto next = std::find_if(it + 1, old.end(),
                                           [](const TVectorRecord& r) { return r.Op == op::ContourStart; });
            rest = static_cast<size_t>(next - old.begin());
        }
    }
    std::vector<TVectorRecord> records(old.begin(), old.begin() + static_cast<std::ptrdiff_t>(first));
    records.insert(records.end(), active.begin(), active.end());
    records.insert(records.end(), old.begin() + static_cast<std::ptrdiff_t>(rest), old.end());
    const std::string bak = store.substr(0, store.rfind('.')) + ".BAK";
    CopyFileBytes(store, bak, false);
    // The backup is removed only after a successful write, so a failed one leaves the old objects
    // in it.
    if (WriteVectorRecords(store, records, false)) DeleteFileQuiet(bak);
}

}  // namespace

void ReplaceReliefObject(const std::string& activeFile) {
    const std::vector<TVectorRecord> active = LoadVectorRecords(activeFile);
    Replace(active, active.empty() ? 0.0f : float{active[0].Z});
}

void StoreActiveInReliefObjects(float tag) {
    const std::vector<TVectorRecord> active = LoadVectorRecords(WorkFilePath(kActiveObjectsFile));
    SetDrawMode(platform::R2_COPYPEN, kColourReliefObjects);
    for (const TVectorRecord& r : active) DrawVectorRecord(r);
    FlushPolygon();
    Replace(active, tag);
}

}  // namespace zevo
