/*
 * Gives a relief that stands on a low floor a sloped rim, rewriting the current relief file in
 * place. AddReliefReleaseAngle checks the floor, edits and stores the settings, keeps a copy of
 * the relief and runs ComputeReleaseAngle, whose steps work on the relief file as the step before
 * left it. The shared CalcErrorCode carries a failure from step to step and decides at the end
 * whether the copy is put back. The order matters: flanks are flattened before the floor is
 * lowered, and the outline is traced before the rim is swept along it.
 */
#include "reliefmill/ReliefReleaseAngle.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/GeneralSettings.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/ToolRecord.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "platform/Files.h"
#include "relief/ReliefRowRewrite.h"
#include "relief/ReliefTransforms.h"
#include "relief/ReliefZLimits.h"
#include "relief/ToolShapeOffset.h"
#include "reliefmill/ReliefOutlines.h"
#include "reliefmodel/ProfileTables.h"
#include "relieftools/PathReliefTool.h"
#include "toolpath/VectorOptimisation.h"
#include "ui/ProgressBar.h"
#include "ui/RedrawModes.h"
#include "ui/VectorDrawing.h"

namespace zevo {

TestSeam<void(const std::string& caption, TParamForm& form, int16_t count, const std::string& picture, int16_t width,
              int16_t height)>
    ReleaseAngleFormTestSeam{RunParameterFormPictured};

namespace {

constexpr uint8_t kCancelled = 3;
constexpr uint8_t kReliefView = 7;
constexpr uint16_t kComputing = 65535;
constexpr int16_t kMsgAskContinue = 15;
constexpr uint8_t kMirrorZ = 3;
constexpr float kFlattenCuttingRadius = 5.0f;
constexpr float kProfileWidth = 10.0f;

// The outline's level for the rim sweep and the base, kept between the steps.
struct TFloorLevels {
    float rawLevel = 0;  // zmin - OriginZ
    float zmin = 0;
};

bool Failed() { return CalcErrorCode > 0; }

// Expects the relief already mirrored in Z by ComputeReleaseAngle. The tool is built from the
// settings instead of being read from the stored tools: FrS and FrK are 0, so its shape comes from
// the angle and SnR alone.
void FlattenSteepFlanks(const TReleaseAngleSettings& s) {
    TToolRecord tool{};
    InitToolRecord(tool, 1);
    tool.FWi = s.angle;
    tool.SnR = kFlattenCuttingRadius;
    tool.FrS = 0;
    tool.FrK = 0;
    // The offset reads the backup and writes the current relief, so the backup has to exist first.
    // It is also the way back if the offset fails.
    BackupRelief();
    ReliefStatus = 0;
    OffsetReliefByTool(GetCurrentReliefBakName(), GetCurrentReliefName(), static_cast<uint8_t>(s.offsetMode), tool.FrS,
                       tool.FWi, tool.FrK, tool.SnR);
    const uint8_t result = TakeReliefOpResult();
    if (result == 0) return;
    ShowReliefOpError(result);
    // This brings back the relief as it was when mirrored. The error code set below makes
    // ComputeReleaseAngle skip the second mirroring, and AddReliefReleaseAngle then restores the
    // unmirrored relief from its own copy.
    platform::DeleteFile(GetCurrentReliefName());
    platform::MoveFile(GetCurrentReliefBakName(), GetCurrentReliefName(), true);
    CalcErrorCode = kReleaseFlattenFailed;
}

void TraceFloorOutline(TFloorLevels& levels) {
    TReliefHeader header{};
    ReadCurrentReliefHeader(header);
    TExtentsPair box{};
    GetCurrentReliefExtents(box, ReliefZAbsolute != 0);
    // The cut lies one Z step above the lowest height, so cells at the floor height stay below it
    // and only what rises from the floor gives an outline.
    SliceReliefToContours(GetCurrentReliefName(), WorkFilePath(kActiveObjectsFile), header, box.Min.Z + header.ZStep);
    // A height relative to OriginZ, not a cell value: that would need the further division by
    // ZStep made in SetCurrentReliefBase.
    levels.rawLevel = box.Min.Z - header.OriginZ;
    levels.zmin = box.Min.Z;
    // The tolerances follow the cell size: cells of 0.3 give t = 0.01 and 2 * t * t = 0.0002.
    const float t = header.CellSizeX / 30.0f;
    // As for the other traced relief outlines: closed, silent (channel 256), contours of
    // fewer than 4 records dropped.
    OptimiseTravelOrder(WorkFilePath(kActiveObjectsFile), 4, true, 256, t, t, 2.0f * t * t, 0.001f, 0.001f);
    DrawVectorFile(WorkFilePath(kActiveObjectsFile), 13, 12, 0);
}

// The relief standing above the level is lifted by the base height: the floor stays, so
// the rim swept afterwards starts from a plinth of that height.
void SetCurrentReliefBase(char mode, float level, float height) {
    (void)mode;
    ReliefRowRewrite rewrite;
    if (!rewrite.Begin()) return;
    TReliefHeader h = rewrite.Source();
    // Level and lift are both turned into cell units. With OriginZ 0 and ZStep 0.01, a level of
    // -10 becomes -1000 and a height of 2 a lift of 200.
    const float levelRaw = (level - h.OriginZ) / h.ZStep;
    const int32_t lift = static_cast<int32_t>(std::nearbyint(height / h.ZStep));
    if (!rewrite.Create(h)) return;
    std::vector<int16_t> row(static_cast<size_t>(h.Columns));
    // Started the wrong way round so that the first cell sets both limits.
    int16_t lo = 32767, hi = -32767;
    for (int32_t r = 0; r < h.Rows; ++r) {
        if (!rewrite.ReadRow(row.data(), static_cast<int32_t>(row.size()))) return;
        for (int16_t& cell : row) {
            // The half unit absorbs rounding in the level: for a level of -1000, a cell of -1000
            // stays and one of -999 is lifted.
            if (static_cast<float>(cell) > levelRaw + 0.5f)
                cell = static_cast<int16_t>(std::clamp<int32_t>(cell + lift, -32767, 32767));
            lo = std::min(lo, cell);
            hi = std::max(hi, cell);
        }
        if (!rewrite.WriteRow(row.data(), static_cast<int32_t>(row.size()))) return;
    }
    // The true range is known only after the last row, so Create got the old limits and Finish
    // gets the new ones.
    h.MinRaw = lo;
    h.MaxRaw = hi;
    rewrite.Finish(h);
}

// The profile file lives only for this call. The path is the outline left by TraceFloorOutline, so
// no step in between may overwrite that file.
void SweepReleaseRim(const TReleaseAngleSettings& s, const TFloorLevels& levels) {
    WriteProfileFile(kReleaseProfileFile, 0, 1, s.height, 0, s.angle, 0, kProfileWidth, 0, 0, 0, 0,
                     kProfileCurveSteps);
    ApplyPathToolFile(kReleaseProfileFile, 0, true, true, true, levels.rawLevel, 0);
    platform::DeleteFile(kReleaseProfileFile);
}

}  // namespace

// The slot assignment must match StoreReleaseSettings, or values change places between two runs of
// the command.
TReleaseAngleSettings ReleaseSettingsOf(const TReliefTiltSettings& section) {
    TReleaseAngleSettings s;
    s.angle = section.Value0;
    s.height = section.Value4;
    s.flatten = section.Values8[0];
    s.offsetMode = section.Values8[1];
    s.traceAndSweep = section.Values8[2];
    s.base = section.Values8[3];
    return s;
}

// Overwrites only these slots; the rest of the section goes back as it was read, which is why the
// caller passes in the record it has loaded.
void StoreReleaseSettings(const TReleaseAngleSettings& s, TReliefTiltSettings& section) {
    section.Value0 = s.angle;
    section.Value4 = s.height;
    section.Values8[0] = s.flatten;
    section.Values8[1] = s.offsetMode;
    section.Values8[2] = s.traceAndSweep;
    section.Values8[3] = s.base;
}

int ClassifyFloorRow(const TReliefHeader& header, const int16_t* row) {
    // Integer arithmetic: MinRaw -1000 and MaxRaw 1000 give a level of -800. A row -1000, 500,
    // -1000 then yields 2, a flat row of -1000 yields 1, and a row starting at -800 yields 0.
    const int32_t level = header.MinRaw + (header.MaxRaw - header.MinRaw) / 10;
    const int32_t n = header.Columns;
    if (n <= 0) return 1;
    if (row[0] >= level || row[n - 1] >= level) return 0;
    if (n <= 2) return 1;
    // Being higher than one of the two ends is enough, so with ends of unequal height the lower
    // one decides.
    for (int32_t c = 1; c < n - 1; ++c)
        if (row[c] > row[0] || row[c] > row[n - 1]) return 2;
    return 1;
}

bool CheckReliefOnFloor(const std::string& file) {
    TReliefHeader header{};
    if (platform::FileExists(file) && ReadReliefFileHeader(file, header) && header.Columns > 0) {
        platform::FileHandle f = platform::kNoHandle;
        if (platform::OpenFile(file, platform::Access::ReadOnly, f) == 0) {
            std::vector<int16_t> row(static_cast<size_t>(header.Columns));
            int sum = 0;
            for (int i = 1; i <= 5; ++i) {
                // Five rows spread over the relief, leaving out the first: 600 rows give rows 100,
                // 200, 300, 400 and 500. The 64-bit type keeps the byte offset below from
                // overflowing on large reliefs.
                const int64_t r = static_cast<int64_t>(i) * header.Rows / 6;
                size_t done = 0;
                platform::SeekFile(f, kReliefHeaderSize + r * header.Columns * 2);
                platform::ReadFile(f, row.data(), row.size() * 2, done);
                // A row that cannot be read in full adds nothing and so counts against the floor.
                if (done == row.size() * 2) sum += ClassifyFloorRow(header, row.data());
            }
            platform::CloseFile(f);
            // Five flat rows add up to only 5, so at least one sampled row must rise between low
            // ends: 1, 1, 1, 1, 2 passes, and so does 2, 2, 2, 0, 0.
            if (sum >= 6) return true;
        }
    }
    // Also reached when the file is absent, its header is unusable or it cannot be opened; the
    // user then decides.
    return AskYesNo(GetMessageText(kMsgReleaseNoFloor, -39) + "\r\n" + GetMessageText(kMsgAskContinue, -39));
}

bool EditReleaseAngleForm(TReleaseAngleSettings& s) {
    TParamForm form{};
    form[0] = MakeParamField(GetMessageText(kMsgReleaseAngle, -30), 'S', 8, s.angle, 0, 45, 3);
    form[1] = MakeYesNoField(GetMessageText(kMsgReleaseFlatten, -30), s.flatten != 0, 2);
    form[2] = MakeParamField(GetMessageText(kMsgReleaseHeight, -30), 'S', 8, s.height, 0, 1000, 3);
    form[3] = MakeYesNoField(GetMessageText(kMsgReleaseTrace, -30), s.traceAndSweep != 0, 2);
    form[4] = MakeYesNoField(GetMessageText(kMsgReleaseBase, -30), s.base != 0, 2);
    ReleaseAngleFormTestSeam(GetMessageText(kMsgReleaseCaption, -39), form, 5, "ENTFSCHRAEGE", 64, 80);
    // Leaves before the settings are touched, so a cancelled form changes nothing.
    if (ExitCode(form) == kCancelled) return false;
    const float angle = form[0].Value, flatten = form[1].Value, height = form[2].Value, trace = form[3].Value,
                base = form[4].Value;
    s.angle = angle;
    // Yes/no answers come back as floats, hence the threshold instead of a test for equality.
    s.flatten = flatten > 0.5f ? 1 : 0;
    s.height = height;
    s.traceAndSweep = trace > 0.5f ? 1 : 0;
    s.base = base > 0.5f ? 1 : 0;
    s.offsetMode = 2;
    return true;
}

// Moves only the floor cells down, yet rewrites every cell: the greater height range gets its own
// ZStep and OriginZ, so the old cell values no longer fit.
void LowerReliefFloor(float height) {
    ReliefRowRewrite rewrite;
    if (!rewrite.Begin()) {
        // Keeps a code that is already set and otherwise sets one, so that the caller sees the
        // failure either way.
        if (CalcErrorCode == 0) CalcErrorCode = 1;
        return;
    }
    const TReliefHeader old = rewrite.Source();
    // After the warning heights are absolute, as the cells are converted below.
    WarnReliefZOrigin();
    TExtentsPair box{};
    GetReliefExtents(old, box, ReliefZAbsolute != 0);
    const float zmin = box.Min.Z, zmax = box.Max.Z;
    // Heights less than one old step above the minimum count as floor.
    const float floorLevel = zmin + old.ZStep;
    const float newMin = zmin - height;
    const float range = zmax - newMin;
    TReliefHeader h = old;
    // The new origin lies in the middle of the range, so half the range must fit on each side,
    // with 20 percent to spare. For zmin 0, zmax 20 and height 10, newMin is -10, range 30,
    // OriginZ 5, and PickZStep is given 18.
    h.ZStep = PickZStep(range / 2.0f * 1.2f);
    // Provisional limits, one unit beyond the half range on each side; the limits found in the
    // cells replace them before Finish.
    h.MinRaw = static_cast<int16_t>(-std::trunc(range / 2.0f / h.ZStep) - 1);
    h.MaxRaw = static_cast<int16_t>(std::trunc(range / 2.0f / h.ZStep) + 1);
    h.OriginZ = newMin + range / 2.0f;
    if (!rewrite.Create(h)) {
        CalcErrorCode = 1;
        return;
    }
    std::vector<int16_t> row(static_cast<size_t>(old.Columns));
    int16_t lo = 32767, hi = -32767;
    InitProgressBar(old.Rows);
    for (int32_t r = 0; r < old.Rows; ++r) {
        if (!rewrite.ReadRow(row.data(), static_cast<int32_t>(row.size()))) {
            CalcErrorCode = 1;
            return;
        }
        for (int16_t& cell : row) {
            // Goes through the real height, since old and new cells differ in both step and
            // origin. In the example above, a floor height of 0 becomes -10, which is 15 below the
            // new origin.
            float z = static_cast<float>(cell) * old.ZStep + old.OriginZ;
            if (z < floorLevel) z -= height;
            const float raw = std::nearbyint((z - h.OriginZ) / h.ZStep);
            cell = static_cast<int16_t>(std::clamp(raw, -32767.0f, 32767.0f));
            lo = std::min(lo, cell);
            hi = std::max(hi, cell);
        }
        if (!rewrite.WriteRow(row.data(), static_cast<int32_t>(row.size()))) {
            CalcErrorCode = 1;
            return;
        }
        StepProgressBar(r);
    }
    h.MinRaw = lo;
    h.MaxRaw = hi;
    if (!rewrite.Finish(h)) CalcErrorCode = 1;
}

void ComputeReleaseAngle(const TReleaseAngleSettings& s) {
    WorkspaceMode = kComputing;
    if (s.angle > 0 && s.flatten != 0) {
        // The relief is mirrored for the offset and mirrored back afterwards. The second mirroring
        // cancels the first, so it may run only if the flattening in between succeeded.
        RunReliefTransform(GetCurrentReliefName(), kMirrorZ);
        if (!Failed()) FlattenSteepFlanks(s);
        if (!Failed()) RunReliefTransform(GetCurrentReliefName(), kMirrorZ);
    }
    if (!Failed() && s.height > 0) {
        LowerReliefFloor(s.height);
        // The rim fills the drop made by lowering the floor, so without a height or an angle there
        // is nothing to trace or sweep.
        if (!Failed() && s.angle > 0 && s.traceAndSweep != 0) {
            TFloorLevels levels;
            TraceFloorOutline(levels);
            if (!Failed() && s.base != 0) {
                // The factor turns degrees into radians. An angle of 45 and a height of 10 give a
                // base of 10; an angle of 5 gives about 0.87.
                const float b = std::tan(s.angle * 0.017453292519943295769f) * s.height;
                if (b > 0) SetCurrentReliefBase('N', levels.zmin, b);
            }
            if (!Failed()) SweepReleaseRim(s, levels);
        }
    }
    // Reached after a failed step too, so the computing mode does not outlast the call.
    WorkspaceMode = 1;
}

bool AddReliefReleaseAngle() {
    if (!CheckReliefPresent()) return false;
    CalcErrorCode = 0;
    if (!CheckReliefOnFloor(GetCurrentReliefName())) return false;
    TReliefTiltSettings section{};
    ReadParamSection(kReliefTiltSection, &section, sizeof section);
    TReleaseAngleSettings s = ReleaseSettingsOf(section);
    if (!EditReleaseAngleForm(s)) return false;
    // Stored before the computation, so the entries are kept for the next run even if a step
    // fails.
    StoreReleaseSettings(s, section);
    WriteParamSection(kReliefTiltSection, &section, sizeof section);
    DeleteRoTmrFiles();
    CopyWholeFile(GetCurrentReliefName(), kReleaseCopyFile);
    ComputeReleaseAngle(s);
    // Replaces whatever backup the flattening left, so that the backup holds the relief from
    // before the command. The restore in the next line depends on this.
    platform::MoveFile(kReleaseCopyFile, GetCurrentReliefBakName(), true);
    if (CalcErrorCode > 0) CopyWholeFile(GetCurrentReliefBakName(), GetCurrentReliefName());
    RedrawView("", kReliefView);
    ClearProgressBar();
    return true;
}

}  // namespace zevo
