/*
 * Builds a ZEI font from the font in the editor, one glyph at a time through the shared glyph work
 * file. Each glyph is extracted to that file, scaled and converted into the ZEI image, and its
 * width is stored beside it. The image must be loaded before the loop and is freed by the save, so
 * the status of the conversion is kept in a local and reported afterwards.
 */
#include "text/ZeiFontExport.h"

#include <string>

#include "core/Messages.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "text/FontEditorCommands.h"
#include "text/FontEditorState.h"
#include "text/FontSpacing.h"
#include "text/GlyphCoding.h"
#include "text/HzeFont.h"
#include "text/ZeiFont.h"
#include "text/ZeiToHze.h"
#include "ui/ProgressBar.h"
#include "ui/Waits.h"

namespace zevo {

// The position in this array is the ZEI code: '0' sits at 16 and 'A' at 33. The space appears
// twice, at 0 and at 99.
const std::array<uint8_t, 100> ZeiCharacterOrder = {
    ' ', '!', '"', 156, '$', '%', '&', '\'', '(', ')', '*', '+', ',', '-', '.', '/',
    '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', ':', ';', '[', '=', ']', '?', '@',
    'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P', 'Q',
    'R', 'S', 'T', 'U', 'V', 'W', 'X', 'Y', 'Z', 142, 153, 154, '~', '_', '`',
    'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 'p', 'q',
    'r', 's', 't', 'u', 'v', 'w', 'x', 'y', 'z', 132, 148, 129, 225, 145, 146, 134, 143, ' '};

namespace {

constexpr uint16_t kNoFontMessage = 390;
constexpr int16_t kMsgTooMuchData = 5465, kMsgNoFontLoaded = 5466, kMsgForbiddenFunctions = 5467;

}  // namespace

void ExportFontAsZei() {
    if (!FontEditorHasFont()) {
        ShowErrorMessage(kNoFontMessage);
        return;
    }
    std::string name;
    ChooseZeiFile(name, true);
    if (name.empty()) return;
    LoadEditorFont();
    // An empty ZEI image to fill; the file of that name stays until the new one replaces it.
    LoadZeiFont(name);
    // The load was needed for its allocation, without which ReplaceZeiCharacter returns status 3;
    // the strokes and widths it may have read are dropped here.
    ClearZeiBuffer();
    int16_t error = 0;
    InitProgressBar(99);
    for (uint16_t i = 0; i < 100 && error == 0; ++i) {
        StepProgressBar(i);
        const uint8_t ch = ZeiCharacterOrder[i];
        WriteTextAt(1, 3, std::string(1, static_cast<char>(ch)), 261, 274, false);
        const bool had = HasGlyph(ch);
        if (had) {
            ExtractGlyph(kGlyphWorkFile, ch);
            ScaleGlyphFile(kGlyphWorkFile, 0.0f, 1.0f);
            ReplaceZeiCharacter(kGlyphWorkFile, i, error);
        }
        // Index 0, the space, gets its width even without a glyph. A character whose conversion
        // failed still gets its width before the loop ends.
        if (had || i == 0) SetZeiCharWidth(i, GetGlyphWidth(ch));
    }
    SaveZeiFont(name);
    switch (error) {
        case 2: ShowError(GetMessageText(kMsgTooMuchData, -39)); break;
        case 3: ShowError(GetMessageText(kMsgNoFontLoaded, -39)); break;
        case 4: ShowError(GetMessageText(kMsgForbiddenFunctions, -39)); break;
        default: break;
    }
    CreateEmptyFile(kGlyphWorkFile);
}

}  // namespace zevo
