#include "projection/MultiPlaneProjection.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/FolderSections.h"
#include "core/LayerVisibility.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NameList.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScopedValue.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "drawing/PointMarkers.h"
#include "platform/Files.h"
#include "projection/MultiPlaneProjector.h"
#include "projection/PlaneProjection.h"
#include "projection/PlaneSetFiles.h"
#include "projection/ProjectionCommands.h"
#include "projection/ProjectionSupport.h"
#include "reliefmodel/PropertyStore.h"
#include "text/WorkspaceMenus.h"
#include "toolpath/LayerWorkFiles.h"
#include "tooltable/ToolHeader.h"
#include "ui/CurrentLayer.h"
#include "ui/CursorTracking.h"
#include "ui/FileDlg.h"
#include "ui/Markers.h"
#include "ui/PointInput.h"
#include "ui/PositionReadout.h"
#include "ui/RedrawModes.h"
#include "ui/StatusLine.h"
#include "ui/TextLists.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewFurniture.h"
#include "ui/ViewTransform.h"
#include "ui/Waits.h"
#include "ui/WorkspaceRepaint.h"
#include "ui/ZoomCommands.h"

namespace zevo {

Hook<void(const std::string& fileName)> MultiPlaneLoadDrawingHook;
Hook<void()> MultiPlaneLimitsToDrawingHook;

namespace {

constexpr int16_t kMsgNoLayerFiles = 42;
constexpr int16_t kMsgBelowPlane = 380;
constexpr int16_t kMsgPlaneInvalid = 302;
constexpr int16_t kMsgLayer = 1511;
constexpr int16_t kMsgZPrompt = 241;

constexpr uint16_t kMarkerColour = 12;
constexpr uint16_t kMarkerEditColour = 14;
constexpr uint16_t kOtherLayersColour = 13;
constexpr int16_t kBoxHalfSize = 2;
// The normal drawing view: all layers.
constexpr uint8_t kDrawingView = 0;
// The layer panel of the project command: toggles, "OK" confirms.
constexpr uint8_t kProjectLayerPanel = 9;
constexpr uint16_t kHeightColoursFrom = 16;
constexpr int kMaxFolderDrawings = kMaxNameListEntries;
constexpr int16_t kPlaneTextWidth = 50;

std::string ResultFile() { return WorkFilePath(kMultiPlaneResultFile); }

TPlaneRecord& CurrentPlane(TProjectionRecord& record) {
    return record.Planes[std::min<int>(CurrentLayer, kProjectionPlaneCount - 1)];
}


int LastPlaneLayer() { return std::min<int>(MaxLayer, kProjectionPlaneCount - 1); }

// ---- Markers -----------------------------------------------------------------------------

void ShowPointMarker(TPlaneRecord& plane, int n, uint16_t colour) {
    RestorePointMarker(static_cast<int16_t>(n - 1));
    DrawPointMarker(PlanePoint(plane, n), colour, static_cast<int16_t>(n - 1), PlaneZ(plane, n));
    SetCopyMode();
}

// The three boxes of a layer's plane in XOR: drawn twice they are gone.
void XorLayerBoxes(TPlaneRecord& plane) {
    SetDrawMode(platform::R2_XORPEN, kOtherLayersColour);
    for (int n = 1; n <= 3; ++n) DrawBoxMarkerAt(PlanePoint(plane, n), kBoxHalfSize);
    SetCopyMode();
}

void ShowAllMarkers(TProjectionRecord& record) {
    for (int layer = 0; layer <= LastPlaneLayer(); ++layer) {
        if (layer == CurrentLayer) continue;
        XorLayerBoxes(record.Planes[layer]);
    }
    for (int n = 1; n <= 3; ++n) ShowPointMarker(CurrentPlane(record), n, kMarkerColour);
}

// Codes 1105 to 1107 and the start: the markers saved before are stale on a new picture.
template <class Redraw>
void ShowView(TProjectionRecord& record, Redraw redraw) {
    FreePointMarkers();
    redraw();
    ShowAllMarkers(record);
}

void ShowWholePlate(TProjectionRecord& record) {
    ShowView(record, [] { RedrawInRect("", PlateRect, kDrawingView); });
}

void ShowCaptions(TProjectionRecord& record) {
    TPlaneRecord& plane = CurrentPlane(record);
    for (int n = 1; n <= 3; ++n) {
        const TVectorRecord2D p = PlanePoint(plane, n);
        ProjectionMenuSuffixHook(3 + n, FixedPointText(p.X, 7, 2) + "," + FixedPointText(p.Y, 7, 2));
        ProjectionMenuSuffixHook(6 + n, FixedPointText(PlaneZ(plane, n), 8, 3));
    }
}

// ---- Current layer and its plane ---------------------------------------------------------------

void ChangeCurrentLayer(TProjectionRecord& record) {
    const uint8_t old = CurrentLayer;
    PickLayers(0);
    if (CurrentLayer == old) return;
    const uint8_t chosen = CurrentLayer;
    RestorePointMarkers012();
    CurrentLayer = old;
    XorLayerBoxes(CurrentPlane(record));
    CurrentLayer = chosen;
    XorLayerBoxes(CurrentPlane(record));
    for (int n = 1; n <= 3; ++n) ShowPointMarker(CurrentPlane(record), n, kMarkerColour);
}

std::string PointReadout(float x, float y, float z) {
    return "x=" + FormatNumber(0, 3, x) + " y=" + FormatNumber(0, 3, y) + " z=" + FormatNumber(0, 3, z);
}

// Codes 8701 to 8703: the marker follows the cursor; a left click takes two typed numbers
// as X, Y, three as X, Y, Z, or else the cursor position; any other button cancels.
void PickLayerPoint(TProjectionRecord& record, int n) {
    TPlaneRecord& plane = CurrentPlane(record);
    TVectorRecord2D& point = PlanePoint(plane, n);
    const float z = PlaneZ(plane, n);
    const auto marker = static_cast<int16_t>(n - 1);
    TVectorRecord2D marked = point;
    WaitMouseButtonsUp();
    RestorePointMarker(marker);
    DrawPointMarker(marked, kMarkerEditColour, marker, z);
    ShowStatusText(GetMessageText(kMsgPlanePointPrompt, -39));
    ShowStatusHint(PointReadout(marked.X, marked.Y, z));
    ClearKeyQueue();
    std::string typed;
    do {
        EditStatusLineText(typed);
        if ((CursorWorldPos.X != marked.X || CursorWorldPos.Y != marked.Y) && MouseButtons == 0) {
            RestorePointMarker(marker);
            marked = TVectorRecord2D{point.Op, CursorWorldPos.X, CursorWorldPos.Y};
            DrawPointMarker(marked, kMarkerEditColour, marker, z);
            ShowStatusHint(PointReadout(marked.X, marked.Y, z));
        }
    } while (MouseButtons == 0);
    RestorePointMarker(marker);
    if (MouseButtons == kMouseLeft) {
        TypedPoints numbers{};
        uint8_t count = 0;
        ParseTypedPoints(typed, numbers, 0, count);
        float newZ = z;
        if (count >= 2) {
            marked.X = numbers[0].X;
            marked.Y = numbers[0].Y;
        }
        if (count >= 3) newZ = numbers[1].X;
        const bool changed = marked.X != point.X || marked.Y != point.Y || newZ != z;
        point = TVectorRecord2D{op::Point, marked.X, marked.Y};
        SetPlaneZ(plane, n, newZ);
        if (changed) ComputePlane(plane, PlateRect);
    } else {
        point.Op = 0;
    }
    DrawPointMarker(point, kMarkerColour, marker, PlaneZ(plane, n));
    SetCopyMode();
    ClearStatusLine();
}

// Codes 8704 to 8706: the field reopens while its text does not evaluate and, unless left
// with Esc, while the value lies outside 0 .. 100; the value is stored however it was left.
void EditLayerZ(TProjectionRecord& record, int n) {
    TPlaneRecord& plane = CurrentPlane(record);
    ShowPointMarker(plane, n, kMarkerEditColour);
    float z = PlaneZ(plane, n);
    InputFloatStatusLine(GetMessageText(kMsgZPrompt, -39), z, 3, 100.0f, 0.0f);
    SetPlaneZ(plane, n, z);
    ShowPointMarker(plane, n, kMarkerColour);
    ComputePlane(plane, PlateRect);
}

// Code 8707: the planes as text in the editor and back; rises are left for the projection.
void EditPlanesAsText(TProjectionRecord& record) {
    const std::string name = WorkFilePath(kTextListFile);
    WritePlaneText(name, record.Planes, MaxLayer);
    ShowTextFile(name, kPlaneTextWidth, 0);
    ReadPlaneText(name, record.Planes);
    ViewMode = 0;
    RepaintHandler();
    SetMenuBarFlagsHook(0);
    // The repaint builds the side menu of the toolbar page anew: the kind's menu comes back.
    SelectMenuBlockHook(kMultiPlaneBlock);
    ShowWholePlate(record);
}

// Code 8708: the chosen layer in colour 13; the current layer stays.
void ShowOneLayer() {
    const uint8_t current = CurrentLayer;
    const bool chosen = PickLayers(0);
    const uint8_t layer = CurrentLayer;
    CurrentLayer = current;
    if (!chosen) return;
    DrawVectorFile(LayerFileName(layer), 13, kOtherLayersColour, LayerDrawFlags);
}

// ---- Plane-set files -------------------------------------------------------------------------

void LoadPlaneSet(TProjectionRecord& record) {
    if (!AskYesNoMessage(kMsgLoadPlaneSet)) return;
    const std::string name = SelectFileInStoredFolder(kImportExportFolderSection, ".PSP", 0, 0);
    if (name.empty()) return;
    LoadPlaneSetFile(name, record.Planes, PlateRect);
    ShowWholePlate(record);
}

void SavePlaneSet(TProjectionRecord& record) {
    const std::string name = SelectFileInStoredFolder(kExportFolderSection, ".PSP", 0, 1);
    if (name.empty()) return;
    SavePlaneSetFile(name, record.Planes);
}

// ---- Height view -------------------------------------------------------------------------------

bool CheckProjected(const TMultiPlaneState& state) {
    if (state.Projected()) return true;
    ShowErrorMessage(kMsgNoLayerFiles);
    return false;
}

void ShowHeights(TMultiPlaneState& state, bool pickRectangle) {
    if (NumPaletteColours < kHeightColoursFrom) return;
    if (!CheckProjected(state)) return;
    TWorldRect rect = PlateRect;
    if (pickRectangle) {
        bool picked = false;
        PickWorldRectangle(rect, picked);
        if (!picked) return;
    }
    SetViewWindow(rect);
    ClearGraphicArea();
    if (GetRecordCount(ResultFile()) > 0) DrawResultInHeightColours(ResultFile(), state.Lowest, state.Scale);
}

// ---- Folder of drawings ------------------------------------------------------------------------

bool IsDrawingName(const std::string& name) {
    std::string upper = name;
    UpperCaseGerman(upper);
    return upper.find(".LG1") != std::string::npos;
}

std::vector<TNameEntry> ListDrawings(const std::string& folder) {
    std::vector<TNameEntry> names;
    TSearchRec search;
    for (int rc = FindFirstEntry(folder + "*.*", platform::kAttrAnyFile, search);
         rc == 0 && static_cast<int>(names.size()) < kMaxFolderDrawings; rc = FindNextEntry(search)) {
        if (search.attributes & platform::kAttrDirectory) continue;
        if (IsDrawingName(search.name)) names.emplace_back(search.name.substr(0, 80));
    }
    FindCloseEntry(search);
    SortNameList(names.data(), static_cast<int16_t>(names.size() + 1));
    return names;
}

std::string FirstPlaneSet(const std::string& folder) {
    TSearchRec search;
    std::string name;
    for (int rc = FindFirstEntry(folder + "*.PSP", platform::kAttrAnyFile, search); rc == 0;
         rc = FindNextEntry(search)) {
        if (search.attributes & platform::kAttrDirectory) continue;
        name = search.name;
        break;
    }
    FindCloseEntry(search);
    return name;
}

}  // namespace

int DrawingNameLayer(const std::string& name) {
    int value = 0, digits = 0;
    for (size_t i = 0; i < 2 && i < name.size() && name[i] >= '0' && name[i] <= '9'; ++i, ++digits)
        value = value * 10 + (name[i] - '0');
    return digits > 0 ? value : -1;
}

void LoadDrawingFolder(TProjectionRecord& record) {
    WaitMouseButtonsUp();
    ClearKeyQueue();
    if (!AskYesNoTwoLines(GetMessageText(kMsgLoadDrawingFolder, -39), GetMessageText(kMsgFolderOverwrite, -39)))
        return;
    const std::string chosen = SelectFileInStoredFolder(kDrawingImportFolderSection, ".LG1", 2, 0);
    if (chosen.empty()) return;
    const std::string folder = GetFolderOf(chosen);
    std::vector<TNameEntry> names = ListDrawings(folder);
    if (names.empty()) return;
    for (int layer = 0; layer <= MaxLayer; ++layer) CreateEmptyFile(LayerFileName(layer));
    ResetPropertyFile();
    const uint8_t current = CurrentLayer;
    std::string refused;
    for (const TNameEntry& entry : names) {
        const std::string name = entry.str();
        const int layer = DrawingNameLayer(name);
        // A layer beyond the drawing's layers has no file to load into.
        if (layer < 0 || layer > MaxLayer) {
            refused = name;
            continue;
        }
        CurrentLayer = static_cast<uint8_t>(layer);
        MultiPlaneLoadDrawingHook(folder + name);
        UpdateLayerRecordCounts();
    }
    CurrentLayer = current;
    if (!refused.empty())
        ShowWarning(GetMessageText(kMsgUnusableDrawingName, -39) + "\r\n" + refused + "\r\n" +
                    GetMessageText(kMsgDrawingNameRule, -39));
    MultiPlaneLimitsToDrawingHook();
    const std::string planeSet = FirstPlaneSet(folder);
    if (planeSet.empty()) {
        ShowWholePlate(record);
        ShowErrorMessage(kMsgNoPlaneSetInFolder);
        return;
    }
    LoadPlaneSetFile(folder + planeSet, record.Planes, PlateRect);
    ShowWholePlate(record);
    WriteTextCell(1, 2, planeSet + " " + GetMessageText(kMsgPlaneSetLoaded, -39), 12, 261);
}

void ProjectLayersOntoPlanes(TProjectionRecord& record, TMultiPlaneState& state) {
    // 1. The layers, shared with the output-layer choice.
    TOutputLayers stored{};
    ReadParamSection(kOutputLayerSection, &stored, sizeof stored);
    uint8_t flags[kLayerFlagCount] = {};
    std::copy(std::begin(stored.Output), std::end(stored.Output), flags);
    if (!PickLayers(kProjectLayerPanel, flags)) return;
    std::copy(std::begin(flags), std::end(flags), stored.Output);
    WriteParamSection(kOutputLayerSection, &stored, sizeof stored);

    // 2. The results of the last projection go.
    DeletePLayerFiles(0);
    CreateEmptyFile(ResultFile());

    // 3. The tool values: from the files when each of them carries its tool header.
    const int last = LastPlaneLayer();
    auto chosenFile = [&](int layer) { return flags[layer] != 0 && FileOrMatchExists(LayerFileName(layer)); };
    bool allHeaders = true;
    for (int layer = 0; layer <= last; ++layer)
        if (chosenFile(layer) && !HasToolHeader(LayerFileName(layer))) allHeaders = false;
    if (allHeaders) {
        record.ClearanceHeight = record.CutDepth = record.ToolRadius = 0.0f;
        WriteTextCell(21, 2, GetMessageText(kMsgToolsFromFiles, -39), 274, 261);
    } else {
        WriteTextCell(21, 2, GetMessageText(kMsgToolsAsked, -39), 274, 261);
        TProjectionToolValues values{record.ClearanceHeight, record.CutDepth, record.ToolRadius, false};
        uint8_t exitCode = 0;
        EditProjectionToolValues(values, 3, false, exitCode);
        if (exitCode == kProjectionCancelled) return;
        record.ClearanceHeight = values.Clearance;
        record.CutDepth = values.CutDepth;
        record.ToolRadius = values.Radius;
    }

    // 4. - 5. Each chosen layer onto its plane.
    record.PLayerMaker = kPLayersByProjection;
    TMultiPlaneRun run;
    bool anyFile = false, anyProjected = false;
    for (int layer = 0; layer <= last && !run.Aborted; ++layer) {
        if (!chosenFile(layer)) continue;
        anyFile = true;
        TPlaneRecord& plane = record.Planes[layer];
        ComputePlane(plane, PlateRect);
        if (plane.Valid == 0) {
            ShowWarning(GetMessageText(kMsgLayer, 10) + std::to_string(layer) + "\r\n" +
                        GetMessageText(kMsgPlaneInvalid, -39));
            continue;
        }
        ProjectLayerOntoPlane(LayerFileName(layer), ResultFile(), static_cast<int16_t>(layer), plane, PlateRect,
                              record, run);
        anyProjected = true;
    }

    // 6. The messages, the colour scale and the distribution.
    record.ZMax = run.Highest;
    if (!run.Aborted) {
        if (run.Warning) ShowErrorMessage(kMsgBelowPlane);
        if (!anyFile) ShowErrorMessage(kMsgNoLayerFiles);
    }
    state.Lowest = run.Lowest;
    state.Highest = run.Highest;
    if (!anyProjected) return;
    if (NumPaletteColours >= kHeightColoursFrom) ClearGraphicArea();
    state.Lowest = std::max(state.Lowest, 0.0f);
    ComputeHeightColourScale(true, state.Scale, state.Lowest, state.Highest);
    DistributeResultPaths(ResultFile(), state.Lowest, state.Scale);
}

namespace {

// The record, state and code of the command a row routine runs for.
TKindCall<TMultiPlaneState> g_call;

TProjectionRecord& CallRecord() { return *g_call.record; }
TMultiPlaneState& CallState() { return *g_call.state; }
uint16_t CallCode() { return g_call.code; }

void ShowWholePlateCommand() { ShowWholePlate(CallRecord()); }
void ZoomOutMultiPlaneView() { ShowView(CallRecord(), [] { ZoomOutView("", kDrawingView); }); }
void ZoomMultiPlaneByRectangle() { ShowView(CallRecord(), [] { ZoomByRectangle("", kDrawingView); }); }
void ChangeCurrentLayerCommand() { ChangeCurrentLayer(CallRecord()); }
void LoadPlaneSetCommand() { LoadPlaneSet(CallRecord()); }
void SavePlaneSetCommand() { SavePlaneSet(CallRecord()); }
void LoadDrawingFolderCommand() { LoadDrawingFolder(CallRecord()); }
// 8620 the heights, 8621 the heights with their values.
void ShowHeightsCommand() { ShowHeights(CallState(), CallCode() == 8621); }
void ShowPositionReadoutCommand() {
    if (CheckProjected(CallState())) ShowPositionReadout(ResultFile());
}
void PickLayerPointCommand() { PickLayerPoint(CallRecord(), CallCode() - 8700); }
void EditLayerZCommand() { EditLayerZ(CallRecord(), CallCode() - 8703); }
void EditPlanesAsTextCommand() { EditPlanesAsText(CallRecord()); }
void ShowOneLayerCommand() { ShowOneLayer(); }
void ProjectLayersOntoPlanesCommand() {
    RestorePointMarkers012();
    ProjectLayersOntoPlanes(CallRecord(), CallState());
    for (int n = 1; n <= 3; ++n) ShowPointMarker(CurrentPlane(CallRecord()), n, kMarkerColour);
}

// The kind's commands. One row a line: {code, last code, routine, "routine", flags}
// (tools/check_menu_codes.py reads the rows in this layout). The first row that holds a
// code runs it. A code in no row does nothing.
constexpr CommandRow kMultiPlaneCommands[] = {
    {1092, 1092, OpenProjectionSettingsMenu, "OpenProjectionSettingsMenu", kRowPlain},
    {1105, 1105, ShowWholePlateCommand, "ShowWholePlateCommand", kRowPlain},
    {1106, 1106, ZoomOutMultiPlaneView, "ZoomOutMultiPlaneView", kRowPlain},
    {1107, 1107, ZoomMultiPlaneByRectangle, "ZoomMultiPlaneByRectangle", kRowPlain},
    {7926, 7926, ChangeCurrentLayerCommand, "ChangeCurrentLayerCommand", kRowPlain},
    {8601, 8601, LoadPlaneSetCommand, "LoadPlaneSetCommand", kRowPlain},
    {8602, 8602, SavePlaneSetCommand, "SavePlaneSetCommand", kRowPlain},
    {8603, 8603, LoadDrawingFolderCommand, "LoadDrawingFolderCommand", kRowPlain},
    {8620, 8621, ShowHeightsCommand, "ShowHeightsCommand", kRowPlain},
    {8622, 8622, ShowPositionReadoutCommand, "ShowPositionReadoutCommand", kRowPlain},
    {8701, 8703, PickLayerPointCommand, "PickLayerPointCommand", kRowPlain},
    {8704, 8706, EditLayerZCommand, "EditLayerZCommand", kRowPlain},
    {8707, 8707, EditPlanesAsTextCommand, "EditPlanesAsTextCommand", kRowPlain},
    {8708, 8708, ShowOneLayerCommand, "ShowOneLayerCommand", kRowPlain},
    {8709, 8709, ProjectLayersOntoPlanesCommand, "ProjectLayersOntoPlanesCommand", kRowPlain},
    {8718, 8718, ProjectLayersOntoPlanesCommand, "ProjectLayersOntoPlanesCommand", kRowPlain},
    {8799, 8799, ShowProjectedPreview, "ShowProjectedPreview", kRowPlain},
};

}  // namespace

void RunMultiPlaneCommand(TProjectionRecord& record, uint16_t code, TMultiPlaneState& state) {
    RunKindCommandWith(g_call, kMultiPlaneCommands, record, state, code);
}

std::span<const CommandRow> MultiPlaneCommandTable() { return kMultiPlaneCommands; }

namespace {

// The record of the kind's loop: a repaint of the window draws its view with the point
// markers and the values in its side menu's lines again.
TProjectionRecord* g_loopRecord = nullptr;

void RepaintMultiPlaneView() {
    if (!g_loopRecord) return;
    ShowView(*g_loopRecord, [] { RedrawView("", kDrawingView); });
    ShowCaptions(*g_loopRecord);
}

}  // namespace

void RunMultiPlaneProjection(TProjectionRecord& record) {
    const uint8_t savedViewMode = ViewMode;
    TMultiPlaneState state;
    const TScopedValue<TProjectionRecord*> loopRecord{g_loopRecord, &record};
    const TWorkspaceRepaint repaint{RepaintMultiPlaneView};
    ShowWholePlate(record);
    for (;;) {
        ShowCaptions(record);
        ProjectionPathLayerSwitchHook();
        WaitMouseButtonsUp();
        ProjectionWaitForCommandHook();
        if (ViewEvent == 1) {
            ViewEvent = 0;
            ShowView(record, [] { RedrawView("", kDrawingView); });
            CommandCode = 0;
        }
        const uint16_t code = CommandCode;
        if (code >= 9998) break;
        RunMultiPlaneCommand(record, code, state);
        KeepOnlySurfaceKindViewCodePending();
    }
    FreePointMarkers();
    WriteParamSection(kProjectionSection, &record, sizeof record);
    ViewMode = savedViewMode;
}

void ResetMultiPlaneCommandCall() {
    g_call = {};
    g_loopRecord = nullptr;
}

}  // namespace zevo
