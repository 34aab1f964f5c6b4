// The rows of a command loop's table: the code (or the range of codes) a menu line, key or
// click gives, the routine that runs it and that routine's name. A loop dispatches by
// FindCommandRow over its one static table: the first row that holds the code wins, so a
// range written after single rows takes the codes those rows leave. The routine reads
// the code it was chosen by from CommandCode (or the loop's own cell).
//
// Every routine a table runs is noted in the routine trace (core/RoutineTrace.h) as it is
// entered, by the loop and the code.
#pragma once

#include <cstdint>
#include <span>

#include "core/Hook.h"
#include "core/RoutineTrace.h"

namespace zevo {

// What the loop does about a row's routine.
enum TCommandRowFlags : uint8_t {
    kRowPlain = 0,
    // SavedCursorKind := the cursor shown: the routine drew the view anew.
    kRowTakesCursor = 1,
    // EnterDefaultCommandMode after the routine (after kRowTakesCursor).
    kRowDefaultMode = 2,
    // Relief workspace: the routine is the one in the row's hook cell (relief/ReliefCommandEntry.h),
    // which the module owning it fills at start; the row's name names that routine.
    kRowEntered = 4,
    // Contour-clearing workspace: the row runs only when the navigator's step entered the
    // workspace (after the other rows, on the code they left).
    kRowFromNavigatorOnly = 8,
    // The loop ends after the routine (the curve editor's ways out).
    kRowEndsLoop = 16,
};

struct CommandRow {
    uint16_t code;
    uint16_t last;  // the last code of the row's range; code itself for a single code
    void (*routine)();
    const char* name;  // the routine's name, as written in the source
    uint8_t flags;
    // kRowEntered: the hook cell the row's routine runs, named after the routine ("...Hook").
    const Hook<void()>* hook = nullptr;
};

// The first row of the table whose range holds the code; nullptr when none does.
inline const CommandRow* FindCommandRow(std::span<const CommandRow> table, uint16_t code) {
    for (const CommandRow& row : table)
        if (code >= row.code && code <= row.last) return &row;
    return nullptr;
}

// Runs the row's routine, noted in the routine trace as entered by the loop for the code.
inline void RunTracedRow(const CommandRow& row, TCommandLoop loop, uint16_t code) {
    NoteRoutineEntered(loop, code);
    row.routine();
}

// Runs the routine of the code's row, traced; the row run, nullptr when no row holds the code.
inline const CommandRow* RunTracedCommand(std::span<const CommandRow> table, TCommandLoop loop, uint16_t code) {
    const CommandRow* row = FindCommandRow(table, code);
    if (row) RunTracedRow(*row, loop, code);
    return row;
}

// A left click into a loop's view dispatches the code its last command left pending. After
// a command the loop keeps only the codes of its view and of its tools that take points or
// boxes in the view (clicking again is how they are used) and the ways back, block links
// and ends (9900 and above, which the click turns into the default command); any other code
// (a box, a form, a menu, an undo, a computation, a load, save, import or output) is cleared,
// so that a click meant for the picture does not run that command once more.
inline uint16_t KeptAfterCommand(uint16_t code, std::span<const uint16_t> viewCodes) {
    if (code >= 9900) return code;
    for (const uint16_t kept : viewCodes)
        if (code == kept) return code;
    return 0;
}

}  // namespace zevo
