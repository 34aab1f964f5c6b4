// Choosing a relief tool's profile curve, its preview beside the tool's menu and the
// number entry with a height pick. The profile chooser panel, the preview and the height
// pick are filled in by their owners; while a cell is empty a tool's profile item lets
// the user pick a profile file of the project instead, the preview stays blank and a
// value is typed without a pick.
#pragma once

#include <cstddef>
#include <string>

#include "core/Hook.h"
#include "core/ScreenLayout.h"

namespace zevo {

// The chooser: proposes, shows and stores the profile of a chooser kind (0 rising, 1
// falling, 3 rising for a side profile) and draws it into the preview panel when that is
// open; fileName keeps its value when nothing is taken.
extern Hook<void(std::string& fileName, size_t maxLength, TScreenRect& previewPanel, int chooserKind)>
    ChooseProfileCurveHook;
// Draws a profile file scaled into the panel with its name as caption.
extern Hook<void(const std::string& profileFile, const TScreenRect& panel)> DrawProfilePreviewHook;
// A stepped number entry at the right side of the window whose F2 key takes the height
// of a picked relief cell; absolute chooses heights above the relief's origin.
extern Hook<void(const std::string& caption, float& value, int16_t row, bool absolute)> EnterValueOrPickZHook;

// A tool's profile item: the chooser when it is there, else the project's profile files.
void ChooseToolProfile(std::string& fileName, size_t maxLength, TScreenRect& previewPanel, int chooserKind);
// The preview of a tool's profile, when the preview is there and the panel is open.
void DrawToolProfilePreview(const std::string& profileFile, const TScreenRect& panel);
// A tool's height entry: the entry with a pick when it is there, else the stepped entry
// (step 0.1, limits -9999 .. 9999).
void EnterToolHeight(const std::string& caption, float& value, int16_t row, bool absolute);

}  // namespace zevo
