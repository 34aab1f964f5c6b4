// The wait loop of the previewed curves (arcs, circles, ellipses, shapes): the curve in
// Construction.PointBuffer (PointCount records) follows the cursor, drawn in XOR.
#pragma once

#include <string>

#include "core/MainWindow.h"
#include "core/ProgramState.h"
#include "drawing/Arcs.h"
#include "drawing/ConstructionFrame.h"
#include "ui/CursorTracking.h"
#include "ui/PointSnapping.h"
#include "ui/StatusLine.h"

namespace zevo {

// Shows the prompt, empties the typed text and the key queue, and waits for a button.
// shown: the buffer is already on screen (in XOR). On every cursor move the preview is
// erased, update(cursor) recomputes the buffer (and the readout), and the preview is
// drawn again; after a wheel zoom it is drawn again. pullToStart: the cursor jumps onto
// the contour start (PullCursorToContourStart); otherwise it only snaps to the guide
// lines while the run's snap radius is 0. Returns on a button (Construction.Buttons)
// with the preview still drawn.
template <typename Update>
void RunCurvePreviewLoop(const std::string& prompt, bool pullToStart, bool shown, Update&& update) {
    TConstructionState& s = Construction;
    ShowStatusText(prompt);
    ClearKeyQueue();
    s.TypedText.clear();
    if (!shown) XorDrawPointBuffer(s.PointCount);
    float lastX = CursorWorldPos.X, lastY = CursorWorldPos.Y;
    do {
        ConstructionInputStep(s.TypedText);
        if (ViewEvent == 2) {
            ViewEvent = 0;
            XorDrawPointBuffer(s.PointCount);
        }
        if (pullToStart) {
            PullCursorToContourStart();
        } else if (s.SnapRadius == 0) {
            TVectorRecord2D p{CursorWorldPos.Op, CursorWorldPos.X, CursorWorldPos.Y};
            SnapPointToGuideLines(p);
            CursorWorldPos.X = p.X;
            CursorWorldPos.Y = p.Y;
        }
        if (CursorWorldPos.X != lastX || CursorWorldPos.Y != lastY) {
            lastX = CursorWorldPos.X;
            lastY = CursorWorldPos.Y;
            XorDrawPointBuffer(s.PointCount);
            update(TVectorRecord2D{op::Point, lastX, lastY});
            XorDrawPointBuffer(s.PointCount);
        }
    } while (MouseButtons == 0);
    s.Buttons = MouseButtons;
    ClearStatusLine();
}

// After the loop: the preview erased and the buffer updated from the final point, the
// two typed numbers or else the construction point of the cursor.
template <typename Update>
void TakeFinalCurvePoint(Update&& update) {
    TVectorRecord2D point;
    TakeTypedOrCursorPoint(point, Construction.Buttons == kMouseLeft);
    XorDrawPointBuffer(Construction.PointCount);
    update(point);
}

}  // namespace zevo
