/*
 * Draws the marks and labels of a ruler or dial on the screen and, when writing, appends them to
 * the layer file. Each drawing opens a run with BeginRun, lets WalkRegularMarks or RunArcsineMarks
 * choose kinds and positions, has PlaceScaleMark shape, turn and draw each mark, and ends with
 * EndRun, which closes the file. PlaceScaleMark also fills the label buffer and counts in its
 * LineCount, which OutputScaleLabels then works through. So the labels must be output after the
 * marks: their number is known and the file is closed by then.
 */
#include "signs/ScaleGraduation.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <cstring>

#include "core/ArcPoints.h"
#include "core/Geometry.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "platform/Dc.h"
#include "text/SignTextDrawing.h"
#include "ui/Markers.h"
#include "ui/ProgressBar.h"
#include "ui/Questions.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewTransform.h"

namespace zevo {

uint8_t ScaleKind = 1;

void ResetScaleGraduation() { ScaleKind = 1; }

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr float kDegToRad = static_cast<float>(kPi / 180.0);
constexpr uint16_t kCentreMarkerColour = 13;
constexpr int16_t kCentreMarkerKind = 3;
constexpr double kMinLabelPixels = 5.0;
// Marks between two looks at Esc and the progress bar.
constexpr int32_t kMarksPerPoll = 4096;
constexpr int32_t kProgressSteps = 1000;

// ---- The layer file --------------------------------------------------------------------------

bool OpenLayerOutput(TScaleLayerOutput& out) {
    // Positions in this file count in vector records, so StartRecords serves both as the place to
    // append at and as the length CloseLayerOutput cuts back to.
    const std::string name = CurrentLayerFileName();
    AssignFileChecked(out.File, name);
    if (FileOrMatchExists(name))
        ResetFileChecked(out.File, 13, 2);
    else
        RewriteFileChecked(out.File, 13);
    if (!out.File.IsOpen()) return false;
    out.StartRecords = FileSizeOf(out.File);
    SeekFile(out.File, out.StartRecords);
    out.PendingCount = 0;
    return true;
}

void FlushLayerOutput(TScaleLayerOutput& out) {
    if (out.PendingCount == 0) return;
    uint16_t done = 0;
    BlockWriteChecked(out.File, out.Pending, static_cast<uint16_t>(out.PendingCount), done);
    out.PendingCount = 0;
}

void AppendMark(TScaleLayerOutput& out, const TVectorRecord* points, int count) {
    for (int i = 0; i < count; ++i) {
        // Tested before each record, not each mark, so a mark may be split over two writes but the
        // buffer is not overrun.
        if (out.PendingCount == static_cast<int>(std::size(out.Pending))) FlushLayerOutput(out);
        out.Pending[out.PendingCount++] = points[i];
    }
}

// Ends the output: written whole, or cut back to where it started after an Esc.
void CloseLayerOutput(TScaleLayerOutput& out, bool stopped) {
    if (!out.File.IsOpen()) return;
    // Dropping the pending marks is not enough, because earlier flushes may already have reached
    // the file; the cut at StartRecords removes those too.
    if (stopped) {
        out.PendingCount = 0;
        SeekFile(out.File, out.StartRecords);
        TruncateFile(out.File);
        CheckIOResult();
    } else {
        FlushLayerOutput(out);
    }
    CloseFileChecked(out.File);
}

// The run of one drawing: the output (when writing), the point buffer, the mark count
// for the progress bar and the Esc poll.
struct TScaleRun {
    TScaleLayerOutput* Output = nullptr;
    TVectorRecord Points[kMarkPointRecords];
    int32_t Marks = 0;
    bool Stopped = false;
};

// Every kMarksPerPoll marks: the progress bar at done / total and a look at Esc.
void PollRun(TScaleRun& run, double done, double total) {
    // The bar starts with mark 4096, so a shorter drawing shows no bar and does not look at Esc.
    // Stopped is just a flag: the marks loop ends at its next test, and EndRun then undoes the
    // output.
    if (++run.Marks % kMarksPerPoll != 0) return;
    if (run.Marks == kMarksPerPoll) StartProgress(kProgressSteps);
    if (total > 0) UpdateProgress(static_cast<int32_t>(done / total * kProgressSteps));
    if (EscapePressed()) {
        run.Stopped = true;
        CalcErrorCode = 1;
    }
}

// Null means either a preview or a failed open; callers tell the two apart by testing write as
// well. The output goes on the heap because its buffer of 4096 records is large for the stack.
std::unique_ptr<TScaleLayerOutput> BeginRun(bool write) {
    if (!write) return nullptr;
    auto out = std::make_unique<TScaleLayerOutput>();
    if (!OpenLayerOutput(*out)) return nullptr;
    return out;
}

void EndRun(TScaleRun& run) {
    if (run.Output != nullptr) CloseLayerOutput(*run.Output, run.Stopped);
    if (run.Marks >= kMarksPerPoll) ClearProgressBar();
}

bool LabelFlagOf(const TScaleState& state, int kind) { return IsScaleLabelFlag(state.MarkKinds[kind - 1].Label); }

// The regular steps shared by ruler and dial: kind 1 at 0, then the kinds merged by
// position up to the extent. place (kind, position, labelFlag) puts one mark.
template <typename Place>
void WalkRegularMarks(const TScaleState& state, float extent, TScaleRun& run, Place place) {
    // Position 0 stands outside the loop, which starts each kind at its own step; its label
    // follows the flag of kind 1 alone.
    place(1, 0.0f, LabelFlagOf(state, 1));
    float p[kScaleKinds + 1];
    bool done[kScaleKinds + 1];
    // A step too small to move the position on (a tiny step at a far position) ends its
    // kind, so that no drawing runs for ever.
    auto advance = [&](int i) {
        const float next = p[i] + state.MarkKinds[i - 1].Step;
        // Written as !(next > 0) so that a NaN ends the kind as well. p[i] may end up beyond the
        // extent, so done[i] has to be tested before p[i] is used.
        done[i] = !(next > 0) || next > extent || next == p[i];
        p[i] = next;
    };
    for (int i = 1; i <= kScaleKinds; ++i) {
        const float step = state.MarkKinds[i - 1].Step;
        p[i] = step;
        done[i] = !(step > 0) || step > extent;
    }
    while (!run.Stopped) {
        float best = extent;
        int m = 0;
        // Counting down with <= lets the lower kind win a tie: with steps 10, 5 and 1, position 5
        // goes to kind 2 and position 10 to kind 1. Starting best at the extent admits a mark
        // exactly on it.
        for (int i = kScaleKinds; i >= 1; --i) {
            if (!done[i] && p[i] <= best) {
                best = p[i];
                m = i;
            }
        }
        if (m == 0) break;  // every kind is done
        // One of the kinds meeting here is enough to ask for the label, even if its own mark is
        // not the one drawn. This must be settled before the next loop moves positions on.
        bool label = false;
        for (int i = 1; i <= kScaleKinds; ++i) {
            if (!done[i] && p[i] - kScaleMeetTolerance <= best && LabelFlagOf(state, i)) {
                label = true;
                break;
            }
        }
        // A higher kind that meets here skips the place. A lower kind slightly further on takes
        // over: with kind 3 at 4.98 and kind 2 at 5.00, kind 3 advances, m becomes 2 and the mark
        // stands at 5.00.
        for (int i = kScaleKinds; i >= 1; --i) {
            if (done[i] || i == m || !(p[i] - kScaleMeetTolerance <= best)) continue;
            if (i > m) {
                advance(i);
            } else {
                advance(m);
                m = i;
            }
        }
        place(m, p[m], label);
        advance(m);
        PollRun(run, best, extent);
    }
}

// The number of kinds from kind 1 up whose step is above 0, until the first that is not.
int UsedKindsInOrder(const TScaleState& state) {
    // Steps 10, 5, 0, 1 give 2: the zero ends the count although a later kind has a step.
    int n = 0;
    while (n < kScaleKinds && state.MarkKinds[n].Step > 0) ++n;
    return n;
}

void DrawCentreMarker(const TScaleState& state) {
    // In XOR mode a second drawing at the same place restores the screen, so drawing a preview
    // again to erase it takes the marker off too.
    SetDrawMode(platform::R2_XORPEN, kCentreMarkerColour);
    DrawMarker(kCentreMarkerKind, state.OriginX, state.OriginY);
}

float WrapRotation(float r) { return r > 360 ? r - 360 : r; }

}  // namespace

bool IsScaleLabelFlag(uint8_t c) { return c == 'J' || c == 'j' || c == 'Y' || c == 'y'; }

// ---- Mark shapes ---------------------------------------------------------------------------

void BuildMarkShape(uint8_t shape, TVectorRecord* points, int16_t& count, float width, float length) {
    const float w = width / 2, l = length;
    auto put = [&](float x, float y) {
        points[count] = TVectorRecord{static_cast<uint8_t>(count == 0 ? 11 : 10), x, y, 0.0f};
        ++count;
    };
    count = 0;
    switch (shape) {
        case 0: break;
        case 1:
            put(0, 0);
            put(0, l);
            break;
        case 2:
            put(-w, 0);
            put(w, 0);
            put(w, l);
            put(-w, l);
            put(-w, 0);
            break;
        case 3: {
            // The start point goes to index 0 and the arc is written from index 1. If the arc
            // fills 1000 points, the closing point lands at index 1001, the last one
            // kMarkPointRecords allows.
            put(w, l / 2);
            int16_t arc = 0;
            ArcToPoints(points + 1, arc, w, l / 2, 0.0f, w, l / 2, 0.0f, static_cast<float>(2 * kPi));
            count = static_cast<int16_t>(1 + arc);
            put(w, l / 2);
            break;
        }
        case 4:
            put(-w, 0);
            put(w, 0);
            put(0, l);
            put(-w, 0);
            break;
        case 5:
            put(0, 0);
            put(w, l);
            put(-w, l);
            put(0, 0);
            break;
        default: count = -1; break;
    }
}

// ---- Label boxes ------------------------------------------------------------------------------

bool IntersectSegments(float p0x, float p0y, float p1x, float p1y, float q0x, float q0y, float q1x, float q1y,
                       float& x, float& y) {
    // Solves the two line equations by determinants, t being the common one; (ex, ey) runs from q1
    // back to q0. For (0, 0) to (10, 0) against (5, -5) to (5, 5), t is 100, s and u are 0.5 and
    // the crossing is (5, 0).
    const float dx = p1x - p0x, dy = p1y - p0y;
    const float ex = q0x - q1x, ey = q0y - q1y;
    const float t = dy * ex - dx * ey;
    if (t == 0) return false;
    const float s = ((q0y - p0y) * ex - (q0x - p0x) * ey) / t;
    const float u = ((q0x - p0x) * dy - (q0y - p0y) * dx) / t;
    x = p0x + s * dx;
    y = p0y + s * dy;
    // Leaving out 0 and taking in 1 counts a corner shared by two consecutive edges for just one
    // of them.
    return s > 0 && s <= 1 && u > 0 && u <= 1;
}

// Sends a line from the box centre in the direction given by angle, finds the edge it leaves
// through and shifts by the offset between that crossing and the label point. With 'H' at angle 0
// and a label point at y = 20, a box from y = 18 to 24 centred on the point's x is crossed at 18
// and moves up by 2. Without a crossing, as with a box shrunk to a point, nothing moves.
void FitLabelBox(TTextLineFrame& frame, float& x, float& y, uint8_t orientation, float labelDistance, float angle) {
    if (orientation != 'H' && orientation != 'V') return;
    float c[8];  // c1 = (c[0], c[1]) ... c4 = (c[6], c[7])
    std::memcpy(c, frame.Corners, sizeof c);
    const float cx = (c[0] + c[4]) / 2, cy = (c[1] + c[5]) / 2;
    const float fx = cx - 10000 * std::sin(angle), fy = cy - 10000 * std::cos(angle);
    float ix = 0, iy = 0;
    bool crossed = false;
    for (int e = 0; e < 4 && !crossed; ++e) {
        const int a = 2 * e, b = 2 * ((e + 1) % 4);
        crossed = IntersectSegments(cx, cy, fx, fy, c[a], c[a + 1], c[b], c[b + 1], ix, iy);
    }
    if (!crossed) return;
    float dx = ix - x, dy = y - iy;
    if (labelDistance < 0) {
        // On this side the box has to end at the label point instead: at angle 0, with its bottom
        // at that point and a height of 6, dy is 0 + 6, turned round to -6, which puts the top
        // there.
        if (orientation == 'H') dy += c[5] - c[1];
        dx = -dx;
        dy = -dy;
    } else if (orientation == 'V') {
        dx -= c[4] - c[0];
    }
    x += dx;
    y += dy;
    for (int i = 0; i < 4; ++i) {
        c[2 * i] += dx;
        c[2 * i + 1] += dy;
    }
    std::memcpy(frame.Corners, c, sizeof c);
}

// ---- One mark ------------------------------------------------------------------------------------

void PlaceScaleMark(const TScaleState& state, TScaleLabelBuffer& labels, int kind, uint8_t markPosition, float x,
                    float y, float angle, bool labelFlag, bool dial, uint16_t colour, TScaleLayerOutput* output,
                    TVectorRecord* points) {
    const TScaleMarkType& type = state.MarkKinds[kind - 1];
    int16_t count = 0;
    BuildMarkShape(type.Shape, points, count, type.Width, type.Length);
    // An unknown shape ends here without a label; shape 0 has no points but goes on, so a kind can
    // carry labels without visible marks.
    if (count < 0) return;
    const TVectorRecord origin{0, state.OriginX, state.OriginY, 0.0f};
    for (int i = 0; i < count; ++i) {
        float px = points[i].X, py = points[i].Y;
        switch (markPosition) {
            case 'A':
            case 'O': px = x + px, py = y + py; break;
            case 'I':
            case 'U': px = x + px, py = y - py; break;
            case 'Z': px = x + px, py = y + py - type.Length / 2; break;
            default: break;
        }
        // The turn about the origin comes after the shift, so a dial mark built at the top of the
        // circle is carried round to its place.
        if (angle != 0) RotatePointAbout(px, py, origin, angle);
        points[i].X = px;
        points[i].Y = py;
    }
    if (count > 0) {
        SetDrawMode(platform::R2_COPYPEN, colour);
        MoveToWorld(points[0].X, points[0].Y);
        for (int i = 1; i < count; ++i) LineToWorldMarked(points[i].X, points[i].Y);
    }
    // LineCount doubles as the index of the next free label. Once the buffer is full, marks are
    // still drawn and written, but without a label.
    if (labelFlag && labels.Header.LineCount >= 0 && labels.Header.LineCount < kMaxScaleLabels) {
        TTextLine& label = labels.Labels[labels.Header.LineCount];
        float lx = x, ly = y + state.LabelDistance;
        if (angle != 0) RotatePointAbout(lx, ly, origin, angle);
        label.X = lx;
        label.Y = ly;
        // OutputScaleLabels reads this back as the angle it hands to FitLabelBox.
        label.LineSpacing = angle;
        // A label without text gets the current layer and a marker that shows its place; one with
        // text keeps the layer it has.
        if (label.Text.empty()) {
            label.Layer = CurrentLayer;
            DrawBoxMarker(1, label.X, label.Y);
        }
        const float g = angle / kDegToRad;
        const bool n = state.LabelDirection == 'N';
        switch (state.LabelOrientation) {
            case 'H':
                label.ArcRadius = 0, label.Direction = 'P', label.Alignment = 90;
                label.Rotation = n ? 0.0f : 180.0f;
                break;
            case 'V':
                label.ArcRadius = 0, label.Direction = 'P', label.Alignment = 90;
                label.Rotation = n ? 90.0f : -90.0f;
                break;
            case 'K':
                label.ArcRadius = dial ? state.DialRadius + state.LabelDistance : 0.0f;
                label.Direction = dial ? 'N' : 'P';
                label.Alignment = 90;
                label.Rotation = WrapRotation(g);
                break;
            case 'Z':
            case 'T':
                label.ArcRadius = 0, label.Direction = 'P';
                label.Alignment = n ? 90 : 218;
                label.Rotation = WrapRotation(n ? g : g + 180);
                break;
            case 'S':
                label.ArcRadius = 0;
                label.Alignment = n ? 140 : 146;
                label.Rotation = WrapRotation(n ? g + 90 : g + 270);
                break;
            default: break;
        }
        ++labels.Header.LineCount;
    }
    if (output != nullptr && count > 0) AppendMark(*output, points, count);
}

namespace {

// The marks of an arcsine scale with as divisions: c from -as to as, of kind |c| mod n + 1
// for the n kinds in use; place (run, kind, c, as) puts one mark. The labels are emptied
// first; false (nothing drawn) without divisions, without a first step or when the layer
// could not be opened.
template <typename Place>
bool RunArcsineMarks(bool write, const TScaleState& state, TScaleLabelBuffer& labels, Place place) {
    labels.Header.LineCount = 0;
    if (state.ArcsineDivisions <= 0 || !(state.MarkKinds[0].Step > 0)) return false;
    auto output = BeginRun(write);
    if (write && output == nullptr) return false;
    auto run = std::make_unique<TScaleRun>();
    run->Output = output.get();
    const int n = UsedKindsInOrder(state);
    const int as = state.ArcsineDivisions;
    for (int c = -as; c <= as && !run->Stopped; ++c) {
        // n is at least 1 because the first step was tested above, so the remainder is defined.
        // With n = 2 and 4 divisions, c = -4 to 4 gives the kinds 1 2 1 2 1 2 1 2 1.
        place(*run, std::abs(c) % n + 1, c, as);
        PollRun(*run, c + as, 2.0 * as);
    }
    EndRun(*run);
    return true;
}

}  // namespace

// ---- Scales ----------------------------------------------------------------------------------------

void DrawRuler(bool write, uint16_t colour, TScaleState& state, TScaleLabelBuffer& labels) {
    if (state.Function == 1) {
        DrawRulerArcsine(write, colour, state, labels);
        return;
    }
    labels.Header.LineCount = 0;
    auto output = BeginRun(write);
    if (write && output == nullptr) return;  // the failed open was reported
    auto run = std::make_unique<TScaleRun>();
    run->Output = output.get();
    // Without a first step no mark is placed, but EndRun still has to close the file.
    if (state.MarkKinds[0].Step > 0) {
        const float angle = state.RulerAngle * kDegToRad;
        WalkRegularMarks(state, state.RulerLength, *run, [&](int kind, float position, bool label) {
            PlaceScaleMark(state, labels, kind, state.RulerMarkPosition, state.OriginX + position, state.OriginY,
                           angle, label, false, colour, run->Output, run->Points);
        });
    }
    EndRun(*run);
}

void DrawDial(bool write, uint16_t colour, TScaleState& state, TScaleLabelBuffer& labels) {
    if (state.Function == 1) {
        DrawDialArcsine(write, colour, state, labels);
        return;
    }
    // Start 90 and end 270 become 90 and -90, a sweep of 180 degrees.
    if (state.DialEnd > 0 && state.DialEnd > state.DialStart) state.DialEnd -= 360;
    labels.Header.LineCount = 0;
    auto output = BeginRun(write);
    if (write && output == nullptr) return;
    auto run = std::make_unique<TScaleRun>();
    run->Output = output.get();
    if (state.MarkKinds[0].Step > 0) {
        const float sweep = state.DialStart - state.DialEnd;
        const float top = state.OriginY + state.DialRadius;
        WalkRegularMarks(state, sweep, *run, [&](int kind, float position, bool label) {
            // Marks are built at the top of the circle, so the top is angle 0: with start 90,
            // position 0 gives 0 and position 90 gives -90, a quarter turn clockwise.
            const float angle = (state.DialStart - position - 90) * kDegToRad;
            PlaceScaleMark(state, labels, kind, state.DialMarkPosition, state.OriginX, top, angle, label, true,
                           colour, run->Output, run->Points);
        });
    }
    EndRun(*run);
    if (state.MarkKinds[0].Step > 0) DrawCentreMarker(state);
}

void DrawRulerArcsine(bool write, uint16_t colour, TScaleState& state, TScaleLabelBuffer& labels) {
    const float angle = state.RulerAngle * kDegToRad;
    RunArcsineMarks(write, state, labels, [&](TScaleRun& run, int kind, int c, int as) {
        // The largest |c| gives asin(1) / pi = 0.5, so the scale reaches half of RulerLength to
        // either side of the origin: at length 100 with 2 divisions the positions are 50, 16.67,
        // 0, -16.67 and -50. The cast prevents an integer division.
        float position = static_cast<float>(std::asin(static_cast<double>(std::abs(c)) / as) / kPi) *
                         state.RulerLength;
        if (c > 0) position = -position;
        PlaceScaleMark(state, labels, kind, state.RulerMarkPosition, state.OriginX + position, state.OriginY, angle,
                       LabelFlagOf(state, kind), false, colour, run.Output, run.Points);
    });
}

void DrawDialArcsine(bool write, uint16_t colour, TScaleState& state, TScaleLabelBuffer& labels) {
    const float top = state.OriginY + state.DialRadius;
    const bool ran = RunArcsineMarks(write, state, labels, [&](TScaleRun& run, int kind, int c, int as) {
        // asin gives radians, so m is added after the start angle is converted. With start 90 and
        // 2 divisions the marks stand at 90, 30, 0, -30 and -90 degrees from the top; DialEnd
        // plays no part.
        float m = static_cast<float>(std::asin(static_cast<double>(std::abs(c)) / as));
        if (c > 0) m = -m;
        const float angle = (state.DialStart - 90) * kDegToRad + m;
        PlaceScaleMark(state, labels, kind, state.DialMarkPosition, state.OriginX, top, angle,
                       LabelFlagOf(state, kind), true, colour, run.Output, run.Points);
    });
    if (ran) DrawCentreMarker(state);
}

// ---- Labels ---------------------------------------------------------------------------------------------

void OutputScaleLabels(TScaleLabelBuffer& labels, uint16_t colour, uint8_t orientation, float labelDistance,
                       bool write) {
    const int count = std::min<int>(std::max<int>(labels.Header.LineCount, 0), kMaxScaleLabels);
    if (count == 0) return;
    uint8_t channel = 0;
    std::unique_ptr<RecordBufferHold> buffer;
    if (write) {
        buffer = std::make_unique<RecordBufferHold>();
        const std::string name = CurrentLayerFileName();
        // An existing file is continued at its end, behind the marks already written. In a preview
        // this block is skipped and channel stays 0.
        if (FileOrMatchExists(name)) {
            OpenChannel(name, 1, channel, 2);
            if (channel != 0) SeekChannelEnd(channel);
        } else {
            OpenChannel(name, 2, channel, 2);
        }
        if (channel == 0) return;  // the failed open was reported
    }
    for (int i = 0; i < count; ++i) {
        TTextLine& label = labels.Labels[i];
        TTextLineFrame frame;
        ClearTextLineFrame(frame);
        LayoutTextLine(labels.Header, label, frame, platform::R2_COPYPEN, colour, false);
        // The fitted position serves this output alone. Putting the label point back lets the next
        // output fit from the same start; otherwise the shifts could add up.
        const float keptX = label.X, keptY = label.Y;
        float x = keptX, y = keptY;
        FitLabelBox(frame, x, y, orientation, labelDistance, label.LineSpacing);
        label.X = x;
        label.Y = y;
        SetDrawMode(platform::R2_COPYPEN, colour);
        // At 1.5 pixels per mm a height of 3 gives 4.5, so just the frame is drawn. Writing
        // outputs the outlines at any zoom.
        if (write || static_cast<double>(label.Height) * ViewScaleX >= kMinLabelPixels)
            OutputTextLineTestSeam(labels.Header, label, frame, channel);
        else
            TraceTextLineFrame(frame);
        label.X = keptX;
        label.Y = keptY;
    }
    if (channel != 0) CloseChannel(channel);
}

void DrawScale(uint16_t colour, TScaleState& state, TScaleLabelBuffer& labels) {
    // A ScaleKind other than 1 is drawn as a dial. The marks come first because they set LineCount
    // and the label points.
    if (ScaleKind == 1)
        DrawRuler(false, colour, state, labels);
    else
        DrawDial(false, colour, state, labels);
    OutputScaleLabels(labels, colour, state.LabelOrientation, state.LabelDistance, false);
}

}  // namespace zevo
