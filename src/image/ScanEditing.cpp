#include "image/ScanEditing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/DamagedFiles.h"
#include "core/FolderSections.h"
#include "core/ImageSections.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/SystemServices.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "image/ScanLoaders.h"
#include "image/ScanRaster.h"
#include "ui/CursorTracking.h"
#include "ui/FileDlg.h"
#include "ui/StatusLine.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewFurniture.h"
#include "ui/ViewTransform.h"
#include "ui/Waits.h"

namespace zevo {

namespace {

constexpr uint8_t kKeyEscape = 27;
constexpr uint8_t kKeyF1 = 59;  // the code after the 0 of an extended key
constexpr uint16_t kPaperScreenColour = 15;
constexpr int32_t kBrushArm = 30;
constexpr uint8_t kSetPixels = 1;

std::string ScanFilePath() { return WorkFilePath(kScanFile); }

// The screen colour of painted ink.
uint16_t InkScreenColour() { return NumPaletteColours == 15 ? 7 : 8; }

int32_t RowBytes() { return std::max(ScanWidth, 0) / 8; }

// "Scan0.TMP" opened for reading and writing; closed when the variable goes.
struct ScanFile {
    TFileVar file;
    ScanFile() {
        AssignFileChecked(file, ScanFilePath());
        ResetFileChecked(file, 1, 2);
    }
    ~ScanFile() {
        if (file.IsOpen()) CloseFileChecked(file);
    }
    ScanFile(const ScanFile&) = delete;
    ScanFile& operator=(const ScanFile&) = delete;

    // count bytes at offset; false when the file does not hold them all.
    bool Read(int64_t offset, uint8_t* bytes, int32_t count) {
        SeekFile(file, offset);
        if (TakeIOResult() != 0) return false;
        uint32_t done = 0;
        BlockRead(file, bytes, static_cast<uint32_t>(count), done);
        return TakeIOResult() == 0 && done == static_cast<uint32_t>(count);
    }
    bool Write(int64_t offset, const uint8_t* bytes, int32_t count) {
        SeekFile(file, offset);
        if (TakeIOResult() != 0) return false;
        int32_t done = 0;
        BlockWriteLong(file, bytes, count, done);
        return done == count;
    }
};

// The column or row of a world coordinate, truncated toward zero, within the 32-bit range.
// The quotient gets 1/10000 pixel first: a corner snapped to a pixel edge (k x p in float)
// may divide to just below k and must not count as the pixel before it.
int32_t PixelOf(float v) {
    const double n = std::trunc(double{v} / GetScanPixelSize() + 1.0e-4);
    return std::isfinite(n) ? static_cast<int32_t>(std::clamp(n, -1.0e9, 1.0e9)) : 0;
}

// Clears the raster: no rows and an empty file.
void ClearScan() {
    ScanWidth = 0;
    ScanHeight = 0;
    TFileVar f;
    AssignFileChecked(f, ScanFilePath());
    RewriteFileChecked(f, 1);
    if (f.IsOpen()) CloseFileChecked(f);
}

// The world rectangle filled on the screen in the colour.
void FillWorldRectOnScreen(const TWorldRect& r, uint16_t colour) {
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    WorldToScreen(r.X1, r.Y2, x1, y1);
    WorldToScreen(r.X2, r.Y1, x2, y2);
    SetDrawMode(platform::R2_COPYPEN, colour);
    SetFillStyle(0, colour);
    DrawRectangle(x1, y1, x2, y2);
}

void EraseRubberBand(const TWorldRect& r) {
    SetDrawMode(platform::R2_XORPEN, XorColour);
    DrawWorldRect(r);
}

}  // namespace

// ---- Descriptor -----------------------------------------------------------------------------

void PutScanDescriptor() {
    TScanDescriptor d{};
    ReadParamSection(kScanDescriptorSection, &d, sizeof d);
    d.Width = ScanWidth;
    d.Height = ScanHeight;
    d.Resolution = ScanDpi;
    d.LineWidthClass = ScanLineWidthClass;
    d.TracingKind = ScanTraceKind;
    WriteParamSection(kScanDescriptorSection, &d, sizeof d);
}

// ---- Import and export ------------------------------------------------------------------------

void LoadPictureIntoScan(const std::string& name) {
    if (name.empty()) return;
    if (GetFileSizeBytes(name) < 10) {
        ShowFileMessage(kMsgNothingReadFrom, name);
        return;
    }
    const size_t dot = name.find_last_of('.');
    const size_t slash = name.find_last_of("\\/");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return;
    std::string kind = name.substr(dot + 1, 3);
    UpperCaseGerman(kind);
    if (kind != "PCX" && kind != "TIF" && kind != "BMP") return;

    ClearGraphicArea();
    SetDrawMode(13, 8);
    PrepareScanPreview();
    ScanPreviewBytes = std::max((GraphicArea.X2 - GraphicArea.X1 + 1) / 8, 0);
    int16_t status = 0;
    if (kind == "PCX") {
        LoadPcxIntoScan(name, true, status);
    } else if (kind == "TIF") {
        LoadTiffIntoScan(name, true, status);
        ZoomToScan();
    } else {
        LoadBmpIntoScan(name, true, status);
    }
    ScanPreviewRow.clear();
    ScanPreviewRow.shrink_to_fit();

    // A compression the loader does not read is refused like a damaged picture.
    if (status > 0 || status == kScanStatusUnreadTiff) {
        ShowFileMessage(kMsgPictureNotLoaded, name);
    } else {
        if (status == kScanStatusEndsEarly) ShowFileMessage(kMsgReadInPart, name);
        const double p = GetScanPixelSize();
        const double f = std::max(ScanZoomFactor, 1);
        ViewMinX = ViewMinY = 0;
        ViewScaleX = ViewScaleY = static_cast<float>(ScanZoomReduced != 0 ? 1.0 / (p * f) : f / p);
        ViewMaxX = static_cast<float>((GraphicArea.X2 - GraphicArea.X1) / double{ViewScaleX});
        ViewMaxY = static_cast<float>((GraphicArea.Y2 - GraphicArea.Y1) / double{ViewScaleY});
        ShowScanZoomLabel(ScanZoomFactor, ScanZoomReduced != 0);
        if (ScanWidth > kLargestScanDescriptorSize || ScanHeight > kLargestScanDescriptorSize) {
            // A descriptor cut to 65535 would no longer describe the file's rows: the
            // picture is refused instead.
            ShowWarning(GetMessageText(kMsgPictureTooLarge, -39) + "\r\n" + ">99999Pix." + "\r\n" +
                        GetMessageText(kMsgRasterCleared, -39));
            ClearScan();
        }
    }
    PutScanDescriptor();
}

void SelectScanPictureFile(std::string& name) { name = SelectFileInStoredFolder(kReliefFolderSection, "", 8, 0); }

void ImportScanPicture() {
    std::string name;
    SelectScanPictureFile(name);
    if (!name.empty()) LoadPictureIntoScan(name);
}

void ExportScanPicture() {
    if (!IsScanPresent()) return;
    const std::string name = SelectFileInStoredFolder(kReliefFolderSection, ".PCX", 0, 1);
    if (!name.empty()) WritePcxFromScan(name, ScanWidth, ScanHeight);
}

// ---- Painting pixels --------------------------------------------------------------------------

bool SetScanPixel(int32_t c, int32_t r, bool ink) {
    if (c < 0 || c >= ScanWidth || r < 0 || r >= ScanHeight) return false;
    ScanFile scan;
    if (!scan.file.IsOpen()) return false;
    const int64_t offset = int64_t{ScanHeight - 1 - r} * RowBytes() + c / 8;
    uint8_t byte = 0;
    if (!scan.Read(offset, &byte, 1)) return false;
    const auto bit = static_cast<uint8_t>(0x80 >> (c % 8));
    if (((byte & bit) != 0) == ink) return false;
    byte = ink ? static_cast<uint8_t>(byte | bit) : static_cast<uint8_t>(byte & ~bit);
    return scan.Write(offset, &byte, 1);
}

namespace {

// The brush of PaintScanPixels: the square of one raster pixel on the screen, drawn in XOR
// with a frame and four arms inside the raster, as a cross-hair outside it.
struct PixelBrush {
    int32_t g = 1, h = 0, k = 0;  // the square's size, its half and the rest
    int32_t x = -1, y = -1;       // its centre on the screen
    bool inside = false;
    bool drawn = false;
    int32_t c = 0, r = 0;  // the raster pixel under the cursor

    void Draw() const {
        if (x > GraphicArea.X2 || y > ScreenHeight) return;
        SetDrawMode(platform::R2_XORPEN, XorColour);
        if (inside) {
            DrawFrameRect(x - h - 1, y - h - 1, x + k + 1, y + k + 1);
            DrawLine(x - h - 1, y, x - kBrushArm, y);
            DrawLine(x + k + 1, y, x + kBrushArm, y);
            DrawLine(x, y - h - 1, x, y - kBrushArm);
            DrawLine(x, y + k + 1, x, y + kBrushArm);
        } else {
            DrawLine(GraphicArea.X1, y, GraphicArea.X2, y);
            DrawLine(x, GraphicArea.Y1, x, GraphicArea.Y2);
        }
    }
    void Toggle() {
        Draw();
        drawn = !drawn;
    }
    void Erase() {
        if (drawn) Toggle();
    }
};

// Follows the cursor: the raster pixel under it, the readout and the brush at its place.
void TrackPixelBrush(PixelBrush& brush) {
    const double p = GetScanPixelSize();
    brush.c = PixelOf(CursorWorldPos.X);
    brush.r = PixelOf(CursorWorldPos.Y);
    bool inside = brush.c >= 0 && brush.c < ScanWidth && brush.r >= 0 && brush.r < ScanHeight;
    const int32_t c = std::clamp(brush.c, 0, ScanWidth);
    const int32_t r = std::clamp(brush.r, 0, ScanHeight);
    const auto number = [](int32_t v) { return PadLeft(std::to_string(v), 5); };
    WriteTextAt(1, 2, " X=" + number(c) + "  Y=" + number(std::max(ScanHeight - r - 1, 0)), kColourWhite,
                kColourBlack, false);
    int32_t x, y;
    if (inside) {
        // The square's top-left screen pixel plus its half, from the graphics area's
        // lower-left corner as the view transform counts.
        x = GraphicArea.X1 + static_cast<int32_t>(std::nearbyint((c * p - ViewMinX) * ViewScaleX)) + brush.h;
        y = GraphicArea.Y2 + brush.h - static_cast<int32_t>(std::nearbyint(((r + 1) * p - ViewMinY) * ViewScaleY)) + 1;
        if (x >= MenuPanelLeft) inside = false;
    }
    if (!inside) {
        x = CursorX;
        y = CursorY;
    }
    if (x == brush.x && y == brush.y && inside == brush.inside) return;
    brush.Erase();
    brush.x = x;
    brush.y = y;
    brush.inside = inside;
    brush.Toggle();
}

// With a button held over the raster: the pixel under the brush becomes ink (left button)
// or paper (any other), on the screen and in the file, with a beep.
void PaintPixelUnderBrush(PixelBrush& brush) {
    if (!brush.inside || brush.x < 1 || brush.x > MenuPanelLeft || brush.y < 1 || brush.y > ScreenHeight) return;
    const bool ink = MouseButtons == kMouseLeft;
    // The file is read first: a pixel already so changes nothing, not even the screen.
    const int32_t rowBytes = RowBytes();
    uint8_t byte = 0;
    {
        ScanFile scan;
        if (!scan.file.IsOpen() ||
            !scan.Read(int64_t{ScanHeight - 1 - brush.r} * rowBytes + brush.c / 8, &byte, 1))
            return;
    }
    if (((byte & (0x80 >> (brush.c % 8))) != 0) == ink) return;
    brush.Erase();
    const uint16_t colour = ink ? InkScreenColour() : kPaperScreenColour;
    SetDrawMode(platform::R2_COPYPEN, colour);
    SetFillStyle(0, colour);
    DrawRectangle(brush.x - brush.h, brush.y - brush.h, brush.x + brush.k, brush.y + brush.k);
    SetScanPixel(brush.c, brush.r, ink);
    brush.Toggle();
    SignalBeep();
}

}  // namespace

void PaintScanPixels() {
    if (!IsScanPresent()) return;
    {
        ScanFile scan;
        if (!scan.file.IsOpen()) return;
    }
    ClearStatusLine();
    HideSoftwareCursor();
    CursorShape = 2;
    const double p = GetScanPixelSize();
    PixelBrush brush;
    brush.g = std::max(1, static_cast<int32_t>(std::nearbyint(ViewScaleX * p)));
    brush.h = brush.g / 2;
    brush.k = brush.g - brush.h - 1;
    const auto reach = static_cast<int32_t>(std::nearbyint(20.0 / (p * ViewScaleX)));
    for (;;) {
        TrackCursorWithReadoutOrWait();
        if (LastKeyCode == kKeyEscape && LastKeyExtended == 0) break;
        if (LastKeyCode == kKeyF1 && LastKeyExtended != 0) break;
        TrackPixelBrush(brush);
        if (MouseButtons != 0) {
            if (brush.c > ScanWidth + reach || brush.r > ScanHeight + reach || brush.x >= MenuPanelLeft) break;
            PaintPixelUnderBrush(brush);
        }
    }
    brush.Erase();
    CursorShape = 0;
    CursorVisible = 0;
    ClearStatusLine();
}

// ---- Rectangles ---------------------------------------------------------------------------------

void FillScanRows(int32_t c1, int32_t c2, int32_t r1, int32_t r2, uint8_t mode) {
    c1 = std::max(c1, 0);
    r1 = std::max(r1, 0);
    c2 = std::min(c2, ScanWidth);
    r2 = std::min(r2, ScanHeight);
    if (c2 <= c1 || r2 <= r1) return;
    ScanFile scan;
    if (!scan.file.IsOpen()) return;
    const int32_t first = c1 / 8, last = (c2 - 1) / 8;
    const int32_t count = last - first + 1;
    const auto firstMask = static_cast<uint8_t>(0xFF >> (c1 % 8));
    const auto lastMask = static_cast<uint8_t>(0xFF << (7 - (c2 - 1) % 8));
    std::vector<uint8_t> bytes(static_cast<size_t>(count));
    for (int32_t row = ScanHeight - r2; row <= ScanHeight - 1 - r1; ++row) {
        const int64_t offset = int64_t{row} * RowBytes() + first;
        if (!scan.Read(offset, bytes.data(), count)) continue;
        for (int32_t i = 0; i < count; ++i) {
            uint8_t mask = 0xFF;
            if (i == 0) mask &= firstMask;
            if (i == count - 1) mask &= lastMask;
            uint8_t& b = bytes[static_cast<size_t>(i)];
            b = mode == kSetPixels ? static_cast<uint8_t>(b | mask) : static_cast<uint8_t>(b & ~mask);
        }
        scan.Write(offset, bytes.data(), count);
    }
}

void FillScanRectangle(uint8_t mode) {
    if (!IsScanPresent()) return;
    TWorldRect rect{};
    bool picked = false;
    PickScanRectangle(rect, picked);
    if (!picked) return;
    WaitMouseButtonsUp();
    ShowStatusText(GetMessageText(kMsgClickToConfirm, 39));
    do {
        TrackCursorWithReadoutOrWait();
    } while (MouseButtons == 0);
    if (MouseButtons != kMouseLeft) {
        EraseRubberBand(rect);
        ClearStatusLine();
        return;
    }
    FillScanRows(PixelOf(rect.X1), PixelOf(rect.X2), PixelOf(rect.Y1), PixelOf(rect.Y2), mode);
    EraseRubberBand(rect);
    FillWorldRectOnScreen(rect, mode == kSetPixels ? InkScreenColour() : kPaperScreenColour);
    ClearStatusLine();
}

// ---- Crop ---------------------------------------------------------------------------------------

void CropScanRows(int32_t c1, int32_t c2, int32_t r1, int32_t r2) {
    c1 = std::max(c1, 0);
    r1 = std::max(r1, 0);
    c2 = std::min(c2, ScanWidth);
    r2 = std::min(r2, ScanHeight);
    if (c2 <= c1 || r2 <= r1) return;
    int32_t kept = 0;
    bool complete = false;
    {
        ScanFile scan;
        if (!scan.file.IsOpen()) return;
        const int32_t first = c1 / 8;
        const int32_t m = (c2 - 1) / 8 - first + 1;
        std::vector<uint8_t> bytes(static_cast<size_t>(m));
        // Rows move only toward the start of the file: a row is read before any row is
        // written over it.
        for (int32_t row = ScanHeight - r2; row <= ScanHeight - 1 - r1; ++row) {
            complete = scan.Read(int64_t{row} * RowBytes() + first, bytes.data(), m);
            if (!complete) continue;
            scan.Write(int64_t{kept} * m, bytes.data(), m);
            ++kept;
        }
        if (complete) {
            std::fill(bytes.begin(), bytes.end(), 0);
            while (kept % 16 != 0) {
                scan.Write(int64_t{kept} * m, bytes.data(), m);
                ++kept;
            }
            SeekFile(scan.file, int64_t{kept} * m);
            TruncateFile(scan.file);
            CheckIOResult();
            ScanWidth = 8 * m;
            ScanHeight = kept;
        }
    }
    PutScanDescriptor();
}

void CropScanToRectangle() {
    if (!IsScanPresent()) return;
    TWorldRect rect{};
    bool picked = false;
    PickScanRectangle(rect, picked);
    if (!picked) return;
    if (!AskYesNoMessage(kMsgCropScanQuestion)) {
        EraseRubberBand(rect);
        return;
    }
    CropScanRows(PixelOf(rect.X1), PixelOf(rect.X2), PixelOf(rect.Y1), PixelOf(rect.Y2));
    ZoomToScan();
}

// ---- Invert -----------------------------------------------------------------------------------

void InvertScanFile() {
    ScanFile scan;
    if (!scan.file.IsOpen()) return;
    const int32_t rowBytes = (std::max(ScanWidth, 0) + 7) / 8;
    if (rowBytes == 0) return;
    std::vector<uint8_t> row(static_cast<size_t>(rowBytes));
    for (int64_t offset = 0;; offset += rowBytes) {
        if (!scan.Read(offset, row.data(), rowBytes)) break;
        for (uint8_t& b : row) b = static_cast<uint8_t>(~b);
        if (!scan.Write(offset, row.data(), rowBytes)) break;
    }
}

void InvertScan() {
    if (!IsScanPresent()) return;
    if (!AskYesNoMessage(kMsgInvertScanQuestion)) return;
    InvertScanFile();
    ZoomToScan();
}

}  // namespace zevo
