/*
 * Prints a page by way of an image in memory. The stored QPrinter carries the settings from one
 * call to the next; BeginPrinterPage opens a painter on it and gives the caller a context that
 * draws into the image, and EndPrinterPage copies that image to the printer and ends the document.
 * Printer, painter and image share one static state, so one page can be open at a time.
 */
#include "platform/Printer.h"

#include <QImage>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <memory>

#include "platform/DcQt.h"
#include "platform/Files.h"
#include "platform/Script.h"

namespace zevo::platform {

namespace {

constexpr int kMaxDotsPerInch = 600;
constexpr int kPdfDotsPerInch = 300;

struct PrinterState {
    std::unique_ptr<QPrinter> printer;
    std::unique_ptr<QPainter> painter;
    std::unique_ptr<QImage> image;
};

// The printer is created on first use, and its mere existence is what HavePrinterSettings reports.
PrinterState& State() {
    static PrinterState state;
    return state;
}

QPrinter& Printer() {
    PrinterState& s = State();
    if (!s.printer) s.printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *s.printer;
}

bool PrintsToFile(const QPrinter& printer) { return printer.outputFormat() == QPrinter::PdfFormat; }

}  // namespace

bool RunPrintDialog(bool setupForm) {
    QPrinter& printer = Printer();
    if (script::IsScripted()) {
        const std::string path = script::PopPrintAnswer(setupForm ? "print set-up dialog" : "print dialog");
        if (path.empty()) return false;
        // A scripted answer becomes a PDF printout, so PrintsToFile is true for it from here on.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(MapPath(path)));
        return true;
    }
    QPrintDialog dialog(&printer);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, !setupForm);
    return dialog.exec() == QDialog::Accepted;
}

bool HavePrinterSettings() { return State().printer != nullptr; }

bool UseDefaultPrinter() {
    if (HavePrinterSettings()) return true;
    if (script::IsScripted()) return false;
    if (QPrinterInfo::defaultPrinter().isNull()) return false;
    Printer();
    return true;
}

std::string PrinterDeviceName() {
    if (!HavePrinterSettings()) return {};
    const QPrinter& printer = *State().printer;
    return PrintsToFile(printer) ? std::string("PDF") : printer.printerName().toStdString();
}

int BeginPrinterPage(PrinterPage& page) {
    page = PrinterPage{};
    if (!HavePrinterSettings()) return kPrintNoSettings;
    QPrinter& printer = *State().printer;
    // PDF output needs no valid device behind it, so only a real printer is checked.
    if (!PrintsToFile(printer) && !printer.isValid()) return kPrintNoSettings;
    printer.setFullPage(true);
    // Must come before the paper is measured, as its size in dots follows the resolution. A 1200
    // dpi printer is brought down to 600; an A4 sheet at 300 dpi measures about 2480 x 3508 dots.
    printer.setResolution(PrintsToFile(printer) ? kPdfDotsPerInch : std::min(printer.resolution(), kMaxDotsPerInch));
    const QRect paper = printer.paperRect(QPrinter::DevicePixel).toRect();
    const int dpi = printer.resolution();
    if (paper.width() <= 0 || paper.height() <= 0 || dpi <= 0) return kPrintBadMetrics;
    PrinterState& s = State();
    s.image = std::make_unique<QImage>(paper.width(), paper.height(), QImage::Format_RGB32);
    if (s.image->isNull()) {
        s.image.reset();
        return kPrintNoContext;
    }
    // A new QImage holds undefined pixels, so the sheet has to be whitened before anything is
    // drawn.
    s.image->fill(Qt::white);
    s.painter = std::make_unique<QPainter>();
    // Starting the painter starts the document. On failure both objects are dropped, so that no
    // half-open page stays in the state.
    if (!s.painter->begin(&printer)) {
        s.painter.reset();
        s.image.reset();
        return kPrintNotStarted;
    }
    page.dc = CreateDcForImage(s.image.get());
    page.width = paper.width();
    page.height = paper.height();
    page.dpiX = dpi;
    page.dpiY = dpi;
    return kPrintOk;
}

void EndPrinterPage(PrinterPage& page) {
    PrinterState& s = State();
    // The context draws into the image, so it goes before the image is freed.
    if (page.dc) DestroyDc(page.dc);
    if (s.painter) {
        if (s.image) s.painter->drawImage(QPoint(0, 0), *s.image);
        s.painter->end();
    }
    s.painter.reset();
    s.image.reset();
    page = PrinterPage{};
}

void ResetPrinter() {
    PrinterState& s = State();
    // The painter has to let go of the printer before the printer is destroyed.
    if (s.painter && s.painter->isActive()) s.painter->end();
    s.painter.reset();
    s.image.reset();
    s.printer.reset();
}

}  // namespace zevo::platform
