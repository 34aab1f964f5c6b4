/*
 * Carries drawn contours through a chain of work files into a layer file as laser hatching. The
 * values come from a form of eight rows backed by two stored sections; after that the oriented
 * contours are parked, a contour path is derived from them and that path is hatched once per
 * direction. The steps share CurrentLayer, CalcErrorCode and the extents gathered for the tool
 * header. Their order matters: the header is begun before the first line is appended and finished
 * after the last record, and CurrentLayer names the job's layer only in between.
 */
#include "machining/LaserHatching.h"

#include <algorithm>
#include <array>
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
#include "core/ScreenPixels.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/VectorFileOps.h"
#include "core/VectorFileServices.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "machining/JobFormRows.h"
#include "machining/LayerPathBlock.h"
#include "toolpath/ContourDirection.h"
#include "toolpath/HatchEngine.h"
#include "toolpath/OffsetLines.h"
#include "toolpath/OffsetResult.h"
#include "toolpath/OffsetWrappers.h"
#include "toolpath/PointReduction.h"
#include "toolpath/RecordConversion.h"
#include "tooltable/ToolTable.h"
#include "ui/ErrorReporter.h"
#include "ui/ParamForms.h"
#include "ui/RedrawModes.h"
#include "ui/SpecialDataQuestions.h"
#include "ui/StatusLine.h"
#include "ui/VectorDrawing.h"

namespace zevo {

namespace {

constexpr int16_t kMsgTitle = 2393;
constexpr int16_t kMsgTitleSecond = 757;
constexpr uint8_t kExitCancelled = 3;
constexpr uint8_t kSpecialDataParts = 7;
constexpr uint16_t kSpecialDataPen = 12;
constexpr int16_t kPreviewPen = 12;
constexpr uint16_t kUndoParts = kUndoActiveObjects | kUndoAllLayers;  // 6
constexpr uint8_t kRefreshAfterMachining = 2;
constexpr uint16_t kDrawCopy = 13;
constexpr float kLaserFunctionCode = 60.0f;
// An offset below this counts as none: the contours are then hatched exactly as they were parked.
constexpr float kSmallestOffset = 0.001f;
constexpr float kThinMinimum = 0.0001f;
constexpr float kMaxCornerAngle = static_cast<float>(kPi / 5);
constexpr float kDegrees = static_cast<float>(kPi / 180.0);

// Tool has no row in this form, but SetJobFormField compares each row with Field::Tool and
// Field::Layer, so both names must exist for the template to compile.
enum class Field { Pen, Layer, Offset, Side, Delete, LineWidth, Contours, Directions, Tool };

using TRowSpec = TJobFormRow<Field>;

// The order here is the order on the form, and AskLaserHatchingParams reaches the Side and
// Directions rows by their positions 3 and 7. The 0 given as the layer's maximum is a placeholder
// that SetJobFormField replaces with MaxLayer.
constexpr TRowSpec kRows[8] = {
    {Field::Pen, 3273, 'I', 1, 16, 10, 0, "CAM_TrotecParam_180x100.GIF", 180, 100},
    {Field::Layer, 1423, 'L', 0, 0, 10, 0, "CAM_LayerauswKl.GIF", 203, 120},
    {Field::Offset, 3274, 'S', 0, 0.1f, 10, 3, "CAM_KontOffs.GIF", 159, 142},
    {Field::Side, 1480, 'A', 1, 2, 10, 0, "CAM_erh-vert_200x92.GIF", 200, 92},
    {Field::Delete, 2092, 'B', 0, 1, 5, 0, "CAM_OrgLoesch.GIF", 158, 142},
    {Field::LineWidth, 3272, 'S', 0.01f, 0.5f, 10, 3, "CAM_Linienab_185x144.GIF", 185, 144},
    {Field::Contours, 2091, 'B', 0, 1, 5, 0, "CAM_OrgLoesch.GIF", 158, 142},
    {Field::Directions, 2394, 'A', 1, 6, 10, 0, "CAM_Richtungen_200x114.GIF", 200, 114},
};

// "\xF8" is the DOS code page's degree sign; each text is cut at ten characters.
constexpr int16_t kMsgError = 5109;
// Entry i belongs to set i + 1. The cut hides the later angles of the larger sets: set 6 also
// hatches at 90, 120 and 150 degrees.
constexpr std::array<const char*, 6> kDirectionTexts = {
    "        0\xF8", "    0\xF8/90\xF8", "0\xF8/60\xF8/120", "0\xF8/45\xF8/90\xF8", "0\xF8/36\xF8/72\xF8",
    "0\xF8/30\xF8/60\xF8"};

// NaN is tested first because it compares false with both limits, so std::clamp would hand it back
// unchanged.
float Clamped(float value, float low, float high) {
    if (std::isnan(value)) return low;
    return std::clamp(value, low, high);
}
// Only exactly 1 means yes; 0, a fraction or NaN all become no.
char YesExact(float value) { return value == 1.0f ? kJobYes : kJobNo; }

TChoiceList* SideChoices() {
    TChoiceList* list = NewChoiceList();
    list->Items[0] = PadLeft(GetMessageText(1549, -8), 10);
    list->Items[1] = PadLeft(GetMessageText(1550, -8), 10);
    return list;
}

TChoiceList* DirectionChoices() {
    TChoiceList* list = NewChoiceList();
    for (size_t i = 0; i < kDirectionTexts.size(); ++i) list->Items[i] = kDirectionTexts[i];
    return list;
}

// Counterpart of TakeFieldValue: a new field needs a case in both, or its value is shown but not
// stored, or the reverse. The yes/no characters travel through the form as 1 and 0.
float FieldValue(const THatchJobRecord& h, const TCamJobRecord& job, Field field) {
    switch (field) {
        case Field::Pen: return job.LaserPen;
        case Field::Layer: return job.Layer;
        case Field::Offset: return job.Offset;
        case Field::Side: return job.Side;
        case Field::Delete: return job.DeleteSource == kJobYes ? 1.0f : 0.0f;
        case Field::LineWidth: return job.LaserLineWidth;
        case Field::Contours: return h.WithContours == kJobYes ? 1.0f : 0.0f;
        case Field::Directions: return h.DirectionSet;
        case Field::Tool: return 0;
    }
    return 0;
}

void TakeFieldValue(THatchJobRecord& h, TCamJobRecord& job, Field field, float value) {
    // Used for the whole-number fields only; the offset and the line width take the value
    // unrounded. In the default rounding mode a half goes to the even neighbour, so 2.5 gives 2.
    const auto rounded = static_cast<int16_t>(std::nearbyint(value));
    switch (field) {
        case Field::Pen: job.LaserPen = rounded; break;
        case Field::Layer: job.Layer = rounded; break;
        case Field::Offset: job.Offset = value; break;
        case Field::Side: job.Side = rounded; break;
        case Field::Delete: job.DeleteSource = YesExact(value); break;
        case Field::LineWidth: job.LaserLineWidth = value; break;
        case Field::Contours: h.WithContours = YesExact(value); break;
        // Clamped before the narrowing cast, which would otherwise wrap: -1 would become 255. Here
        // it becomes 0, a set without directions.
        case Field::Directions: h.DirectionSet = static_cast<uint8_t>(std::clamp<int16_t>(rounded, 0, 255)); break;
        case Field::Tool: break;
    }
}

// Widens a by b (both 2D extents pairs; the empty pair widens nothing).
void Unite(TExtentsPair2D& a, const TExtentsPair2D& b) { UnionBounds2DPair(a, b, a); }

// Step 9: the contour path into kTurnedPathFile, either the oriented contours or their
// offset by the beam; the header extents are those of the thinned contours then.
void MakeContourPath(const TCamJobRecord& job, const TToolRecord& laser, TExtentsPair2D& headerExtents) {
    const std::string path = WorkFilePath(kTurnedPathFile);
    // Without an offset the parked contours are the path as they stand, and headerExtents stays
    // empty until the contours or the hatch lines widen it.
    if (job.Offset < kSmallestOffset) {
        CopyVectorFile(WorkFilePath(kParkingFile), path, kCopyReplace, 0);
        return;
    }
    CalcErrorCode = 0;
    const float radius = job.Offset;
    const float distance = OffsetTolerance(PlateRect, radius);
    // The thinned contours overwrite the active objects file, which is why the caller has to park
    // the objects before this step.
    ReduceContourPoints(WorkFilePath(kParkingFile), WorkFilePath(kActiveObjectsFile), kPreviewPen, laser.FrS, -1.0f,
                        distance, kThinMinimum);
    // The side handed to the offset below depends on Direction alone, so the side chosen on the
    // form takes effect through this reversal. With Direction 2, Side 2 reverses the contours and
    // Side 1 leaves them.
    if (job.Direction == job.Side) ReverseAllContours(WorkFilePath(kActiveObjectsFile), kPreviewPen);
    const uint8_t side = job.Direction == 2 ? 1 : 0;
    if (CalcErrorCode == 0)
        OffsetContoursTestSeam(kActiveObjectsFile, side, distance, job.RoundingAngle * kDegrees, kMaxCornerAngle);
    if (CalcErrorCode == 0) GetFileBounds2D(WorkFilePath(kActiveObjectsFile), headerExtents);
    ClearStatusLine();
    // Emptied before the error test, so that a failed thinning or offset leaves an empty path and
    // not the contours of an earlier run.
    CreateEmptyFile(path);
    if (CalcErrorCode != 0) return;
    // The offset is written to a file of its own and then copied over the path, so the path file
    // is replaced in one step.
    OffsetContoursWithRetryTestSeam(kActiveObjectsFile, kSecondRingFile, side, distance, radius,
                                    static_cast<uint16_t>(GetPenColour(job.Layer)));
    CopyVectorFile(WorkFilePath(kSecondRingFile), path, kCopyReplace, 0);
}

// The hatching: the lines of each direction of the set appended to the current layer
// file; a direction whose hatching fails adds nothing.
void HatchAllDirections(THatchJobRecord& hatch, const TCamJobRecord& job, const TExtentsPair2D& contourExtents,
                        TExtentsPair2D& headerExtents) {
    THatchParams& h = hatch.Hatch;
    h.Zoned = 0;
    h.EndDistance = h.Spacing / 4;
    // Without a box from the data the hatch limit is the plate, widened on each side by the end
    // distance. For a plate from X 0 to 200 and a spacing of 0.1 the distance is 0.025 and the
    // limit runs from -0.025 to 200.025.
    if (h.BoxFromData == 0) {
        TExtentsPair2D limit{};
        InitBounds2D(limit);
        limit.Min.X = PlateRect.X1;
        limit.Min.Y = PlateRect.Y1;
        limit.Max.X = PlateRect.X2;
        limit.Max.Y = PlateRect.Y2;
        // Contours reaching beyond the plate enlarge the limit. The caller fills contourExtents
        // only when the contours are wanted too; otherwise it is the empty pair and the plate
        // alone counts.
        Unite(limit, contourExtents);
        const float d = h.EndDistance;
        h.MinX = limit.Min.X - d;
        h.MaxX = limit.Max.X + d;
        h.MaxY = limit.Max.Y + d;
        h.MinY = limit.Min.Y - d;
    }
    h.Angle = 0;
    // Stored before the loop turns the angle, so the section keeps angle 0 and not that of the
    // last direction.
    WriteParamSection(kHatchClearingSection, &hatch, sizeof hatch);
    // Each direction starts from this copy and the record is put back to it afterwards, so nothing
    // changed during one pass reaches the next pass or the caller.
    const THatchJobRecord kept = hatch;
    const auto pen = static_cast<int16_t>(GetPenColour(job.Layer));
    const std::string layer = CurrentLayerFileName();
    for (const float degrees : LaserDirectionAngles(hatch.DirectionSet)) {
        // The set is in degrees, the engine is given radians: 60 degrees become about 1.047.
        hatch.Hatch.Angle = degrees * kDegrees;
        // The source is copied afresh for each direction, without headers, so the contour path
        // itself remains unchanged for the caller, who measures, appends and draws it.
        CopyVectorFile(WorkFilePath(kTurnedPathFile), WorkFilePath(kHatchSourceFile), kCopyReplace | kCopyDropHeaders,
                       0);
        uint8_t error = 0;
        HatchContourFile(WorkFilePath(kHatchSourceFile), WorkFilePath(kHatchLinesFile), pen, hatch.Hatch, error);
        if (error == 0) {
            ConvertH2RToVector(WorkFilePath(kHatchLinesFile), layer, true);
            TExtentsPair lines{};
            GetFileBounds(WorkFilePath(kHatchLinesFile), lines);
            TExtentsPair2D lines2D{};
            // Only the coordinates are taken over from the wider extents type; the rest of the
            // pair comes from the initialisation.
            InitBounds2D(lines2D);
            lines2D.Min.X = lines.Min.X;
            lines2D.Min.Y = lines.Min.Y;
            lines2D.Max.X = lines.Max.X;
            lines2D.Max.Y = lines.Max.Y;
            Unite(headerExtents, lines2D);
        }
        hatch = kept;
    }
    DeleteFileIfExists(WorkFilePath(kHatchSourceFile));
    DeleteFileIfExists(WorkFilePath(kHatchLinesFile));
}

// Steps 4 to 14 of the command, after the form was accepted.
void HatchForLaser(THatchJobRecord& hatch, TCamJobRecord& job, const TToolRecord& laser, bool picked) {
    CalcErrorCode = 0;
    // Taken before anything is changed, because from here on the active objects and the layer file
    // are both rewritten.
    TakeUndoSnapshot(kUndoParts);
    CreateEmptyFile(WorkFilePath(kParkingFile));
    // The order is fixed: the contours are read from the active objects file, so the objects may
    // be cleared only after they have been parked.
    OrientContoursByNesting(WorkFilePath(kActiveObjectsFile), WorkFilePath(kParkingFile), 0, 1, 1);
    ClearActiveObjects();

    const uint8_t sourceLayer = CurrentLayer;
    // HatchAllDirections appends to the file CurrentLayerFileName gives, so the job's layer has to
    // be current until the path is finished.
    CurrentLayer = static_cast<uint8_t>(job.Layer);
    TLayerPathBlock block;
    // No header is written when the job has no tool index, that is a negative one; the lines still
    // go to the layer.
    BeginLayerPath(block, job.Layer, laser, kLaserFunctionCode, job.SaveWithTool == kJobYes && job.ToolIndex >= 0);

    TExtentsPair2D headerExtents{}, contourExtents{};
    InitBounds2D(headerExtents);
    InitBounds2D(contourExtents);
    MakeContourPath(job, laser, headerExtents);
    // Kept aside because the steps that follow may change CalcErrorCode; it is put back for the
    // report at the end.
    const int32_t offsetError = CalcErrorCode;

    const bool withContours = hatch.WithContours == kJobYes;
    TVectorArray path{};
    if (withContours) {
        // Loaded ahead of the hatching but appended behind it, so the contours follow the lines in
        // the layer.
        LoadVectorArray(WorkFilePath(kTurnedPathFile), path);
        GetFileBounds2D(WorkFilePath(kTurnedPathFile), contourExtents);
        Unite(headerExtents, contourExtents);
    }
    HatchAllDirections(hatch, job, contourExtents, headerExtents);
    if (withContours) {
        int32_t written = 0;
        AppendVectorArray(block.LayerFile, path, written);
        DrawVectorFile(WorkFilePath(kTurnedPathFile), kDrawCopy, GetPenColour(job.Layer), 0);
        FreeVectorArray(path);
    }
    // Comes after the last append, since the end of the block is measured from the file's size at
    // this moment.
    FinishLayerPath(block, ExtentsRect(headerExtents));
    CurrentLayer = sourceLayer;

    // With nothing picked the contours are the whole current layer, which still holds
    // them: putting them back would append the layer to itself.
    if (!picked) {
        CreateEmptyFile(WorkFilePath(kParkingFile));
    } else if (job.DeleteSource == kJobNo) {
        MoveClipboardToActiveObjects();
        PutActiveObjectsBack();
    } else {
        // The source contours stay deleted. When no contour path was drawn over them they are
        // drawn here in the plate colour.
        if (!withContours) DrawVectorFile(WorkFilePath(kParkingFile), kDrawCopy, PlateColour, 0);
    }
    UpdateCurrentLayerRecordCount();
    CalcErrorCode = offsetError;
    if (CalcErrorCode > 0) ReportCalcError();
}

}  // namespace

std::vector<float> LaserDirectionAngles(int set) {
    std::vector<float> angles;
    if (set < 1 || set > 6) return angles;
    // Set 4 gives 0, 45, 90 and 135. 180 itself is left out, as it would repeat direction 0.
    for (int i = 0; i < set; ++i) angles.push_back(180.0f * static_cast<float>(i) / static_cast<float>(set));
    return angles;
}

std::string LaserDirectionSetText(int set) {
    if (set < 1 || set > 6) return GetMessageText(kMsgError, -39);
    return kDirectionTexts[static_cast<size_t>(set - 1)];
}

// Stage 1: both sections read, the laser tool made from the stored width. Stage 2: the
// form. Stage 3: the values taken and the derived hatch fields set, both sections stored.
void AskLaserHatchingParams(THatchJobRecord& hatch, TCamJobRecord& job, TToolRecord& tool, uint8_t& exitCode) {
    ReadParamSection(kMillingJobSection, &job, sizeof job);
    ReadParamSection(kHatchClearingSection, &hatch, sizeof hatch);
    // Stored values are brought into the form's ranges before they are shown or used, so a section
    // with unusable contents still gives a valid start.
    job.LaserLineWidth = Clamped(job.LaserLineWidth, 0.01f, 0.5f);
    job.Offset = Clamped(job.Offset, 0.0f, 0.1f);
    job.LaserPen = static_cast<int16_t>(std::clamp<int>(job.LaserPen, 1, 16));
    job.Side = static_cast<int16_t>(std::clamp<int>(job.Side, 1, 2));
    if (job.Layer < 0) job.Layer = 0;
    if (job.Layer > MaxLayer) job.Layer = MaxLayer;
    // The tool is as wide as twice the line width: a stored 0.1 makes a tool of 0.2.
    MakeLaserToolRecord(tool, job.Layer, 2.0f * job.LaserLineWidth);

    TParamForm form{};
    const int count = 8;
    for (int i = 0; i < count; ++i) {
        const TRowSpec& row = kRows[i];
        SetJobFormField(form[i], row, FieldValue(hatch, job, row.field));
        // With no tool row in this form, the marker that SetJobFormField left at 0 goes to the
        // first row, the pen.
        form[i].ToolMarker = i == 0 ? 1 : 0;
    }
    form[3].ChoiceList = SideChoices();
    form[7].ChoiceList = DirectionChoices();
    const std::string title = GetMessageText(kMsgTitle, -29) + " " + GetMessageText(kMsgTitleSecond, -29);
    exitCode = 0;
    RunParameterForm(title, form, static_cast<int16_t>(count), 0, 0, exitCode);
    // Leaves before anything is taken over, so both sections keep what they held.
    if (exitCode == kExitCancelled) return;
    for (int i = 0; i < count; ++i) TakeFieldValue(hatch, job, kRows[i].field, form[i].Value);
    if (job.Layer > MaxLayer) job.Layer = MaxLayer;

    job.SaveWithTool = kJobYes;
    hatch.Hatch.Spacing = job.LaserLineWidth;
    // Side 2 lets the hatch box follow the data; side 1 makes HatchAllDirections build the limit
    // from the plate.
    hatch.Hatch.BoxFromData = job.Side == 2 ? 1 : 0;
    hatch.Hatch.LinkLines = 0;
    hatch.Hatch.OneWay = 0;
    // The pen travels in the tool record, which BeginLayerPath hands to the tool header.
    tool.WSt = static_cast<uint16_t>(job.LaserPen);
    WriteParamSection(kMillingJobSection, &job, sizeof job);
    WriteParamSection(kHatchClearingSection, &hatch, sizeof hatch);
}

// Stage 1: the objects, the special-data question and the form. Stage 2: the contours
// oriented and parked, the header. Stage 3: the contour path, the lines, the contours.
// Stage 4: the objects back.
void RunLaserHatching() {
    if (!ConvertActiveTextForPath()) return;
    // Read now because HatchForLaser clears the active objects, after which the flag no longer
    // tells where the contours came from.
    const bool picked = ActiveBufferInUse != 0;
    if (ConfirmEditSpecialData(WorkFilePath(kActiveObjectsFile), kSpecialDataPen, kSpecialDataParts)) {
        THatchJobRecord hatch{};
        TCamJobRecord job{};
        TToolRecord laser{};
        uint8_t exitCode = 0;
        AskLaserHatchingParams(hatch, job, laser, exitCode);
        if (exitCode != kExitCancelled) HatchForLaser(hatch, job, laser, picked);
    }
    ClearStatusLine();
    CalcErrorCode = 0;
    RefreshView(kRefreshAfterMachining);
}

}  // namespace zevo
