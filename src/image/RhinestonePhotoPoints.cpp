// The work of the rhinestone photo's steps on the level layers: the points out of the
// relief, their dots on the screen, the count report, the circles, the drilling cycles and
// the centring holes. The step menu and the command are in RhinestonePhoto.cpp.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/ArcPoints.h"
#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/Geometry.h"
#include "core/ImageSections.h"
#include "core/MachiningSections.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/VectorFileServices.h"
#include "core/WorkFiles.h"
#include "image/RhinestonePhoto.h"
#include "machining/FeatureToolHeader.h"
#include "relief/ReliefRasterRows.h"
#include "toolpath/DrillCycles.h"
#include "toolpath/PathEndEdits.h"
#include "tooltable/ToolTable.h"
#include "tooltable/ToolTableDialog.h"
#include "ui/Markers.h"
#include "ui/Palettes.h"
#include "ui/ParamForms.h"
#include "ui/ProgressBar.h"
#include "ui/Questions.h"
#include "ui/RedrawModes.h"
#include "ui/TextLists.h"
#include "ui/ViewTransform.h"

namespace zevo {

namespace {

constexpr int16_t kMsgHoleTooWide = 1425;
constexpr int16_t kMsgToolField = 2155;
constexpr int16_t kMsgTotalPoints = 5212;
constexpr int16_t kMsgTooFewLayers = 5267;
constexpr int16_t kMsgLayersRaised = 5268;
constexpr int16_t kMsgTargetLayersInUse = 5269;
constexpr int16_t kMsgPoints = 5270;
constexpr int16_t kMsgLevel = 5271;
constexpr int16_t kMsgHoleDiametersCaption = 5272;
constexpr int16_t kMsgDrillRadius = 5273;
constexpr int16_t kMsgDrillReady = 5274;
constexpr int16_t kMsgCentringDiameter = 5275;
constexpr int16_t kMsgMarginX = 5276;
constexpr int16_t kMsgMarginY = 5277;
constexpr int16_t kMsgCentringKind = 5278;
constexpr int16_t kMsgCircleKind = 5279;
constexpr int16_t kMsgDrillingKind = 5280;
constexpr int16_t kMsgCentringCaption = 5281;
constexpr uint8_t kExitCancelled = 3;
constexpr uint8_t kRefreshAfterWork = 2;
// The flush test comes before a pair of records is added and records come in pairs, so a buffer
// peaks at exactly 1000 records, which is 500 points.
constexpr int kLevelBufferFlush = 1000;  // a level's buffer goes to its layer at this many records
constexpr int16_t kLastStoneTool = 199;

std::string Message(int16_t number) { return GetMessageText(number, -39); }

// The struct starts as zeros, so whatever the section read leaves untouched is 0 and not
// indeterminate.
TRhinestoneSettings ReadSettings() {
    TRhinestoneSettings s{};
    ReadParamSection(kRhinestoneSection, &s, sizeof s);
    return s;
}

// The whole struct is written, so a caller reads the settings first and changes single fields; a
// freshly built struct would wipe the other steps' values.
void WriteSettings(const TRhinestoneSettings& s) { WriteParamSection(kRhinestoneSection, &s, sizeof s); }

// Brings the count kept in memory back in line after a layer file was rewritten or extended.
// Numbers outside 0 to 50 are ignored, because they would index past the counts.
void RecountLayer(int layer) {
    if (layer >= 0 && layer <= 50) LayerRecordCount[layer] = GetRecordCount(LayerFileName(layer));
}

// Levels as the steps may use them: 1 .. 16.
int16_t UsableLevels(int16_t levels) { return std::clamp<int16_t>(levels, 0, kMostStoneLevels); }

// The level's hole diameter of section 79.
float LevelDiameter(const TRhinestoneSettings& s, int k) { return s.LevelHoleDiameters[k]; }

// The op-11 records of the layer file: one per point.
std::vector<TVectorRecord> PointsOf(const std::string& file) {
    // A computed point is a ContourStart and a Point at the same place, so keeping the starts
    // yields each point once. A circle contour also has one start, but it lies at the centre plus
    // the radius in X, so the steps that read centres need layers that still hold points.
    std::vector<TVectorRecord> points;
    for (const TVectorRecord& r : LoadVectorRecords(file))
        if (r.Op == op::ContourStart) points.push_back(r);
    return points;
}

// The records are appended and the vector is then emptied, so the caller can go on filling the
// same buffer. An empty vector returns before the file is touched.
void AppendRecords(const std::string& file, std::vector<TVectorRecord>& records) {
    if (records.empty()) return;
    TVectorArray array{records.data(), static_cast<int32_t>(records.size()), static_cast<int32_t>(records.size())};
    int32_t written = 0;
    AppendVectorArray(file, array, written);
    records.clear();
}

// The template moved to every point.
void AppendCircles(std::vector<TVectorRecord>& out, const std::vector<TVectorRecord>& circle, float x, float y) {
    // The template is centred on the origin, so adding the point's X and Y is enough; Z is taken
    // over unchanged.
    for (const TVectorRecord& c : circle) out.push_back(TVectorRecord{c.Op, c.X + x, c.Y + y, c.Z});
}

// The tool of the drillings, with the depth at least 0.001 and its cutting width.
TStoneDrilling DrillingTool(int16_t tool) {
    // Radius and Pen are left for the caller to set, as they depend on the hole and the layer. The
    // depth is raised to its minimum before the cut width is computed, because that computation
    // gets the whole tool record.
    TStoneDrilling d;
    d.ToolNumber = tool;
    GetToolRecord(d.Tool, tool);
    if (d.Tool.FEt < 0.001f) d.Tool.FEt = 0.001f;
    d.CutWidth = GetToolCutWidth(d.Tool);
    TMachiningProperties props{};
    ReadParamSection(kMachiningPropertySection, &props, sizeof props);
    d.Feed32 = props.Value32;
    d.Feed39 = props.Value39;
    return d;
}

}  // namespace

// ---- Pure parts ---------------------------------------------------------------------------------

int16_t StoneLevelOf(int32_t h, int32_t m, int32_t M, int16_t levels) {
    // A flat relief goes to level 0, which also avoids a division by zero. Otherwise the height is
    // scaled to 0 .. levels - 1 and rounded: with m = 0, M = 100 and 5 levels, 60 gives 2.4 and so
    // level 2, while 63 gives 2.52 and so level 3. By the rounding, the lowest and highest levels
    // span half the height range of the others. The clamp holds heights outside m .. M in the end
    // levels.
    if (levels < 1 || M <= m) return 0;
    const double k = std::nearbyint(static_cast<double>(h - m) / static_cast<double>(M - m) * (levels - 1));
    return static_cast<int16_t>(std::clamp(k, 0.0, static_cast<double>(levels - 1)));
}

// The steps work out the first layer anew from MaxLayer, so MaxLayer must stay the same between
// computing the points and the steps that use them. With MaxLayer = 32 the levels begin at layer
// 16.
int16_t FirstLevelLayer() { return static_cast<int16_t>(MaxLayer / 2); }

std::vector<TVectorRecord> StoneCircleTemplate(float diameter) {
    const float r = diameter / 2;
    // Slot 0 is kept for the contour start at angle 0, that is (r, 0); the arc's points go in from
    // slot 1. The resize below drops the slots the arc did not fill.
    std::vector<TVectorRecord> circle(1001);
    int16_t count = 0;
    ArcToPoints2(circle.data() + 1, count, r, 0, 0, r, r, 0, static_cast<float>(2 * std::numbers::pi));
    circle[0] = TVectorRecord{op::ContourStart, r, 0, 0};
    circle.resize(static_cast<size_t>(count) + 1);
    return circle;
}

void WriteStoneDrilling(const std::string& layerFile, const TStoneDrilling& d, float x, float y) {
    const TToolRecord& t = d.Tool;
    // Without a remaining radius the tool has no circle to travel, so one straight plunge makes
    // the hole and the scratch file is not needed.
    if (d.Radius <= 0.001f) {
        WriteDrillPlunge(layerFile, d.ToolNumber, 1, x, y, 0, t.FEt, t.STi, t.BrZ, d.Feed39);
        return;
    }
    // Sof acts as a percentage twice, of the cut width here and of the depth in the helix call.
    // With Radius 2, CutWidth 1, Sof 20 and FEt 5, the first radius is 1.8 and the first depth 4.
    // The lower bound of 0 keeps a small hole from getting a negative radius.
    const float rough = std::max(0.0f, d.Radius - d.CutWidth * t.Sof / 100);
    const std::string scratch = WorkFilePath(kScratchFile);
    // Each hole is built alone in an emptied scratch file, so the end feed reduction works on this
    // hole's path and not on the holes already in the layer. The append must come last, or the
    // layer would get the path without the reduction.
    CreateEmptyFile(scratch);
    WriteHelixDrilling(scratch, 'L', d.Pen, x, y, rough, d.Radius, 0, t.FEt * (1 - t.Sof / 100), t.FEt, t.STi,
                       d.Feed32, t.BrZ, d.ToolNumber, d.Feed39, 1);
    ApplyEndFeedReduction(scratch, t.Off, t.FEt, t.VXY, d.CutWidth);
    AppendVectorFileWhole(scratch, layerFile, static_cast<uint16_t>(d.Pen));
}

// ---- The layer check ------------------------------------------------------------------------------

bool CheckLevelLayers(int16_t n, int16_t& first) {
    // The levels fill the upper half of the layers. For n = 16 the least MaxLayer is 31: the first
    // layer is then 15 and the last 30. With fewer layers MaxLayer is raised to 2n, here 32,
    // giving layers 16 to 31. It stays raised even if the check then fails.
    if (MaxLayer < 2 * n - 1) {
        ShowWarning(Message(kMsgTooFewLayers) + "\r\n" + Message(kMsgLayersRaised));
        const int old = MaxLayer;
        MaxLayer = static_cast<uint8_t>(std::min(2 * n, 50));
        for (int layer = old + 1; layer <= MaxLayer; ++layer) EnsureFileExists(LayerFileName(layer));
        RefreshView(kRefreshAfterWork);
    }
    // This must follow the raise, since the first layer depends on MaxLayer. The caller gets the
    // value even when the result is false.
    first = FirstLevelLayer();
    // The points are appended to these layers, so one record already there would mix with them;
    // the first occupied layer ends the check.
    for (int layer = first; layer < first + n; ++layer) {
        if (GetRecordCount(LayerFileName(layer)) > 0) {
            ShowWarning(Message(kMsgTargetLayersInUse));
            return false;
        }
    }
    return true;
}

// ---- Points ---------------------------------------------------------------------------------------

void ComputeRhinestonePoints(int16_t levels, int16_t first) {
    levels = UsableLevels(levels);
    if (levels < 1) return;
    ReliefRows rows(ReliefFileName);
    if (!rows.Ok()) return;
    const TReliefHeader& h = rows.Header();
    const int32_t R = h.Rows, C = h.Columns;
    const float cx = h.CellSizeX, cy = h.CellSizeY;
    // Neighbouring cells may belong to different levels, so each level collects its own records
    // and its file is written in blocks instead of once per point.
    std::vector<std::vector<TVectorRecord>> buffers(static_cast<size_t>(levels));
    for (auto& b : buffers) b.reserve(kLevelBufferFlush + 1);
    std::vector<int16_t> cells(static_cast<size_t>(std::max(C, 1)));
    for (int32_t d = 0; d < R; ++d) {
        // A row that cannot be read is left out. The others keep their places, because y is
        // computed from the row number and not from a running sum.
        if (C < 1 || !rows.Read(d, 0, C, cells.data())) continue;
        // Row 0 is the top of the relief and the point lies in the middle of its cell. With R = 10
        // and cy = 2, row 0 gives y = 19 and row 9 gives y = 1.
        const float y = (static_cast<float>(R) * cy - cy / 2) - static_cast<float>(d) * cy;
        // Every cell of the row gives its point, the last column too.
        for (int32_t i = 0; i < C; ++i) {
            const int16_t k = StoneLevelOf(cells[static_cast<size_t>(i)], h.MinRaw, h.MaxRaw, levels);
            const float x = static_cast<float>(i) * cx + cx / 2;
            std::vector<TVectorRecord>& b = buffers[static_cast<size_t>(k)];
            if (static_cast<int>(b.size()) >= kLevelBufferFlush) AppendRecords(LayerFileName(first + k), b);
            // Two records per point is a rule other steps rely on: the count report halves the
            // record count, and PointsOf picks out the starts.
            b.push_back(TVectorRecord{op::ContourStart, x, y, 0});
            b.push_back(TVectorRecord{op::Point, x, y, 0});
        }
    }
    // Writes what is left in the buffers; without this the last records of each level would be
    // lost.
    for (int16_t k = 0; k < levels; ++k) AppendRecords(LayerFileName(first + k), buffers[static_cast<size_t>(k)]);
}

void DrawRhinestonePoints(int16_t levels, int16_t first, float spacing) {
    levels = UsableLevels(levels);
    // At 0.45 of the spacing, dots of neighbouring stones stay apart: spacing 2 at 10 pixels per
    // unit gives radius 9, so 18-pixel dots stand 20 pixels apart. The cap of 100 limits the dots
    // at strong zoom, and a radius rounded to 0 falls back to a marker.
    const int radius = static_cast<int>(std::min(100.0, std::nearbyint(0.45 * spacing * ViewScaleX)));
    const float q = ReliefColourScale(levels + 2, 0);
    for (int16_t k = 1; k <= levels; ++k) {
        // The colour counts levels from 1 while the layers count from first, hence the k - 1
        // below. The clamp comes before the conversion to an unsigned type.
        const auto colour =
            static_cast<uint16_t>(std::clamp(std::nearbyint(static_cast<float>(k) * q + HeightColourBase), 0.0f, 255.0f));
        SetDrawMode(platform::R2_COPYPEN, colour);
        SetFillStyle(0, colour);
        for (const TVectorRecord& p : PointsOf(LayerFileName(first + k - 1))) {
            if (radius <= 0) {
                DrawMarker(0, p.X, p.Y);
                continue;
            }
            int16_t sx = 0, sy = 0;
            WorldToScreen(p.X, p.Y, sx, sy);
            platform::Point dot[12];
            for (int v = 0; v < 12; ++v) {
                const double a = v * std::numbers::pi / 6;
                // The twelve corners stand 30 degrees apart; the sine is subtracted from sy
                // because screen rows count downward.
                dot[v] = {sx + static_cast<int32_t>(std::nearbyint(radius * std::cos(a))),
                          sy - static_cast<int32_t>(std::nearbyint(radius * std::sin(a)))};
            }
            DrawPolygon(12, dot);
        }
    }
}

// ---- The count report -----------------------------------------------------------------------------

std::string RhinestoneCountReport(int16_t levels, int16_t first) {
    std::string text;
    int32_t sum = 0;
    for (int layer = first; layer < first + UsableLevels(levels); ++layer) {
        // Half the records is the number of points while the layer holds computed points, so 1200
        // records report 600. Circles or drilling cycles in the layer would make this figure
        // meaningless.
        const int32_t points = GetRecordCount(LayerFileName(layer)) / 2;
        sum += points;
        text += "Layer #" + FormatInteger(layer, 2) + "  " + Message(kMsgPoints) + " =" + FormatInteger(points, 6);
        text += "\r\n";
    }
    text += Message(kMsgTotalPoints) + "  =" + FormatInteger(sum, 6) + "\r\n";
    return text;
}

void ShowRhinestonePointCounts(int16_t levels) {
    const std::string text = RhinestoneCountReport(levels, FirstLevelLayer());
    TFileVar f;
    AssignFile(f, kStoneCountFile);
    RewriteText(f);
    TextWrite(f, text);
    CloseFile(f);
    TakeIOResult();
    ShowTextFile(kStoneCountFile, 40, static_cast<int16_t>(UsableLevels(levels) + 7));
    // The file merely carries the text to the list display, so it is removed once that call
    // returns.
    DeleteFileIfExists(kStoneCountFile);
}

// ---- Hole diameters -------------------------------------------------------------------------------

bool EditRhinestoneHoleDiameters(int16_t levels) {
    if (levels < 1 || levels > kMostStoneLevels) return false;
    TRhinestoneSettings s = ReadSettings();
    // A hole stays 0.1 below the stone spacing, so neighbouring holes do not meet: spacing 3
    // allows up to 2.9. The lower bound of 0.1 keeps the field's range from turning upside down at
    // tiny spacings.
    const float largest = std::max(s.StoneSpacing - 0.1f, 0.1f);
    TParamForm form{};
    for (int k = 0; k < levels; ++k) {
        const std::string caption = Message(kMsgLevel) + " " + FormatInteger(k, 2) + ":";
        form[static_cast<size_t>(k)] = MakeParamField(caption, 'S', 8, LevelDiameter(s, k), 0.1f, largest, 3);
    }
    RunParameterFormAt(Message(kMsgHoleDiametersCaption), form, levels, "", 0, 0, 5);
    // Cancelling returns before anything is copied, so the stored diameters stay as they were.
    if (ExitCode(form) == kExitCancelled) return false;
    for (int k = 0; k < levels; ++k) s.LevelHoleDiameters[k] = form[static_cast<size_t>(k)].Value;
    WriteSettings(s);
    return true;
}

// ---- Circles --------------------------------------------------------------------------------------

void MakeRhinestoneCircles(int16_t levels, int32_t total) {
    levels = UsableLevels(levels);
    const TRhinestoneSettings s = ReadSettings();
    const int16_t first = FirstLevelLayer();
    StartProgress(std::max(total, 1));
    int32_t done = 0;
    for (int16_t k = 0; k < levels; ++k) {
        // One template serves the whole level, because its circles share a diameter; only the
        // centre differs from point to point.
        const std::vector<TVectorRecord> circle = StoneCircleTemplate(LevelDiameter(s, k));
        const std::string file = LayerFileName(first + k);
        const std::vector<TVectorRecord> points = PointsOf(file);
        std::vector<TVectorRecord> out;
        out.reserve(points.size() * circle.size());
        for (const TVectorRecord& p : points) {
            AppendCircles(out, circle, p.X, p.Y);
            UpdateProgress(++done);
        }
        // The points are already in memory, so the layer can be emptied and the circles take their
        // place. Emptying it before PointsOf would lose the centres.
        CreateEmptyFile(file);
        AppendRecords(file, out);
        RecountLayer(first + k);
    }
}

// ---- Drilling cycles ------------------------------------------------------------------------------

int16_t MakeRhinestoneDrillCycles(int16_t levels, int32_t total) {
    levels = UsableLevels(levels);
    TRhinestoneSettings s = ReadSettings();
    float smallest = levels > 0 ? LevelDiameter(s, 0) : 0;
    // One tool drills all the levels, so the narrowest hole limits it: diameters 3, 2.4 and 4
    // announce a radius of 1.2.
    for (int k = 1; k < levels; ++k) smallest = std::min(smallest, LevelDiameter(s, k));
    ShowWarning(Message(kMsgDrillRadius) + FormatNumber(8, 3, smallest / 2) + "\r\n" + Message(kMsgDrillReady));
    int16_t tool = s.DrillingTool;
    // Leaving the choice returns 0 with the layers untouched. The other results are 1 for a
    // finished run and -1 after Escape.
    if (!ChooseTool(tool, kLastStoneTool, 2)) return 0;
    if (tool != s.DrillingTool) {
        s.DrillingTool = tool;
        WriteSettings(s);
    }
    TStoneDrilling d = DrillingTool(tool);
    const int16_t first = FirstLevelLayer();
    StartProgress(std::max(total, 1));
    int32_t done = 0;
    for (int16_t k = 0; k < levels; ++k) {
        const int16_t layer = static_cast<int16_t>(first + k);
        // Radius is what remains of the hole's radius beyond the cut width: diameter 6 and cut
        // width 1 give 2. Down to -0.001 it counts as rounding and becomes a plain plunge; below
        // that the user is warned and the level is still drilled, with plunges.
        d.Radius = LevelDiameter(s, k) / 2 - d.CutWidth;
        if (d.Radius < -0.001f) {
            ShowWarning(GetMessageText(kMsgHoleTooWide, -39));
            d.Radius = 0;
        }
        d.Pen = static_cast<int16_t>(GetPenColour(layer));
        const std::string file = LayerFileName(layer);
        const std::vector<TVectorRecord> points = PointsOf(file);
        // The order matters: points read first, then the file emptied, then the header block
        // opened for the fresh layer content.
        CreateEmptyFile(file);
        TFeatureHeaderBlock block;
        WriteFeatureToolHeader(layer, tool, block);
        bool stopped = false;
        for (const TVectorRecord& p : points) {
            WriteStoneDrilling(file, d, p.X, p.Y);
            UpdateProgress(++done);
            // Escape is tested after a complete hole, so no cycle is cut in half. The levels not
            // yet reached still hold their points.
            if (EscapePressed()) {
                stopped = true;
                break;
            }
        }
        // The block is closed even when Escape stopped it, so that the layer stays readable.
        FinishFeatureToolHeader(layer, block);
        RecountLayer(layer);
        if (stopped) return -1;
    }
    RefreshView(kRefreshAfterWork);
    return 1;
}

// ---- Centring holes -------------------------------------------------------------------------------

bool SetRhinestoneEdgePoints(int16_t levels) {
    levels = UsableLevels(levels);
    TRhinestoneSettings s = ReadSettings();
    TParamForm form{};
    // This tool is the same setting the drilling step uses, so a change here also becomes that
    // step's preset.
    form[0] = MakeParamField(Message(kMsgToolField), 'W', 8, s.DrillingTool, 0, kLastStoneTool);
    form[1] = MakeParamField(Message(kMsgCentringDiameter), 'S', 8, s.CentringHoleDiameter, 0.1f, 99, 3);
    form[2] = MakeParamField(Message(kMsgMarginX), 'S', 8, s.CentringMarginX, 0.1f, 999, 3);
    form[3] = MakeParamField(Message(kMsgMarginY), 'S', 8, s.CentringMarginY, 0.1f, 999, 3);
    form[4] = MakeChoiceField(Message(kMsgCentringKind), std::clamp<int16_t>(s.CentringHoleKind, 1, 2),
                              {std::string(2, ' ').append(Message(kMsgCircleKind)),
                               std::string(1, ' ').append(Message(kMsgDrillingKind))});
    uint8_t exitCode = 0;
    RunParameterForm(Message(kMsgCentringCaption), form, 5, 5, 0, exitCode);
    // Cancelling counts as success; false is kept for a drill too wide for the centring hole.
    if (exitCode == kExitCancelled) return true;
    s.DrillingTool = static_cast<int16_t>(std::lround(form[0].Value));
    s.CentringHoleDiameter = form[1].Value;
    s.CentringMarginX = form[2].Value;
    s.CentringMarginY = form[3].Value;
    s.CentringHoleKind = static_cast<int16_t>(std::clamp(std::lround(form[4].Value), 1L, 2L));
    WriteSettings(s);

    const float mx = s.CentringMarginX, my = s.CentringMarginY;
    const TWorldRect plate = PlateRect;
    // The corners lie outside the plate by the margins. A plate from 0 to 100 by 0 to 50 with
    // margins of 5 gives (-5, -5), (-5, 55), (105, 55) and (105, -5).
    const float corners[4][2] = {{plate.X1 - mx, plate.Y1 - my},
                                 {plate.X1 - mx, plate.Y2 + my},
                                 {plate.X2 + mx, plate.Y2 + my},
                                 {plate.X2 + mx, plate.Y1 - my}};
    const int16_t first = FirstLevelLayer();
    if (s.CentringHoleKind == 1) {
        const std::vector<TVectorRecord> circle = StoneCircleTemplate(s.CentringHoleDiameter);
        for (int16_t k = 0; k < levels; ++k) {
            std::vector<TVectorRecord> out;
            for (const auto& c : corners) AppendCircles(out, circle, c[0], c[1]);
            // The holes are added behind the layer's existing content, and each level gets the
            // same four, so the layers can be lined up on common positions.
            AppendRecords(LayerFileName(first + k), out);
            RecountLayer(first + k);
        }
    } else {
        TStoneDrilling d = DrillingTool(s.DrillingTool);
        d.Radius = s.CentringHoleDiameter / 2 - d.CutWidth;
        // Unlike the level holes, a centring hole narrower than the tool is refused, before any
        // layer is written. The settings entered in the form are already stored by then.
        if (d.Radius < -0.001f) {
            ShowWarning(GetMessageText(kMsgHoleTooWide, -39));
            return false;
        }
        for (int16_t k = 0; k < levels; ++k) {
            const auto layer = static_cast<int16_t>(first + k);
            d.Pen = static_cast<int16_t>(GetPenColour(layer));
            TFeatureHeaderBlock block;
            WriteFeatureToolHeader(layer, s.DrillingTool, block);
            for (const auto& c : corners) WriteStoneDrilling(LayerFileName(layer), d, c[0], c[1]);
            FinishFeatureToolHeader(layer, block);
            RecountLayer(layer);
        }
    }
    TExtentsPair2D bounds{};
    // Each level layer got the same outer holes, so the first one stands for them all when the
    // plate is enlarged. A file without bounds leaves PlateRect as it was.
    GetFileBounds2D(LayerFileName(first), bounds);
    if (bounds.Min.Op != op::Empty) {
        PlateRect.X1 = bounds.Min.X;
        PlateRect.Y1 = bounds.Min.Y;
        PlateRect.X2 = bounds.Max.X;
        PlateRect.Y2 = bounds.Max.Y;
    }
    ShowWorldRect(PlateRect, kRefreshAfterWork);
    return true;
}

}  // namespace zevo
