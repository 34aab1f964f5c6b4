/*
 * Turns hatch lines over closed contours into a 3D path whose height depends on the distance to
 * the nearest contour edge. ContourToH2R makes or takes the hatch lines, reduces the contours to
 * the points that matter and loads the profile table. It hands the points to a
 * ContourDistanceIndex, whose grid must be complete before the first query, and then feeds the
 * lines record by record to a ProfileWalk. For each sample the walk asks the index for a distance,
 * looks up the height and writes only the samples needed to keep the shape. Failure and Escape are
 * reported through the global CalcErrorCode.
 */
#include "reliefmodel/ProfileDepthHatching.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/ErrorNumbers.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/RecordFiles.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "platform/Dc.h"
#include "reliefmodel/ProfileTables.h"
#include "toolpath/HatchEngine.h"
#include "ui/ProgressBar.h"
#include "ui/Questions.h"
#include "ui/StatusLine.h"
#include "ui/VectorDrawing.h"

namespace zevo {

namespace {

// Marks "no height written yet" in the walk, so that the first sample of a run differs from it and
// is written.
constexpr float kNoHeight = -9999.0f;
constexpr size_t kReadBlock = 5000;
constexpr size_t kOutputBlock = 500;
constexpr int16_t kHatchPen = 13;
// Bounds the grid at 1024 x 1024 cells, however far the contours spread.
constexpr int32_t kMostCellsPerAxis = 1024;

bool EndsWithH2R(const std::string& name) {
    if (name.size() < 4) return false;
    std::string tail = name.substr(name.size() - 4);
    // The cast to unsigned char is needed because toupper is undefined for negative char values.
    for (char& c : tail) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return tail == ".H2R";
}

// Stage 1: the contour points. An op-11 record waits as the pending start; a line record is
// stored after it (both), or alone when it moved from the record before it. False on Escape.
bool CollectContourPoints(const std::string& contourFile, std::vector<TVectorRecord2D>& stored) {
    std::vector<TVectorRecord> records;
    ReadWholeFile(contourFile, records);
    bool pending = false;
    TVectorRecord start{};
    for (size_t i = 0; i < records.size(); ++i) {
        const TVectorRecord& r = records[i];
        if (r.Op == op::ContourStart) {
            pending = true;
            start = r;
        } else if (r.Op == op::Point || r.Op == op::Point3D) {
            if (pending) {
                stored.push_back(TVectorRecord2D{start.Op, start.X, start.Y});
                stored.push_back(TVectorRecord2D{r.Op, r.X, r.Y});
                pending = false;
            } else if (i == 0 || r.X != records[i - 1].X || r.Y != records[i - 1].Y) {
                // The comparison is with the record before it in the file, whether or not that one
                // was stored; a repeated point would only add a segment without length.
                stored.push_back(TVectorRecord2D{r.Op, r.X, r.Y});
            }
        }
        // Escape is polled once per 5000 records and once at the last record.
        if ((i + 1) % kReadBlock == 0 || i + 1 == records.size()) {
            if (EscapePressed()) {
                CalcErrorCode = 1;
                return false;
            }
        }
    }
    return true;
}

// The walk over the hatch lines: samples, their heights and the records written.
class ProfileWalk {
public:
    ProfileWalk(const ContourDistanceIndex& index, const std::vector<float>& heights, float length, float step,
                float endHeight, RecordWriter& out)
        : index_(index), heights_(heights), length_(length), step_(step), endHeight_(endHeight), out_(out) {}

    void StartLine(float x, float y) {
        Write(TVectorRecord{op::ContourStart, x, y, 0.0f});
        // Forgetting the last height forces a Point3D record right after the start record, which
        // itself carries no profile height.
        last_ = kNoHeight;
        held_ = false;
        Evaluate(x, y);
        WriteHeld();
    }
    // Samples one hatch segment without its start point, which the call before has already
    // evaluated. The last sample, t = 1, falls exactly on p1.
    void Segment(const TVectorRecord& p0, const TVectorRecord& p1, float step) {
        const float dx = std::fabs(p1.X - p0.X), dy = std::fabs(p1.Y - p0.Y);
        if (dx + dy == 0.0f) return;
        // Each segment starts a fresh run, so a run of equal heights never reaches across a bend
        // and the corner keeps its own records.
        last_ = kNoHeight;
        held_ = false;
        // The count follows the longer axis and rounds up past it, so the spacing on that axis
        // does not exceed step: 10 long with step 3 gives 3 + 1 = 4 samples, 2.5 apart.
        const auto n = static_cast<int32_t>(std::max(dx, dy) / step) + 1;
        for (int32_t i = 1; i <= n; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(n);
            Evaluate(p0.X + t * (p1.X - p0.X), p0.Y + t * (p1.Y - p0.Y));
        }
        WriteHeld();
    }

private:
    float HeightAt(float x, float y) const {
        const float d = index_.Distance(x, y);
        // The index returns the limit itself when no edge is nearer, so this test catches "too
        // far"; the negated form also sends a distance that is not a number to the end height.
        if (!(d < length_)) return endHeight_;
        // The lower table entry is taken without interpolation: d = 0.37 with step 0.1 gives entry
        // 3. The clamp keeps rounding near the profile's end inside the table.
        const auto k = static_cast<size_t>(std::clamp<float>(d / step_, 0.0f, static_cast<float>(heights_.size() - 1)));
        return heights_[k];
    }
    // Thins out equal heights by holding back the latest repeat. For heights 2, 2, 2, 5 the first
    // sample is written, the second is replaced by the third as the held one, and the 5 first
    // releases the third and then writes itself. Without the held record the path would ramp from
    // the first sample to the fourth.
    void Evaluate(float x, float y) {
        const float h = HeightAt(x, y);
        if (h == last_) {
            held_ = true;
            heldX_ = x;
            heldY_ = y;
            return;
        }
        WriteHeld();
        Write(TVectorRecord{op::Point3D, x, y, h});
        last_ = h;
    }
    void WriteHeld() {
        if (!held_) return;
        held_ = false;
        Write(TVectorRecord{op::Point3D, heldX_, heldY_, last_});
    }
    void Write(const TVectorRecord& r) {
        out_.Put(&r);
        if (r.Op == op::ContourStart)
            MoveToWorld(r.X, r.Y);
        else
            LineToWorld(r.X, r.Y);
    }

    // Index, heights and writer are held by reference and must outlive the walk.
    const ContourDistanceIndex& index_;
    const std::vector<float>& heights_;
    float length_, step_, endHeight_;
    RecordWriter& out_;
    float last_ = kNoHeight;
    bool held_ = false;
    float heldX_ = 0, heldY_ = 0;
};

}  // namespace

// ---- The distance search -------------------------------------------------------------------------

ContourDistanceIndex::ContourDistanceIndex(std::vector<TVectorRecord2D> records, float limit)
    : r_(std::move(records)), limit_(limit) {
    // Leaving early keeps nx_ at 0, which tells Distance to search linearly.
    if (r_.size() < 2 || !(limit_ > 0.0f)) return;
    float minX = r_[0].X, maxX = r_[0].X, minY = r_[0].Y, maxY = r_[0].Y;
    for (const auto& p : r_) {
        minX = std::min(minX, float{p.X});
        maxX = std::max(maxX, float{p.X});
        minY = std::min(minY, float{p.Y});
        maxY = std::max(maxY, float{p.Y});
    }
    // An infinite bound cannot be turned into cell numbers, so the grid is left unbuilt here too.
    if (!std::isfinite(minX) || !std::isfinite(maxX) || !std::isfinite(minY) || !std::isfinite(maxY)) return;
    const float span = std::max(maxX - minX, maxY - minY);
    // Cells are at least the limit wide, and wider when the span demands it: limit 5 and span
    // 10230 give 10230 / 1023 = 10, hence 1024 cells on that axis. The last term keeps the divisor
    // away from zero.
    cell_ = std::max({limit_, span / static_cast<float>(kMostCellsPerAxis - 1), 1e-3f});
    minX_ = minX;
    minY_ = minY;
    nx_ = std::min(kMostCellsPerAxis, static_cast<int32_t>((maxX - minX) / cell_) + 1);
    ny_ = std::min(kMostCellsPerAxis, static_cast<int32_t>((maxY - minY) / cell_) + 1);
    const auto cellX = [&](float x) { return std::clamp(static_cast<int32_t>((x - minX_) / cell_), 0, nx_ - 1); };
    const auto cellY = [&](float y) { return std::clamp(static_cast<int32_t>((y - minY_) / cell_), 0, ny_ - 1); };
    // Each record from the second on with its segment (when it has one) goes into every cell
    // its box meets: counted first, then placed.
    std::vector<int32_t> count(static_cast<size_t>(nx_) * static_cast<size_t>(ny_) + 1, 0);
    const auto box = [&](size_t i, int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2) {
        const TVectorRecord2D& p = r_[i];
        // A contour start is its own box; joining it to the record before would cover the jump
        // between two contours, which is no edge.
        const TVectorRecord2D& a = r_[i].Op == op::ContourStart ? r_[i] : r_[i - 1];
        const float ax = a.X, ay = a.Y, px = p.X, py = p.Y;  // packed fields: read by value
        x1 = cellX(std::min(ax, px));
        x2 = cellX(std::max(ax, px));
        y1 = cellY(std::min(ay, py));
        y2 = cellY(std::max(ay, py));
    };
    for (size_t i = 1; i < r_.size(); ++i) {
        int32_t x1, y1, x2, y2;
        box(i, x1, y1, x2, y2);
        for (int32_t y = y1; y <= y2; ++y)
            for (int32_t x = x1; x <= x2; ++x) ++count[static_cast<size_t>(y) * static_cast<size_t>(nx_) + static_cast<size_t>(x) + 1];
    }
    // Counts were entered one slot late, so the running sum yields each cell's first entry: cells
    // with 2, 0 and 3 records hold 0, 2, 0, 3 and become 0, 2, 2, 5.
    for (size_t k = 1; k < count.size(); ++k) count[k] += count[k - 1];
    // Copied before the placing pass, which advances count as its write positions.
    start_ = count;
    items_.resize(static_cast<size_t>(count.back()));
    for (size_t i = 1; i < r_.size(); ++i) {
        int32_t x1, y1, x2, y2;
        box(i, x1, y1, x2, y2);
        for (int32_t y = y1; y <= y2; ++y)
            for (int32_t x = x1; x <= x2; ++x)
                items_[static_cast<size_t>(count[static_cast<size_t>(y) * static_cast<size_t>(nx_) + static_cast<size_t>(x)]++)] =
                    static_cast<uint32_t>(i);
    }
}

// Returns the smaller of best and the distance to record i with its segment. For a segment from
// (0, 0) to (10, 0) and the point (3, 4), u is 0.3, the foot is (3, 0) and the distance 4, which
// beats the 8.06 to the end point. The index must be at least 1, since a line point reads the
// record before it.
float ContourDistanceIndex::Measure(size_t i, float x, float y, float best) const {
    const TVectorRecord2D& p = r_[i];
    if (p.Op != op::ContourStart) {
        const TVectorRecord2D& a = r_[i - 1];
        const float ex = p.X - a.X, ey = p.Y - a.Y;
        const float length2 = ex * ex + ey * ey;
        // A segment without length has no foot and would divide by zero; its end point is still
        // measured below.
        if (length2 > 0.0f) {
            const float u = ((x - a.X) * ex + (y - a.Y) * ey) / length2;
            if (u >= 0.0f && u <= 1.0f) {
                const float d = std::hypot(x - (a.X + u * ex), y - (a.Y + u * ey));
                if (d < best) best = d;
            }
        }
    }
    const float d = std::hypot(x - p.X, y - p.Y);
    return d < best ? d : best;
}

float ContourDistanceIndex::DistanceLinear(float x, float y) const {
    float best = limit_;
    for (size_t i = 1; i < r_.size(); ++i) best = Measure(i, x, y, best);
    return best;
}

float ContourDistanceIndex::Distance(float x, float y) const {
    if (nx_ == 0) return DistanceLinear(x, y);
    // Every record nearer than the limit has its box within the limit of the point; the
    // margin keeps rounding from losing one.
    const float reach = limit_ * 1.001f + 1e-4f;
    const float fx1 = (x - reach - minX_) / cell_, fx2 = (x + reach - minX_) / cell_;
    const float fy1 = (y - reach - minY_) / cell_, fy2 = (y + reach - minY_) / cell_;
    // Tested as floats before any conversion, so a point far outside the grid cannot overflow the
    // cell numbers.
    if (fx2 < 0.0f || fy2 < 0.0f || fx1 >= static_cast<float>(nx_) || fy1 >= static_cast<float>(ny_)) return limit_;
    const int32_t x1 = std::max(0, static_cast<int32_t>(std::floor(fx1)));
    const int32_t x2 = std::min(nx_ - 1, static_cast<int32_t>(fx2));
    const int32_t y1 = std::max(0, static_cast<int32_t>(std::floor(fy1)));
    const int32_t y2 = std::min(ny_ - 1, static_cast<int32_t>(fy2));
    float best = limit_;
    for (int32_t cy = y1; cy <= y2; ++cy)
        for (int32_t cx = x1; cx <= x2; ++cx) {
            const size_t cell = static_cast<size_t>(cy) * static_cast<size_t>(nx_) + static_cast<size_t>(cx);
            // A record lying in several cells may be measured repeatedly, which does not change
            // the minimum.
            for (int32_t k = start_[cell]; k < start_[cell + 1]; ++k) best = Measure(items_[static_cast<size_t>(k)], x, y, best);
        }
    return best;
}

// ---- ContourToH2R ------------------------------------------------------------------------------------

void ContourToH2R(const std::string& contourFile, const std::string& hatchFile, const std::string& targetFile,
                  float spacing, float stepFactor) {
    ClearStatusLine();
    CalcErrorCode = 0;
    std::string hatch = hatchFile;
    if (hatch.empty()) {
        std::vector<TVectorRecord> contours;
        ReadWholeFile(contourFile, contours);
        if (contours.size() < 4) return;
        std::vector<TVectorRecord2D> flat;
        flat.reserve(contours.size());
        for (const auto& r : contours) flat.push_back(TVectorRecord2D{r.Op, r.X, r.Y});
        const std::string source = WorkFilePath(kH2RContourFile);
        hatch = WorkFilePath(kH2RHatchFile);
        RecordWriter w(sizeof(TVectorRecord2D), kReadBlock);
        if (!w.Create(source)) {
            CalcErrorCode = kHatchBadData + kHatchErrorOffset;
            return;
        }
        w.PutMany(flat.data(), flat.size());
        // The file has to be closed before HatchContourFile reads it by name.
        w.Close();
        THatchParams params{};
        params.BoxFromData = 1;
        params.LinkLines = 1;
        params.Spacing = spacing;
        params.EndDistance = 0.1f * spacing;
        uint8_t error = 0;
        HatchContourFile(source, hatch, kHatchPen, params, error);
        if (error != 0) {
            CalcErrorCode = error + kHatchErrorOffset;
            return;
        }
    }

    std::vector<TVectorRecord2D> stored;
    // On Escape the target has not been opened yet, so it stays untouched.
    if (!CollectContourPoints(contourFile, stored)) return;

    std::vector<float> heights(static_cast<size_t>(kProfileHeights));
    float length = 0, step = 1, endHeight = 0;
    LoadProfileHeights(WorkFilePath(kProfilePathFile), heights.data(), length, step, endHeight);
    // HeightAt divides by the step, so a zero, negative or undefined one is replaced.
    if (!(step > 0.0f)) step = 1.0f;
    // The points are moved into the index, and stored must not be used afterwards. With a profile
    // length of 0 no distance is below the limit, and every sample gets the end height.
    const ContourDistanceIndex index(std::move(stored), length);

    // The hatch lines, 9-byte records for ".H2R" files (Z 0).
    std::vector<TVectorRecord> lines;
    if (EndsWithH2R(hatch)) {
        std::vector<TVectorRecord2D> flat;
        ReadWholeFile(hatch, flat);
        lines.reserve(flat.size());
        for (const auto& p : flat) lines.push_back(TVectorRecord{p.Op, p.X, p.Y, 0.0f});
    } else {
        ReadWholeFile(hatch, lines);
    }

    RecordWriter out(sizeof(TVectorRecord), kOutputBlock);
    if (!out.OpenAppend(targetFile)) return;
    SetDrawMode(platform::R2_COPYPEN, CurrentLayerPen());
    StartProgress(static_cast<int32_t>(lines.size()));
    ProfileWalk walk(index, heights, length, step, endHeight, out);
    const float sampling = 1.01f * spacing;
    for (size_t i = 0; i < lines.size(); ++i) {
        const TVectorRecord& r = lines[i];
        if (r.Op == op::ContourStart) {
            walk.StartLine(r.X, r.Y);
        } else if ((r.Op == op::Point || r.Op == op::Point3D) && i > 0) {
            const TVectorRecord& p0 = lines[i - 1];
            // The factor counts on level lines only: spacing 2 and factor 3 allow 6.06 between
            // samples there, but 1.01 on a sloped line.
            const float sampleStep = p0.Z == r.Z ? sampling * stepFactor : sampling / 2.0f;
            // A step of zero or less is skipped, because Segment divides by it.
            if (sampleStep > 0.0f) walk.Segment(p0, r, sampleStep);
        }
        UpdateProgress(static_cast<int32_t>(i + 1));
        if (EscapePressed()) {
            CalcErrorCode = 1;
            // Leaves only the loop, so the writer is still closed and the drawing mode reset.
            break;
        }
    }
    out.Close();
    SetCopyMode();
}

}  // namespace zevo
