// A new engraving font made from the current one by machining every character: each
// outline is offset, cleared or hatched with the contour routines of the toolpath engine,
// and the linked paths become the characters of the new font (font editor code 8978).
//
// Work files: "VekAR3.TMP" the character as rendered (and the boundary of the linking),
// "VekAR1.TMP", "VekAR10.TMP", "VekAR11.TMP" the steps, "VekAR2.TMP" the finished paths.
// The target starts as a byte copy of the current font; the converted characters replace
// their glyphs in one rewrite at the end (through a temporary, so a failure leaves the
// copy whole). Characters that fail or have too few points keep their old outline.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/MachiningSections.h"
#include "core/ShortString.h"
#include "text/FontEditorState.h"

namespace zevo {

inline constexpr int16_t kOutlineFontSection = 36;

#pragma pack(push, 1)
struct TOutlineFontSettings {
    ShortString<255> Target;  // file name of the new font
    float Distance;           // offset radius, mm (0.01 .. 10)
    float Step;               // path step of clearing and hatching, mm (0.01 .. 10)
    uint8_t SpeedChoice;      // 0: special cutting values 150, 1: 20
    char Method;              // 'C' rings, 'D' offset then hatching, 'E' offset with depth
    uint8_t Show;             // 1: each result drawn with the width of the step
    int16_t Pause;            // 0 none, 1 one second, 2 wait for a key or button
    uint8_t Result;           // dialog: 2 accepted, 3 cancelled; per character 2, 3, 1, 0
};
#pragma pack(pop)
static_assert(offsetof(TOutlineFontSettings, Distance) == 256 && offsetof(TOutlineFontSettings, Method) == 265);
static_assert(offsetof(TOutlineFontSettings, Pause) == 267 && sizeof(TOutlineFontSettings) == 270);

// Results of one character.
inline constexpr uint8_t kOutlineFailed = 0;
inline constexpr uint8_t kOutlineTooFewPoints = 1;
inline constexpr uint8_t kOutlineDone = 2;
inline constexpr uint8_t kOutlineCancelled = 3;

// The settings before section 36 is read: 0.15, 0.1, 1, 'D', 0, 0.
TOutlineFontSettings DefaultOutlineFontSettings();
// The target name: the first character becomes "Z" when it is "G", "G" otherwise; an
// empty name gives "KeinName.HZE". The folder of the name is dropped.
std::string MakeOutlineFontName(const std::string& fontFile);
// 8978: the dialog, then the conversion of the editor's font into the chosen target, which
// becomes the editor's font. Without a font: error box 390.
void ConvertAllGlyphs(TFontEditorState& font);
// The dialog (title message 2246); sets settings.Result to 2 (accepted) or 3.
void RunOutlineFontDialog(TOutlineFontSettings& settings);
// The conversion itself with accepted settings: the report box at the end. The number of
// characters converted.
int ConvertGlyphsToOutlines(TFontEditorState& font, TOutlineFontSettings& settings);
// One character from the rendered source into target; sets settings.Result.
void OutlineGlyph(const std::string& source, const std::string& target, TOutlineFontSettings& settings,
                  TSpecialCuttingParams& params, float arcTolerance);

}  // namespace zevo
