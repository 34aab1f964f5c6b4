/*
 * Runs the object selection for a click, then decides from the active objects, the text objects
 * and the current layer's record count whether to do nothing, report an error or show the notice.
 */
#include "text/TextLineCommands.h"

#include "core/ActiveObjects.h"
#include "core/Messages.h"
#include "core/VectorFileTests.h"
#include "core/VectorChannels.h"
#include "ui/NotAvailable.h"
#include "text/SignText.h"
#include "ui/ObjectSelection.h"

namespace zevo {

void EditTextLineAtPoint(uint8_t flags) {
    const uint8_t layer = CurrentLayer;
    SelectFromCurrentLayer(CurrentLayerFileName(), flags);
    EditTextLineAtCursor(layer);
}

void EditTextLineAtCursor(uint8_t) {
    if (ActiveBufferInUse != 0) return;
    if (!HasTextObjects()) {
        // The layer number is tested first, so a layer above 50 never indexes LayerRecordCount.
        if (CurrentLayer > 50 || LayerRecordCount[CurrentLayer] <= 0) ShowErrorMessage(kMsgNoObjects);
        return;
    }
    ShowCommandNotAvailable("EditTextLineAtCursor");
}

}  // namespace zevo
