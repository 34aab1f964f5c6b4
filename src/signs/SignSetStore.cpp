/*
 * Owns the one sign-set store with its two tables and derives text heights, gaps and widths from
 * the sign settings. The store has to be created before a table is asked for; each table is made
 * on first request and freed with the store. The size functions read only the settings, and the
 * default functions write into a table the caller passes.
 */
#include "signs/SignSetStore.h"

#include <cstring>

namespace zevo {

TSignSetStore* SignSetStore = nullptr;

void NewSignSetStore() {
    if (SignSetStore != nullptr) return;
    SignSetStore = new TSignSetStore{};
    SignSetStore->SignPlate = PlateRect;
}

void DropSignSetStore() {
    if (SignSetStore == nullptr) return;
    // A table never requested is null, which delete[] accepts.
    delete[] SignSetStore->Rows;
    delete[] SignSetStore->Columns;
    delete SignSetStore;
    SignSetStore = nullptr;
}

void ResetSignSetStore() { DropSignSetStore(); }

TSignRowItem* SignRowTable() {
    if (SignSetStore->Rows == nullptr) {
        SignSetStore->Rows = new TSignRowItem[kSignRowItems]{};
        SignSetStore->RowsNeedDefaults = 1;
    }
    return SignSetStore->Rows;
}

TSignColumnItem* SignColumnTable() {
    if (SignSetStore->Columns == nullptr) {
        SignSetStore->Columns = new TSignColumnItem[kSignColumnItems]{};
        SignSetStore->ColumnsNeedDefaults = 1;
    }
    return SignSetStore->Columns;
}

bool SignFrameIsSet() { return SignSetStore != nullptr && SignSetStore->LimitsChanged != 0; }

void SetSignMatrixKind(uint16_t kind) {
    if (SignSetStore != nullptr) SignSetStore->MatrixKind = kind;
}

float SignUsableHeight(const TSignSetParams& p) { return p.PlateHeight - p.MarginTop - p.MarginBottom; }

float SignUsableWidth(const TSignSetParams& p) { return p.PlateWidth - p.MarginLeft - p.MarginRight; }

float SignTextTotal(const TSignSetParams& p) { return SignUsableHeight(p) * p.TextPercent / 100.0f; }

float RowGapTotal(const TSignSetParams& p) { return SignUsableHeight(p) * (100.0f - p.TextPercent) / 100.0f; }

float UsableColumnHeight(const TSignSetParams& p) {
    float h = SignUsableHeight(p);
    if (p.HeaderHeight > 0) h -= p.HeaderHeight + p.HeaderGap;
    if (p.FooterHeight > 0) h -= p.FooterHeight + p.FooterGap;
    return h;
}

// SignsPerColumn has to be at least 1. With a usable height of 100, 5 signs and 80 percent, a sign
// is 16 high.
float ColumnSignHeightFromPercent(const TSignSetParams& p) {
    return UsableColumnHeight(p) / static_cast<float>(p.SignsPerColumn) * p.TextPercent / 100.0f;
}

// Same example: 100 / 4 x 0.2 = 5, and 5 x 16 + 4 x 5 fills the 100.
float ColumnSignGapFromPercent(const TSignSetParams& p) {
    if (p.SignsPerColumn <= 1) return 0.0f;
    return UsableColumnHeight(p) / static_cast<float>(p.SignsPerColumn - 1) * (1.0f - p.TextPercent / 100.0f);
}

void DefaultSignRows(const TSignSetParams& p, TSignRowItem* rows) {
    const float usable = SignUsableHeight(p);
    const float n = static_cast<float>(p.RowCount);
    // Usable height 100, 4 rows, 80 percent: 100 / 5 = 20 per row and a gap of 5, together 100.
    const float h = usable / (n * 100.0f / p.TextPercent);
    const float gap = (usable - n * h) / n;
    for (int i = 0; i < kSignRowItems; ++i) rows[i] = TSignRowItem{1.0f, h, 0, gap, 0};
}

void DefaultSignColumns(TSignSetParams& p, float share, TSignColumnItem* columns) {
    // Changes the caller's settings and keeps the divisions below from a zero count.
    if (p.ColumnCount < 1) p.ColumnCount = 1;
    const float usable = SignUsableWidth(p);
    const float n = static_cast<float>(p.ColumnCount);
    const float w = usable * share / n;
    const float gap = p.ColumnCount == 1 ? 0.0f : (usable - n * w) / (n - 1.0f);
    for (int i = 0; i < kSignColumnItems; ++i) columns[i] = TSignColumnItem{w, 0, gap, 0, 'Z'};
}

}  // namespace zevo
