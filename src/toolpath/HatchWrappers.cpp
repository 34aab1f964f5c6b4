/*
 * Carries a contour file of 13-byte records through a 2D copy into the hatch engine and converts
 * the resulting lines back. Both front ends take the same path: a size check, then RunHatch, which
 * leaves the lines in a work file, then the conversion back and the deletion of that file. They
 * share the two fixed work file names, so one run must end before the next begins. File failures
 * arrive in ReliefStatus and are turned into CalcErrorCode, which is written only on an error, so
 * a caller has to clear it beforehand.
 */
#include "toolpath/HatchWrappers.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/ErrorNumbers.h"
#include "core/QuietFiles.h"
#include "core/RecordFiles.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "toolpath/ContourLinking.h"
#include "toolpath/HatchEngine.h"
#include "toolpath/RecordConversion.h"

namespace zevo {

namespace {

constexpr int64_t kSmallestHatchSource = 40;  // bytes: fewer than 4 records hold no area

// The fields of the hatch parameters both front ends share.
struct HatchInput {
    THatchParams params{};
    // Set only after the engine reported no error; the lines file then exists and the caller has
    // to delete it.
    bool ok = false;
};

// Steps 1 to 4: the contours (and, hatching outside them, the outline) into the engine's
// 2D source, the limit, the engine into "VekH2R1.H2R". ok is false after an error, which
// is then in CalcErrorCode.
HatchInput RunHatch(const std::string& source, const std::string& outlineFile, uint8_t boxFromData, float spacing,
                    float angle, const TWorldRect& rectangle, int16_t pen, uint8_t linkLines, uint8_t oneWay) {
    HatchInput run;
    const std::string engineSource = InWorkFolder(kHatchSourceFile);
    const std::string lines = InWorkFolder(kHatchLinesFile);
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    // Takes the bare file name because it adds WorkFolder itself; the later calls need the full
    // path.
    if (!ConvertToH2rWithExtents(source, kHatchSourceFile, minX, minY, maxX, maxY)) {
        CalcErrorCode = CalcErrorForReliefStatus(ReliefStatus);
        EraseQuiet(engineSource);
        return run;
    }
    const float d = spacing / 4;
    THatchParams& p = run.params;
    const float rx1 = rectangle.X1, ry1 = rectangle.Y1, rx2 = rectangle.X2, ry2 = rectangle.Y2;  // packed record
    // With spacing 2, d is 0.5: contours from 0 to 10 in X give -0.5 to 10.5, and a rectangle
    // starting at -3 moves MinX to -3. The engine uses these limits only while BoxFromData is 0.
    p.MinX = std::min(minX - d, rx1);
    p.MaxX = std::max(maxX + d, rx2);
    p.MaxY = std::max(maxY + d, ry2);
    p.MinY = std::min(minY - d, ry1);
    p.Spacing = spacing;
    p.EndDistance = d;
    p.Angle = angle;
    p.BoxFromData = boxFromData;
    p.LinkLines = linkLines;
    p.Zoned = 0;
    p.OneWay = oneWay;
    if (p.BoxFromData == 0 && !outlineFile.empty()) {
        if (!ConvertVectorToH2R(InWorkFolder(outlineFile), engineSource, true)) {
            CalcErrorCode = CalcErrorForReliefStatus(ReliefStatus);
            EraseQuiet(engineSource);
            return run;
        }
        // With the outline among the contours the even-odd rule does the rest: an outline from 0
        // to 100 around a contour from 40 to 60 gives the runs 0 to 40 and 60 to 100, each
        // shortened by d at both ends.
        p.BoxFromData = 1;
    }
    uint8_t error = kHatchOk;
    HatchContourFile(engineSource, lines, pen, p, error);
    if (error != kHatchOk) CalcErrorCode = error + kHatchErrorOffset;
    EraseQuiet(engineSource);
    run.ok = error == kHatchOk;
    // After an Escape the file still holds the lines of the finished bands, which must not reach
    // the caller's files.
    if (!run.ok) EraseQuiet(lines);
    return run;
}

bool TooSmallToHatch(const std::string& source) {
    return GetFileSizeQuiet(InWorkFolder(source)) < kSmallestHatchSource;
}

}  // namespace

bool ConvertToH2rWithExtents(const std::string& source, const std::string& destination, float& minX, float& minY,
                             float& maxX, float& maxY) {
    // A source without records of op 10 or 12 keeps these values, so the minimum then lies above
    // the maximum.
    minX = minY = 10000.0f;
    maxX = maxY = -10000.0f;
    ReliefStatus = 0;
    TFileVar in;
    AssignFile(in, InWorkFolder(source));
    ResetWithStatus(in, sizeof(TVectorRecord), 0);
    if (ReliefStatus != 0) return false;
    std::vector<TVectorRecord> records;
    const int64_t size = FileSizeOf(in);
    TakeIOResult();
    try {
        records.resize(static_cast<size_t>(std::max<int64_t>(size, 0)));
    } catch (...) {
        // A failed allocation is reported like a failed read, so the caller has one way of
        // handling both.
        ReliefStatus = kReliefStatusBlock;
    }
    int32_t read = 0;
    if (ReliefStatus == 0 && !records.empty())
        BlockReadWithStatus(in, records.data(), static_cast<int32_t>(records.size()), read);
    // A short read counts as a failure; an empty source passes with 0 equal to 0 and gives an
    // empty destination.
    if (read != static_cast<int32_t>(records.size())) ReliefStatus = kReliefStatusBlock;
    CloseWithStatus(in);
    if (ReliefStatus != 0) return false;

    RecordWriter out(sizeof(TVectorRecord2D), 5000);
    if (!out.Create(InWorkFolder(destination))) return false;
    for (const TVectorRecord& r : records) {
        const TVectorRecord2D flat{r.Op, r.X, r.Y};
        out.Put(&flat);
        // Leaving out contour starts loses nothing for closed contours, which repeat their first
        // point at the end.
        if (r.Op == op::Point || r.Op == op::Point3D) {
            const float x = r.X, y = r.Y;  // out of the packed record
            minX = std::min(minX, x);
            minY = std::min(minY, y);
            maxX = std::max(maxX, x);
            maxY = std::max(maxY, y);
        }
    }
    return out.Close();
}

void HatchContours(const std::string& source, const std::string& outlineFile, uint8_t boxFromData, float spacing,
                   float angle, const TWorldRect& rectangle, int16_t pen) {
    if (TooSmallToHatch(source)) return;
    if (!RunHatch(source, outlineFile, boxFromData, spacing, angle, rectangle, pen, 1, 0).ok) return;
    const std::string lines = InWorkFolder(kHatchLinesFile);
    bool ok = true;
    // The engine has already turned the lines back, so the outline is added unrotated. The
    // threshold of 0.01 radians is about 0.6 degrees.
    if (!outlineFile.empty() && std::fabs(angle) > 0.01f) ok = ConvertVectorToH2R(InWorkFolder(outlineFile), lines, true);
    // Here the source is overwritten for the first time, and only if the outline was added without
    // an error.
    if (ok) ok = ConvertH2RToVector(lines, InWorkFolder(source), false);
    if (!ok) CalcErrorCode = CalcErrorForReliefStatus(ReliefStatus);
    EraseQuiet(lines);
}

void HatchContoursAlt(const std::string& source, const std::string& destination, const std::string& outlineFile,
                      uint8_t boxFromData, float spacing, float angle, const TWorldRect& rectangle, int16_t pen) {
    if (TooSmallToHatch(source)) return;
    if (!RunHatch(source, outlineFile, boxFromData, spacing, angle, rectangle, pen, 0, 1).ok) return;
    const std::string lines = InWorkFolder(kHatchLinesFile);
    if (!ConvertH2RToVector(lines, InWorkFolder(destination), true))
        CalcErrorCode = CalcErrorForReliefStatus(ReliefStatus);
    EraseQuiet(lines);
}

}  // namespace zevo
