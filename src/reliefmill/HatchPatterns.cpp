/*
 * Turns a frame or boundary contours into hatch lines, ring paths or slanted lines and gathers
 * them as vector records in one pattern file. For hatching, the outline is written as the engine's
 * source file, the engine writes a lines file, and that is converted into the pattern, replacing
 * or extending it. Steps hand their results on through work files with fixed names, so the
 * generators must run one after another and the order of steps inside each matters.
 * JoinLinesAlternating works apart from them, on a file of finished lines.
 */
#include "reliefmill/HatchPatterns.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/ErrorNumbers.h"
#include "core/QuietFiles.h"
#include "core/RecordFiles.h"
#include "core/WorkFiles.h"
#include "toolpath/ContourDirection.h"
#include "toolpath/ContourLinking.h"
#include "toolpath/HatchEngine.h"
#include "toolpath/OffsetRings.h"
#include "toolpath/RecordConversion.h"

namespace zevo {

namespace {

constexpr double kDegreesToRadians = std::numbers::pi / 180.0;
// The ring batches of the ring clearing D, and the one batch of E and F.
constexpr int16_t kClearingRingBatch = 5;
constexpr int16_t kContourRingCount = 3;
// The blocks in which JoinLinesAlternating reads and writes.
constexpr size_t kJoinBlock = 100000;
// Slanted lines go on while the next line's low end lies no more than this fraction of a
// step below the box, so that a box of a whole number of steps gets all its full lines.
constexpr double kSlantTolerance = 1e-4;

std::string Work(const char* name) { return InWorkFolder(name); }

void EmptyPattern() { CreateEmptyFileQuiet(Work(kReliefPatternFile)); }

THatchParams HatchParams(float minX, float minY, float maxX, float maxY, float step, float angle, bool link) {
    // Zeroing the struct first means a field not set below reaches the engine as 0.
    THatchParams p{};
    p.MinX = minX;
    p.MaxX = maxX;
    p.MaxY = maxY;
    p.MinY = minY;
    p.Spacing = step;
    // The end distance follows the line spacing: a step of 3 gives 1.5.
    p.EndDistance = step / 2.0f;
    p.Angle = static_cast<float>(angle * kDegreesToRadians);
    p.BoxFromData = 1;
    p.LinkLines = link ? 1 : 0;
    p.Zoned = 0;
    p.OneWay = 1;
    return p;
}

// "VekH2R0.H2R": one closed rectangle half a cell inside the box.
void WriteHatchFrame(const TExtentsPair& box, float cellX, float cellY) {
    // With X from 0 to 100 and a cell of 0.5, the frame runs from 0.25 to 99.75.
    const float x1 = box.Min.X + cellX / 2, y1 = box.Min.Y + cellY / 2;
    const float x2 = box.Max.X - cellX / 2, y2 = box.Max.Y - cellY / 2;
    const TVectorRecord2D frame[5] = {{op::ContourStart, x1, y1}, {op::Point, x2, y1}, {op::Point, x2, y2},
                                      {op::Point, x1, y2}, {op::Point, x1, y1}};
    RecordWriter out(sizeof(TVectorRecord2D), 5);
    if (!out.Create(Work(kHatchSourceFile))) return;
    out.PutMany(frame, 5);
    out.Close();
}

// Hatches the frame and puts the lines into the pattern (appended or replacing); false
// after a hatch error.
bool HatchFrame(const TExtentsPair& box, float cellX, float cellY, THatchParams params, bool append) {
    WriteHatchFrame(box, cellX, cellY);
    uint8_t error = 0;
    HatchContourFile(Work(kHatchSourceFile), Work(kHatchLinesFile), -1, params, error);
    if (error != 0) {
        // A status above 0 makes later steps such as WritePathInDepthLevels do nothing. Lines
        // already converted by an earlier hatch stay in the pattern, because this return comes
        // before the conversion.
        ReliefStatus = 1;
        DeleteFileQuiet(Work(kHatchLinesFile));
        return false;
    }
    ConvertH2RToVector(Work(kHatchLinesFile), Work(kReliefPatternFile), append);
    DeleteFileQuiet(Work(kHatchLinesFile));
    return true;
}

// Hatch clearing inside the contours into the (emptied) pattern; A and Z add the contours.
void HatchInsideContours(const std::string& contourFile, char letter, float step, float angle, const TWorldRect& box,
                         bool link, bool appendContours) {
    // X1, Y1 is handed on as the low corner and X2, Y2 as the high one; nothing is swapped here.
    THatchParams params = HatchParams(box.X1, box.Y1, box.X2, box.Y2, step, angle, link);
    // The engine works on a converted copy, so deleting its source afterwards leaves contourFile
    // in place.
    CopyVectorFileConverting(contourFile, Work(kHatchSourceFile), true);
    uint8_t error = 0;
    HatchContourFile(Work(kHatchSourceFile), Work(kHatchLinesFile), kReliefPatternPen, params, error);
    DeleteFileQuiet(Work(kHatchSourceFile));
    if (error != 0) {
        CalcErrorCode = error + kHatchErrorOffset;
    } else {
        ConvertH2RToVector(Work(kHatchLinesFile), Work(kReliefPatternFile), false);
        // The contours are appended byte for byte behind the hatch lines, so contourFile must
        // already hold the pattern's 13-byte records. After a hatch error they are left out as
        // well.
        if (appendContours && (letter == 'A' || letter == 'Z'))
            CopyFileBytes(contourFile, Work(kReliefPatternFile), true);
    }
    DeleteFileQuiet(Work(kHatchLinesFile));
}

// The boundary contours oriented by nesting into kReliefOrientedFile (reversed when byte 20 of
// the cutting job is set), kReliefRingFile empty.
void PrepareRings(const std::string& contourFile, const TSpecialCuttingParams& cuttingJob) {
    CreateEmptyFileQuiet(Work(kReliefRingFile));
    CreateEmptyFileQuiet(Work(kReliefOrientedFile));
    OrientContoursByNesting(contourFile, Work(kReliefOrientedFile), 1, 1, 1);
    // This has to follow the orientation, which would otherwise set the directions again and undo
    // the reversal.
    if (cuttingJob.Bytes20[0] != 0) ReverseAllContours(Work(kReliefOrientedFile), -1);
}

}  // namespace

void GenerateHatchPattern(const TExtentsPair& box, char letter, float step, float cellX, float cellY, float angle) {
    EmptyPattern();
    const bool link = letter == 'B' || letter == 'Y';
    // The second hatch runs only when the first succeeded, and it appends where the first
    // replaces. Swapping the two flags would lose one set of lines.
    if (HatchFrame(box, cellX, cellY, HatchParams(box.Min.X, box.Min.Y, box.Max.X, box.Max.Y, step, angle, link),
                   false) &&
        (letter == 'Y' || letter == 'y')) {
        HatchFrame(box, cellX, cellY,
                   HatchParams(box.Min.X, box.Min.Y, box.Max.X, box.Max.Y, step, angle + 90.0f, link), true);
    }
    // HatchFrame removes its lines file but leaves the frame, which is deleted here whether or not
    // a hatch failed.
    DeleteFileQuiet(Work(kHatchSourceFile));
}

void GenerateClearingPattern(const std::string& contourFile, char direction, char letter, float step, float angle,
                             TSpecialCuttingParams& cuttingJob, const TWorldRect& box) {
    EmptyPattern();
    switch (letter) {
        case 'A':
        case 'a':
        case 'Z':
        case 'z':
            // A and a link the hatch lines, Z and z keep them separate. The last argument only
            // permits the contours; the helper still limits them to the capitals.
            HatchInsideContours(contourFile, letter, step, angle, box, letter == 'A' || letter == 'a', true);
            return;
        case 'D':
            PrepareRings(contourFile, cuttingJob);
            ClearByOffsetRings(kReliefRingFile, kClearingRingBatch, kReliefPatternPen, step, cuttingJob);
            LinkContoursInsideFile(kReliefRingFile, kReliefPatternFile, contourFile, step, kReliefPatternPen, true,
                                   direction == 'A');
            return;
        default:
            return;
    }
}

void GenerateContourClearingPattern(const std::string& contourFile, char letter, TSpecialCuttingParams& cuttingJob,
                                    float step, float angle, const TWorldRect& box) {
    EmptyPattern();
    // The hatch replaces the pattern's content, so it must come before the rings are added; in the
    // other order it would wipe them. The rings are made even after a hatch error.
    HatchInsideContours(contourFile, letter, step, angle, box, letter == 'E', false);
    PrepareRings(contourFile, cuttingJob);
    ClearByOffsetRingsOnce(kReliefRingFile, kContourRingCount, kReliefPatternPen, step, cuttingJob);
    LinkContoursInsideFile(kReliefRingFile, kReliefPatternFile, contourFile, step, kReliefPatternPen, true, false);
}

void GenerateSlantedLines(uint8_t downwards, const TExtentsPair& box, float step) {
    RecordWriter out(sizeof(TVectorRecord), 2000);
    if (!out.Create(Work(kReliefPatternFile))) return;
    const double minX = box.Min.X, maxX = box.Max.X, minY = box.Min.Y, maxY = box.Max.Y;
    // Written as negated comparisons, the tests also catch NaN. The file is then closed without
    // records.
    if (!(step > 0.0f) || !std::isfinite(step) || !(maxY > minY)) {
        out.Close();
        return;
    }
    // The float 0.1 is slightly too large, so in a box 1 high the tenth line ends about 1.5e-8
    // below the bottom. With eps at 1e-5 it is still drawn.
    const double s = step, eps = s * kSlantTolerance, midX = (minX + maxX) / 2;
    auto line = [&](double x1, double y1, double x2, double y2) {
        const TVectorRecord a{op::ContourStart, static_cast<float>(x1), static_cast<float>(y1), 0.0f};
        const TVectorRecord b{op::Point, static_cast<float>(x2), static_cast<float>(y2), 0.0f};
        out.Put(&a);
        out.Put(&b);
    };
    // Line k runs from y1 = edge -/+ k steps to y2 = edge -/+ (k + 1) steps; counting the
    // lines keeps the ends free of summed rounding.
    int64_t k = 0;
    if (downwards != 0) {
        double y1 = maxY, y2 = maxY - s;
        do {
            line(minX, y1, maxX, y2);
            ++k;
            y1 = maxY - s * static_cast<double>(k);
            y2 = maxY - s * static_cast<double>(k + 1);
        } while (y2 >= minY - eps);
        if (y2 + s / 2 > minY + eps) line(minX, y1, midX, y2 + s / 2);
    } else {
        double y1 = minY, y2 = minY + s;
        do {
            line(minX, y1, maxX, y2);
            ++k;
            y1 = minY + s * static_cast<double>(k);
            y2 = minY + s * static_cast<double>(k + 1);
        } while (y2 <= maxY + eps);
        if (y2 - s / 2 < maxY - eps) line(minX, y1, midX, y2 - s / 2);
    }
    out.Close();
}

void JoinLinesAlternating(const std::string& fileName) {
    const std::string file = InWorkFolder(fileName);
    std::string bak;
    MakeBakFileName(file, bak);
    RenameFileWithStatus(file, bak);
    if (ReliefStatus > 0) return;
    RecordWriter out(sizeof(TVectorRecord), kJoinBlock);
    if (!out.Create(file)) return;
    RecordReader in(sizeof(TVectorRecord), kJoinBlock);
    if (in.Open(bak)) {
        // A whole line is held in memory, because a reversed one must be written from its last
        // record.
        std::vector<TVectorRecord> line;
        int64_t lines = 0;
        // Empty calls return before the count, so an op 9 followed by a new start does not upset
        // the alternation. The count runs on across op 9.
        auto flush = [&]() {
            if (line.empty()) return;
            // A single point still counts as a line, so the one after it turns the other way.
            if (line.size() == 1) {
                TVectorRecord point = line[0];
                point.Op = op::Point3D;
                out.Put(&point);
            } else if (lines == 0) {
                out.PutMany(line.data(), line.size());
            } else {
                // Only an op 11 is dropped; a line that began without one keeps all its records.
                const size_t first = line[0].Op == op::ContourStart ? 1 : 0;
                if (lines % 2 == 1) {
                    // For a start A and points B and C, i takes 2 and then 1, giving C, B. The
                    // test comes before the decrement, so the unsigned index cannot wrap.
                    for (size_t i = line.size(); i-- > first;) out.Put(&line[i]);
                } else {
                    out.PutMany(line.data() + first, line.size() - first);
                }
            }
            ++lines;
            line.clear();
        };
        TVectorRecord r{};
        while (in.Next(&r)) {
            if (r.Op == op::Point || r.Op == op::Point3D) {
                line.push_back(r);
            } else if (r.Op == op::ContourStart) {
                flush();
                line.push_back(r);
            } else if (r.Op == op::PathEnd) {
                flush();
                out.Put(&r);
            } else {
                // Such a record does not end the line being gathered and is written ahead of it.
                out.Put(&r);
            }
        }
        // No further record follows the last line to trigger its output.
        flush();
    }
    out.Close();
    DeleteFileQuiet(bak);
}

}  // namespace zevo
