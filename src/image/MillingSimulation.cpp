/*
 * Subtracts the cuts of a path file from a fresh relief block, once or at six cell sizes in turn.
 * RunMillingSimulation settles the box, the Z offset and the starting tool;
 * SimulateToolpathAtResolution makes the block, has CutToolpathIntoRelief fill a work raster and
 * combines the two. The cutting feeds the records to a CutRun, which follows the tool records,
 * gathers points into batches and stamps each batch with the profile in force. A stop travels back
 * through the cancel flag, and a CalcErrorCode of 1 marks it as an Escape. The parking calls are
 * separate and have to surround a run from outside.
 */
#include "image/MillingSimulation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

#include "core/ArcPoints.h"
#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/GeneralSettings.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/ScreenLayout.h"
#include "core/VectorChannels.h"
#include "core/VectorFileServices.h"
#include "core/WorkFiles.h"
#include "relief/ReliefCommands.h"
#include "reliefmodel/PathReliefKernel.h"
#include "ui/ProgressBar.h"
#include "ui/Questions.h"
#include "ui/RedrawModes.h"
#include "ui/StatusLine.h"
#include "ui/Waits.h"

namespace zevo {

TestSeam<bool()> SimulationEscapeTestSeam{EscapePressed};

namespace {

// Number of open Begin calls. Only the step from 0 to 1 saves the relief and only the step back to
// 0 restores it, so a nested simulation leaves the parked copy alone.
int32_t ParkingDepth = 0;

constexpr double kDegree = std::numbers::pi / 180.0;

// The arc precision of the corner arc of a tool section.
constexpr int16_t kToolArcPrecision = 50;
// Cut depths at or below this are no cut.
constexpr float kSimulationSmallestCut = 0.0005f;

// The distance (mm) within which a point counts as lying on the straight run through its
// neighbours.
constexpr double kStraightTolerance = 1.0e-4;

// Drops every op-12 point that lies, in X, Y and Z, on the straight segment between the
// op-12 points before and after it: the sweep of that segment covers what the point would
// stamp, so each straight run is swept once instead of being stamped point by point.
void JoinStraightRuns(std::vector<TVectorRecord>& buffer) {
    if (buffer.size() < 3) return;
    // The buffer is compacted in place: out is the next slot to fill and never passes k, so
    // records still to be read are not overwritten. The neighbour before is the last point kept,
    // not the last one read; points at X 0, 1, 2, 3 on a line thus shrink to 0 and 3.
    size_t out = 1;
    for (size_t k = 1; k + 1 < buffer.size(); ++k) {
        const TVectorRecord& a = buffer[out - 1];
        const TVectorRecord& b = buffer[k];
        const TVectorRecord& c = buffer[k + 1];
        bool drop = a.Op == op::Point3D && b.Op == op::Point3D && c.Op == op::Point3D;
        if (drop) {
            const double ux = double{c.X} - a.X, uy = double{c.Y} - a.Y, uz = double{c.Z} - a.Z;
            const double len2 = ux * ux + uy * uy + uz * uz;
            const double wx = double{b.X} - a.X, wy = double{b.Y} - a.Y, wz = double{b.Z} - a.Z;
            // Position of the point along the run, 0 at a and 1 at c. A point outside that range
            // is kept because the tool turned back there: for X 0, 10, 5 t is 2, and dropping the
            // 10 would lose the cut from 5 to 10. Coinciding ends give -1, which also keeps the
            // point.
            const double t = len2 > 0.0 ? (wx * ux + wy * uy + wz * uz) / len2 : -1.0;
            if (t <= 0.0 || t >= 1.0) {
                drop = false;
            } else {
                const double dx = wx - t * ux, dy = wy - t * uy, dz = wz - t * uz;
                drop = dx * dx + dy * dy + dz * dz <= kStraightTolerance * kStraightTolerance;
            }
        }
        if (!drop) buffer[out++] = b;
    }
    // The loop stops one short of the end, so the last record is carried over untested; the run's
    // end point must stay.
    buffer[out++] = buffer.back();
    buffer.resize(out);
}

// A tool the cutting can build a profile of.
bool ToolComplete(const TToolRecord& t) { return t.FEt >= 0.0f && (t.FrS > 0.0f || t.FrK > 0.0f) && t.WSt != 0; }

// The name text of a tool record (op 152/153): a length byte and the characters in the
// twelve bytes after the op, at most 10 characters.
std::string RecordNameText(const TVectorRecord& r) {
    uint8_t bytes[12];
    std::memcpy(bytes, &r.X, 4);
    std::memcpy(bytes + 4, &r.Y, 4);
    std::memcpy(bytes + 8, &r.Z, 4);
    // The limit of 10 keeps a damaged length byte from reading past the twelve bytes copied above.
    const size_t n = std::min<size_t>(bytes[0], 10);
    return std::string(reinterpret_cast<const char*>(bytes + 1), n);
}

// The state of one cutting run: the buffer, the tool with its profile, the previous record.
struct CutRun {
    TReliefWork& raster;
    TToolRecord& tool;
    float zOffset;
    uint8_t& cancel;
    std::vector<TVectorRecord> buffer;
    std::unique_ptr<TProfileTable> table = std::make_unique<TProfileTable>();
    bool complete = false;
    float maximum = 0.0f;
    float depth = 0.0f;
    // The last record handled, or a contour start set aside until it is known whether a point
    // follows.
    TVectorRecord previous{};
    int32_t position = 0;

    // Builds the profile from the tool as it stands now. If that fails, complete stays false and
    // the next batch of two or more records ends the run with the error box.
    void Complete() {
        complete = BuildSimulationToolProfile(tool, *table);
        maximum = complete ? GetProfileTableMax(*table) : 0.0f;
        depth = tool.FEt;
    }

    // Stamps the waiting batch with the current table, so it has to run before the tool changes.
    // Without a usable tool a single waiting record is dropped silently, while more than one stops
    // the run.
    void Flush() {
        if (buffer.empty()) return;
        UpdateProgress(position);
        if (complete) {
            JoinStraightRuns(buffer);
            StampPathProfileRecords(buffer.data(), static_cast<int32_t>(buffer.size()), raster, *table, maximum, true,
                                    0.0f, false, true, false, false);
            if (CalcErrorCode > 0) cancel = 1;
        } else if (buffer.size() > 1) {
            ShowErrorMessage(kMsgSimulationNoTool);
            cancel = 1;
        }
        buffer.clear();
    }

    // The Z offset goes on op-12 records alone. Op-10 points arrive here already rewritten as op
    // 12, so they are shifted as well; a contour start keeps its own Z.
    void Buffer(TVectorRecord r) {
        if (r.Op == op::Point3D) r.Z += zOffset;
        if (static_cast<int32_t>(buffer.size()) > kSimulationBufferRecords - 1) Flush();
        buffer.push_back(r);
    }

    // A contour start waiting in previous joins the buffer before the first point after it.
    void StartAfterMove(bool lowered) {
        if (previous.Op != op::ContourStart) return;
        if (static_cast<int32_t>(buffer.size()) > kSimulationBatchJoin) Flush();
        Buffer(previous);
        // A start before an op-10 point has no cutting depth of its own, so a second record at the
        // same X and Y puts the tool at its depth there.
        if (lowered) Buffer(TVectorRecord{op::Point3D, previous.X, previous.Y, depth});
    }

    void PollEscape() {
        if (SimulationEscapeTestSeam()) cancel = 1;
    }

    // Takes the record by value because an op-10 point is rewritten as an op-12 point at the
    // tool's depth, and previous then keeps the rewritten form.
    void Take(TVectorRecord r) {
        switch (r.Op) {
            case 150: tool.SnR = r.X; tool.FrS = r.Y; tool.FWi = r.Z; break;
            case 151: tool.FrK = r.X; break;
            case 152: tool.Name = RecordNameText(r); break;
            // Record 152 replaces the name and 153 appends to it, so a name of more than 10
            // characters is spread over both.
            case 153: tool.Name = std::string(tool.Name) + RecordNameText(r); break;
            case 155: tool.EVZ = r.Z; break;
            case 156: tool.VXY = r.X; tool.FEt = r.Y; tool.Off = r.Z; depth = r.Y; break;
            case 157:
                tool.Spd = r.X;
                tool.StZ = r.Y;
                tool.WSt = static_cast<uint16_t>(std::clamp(std::nearbyint(r.Z), 0.0f, 65535.0f));
                // The profile is built at record 157, after the radii and the angle of records 150
                // and 151. A field that no record supplies keeps its value from the tool before.
                Complete();
                break;
            case op::PathEnd:
                // The batch must be stamped while complete is still true; after this the points
                // have no tool until the next record 157.
                Flush();
                complete = false;
                depth = 0.0f;
                break;
            case op::Point:
                StartAfterMove(true);
                r = TVectorRecord{op::Point3D, r.X, r.Y, depth};
                Buffer(r);
                PollEscape();
                break;
            case op::Point3D:
                StartAfterMove(false);
                Buffer(r);
                PollEscape();
                break;
            default: break;
        }
        previous = r;
    }
};

}  // namespace

void ResetMillingSimulation() { ParkingDepth = 0; }

void BeginSimulationParking() {
    if (ParkingDepth++ == 0) SaveReliefToBak2();
}

void EndSimulationParking() {
    // An End without a Begin does nothing, so the depth cannot become negative.
    if (ParkingDepth == 0) return;
    if (--ParkingDepth == 0) {
        // The simulated block stands under the relief's working name and is removed before the
        // parked relief returns to it.
        DeleteFileQuiet(GetCurrentReliefName());
        RestoreReliefFromBak2();
    }
}

float SimulationCellFactor(int16_t level) {
    static constexpr float kFactors[] = {0.25f, 0.5f, 1.0f, 2.0f, 3.0f, 4.0f};
    return level >= 0 && level <= 5 ? kFactors[level] : 1.0f;
}

// The section is laid out from the axis outwards with the tip at height 0 and falling heights,
// then lifted as a whole. Each stage starts at the radius r and height h where the one before
// ended and is skipped once r has reached SnR.
bool BuildSimulationToolProfile(const TToolRecord& tool, TProfileTable& table) {
    // Clearing first makes an early return leave an empty table. The tests below are written as
    // "not greater than 0" so that a NaN is refused too.
    std::memset(&table, 0, sizeof table);
    const float snr = tool.SnR, frs = tool.FrS, fwi = tool.FWi, frk = tool.FrK;
    if (!(snr > 0.0f) || (!(fwi > 0.0f) && !(frs > 0.0f) && !(frk > 0.0f))) return false;
    std::vector<TVectorRecord> section;
    section.push_back(TVectorRecord{op::ContourStart, 0.0f, 0.0f, 0.0f});
    float r = std::max(0.0f, std::min(frs, snr));
    float h = 0.0f;
    if (r > 0.0f) section.push_back(TVectorRecord{op::Point, r, h, 0.0f});
    if (r < snr && frk > 0.0f) {
        double sweep = 90.0 - std::max(0.0f, fwi);
        // The arc turns from the flat tip until it meets the flank, 90 degrees less FWi, unless it
        // reaches SnR earlier. With SnR 3, r 1 and FrK 4 the ratio is 0.5, so it stops after 30
        // degrees even if FWi is 20 and would allow 70.
        const double ratio = (snr - r) / static_cast<double>(frk);
        if (ratio < 1.0) sweep = std::min(sweep, std::asin(ratio) / kDegree);
        if (sweep > 0.0) {
            // ArcPrecision is a program-wide setting, so it is changed for this one call and put
            // back at once.
            const int16_t precision = ArcPrecision;
            ArcPrecision = kToolArcPrecision;
            TVectorRecord points[kArcPointCapacity];
            int16_t count = 0;
            ArcToPoints(points, count, r, h, 0.0f, frk, frk, static_cast<float>(90.0 * kDegree),
                        static_cast<float>(-sweep * kDegree));
            ArcPrecision = precision;
            for (int16_t k = 0; k < count; ++k) section.push_back(points[k]);
            r = section.back().X;
            h = section.back().Y;
        }
    }
    // An angle of 0 has no flank here, as its tangent would be a division by zero.
    if (r < snr && fwi > 0.0f && fwi < 90.0f) {
        h -= static_cast<float>((snr - r) / std::tan(fwi * kDegree));
        r = snr;
        section.push_back(TVectorRecord{op::Point, r, h, 0.0f});
    }
    // Example with FrS 1, SnR 3, FWi 45 and no corner arc: the flank drops by 2 to h = -2, so the
    // lift turns the heights 0, 0, -2 into 2, 2, 0.
    for (TVectorRecord& p : section) p.Y -= h;
    const std::string sectionFile = WorkFilePath(kToolSectionFile);
    const std::string profileFile = WorkFilePath(kProfileWorkFile);
    WriteVectorRecords(sectionFile, section, false);
    CopyFileBytes(sectionFile, profileFile, false);
    LoadProfileTable(profileFile, table, 1.0f, 1.0f);
    return table.Length > 0.0f && table.Step > 0.0f;
}

void CutToolpathIntoRelief(TReliefWork& raster, TToolRecord& tool, const std::string& pathFile, uint8_t& cancel,
                           uint8_t cutMoves, float zOffset, const TExtentsPair2D&, int32_t&) {
    CalcErrorCode = 0;
    cancel = 0;
    CutRun run{raster, tool, zOffset, cancel, {}};
    run.buffer.reserve(static_cast<size_t>(kSimulationBufferRecords) + 2);
    // The caller's tool serves points that come before any tool record. If it is incomplete, such
    // points lead to the error box unless the file brings a tool first.
    if (ToolComplete(tool)) {
        run.Complete();
    } else {
        run.depth = 0.0f;
    }
    TFileVar f;
    AssignFileChecked(f, pathFile);
    ResetFileChecked(f, sizeof(TVectorRecord), 0);
    if (!f.IsOpen()) return;
    const int32_t total = FileSizeChecked(f);
    StartProgress(total);
    std::vector<TVectorRecord> block(static_cast<size_t>(kSimulationReadRecords));
    int32_t read = 0;
    do {
        BlockReadLong(f, block.data(), kSimulationReadRecords, read);
        read = std::clamp<int32_t>(read, 0, kSimulationReadRecords);
        for (int32_t k = 0; k < read && cancel == 0; ++k) {
            TVectorRecord r = block[static_cast<size_t>(k)];
            ++run.position;
            if (r.Op == op::Arc || r.Op == op::RapidMove) {
                // With cutMoves these records cut at their own Z like op-12 points. Otherwise they
                // only wait in previous, where a later start replaces them, so a move with no
                // point after it leaves no trace.
                if (cutMoves != 0) {
                    r.Op = op::Point3D;
                    run.Take(r);
                } else {
                    r.Op = op::ContourStart;
                    run.previous = r;
                }
                continue;
            }
            if (r.Op == op::ContourStart) {
                run.previous = r;
                continue;
            }
            run.Take(r);
        }
    } while (read >= kSimulationReadRecords && cancel == 0);
    CloseFileChecked(f);
    // What still waits at the end of the file is stamped here; after a stop it is discarded.
    if (cancel == 0) run.Flush();
    ClearProgressBar();
}

void SimulateToolpathAtResolution(int16_t level, const TExtentsPair& box, TToolRecord& tool, uint8_t& cancel,
                                  int16_t redraw, float zOffset, const std::string& pathFile) {
    const float factor = SimulationCellFactor(level);
    // The current relief has to be moved aside first, because the new block takes over the working
    // file.
    MoveReliefToBak();
    CreateReliefForBox(box, factor);
    TReliefWork raster;
    int32_t snapshot = 0;
    OpenReliefWork(raster, snapshot);
    const TExtentsPair2D box2D{{box.Min.Op, box.Min.X, box.Min.Y}, {box.Max.Op, box.Max.X, box.Max.Y}};
    // The 1 for cutMoves makes arcs and rapid moves cut as well.
    CutToolpathIntoRelief(raster, tool, pathFile, cancel, 1, zOffset, box2D, snapshot);
    if (cancel == 0) {
        CloseReliefWork(raster, -1, kCombineSub);
        if (redraw > 0) RedrawView("", 7);
        return;
    }
    FreeReliefWork(raster);
    // The relief that comes back keeps its own OriginZ: the offset belongs to the
    // simulated block, not to it.
    if (CalcErrorCode == 1) RestoreRelief();
}

void RunMillingSimulation(const std::string& pathFile, int16_t boxMode, int16_t level, uint8_t& flag) {
    if (GetRecordCountQuiet(pathFile) <= 1) return;
    flag = 0;
    TExtentsPair box{};
    GetFileBounds3DBuffered(pathFile, true, box);
    // Lifts the deepest negative Z to 0: with a minimum of -3 every cutting point is raised by 3,
    // while files without negative Z stay as they are.
    const float zOffset = box.Min.Z < 0.0f ? -box.Min.Z : 0.0f;
    TToolRecord tool{};
    GetToolRecord(tool, static_cast<int16_t>(CurrentLayer));
    // The file bounds do not know the tool depth at which op-10 points are cut, so the box is made
    // at least that high.
    if (box.Max.Z < tool.FEt) box.Max.Z = tool.FEt;
    if (boxMode == 0) {
        TExtentsPair plate{};
        plate.Min = TVectorRecord{op::ExtentsMin, PlateRect.X1, PlateRect.Y1, 0.0f};
        plate.Max = TVectorRecord{op::ExtentsMax, PlateRect.X2, PlateRect.Y2, 0.0f};
        UnionBounds3D(box, plate, box);
    }
    if (!(box.Max.X - box.Min.X >= kSimulationSmallestSpan) || !(box.Max.Y - box.Min.Y >= kSimulationSmallestSpan)) {
        flag = 1;
        return;
    }
    uint8_t cancel = 0;
    if (level <= 5) {
        SimulateToolpathAtResolution(level, box, tool, cancel, 1, zOffset, pathFile);
        // A stopped single pass reports 1 just like paths that are too small, and PlayMillingTrack
        // then skips the rendering.
        if (cancel != 0) flag = 1;
        return;
    }
    TGeneralSettings general{};
    ReadParamSection(kGeneralSection, &general, sizeof general);
    // Bit 0x80 is set in the stored section and in the program's own variable for the length of
    // the run. Both old values are kept apart, as they need not be equal.
    const uint8_t marks = general.LayerDrawFlags;
    general.LayerDrawFlags = static_cast<uint8_t>(marks | 0x80);
    WriteParamSection(kGeneralSection, &general, sizeof general);
    const uint8_t drawFlags = LayerDrawFlags;
    LayerDrawFlags = general.LayerDrawFlags;
    WriteStatusLine(0, GetMessageText(kMsgSimulationAllPasses, -39), kColourWhite, kColourBlack);
    WriteStatusLine(1, GetMessageText(kMsgSimulationEscHint, -39), kColourWhite, kColourBlack);
    for (int16_t n = 5; n >= 0; --n) {
        WriteTextCell(1, 1, GetMessageText(kMsgSimulationAllPasses, -39) + "   " + std::to_string(n), kColourWhite, kColourBlack);
        // Cutting overwrites the tool with those of the file, so each pass starts from a fresh
        // copy.
        TToolRecord passTool = tool;
        SimulateToolpathAtResolution(n, box, passTool, cancel, 1, zOffset, pathFile);
        // Catches an Escape between two passes; a pass already stopped by one is not asked about
        // again.
        if (CalcErrorCode != 1 && SimulationEscapeTestSeam()) CalcErrorCode = 1;
        if (CalcErrorCode == 1) {
            flag = 0;
            break;
        }
    }
    // The section is read again so that only the one byte is put back and other changes made
    // meanwhile survive.
    ReadParamSection(kGeneralSection, &general, sizeof general);
    general.LayerDrawFlags = marks;
    WriteParamSection(kGeneralSection, &general, sizeof general);
    LayerDrawFlags = drawFlags;
    ClearHeader();
    SleepMs(200);
    EscapePressed();
}

}  // namespace zevo
