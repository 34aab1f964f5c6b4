// Other programs: started from an argument vector, never through a shell, so that
// blanks, semicolons, quotes and the like in a name or an argument are passed on
// as they are. Documents and help pages open in the desktop's associated program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zevo::platform {

// Splits a command line written for the classic process start into its arguments,
// by the classic rules: blanks and tabs separate arguments outside double quotes; a
// double quote starts or ends a quoted part; inside quotes two double quotes give one;
// 2n backslashes before a double quote give n backslashes (the quote is a delimiter),
// 2n + 1 backslashes give n backslashes and a literal quote; other backslashes stay.
std::vector<std::string> SplitCommandLine(const std::string& commandLine);

// The argument vector (Windows code page, the program's notation) as it is handed to
// the system (UTF-8): the program name, when it holds a folder separator ('\\' or '/'),
// and every argument that holds a backslash are names and become POSIX paths
// (MapPath); a program name without a folder is looked up in the absolute folders of
// PATH only and becomes the path found there (it stays the bare name when none is
// found, and such a program is not started); everything else is only converted to
// UTF-8. A file of a bare name in the current folder is never taken for the program.
std::vector<std::string> MapArgumentVector(const std::vector<std::string>& argv);

enum class ProcessState : uint8_t {
    NotStarted,  // the program could not be started (missing, not executable, no name)
    Running,     // started and not waited for
    Exited,      // ended normally; exitCode holds its exit code
    Crashed,     // ended by a signal
};

struct ProcessResult {
    ProcessState state = ProcessState::NotStarted;
    int exitCode = -1;
    // Only an exit code of 0 is success.
    bool Succeeded() const { return state == ProcessState::Exited && exitCode == 0; }
};

// True when the name (the program's notation) is a regular file that may be executed.
bool IsExecutableFile(const std::string& name);

// Starts the program argv[0] with the arguments argv[1...] in the current folder and
// returns at once (the program runs on by itself). NotStarted or Running.
ProcessResult StartProgram(const std::vector<std::string>& argv);

// Starts the program and waits without time limit until it ends. While it runs,
// `poll` (when given) is called about every `pollMs` milliseconds, so that the caller
// can keep its window alive; without it the thread simply blocks.
ProcessResult RunProgramToEnd(const std::vector<std::string>& argv, void (*poll)() = nullptr,
                              uint32_t pollMs = 20);

// Starts the program and waits until it ends or `returned` (asked every `pollMs`
// milliseconds, after `poll`) is true. A program still running then goes on by itself
// and the result is Running; it is reaped at a later call.
ProcessResult RunProgramUntilReturn(const std::vector<std::string>& argv, void (*poll)(), bool (*returned)(),
                                    uint32_t pollMs = 20);

// Opens a document, a help page or a web address with the program the desktop
// associates with it. A name in the program's notation is mapped first; "http:",
// "https:", "file:" and "mailto:" addresses are passed as they are. With scripted
// input nothing is opened: the request is recorded (DocumentsOpened) and counts as
// success. False when the desktop has no program for it.
bool OpenDocument(const std::string& nameOrAddress);
const std::vector<std::string>& DocumentsOpened();
void ClearDocumentsOpened();

}  // namespace zevo::platform
