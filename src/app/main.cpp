// ZEVO: the process entry. The program block runs the whole start, the command loop and
// the shut-down, and ends the process itself.
//
// With the environment variable ZEVO_SCRIPT naming a file, the program runs as a scripted
// session (for tests of the built program): input comes from the file, one step a line,
// each handed over when the program waits; message boxes take the answers listed there.
//   key <c>          a key with the character c
//   click <x> <y>    a left click at the client position
//   answer <n>       the next message box answers n (1 OK, 6 Yes, 7 No)
//   close            the desktop asks the window to close
//   editor close     the text editor window's close button
//   dialog open <n>  the next file dialog takes the name n and ends with it
//   dialog cancel    the next file dialog is cancelled
// Lines beginning with "#" are remarks. A session whose input runs out ends with exit code 3.
// A scripted session runs on the test clock: its pauses and time-outs pass at once.
// A start that cannot go on (the work folder cannot be written) ends with exit code 4.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/Script.h"
#include "platform/SystemInfo.h"
#include "shell/Startup.h"

namespace {

namespace script = zevo::platform::script;

bool LoadScript(const char* path) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "ZEVO_SCRIPT: %s cannot be read\n", path);
        return false;
    }
    script::SetScripted(true);
    script::SetDeliverOnWait(true);
    zevo::platform::UseTestClock(true, zevo::platform::TickCountMs());
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string verb;
        words >> verb;
        if (verb.empty() || verb[0] == '#') continue;
        if (verb == "key") {
            std::string c;
            words >> c;
            if (!c.empty()) script::TypeChar(static_cast<uint8_t>(c[0]));
        } else if (verb == "click") {
            int x = 0, y = 0;
            words >> x >> y;
            script::Click(script::Button::Left, x, y);
        } else if (verb == "answer") {
            int answer = 0;
            words >> answer;
            script::PushBoxAnswer(answer);
        } else if (verb == "close") {
            script::RequestClose();
        } else if (verb == "editor") {
            std::string what;
            words >> what;
            if (what != "close") {
                std::fprintf(stderr, "ZEVO_SCRIPT: unknown step \"%s\"\n", line.c_str());
                return false;
            }
            script::EditorClose();
        } else if (verb == "dialog") {
            std::string what, name;
            words >> what;
            std::getline(words >> std::ws, name);
            if (what == "open") {
                script::FileDialogAccept(name);
            } else if (what == "cancel") {
                script::FileDialogCancel();
            } else {
                std::fprintf(stderr, "ZEVO_SCRIPT: unknown step \"%s\"\n", line.c_str());
                return false;
            }
        } else {
            std::fprintf(stderr, "ZEVO_SCRIPT: unknown step \"%s\"\n", line.c_str());
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    zevo::platform::Initialise(argc, argv);
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    const char* scriptFile = std::getenv("ZEVO_SCRIPT");
    if (!scriptFile) {
        zevo::Zevo7(zevo::platform::ExecutableFolder(), arguments);
        return 0;
    }
    if (!LoadScript(scriptFile)) return 2;
    try {
        zevo::Zevo7(zevo::platform::ExecutableFolder(), arguments);
    } catch (const script::ScriptExhausted& e) {
        std::fprintf(stderr, "%s\n", e.what());
        zevo::platform::ExitProcess(3);
    }
    return 0;
}
