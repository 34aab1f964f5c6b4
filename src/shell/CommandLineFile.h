// The drawing named on the command line: opened once at start, between InitApplication
// and the main loop.
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

// The kind of a command-line file by its upper-cased extension: ".SLD" 1 (a project),
// ".LG1" 2, ".H2R" 3; 0 for anything else (not opened).
uint8_t CommandLineFileKind(const std::string& argument);
// A file of a known kind that exists is opened as the drawing (OpenDrawingFile with mode 0)
// unless the save question keeps the present one; then the layers are recounted and the
// view zooms to the extents of the visible layers, the text objects and the active objects.
void OpenFileFromCommandLine(const std::string& argument);

}  // namespace zevo
