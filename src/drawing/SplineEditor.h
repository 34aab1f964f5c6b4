// The spline editor: an open path's points become the nodes of a smooth curve that the user
// edits in a command loop of its own (side menu block 24), and command 649, which cuts a
// section out of a contour of the current layer, smooths it in the editor and stitches the
// result back between the untouched parts.
//
// Nodes: index 0 and index c hold the two end tangent handles (2 mm from their end node),
// indexes 1 ... c - 1 the nodes P1 ... Pn. Between consecutive nodes the curve is a cubic
// Hermite span (HermiteSegment2D) sampled at S equal steps; the handles act as the points
// before the first and after the last node.
//
// Codes of the editor loop: 651 delete a node, 652 insert, 653 move a node or a handle,
// 654 multiply (corner cutting), 655 points per interval, 656 thin, 657 write the nodes,
// 658 write the curve, 659 cancel; the view commands 1092, 1101, 1102, 1105, 1106, 1107, 1111.
//
// Error boxes: 1234 the path cannot be edited (missing, a second contour start, 4998 nodes
// or more, fewer than 3 nodes, doubled end points), 1235 outer section of an open contour,
// 1236 section too short, 1232 too many nodes to multiply, 1233 too few nodes to thin.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/CommandTable.h"

#include "core/VectorRecords.h"

namespace zevo {

inline constexpr uint16_t kSplineMenuBlock = 24;
inline constexpr int32_t kSplineNodeCapacity = 5001;

// Command 649: smooths a picked section of a contour of the current layer (or the whole
// contour when the same node is picked as both ends). Every refusal puts the contour back.
void SmoothContourSection();

// The editor on a file that holds one open path; the file is rewritten on 657 and 658 and
// left as it was on 659 or a refusal. The loop reads its commands from WaitForCommandHook
// and runs the routine of each code's row in its command table (noted in the routine trace
// as TCommandLoop::SplineEditor).
void RunSplineEditor(const std::string& file);
// The editor's command table (core/CommandTable.h), for the menu check and the crawl.
std::span<const CommandRow> SplineEditorCommandTable();

// ---- The pure steps of the editor (nodes as described above) ----------------------------

// The handle of an end node a with its neighbours b (next) and c (next but one); closed
// gives the node across the closure as the direction point.
TVectorRecord2D SplineEndHandle(const TVectorRecord2D& a, const TVectorRecord2D& b, const TVectorRecord2D& c,
                                bool closed, const TVectorRecord2D& across);
// Both handles of the node array (indexes 0 and c) set from the nodes.
void SetSplineHandles(std::vector<TVectorRecord2D>& nodes);
// The curve from P1 to Pn (P1 not included, Pn the last point), steps points per interval.
std::vector<TVectorRecord2D> SplineCurvePoints(const std::vector<TVectorRecord2D>& nodes, int16_t steps);
// Corner cutting of 654; false (nodes unchanged) when the result would reach 5000 entries.
bool MultiplySplineNodes(std::vector<TVectorRecord2D>& nodes);
// The thinning of 656 with tolerance t; false (nodes unchanged) when c <= 6.
bool ThinSplineNodes(std::vector<TVectorRecord2D>& nodes, float t);
// The interval (a: between nodes a - 1 and a, a = 2 ... c - 1) nearest to the point.
int32_t NearestSplineInterval(const std::vector<TVectorRecord2D>& nodes, float x, float y);

// Forgets the editor of the row being run (module reset).
void ResetSplineEditorCommand();

}  // namespace zevo
