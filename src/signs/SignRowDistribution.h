// The rules that keep the rows of a rows sign consistent: the heights always add up to
// the text share of the usable height (SignTextTotal) and the gaps to the rest
// (RowGapTotal), over the first RowCount rows.
//
// "Free" means a row whose HeightFixed (for heights) or GapFixed (for gaps) is 0. Each
// routine changes the row table in place and answers true when a distribution could not
// be met (nothing free to take the difference, or a share that would fall to 0 or
// below); the affected values are then 0 or the typed value was cut. The dialog shows
// message 3831 for that answer (WarnRowsUnmet).
#pragma once

#include "core/TextSections.h"
#include "signs/SignSetStore.h"

namespace zevo {

// The message of a distribution that could not be met.
inline constexpr int16_t kMsgRowsUnmet = 3831;

// RowCount changed: every row gets Height = TextTotal / (sum of factors) x Factor and Gap
// = GapTotal / RowCount, both free. Nothing when the factors add up to 0 or less.
bool SpreadSignRowsByFactor(const TSignSetParams& p, TSignRowItem* rows);
// TextPercent changed: heights scaled to TextTotal and gaps to GapTotal (0 when their sum
// is not above 0); both flags free.
bool ScaleRowsToPercent(const TSignSetParams& p, TSignRowItem* rows);
// Row i gets factor f and a free height; the free rows share what the fixed heights
// leave by their factors; the gaps follow the new height ratio (SetRowGapByRatio).
bool SetSignRowFactor(const TSignSetParams& p, TSignRowItem* rows, int i, float f);
// Row i gets the fixed height h (cut to TextTotal less the other fixed heights); the
// other free heights are scaled into the rest; factors become heights over the last free
// row's height, and the gaps follow (SetRowGapByRatio).
bool SetSignRowHeight(const TSignSetParams& p, TSignRowItem* rows, int i, float h);
// Row i's gap (unless fixed) becomes q x b and every other free gap b, so that the gaps
// fill GapTotal.
bool SetRowGapByRatio(const TSignSetParams& p, TSignRowItem* rows, int i, float q);
// Row i gets the fixed gap g (cut to GapTotal less the other fixed gaps); the other free
// gaps are scaled into the rest.
bool SetSignRowGap(const TSignSetParams& p, TSignRowItem* rows, int i, float g);
// Shows message 3831 in a Yes/No box when unmet; the answer changes nothing.
void WarnRowsUnmet(bool unmet);

}  // namespace zevo
