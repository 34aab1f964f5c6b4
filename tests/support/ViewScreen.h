// The screen pixel of a world point in the current view, for tests that click at places
// of the drawing.
#pragma once

#include <cstdint>

#include "core/ActiveObjects.h"
#include "core/GeneralSettings.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "platform/Script.h"
#include "support/TestSupport.h"
#include "ui/CursorTracking.h"
#include "ui/Panels.h"
#include "ui/ViewTransform.h"

namespace zevo::test {

inline int ScreenXOf(float x) {
    int16_t sx = 0, sy = 0;
    WorldToScreen(x, 0, sx, sy);
    return sx;
}

inline int ScreenYOf(float y) {
    int16_t sx = 0, sy = 0;
    WorldToScreen(0, y, sx, sy);
    return sy;
}

// A window of 1024 x 768 pixels whose graphics area (40, 52) ... (847, 767) shows the
// plate at exactly 2 pixels per mm with (-2, -2) mm at its lower left corner; five empty
// layers, no active objects; the user acts whenever the program waits.
inline void SetUpPickingScreen() {
    OpenTestWindow(1024, 768);
    ScreenWidth = 1023;
    ScreenHeight = 767;
    GraphicArea = TScreenRect{1, 40, 52, 847, 767};
    MenuPanelLeft = 848;
    HeaderHeight = 52;
    MenuPanelRect = TScreenRect{1, 848, 52, 1023, 500};
    PlateRect = TWorldRect{0, 0.0f, 0.0f, 0, 100.0f, 353.5f};
    SetViewWindow(PlateRect);
    CursorShape = 4;  // the platform's arrow, which draws nothing
    MaxLayer = 4;
    CurrentLayer = 0;
    for (int n = 0; n <= MaxLayer; ++n) CreateEmptyFile(LayerFileName(n));
    ClearActiveObjects();
    platform::script::SetDeliverOnWait(true);
}

}  // namespace zevo::test
