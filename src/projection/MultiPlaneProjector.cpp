/*
 * Adds the height of a plane to the vector records of a layer file, appends them to one result
 * file and then copies that result, path by path, into files chosen by tool number.
 * ProjectLayerOntoPlane runs once per layer, and the TMultiPlaneRun passed in gathers heights,
 * warning and abort flag across the calls. DistributeResultPaths comes after them, since it needs
 * the finished result file and a lowest Z and colour scale for drawing. It gets its table of paths
 * from ListResultPaths, which also changes the result file on disk. Redrawing an existing result
 * uses the same line-by-line step as the distribution.
 */
#include "projection/MultiPlaneProjector.h"

#include <algorithm>
#include <cmath>

#include "core/CheckedFiles.h"
#include "core/MainWindow.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "drawing/ProjectedView.h"
#include "projection/PlaneProjection.h"
#include "projection/ProjectionCommands.h"
#include "projection/ProjectionRecordFiles.h"
#include "projection/ProjectionSupport.h"
#include "tooltable/ToolHeader.h"
#include "ui/Questions.h"
#include "ui/VectorDrawing.h"

namespace zevo {

namespace {

constexpr uint32_t kProjectBlock = 300;
constexpr uint32_t kEscapePollEvery = 20;
constexpr uint32_t kScanBlock = 5000;
// The copy hands its record count on as a 16-bit number, so this block must stay at or below 65535
// records.
constexpr uint32_t kCopyBlock = 500;
// With fewer palette colours the result is not drawn by height.
constexpr uint16_t kHeightColoursFrom = 16;

bool DrawsHeightColours() { return NumPaletteColours >= kHeightColoursFrom; }

// Draws the line from the previous op-12 record to this one when both are op 12.
void DrawHeightStep(const TVectorRecord& r, TVectorRecord& previous, THeightLineRecord& line) {
    // Any other record between two op-12 records breaks the line: the sequence 12, 12, 27, 12
    // draws one line only, between the first two.
    if (r.Op == op::Point3D && previous.Op == op::Point3D) {
        line.Previous = previous;
        line.Current = r;
        DrawHeightColouredLine(line);
    }
    previous = r;
}

}  // namespace

// ---- Projector ---------------------------------------------------------------------------

void ProjectLayerOntoPlane(const std::string& source, const std::string& target, int16_t layer,
                           const TPlaneRecord& plane, const TWorldRect& plate, TProjectionRecord& record,
                           TMultiPlaneRun& run) {
    if (run.Aborted) return;
    TFileVar in;
    if (!OpenRecordsForReading(in, source)) return;
    // Tested before the target is opened, because the header is written through the file name and
    // has to stand in front of the layer's records.
    const bool closePath = !HasToolHeader(source);
    if (closePath)
        WriteProjectionToolHeader(layer, false, target, 0.0f, record.ClearanceHeight, record.CutDepth,
                                  kPlaneSetFunctionCode);
    TFileVar out;
    if (!OpenRecordsForAppending(out, target)) {
        CloseFile(in);
        TakeIOResult();
        return;
    }
    std::vector<TVectorRecord> block(kProjectBlock);
    TRecordWriter writer(out, kProjectBlock);
    TVectorRecord previous{op::ContourStart, 0.0f, 0.0f, 0.0f};
    // Starting at true makes a point with no op-11 record before it count as the start of a
    // contour.
    bool pending = true;
    bool pathOpen = closePath;
    float depth = record.CutDepth;
    // Counts over the whole file, while i restarts with each block: record 300 has i 0 but index
    // 300, so it is not taken for the file's first record.
    int64_t index = 0;
    // The plane is added to the Z the record already has. A plane depth of 4 and a Z of -5 give
    // -1, which sets the warning and lowers Lowest but leaves Highest alone.
    auto height = [&](float x, float y, float z) {
        const float h = PlaneDepthAt(plane, plate, x, y) + z;
        if (h < 0.0f) run.Warning = true;
        run.Lowest = std::min(run.Lowest, h);
        run.Highest = std::max(run.Highest, h);
        return h;
    };
    for (;;) {
        uint32_t read = 0;
        BlockRead(in, block.data(), kProjectBlock, read);
        if (TakeIOResult() != 0) break;
        for (uint32_t i = 0; i < read; ++i, ++index) {
            TVectorRecord r = block[i];
            switch (r.Op) {
                case op::Point:
                case op::Point3D:
                case op::RapidMove: PutFlatProjectedPoint(writer, r, depth, previous, pending, height); break;
                case op::ContourStart: pending = true; break;
                case op::ExtentsMin:
                    // The path begun by the header written in front ends before the next one.
                    if (pathOpen && index > 0) {
                        writer.Put({op::PathEnd, 0.0f, 0.0f, 0.0f});
                        pathOpen = false;
                    }
                    writer.Put(r);
                    break;
                default: PassProjectorRecord(writer, r, kPlaneSetFunctionCode, depth); break;
            }
            previous = r;
            if (i % kEscapePollEvery == 0 && !run.Aborted && EscapePressed()) run.Aborted = true;
        }
        // A short block marks the end of the file. A file of exactly 600 records takes a third
        // pass that reads 0.
        if (run.Aborted || read < kProjectBlock) break;
    }
    // Reached after Esc or a read error as well, so a path begun by the added header is closed in
    // those cases too.
    if (pathOpen) writer.Put({op::PathEnd, 0.0f, 0.0f, 0.0f});
    writer.Flush();
    CloseFile(in);
    TakeIOResult();
    CloseFileChecked(out);
    // The unary plus makes a temporary, so std::max is not given a reference into the record. ZMax
    // can rise here but not fall.
    record.ZMax = std::max(+record.ZMax, run.Highest);
    ShowZMaxReadout(record.ZMax);
}

// ---- Distribution ------------------------------------------------------------------------

int PathTarget(float toolNumber) {
    // Written as a negated comparison so that a value that is not a number also ends up at 0,
    // along with zero and negatives.
    if (!(toolNumber > 0.0f)) return 0;
    if (toolNumber >= static_cast<float>(kHighestPathTarget)) return kHighestPathTarget;
    // In the default rounding mode halves go to the even number: 2.5 gives 2 and 3.5 gives 4. The
    // limit tested above keeps the conversion to int in range.
    return static_cast<int>(std::nearbyint(toolNumber));
}

std::vector<TResultPath> ListResultPaths(const std::string& result) {
    std::vector<TResultPath> paths;
    TFileVar f;
    AssignFileChecked(f, result);
    ResetFileChecked(f, sizeof(TVectorRecord), 2);
    if (!f.IsOpen()) return paths;
    std::vector<TVectorRecord> block(kScanBlock);
    std::vector<TVectorRecord> starts;  // the op-1 record of each listed path
    bool open = false;
    TResultPath path;
    TVectorRecord start{};
    int64_t position = 0;
    for (;;) {
        uint32_t read = 0;
        BlockRead(f, block.data(), kScanBlock, read);
        if (TakeIOResult() != 0) break;
        for (uint32_t i = 0; i < read; ++i, ++position) {
            const TVectorRecord& r = block[i];
            if (r.Op == op::ExtentsMin) {
                open = true;
                // A new op-1 record replaces a path that has not reached its op-9 record; the
                // replaced one is not listed. Target stays 0 if no op-157 record follows.
                path = TResultPath{position, 0, 0};
                start = r;
            } else if (r.Op == op::ToolSpeed && open) {
                path.Target = PathTarget(r.Z);
            } else if (r.Op == op::PathEnd && open) {
                open = false;
                // Both end records count: an op-1 record at position 10 and an op-9 record at 14
                // give 5.
                path.Count = static_cast<int32_t>(std::min<int64_t>(position - path.Start + 1, INT32_MAX));
                start.Z = IntToFloatBits(path.Count);
                paths.push_back(path);
                starts.push_back(start);
            }
        }
        if (read < kScanBlock) break;
    }
    // The counts are written back only after the scan, because seeking during it would move the
    // reading position.
    for (size_t i = 0; i < paths.size(); ++i) {
        SeekFile(f, paths[i].Start);
        uint32_t done = 0;
        BlockWrite(f, &starts[i], 1, done);
        if (TakeIOResult() != 0) break;
    }
    CloseFileChecked(f);
    return paths;
}

std::vector<TResultPath> DistributeResultPaths(const std::string& result, float lowest, float scale) {
    std::vector<TResultPath> paths = ListResultPaths(result);
    if (paths.empty()) return paths;
    // The bounds start crossed over and close in on the targets in use: targets 3, 7 and 3 make
    // the loop below run from 3 to 7.
    int first = kHighestPathTarget, last = 0;
    for (const TResultPath& p : paths) {
        first = std::min(first, p.Target);
        last = std::max(last, p.Target);
    }
    TFileVar in;
    if (!OpenRecordsForReading(in, result)) return paths;
    const bool draw = DrawsHeightColours();
    THeightLineRecord line;
    line.ZMin = lowest;
    line.ColourScale = scale;
    std::vector<TVectorRecord> buffer(kCopyBlock);
    bool stopped = false;
    for (int t = first; t <= last && !stopped; ++t) {
        TFileVar out;
        bool opened = false;
        for (const TResultPath& p : paths) {
            if (p.Target != t) continue;
            // The file is opened at the first path that needs it, so targets without a path open
            // nothing, and only one output is open at a time.
            if (!opened) {
                if (!OpenRecordsForAppending(out, PLayerFileName(t))) {
                    stopped = true;
                    break;
                }
                opened = true;
            }
            SeekFile(in, p.Start);
            // Starts empty for each path, so no line is drawn from the end of one path to the
            // start of the next.
            TVectorRecord previous{};
            for (int64_t left = p.Count; left > 0;) {
                const uint32_t want = static_cast<uint32_t>(std::min<int64_t>(left, kCopyBlock));
                uint32_t read = 0;
                BlockRead(in, buffer.data(), want, read);
                // A read of 0 records has to end the loop, as left would otherwise never reach 0.
                if (TakeIOResult() != 0 || read == 0) break;
                if (draw)
                    for (uint32_t i = 0; i < read; ++i) DrawHeightStep(buffer[i], previous, line);
                uint16_t done = 0;
                BlockWriteChecked(out, buffer.data(), static_cast<uint16_t>(read), done);
                left -= read;
            }
            if (EscapePressed()) {
                stopped = true;
                break;
            }
        }
        if (opened) CloseFileChecked(out);
    }
    CloseFile(in);
    TakeIOResult();
    return paths;
}

void DrawResultInHeightColours(const std::string& result, float lowest, float scale) {
    TFileVar in;
    if (!OpenRecordsForReading(in, result)) return;
    THeightLineRecord line;
    line.ZMin = lowest;
    line.ColourScale = scale;
    // Kept across the blocks, so a line whose two ends fall in different blocks is drawn as well.
    TVectorRecord previous{};
    std::vector<TVectorRecord> block(kScanBlock);
    for (;;) {
        uint32_t read = 0;
        BlockRead(in, block.data(), kScanBlock, read);
        if (TakeIOResult() != 0) break;
        for (uint32_t i = 0; i < read; ++i) DrawHeightStep(block[i], previous, line);
        if (read < kScanBlock || EscapePressed()) break;
    }
    CloseFile(in);
    TakeIOResult();
}

}  // namespace zevo
