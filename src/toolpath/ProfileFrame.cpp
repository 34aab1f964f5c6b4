#include "toolpath/ProfileFrame.h"

#include "core/RecordFiles.h"
#include "core/VectorRecords.h"
#include "platform/Files.h"

namespace zevo {

namespace {

constexpr float kRiseLimit = 0.002f;
constexpr size_t kReadBlock = 5000;

bool IsLine(uint8_t o) { return o == op::Point || o == op::Point3D; }

}  // namespace

bool AnyPointAboveFirstY(const std::string& file) {
    if (!platform::FileExists(file)) return false;
    RecordReader reader(sizeof(TVectorRecord), kReadBlock);
    if (!reader.Open(file)) return false;
    TVectorRecord r{};
    bool haveFirst = false;
    float limit = 0;
    while (reader.Next(&r)) {
        if (!haveFirst) {
            if (IsLine(r.Op) || r.Op == op::ContourStart) {
                limit = r.Y + kRiseLimit;
                haveFirst = true;
            }
            continue;
        }
        if (IsLine(r.Op) && r.Y > limit) return true;
    }
    return false;
}

}  // namespace zevo
