/*
 * Runs a menu of operations on the layout, for the current layer or all layers, and can move the
 * layout so that a chosen point of the plate lies on the origin. LayoutAllLayers holds the scope
 * between passes of the menu loop, and BuildLayoutMenu and RunLayoutItem both read it. Operations
 * that take scope flags are preceded by PrepareLayoutChange, which has to come before the first
 * change. The plate move combines PlateReferenceCode, PlateReferenceMove and MoveLayoutScope.
 */
#include "signs/LayoutFunctions.h"

#include <cmath>

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/Messages.h"
#include "core/ScreenPixels.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "editing/DrawingArrays.h"
#include "editing/LayoutTransforms.h"
#include "editing/MirrorRotateScale.h"
#include "editing/RecordTransforms.h"
#include "text/TextModeChoosers.h"
#include "text/TextObjects.h"
#include "ui/RedrawModes.h"

namespace zevo {

TestSeam<void(TChoiceMenu& menu)> RunLayoutMenuTestSeam{RunChoiceMenu};
TestSeam<void(const std::string& title, uint8_t& alignment)> ChoosePlateReferenceTestSeam{ShowTextLinePanel};

namespace {

constexpr int16_t kMsgLayoutTitle = 2399;
constexpr int16_t kMsgLayoutHint1 = 2397;
constexpr int16_t kMsgLayoutHint2 = 2398;
constexpr int16_t kMsgCurrentLayerScope = 748;
constexpr int16_t kMsgAllLayersScope = 749;
constexpr int16_t kMsgReferenceTitle = 245;
constexpr uint8_t kAllLayersState = 65;
constexpr uint8_t kCurrentLayerState = 17;
constexpr uint8_t kShowPlate = 2;
// The drawing arrays of the layout: layer files and sign texts.
constexpr uint8_t kLayoutArrayMode = 4;
// Edges moved by float amounts seldom land exactly on 0, so this much counts as lying there.
constexpr float kOnOrigin = 0.001f;

// Horizontal places of an alignment code (bits 0-5).
constexpr uint8_t kLeft = 12;
// The two top bits hold the vertical place, 1 bottom, 2 centre, 3 top, so 154 is 26 + 2 * 64, the
// centre in both directions.
constexpr uint8_t kCentre = 26;
constexpr uint8_t kRight = 18;

struct TLayoutItem {
    int16_t caption;
    const char* picture;
};
// Items 2 ... 16.
constexpr TLayoutItem kItems[15] = {
    {2400, "Spiegeln"},    {2401, "MassX"},     {2402, "MassY"},       {2403, "SkalierProz"}, {2404, "VerzerrX"},
    {2405, "VerzerrY"},    {2406, "VerzerrProz"}, {2407, "VerzerrXYZ"}, {112, "SchiebeXY"},    {2408, "BezugsPosXY"},
    {2488, "BEZUGPRAST"},  {2409, "Reihe"},     {2410, "Drehen"},      {2003, "DreheWagger"}, {2004, "DreheSenkr"}};

bool AllLayers() { return LayoutAllLayers == 1; }

// 1 at the minimum, 2 at the centre, 3 at the maximum, 0 none.
int AxisPlace(float lo, float hi) {
    // The minimum wins when several places lie on the origin, as for an axis from 0 to 0.
    if (std::fabs(lo) < kOnOrigin) return 1;
    if (std::fabs((lo + hi) / 2) < kOnOrigin) return 2;
    if (std::fabs(hi) < kOnOrigin) return 3;
    return 0;
}

// The active objects back and an undo snapshot of the scope with the sign texts.
void PrepareLayoutChange(bool all) {
    // The snapshot comes second so that it also holds the objects just put back.
    PutActiveObjectsBack();
    TakeUndoSnapshot(static_cast<uint16_t>(kUndoSignTexts | (all ? kUndoAllLayers : kUndoCurrentLayer)));
}

// The flags of the transforms whose all-layers variant adds a bit value.
uint8_t Scoped(uint8_t allValue, uint8_t currentValue) { return AllLayers() ? allValue : currentValue; }

void RunLayoutItem(int16_t choice) {
    switch (choice) {
        case 1: LayoutAllLayers = AllLayers() ? 0 : 1; return;
        case 2: MirrorLayout(); return;
        case 3: case 4: case 6: case 7: case 8: {
            // Indexed by the choice itself; the places 0, 1, 2 and 5 are fillers, as those choices
            // do not come here.
            static constexpr uint8_t kKinds[9] = {0, 0, 0, kSizeWidth, kSizeHeight, 0, kDistortWidth, kDistortHeight,
                                                  kDistortPercentX};
            const uint8_t kind = kKinds[choice];
            PrepareLayoutChange(AllLayers());
            SizeLayout(Scoped(static_cast<uint8_t>(kind | kLayoutAll), kind));
            return;
        }
        case 5: ScaleDrawingPercent(); return;
        case 9: ScaleDrawingXYZ(); return;
        case 10:
            PrepareLayoutChange(AllLayers());
            MoveLayoutXY(Scoped(kMoveBy | kLayoutAll, kMoveBy));
            return;
        case 11:
            PrepareLayoutChange(AllLayers());
            MoveLayoutXY(Scoped(kMoveTo | kLayoutAll, kMoveTo));
            return;
        case 12: MoveToPlateReference(); return;
        case 13:
            ShowDrawingArrayMenu(kLayoutArrayMode);
            UpdateLayerRecordCounts();
            return;
        case 14:
            PrepareLayoutChange(AllLayers());
            // The flag pairs here and in the next two cases differ by 16, which marks all layers:
            // 9 + 16 is 25.
            RotateLayout(Scoped(25, 9));
            return;
        case 15:
            PrepareLayoutChange(AllLayers());
            RotateLayout(Scoped(22, 6));
            return;
        case 16:
            PrepareLayoutChange(AllLayers());
            RotateLayout(Scoped(23, 7));
            return;
        default: return;
    }
}

}  // namespace

void BuildLayoutMenu(TChoiceMenu& menu, TChoiceMenuInfoLines& hints) {
    InitChoiceMenu(menu);
    menu.X = CursorX;
    menu.Y = static_cast<int16_t>(CursorY - 32);
    menu.Title = GetMessageText(kMsgLayoutTitle, -39);
    for (auto& line : hints) line = "";
    hints[0] = GetMessageText(kMsgLayoutHint1, -39);
    hints[1] = GetMessageText(kMsgLayoutHint2, -39);
    // The menu keeps a pointer, so the hints must live until it has run; RunLayoutFunctions
    // declares them outside its loop.
    menu.InfoLines = &hints;
    SetChoiceMenuPicture("LayoutFu", 80, 64, menu);
    if (AllLayers()) {
        menu.Items[0] = GetMessageText(kMsgAllLayersScope, -39);
        menu.ItemPictures[0] = "LayerNummer";
    } else {
        menu.Items[0] = GetMessageText(kMsgCurrentLayerScope, -39) + " #" + std::to_string(CurrentLayer);
        menu.ItemPictures[0] = "AktLayerNr";
    }
    // Entry i is choice i + 2 in RunLayoutItem: entry 10 is choice 12, the plate reference. A
    // change of order has to be made in both places.
    for (int i = 0; i < 15; ++i) {
        menu.Items[i + 1] = GetMessageText(kItems[i].caption, -39);
        menu.ItemPictures[i + 1] = kItems[i].picture;
    }
    SetChoiceMenuStates(menu, AllLayers() ? kAllLayersState : kCurrentLayerState);
}

void RunLayoutFunctions() {
    TChoiceMenuInfoLines hints;
    for (;;) {
        TChoiceMenu menu;
        BuildLayoutMenu(menu, hints);
        RunLayoutMenuTestSeam(menu);
        if (menu.Choice < 1) return;
        RunLayoutItem(menu.Choice);
    }
}

// Codes the plate point that lies on the origin: a plate from 0 to 200 and 0 to 100 gives 12 + 64
// = 76, its lower left corner. The result is 0 when either axis has none of its three places
// there.
uint8_t PlateReferenceCode(const TWorldRect& plate) {
    const int h = AxisPlace(plate.X1, plate.X2);
    const int v = AxisPlace(plate.Y1, plate.Y2);
    if (h == 0 || v == 0) return 0;
    static constexpr uint8_t kHorizontal[3] = {kLeft, kCentre, kRight};
    return static_cast<uint8_t>(kHorizontal[h - 1] + 64 * v);
}

// For a plate from 0 to 200 and 0 to 100, code 154 gives the move -100 and -50, after which
// PlateReferenceCode returns 154. An unknown horizontal or vertical part moves nothing along its
// axis, so code 0 leaves the layout in place.
void PlateReferenceMove(const TWorldRect& plate, uint8_t code, float& dx, float& dy) {
    const float x1 = plate.X1, y1 = plate.Y1, x2 = plate.X2, y2 = plate.Y2;
    switch (code & 0x3F) {
        case kLeft: dx = -x1; break;
        case kRight: dx = -x2; break;
        case kCentre: dx = -(x1 + x2) / 2; break;
        default: dx = 0; break;
    }
    switch (code >> 6) {
        case 1: dy = -y1; break;
        case 2: dy = -(y1 + y2) / 2; break;
        case 3: dy = -y2; break;
        default: dy = 0; break;
    }
}

void MoveLayoutScope(bool allLayers, float dx, float dy) {
    const int first = allLayers ? 0 : CurrentLayer;
    const int last = allLayers ? MaxLayer : CurrentLayer;
    for (int layer = first; layer <= last; ++layer) {
        const std::string name = LayerFileName(layer);
        // Arcs, circles and rectangles move with their points; pens and tool records stay.
        if (FileExistsPlain(name)) TransformRecordFile(name, MoveMap(dx, dy));
    }
    const TVectorRecord2D amount{0, dx, dy};
    const TVectorRecord2D centre{0, 0, 0};
    // The sign texts are not in the layer files and are moved separately, with layer -1 standing
    // for all.
    MoveOrResizeLayerTexts(static_cast<int16_t>(allLayers ? -1 : CurrentLayer), amount, centre, kTextMove);
}

void MoveToPlateReference() {
    const uint8_t current = PlateReferenceCode(PlateRect);
    uint8_t chosen = current;
    ChoosePlateReferenceTestSeam(GetMessageText(kMsgReferenceTitle, -39), chosen);
    // Comes before PrepareLayoutChange, so an unchanged choice costs no undo snapshot.
    if (chosen == current) return;
    float dx = 0, dy = 0;
    PlateReferenceMove(PlateRect, chosen, dx, dy);
    const bool all = AllLayers();
    PrepareLayoutChange(all);
    MoveLayoutScope(all, dx, dy);
    // The plate follows whatever the scope is. The move was computed from its old edges, so the
    // chosen point now lies on the origin.
    PlateRect.X1 = PlateRect.X1 + dx;
    PlateRect.Y1 = PlateRect.Y1 + dy;
    PlateRect.X2 = PlateRect.X2 + dx;
    PlateRect.Y2 = PlateRect.Y2 + dy;
    ShowWorldRect(PlateRect, kShowPlate);
}

}  // namespace zevo
