// The support-point kind of the projection workspace (code 9941, side-menu block 41): paths
// laid onto the smooth surface through the support grid (projection/SupportSurface.h),
// edited and filed by the commands of projection/SupportGridCommands.h, in the loop frame of
// projection/SurfaceKindLoop.h.
//
// Entry: the grid is read from its work file (message 42 when there is none) and, when it
// was made for another plate, re-spaced or the plate moved (question 265/266). Exit: the
// grid goes back to its work file.
//
// Commands besides the frame's: 8771 load a grid file, 8772 save one, 8773 the height table
// (without a grid the new-grid question), 8774 a new grid, 8775 shade (as 8717), 8776 project
// (as 8718), 8777 switch the height mode, 8778 the grid's values, 8789 the surface in the
// strips. Shading and projecting need a grid of more than 2 values (else message 42); a grid
// whose support heights span 0.01 mm or less is not projected and nothing is asked.
#pragma once

#include <span>

#include "core/CommandTable.h"
#include "core/ProjectionSections.h"
#include "projection/CurvedProjection.h"

namespace zevo {

// The kind's record for the projection command: function code 31, step (X + Y) / 2, the
// grid's height (SupportProjectionHeight); in mode 'H' the grid is offset by the ball
// radius for the projection and read back from its work file afterwards.
TCurvedKind SupportPointKind(TProjectionRecord& record);

// The kind's command loop; returns when CommandCode reaches 9998 or more.
void RunSupportPointProjection(TProjectionRecord& record);
// The kind's own command table (the frame adds SurfaceKindTailCommandTable), for the menu
// check and the menu crawl.
std::span<const CommandRow> SupportPointCommandTable();

// Forgets the command call the kind's loop was running.
void ResetSupportPointCommandCall();

}  // namespace zevo
