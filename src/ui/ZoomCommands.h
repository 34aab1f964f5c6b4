// The commands that change what part of the drawing the view shows: zoom to a picked
// window, zoom out, zoom to the extents of what a view mode shows, the menu of fixed
// zoom factors relative to the plate, the pan pad, and storing the plate settings.
//
// Every zoom computes a world rectangle and ends in RedrawInRect (ui/RedrawModes.h),
// which fits it into the graphics area and redraws with the view mode the caller gives.
// Extents are 2D extents pairs read as world rectangles (X1, Y1 the minimum, X2, Y2 the
// maximum); the empty pair has the minimum 100000 and the maximum -100000, and a
// rectangle is used only when X2 > X1 and Y2 > Y1: an empty or flat result changes
// nothing.
//
// The active file is a file of the work folder (a bare name gets WorkFolder in front);
// an empty name, or a file that does not exist, has no extents.
//
// Cells read here from other modules: PlateRect, PlateMargins and the view window
// (ui/ViewTransform.h), ViewInitialised (ui/RedrawModes.h), MaxLayer (core/VectorChannels.h),
// LayerShown (core/LayerVisibility.h), ActiveBufferInUse (core/UndoStore.h),
// GraphicToolbarButtons (ui/GraphicToolbar.h).
#pragma once

#include <cstdint>
#include <string>

#include "core/Hook.h"
#include "core/VectorRecords.h"
#include "ui/ViewTransform.h"

namespace zevo {

// ---- Hooks of other modules (nullptr: no extents) ---------------------------------------

// The 2D extents of the text objects of a layer (negative: of all layers); the sign-text
// module fills it.
extern Hook<void(int16_t layer, TExtentsPair2D& pair)> TextObjectsBoundsHook;
// The extent of the scan raster (the image folder; empty: no extent).
extern Hook<void(TWorldRect& rect)> ScanExtentHook;

// ---- Extents -----------------------------------------------------------------------------

// The extents of the op 10, 11, 12, 17 and 18 records of the visible layers 0 ... MaxLayer
// of one file family, kind AND 3: 0 "Layer" n, 1 "WLayer" n, 2 "PLayer" n, 3 none. Missing
// files are passed over. Without bit 0x80 in kind, extents that are still empty on any
// side become PlateRect.
void ComputeVisibleExtents(uint8_t kind, TWorldRect& rect);

// ---- Zooms ------------------------------------------------------------------------------

// The user spans a rectangle (PickWorldRectangle); picked: RedrawInRect (activeFile,
// rectangle, mode); cancelled: the header is cleared and the view stays. Before the
// first view the plate is shown first.
void ZoomByRectangle(const std::string& activeFile, uint8_t mode);
// The view three times as wide and high about its centre. Before the first view the
// plate is shown first (and then zoomed out).
void ZoomOutView(const std::string& activeFile, uint8_t mode);
// The extents that the view mode kind shows (kind AND 0x7F picks the source: layers,
// work layers, active file, relief, scan, active objects or the plate), redrawn with kind
// as the view mode (bit 0x80 included: no plate). Empty extents change nothing.
void ZoomToExtents(const std::string& activeFile, uint8_t kind);

// The toolbar and key commands: before the first view the plate is shown
// (ShowWorldRect); then ChooseBackgroundMode and the zoom, with no active file.
void ZoomOutCommand(uint8_t mode);
void ZoomByRectangleCommand(uint8_t mode);
void ZoomToExtentsCommand(uint8_t kind);

// The zoom menu under the zoom-in button: 1 show all (ZoomToExtents with mode), 2 the
// active objects (only when flag < 255; red while objects are active, grey otherwise),
// 3 ... 9 "10%" ... "500%" of the plate about the plate's centre. Cancelled: nothing.
// Before the first view the plate is shown first.
void ChooseZoomFactor(const std::string& activeFile, uint8_t mode, uint8_t flag);

// The pan pad (RunViewPad): codes 1 ... 9 pan by 70 % of the view in the pad's direction
// (a direction stops once the view's edge has passed the plate's edge that way), 5
// redraws, 10 zoom by rectangle, 11 zoom out, 12 zoom to extents, 13 the plate. With bit
// 0x20 in mode the bit is removed, the plate is shown and the pad runs until it gives 0;
// otherwise it runs once.
void PanView(const std::string& activeFile, uint8_t mode);

// ---- Plate settings -------------------------------------------------------------------

// Writes PlateRect at byte 14 and PlateMargins at byte 32 of parameter-store section 3
// (the other bytes as read) and renews the title line.
void SavePlateSettings();

// Puts the hook cells back to nullptr.
void ResetZoomCommands();

}  // namespace zevo
