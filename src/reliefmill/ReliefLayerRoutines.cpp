/*
 * Mills the reduced relief level by level and, as a separate job, lays flat 2D lines onto a relief
 * surface. For a clearing, the level loop slices the relief into contours, clamps them to the box,
 * fills them by the chosen strategy, writes the result as lines at the level, then smooths the
 * corners and ramps the entries into the target. These stages hand their data on through work
 * files with fixed names, so their order matters. CalcErrorCode carries the outcome from stage to
 * stage and decides whether the loop goes on. Draping instead loads a relief into memory and
 * samples its depth along each line.
 */
#include "reliefmill/ReliefLayerRoutines.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/GeneralSettings.h"
#include "core/MachiningSections.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/QuietFiles.h"
#include "core/RecordFiles.h"
#include "core/ReliefFiles.h"
#include "core/ReliefMemory.h"
#include "core/SystemServices.h"
#include "core/ToolRecord.h"
#include "core/VectorChannels.h"
#include "core/VectorFileServices.h"
#include "core/WorkFiles.h"
#include "drawing/VectorFileFilters.h"
#include "relief/ReliefSlicing.h"
#include "reliefmill/ReliefOutlines.h"
#include "reliefmill/ReliefPasses.h"
#include "tooltable/ToolHeader.h"
#include "toolpath/ContourLinking.h"
#include "toolpath/CutDepth.h"
#include "toolpath/HatchEngine.h"
#include "toolpath/OffsetRings.h"
#include "toolpath/OffsetWrappers.h"
#include "toolpath/RecordConversion.h"
#include "toolpath/ToolpathServices.h"
#include "toolpath/VectorClip.h"
#include "toolpath/VectorOptimisation.h"
#include "ui/ChoiceMenus.h"
#include "ui/ErrorReporter.h"
#include "ui/StatusLine.h"
#include "ui/Waits.h"

namespace zevo {

namespace {

// Records read per block; while draping it is also the interval, in source records, at which
// Escape is looked for.
constexpr size_t kLayerBlock = 5000;
constexpr size_t kLineBufferRecords = 500;
constexpr size_t kDrapeBufferRecords = 100000;
constexpr float kLayerToolFunctionCode = 40.0f;
constexpr size_t kLayerHeaderRecords = 12;
constexpr uint16_t kDrapeColour = 13;
constexpr int kCopyMode = 13;
// The margin of the clearing rectangles around the slice box (mm).
constexpr float kBoxMargin = 0.02f;
constexpr int16_t kHatchPen = 13;
// Moves hatch errors clear of code 1, which stands for a layer without contours: hatch error 1
// becomes 21 and so ends the layer loop instead of being passed over.
constexpr int16_t kHatchErrorBase = 20;
constexpr int16_t kRingsPerBatch = 3;
// The line-width class and the trace kind the layer slicing traces with.
constexpr int16_t kLayerScanSetting = 2;

// The ops whose X and Y are treated as coordinates; the clamping leaves records with other ops,
// such as tool header data, untouched.
bool IsPointOp(uint8_t op) { return op == 10 || op == 11 || op == 12; }

// Keeps (begin true) or stores again (false) the scan settings around a layer loop; begin
// also sets the line-width class and the trace kind to 2.
void LayerScanSettings(bool begin) {
    if (begin) {
        LoadScanSettingsHook(kLayerScanSetting, kLayerScanSetting);
    } else {
        StoreScanSettingsHook();
    }
}

}  // namespace

// Gives false only when the slicing reports a negative result. A slice without marks, or a scan
// height of 3 or less, still gives true and writes nothing, so the caller has to empty target
// first and recognise an empty layer by its record count.
bool SliceReliefLayer(float level, const std::string& target, float originX, float originY) {
    TReliefHeader header{};
    ReadRelief1Header(header);
    const int32_t sliced =
        SliceReliefToScan(InWorkFolder(kRelief1File), InWorkFolder(kScanFile), ReliefZAbsolute != 0, level);
    if (sliced < 0) return false;
    if (sliced == 1 && ScanHeight > 3) {
        GrowScanInkHook();
        TraceSlicedRelief(header, kTraceOutlines, target, originX, originY);
    }
    return true;
}

TestSeam<bool(float, const std::string&, float, float)> SliceReliefLayerTestSeam{SliceReliefLayer};

// ---- Small routines ---------------------------------------------------------------------------

void ReadRelief1Header(TReliefHeader& header) { ReadReliefHeader(InWorkFolder(kRelief1File), header); }

void ChooseCutterCorrectionMode(int16_t column, int16_t& mode) {
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = static_cast<int16_t>(column * 8);
    menu.Y = 0;
    menu.Title = GetMessageText(kMsgCutterCorrectionTitle, 40);
    menu.Items[0] = GetMessageText(kMsgCutterCorrectionExact, 40);
    menu.ItemPictures[0] = "RelFrKExakt";
    menu.Items[1] = GetMessageText(kMsgCutterCorrectionTip, 40);
    menu.ItemPictures[1] = "RelFrSpitz";
    RunChoiceMenu(menu);
    if (menu.Choice == 1) mode = kCutterCorrectionExact;
    else if (menu.Choice == 2) mode = kCutterCorrectionTip;
}

float PercentOfSumB(float x, float y, float p) { return PercentOfSum(x, y, p); }

// With c = 3 and d = 4, mode 1 adds 8 to both a and b, while mode 2 or 3 adds 4.
void WidenByToolSize(float& a, float& b, int16_t mode, float c, float d) {
    const float k = mode < 2 ? 2.0f : 1.0f;
    const float w = k * std::max(c, d);
    a += w;
    b += w;
}

// Earlier content of the layer file is replaced, so this has to run before paths are appended to
// it.
void WriteLayerToolHeader(int16_t layer, int16_t tool) {
    TToolRecord record{};
    GetToolRecord(record, tool);
    TToolHeader header{};
    BuildToolHeader(static_cast<uint16_t>(layer), record, header, kLayerToolFunctionCode);
    RecordWriter out(sizeof(TVectorRecord), kLayerHeaderRecords);
    if (!out.Create(InWorkFolder(PLayerFileName(layer)))) return;
    out.PutMany(header.Records, kLayerHeaderRecords);
    out.Close();
}

// ---- Clamping and converting ------------------------------------------------------------------

void ClampVectorFileToBox(const std::string& fileName, const TExtentsPair& box) {
    TFileVar file;
    AssignFile(file, InWorkFolder(fileName));
    ResetWithStatus(file, sizeof(TVectorRecord), 2);
    if (!file.IsOpen()) return;
    const float minX = box.Min.X, maxX = box.Max.X, minY = box.Min.Y, maxY = box.Max.Y;
    std::vector<TVectorRecord> block(kLayerBlock);
    // Counted in records, not bytes, because the file is opened with the record size.
    int64_t position = 0;
    for (;;) {
        SeekFile(file, position);
        int32_t got = 0;
        BlockReadWithStatus(file, block.data(), static_cast<int32_t>(kLayerBlock), got);
        for (int32_t i = 0; i < got; ++i) {
            TVectorRecord& r = block[static_cast<size_t>(i)];
            if (!IsPointOp(r.Op)) continue;
            // std::clamp requires the lower limit not to exceed the upper one, so the caller must
            // pass a box with Min at or below Max on both axes.
            r.X = std::clamp(float{r.X}, minX, maxX);
            r.Y = std::clamp(float{r.Y}, minY, maxY);
        }
        if (got > 0) {
            // The read has moved the file position behind the block, so it is set back to write
            // the block over its own records.
            SeekFile(file, position);
            int32_t written = 0;
            BlockWriteWithStatus(file, block.data(), got, written);
            if (written != got) break;
        }
        position += got;
        // A short block is the end of the file. A file of exactly 5000 records takes a second
        // round that reads 0 records and writes nothing.
        if (got < static_cast<int32_t>(kLayerBlock)) break;
    }
    CloseWithStatus(file);
}

// The source is still open for reading when the target is created, so with replace the two names
// must differ. Example at z = 4: a start at (0, 0) and a point at (5, 0) become op 11 at (0, 0,
// 0), op 12 at (0, 0, 4) and op 12 at (5, 0, 4).
void ConvertPathToLines(const std::string& source, const std::string& target, bool replace, uint16_t colour,
                        float z) {
    RecordReader in(sizeof(TVectorRecord), kLayerBlock);
    if (!in.Open(InWorkFolder(source))) return;
    RecordWriter out(sizeof(TVectorRecord), kLineBufferRecords);
    const std::string targetName = InWorkFolder(target);
    const bool opened = replace || !FileExistsPlain(targetName) ? out.Create(targetName) : out.OpenAppend(targetName);
    if (!opened) return;
    ReliefSetDrawMode(kCopyMode, colour);
    auto put = [&](uint8_t op, float x, float y, float zz) {
        const TVectorRecord r{op, x, y, zz};
        out.Put(&r);
        if (op == 11) ReliefMoveTo(x, y);
        else ReliefLineTo(x, y);
    };
    TVectorRecord r{};
    TVectorRecord start{};
    bool startPending = false;
    while (in.Next(&r)) {
        // A start is only remembered here. Of several starts in a row the last one counts, and a
        // start without a following point writes nothing, which keeps empty contours out of the
        // target.
        if (r.Op == 11) {
            start = r;
            startPending = true;
        } else if (r.Op == 10 || r.Op == 12) {
            if (startPending) {
                put(11, start.X, start.Y, 0.0f);
                put(12, start.X, start.Y, z);
                startPending = false;
            }
            put(12, r.X, r.Y, z);
        }
    }
    out.Close();
}

// ---- The clearing of the Z layers -------------------------------------------------------------

namespace {

// The outer rectangle, slightly larger than the slice box, bounds the hatch and frames the rings;
// the inner one, slightly smaller, is used for clipping. Contour points clamped onto the box edge
// lie outside the inner rectangle, so path pieces running along that edge are cut away.
struct LayerRects {
    float outerMinX, outerMinY, outerMaxX, outerMaxY;
    float innerMinX, innerMinY, innerMaxX, innerMaxY;
};

// For a box from (0, 0) to (100, 50) and cellY = 0.1 the outer rectangle runs from (-0.02, -0.17)
// to (100.02, 50.02) and the inner one from (0.02, 0.17) to (99.98, 49.98). The extra 1.5 cells
// apply to the lower Y edge only.
LayerRects RectsOfBox(const TExtentsPair& box, float cellY) {
    return {box.Min.X - kBoxMargin, box.Min.Y - kBoxMargin - 1.5f * cellY, box.Max.X + kBoxMargin,
            box.Max.Y + kBoxMargin, box.Min.X + kBoxMargin, box.Min.Y + kBoxMargin + 1.5f * cellY,
            box.Max.X - kBoxMargin, box.Max.Y - kBoxMargin};
}

void ClipToInner(const std::string& source, const std::string& target, const LayerRects& r) {
    ClipVectorFileToRect(InWorkFolder(source), InWorkFolder(target), false, r.innerMinX, r.innerMinY, r.innerMaxX,
                         r.innerMaxY, 0.0f, 0.0f);
}

// The hatch strategy: hatch lines (and the contours with contourFlag) clipped to the inner
// rectangle, linked inside the contours, as lines at level u in "VekAR2.TMP".
void HatchLayer(const LayerRects& r, bool contourFlag, float step, float hatchAngle, int16_t pen, float u) {
    ConvertVectorToH2R(InWorkFolder("VekAR2.TMP"), InWorkFolder("VekH2R0.H2R"), false);
    THatchParams params{};
    params.MinX = r.outerMinX;
    params.MaxX = r.outerMaxX;
    params.MaxY = r.outerMaxY;
    params.MinY = r.outerMinY;
    params.Spacing = step;
    // A step of 0.4 gives 0.1 here. The angle below is passed in radians, so 45 degrees becomes
    // about 0.785.
    params.EndDistance = step / 4.0f;
    params.Angle = hatchAngle * static_cast<float>(M_PI) / 180.0f;
    params.BoxFromData = 0;
    params.LinkLines = 1;
    params.Zoned = 0;
    params.OneWay = 0;
    uint8_t error = 0;
    HatchContourFile(InWorkFolder("VekH2R0.H2R"), InWorkFolder("VekH2R1.H2R"), kHatchPen, params, error);
    if (error != 0) {
        CalcErrorCode = error + kHatchErrorBase;
        return;
    }
    ConvertH2RToVector(InWorkFolder("VekH2R1.H2R"), InWorkFolder("VekAR4.TMP"), false);
    ClipToInner("VekAR4.TMP", "VekAR3.TMP", r);
    // The clipped contours join the hatch lines in "VekAR3.TMP" and go through the same linking.
    // "VekAR2.TMP" itself stays unclipped, because the linking below still needs the whole
    // contours.
    if (contourFlag) {
        ClipToInner("VekAR2.TMP", "VekAR5.TMP", r);
        CopyFileBytes(InWorkFolder("VekAR5.TMP"), InWorkFolder("VekAR3.TMP"), true);
        EraseQuiet(InWorkFolder("VekAR5.TMP"));
    }
    // Too few records for a path. Emptying "VekAR2.TMP" keeps the raw slice contours from being
    // smoothed and ramped as if they were cutting paths; CalcErrorCode stays 0, so the next layer
    // follows.
    if (GetRecordCountQuiet(InWorkFolder("VekAR3.TMP")) < 4) {
        CreateEmptyFileQuiet(InWorkFolder("VekAR2.TMP"));
        return;
    }
    LinkContoursInsideFile(InWorkFolder("VekAR3.TMP"), InWorkFolder("VekAR4.TMP"), InWorkFolder("VekAR2.TMP"),
                           2.0f * step, pen, false, true);
    ConvertPathToLines("VekAR4.TMP", "VekAR2.TMP", true, static_cast<uint16_t>(pen), u);
}

// The offset-ring strategy: rings inside the slice contours, linked inside them.
void RingLayer(const LayerRects& r, float step, int16_t pen, float u) {
    CopyFileBytes(InWorkFolder("VekAR2.TMP"), InWorkFolder(kFirstRingFile), false);
    ClipToInner("VekAR2.TMP", "VekAR10.TMP", r);
    CopyFileBytes(InWorkFolder("VekAR2.TMP"), InWorkFolder("VekAR1.TMP"), false);
    TSpecialCuttingParams cutting{};
    ReadParamSection(7, &cutting, sizeof(cutting));
    TWorldRect outer;
    outer.X1 = r.outerMinX;
    outer.Y1 = r.outerMinY;
    outer.X2 = r.outerMaxX;
    outer.Y2 = r.outerMaxY;
    AppendBoundaryContour(InWorkFolder(kFirstRingFile), InWorkFolder("VekAR12.TMP"), FrameFileName(), outer, true,
                          -1);
    // Neither ring file is an argument of ClearByOffsetRings, so both have to be prepared under
    // their fixed names before the call.
    CreateEmptyFileQuiet(InWorkFolder(kSecondRingFile));
    ClearByOffsetRings(InWorkFolder("VekAR10.TMP"), kRingsPerBatch, pen, step, cutting);
    LinkContoursInsideFile(InWorkFolder("VekAR10.TMP"), InWorkFolder("VekAR3.TMP"), InWorkFolder("VekAR1.TMP"),
                           2.0f * step, pen, false, false);
    ConvertPathToLines("VekAR3.TMP", "VekAR2.TMP", true, static_cast<uint16_t>(pen), u);
}

// Makes one layer: s is the level the relief is sliced at, u the level the paths lie at, t the
// level of the layer before, used for the ramped entries. The stages after the slicing run only
// while CalcErrorCode is 0, so a failure skips the rest.
void MakeLayer(const std::string& target, const LayerRects& rects, const TExtentsPair& box, bool contourFlag,
               char strategy, float step, float hatchAngle, int16_t pen, float cellX, float t, float u, float s,
               float rampLength) {
    const std::string contours = "VekAR2.TMP";
    // Emptied first because a slice without marks writes nothing; the paths of the previous layer
    // would otherwise be taken for this one.
    CreateEmptyFileQuiet(InWorkFolder(contours));
    // A failed slice returns here with CalcErrorCode set, past the line near the end that clears
    // code 1, so the layer loop stops. An empty slice also gets code 1, but that one is cleared
    // and the loop goes on.
    if (!SliceReliefLayerTestSeam(s, InWorkFolder(contours), box.Min.X - cellX, box.Min.Y)) {
        if (CalcErrorCode == 0) CalcErrorCode = 1;
        return;
    }
    if (CalcErrorCode == 0) {
        ClampVectorFileToBox(contours, box);
        if (strategy != 'S') OptimiseVectorFileQuiet(InWorkFolder(contours), cellX / 4.0f);
        if (GetRecordCountQuiet(InWorkFolder(contours)) < 4) CalcErrorCode = 1;
    }
    if (CalcErrorCode == 0) {
        if (strategy == 'N') HatchLayer(rects, contourFlag, step, hatchAngle, pen, u);
        else if (strategy == 'J') RingLayer(rects, step, pen, u);
        else if (strategy == 'S') {
            ClipToInner(contours, "VekAR3.TMP", rects);
            ConvertPathToLines("VekAR3.TMP", contours, true, static_cast<uint16_t>(pen), u);
        }
    }
    if (CalcErrorCode == 0) {
        SmoothVectorFileCorners(InWorkFolder(contours), InWorkFolder("VekAR3.TMP"), 5, step / 2.0f);
        RampPathStarts(InWorkFolder("VekAR3.TMP"), InWorkFolder(target), t, u, rampLength);
    }
    if (CalcErrorCode == 1) CalcErrorCode = 0;
    CreateEmptyFileQuiet(InWorkFolder(kScanFile));
}

}  // namespace

// Example: lowest Z 0, top 6, 3 layers and an allowance of 0.5 give a layer height o of 2. The
// layers run from t to u as 0 to 2, 2 to 4 and 4 to 6 and are sliced at s = 2.5, 4.5 and 6, the
// last one held at top.
void BuildReliefLayerClearing(const std::string& target, bool contourFlag, char strategy, float step,
                              float hatchAngle, float allowance, int32_t layerCount, const TExtentsPair& box,
                              const TReliefHeader& header, int16_t pen) {
    const float z0 = std::min(float{box.Min.Z}, 0.0f);
    const float top = box.Max.Z;
    const int32_t m = std::clamp(layerCount, 1, kMaxClearingLayers);
    const float o = (top - z0) / static_cast<float>(m);
    // A box without height gives no layers; the negated test also stops a NaN. It has to stay
    // ahead of the scan settings, because from there on no early return may skip storing them
    // again.
    if (!(o > 0.0f)) return;
    LayerScanSettings(true);
    // A ramp angle of almost 0 would give an endless ramp (tan 0).
    TGeneralSettings general{};
    ReadParamSection(0, &general, sizeof(general));
    const float angle = std::max(float{general.ReliefRampAngle}, kMinRampAngle);
    // With o = 2 an angle of 45 degrees gives a ramp of 2 mm, while an angle of 0 is raised to 0.1
    // degrees and gives about 1146 mm.
    const float rampLength = o / std::tan(angle * static_cast<float>(M_PI) / 180.0f);
    ClearStatusLine();
    const LayerRects rects = RectsOfBox(box, header.CellSizeY);
    for (int32_t i = 1; i <= m; ++i) {
        // Both levels are computed from the index instead of adding o each time, so rounding
        // errors do not build up over many layers.
        const float t = z0 + static_cast<float>(i - 1) * o;
        float u = z0 + static_cast<float>(i) * o;
        bool last = i == m;
        if (u >= top) {
            u = top;
            last = true;
        }
        const float s = std::min(u + allowance, top);
        WriteTextAt(1, 2,
                    GetMessageText(kMsgLayerProgress, -39) + " " + FormatNumber(1, 0, static_cast<float>(i)) + "/" +
                        FormatNumber(1, 0, static_cast<float>(m)) + FormatNumber(9, 3, u) + "mm",
                    kColourWhite, kColourBlack, false);
        MakeLayer(target, rects, box, contourFlag, strategy, step, hatchAngle, pen, header.CellSizeX, t, u, s,
                  rampLength);
        // MakeLayer has already cleared the code of an empty layer, so a code of 1 or more left
        // here is a failure and the further layers are not tried.
        if (last || CalcErrorCode >= 1) break;
    }
    ReportCalcError();
    LayerScanSettings(false);
    EraseQuiet(InWorkFolder("VekH2R0.H2R"));
    EraseQuiet(InWorkFolder("VekH2R1.H2R"));
    CreateEmptyFileQuiet(InWorkFolder("VekAR2.TMP"));
}

// ---- Draping ----------------------------------------------------------------------------------

namespace {

// The relief under the lines: depth at (x, y) by bilinear interpolation; 0 outside the
// relief and where one of the four cells is empty.
struct DrapeRelief {
    TMemoryRelief relief;
    TReliefHeader header{};
    bool absolute = false;
    float base = 0.0f;

    // Stored rows run from high Y to low Y. With 100 rows and v = 2.25, k is 2, the lower row r is
    // 97, the upper one 96 and fy is 0.25. Points that give 0 for lying outside do not touch
    // deepest.
    float Depth(float x, float y, float& deepest) const {
        const float u = (x - header.OriginX) / header.CellSizeX;
        const float v = (y - header.OriginY) / header.CellSizeY;
        const int32_t c = static_cast<int32_t>(std::trunc(u));
        const int32_t k = static_cast<int32_t>(std::trunc(v));
        const int32_t r = header.Rows - 1 - k;
        // The sign is tested on u and v because truncation turns -0.5 into 0 and would place a
        // point left of the relief in column 0. The last column and stored row 0 are refused since
        // the interpolation reads column c + 1 and row r - 1.
        if (!(u >= 0.0f && v >= 0.0f) || c >= header.Columns - 1 || r <= 0 || r > header.Rows - 1) return 0.0f;
        const auto cell = [&](int32_t row, int32_t col) {
            return relief.Raw[static_cast<size_t>(row) * header.Columns + static_cast<size_t>(col)];
        };
        const int16_t c00 = cell(r, c), c01 = cell(r, c + 1), c10 = cell(r - 1, c), c11 = cell(r - 1, c + 1);
        // An empty cell is outside the relief: no plunge to the empty value.
        if (c00 < kReliefEmptyLimit || c01 < kReliefEmptyLimit || c10 < kReliefEmptyLimit ||
            c11 < kReliefEmptyLimit)
            return 0.0f;
        const float fx = u - static_cast<float>(c), fy = v - static_cast<float>(k);
        const float a = c00 + fx * static_cast<float>(c01 - c00);
        const float b = c10 + fx * static_cast<float>(c11 - c10);
        const float value = a + fy * (b - a);
        // Relative: MaxRaw 1000, value 800 and ZStep 0.01 give a depth of 2. Absolute: base 5 and
        // value 300 at the same ZStep also give 2.
        const float depth = absolute ? base - value * header.ZStep : (header.MaxRaw - value) * header.ZStep;
        deepest = std::max(deepest, depth);
        return depth;
    }
};

}  // namespace

void DrapeLinesOverRelief(const std::string& source, const std::string& target, const std::string& reliefName,
                          float& deepest, int16_t& status, float toolSize, float zOffset,
                          const TReliefHeader& header) {
    status = 0;
    deepest = 0.0f;
    // Taken from the sign before the offset is raised to 0, so a caller can pass -1 to drape at
    // offset 0 without drawing.
    const bool draw = zOffset >= 0.0f;
    if (!draw) zOffset = 0.0f;
    DrapeRelief relief;
    relief.header = header;
    relief.absolute = ReliefZAbsolute != 0;
    relief.base = relief.absolute ? std::max(-float{header.OriginZ}, 0.0f) : 0.0f;
    ReliefStatus = 0;
    LoadReliefRaw(InWorkFolder(reliefName), relief.relief);
    const size_t cells = static_cast<size_t>(header.Rows) * header.Columns;
    // The header comes from the caller, so its rows and columns must match the cells loaded; Depth
    // indexes with them and divides by the cell sizes.
    if (ReliefStatus != 0 || relief.relief.Raw.size() != cells || header.CellSizeX <= 0.0f ||
        header.CellSizeY <= 0.0f) {
        status = ReliefStatus != 0 ? ReliefStatus : static_cast<int16_t>(1011);
        return;
    }
    // The sampling distance: cells of 0.1 x 0.2 and a tool size of 4 give max(0.1, 0.5) = 0.5.
    float step = std::min(float{header.CellSizeX}, float{header.CellSizeY});
    step = std::max(step, toolSize / 8.0f);

    RecordReader in(sizeof(TVectorRecord), kLayerBlock);
    if (!in.Open(InWorkFolder(source))) {
        status = ReliefStatus;
        return;
    }
    RecordWriter out(sizeof(TVectorRecord), kDrapeBufferRecords);
    if (!out.Create(InWorkFolder(target))) {
        status = ReliefStatus;
        return;
    }
    if (draw) ReliefSetDrawMode(kCopyMode, kDrapeColour);
    TVectorRecord last{0, -1e30f, -1e30f, 0.0f};
    auto put = [&](uint8_t op, float x, float y, float z) {
        // Drops a record that repeats the op and place of the last one. A start followed by op 12
        // at the same place passes, since the ops differ; Z is not compared.
        if (op == last.Op && x == last.X && y == last.Y) return;
        last = {op, x, y, z};
        out.Put(&last);
        if (!draw) return;
        if (op == 11) ReliefMoveTo(x, y);
        else ReliefLineTo(x, y);
    };
    TVectorRecord previous{11, 0.0f, 0.0f, 0.0f};
    TVectorRecord r{};
    bool lineStart = false;
    while (in.Next(&r)) {
        // After Escape the output is still closed below, so target keeps the lines draped so far.
        if (in.Position() % static_cast<int64_t>(kLayerBlock) == 0 && ReliefEscPressed()) {
            status = kDrapeEscape;
            break;
        }
        if (r.Op == 11) {
            lineStart = true;
            previous = r;
            continue;
        }
        if (r.Op != 10) continue;
        if (lineStart) {
            put(11, previous.X, previous.Y, 0.0f);
            put(12, previous.X, previous.Y, relief.Depth(previous.X, previous.Y, deepest) - zOffset);
            lineStart = false;
        }
        const float dx = r.X - previous.X, dy = r.Y - previous.Y;
        // With step = 0.5 a line of dx = 2.2 and dy = 1 gets floor(4.4) + 1 = 5 parts. The added 1
        // gives even a line of no length one part, so j is never 0 as a divisor.
        const double parts = std::floor(std::max(std::fabs(dx), std::fabs(dy)) / step) + 1.0;
        const int64_t j = static_cast<int64_t>(std::min(parts, 1e7));
        float lastHeight = last.Z + zOffset;
        bool held = false;
        TVectorRecord heldPoint{};
        for (int64_t p = 1; p <= j; ++p) {
            const float f = static_cast<float>(p) / static_cast<float>(j);
            // The last part takes the end point itself, so rounding cannot open a gap to the next
            // line.
            const float x = p == j ? r.X : previous.X + f * dx;
            const float y = p == j ? r.Y : previous.Y + f * dy;
            const float h = relief.Depth(x, y, deepest);
            // Example: after a start at depth 0, five parts with depths 0, 0, 0, 1, 1 write only
            // the third, fourth and fifth point. The third marks where the flat run ends; without
            // it the slope would begin back at the start. On a line that is flat throughout, only
            // the end point is written.
            if (h != lastHeight || p == j) {
                // A run of equal heights keeps its last point only where the height changes.
                if (held && h != lastHeight) put(12, heldPoint.X, heldPoint.Y, heldPoint.Z);
                put(12, x, y, h - zOffset);
                lastHeight = h;
                held = false;
            } else {
                heldPoint = {12, x, y, h - zOffset};
                held = true;
            }
        }
        previous = r;
    }
    out.Close();
}

}  // namespace zevo
