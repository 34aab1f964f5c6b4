/*
 * Shapes a relief alongside closed contours by drawing offset lines at growing distances and
 * giving each line the profile height of its distance. PrepareContourReliefContours thins and
 * orients the active objects, and ComputeContourRelief then alternates between writing one offset
 * line set to a work file and stamping that file into the work raster. Remaining gaps in the rows
 * are filled before the raster is merged. ContourReliefSteps packs the dialog, the checks, the
 * computation and the storing into callbacks over one parameter record, which the shared tool
 * runner and the recompute both use. CalcErrorCode carries errors between the offset engine and
 * the loop.
 */
#include "relieftools/ContourReliefTool.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "platform/Files.h"
#include "relief/ProjectFilePaths.h"
#include "relief/ReliefCommandEntry.h"
#include "relief/ReliefGapFill.h"
#include "relief/ReliefWork.h"
#include "reliefmodel/ProfileChoice.h"
#include "reliefmodel/ProfileTables.h"
#include "reliefmodel/ReliefFunctionList.h"
#include "reliefmodel/ReliefToolProtocol.h"
#include "toolpath/ContourDirection.h"
#include "toolpath/OffsetEngine.h"
#include "toolpath/OffsetLines.h"
#include "toolpath/OffsetResult.h"
#include "toolpath/PointReduction.h"
#include "ui/ChoiceMenus.h"
#include "ui/ContourPick.h"
#include "ui/ErrorReporter.h"
#include "ui/ViewTransform.h"

namespace zevo {

namespace {

// The engine's side that lies inside a contour oriented by its nesting (outer contours run
// counter-clockwise, so their inside is on the left).
constexpr uint8_t kInsideSide = 0;
// Offset corner angles: sharp corners and rounded corners.
constexpr double kSharpCornerDegrees = 170.0;
constexpr double kRoundCornerDegrees = 10.0;
// Preview pen of the offsets and colour of the stamped points.
constexpr uint16_t kOffsetPreviewPen = 12;
// Passed instead of the preview pen when drawing is off.
constexpr uint16_t kNoOffsetPreview = 0x8000;
constexpr int kStampColour = 7;
// Row of the lower-limit entry.
constexpr int16_t kLowerLimitRow = 6;
// Records of the stamping blocks.
constexpr size_t kStampBlock = 5000;
constexpr int16_t kEmptyCell = -32767;

// Returns -1 for a missing file, a directory or a failed query. The error-code overloads report
// through error rather than by exception, so callers need just one comparison.
int64_t FileBytes(const std::string& name) {
    std::error_code error;
    const std::filesystem::path path = platform::MapPath(name);
    if (!std::filesystem::is_regular_file(path, error) || error) return -1;
    const auto size = std::filesystem::file_size(path, error);
    return error ? -1 : static_cast<int64_t>(size);
}

// Plots one point: the cell under it takes h when it holds less.
void Plot(TReliefWork& raster, double x, double y, int16_t h, bool draw) {
    const TReliefHeader& hd = raster.Header;
    // The nearest cell is found in floating point and checked against the raster before the cast;
    // a negative value turned into an index would wrap to a huge one. Points outside are dropped,
    // not moved to the edge.
    const double column = std::nearbyint((x - hd.OriginX) / hd.CellSizeX);
    const double row = std::nearbyint((y - hd.OriginY) / hd.CellSizeY);
    if (column < 0 || row < 0 || column >= hd.Columns || row >= hd.Rows) return;
    int16_t& cell = raster.RowTable[static_cast<size_t>(row)][static_cast<size_t>(column)];
    if (cell < h) cell = h;
    // The screen point is drawn even if the cell already held a greater height.
    if (draw) {
        int16_t sx = 0, sy = 0;
        WorldToScreen(static_cast<float>(x), static_cast<float>(y), sx, sy);
        DrawPixelPalette(sx, sy, kStampColour);
    }
}

}  // namespace

// ---- Profile files -----------------------------------------------------------------------------

void ShowFileNotFoundMessage(const std::string& name) {
    ShowError(GetMessageText(kMsgFileMissing1, -39) + " " + name + " " + GetMessageText(kMsgFileMissing2, -39));
}

namespace {

// The points of a usable profile file (see ProfileFileUsable); false, with no points, for
// any other.
bool ReadUsableProfile(const std::string& name, std::vector<TProfilePoint>& points) {
    points.clear();
    if (name.empty()) return false;
    const int64_t size = FileBytes(name);
    // The -1 of a missing file falls under the lower bound. The upper bound is tested before
    // reading, so an oversized file is never loaded.
    if (size <= 1 || size > kMaxProfileFileBytes) return false;
    ReadProfileFile(name, points);
    // A single infinite or NaN value discards the whole file. An empty list passes this test and
    // is refused by the return below.
    const bool finite = std::all_of(points.begin(), points.end(), [](const TProfilePoint& p) {
        return std::isfinite(p.Distance) && std::isfinite(p.Height);
    });
    if (!finite) points.clear();
    return !points.empty();
}

}  // namespace

// Reads and checks the complete file through the same function as ComputeContourRelief, so a file
// accepted here is judged by the same rules when it is computed.
bool ProfileFileUsable(const std::string& name) {
    std::vector<TProfilePoint> points;
    return ReadUsableProfile(name, points);
}

// ---- The kernel ------------------------------------------------------------------------------

int16_t ContourReliefRawHeight(float height, float lowerLimit, float zStep) {
    // Converts a world height to raw steps: a height of 1.5 with a lower limit of -0.5 and a step
    // of 0.001 gives 1000.
    const double raw = std::nearbyint((static_cast<double>(height) + lowerLimit) / zStep);
    // True only for NaN, for example from 0 / 0 when both the sum and zStep are zero. Clamping
    // would let NaN through, and casting it to an integer is undefined; infinities are caught by
    // the clamp.
    if (!(raw == raw)) return 0;
    return static_cast<int16_t>(std::clamp(raw, -32767.0, 32767.0));
}

// Draws the lines of an offset file into the raster at the single height h. A file that cannot be
// opened stamps nothing and reports nothing.
void StampOffsetContours(TReliefWork& raster, const std::string& fileName, int16_t h, bool draw) {
    platform::FileHandle handle = platform::kNoHandle;
    if (platform::OpenFile(fileName, platform::Access::ReadOnly, handle) != 0) return;
    const double cellX = raster.Header.CellSizeX;
    const double cellY = raster.Header.CellSizeY;
    std::vector<TVectorRecord> block(kStampBlock);
    // Kept outside the block loop, so a line whose two points fall into different blocks is still
    // drawn.
    TVectorRecord previous{};
    bool havePrevious = false;
    for (;;) {
        size_t done = 0;
        if (platform::ReadFile(handle, block.data(), block.size() * sizeof(TVectorRecord), done) != 0) break;
        const size_t count = done / sizeof(TVectorRecord);
        for (size_t i = 0; i < count; ++i) {
            const TVectorRecord& r = block[i];
            // An op 10 record draws a line from its predecessor, provided that was a contour start
            // (op 11) or another line point. Any other record in between breaks the chain.
            if (r.Op == 10 && havePrevious && (previous.Op == 10 || previous.Op == 11)) {
                const double x0 = cellX * std::nearbyint(previous.X / cellX);
                const double y0 = cellY * std::nearbyint(previous.Y / cellY);
                const double x1 = cellX * std::nearbyint(r.X / cellX);
                const double y1 = cellY * std::nearbyint(r.Y / cellY);
                // Only the first line of a contour plots its start; later lines begin where the
                // previous one has already plotted its end.
                if (previous.Op == 11) Plot(raster, x0, y0, h, draw);
                const double dx = x1 - x0;
                const double dy = y1 - y0;
                double n = 0;
                if (std::fabs(dx) > std::fabs(dy) && dx != 0)
                    n = std::trunc(std::fabs(dx) / cellX) + 1;
                else if (dy != 0)
                    n = std::trunc(std::fabs(dy) / cellY) + 1;
                for (double k = 1; k <= n; ++k) Plot(raster, x0 + k * (dx / n), y0 + k * (dy / n), h, draw);
            }
            previous = r;
            havePrevious = true;
        }
        // A block that is not full marks the end of the file.
        if (count < block.size()) break;
    }
    platform::CloseFile(handle);
}

// Walks outwards from the contour line to the profile length and stamps one offset line set per
// distance, so a whole line has one height. A profile that cannot be used leaves length at 0,
// which skips the offsets but still closes the raster.
void ComputeContourRelief(const std::string& profileFile, uint8_t sharpCorners, bool draw, float lowerLimit,
                          uint8_t mode) {
    TReliefWork raster;
    int32_t snapshotFlag = 0;
    OpenReliefWork(raster, snapshotFlag);
    if (raster.RowTable.empty()) {
        CloseReliefWork(raster, snapshotFlag, mode);
        return;
    }
    // A profile that is not a plausible file of finite points is not read: nothing is stamped.
    std::vector<TProfilePoint> points;
    auto table = std::make_unique<TProfileTable>();  // zeroed: length 0 stamps nothing
    if (ReadUsableProfile(profileFile, points))
        ResampleProfile(points.data(), static_cast<int32_t>(points.size()), *table, 1.0f, 1.0f);
    const float length = table->Length;

    // Copies are needed because std::min takes references, which cannot bind to fields of a packed
    // structure.
    const float cellX = raster.Header.CellSizeX, cellY = raster.Header.CellSizeY;  // the header is packed
    const float cell = std::min(cellX, cellY);
    // Passes lie half a cell apart, the first an eighth of a cell from the contour. For a cell of
    // 0.2 the distances are 0.025, 0.125, 0.225 and so on; with a profile length of 0.2 the first
    // two are stamped.
    const float step = cell / 2;
    float d = step / 4;
    const float zStep = raster.Header.ZStep;
    CalcErrorCode = 0;
    auto rawOf = [&](float distance) {
        const float h = distance < length ? ProfileHeightStepped(*table, distance) : table->EndHeight;
        return ContourReliefRawHeight(h, lowerLimit, zStep);
    };

    const std::string objects = WorkFilePath(kActiveObjectsFile);
    // The lower bound on step keeps the loop moving: with a step of zero d would never pass
    // length.
    if (GetFileSizeQuiet(objects) >= 40 && step >= 0.0001f && length > 0) {
        const double corner = (sharpCorners == 1 ? kSharpCornerDegrees : kRoundCornerDegrees) * kPi / 180.0;
        const float distance = OffsetTolerance(PlateRect, length);
        // The offset engine runs once, before the loop, with a distance derived from the full
        // profile length; each pass then only asks WriteOffsetResult for the lines at its own d.
        OffsetContours(objects, kInsideSide, distance, static_cast<float>(corner), static_cast<float>(kPi));
        const uint16_t pen = draw ? kOffsetPreviewPen : kNoOffsetPreview;
        // Only positive codes are errors; zero and negative ones let the loop go on.
        while (CalcErrorCode <= 0) {
            WriteOffsetResult("", kContourReliefOffsetFile, kInsideSide, distance, d, 0, 1, pen, 1);
            if (CalcErrorCode > 0) break;
            // The work file is rewritten in each pass, so it has to be stamped before d advances.
            StampOffsetContours(raster, WorkFilePath(kContourReliefOffsetFile), rawOf(d), draw);
            d += step;
            // Tested after stamping, so even a profile shorter than the first distance gets one
            // pass, with the end height.
            if (d > length) break;
        }
    }
    if (CalcErrorCode > 0) ReportCalcError();
    // Runs after an error too, so whatever was stamped before it is filled and then handed to
    // CloseReliefWork.
    FillRowGapsRaw(raster, 3);
    CloseReliefWork(raster, 0, mode);
}

// ---- The tool --------------------------------------------------------------------------------

void PrepareContourReliefContours(uint8_t contourMode) {
    // Replaces the contents of the active objects file by way of the thinned file. The order
    // matters: emptying the objects before they have been thinned would lose them.
    const std::string objects = WorkFilePath(kActiveObjectsFile);
    const std::string thinned = WorkFilePath(kThinnedContoursFile);
    ReduceContourPoints(objects, thinned, kColourReliefHighlight, 0.01f, -1.0f, 1.0f, 0.0001f);
    CreateEmptyFileQuiet(objects);
    OrientContoursByNesting(thinned, objects, 0, 0, 0);
    // The side given to the engine is fixed and depends on the direction of a contour, so
    // reversing every contour puts the offsets on the other side of the line.
    if (contourMode == 0) ReverseAllContours(objects, -1);
}

namespace {

// The steps of the tool over one parameter record.
TReliefToolSteps ContourReliefSteps(TContourReliefProperty& p, TScreenRect& preview) {
    // The callbacks hold p and preview by reference; both belong to the caller and must outlive
    // the returned steps.
    TReliefToolSteps tool;
    tool.Name = "RunContourReliefTool";
    tool.AcceptedKinds = kObjectsClosed;
    tool.CombineFlags = kContourReliefCombineFlags;
    tool.AcceptPicture = "RelKont";
    tool.Mode = &p.CombineMode;
    tool.SetDefaults = [&p] { p = TContourReliefProperty{}; };
    tool.ReadProperty = [&p](int32_t n) { ReadToolProperty(n, p); };
    tool.Resolve = [&p] { ResolveProjectFile(p.ProfileFile, 255); };
    // Checks the contents of the profile file and tells the user when they cannot be used, whereas
    // CheckAccept only asks for a non-empty name.
    tool.InputsReady = [&p] {
        if (ProfileFileUsable(p.ProfileFile)) return true;
        ShowFileNotFoundMessage(p.ProfileFile);
        return false;
    };
    // Sets the preview area that the profile choice in ActOnItem draws into again; CloseDialog
    // clears it.
    tool.OpenDialog = [&p, &preview] {
        preview = ReliefToolPreviewBox();
        DrawToolProfilePreview(p.ProfileFile, preview);
    };
    tool.CloseDialog = [&preview] { preview = TScreenRect{}; };
    tool.FillItems = [&p](TChoiceMenu& menu) {
        menu.Title = GetMessageText(kMsgContourReliefTitle, -39);
        menu.Items[0] = GetMessageText(kMsgProfileItem, -39);
        menu.ItemPictures[0] = "OEFFNEN";
        menu.Items[1] = GetMessageText(p.CornerStyle == 1 ? kMsgSharpCorners : kMsgRoundCorners, -39);
        menu.ItemPictures[1] = p.CornerStyle == 1 ? "FrKorrScharf" : "FrKorrRund";
        menu.Items[2] = GetMessageText(p.CorrectionKind == 1 ? kMsgContours2D : kMsgContoursInner, -39);
        menu.ItemPictures[2] = p.CorrectionKind == 1 ? "FrKorr2D" : "FrKorrInnen";
        std::string lower = GetMessageText(kMsgLowerLimit, -39) + " " + FormatNumber(0, 3, p.LowerLimit);
        // The text with its number is cut to 49 characters.
        if (lower.size() > 49) lower.resize(49);
        menu.Items[3] = lower;
        menu.ItemPictures[3] = "GrenzeUnten";
    };
    // Items count from 1 here, so case 1 belongs to Items[0] in FillItems. The two must be changed
    // together.
    tool.ActOnItem = [&p, &preview](int16_t item) {
        switch (item) {
            case 1:
                ChooseToolProfile(p.ProfileFile, 255, preview, 1);
                DrawToolProfilePreview(p.ProfileFile, preview);
                break;
            case 2: p.CornerStyle = p.CornerStyle == 1 ? 0 : 1; break;
            case 3: p.CorrectionKind = p.CorrectionKind == 1 ? 0 : 1; break;
            case 4: EnterToolHeight(GetMessageText(kMsgLowerLimit, -39), p.LowerLimit, kLowerLimitRow, false); break;
            default: break;
        }
    };
    tool.CheckAccept = [&p] {
        if (!p.ProfileFile.empty()) return true;
        ShowWarning(GetMessageText(kMsgChooseProfileFirst, -39));
        return false;
    };
    tool.Prepare = [&p] { PrepareContourReliefContours(p.CorrectionKind); };
    tool.JoinBeforeCompute = false;
    tool.SeparateContoursForRecompute = true;
    tool.Compute = [&p](bool draw) {
        ComputeContourRelief(p.ProfileFile, p.CornerStyle, draw, p.LowerLimit, p.CombineMode);
    };
    tool.WriteProperty = [&p] {
        // Shortens the name inside p itself, so afterwards it has to pass through Resolve before
        // the file is opened again.
        ProjectRelativePli(p.ProfileFile, 255);
        WriteToolProperty(WorkFilePath(kActiveObjectsFile), p);
    };
    return tool;
}

void EditContourRelief() { RunContourReliefTool(0); }
void RunContourReliefCommand() { RunContourReliefTool(1); }

}  // namespace

// The parameters live on the stack for this one run; whatever should persist goes through the
// WriteProperty step.
void RunContourReliefTool(uint16_t runFlag) {
    TContourReliefProperty params;
    TScreenRect preview;
    RunReliefTool(ContourReliefSteps(params, preview), runFlag);
}

void RecomputeContourRelief(int32_t n) {
    TContourReliefProperty params;
    TScreenRect preview;
    RecomputeReliefTool(ContourReliefSteps(params, preview), n);
}

// Enters the tool for re-editing and recomputing under its op code, and for a new run through the
// command hook.
void RegisterContourReliefHooks() {
    RegisterReliefToolEntries(kContourReliefOp, EditContourRelief, RecomputeContourRelief);
    RunContourReliefCommandHook = RunContourReliefCommand;
}

}  // namespace zevo
