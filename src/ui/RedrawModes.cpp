/*
 * Redraws the graphics view: the entry points settle the view window and the mode, then
 * DrawViewContent paints plate, mode content, active objects and direction arrows, each over the
 * one before. RefreshView and ShowWorldRect first let ChooseBackgroundMode swap the mode for one
 * with a background and set the matching palette. DrawViewContent stores the mode in ViewMode,
 * which the later steps and RedrawForCursorMode read. ViewInitialised tells whether a view window
 * was set before, and CalcErrorCode carries a cancelled file drawing to the loops that must stop.
 */
#include "core/LayerVisibility.h"
#include "core/WorkFiles.h"
#include "ui/RedrawModes.h"

#include <algorithm>
#include <cmath>

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/GeneralSettings.h"
#include "core/ParamStore.h"
#include "core/PointMarkList.h"
#include "core/ProgramState.h"
#include "core/ReliefSections.h"
#include "core/ScreenPixels.h"
#include "core/ToolRecord.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "ui/ContourAreas.h"
#include "ui/Markers.h"
#include "ui/Palettes.h"
#include "ui/StatusLine.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewFurniture.h"
#include "ui/WideLines.h"

namespace zevo {

// While this is not 1, RedrawView and RefreshView fall back to the plate's rectangle; RedrawInRect
// sets it once it has drawn.
uint8_t ViewInitialised = 0;
// Passed by the entry points as the flags of DrawViewContent, and from there to the layer drawing.
uint8_t LayerDrawFlags = kDrawIgnoreColours;
// Set when DrawViewContent has painted the active objects; a redraw without them does not clear
// it.
uint8_t ActiveObjectsShown = 0;

Hook<void()> DrawCurrentReliefHook;
Hook<void()> DrawReliefCornerMarksHook;
Hook<void(const std::string&)> DrawReliefFileShadedHook;
Hook<void()> DrawReliefSlopeShadedHook;
Hook<void()> DrawScanRasterHook;
Hook<void()> DrawSignTextsHook;
// DrawWithTool calls through this seam, so a replacement sees the tool drawings of modes 4, 13 and
// 22.
TestSeam<void(const std::string&, uint8_t, uint16_t)> DrawVectorFileWithToolTestSeam{DrawVectorFileWithTool};

void ResetRedrawModes() {
    ViewInitialised = 0;
    LayerDrawFlags = kDrawIgnoreColours;
    ActiveObjectsShown = 0;
}

namespace {

constexpr int kCopy = platform::R2_COPYPEN;  // raster operation 13
// Must be masked off before a mode is compared: 0x82 is mode 2 without the plate.
constexpr uint8_t kNoPlate = 0x80;        // bit of a view mode
// Has the same value as kNoPlate but travels in the flags byte, so mode and flags must not be
// mixed up.
constexpr uint8_t kKeepHeader = 0x80;     // bit of the drawing flags
constexpr uint8_t kDrawWorkLayersInstead = 0x01;
constexpr uint8_t kContrastFlags = 0x48;  // pens and colour records ignored
constexpr int32_t kLargeDrawing = 20000;  // layer records above which a dropped selection is only painted over
constexpr int kWorkLayerCount = 16;
constexpr uint8_t kLightShading = 3;
constexpr uint8_t kPlatformCursorAgain = 132;

// A file of the work folder: a bare name gets WorkFolder in front; empty stays empty.
std::string WorkFile(const std::string& name) {
    // The search is pinned to position 0 and so tests for a prefix: a name that already carries
    // the folder does not get it twice.
    if (name.empty() || name.rfind(WorkFolder, 0) == 0) return name;
    return WorkFilePath(name);
}

// Positive CalcErrorCode: a file drawing was cancelled (or failed) and the rest is left out.
bool Cancelled() { return CalcErrorCode > 0; }

// The colour that stands out against the plate: 15 on the dark plate, else 8.
uint16_t ContrastColour() { return PlateColour == 274 ? 15 : 8; }

// Pens of the file are ignored so that the whole drawing takes the colour of the current layer's
// pen.
void DrawInPen(const std::string& activeFile, uint8_t flags) {
    DrawVectorFile(WorkFile(activeFile), kCopy, GetPenColour(CurrentLayer), flags | kDrawIgnorePens);
}

void DrawInContrast(const std::string& activeFile) {
    DrawVectorFile(WorkFile(activeFile), kCopy, ContrastColour(), kContrastFlags);
}

void DrawWithTool(const std::string& name, uint8_t flags, uint16_t colour) {
    DrawVectorFileWithToolTestSeam(name, flags, colour);
}

void DrawReliefFileShaded(const std::string& name) {
    DrawReliefFileShadedHook(name);
}

// Corner marks, the relief, the stored guide lines and, unless the mode has bit 0x80,
// the plate outline over the relief: the start of the relief view modes.
void DrawReliefUnderPlateOutline(uint8_t mode) {
    DrawReliefCornerMarksHook();
    DrawCurrentReliefHook();
    DrawStoredGuideLines();
    if ((mode & kNoPlate) == 0) DrawPlate(false);
}

// Takes the mode with its bit 0x80 still set; the test must precede the switch, whose cases are
// bare mode numbers.
void DrawPlateForMode(uint8_t mode) {
    if ((mode & kNoPlate) != 0) return;
    switch (mode) {
        case 3: case 4: case 8: case 10: case 11: case 15: case 16:
            FillPlateRect();
            DrawPlateFrame(false);
            break;
        // No plate at this point; mode 7 draws its outline later, over the relief.
        case 7: case 18: case 23: case 25: case 127: break;
        default: DrawPlate(true); break;
    }
}

// Step 4 of DrawViewContent: what the view mode shows.
void DrawModeContent(const std::string& a, uint8_t mode, uint8_t flags) {
    // Switches on ViewMode, which is free of bit 0x80; the parameter mode still has it and serves
    // the relief cases that decide about the outline.
    switch (ViewMode) {
        case 0: RedrawAllLayers(flags); break;
        case 1: case 11: case 20: DrawInPen(a, flags); break;
        case 2:
            DrawOverlaysAndLayers(flags);
            CheckCurrentLayerTurnSense();
            break;
        case 3:
            DrawWorkLayers();
            DrawInContrast(a);
            DrawStoredPointMarks();
            break;
        case 4:
            // Sets CalcErrorCode to 0 first, so a positive value in the next test stems from this
            // drawing, and the contrast lines are then left out.
            DrawWorkLayersWithTool();
            if (!Cancelled()) DrawInContrast(a);
            break;
        case 5:
            DrawReliefFileShaded(WorkFile(kReliefWorkFile));
            DrawOverlaysAndLayers(flags);
            CheckCurrentLayerTurnSense();
            break;
        case 7: DrawReliefUnderPlateOutline(mode); break;
        case 8: DrawReliefSlopeShadedHook(); break;
        case 9:
            DrawCurrentReliefHook();
            DrawInPen(a, flags);
            break;
        case 10:
            DrawWorkLayers();
            DrawInContrast(a);
            break;
        case 12:
            DrawScanRasterHook();
            DrawOverlaysAndLayers(flags);
            CheckCurrentLayerTurnSense();
            break;
        case 13:
            DrawWithTool(WorkFile(a), 0, ContrastColour());
            if (!Cancelled()) DrawInContrast(a);
            break;
        case 14:
            DrawReliefFileShaded(WorkFile(kBackgroundPictureFile));
            DrawOverlaysAndLayers(flags);
            CheckCurrentLayerTurnSense();
            break;
        case 15:
            DrawReliefUnderPlateOutline(mode);
            DrawWorkLayers();
            DrawInContrast(a);
            break;
        case 16:
            DrawReliefUnderPlateOutline(mode);
            DrawInPen(a, flags);
            break;
        case 17:
            DrawReliefCornerMarksHook();
            DrawCurrentReliefHook();
            // Drawn a second time so that the marks also lie on top of the relief.
            DrawReliefCornerMarksHook();
            if ((mode & kNoPlate) == 0) DrawPlate(false);
            break;
        case 18: DrawCurrentReliefHook(); break;
        case 21:
        case 23:
            DrawStoredGuideLines();
            DrawGrid();
            DrawInPen(a, flags);
            break;
        case 22:
            DrawStoredGuideLines();
            DrawGrid();
            DrawWithTool(WorkFile(a), 0, ContrastColour());
            if (!Cancelled()) DrawInContrast(a);
            break;
        case 24:
            // DrawViewContent has taken bit 0x80 out of the flags, so here it is set for
            // DrawVectorFile on purpose and has nothing to do with the header.
            DrawVectorFile(WorkFile(a), kCopy, GetPenColour(CurrentLayer), flags | kDrawIgnorePens | 0x80);
            break;
        case 25:
            DrawReliefCornerMarksHook();
            DrawCurrentReliefHook();
            DrawStoredGuideLines();
            DrawStoredPointMarks();
            RedrawAllLayers(flags);
            break;
        default: break;  // 6, 19 and from 26 on: nothing
    }
}

// The order in which the work layers are drawn: 0 up to 15, or 15 down to 0.
int WorkLayerAt(const TSpecialCuttingParams& s, int i) { return s.Bytes52[1] == 0 ? i : kWorkLayerCount - 1 - i; }

}  // namespace

// ---- Redraw entry points -------------------------------------------------------------------

void RedrawView(const std::string& activeFile, uint8_t mode) {
    // A view that was set before keeps its requested rectangle; otherwise the whole plate is
    // shown, which also marks the view as initialised.
    if (ViewInitialised == 1) {
        SetViewWindow(ViewRequestRect);
        DrawViewContent(activeFile, mode, LayerDrawFlags);
    } else {
        RedrawInRect(activeFile, PlateRect, mode);
    }
}

void RedrawInRect(const std::string& activeFile, const TWorldRect& rect, uint8_t mode) {
    // The window comes first because the content is placed and clipped by it.
    SetViewWindow(rect);
    DrawViewContent(activeFile, mode, LayerDrawFlags);
    ViewInitialised = 1;
}

void RefreshView(uint8_t mode) {
    if (ViewInitialised == 1) {
        // Changes the local mode by reference, so the redraw below gets the background mode. The
        // other branch leaves this to ShowWorldRect, which makes the choice itself.
        ChooseBackgroundMode(mode);
        RedrawView("", mode);
    } else {
        ShowWorldRect(PlateRect, mode);
    }
}

void ShowWorldRect(const TWorldRect& rect, uint8_t mode) {
    ChooseBackgroundMode(mode);
    RedrawInRect("", rect, mode);
}

// Repeats the current mode without setting the window or choosing a background again. ViewMode
// holds no bit 0x80, so the plate is drawn as the mode wants it even if the last redraw left it
// out.
void RedrawForCursorMode() {
    const uint8_t flags = LayerDrawFlags | kKeepHeader;
    switch (ViewMode) {
        // Modes 3, 10 and 11 show a file besides the layers, so its name has to be given again;
        // the other modes drawn here pass an empty name.
        case 3: DrawViewContent(kReselectFile, 3, flags); break;
        case 10:
        case 11: DrawViewContent(kScratchFile, ViewMode, flags); break;
        // Mode 23 comes back as mode 2, and ViewMode is 2 from then on.
        case 23: DrawViewContent("", 2, flags); break;
        case 6:
        case 253:
        case 254: break;
        default: DrawViewContent("", ViewMode, flags); break;
    }
}

// ---- Content ---------------------------------------------------------------------------------

// Steps: 1 the plate by mode; 2 bit 0x80 of the flags keeps the header; 3 ViewMode;
// 4 the mode's content; 5 the active objects on top; 6 direction arrows and the header.
void DrawViewContent(const std::string& activeFile, uint8_t mode, uint8_t flags) {
    DrawPlateForMode(mode);
    const bool keepHeader = (flags & kKeepHeader) != 0;
    // Cleared before the flags go on to the file drawing, where bit 0x80 would be passed along:
    // 0x88 becomes 0x08.
    flags &= static_cast<uint8_t>(~kKeepHeader);
    // Must be stored before DrawModeContent, which switches on it; 0x85 gives ViewMode 5 while
    // mode keeps the bit.
    ViewMode = mode & static_cast<uint8_t>(~kNoPlate);
    DrawModeContent(activeFile, mode, flags);

    if (ActiveBufferInUse != 0) {
        DrawVectorFile(WorkFilePath(kActiveObjectsFile), kCopy, kColourActiveObjects, flags | kDrawIgnorePens);
        ActiveObjectsShown = 1;
    }
    // These modes draw the layers by way of RedrawAllLayers; mode 0 does so too but gets no
    // arrows.
    const bool arrowsMode = ViewMode == 2 || ViewMode == 5 || ViewMode == 12 || ViewMode == 14 || ViewMode == 25;
    if (arrowsMode && (DisplayFlags & kDisplayDirectionArrows) != 0 && LayerShown(CurrentLayer)) {
        DrawFileDirections(CurrentLayerFileName(), false);
        if (ActiveBufferInUse != 0) DrawFileDirections(WorkFilePath(kActiveObjectsFile), false);
    }
    if (!keepHeader) ClearHeader();
}

void RedrawAllLayers(uint8_t flags) {
    HideSoftwareCursor();
    DrawGrid();
    // An earlier cancellation would otherwise end the loop below after its first layer.
    CalcErrorCode = 0;
    if ((flags & kDrawWorkLayersInstead) != 0) {
        DrawWorkLayers();
        return;
    }
    // Layers above 50 are not drawn: a MaxLayer of 60 gives 50, one of 20 stays 20.
    const int last = std::min<int>(MaxLayer, 50);
    const auto drawLayer = [flags](int n) {
        if (LayerRecordCount[n] > 0 && LayerShown(n))
            DrawVectorFile(LayerFileName(n), kCopy, GetPenColour(static_cast<int16_t>(n)), flags);
    };
    for (int n = 0; n <= last; ++n) {
        // The current layer is held back and drawn after the loop, so that it lies over the
        // others.
        if (n == CurrentLayer) continue;
        drawLayer(n);
        if (Cancelled()) break;
    }
    // Left out after a cancellation, or when the current layer's number lies beyond the last one
    // drawn.
    if (CalcErrorCode < 1 && CurrentLayer <= last) drawLayer(CurrentLayer);
}

void DrawOverlaysAndLayers(uint8_t flags) {
    DrawStoredGuideLines();
    DrawStoredPointMarks();
    DrawSignTextsHook();
    // Comes last so that the layers lie over the guide lines, marks and texts; it also resets
    // CalcErrorCode, so a value set by those does not stop the layers.
    RedrawAllLayers(flags);
}

void DrawWorkLayers() {
    TSpecialCuttingParams s{};
    ReadParamSection(kSpecialCuttingSection, &s, sizeof s);
    HideSoftwareCursor();
    for (int i = 0; i < kWorkLayerCount; ++i) {
        // With Bytes52[1] at 0 the order is 0, 1, 2 and so on; otherwise i = 0 gives 15 and i = 15
        // gives 0. The layer drawn last lies on top.
        const int n = WorkLayerAt(s, i);
        // Bytes54 is indexed by the layer's number n, not by the drawing position i, so reversing
        // the order does not change which layers are shown.
        if (s.Bytes54[n] == 0 || !FileOrMatchExists(WLayerFileName(n))) continue;
        DrawVectorFile(WLayerFileName(n), kCopy, GetPenColour(static_cast<int16_t>(n)), 0);
    }
}

void DrawWorkLayersWithTool() {
    TSpecialCuttingParams s{};
    ReadParamSection(kSpecialCuttingSection, &s, sizeof s);
    CalcErrorCode = 0;
    HideSoftwareCursor();
    for (int i = 0; i < kWorkLayerCount; ++i) {
        const int n = WorkLayerAt(s, i);
        if (s.Bytes54[n] == 0) continue;
        DrawWithTool(WLayerFileName(n), s.Bytes52[0], GetPenColour(static_cast<int16_t>(n)));
        // CalcErrorCode stays positive for the caller, which tests it in mode 4.
        if (Cancelled()) break;
    }
}

// ---- Guide lines and point marks ------------------------------------------------------------------

void DrawGuideLine(bool vertical, int rop, uint16_t colour, float c) {
    // A value at or below kNoGuideLine marks an empty slot, not a position.
    if (c <= kNoGuideLine) return;
    SetDrawMode(rop, colour);
    if (vertical) {
        // Returns before the line style is changed, so nothing has to be restored. Written as a
        // negated range, the test also drops a value that is not a number.
        if (!(ViewMinX <= c && c <= ViewMaxX)) return;
        SetLineStyle(4, 0x3333, 1);
        const double offset = (static_cast<double>(c) - ViewMinX) * ViewScaleX;
        // With ViewMinX 10, a scale of 4 and c = 12 the line stands 8 pixels right of
        // GraphicArea.X1.
        const int sx = GraphicArea.X1 + static_cast<int>(std::nearbyint(offset));
        DrawLine(sx, GraphicArea.Y1, sx, GraphicArea.Y2);
    } else {
        if (!(ViewMinY <= c && c <= ViewMaxY)) return;
        const double offset = (static_cast<double>(c) - ViewMinY) * ViewScaleY;
        // World Y grows upwards and screen rows downwards, hence the subtraction: c = ViewMinY
        // falls on GraphicArea.Y2.
        const int sy = GraphicArea.Y2 - static_cast<int>(std::nearbyint(offset));
        DrawLine(GraphicArea.X1, sy, GraphicArea.X2, sy);
    }
    SetLineStyle(0, 0xFFFF, 1);
}

void DrawGuideLines(const TGuideLines& list, int rop) {
    if (list.Byte440 == 0) return;
    // The first empty slot ends the list, so positions must be stored without gaps: after 10, 25
    // and an empty slot, a fourth entry of 40 is not drawn.
    for (int i = 0; i < kGuideLineCount && list.Positions0[i] > kNoGuideLine; ++i)
        DrawGuideLine(true, rop, 1, list.Positions0[i]);
    for (int i = 0; i < kGuideLineCount && list.Positions220[i] > kNoGuideLine; ++i)
        DrawGuideLine(false, rop, 1, list.Positions220[i]);
}

void DrawStoredGuideLines() {
    TGuideLines list{};
    ReadParamSection(kGuideLineSection, &list, sizeof list);
    DrawGuideLines(list, kCopy);
}

void DrawStoredPointMarks() {
    TPathCheckMarks marks{};
    ReadParamSection(kPathCheckMarkSection, &marks, sizeof marks);
    if (marks.Count <= 0) return;
    SetDrawMode(kCopy, 13);
    // Keeps a stored count larger than the list from reading past the X and Y arrays.
    const int count = std::min<int>(marks.Count, kMaxPointMarks);
    for (int i = 0; i < count; ++i) DrawMarker(1, marks.X[i], marks.Y[i]);
}

// ---- Background ---------------------------------------------------------------------------------

uint8_t GetBackgroundState() {
    // Each background has two bits: the higher says that its display is switched on, the lower
    // that its file is large enough to hold data and, except for the scan, that the palette has at
    // least 31 colours. Relief switched on with a file of exactly 128 bytes gives 0x02, which is
    // not enough for ChooseBackgroundMode.
    uint8_t state = 0;
    const bool richPalette = NumPaletteColours >= 31;
    if ((DisplayFlags & kDisplayRelief) != 0) {
        state |= 0x02;
        if (GetFileSizeBytes(WorkFile(kReliefWorkFile)) > 128 && richPalette) state |= 0x01;
    }
    if ((DisplayFlags & kDisplayScan) != 0) {
        state |= 0x08;
        if (GetFileSizeBytes(WorkFile(kScanFile)) > 4) state |= 0x04;
    }
    if ((DisplayFlags & kDisplayBackgroundPicture) != 0) {
        state |= 0x20;
        if (GetFileSizeBytes(WorkFile(kBackgroundPictureFile)) > 128 && richPalette) state |= 0x10;
    }
    return state;
}

bool IsReliefLightShading() {
    TReliefDisplaySettings s{};
    ReadParamSection(kReliefDisplaySection, &s, sizeof s);
    return s.Bytes6[0] == kLightShading;
}

void ChooseBackgroundMode(uint8_t& mode) {
    const uint8_t state = GetBackgroundState();
    // Both bits of a pair are needed, and the order sets the rank: relief, then scan, then
    // picture. A relief that is switched on but has no usable file lets the scan have its turn.
    if ((state & 0x03) == 0x03) {
        if (IsReliefLightShading()) {
            SetReliefPaletteKind(kReliefGreyUp);
        } else {
            SetBackgroundPicturePalette();
        }
        // Replaces the caller's mode as a whole, so a bit 0x80 asking for no plate is lost, as it
        // is in the two branches below.
        mode = 5;
    } else if ((state & 0x0C) == 0x0C) {
        mode = 12;
    } else if ((state & 0x30) == 0x30) {
        SetBackgroundPicturePalette();
        mode = 14;
    } else {
        // Without a background the caller's mode stays, cut to its low five bits: 0x82 becomes 2.
        mode &= 0x1F;
        ApplyScreenColourScheme();
        LastCursorShape = 0;
        // Returns here so that LastCursorShape keeps the 0 and does not get the value set for the
        // background modes.
        return;
    }
    LastCursorShape = kPlatformCursorAgain;
}

// ---- Active objects -----------------------------------------------------------------------------------

void ClearActiveObjectsView() {
    if (ActiveBufferInUse == 0) return;
    // Taken while the active objects still exist, since both branches below clear them.
    TakeUndoSnapshot(kUndoCurrentLayer | kUndoActiveObjects);
    HideSoftwareCursor();
    if (TotalLayerRecordCount() > kLargeDrawing) {
        // The objects' file must be drawn before it is cleared. Painting them in the plate colour
        // spares the full redraw, but also covers whatever they cross until the next one.
        DrawVectorFile(WorkFilePath(kActiveObjectsFile), kCopy, PlateColour, 0);
        ClearActiveObjects();
    } else {
        // Cleared before the redraw, which would otherwise paint the objects again. Exactly 20000
        // records still take this branch.
        ClearActiveObjects();
        RefreshView(2);
    }
}

}  // namespace zevo
