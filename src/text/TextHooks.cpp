#include "text/TextHooks.h"

#include <cstring>

#include "core/UndoStore.h"
#include "text/SignText.h"
#include "text/SignTextDrawing.h"
#include "text/TextObjects.h"
#include "ui/CurrentLayer.h"
#include "ui/RedrawModes.h"
#include "ui/ZoomCommands.h"

namespace zevo {

void RegisterTextHooks() {
    DrawSignTextsHook = DrawSignTexts;
    SignTextContentHook = ReadSignTextContent;
    ResetSignTextHook = [] {
        ClearFileNote();
        ResetSignText();
    };
    LoadDefaultTextLineHook = LoadDefaultTextLine;
    SignTextHeaderHook = [](const uint8_t* header) {
        std::memcpy(static_cast<void*>(&SignParams), header, kSignParamsSize);
    };
    NewSignTextHeaderHook = [] { InitSignParams(SignParams); };
    TextObjectsBoundsHook = GetTextObjectsBounds;
}

}  // namespace zevo
