/*
 * Opens a font file read-only, reads it in one block up to a limit and lets whenLonger decide how
 * long or short files are judged.
 */
#include "text/FontFileBytes.h"

#include <algorithm>

#include "core/CheckedFiles.h"

namespace zevo {

bool ReadFontFileBytes(const std::string& name, std::vector<uint8_t>& bytes, int64_t maxBytes,
                       LongFontFile whenLonger) {
    bytes.clear();
    TFileVar in;
    AssignFile(in, name);
    // FileMode is global, so it is set to 0 just for this open and put back at once.
    const uint8_t oldMode = FileMode;
    FileMode = 0;
    ResetFile(in, 1);
    FileMode = oldMode;
    if (TakeIOResult() != 0 || !in.IsOpen()) return false;
    const bool refuse = whenLonger == LongFontFile::Refuse;
    const int64_t size = FileSizeOf(in);
    // An unusable size skips only the read; the file is still closed below.
    const bool sizeOk = size >= 0 && (!refuse || size <= maxBytes);
    uint32_t done = 0;
    if (sizeOk) {
        bytes.resize(static_cast<size_t>(std::min(size, maxBytes)));
        if (!bytes.empty()) BlockRead(in, bytes.data(), static_cast<uint32_t>(bytes.size()), done);
    }
    CloseFile(in);
    const bool ioOk = TakeIOResult() == 0;
    if (!sizeOk) return false;
    if (refuse) return ioOk && done == static_cast<uint32_t>(size);
    bytes.resize(std::min<size_t>(done, bytes.size()));
    return true;
}

}  // namespace zevo
