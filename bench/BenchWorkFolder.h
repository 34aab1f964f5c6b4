// A fresh work folder for one benchmark run: the engines write their work files there,
// and the folder goes again at the end.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "core/ProgramState.h"

namespace zevo {

struct WorkFolderGuard {
    std::string folder;
    WorkFolderGuard() {
        char tmpl[] = "/tmp/zevo-bench-XXXXXX";
        folder = mkdtemp(tmpl) ? std::string(tmpl) + "/" : std::string();
        SetProgramAndWorkFolder(folder.empty() ? "/tmp/" : folder);
    }
    ~WorkFolderGuard() {
        std::error_code ignored;
        if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
    }
    WorkFolderGuard(const WorkFolderGuard&) = delete;
    WorkFolderGuard& operator=(const WorkFolderGuard&) = delete;
};

}  // namespace zevo
