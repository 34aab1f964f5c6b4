/*
 * Fills the active closed contours with parallel hatch lines and appends them to a layer as a tool
 * path. RunHatchClearing drives it: the form loads, limits and stores two parameter sections, the
 * contours are copied to a work file, a plain or zoned hatch engine turns them into a file of
 * lines, and WriteHatchIntoLayer appends that file to the chosen layer. One table of rows drives
 * the form in both directions. Order matters at two points: the settings are stored while the
 * angle is still in degrees, and the undo snapshot precedes the first write to the layer.
 */
#include "machining/HatchClearing.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/Colours.h"
#include "core/Geometry.h"
#include "core/MachiningSections.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/RecordFiles.h"
#include "core/ScreenPixels.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/VectorFileOps.h"
#include "core/VectorFileServices.h"
#include "core/WorkFiles.h"
#include "machining/JobFormRows.h"
#include "machining/LayerPathBlock.h"
#include "text/TextToPaths.h"
#include "toolpath/ZonedHatching.h"
#include "tooltable/ToolTable.h"
#include "ui/ParamForms.h"
#include "ui/RedrawModes.h"
#include "ui/SpecialDataQuestions.h"
#include "ui/StatusLine.h"
#include "ui/VectorDrawing.h"

namespace zevo {

namespace {

constexpr int16_t kMsgTitle = 138;
constexpr int16_t kMsgTitleSecond = 757;
constexpr int16_t kMsgSafetyQuestion1 = 85;
constexpr int16_t kMsgSafetyQuestion2 = 84;
constexpr uint16_t kMsgHatchFailed = 57;
constexpr uint8_t kToolChecksAll = 31;
constexpr uint8_t kExitCancelled = 3;
constexpr uint8_t kSpecialDataParts = 7;
constexpr uint16_t kSpecialDataPen = 12;
constexpr uint16_t kUndoParts = kUndoActiveObjects | kUndoAllLayers;  // 6
constexpr uint8_t kRefreshAfterMachining = 2;
constexpr uint16_t kDrawCopy = 13;
constexpr uint8_t kSilentHatchErrors = 3;
constexpr float kDegrees = static_cast<float>(3.141592653589793 / 180.0);

// Ties a form row to its record member. Values go out and come back through kRows[i].field, so
// rows can change places freely, but a new entry needs a case in both FieldValue and
// TakeFieldValue.
enum class Field { Tool, Layer, Connect, BoxFromData, Spacing, HalfSpacing, Angle, Zoned, Bidirectional, Contours, SaveTool };

using TRowSpec = TJobFormRow<Field>;

// "\x84" is the DOS code page's a umlaut.
constexpr TRowSpec kRows[11] = {
    {Field::Tool, 2155, 'W', 0, 199, 8, 0, "CAM_Werkzeug.GIF", 200, 120},
    {Field::Layer, 1423, 'L', 0, 0, 8, 0, "CAM_LayerauswKl.GIF", 203, 120},
    {Field::Connect, 1929, 'B', 0, 1, 5, 0, "CAM_AbrVerb_162x144.GIF", 162, 144},
    {Field::BoxFromData, 2090, 'B', 0, 1, 5, 0, "CAM_au\xE1" "en-innen_200x94.GIF", 200, 94},
    {Field::Spacing, 139, 'S', 0.01f, 99.999f, 8, 3, "CAM_Linienab_185x144.GIF", 185, 144},
    {Field::HalfSpacing, 140, 'S', 0.001f, 9.999f, 8, 3, "CAM_Sicherheit_200x134.GIF", 200, 134},
    {Field::Angle, 141, 'S', -180, 360, 8, 3, "CAM_SchraffWink.GIF", 200, 142},
    {Field::Zoned, 142, 'B', 0, 1, 5, 0, "CAM_Blockw_200x103.GIF", 200, 103},
    {Field::Bidirectional, 2222, 'B', 0, 1, 5, 0, "CAM_Bidirekt_200x98.GIF", 200, 98},
    {Field::Contours, 2091, 'B', 0, 1, 5, 0, "CAM_OrgLoesch.GIF", 158, 142},
    {Field::SaveTool, 2314, 'B', 0, 1, 5, 0, "CAM_SpeichMitWZ.GIF", 200, 107},
};

std::string Caption(int16_t number, int16_t length) { return GetMessageText(number, static_cast<int16_t>(-length)); }

float Clamped(float value, float low, float high) {
    // std::clamp only compares, and comparisons with a NaN are false, so without this test a NaN
    // from the store would pass through unchanged.
    if (std::isnan(value)) return low;
    return std::clamp(value, low, high);
}
uint8_t Flag(uint8_t value) { return value != 0 ? 1 : 0; }
// Form values are floats, so a yes/no answer is read with a threshold halfway between 0 and 1
// instead of a test for equality.
bool Yes(float value) { return value > 0.5f; }
uint8_t YesByte(float value) { return Yes(value) ? 1 : 0; }
char YesChar(float value) { return Yes(value) ? kJobYes : kJobNo; }

// The form holds floats only, so flag bytes pass as 0 or 1 and the two character flags are
// translated from kJobYes. TakeFieldValue is the exact reverse and must use the same member for
// each field.
float FieldValue(const THatchJobRecord& h, const TCamJobRecord& job, Field field) {
    switch (field) {
        case Field::Tool: return job.ToolIndex;
        case Field::Layer: return job.Layer;
        case Field::Connect: return h.Hatch.LinkLines;
        case Field::BoxFromData: return h.Hatch.BoxFromData;
        case Field::Spacing: return h.Hatch.Spacing;
        case Field::HalfSpacing: return h.Hatch.EndDistance;
        case Field::Angle: return h.Hatch.Angle;
        case Field::Zoned: return h.Hatch.Zoned;
        case Field::Bidirectional: return h.Hatch.OneWay;
        case Field::Contours: return h.WithContours == kJobYes ? 1.0f : 0.0f;
        case Field::SaveTool: return job.SaveWithTool == kJobYes ? 1.0f : 0.0f;
    }
    return 0;
}

void TakeFieldValue(THatchJobRecord& h, TCamJobRecord& job, Field field, float value) {
    // Rounds to the nearest whole number, so 2.9999 from the form gives 3 where a plain cast would
    // give 2. Only the tool and the layer use it.
    const auto rounded = static_cast<int16_t>(std::nearbyint(value));
    switch (field) {
        case Field::Tool: job.ToolIndex = rounded; break;
        case Field::Layer: job.Layer = rounded; break;
        case Field::Connect: h.Hatch.LinkLines = YesByte(value); break;
        case Field::BoxFromData: h.Hatch.BoxFromData = YesByte(value); break;
        case Field::Spacing: h.Hatch.Spacing = value; break;
        case Field::HalfSpacing: h.Hatch.EndDistance = value; break;
        case Field::Angle: h.Hatch.Angle = value; break;
        case Field::Zoned: h.Hatch.Zoned = YesByte(value); break;
        case Field::Bidirectional: h.Hatch.OneWay = YesByte(value); break;
        case Field::Contours: h.WithContours = YesChar(value); break;
        case Field::SaveTool: job.SaveWithTool = YesChar(value); break;
    }
}

// The 2D extents of the line records (ops 10 to 12) of a 9-byte file.
TExtentsPair2D LineFileBounds(const std::string& name) {
    std::vector<TVectorRecord2D> records;
    ReadWholeFile(name, records);
    TExtentsPair2D pair{};
    bool any = false;
    for (const TVectorRecord2D& r : records) {
        if (r.Op < op::Point || r.Op > op::Point3D) continue;
        const float x = r.X, y = r.Y;
        // The first accepted record sets both corners. Growing the box from its zero start would
        // pull in the origin: lines from X 20 to 50 must give 20 to 50, not 0 to 50.
        if (!any) {
            pair.Min.X = pair.Max.X = x;
            pair.Min.Y = pair.Max.Y = y;
            any = true;
            continue;
        }
        // The unary plus makes a temporary copy of the member, because std::min takes references
        // and these must not bind to a member of a packed 9-byte record.
        pair.Min.X = std::min(+pair.Min.X, x);
        pair.Min.Y = std::min(+pair.Min.Y, y);
        pair.Max.X = std::max(+pair.Max.X, x);
        pair.Max.Y = std::max(+pair.Max.Y, y);
    }
    pair.Min.Op = op::ExtentsMin;
    pair.Max.Op = op::ExtentsMax;
    return pair;
}

// Steps 9.1 to 9.9 of the command: the lines (and the contours) into the layer.
void WriteHatchIntoLayer(const THatchJobRecord& hatch, const TCamJobRecord& job, const TToolRecord& tool) {
    // Taken before CurrentLayer changes and before the layer file is touched, so that undo returns
    // to the state before the command.
    TakeUndoSnapshot(kUndoParts);
    const uint8_t sourceLayer = CurrentLayer;
    CurrentLayer = static_cast<uint8_t>(job.Layer);
    TLayerPathBlock block;
    // The last argument asks for a tool header; it is false for the tool index -1 that
    // AskHatchClearingParams sets when "save with tool" is off.
    BeginLayerPath(block, job.Layer, tool, kHatchFunctionCode, job.SaveWithTool == kJobYes && job.ToolIndex >= 0);
    CopyVectorFile(WorkFilePath(kHatchLinesFile), block.LayerFile, 0, 0);
    TExtentsPair2D extents = LineFileBounds(WorkFilePath(kHatchLinesFile));
    // Only plain hatching copies the contours here. For zoned hatching RunHatchClearing has
    // already passed the same choice to the engine as kZonedOutlines, and a copy would add them
    // twice. The extents must cover both sets: lines from 1 to 9 and contours from 0 to 10 give 0
    // to 10.
    if (hatch.WithContours == kJobYes && hatch.Hatch.Zoned == 0) {
        CopyVectorFile(WorkFilePath(kActiveObjectsFile), block.LayerFile, 0, 0);
        TExtentsPair2D contours{};
        GetFileBounds2D(WorkFilePath(kActiveObjectsFile), contours);
        TExtentsPair2D both{};
        UnionBounds2DPair(extents, contours, both);
        extents = both;
    }
    FinishLayerPath(block, ExtentsRect(extents));
    if (hatch.Hatch.Zoned != 0)
        DrawVectorFile(WorkFilePath(kActiveObjectsFile), kDrawCopy, GetPenColour(job.Layer), 0);
    // The source layer becomes current again before the active objects are put back, so they are
    // not handled under the target layer's number.
    CurrentLayer = sourceLayer;
    PutActiveObjectsBack();
}

}  // namespace

// Runs on the section as read, before its values reach the form or the engine. A stored spacing of
// 0 becomes 0.01, an angle of 400 becomes 360, a flag byte of 7 becomes 1, and a contours flag
// other than kJobYes becomes kJobNo.
void ClampHatchJobRecord(THatchJobRecord& hatch) {
    THatchParams& h = hatch.Hatch;
    h.Spacing = Clamped(h.Spacing, 0.01f, 99.999f);
    h.EndDistance = Clamped(h.EndDistance, 0.001f, 9.999f);
    h.Angle = Clamped(h.Angle, -180.0f, 360.0f);
    h.BoxFromData = Flag(h.BoxFromData);
    h.LinkLines = Flag(h.LinkLines);
    h.Zoned = Flag(h.Zoned);
    h.OneWay = Flag(h.OneWay);
    if (hatch.WithContours != kJobYes) hatch.WithContours = kJobNo;
}

// Stage 1: both sections read. Stage 2: the form. Stage 3: both stored, the tool loaded
// and, when a header is to be written, checked.
void AskHatchClearingParams(THatchJobRecord& hatch, TCamJobRecord& job, TToolRecord& tool, uint8_t& exitCode) {
    HideSoftwareCursor();
    ReadParamSection(kMillingJobSection, &job, sizeof job);
    ReadParamSection(kHatchClearingSection, &hatch, sizeof hatch);
    ClampCamJobRecord(job);
    ClampHatchJobRecord(hatch);

    TParamForm form{};
    // Must equal the number of rows in kRows; both loops and the form use it, and form[i] belongs
    // to kRows[i].
    const int count = 11;
    for (int i = 0; i < count; ++i) {
        const TRowSpec& row = kRows[i];
        SetJobFormField(form[i], row, FieldValue(hatch, job, row.field));
    }
    const std::string title = Caption(kMsgTitle, 29) + " " + Caption(kMsgTitleSecond, 29);
    exitCode = 0;
    RunParameterForm(title, form, static_cast<int16_t>(count), 0, 0, exitCode);
    if (exitCode == kExitCancelled) return;
    for (int i = 0; i < count; ++i) TakeFieldValue(hatch, job, kRows[i].field, form[i].Value);
    if (job.Layer > MaxLayer) job.Layer = MaxLayer;

    // Stored before the tool is tested, so the entries are kept for the next call even when an
    // incomplete tool ends the command.
    WriteParamSection(kMillingJobSection, &job, sizeof job);
    WriteParamSection(kHatchClearingSection, &hatch, sizeof hatch);
    GetToolRecord(tool, job.ToolIndex);
    // The index is dropped only after the section was written and the record loaded: the store
    // keeps the chosen tool, and the caller still gets its data in tool.
    if (job.SaveWithTool != kJobYes)
        job.ToolIndex = -1;
    else if (job.ToolIndex < 0 || !ValidateToolRecord(tool, kToolChecksAll))
        exitCode = kExitCancelled;
}

// Stage 1: the objects and the form. Stage 2: plate limit and safety distance, the
// corrected settings stored. Stage 3: the engine. Stage 4: the layer. Stage 5: the work
// files deleted.
void RunHatchClearing() {
    if (!ConvertActiveTextForPath()) return;
    // A refusal here skips the work but still runs the clean-up below, which deletes the work
    // files and redraws the view.
    if (ConfirmEditSpecialData(WorkFilePath(kActiveObjectsFile), kSpecialDataPen, kSpecialDataParts)) {
        THatchJobRecord hatch{};
        TCamJobRecord job{};
        TToolRecord tool{};
        uint8_t exitCode = 0;
        AskHatchClearingParams(hatch, job, tool, exitCode);
        if (exitCode == kExitCancelled) {
            ClearStatusLine();
            CalcErrorCode = 0;
            RefreshView(kRefreshAfterMachining);
            return;
        }
        THatchParams& h = hatch.Hatch;
        // Without a box from the data the limits are those of the plate, and zoned hatching is
        // switched off. Both changes go into section 24 with the write below.
        if (h.BoxFromData == 0) {
            h.MinX = PlateRect.X1;
            h.MaxX = PlateRect.X2;
            h.MaxY = PlateRect.Y2;
            h.MinY = PlateRect.Y1;
            h.Zoned = 0;
        }
        // Asks only when the distance exceeds half the spacing: with spacing 2 and distance 1.5 a
        // yes sets 1, a no keeps 1.5.
        if (h.EndDistance > h.Spacing / 2 &&
            AskYesNoTwoLines(GetMessageText(kMsgSafetyQuestion1, 39), GetMessageText(kMsgSafetyQuestion2, 39)))
            h.EndDistance = h.Spacing / 2;
        // Must come before the conversion to radians, since the section holds degrees: 90 becomes
        // about 1.571 for the engine, and storing that would show 1.571 degrees in the next form.
        WriteParamSection(kHatchClearingSection, &hatch, sizeof hatch);
        h.Angle = h.Angle * kDegrees;

        CopyVectorFile(WorkFilePath(kActiveObjectsFile), WorkFilePath(kHatchSourceFile),
                       kCopyReplace | kCopyDropHeaders, 0);
        uint8_t error = 0;
        const auto pen = static_cast<int16_t>(GetPenColour(job.Layer));
        if (h.Zoned != 0)
            HatchContourFileZoned(WorkFilePath(kHatchSourceFile), WorkFilePath(kHatchLinesFile), pen, h,
                                  hatch.WithContours == kJobYes ? kZonedOutlines : 0, error);
        else
            HatchContourFile(WorkFilePath(kHatchSourceFile), WorkFilePath(kHatchLinesFile), pen, h, error);
        if (error == 0) WriteHatchIntoLayer(hatch, job, tool);
        if (error > kSilentHatchErrors) ShowErrorMessage(kMsgHatchFailed);
    }
    DeleteFileIfExists(WorkFilePath(kHatchSourceFile));
    DeleteFileIfExists(WorkFilePath(kHatchLinesFile));
    ClearStatusLine();
    CalcErrorCode = 0;
    RefreshView(kRefreshAfterMachining);
}

}  // namespace zevo
