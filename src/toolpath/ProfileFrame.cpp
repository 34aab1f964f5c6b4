/*
 * Turns an open profile into the offset line that runs above it, and tells whether a profile rises
 * above its start. AddOffsetFrame measures the profile, closes it into one contour in a work file,
 * has the offset engine fill a second work file and clips that into the target. LoadOffsetFrame
 * takes the same path into a file of its own and reads the result back. The steps pass their data
 * on through files, so the writers sit in inner scopes that end before the next step reads, and
 * the engine reports through the shared CalcErrorCode.
 */
#include "toolpath/ProfileFrame.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/RecordFiles.h"
#include "core/ScreenLayout.h"
#include "core/VectorRecords.h"
#include "platform/Files.h"
#include "toolpath/OffsetEngine.h"
#include "toolpath/OffsetResult.h"
#include "toolpath/VectorClip.h"

namespace zevo {

namespace {

constexpr float kRiseLimit = 0.002f;
constexpr size_t kReadBlock = 5000;

bool IsLine(uint8_t o) { return o == op::Point || o == op::Point3D; }

constexpr const char* kFrameContourFile = "VekAR10.TMP";
constexpr const char* kFrameOffsetFile = "VekAR3.TMP";
constexpr const char* kOffsetFrameFile = "VekAR11.TMP";
constexpr float kFrameCornerAngle = 20.0f * 3.14159265358979f / 180.0f;
constexpr float kFrameMaxAngle = 3.14159265358979f;

// The extents of the profile's line points, its first point, its rightmost point and
// whether a later point lies above the first.
struct ProfileFrame {
    bool any = false;
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    TVectorRecord first{};
    TVectorRecord rightmost{};  // the search starts from (0, 0)
    bool above = false;
};

ProfileFrame FrameOf(const std::vector<TVectorRecord>& records) {
    ProfileFrame f;
    auto take = [&](const TVectorRecord& p) {
        const float x = p.X, y = p.Y;  // the records are packed
        if (!f.any) {
            f.any = true;
            f.minX = f.maxX = x;
            f.minY = f.maxY = y;
            f.first = p;
        } else {
            f.minX = std::min(f.minX, x);
            f.maxX = std::max(f.maxX, x);
            f.minY = std::min(f.minY, y);
            f.maxY = std::max(f.maxY, y);
            // No tolerance here, unlike AnyPointAboveFirstY: a rise of 0.001 is enough to set the
            // flag.
            if (y > f.first.Y) f.above = true;
        }
        if (x > f.rightmost.X) f.rightmost = p;
    };
    const TVectorRecord* start = nullptr;
    for (const TVectorRecord& r : records) {
        if (r.Op == op::ContourStart) {
            start = &r;
        } else if (IsLine(r.Op)) {
            // A contour start counts once a line point follows it, so a lone start neither
            // stretches the extents nor becomes the first point.
            if (start != nullptr) take(*start);
            start = nullptr;
            take(r);
        }
    }
    return f;
}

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
            // The reference may be a contour start, but later starts are not compared. With a
            // first Y of 1.000 the limit is 1.002: a point at 1.001 does not count, one at 1.003
            // does.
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

void AddOffsetFrame(const std::string& profile, const std::string& target, bool widenLeft, float distance) {
    std::vector<TVectorRecord> p;
    ReadWholeFile(InWorkFolder(profile), p);
    if (distance <= 0) {
        RecordWriter out(sizeof(TVectorRecord), kReadBlock);
        if (out.Create(InWorkFolder(target))) out.PutMany(p.data(), p.size());
        return;
    }
    const ProfileFrame f = FrameOf(p);
    const float d = distance;
    {
        RecordWriter contour(sizeof(TVectorRecord), kReadBlock);
        if (!contour.Create(InWorkFolder(kFrameContourFile))) return;
        auto put = [&](uint8_t o, float x, float y) {
            TVectorRecord r{o, x, y, 0};
            contour.Put(&r);
        };
        if (f.any) {
            // For a profile from (0, 0) to (10, 5) and d = 1 the contour runs (-1, -1), (-1, 0),
            // (0, 0), (10, 5), (11, 5), (11, -1), (-1, -1). That is clockwise, so the upper side
            // lies on the left, where the offset goes.
            put(op::ContourStart, f.minX - d, f.minY - d);
            put(op::Point, f.first.X - d, f.first.Y);
            for (size_t i = 0; i < p.size(); ++i) {
                TVectorRecord r = p[i];
                // The contour has its start already; a second start record here would break it in
                // two.
                if (i == 0) r.Op = op::Point;
                contour.Put(&r);
            }
            put(op::Point, f.rightmost.X + d, f.rightmost.Y);
            put(op::Point, f.maxX + d, f.minY - d);
            put(op::Point, f.minX - d, f.minY - d);
        }
    }
    {
        // Emptied beforehand, so that after an engine error the clip finds no records instead of
        // the offset of an earlier run.
        RecordWriter empty(sizeof(TVectorRecord), kReadBlock);
        empty.Create(InWorkFolder(kFrameOffsetFile));
    }
    if (!f.any) {
        RecordWriter out(sizeof(TVectorRecord), kReadBlock);
        out.Create(InWorkFolder(target));
        return;
    }
    // Not positive, so that an error code left by an earlier calculation cannot keep
    // WriteOffsetResult from running.
    CalcErrorCode = -2;
    const float to = OffsetTolerance(PlateRect, d);
    OffsetContours(InWorkFolder(kFrameContourFile), 0, to, kFrameCornerAngle, kFrameMaxAngle);
    if (CalcErrorCode <= 0) WriteOffsetResult("", kFrameOffsetFile, 0, to, d, 0, 1, 0xFFFF, 1);
    // In the example above the band is X 0 .. 11, Y 1 .. 6, or X from -1 when widened; the offsets
    // of the added bottom and side edges fall outside it.
    const float left = (widenLeft && f.above) ? f.minX - d : f.minX;
    ClipVectorFileToRect(kFrameOffsetFile, target, false, left, f.minY + d, f.maxX + d, f.maxY + d, 0, 0);
}

std::vector<TVectorRecord> LoadOffsetFrame(const std::string& profile, float distance) {
    AddOffsetFrame(profile, kOffsetFrameFile, false, distance);
    std::vector<TVectorRecord> records;
    RecordReader reader(sizeof(TVectorRecord), kReadBlock);
    if (!reader.Open(InWorkFolder(kOffsetFrameFile))) return records;
    TVectorRecord r{};
    while (records.size() < kReadBlock && reader.Next(&r)) records.push_back(r);
    return records;
}

}  // namespace zevo
