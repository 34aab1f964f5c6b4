// Printing and picture export of a vector file: the printout of the calculated paths
// (PrintDrawing, command 3232 and the print flag of calculate-and-output), the plain mill
// drawing (PrintMillDrawing, export 3134) and the picture file (ExportBitmapImage, export
// 3133, BMP, GIF or JPEG). All redirect the drawing context (the printer's page or an
// off-screen bitmap), fit the world rectangle into it (SetPrintTransform) and draw the file
// by the drawing kind of the print settings through the view's world routines:
//   'N' lines of the line width, pens (op 128) and colour records (op 151) colour them
//   'J' closed contours filled, open ones as lines (exchange/FilledDrawing.h)
//   'B' thick strokes of the current layer's tool
// The view state is saved before and restored after, so the screen is unchanged.
//
// Print settings: section 3 (core/GeneralSettings.h, PrintFit ... JpegQuality). The printer
// chosen in the print dialog is kept for the program run (platform/Printer.h).
//
// Failures: a printer that cannot be used (status -1 no settings, -2 no device context, -3
// no page size or resolution, -4 the document does not start) ends the printout with an
// error box naming the status; a picture that cannot be saved leaves CalcErrorCode 102.
#pragma once

#include <cstdint>
#include <string>

#include "core/GeneralSettings.h"
#include "core/ScreenLayout.h"

namespace zevo {

// Messages.
inline constexpr int16_t kMsgPrintCaption = 756;
inline constexpr int16_t kMsgPrintFit = 755;
inline constexpr int16_t kMsgDrawingKind = 3348;
inline constexpr int16_t kMsgKindLines = 3349;
inline constexpr int16_t kMsgKindFilled = 3350;
inline constexpr int16_t kMsgKindTool = 3351;
inline constexpr int16_t kMsgLineWidth = 3352;
inline constexpr int16_t kMsgPrintMargin = 1910;
inline constexpr int16_t kMsgPrintFrame = 1911;
inline constexpr int16_t kMsgPrintFooter = 1912;
inline constexpr int16_t kMsgColouredPens = 2115;
inline constexpr int16_t kMsgBitmapCaption = 3476;
inline constexpr int16_t kMsgBitmapWidth = 3477;
inline constexpr int16_t kMsgBitmapHeight = 3478;
inline constexpr int16_t kMsgJpegQuality = 3479;
inline constexpr int16_t kMsgExportWord = 193;

// The page of a printout: its size in device pixels and its dots per inch.
struct TPrintPage {
    int32_t Width = 0, Height = 0;
    int32_t DpiX = 0, DpiY = 0;
};

// Prints kActiveObjectsFile (nothing for fewer than 2 records): the settings form, the print
// dialog, then the page.
void PrintDrawing();
// Prints the file at 1:1 from the page's lower left corner; nothing when the file holds at
// most one record. Without useStored the print dialog must be confirmed first.
void PrintMillDrawing(const std::string& file, bool useStored);
// Renders the file into a picture file the user chooses (nothing for at most one record).
void ExportBitmapImage(const std::string& file);

// The print dialog in its set-up form; true on OK.
bool RunPrintSetupDialog();
// Starts the printout: 0, or the failure status -1 ... -4 (then nothing is redirected).
// On success the page's context is the drawing context until EndPrintDocument.
int BeginPrintDocument(TPrintPage& page);
void EndPrintDocument();
std::string GetPrinterDeviceName();

// The print settings form (section 3 in and out); false when cancelled.
bool EditPrintSettings(TScreenSettings& settings);
// The picture settings form; the JPEG quality only for a ".JPG" file. False when cancelled.
bool EditBitmapSettings(TScreenSettings& settings, const std::string& fileName);

// Fits the world rectangle into GraphicArea: the larger of its height and its width in the
// area's proportions fills the area's height less the view margin; its lower left corner
// is the area's lower left corner. Nothing for a height of 0.001 or less.
void SetPrintTransform(const TWorldRect& rect);
// Draws the file by the drawing kind of the settings ('N', 'J', 'B').
void DrawFileForPrint(const std::string& file, const TScreenSettings& settings);

void ResetPrinting();

}  // namespace zevo
