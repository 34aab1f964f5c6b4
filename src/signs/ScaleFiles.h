// Whole files of the scale workspace and the distance scales written in one go.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/VectorChannels.h"

namespace zevo {

// Writes the bytes into the save temporary of target and puts it in place of target with
// one rename (ReplaceUserFileWith for a user's file, ReplaceFileWith for a work file).
// False, with target untouched and no temporary left, when the temporary could not be
// created or written whole, or the rename failed.
inline bool WriteFileThroughTemporary(const std::string& target, const std::vector<uint8_t>& bytes,
                                      bool userFile = false) {
    const std::string temporary = SaveTemporaryName(target);
    RemoveStaleSaveTemporary(target);
    TFileVar f;
    AssignFileChecked(f, temporary);
    RewriteFileChecked(f, 1);
    if (!f.IsOpen()) return false;
    int32_t done = 0;
    BlockWriteLong(f, bytes.data(), static_cast<int32_t>(bytes.size()), done);
    CloseFileChecked(f);
    if (done != static_cast<int32_t>(bytes.size())) {
        DeleteFileIfExists(temporary);
        return false;
    }
    return userFile ? ReplaceUserFileWith(temporary, target) : ReplaceFileWith(temporary, target);
}

}  // namespace zevo
