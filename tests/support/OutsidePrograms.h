// Outside programs that check the program's output (ImageMagick and the like), started
// with an argument vector, never through a shell.
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace zevo::test {

// Runs a program found on the PATH and gives its standard output; exit status in `status`
// (-1 when it could not be started).
inline std::string RunProgram(const std::vector<std::string>& args, int& status) {
    status = -1;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return "";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    std::string out;
    char buffer[256];
    ssize_t n = 0;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
    close(pipeFds[0]);
    if (spawned != 0) return "";
    int waitStatus = 0;
    if (waitpid(pid, &waitStatus, 0) == pid && WIFEXITED(waitStatus)) status = WEXITSTATUS(waitStatus);
    return out;
}

}  // namespace zevo::test
