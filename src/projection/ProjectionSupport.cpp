/*
 * Loads, edits and stores the projection settings, builds the source drawing that goes with them,
 * and lays out and draws the panels around the plate. LoadProjectionRecord reads the stored
 * section and ends by preparing the sources for the record's mode; EditProjectionSettings stores
 * the form's values and runs that load again when the mode changed. The display routines work on
 * shared view state such as GraphicArea and the clip window, so a change to it has to be undone
 * before other drawing. The remaining routines are small calculations and file helpers for the
 * surface kinds.
 */
#include "projection/ProjectionSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NamedBitmaps.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/VectorFileServices.h"
#include "core/WorkFiles.h"
#include "projection/LayerView3D.h"
#include "reliefformats/ReliefRasterPanel.h"
#include "text/TextToPaths.h"
#include "tooltable/ToolLibrary.h"
#include "ui/Palettes.h"
#include "ui/PanelFaces.h"
#include "ui/Panels.h"
#include "ui/ParamForms.h"
#include "ui/RedrawModes.h"
#include "ui/StatusLine.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewFurniture.h"
#include "ui/ViewTransform.h"
#include "ui/Waits.h"

namespace zevo {

namespace {

constexpr int16_t kMsgSettingsTitle = 232;
constexpr int16_t kMsgStepX = 233;
constexpr int16_t kMsgStepY = 234;
constexpr int16_t kMsgSourceMode = 235;
// The two source modes: the radius-corrected paths and the drawing.
constexpr int16_t kMsgSourcePaths = 5504, kMsgSourceDrawing = 5505;
constexpr int16_t kMsgLiftPass = 2631;
constexpr int16_t kMsgLiftHeight = 2987;
constexpr int16_t kMsgStillLifted1 = 2847;
constexpr int16_t kMsgStillLifted2 = 2848;
constexpr int16_t kMsgZOriginTitle = 2046;
constexpr int16_t kMsgZOriginRow = 2045;
constexpr int16_t kMsgZAbsoluteWarning = 2047;  // 2047 .. 2050, one line each
constexpr uint8_t kFormCancelled = 3;
constexpr int kToolSearchRecords = 50;

std::string RowCaption(int16_t caption) { return GetMessageText(caption, -29); }

// The screen rectangle of the plate at the current view.
TPanelRect PlateOnScreen() {
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    WorldToScreen(PlateRect.X1, PlateRect.Y1, x1, y1);
    WorldToScreen(PlateRect.X2, PlateRect.Y2, x2, y2);
    // The plate's first world corner supplies YBottom and its second YTop, which is the field
    // order of TPanelRect rather than top before bottom.
    return TPanelRect{x1, y1, x2, y2};
}

}  // namespace

void LoadProjectionRecord(TProjectionRecord& record) {
    ReadParamSection(kProjectionSection, &record, sizeof record);
    // These four values start from zero whatever the store holds. The lifted flag is therefore
    // gone after any load, including the one EditProjectionSettings makes on a change of mode.
    record.SourcesLifted = 0;
    record.ReliefProjection = 0;
    record.ZLimits[0] = 0.0f;
    record.ZLimits[1] = 0.0f;
    for (int i = 0; i < kProjectionLayerCount; ++i) {
        const std::string name = WLayerFileName(i);
        // An existing layer file is left alone, so paths already computed for it survive the load.
        if (!FileOrMatchExists(name)) CreateEmptyFile(name);
    }
    PrepareProjectionSources(record.SourceMode);
}

void PrepareProjectionSources(uint8_t mode) {
    SetViewWindow(PlateRect);
    FillPlateRect();
    DrawPlate(false);
    const std::string sources = WorkFilePath(kProjectionSourceFile);
    if (mode == kSourcesDrawing) {
        ConvertTextLayersToPaths(sources, CurrentLayer);
    } else if (mode == kSourcesWorkLayers) {
        RedrawAllLayers(0x01);
        // Emptied so that no drawing from an earlier run in the other mode is left in the source
        // file.
        CreateEmptyFile(sources);
    }
}

void EditProjectionSettings(TProjectionRecord& record) {
    const TProjectionRecord saved = record;
    TParamForm form{};
    form[0] = MakeParamField(RowCaption(kMsgStepX), 'S', 8, record.StepX, 0.001f, 10.0f, 3);
    form[1] = MakeParamField(RowCaption(kMsgStepY), 'S', 8, record.StepY, 0.001f, 10.0f, 3);
    form[2] = MakeYesNoField(RowCaption(kMsgLiftPass), record.LiftEnabled != 0, 5);
    form[3] = MakeParamField(RowCaption(kMsgLiftHeight), 'S', 8, record.LiftHeight, 0.0f, 100.0f, 3);
    // Choices count from 1: the work-layer paths are 1 and the drawing is 2. The reading of
    // form[4] below relies on the same numbering.
    form[4] = MakeChoiceField(RowCaption(kMsgSourceMode), record.SourceMode == kSourcesDrawing ? 2.0f : 1.0f,
                              {GetMessageText(kMsgSourcePaths, -39), GetMessageText(kMsgSourceDrawing, -39)});
    RunParameterFormPlain(GetMessageText(kMsgSettingsTitle, -39), form, 5);
    if (ExitCode(form) == kFormCancelled) {
        record = saved;
        return;
    }
    // The unary plus makes a temporary of the form value, so std::clamp binds its reference to a
    // copy and not to the field itself. The limits repeat those given to the form field.
    record.StepX = std::clamp(+form[0].Value, 0.001f, 10.0f);
    record.StepY = std::clamp(+form[1].Value, 0.001f, 10.0f);
    record.LiftEnabled = std::nearbyint(+form[2].Value) != 0.0f ? 1 : 0;
    record.LiftHeight = std::clamp(+form[3].Value, 0.0f, 100.0f);
    const uint8_t mode = std::nearbyint(+form[4].Value) == 2.0f ? kSourcesDrawing : kSourcesWorkLayers;
    const bool modeChanged = mode != record.SourceMode;
    record.SourceMode = mode;
    // This write has to come before the reload below, which reads the same section back and would
    // otherwise bring the old settings, old mode included, into the record.
    WriteParamSection(kProjectionSection, &record, sizeof record);
    if (modeChanged) LoadProjectionRecord(record);
    // After a change of mode the reload has cleared SourcesLifted, so the warning can appear only
    // when the mode stayed as it was.
    if (record.SourcesLifted != 0 && record.LiftEnabled == 0)
        ShowWarning(GetMessageText(kMsgStillLifted1, -60) + "\r\n" + GetMessageText(kMsgStillLifted2, -60));
}

void ResetProjectionDefaults() {
    TProjectionRecord record{};
    // Reading the stored section first keeps the fields that are not set here, the lift height for
    // one, when the whole record is written back.
    ReadParamSection(kProjectionSection, &record, sizeof record);
    record.StepX = 0.05f;
    record.StepY = 0.05f;
    record.LiftEnabled = 0;
    record.SourceMode = kSourcesDrawing;
    WriteParamSection(kProjectionSection, &record, sizeof record);
}

// ---- Display ------------------------------------------------------------------------------

void LayoutProjectionDisplay(TPanelRect& plate, TPanelRect& topPanel, TPanelRect& sidePanel) {
    ClearGraphicArea();
    // The area is narrowed just while the view is fitted and the plate filled. PlateOnScreen runs
    // after the area is restored and still gets the fitted position, since it works from the
    // view's scaling and not from GraphicArea.
    const TScreenRect saved = GraphicArea;
    GraphicArea.Y1 = static_cast<int16_t>(GraphicArea.Y1 + kProjectionPanelSize);
    GraphicArea.X2 = static_cast<int16_t>(MenuPanelLeft - kProjectionPanelSize);
    SetViewWindow(PlateRect);
    FillPlateRect();
    GraphicArea = saved;
    plate = PlateOnScreen();
    // The top panel shares the plate's left and right edges and the side panel its top and bottom,
    // so a section drawn in either lines up with the plate at the same scale.
    topPanel = TPanelRect{plate.X1, static_cast<int16_t>(HeaderHeight + 133), plate.X2, HeaderHeight};
    sidePanel = TPanelRect{static_cast<int16_t>(MenuPanelLeft - 134), plate.YBottom,
                           static_cast<int16_t>(MenuPanelLeft - 2), plate.YTop};
}

void SetPanelClip(const TPanelRect& panel) {
    PumpMessages();
    SetClipWindow(panel.X1, panel.YTop, panel.X2 + 1, panel.YBottom + 1);
}

// Needed after each use of SetPanelClip; without it later drawing stays confined to the panel.
void ClearPanelClip() { SetClipWindow(0, 0, ScreenWidth, ScreenHeight); }

namespace {

void ClearSectionPanel(const TPanelRect& p, bool top) {
    SetCopyMode();
    SetFillStyle(1, PlateColour);
    SetPenColourNumber(PlateColour);
    DrawRectangle(p.X1, p.YTop, p.X2, p.YBottom);
    // The hatching is a second pass over the solid fill. Without the first pass the previous
    // section would show between the hatch lines.
    SetFillStyle(3, 12);
    SetPenColourNumber(12);
    DrawRectangle(p.X1, p.YTop, p.X2, p.YBottom);
    SetPenColourNumber(12);
    // The edge left out is the one facing the plate: the bottom of the top panel and the left of
    // the side panel.
    if (top) {
        DrawLine(p.X1, p.YBottom, p.X1, p.YTop);
        DrawLine(p.X1, p.YTop, p.X2, p.YTop);
        DrawLine(p.X2, p.YTop, p.X2, p.YBottom);
    } else {
        DrawLine(p.X1, p.YBottom, p.X2, p.YBottom);
        DrawLine(p.X2, p.YBottom, p.X2, p.YTop);
        DrawLine(p.X2, p.YTop, p.X1, p.YTop);
    }
    SetFillStyle(1, PlateColour);
}

}  // namespace

void ClearTopSectionPanel(const TPanelRect& panel) { ClearSectionPanel(panel, true); }

void ClearSideSectionPanel(const TPanelRect& panel) { ClearSectionPanel(panel, false); }

void ShowKindPicture(const std::string& bitmapName) {
    const int x = MenuPanelLeft - 134;
    const int y = HeaderHeight + 1;
    DrawBitmapResource(x, y, 133, 133, bitmapName, 0x00CC0020);
    DrawSunkenEdge(x - 1, y - 1, x + 133, y + 133);
}

void ShowProjectedPreview() {
    TViewState saved;
    SaveViewState(saved);
    const TWorldRect request = ViewRequestRect;
    GraphicArea = TScreenRect{1, static_cast<int16_t>(MenuPanelLeft - kProjectionPanelSize), HeaderHeight,
                              MenuPanelLeft, static_cast<int16_t>(HeaderHeight + 133)};
    Show3DLayerView(kView3DPLayerFiles | kView3DFixedPreview);
    ClearPanelClip();
    DrawSunkenEdge(GraphicArea.X1, GraphicArea.Y1, GraphicArea.X2, GraphicArea.Y2);
    RestoreViewState(saved);
    // Set after RestoreViewState, so the request from before the preview stands whatever the
    // restore did to it.
    ViewRequestRect = request;
}

void RedrawProjectionSources(uint8_t mode) {
    if (mode == kSourcesDrawing)
        DrawVectorFile(WorkFilePath(kProjectionSourceFile), platform::R2_COPYPEN, GetPenColour(CurrentLayer), 0);
    else
        RedrawAllLayers(0x01);
    SetCopyMode();
    SetPenColourNumber(12);
    DrawWorldRect(PlateRect);
}

// ---- Small routines -----------------------------------------------------------------------

void ComputeHeightColourScale(bool drawBar, float& scale, float lo, float hi) {
    int n = NumPaletteColours;
    // With 256 colours n becomes 224, and heights from -5 to 2 then give 224 / 7 = 32 steps per
    // unit of height. Exactly 32 colours are used as they are. Swapped limits give the same scale
    // because the range is taken as an absolute value.
    if (n > 32) n -= 32;
    float range = std::fabs(hi - lo);
    if (range == 0.0f) range = 1.0f;
    scale = static_cast<float>(n) / range;
    if (drawBar) DrawPaletteBar();
}

void AppendArcPoints(int16_t x, int16_t y, platform::Point* points, int& count, int capacity, float aspect,
                     float sweep, float startAngle, float radius) {
    const float radiusPx = radius * ViewScaleX;
    // The centre is found by going back from the start point along the start angle. The aspect
    // factor applies to y alone, here and in append, so that the arc passes through the given
    // start.
    const float cx = static_cast<float>(x) - std::nearbyint(std::cos(startAngle) * radiusPx);
    const float cy = static_cast<float>(y) - std::nearbyint(std::sin(startAngle) * radiusPx * aspect);
    // k is the number of steps per radian, chosen for about 5 pixels of arc a step and held at 28
    // from a radius of 140 pixels up. A radius of 50 pixels gives k = 10, and a sweep of 1.57 then
    // gives 15.7 turns, 15 inner points 0.1 apart and the end point.
    const float k = std::min(radiusPx / 5.0f, 28.0f);
    auto append = [&](float a) {
        // A full array drops further points without notice, and the arc's end goes first because
        // it is appended last.
        if (count >= capacity) return;
        points[count].x = static_cast<int>(cx + std::nearbyint(radiusPx * std::cos(a)));
        points[count].y = static_cast<int>(cy + std::nearbyint(aspect * radiusPx * std::sin(a)));
        ++count;
    };
    const float turns = std::fabs(sweep * k);
    if (turns > 2.0f && k > 0.0f) {
        const float step = std::copysign(1.0f / k, sweep);
        const int inner = static_cast<int>(std::nearbyint(turns)) - 1;
        for (int i = 1; i <= inner; ++i) append(startAngle + step * static_cast<float>(i));
    } else {
        // A short arc gets its middle and its end. The start point is not appended in either
        // branch, so the caller must already have it in the array.
        append(startAngle + sweep / 2.0f);
    }
    // The end is computed from the sweep itself, so rounding in the number of steps does not move
    // it.
    append(startAngle + sweep);
}

void WorldLine(float x1, float y1, float x2, float y2) {
    int16_t sx1 = 0, sy1 = 0, sx2 = 0, sy2 = 0;
    WorldToScreen(x1, y1, sx1, sy1);
    WorldToScreen(x2, y2, sx2, sy2);
    DrawLine(sx1, sy1, sx2, sy2);
}

float ClampedArcSin(float x) {
    // At exactly 1 the root below is 0 and the quotient has no finite value. With 0.999 the result
    // is about 1.526 instead of 1.571. Values near -1 are not adjusted, and beyond the range -1 to
    // 1 the root is of a negative number.
    if (std::fabs(x - 1.0f) < 0.001f) x = 0.999f;
    return std::atan(x / std::sqrt(1.0f - x * x));
}

float SlopeRadiusOffset(const TProjectionRecord& record, float slope) {
    // The slope is a tangent, not an angle. A radius of 3 on slope 1 gives 3 / cos 45° - 3, about
    // 1.243; a flat surface gives 0, and the sign of the slope makes no difference.
    return record.ToolRadius / std::cos(std::atan(slope)) - record.ToolRadius;
}

void ShowZMaxReadout(float z) {
    ClearHeaderArea();
    WriteTextCell(1, 2, "ZMax=" + FormatNumber(0, 3, z), 274, 260);
}

// ---- Relief Z origin ----------------------------------------------------------------------

void SetReliefZAbsolute(bool on) {
    ReliefZAbsolute = on ? 1 : 0;
    TScreenSettings settings{};
    // The section is read, changed in one field and written back whole, so the other screen
    // settings keep their stored values.
    ReadParamSection(kScreenSection, &settings, sizeof settings);
    settings.ReliefZAbsolute = ReliefZAbsolute;
    WriteParamSection(kScreenSection, &settings, sizeof settings);
}

void ChooseReliefZAbsolute() {
    ShowCurrentReliefRasterPanel(false);
    TParamForm form{};
    const std::vector<std::string> items = {PadLeft(GetMessageText(kMsgZRelative, 8), 8),
                                            PadLeft(GetMessageText(kMsgZAbsolute, 8), 8)};
    form[0] = MakeChoiceField(RowCaption(kMsgZOriginRow), ReliefZAbsolute != 0 ? 2.0f : 1.0f, items);
    RunParameterFormPlain(GetMessageText(kMsgZOriginTitle, -39), form, 1);
    if (ExitCode(form) != kFormCancelled) SetReliefZAbsolute(std::nearbyint(+form[0].Value) == 2.0f);
    // Reached after a cancelled form as well, so the panel opened above is closed in both cases.
    CloseReliefRasterPanel();
}

bool CheckReliefBelowZero(const TExtentsPair& extents) {
    if (ReliefZAbsolute == 0) return true;
    // A height of exactly 0 passes; one value above it is enough for the warning.
    if (extents.Max.Z <= 0.0f && extents.Min.Z <= 0.0f) return true;
    std::string text;
    for (int16_t i = 0; i < 4; ++i) {
        if (i > 0) text += "\r\n";
        text += GetMessageText(static_cast<int16_t>(kMsgZAbsoluteWarning + i), -60);
    }
    ShowWarning(text);
    return false;
}

void ReadToolFromPathFile(const std::string& fileName, TToolRecord& tool) {
    // The default is set before the file is touched, so each early return and a search without a
    // hit leave a usable tool.
    InitToolRecord(tool, 0);
    TVectorRecord records[kToolSearchRecords]{};
    TFileVar f;
    AssignFile(f, fileName);
    const uint8_t savedMode = FileMode;
    FileMode = 0;
    ResetFile(f, sizeof(TVectorRecord));
    FileMode = savedMode;
    if (TakeIOResult() != 0) return;
    uint32_t read = 0;
    BlockRead(f, records, kToolSearchRecords, read);
    CloseFile(f);
    TakeIOResult();
    for (uint32_t i = 0; i < read; ++i) {
        if (records[i].Op >= op::ToolGeometry && records[i].Op <= op::ToolSpeed) {
            // The reader gets the header's first record and the rest of what was read, because the
            // tool is spread over several records. With the header at index 10 of 50 it sees 40
            // records.
            ReadToolFromRecords(records + i, read - i, tool);
            return;
        }
    }
}

// ---- Keeping the source drawing over the output ---------------------------------------------

namespace {
// One fixed name serves every object of the class, so two of them must not be alive at the same
// time.
constexpr const char* kKeptSourceFile = "ProjAr09.TMP";
}  // namespace

TKeptProjectionSource::TKeptProjectionSource() {
    const std::string source = WorkFilePath(kProjectionSourceFile);
    // With less than one whole record there is nothing to keep. kept_ then stays false, as it does
    // when the copy fails, and the destructor leaves the source file as it finds it.
    if (GetFileSizeBytes(source) < static_cast<int32_t>(sizeof(TVectorRecord))) return;
    kept_ = CopyVectorFileWhole(source, WorkFilePath(kKeptSourceFile));
}

TKeptProjectionSource::~TKeptProjectionSource() {
    if (!kept_) return;
    const std::string aside = WorkFilePath(kKeptSourceFile);
    CopyVectorFileWhole(aside, WorkFilePath(kProjectionSourceFile));
    // The copy aside is deleted last, once the drawing has been written back from it.
    DeleteFileWithStatus(aside);
}

}  // namespace zevo
