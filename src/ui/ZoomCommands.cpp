/*
 * Turns zoom and pan requests into a world rectangle that is handed to RedrawInRect. The mode byte
 * does double duty: the redraw gets it as its mode, and ZoomToExtents also reads it as the kind
 * that selects which layers, files or objects are measured. Extents start from an inverted empty
 * rectangle and grow by widening or uniting, so sources with nothing in them drop out. The view
 * window and PlateRect are shared state; zooming out, by rectangle or by factor and the menu
 * commands show the plate first while ViewInitialised is not 1.
 */
#include "core/WorkFiles.h"
#include "core/LayerVisibility.h"
#include "ui/ZoomCommands.h"

#include <cstring>

#include "core/ActiveObjects.h"
#include "core/GeneralSettings.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/VectorFileServices.h"
#include "ui/ChoiceMenus.h"
#include "ui/GraphicToolbar.h"
#include "ui/PointInput.h"
#include "ui/RedrawModes.h"
#include "ui/StatusLine.h"
#include "ui/ViewFurniture.h"

namespace zevo {

// Asked for the text objects' bounds by kinds 2, 5, 14 and 25; while it is not filled, text adds
// nothing.
Hook<void(int16_t, TExtentsPair2D&)> TextObjectsBoundsHook;
Hook<void(TWorldRect&)> ScanExtentHook;

void ResetZoomCommands() {
}

namespace {

constexpr uint8_t kNoPlate = 0x80;         // bit of a view mode and of a kind
constexpr uint8_t kPadUntilClosed = 0x20;  // bit of PanView's mode
constexpr uint8_t kFamilyLayers = 0;
constexpr uint8_t kFamilyWorkLayers = 1;
// Share of the window moved per pan step; 0.7 leaves 30 % of the old view visible as an overlap.
constexpr float kPanStep = 0.7f;
// Half size of the new window in old window sizes, so 1.5 makes it three times as wide and high.
constexpr float kZoomOutHalf = 1.5f;
constexpr uint8_t kNoActiveObjectsItem = 255;  // ChooseZoomFactor's flag without item 2

constexpr int16_t kViewSection = 3;
constexpr uint16_t kViewSectionSize = 120;
constexpr uint16_t kPlateRectOffset = 14;
constexpr uint16_t kPlateMarginsOffset = 32;

// The minima start at the top sentinel and the maxima at the bottom one, so the first point
// widened in replaces all four sides and a union with this rectangle leaves the other unchanged.
TWorldRect EmptyRect() {
    TWorldRect r;
    r.X1 = r.Y1 = kEmptyExtent;
    r.X2 = r.Y2 = -kEmptyExtent;
    return r;
}

// A rectangle worth fitting: wider and higher than nothing.
bool HasExtent(const TWorldRect& r) { return r.X2 > r.X1 && r.Y2 > r.Y1; }

// The Op fields travel along with the coordinates, here and in PairOf, so a round trip through
// UnionBounds2DPair keeps whatever that call puts there.
TWorldRect RectOf(const TExtentsPair2D& p) {
    TWorldRect r;
    r.Op1 = p.Min.Op;
    r.X1 = p.Min.X;
    r.Y1 = p.Min.Y;
    r.Op2 = p.Max.Op;
    r.X2 = p.Max.X;
    r.Y2 = p.Max.Y;
    return r;
}

TExtentsPair2D PairOf(const TWorldRect& r) {
    TExtentsPair2D p{};
    p.Min = TVectorRecord2D{r.Op1, r.X1, r.Y1};
    p.Max = TVectorRecord2D{r.Op2, r.X2, r.Y2};
    return p;
}

// a := the union of a and b (the smaller minima, the larger maxima).
void Unite(TWorldRect& a, const TWorldRect& b) {
    TExtentsPair2D out = PairOf(a);
    UnionBounds2DPair(PairOf(a), PairOf(b), out);
    a = RectOf(out);
}

// The tests are independent, not else-if: the first point put into an empty rectangle has to set
// both the minimum and the maximum. With x = 5, X1 and X2 both become 5.
void Widen(TWorldRect& r, float x, float y) {
    if (x < r.X1) r.X1 = x;
    if (x > r.X2) r.X2 = x;
    if (y < r.Y1) r.Y1 = y;
    if (y > r.Y2) r.Y2 = y;
}

// A file of the work folder: a bare name gets WorkFolder in front; empty stays empty.
std::string WorkFile(const std::string& name) {
    // rfind with position 0 is a prefix test. It lets callers such as ActiveObjectsExtents pass a
    // name that already has the folder without getting it twice.
    if (name.empty() || name.rfind(WorkFolder, 0) == 0) return name;
    return WorkFilePath(name);
}

// The 2D extents of a vector file (recompute: from its points, else an extents head is
// taken as it stands); a missing file or an empty name has none, without an error box.
TWorldRect FileExtents(const std::string& name, bool recompute) {
    const std::string file = WorkFile(name);
    if (file.empty() || !FileOrMatchExists(file)) return EmptyRect();
    TExtentsPair2D pair{};
    GetFileBoundsPair2DBuffered(file, recompute, pair);
    return RectOf(pair);
}

// The active objects' extents from their points while objects are active and the buffer
// holds records, else empty.
TWorldRect ActiveObjectsExtents() {
    const std::string file = WorkFilePath(kActiveObjectsFile);
    if (ActiveBufferInUse == 0 || GetRecordCount(file) <= 0) return EmptyRect();
    return FileExtents(file, true);
}

// The extents of the relief working file from its header, without the Z origin; empty
// without a relief (its header would read as zeros and give a 0.1 mm square at the origin).
TWorldRect ReliefExtents() {
    if (!ReliefFilePresent(ReliefFileName)) return EmptyRect();
    TExtentsPair pair{};
    GetCurrentReliefExtents(pair, false);
    TWorldRect r;
    r.Op1 = pair.Min.Op;
    r.X1 = pair.Min.X;
    r.Y1 = pair.Min.Y;
    r.Op2 = pair.Max.Op;
    r.X2 = pair.Max.X;
    r.Y2 = pair.Max.Y;
    return r;
}

TWorldRect TextObjectsExtents() {
    if (!TextObjectsBoundsHook.IsFilled()) return EmptyRect();
    TExtentsPair2D pair{};
    // The pair has to be initialised before the hook is called, because zeros would otherwise
    // count as a point at the origin.
    InitBounds2D(pair);
    TextObjectsBoundsHook(-1, pair);
    return RectOf(pair);
}


std::string FamilyFileName(uint8_t family, int n) {
    switch (family) {
        case 0: return LayerFileName(n);
        case 1: return WLayerFileName(n);
        case 2: return PLayerFileName(n);
        default: return "";
    }
}

// Widens rect by the op 10, 11, 12, 17 and 18 records of one file, read in blocks.
void WidenByFile(const std::string& name, TWorldRect& rect) {
    RecordBufferHold buffer;
    uint8_t channel = 0;
    OpenChannel(name, 1, channel, 0);
    // Channel 0 means the open failed; rect keeps what earlier files gave it and there is nothing
    // to close.
    if (channel == 0) return;
    uint16_t read = 0;
    do {
        ReadChannel(channel, kBlockRecords, read);
        for (uint16_t i = 0; i < read; ++i) {
            const TVectorRecord& r = RecordBuffer[i];
            switch (r.Op) {
                case op::Point:
                case op::ContourStart:
                case op::Point3D:
                case op::SplineEdge:
                case op::SplinePoint: Widen(rect, r.X, r.Y); break;
                default: break;
            }
        }
    } while (read == kBlockRecords);
    CloseChannel(channel);
}

// Exact float comparison works here because the sentinels are assigned, never calculated. One
// point is enough to replace all four.
bool AnySideEmpty(const TWorldRect& r) {
    return r.X1 == kEmptyExtent || r.Y1 == kEmptyExtent || r.X2 == -kEmptyExtent || r.Y2 == -kEmptyExtent;
}

// The rectangle about c with the half sizes f x (the plate's width and height).
TWorldRect PlateScaled(float f) {
    const float cx = (PlateRect.X1 + PlateRect.X2) / 2;
    const float cy = (PlateRect.Y1 + PlateRect.Y2) / 2;
    // f multiplies the full plate width but gives a half size, so 0.5 shows exactly the plate and
    // 1.0 an area twice as wide and high.
    const float hx = f * (PlateRect.X2 - PlateRect.X1);
    const float hy = f * (PlateRect.Y2 - PlateRect.Y1);
    TWorldRect r;
    r.X1 = cx - hx;
    r.Y1 = cy - hy;
    r.X2 = cx + hx;
    r.Y2 = cy + hy;
    return r;
}

void ShowPlateBeforeFirstView(const std::string& activeFile, uint8_t mode) {
    if (ViewInitialised != 1) RedrawInRect(activeFile, PlateRect, mode);
}

// The rectangle a view mode's extents come from, by kind AND 0x7F.
TWorldRect ExtentsOfKind(const std::string& activeFile, uint8_t kind) {
    TWorldRect rect = EmptyRect();
    switch (kind & 0x7F) {
        // The family constants carry no kNoPlate bit, so hidden or blank layers yield the plate
        // here instead of an empty rectangle.
        case 0: ComputeVisibleExtents(kFamilyLayers, rect); break;
        case 1:
        case 11: rect = FileExtents(activeFile, false); break;
        case 2:
        case 5:
        case 14:
        case 25:
            ComputeVisibleExtents(kFamilyLayers, rect);
            Unite(rect, TextObjectsExtents());
            Unite(rect, ActiveObjectsExtents());
            // With the plate united in, these kinds show at least the whole plate, and more where
            // objects lie outside it.
            Unite(rect, PlateRect);
            break;
        case 3:
        case 4:
        case 10: ComputeVisibleExtents(kFamilyWorkLayers, rect); break;
        case 7:
        case 8:
        case 17: rect = ReliefExtents(); break;
        case 9:
            rect = FileExtents(activeFile, false);
            Unite(rect, ReliefExtents());
            break;
        case 12: {
            ComputeVisibleExtents(kFamilyLayers, rect);
            TWorldRect scan = EmptyRect();
            ScanExtentHook(scan);
            Unite(rect, scan);
            break;
        }
        case 13: rect = ActiveObjectsExtents(); break;
        case 15:
            rect = ReliefExtents();
            {
                TWorldRect work;
                // work needs no initial value, since ComputeVisibleExtents resets it first.
                // Without any work-layer points it returns the plate, which then joins the relief.
                ComputeVisibleExtents(kFamilyWorkLayers, work);
                Unite(rect, work);
            }
            break;
        case 16:
            rect = ReliefExtents();
            Unite(rect, FileExtents(activeFile, false));
            break;
        // Unlike kinds 1 and 11, which accept an extents head as it stands, this kind measures the
        // points themselves.
        case 21: rect = FileExtents(activeFile, true); break;
        case 23:
        case 24: rect = PlateRect; break;
        default: break;  // 6, 18, 19, 20, 22, 26 and above: nothing to show
    }
    return rect;
}

// Moves the view window by 70 % of its size in the directions of a pad code; false when
// no direction could move (its edge has already passed the plate's edge).
bool PanRect(int16_t code, TWorldRect& r) {
    r.X1 = ViewMinX;
    r.Y1 = ViewMinY;
    r.X2 = ViewMaxX;
    r.Y2 = ViewMaxY;
    const float dx = kPanStep * (r.X2 - r.X1);
    const float dy = kPanStep * (r.Y2 - r.Y1);
    // Codes 1 to 9 lie like a keypad with 1 at the top left: 1 to 3 go up, 7 to 9 down, and the
    // corners move on both axes.
    const bool up = code >= 1 && code <= 3;
    const bool down = code >= 7 && code <= 9;
    const bool left = code == 1 || code == 4 || code == 7;
    const bool right = code == 3 || code == 6 || code == 9;
    bool moved = false;
    auto shiftX = [&](float d) {
        r.X1 += d;
        r.X2 += d;
        moved = true;
    };
    auto shiftY = [&](float d) {
        r.Y1 += d;
        r.Y2 += d;
        moved = true;
    };
    // Each axis is tested on its own, so a corner code can still move along one axis when the
    // other is blocked. A window from 0 to 100 on a plate ending at 150 moves right to 70..170;
    // the next step right is refused because 170 is past 150.
    if (right && !(r.X2 > PlateRect.X2)) shiftX(dx);
    if (left && !(r.X1 < PlateRect.X1)) shiftX(-dx);
    if (up && !(r.Y2 > PlateRect.Y2)) shiftY(dy);
    if (down && !(r.Y1 < PlateRect.Y1)) shiftY(-dy);
    return moved;
}

// One run of the pad; returns its code.
int16_t RunPadOnce(const std::string& activeFile, uint8_t mode) {
    int16_t code = 0;
    RunViewPad(code);
    switch (code) {
        case 1:
        case 2:
        case 3:
        case 4:
        case 6:
        case 7:
        case 8:
        case 9: {
            TWorldRect r;
            // When both directions are blocked nothing is redrawn, but the code is still returned,
            // so the loop in PanView goes on.
            if (PanRect(code, r)) RedrawInRect(activeFile, r, mode);
            break;
        }
        case 5: RedrawView(activeFile, mode); break;
        case 10: ZoomByRectangle(activeFile, mode); break;
        case 11: ZoomOutView(activeFile, mode); break;
        case 12: ZoomToExtents(activeFile, mode); break;
        case 13: RedrawInRect(activeFile, PlateRect, mode); break;
        default: break;
    }
    return code;
}

}  // namespace

// ---- Extents -----------------------------------------------------------------------------

void ComputeVisibleExtents(uint8_t kind, TWorldRect& rect) {
    rect = EmptyRect();
    // The low two bits pick the file family; 3 reads no files and leaves rect empty for the plate
    // rule below. For example, 0x81 measures the work layers and stays empty if they hold no
    // points.
    const uint8_t family = kind & 3;
    if (family != 3) {
        RecordBufferHold buffer;  // one buffer for every layer file read, not one each
        for (int n = 0; n <= MaxLayer; ++n) {
            if (!LayerShown(n)) continue;
            const std::string name = FamilyFileName(family, n);
            if (FileOrMatchExists(name)) WidenByFile(name, rect);
        }
    }
    if ((kind & kNoPlate) == 0 && AnySideEmpty(rect)) rect = PlateRect;
}

// ---- Zooms ------------------------------------------------------------------------------

void ZoomByRectangle(const std::string& activeFile, uint8_t mode) {
    ShowPlateBeforeFirstView(activeFile, mode);
    TWorldRect rect;
    bool picked = false;
    PickWorldRectangle(rect, picked);
    if (picked) {
        RedrawInRect(activeFile, rect, mode);
    } else {
        ClearHeaderArea();
    }
}

void ZoomOutView(const std::string& activeFile, uint8_t mode) {
    ShowPlateBeforeFirstView(activeFile, mode);
    const float cx = (ViewMinX + ViewMaxX) / 2;
    const float cy = (ViewMinY + ViewMaxY) / 2;
    // A window from 0 to 100 has its centre at 50 and hx = 150, giving -100 to 200. The plate sets
    // no limit here.
    const float hx = kZoomOutHalf * (ViewMaxX - ViewMinX);
    const float hy = kZoomOutHalf * (ViewMaxY - ViewMinY);
    TWorldRect rect;
    rect.X1 = cx - hx;
    rect.Y1 = cy - hy;
    rect.X2 = cx + hx;
    rect.Y2 = cy + hy;
    RedrawInRect(activeFile, rect, mode);
}

void ZoomToExtents(const std::string& activeFile, uint8_t kind) {
    const TWorldRect rect = ExtentsOfKind(activeFile, kind);
    // The view stays as it is when the extents lack width or height, as with a single point or one
    // horizontal line.
    if (HasExtent(rect)) RedrawInRect(activeFile, rect, kind);
}

void ZoomOutCommand(uint8_t mode) {
    if (ViewInitialised != 1) ShowWorldRect(PlateRect, mode);
    // The background choice comes after the first view is set up and before the zoom draws, an
    // order the three commands share.
    ChooseBackgroundMode(mode);
    ZoomOutView("", mode);
}

void ZoomByRectangleCommand(uint8_t mode) {
    if (ViewInitialised != 1) ShowWorldRect(PlateRect, mode);
    ChooseBackgroundMode(mode);
    ZoomByRectangle("", mode);
}

void ZoomToExtentsCommand(uint8_t kind) {
    if (ViewInitialised != 1) ShowWorldRect(PlateRect, kind);
    ChooseBackgroundMode(kind);
    ZoomToExtents("", kind);
}

void ChooseZoomFactor(const std::string& activeFile, uint8_t mode, uint8_t flag) {
    // Half sizes of the view in plate sizes for "10%" ... "500%".
    static constexpr float kFactors[7] = {5.0f, 2.0f, 1.0f, 0.6666f, 0.5f, 0.2f, 0.1f};
    static constexpr const char* kPercentItems[7] = {"10%", "25%", "50%", "75%", "100%", "250%", "500%"};
    constexpr uint8_t kRedText = 0x14;
    constexpr uint8_t kGreyText = 0x13;

    ShowPlateBeforeFirstView(activeFile, mode);
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    const TScreenRect& zoomIn = GraphicToolbarButtons[kToolbarZoomInButton];
    menu.X = zoomIn.X1;
    menu.Y = zoomIn.Y2;
    menu.Items[0] = GetMessageText(2302, -40);
    menu.Items[1] = GetMessageText(2303, -40);
    for (int i = 0; i < 7; ++i) menu.Items[2 + i] = kPercentItems[i];
    // Only the look of item 2 is set here. Choosing it is handled below, where flag 255 returns at
    // once and an empty extent causes no redraw.
    menu.ItemStates[1] = (ActiveBufferInUse != 0 && flag < kNoActiveObjectsItem) ? kRedText : kGreyText;
    RunChoiceMenu(menu);

    const int16_t choice = menu.Choice;
    if (choice == 1) {
        ChooseBackgroundMode(mode);
        ZoomToExtents(activeFile, mode);
    } else if (choice == 2) {
        if (flag >= kNoActiveObjectsItem) return;
        ChooseBackgroundMode(mode);
        const TWorldRect rect = ActiveObjectsExtents();
        if (HasExtent(rect)) RedrawInRect(activeFile, rect, mode);
    } else if (choice >= 3 && choice <= 9) {
        ChooseBackgroundMode(mode);
        // Choices count from 1 and the percentages start at item 3, hence the offset: choice 5 is
        // "50%" and takes kFactors[2] = 1.0, a view two plates wide. kFactors and kPercentItems
        // must keep the same order.
        RedrawInRect(activeFile, PlateScaled(kFactors[choice - 3]), mode);
    }
}

void PanView(const std::string& activeFile, uint8_t mode) {
    if (mode & kPadUntilClosed) {
        // The bit must go before mode is passed on, because ExtentsOfKind masks only 0x80: 0x22
        // would be read as kind 34, which has no extents, instead of kind 2.
        mode &= static_cast<uint8_t>(~kPadUntilClosed);
        RedrawInRect(activeFile, PlateRect, mode);
        // The pad reopens after every action until it returns code 0.
        while (RunPadOnce(activeFile, mode) != 0) {
        }
    } else {
        RunPadOnce(activeFile, mode);
    }
}

// ---- Plate settings -------------------------------------------------------------------

void SavePlateSettings() {
    uint8_t section[kViewSectionSize] = {};
    // The section is read first so that its other bytes survive the write; only the two rectangles
    // are replaced. Bytes the read does not fill are written as zeros.
    ReadParamSection(kViewSection, section, sizeof section);
    // The rectangles are stored as raw memory, so the layout of TWorldRect is also the stored
    // format. Between offsets 14 and 32 there are 18 bytes for the first one; a larger struct
    // would have its end overwritten by the margins.
    std::memcpy(section + kPlateRectOffset, &PlateRect, sizeof(TWorldRect));
    std::memcpy(section + kPlateMarginsOffset, &PlateMargins, sizeof(TWorldRect));
    WriteParamSection(kViewSection, section, sizeof section);
    UpdateTitleLine(kProgramVersion);
}

}  // namespace zevo
