// The start of an export that writes a temporary first and puts it in place of the target
// when done (ReplaceUserFileWith).
#pragma once

#include <cstdint>
#include <string>

#include "core/CheckedFiles.h"
#include "core/Messages.h"
#include "core/SaveErrors.h"
#include "core/VectorChannels.h"

namespace zevo {

// Opens a channel to read the vector file source, then creates the save temporary of target
// in `file` (its name in `temporary`); the channel, or 0 when either failed (a failed
// temporary closes the channel again and shows the write error).
inline uint8_t OpenRecordExport(const std::string& source, const std::string& target, TFileVar& file,
                                std::string& temporary) {
    uint8_t channel = 0;
    OpenChannel(source, 1, channel, 0);
    if (channel == 0) return 0;
    temporary = CreateSaveTemporary(target, file);
    if (!file.IsOpen()) {
        CloseChannel(channel);
        ShowWriteErrorOf(target);
        return 0;
    }
    return channel;
}

}  // namespace zevo
