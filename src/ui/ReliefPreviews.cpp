// The relief previews of ui/FilePreviews.h: 16-bit, float and LANG reliefs, and the kinds
// converted into a relief or a vector file first (packed reliefs, STL meshes, SOR
// programs, TIFF pictures).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/MainWindow.h"
#include "core/NumberFormat.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ReliefHeader.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "platform/Window.h"
#include "ui/DirectorySearch.h"
#include "ui/FilePreviews.h"
#include "ui/Palettes.h"
#include "ui/Pictures.h"
#include "ui/PreviewSupport.h"
#include "ui/Questions.h"

namespace zevo {

namespace {

// Paints small previews of relief files and of formats that must first become a relief or a vector
// file. The three direct painters (16-bit, float and LANG) work alike: they check the header
// against the file size, ask for a fit factor, then read one source row per output row until the
// rows run out, a read fails or the user aborts. The other formats go through a hook that writes a
// work file, which a painter or the vector preview then draws. DrawDC, ReliefFileName and the
// scratch file are shared with the rest of the program, so the first two are put back after use.
constexpr int64_t kHeightTableSize = 65536;
constexpr int64_t kMaxRowCells = 65535;
// Compared with "greater than": a mesh of exactly 49,999,999 bytes is still rendered, one byte
// more gets the label instead.
constexpr int64_t kStlSizeLimit = 49'999'999;

// The length test has to come first, because text.size() - n would wrap around for a text shorter
// than the tail. The comparison is case-sensitive, so callers pass upper case.
bool EndsWith(const std::string& text, const char* tail) {
    const size_t n = std::strlen(tail);
    return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

// The output row i of a shrunk raster and the source column of output column k.
int64_t SourceIndex(int64_t k, double factor, int64_t count) {
    // Rounding can reach count, hence the upper limit. With factor 4 and 3 columns, k = 11 gives
    // 2.75, which rounds to 3 and is held at 2; without the limit the cell read would lie past the
    // row.
    return std::min<int64_t>(static_cast<int64_t>(std::nearbyint(static_cast<double>(k) / factor)), count - 1);
}

// A 32-bit pixel row of n pixels for DrawPixelRow.
struct PixelRow {
    std::vector<uint8_t> row;
    explicit PixelRow(int n) { AllocPixelRow(row, n); }
    // The multiplication copies the level into all three colour bytes: 0x40 becomes 0x404040. Only
    // the low 8 bits of the level count.
    void Grey(int i, int level) { SetRowPixel(row, i, static_cast<uint32_t>(level & 0xFF) * 0x010101u); }
};

}  // namespace

// ---- 16-bit reliefs --------------------------------------------------------------------------

// Stage 1: name, header and the file's size against rows x columns. Stage 2: the factor
// and the height colours. Stage 3: one raster row per output row, cells clamped into the
// colour table (cells below the minimum take its first entry).
void DrawHrlPreview(const std::string& name, const TScreenRect& rect) {
    const std::string upper = UpperCaseLetters(name);
    if (!EndsWith(upper, ".TMR") && !EndsWith(upper, ".BAK") && !EndsWith(upper, ".HRL")) return;
    if (!FileExistsPlain(name)) return;
    PreviewFile file(name);
    TReliefHeader header;
    if (!file.Open() || file.Size() <= kReliefHeaderSize || !file.ReadExactAt(0, &header, sizeof header)) return;
    const int64_t rows = header.Rows, columns = header.Columns;
    if (rows < 1 || columns < 1 || columns > kMaxRowCells) return;
    // Two bytes per cell; the product is formed in 64 bits. From here on each row the loop asks
    // for lies inside the file as measured.
    if (file.Size() < kReliefHeaderSize + rows * columns * 2) return;
    const int width = rect.X2 - rect.X1, height = rect.Y2 - rect.Y1;
    const double factor = PreviewFitFactor(width, height, columns, rows, 0);
    if (factor <= 0) return;
    const int outWidth = static_cast<int>(static_cast<double>(columns) * factor);
    // The width is truncated, so a very narrow result can become 0: 300 columns at factor 0.003
    // give 0.9, and nothing is drawn.
    if (outWidth < 1) return;

    std::vector<uint8_t> table(kHeightTableSize);
    BuildHeightColourTable(header.MaxRaw, header.MinRaw, table.data());
    // Rows are padded to a multiple of 4 bytes: a width of 150 gives 153, masked to 152. The
    // padding bytes keep the zero they got from the vector.
    const size_t stride = (static_cast<size_t>(outWidth) + 3) & ~size_t{3};
    std::vector<uint8_t> raster(sizeof(TRasterHeader) + stride);
    // The raster is a single row high. Its header is written once, and the loop below only
    // replaces the pixels behind it.
    const TRasterHeader rasterHeader{static_cast<uint16_t>(outWidth), 1};
    std::memcpy(raster.data(), &rasterHeader, sizeof rasterHeader);
    std::vector<int16_t> cells(static_cast<size_t>(columns));
    std::vector<int64_t> sourceColumn(static_cast<size_t>(outWidth));
    // The column mapping is the same for every row, so it is worked out once before the loop.
    for (int k = 0; k < outWidth; ++k) sourceColumn[static_cast<size_t>(k)] = SourceIndex(k, factor, columns);

    // No output height is computed; the loop ends when the source row reaches rows. With 100 rows
    // and factor 0.25, i = 24 reads row 96 and i = 25 gives 100 and stops, so 25 rows are drawn.
    for (int i = 0;; ++i) {
        const int64_t row = static_cast<int64_t>(std::nearbyint(i / factor));
        if (row >= rows) break;
        const int64_t at = kReliefHeaderSize + row * columns * 2;
        if (!file.ReadExactAt(at, cells.data(), cells.size() * 2)) break;
        uint8_t* out = raster.data() + sizeof(TRasterHeader);
        for (int k = 0; k < outWidth; ++k) {
            // The table is indexed by the distance from MinRaw. With MinRaw -200 a cell of -50
            // takes entry 150, and a cell of -300 gives -100, which the clamp turns into entry 0.
            const int64_t index = int64_t{cells[static_cast<size_t>(sourceColumn[static_cast<size_t>(k)])]} - header.MinRaw;
            out[k] = table[static_cast<size_t>(std::clamp<int64_t>(index, 0, kHeightTableSize - 1))];
        }
        // Rows are drawn from 0, 0 and not from rect.X1, rect.Y1: rect supplies only the size
        // here.
        DrawRaster8(0, i, raster);
        if (PollRedrawAbort()) break;
    }
}

void DrawHrlPreviewInRect(const std::string& name, const TScreenRect& rect) {
    // The painter is given the inner rectangle that DrawInsideFrame passes in, so the fit factor
    // follows that size and not the size of rect.
    DrawInsideFrame(rect, [&](const TScreenRect& inner) { DrawHrlPreview(name, inner); });
}

// ---- Float reliefs ---------------------------------------------------------------------------------

void DrawReliefPreview(const std::string& name, const TScreenRect& rect) {
    if (name.empty() || !FileExistsPlain(name)) return;
    PreviewFile file(name);
    TReliefHeader header;
    if (!file.Open() || !file.ReadExactAt(0, &header, sizeof header)) return;
    const int64_t rows = header.Rows, columns = header.Columns;
    // Cells take 4 bytes here. The file has to hold all rows, otherwise nothing is drawn.
    if (rows < 1 || columns < 1 || file.Size() < kReliefHeaderSize + rows * columns * 4) return;
    const int width = rect.X2 - rect.X1, height = rect.Y2 - rect.Y1;
    const double factor = PreviewFitFactor(width, height, columns, rows, 2);
    if (factor <= 0) return;
    const int outWidth = static_cast<int>(static_cast<double>(columns) * factor);
    if (outWidth < 1) return;
    const double minimum = header.MinHeight, maximum = header.MaxHeight;
    const double range = maximum - minimum;
    // A zero or unreadable height range gives every cell the lowest grey.
    const double levels = (range > 0 && std::isfinite(range)) ? (NumPaletteColours - 32) / range : 0;

    std::vector<float> cells(static_cast<size_t>(columns));
    PixelRow pixels(outWidth);
    for (int i = 0;; ++i) {
        const int64_t row = static_cast<int64_t>(std::nearbyint(i / factor));
        if (row >= rows) break;
        if (!file.ReadExactAt(kReliefHeaderSize + row * columns * 4, cells.data(), cells.size() * 4)) break;
        for (int k = 0; k < outWidth; ++k) {
            const double h = cells[static_cast<size_t>(SourceIndex(k, factor, columns))];
            // Heights below the minimum count as the minimum. With 256 palette colours and heights
            // 0 to 10, levels is 22.4, so a height of 5 gets grey 112 and 10 gets 224.
            double level = std::nearbyint(std::max(0.0, h - minimum) * levels);
            // Written as a negated test so that it also catches NaN, which an infinite height
            // times a levels of 0 produces. It must stand before the conversion to int, which is
            // undefined for NaN.
            if (!(level >= 0)) level = 0;
            pixels.Grey(k, static_cast<int>(std::min(level, 255.0)));
        }
        DrawPixelRow(pixels.row, 0, i);
        if (PollRedrawAbort()) break;
    }
}

// ---- LANG reliefs ---------------------------------------------------------------------------------

namespace {

// The head of an ".RLF" relief: 128 bytes; rows and columns (16-bit at bytes 9 and 11),
// the smallest and largest raw value (16-bit at bytes 29 and 31). Rows are stored padded
// to a multiple of 8 cells of 2 bytes.
struct TRlfHead {
    int64_t rows = 0, columns = 0, rowBytes = 0;
    int32_t minimum = 0, maximum = 0;
};

// Opens the file itself, so the caller passes it unopened. On false the head keeps its zeros. The
// values are not checked here; DrawRlfPreview does that.
bool ReadRlfHead(PreviewFile& file, TRlfHead& head) {
    uint8_t bytes[kReliefHeaderSize];
    if (!file.Open() || !file.ReadExactAt(0, bytes, sizeof bytes)) return false;
    uint16_t rows, columns;
    int16_t minimum, maximum;
    // The fields lie at odd offsets, so they are copied out bytewise instead of being read through
    // a pointer. Rows and columns are unsigned, the raw values signed.
    std::memcpy(&rows, bytes + 9, 2);
    std::memcpy(&columns, bytes + 11, 2);
    std::memcpy(&minimum, bytes + 29, 2);
    std::memcpy(&maximum, bytes + 31, 2);
    head.rows = rows;
    head.columns = columns;
    // Rounds the row up to 16 bytes: 13 columns need 26 bytes and occupy 32, while 8 columns fit
    // 16 exactly.
    head.rowBytes = (int64_t{columns} * 2 + 15) / 16 * 16;
    head.minimum = minimum;
    head.maximum = maximum;
    return true;
}

}  // namespace

void DrawRlfPreview(const std::string& name, const TScreenRect& rect) {
    const std::string ext = UpperExtension(name);
    // A name without an extension is accepted as well as the two listed ones.
    if (ext != ".RLF" && ext != ".BAK" && !ext.empty()) return;
    if (name.empty() || !FileExistsPlain(name)) return;
    std::string base = GetFileBaseName(name);
    if (base.empty()) base = GetFileNamePart(name, 'N');
    // Shown before the head is read, so the caption appears even when the file then turns out to
    // be unreadable.
    ShowPreviewFileName("LANG Relief " + base);
    PreviewFile file(name);
    TRlfHead head;
    if (!ReadRlfHead(file, head)) return;
    if (head.rows < 1 || head.columns < 1 || file.Size() < kReliefHeaderSize + head.rows * head.rowBytes) return;
    const int width = rect.X2 - rect.X1, height = rect.Y2 - rect.Y1;
    const double factor = PreviewFitFactor(width, height, head.columns, head.rows, 2);
    if (factor <= 0) return;
    const int outWidth = static_cast<int>(static_cast<double>(head.columns) * factor);
    if (outWidth < 1) return;
    const int32_t range = head.maximum - head.minimum;
    // Only a range of 0 is excluded, because of the division; every cell then gets level 32.
    const double levels = range != 0 ? static_cast<double>(NumPaletteColours - 32) / range : 0;

    std::vector<int16_t> cells(static_cast<size_t>(head.columns));
    PixelRow pixels(outWidth);
    for (int i = 0;; ++i) {
        const int64_t row = static_cast<int64_t>(std::nearbyint(i / factor));
        if (row >= head.rows) break;
        // The offset steps by the padded row length, but only the real cells are read.
        if (!file.ReadExactAt(kReliefHeaderSize + row * head.rowBytes, cells.data(), cells.size() * 2)) break;
        for (int k = 0; k < outWidth; ++k) {
            const int32_t cell = cells[static_cast<size_t>(SourceIndex(k, factor, head.columns))];
            const int64_t level = static_cast<int64_t>(std::nearbyint((cell - head.minimum) * levels)) + 32;
            // Levels outside 0 to 255 wrap around and are not clamped as in the float preview. The
            // remainder of a negative number is negative in C++, so 256 is added before the second
            // remainder: -10 becomes 246.
            pixels.Grey(k, static_cast<int>(((level % 256) + 256) % 256));
        }
        DrawPixelRow(pixels.row, 0, i);
        if (PollRedrawAbort()) break;
    }
}

// ---- Reliefs by extension ---------------------------------------------------------------------------

namespace {

// The progress-bar strip at the top right of the main window, which the unpacking of a
// packed relief draws into: 175 pixels wide, two rows high from the top of the side menu.
struct ProgressStripSaved {
    platform::Bitmap* bitmap = nullptr;
    int x = 0, y = 0;
};

// The caller owns the saved bitmap and must hand it to RestoreAndFreeScreenRect with the same x
// and y.
ProgressStripSaved SaveProgressStrip() {
    ProgressStripSaved s;
    s.x = ScreenWidth - 175;
    s.y = MenuPanelRect.Y1;
    SaveScreenRect(s.x, s.y, ScreenWidth, s.y + 32, s.bitmap);
    return s;
}

}  // namespace

// Chooses the painter by the upper-cased extension; any other extension draws nothing, including
// ".BAK", which two of the painters accept when called directly.
void DrawReliefPreviewByExtension(const std::string& name, const TScreenRect& rect) {
    const std::string ext = UpperExtension(name);
    if (ext == ".HRP") {
        if (!ReadPackedReliefHook.IsFilled()) return;
        // DrawHrlPreview checks the extension of this work file's name too, so the constant must
        // keep one that it accepts. The file is not deleted after the preview.
        const std::string unpacked = WorkFilePath(kRelief1BackupFile);
        // The strip and the unpacking belong to the main window, whatever DrawDC shows.
        platform::Dc* previewDc = DrawDC;
        if (platform::WindowExists()) DrawDC = platform::WindowDc();
        ProgressStripSaved strip = SaveProgressStrip();
        const bool unpackedWhole = ReadPackedReliefHook(name, unpacked, false);
        // Comes before DrawDC is set back, so that the strip returns to the surface it was saved
        // from, and runs whether or not the unpacking succeeded.
        RestoreAndFreeScreenRect(strip.x, strip.y, strip.bitmap);
        DrawDC = previewDc;
        if (unpackedWhole) DrawHrlPreviewInRect(unpacked, rect);
    } else if (ext == ".HRL") {
        DrawHrlPreviewInRect(name, rect);
    } else if (ext == ".HRS") {
        DrawReliefPreview(name, rect);
    } else if (ext == ".RLF") {
        DrawRlfPreview(name, rect);
    }
}

// ---- STL meshes ----------------------------------------------------------------------------------------

// The mesh becomes triangles in kScratchFile and then a relief of its own, which is drawn
// and deleted; ReliefFileName names that relief only for the time of the render, so the
// working relief is never touched.
void DrawStlPreview(const std::string& name, const TScreenRect& rect, int32_t frameColour, bool withSize) {
    if (name.empty() || !FileExistsPlain(name)) return;
    const int width = rect.X2 - rect.X1, height = rect.Y2 - rect.Y1;
    // Tested before the hooks, so the label for a large mesh appears even when no reader is
    // installed.
    if (GetFileSizeOfName(name) > kStlSizeLimit) {
        // A negative frameColour selects the preview window colour.
        SetFillStyle(1, static_cast<uint16_t>(frameColour < 0 ? kPreviewWindowColour : frameColour));
        DrawRectangle(0, 0, width, height);
        SetDrawColour(13);
        DrawLabelText(8, 1, "*too big*");
        return;
    }
    // Both hooks are needed, and the test comes before the scratch file or ReliefFileName is
    // touched.
    if (!ReadStlFileHook.IsFilled() || !TriangleRenderHook.IsFilled()) return;
    TExtentsPair bounds;
    InitBounds3D(bounds);
    std::string title;
    ReadStlFileHook(name, WorkFilePath(kScratchFile), bounds, 255, title);
    // No return may be added between here and the line that restores the name, or the program
    // would go on with the preview relief as its working relief.
    const std::string savedRelief = ReliefFileName;
    ReliefFileName = WorkFilePath(kStlPreviewReliefFile);
    TriangleRenderHook(bounds);
    DrawHrlPreviewInRect(ReliefFileName, rect);
    // Must run before the name is restored; afterwards the same call would delete the working
    // relief.
    DeleteFileIfExists(ReliefFileName);
    ReliefFileName = savedRelief;
    if (withSize) {
        // Width and depth come from the bounds that the reader received, not from the rendered
        // relief.
        std::string text = FixedPointText(bounds.Max.X - bounds.Min.X, 1, 3) + "mm x " +
                           FixedPointText(bounds.Max.Y - bounds.Min.Y, 1, 3) + "mm";
        if (text.size() > 25) text.resize(25);
        SetDrawColour(1);
        DrawLabelTextSized(rect.X1 + 6, rect.Y2 - 12, text, 4, 12);
    }
}

void DrawStlPreviewInRect(const std::string& name, const TScreenRect& rect) {
    DrawInsideFrame(
        rect, [&](const TScreenRect& inner) { DrawStlPreview(name, inner, kPreviewTileFrame, true); }, true);
}

// ---- SOR programs --------------------------------------------------------------------------------------

void DrawSorPreview(const std::string& name, const TScreenRect& rect) {
    if (name.empty() || !FileExistsPlain(name) || !ReadSorProgramHook.IsFilled()) return;
    const std::string scratch = WorkFilePath(kScratchFile);
    // Run before the reader, so that triangles or vectors left in the scratch file by an earlier
    // preview are not drawn as part of this program.
    CreateEmptyFile(scratch);
    std::string title;
    int16_t status = 0;
    ReadSorProgramHook(name, scratch, title, status, 255);
    // Whether anything is drawn depends on the scratch file being there, not on status.
    if (FileExistsPlain(scratch)) DrawVectorFilePreview(scratch, rect, kPreviewWindowColour, false);
}

// The same conversion as DrawSorPreview, but the result is drawn through DrawPreviewInRect. A
// change to the conversion has to be made in both.
void DrawSorPreviewInRect(const std::string& name, const TScreenRect& rect) {
    if (name.empty() || !FileExistsPlain(name) || !ReadSorProgramHook.IsFilled()) return;
    const std::string scratch = WorkFilePath(kScratchFile);
    CreateEmptyFile(scratch);
    std::string title;
    int16_t status = 0;
    ReadSorProgramHook(name, scratch, title, status, 255);
    if (FileExistsPlain(scratch)) DrawPreviewInRect(scratch, rect);
}

// ---- TIFF pictures -------------------------------------------------------------------------------------

void DrawTiffPreview(const std::string& name, const TScreenRect& rect) {
    if (name.empty() || !FileExistsPlain(name) || !ConvertImageFileHook.IsFilled()) return;
    const std::string relief = WorkFilePath(kTiffPreviewReliefFile);
    // Starts as 1, so a converter that leaves status alone counts as failed; only 0 leads to a
    // drawing.
    int16_t status = 1;
    ConvertImageFileHook(name, relief, 0, status);
    if (status == 0) DrawHrlPreviewInRect(relief, rect);
    // Runs after a failure too, so a partly written relief does not stay in the work folder.
    DeleteFileIfExists(relief);
}

}  // namespace zevo
