/*
 * Finds the chain of sign text lines around a given line, carries an edit through it and keeps the
 * editor's marks on screen in step. An edit runs in a fixed order: the chain is found and painted
 * over while the file still holds the old records, then the changed line is written, the lines
 * after the first are placed one from another, and the result is read back and drawn. The marks
 * are drawn in XOR, so the module variables must describe what is on screen: a mark is erased by
 * drawing it again from the same values.
 */
#include "text/TextLineBlocks.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/Geometry.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "platform/Dc.h"
#include "text/SignTextDrawing.h"
#include "ui/Markers.h"
#include "ui/VectorDrawing.h"

namespace zevo {

uint8_t TextGroupMode = 1;
uint8_t TextBlockIsMultiLine = 1;
TTextBlockBounds TextBlockBounds;
uint8_t PositionMarkShown = 0;
float PositionMarkX = 0;
float PositionMarkY = 0;

namespace {

constexpr double kChainTolerance = 0.002;
constexpr double kChainMargin = 0.00002;
constexpr double kDegrees = 3.14159265358979323846 / 180.0;
constexpr int kXorMode = platform::R2_XORPEN;
constexpr int kCopyMode = platform::R2_COPYPEN;
constexpr uint16_t kMarkColour = 12;
constexpr int16_t kPositionMarker = 9;

// Does not create the file: when it is missing the result is false. The record size of 1 makes
// positions and counts bytes.
bool OpenSignTextForReading(TFileVar& f) {
    const std::string name = SignTextFileName();
    if (!FileOrMatchExists(name)) return false;
    AssignFileChecked(f, name);
    ResetFileChecked(f, 1, 0);
    return f.IsOpen();
}

// The first corner sets both ends of the range, so the zeros of a fresh TTextBlockBounds never
// count as a point. Corners are enough for a multi-line block, because LinesChained refuses arc
// text and its lines are therefore straight.
void Widen(TTextBlockBounds& b, const TTextLineFrame& frame) {
    for (int i = 0; i < 4; ++i) {
        const float x = frame.Corners[2 * i], y = frame.Corners[2 * i + 1];
        if (b.Empty) {
            b.MinX = b.MaxX = x;
            b.MinY = b.MaxY = y;
            b.Empty = false;
            continue;
        }
        b.MinX = std::min(b.MinX, x);
        b.MaxX = std::max(b.MaxX, x);
        b.MinY = std::min(b.MinY, y);
        b.MaxY = std::max(b.MaxY, y);
    }
}

// The block frame in XOR with the dotted pen: the rectangle of a multi-line block, or the
// frame of the single line (its two arcs joined, or its quadrilateral unless the first two
// corners coincide).
void DrawBlockFrame(float dx = 0, float dy = 0) {
    SetDrawMode(kXorMode, kMarkColour);
    SetLineStyle(4, 0x3333, 1);
    if (TextBlockIsMultiLine) {
        const TTextBlockBounds& b = TextBlockBounds;
        MoveToWorld(b.MinX + dx, b.MinY + dy);
        LineToWorld(b.MaxX + dx, b.MinY + dy);
        LineToWorld(b.MaxX + dx, b.MaxY + dy);
        LineToWorld(b.MinX + dx, b.MaxY + dy);
        LineToWorld(b.MinX + dx, b.MinY + dy);
    } else {
        // The arcs start at their corners, so shifting the corners shifts the whole frame.
        TTextLineFrame f = CurrentTextLineFrame;
        for (int i = 0; i < 4; ++i) {
            f.Corners[2 * i] += dx;
            f.Corners[2 * i + 1] += dy;
        }
        const bool degenerate = f.Corners[0] == f.Corners[2] && f.Corners[1] == f.Corners[3];
        if (f.IsArc || !degenerate) TraceTextLineFrame(f);
    }
    // Resets the line style changed above, so that later drawing does not inherit the dotted
    // pattern.
    SetLineStyle(0, 0xFFFF, 1);
}

}  // namespace

// Resets the variables only and draws nothing. A mark still on screen would be forgotten here and
// could no longer be erased by ErasePositionMark or EraseBlockFrame.
void ResetTextLineBlocks() {
    TextGroupMode = 1;
    TextBlockIsMultiLine = 1;
    TextBlockBounds = TTextBlockBounds{};
    PositionMarkShown = 0;
    PositionMarkX = 0;
    PositionMarkY = 0;
}

// ---- The block rule -----------------------------------------------------------------------

void NextLinePosition(const TTextLine& line, const TTextLine& next, float& x, float& y) {
    float h = next.Height;
    if (line.Height > h) h = h + (line.Height - h) * 0.3f;
    x = line.X;
    const float s = next.LineSpacing;
    if (s >= 0)
        y = line.Y - h * s / 10.0f;
    else
        y = line.Y - h + s;
    // The offset was computed for unrotated text; turning the point about line's anchor makes the
    // block run down at right angles to its slanted baseline.
    if (line.Rotation != 0) {
        const TVectorRecord anchor{0, line.X, line.Y, 0};
        RotatePointAbout(x, y, anchor, static_cast<float>(line.Rotation * kDegrees));
    }
}

bool LinesChained(const TTextLine& previous, const TTextLine& next) {
    if (previous.ArcRadius != 0 || next.ArcRadius != 0) return false;
    if (previous.Alignment != next.Alignment || previous.Direction != next.Direction) return false;
    float x = 0, y = 0;
    NextLinePosition(previous, next, x, y);
    // Measured in double and with a margin below the float resolution of the coordinates,
    // so that a line placed 0.002 off is never taken for a chained one by rounding.
    const double dx = std::fabs(static_cast<double>(next.X) - x), dy = std::fabs(static_cast<double>(next.Y) - y);
    return dx < kChainTolerance - kChainMargin && dy < kChainTolerance - kChainMargin;
}

// Walks up and then down from line n, comparing neighbours only. The result is n for both ends
// when the file cannot be opened. As a side effect the header in the file replaces SignParams in
// memory, and its LineCount limits the downward walk.
void FindTextBlock(int16_t n, bool grouped, int16_t& first, int16_t& last) {
    first = last = n;
    if (!grouped) return;
    TFileVar f;
    if (!OpenSignTextForReading(f)) return;
    if (FileSizeOf(f) >= kSignParamsSize) {
        SeekFile(f, 0);
        int32_t read = 0;
        BlockReadLong(f, &SignParams, kSignParamsSize, read);
    }
    const int16_t count = SignParams.LineCount;
    TTextLine a{}, b{};
    ReadTextLine(f, n, b);
    // Here b is the topmost line accepted so far and a the candidate above it, so the arguments of
    // LinesChained stay in file order.
    for (int16_t k = static_cast<int16_t>(n - 1); k >= 1; --k) {
        ReadTextLine(f, k, a);
        if (!LinesChained(a, b)) break;
        first = k;
        b = a;
    }
    // Line n is read again because the upward walk has used both buffers. From here a is the upper
    // line and b the candidate below it.
    ReadTextLine(f, n, a);
    for (int16_t i = static_cast<int16_t>(n + 1); i <= count; ++i) {
        ReadTextLine(f, i, b);
        if (!LinesChained(a, b)) break;
        last = i;
        a = b;
    }
    CloseFileChecked(f);
}

void CopyTextLineField(int16_t code, const TTextLine& from, TTextLine& to) {
    switch (code) {
        case field::Direction: to.Direction = from.Direction; break;
        case field::Case: to.Case = from.Case; break;
        case field::Font: to.FontFile = from.FontFile; break;
        case field::Alignment: to.Alignment = from.Alignment; break;
        case field::Layer: to.Layer = from.Layer; break;
        // The kind takes along the width values that go with it: 'B' the Width, 'V' the
        // WidthFactor, 'T' both. For another kind only the letter is copied, and the target keeps
        // its own widths.
        case field::Kind:
            to.Kind = from.Kind;
            if (from.Kind == 'B') {
                to.Width = from.Width;
            } else if (from.Kind == 'T') {
                to.WidthFactor = from.WidthFactor;
                to.Width = from.Width;
            } else if (from.Kind == 'V') {
                to.WidthFactor = from.WidthFactor;
            }
            break;
        case field::LineSpacing: to.LineSpacing = from.LineSpacing; break;
        case field::WidthFactor: to.WidthFactor = from.WidthFactor; break;
        case field::Width: to.Width = from.Width; break;
        case field::Spacing: to.Spacing = from.Spacing; break;
        case field::ArcRadius: to.ArcRadius = from.ArcRadius; break;
        case field::Height: to.Height = from.Height; break;
        case field::Slant: to.Slant = from.Slant; break;
        case field::Rotation: to.Rotation = from.Rotation; break;
        default: break;
    }
}

// ---- Writing ----------------------------------------------------------------------------------

bool WriteTextLineRecord(TFileVar& file, int32_t n, TTextLine line) {
    if (n < 1 || n > kMaxTextLines) return false;
    RepairTextLine(line);
    const int64_t start = int64_t{kSignParamsSize} + int64_t{n - 1} * kTextLineRecordSize;
    const int64_t size = FileSizeOf(file);
    if (size < start) {
        // Records before this one that the file does not hold yet are written cleared, so
        // that the line lands at its own offset.
        SeekFile(file, size);
        std::vector<uint8_t> zeros(static_cast<size_t>(start - size), 0);
        int32_t done = 0;
        BlockWriteLong(file, zeros.data(), static_cast<int32_t>(zeros.size()), done);
        if (done != static_cast<int32_t>(zeros.size())) return false;
    }
    SeekFile(file, start);
    int32_t written = 0;
    BlockWriteLong(file, &line, kTextLineSize, written);
    if (written != kTextLineSize) return false;
    // The size was taken before the line was written, so this holds when the record was not yet
    // complete in the file. The frame then follows directly at the current file position. A record
    // that was already complete keeps its stored frame.
    if (size < start + kTextLineRecordSize) {
        TTextLineFrame frame{};
        ClearTextLineFrame(frame);
        BlockWriteLong(file, &frame, kTextLineFrameSize, written);
        if (written != kTextLineFrameSize) return false;
    }
    return true;
}

bool WriteTextLineRecordClearingFrame(TFileVar& file, int32_t n, const TTextLine& line) {
    if (!WriteTextLineRecord(file, n, line)) return false;
    TTextLineFrame frame{};
    ClearTextLineFrame(frame);
    // Seeks to the frame explicitly, because WriteTextLineRecord leaves the file position behind
    // the line or behind the frame, depending on whether the record was new.
    SeekFile(file, int64_t{kSignParamsSize} + int64_t{n - 1} * kTextLineRecordSize + kTextLineSize);
    int32_t written = 0;
    BlockWriteLong(file, &frame, kTextLineFrameSize, written);
    return written == kTextLineFrameSize;
}

bool WriteTextLine(int32_t n, const TTextLine& line) {
    TFileVar f;
    if (!OpenSignTextFile(f)) return false;
    const bool ok = WriteTextLineRecord(f, n, line);
    CloseFileChecked(f);
    return ok;
}

// ---- Drawing ----------------------------------------------------------------------------------

void DrawTextLineOutline(TTextLine line, uint8_t channel, uint16_t colour) {
    TTextLineFrame frame{};
    LayoutTextLine(SignParams, line, frame, kCopyMode, colour, false);
    SetDrawMode(kCopyMode, colour);
    OutputTextLineTestSeam(SignParams, line, frame, channel);
}

void DrawTextLines(int16_t first, int16_t last, uint16_t colour) {
    RecordBufferHold hold;  // one record buffer for all lines, not one per line
    TFileVar f;
    if (!OpenSignTextForReading(f)) return;
    for (int16_t i = first; i <= last; ++i) {
        TTextLine line{};
        ReadTextLine(f, i, line);
        if (IsTextLineActive(line)) DrawTextLineOutline(line, 0, colour);
    }
    CloseFileChecked(f);
}

// The marks go first: once the letters under them are painted over, a second XOR would no longer
// restore the pixels and would leave traces.
void EraseTextLines(int16_t first, int16_t last) {
    EraseBlockFrame();
    ErasePositionMark();
    DrawTextLines(first, last, PlateColour);
}

// The marker moves even when the line is not active and no letters are drawn, so an empty line
// still shows where it stands.
void RedrawCurrentTextLine(uint16_t colour) {
    if (IsTextLineActive(CurrentTextLine)) DrawTextLineOutline(CurrentTextLine, 0, colour);
    MovePositionMark(CurrentTextLine.X, CurrentTextLine.Y);
}

void ErasePositionMark() {
    // Without this test the XOR would draw a marker that is not there instead of removing it.
    if (!PositionMarkShown) return;
    SetDrawMode(kXorMode, kMarkColour);
    DrawMarker(kPositionMarker, PositionMarkX, PositionMarkY);
    PositionMarkShown = 0;
}

void MovePositionMark(float x, float y) {
    ErasePositionMark();
    SetDrawMode(kXorMode, kMarkColour);
    DrawMarker(kPositionMarker, x, y);
    // The place is remembered because erasing must hit exactly the same pixels, even after the
    // current line has moved.
    PositionMarkX = x;
    PositionMarkY = y;
    PositionMarkShown = 1;
}

// Leaves TextBlockBounds.Shown alone, so the caller must itself draw each shifted frame a second
// time to remove it.
void DrawBlockFrameShifted(float dx, float dy) { DrawBlockFrame(dx, dy); }

// Draws from TextBlockBounds, TextBlockIsMultiLine and CurrentTextLineFrame as they are now. It
// must therefore run before one of them changes, or the old frame stays on screen.
void EraseBlockFrame() {
    if (!TextBlockBounds.Shown) return;
    DrawBlockFrame();
    TextBlockBounds.Shown = 0;
}

void ShowTextBlock(int16_t n) {
    RecordBufferHold hold;
    // The old frame needs the old bounds to disappear, so it is erased before they are reset.
    EraseBlockFrame();
    TextBlockBounds = TTextBlockBounds{};
    int16_t first = n, last = n;
    FindTextBlock(n, TextGroupMode != 0, first, last);
    TFileVar f;
    const bool open = OpenSignTextForReading(f);
    TTextLineFrame frame{};
    for (int16_t i = first; i <= last; ++i) {
        TTextLine line{};
        if (open)
            ReadTextLine(f, i, line);
        else
            line = CurrentTextLine;
        // The frames are computed anew from the records; the ones stored in the file are not used.
        // After the loop, frame holds that of the last line, which for a single line is the one
        // kept below.
        LayoutTextLine(SignParams, line, frame, kCopyMode, 0, false);
        Widen(TextBlockBounds, frame);
    }
    if (open) CloseFileChecked(f);
    TextBlockIsMultiLine = first < last ? 1 : 0;
    if (!TextBlockIsMultiLine) {
        // The computed frame and the arc flag; the last two bytes stay.
        std::memcpy(&CurrentTextLineFrame, &frame, 57);
    }
    // Comes after the multi-line flag and CurrentTextLineFrame are set, because both decide which
    // shape is drawn.
    DrawBlockFrame();
    TextBlockBounds.Shown = 1;
}

// ---- Changes ----------------------------------------------------------------------------------

void ApplyTextLineChange(int16_t n, const TTextLine& changed, int16_t code) {
    RecordBufferHold hold;  // the buffer the drawing of the lines shares, kept for the whole change
    const bool grouped = code == field::LineSpacing || code == field::Height || TextGroupMode != 0;
    int16_t first = n, last = n;
    // The block must be found before the change is written: a new height or position in the file
    // could break the chain, and the following lines would be left behind.
    FindTextBlock(n, grouped, first, last);
    EraseTextLines(first, last);
    // EraseTextLines painted the records of the file; the line in memory may differ from its
    // record, so it is painted over as well.
    if (IsTextLineActive(CurrentTextLine)) DrawTextLineOutline(CurrentTextLine, 0, PlateColour);
    WriteTextLine(n, changed);
    if (first < last) {
        TFileVar f;
        if (OpenSignTextFile(f)) {
            const bool group = TextGroupMode != 0;
            TTextLine previous{};
            ReadTextLine(f, first, previous);
            // In group mode the first line gets the field too, but its anchor stays as stored. The
            // lines after it, n included, are placed anew from it.
            if (group) {
                CopyTextLineField(code, changed, previous);
                WriteTextLineRecord(f, first, previous);
            }
            for (int16_t i = static_cast<int16_t>(first + 1); i <= last; ++i) {
                TTextLine line{};
                ReadTextLine(f, i, line);
                if (group || i == n) CopyTextLineField(code, changed, line);
                // The output may go into line itself because only Height and LineSpacing of next
                // are read. Take lines at y 100, 85 and 70, each 10 high with spacing 15. If only
                // the second becomes 20 high, it moves to 100 - 30 = 70, and the third to 70 - 13
                // * 1.5 = 50.5.
                NextLinePosition(previous, line, line.X, line.Y);
                WriteTextLineRecord(f, i, line);
                // The next line is measured from this one with its new height and position, not
                // from the old record.
                previous = line;
            }
            CloseFileChecked(f);
        }
    }
    // Reads the line back, so that memory holds the repaired values and the position just computed
    // for it.
    ReadTextLineFromFile(n, CurrentTextLine);
    DrawTextLines(first, last, GetPenColour(static_cast<int16_t>(CurrentTextLine.Layer)));
    ShowTextBlock(n);
}

}  // namespace zevo
