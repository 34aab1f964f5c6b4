/*
 * Measures the surface under each engraving path and writes the path again so that it follows that
 * surface. A scan copies the input to a backup and fills a job table; the backup is then the
 * source from which record ranges are read by position. For each path a probe line is looked up,
 * measured, resampled, probed, and turned into a profile of height over distance, which the
 * projection applies to the path's records; paths without a line go to the grid method. Outcomes
 * travel through the globals MachineError and CalcErrorCode, so their saving and resetting between
 * steps matters.
 */
#include "probing/ProbeLines.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/CheckedFiles.h"
#include "core/CurvePoints.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ProjectionSections.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "machine/MachineDispatcher.h"
#include "machine/McgDriver.h"
#include "probing/GridProbe.h"
#include "probing/ProbeMachine.h"
#include "ui/Questions.h"
#include "ui/RedrawModes.h"

namespace zevo {

namespace {

// Passed when the files are opened, so block counts and the SeekFile position are in records, not
// bytes.
constexpr uint16_t kRecordSize = sizeof(TVectorRecord);
constexpr int32_t kScanBlock = 5000;
// Counted within each block: a full block of 500 records is polled 25 times.
constexpr int32_t kEscapePollRecords = 20;
constexpr uint8_t kFileRedrawMode = 1;
// The smallest remainder the resampling places a point for.
constexpr float kResampleTolerance = 0.001f;
constexpr int16_t kMsgPolylineError = 5444;
// Shared out among the probed points: 200 points get 50 steps each, while more than 5000 get fewer
// than 2 and are left unsmoothed.
constexpr int32_t kSmoothingPoints = 10000;

// ContourStart is left out on purpose: the jump to a new contour adds no length to a probe line.
bool IsLinePoint(uint8_t o) { return o == op::Point || o == op::Point3D; }

float Distance2D(float x0, float y0, float x1, float y1) { return std::hypot(x1 - x0, y1 - y0); }

// The state of one run over the engraving paths.
struct TProbeRun {
    // The caller's own record, so the last position written here outlives the run.
    TMachineRecord& Machine;
    // One copy for the whole run; ProbePointList widens its corner heights from path to path.
    TProbeSettings Settings{};
    TProfileGeometry Geometry{};
    std::string Source;  // the backup copy
    std::string Output;  // "VekAR10.TMP"
    // The first machine error of the run; it goes back into MachineError after the machine is
    // closed.
    int16_t SavedError = 0;
    // CalcErrorCode is cleared before each path, so the largest value has to be kept here.
    int32_t WorstCalcError = 0;
    // Overwritten by every profile built, so it ends up belonging to the last one.
    float Top = 0;
};

// The machine's last position after a path: only the LANG MCG moved, so another
// machine's missing tool station is no error here.
void TakeLastPosition(TProbeRun& run, const TProbePointList& list) {
    if (list.Count <= 0) return;
    const int16_t error = MachineError;
    SetLastPositionFromWorkpiece(run.Machine, list.X[list.Count - 1], list.Y[list.Count - 1]);
    if (!IsMcgMachine(run.Machine)) MachineError = error;
}

// One engraving path along probe line j: measured, resampled, probed, turned into a
// profile and projected. The path is not projected after a machine error or when the
// line needs more points than the list holds.
void ProbePolylinePoints(TProbeRun& run, const TProbeJobTable& table, int32_t k, int32_t j, TProbePointList& list) {
    // Two independent halves of the same array: entry k supplies Start and End, entry j supplies
    // ProbeFirst and ProbeAfter. The indices need not be equal.
    const TProbeJob& path = table.Jobs[k];
    const TProbeJob& line = table.Jobs[j];
    // The whole length must be known before resampling, because the step is adjusted to divide it
    // into whole intervals.
    const float length = MeasureProbeLine(table.ProbeRecords, line.ProbeFirst, line.ProbeAfter);
    if (!ResampleProbeLine(table.ProbeRecords, line.ProbeFirst, line.ProbeAfter, length, run.Settings.ProbeStepX,
                           list))
        return;
    // On other machines the heights stay at the 0 that AppendProbePoint stored, so the path is
    // still written, projected onto a flat profile.
    if (IsMcgMachine(run.Machine)) {
        ProbePointList(run.Machine, run.Settings, list);
        if (MachineError != 0) {
            // Later errors do not replace the first one.
            if (run.SavedError == 0) run.SavedError = MachineError;
            return;
        }
    }
    const std::vector<TProbeProfilePoint> profile =
        BuildRadialProfile(list, run.Geometry.CentreX, run.Geometry.CentreY, run.Top);
    ProjectPathsOntoProfile(run.Source, run.Output, path.Start, path.End, profile, run.Geometry);
    if (MachineError == 0) TakeLastPosition(run, list);
}

// Steps 1 to 6 of the probing: the output created empty, the machine opened and its
// outputs suspended, every engraving path probed by its method, the machine closed.
void ProbeAlongPolylines(TProbeRun& run, const TProbeJobTable& table) {
    // Must come before the loop: each path appends its records, so anything left from an earlier
    // run would stay in front of them.
    CreateEmptyFile(run.Output);
    // Read before the limits are computed, since those take the profile's centre from these
    // settings.
    ReadParamSection(kProbeSettingsSection, &run.Settings, sizeof run.Settings);
    run.Geometry = ComputeProjectionLimits(run.Settings);
    MachineError = 0;
    const bool mcg = IsMcgMachine(run.Machine);
    if (mcg) {
        OpenProbeMachine(run.Machine);
        if (MachineError != 0) return;
        McgSuspendOutputs(run.Machine, false);
        if (MachineError != 0) {
            // Held across the close, so that the caller receives the reason for the failure
            // whatever the close does to MachineError.
            const int16_t error = MachineError;
            CloseMachineDriver(run.Machine);
            MachineError = error;
            return;
        }
        ShowWarning(GetMessageText(kMsgInsertTheProbe, -39) + "\r\n" + GetMessageText(kMsgInsertProbe, -39));
    }
    // Over 120,000 bytes, hence on the heap; the one list is reused for every path and emptied at
    // the top of the loop.
    auto list = std::make_unique<TProbePointList>();
    for (int32_t k = 0; k < table.EngravingCount; ++k) {
        CalcErrorCode = 0;
        list->Count = 0;
        const int32_t j = ProbeLineForPath(table, k);
        if (j < 0) {
            GridProbeAndProject(run.Source, run.Output, static_cast<int32_t>(table.Jobs[k].Start),
                                static_cast<int32_t>(table.Jobs[k].End), run.Machine);
            if (run.SavedError == 0) run.SavedError = MachineError;
        } else {
            ProbePolylinePoints(run, table, k, j, *list);
        }
        // Taken after both methods, so one failed path is remembered even when the following ones
        // succeed.
        run.WorstCalcError = std::max(run.WorstCalcError, CalcErrorCode);
    }
    if (mcg) {
        CloseProbeMachine(run.Machine);
        MachineError = run.SavedError;
    }
}

}  // namespace

// ---- The scan -------------------------------------------------------------------------------------

void ScanProjectionFile(const std::string& name, const std::string& backupName, TProbeJobTable& table) {
    // Cleared first, so that a file that cannot be opened leaves no engraving paths, which the
    // calling step reports as a data error.
    table = TProbeJobTable{};
    TFileVar in, out;
    AssignFileChecked(in, name);
    ResetFileChecked(in, kRecordSize, 0);
    if (!in.IsOpen()) return;
    // The copy goes to a temporary that replaces the backup at the end, so that a file
    // that already carries the backup name is not emptied before it is read.
    const std::string temporary = SaveTemporaryName(backupName);
    RemoveStaleSaveTemporary(backupName);
    AssignFileChecked(out, temporary);
    RewriteFileChecked(out, kRecordSize);
    if (!out.IsOpen()) {
        CloseFileChecked(in);
        return;
    }
    std::vector<TVectorRecord> block(kScanBlock);
    // These three outlive a block: tool applies until the next tool record, lastStart is the
    // latest ExtentsMin record, and n counts records through the whole file. Index 3 of the second
    // block is record 5003.
    int32_t tool = 0, lastStart = 0, n = 0;
    for (;;) {
        int32_t read = 0;
        BlockReadLong(in, block.data(), kScanBlock, read);
        if (read <= 0) break;
        for (int32_t i = 0; i < read; ++i, ++n) {
            TVectorRecord& r = block[static_cast<size_t>(i)];
            switch (r.Op) {
                // Only remembered here; whether the record opens an engraving path or a probe line
                // is known when the tool record arrives.
                case op::ExtentsMin: lastStart = n; break;
                case op::ToolSpeed: {
                    const float rounded = std::nearbyint(r.Z);
                    // The clamp comes before the cast because converting a float outside the
                    // integer range is undefined; infinity and NaN become tool 0.
                    tool = std::isfinite(rounded) ? static_cast<int32_t>(std::clamp(rounded, -1e9f, 1e9f)) : 0;
                    if (tool < kProbeLineGroupBase) {
                        if (table.EngravingCount < kProbeJobCapacity) {
                            // Filled in the next free entry without counting it. The count rises
                            // at PathEnd, so a path that has no end record does not enter the
                            // table.
                            TProbeJob& job = table.Jobs[table.EngravingCount];
                            job.Group = static_cast<int16_t>(tool / 100);
                            job.Start = static_cast<uint32_t>(lastStart);
                        }
                        // Changes the record in the block that is written out below: C 305 is
                        // stored as group 3 and reaches the copy as tool 5. This also happens to
                        // paths beyond the table's capacity.
                        r.Z = static_cast<float>(tool % 100);
                    } else if (table.ProbeLineCount < kProbeJobCapacity) {
                        TProbeJob& job = table.Jobs[table.ProbeLineCount];
                        // Limited to the 16-bit field: 9002 gives group 2, while 50000 would give
                        // 41000 and is held at 32767.
                        job.ProbeGroup = static_cast<int16_t>(std::min(tool - kProbeLineGroupBase, 32767));
                        job.ProbeFirst = static_cast<int16_t>(table.ProbeRecords.size());
                        // Equal to ProbeFirst for now, an empty range until PathEnd sets the real
                        // end.
                        job.ProbeAfter = static_cast<uint16_t>(table.ProbeRecords.size());
                    }
                    break;
                }
                case op::PathEnd:
                    if (tool >= kProbeLineGroupBase) {
                        if (table.ProbeLineCount < kProbeJobCapacity) {
                            table.Jobs[table.ProbeLineCount].ProbeAfter =
                                static_cast<uint16_t>(table.ProbeRecords.size());
                            ++table.ProbeLineCount;
                        }
                    } else if (table.EngravingCount < kProbeJobCapacity) {
                        table.Jobs[table.EngravingCount].End = static_cast<uint32_t>(n);
                        ++table.EngravingCount;
                    }
                    break;
                case op::Point:
                case op::ContourStart:
                case op::Point3D:
                    // Only probe-line points are stored; an engraving path is known by its record
                    // numbers and read from the backup later.
                    if (tool >= kProbeLineGroupBase &&
                        static_cast<int32_t>(table.ProbeRecords.size()) < kProbeLineRecordCapacity)
                        table.ProbeRecords.push_back(r);
                    break;
                default: break;
            }
        }
        int32_t written = 0;
        // Written after the loop over the block, so that the copy carries the reduced tool
        // numbers.
        BlockWriteLong(out, block.data(), read, written);
        if (read < kScanBlock) break;
    }
    CloseFileChecked(out);
    CloseFileChecked(in);
    // Both files are closed by now, which matters when the backup name is also the name of the
    // input.
    ReplaceFileWith(temporary, backupName);
}

// With probe lines of groups 999, 2 and 999, a path of group 2 gets index 1 and a path of group 3
// gets index 2.
int32_t ProbeLineForPath(const TProbeJobTable& table, int32_t k) {
    const int16_t group = table.Jobs[k].Group;
    int32_t anyGroup = -1;
    for (int32_t j = 0; j < table.ProbeLineCount; ++j) {
        if (table.Jobs[j].ProbeGroup == group) return j;
        // Only noted, not returned: a line of the path's own group may still follow and takes
        // precedence.
        if (table.Jobs[j].ProbeGroup == kProbeLineAnyGroup) anyGroup = j;
    }
    return anyGroup;
}

// ---- The probe line ---------------------------------------------------------------------------------

float MeasureProbeLine(const std::vector<TVectorRecord>& records, int32_t first, int32_t after) {
    after = std::min(after, static_cast<int32_t>(records.size()));
    if (first < 0 || first >= after) return 0.0f;
    float length = 0;
    bool warned = false;
    // Starting at the first record makes its own distance 0, whatever its op.
    TVectorRecord p = records[static_cast<size_t>(first)];
    for (int32_t i = first; i < after; ++i) {
        const TVectorRecord& r = records[static_cast<size_t>(i)];
        if (IsLinePoint(r.Op)) {
            length += Distance2D(p.X, p.Y, r.X, r.Y);
        } else if (r.Op == op::ContourStart && length > 0 && !warned) {
            // A second contour: the line is used whole, but the operator is told once.
            ShowError(GetMessageText(kMsgPolylineError, -39));
            warned = true;
        }
        // Follows every record, so a jump is skipped but the next stretch starts from its target:
        // (0,0) to (3,4), a new contour at (9,4), then (9,6) measures 5 + 2 = 7.
        p = r;
    }
    return length;
}

bool ResampleProbeLine(const std::vector<TVectorRecord>& records, int32_t first, int32_t after, float length,
                       float step, TProbePointList& list) {
    list.Count = 0;
    after = std::min(after, static_cast<int32_t>(records.size()));
    if (first < 0 || first >= after) return true;
    // A line shorter than half a step still gets one interval, from its start to its end.
    const double quotient = std::nearbyint(double{length} / step);
    const double intervals = std::isfinite(quotient) && quotient >= 1 ? quotient : 1;
    const float h = static_cast<float>(length / intervals);
    const TVectorRecord& start = records[static_cast<size_t>(first)];
    AppendProbePoint(list, start.X, start.Y);
    float px = start.X, py = start.Y, rest = 0;
    for (int32_t i = first; i < after; ++i) {
        const TVectorRecord& r = records[static_cast<size_t>(i)];
        if (IsLinePoint(r.Op)) {
            rest += Distance2D(px, py, r.X, r.Y);
            while (rest > kResampleTolerance && rest > h) {
                const float t = h / rest;
                px += (r.X - px) * t;
                py += (r.Y - py) * t;
                if (!AppendProbePoint(list, px, py)) {
                    // The loop over the paths picks this code up as the path's result; the false
                    // return keeps the path from being probed with a partial list.
                    CalcErrorCode = 1;
                    return false;
                }
                rest -= h;
            }
        }
        // Moves on to the record even for a ContourStart, matching MeasureProbeLine, so that jumps
        // do not count as walked length here either.
        px = r.X;
        py = r.Y;
    }
    // The last interval leaves a remainder of about h or about 0, depending on float rounding.
    // Testing against half of h adds the end in the first case and avoids a duplicate in the
    // second.
    if (rest > h / 2) {
        const TVectorRecord& end = records[static_cast<size_t>(after - 1)];
        if (!AppendProbePoint(list, end.X, end.Y)) {
            CalcErrorCode = 1;
            return false;
        }
    }
    return true;
}

// ---- The profile --------------------------------------------------------------------------------------

std::vector<TProbeProfilePoint> BuildRadialProfile(const TProbePointList& list, float centreX, float centreY, float& top) {
    const int32_t count = std::clamp<int32_t>(list.Count, 0, kProbePointCapacity);
    // Starting at 0 means top cannot become positive, even when every measured Z is.
    top = 0;
    for (int32_t i = 0; i < count; ++i) top = std::fmin(top, list.Z[i]);
    std::vector<TVectorRecord> points(static_cast<size_t>(count));
    // X carries the distance and Y the height, so the polyline smoothing can work on the profile.
    // Measured Z of -0.5 and 0.3 give top -0.5 and heights 0 and -0.8. The list's order is kept,
    // not sorted by distance.
    for (int32_t i = 0; i < count; ++i)
        points[static_cast<size_t>(i)] =
            TVectorRecord{op::Point3D, Distance2D(centreX, centreY, list.X[i], list.Y[i]), top - list.Z[i], 0};
    const int32_t steps = count > 0 ? kSmoothingPoints / count : 0;
    // Fewer than three points are a straight line already (the smoothing would keep only
    // the first of them).
    if (count >= 3 && steps >= 2) {
        // Sizes the buffer for at most 80 points per span, a bound the smoothing has to respect:
        // 50 points give 200 steps but room for 1 + 49 * 80 = 3921 records.
        const int32_t perSpan = std::min<int32_t>(steps, 80);
        std::vector<TVectorRecord> smooth(static_cast<size_t>(1 + (count - 1) * perSpan));
        int32_t made = 0;
        SmoothPolyline3D(points.data(), count, static_cast<int16_t>(steps), smooth.data(), made);
        smooth.resize(static_cast<size_t>(std::clamp<int32_t>(made, 0, kRadialProfileCapacity)));
        points.swap(smooth);
    }
    std::vector<TProbeProfilePoint> profile;
    profile.reserve(points.size());
    for (const TVectorRecord& p : points) profile.push_back(TProbeProfilePoint{p.X, p.Y});
    return profile;
}

float ProfileSurfaceOffset(const std::vector<TProbeProfilePoint>& profile, const TProfileGeometry& g, float x, float y) {
    if (x < g.Limits.X1 || x > g.Limits.X2 || y < g.Limits.Y1 || y > g.Limits.Y2) return 0.0f;
    const float d = Distance2D(g.CentreX, g.CentreY, x, y);
    // Starts at 1 because a span needs a point before it; a profile of no points or one point
    // therefore gives 0.
    for (size_t i = 1; i < profile.size(); ++i) {
        // Picks the first point at least d away, so the lookup relies on distances that grow along
        // the probe line.
        if (profile[i].Distance < d) continue;
        const TProbeProfilePoint& a = profile[i - 1];
        const TProbeProfilePoint& b = profile[i];
        // Nearer to the centre than the first point, d - a.Distance is negative; the floor then
        // yields practically the first point's height.
        const float t = std::max(d - a.Distance, 0.0001f);
        // Not below t, which rules out a division by zero and keeps the result between the two
        // heights.
        const float s = std::max(b.Distance - a.Distance, t);
        // Heights are 0 or negative, so the sign is turned: between (10, -0.2) and (20, -0.6), d =
        // 15 gives 0.4.
        return -(a.Height + (b.Height - a.Height) / s * t);
    }
    return 0.0f;
}

TProfileGeometry ComputeProjectionLimits(const TProbeSettings& settings) {
    auto projection = std::make_unique<TProjectionRecord>();
    ReadParamSection(kProjectionSection, projection.get(), sizeof(TProjectionRecord));
    TProfileGeometry g;
    g.MeanStep = (projection->StepX + projection->StepY) / 2;
    // Steps of 0.4 and 0.6 give a mean of 0.5 and widen each side of the plate by 0.25.
    const float margin = g.MeanStep / 2;
    g.Limits = PlateRect;
    g.Limits.X1 -= margin;
    g.Limits.Y1 -= margin;
    g.Limits.X2 += margin;
    g.Limits.Y2 += margin;
    g.CentreX = settings.CentreX;
    g.CentreY = settings.CentreY;
    return g;
}

void ProjectPathsOntoProfile(const std::string& source, const std::string& output, uint32_t start, uint32_t end,
                             const std::vector<TProbeProfilePoint>& profile, const TProfileGeometry& geometry) {
    // Both bounds are inclusive, so equal values still mean one record.
    if (end < start) return;
    TFileVar in;
    AssignFileChecked(in, source);
    ResetFileChecked(in, kRecordSize, 0);
    if (!in.IsOpen()) return;
    {
        TRecordAppender out(output, kProfileProjectionBlock);
        if (out.IsOpen()) {
            TSurfaceProjectionRules rules;
            // Captures by reference, which holds because the projection ends inside this function
            // while both arguments are alive.
            rules.SurfaceOffset = [&profile, &geometry](float x, float y) {
                return ProfileSurfaceOffset(profile, geometry, x, y);
            };
            rules.Step = geometry.MeanStep;
            rules.StepAlongLength = true;
            rules.ProjectedCode = kProfileProjectedCode;
            TSurfaceProjection projection(rules, [&out](const TVectorRecord& r) { out.Add(r); });
            std::vector<TVectorRecord> block(kProfileProjectionBlock);
            SeekFile(in, start);
            // Computed in 64 bits: records 12 to 15 make 4. The count also limits each read, so
            // that records of the next path are not taken.
            int64_t left = int64_t{end} - start + 1;
            bool stopped = false;
            while (left > 0 && !stopped) {
                int32_t read = 0;
                BlockReadLong(in, block.data(), static_cast<int32_t>(std::min<int64_t>(left, kProfileProjectionBlock)),
                              read);
                // A source that ends early ends the loop, which would otherwise wait for left to
                // reach 0.
                if (read <= 0) break;
                for (int32_t i = 0; i < read; ++i) {
                    projection.Take(block[static_cast<size_t>(i)]);
                    if (i % kEscapePollRecords == 0 && EscapePressed()) {
                        // Ends this path only: what has been projected so far stays in the output,
                        // and the run goes on with the next path.
                        CalcErrorCode = 1;
                        stopped = true;
                        break;
                    }
                }
                left -= read;
            }
        }
    }
    CloseFileChecked(in);
}

// ---- The step ------------------------------------------------------------------------------------------

void ProbeSurfaceAlongPolylines(std::string& fileName, int32_t maxLength, TMachineRecord& machine, float& top) {
    // Copied because the parameter is overwritten with the result's name at the end.
    const std::string name = fileName;
    top = 0;
    RedrawInRect(name, PlateRect, kFileRedrawMode);
    auto table = std::make_unique<TProbeJobTable>();
    std::string working = MakeBackupName(name);
    ScanProjectionFile(name, working, *table);
    if (table->EngravingCount == 0) {
        ShowError("Datenfehler!");
        CalcErrorCode = 1;
        MachineError = 1;
    } else {
        TProbeRun run{machine, {}, {}, working, WorkFilePath(kPathBuildFile)};
        // Changed only after the run has taken the backup name as its source.
        working = run.Output;
        ProbeAlongPolylines(run, *table);
        top = run.Top;
        // CalcErrorCode itself reflects just the last path at this point, so the worst of the run
        // is merged in.
        CalcErrorCode = std::max(CalcErrorCode, run.WorstCalcError);
    }
    // A negative maxLength gives an empty name instead of a huge unsigned length.
    fileName = working.substr(0, static_cast<size_t>(std::max(maxLength, 0)));
}

}  // namespace zevo
