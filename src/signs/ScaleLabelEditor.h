// The label editor of the scale workspace (side-menu block 14): one label of the scale is
// current and highlighted; the user steps through the labels, types their texts, numbers
// them all in one go and changes font, case, height, width, slant and spacing. A value set
// on the current label also goes to every label without text, so that empty labels follow.
//
// It works on the label buffer of the scale workspace after the labels were placed by the
// last drawing (signs/ScaleGraduation.h). The numbering reads its start and step from
// parameter-store section 4 (offsets 115 and 119, the NumberStart and NumberStep of the
// scale record) and writes them back there on OK.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/CommandTable.h"
#include "signs/ScaleGraduation.h"

namespace zevo {

// The fields a value panel edits.
enum class ScaleLabelValue : uint8_t { WidthFactor, Width, Spacing, Height, Slant };

// ---- Module state ------------------------------------------------------------------------

// The current label (0-based) and the buffer the editor works on (nullptr outside it).
extern int16_t CurrentScaleLabel;
extern TScaleLabelBuffer* EditedScaleLabels;

void ResetScaleLabelEditor();

// The loop of the page. No label placed: error message 78 and nothing else.
void RunScaleLabelEditor(TScaleLabelBuffer& labels, TScaleState& state);
// The editor's command table (core/CommandTable.h): each code of the page runs the routine
// of its row (noted in the routine trace as TCommandLoop::ScaleLabelEditor); for the menu
// check and the crawl.
std::span<const CommandRow> ScaleLabelCommandTable();
// The value panel of one field (codes 1322, 1324 ... 1327).
void EditScaleLabelValue(ScaleLabelValue value);
// Code 1530: the numbering panel (start and step from section 4; the count and the first
// and last numbers shown again after every change of either), then, on OK or Enter on the
// step, start and step back into section 4 and the texts start + i x step.
void NumberScaleLabels();

// ---- Pieces -----------------------------------------------------------------------------------

// Label i gets start + i x step as its text, in decimal with no leading blanks; the sum
// is taken whole (beyond 16 and 32 bits alike).
void NumberScaleLabelTexts(TScaleLabelBuffer& labels, int32_t start, int32_t step);
// The text of one number of the numbering.
std::string ScaleLabelNumberText(int64_t value);
// Stores the value into the label and into every label record without text.
void SetScaleLabelValue(TScaleLabelBuffer& labels, int index, ScaleLabelValue value, float v);
// The attributes of label index (font, case, height, width kind and values, slant, spacing,
// alignment, direction, layer) given to every other label record; texts and positions stay.
void CopyScaleLabelAttributes(TScaleLabelBuffer& labels, int index);

}  // namespace zevo
