// The start every fuzz target shares: an offscreen platform, a fresh temporary program
// folder as the current folder, the modules reset and their hooks filled, the settings
// store loaded, and scripted input so that no routine waits for a person.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "platform/Platform.h"
#include "platform/Script.h"
#include "shell/HookRegistry.h"
#include "shell/ModuleReset.h"

namespace zevo::fuzz {

// Gives the folder, ending in "/"; `name` marks it ("/tmp/zevo-fuzz-<name>-XXXXXX").
inline std::string StartFuzzSession(int* argc, char*** argv, const std::string& name) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    platform::Initialise(*argc, *argv);
    std::string pattern = "/tmp/zevo-fuzz-" + name + "-XXXXXX";
    if (!mkdtemp(pattern.data()) || chdir(pattern.c_str()) != 0) std::abort();
    const std::string folder = pattern + "/";
    std::ofstream(folder + "MENUREC.TXT");
    ResetAllModules();
    RegisterAllHooks();
    SetProgramAndWorkFolder(folder);
    LoadParamStore();
    platform::script::SetScripted(true);
    return folder;
}

}  // namespace zevo::fuzz
