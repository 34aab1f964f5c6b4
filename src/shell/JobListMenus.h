// The menus and the layer choice of the job list, called through test seams so that tests
// can answer them; and the reset of the editor's panels.
#pragma once

#include <cstdint>

#include "core/Hook.h"
#include "ui/ChoiceMenus.h"

namespace zevo {

// RunChoiceMenuEx for the editor, order and view menus.
extern TestSeam<void(TChoiceMenu& menu, int16_t itemHeight, int16_t mode, int16_t fontKind, int16_t minimumWidth)>
    JobListMenuTestSeam;
// ChooseLayer for copying a path to another layer.
extern TestSeam<bool(uint16_t& layer)> ChooseJobLayerTestSeam;

void ResetJobListEditor();

}  // namespace zevo
