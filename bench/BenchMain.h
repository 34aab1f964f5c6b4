// The main of the benchmarks whose engines need the platform (drawing objects, fonts, the
// message pump that the Escape polls use), run without a display.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "platform/Platform.h"
#include "platform/Script.h"

namespace zevo {

// A run of an engine with scripted input begins with none pending, as a command begins
// after the user chose it. The platform takes a long run of empty polls for a program
// waiting by spinning and ends the (empty) script there; the Escape polls of the runs
// before, which are no wait, then no longer count towards it. Called at the start of
// every iteration of a row whose engine polls.
inline void StartWithNoInput() { platform::script::Reset(); }

// scripted: input comes from the (empty) script, so a poll never waits for a person.
inline int RunBenchmarksOnPlatform(int argc, char** argv, bool scripted = false) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    platform::Initialise(argc, argv);
    if (scripted) platform::script::SetScripted(true);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace zevo
