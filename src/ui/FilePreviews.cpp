/*
 * Draws the preview of a file into a box of a device context. ShowFilePreview redirects the shared
 * drawing state (DrawDC, ClipWindow) to the box, picks a drawer by the extension and puts the
 * state back; PreviewBusy keeps a second preview from starting meanwhile. The vector, project and
 * archive drawers are here. The vector and project drawers count pixels from 0 at the rectangle's
 * corner, so their caller has to set the drawing window first. The project drawer also redirects
 * the view globals, and therefore saves them before its first change and restores them at its end.
 */
#include "ui/FilePreviews.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/NumberFormat.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/SystemServices.h"
#include "core/VectorChannels.h"
#include "platform/Window.h"
#include "ui/PanelFaces.h"
#include "ui/Panels.h"
#include "ui/Pictures.h"
#include "ui/PreviewSupport.h"
#include "ui/Questions.h"
#include "ui/StatusLine.h"

namespace zevo {

Hook<void(const std::string&, const std::string&, TExtentsPair&, uint8_t, std::string&)> ReadStlFileHook;
Hook<void(const TExtentsPair&)> TriangleRenderHook;
Hook<void(const std::string&, const std::string&, std::string&, int16_t&, uint8_t)> ReadSorProgramHook;
Hook<bool(const std::string&, const std::string&, bool)> ReadPackedReliefHook;
Hook<void(const std::string&, const std::string&, uint8_t, int16_t&)> ConvertImageFileHook;
// DrawProjectTextLines calls this once for each drawable line, with the raw 379-byte head and a
// local copy of the line, after the view globals have been fitted to the rectangle.
Hook<void(const uint8_t*, TTextLine&)> DrawPreviewTextLineHook;

// 1 while ShowFilePreview draws. A call that arrives in that time returns without drawing, because
// DrawDC and ClipWindow then belong to the preview under way.
uint8_t PreviewBusy = 0;

void ResetFilePreviews() { PreviewBusy = 0; }

namespace {

constexpr uint16_t kAxisColour = 14;
constexpr uint16_t kLineColour = kColourBlack;
constexpr uint16_t kSizeTextColour = 13;
// The bits 0011 repeated: two pixels drawn, two left out.
constexpr uint16_t kAxisPattern = 0x3333;
int PixelOf(double v) { return PreviewPixelOf(v); }

// A Z of -10000 or -10001 marks a point reached with the pen lifted. Z is rounded first, so a
// stored -9999.6 still counts, while -10001.6 rounds to -10002 and does not.
bool IsPenUp(float z) {
    const double r = std::nearbyint(static_cast<double>(z));
    return r == -10000.0 || r == -10001.0;
}

// The dotted axes through world (0, 0): the vertical one when its column lies in
// 0 ... width - 2, the horizontal one when its row lies in 0 ... height - 2.
void DrawPreviewAxes(int width, int height, double axisX, double axisY) {
    SetDrawColour(kAxisColour);
    SetLineStyle(4, kAxisPattern, 1);
    // The range is tested on the unrounded value, so an axis far outside the box, or one that is
    // not a number, never reaches the conversion to a pixel.
    if (axisX >= 0 && axisX <= width - 2) DrawLine(PixelOf(axisX), 0, PixelOf(axisX), height);
    if (axisY >= 0 && axisY <= height - 2) DrawLine(0, PixelOf(axisY), width, PixelOf(axisY));
    // Solid black lines are set again for the records that follow, and the current point goes to
    // (0, 0), where the first line starts if a file does not begin with a contour start.
    SetLineStyle(0, 0, 1);
    SetDrawColour(kLineColour);
    MoveToPoint(0, 0);
}

// The background of a vector or project preview: the colour ramp for -1, otherwise a
// solid rectangle framed in the colour.
void FillPreviewBackground(int width, int height, int32_t frameColour) {
    if (frameColour == kPreviewRampBackground) {
        DrawColourRamp(0, 0, width, height);
        return;
    }
    SetFillStyle(1, static_cast<uint16_t>(frameColour));
    DrawRectangle(0, 0, width, height);
}

std::string ExtensionUpper(const std::string& name) { return UpperExtension(name); }

}  // namespace

// ---- Shared ------------------------------------------------------------------------------------

void ShowPreviewFileName(const std::string& text) {
    // The status line belongs to the main window, whatever context and drawing window
    // the preview draws on at the moment.
    platform::Dc* previewDc = DrawDC;
    // A copy by value, because ResetClipWindow below changes the global. Without a main window the
    // text goes to the context that is current.
    const TClipWindow clip = ClipWindow;
    if (platform::WindowExists()) DrawDC = platform::WindowDc();
    ResetClipWindow();
    ClearStatusLine();
    WriteStatusLine(1, text, kColourWhite, 1);
    // The context goes back before the window, so that SetClipWindow runs with the preview's own
    // context current.
    DrawDC = previewDc;
    SetClipWindow(clip.x1, clip.y1, clip.x2, clip.y2);
}

// The smaller of the two ratios, never above 1, so small pictures are not enlarged. A box of 210 x
// 110 with margin 10 and a picture of 400 x 100 gives min(200/400, 100/100, 1) = 0.5. An empty
// picture, or a margin that uses up the box, gives 0.
double PreviewFitFactor(int32_t width, int32_t height, int64_t columns, int64_t rows, int margin) {
    if (columns <= 0 || rows <= 0) return 0;
    const double fx = static_cast<double>(width - margin) / static_cast<double>(columns);
    const double fy = static_cast<double>(height - margin) / static_cast<double>(rows);
    const double f = std::min({fx, fy, 1.0});
    return f > 0 ? f : 0;
}

void DrawPreviewSizeText(int32_t width, float sizeX, float sizeY) {
    std::string text = FixedPointText(sizeX, 1, 3) + "mm x " + FixedPointText(sizeY, 1, 3) + "mm";
    // The cut bounds the text to 200 pixels at 8 pixels a character. The same width aligns it to
    // the right: 18 characters in a box of width 300 start at 300 - 2 - 144 = 154.
    if (text.size() > 25) text.resize(25);
    SetDrawColour(kSizeTextColour);
    DrawLabelText(width - 2 - 8 * static_cast<int>(text.size()), 1, text);
}

// ---- The file dialog's entry point ------------------------------------------------------------

void ShowFilePreview(platform::Dc* dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                     const std::string& fileName) {
    // Done before the tests, so the current folder is WorkFolder even when nothing is drawn.
    ChangeFolder(WorkFolder);
    if (fileName.empty() || PreviewBusy) return;
    PreviewBusy = 1;
    TScreenRect rect;
    rect.Visible = 1;
    // The rectangle holds 16-bit coordinates, so the box must lie within -32768 ... 32767.
    rect.X1 = static_cast<int16_t>(left);
    rect.Y1 = static_cast<int16_t>(top);
    rect.X2 = static_cast<int16_t>(right);
    rect.Y2 = static_cast<int16_t>(bottom);
    const std::string ext = ExtensionUpper(fileName);

    platform::Dc* saved = DrawDC;
    const TClipWindow savedClip = ClipWindow;
    DrawDC = dc;
    SelectDrawingObjects();
    // The drawing window is the box, so that the Escape poll between blocks puts back
    // this window and not one of the main window's.
    SetClipWindow(left, top, right, bottom);
    // No branch returns, so the restoring code below runs for each extension; one that is not
    // listed leaves the box as it was.
    if (ext == ".SLD") DrawProjectPreview(fileName, rect, kPreviewWindowColour, false, false);
    else if (ext == ".H2R" || ext == ".PLI") DrawVectorFilePreview(fileName, rect, kPreviewWindowColour, false);
    else if (ext == ".HRL") DrawHrlPreview(fileName, rect);
    else if (ext == ".HRP") DrawReliefPreviewByExtension(fileName, rect);
    else if (ext == ".HRS") DrawReliefPreview(fileName, rect);
    else if (ext == ".PRO") DrawArchivePreview(fileName, rect);
    else if (ext == ".SOR") DrawSorPreview(fileName, rect);
    else if (ext == ".PCX") DrawPcxPreview(fileName, rect);
    else if (ext == ".BMP") DrawPicturePreview(fileName, kPreviewBmp, rect);
    else if (ext == ".GIF") DrawPicturePreview(fileName, kPreviewGif, rect);
    else if (ext == ".JPG" || ext == ".JPEG") DrawPicturePreview(fileName, kPreviewJpeg, rect);
    else if (ext == ".STL") DrawStlPreview(fileName, rect, kPreviewWindowColour, false);
    else if (ext == ".TIF" || ext == ".TIFF") DrawTiffPreview(fileName, rect);
    DrawDC = saved;
    ClipWindow = savedClip;
    // The palette was shared with the main window's context; it stays selected there.
    if (DrawDC) SelectDrawingObjects();
    PreviewBusy = 0;
}

// ---- Vector files -----------------------------------------------------------------------------

// Stage 1: the kind and the bounds. Stage 2: the background, the scale and the axes.
// Stage 3: the records block by block, lines and moves in pixels of the rectangle.
void DrawVectorFilePreview(const std::string& name, const TScreenRect& rect, int32_t frameColour, bool withSize) {
    if (name.empty() || !FileExistsPlain(name)) return;
    const int kind = VectorFileKindOf(name);
    // Kind 1 has records with a Z, kind 3 records without one. Other kinds draw nothing.
    if (kind != 1 && kind != 3) return;
    TExtentsPair bounds;
    GetFileBounds(name, bounds);
    PreviewFile file(name);
    if (!file.Open()) return;
    const double minX = bounds.Min.X, minY = bounds.Min.Y;
    const double worldW = static_cast<double>(bounds.Max.X) - minX;
    const double worldH = static_cast<double>(bounds.Max.Y) - minY;
    // Written as "not greater than 0" so that a NaN is refused too. A drawing without width or
    // height, such as a single horizontal line, gets no preview, since the scale below divides by
    // both.
    if (!(worldW > 0) || !(worldH > 0) || !std::isfinite(worldW) || !std::isfinite(worldH)) return;

    const int width = rect.X2 - rect.X1;
    const int height = rect.Y2 - rect.Y1;
    FillPreviewBackground(width, height, frameColour);
    // One scale for both directions keeps the proportions. With a box of 203 x 100 and a drawing
    // of 400 x 100 it is min(200/400, 100/100) = 0.5. Rows count downwards, so Y is subtracted
    // from the height; with minX = -100 the vertical axis falls on column 50.
    const double s = std::min((width - 3) / worldW, height / worldH);
    DrawPreviewAxes(width, height, (0 - minX) * s, height - (0 - minY) * s);

    const bool wide = kind == 1;
    const size_t recordSize = wide ? sizeof(TVectorRecord) : sizeof(TVectorRecord2D);
    std::vector<uint8_t> block(size_t{kBlockRecords} * recordSize);
    int64_t offset = 0;
    for (;;) {
        // The division drops an incomplete record at the end, and the offset moves on by whole
        // records only. A file that ends exactly on a block boundary costs one more read, which
        // gives 0 records and ends the loop.
        const size_t got = file.ReadAt(offset, block.data(), block.size()) / recordSize;
        offset += static_cast<int64_t>(got * recordSize);
        for (size_t i = 0; i < got; ++i) {
            uint8_t op;
            float x, y, z = 0;
            const uint8_t* r = block.data() + i * recordSize;
            op = r[0];
            // The fields lie unaligned at bytes 1, 5 and 9, hence the copies. Z stays 0 for the
            // short record, which has none.
            std::memcpy(&x, r + 1, 4);
            std::memcpy(&y, r + 5, 4);
            if (wide) std::memcpy(&z, r + 9, 4);
            const int px = PixelOf((x - minX) * s);
            const int py = height - PixelOf((y - minY) * s);
            // Bezier and spline points are joined by straight lines, not by curves. Operations not
            // named here or below are skipped and leave the current point alone.
            const bool draws = wide ? (op == op::Point || op == op::Point3D || op == op::Bezier1 || op == op::SplinePoint)
                                    : (op == op::Point || op == op::Point3D || op == op::SplinePoint);
            if (draws && !(wide && op == op::Point && IsPenUp(z)))
                LineToPoint(px, py);
            else if (draws || op == op::ContourStart)
                MoveToPoint(px, py);
        }
        // Abort is polled between blocks, not between records. The break leaves only the loop, so
        // the size text is still written after an abort.
        if (got < kBlockRecords || PollRedrawAbort()) break;
    }
    if (withSize) DrawPreviewSizeText(width, static_cast<float>(worldW), static_cast<float>(worldH));
}

void DrawPreviewInRect(const std::string& name, const TScreenRect& rect) {
    DrawInsideFrame(rect, [&](const TScreenRect& inner) { DrawVectorFilePreview(name, inner, kPreviewTileFrame, true); });
}

// ---- Projects ------------------------------------------------------------------------------------

namespace {

// Offsets of the fields of the 379-byte sign head that the preview reads.
constexpr int32_t kSignHeadSize = 379;
constexpr int kHeadLineCountAt = 35;
constexpr int kHeadVectorStartAt = 77;
constexpr int kHeadVectorEndAt = 81;
constexpr int kHeadVersionAt = 174;
constexpr int kHeadNoteAt = 175;
constexpr int32_t kTextLineBytes = 160;
// Distance from one text line to the next in the file; only the first kTextLineBytes of each are
// read.
constexpr int32_t kTextLineRecordBytes = 219;
// Must hold exactly kBlockRecords records: DrawProjectVectors takes a smaller count as the end of
// the data, so a smaller block would stop it after the first read.
constexpr size_t kProjectBlockBytes = 65000;
constexpr uint8_t kMaxPreviewTextLength = 100;

// Copies the value out because the head is a plain byte array with fields at odd offsets such as
// 35 and 77. There is no range check: the offset plus the size of T must stay within the head.
template <typename T>
T HeadValue(const uint8_t* head, int at) {
    T v;
    std::memcpy(&v, head + at, sizeof v);
    return v;
}

// The view state a project preview redirects.
struct TPreviewViewState {
    TViewState view;
    int16_t arcPrecision;
    uint8_t curveResolution;
    uint8_t penUpPending;
    uint8_t viewMode;
};

TPreviewViewState SaveProjectViewState() {
    TPreviewViewState s{};
    SaveViewState(s.view);
    s.arcPrecision = ArcPrecision;
    s.curveResolution = CurveResolution;
    s.penUpPending = PenUpPending;
    s.viewMode = ViewMode;
    return s;
}

void RestoreProjectViewState(const TPreviewViewState& s) {
    RestoreViewState(s.view);
    ArcPrecision = s.arcPrecision;
    CurveResolution = s.curveResolution;
    PenUpPending = s.penUpPending;
    ViewMode = s.viewMode;
}

// Fits the frame into the area as SetViewWindow does, with one scale for X and Y and
// without clearing anything.
void FitProjectFrame(const TWorldRect& frame, int width, int height) {
    // Defaults first, so that the early returns below leave a usable view with scale 1.
    ViewScaleX = ViewScaleY = 1;
    ViewMinX = ViewMinY = 0;
    ViewMaxX = ViewMaxY = 1;
    PenWorldX = PenWorldY = 0;
    PenUpPending = 1;
    if (width < 10 || height < 10) return;
    const double fw = static_cast<double>(frame.X2) - frame.X1;
    const double fh = static_cast<double>(frame.Y2) - frame.Y1;
    // The world height the area must show for the whole frame to fit. A frame of 400 x 100 in an
    // area of 200 x 100 needs max(400 * 100 / 200, 100) = 200; with a ViewMargin of 10 the scale
    // is 90 / 200 = 0.45.
    const double m = std::max(fw * height / width, fh);
    if (!(m > 0.001) || !std::isfinite(m)) {
        ViewMaxX = 40;
        ViewMaxY = 30;
        return;
    }
    const double scale = (height - ViewMargin) / m;
    ViewScaleX = ViewScaleY = static_cast<float>(scale);
    // Half the margin, converted to world units, is left free at the left and at the bottom.
    ViewMinX = static_cast<float>(frame.X1 - (ViewMargin / 2) / scale);
    ViewMinY = static_cast<float>(frame.Y1 - (ViewMargin / 2) / scale);
    ViewMaxX = static_cast<float>(ViewMinX + width / scale);
    ViewMaxY = static_cast<float>(ViewMinY + height / scale);
}

// The text lines behind the head: a single unused line counts as none.
void DrawProjectTextLines(PreviewFile& file, const uint8_t* head) {
    // The count comes straight from the file. A negative one draws nothing, and one that is too
    // large ends at the first line that cannot be read in full.
    int count = HeadValue<int16_t>(head, kHeadLineCountAt);
    for (int n = 0; n < count && CalcErrorCode == 0; ++n) {
        TTextLine line{};
        const int64_t at = kSignHeadSize + int64_t{n} * kTextLineRecordBytes;
        if (!file.ReadExactAt(at, &line, kTextLineBytes)) break;
        if (count == 1 && line.Text.len == 0) break;
        // The length byte also comes from the file and is capped before the text is used. A line
        // without text or without an existing font file is passed over, and the next one is still
        // tried.
        if (line.Text.len > kMaxPreviewTextLength) line.Text.len = kMaxPreviewTextLength;
        if (line.Text.len == 0 || line.FontFile.empty() || !FileExistsPlain(line.FontFile.str())) continue;
        SetDrawColour(kLineColour);
        DrawPreviewTextLineHook(head, line);
    }
}

// The drawing data between the two offsets of the head, in blocks of 5000 records.
void DrawProjectVectors(PreviewFile& file, int64_t start, int64_t end, int height) {
    std::vector<uint8_t> block(kProjectBlockBytes);
    constexpr size_t kRecord = sizeof(TVectorRecord);
    int64_t at = start;
    while (at < end) {
        // The last read stops at the end offset, so bytes behind the drawing data are not taken
        // for records.
        const size_t want = static_cast<size_t>(std::min<int64_t>(kProjectBlockBytes, end - at));
        const size_t got = file.ReadAt(at, block.data(), want) / kRecord;
        at += static_cast<int64_t>(got * kRecord);
        for (size_t i = 0; i < got; ++i) {
            TVectorRecord r;
            std::memcpy(&r, block.data() + i * kRecord, kRecord);
            // Uses the view globals, so FitProjectFrame must have run; the file drawer above
            // scales by the drawing's bounds instead.
            const int px = PixelOf((static_cast<double>(r.X) - ViewMinX) * ViewScaleX);
            const int py = height - PixelOf((static_cast<double>(r.Y) - ViewMinY) * ViewScaleY);
            const bool draws =
                r.Op == op::Point || r.Op == op::Point3D || r.Op == op::Bezier1 || r.Op == op::SplinePoint;
            if (draws && !(r.Op == op::Point && IsPenUp(r.Z)))
                LineToPoint(px, py);
            else if (draws || r.Op == op::ContourStart)
                MoveToPoint(px, py);
        }
        // The count test is also what ends the loop when fewer bytes than one record remain before
        // the end: the position would then no longer advance.
        if (got < kBlockRecords || PollRedrawAbort()) break;
    }
}

}  // namespace

// Stage 1: the head. Stage 2: the view redirected to the rectangle and fitted to the
// project frame. Stage 3: background and axes, the text lines, the drawing data.
// Stage 4: the size text and the view put back.
void DrawProjectPreview(const std::string& name, const TScreenRect& rect, int32_t frameColour, bool noteInStatusLine,
                        bool withSize) {
    // An error code left from earlier work would suppress both the text lines and the drawing data
    // below.
    CalcErrorCode = 0;
    if (name.empty() || !FileExistsPlain(name)) return;
    PreviewFile file(name);
    uint8_t head[kSignHeadSize];
    if (!file.Open() || file.Size() < kSignHeadSize || !file.ReadExactAt(0, head, sizeof head)) return;

    // From here on there must be no return before RestoreProjectViewState, or the main window
    // would keep the preview's view.
    const TPreviewViewState saved = SaveProjectViewState();
    ViewMode = 0;
    if (noteInStatusLine) {
        // The note is a length byte followed by its characters. The cap of 50 keeps the copy
        // inside the head, whatever the byte says.
        const uint8_t len = std::min<uint8_t>(head[kHeadNoteAt], 50);
        ShowPreviewFileName(std::string(reinterpret_cast<const char*>(head) + kHeadNoteAt + 1, len));
    }
    const int width = rect.X2 - rect.X1;
    const int height = rect.Y2 - rect.Y1;
    // The screen globals now describe the rectangle as if it were a whole screen without a header,
    // starting at (0, 0).
    GraphicArea.X1 = 0;
    GraphicArea.Y1 = 0;
    GraphicArea.X2 = static_cast<int16_t>(width);
    GraphicArea.Y2 = static_cast<int16_t>(height);
    ScreenWidth = static_cast<int16_t>(width);
    HeaderHeight = 0;
    ScreenHeight = static_cast<int16_t>(height);
    TWorldRect frame;
    std::memcpy(&frame, head, sizeof frame);
    FitProjectFrame(frame, width, height);

    FillPreviewBackground(width, height, frameColour);
    ArcPrecision = 3;
    CurveResolution = 3;
    DrawPreviewAxes(width, height, (0 - static_cast<double>(ViewMinX)) * ViewScaleX,
                    height - (0 - static_cast<double>(ViewMinY)) * ViewScaleY);

    int64_t end = HeadValue<int32_t>(head, kHeadVectorEndAt);
    const uint8_t version = head[kHeadVersionAt];
    // Heads of other versions: the drawing data run to the end of the file (their factor
    // at byte 61 counts as 1.0; the preview does not scale by it).
    if (version < 4 || version > 10) end = file.Size();
    DrawProjectTextLines(file, head);
    // Set again because the text hook draws in between and may have changed them.
    SetDrawColour(kLineColour);
    SetLineStyle(0, 0, 1);
    if (CalcErrorCode == 0) {
        // Both offsets come from the file and are brought into its size. With a size of 4000, a
        // start of 5000 becomes 4000, the end can be no larger, and nothing is drawn.
        const int64_t start = std::clamp<int64_t>(HeadValue<int32_t>(head, kHeadVectorStartAt), 0, file.Size());
        end = std::clamp<int64_t>(end, 0, file.Size());
        if (end > start) DrawProjectVectors(file, start, end, height);
    }
    // The size is that of the project frame, not of what was drawn, and it is written even after a
    // calculation error.
    if (withSize) DrawPreviewSizeText(width, frame.X2 - frame.X1, frame.Y2 - frame.Y1);
    RestoreProjectViewState(saved);
}

void DrawProjectPreviewInRect(const std::string& name, const TScreenRect& rect, bool noteInStatusLine) {
    DrawInsideFrame(rect, [&](const TScreenRect& inner) {
        DrawProjectPreview(name, inner, kPreviewTileFrame, noteInStatusLine, true);
    });
}

// ---- Project archives ---------------------------------------------------------------------------

void DrawArchivePreview(const std::string& name, const TScreenRect& rect) {
    constexpr uint8_t kArchiveVersion = 2;
    constexpr int64_t kTitleAt = 2;
    constexpr int64_t kNoteAt = kTitleAt + 78;
    constexpr size_t kNoteBytes = 200;
    constexpr size_t kMaxLines = 4;
    constexpr size_t kMaxLineLength = 50;
    if (name.empty()) return;
    const uint8_t savedMode = ViewMode;
    ViewMode = 0;
    PreviewFile file(name);
    uint8_t version[2] = {};
    char note[kNoteBytes] = {};
    // An archive of another version draws nothing, but still passes the line that restores
    // ViewMode.
    if (file.Open() && file.ReadExactAt(0, version, 2) && version[0] == kArchiveVersion) {
        const size_t got = file.ReadAt(kNoteAt, note, kNoteBytes);
        std::vector<std::string> lines(1);
        // A carriage return starts a new line and a line feed is dropped, so "a", CR, LF, "b"
        // gives two lines. Reading stops once a fifth line has begun, which the resize below
        // removes; characters beyond 50 in a line are lost.
        for (size_t i = 0; i < got && lines.size() <= kMaxLines; ++i) {
            if (note[i] == '\r') {
                lines.emplace_back();
            } else if (note[i] != '\n' && lines.back().size() < kMaxLineLength) {
                lines.back() += note[i];
            }
        }
        if (lines.size() > kMaxLines) lines.resize(kMaxLines);
        const int width = rect.X2 - rect.X1;
        SetDrawColour(kLineColour);
        for (size_t n = 0; n < lines.size(); ++n) {
            std::string text = lines[n];
            // A rough cut at 6 pixels a character comes first (width 200 leaves 32 characters);
            // the measuring loop then removes characters until 4 pixels stay free on each side.
            const int maxChars = std::max(0, width / 6 - 1);
            if (static_cast<int>(text.size()) > maxChars) text.resize(static_cast<size_t>(maxChars));
            while (!text.empty() && GetTextWidth(text) > width - 8) text.pop_back();
            // Unlike the vector and project drawers, this adds the rectangle's corner itself. The
            // lines start 4, 18, 32 and 46 pixels below its top.
            DrawTextAnsi(rect.X1 + 4, rect.Y1 + 4 + 14 * static_cast<int>(n), text);
        }
    }
    ViewMode = savedMode;
}

}  // namespace zevo
