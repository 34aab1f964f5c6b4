/*
 * Stamps a profile along a spiral into the relief and keeps the spiral as a point object at its
 * centre, with its values in a property. A new run edits the values in the shared dialog and
 * computes at once; a re-edit only stores them. Computing reads the profile, derives the Z rise
 * per turn from radii and pitch, fills a record vector with the path and hands it to the strand
 * stamping. A recompute takes the same route from the stored property unless a snapshot can be
 * reapplied. The active objects file carries the centre object until it is stored, and is then
 * cleared.
 */
#include "reliefpatterns/SpiralTool.h"

#include <cmath>
#include <numbers>

#include "core/ActiveObjects.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/ScreenLayout.h"
#include "core/VectorChannels.h"
#include "core/VectorFileOps.h"
#include "core/VectorFileServices.h"
#include "core/WorkFiles.h"
#include "drawing/PointMarkers.h"
#include "platform/Dc.h"
#include "relief/ReliefWork.h"
#include "reliefmodel/ProfileChoice.h"
#include "relieftools/ContourReliefTool.h"
#include "reliefmodel/PropertyObjects.h"
#include "reliefmodel/ReliefFunctionList.h"
#include "reliefmodel/ReliefToolProtocol.h"
#include "reliefpatterns/PatternStamping.h"
#include "reliefmodel/ReliefToolServices.h"
#include "ui/ChoiceMenus.h"
#include "ui/ParamForms.h"
#include "ui/RedrawModes.h"
#include "ui/VectorDrawing.h"

namespace zevo {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr int16_t kSpiralCombineFlags = 6;
constexpr int16_t kSpiralDialogOffsetY = 144;
constexpr int16_t kBaseHeightRow = 6;
constexpr size_t kProfileNameLength = 255;

// The record buffer of a spiral: a point is skipped when it repeats the last one within
// 0.001 mm; the buffer stops at kSpiralMaxRecords.
struct TSpiralPath {
    std::vector<TVectorRecord>& Records;
    // Set once the buffer is full; the loops in BuildSpiralPath test it so that they stop instead
    // of running on without effect.
    bool Truncated = false;
    void Append(uint8_t op, double x, double y, double z) {
        if (!Records.empty()) {
            const TVectorRecord& last = Records.back();
            // A plain point is compared with any predecessor, including the contour start; other
            // records only with one of the same op. A Point3D at the place of the contour start is
            // therefore kept.
            if (last.Op == op || op == op::Point) {
                const double dx = x - last.X, dy = y - last.Y, dz = z - last.Z;
                // Squared distance, so 1e-6 stands for 0.001. Z counts too: a point straight above
                // the last one is not a repeat.
                if (dx * dx + dy * dy + dz * dz <= 1e-6) return;
            }
        }
        if (static_cast<int32_t>(Records.size()) >= kSpiralMaxRecords) {
            Truncated = true;
            return;
        }
        Records.push_back(TVectorRecord{op, static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)});
    }
};

}  // namespace

// Radii 50 and 10 with pitch 4 make 10 turns, so Z from 0 to 5 gives 0.5 per turn. The result is
// never negative. Equal radii give no turns and a zero pitch no finite number of them; both return
// 0.
float SpiralZPerTurn(float startRadius, float endRadius, float pitch, float startZ, float endZ) {
    const double turns = std::fabs(static_cast<double>(startRadius) - endRadius) / std::fabs(pitch);
    if (!(turns > 0) || !std::isfinite(turns)) return 0.0f;
    return static_cast<float>(std::fabs(static_cast<double>(endZ) - startZ) / turns);
}

// Returns true when there is nothing to build and false when records were made, the reverse of the
// usual success flag. A path cut off at the buffer limit also returns false, with truncated set.
bool BuildSpiralPath(std::vector<TVectorRecord>& records, char circleMode, float centreX, float centreY,
                     float startRadius, float endRadius, float startAngle, float angleStep, float pitch,
                     float zPerTurn, float startZ, float endZ, bool& truncated) {
    records.clear();
    truncated = false;
    const double p = std::fabs(pitch), zTurn = std::fabs(zPerTurn);
    const double r0 = std::max(0.0f, startRadius), r1 = std::max(0.0f, endRadius);
    // Nothing is built if neither radius nor Z would advance, or if the angle step is at most
    // pi/2000, which is 0.09 degrees. ComputeSpiral always ends here for equal radii, because
    // SpiralZPerTurn gives 0 for them.
    if (((zTurn <= 0 || r0 <= 0.009) && r0 == r1) || std::fabs(angleStep) <= std::numbers::pi / 2000 ||
        (p <= 0.009 && zTurn <= 0.009))
        return true;
    const uint8_t pointOp = zTurn > 0 ? op::Point3D : op::Point;
    TSpiralPath path{records};
    double angle = startAngle, r = r0, z = startZ;
    // Angle and radius are read from the enclosing variables at the moment of the call, so they
    // must be updated before it.
    auto append = [&](uint8_t op, double zz) {
        path.Append(op, std::cos(angle) * r + centreX, std::sin(angle) * r + centreY, zz);
    };
    if (startZ == 0.0f)
        append(op::ContourStart, 0.0);
    else
        append(op::Point3D, z);
    const bool inward = r1 < r0;
    const double step = std::fabs(angleStep);
    // Pitch is growth per full turn, so one step gets its share: pitch 4 at 10 degrees moves the
    // radius by 4 * 10 / 360, about 0.111. The sign comes from the two radii alone; the sense of
    // rotation comes from the sign of angleStep.
    const double radialStep = (inward ? -1.0 : 1.0) * step * p / kTwoPi;
    const double zStep = step * zTurn / kTwoPi;
    // A full circle at the current radius and Z; none below a radius of 0.1.
    auto closingCircle = [&] {
        if (r < 0.1) return;
        // The small tolerance admits the last step despite rounding: at 10 degrees the loop must
        // add 36 points, not 35.
        for (double sum = step; sum <= kTwoPi + 1e-9 && !path.Truncated; sum += step) {
            angle += angleStep;
            append(pointOp, z);
        }
    };
    const char mode = circleMode;
    // E puts the full circle at the smaller radius, J at the larger and K at both. An outward
    // spiral starts at the smaller radius, so E draws its circle here; an inward one gets it after
    // the loop.
    if ((mode == 'E' && !inward) || (mode == 'J' && inward) || mode == 'K') closingCircle();
    // One radial step is taken ahead, so the first point of the loop has moved by one step in both
    // angle and radius.
    r += radialStep;
    // Whichever limit is reached first ends the spiral: the end Z, the end radius or a full
    // buffer.
    while (z <= endZ && (inward ? r >= r1 : r <= r1) && !path.Truncated) {
        angle += angleStep;
        // The wrapping only keeps the angle small; sine and cosine are the same a full turn apart.
        if (angle > kTwoPi) angle -= kTwoPi;
        if (angle < 0) angle += kTwoPi;
        append(pointOp, z);
        r += radialStep;
        z += zStep;
    }
    if ((mode == 'E' && inward) || (mode == 'J' && !inward) || mode == 'K') closingCircle();
    truncated = path.Truncated;
    return false;
}

void ComputeSpiral(const TSpiralProperty& p) {
    CalcErrorCode = 0;
    std::vector<TProfilePoint> points;
    // An unreadable profile ends the calculation before any path is built.
    if (!ReadStrandProfile(p.ProfileFile, points)) return;
    const float zPerTurn = SpiralZPerTurn(p.SpiralValueA, p.SpiralValueB, p.SpiralValueC, p.SpiralValueF,
                                          p.SpiralValueG);
    // The property holds start angle and angle step in degrees, while BuildSpiralPath works in
    // radians.
    constexpr double kDegree = std::numbers::pi / 180.0;
    std::vector<TVectorRecord> records;
    bool truncated = false;
    if (BuildSpiralPath(records, p.SpiralLetter, p.CentreX, p.CentreY, p.SpiralValueA, p.SpiralValueB,
                        static_cast<float>(p.SpiralValueD * kDegree), static_cast<float>(p.SpiralValueE * kDegree),
                        p.SpiralValueC, zPerTurn, p.SpiralValueF, p.SpiralValueG, truncated))
        return;
    // The warning does not stop the run; the part of the spiral that fitted is still stamped.
    if (truncated) ShowWarning(GetMessageText(kMsgSpiralTooLong, -39));
    StampStrandRecords(records, static_cast<int32_t>(records.size()), points, p.LowerLimit, true, true,
                       p.CombineMode);
}

// ---- The tool --------------------------------------------------------------------------------

namespace {

std::string Active() { return WorkFilePath(kActiveObjectsFile); }

std::string CircleText(char mode) {
    switch (mode) {
        case 'E': return GetMessageText(3472, -39);
        case 'J': return GetMessageText(3473, -39);
        case 'K': return GetMessageText(3474, -39);
        default: return GetMessageText(101, -39);
    }
}

// The menu item cycles N, J, E, K and back to N; an unknown letter also goes to N.
char NextCircleMode(char mode) {
    switch (mode) {
        case 'N': return 'J';
        case 'J': return 'E';
        case 'E': return 'K';
        default: return 'N';
    }
}

// The spiral form: seven values; a cancel changes nothing.
void EditSpiralForm(TSpiralProperty& p) {
    TParamForm form{};
    // Pointers, captions and limits are parallel arrays, so a new value needs an entry at the same
    // index in each. The lowest angle step, 0.1 degrees, lies just above the 0.09 that
    // BuildSpiralPath rejects, and the lowest pitch keeps the division in SpiralZPerTurn away from
    // zero.
    float* values[] = {&p.SpiralValueA, &p.SpiralValueB, &p.SpiralValueC, &p.SpiralValueD,
                       &p.SpiralValueE, &p.SpiralValueF, &p.SpiralValueG};
    const int16_t captions[] = {208, 209, 210, 211, 2372, 3470, 3471};
    const float limits[][2] = {{0, 10000}, {0, 10000}, {0.1f, 100}, {-360, 360}, {0.1f, 30}, {0, 100}, {0, 100}};
    for (int i = 0; i < 7; ++i)
        form[static_cast<size_t>(i)] =
            MakeParamField(GetMessageText(captions[i], -39), 'S', 8, *values[i], limits[i][0], limits[i][1], 3);
    RunParameterFormPlain(GetMessageText(kMsgSpiralFormTitle, -39), form, 7);
    // The form works on copies of the values, so leaving here is all a cancel needs.
    if (ExitCode(form) == 3) return;
    for (int i = 0; i < 7; ++i) *values[i] = form[static_cast<size_t>(i)].Value;
}

// The active objects become the centre point object: a contour start at the centre with
// the Z the first record had, and a point at the centre; further records stay.
float WriteSpiralPointObject(float x, float y) {
    std::vector<TVectorRecord> records = LoadVectorRecords(Active());
    // The tag must be read before record 0 is overwritten; the caller needs it to store the
    // object.
    const float tag = records.empty() ? 0.0f : float{records[0].Z};
    if (records.size() < 2) records.resize(2);
    records[0] = TVectorRecord{op::ContourStart, x, y, tag};
    records[1] = TVectorRecord{op::Point, x, y, 0.0f};
    WriteVectorRecords(Active(), records, false);
    return tag;
}

// The steps keep references to all three arguments, which must live until the dialog has returned.
TReliefToolSteps SpiralSteps(TSpiralProperty& p, TScreenRect& preview, TVectorRecord& centre) {
    TReliefToolSteps tool;
    tool.Name = "RunSpiralTool";
    tool.CombineFlags = kSpiralCombineFlags;
    tool.AcceptPicture = "AbrSpirale";
    tool.DialogOffsetY = kSpiralDialogOffsetY;
    tool.Mode = &p.CombineMode;
    tool.OpenDialog = [&p, &preview] {
        preview = ReliefToolPreviewBox();
        DrawToolProfilePreview(p.ProfileFile, preview);
    };
    tool.CloseDialog = [&preview] { preview = TScreenRect{}; };
    tool.FillItems = [&p](TChoiceMenu& menu) {
        menu.Title = GetMessageText(kMsgSpiralTitle, -39);
        menu.Items[0] = GetMessageText(kMsgProfileItem, -39);
        menu.ItemPictures[0] = "OEFFNEN";
        menu.Items[1] = GetMessageText(kMsgSpiralCentre, -39);
        menu.ItemPictures[1] = "PPosEingabe";
        menu.Items[2] = GetMessageText(kMsgSpiralForm, -39);
        menu.ItemPictures[2] = "AbrSpirale";
        menu.Items[3] = GetMessageText(kMsgSpiralCircles, -39) + ":" + CircleText(p.SpiralLetter);
        menu.ItemPictures[3] = "AbrKreise";
        menu.Items[4] = GetMessageText(kMsgLowerLimit, -39) + ":" + FormatNumber(0, 3, p.LowerLimit);
        menu.ItemPictures[4] = "GrenzeUnten";
    };
    tool.ActOnItem = [&p, &preview, &centre](int16_t item) {
        switch (item) {
            case 1:
                ChooseToolProfile(p.ProfileFile, kProfileNameLength, preview, 1);
                DrawToolProfilePreview(p.ProfileFile, preview);
                break;
            case 2:
                // The pick starts from the current centre, and only a record with op Point is
                // taken over. RunSpiralTool creates centre as Point3D, so an untouched record
                // leaves p as it is.
                centre.X = p.CentreX;
                centre.Y = p.CentreY;
                PickPointRecord(centre, 1, 0);
                if (centre.Op == op::Point) {
                    p.CentreX = centre.X;
                    p.CentreY = centre.Y;
                }
                break;
            case 3: EditSpiralForm(p); break;
            case 4: p.SpiralLetter = NextCircleMode(p.SpiralLetter); break;
            case 5: EnterToolHeight(GetMessageText(kMsgLowerLimit, -39), p.LowerLimit, kBaseHeightRow, false); break;
            default: break;
        }
    };
    tool.CheckAccept = [&p] {
        // Only the name is checked here; whether the file can be read shows in ComputeSpiral.
        if (!p.ProfileFile.empty()) return true;
        ShowWarning(GetMessageText(kMsgChooseProfileFirst, -39));
        return false;
    };
    return tool;
}

void EditSpiral() { RunSpiralTool(0); }

}  // namespace

void RunSpiralTool(uint16_t runFlag) {
    // Only the low byte decides, so a flag of 0x100 is a re-edit.
    const bool isNew = (runFlag & 0xFF) != 0;
    TSpiralProperty p;
    if (isNew) {
        if (!CheckReliefPresent()) return;
        // A new spiral starts in the middle of the plate.
        p.CentreX = (PlateRect.X1 + PlateRect.X2) / 2;
        p.CentreY = (PlateRect.Y1 + PlateRect.Y2) / 2;
    } else {
        int32_t n = 0;
        if (FindObjectProperty(Active(), 0, n) != kObjectsPoints) {
            ClearActiveObjects();
            return;
        }
        // Without a property number the default values go into the dialog.
        if (n > 0) ReadToolProperty(n, p);
    }
    TScreenRect preview;
    TVectorRecord centre{op::Point3D, p.CentreX, p.CentreY, 0.0f};
    const TReliefToolSteps tool = SpiralSteps(p, preview, centre);
    const bool accepted = RunReliefToolDialog(tool, isNew);
    if (accepted) {
        DeleteFileQuiet(WorkFilePath(kReliefRunSnapshotFile));
        // A re-edit skips the calculation, as does a new spiral with the inactive bit set; both
        // still store the object below.
        if (isNew && (p.CombineMode & kCombineInactive) == 0) {
            TakeReliefUndoCopy();
            ComputeSpiral(p);
            RedrawView("", 7);
        }
        // The property is attached to the records just written, so this order must stay. The tag
        // then goes along to the relief object file.
        const float tag = WriteSpiralPointObject(p.CentreX, p.CentreY);
        WriteToolProperty(Active(), p);
        StoreActiveInReliefObjects(tag);
    }
    if (!isNew) {
        // A re-edit draws its objects again whether it was accepted or cancelled.
        DrawVectorFile(Active(), platform::R2_COPYPEN, kColourReliefObjects, 0);
    } else if (!accepted) {
        // A cancelled new run puts the objects into the parking file, because the active buffer is
        // cleared just below and they would be lost.
        CopyVectorFile(Active(), WorkFilePath(kParkingFile), kCopyDraw, kColourWaitingObjects);
    }
    WarnReliefRangeLimit();
    ClearActiveObjects();
}

void RecomputeSpiral(int32_t n) {
    TSpiralProperty p;
    ReadToolProperty(n, p);
    if (p.CombineMode & kCombineInactive) return;
    ResolveStrandProfileName(p.ProfileFile);
    // A reapplied snapshot makes the calculation unnecessary. Otherwise the run snapshot is
    // deleted first, so that the one saved for n at the end does not come from an earlier run.
    if (ReapplyReliefSnapshot(n, p.CombineMode)) return;
    DeleteFileQuiet(WorkFilePath(kReliefRunSnapshotFile));
    ComputeSpiral(p);
    SaveReliefSnapshot(n);
}

void RegisterSpiralHooks() { RegisterReliefToolEntries(kSpiralOp, EditSpiral, RecomputeSpiral); }

}  // namespace zevo
