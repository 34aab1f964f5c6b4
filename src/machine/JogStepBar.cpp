/*
 * Supplies the step sizes for jogging from a fixed table and paints a bar whose filled part shows
 * a value's share of a maximum, with the number printed on top.
 */
#include "machine/JogStepBar.h"

#include <algorithm>
#include <cmath>

#include "core/NumberFormat.h"
#include "core/ScreenPixels.h"

namespace zevo {

namespace {

constexpr uint16_t kFilledColour = 15;
constexpr uint16_t kEmptyColour = 260;
constexpr uint16_t kTextColour = 274;
constexpr int kSolid = 1;
constexpr int kCellHeight = 16;

}  // namespace

float JogStepSize(int16_t index) {
    static constexpr float kSteps[] = {0.01f, 0.02f, 0.05f, 0.1f, 0.2f, 0.5f, 1.0f,  2.0f,
                                       5.0f,  10.0f, 20.0f, 50.0f, 100.0f, 200.0f, 500.0f, 1000.0f};
    constexpr int16_t kLast = static_cast<int16_t>(std::size(kSteps) - 1);
    // The clamp keeps the index inside the table, so -1 reads 0.01 and 20 reads 1000.
    return kSteps[std::clamp<int16_t>(index, 0, kLast)];
}

void DrawJogProgressBar(const TScreenRect& rect, float value, float maximum) {
    const int left = rect.X1, top = rect.Y1, right = rect.X2, bottom = rect.Y2;
    HideSoftwareCursor();
    const int width = right - left - 2;
    int filled = 0;
    if (maximum > 0 && width > 0) {
        // With a width of 86 and a maximum of 200, a step of 20 gives 8.6 and so 9 pixels.
        const double share = std::nearbyint(static_cast<double>(width) / maximum * value);
        // NaN would pass through std::clamp and its cast to int is undefined, so it becomes 0
        // first.
        filled = static_cast<int>(std::clamp(std::isnan(share) ? 0.0 : share, 0.0, static_cast<double>(width)));
    }
    SetCopyMode();
    if (filled > 0) {
        SetFillStyle(kSolid, kFilledColour);
        DrawRectangle(left + 1, top + 2, left + filled, bottom - 2);
    }
    if (left + 1 + filled <= right - 1) {
        SetFillStyle(kSolid, kEmptyColour);
        DrawRectangle(left + 1 + filled, top + 2, right - 1, bottom - 2);
    }
    // Drawn after both fills, which would otherwise cover it.
    const std::string text = FormatNumber(5, 2, value);
    SetDrawColour(kTextColour);
    const int x = left + (right - left + 1 - GetLabelTextWidth(text)) / 2;
    const int y = (top + bottom + 1 - kCellHeight) / 2;
    DrawLabelText(x, y, text);
}

}  // namespace zevo
