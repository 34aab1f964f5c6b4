// Splitting contours of the current layer and taking one out: a closed contour split along
// the chord between two picked vertices or joined to a second closed contour by a keyhole
// connection, new contour starts at every point under a click or in a dragged window, and
// the deletion of the contour nearest a pick. Each edit is preceded by an undo snapshot of
// the current layer; a contour taken out for an edit that does not happen goes back into
// the layer unchanged (at its end), and one that cannot be appended again stays active
// (ReturnToLayerOrKeep).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Hook.h"
#include "core/ScreenLayout.h"
#include "core/VectorRecords.h"

namespace zevo {

// Command 631: the first pick takes the closed contour nearest by point (an open one gives
// message 1641 and goes back). A second pick strictly nearer to a point of another closed
// contour joins the two by a keyhole: both oriented by their nesting, one contour that runs
// round the first from its picked vertex, over to the second, round it and back, with one
// op-11 record. Otherwise the pick is a second vertex of the same contour and the chord
// between the two vertices splits it into two closed contours; the same vertex twice
// changes nothing.
void SplitContour();
// Command 639: a click (a drag of at most 6 pixels each way) splits at every point of the
// layer within one pixel of the highlighted point (or the cursor); a dragged window splits
// at every point inside it. Each split point that is not the last of its contour is
// followed by a new contour start at the same place (an op-12 point is repeated after it).
// Records of every other op pass through; the layer is written anew and replaced whole.
void SplitAtPoint();
// Commands 640, and 69 while no objects are active: deletes from the file the contour
// (op 11 or 27 and its following op-10 and op-12 records) whose segment lies nearest the
// picked point. An empty file gives message 42; a failed write leaves the file whole.
void TakeContourFromLayer(const std::string& layerFile);

// The orientation of closed contours by their nesting (toolpath/ContourDirection.h,
// OrientContoursByNesting: source, target, markStarts, showAndDraw, excludeOwnCrossing),
// which sits above this folder and fills the cell.
extern Hook<void(const std::string& source, const std::string& target, uint8_t markStarts, uint8_t showAndDraw,
                 uint8_t excludeOwnCrossing)>
    OrientContoursByNestingHook;

// ---- The pure steps, for tests ---------------------------------------------------------

// The two closed contours of a split of the closed contour r at the vertices i1 and i2;
// empty when they are one vertex (equal indexes, or the start and the closing point).
std::vector<TVectorRecord> SplitAlongChord(const std::vector<TVectorRecord>& r, int32_t i1, int32_t i2);
// The keyhole contour round the closed contour a from vertex i1, over to the closed
// contour b at vertex i2, round it and back to a's vertex: one op-11 record.
std::vector<TVectorRecord> KeyholeJoin(const std::vector<TVectorRecord>& a, int32_t i1,
                                       const std::vector<TVectorRecord>& b, int32_t i2);
// The layer with new contour starts behind each split point (see SplitAtPoint): window
// mode takes the points inside rect (borders included), else those within tolerance of
// (x, y). splits, when given, receives the split points.
std::vector<TVectorRecord> WithSplitStarts(const std::vector<TVectorRecord>& layer, bool window,
                                           const TWorldRect& rect, float x, float y, float tolerance,
                                           std::vector<TVectorRecord>* splits = nullptr);

}  // namespace zevo
