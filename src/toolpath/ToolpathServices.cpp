#include "toolpath/ToolpathServices.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "core/Drawing.h"
#include "toolpath/RecordFiles.h"
#include "ui/Questions.h"
#include "ui/VectorDrawing.h"

namespace zevo {

int16_t ReliefStatus = 0;

void ResetToolpathServices() { ReliefStatus = 0; }

void ReliefSetDrawMode(int rop, uint16_t colour) { SetDrawMode(rop, colour); }

void ReliefMoveTo(float x, float y) { MoveToWorld(x, y); }
void ReliefLineTo(float x, float y) { LineToWorld(x, y); }

bool ReliefEscPressed() { return EscapePressed(); }

// No progress bar exists yet; long computations still call these at their steps.
void ReliefProgressStart(int32_t) {}
void ReliefProgressStep(int32_t) {}

void LoadVectorArrayQuiet(const std::string& name, TVectorArray& array) {
    FreeVectorArray(array);
    std::vector<TVectorRecord> records;
    if (!ReadWholeFile(name, records) || records.empty()) return;
    array.Count = static_cast<int32_t>(std::min<size_t>(records.size(), INT32_MAX));
    AllocVectorArray(array);
    if (!array.Records) {
        FreeVectorArray(array);
        return;
    }
    std::memcpy(static_cast<void*>(array.Records), records.data(), static_cast<size_t>(array.Count) * sizeof(TVectorRecord));
}

void CopyFileBytes(const std::string& source, const std::string& target, bool append) {
    std::vector<uint8_t> bytes;
    ReadWholeFile(source, bytes);
    RecordWriter out(1, 65535);
    if (append ? !out.OpenAppend(target) : !out.Create(target)) return;
    out.PutMany(bytes.data(), bytes.size());
    out.Close();
}

}  // namespace zevo
