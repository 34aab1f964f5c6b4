// The parameter forms of radius-corrected milling: the full form of twelve fields and the
// short form of four (tool, layer, side, clearing method), switched by the arrow button;
// the values entered survive a switch.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/MachiningSections.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ToolRecord.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "machining/JobFormRows.h"
#include "machining/RadiusCorrectedPath.h"
#include "machining/VCarveWidth.h"
#include "tooltable/ToolTable.h"
#include "ui/ParamForms.h"

namespace zevo {

namespace {

constexpr int16_t kMsgTitle = 1476;
constexpr int16_t kMsgTitleSecond = 757;
constexpr int16_t kMsgLayerTooHigh = 1513;
constexpr int16_t kMsgLayerCaption = 1423;
constexpr uint8_t kToolChecksAll = 31;
constexpr uint8_t kExitAccepted = 8;
constexpr uint8_t kExitCancelled = 3;
constexpr uint8_t kExitSwitch = 10;
constexpr int16_t kArrowOfShortForm = 1;  // "_BUPFEILAB"
constexpr int16_t kArrowOfFullForm = 2;   // "_BUPFEILAUF"
constexpr uint8_t kShortForm = 1;
constexpr uint8_t kFullForm = 2;
// What the accepted values will cut, told before the path is made.
constexpr int16_t kMsgVCutterAt = 5700;
constexpr int16_t kMsgPointedUpTo = 5701;
constexpr int16_t kMsgWidestLine = 5702;
constexpr int16_t kMsgFlatBottom = 5703;
constexpr int16_t kMsgCornersOnly = 5704;
constexpr int16_t kMsgWholeVCutFrom = 5705;
constexpr int16_t kMsgTooNarrow = 5706;
constexpr int16_t kMsgMillWithThese = 5707;

// Which record field a row edits.
enum class Field { Tool, Layer, Offset, Correction, Side, Direction, Rounding, Delete, SaveTool, Clearing, Overlap, Angle };

using TRowSpec = TJobFormRow<Field>;

// The rows of the full form in order ("\x84" is the DOS code page's a umlaut, "\x9A" its
// capital U umlaut).
constexpr TRowSpec kRows[12] = {
    {Field::Tool, 2155, 'W', 0, 199, 8, 0, "CAM_Werkzeug.GIF", 200, 120},
    {Field::Layer, 1423, 'L', 0, 0, 8, 0, "CAM_LayerauswKl.GIF", 203, 120},
    {Field::Offset, 1478, 'S', -99.999f, 99.999f, 8, 3, "CAM_KontOffs.GIF", 159, 142},
    {Field::Correction, 1479, 'A', 1, 3, 8, 0, "CAM_KorrVerfahren.GIF", 200, 62},
    {Field::Side, 1480, 'A', 1, 2, 8, 0, "CAM_erh-vert_200x92.GIF", 200, 92},
    {Field::Direction, 1481, 'A', 1, 2, 8, 0, "CAM_MitlGegenl_200x93.GIF", 200, 93},
    {Field::Rounding, 1482, 'S', 5, 180, 8, 3, "CAM_AbrundWink.GIF", 200, 141},
    {Field::Delete, 2092, 'B', 0, 1, 5, 0, "CAM_OrgLoesch.GIF", 158, 142},
    {Field::SaveTool, 2314, 'B', 0, 1, 5, 0, "CAM_SpeichMitWZ.GIF", 200, 107},
    {Field::Clearing, 2896, 'A', 1, 4, 8, 0, "CAM_Abr\x84umverf1.GIF", 200, 142},
    {Field::Overlap, 2898, 'S', 0, 90, 8, 3, "CAM_\x9A" "berlapp.GIF", 200, 141},
    {Field::Angle, 141, 'S', -180, 180, 8, 3, "CAM_SchraffWink.GIF", 200, 142},
};
// The short form: rows 1, 2, 5 and 10 of the full form.
constexpr int kShortRows[4] = {0, 1, 4, 9};

std::string Caption(int16_t number, int16_t length) { return GetMessageText(number, static_cast<int16_t>(-length)); }

// The first eight characters of a message.
std::string ChoiceText(int16_t number) { return GetMessageText(number, 8); }

TChoiceList* MakeChoices(Field field) {
    TChoiceList* list = NewChoiceList();
    auto put = [list](int i, const std::string& text) { list->Items[i] = text; };
    switch (field) {
        case Field::Correction:
            put(0, "      2D");
            put(1, "   2D+3D");
            put(2, "      3D");
            break;
        case Field::Side:
            put(0, PadLeft(GetMessageText(1549, -8), 8));
            put(1, PadLeft(GetMessageText(1550, -8), 8));
            break;
        case Field::Direction:
            put(0, ChoiceText(1472));
            put(1, ChoiceText(1473));
            break;
        default:
            put(0, ChoiceText(529));
            put(1, ChoiceText(2897));
            put(2, ChoiceText(530));
            put(3, ChoiceText(531));
            break;
    }
    return list;
}

float FieldValue(const TCamJobRecord& job, Field field) {
    switch (field) {
        case Field::Tool: return job.ToolIndex;
        case Field::Layer: return job.Layer;
        case Field::Offset: return job.Offset;
        case Field::Correction: return job.CorrectionMethod;
        case Field::Side: return job.Side;
        case Field::Direction: return job.Direction;
        case Field::Rounding: return job.RoundingAngle;
        case Field::Delete: return job.DeleteSource == kJobNo ? 0.0f : 1.0f;
        case Field::SaveTool: return job.SaveWithTool == kJobNo ? 0.0f : 1.0f;
        case Field::Clearing: return job.ClearingMethod;
        case Field::Overlap: return job.Overlap;
        case Field::Angle: return job.HatchAngle;
    }
    return 0;
}

int16_t Rounded(float value) { return static_cast<int16_t>(std::nearbyint(value)); }
char YesNo(float value) { return value == 1.0f ? kJobYes : kJobNo; }

void TakeFieldValue(TCamJobRecord& job, Field field, float value) {
    switch (field) {
        case Field::Tool: job.ToolIndex = Rounded(value); break;
        case Field::Layer: job.Layer = Rounded(value); break;
        case Field::Offset: job.Offset = value; break;
        case Field::Correction: job.CorrectionMethod = Rounded(value); break;
        case Field::Side: job.Side = Rounded(value); break;
        case Field::Direction: job.Direction = Rounded(value); break;
        case Field::Rounding: job.RoundingAngle = value; break;
        case Field::Delete: job.DeleteSource = YesNo(value); break;
        case Field::SaveTool: job.SaveWithTool = YesNo(value); break;
        case Field::Clearing: job.ClearingMethod = Rounded(value); break;
        case Field::Overlap: job.Overlap = value; break;
        case Field::Angle: job.HatchAngle = value; break;
    }
}

// Runs one of the two forms on the job's values; unless cancelled, the values come back.
uint8_t RunForm(TCamJobRecord& job, bool shortForm) {
    const std::string title = Caption(kMsgTitle, 20) + " " + Caption(kMsgTitleSecond, 29);
    TParamForm form{};
    const int count = shortForm ? 4 : 12;
    for (int i = 0; i < count; ++i) {
        const TRowSpec& row = kRows[shortForm ? kShortRows[i] : i];
        TParamField& f = form[i];
        SetJobFormField(f, row, FieldValue(job, row.field));
        if (row.kind == 'A') f.ChoiceList = MakeChoices(row.field);
    }
    uint8_t exitCode = 0;
    RunParameterForm(title, form, static_cast<int16_t>(count), 0, shortForm ? kArrowOfShortForm : kArrowOfFullForm, exitCode);
    if (exitCode != kExitCancelled)
        for (int i = 0; i < count; ++i) {
            const float value = form[i].Value;
            TakeFieldValue(job, kRows[shortForm ? kShortRows[i] : i].field, value);
        }
    return exitCode;
}

std::string Millimetres(float value) {
    std::string text = " ";
    text += FixedPointText(value, 0, 3);
    text += " mm";
    return text;
}

// The lines that tell what the accepted values cut, before anything is cut; empty when
// they cut what a user expects of them. A V-cutter (2D+3D or 3D, recessed side) cuts a
// V as deep as each line is wide only up to the width of its cut at the cutting depth;
// wider lines get a flat bottom there (2D+3D) or only their corners (3D).
std::string MillingPlanNotice(const TCamJobRecord& job, const TToolRecord& tool) {
    std::string text;
    auto line = [&text](const std::string& s) { text += (text.empty() ? "" : "\r\n") + s; };
    if (tool.FWi > 0 && job.CorrectionMethod > kCorrection2D && job.Side == 2) {
        const float widest = WidestLineRadius(LoadVectorRecords(WorkFilePath(kActiveObjectsFile)));
        const TVCarvePlan plan = PlanVCarve(tool, job.Offset, widest);
        if (plan.FlatParts) {
            line(Caption(kMsgVCutterAt, 39) + Millimetres(tool.FEt) + ": " + Caption(kMsgPointedUpTo, 39) +
                 Millimetres(2 * plan.Radius));
            line(Caption(kMsgWidestLine, 39) + Millimetres(2 * plan.Widest) + ":");
            line(Caption(job.CorrectionMethod == kCorrection3D ? kMsgCornersOnly : kMsgFlatBottom, 39));
            if (plan.ToolTooNarrow)
                line(Caption(kMsgTooNarrow, 39) + Millimetres(tool.SnR));
            else
                line(Caption(kMsgWholeVCutFrom, 39) + Millimetres(plan.FullDepth));
        }
    }
    if (!text.empty()) line(Caption(kMsgMillWithThese, 39));
    return text;
}

// The warning of a layer above MaxLayer: "<1513>?" and on the next line "<1423>".
void WarnLayerTooHigh() {
    ShowWarning(Caption(kMsgLayerTooHigh, 39) + "?\r\n" + Caption(kMsgLayerCaption, 29));
}

}  // namespace

// Stage 1: the stored record, clamped. Stage 2: the forms until accepted or cancelled.
// Stage 3: the record stored and the tool loaded and checked.
// Stage 4: what the values will cut, told when it is not what they seem to ask for; a
// "no" shows the form again.
void AskRadiusCorrectedPathParams(TCamJobRecord& job, TToolRecord& tool, uint8_t& exitCode) {
    ReadParamSection(kMillingJobSection, &job, sizeof job);
    ClampCamJobRecord(job);
    for (;;) {
        exitCode = RunForm(job, job.FormMode == kShortForm);
        if (exitCode == kExitSwitch) {
            job.FormMode = job.FormMode == kShortForm ? kFullForm : kShortForm;
            exitCode = 0;
        } else if (exitCode == kExitAccepted && job.Layer > MaxLayer) {
            WarnLayerTooHigh();
            job.Layer = MaxLayer;
            exitCode = 0;
        }
        if (exitCode == kExitCancelled) break;
        if (exitCode != kExitAccepted) continue;
        WriteParamSection(kMillingJobSection, &job, sizeof job);
        GetToolRecord(tool, job.ToolIndex);
        if (!ValidateToolRecord(tool, kToolChecksAll)) {
            exitCode = kExitCancelled;
            break;
        }
        const std::string notice = MillingPlanNotice(job, tool);
        if (notice.empty() || AskYesNo(notice)) break;
    }
}

}  // namespace zevo
