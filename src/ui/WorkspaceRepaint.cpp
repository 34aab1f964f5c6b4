/*
 * Keeps the current repaint routine in one module variable; each scope saves the previous one and
 * restores it, so scopes must end innermost first.
 */
#include "ui/WorkspaceRepaint.h"

namespace zevo {

namespace {
TWorkspaceRepaintRoutine g_routine = nullptr;
}  // namespace

TWorkspaceRepaint::TWorkspaceRepaint(TWorkspaceRepaintRoutine routine) : outer_(g_routine) { g_routine = routine; }

TWorkspaceRepaint::~TWorkspaceRepaint() { g_routine = outer_; }

void RunWorkspaceRepaint() {
    if (g_routine) g_routine();
}

void ResetWorkspaceRepaint() { g_routine = nullptr; }

}  // namespace zevo
