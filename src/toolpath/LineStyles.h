// Line styles and outlines of the active objects (the selection in kActiveObjectsFile).
//
// Command 628 offers three items: dash lines by one of the four stored dash patterns
// (toolpath/DashPatternDialogs.h), a row of dots along the lines at a chosen spacing, and
// symbols stamped at every dot (toolpath/DotRowsAndSymbols.h). Dash lines and dot rows leave
// their result active; the symbols move into the current layer. The outline of the
// active objects (command 712) is in toolpath/SelectionOutline.h.
//
// Work files: kActiveObjectsFile (the active objects), kLineStyleResultFile (the dashed or
// dotted result before it replaces kActiveObjectsFile).
#pragma once

#include <string>

#include "core/ToolRecord.h"

namespace zevo {

// Command 628: the line-style menu (after the selection and the special-data question).
void RunLineStyleMenu();

// Item 1: the active objects become dash lines of the pattern chosen in the chooser.
// Without active objects (or fewer than 2 records): message 82.
void DashActiveObjects();

// Erases source from the view, cuts its polylines by the pattern (ApplyDashPattern; the
// output grows with the dashes, none is cut off) and writes them, drawn in colour 12,
// as the new destination.
void ApplyDashPatternToFile(const std::string& source, const std::string& destination, const TDashPattern& pattern,
                            bool fitToLength);

// Item 2 (and the drilling patterns): a dot at the start of every polyline and then one
// every s' mm, s' the asked spacing stretched so that whole spacings fit the polyline;
// dots closer than 0.55 spacings to an earlier one are dropped. True when the dots were
// made; false without active objects (message 82) or when the form was cancelled.
bool MakeDotRowFromActive();

}  // namespace zevo
