/*
 * Covers the area of closed contours with a brick pattern by stamping a profile along generated
 * joint lines. GenerateBrickLines writes the lines to a work file, and the compute functions stamp
 * along them and then clear what lies outside the contours. ApplyBrickWall checks the profile and
 * chooses between the 16-bit and the float relief. RunBrickWallTool drives the dialog itself and
 * stores the property, while RecomputeBrickWall passes its steps to the shared recompute code.
 * Sizes go to the compute as course height, then brick length, which is BrickSizeB before
 * BrickSizeA.
 */
#include "reliefpatterns/BrickWallTool.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/VectorChannels.h"
#include "core/VectorFileOps.h"
#include "core/VectorFileServices.h"
#include "core/WorkFiles.h"
#include "platform/Dc.h"
#include "relief/ActiveObjectsLoading.h"
#include "relief/ContourFill.h"
#include "relief/FloatContourFill.h"
#include "relief/FloatReliefWork.h"
#include "relief/ProjectFilePaths.h"
#include "relief/ReliefWork.h"
#include "reliefmodel/PathReliefKernel.h"
#include "reliefmodel/ProfileChoice.h"
#include "reliefmodel/ProfileStamping.h"
#include "reliefmodel/ProfileTables.h"
#include "reliefmodel/PropertyObjects.h"
#include "reliefmodel/ReliefFunctionList.h"
#include "reliefmodel/ReliefToolProtocol.h"
#include "reliefpatterns/GridRotation.h"
#include "reliefmodel/ReliefToolServices.h"
#include "reliefmodel/ShapeToolProperties.h"
#include "reliefmodel/ToolPropertyFields.h"
#include "relieftools/ContourSpans.h"
#include "ui/ChoiceMenus.h"
#include "ui/ContourPick.h"
#include "ui/ParamForms.h"
#include "ui/RedrawModes.h"
#include "ui/VectorDrawing.h"

namespace zevo {

namespace {

constexpr size_t kNameLength = 255;
constexpr float kSmallestSize = 0.1f;
constexpr float kEmptyFloatCell = -9999.999f;
constexpr int32_t kMaxProfilePoints = 2000;

std::string Active() { return WorkFilePath(kActiveObjectsFile); }
std::string Lines() { return WorkFilePath(kBrickLinesFile); }

}  // namespace

// ---- The lines -------------------------------------------------------------------------------------

void GenerateBrickLines(const std::string& file, const TExtentsPair2D& bounds, float angle, float courseHeight,
                        float brickLength) {
    // The lower limit also guards the loops below, which would never end with a step of 0.
    const float b = std::max(brickLength, kSmallestSize), h = std::max(courseHeight, kSmallestSize);
    TExtentsPair2D box = bounds;
    if (angle != 0) {
        // A turned wall is laid out over the bounds of the turned box, so that it still covers the
        // objects after the lines are rotated into place.
        const TWorldRect turned =
            RotateBoxBounds(TWorldRect{0, bounds.Min.X, bounds.Min.Y, 0, bounds.Max.X, bounds.Max.Y}, angle);
        box.Min.X = turned.X1, box.Min.Y = turned.Y1, box.Max.X = turned.X2, box.Max.Y = turned.Y2;
    }
    std::vector<TVectorRecord> lines;
    bool stagger = false;
    // Courses run from the top down. A box 50 wide and 20 high with bricks of 20 x 10 gets lines
    // at y = 20, 10 and 0.
    for (float y = box.Max.Y; y >= box.Min.Y; y -= h) {
        lines.push_back({11, box.Min.X, y, 0});
        lines.push_back({10, box.Max.X, y, 0});
        // Every second course starts half a brick further in. With length 20 the joints stand at
        // 0, 20, 40 and in the next course at 10, 30, 50. Each joint reaches one course down, so
        // the last ones extend below the box.
        for (float x = stagger ? box.Min.X + b / 2 : box.Min.X; x <= box.Max.X; x += b) {
            lines.push_back({11, x, y, 0});
            lines.push_back({10, x, y - h, 0});
        }
        stagger = !stagger;
    }
    WriteVectorRecords(file, lines, false);
    // The lines are written upright first and then turned about the centre of the original bounds.
    // The angle is in degrees here, while the rotation takes radians.
    if (angle != 0)
        RotateFileAbout(file,
                        TVectorRecord{0, (bounds.Min.X + bounds.Max.X) / 2, (bounds.Min.Y + bounds.Max.Y) / 2, 0},
                        static_cast<float>(angle * std::numbers::pi / 180));
}

// ---- The compute -----------------------------------------------------------------------------------

namespace {

TExtentsPair2D PairOf(const TWorldRect& box) {
    return TExtentsPair2D{{0, box.X1, box.Y1}, {0, box.X2, box.Y2}};
}

// Takes the profile name by value because the name may be cleared and replaced by the default
// profile.
void ComputeBrickWall(std::string profile, uint8_t edge, uint8_t mode, bool draw, float lower, float angle,
                      float courseHeight, float brickLength, std::vector<TVectorRecord>& records, int32_t count,
                      const TWorldRect& box) {
    GenerateBrickLines(Lines(), PairOf(box), angle, courseHeight, brickLength);
    if (!FileExistsPlain(profile)) profile.clear();
    EnsureDefaultProfile(profile, kNameLength, kProfileCurveSteps);
    // The stamping call below gets no profile name, so the profile has to be in the work file
    // before it.
    CopyProfileToWorkFile(profile);
    TReliefWork raster;
    int32_t snapshotFlag = 0;
    OpenReliefWork(raster, snapshotFlag);
    if (raster.RowTable.empty()) return;
    StampPathProfileFile(Lines(), edge == 1, draw, false, lower, raster);
    if (CalcErrorCode == 0) {
        // Stamps spill over the contours, as the lines cover the whole box. Clearing therefore has
        // to come after stamping, and it is skipped if stamping left an error code.
        int32_t row = 0;
        FillContourInReliefWork(raster, row, records, count, box, -32767, false, draw);
    }
    CloseReliefWork(raster, snapshotFlag, mode);
}

// Does the same for the float relief, but passes the profile as points in memory, reports through
// ReliefStatus and has no drawing on the way.
void ComputeBrickWallFloat(const std::string& profile, uint8_t edge, uint8_t mode, float lower, float angle,
                           float courseHeight, float brickLength, std::vector<TVectorRecord>& records, int32_t count,
                           const TWorldRect& box) {
    std::vector<TProfilePoint> points;
    ReadProfileFile(profile, points);
    if (points.size() > static_cast<size_t>(kMaxProfilePoints)) points.resize(kMaxProfilePoints);
    GenerateBrickLines(Lines(), PairOf(box), angle, courseHeight, brickLength);
    auto state = std::make_unique<TStampState>();
    // Has to come before the fields are set below, or it could overwrite them.
    InitStampState(*state);
    OpenFloatReliefWork(state->Raster);
    if (state->Raster.RowTable.empty()) return;
    state->BaseHeight = lower;
    state->Frame = box;
    StampPathFile(Lines(), *state, points.data(), static_cast<int32_t>(points.size()), edge);
    // The cells outside the contours (between the relief frame and them) become empty.
    if (ReliefStatus == 0) FillContourInFloatWork(state->Raster, records, count, false, false, kEmptyFloatCell, box);
    CloseFloatReliefWork(state->Raster, true, mode);
}

}  // namespace

void ApplyBrickWall(const std::string& name, uint8_t edge, uint8_t mode, bool draw, float lower, float angle,
                    float courseHeight, float brickLength) {
    std::string profile = name;
    // Names beginning with "#Rad" are handed to EnsureDefaultProfile first, so that the check
    // below tests the resulting file name.
    if (profile.rfind("#Rad", 0) == 0) EnsureDefaultProfile(profile, kNameLength, kProfileCurveSteps);
    if (!FileExistsPlain(profile)) {
        // Leaves before anything is loaded or opened, so the relief stays as it was and the caller
        // sees the error code.
        CalcErrorCode = 1;
        return;
    }
    std::vector<TVectorRecord> records;
    TWorldRect box{};
    int32_t count = 0;
    LoadActiveObjectsBox(records, box, count);
    if (FloatReliefMode != 0) {
        ComputeBrickWallFloat(profile, edge, mode, lower, angle, courseHeight, brickLength, records, count, box);
        // Copies the float status over, so callers need to look at CalcErrorCode only.
        CalcErrorCode = ReliefStatus;
    } else {
        ComputeBrickWall(profile, edge, mode, draw, lower, angle, courseHeight, brickLength, records, count, box);
    }
}

// ---- The tool --------------------------------------------------------------------------------------

namespace {

constexpr int16_t kBrickCombineFlags = 5;

// A stored "Standard.LG1" is the standard profile; other names are in the project.
void ResolveBrickProfile(std::string& profile) {
    if (profile == "Standard.LG1") {
        profile = kBrickDefaultProfile;
        EnsureDefaultProfile(profile, kNameLength, kProfileCurveSteps);
    } else {
        // Undoes the shortening by ProjectRelativePli, which RunBrickWallTool applies before it
        // stores the name.
        ResolveProjectFile(profile, kNameLength);
    }
}

// The form works on copies of the values; exit code 3 returns before they are written back, so the
// property stays unchanged.
void EditBrickDimensions(TBrickWallProperty& p) {
    TParamForm form{};
    form[0] = MakeParamField(GetMessageText(905, -39), 'S', 8, p.BrickSizeA, 0.1f, 9999.0f, 3);
    form[1] = MakeParamField(GetMessageText(906, -39), 'S', 8, p.BrickSizeB, 0.1f, 9999.0f, 3);
    form[2] = MakeParamField(GetMessageText(706, -39), 'S', 8, p.Angle, -360.0f, 360.0f, 3);
    RunParameterFormPictured(GetMessageText(kMsgBrickWallTitle, -39), form, 3, "RelMauerBild", 64, 124);
    if (ExitCode(form) == 3) return;
    p.BrickSizeA = form[0].Value, p.BrickSizeB = form[1].Value, p.Angle = form[2].Value;
}

// Keeps the line file in step with the dialog. The compute writes it again from its own box, so
// the result does not depend on this version.
void GenerateForObjects(const TBrickWallProperty& p) {
    TExtentsPair2D bounds{};
    GetFileBoundsPair2DBuffered(Active(), true, bounds);
    GenerateBrickLines(Lines(), bounds, p.Angle, p.BrickSizeB, p.BrickSizeA);
}

void EditBrickWall() { RunBrickWallTool(0); }

}  // namespace

// The low byte of runFlag tells a new application from a re-edit. A new one computes the relief
// here, while a re-edit only stores the changed property.
void RunBrickWallTool(uint16_t runFlag) {
    const bool isNew = (runFlag & 0xFF) != 0;
    // If the start fails, the function leaves without EndReliefToolRun; every later path goes
    // through it.
    if (isNew && !StartReliefToolRun()) return;
    TBrickWallProperty p;
    int32_t n = 0;
    bool accepted = false;
    if (FindObjectProperty(Active(), 0, n) != kObjectsClosed) {
        ShowError(GetMessageText(kMsgWrongObjectKinds, -39));
    } else {
        // A re-edit that finds no stored property (n is 0) starts from the defaults like a new
        // application.
        if (!isNew && n > 0) {
            ReadToolProperty(n, p);
            ResolveBrickProfile(p.ProfileFile);
        } else {
            p = TBrickWallProperty{};
            p.CombineMode = kCombineSub;
            ZeroFirstActiveZ();
        }
        TScreenRect preview = ReliefToolPreviewBox();
        DrawMirroredProfilePreview(p.ProfileFile, kNameLength, preview);
        GenerateForObjects(p);
        // Only the steps for the dialog are filled in, since reading, computing and storing are
        // done directly in this function. The callbacks refer to its locals.
        TReliefToolSteps tool;
        tool.CombineFlags = kBrickCombineFlags;
        tool.AcceptPicture = "RelMauerWerk";
        tool.Mode = &p.CombineMode;
        tool.FillItems = [&](TChoiceMenu& menu) {
            menu.Title = GetMessageText(kMsgBrickWallTitle, -39);
            menu.Items[0] = GetMessageText(kMsgBrickDimensions, -39);
            menu.ItemPictures[0] = "RelMauerWerk";
            menu.Items[1] = GetMessageText(1951, -39);
            menu.ItemPictures[1] = "OEFFNEN";
            menu.Items[2] = GetMessageText(1959, -39);
            menu.ItemPictures[2] = p.EndStyle == 1 ? "RELENDRUND" : "RELENDGLATT";
            menu.Items[3] = GetMessageText(1969, -39) + " " + FormatNumber(0, 3, p.LowerLimit);
            menu.ItemPictures[3] = "GrenzeUnten";
        };
        tool.ActOnItem = [&](int16_t item) {
            switch (item) {
                case 1:
                    EditBrickDimensions(p);
                    GenerateForObjects(p);
                    break;
                case 2:
                    ChooseToolProfile(p.ProfileFile, kNameLength, preview, 1);
                    DrawToolProfilePreview(p.ProfileFile, preview);
                    break;
                // Switches between 0 and 1 by the lowest bit, so another stored value also ends up
                // as 0 or 1: 2 becomes 1 and 3 becomes 0.
                case 3: p.EndStyle = static_cast<uint8_t>(1 - (p.EndStyle & 1)); break;
                case 4: EnterToolHeight(GetMessageText(1969, -39), p.LowerLimit, 6, false); break;
                default: break;
            }
        };
        // Returning false refuses the acceptance until a profile has been chosen. Whether its file
        // exists is checked later by ApplyBrickWall.
        tool.CheckAccept = [&] {
            if (!p.ProfileFile.empty()) return true;
            ShowWarning(GetMessageText(kMsgChooseProfileFirst, -39));
            return false;
        };
        accepted = RunReliefToolDialog(tool, isNew);
        preview = TScreenRect{};
        if (accepted) {
            DeleteFileQuiet(WorkFilePath(kReliefRunSnapshotFile));
            if (isNew) {
                // An application marked inactive leaves the relief alone, but its property is
                // still stored below.
                if ((p.CombineMode & kCombineInactive) == 0)
                    ApplyBrickWall(p.ProfileFile, p.EndStyle, p.CombineMode, true, p.LowerLimit, p.Angle, p.BrickSizeB,
                                   p.BrickSizeA);
                RedrawView("", 7);
                ConvertPenUpMoves(Active(), 1);
            }
            // Must follow ApplyBrickWall, which needs the full file name; from here on the name is
            // meant for storage.
            ProjectRelativePli(p.ProfileFile, kNameLength);
            WriteToolProperty(Active(), p);
        }
    }
    // Also reached after wrong objects or a cancelled dialog, with accepted still false.
    EndReliefToolRun(isNew, accepted);
}

void RecomputeBrickWall(int32_t n) {
    TBrickWallProperty p;
    TReliefToolSteps tool;
    tool.Mode = &p.CombineMode;
    tool.SeparateContoursForRecompute = false;
    tool.ReadProperty = [&p](int32_t k) { ReadToolProperty(k, p); };
    // The stored name may be relative to the project or stand for the standard profile, so it is
    // turned into a usable file name for the compute step.
    tool.Resolve = [&p] { ResolveBrickProfile(p.ProfileFile); };
    tool.Compute = [&p](bool draw) {
        ApplyBrickWall(p.ProfileFile, p.EndStyle, p.CombineMode, draw, p.LowerLimit, p.Angle, p.BrickSizeB,
                       p.BrickSizeA);
    };
    RecomputeReliefTool(tool, n);
}

void RegisterBrickWallHooks() { RegisterReliefToolEntries(kBrickWallOp, EditBrickWall, RecomputeBrickWall); }

}  // namespace zevo
