// Text fitting: all lines of the sign text "HS01.TMP" placed inside the usable area of the
// plate (PlateRect less the margins of ComputePlateMargins: W wide, H high). The lines are
// aligned horizontally, stacked from a vertical reference, and as chosen enlarged to the
// largest common height that fits (Mode 'E'), scaled by one factor and centred (Mode 'V'),
// spread over the height (Spacing 'E') or stretched to the usable width (Stretch 'E').
//
// The parameters are TTextFitParams, bytes 0 ... 8 of parameter-store section 4. The text
// line editor (command 1301) opens the panel, RunTextFitPanel, whose OK runs FitPanelTexts.
//
// Errors (in an error box, nothing written): 42 no sign text or no line with text; 333 a
// line with text on an arc or rotated; 334 the lines do not fit (Mode 'A' with a block
// higher than H, Spacing 'E' with heights that add up to H or more). The file is written
// only when the fitting succeeds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/Hook.h"
#include "core/TextSections.h"
#include "text/SignText.h"
#include "ui/ViewTransform.h"

namespace zevo {

#pragma pack(push, 1)
struct TTextFitParams {
    float FixedSpacing;  // 0: above 0 every line's line spacing becomes it
    uint8_t Mode;        // 4: 'A' keep heights, 'E' enlarge to fit, 'V' scale all and centre
    uint8_t Spacing;     // 5: 'E' spread the lines over the usable height, 'A' keep
    uint8_t Stretch;     // 6: 'E' widest line fills the usable width, 'A' keep
    uint8_t Vertical;    // 7: 'M' middle, 'O' top, 'U' bottom
    uint8_t Horizontal;  // 8: 'l', 'z', 'r'; anything else keeps each line's alignment
};
#pragma pack(pop)
static_assert(sizeof(TTextFitParams) == 9);
static_assert(offsetof(TTextFitParams, Mode) == 4 && offsetof(TTextFitParams, Horizontal) == 8);

inline constexpr int16_t kMsgFitNoText = 42;
inline constexpr int16_t kMsgFitRotated = 333;
inline constexpr int16_t kMsgFitTooHigh = 334;

TTextFitParams ReadTextFitParams();
void WriteTextFitParams(const TTextFitParams& params);

// The usable area of the plate: its corner points less the margins.
struct TFitArea {
    float Left = 0, Bottom = 0, Right = 0, Top = 0;
    float Width() const { return Right - Left; }
    float Height() const { return Top - Bottom; }
};
TFitArea UsablePlateArea();

// What measuring finds over the lines: the widest width, the block height T, the sum of
// the heights S and the number of lines with text. Error is 0, 42 or 333.
struct TFitMeasure {
    float WidestWidth = 0;
    float BlockHeight = 0;
    float HeightSum = 0;
    int32_t TextLines = 0;
    int16_t Error = 0;
};
// Measures the lines in order (copies for lines with text: Mode 'E' height 10, Stretch 'E'
// width factor 1, Spacing 'E' line spacing 15, kind 'T' as 'V', FixedSpacing above 0 as
// the line spacing). Stops after a line on an arc or rotated (error 333).
TFitMeasure MeasureTextLinesForFit(const TSignParams& header, const std::vector<TTextLine>& lines,
                                   const TTextFitParams& params);
// Fits the lines in memory (Spacing 'E' with two lines or more: every line gets the height
// of the first). Gives 0 on success or the error number; the lines are changed only on
// success.
int16_t FitTextLines(const TSignParams& header, std::vector<TTextLine>& lines, const TTextFitParams& params,
                     const TFitArea& area);
// Fits the lines of "HS01.TMP" in place; an error is shown in an error box and leaves the
// file as it was. True on success.
bool FitPanelTexts(const TTextFitParams& params);

// ---- The panel ---------------------------------------------------------------------------------

// Where the panel with its top at y puts its buttons (for drawing and for clicks).
struct TTextFitPanelLayout {
    TScreenRect Panel, Ok, Cancel;
    TScreenRect Buttons[3];  // height, spacing, stretch: 33 x 33, 34 pixels below the top
    TScreenRect Explanation;
};
TTextFitPanelLayout TextFitPanelLayout(int16_t top);
// The left picture button cycles Mode A -> V -> E -> A (Spacing and Stretch to 'A' when
// Mode leaves 'A'); the middle one toggles Spacing, the right one Stretch (each turning on
// sets Mode 'A').
void ClickTextFitButton(TTextFitParams& params, int button);
// The messages of the two explanation lines for the state.
void TextFitExplanation(const TTextFitParams& params, int16_t& line1, int16_t& line2);
// The panel at y = top with the alignment of the current line; OK runs the fitting
// (undo snapshot first) with FixedSpacing 0, Vertical 'M' and Horizontal from the
// alignment (centred with Mode 'V'). True when the fitting ran and succeeded.
bool RunTextFitPanel(int16_t top, uint8_t alignment);

}  // namespace zevo
