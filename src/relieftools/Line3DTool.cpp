/*
 * Stamps a profile along lines whose height runs from a start Z to an end Z, and keeps the lines
 * with their settings as a relief function. A run first normalises the selected records and marks
 * the line ends, then shows the dialog, writes the Z course into the active objects file and
 * computes from there. The order matters, because the 16-bit computation gets its heights from
 * that file alone. A recompute merges a stored snapshot where it can and otherwise computes again
 * and saves a new one.
 */
#include "relieftools/Line3DTool.h"

#include <algorithm>
#include <cstring>

#include "core/ActiveObjects.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/VectorFileOps.h"
#include "core/VectorFileServices.h"
#include "core/WorkFiles.h"
#include "platform/Dc.h"
#include "relief/ActiveObjectsLoading.h"
#include "relief/ProjectFilePaths.h"
#include "relief/ReliefCommandEntry.h"
#include "relief/ReliefWork.h"
#include "reliefmodel/LineProfileCommands.h"
#include "reliefmodel/ProfileChoice.h"
#include "reliefmodel/ProfileStamping.h"
#include "reliefmodel/PropertyObjects.h"
#include "reliefmodel/ReliefFunctionList.h"
#include "reliefmodel/ReliefToolProtocol.h"
#include "relieftools/ContourReliefTool.h"
#include "relieftools/PathReliefTool.h"
#include "reliefmodel/ReliefToolServices.h"
#include "ui/ChoiceMenus.h"
#include "ui/ContourPick.h"
#include "ui/Markers.h"
#include "ui/RedrawModes.h"
#include "ui/StepValues.h"
#include "ui/VectorDrawing.h"

namespace zevo {

namespace {

constexpr int16_t kLine3DCombineFlags = 5;
constexpr int16_t kEntryRow = 6;
constexpr size_t kProfileNameLength = 255;
// EndZ is the float directly behind StartZ, 4 bytes further on.
constexpr uint16_t kEndZOffset = kZCourseStartOffset + 4;
constexpr float kPenUpZ = -10000.0f;

std::string Active() { return WorkFilePath(kActiveObjectsFile); }

// The values are copied bytewise because a float at an arbitrary offset in a byte array need not
// be aligned. The buffer starts zeroed, so bytes the read does not fill count as 0.
void ReadLine3DSettings(float& startZ, float& endZ) {
    uint8_t section[kZCourseSectionSize] = {};
    ReadParamSection(kZCourseSection, section, sizeof section);
    std::memcpy(&startZ, section + kZCourseStartOffset, 4);
    std::memcpy(&endZ, section + kEndZOffset, 4);
}

// The whole section is read first and only the two floats are replaced; writing a fresh buffer
// would wipe the other settings kept in it.
void WriteLine3DSettings(float startZ, float endZ) {
    uint8_t section[kZCourseSectionSize] = {};
    ReadParamSection(kZCourseSection, section, sizeof section);
    std::memcpy(section + kZCourseStartOffset, &startZ, 4);
    std::memcpy(section + kEndZOffset, &endZ, 4);
    WriteParamSection(kZCourseSection, section, sizeof section);
}

}  // namespace

// Rewrites plain points by their Z and draws a marker wherever a contour start and a 3D point
// meet, in either order. For start A, points B and C, start D, point E the markers fall on A, C, D
// and E; B lies inside its line and gets none.
void MarkLine3DEnds() {
    std::vector<TVectorRecord> records = LoadVectorRecords(Active());
    if (records.empty()) return;
    SetDrawMode(platform::R2_COPYPEN, kColourReliefHighlight);
    const TVectorRecord* previous = nullptr;
    for (TVectorRecord& r : records) {
        if (r.Op == op::Point) {
            // A Z of -10000 or lower means pen up. Such a point becomes a contour start at Z 0, so
            // that ApplyZRamp begins a new line there instead of drawing the move as part of the
            // line.
            if (r.Z > kPenUpZ) {
                r.Op = op::Point3D;
            } else {
                r.Op = op::ContourStart;
                r.Z = 0.0f;
            }
        }
        if (r.Op != op::ContourStart && r.Op != op::Point3D) continue;
        if (previous && ((r.Op == op::Point3D && previous->Op == op::ContourStart) ||
                         (r.Op == op::ContourStart && previous->Op == op::Point3D)))
            DrawRecordPointMarker(*previous);
        previous = &r;
    }
    // No record follows the last line to reveal its end, so its end marker is drawn after the
    // loop.
    if (previous && previous->Op == op::Point3D) DrawRecordPointMarker(*previous);
    WriteVectorRecords(Active(), records, false);
}

// Cuts the records into lines at the contour starts and gives each line its own course from startZ
// to endZ. Lines of a single record or without length in the plane are dropped, as are records
// that are neither starts nor points, so the result can be shorter than the input or even empty.
void ApplyZRamp(std::vector<TVectorRecord>& records, float startZ, float endZ) {
    std::vector<TVectorRecord> output;
    // A kept line has at least two records and gains at most one start copy, so half as many again
    // is room enough for the copies.
    output.reserve(records.size() + records.size() / 2);
    std::vector<TVectorRecord> line;
    auto finishLine = [&] {
        if (line.size() >= 2 && LineLength2D(line) > 0.0f) {
            // The stamping takes a contour start at Z 0: a line whose first point lies away
            // from its start (a stroke that began at a pen-up point) gets a 3D copy of the
            // start, so that it begins at StartZ instead of rising from 0.
            if (line[1].Op == op::Point3D && (line[1].X != line[0].X || line[1].Y != line[0].Y)) {
                // Start (0,0) followed by a 3D point (10,0) becomes start (0,0), 3D (0,0), 3D
                // (10,0). A second pass finds the copy at the start's position and adds none, so
                // running the ramp again over its own output, as ComputeLine3D does for the
                // floating-point relief, does not lengthen the line.
                TVectorRecord first = line[0];
                first.Op = op::Point3D;
                line.insert(line.begin() + 1, first);
            }
            ApplyZCourse(line, startZ, endZ);
            output.insert(output.end(), line.begin(), line.end());
        }
        line.clear();
    };
    for (const TVectorRecord& r : records) {
        if (r.Op == op::ContourStart) {
            finishLine();
            line.push_back(r);
        } else if (r.Op == op::Point || r.Op == op::Point3D) {
            line.push_back(r);
        }
    }
    // The last line has no following start to finish it.
    finishLine();
    records = std::move(output);
}

void StoreLine3DObjects() {
    const std::vector<TVectorRecord> active = LoadVectorRecords(Active());
    StoreActiveInReliefObjects(active.empty() ? 0.0f : float{active[0].Z});
}

void ComputeLine3D(const std::string& profileFile, uint8_t endShape, uint8_t mode, float startZ, float endZ,
                   bool draw) {
    // The 16-bit way does not pass startZ and endZ on: the active objects file must already hold
    // the ramped lines. RunLine3DTool writes them there before calling, and the property is stored
    // with the same lines for the recompute.
    if (FloatReliefMode == 0) {
        ApplyPathToolFile(profileFile, 0, endShape == 1, true, true, 0.0f, mode);
        return;
    }
    CalcErrorCode = 0;
    std::vector<TVectorRecord> records;
    TWorldRect box{};
    int32_t count = 0;
    LoadActiveObjectsBox(records, box, count);
    // Only the first count records are valid. The clamp turns a negative count into 0 and keeps a
    // count beyond the buffer from growing it with empty records.
    records.resize(static_cast<size_t>(std::clamp<int32_t>(count, 0, static_cast<int32_t>(records.size()))));
    std::vector<TProfilePoint> points;
    ReadProfileFile(profileFile, points);
    ReliefStatus = 0;
    ApplyZRamp(records, startZ, endZ);
    // The ramp may have added start copies and dropped lines, so both the count and the box have
    // to be taken anew. With nothing left the function returns without an error.
    count = static_cast<int32_t>(records.size());
    if (count == 0) return;
    GetVectorBufferBox(records, count, box);
    if (ReliefStatus == 0)
        StampPathsInFrame(records.data(), count, box, points.data(), static_cast<int32_t>(points.size()), 0.0f, 1,
                          draw ? 1 : 0, endShape == 1 ? 1 : 0, mode);
    CalcErrorCode = ReliefStatus;
}

// ---- The tool ----------------------------------------------------------------------------------

namespace {

// The comparison is case-sensitive: "ROSE.PLI" is a profile file, while "rose.pli" is treated as
// the name of a standard profile. The length test comes first because size() - 4 would wrap around
// for shorter names.
bool IsPliName(const std::string& name) {
    return name.size() >= 4 && name.compare(name.size() - 4, 4, ".PLI") == 0;
}

TReliefToolSteps Line3DSteps(TLine3DProperty& p, TScreenRect& preview) {
    TReliefToolSteps tool;
    tool.Name = "RunLine3DTool";
    tool.CombineFlags = kLine3DCombineFlags;
    tool.AcceptPicture = "_RELLIN3D";
    tool.Mode = &p.CombineMode;
    tool.OpenDialog = [&p, &preview] {
        preview = ReliefToolPreviewBox();
        DrawToolProfilePreview(p.ProfileFile, preview);
    };
    tool.CloseDialog = [&preview] { preview = TScreenRect{}; };
    tool.FillItems = [&p](TChoiceMenu& menu) {
        auto number = [](float v) { return FormatNumber(0, 3, v); };
        menu.Title = GetMessageText(kMsgLine3DTitle, -39);
        menu.Items[0] = GetMessageText(kMsgProfileItem, -39);
        menu.ItemPictures[0] = "OEFFNEN";
        menu.Items[1] = GetMessageText(kMsgLine3DEnds, -39) + " " + GetMessageText(p.EndStyle == 1 ? 1727 : 446, -39);
        menu.ItemPictures[1] = p.EndStyle == 1 ? "RELENDRUND" : "RELENDGLATT";
        menu.Items[2] = GetMessageText(kMsgLine3DStartZ, -39) + " " + number(p.StartZ);
        menu.ItemPictures[2] = "_Lin3DPosZ0";
        menu.Items[3] = GetMessageText(kMsgLine3DEndZ, -39) + " " + number(p.EndZ);
        menu.ItemPictures[3] = "_Lin3DPosZ1";
    };
    tool.ActOnItem = [&p, &preview](int16_t item) {
        uint8_t exitCode = 0;
        switch (item) {
            case 1:
                ChooseToolProfile(p.ProfileFile, kProfileNameLength, preview, 1);
                DrawToolProfilePreview(p.ProfileFile, preview);
                break;
            // Any value other than 1 counts as the second style and switches to 1.
            case 2: p.EndStyle = p.EndStyle == 1 ? 0 : 1; break;
            case 3:
                InputValueStepped(GetMessageText(kMsgLine3DStartZ, -39), kEntryRow, p.StartZ, 0.001f, 100, 0.1f,
                                  exitCode);
                break;
            case 4:
                InputValueStepped(GetMessageText(kMsgLine3DEndZ, -39), kEntryRow, p.EndZ, 0.001f, 100, 0.1f,
                                  exitCode);
                break;
            default: break;
        }
    };
    // Without a profile the dialog cannot be accepted, so the code after it can rely on a name
    // being present.
    tool.CheckAccept = [&p] {
        if (!p.ProfileFile.empty()) return true;
        ShowWarning(GetMessageText(kMsgChooseProfileFirst, -39));
        return false;
    };
    return tool;
}

void EditLine3D() { RunLine3DTool(0); }
void RunLine3DCommand() { RunLine3DTool(1); }

}  // namespace

void RunLine3DTool(uint16_t runFlag) {
    const bool isNew = (runFlag & 0xFF) != 0;
    if (isNew && !StartReliefToolRun()) return;
    TLine3DProperty p;
    TScreenRect preview;
    const TReliefToolSteps tool = Line3DSteps(p, preview);
    int32_t n = 0;
    FindObjectProperty(Active(), 0, n);
    if (!isNew && n > 0) {
        ReadToolProperty(n, p);
        ResolveProjectFile(p.ProfileFile, kProfileNameLength);
    } else {
        // The steps already point into p, so it is reset by assignment in place. This branch also
        // serves a re-edit that found no property.
        p = TLine3DProperty{};
        p.CombineMode = kCombineSub;
        ReadLine3DSettings(p.StartZ, p.EndZ);
        if (isNew) ZeroFirstActiveZ();
    }
    MarkLine3DEnds();
    const bool accepted = RunReliefToolDialog(tool, isNew);
    if (accepted) {
        DeleteFileQuiet(WorkFilePath(kReliefRunSnapshotFile));
        WriteLine3DSettings(p.StartZ, p.EndZ);
        std::vector<TVectorRecord> records = LoadVectorRecords(Active());
        // The limit applies before the ramp, so records beyond it are cut off and the start copies
        // come on top.
        if (records.size() > static_cast<size_t>(kLine3DMaxRecords)) records.resize(kLine3DMaxRecords);
        ApplyZRamp(records, p.StartZ, p.EndZ);
        // Written back before anything else uses the lines: ComputeLine3D and WriteToolProperty
        // both work from this file.
        WriteVectorRecords(Active(), records, false);
        // A standard profile name stands for its generated file, as at the recompute: else
        // the application would leave the relief as it was while the function list raises
        // the line.
        std::string profile = p.ProfileFile;
        // Only the local copy is replaced by the generated file. The property keeps the standard
        // name, from which RecomputeLine3D generates the profile again.
        if (!IsPliName(profile)) EnsureDefaultProfile(profile, kProfileNameLength, kProfileCurveSteps);
        // A re-edit only stores the values. A missing profile file or an inactive mode skips the
        // computation as well, but the property is written all the same.
        if (isNew && !profile.empty() && FileOrMatchExists(profile) && (p.CombineMode & kCombineInactive) == 0) {
            ComputeLine3D(profile, p.EndStyle, p.CombineMode, p.StartZ, p.EndZ, true);
            RedrawView("", 7);
        }
        ConvertPenUpMoves(Active(), 1);
        ProjectRelativePli(p.ProfileFile, kProfileNameLength);
        WriteToolProperty(Active(), p);
    }
    if (!isNew) {
        DrawVectorFile(Active(), platform::R2_COPYPEN, kColourReliefObjects, 0);
        // The objects must be stored before ClearActiveObjects, because StoreLine3DObjects reads
        // them from the active file.
        if (accepted) StoreLine3DObjects();
        ClearActiveObjects();
    } else {
        EndReliefToolRun(true, accepted);
    }
}

void RecomputeLine3D(int32_t n) {
    TLine3DProperty p;
    ReadToolProperty(n, p);
    if (p.CombineMode & kCombineInactive) return;
    if (IsPliName(p.ProfileFile))
        ResolveProjectFile(p.ProfileFile, kProfileNameLength);
    else
        EnsureDefaultProfile(p.ProfileFile, kProfileNameLength, kProfileCurveSteps);
    // A snapshot that could be merged again saves the whole stamping; only when there is none to
    // use does the computation below run.
    if (ReapplyReliefSnapshot(n, p.CombineMode)) return;
    // Deleted before the computation, so that no run snapshot of an earlier function is still
    // there when SaveReliefSnapshot is called.
    DeleteFileQuiet(WorkFilePath(kReliefRunSnapshotFile));
    ComputeLine3D(p.ProfileFile, p.EndStyle, p.CombineMode, p.StartZ, p.EndZ, false);
    SaveReliefSnapshot(n);
}

void RegisterLine3DHooks() {
    RegisterReliefToolEntries(kLine3DOp, EditLine3D, RecomputeLine3D);
    RunLine3DCommandHook = RunLine3DCommand;
}

}  // namespace zevo
