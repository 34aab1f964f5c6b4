// Calculate and output: before anything is exported, printed or written as an NC program,
// the paths and sign texts of the chosen layers are gathered into the active-object buffer
// kActiveObjectsFile (WriteTextObjectsAsPaths in tool mode) and handed to the export menu, the
// printout, the NC output or the hand-over to the control program.
//
// Each command is one pass: the active objects go back into their layer first, the
// calculated paths live in kActiveObjectsFile while the output runs and are cleared at the end.
// The toolbar mode, menu bar flags, side menu and view are restored on every path that got
// past the layer choice.
//
// Cells of other modules: parameter sections 19 (output layer flags, written after a
// choice with the panel), 21 (the typed layer list, the last export code), 42 byte 116
// (the path-conversion switch), 69 (the output mode); GraphicToolbarMode (2 while an
// output runs, 1 afterwards); WheelZoomEnabled (0 while the export menus are open).
//
// CalcErrorCode: 100 after the calculation means nothing to output (warning
// ShowOutputErrorMessage); any other positive code skips the output and is left for the
// caller's loop.
#pragma once

#include <cstdint>
#include <string>

#include "core/Hook.h"
#include "core/LayerVisibility.h"
#include "core/ShortString.h"
#include "text/TextToPaths.h"

namespace zevo {

// Flags of CalculateAndOutput: the low four bits are the output kind (7 paths, 8 the
// graphics printout kind); 0x80 prints instead of exporting; 0x40 shows the project
// export menu instead of the quick export menu.
inline constexpr uint8_t kOutputKindMask = 0x0F;
inline constexpr uint8_t kOutputKindPaths = 7;
inline constexpr uint8_t kOutputPrint = 0x80;
inline constexpr uint8_t kOutputProjectMenu = 0x40;

// The layers of an output: the panel (unless useStored) over the flags, with the typed
// list of section 21 offered for kind 7. The list is filled with 255, then the typed list
// parsed (when offered and not empty) or every flagged layer 0 ... MaxLayer listed; the
// typed list is written back to section 21. False when the panel was cancelled.
bool ChooseOutputLayers(uint8_t kind, bool useStored, uint8_t (&flags)[kLayerFlagCount], TLayerList& list);
// The layers of a typed list ("1,3-5" gives 1, 3, 4, 5; "5-3" gives 3; "-4" gives 4), with
// the numbers above maxLayer skipped; 255 behind the last.
TLayerList ParseTypedLayerList(const std::string& typed, uint8_t maxLayer);

// 3188/3189 (output mode 2, kind 7), 3198 (kind 7), 3199 (kind 8), 3232 (0x88), the
// projection workspace (0x47), the sign workspace and the navigator (7).
void CalculateAndOutput(uint8_t flags);
// For kind 7 with the path-conversion switch set and no error: the calculated paths
// snapped and converted to arcs (kScratchFile then replaces kActiveObjectsFile).
void SmoothOutputPaths(uint8_t kind);
// The warning when nothing could be calculated (messages 42, 3151 or 3152, 3153 and the
// caption of the command).
void ShowOutputErrorMessage();
// 3196: the last export again with the stored layers and settings (nothing when the
// output mode is 0).
void RepeatLastExport();
// 3186: the calculated paths written several times into one file, each copy between a pen
// record with Y 1.0 and one with Y 2.0.
void ExportMultiple();
// 3185: the calculated paths written as an NC program in dialect 107.
void CalculateAndWriteNc();

// The copy count of ExportMultiple (form with message 3290, field 3291, 2 ... 9999);
// 0 when cancelled.
int32_t AskExportCopyCount();

// Tests replace the panel and the copy question.
extern TestSeam<bool(uint8_t kind, uint8_t (&flags)[kLayerFlagCount], int16_t textLines, ShortString<255>& text,
                     uint8_t textLength)>
    OutputLayerPanelTestSeam;
extern TestSeam<int32_t()> AskExportCopyCountTestSeam;

}  // namespace zevo
