/*
 * Turns one drawn profile into a turning path and offers it to NC output. The form and the tool
 * are settled first; then the profile is checked and, if asked, moved in its work file, and the
 * bounds found there steer the rest: both ops at 0 mean that no path is built. The path is
 * collected in memory before the target is opened, so a refused hatch leaves the target untouched.
 * The target is appended to, which is why the command empties it beforehand.
 */
#include "machining/LatheContourPath.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/MachiningSections.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/RecordFiles.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/VectorFileChecks.h"
#include "core/VectorFileOps.h"
#include "core/VectorFileServices.h"
#include "core/WorkFiles.h"
#include "machining/LayerPathBlock.h"
#include "text/TextToPaths.h"
#include "toolpath/HatchEngine.h"
#include "tooltable/ToolHeader.h"
#include "tooltable/ToolTable.h"
#include "ui/NotAvailable.h"
#include "ui/ParamForms.h"
#include "ui/RedrawModes.h"
#include "ui/StatusLine.h"

namespace zevo {

// The function given here is the default: it tells the user that the command is not available and
// reports failure.
Hook<bool(const std::string& pathFile, int16_t dialect)> LatheNcOutputHook([](const std::string&, int16_t) {
    ShowCommandNotAvailable("OutputNcWithDialect");
    return false;
});

namespace {

constexpr int16_t kMsgTitle = 3919;
constexpr int16_t kMsgTitleSecond = 757;
constexpr int16_t kMsgTool = 2155;
constexpr int16_t kMsgPlacement = 3917;
constexpr int16_t kMsgMove = 337;
constexpr int16_t kMsgKeep = 336;
constexpr int16_t kMsgStrategy = 2896;
constexpr int16_t kMsgProfileOnly = 531;
constexpr int16_t kMsgLines = 529;
constexpr int16_t kMsgParallel = 3927;
constexpr int16_t kMsgStep = 3918;
constexpr int16_t kMsg3DPoints = 3920;
constexpr int16_t kMsgGoOn = 5;
constexpr int16_t kMsgAbove1 = 3921;
constexpr int16_t kMsgAbove2 = 3922;
constexpr int16_t kMsgAbove3 = 3923;
constexpr int16_t kMsgSeveral1 = 58;
constexpr int16_t kMsgSeveral2 = 3924;
constexpr int16_t kMsgNc1 = 3925;
constexpr int16_t kMsgNc2 = 3926;
constexpr uint16_t kMsgHatchFailed = 57;
constexpr uint8_t kToolChecksAll = 31;
constexpr uint8_t kExitCancelled = 3;
constexpr uint16_t kUndoParts = kUndoActiveObjects | kUndoAllLayers;  // 6
constexpr uint8_t kRefreshAfterMachining = 2;
constexpr int16_t kHatchPen = 13;
// Engine errors 1 to 3 still stop the path, but without a message of their own.
constexpr uint8_t kSilentHatchErrors = 3;
// Lifts the upper edge of the hatched outline just clear of the profile's highest point, so the
// two do not coincide.
constexpr float kAboveTop = 0.001f;

std::string Line(int16_t number) { return GetMessageText(number, 39); }

// The mark that LatheBoundsUsable looks for; the coordinates stay as they are and must not be used
// after it.
void MakeUnusable(TExtentsPair2D& bounds) {
    bounds.Min.Op = 0;
    bounds.Max.Op = 0;
}

// The form of the command on section 78; false when it was cancelled.
bool AskLatheParams(TLatheParams& p) {
    ReadParamSection(kLatheContourSection, &p, sizeof p);
    TParamForm form{};
    form[0] = MakeParamField(GetMessageText(kMsgTool, -29), 'W', 8, p.Tool, 0, 199);
    form[0].PictureName = "CAM_Werkzeug.GIF";
    form[0].PictureWidth = 200;
    form[0].PictureHeight = 120;
    form[0].ToolMarker = 1;
    form[1] = MakeChoiceField(GetMessageText(kMsgPlacement, -29), p.Placement,
                              {GetMessageText(kMsgMove, -20), GetMessageText(kMsgKeep, -20)});
    form[2] = MakeChoiceField(GetMessageText(kMsgStrategy, -29), p.Strategy,
                              {GetMessageText(kMsgProfileOnly, -20), GetMessageText(kMsgLines, -20),
                               GetMessageText(kMsgParallel, -20)});
    // NaN would pass through std::clamp, so it is replaced by 1. Other stored values are pulled
    // into the limits of the field: 0 becomes 0.01.
    const float stored = p.Step;
    const float step = std::isnan(stored) ? 1.0f : std::clamp(stored, 0.01f, 999.0f);
    form[3] = MakeParamField(GetMessageText(kMsgStep, -29), 'S', 8, step, 0.01f, 999.0f, 3);
    uint8_t exitCode = 0;
    RunParameterForm(GetMessageText(kMsgTitle, -29) + " " + GetMessageText(kMsgTitleSecond, -29), form, 4, 0, 0,
                     exitCode);
    // Nothing is stored on cancel, and the caller stops before it loads a tool or touches the
    // profile.
    if (exitCode == kExitCancelled) return false;
    p.Tool = static_cast<int16_t>(std::nearbyint(form[0].Value));
    p.Placement = static_cast<int16_t>(std::nearbyint(form[1].Value));
    p.Strategy = static_cast<int16_t>(std::nearbyint(form[2].Value));
    p.Step = form[3].Value;
    WriteParamSection(kLatheContourSection, &p, sizeof p);
    return true;
}

// Strategy 2: the outline of the material above the profile, hatched with lines parallel
// to X; false (nothing to write) when the engine refused.
bool HatchAboveProfile(std::vector<TVectorRecord> outline, const TExtentsPair2D& bounds, float step) {
    // Both ends are copied, not referenced: the points appended below may move the vector's
    // memory.
    const TVectorRecord first = outline.front();
    const TVectorRecord last = outline.back();
    // The unary plus passes the field as a value, so std::max does not bind a reference to the
    // record's member.
    const float top = std::max(+bounds.Max.Y, 0.0f) + kAboveTop;
    const float q = step / 4;
    const float minX = bounds.Min.X, maxX = bounds.Max.X;
    // Tells which end of the X range the profile starts at, so the outline can go on from its last
    // point without crossing itself. Near is the side of the last point, far that of the first.
    // For a profile from (0, -5) to (50, -8) with step 1, q is 0.25, near 50.25 and far -0.25.
    const bool startsAtMax = std::fabs(minX - first.X) >= std::fabs(maxX - first.X);
    const float near = startsAtMax ? last.X - q : last.X + q;
    const float far = startsAtMax ? maxX + q : minX - q;
    // Goes out from the last point, up to the top, across and down to the height of the first
    // point. In the example: (50.25, -8), (50.25, 0.001), (-0.25, 0.001), (-0.25, -5), after which
    // the closing copy returns to (0, -5).
    for (const auto& [x, y] : {std::pair{near, +last.Y}, {near, top}, {far, top}, {far, +first.Y}})
        outline.push_back(TVectorRecord{last.Op, x, y, last.Z});
    // The closing copy of the first point ends a segment: with the start's op 11 the outline
    // would stay open and the hatch would fill the wrong side.
    TVectorRecord close = first;
    close.Op = last.Op;
    outline.push_back(close);

    // The hatch source holds 2D records, so Z is dropped here; BuildLathePath gives the finished
    // lines Z 0.
    RecordWriter writer(sizeof(TVectorRecord2D), kBlockRecords);
    if (!writer.Create(WorkFilePath(kHatchSourceFile))) return false;
    for (const TVectorRecord& r : outline) {
        const TVectorRecord2D r2{r.Op, r.X, r.Y};
        writer.Put(&r2);
    }
    if (!writer.Close()) return false;

    THatchParams h{};
    h.MinX = bounds.Min.X;
    h.MaxX = bounds.Max.X;
    h.MaxY = bounds.Max.Y;
    h.MinY = bounds.Min.Y;
    h.Spacing = step;
    // The same quarter step by which the outline was widened beyond the profile's ends.
    h.EndDistance = step / 4;
    h.Angle = 0;
    h.BoxFromData = 1;
    h.LinkLines = 1;
    h.Zoned = 0;
    h.OneWay = 1;
    uint8_t error = 0;
    HatchContourFile(WorkFilePath(kHatchSourceFile), WorkFilePath(kHatchLinesFile), kHatchPen, h, error);
    if (error > kSilentHatchErrors) ShowErrorMessage(kMsgHatchFailed);
    // Any engine error means no path at all, whether or not a message was shown.
    return error == 0;
}

}  // namespace

bool LatheBoundsUsable(const TExtentsPair2D& bounds) { return bounds.Min.Op != 0 || bounds.Max.Op != 0; }

void CheckLatheProfile(const std::string& file, TExtentsPair2D& bounds, bool keepPlacement) {
    // Cleared first, so that a no to the 3D question returns with both ops 0, which the caller
    // takes as unusable.
    bounds = TExtentsPair2D{};
    if (Has3DPoints(file) && !AskYesNoTwoLines(Line(kMsg3DPoints), Line(kMsgGoOn))) return;
    GetFileBounds2D(file, bounds);
    // A kept profile is only tested, not rewritten: a top at or below 0 is accepted, anything
    // higher is refused.
    if (keepPlacement) {
        if (bounds.Max.Y > 0) {
            ShowWarning(Line(kMsgAbove1) + "\r\n" + Line(kMsgAbove2) + "\r\n" + Line(kMsgAbove3));
            MakeUnusable(bounds);
        }
        return;
    }
    if (bounds.Max.Y == 0) return;
    std::vector<TVectorRecord> records = LoadVectorRecords(file);
    if (records.empty()) {
        MakeUnusable(bounds);
        return;
    }
    // Copied because bounds.Max.Y itself changes below. A profile from Y -2 to 10 is lowered by 10
    // and then spans -12 to 0.
    const float s = bounds.Max.Y;
    int starts = 0;
    for (TVectorRecord& r : records) {
        if (r.Op == op::ContourStart) ++starts;
        // Only records with these ops have their Y moved; the others are written back as they were
        // read.
        if (r.Op != op::Point && r.Op != op::ContourStart && r.Op != op::Point3D) continue;
        r.Y = r.Y - s;
        // 3D points become plain points at Z 0, so the moved profile is flat.
        if (r.Op == op::Point3D) {
            r.Op = op::Point;
            r.Z = 0;
        }
    }
    // The bounds are shifted along with the records, which spares measuring the file again.
    bounds.Min.Y = bounds.Min.Y - s;
    bounds.Max.Y = bounds.Max.Y - s;
    if (starts > 1) {
        ShowWarning(Line(kMsgSeveral1) + "\r\n" + Line(kMsgSeveral2));
        MakeUnusable(bounds);
    }
    WriteVectorRecords(file, records, false);
}

void BuildLathePath(const std::string& file, const TExtentsPair2D& bounds, int16_t strategy, const TToolRecord& tool,
                    const std::string& target, float step) {
    const std::vector<TVectorRecord> profile = LoadVectorRecords(file);
    // Taken even when the profile turns out empty, so a call leaves one snapshot whatever follows.
    TakeUndoSnapshot(kUndoParts);
    if (profile.empty()) return;
    std::vector<TVectorRecord> body;
    switch (strategy) {
        case 2: {
            // Returning here is harmless to the target, which has not been opened yet.
            if (!HatchAboveProfile(profile, bounds, step)) return;
            std::vector<TVectorRecord2D> lines;
            ReadWholeFile(WorkFilePath(kHatchLinesFile), lines);
            for (const TVectorRecord2D& l : lines) body.push_back(TVectorRecord{l.Op, l.X, l.Y, 0.0f});
            break;
        }
        case 3: {
            // The fraction of the depth that one pass covers. With step 2 and a minimum Y of -10
            // it is 0.2, which gives passes at 0.2, 0.4, 0.6 and 0.8 of the profile. A step as
            // large as the depth gives no pass, and neither does a minimum of 0, where the
            // division yields infinity.
            const double a = std::fabs(static_cast<double>(step) / bounds.Min.Y);
            for (int k = 1; k * a < 1; ++k)
                for (TVectorRecord r : profile) {
                    // Y 0 stays fixed under the scaling, so the passes start near 0 and approach
                    // the profile from there.
                    r.Y = static_cast<float>(r.Y * (k * a));
                    body.push_back(r);
                }
            break;
        }
        default: break;
    }
    // The full profile closes every strategy; for strategy 1 it is the whole body.
    body.insert(body.end(), profile.begin(), profile.end());

    EnsureFileExists(target);
    uint8_t channel = 0;
    OpenChannel(target, 1, channel, 2);
    if (channel == 0) return;
    SeekChannelEnd(channel);
    TToolHeader header{};
    int32_t start = 0, start2 = 0;
    WriteToolHeader(0, channel, tool, kLatheFunctionCode, header, start, start2);
    // Closed because the records are appended by file name, then opened again to complete the
    // header.
    CloseChannel(channel);
    if (!WriteVectorRecords(target, body, true)) return;
    OpenChannel(target, 1, channel, 2);
    if (channel == 0) return;
    SeekChannelEnd(channel);
    // Measured after the body has been appended; together with start it tells FinishToolHeader
    // where the block lies.
    const int32_t end = FileSizeChecked(ChannelFiles[channel - 1]);
    FinishToolHeader(channel, ExtentsRect(bounds), header, start, end);
    CloseChannel(channel);
}

void RunLatheContourPath() {
    TLatheParams p{};
    if (!AskLatheParams(p)) return;
    TToolRecord tool{};
    GetToolRecord(tool, p.Tool);
    // Tested before the text conversion and the placement move, so a rejected tool leaves the
    // drawing unchanged.
    if (!ValidateToolRecord(tool, kToolChecksAll)) return;
    CalcErrorCode = 0;
    ConvertActiveTextToPaths();
    if (CalcErrorCode == 0) {
        const std::string profile = WorkFilePath(kActiveObjectsFile);
        const std::string path = WorkFilePath(kLathePathFile);
        TExtentsPair2D bounds{};
        CheckLatheProfile(profile, bounds, p.Placement == 2);
        if (LatheBoundsUsable(bounds)) {
            // BuildLathePath appends, so without this the path of an earlier run would stay in
            // front of the new one.
            CreateEmptyFile(path);
            BuildLathePath(profile, bounds, p.Strategy, tool, path, p.Step);
            if (AskYesNoTwoLines(Line(kMsgNc1), Line(kMsgNc2))) LatheNcOutputHook(path, kLatheDialect);
        }
        ClearStatusLine();
    }
    CalcErrorCode = 0;
    RefreshView(kRefreshAfterMachining);
}

}  // namespace zevo
