/*
 * Fills three hooks, so that lower folders can open the tool table dialog, refill an empty table
 * and draw a tool's profile without including this folder.
 */
#include "tooltable/ToolTableHooks.h"

#include "tooltable/ToolLibrary.h"
#include "tooltable/ToolProfile.h"
#include "tooltable/ToolTableDialog.h"
#include "ui/CurrentLayer.h"
#include "ui/ParamForms.h"

namespace zevo {

void RegisterToolTableHooks() {
    ChooseToolHook = EditCurrentToolCallback;
    RefillEmptyToolTableHook = [] { LoadStartToolsIntoEmptyTable(); };
    DrawToolProfileHook = [](int16_t x1, int16_t y1, int16_t x2, int16_t y2, TToolRecord tool, uint8_t mode) {
        DrawToolProfile(x1, y1, x2, y2, tool, mode);
    };
}

}  // namespace zevo
