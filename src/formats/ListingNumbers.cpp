/*
 * Formats one float for text listings, with non-finite input replaced by 0.
 */
#include "formats/ListingNumbers.h"

#include <cmath>

#include "core/NumberFormat.h"

namespace zevo {

std::string FormatListingNumber(float value) {
    return FormatNumber(0, 3, std::isfinite(value) ? value : 0.0f);
}

}  // namespace zevo
