// The profile shape editor and the boundary command (command 699).
//
// The editor makes a profile of one of the generated shapes (slope, arcs, circular cap,
// quadratic or cubic Bezier curve), takes one from a file of the project folder, or
// prepares the view to draw one by hand. The profile goes to the work file "VekAR2.TMP"
// and may be saved as a ".PLI" file of the project folder; the shape's parameters live in
// the first 332 bytes of section 45 (TProfileShape).
//
// Command 699 offers the editor, the import and export of hand-drawn profiles through the
// active objects and the boundary frame "RAHMEN.TMP": closed, non-crossing contours kept
// in the data folder for other commands.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Hook.h"
#include "core/ScreenLayout.h"
#include "reliefmodel/ProfileTables.h"
#include "ui/ChoiceMenus.h"
#include "ui/ParamForms.h"

namespace zevo {

inline constexpr const char* kBoundaryFrameFile = "RAHMEN.TMP";
inline constexpr int16_t kMsgSlopeCorrected = 1610;
inline constexpr int16_t kMsgCrossings = 1616;
inline constexpr int16_t kMsgContoursOpen = 1617;

// Every menu and form of this file runs through these seams (RunChoiceMenu,
// RunParameterFormPictured, RunShapeButtonPanel).
extern TestSeam<void(TChoiceMenu& menu)> ProfileBoundaryMenuTestSeam;
extern TestSeam<int16_t(const std::vector<std::string>& buttons)> ShapeButtonPanelTestSeam;
extern TestSeam<void(const std::string& caption, TParamForm& form, int16_t count, const std::string& picture,
                     int16_t pictureWidth, int16_t pictureHeight)>
    ProfileBoundaryFormTestSeam;

// Adds a position to a guide-line list: nothing when a position within 0.001 of the value
// is there or no slot is free (a free slot holds -10000 or less); otherwise the value
// goes into the first free slot.
void AddGuideValue(float* list, int count, float value);

// The Bezier control points clamped into 0 .. Width in X and 0 .. Height in Y.
void ClampBezierControls(TProfileShape& shape);
// The slope with no flat start and no angle: FlatStart := 0.01, true (message 1610 is then
// due).
bool CorrectFlatSlope(TProfileShape& shape);

// The button panel of the profile shape editor at the right edge of the window: 144
// pixels wide, the 80 x 48 bitmaps of the buttons stacked 60 pixels apart from 30 below
// its top, caption message 1936, "Abbruch" in its top right corner; its caption drags it.
// Waits for a left click on a button (other clicks are ignored): the button's number
// (1 = the first), or 0 for the close button.
int16_t RunShapeButtonPanel(const std::vector<std::string>& buttons);
// The panel's rectangle for a number of buttons, and that of button n (1 = the first).
TScreenRect ShapeButtonPanelRect(size_t buttons);
TScreenRect ShapeButtonRect(const TScreenRect& panel, size_t n);
void ResetProfileBoundary();

// The profile shape editor; mode 0 offers "PolyDraw" as the seventh button, 1 "PolyDisk",
// 2 or more no seventh button.
void RunPolylineEditor(int16_t mode);

// True when every contour of the vector file is closed: only op-11 starts and op-10
// points, the last point of each contour on its start.
bool AllContoursClosed(const std::string& vectorFile);
// Item 5 of command 699 on the active objects: closed contours without crossings become
// the frame (joined, reversed, snapped to 0.001); otherwise message 1617 or 1616 and the
// frame stays as it was. True when the frame was written.
bool StoreBoundaryFrame();

// Command 699.
void RunBoundaryCommand();

}  // namespace zevo
