/*
 * Lays tool paths onto a curved surface that a TCurvedKind describes through callbacks.
 * RunCurvedKindProjection checks the input and asks for the tool, lets the kind prepare its depth
 * function, and then picks a source and target file for each run. ProjectOntoCurvedSurface streams
 * one source through a block buffer and appends the result, so the command has to empty the target
 * or give it a header first. A TCurvedRun travels through all runs of one command, and once its
 * flag is set no further file is projected.
 */
#include "projection/CurvedProjection.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/Messages.h"
#include "core/ScreenPixels.h"
#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "core/VectorFileOps.h"
#include "core/WorkFiles.h"
#include "projection/ProjectionCommands.h"
#include "projection/ProjectionRecordFiles.h"
#include "projection/ProjectionSupport.h"
#include "toolpath/LayerWorkFiles.h"
#include "tooltable/ToolHeader.h"
#include "ui/Questions.h"
#include "ui/VectorDrawing.h"

namespace zevo {

namespace {

constexpr int16_t kMsgNoSources = 42;
constexpr uint32_t kAbortPollEvery = 20;
// Op-10 records of a work layer get this depth until a record in the file itself sets another.
constexpr float kWorkLayerDepth = 1.0f;
constexpr uint16_t kProjectedColour = 13;

}  // namespace

// The added 1 keeps parts below the step even at an exact multiple: 10 at step 2.5 gives trunc(4)
// + 1 = 5 parts of 2. Writing the test as !(length > step) also sends a NaN length to 1 instead of
// into the integer cast.
int64_t CurvedPartCount(float length, float step) {
    if (step <= 0.0f || !(length > step)) return 1;
    // The ratio in single precision, as the steps are kept: 100 / 0.05 gives 2000, so 2001 parts.
    const float ratio = length / step;
    return static_cast<int64_t>(std::trunc(ratio)) + 1;
}

// With 13-byte records the strict comparison means that 156 bytes, a bare header, is absent, while
// 169 bytes, a header and one path record, is present.
bool CurvedFilePresent(const TCurvedKind& kind, const std::string& fileName) {
    if (kind.PresentOnlyAboveHeader) return GetFileSizeBytes(fileName) > kToolHeaderBytes;
    return FileOrMatchExists(fileName);
}

void ProjectOntoCurvedSurface(const std::string& source, const std::string& target, float depth,
                              const TCurvedKind& kind, TProjectionRecord& record, TCurvedRun& run) {
    if (run.Aborted) return;
    TFileVar in, out;
    if (OpenProjectionFiles(in, source, out, target) != TProjectionFiles::Opened) return;
    SetDrawMode(platform::R2_COPYPEN, kProjectedColour);
    // A block of 0 records would never satisfy read < blockRecords below, and the read loop would
    // not end.
    const uint32_t blockRecords = std::max<uint32_t>(kind.BlockRecords, 1);
    const float step = kind.Step ? kind.Step() : 0.0f;
    const auto& surface = kind.Depth;
    std::vector<TVectorRecord> block(blockRecords);
    TRecordWriter writer(out, blockRecords);

    // previous and previousZ hold the last source record with its unprojected Z and survive block
    // borders. lastWritten is a projected height, the one that new parts are compared with.
    TVectorRecord previous{op::ContourStart, 0.0f, 0.0f, 0.0f};
    bool startPending = true;
    float currentDepth = depth;
    float previousZ = 0.0f;
    float lastWritten = 0.0f;
    TVectorRecord held{};
    bool holding = false;
    float highest = -1.0e30f;
    // Only heights written through here count towards ZMax. The op-11 records at Z 0 and the
    // passed-through records go straight to the writer.
    auto write = [&](const TVectorRecord& r) {
        writer.Put(r);
        highest = std::max(highest, +r.Z);
    };

    for (;;) {
        uint32_t read = 0;
        BlockRead(in, block.data(), blockRecords, read);
        if (TakeIOResult() != 0) break;
        for (uint32_t i = 0; i < read && !run.Aborted; ++i) {
            TVectorRecord r = block[i];
            switch (r.Op) {
                case op::Point:
                case op::Point3D:
                case op::RapidMove: {
                    const uint8_t outOp = r.Op == op::Point ? op::Point3D : r.Op;
                    if (r.Op == op::Point) r.Z = currentDepth;
                    // The start waits for this record because its depth may come from it. An op-10
                    // point at depth 2 over a surface depth of 3 starts at 5, and setting
                    // previousZ to 2 keeps the first segment level instead of ramping down from
                    // the contour start's Z.
                    if (startPending) {
                        MoveToWorld(previous.X, previous.Y);
                        writer.Put({op::ContourStart, previous.X, previous.Y, 0.0f});
                        startPending = false;
                        float s = surface(previous.X, previous.Y);
                        if (r.Op == op::Point || (r.X == previous.X && r.Y == previous.Y)) {
                            s += r.Z;
                            previousZ = r.Z;
                        }
                        write({outOp, previous.X, previous.Y, s});
                        lastWritten = s;
                    }
                    const double dx = static_cast<double>(r.X) - previous.X;
                    const double dy = static_cast<double>(r.Y) - previous.Y;
                    const double length = std::sqrt(dx * dx + dy * dy);
                    if (length != 0.0) {
                        const int64_t n = CurvedPartCount(static_cast<float>(length), step);
                        // The path's own Z is interpolated, while the surface is sampled afresh at
                        // each part. From Z 1 to Z 3 in 4 parts the path gives 1.5, 2, 2.5 and 3,
                        // and the surface depth is added to each.
                        const double dz = static_cast<double>(r.Z) - previousZ;
                        for (int64_t k = 1; k <= n; ++k) {
                            // The last part ends exactly on the record.
                            const bool last = k == n;
                            const double f = static_cast<double>(k) / static_cast<double>(n);
                            const float x = last ? +r.X : static_cast<float>(previous.X + f * dx);
                            const float y = last ? +r.Y : static_cast<float>(previous.Y + f * dy);
                            const float z = last ? +r.Z : static_cast<float>(previousZ + f * dz);
                            LineToWorldMarked(x, y);
                            const float h = surface(x, y) + z;
                            // Heights 5, 5, 5, 7 after a written 5 show the merging: the first
                            // three parts replace each other in held, then the 7 differs, so the
                            // third part is written before it. Without that point the flat run
                            // would turn into a slope from its beginning. The last part always
                            // clears holding, so nothing held leaks into the next record.
                            const bool differs = kind.EqualHeights > 0.0f ? std::fabs(h - lastWritten) > kind.EqualHeights
                                                                           : h != lastWritten;
                            if (last || differs) {
                                // A held part at the height of the end lies on the straight run to it.
                                if (holding && (kind.AlwaysWriteHeld || differs)) write(held);
                                holding = false;
                                write({outOp, x, y, h});
                                lastWritten = h;
                            } else {
                                held = {outOp, x, y, h};
                                holding = true;
                            }
                        }
                    } else if (r.Z != previousZ) {
                        // A vertical move has no plan length to cut, but it still needs a record
                        // or the change of depth would be lost.
                        const float h = surface(r.X, r.Y) + r.Z;
                        write({outOp, r.X, r.Y, h});
                        lastWritten = h;
                    }
                    break;
                }
                case op::ContourStart: startPending = true; break;
                default: PassProjectorRecord(writer, r, kind.FunctionCode, currentDepth); break;
            }
            previous = r;
            previousZ = r.Z;
            // Polls at records 0, 20, 40 and so on of each block. The flag ends both loops, yet
            // the flush and the closes below still run, so what was projected so far reaches the
            // file.
            if (i % kAbortPollEvery == 0 && PollRedrawAbort()) run.Aborted = true;
        }
        // A short block marks the end of the file. When the record count is an exact multiple of
        // the block, one more read returns 0 and ends the loop.
        if (run.Aborted || read < blockRecords) break;
    }
    writer.Flush();
    CloseFile(in);
    TakeIOResult();
    CloseFileChecked(out);
    record.ZMax = std::max(+record.ZMax, highest);
    ShowZMaxReadout(record.ZMax);
}

void RunCurvedKindProjection(TProjectionRecord& record, bool again, const TCurvedKind& kind) {
    if (kind.CheckInput && !kind.CheckInput()) return;
    if (!ProjectionSourcesExist(again, record.SourceMode)) {
        ShowErrorMessage(kMsgNoSources);
        return;
    }
    uint8_t exitCode = 0;
    AskProjectionTool(again, record, 3, exitCode, kind.ToolOptionRow);
    if (exitCode == kProjectionCancelled) return;
    ApplyLiftToSources(record, again);
    TCurvedRun run;
    // A repeated projection starts from the earlier maximum, so ZMax can only grow there.
    if (!again) record.ZMax = 0.0f;
    // Must follow the tool form, as a kind may correct its surface by the tool radius entered
    // there. The early returns above come before it and therefore owe no Release.
    if (kind.SetUp) kind.SetUp(record.SourceMode == kSourcesDrawing);
    record.PLayerMaker = kPLayersByProjection;

    auto projectOne = [&](const std::string& source, const std::string& target, float depth) {
        if (run.Aborted) return;
        if (kind.ProjectOne)
            kind.ProjectOne(source, target, depth, run);
        else
            ProjectOntoCurvedSurface(source, target, depth, kind, record, run);
    };
    const std::string againSource = WorkFilePath(kProjectAgainFile);
    // Projects the PLayer file again from its copy, or leaves it empty when it counts as absent.
    // After Esc the file stays as it is: emptying it would lose its paths.
    auto projectAgain = [&](const std::string& target, float depth) {
        if (run.Aborted) return;
        if (CurvedFilePresent(kind, target)) {
            // The projector cannot read and append to the same file, hence the copy. The copied
            // points already carry a projected Z, so the surface depth is added on top: a point at
            // 5 over a depth of 2 becomes 7.
            CopyVectorFile(target, againSource, kCopyReplace, 0);
            CreateEmptyFile(target);
            projectOne(againSource, target, depth);
        } else {
            CreateEmptyFile(target);
        }
    };

    if (record.SourceMode == kSourcesDrawing) {
        const float depth = kind.DrawingDepth ? kind.DrawingDepth() : +record.CutDepth;
        const std::string target = PLayerFileName(0);
        if (again) {
            projectAgain(target, depth);
        } else {
            const std::string sources = WorkFilePath(kProjectionSourceFile);
            // Sources that bring their own tool header need only an empty target, since a second
            // header would otherwise precede the first.
            if (HasToolHeader(sources))
                CreateEmptyFile(target);
            else
                WriteProjectionToolHeader(CurrentLayer, true, target, record.ToolRadius, record.ClearanceHeight,
                                          record.CutDepth, kind.FunctionCode);
            projectOne(sources, target, depth);
        }
        DeletePLayerFiles(1);
    } else {
        for (int i = 0; i < kProjectionLayerCount; ++i) {
            const std::string target = PLayerFileName(i);
            if (again) {
                projectAgain(target, kWorkLayerDepth);
                continue;
            }
            // Emptied before the source is looked at, so a layer without a source does not keep
            // paths of an earlier projection.
            CreateEmptyFile(target);
            const std::string source = WLayerFileName(i);
            if (CurvedFilePresent(kind, source)) projectOne(source, target, kWorkLayerDepth);
        }
    }
    if (kind.Release) kind.Release();
}

}  // namespace zevo
