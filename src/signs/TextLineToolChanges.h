// The text-line tools that act on all selected lines together (signs/TextLineTools.h):
// changing any field of them from a template, fonts by height, centring on a contour and
// the conversion of their outlines into records of the layer files. Each needs a selection
// (message 1249 otherwise) and ends with the selection redrawn.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/Hook.h"
#include "text/SignText.h"
#include "ui/ChoiceMenus.h"

namespace zevo {

// Change flags by field: 1 font, 2 case, 3 height, 4 kind, 5 width factor, 6 width, 7 slant,
// 8 character spacing, 9 alignment, 10 arc radius, 11 rotation, 12 direction, 13 line
// spacing (index 0 unused).
using TLineChangeFlags = std::array<uint8_t, 14>;

// Codes 1320 ... 1332: the code edits one field of the template (the first selected line);
// then every selected line gets the flagged fields. True when something was applied.
bool ChangeSelectedLines(uint16_t code);
// Every selected line, in selection order: erased, the flagged fields of the template
// taken, the height multiplied by the factor and, with flag 13, placed by the block rule
// after the line handled before it; laid out, drawn and written with its frame.
void ApplyTemplateToSelection(const TTextLine& tpl, const TLineChangeFlags& flags, float heightFactor);

// The fonts by height (section 4: limits at 130 and 147, fonts at 134, 151 and 164).
struct TFontsByHeight {
    float Limit1 = 0, Limit2 = 0;
    std::string Small, Middle, Large;
};
void ReadFontsByHeight(TFontsByHeight& values);
void WriteFontsByHeight(const TFontsByHeight& values);
// The font of a line of the height: small up to the first limit, large above the second.
const std::string& FontForHeight(float height, const TFontsByHeight& values);
// Code 1370: the panel, then every selected line gets its font by height.
void AssignFontsByHeight();
// The fonts panel: true when confirmed (tests replace it).
extern TestSeam<bool(TFontsByHeight& values)> FontsByHeightPanelTestSeam;

// Code 1355: the selected lines (or the line nearest a point) centred on a picked contour.
void CentreLinesOnContour();

// Code 1367: the conversion menu, then ConvertLinesToLayers.
void ConvertSelectedLinesToLayers();
// The conversion menu's run and the choice of its target layer (ChooseLayer); tests replace
// them.
extern TestSeam<void(TChoiceMenu& menu)> ConvertMenuTestSeam;
extern TestSeam<bool(uint16_t& layer)> ChooseTargetLayerTestSeam;
// The outline of every selected line appended to the layer file of the target (below 0:
// each line's own layer); with deleteLines the lines become empty and leave the selection.
void ConvertLinesToLayers(bool deleteLines, int16_t targetLayer);

}  // namespace zevo
