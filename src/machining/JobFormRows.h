// The rows of the machining job forms (radius-corrected path, hatch clearing): one row
// spec per field of the form, and the form field a row makes.
#pragma once

#include <cstdint>

#include "core/Messages.h"
#include "core/VectorChannels.h"
#include "ui/ParamForms.h"

namespace zevo {

// One row of a job form; Field is the form's own list of the record fields it edits, with
// at least Tool and Layer.
template <class Field>
struct TJobFormRow {
    Field field;
    int16_t caption;  // message number
    char kind;
    float minimum, maximum;
    uint8_t width, decimals;
    const char* picture;
    int16_t pictureWidth, pictureHeight;
};

// The form field of a row with its value: the caption cut to 29 characters, the layer
// row limited to MaxLayer, the tool row serving the tool chooser.
template <class Field>
void SetJobFormField(TParamField& f, const TJobFormRow<Field>& row, float value) {
    f.Caption = GetMessageText(row.caption, -29);
    f.Kind = row.kind;
    f.Value = value;
    f.Minimum = row.minimum;
    f.Maximum = row.field == Field::Layer ? static_cast<float>(MaxLayer) : row.maximum;
    f.Width = row.width;
    f.Decimals = row.decimals;
    f.PictureName = row.picture;
    f.PictureWidth = row.pictureWidth;
    f.PictureHeight = row.pictureHeight;
    f.ToolMarker = row.field == Field::Tool ? 1 : 0;
}

}  // namespace zevo
