#include "exchange/FilledDrawing.h"

#include <algorithm>
#include <cmath>

#include "core/Colours.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "ui/Questions.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewTransform.h"

namespace zevo {

namespace {

// Crossings outside this X range are left out of the spans.
constexpr float kLowestCrossing = -9999.0f;
constexpr float kHighestCrossing = 10000.0f;
constexpr int kMaxRaises = 6;

bool IsLine(uint8_t o) { return o == op::Point || o == op::Point3D; }

struct Edge {
    float X1, Y1, X2, Y2;
    float Top, Bottom;
};

// Stage 1: the edges of the contours, sorted by their top Y (highest first).
std::vector<Edge> CollectEdges(const std::vector<TVectorRecord>& records, float& top, float& bottom) {
    std::vector<Edge> edges;
    edges.reserve(records.size());
    top = -INFINITY;
    bottom = INFINITY;
    for (size_t i = 1; i < records.size(); ++i) {
        if (!IsLine(records[i].Op)) continue;
        // The records are packed: their fields are taken by value.
        const float ax = records[i - 1].X, ay = records[i - 1].Y, bx = records[i].X, by = records[i].Y;
        if (!std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(bx) || !std::isfinite(by)) continue;
        edges.push_back(Edge{ax, ay, bx, by, std::max(ay, by), std::min(ay, by)});
        top = std::max(top, edges.back().Top);
        bottom = std::min(bottom, edges.back().Bottom);
    }
    std::sort(edges.begin(), edges.end(), [](const Edge& l, const Edge& r) { return l.Top > r.Top; });
    return edges;
}

// Stage 2: the crossings of the active edges with y (strictly inside each edge); false
// when y meets a corner of one of them.
bool Crossings(const std::vector<const Edge*>& active, float y, std::vector<float>& xs) {
    xs.clear();
    bool clean = true;
    for (const Edge* e : active) {
        if (e->Y1 == y || e->Y2 == y) clean = false;
        if (y <= e->Bottom || y >= e->Top) continue;
        const float t = (y - e->Y1) / (e->Y2 - e->Y1);
        if (t > 0.0f && t < 1.0f) xs.push_back(e->X1 + t * (e->X2 - e->X1));
    }
    return clean;
}

}  // namespace

bool ColourOfRecord(const TVectorRecord& record, uint16_t& colour) {
    if (record.Op == op::PenChange && record.X >= 0 && record.X <= 50) {
        colour = GetPenColour(std::min<int16_t>(static_cast<int16_t>(record.X), MaxLayer));
        return true;
    }
    if (record.Op == op::ToolBall) {
        colour = GetColourRecordColour(record);
        return true;
    }
    return false;
}

bool FillClosedContours(const std::vector<TVectorRecord>& records) {
    if (records.size() < 2 || !(ViewScaleY > 0.0f)) return true;
    float top = 0, bottom = 0;
    const std::vector<Edge> edges = CollectEdges(records, top, bottom);
    if (edges.empty()) return true;
    const float pixel = 1.0f / ViewScaleY;
    float y = std::min(top, ViewMaxY);
    const float last = std::max(bottom, ViewMinY);

    std::vector<const Edge*> active;
    std::vector<float> xs;
    size_t next = 0;
    int lines = 0;
    while (y >= last) {
        // Edges reaching down to y join; edges wholly above it leave.
        while (next < edges.size() && edges[next].Top >= y) active.push_back(&edges[next++]);
        std::erase_if(active, [y](const Edge* e) { return e->Bottom > y; });

        float yy = y;
        for (int raise = 0;; ++raise) {
            // The last raise is taken as it is, also when it still meets a corner.
            const bool clean = Crossings(active, yy, xs);
            if ((clean && xs.size() % 2 == 0) || raise == kMaxRaises) break;
            yy += pixel / 20.0f;
        }

        // Stage 3: spans between every odd and the next even crossing.
        std::sort(xs.begin(), xs.end());
        bool open = false;
        float from = 0;
        for (float x : xs) {
            if (x < kLowestCrossing || x > kHighestCrossing) continue;
            if (open) {
                MoveToWorld(from, yy);
                LineToWorld(x, yy);
            } else {
                from = x;
            }
            open = !open;
        }
        y = yy - pixel;
        // Escape is polled every 64 scan lines.
        if ((++lines & 63) == 0 && EscapePressed()) return false;
    }
    return true;
}

namespace {

// The walk of the file: the contour being collected, the closed contours of the colour.
class FilledWalk {
public:
    explicit FilledWalk(bool colouredPens) : coloured_(colouredPens) {}

    void Record(const TVectorRecord& r) {
        if (r.Op == op::ContourStart) {
            move_ = r;
            haveMove_ = true;
            return;
        }
        if (IsLine(r.Op)) {
            if (haveMove_) {
                CloseContour();
                contour_.push_back(move_);
                haveMove_ = false;
            }
            contour_.push_back(r);
            return;
        }
        uint16_t colour = 0;
        if (ColourOfRecord(r, colour)) {
            Finish();
            SetColour(colour);
        }
    }

    bool Stopped() const { return stopped_; }
    void Stop() { stopped_ = true; }

    void SetColour(uint16_t colour) {
        SetDrawColour(coloured_ ? colour : kColourBlack);
        SetLineStyle(0, 0xFFFF, 1);
    }

    // Closes the contour and fills everything collected; an Escape in the fill stops the
    // walk.
    void Finish() {
        CloseContour();
        if (!FillClosedContours(closed_)) stopped_ = true;
        closed_.clear();
    }

private:
    void CloseContour() {
        if (contour_.size() >= 2) {
            const TVectorRecord& s = contour_.front();
            const TVectorRecord& e = contour_.back();
            if (contour_.size() > 2 && std::hypot(e.X - s.X, e.Y - s.Y) <= kCloseTolerance) {
                closed_.insert(closed_.end(), contour_.begin(), contour_.end());
                if (e.X != s.X || e.Y != s.Y) closed_.push_back(TVectorRecord{op::Point, s.X, s.Y, s.Z});
            } else {
                for (const TVectorRecord& r : contour_) {
                    if (r.Op == op::ContourStart) MoveToWorld(r.X, r.Y);
                    else LineToWorld(r.X, r.Y);
                }
            }
        }
        contour_.clear();
    }

    bool coloured_;
    bool stopped_ = false;
    TVectorRecord move_{};
    bool haveMove_ = false;
    std::vector<TVectorRecord> contour_;
    std::vector<TVectorRecord> closed_;
};

}  // namespace

void DrawVectorFileFilled(const std::string& name, bool colouredPens) {
    if (GetRecordCount(name) <= 1) return;
    SetCopyMode();
    SetDrawColour(kColourBlack);
    SetLineStyle(0, 0xFFFF, 1);
    RecordBufferHold hold;
    uint8_t channel = 0;
    OpenChannel(name, 1, channel, 0);
    if (channel == 0) return;
    FilledWalk walk(colouredPens);
    uint16_t read = 0;
    do {
        ReadChannel(channel, kBlockRecords, read);
        for (uint16_t i = 0; i < read && !walk.Stopped(); ++i) walk.Record(RecordBuffer[i]);
        if (!walk.Stopped() && EscapePressed()) walk.Stop();
    } while (read == kBlockRecords && !walk.Stopped());
    CloseChannel(channel);
    if (!walk.Stopped()) walk.Finish();
}

}  // namespace zevo
