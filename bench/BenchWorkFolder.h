// A fresh work folder for one benchmark run: the engines write their work files there,
// and the folder goes again at the end.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/ProgramState.h"

namespace zevo {

struct WorkFolderGuard {
    std::string folder;
    std::filesystem::path previous;
    WorkFolderGuard() {
        char tmpl[] = "/tmp/zevo-bench-XXXXXX";
        folder = mkdtemp(tmpl) ? std::string(tmpl) + "/" : std::string();
        SetProgramAndWorkFolder(folder.empty() ? "/tmp/" : folder);
        // The program works in its work folder: the work files named without a folder
        // ("VekAR3.TMP" and the like) are written there.
        std::error_code ignored;
        previous = std::filesystem::current_path(ignored);
        if (!folder.empty()) std::filesystem::current_path(folder, ignored);
    }
    ~WorkFolderGuard() {
        std::error_code ignored;
        if (!previous.empty()) std::filesystem::current_path(previous, ignored);
        if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
    }
    WorkFolderGuard(const WorkFolderGuard&) = delete;
    WorkFolderGuard& operator=(const WorkFolderGuard&) = delete;
};

// Writes the records as a new file through the program's file layer. The name is in the
// program's own path form, as WorkFolder gives it (the C library would take its
// backslashes for part of a file name in the current folder). Gives false, with the
// pending I/O error taken, when the file could not be written whole.
template <class Record>
bool WriteWorkFile(const std::string& name, const std::vector<Record>& records) {
    TFileVar f;
    AssignFile(f, name);
    RewriteFile(f, sizeof(Record));
    uint32_t done = 0;
    BlockWrite(f, records.data(), static_cast<uint32_t>(records.size()), done);
    CloseFile(f);
    return TakeIOResult() == 0 && done == records.size();
}

}  // namespace zevo
