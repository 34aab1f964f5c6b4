// Tool life during NC output: the path cut by the tool in the spindle is added up, and a
// tool whose path reaches its tool life is replaced by its sister tool in the middle of
// the program.
//
// PathUsed (mm, cleared by each tool call and by each change that takes a tool) grows
// with every straight cut (AddPathLength, before the cut is written) and every arc (the
// arc blocks add their length). After each written cut CheckToolLife compares it with
// ToolLife (the Y of the last tool record 157 when above 1, else 1e9 mm): when reached and
// the sister-tool offset of the NC settings is above 0, NextToolNumber is raised by the
// offset and an approach is armed back to the point where the worn tool stopped, so that
// the next cutting move writes the tool change there and plunges to the depth the worn
// tool had. Each time the sum reaches the life again the offset is added again (tool n,
// n + offset, n + 2 x offset ...).
#pragma once

#include <cstdint>

#include "core/VectorRecords.h"
#include "nc/NcGeneratorState.h"

namespace zevo {

// The status note of a replaced tool (the new tool number follows it).
inline constexpr int16_t kMsgSisterTool = 3213;

// Whether the pass adds up PathUsed: only with a sister-tool offset above 0 does a worn
// tool get replaced (CheckToolLife), so without one the sum would never be read.
inline bool CountsToolLife(const TNcGeneratorState& state) { return state.ParamBlock.SisterToolOffset > 0; }

// PathUsed += the distance in X and Y from LastPosition to the record (computed in
// extended precision); Z changes add nothing. Nothing is added while X or Y of
// LastPosition is not known (kNoPosition): there is no cut to measure from there; nor in
// a pass that does not count the tool life.
inline void AddPathLength(const TVectorRecord& record, TNcGeneratorState& state) {
    const TVectorRecord& last = state.LastPosition;
    if (!CountsToolLife(state) || last.X == kNoPosition || last.Y == kNoPosition) return;
    state.PathUsed.AddCut(record.X, record.Y, last.X, last.Y);
}

// The worn tool replaced by its sister tool (the second half of CheckToolLife below).
void ReplaceWornTool(TNcGeneratorState& state);

// After a written cut: nothing while ApproachPending is set, while PathUsed < ToolLife or
// while SisterToolOffset <= 0. Otherwise ApproachPending := 1; ApproachTarget :=
// LastPosition and ApproachDepth := its Z; NextToolNumber += SisterToolOffset;
// LastPosition X and Y become unknown, so that the positioning of the coming change
// writes the point again; the status note (message 3213 and the new tool number) at text
// cell (1, 1); ToolLifeNoteShown := 1; an X marker at the point, the world pen moved there.
inline void CheckToolLife(TNcGeneratorState& state) {
    if (state.ApproachPending || state.ParamBlock.SisterToolOffset <= 0 || state.PathUsed.Below(state.ToolLife))
        return;
    ReplaceWornTool(state);
}

}  // namespace zevo
