#include "toolpath/PathEndEdits.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "core/Geometry.h"
#include "core/ParamStore.h"
#include "core/ScreenPixels.h"
#include "core/VectorRecords.h"
#include "ui/Markers.h"
#include "ui/VectorDrawing.h"

namespace zevo {

namespace {

constexpr float kLengthTolerance = 0.01f;
constexpr float kVerticalDx = 0.0002f;
constexpr float kMinFeed = 0.01f;
constexpr int32_t kExtraCapacity = 10;
constexpr int16_t kThreeDPointMarker = 6;
constexpr uint16_t kThreeDPointColour = 13;
constexpr uint16_t kLoweredColour = 12;

float SegmentLength(const TVectorRecord& a, const TVectorRecord& b) {
    return static_cast<float>(std::hypot(static_cast<double>(b.X) - a.X, static_cast<double>(b.Y) - a.Y));
}

// Where a length measured back from the path's end falls: on the segment that ends at
// record `later` (its earlier record is later - 1); with `point` set, at an interpolated
// point, else at the earlier record. later is 1 (the split at the first record) when the
// path is shorter than the length.
struct EndSplit {
    int32_t later = 1;
    bool point = false;
    TVectorRecord at{};
};

EndSplit FindEndSplit(const TVectorRecord* r, int32_t count, float length) {
    EndSplit split;
    float sum = 0.0f;
    for (int32_t k = count - 1; k >= 1; --k) {
        const float segment = SegmentLength(r[k - 1], r[k]);
        sum += segment;
        if (sum < length - kLengthTolerance) continue;
        split.later = k;
        if (std::fabs(sum - length) <= kLengthTolerance || segment <= 0.0f) return split;
        const float t = (length - (sum - segment)) / segment;  // from the later record back
        split.point = true;
        split.at.X = r[k].X + t * (r[k - 1].X - r[k].X);
        split.at.Y = r[k].Y + t * (r[k - 1].Y - r[k].Y);
        split.at.Z = r[k].Z + t * (r[k - 1].Z - r[k].Z);
        return split;
    }
    return split;
}

// Replaces the array's records with `records`, its capacity the old count + 10.
void ReplaceArray(TVectorArray& path, const std::vector<TVectorRecord>& records) {
    TVectorArray edited;
    edited.Count = std::max(path.Count + kExtraCapacity, static_cast<int32_t>(records.size()));
    AllocVectorArray(edited);
    if (!edited.Records) return;  // no room: the path stays as it was
    std::copy(records.begin(), records.end(), edited.Records);
    edited.Count = static_cast<int32_t>(records.size());
    FreeVectorArray(path);
    path = edited;
}

// The path qualifies when, turned so that its longest segment lies along X, it is wider
// and taller than the minimum size. (Turning by the segment's own angle, as opposed to
// its negative, would leave a slanted slot slanted and let it through.)
bool PathIsLargeEnough(const TVectorRecord* r, int32_t count, float minimumSize) {
    int32_t longest = 1;
    float longestLength = -1.0f;
    for (int32_t k = 1; k < count; ++k) {
        const float length = SegmentLength(r[k - 1], r[k]);
        if (length > longestLength) {
            longestLength = length;
            longest = k;
        }
    }
    const float dx = r[longest].X - r[longest - 1].X, dy = r[longest].Y - r[longest - 1].Y;
    const float angle = std::fabs(dx) <= kVerticalDx ? static_cast<float>(std::numbers::pi / 2.0) : std::atan(dy / dx);
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (int32_t k = 0; k < count; ++k) {
        float x = r[k].X, y = r[k].Y;
        RotatePointAbout(x, y, r[0], -angle);
        if (k == 0 || x < minX) minX = x;
        if (k == 0 || x > maxX) maxX = x;
        if (k == 0 || y < minY) minY = y;
        if (k == 0 || y > maxY) maxY = y;
    }
    const float size = std::fabs(minimumSize);
    return size < maxX - minX && size < maxY - minY;
}

}  // namespace

void ApplyEndFeedReduction(const std::string& pathFile, float minimumSize, float feed, float cuttingDepth,
                           float clearance) {
    TMachiningProperties settings{};
    ReadParamSection(kMachiningPropertySection, &settings, sizeof settings);
    if (feed < kMinFeed || EndFeedLength(settings) < kMinFeed || EndFeedPercentage(settings) > 99.0f) return;
    TVectorArray path;
    LoadVectorArray(pathFile, path);
    if (!path.Records) return;
    InsertEndFeedReduction(path, settings, minimumSize, feed, cuttingDepth, clearance);
    int32_t written = 0;
    SaveVectorArray(pathFile, path, written);
    FreeVectorArray(path);
}

void InsertEndFeedReduction(TVectorArray& path, const TMachiningProperties& settings, float minimumSize, float feed,
                            float cuttingDepth, float clearance) {
    const int32_t count = std::min(path.Count, path.Capacity);
    if (!path.Records || count < 2) return;
    const TVectorRecord* r = path.Records;
    if (!PathIsLargeEnough(r, count, minimumSize)) return;

    const EndSplit split = FindEndSplit(r, count, EndFeedLength(settings));
    std::vector<TVectorRecord> edited(r, r + split.later);
    if (split.point) {
        TVectorRecord p = split.at;
        p.Op = r[split.later - 1].Op == op::Point && r[split.later].Op == op::Point ? op::Point : op::Point3D;
        edited.push_back(p);
    }
    const float reduced = std::max(feed * EndFeedPercentage(settings) / 100.0f, kMinFeed);
    edited.push_back(TVectorRecord{op::ToolFeed, reduced, cuttingDepth, clearance});
    edited.insert(edited.end(), r + split.later, r + count);
    ReplaceArray(path, edited);
}

void LowerPathEnd(TVectorArray& path, uint8_t& stop, float length, float z) {
    stop = 0;
    const int32_t count = std::min(path.Count, path.Capacity);
    if (!path.Records || count < 1) return;
    const TVectorRecord* r = path.Records;
    const EndSplit split = count >= 2 ? FindEndSplit(r, count, length) : EndSplit{count, false, {}};
    for (int32_t k = count - 1; k >= std::min(split.later, count - 1); --k) {
        if (r[k].Op != op::Point3D) continue;
        SetDrawColour(kThreeDPointColour);
        DrawMarker(kThreeDPointMarker, r[k].X, r[k].Y);
        stop = 1;
        return;
    }

    std::vector<TVectorRecord> edited(r, r + split.later);
    TVectorRecord plunge = r[split.later - 1];
    if (split.point) {
        TVectorRecord p = split.at;
        p.Op = op::Point;
        p.Z = 0.0f;
        edited.push_back(p);
        plunge = p;
    }
    plunge.Op = op::Point3D;
    plunge.Z = z;
    edited.push_back(plunge);
    for (int32_t k = split.later; k < count; ++k) edited.push_back(TVectorRecord{op::Point3D, r[k].X, r[k].Y, z});

    SetDrawColour(kLoweredColour);
    SetLineStyle(0, 0xFFFF, 3);
    MoveToWorld(plunge.X, plunge.Y);
    for (int32_t k = split.later; k < count; ++k) LineToWorld(r[k].X, r[k].Y);
    SetLineStyle(0, 0xFFFF, 1);
    ReplaceArray(path, edited);
}

}  // namespace zevo
