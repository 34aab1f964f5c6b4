/*
 * Works on a copy of the mark list that the caller owns, so added points reach the store only when
 * the caller writes the copy back.
 */
#include "core/PointMarkList.h"

#include "core/ParamStore.h"

namespace zevo {

void ReadPointMarks(TPathCheckMarks& marks) {
    ReadParamSection(kPathCheckMarkSection, &marks, sizeof marks);
    if (marks.Count < 0 || marks.Count > kMaxPointMarks) marks.Count = 0;
}

bool AddPointMark(TPathCheckMarks& marks, float x, float y) {
    // Count doubles as the next free index, so 499 still fits.
    if (marks.Count < 0 || marks.Count >= kMaxPointMarks) return false;
    marks.X[marks.Count] = x;
    marks.Y[marks.Count] = y;
    ++marks.Count;
    return true;
}

void StorePointMarks(const TPathCheckMarks& marks) {
    WriteParamSection(kPathCheckMarkSection, &marks, sizeof marks);
}

}  // namespace zevo
