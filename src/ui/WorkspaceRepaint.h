// What a repaint of the window wipes and the redraw of the view and the side menu does not
// bring back: a workspace loop that draws over them (values in its side menu's lines, marks
// over the view) names the routine that draws that again for as long as the loop runs, and
// the window's repaint (RepaintView) calls it after the view, the side menu and the panels.
#pragma once

namespace zevo {

using TWorkspaceRepaintRoutine = void (*)();

// Makes the routine the one a repaint calls until the scope ends; the routine of an outer
// loop is the one again after.
class TWorkspaceRepaint {
public:
    explicit TWorkspaceRepaint(TWorkspaceRepaintRoutine routine);
    ~TWorkspaceRepaint();
    TWorkspaceRepaint(const TWorkspaceRepaint&) = delete;
    TWorkspaceRepaint& operator=(const TWorkspaceRepaint&) = delete;

private:
    TWorkspaceRepaintRoutine outer_;
};

// Runs the routine of the innermost loop that named one; nothing outside such loops.
void RunWorkspaceRepaint();

// No loop's routine is named any more.
void ResetWorkspaceRepaint();

}  // namespace zevo
