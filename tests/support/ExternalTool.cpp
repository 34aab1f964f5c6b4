/*
 * Starts a program with posix_spawnp, gathers its output through a pipe until end of file, then
 * waits for its exit status. Both public runners go through Run and differ only in the environment
 * they pass. The rs274 one passes a copy whose HOME is a temporary folder, removed after the run.
 */
#include "support/ExternalTool.h"

#include <cstring>
#include <filesystem>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zevo::test {

namespace {

ToolRun Run(const std::vector<std::string>& args, bool withErrors, char** environment) {
    ToolRun run;
    if (args.empty()) return run;
    int fds[2];
    if (pipe(fds) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    if (withErrors) posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environment);
    posix_spawn_file_actions_destroy(&actions);
    // While the parent keeps this write end open, the read loop never sees end of file.
    close(fds[1]);
    char buffer[4096];
    // Draining the pipe before waitpid keeps a child with much output from blocking on a full
    // pipe.
    ssize_t n = 0;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) run.output.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    if (spawned != 0) return run;
    int status = 0;
    // An exit with 3 gives 3; death by a signal leaves -1.
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    return run;
}

}  // namespace

ToolRun RunTool(const std::vector<std::string>& args, bool withErrors) { return Run(args, withErrors, environ); }

ToolRun RunRs274(const std::vector<std::string>& args, bool withErrors) {
    char home[] = "/tmp/zevo-rs274-XXXXXX";
    if (mkdtemp(home) == nullptr) return ToolRun{};
    std::vector<std::string> variables;
    for (char** v = environ; *v != nullptr; ++v)
        if (std::strncmp(*v, "HOME=", 5) != 0) variables.emplace_back(*v);
    variables.push_back(std::string("HOME=") + home);
    // The pointers are taken once variables is complete, as its growth could move the strings.
    std::vector<char*> environment;
    for (std::string& v : variables) environment.push_back(v.data());
    environment.push_back(nullptr);
    const ToolRun run = Run(args, withErrors, environment.data());
    std::error_code error;
    std::filesystem::remove_all(home, error);
    return run;
}

std::string SystemPython() { return ZEVO_SYSTEM_PYTHON; }

}  // namespace zevo::test
