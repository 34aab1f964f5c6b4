// The peers written in Python (numpy, scipy, shapely, Pillow, ...) time themselves: the
// script measures only its own work and writes the seconds into a file, so that starting
// the interpreter and loading the modules do not count.
#pragma once

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/Process.h"

namespace zevo {

// Runs `python3 -c script args...` once per iteration and takes the seconds the script
// wrote into timeFile as the iteration's time (the row uses manual time). A run that fails
// or writes no time ends the row with `failure`.
inline void TimePythonPeer(benchmark::State& state, const std::string& script, const std::vector<std::string>& args,
                           const std::string& timeFile, const char* failure) {
    std::vector<std::string> argv{"/usr/bin/python3", "-c", script};
    argv.insert(argv.end(), args.begin(), args.end());
    for (auto _ : state) {
        const platform::ProcessResult run = platform::RunProgramToEnd(argv);
        double seconds = 0;
        std::ifstream(timeFile) >> seconds;
        if (!run.Succeeded() || !(seconds > 0)) {
            state.SkipWithError(failure);
            break;
        }
        state.SetIterationTime(seconds);
    }
}

}  // namespace zevo
