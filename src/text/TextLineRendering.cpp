/*
 * Measures and places the characters of a sign text line, then sends the resulting contours to the
 * screen or to an output channel. One walk serves both measuring and rendering, so the width that
 * is laid out and the pen steps that are drawn come from the same advances. The walk takes glyph
 * widths and pair values from the current font, so MeasureTextLine and RenderTextGlyphs each load
 * the line's font before starting it. OutputTextLine sits on top and sends a mirrored line for a
 * channel through a work file, where ContourReverser turns each contour round. Channel transfers
 * share RecordBuffer, so records that must survive another transfer are copied out first.
 */
#include "text/TextLineRendering.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/ErrorNumbers.h"
#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "text/GlyphRendering.h"
#include "text/HzeFont.h"
#include "text/PairSpacing.h"
#include "text/SignTextDrawing.h"

namespace zevo {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180.0;

// The control codes.
constexpr uint8_t kCodeShear = 4;
constexpr uint8_t kCodeSlant = 15;
constexpr uint8_t kCodeSpacing = 19;
constexpr uint8_t kCodeLarger = 24;
constexpr uint8_t kCodeSmaller = 25;
constexpr uint8_t kCodeForward = 26;
constexpr uint8_t kCodeBack = 27;
constexpr uint8_t kCodeWider = 29;
constexpr uint8_t kCodeRaise = 30;
constexpr uint8_t kCodeLower = 31;

// The codes accepted here all lie below 32, which lets the walk index its 32-entry state table
// with the code itself.
bool IsControlCode(uint8_t c) {
    switch (c) {
    case kCodeShear: case kCodeSlant: case kCodeSpacing: case kCodeLarger: case kCodeSmaller:
    case kCodeForward: case kCodeBack: case kCodeWider: case kCodeRaise: case kCodeLower:
        return true;
    default:
        return false;
    }
}

// One walk over the text of a line: the advance of every character and, when rendering,
// its placement. Gives the width of the text (the sum of the advances, pair spacing
// included, with nothing behind the last character).
class TextWalk {
public:
    // Header and line are held by reference and must outlive the walk. The width factor is passed
    // separately because measuring Kind 'B' starts from 1 and not from the line's own factor.
    TextWalk(const TSignParams& header, const TTextLine& line, double lineFactor)
        : header_(header), line_(line), lineFactor_(lineFactor) {}

    // Measures (frame nullptr) or renders into the channel along the frame.
    double Run(const TTextLineFrame* frame, uint8_t channel) {
        const size_t length = line_.Text.len;
        // The text is read as unsigned bytes, so that codes above 127 stay positive as glyph
        // codes.
        const auto* text = reinterpret_cast<const uint8_t*>(line_.Text.chars);
        double size = line_.Height / 10.0;
        double factor = lineFactor_;
        double spacing = line_.Spacing;
        const double slantAngle = line_.Slant;
        // Direction 'N' adds half a turn, so straight text runs the opposite way from the same
        // corner.
        const double angle = line_.Rotation * kDegree + (line_.Direction == 'N' ? kPi : 0.0);
        const bool arc = frame != nullptr && frame->IsArc == 1;
        // Radians of baseline arc per unit of text width, so that the line's full Width spans
        // BaseSweep: a sweep of 1.5 over a Width of 30 gives 0.05. The test keeps a zero Width out
        // of the division.
        const double arcStep = frame != nullptr && line_.Width != 0 ? frame->BaseSweep / line_.Width : 0.0;
        TGlyphPlacement p{};
        p.Channel = channel;
        p.Scale = static_cast<float>(size);
        p.WidthFactor = static_cast<float>(factor);
        p.Slant = TanDegrees(line_.Slant);
        p.Bend = 0;
        p.Angle = static_cast<float>(angle);
        p.Centred = frame != nullptr ? frame->IsArc : 0;
        p.Draw = 1;
        // The pen of straight text, and the way along and across the arc.
        double x = frame != nullptr ? frame->Corners[0] : 0.0;
        double y = frame != nullptr ? frame->Corners[1] : 0.0;
        double along = 0, across = 0;
        // Turns a step given along and across the text into drawing coordinates. At angle 0 a step
        // of (2, 0) adds 2 to x; with the half turn of Direction 'N' it takes 2 away.
        const auto moveStraight = [&](double dx, double dy) {
            x += dx * std::cos(angle) - dy * std::sin(angle);
            y += dx * std::sin(angle) + dy * std::cos(angle);
        };
        // On an arc the steps are only summed up here, because the direction of the baseline
        // changes with every glyph and is worked out when the glyph is placed.
        const auto move = [&](double dx, double dy) {
            if (arc) {
                along += dx;
                across += dy;
            } else {
                moveStraight(dx, dy);
            }
        };
        // Whether each effect is on, indexed by its control code. The same code switches its
        // effect on and off again.
        bool on[32] = {};
        double width = 0;
        for (size_t i = 0; i < length; ++i) {
            const uint8_t c = text[i];
            if (IsControlCode(c)) {
                const bool wasOn = on[c];
                switch (c) {
                case kCodeLarger:
                    // Switching off divides the percentage out again and does not go back to the
                    // line's size, so codes 24 and 25 may overlap in either order. With Gr 150 a
                    // size of 5 becomes 7.5 and then 5 again.
                    size = wasOn ? size / header_.Gr * 100.0 : size * header_.Gr / 100.0;
                    break;
                case kCodeSmaller:
                    size = wasOn ? size / header_.Kl * 100.0 : size * header_.Kl / 100.0;
                    break;
                case kCodeWider:
                    factor = wasOn ? lineFactor_ : lineFactor_ * header_.Ve / 100.0;
                    break;
                case kCodeSpacing:
                    // The spacing is in font units: it is scaled with the character when applied.
                    spacing = wasOn ? line_.Spacing : line_.Spacing * header_.Ve / 100.0;
                    break;
                case kCodeRaise:
                    // The shift comes from the line's height and not from the current size, so
                    // switching off returns exactly to the old baseline even when the size changed
                    // in between. Height 50 with Ho 20 moves by 10.
                    move(0, (wasOn ? -1.0 : 1.0) * line_.Height * header_.Ho / 100.0);
                    break;
                case kCodeLower:
                    move(0, (wasOn ? 1.0 : -1.0) * line_.Height * header_.Ti / 100.0);
                    break;
                case kCodeSlant:
                    p.Slant = TanDegrees(static_cast<float>(wasOn ? slantAngle : slantAngle + header_.Ne));
                    break;
                case kCodeShear:
                    p.Bend = wasOn ? 0.0f : TanDegrees(header_.Sv);
                    break;
                case kCodeForward:
                case kCodeBack: {
                    // p.Scale still holds the scale of the character placed last, or Height / 10
                    // before the first one. At scale 5 and factor 1 the step is 2.5, and it counts
                    // towards the measured width too.
                    const double step = (c == kCodeForward ? 0.5 : -0.5) * p.Scale * factor;
                    move(step, 0);
                    width += step;
                    break;
                }
                default:
                    break;
                }
                // The forward and back codes act each time they occur, so no state is kept for
                // them.
                if (c != kCodeForward && c != kCodeBack) on[c] = !wasOn;
                continue;
            }
            uint8_t converted = 0;
            const uint16_t code = line_.Case == 'G' ? UpperCaseGlyphCode(c, converted) : c;
            p.Code = code;
            if (code < 32) continue;
            // A letter that Case 'G' turned into a capital is drawn at Kl percent of the current
            // size, while a capital typed as such keeps the full size. With Kl 70 a size of 5
            // gives 3.5 for the converted letter.
            p.Scale = static_cast<float>(converted != 0 ? size * header_.Kl / 100.0 : size);
            p.WidthFactor = static_cast<float>(factor);
            double w = GetGlyphWidth(code) * static_cast<double>(p.Scale) * factor;
            if (code == 32) w *= header_.Wa;
            if (frame != nullptr) {
                if (arc) {
                    // The angle on the arc at which the middle of this character sits: half its
                    // advance beyond what has been used so far. The glyph is then turned to the
                    // tangent there, a quarter turn one way or the other depending on Direction.
                    const double e = (w / 2 + along) * arcStep + frame->BaseStart;
                    const double glyphAngle = line_.Direction == 'N' ? e - kPi / 2 : e + kPi / 2;
                    const double r = frame->BaseRadius, a0 = frame->BaseStart;
                    // The point of the baseline at angle e, found from the first corner without
                    // needing the arc's centre: take off the radius at the start angle and add the
                    // one at e. For e equal to a0 this is the corner itself.
                    const double mx = frame->Corners[0] + r * (std::cos(e) - std::cos(a0));
                    const double my = frame->Corners[1] + r * (std::sin(e) - std::sin(a0));
                    const double c0 = std::cos(glyphAngle), s0 = std::sin(glyphAngle);
                    // (M.x - w / 2, M.y) turned about M, then moved across the baseline.
                    p.X = static_cast<float>(mx - w / 2 * c0 - across * s0);
                    p.Y = static_cast<float>(my - w / 2 * s0 + across * c0);
                    p.Angle = static_cast<float>(glyphAngle);
                } else {
                    p.X = static_cast<float>(x);
                    p.Y = static_cast<float>(y);
                }
                TGlyphPlacement glyph = p;  // RenderGlyph moves a centred glyph's origin
                RenderGlyph(glyph);
            }
            // Stays 0 when no further character follows, so the text ends with the last glyph's
            // advance. A pair value of -5 with spacing 1 gives 0.5 font units, which is 2.5 at
            // scale 5 and factor 1.
            double extra = 0;
            for (size_t k = i + 1; k < length; ++k) {
                if (IsControlCode(text[k])) continue;
                extra = (GetKerning(code, text[k]) / 10.0 + spacing) * p.Scale * factor;
                break;
            }
            width += w + extra;
            // The pen moves by the same amount that was added to the width, which keeps the
            // drawing and the measurement in step.
            if (arc)
                along += w + extra;
            else
                moveStraight(w + extra, 0);
        }
        return width;
    }

private:
    const TSignParams& header_;
    const TTextLine& line_;
    double lineFactor_;
};

// The walk loops up to the stored length, so a length beyond kMaxTextLength has to be refused
// before it starts.
bool IsDamagedText(const TTextLine& line) { return line.Text.len == 0 || line.Text.len > kMaxTextLength; }

}  // namespace

// Digits, capitals and codes outside the table come back as they were with changed at 0. The walk
// uses changed to decide whether the glyph is drawn smaller, so it must be 0 for a letter that was
// already a capital.
uint16_t UpperCaseGlyphCode(uint16_t code, uint8_t& changed) {
    changed = 1;
    if (code >= 'a' && code <= 'z') return static_cast<uint16_t>(code - 'a' + 'A');
    switch (code) {
    case 129: return 154;  // ü
    case 130: return 144;  // é
    case 132: return 142;  // ä
    case 134: return 143;  // å
    case 145: return 146;  // æ
    case 148: return 153;  // ö
    default:
        changed = 0;
        return code;
    }
}

float TanDegrees(float angle) {
    const double a = angle * kDegree;
    return static_cast<float>(std::sin(a) / std::cos(a));
}

// Goes through polar coordinates: distance and direction from the centre, then the direction plus
// the angle. The point (1, 0) turned by a quarter turn about the origin becomes (0, 1).
void RotateAroundPoint(float& x, float& y, double angle, float centreY, float centreX) {
    const double u = static_cast<double>(x) - centreX, v = static_cast<double>(y) - centreY;
    const double r = std::sqrt(u * u + v * v);
    // The arctangent covers just the right half plane, so points left of the centre get half a
    // turn added, and u of 0 is handled apart to avoid dividing by it. On the centre itself r is 0
    // and the direction has no effect.
    double phi;
    if (u == 0)
        phi = v > 0 ? kPi / 2 : -kPi / 2;
    else
        phi = std::atan(v / u) + (u < 0 ? kPi : 0.0);
    x = static_cast<float>(centreX + r * std::cos(phi + angle));
    y = static_cast<float>(centreY + r * std::sin(phi + angle));
}

void MeasureTextLine(const TSignParams& header, TTextLine& line, float& height, float& width) {
    LoadFont(line.FontFile.str());
    height = line.Height;
    const double base = line.Kind == 'B' ? 1.0 : line.WidthFactor;
    double w = IsDamagedText(line) ? 0.01 : TextWalk(header, line, base).Run(nullptr, 0);
    // The negated comparison also catches a width that is not a number. A negative width of a
    // mirrored line keeps its sign when it is large enough.
    if (!(std::fabs(w) >= 0.01)) w = 0.01;
    switch (line.Kind) {
    case 'B':
        // The walk ran with factor 1, so the quotient is the whole factor: a natural width of 40
        // in a Width of 60 gives 1.5.
        line.WidthFactor = w > 0 ? static_cast<float>(line.Width / w) : 1.0f;
        w = line.Width;
        break;
    case 'T':
        // The factor only ever shrinks here. A text of 80 in a Width of 60 with factor 1 gets
        // 0.75, while a shorter text keeps its factor.
        if (w > line.Width) line.WidthFactor = static_cast<float>(line.WidthFactor * line.Width / w);
        w = line.Width;
        break;
    case 'V':
        line.Width = static_cast<float>(w);
        break;
    default:
        break;
    }
    width = static_cast<float>(w);
}

void RenderTextGlyphs(const TSignParams& header, const TTextLine& line, const TTextLineFrame& frame,
                      uint8_t channel) {
    if (IsDamagedText(line) || line.Width == 0) return;
    LoadFont(line.FontFile.str());
    // The stored width factor is used as it is, so for Kinds 'B' and 'T' the line should have been
    // measured first, as that is where the factor is fitted to the Width.
    TextWalk(header, line, line.WidthFactor).Run(&frame, channel);
}

namespace {

// Writes count records to the channel through the shared record buffer.
void PutRecords(uint8_t channel, const TVectorRecord* records, uint16_t count) {
    if (count == 0) return;
    // This overwrites whatever RecordBuffer held. The callers pass at most one block of records.
    std::memcpy(static_cast<void*>(RecordBuffer), records, count * sizeof(TVectorRecord));
    uint16_t written = 0;
    WriteChannel(channel, count, written);
}

// The contours of the rendered line in kMirroredTextFile written to the output channel, each
// one backwards: a contour is collected from the end of a block-sized buffer towards its
// start, full buffers go to the spill file, and a finished contour is written as the
// buffer's part and then the spilled blocks from the last to the first.
class ContourReverser {
public:
    ContourReverser(uint8_t spill, uint8_t output) : spill_(spill), output_(output), buffer_(kBlockRecords) {}

    // Collects one point of the current contour. A contour start first writes out the contour
    // before it, and records that are neither starts nor points are dropped.
    void Take(TVectorRecord r) {
        if (r.Op == op::ContourStart) {
            if (started_) Flush();
            started_ = true;
            // The first point becomes the last one after reversal, so it must not keep its start
            // mark.
            r.Op = op::Point;
        } else if (r.Op != op::Point && r.Op != op::Point3D) {
            return;
        }
        r.Z = 0;
        if (free_ == 0) {
            // Spilled blocks lie one after the other by number, so Flush can fetch them in
            // reverse. A block is spilled only when another record is waiting to be stored.
            SeekChannel(spill_, spilled_ * kBlockRecords);
            PutRecords(spill_, buffer_.data(), kBlockRecords);
            ++spilled_;
            free_ = kBlockRecords;
        }
        // Filling downwards leaves the records already reversed in memory: points A, B, C are
        // stored as C, B, A.
        buffer_[--free_] = r;
    }

    void Flush() {
        if (free_ == kBlockRecords) return;  // a spilled block always leaves a record behind
        buffer_[free_].Op = op::ContourStart;  // the contour's last point starts it now
        // The buffer holds the newest points and goes out first, then the blocks from newest to
        // oldest. With two blocks spilled and three points left, those three are followed by block
        // 1 and then block 0.
        PutRecords(output_, buffer_.data() + free_, static_cast<uint16_t>(kBlockRecords - free_));
        for (int32_t block = spilled_ - 1; block >= 0; --block) {
            SeekChannel(spill_, block * kBlockRecords);
            uint16_t read = 0;
            ReadChannel(spill_, kBlockRecords, read);
            uint16_t written = 0;
            // ReadChannel leaves the block in RecordBuffer, from where WriteChannel takes it
            // without a copy.
            WriteChannel(output_, read, written);
        }
        spilled_ = 0;
        SeekChannel(spill_, 0);
        free_ = kBlockRecords;
    }

private:
    uint8_t spill_, output_;
    std::vector<TVectorRecord> buffer_;
    uint16_t free_ = kBlockRecords;
    int32_t spilled_ = 0;
    bool started_ = false;
};

void SetOpenError() {
    // An error code that is already set is kept, so the first failure is the one reported.
    if (CalcErrorCode == 0) CalcErrorCode = kErrRewrite;
}

void OutputMirrored(const TSignParams& header, const TTextLine& line, const TTextLineFrame& frame, uint8_t channel) {
    uint8_t rendered = 0;
    OpenChannel(WorkFilePath(kMirroredTextFile), 2, rendered, 2);
    if (rendered == 0) {
        SetOpenError();
        return;
    }
    RenderTextGlyphs(header, line, frame, rendered);
    uint8_t spill = 0;
    OpenChannel(WorkFilePath(kMirroredTextSpillFile), 2, spill, 2);
    if (spill == 0) {
        SetOpenError();
        CloseChannel(rendered);
        return;
    }
    RecordBufferHold hold;
    ContourReverser reverser(spill, channel);
    // A copy of the block is needed because Take may write or spill records, which overwrites
    // RecordBuffer while the block is still being worked through.
    std::vector<TVectorRecord> block(kBlockRecords);
    SeekChannel(rendered, 0);
    for (;;) {
        uint16_t read = 0;
        ReadChannel(rendered, kBlockRecords, read);
        if (read == 0) break;
        std::memcpy(static_cast<void*>(block.data()), RecordBuffer, read * sizeof(TVectorRecord));
        for (uint16_t i = 0; i < read; ++i) reverser.Take(block[i]);
        if (read < kBlockRecords) break;
    }
    // No contour start follows the last contour, so it has to be written out here.
    reverser.Flush();
    CloseChannel(spill);
    CloseChannel(rendered);
}

}  // namespace

void OutputTextLine(const TSignParams& header, TTextLine& line, const TTextLineFrame& frame, uint8_t channel) {
    // Laying out changes the line, so the caller's record is put back from this copy at the end;
    // the frame is worked on as a copy for the same reason.
    const TTextLine saved = line;
    TTextLineFrame laidOut = frame;
    if (line.Kind == 'T') {
        line.Kind = 'V';
        LayoutTextLine(header, line, laidOut, 0, 0, false);
    }
    // With no channel there are no records to reverse, so a mirrored line is then simply drawn.
    if (line.WidthFactor >= 0 || channel == 0)
        RenderTextGlyphs(header, line, laidOut, channel);
    else
        OutputMirrored(header, line, laidOut, channel);
    line = saved;
}

}  // namespace zevo
