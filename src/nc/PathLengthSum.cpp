/*
 * Adds up a path length late: cuts and arcs wait in vectors until Settle replays them in order of
 * arrival into exact_ and sets the estimate to the same value. Reading the total, a Below the
 * estimate cannot decide and a full set of pending terms all lead to Settle. The memory for points
 * passes from one sum to the next through a single static room guarded by a mutex.
 */
#include "nc/PathLengthSum.h"

#include <bit>
#include <cmath>
#include <mutex>


namespace zevo {

struct PathLengthSum::KeptRoom {
    std::mutex lock;
    std::vector<Point> points;
};

PathLengthSum::KeptRoom& PathLengthSum::Kept() {
    static KeptRoom room;
    return room;
}

PathLengthSum::~PathLengthSum() {
    if (points_.capacity() == 0) return;
    // The room must be handed on empty, since a point left in it would count as a cut of the next
    // sum.
    points_.clear();
    KeptRoom& kept = Kept();
    const std::lock_guard<std::mutex> held(kept.lock);
    if (kept.points.capacity() < points_.capacity()) kept.points.swap(points_);
}

PathLengthSum& PathLengthSum::operator=(double value) {
    exact_ = value;
    estimate_ = value;
    estimateHolds_ = value >= 0.0;
    points_.clear();
    breaks_.clear();
    arcs_.clear();
    pendingCount_ = 0;
    // Makes the next cut record its own start, so that it is not measured from the old
    // settledEnd_.
    chained_ = false;
    return *this;
}

PathLengthSum::operator double() const {
    Settle();
    return exact_;
}

void PathLengthSum::MakeRoom() {
    if (points_.capacity() == 0) {
        KeptRoom& kept = Kept();
        const std::lock_guard<std::mutex> held(kept.lock);
        points_.swap(kept.points);
    }
    if (pendingCount_ == kMostPending) Settle();
}

PathLengthSum& PathLengthSum::operator+=(double length) {
    if (pendingCount_ == kMostPending) Settle();
    breaks_.push_back(Break{points_.size(), Point{}, true});
    arcs_.push_back(length);
    ++pendingCount_;
    estimate_ += length;
    if (!(length >= 0.0)) estimateHolds_ = false;
    return *this;
}

void PathLengthSum::Settle() const {
    double total = exact_;
    size_t arc = 0;
    size_t next = 0;  // the next break
    float lastX = std::bit_cast<float>(settledEnd_.x), lastY = std::bit_cast<float>(settledEnd_.y);
    const auto takeBreaksBefore = [&](size_t index) {
        // Breaks can share an index: a cut, an arc and a cut starting elsewhere give indexes 0, 1
        // and 1.
        for (; next < breaks_.size() && breaks_[next].index == index; ++next) {
            const Break& b = breaks_[next];
            if (b.arc) {
                total += arcs_[arc++];
            } else {
                lastX = std::bit_cast<float>(b.start.x);
                lastY = std::bit_cast<float>(b.start.y);
            }
        }
    };
    for (size_t i = 0; i < points_.size(); ++i) {
        takeBreaksBefore(i);
        const float x = std::bit_cast<float>(points_[i].x), y = std::bit_cast<float>(points_[i].y);
        const long double dx = static_cast<long double>(x) - static_cast<long double>(lastX);
        const long double dy = static_cast<long double>(y) - static_cast<long double>(lastY);
        total = static_cast<double>(static_cast<long double>(total) + std::sqrt(dx * dx + dy * dy));
        lastX = x;
        lastY = y;
    }
    takeBreaksBefore(points_.size());  // the arcs after the last cut
    // With only arcs pending the former end stays, as a chained cut may still start there.
    if (!points_.empty()) settledEnd_ = points_.back();
    points_.clear();
    breaks_.clear();
    arcs_.clear();
    pendingCount_ = 0;
    exact_ = total;
    estimate_ = total;
    estimateHolds_ = total >= 0.0;
}

bool PathLengthSum::SettledBelow(double limit) const {
    Settle();
    return exact_ < limit;
}

}  // namespace zevo
