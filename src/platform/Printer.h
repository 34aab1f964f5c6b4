// The printer of the program run: one QPrinter that keeps the settings chosen in the print
// dialog until the program ends, and a page drawn through a device context of our own.
//
// A printout begins a document on the printer and gives a white memory context of the
// page's size in printer dots (at most 600 dots per inch; 300 for PDF output, which has no
// dots of its own); the end paints that page onto the printer 1:1 and ends the document.
// The page is the whole sheet (origin at the paper's corner).
//
// In tests the dialog takes its answer from the script (script::PrintAnswer): a PDF file
// to print into, or "" for Cancel.
#pragma once

#include <string>

#include "platform/Dc.h"

namespace zevo::platform {

// Status of BeginPrinterPage.
inline constexpr int kPrintOk = 0;
inline constexpr int kPrintNoSettings = -1;
inline constexpr int kPrintNoContext = -2;
inline constexpr int kPrintBadMetrics = -3;
inline constexpr int kPrintNotStarted = -4;

// The print dialog (setupForm: the set-up form, which only chooses and sets up the
// printer). True on OK; the choice replaces the stored settings.
bool RunPrintDialog(bool setupForm);
// Stores the default printer when no settings are stored, without showing a dialog.
// False when there is no printer.
bool UseDefaultPrinter();
bool HavePrinterSettings();
// The device name of the stored settings; "" when none.
std::string PrinterDeviceName();

struct PrinterPage {
    Dc* dc = nullptr;
    int width = 0, height = 0;  // device pixels
    int dpiX = 0, dpiY = 0;
};
// Starts a document of one page (status above); on success page.dc is the page's context.
int BeginPrinterPage(PrinterPage& page);
// Paints the page onto the printer, ends the document and frees the context.
void EndPrinterPage(PrinterPage& page);

// Forgets the stored settings (the start of a program run).
void ResetPrinter();

}  // namespace zevo::platform
