// The user's own relief gradients: item 9 of the relief colour scheme menu
// (ChooseReliefPalette, ui/Palettes.h) opens a panel that lists the eight gradients of
// parameter-store section 74 as colour strips. The user tries each on the view (its
// strip), runs it the other way (the reverse button), changes its five values in the
// editor with a live preview (the edit button, ui/GradientEditor.h) and keeps the
// gradient picked last as the relief colour scheme with OK.
//
// The list works on a copy of section 74: toggles and edits live in the copy, and only
// OK writes it back. Every preview leaves the previewed gradient loaded in the palette
// (until the next ApplyReliefPalette) and then calls the caller's redraw routine with
// the view mode, so that the caller can draw the relief with it under the panel.
//
// The panel stands at the right edge of the window, 200 pixels wide, from 64 pixels
// above the cursor to 160 below it (moved up so that it ends at the bottom of the
// graphics area at the latest). Buttons: 0 Abbruch, 1 OK, then for gradient i (0 ... 7)
// 2 + 3i its strip, 3 + 3i reverse, 4 + 3i edit.
#pragma once

#include <array>
#include <cstdint>

#include "core/GeneralSettings.h"
#include "core/ScreenLayout.h"
#include "ui/Palettes.h"
#include "ui/Panels.h"

namespace zevo {

inline constexpr int kGradientListButtons = 2 + 3 * kUserGradientCount;
// Each button with its visible flag.
using TGradientListButtons = std::array<TScreenRect, kGradientListButtons>;

// Reads section 74 and runs the list. OK writes the (possibly edited) gradients back,
// stores the kind 1010 + the gradient picked last in the relief colour scheme (section 3;
// nothing when no gradient was picked) and applies the stored scheme. Abbruch stores
// nothing; the palette keeps the last preview.
void ChooseGradient(TReliefRedrawRoutine redraw);
// Draws the list and serves its buttons until OK (true) or Abbruch or the right button
// (false). chosen: -1 until a gradient's button is clicked, then that gradient.
bool RunGradientListPanel(int16_t& chosen, TReliefRedrawRoutine redraw, uint8_t viewMode, TUserGradients& gradients,
                          TGradientListButtons& buttons, TPopupPanel& panel);
// Opens the panel at the cursor and draws it with the first `count` gradients (at most 8).
void DrawGradientListPanel(int16_t count, TPopupPanel& panel, TGradientListButtons& buttons,
                           const TUserGradients& gradients);
// Loads the gradient and draws its strip inside the button, 2 pixels in.
void DrawGradientButton(const TScreenRect& button, const TGradientRecord& gradient);
// Loads the gradient into the palette, then calls the redraw routine (when there is one).
void PreviewGradient(const TGradientRecord& gradient, TReliefRedrawRoutine redraw, uint8_t viewMode);
// Flips the gradient's reversed flag, then previews it.
void ToggleGradientReversed(TGradientRecord& gradient, TReliefRedrawRoutine redraw, uint8_t viewMode);
// Loads gradient n (0 ... 7) of section 74 into the palette (the relief colour schemes
// 1010 ... 1017); any other n loads nothing.
void LoadStoredGradient(int16_t n);

}  // namespace zevo
