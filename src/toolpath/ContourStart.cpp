/*
 * Turns a closed contour so that it begins at its highest point, by copying the records in rotated
 * order into a second array. That array goes to the backup file, which takes over the original
 * name only once fully written.
 */
#include "toolpath/ContourStart.h"

#include "core/CheckedFiles.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"

namespace zevo {

void RotateContourStart(const std::string& file) {
    TVectorArray contour;
    LoadVectorArray(file, contour);
    if (contour.Count < 2) {
        FreeVectorArray(contour);
        return;
    }
    // Strict comparisons keep the earliest of equal points, so the closing repeat of the first
    // record never displaces it.
    int32_t best = 0;
    for (int32_t i = 1; i < contour.Count; ++i) {
        const float y = contour.Records[i].Y, x = contour.Records[i].X;
        const float by = contour.Records[best].Y, bx = contour.Records[best].X;
        if (y > by || (y == by && x > bx)) best = i;
    }
    if (best == 0) {
        FreeVectorArray(contour);
        return;
    }

    TVectorArray rotated;
    rotated.Count = contour.Count;
    AllocVectorArray(rotated);
    if (rotated.Records) {
        int32_t n = 0;
        for (int32_t i = best; i < contour.Count; ++i) rotated.Records[n++] = contour.Records[i];
        rotated.Records[0].Op = op::ContourStart;
        // Record 0 is left out because the last record repeats it. With 5 records and best 2,
        // records 2, 3, 4 and then 1, 2 are copied: again 5.
        for (int32_t i = 1; i <= best; ++i) rotated.Records[n++] = contour.Records[i];
        const std::string backup = MakeBackupName(file);
        int32_t written = 0;
        SaveVectorArray(backup, rotated, written);
        if (written == rotated.Count)
            ReplaceFileWith(backup, file);
        else
            DeleteFileIfExists(backup);
    }
    FreeVectorArray(rotated);
    FreeVectorArray(contour);
}

}  // namespace zevo
