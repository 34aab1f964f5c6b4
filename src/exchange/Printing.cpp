/*
 * Puts vector files on paper or into a picture by pointing the screen's own drawing routines at
 * another device context. The printouts swap DrawDC for the page between BeginPrintDocument and
 * EndPrintDocument; the picture export leaves the swap to the off-screen bitmap calls. Within it
 * the order is fixed: white background, SaveViewState, UseAreaOfPage, drawing, RestoreViewState.
 * The view globals changed there are shared with the screen, so a new early return must not skip
 * the restoring calls. The settings forms load and store section 3 themselves, and a cancelled
 * form ends the work before the output device is opened.
 */
#include "exchange/Printing.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/FolderSections.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/ShortString.h"
#include "core/ToolRecord.h"
#include "core/TurningSense.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "exchange/BitmapExport.h"
#include "exchange/FilledDrawing.h"
#include "platform/Printer.h"
#include "ui/FileDlg.h"
#include "ui/Palettes.h"
#include "ui/Panels.h"
#include "ui/ParamForms.h"
#include "ui/Pictures.h"
#include "ui/StatusLine.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewTransform.h"
#include "ui/WideLines.h"

namespace zevo {

namespace {

constexpr uint16_t kStatusBackground = 5;
constexpr uint16_t kStatusText = 1;
constexpr int kPictureFileKind = 21;
// The footer: 60 pixels right of the left edge, 120 above the bottom, label font 36 x 60.
constexpr int kFooterLeft = 60;
constexpr int kFooterAbove = 120;
constexpr int kFooterWidth = 36;
constexpr int kFooterHeight = 60;

// The page of the running printout and the context it replaced.
platform::PrinterPage CurrentPage;
// Holds one context, not a stack: a printout must be ended before the next one begins, or the
// screen's context is lost.
platform::Dc* SavedDrawDc = nullptr;

std::unique_ptr<TScreenSettings> ReadSection3() {
    auto s = std::make_unique<TScreenSettings>();
    ReadParamSection(kScreenSection, s.get(), sizeof *s);
    return s;
}

// The clamp comes before the cast because converting a double outside the range of int is
// undefined. In the default rounding mode halves go to the even neighbour: 2.5 gives 2, 3.5 gives
// 4.
int RoundPixels(double v) { return static_cast<int>(std::nearbyint(std::clamp(v, -1.0e9, 1.0e9))); }

// Kind 'N': the records as lines of the settings' width.
void DrawFileLines(const std::string& file, const TScreenSettings& s) {
    const bool coloured = s.PrintColouredPens != 'N';
    SetCopyMode();
    SetDrawColour(kColourBlack);
    SetLineStyle(0, 0xFFFF, std::clamp<int>(s.PrintLineWidth, 1, 100));
    // A contour start moves the pen without drawing and the points after it draw from there, so
    // separate contours are not joined. ColourOfRecord is asked last, for records that are
    // neither; it fills colour when it returns true.
    ForEachFileRecord(file, [coloured](const TVectorRecord& r) {
        uint16_t colour = 0;
        if (IsPointOp(r.Op)) {
            LineToWorld(r.X, r.Y);
        } else if (r.Op == op::ContourStart) {
            MoveToWorld(r.X, r.Y);
        } else if (ColourOfRecord(r, colour)) {
            // With coloured pens off a colour record still sets a colour, but that colour is
            // black.
            SetDrawColour(coloured ? colour : kColourBlack);
        }
        return true;
    });
    // The line style outlives this routine, so the width goes back to 1 for whatever is drawn
    // next.
    SetLineStyle(0, 0xFFFF, 1);
}

void ReportPrinterFailure(int status) {
    ShowError(GetMessageText(kMsgPrintCaption, -29) + ": " + std::to_string(status));
}

// A new page or picture of width x height pixels: the default palette, all white.
void BlankPage(int width, int height) {
    BuildDefaultPalette();
    FillRectangleRgb(0, 0, width - 1, height - 1, kRgbWhite);
}

// The graphics area and the screen size become the rectangle (x1, y1) - (x2, y2).
void UseAreaOfPage(int x1, int y1, int x2, int y2) {
    // The area's fields are 16 bits wide, so larger page coordinates are limited before the cast:
    // 40000 becomes 32000 instead of wrapping to a negative number. The screen size is taken from
    // the right and bottom edges, not from the area's width and height. Callers save the view
    // state first.
    GraphicArea.Visible = 1;
    GraphicArea.X1 = static_cast<int16_t>(std::clamp(x1, -32000, 32000));
    GraphicArea.Y1 = static_cast<int16_t>(std::clamp(y1, -32000, 32000));
    GraphicArea.X2 = static_cast<int16_t>(std::clamp(x2, -32000, 32000));
    GraphicArea.Y2 = static_cast<int16_t>(std::clamp(y2, -32000, 32000));
    ScreenWidth = GraphicArea.X2;
    ScreenHeight = GraphicArea.Y2;
}

std::string Sizes(float v) { return TrimLeading(FormatNumber(0, 3, v)); }

// The rectangle grown by gx on its left and right and by gy at its bottom and top.
void Grow(TWorldRect& r, float gx, float gy) {
    // Negative amounts shrink the rectangle; PrintDrawing relies on this when the plate is larger
    // than the page.
    r.X1 -= gx;
    r.X2 += gx;
    r.Y1 -= gy;
    r.Y2 += gy;
}

}  // namespace

// ---- The printer ------------------------------------------------------------------------------

bool RunPrintSetupDialog() { return platform::RunPrintDialog(true); }

std::string GetPrinterDeviceName() { return platform::PrinterDeviceName(); }

int BeginPrintDocument(TPrintPage& page) {
    page = TPrintPage{};
    // A printer already chosen in the dialog is used as it is; the default printer is tried when
    // there are no settings yet.
    if (!platform::HavePrinterSettings() && !platform::UseDefaultPrinter()) return platform::kPrintNoSettings;
    const int status = platform::BeginPrinterPage(CurrentPage);
    if (status != platform::kPrintOk) return status;
    page.Width = CurrentPage.width;
    page.Height = CurrentPage.height;
    page.DpiX = CurrentPage.dpiX;
    page.DpiY = CurrentPage.dpiY;
    // The swap happens after the page has started, so a failed start leaves DrawDC as it was and
    // needs no EndPrintDocument.
    SavedDrawDc = DrawDC;
    DrawDC = CurrentPage.dc;
    // Must follow the change of DrawDC, as the drawing objects have to be selected into the page's
    // context.
    SelectDrawingObjects();
    return 0;
}

void EndPrintDocument() {
    // Without an open page there is nothing to undo, and restoring would set DrawDC to the null
    // SavedDrawDc.
    if (!CurrentPage.dc) return;
    // The old context is put back before the page is ended, so DrawDC does not point to a page
    // that is already closed.
    DrawDC = SavedDrawDc;
    SavedDrawDc = nullptr;
    platform::EndPrinterPage(CurrentPage);
}

// ---- Transform and drawing kinds ----------------------------------------------------------

void SetPrintTransform(const TWorldRect& rect) {
    const double width = GraphicArea.X2 - GraphicArea.X1;
    const double height = GraphicArea.Y2 - GraphicArea.Y1;
    if (!(width > 0)) return;
    // The width is converted to the height it would need in the area's proportions, and the larger
    // demand wins. With an area of 2000 x 1000 pixels and a rectangle of 100 x 80, the width asks
    // for 50 and the height for 80, so fit is 80. With a view margin of 0 the scale is 12.5 pixels
    // per unit.
    const double fit = std::max((static_cast<double>(rect.X2) - rect.X1) * height / width,
                                static_cast<double>(rect.Y2) - rect.Y1);
    if (!(fit > 0.001)) return;
    const float scale = static_cast<float>((height - ViewMargin) / fit);
    // Both axes get the same scale, so circles stay round where the device's two resolutions are
    // equal.
    ViewScaleX = scale;
    ViewScaleY = scale;
    ViewMinX = rect.X1;
    ViewMinY = rect.Y1;
    // The visible bounds follow from the area, not from the rectangle: 2000 pixels at scale 12.5
    // show 160 units, although the rectangle is 100 wide.
    ViewMaxX = static_cast<float>(rect.X1 + width / scale);
    ViewMaxY = static_cast<float>(rect.Y1 + height / scale);
    PenWorldX = 0;
    PenWorldY = 0;
}

void DrawFileForPrint(const std::string& file, const TScreenSettings& s) {
    // An unknown kind falls to the default branch and is drawn as lines, the same reading
    // KindChoice gives it in the forms.
    switch (s.PrintKind) {
        case 'J': DrawVectorFileFilled(file, s.PrintColouredPens != 'N'); break;
        case 'B': {
            TToolRecord tool{};
            GetToolRecord(tool, CurrentLayer);
            // CurrentLayerPen is already the colour number of the layer's pen.
            DrawVectorFileFromMemory(file, 0, static_cast<int16_t>(CurrentLayerPen()), tool);
            break;
        }
        default: DrawFileLines(file, s); break;
    }
}

// ---- The forms ----------------------------------------------------------------------------------

namespace {

// A stored flag that is neither 'J' nor 'N' shows as no, and confirming the form then stores it as
// 'N'.
TParamField YesNoField(int16_t caption, char flag) {
    return MakeYesNoField(GetMessageText(caption, -39), flag == 'J', 5);
}

// Whole numbers without decimals; the value starts inside its limits.
TParamField NumberField(int16_t caption, float value, float minimum, float maximum, uint8_t decimals) {
    const char kind = decimals > 0 ? 'S' : 'I';
    return MakeParamField(GetMessageText(caption, -39), kind, 8, std::clamp(value, minimum, maximum), minimum, maximum,
                          decimals);
}

// The numbers are the one-based positions of the captions in KindField, and KindOf is the inverse.
// A new kind needs its place in all three and a case in DrawFileForPrint.
float KindChoice(char kind) { return kind == 'J' ? 2.0f : kind == 'B' ? 3.0f : 1.0f; }
char KindOf(float choice) { return choice == 2.0f ? 'J' : choice == 3.0f ? 'B' : 'N'; }

TParamField KindField(char kind) {
    return MakeChoiceField(GetMessageText(kMsgDrawingKind, -39), KindChoice(kind),
                           {GetMessageText(kMsgKindLines, -20), GetMessageText(kMsgKindFilled, -20),
                            GetMessageText(kMsgKindTool, -20)},
                           8, TChoiceSetup::AsGiven);
}

char Flag(const TParamField& f) { return f.Value == 1.0f ? 'J' : 'N'; }
// The cast to 16 bits fits because the forms limit these numbers to at most 10000.
int16_t Whole(const TParamField& f) { return static_cast<int16_t>(std::nearbyint(f.Value)); }

}  // namespace

bool EditPrintSettings(TScreenSettings& s) {
    // The section is loaded over whatever the caller passed in. Because it is read whole, writing
    // it back later keeps the fields the form does not show.
    ReadParamSection(kScreenSection, &s, sizeof s);
    TParamForm form{};
    form[0] = YesNoField(kMsgPrintFit, s.PrintFit);
    form[1] = KindField(s.PrintKind);
    // The test for a finite margin is needed because std::clamp hands a NaN through unchanged.
    // Such a margin starts the form at 0.
    form[2] = NumberField(kMsgPrintMargin, std::isfinite(s.PrintMargin) ? s.PrintMargin : 0.0f, -100, 100, 3);
    form[3] = YesNoField(kMsgPrintFrame, s.PrintFrame);
    form[4] = YesNoField(kMsgPrintFooter, s.PrintFooter);
    form[5] = NumberField(kMsgLineWidth, s.PrintLineWidth, 1, 100, 0);
    form[6] = YesNoField(kMsgColouredPens, s.PrintColouredPens);
    RunParameterFormAt(GetMessageText(kMsgPrintCaption, -29), form, 7, "PRINTER", 32, 32, 1);
    // Exit code 3 is a cancelled form: s then holds the stored values, and the section is not
    // written.
    if (ExitCode(form) == 3) return false;
    s.PrintFit = Flag(form[0]);
    s.PrintKind = KindOf(form[1].Value);
    s.PrintMargin = form[2].Value;
    s.PrintFrame = Flag(form[3]);
    s.PrintFooter = Flag(form[4]);
    s.PrintLineWidth = Whole(form[5]);
    s.PrintColouredPens = Flag(form[6]);
    WriteParamSection(kScreenSection, &s, sizeof s);
    return true;
}

bool EditBitmapSettings(TScreenSettings& s, const std::string& fileName) {
    ReadParamSection(kScreenSection, &s, sizeof s);
    // The quality field comes last, so leaving it out for other formats does not shift the indexes
    // of the fields before it. The stored quality then stays as it was.
    const bool jpeg = UpperExtension(fileName) == ".JPG";
    TParamForm form{};
    form[0] = KindField(s.PrintKind);
    form[1] = NumberField(kMsgLineWidth, s.PrintLineWidth, 1, 100, 0);
    form[2] = NumberField(kMsgBitmapWidth, s.BitmapWidth, 10, 10000, 0);
    form[3] = NumberField(kMsgBitmapHeight, s.BitmapHeight, 10, 10000, 0);
    if (jpeg) form[4] = NumberField(kMsgJpegQuality, s.JpegQuality, 1, 100, 0);
    RunParameterFormPlain(GetMessageText(kMsgBitmapCaption, -29), form, jpeg ? 5 : 4);
    if (ExitCode(form) == 3) return false;
    s.PrintKind = KindOf(form[0].Value);
    s.PrintLineWidth = Whole(form[1]);
    s.BitmapWidth = Whole(form[2]);
    s.BitmapHeight = Whole(form[3]);
    if (jpeg) s.JpegQuality = Whole(form[4]);
    WriteParamSection(kScreenSection, &s, sizeof s);
    return true;
}

// ---- The printouts ----------------------------------------------------------------------------

void PrintDrawing() {
    if (GetRecordCount(kActiveObjectsFile) < 2) return;
    auto s = ReadSection3();
    // The form runs first and saves on its own, so the changed settings remain stored even when
    // the print dialog after it is cancelled.
    if (!EditPrintSettings(*s) || !RunPrintSetupDialog()) return;
    WriteStatusLine(1, "", kStatusBackground, kStatusText);
    WriteStatusLine(1, GetMessageText(kMsgPrintCaption, -29), kStatusBackground, kStatusText);
    TPrintPage page;
    const int status = BeginPrintDocument(page);
    if (status != 0) {
        ReportPrinterFailure(status);
        ClearStatusLine();
        return;
    }
    BlankPage(page.Width, page.Height);
    // An inch has 25.4 mm, so 600 dots per inch give about 23.62 pixels per mm. The axes are kept
    // apart because a printer may resolve them differently.
    const double perMmX = page.DpiX / 25.4, perMmY = page.DpiY / 25.4;
    const float margin = std::isfinite(s->PrintMargin) ? std::clamp(s->PrintMargin, -100.0f, 100.0f) : 0.0f;
    // At 600 dpi a margin of 10 mm is 236 pixels, and a page 4960 pixels wide keeps 4960 - 472 =
    // 4488. A negative margin makes the area larger than the page.
    const int marginX = RoundPixels(margin * perMmX), marginY = RoundPixels(margin * perMmY);
    const int usableW = page.Width - 2 * marginX, usableH = page.Height - 2 * marginY;

    TWorldRect rect = PlateRect;
    // Without fitting, the rectangle takes on the usable area's size in mm with the plate in its
    // middle: 200 mm of paper and a plate of 100 mm add 50 mm on both sides. A plate of 300 mm
    // gives -50, so its outer parts fall outside the area.
    if (s->PrintFit == 'N') {
        Grow(rect, static_cast<float>((usableW / perMmX - (PlateRect.X2 - PlateRect.X1)) / 2),
             static_cast<float>((usableH / perMmY - (PlateRect.Y2 - PlateRect.Y1)) / 2));
    }
    TViewState saved;
    // Has to come before UseAreaOfPage, which overwrites the graphics area and the screen size.
    SaveViewState(saved);
    UseAreaOfPage(marginX, marginY, marginX + usableW, marginY + usableH);
    // One percent on every side keeps lines on the plate's edge off the border of the area: a
    // plate 300 mm wide gets 3 mm left and right.
    if (s->PrintFit == 'J') Grow(rect, (rect.X2 - rect.X1) * 0.01f, (rect.Y2 - rect.Y1) * 0.01f);
    SetPrintTransform(rect);
    DrawFileForPrint(kActiveObjectsFile, *s);

    if (s->PrintFrame == 'J') {
        SetCopyMode();
        SetDrawColour(kColourBlack);
        SetLineStyle(0, 0xFFFF, std::clamp<int>(s->PrintLineWidth, 1, 100));
        // The frame follows the plate itself, not the enlarged rectangle, but uses the same
        // transform and so fits the drawing.
        DrawWorldRect(PlateRect);
        SetLineStyle(0, 0xFFFF, 1);
    }
    if (s->PrintFooter != 'N') {
        ShortString<255> project;
        ReadParamSection(kProjectNameSection, &project, sizeof project);
        std::string text(1, '[');
        text += project.str();
        text += "]  {";
        text += Sizes(PlateRect.X2 - PlateRect.X1);
        text += "mm x ";
        text += Sizes(PlateRect.Y2 - PlateRect.Y1);
        text += "mm}";
        // The drawing may have left the colour of its last colour record, so black is set again
        // for the text.
        SetDrawColour(kColourBlack);
        // Position and letter size are device pixels and ignore the margin, so the footer shrinks
        // on paper as the resolution rises: 60 pixels are 5.08 mm at 300 dpi and 2.54 mm at 600
        // dpi.
        DrawLabelTextSized(kFooterLeft, page.Height - kFooterAbove, text, kFooterWidth, kFooterHeight);
    }
    RestoreViewState(saved);
    EndPrintDocument();
    ClearStatusLine();
}

void PrintMillDrawing(const std::string& file, bool useStored) {
    // The file to be printed is the one tested (not the calculated paths whatever file is
    // given): an empty file given beside calculated paths prints nothing.
    if (GetRecordCount(file) <= 1) return;
    // With useStored the dialog is skipped, and BeginPrintDocument takes the printer chosen
    // earlier or the default one.
    if (!useStored && !RunPrintSetupDialog()) return;
    TPrintPage page;
    const int status = BeginPrintDocument(page);
    if (status != 0) {
        ReportPrinterFailure(status);
        return;
    }
    const double perMmX = page.DpiX / 25.4, perMmY = page.DpiY / 25.4;
    BlankPage(page.Width, page.Height);
    TViewState saved;
    SaveViewState(saved);
    UseAreaOfPage(0, 0, page.Width, page.Height);

    SetCopyMode();
    SetDrawColour(kColourBlack);
    SetLineStyle(0, 0xFFFF, 1);
    // The pixels are computed here from the resolution and not through the view transform, so
    // neither the view margin nor the plate size changes the 1:1 scale. Colour records apply
    // whatever the coloured pens setting says.
    ForEachFileRecord(file, [&](const TVectorRecord& r) {
        const int x = RoundPixels(r.X * perMmX);
        // Pixel rows count downwards while Y counts upwards, hence the subtraction: at 600 dpi, Y
        // = 10 mm lies 236 pixels above the page's bottom.
        const int y = page.Height - RoundPixels(r.Y * perMmY);
        uint16_t colour = 0;
        if (r.Op == op::ContourStart) {
            MoveToPoint(x, y);
        } else if (IsPointOp(r.Op)) {
            LineToPoint(x, y);
        } else if (ColourOfRecord(r, colour)) {
            SetDrawColour(colour);
        }
        return true;
    });
    RestoreViewState(saved);
    EndPrintDocument();
}

// ---- The picture file ---------------------------------------------------------------------------

void ExportBitmapImage(const std::string& file) {
    if (GetRecordCount(file) <= 1) return;
    const std::string name = SelectFileInStoredFolder(kExportFolderSection, "", kPictureFileKind, 1);
    if (name.empty()) return;

    ClearStatusLine();
    const std::string extension = UpperExtension(name);
    const char* word = extension == ".BMP" ? " Bitmap BMP" : extension == ".GIF" ? " Bitmap GIF"
                     : extension == ".JPG" ? " Bitmap JPG" : "";
    // Another extension leaves the word empty, and no export line is shown for it.
    if (*word) WriteStatusLine(1, GetMessageText(kMsgExportWord, -8) + word, kStatusBackground, kStatusText);

    auto s = ReadSection3();
    if (!EditBitmapSettings(*s, name)) return;
    const int width = std::clamp<int>(s->BitmapWidth, 10, 10000);
    const int height = std::clamp<int>(s->BitmapHeight, 10, 10000);

    platform::Dc* bitmap = nullptr;
    platform::Dc* savedDc = nullptr;
    BeginOffscreenBitmap(bitmap, width, height, savedDc);
    if (bitmap) {
        BlankPage(width, height);
        TViewState saved;
        SaveViewState(saved);
        UseAreaOfPage(0, 0, width, height);
        // The plate fills the picture without the extra percent that PrintDrawing adds.
        SetPrintTransform(PlateRect);
        DrawFileForPrint(file, *s);
        RestoreViewState(saved);
    }
    // Runs without a bitmap too, since it pairs with BeginOffscreenBitmap and takes the context
    // handed out there. The quality is limited before the cast, so it fits into a byte.
    EndOffscreenBitmap(name, static_cast<uint8_t>(std::clamp<int>(s->JpegQuality, 1, 100)), bitmap, savedDc);
}

void ResetPrinting() {
    // An open page is ended first; clearing CurrentPage alone would leave DrawDC pointing to the
    // page.
    if (CurrentPage.dc) EndPrintDocument();
    CurrentPage = platform::PrinterPage{};
    SavedDrawDc = nullptr;
    platform::ResetPrinter();
}

}  // namespace zevo
