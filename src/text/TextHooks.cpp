#include "text/TextHooks.h"

#include <cstring>

#include "core/UndoStore.h"
#include "platform/Dc.h"
#include "text/SignText.h"
#include "text/SignTextDrawing.h"
#include "ui/CurrentLayer.h"
#include "ui/FileDlg.h"
#include "ui/FilePreviews.h"
#include "ui/RedrawModes.h"
#include "ui/ViewTransform.h"

namespace zevo {

namespace {

uint8_t* SignParamsFileNote() { return reinterpret_cast<uint8_t*>(&SignParams.FileNote[0]); }

// A text line of a project preview: laid out in the current view; drawn in the current
// colour when it is at least 6 pixels high and not outside the view.
void DrawProjectPreviewTextLine(const uint8_t* signHead, TTextLine& line) {
    constexpr double kMinLinePixels = 6.0;
    TSignParams header;
    std::memcpy(&header, signHead, sizeof header);
    TTextLineFrame frame;
    ClearTextLineFrame(frame);
    LayoutTextLine(header, line, frame, platform::R2_COPYPEN, 13, true);
    if (static_cast<double>(line.Height) * ViewScaleX < kMinLinePixels || IsTextLineFrameOutside(frame)) return;
    OutputTextLineOrFrame(header, line, frame);
}

}  // namespace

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
    static_assert(sizeof(SignParams.FileNote) == kFileNoteBytes);
    FileNoteBufferHook = SignParamsFileNote;
    DrawPreviewTextLineHook = DrawProjectPreviewTextLine;
}

}  // namespace zevo
