/*
 * Shifts the outline in the glyph work file by reading all its records into memory, changing X and
 * writing them back in place.
 */
#include "text/GlyphWorkShift.h"

#include <algorithm>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"

namespace zevo {

namespace {

bool IsPointRecord(uint8_t op) { return op == 10 || op == 11 || (op >= 14 && op <= 18) || op == 25 || op == 26; }

}  // namespace

bool ShiftGlyphWorkX(float distance) {
    const std::string file = kGlyphWorkFile;
    if (!FileExistsPlain(file)) return true;
    TFileVar f;
    AssignFileChecked(f, file);
    ResetFileChecked(f, sizeof(TVectorRecord), 2);
    if (!f.IsOpen()) return false;
    // Counted in records, the unit set by the reset above; a negative size is handled as an empty
    // file.
    const int32_t count = std::max(FileSizeChecked(f), 0);
    std::vector<TVectorRecord> records(static_cast<size_t>(count));
    int32_t done = 0;
    if (count > 0) BlockReadLong(f, records.data(), count, done);
    bool ok = done == count;
    if (ok && count > 0) {
        for (TVectorRecord& r : records)
            if (IsPointRecord(r.Op)) r.X -= distance;
        // Reading left the position at the end; without this the shifted records would be
        // appended.
        SeekFile(f, 0);
        BlockWriteLong(f, records.data(), count, done);
        ok = done == count;
    }
    CloseFileChecked(f);
    return ok;
}

}  // namespace zevo
