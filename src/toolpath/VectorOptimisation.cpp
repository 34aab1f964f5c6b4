/*
 * Thins and tidies the contours of a vector file in memory and then replaces the file with the
 * result. Optimiser::Run snaps start and point records to the grid and gathers them in points_; at
 * the next start, or at the end of the input, ContourStep thins them, decides whether the contour
 * stays, joins its ends and appends it to out_. Long contours go out in parts of up to 300 points,
 * and chunked_ carries that fact to ContourStep. The preview, quiet and travel-order forms pass
 * fixed or reordered arguments to OptimiseVectorFile, while the command 8800 routine derives its
 * tolerances from the stored resolution.
 */
#include "toolpath/VectorOptimisation.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/Colours.h"
#include "core/DoublePaths.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/VectorFileChecks.h"
#include "core/WorkFiles.h"
#include "toolpath/ContourDirection.h"
#include "toolpath/PathFiles.h"
#include "ui/ContourPick.h"
#include "ui/ParamForms.h"
#include "ui/Questions.h"
#include "ui/SpecialDataQuestions.h"
#include "ui/StatusLine.h"
#include "ui/VectorDrawing.h"
#include "ui/Waits.h"

namespace zevo {

namespace {

// Run thins and writes the gathered points at this number, even though the contour goes on.
constexpr size_t kChunkPoints = 300;
// One below kChunkPoints: a contour with 300 points already written has at least 300 input
// records, so it cannot fail the count test halfway through.
constexpr uint16_t kMaxMinRecords = 299;
constexpr uint16_t kCountColour = 12;
constexpr uint16_t kRatioColour = 10;
constexpr int16_t kProgressRow = 2;
constexpr uint8_t kExitCancelled = 3;

bool IsStart(uint8_t o) { return o == op::ContourStart || o == op::RapidMove; }

std::string PadLeft(std::string s, size_t width) {
    if (s.size() < width) s.insert(0, width - s.size(), ' ');
    return s;
}

// Two decimals, padded to five places: 0.5 becomes a blank followed by 0.50.
std::string FormatRatio(double ratio) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, ratio, std::chars_format::fixed, 2);
    return PadLeft(std::string(buffer, result.ptr), 5);
}

// An object serves a single run: the counters, out_ and haveStart_ are never reset, so a second
// Run would append to the first result.
class Optimiser {
public:
    Optimiser(uint16_t minRecords, bool close, float grid, float minSize, float area, float merge, float chord,
              uint16_t colour)
        : minRecords_(std::min(minRecords, kMaxMinRecords)), close_(close), grid_(grid), minSize_(minSize),
          area_(area), merge_(merge), chord2_(double(chord) * chord), colour_(colour) {}

    void Run(const RecordList& input) {
        total_ = input.size();
        // One place more than the digits need up to 99999, so the numbers stay apart from their
        // labels: 9999 takes 5 places, 12345 takes 6.
        width_ = total_ <= 9999 ? 5 : total_ <= 99999 ? 6 : 7;
        if (Shown()) {
            WriteTextAt(1, kProgressRow, "QueV:       OptV:       OptB:       OptF:", kCountColour, kCountColour, false);
            WriteTextAt(6, kProgressRow, PadLeft(std::to_string(total_), width_), CurrentLayerPen(),
                        CurrentLayerPen(), false);
            ShowProgress(0);
        }
        points_.reserve(kChunkPoints);
        // The extra quarter leaves room for closing points; the vector still grows if more are
        // added.
        out_.reserve(input.size() + input.size() / 4 + 16);
        for (size_t index = 0; index < input.size(); ++index) {
            TVectorRecord r = input[index];
            read_ = index + 1;
            // Skipped records still count towards a contour's length, because ContourStep takes
            // that length as a difference of input indices.
            if (r.Op != op::Point && r.Op != op::Point3D && !IsStart(r.Op)) continue;  // extents, arcs, pens ...
            if (grid_ > 0) {
                // Snapping comes before the record is kept as start_, so the ends of a contour are
                // later compared on the same grid. With a step of 0.5, 1.3 becomes 1.5.
                r.X = static_cast<float>(std::nearbyint(r.X / double(grid_)) * grid_);
                r.Y = static_cast<float>(std::nearbyint(r.Y / double(grid_)) * grid_);
            }
            if (IsStart(r.Op)) {
                if (points_.size() == 1 && !chunked_ && IsStart(points_[0].Op))
                    points_.clear();  // a start directly followed by another start
                else if (!points_.empty() || chunked_)
                    ContourStep(index);
                start_ = r;
                startIndex_ = index;
                haveStart_ = true;
                chunked_ = false;
            } else if (!haveStart_ && points_.empty() && !chunked_) {
                start_ = r;  // points before the first start form a contour of their own
                startIndex_ = index;
                haveStart_ = true;
            }
            if (r.Op == op::Point) r.Z = 0.0f;
            points_.push_back(r);
            // When the 300th point is also the last input record it stays in the array, so the
            // final ContourStep still has an end point to close from.
            if (points_.size() == kChunkPoints && index + 1 < input.size()) {
                AreaPass();
                ChordPass();
                for (const TVectorRecord& p : points_) Write(p);
                points_.clear();
                chunked_ = true;
            }
        }
        // No start follows the last contour, so the input size serves as the index that ends it.
        if (!points_.empty() || chunked_) ContourStep(input.size());
    }

    const RecordList& Output() const { return out_; }

private:
    bool Shown() const { return colour_ < kOptimiseSilent; }

    void ShowProgress(size_t written) {
        WriteTextAt(18, kProgressRow, PadLeft(std::to_string(written), width_), kCountColour, kCountColour, false);
        WriteTextAt(30, kProgressRow, PadLeft(std::to_string(kept_), width_), kCountColour, kCountColour, false);
        // Run calls this once before any record is read, hence the guard against dividing by zero.
        // 100 records written after 400 read show 0.25.
        const double ratio = read_ > 0 ? double(written) / double(read_) : 1.0;
        WriteTextAt(42, kProgressRow, FormatRatio(ratio), kRatioColour, kRatioColour, false);
    }

    void Write(const TVectorRecord& r) {
        out_.push_back(r);
        if (Shown()) {
            SetDrawMode(13, colour_);
            DrawVectorRecord(r);
        }
    }

    // Op 0 is the passes' mark for a dropped point; Run admits only start and point kinds, so no
    // gathered record has it beforehand. Erasing after the walk keeps the indices of a pass valid.
    void Compact() {
        points_.erase(std::remove_if(points_.begin(), points_.end(), [](const TVectorRecord& p) { return p.Op == 0; }),
                      points_.end());
    }

    // Twice the area of the triangle a, b, c.
    static double Area2(const TVectorRecord& a, const TVectorRecord& b, const TVectorRecord& c) {
        // Cross product of two sides: (0,0), (1,0.001), (2,0) gives 0.002, the base 2 times the
        // height 0.001. The same deviation therefore weighs more on a longer span.
        return std::fabs((double(a.X) - b.X) * (double(a.Y) - c.Y) - (double(a.X) - c.X) * (double(a.Y) - b.Y));
    }

    // Drops the points whose triangle with their neighbours is flat within the tolerance.
    void AreaPass() {
        const size_t c = points_.size();
        if (c <= 2) return;
        // lo is the last kept point and mid is always i - 1. The first and last points are never
        // candidates, so the ends of a contour, and of each part written early, survive.
        size_t lo = 0, mid = 1;
        for (size_t i = 2; i < c; ++i) {
            if (Area2(points_[lo], points_[mid], points_[i]) > area_) {
                lo = mid;
            } else {
                points_[mid].Op = 0;
                // Each small triangle can be flat while the run as a whole bends, so the halfway
                // point is also tested against the span from lo to i. With lo = 0 and i = 4 that
                // is point 2. Everything between lo and i is dropped by now; a halfway point that
                // stands out is brought back and becomes the new lo.
                if (i - lo > 2) {
                    const size_t h = (lo + i) / 2;
                    if (Area2(points_[lo], points_[h], points_[i]) > area_) {
                        points_[h].Op = op::Point;
                        lo = h;
                    }
                }
            }
            mid = i;
        }
        Compact();
    }

    // Drops the points that lie within the merge distance of their successor or close to
    // the chord of their neighbours.
    void ChordPass() {
        const size_t c = points_.size();
        if (c <= 2) return;
        size_t lo = 0, mid = 1;
        for (size_t i = 2; i < c; ++i) {
            const TVectorRecord& p = points_[i];
            const TVectorRecord& m = points_[mid];
            const TVectorRecord& l = points_[lo];
            bool drop;
            // The earlier of two close points goes and its successor stays. The limit holds per
            // axis, so a merge distance of 0.0005 also joins points 0.0007 apart on a diagonal.
            if (std::fabs(double(p.X) - m.X) <= merge_ && std::fabs(double(p.Y) - m.Y) <= merge_) {
                drop = true;
            } else {
                const double dx = double(p.X) - l.X, dy = double(p.Y) - l.Y;
                const double len2 = dx * dx + dy * dy;
                // Both neighbours coincide, so there is no chord to project on; the tip of an
                // out-and-back move is kept.
                if (len2 == 0) {
                    drop = false;
                } else {
                    // Position of m's foot along the chord. For l (0,0), p (4,0) and m (1,0.001),
                    // t is 0.25, the foot is (1,0) and the squared distance 0.000001. t is not
                    // limited to 0..1, so the distance is to the whole line through l and p.
                    const double t = ((double(m.X) - l.X) * dx + (double(m.Y) - l.Y) * dy) / len2;
                    const double fx = l.X + t * dx - m.X, fy = l.Y + t * dy - m.Y;
                    drop = fx * fx + fy * fy < chord2_;
                }
            }
            if (drop)
                points_[mid].Op = 0;
            else
                lo = mid;
            mid = i;
        }
        Compact();
    }

    // True when the contour in the array runs counter-clockwise, judged at the edge that
    // first crosses its middle horizontal from the left.
    bool CounterClockwise() const {
        float minY = points_[0].Y, maxY = points_[0].Y;
        for (const TVectorRecord& p : points_) {
            // The unary plus passes a copy of the value, so std::min binds no reference to the
            // record's field.
            minY = std::min(minY, +p.Y);
            maxY = std::max(maxY, +p.Y);
        }
        const double m = (double(minY) + maxY) / 2;
        // Half a step off the grid, so that snapped points fall to either side of the line and not
        // on it. With a step of 0.5 and Y from 0 to 3 the middle 1.5 becomes 1.75.
        const double y = grid_ > 0 ? (std::nearbyint(m / grid_) + 0.5) * grid_ : m;
        double best = 10000.0;
        size_t edge = 1;
        for (size_t k = 1; k < points_.size(); ++k) {
            const TVectorRecord& a = points_[k - 1];
            const TVectorRecord& b = points_[k];
            // A horizontal edge cannot cross the line and would divide by zero below.
            if (a.Y == b.Y) continue;
            const double t = (y - a.Y) / (double(b.Y) - a.Y);
            if (!(t > 0 && t < 1)) continue;
            const double x = a.X + t * (double(b.X) - a.X);
            if (x < best) {
                best = x;
                edge = k;
            }
        }
        // Reached with a single point, which has no edge. If there are edges but none crosses, the
        // first one decides.
        if (edge >= points_.size()) return false;
        // Going down on the left side keeps the inside on the left hand. The square (0,0), (2,0),
        // (2,2), (0,2), (0,0) crosses leftmost on its last edge, from Y 2 to 0, and gives true.
        return points_[edge - 1].Y > points_[edge].Y;
    }

    void ContourStep(size_t triggerIndex) {
        AreaPass();
        ChordPass();
        // Input records from the start up to, but not including, the trigger: a start at 5 and the
        // next at 9 give 4. Thinning does not lower this number.
        const size_t n = triggerIndex - startIndex_;
        bool keep = !(minRecords_ > n);
        // Above 300 records points_ may hold only the tail of the contour, so its extent and
        // direction can no longer be judged.
        if (keep && !(n > kChunkPoints || minRecords_ <= 2)) {
            float minX = points_.empty() ? 0 : points_[0].X, maxX = minX;
            float minY = points_.empty() ? 0 : points_[0].Y, maxY = minY;
            for (const TVectorRecord& p : points_) {
                minX = std::min(minX, +p.X);
                maxX = std::max(maxX, +p.X);
                minY = std::min(minY, +p.Y);
                maxY = std::max(maxY, +p.Y);
            }
            // A counter-clockwise contour stays however small it is; any other needs both width
            // and height to reach the minimum.
            keep = (!points_.empty() && CounterClockwise()) || (maxX - minX >= minSize_ && maxY - minY >= minSize_);
        }
        if (!keep || points_.empty()) {
            points_.clear();
            chunked_ = false;
            return;
        }
        bool closingPoint = false;
        TVectorRecord& last = points_.back();
        const double dx = double(last.X) - start_.X, dy = double(last.Y) - start_.Y;
        if (close_) {
            // An end within 0.01 of the start on both axes is moved onto it, which avoids a tiny
            // extra closing line; otherwise a closing point is added after the contour.
            if (std::fabs(dx) <= 0.01 && std::fabs(dy) <= 0.01) {
                last.X = start_.X;
                last.Y = start_.Y;
            } else {
                closingPoint = true;
            }
        } else if ((points_.size() >= 2 || chunked_) && std::hypot(dx, dy) < 0.01) {
            // Without the close flag ends that almost meet are still made to coincide, but no
            // point is added.
            last.X = start_.X;
            last.Y = start_.Y;
        }
        for (const TVectorRecord& p : points_) Write(p);
        if (closingPoint) Write(TVectorRecord{op::Point, start_.X, start_.Y, start_.Z});
        points_.clear();
        chunked_ = false;
        ++kept_;
        if (Shown()) ShowProgress(out_.size());
    }

    uint16_t minRecords_;
    bool close_;
    float grid_, minSize_;
    double area_, merge_, chord2_;
    uint16_t colour_;
    // total_ and read_ count input records, kept_ counts contours.
    size_t total_ = 0, read_ = 0, kept_ = 0;
    size_t width_ = 5;
    RecordList points_;
    RecordList out_;
    // Snapped first record of the current contour, held apart from points_ because an early write
    // empties that array before the ends are joined.
    TVectorRecord start_{};
    size_t startIndex_ = 0;
    bool haveStart_ = false;
    // Part of the current contour is already in out_.
    bool chunked_ = false;
};

TParamField NumberField(int16_t caption, float value, float minimum, float maximum, uint8_t decimals, char kind) {
    return MakeParamField(GetMessageText(caption, -39), kind, 10, value, minimum, maximum, decimals);
}

}  // namespace

// ---- The routine ----------------------------------------------------------------------------

void OptimiseVectorFile(const std::string& fileName, uint16_t minRecords, bool closeContours, float gridStep,
                        float minContourSize, float areaTolerance, float mergeDistance, float chordTolerance,
                        uint16_t drawColour) {
    RecordList input;
    if (!LoadRecordList(fileName, input)) return;
    HideSoftwareCursor();
    Optimiser optimiser(minRecords, closeContours, gridStep, minContourSize, areaTolerance, mergeDistance,
                        chordTolerance, drawColour);
    optimiser.Run(input);
    ReplaceFileWithRecords(fileName, optimiser.Output());
}

void OptimiseVectorFilePreview(const std::string& fileName, uint16_t colour, float size) {
    const float step = 25.4f / 12000.0f;
    // The minimum of 2 records switches off the size test in ContourStep, whatever minimum size is
    // passed.
    OptimiseVectorFile(fileName, 2, false, 0.0001f, 0.01f, step * step, std::fabs(size) * 0.05f, 0.0022225f, colour);
    ClearStatusLine();
}

void OptimiseVectorFileQuiet(const std::string& fileName, float size) {
    const float step = 25.4f / 12000.0f;
    OptimiseVectorFile(fileName, 2, true, 0.0001f, 0.01f, step * step, std::fabs(size) * 0.05f, 0.0022225f,
                       kOptimiseSilent);
}

// ---- Command 8800 ---------------------------------------------------------------------------

uint8_t AskVectorOptimisationParams(TTravelCopySettings& settings) {
    TParamForm form{};
    form[0] = NumberField(636, settings.Value12, 0.0005f, 1.0f, 4, 'S');
    form[1] = NumberField(637, settings.Value8, 1.0f, 100.0f, 0, 'I');
    form[2] = NumberField(638, settings.Byte16 == 1 ? 1.0f : 0.0f, 0.0f, 1.0f, 0, 'B');
    form[3] = NumberField(639, settings.Value0, 100.0f, 500000.0f, 0, 'I');
    RunParameterFormPlain(GetMessageText(634, -39), form, 4);
    const uint8_t exitCode = ExitCode(form);
    // After a cancel or without a change the caller's settings stay as they were.
    if (exitCode != kExitCancelled && Changed(form)) {
        settings.Value12 = form[0].Value;
        settings.Value8 = form[1].Value;
        settings.Byte16 = form[2].Value != 0 ? 1 : 0;
        settings.Value0 = form[3].Value;
        // The whole section is written, so the caller must pass settings read from it; otherwise
        // the values outside the four rows would be overwritten.
        WriteParamSection(kTravelCopySection, &settings, sizeof settings);
    }
    return exitCode;
}

void RunVectorOptimisation() {
    std::string file;
    GetEditSourceName(file);
    if (file.empty()) return;
    const bool active = file == WorkFilePath(kActiveObjectsFile);
    if (active) {
        if (!ConfirmEditSpecialData(file, 12, 7)) return;
        // The snapshot must precede ConvertPenUpMoves and the optimisation, which both work on
        // this file.
        TakeUndoSnapshot(kUndoActiveObjects);
    } else {
        if (!ConfirmEditSpecialData(file, CurrentLayerPen(), 7)) return;
        TakeUndoSnapshot(kUndoCurrentLayer);
    }
    ConvertPenUpMoves(file, 0);
    HideSoftwareCursor();
    TTravelCopySettings settings{};
    ReadParamSection(kTravelCopySection, &settings, sizeof settings);
    if (AskVectorOptimisationParams(settings) == kExitCancelled) return;
    const float resolution = settings.Value0 > 0 ? settings.Value0 : 50000.0f;
    // Size of one dot in mm: 50000 dots per inch give 0.000508, a merge distance of 0.0005334 and
    // an area tolerance of about 0.00000027.
    const float s = 25.4f / resolution;
    const float merge = 1.05f * s;
    const float area = 1.05f * s * s;
    // Clamped before the cast, because converting a float outside the range of uint16_t is
    // undefined.
    const auto minRecords = static_cast<uint16_t>(std::clamp(std::nearbyint(settings.Value8), 0.0f, 65535.0f));
    const bool close = settings.Byte16 == 1;
    ClearStatusLine();
    // Above 50000 the dot shrinks towards the usual 0.0001 grid, so a finer grid and half the
    // chord tolerance are used, and this single run ends the command.
    if (resolution > 50000.0f) {
        OptimiseVectorFile(file, minRecords, close, 0.000001f, settings.Value12, area, merge, merge / 2, 12);
        if (!EscapePressed()) ClearStatusLine();
        return;
    }
    if (!active) {
        if (!PutActiveObjectsInto(file)) return;
        // Files without 3D points get an additional run between two ReverseAllContours calls. The
        // thinning compares with the last kept point and so depends on the order of the points;
        // the two calls belong together around that run.
        if (!Has3DPoints(file)) {
            ReverseAllContours(file, 13);
            if (EscapePressed()) return;
            OptimiseVectorFile(file, minRecords, close, 0.0001f, settings.Value12, area, merge, merge, 12);
            if (EscapePressed()) return;
            ReverseAllContours(file, CurrentLayerPen());
            if (EscapePressed()) return;
        }
    }
    OptimiseVectorFile(file, minRecords, close, 0.0001f, settings.Value12, area, merge, merge, 12);
    if (EscapePressed()) return;
    RemoveDoublePaths(file);
    ClearStatusLine();
    UpdateCurrentLayerRecordCount();
}

void OptimiseTravelOrder(const std::string& fileName, uint16_t window, bool closeContours, uint16_t progressChannel,
                         float tolerance, float distance, float squaredDistance, float gridStep,
                         float minContourSize) {
    // The last arguments are all floats, so a swapped pair would compile unnoticed:
    // squaredDistance goes to the area, distance to the merge and tolerance to the chord
    // tolerance.
    OptimiseVectorFile(fileName, window, closeContours, gridStep, minContourSize, squaredDistance, distance, tolerance,
                       progressChannel);
}

void OptimiseTravelOrderPreview(const std::string& fileName, uint16_t pen, float distance) {
    OptimiseVectorFilePreview(fileName, pen, distance);
}

}  // namespace zevo
