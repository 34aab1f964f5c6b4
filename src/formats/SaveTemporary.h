// The start of an export that writes a temporary first and puts it in place of the target
// when done (ReplaceUserFileWith).
#pragma once

#include <cstdint>
#include <string>

#include "core/CheckedFiles.h"

namespace zevo {

// Removes a stale temporary of target and creates the temporary afresh in `file` with the
// given record size; gives its name. The caller checks file.IsOpen().
inline std::string CreateSaveTemporary(const std::string& target, TFileVar& file, uint16_t recordSize = 1) {
    std::string temporary = SaveTemporaryName(target);
    RemoveStaleSaveTemporary(target);
    AssignFileChecked(file, temporary);
    RewriteFileChecked(file, recordSize);
    return temporary;
}

}  // namespace zevo
