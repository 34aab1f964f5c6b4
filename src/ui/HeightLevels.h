// Height levels: a look at the depth structure of a drawing. The graphics view is cleared
// and the work layers (or one file, normally the active objects kActiveObjectsFile) are drawn
// again with every line coloured by height band: below level 1, between the levels, above
// level 2 (core/LevelBands.h). In the quick mode both levels lie 0.001 below the highest
// Z, so only the topmost parts stand out; in the interactive mode a panel at the right
// edge of the screen asks for the two levels with step buttons and typed entry.
//
// Records while a file is drawn by levels: 11 starts a contour (nothing drawn); 10 a line
// at the current height (both of its ends take it); 12 a line with the z of its ends; 156
// sets the current height to its Y (the cutting depth); every other op is passed over.
//
// Colours by caller:      below  between  above   ("Min=" field, "Max=" field)
//   HeightLevelsCommand     9      10       7       9, 7
//   HeightLevelsOfFile     12      10       9      12, 9
#pragma once

#include <cstdint>
#include <string>

#include "core/ScreenLayout.h"
#include "core/ShortString.h"
#include "core/VectorRecords.h"

namespace zevo {

// One level entry of the panel: the step buttons, the value field between them and the
// value with its step and limits.
struct TLevelControl {
    TScreenRect MinusButton;
    TScreenRect ValueField;
    TScreenRect PlusButton;
    ShortString<12> MinusBitmap;   // "StepMinus"
    ShortString<12> MinusCaption;  // one blank
    ShortString<12> PlusBitmap;    // "StepPlus"
    float Value = 0;
    float Step = 0;
    float Maximum = 0;
    float Minimum = 0;
    int16_t TextColumn = 0, TextRow = 0;  // character cell of the value for typed entry
};

// ---- Commands -------------------------------------------------------------------------------

// The work layers: mode 0 shows each shown work layer with its own top highlighted; mode 1
// asks for two levels first (starting at half the highest Z of the shown work layers and
// that Z; a cancel leaves the view as it was). The view is cleared, the workspace file
// "VekARH0.TMP" drawn in colour 8 and each shown work layer that exists drawn by levels,
// in the order byte 53 of section 7 chooses.
void HeightLevelsCommand(uint8_t mode);
// The same for one file (the callers pass kActiveObjectsFile), without the workspace file;
// nothing when the file does not exist.
void HeightLevelsOfFile(const std::string& name, uint8_t mode);

// ---- Drawing ---------------------------------------------------------------------------------

// Draws one file split by the two levels, without clearing the view. A file that does not
// exist, does not open or holds fewer than two records draws nothing. Escape after a full
// block of 5000 records ends the drawing.
void DrawFileByLevels(const std::string& name, float level1, float level2, uint16_t colourBelow,
                      uint16_t colourBetween, uint16_t colourAbove);
// One line in up to three colours, from its lower end up (SplitSegmentByLevels).
void DrawSegmentByLevels(const TVectorRecord& a, const TVectorRecord& b, float level1, float level2,
                         uint16_t colourBelow, uint16_t colourBetween, uint16_t colourAbove);

// ---- The level panel ---------------------------------------------------------------------------

// The panel (caption message 1736) at the right edge of the screen with OK and Abbruch, the
// legend of the lowest and highest band ("Min=" and "Max=" on fields of their colours) and
// the controls "Level1" and "Level2". A left click on a control's button steps it by 0.1,
// on its field types a value; level 1 cannot go above level 2 nor level 2 below level 1.
// OK: exit code 2 and the levels written back; Abbruch or the right button: exit code 3,
// the levels unchanged. Keys have no effect. The starting values are taken as given.
void EditHeightLevels(float& level1, float& level2, float minimum, float maximum, uint16_t minimumColour,
                      uint16_t maximumColour, uint8_t& exitCode);
// Lays out and draws one control at (x, y) of width w: the minus button, the framed value
// field and the plus button 25 pixels high from y + 3, and with showLabel the label above;
// the outer rectangle covers all three and is Visible with showLabel.
void DrawLevelPanel(TLevelControl& control, TScreenRect& outer, int16_t x, int16_t y, int16_t w,
                    const std::string& label, float value, float step, float maximum, float minimum, bool showLabel);
// Fills the value field (colour 15 when active, else 260) and with text writes the value
// (width 7, 3 decimals) centred in it at text row row.
void DrawLevelBar(const TScreenRect& field, int16_t row, bool withText, bool active, float value);
// A click in the control: the minus button steps down, the field types, the plus button
// steps up.
void ClickLevelControl(TLevelControl& control);
// One step of the value by delta within the limits, with the button drawn pressed.
void StepLevel(const std::string& bitmap, TScreenRect& button, const TScreenRect& field, float minimum,
               float maximum, float delta, float& value);
// Typed entry of the value at the text cell within the limits; a cancelled entry keeps it.
void TypeLevel(const TScreenRect& field, float& value, int16_t column, int16_t row, float minimum, float maximum);

}  // namespace zevo
