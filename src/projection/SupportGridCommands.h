// The user side of the support-point kind of the projection workspace: the panel that makes
// a new grid, the table in which the support heights are typed, the grid files (".SPT"), the
// switch between the height modes N and K and the pictures of the grid and of its surface.
// The grid itself, its files and the surface are in projection/SupportSurface.h.
//
// The height table shows at most 8 support columns by 5 support rows (a window over the
// grid); typed heights reach the work file cell by cell, the border points are made when the
// table is left.
//
// Messages: 28 (a grid file that cannot be taken whole: the grid stays as it was), 31 (the
// question before a new grid), 42 (no grid; saving a grid of heights 0 only), 68 (the
// question before the height mode changes), 265/266 (a grid made for another plate: Yes
// re-spaces it over the current plate, No makes its area the plate).
#pragma once

#include <cstdint>
#include <string>

#include "core/ProjectionSections.h"
#include "projection/ProjectionSupport.h"
#include "projection/SupportSurface.h"

namespace zevo {

// Where the kind's display lies on the screen.
struct TSupportKindView {
    TPanelRect Plate, TopPanel, SidePanel;
    uint8_t SourceMode = 'H';
};

// The text of a symmetry or height-mode letter: '0' message 269, 'X' 267, 'Y' 268, 'N' 270,
// 'K' 271.
std::string SupportOptionText(uint8_t option);

// False, asking nothing, when the header's area is PlateRect. Otherwise the question
// 265/266: Yes re-spaces the header over PlateRect and gives true; No makes the header's
// area the plate and gives false.
bool CheckSupportGridArea(TSupportGridHeader& header);

// The whole display: plate, sources, markers of the grid and the sections in the strips.
void RedrawSupportPointProjection(TSupportKindView& view);
// The markers of the grid and its sections in the strips; without a grid blank strips.
void DrawSupportStrips(const TSupportKindView& view);
// With a grid: with symmetry the dash-dot middle line, then a plus at every lattice point of
// the plate (mirrored points included).
void DrawSupportGridMarkers();
// With a grid: in the side strip a polyline per support column through its heights, in the
// top strip one per support row; mirrored on to the far end with symmetry.
void DrawSupportSections(const TSupportKindView& view);
// Code 8789: the interpolated surface along every support column (side strip) and every
// support row (top strip), one pixel per pixel row or column.
void DrawSupportSurfaceSections(const TSupportKindView& view);
// Codes 8717 and 8775: every pixel of the plate coloured by its height over the palette.
// Nothing for a range of 0.01 mm or less.
void ShadeSupportSurface(const TSupportKindView& view);

// The new-grid panel: a, b, symmetry and mode; however it is left, the grid is made with the
// values shown (all heights 0) and saved.
void RunNewSupportGridDialog(TSupportKindView& view);
// The height table (only with a grid).
void RunSupportHeightEditor(TSupportKindView& view);
// Question 31; Yes: the new-grid panel, then the height table.
void ConfirmNewSupportGrid(TSupportKindView& view);
// The values of the grid in a panel until a key or a click.
void ShowSupportGridSettings(TSupportKindView& view);
// Clamps the heights; with a grid, question 68, Yes switches N and K and saves.
void ToggleSupportHeightMode(TSupportKindView& view);
// Codes 8771 and 8772: a ".SPT" file chosen in the file selection.
void LoadSupportGridFile(TSupportKindView& view);
void SaveSupportGridFile();
// Loads a grid file: checked whole first (message 28 and nothing changes when it cannot be
// taken), then the plate question, the grid taken and saved as the work file. True when taken.
bool LoadSupportGridFrom(const std::string& path);

}  // namespace zevo
