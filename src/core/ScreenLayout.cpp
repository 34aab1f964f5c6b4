/*
 * Holds the definitions of the shared layout and plate cells, and puts them all back to their
 * start values in one call.
 */
#include "core/ScreenLayout.h"

namespace zevo {

TScreenRect GraphicArea;
TScreenRect MenuPanelRect;
TScreenRect IconPanelRect;
TScreenRect LayerColumnRect;
int16_t MenuPanelLeft = 0;
TWorldRect PlateRect;
TWorldRect PlateMargins;

void ResetScreenLayout() {
    GraphicArea = TScreenRect{};
    MenuPanelRect = TScreenRect{};
    IconPanelRect = TScreenRect{};
    LayerColumnRect = TScreenRect{};
    MenuPanelLeft = 0;
    PlateRect = TWorldRect{};
    PlateMargins = TWorldRect{};
}

}  // namespace zevo
