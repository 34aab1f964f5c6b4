// The skeleton every surface kind of the projection workspace follows: the tool values
// of a projection, the lift pass, the tool header in front of projected paths, the check
// for sources, the project command (codes 8718 and 8719) and the flat projector that
// copies one source file into one target file adding the surface's depth to every point.
//
// Records the projector reads or changes (13-byte vector records):
//   op 10  line-to with depth: written as op 12, its Z the current depth
//   op 11  contour start: not written; the next point writes an op-11 record at Z 0 first
//   op 12  3D point, op 27 move: written with the surface height added
//   op 155 path-header record: X becomes the kind's function code
//   op 156 path-header record: Y is the depth of the records that follow
// Every other record is copied unchanged.
//
// Errors shown: 42 (no sources), 302 (invalid surface, from the kind's test), 380 (a
// projected height below -0.01). File errors set CalcErrorCode through the checked file
// operations.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "core/CommandTable.h"
#include "core/Hook.h"
#include "core/ProjectionSections.h"
#include "core/ScopedValue.h"

namespace zevo {

// Function codes of the surface kinds in op-155 records.
inline constexpr float kPlaneFunctionCode = 21.0f;
inline constexpr float kPlaneSetFunctionCode = 22.0f;

// Exit code of a cancelled question or form.
inline constexpr uint8_t kProjectionCancelled = 3;

// The three tool values of a projection as the form edits them.
struct TProjectionToolValues {
    float Clearance = 0;
    float CutDepth = 0;
    float Radius = 0;
    bool Option = false;
};

// The tool values of a project command. again: only the question 246/247 (no: exit 3).
// Else with sources other than the drawing, or a drawing that carries its own tool
// header, the three values become 0 and no row is shown; otherwise they come from the
// current layer's tool (which must have a radius, a feed and a number: exit 3) and the
// form (253) shows the first count of them, with the yes/no row 2059 when withOption.
void AskProjectionTool(bool again, TProjectionRecord& record, int count, uint8_t& exitCode, bool withOption);
// The form of the tool values; every shown value is stored as its absolute value.
void EditProjectionToolValues(TProjectionToolValues& values, int count, bool withOption, uint8_t& exitCode);

// The lift pass over the sources (or over the PLayer files when again), when the record
// has it switched on; sets SourcesLifted.
void ApplyLiftToSources(TProjectionRecord& record, bool again);
// Turns the 2D contours of a file into 3D paths: op 10 becomes op 12 at the current
// depth (op 156 changes it), and between two contours the path lifts to liftZ. Files
// under 14 bytes stay as they are. The file is rewritten through kProjectionLiftFile.
void AddLiftMoves(const std::string& fileName, float startDepth, float liftZ);

// Writes the first 12 records of the tool header of tool toolNumber with the
// projection's radius, clearance and depth (name "HProjekt" when the tool has none)
// into the file, which is emptied when rewrite, else appended to. The tool table itself
// is not changed.
void WriteProjectionToolHeader(int16_t toolNumber, bool rewrite, const std::string& fileName, float radius,
                               float clearance, float depth, float functionCode);

// again: any PLayer file 0..15 exists; else mode 'H': kProjectionSourceFile exists; mode 'W':
// any WLayer file 0..15 exists; other modes: false.
bool ProjectionSourcesExist(bool again, uint8_t mode);

// The state of one project command shared by its projector runs.
struct TProjectionRun {
    bool Warning = false;   // a height below -0.01 was written
    bool Aborted = false;   // Esc confirmed: later files are not projected
    float Highest = -1.0e30f;
};

// The surface of a kind: its height at (x, y).
using TSurfaceHeight = std::function<float(float x, float y)>;

// Copies the source file into the end of the target file, adding the surface height to
// every point (see the table at the top). ZMax of the record takes the largest height.
void ProjectFileFlat(const std::string& source, const std::string& target, float depth, float functionCode,
                     const TSurfaceHeight& surface, TProjectionRecord& record, TProjectionRun& run);

// What a kind gives the project command.
struct TProjectionKind {
    float FunctionCode = 0;
    TSurfaceHeight Surface;
    // Mode 'H': the depth the drawing's op-10 records take.
    std::function<float()> DrawingDepth;
    // The validity test (false: the kind has shown its message).
    std::function<bool()> Valid;
};

// Codes 8718 (again false) and 8719 (again true) of a flat kind.
void RunProjectCommand(TProjectionRecord& record, bool again, const TProjectionKind& kind);

// The commands every surface kind answers alike come last in each kind's command table
// (for the kinds of projection/SurfaceKindLoop.h, in the frame's one shared table):
// 1092 the settings menu (OpenProjectionSettingsMenu), 1101, 1105, 1106 and 1107 (view
// events) the kind's layout, 8799 the preview (ShowProjectedPreview). A code in no row of
// the kind's table is ignored.
void OpenProjectionSettingsMenu();
// Runs the routine of the code's row of a kind's table, noted in the routine trace as
// TCommandLoop::SurfaceKind; the row run, nullptr when no row holds the code.
const CommandRow* RunSurfaceKindCommand(std::span<const CommandRow> table, uint16_t code);

// What the routines of a kind's table work on while one of them runs (they take no
// arguments): the loop's record and kind state and the code that chose the row.
template <class State>
struct TKindCall {
    TProjectionRecord* record = nullptr;
    State* state = nullptr;
    uint16_t code = 0;
};

// Runs the code's row of a kind's table with `call` set for it; the call before it is put
// back after (a routine may run a command of another kind).
template <class State>
void RunKindCommandWith(TKindCall<State>& call, std::span<const CommandRow> table, TProjectionRecord& record,
                        State& state, uint16_t code) {
    const TScopedValue<TKindCall<State>> scope(call, TKindCall<State>{&record, &state, code});
    RunSurfaceKindCommand(table, code);
}

// After a kind's command: only the codes a click into the kind's view may take up again stay
// pending (its lay-out, redraw and zoom, picking a point, moving a source; core/CommandTable.h).
void KeepOnlySurfaceKindViewCodePending();

// The command loop of a surface kind with its own display: layOut draws the display (at the
// start and after a view event), captions and the kind picture (not right after the preview
// 8799) come before every wait; each command code goes to command until 9998 or above ends
// the loop. Then leave (when given) does the kind's exit work, the record is written back
// to section 5 and the view mode is restored.
//
// While the loop runs, a repaint of the window draws the display, the picture and the
// captions again.
void RunSurfaceKindLoop(TProjectionRecord& record, const std::function<void()>& layOut,
                        const std::function<std::string()>& picture, const std::function<void()>& captions,
                        const std::function<void(uint16_t code)>& command,
                        const std::function<void()>& leave = {});
// The kind loop's repaint forgets the loop it drew for.
void ResetSurfaceKindRepaint();

// The commands of the shell a kind's command loop runs; filled by the shell.
extern Hook<void()> ProjectionWaitForCommandHook;
extern Hook<void()> ProjectionSettingsMenuHook;
extern Hook<void(int index, const std::string& text)> ProjectionMenuSuffixHook;
extern Hook<void()> ProjectionPathLayerSwitchHook;

}  // namespace zevo
