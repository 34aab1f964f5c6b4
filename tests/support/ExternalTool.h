// Outside programs that check the program's output in tests (python3 with Shapely,
// rs274, identify ...): started from an argument vector, never through a shell.
#pragma once

#include <string>
#include <vector>

namespace zevo::test {

struct ToolRun {
    int exitCode = -1;   // -1: could not be started or did not end normally
    std::string output;  // standard output and standard error together
};

// Runs argv[0] (searched in PATH when it has no folder) and waits for it; without
// withErrors, standard error is left out of the output (it goes to the test's own).
ToolRun RunTool(const std::vector<std::string>& argv, bool withErrors = true);

// RunTool for LinuxCNC's rs274, which keeps its tool table in "$HOME/.tool.mmap": tests
// running at the same time would share that file and read each other's tools, so every
// run gets a HOME of its own for as long as it runs.
ToolRun RunRs274(const std::vector<std::string>& argv, bool withErrors = true);

// The Python 3 of the system, whose packages (python3-shapely ...) the Makefile installs.
std::string SystemPython();

}  // namespace zevo::test
