/*
 * Shares out the heights and gaps of the rows in a rows sign after one input has changed. Each
 * routine adds up what is fixed, takes that from the total and divides the rest among the free
 * rows, by factor or in proportion to their present values. A changed factor or height also gives
 * a ratio q to the last free row, which SetRowGapByRatio carries over to the gaps; a typed gap
 * leaves heights and factors alone. The table is changed in place even when the answer is true,
 * and WarnRowsUnmet turns that answer into a message.
 */
#include "signs/SignRowDistribution.h"

#include <algorithm>

#include "core/Messages.h"

namespace zevo {

namespace {

// Bounds each loop by the size of the row table, whatever count is stored.
int RowsInUse(const TSignSetParams& p) { return std::clamp<int32_t>(+p.RowCount, 0, kSignRowItems); }

}  // namespace

bool SpreadSignRowsByFactor(const TSignSetParams& p, TSignRowItem* rows) {
    const int n = RowsInUse(p);
    float sum = 0;
    for (int j = 0; j < n; ++j) sum += rows[j].Factor;
    // Written as a negated comparison so that a NaN sum is turned away as well as zero or a
    // negative one; the rows then stay as they were.
    if (!(sum > 0) || n == 0) return false;
    // With a text total of 80 and factors 1, 2, 1 the unit is 20 and the heights become 20, 40,
    // 20. A gap total of 30 gives each of the three rows 10.
    const float unit = SignTextTotal(p) / sum;
    const float gap = RowGapTotal(p) / static_cast<float>(n);
    for (int j = 0; j < n; ++j) {
        rows[j].Height = unit * rows[j].Factor;
        rows[j].HeightFixed = 0;
        rows[j].Gap = gap;
        rows[j].GapFixed = 0;
    }
    return false;
}

// Fixed rows are scaled along with the free ones, so the proportions of the table survive: heights
// 30 and 60 with a text total of 60 become 20 and 40. Factors are not touched.
bool ScaleRowsToPercent(const TSignSetParams& p, TSignRowItem* rows) {
    const int n = RowsInUse(p);
    float heights = 0, gaps = 0;
    for (int j = 0; j < n; ++j) {
        heights += rows[j].Height;
        gaps += rows[j].Gap;
    }
    const float hs = heights > 0 ? SignTextTotal(p) / heights : 0.0f;
    const float gs = gaps > 0 ? RowGapTotal(p) / gaps : 0.0f;
    for (int j = 0; j < n; ++j) {
        rows[j].Height *= hs;
        rows[j].Gap *= gs;
        rows[j].HeightFixed = 0;
        rows[j].GapFixed = 0;
    }
    return false;
}

bool SetSignRowFactor(const TSignSetParams& p, TSignRowItem* rows, int i, float f) {
    const int n = RowsInUse(p);
    bool unmet = false;
    rows[i].Factor = f;
    rows[i].HeightFixed = 0;
    float factors = 0, fixed = 0;
    for (int j = 0; j < n; ++j) {
        if (rows[j].HeightFixed)
            fixed += rows[j].Height;
        else
            factors += rows[j].Factor;
    }
    // Total 100, one row fixed at 40, and free factors 2 and 1: the unit is 60 / 3 = 20, giving
    // heights 40 and 20.
    float unit = factors != 0 ? (SignTextTotal(p) - fixed) / factors : 0.0f;
    if (factors == 0 || !(unit > 0)) {
        unit = 0;
        unmet = true;
    }
    // The last free row in table order is the reference for q. In the example above q is 40 / 20 =
    // 2 when row i is the first of the two.
    float last = 0;
    for (int j = 0; j < n; ++j) {
        if (rows[j].HeightFixed) continue;
        rows[j].Height = rows[j].Factor * unit;
        last = rows[j].Height;
    }
    float q = 0;
    if (last > 0)
        q = rows[i].Height / last;
    else
        unmet = true;
    // The call stands left of || so that it runs even when unmet is already true; the other way
    // round the gaps would be skipped.
    return SetRowGapByRatio(p, rows, i, q) || unmet;
}

bool SetSignRowHeight(const TSignSetParams& p, TSignRowItem* rows, int i, float h) {
    const int n = RowsInUse(p);
    const float total = SignTextTotal(p);
    bool unmet = false;
    float freeSum = 0, fixed = 0;
    for (int j = 0; j < n; ++j) {
        if (j == i) continue;
        if (rows[j].HeightFixed)
            fixed += rows[j].Height;
        else
            freeSum += rows[j].Height;
    }
    if (h + fixed > total) {
        h = total - fixed;
        unmet = true;
    }
    rows[i].Height = h;
    rows[i].HeightFixed = 1;
    // Row i is left out of both sums, so its old height has no influence. Heights 20, 30, 50 in a
    // total of 100 with row 0 set to 60: s = 40 / 80 = 0.5, giving 60, 15, 25.
    float s = freeSum != 0 ? (total - h - fixed) / freeSum : 0.0f;
    if (freeSum == 0 || !(s > 0)) {
        s = 0;
        unmet = true;
    }
    float last = 0;
    for (int j = 0; j < n; ++j) {
        if (j == i || rows[j].HeightFixed) continue;
        rows[j].Height *= s;
        last = rows[j].Height;
    }
    float q = 0;
    if (!(last > 0)) {
        unmet = true;
    } else {
        q = h / last;
        // Continuing those numbers, last is 25 and the factors become 2.4, 0.6 and 1, so a later
        // factor change starts from the heights now shown. Without a positive reference the
        // factors stay, and q = 0 leaves the gaps alone too.
        for (int j = 0; j < n; ++j) rows[j].Factor = rows[j].Height / last;
    }
    return SetRowGapByRatio(p, rows, i, q) || unmet;
}

bool SetRowGapByRatio(const TSignSetParams& p, TSignRowItem* rows, int i, float q) {
    if (!(q > 0)) return true;
    if (rows[i].GapFixed) return false;
    const int n = RowsInUse(p);
    bool unmet = false;
    float fixed = 0;
    int others = 0;
    for (int j = 0; j < n; ++j) {
        if (j == i) continue;
        if (rows[j].GapFixed)
            fixed += rows[j].Gap;
        else
            ++others;
    }
    if (others == 0) unmet = true;
    // Solves q x b + others x b = rest. With a gap total of 20, three free rows and q = 2, b is 20
    // / 4 = 5 and the gaps are 10, 5, 5. If no other gap is free, row i takes the whole rest and
    // the answer is still true.
    float b = (RowGapTotal(p) - fixed) / (q + static_cast<float>(others));
    if (!(b > 0)) {
        b = 0;
        unmet = true;
    }
    rows[i].Gap = q * b;
    rows[i].GapFixed = 0;
    for (int j = 0; j < n; ++j)
        if (j != i && !rows[j].GapFixed) rows[j].Gap = b;
    return unmet;
}

bool SetSignRowGap(const TSignSetParams& p, TSignRowItem* rows, int i, float g) {
    const int n = RowsInUse(p);
    const float total = RowGapTotal(p);
    bool unmet = false;
    float freeSum = 0, fixed = 0;
    for (int j = 0; j < n; ++j) {
        if (j == i) continue;
        if (rows[j].GapFixed)
            fixed += rows[j].Gap;
        else
            freeSum += rows[j].Gap;
    }
    if (g + fixed > total) {
        g = total - fixed;
        unmet = true;
    }
    rows[i].Gap = g;
    rows[i].GapFixed = 1;
    // Gaps of 10, 10, 10 in a total of 30 with g = 20 give s = 10 / 20 = 0.5, so the others become
    // 5 each. Free gaps that are all 0 cannot be scaled up, which counts as unmet.
    float s = freeSum != 0 ? (total - g - fixed) / freeSum : 0.0f;
    if (freeSum == 0 || !(s > 0)) {
        s = 0;
        unmet = true;
    }
    for (int j = 0; j < n; ++j)
        if (j != i && !rows[j].GapFixed) rows[j].Gap *= s;
    return unmet;
}

void WarnRowsUnmet(bool unmet) {
    if (unmet) AskYesNo(GetMessageText(kMsgRowsUnmet, -39));
}

}  // namespace zevo
