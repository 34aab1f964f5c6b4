#include "nc/PathLengthSum.h"

#include <cmath>
#include <mutex>

#include "nc/NcGeneratorState.h"

namespace zevo {

struct PathLengthSum::KeptRoom {
    std::mutex lock;
    std::vector<Term> terms;
};

PathLengthSum::KeptRoom& PathLengthSum::Kept() {
    static KeptRoom room;
    return room;
}

PathLengthSum::~PathLengthSum() {
    if (pending_.capacity() == 0) return;
    pending_.clear();
    KeptRoom& kept = Kept();
    const std::lock_guard<std::mutex> held(kept.lock);
    if (kept.terms.capacity() < pending_.capacity()) kept.terms.swap(pending_);
}

PathLengthSum& PathLengthSum::operator=(double value) {
    exact_ = value;
    estimate_ = value;
    estimateHolds_ = value >= 0.0;
    pending_.clear();
    arcs_.clear();
    return *this;
}

PathLengthSum::operator double() const {
    Settle();
    return exact_;
}

void PathLengthSum::MakeRoom() {
    if (pending_.capacity() == 0) {
        KeptRoom& kept = Kept();
        const std::lock_guard<std::mutex> held(kept.lock);
        pending_.swap(kept.terms);
    }
    if (pending_.size() == kMostPending) Settle();
}

PathLengthSum& PathLengthSum::operator+=(double length) {
    Push(Term{0.0f, 0.0f, kNoPosition, 0.0f}, length);
    arcs_.push_back(length);
    if (!(length >= 0.0)) estimateHolds_ = false;
    return *this;
}

void PathLengthSum::Settle() const {
    double total = exact_;
    size_t arc = 0;
    for (const Term& t : pending_) {
        if (t.lastX == kNoPosition) {
            total += arcs_[arc++];
            continue;
        }
        const long double dx = static_cast<long double>(t.x) - static_cast<long double>(t.lastX);
        const long double dy = static_cast<long double>(t.y) - static_cast<long double>(t.lastY);
        total = static_cast<double>(static_cast<long double>(total) + std::sqrt(dx * dx + dy * dy));
    }
    pending_.clear();
    arcs_.clear();
    exact_ = total;
    estimate_ = total;
    estimateHolds_ = total >= 0.0;
}

bool PathLengthSum::SettledBelow(double limit) const {
    Settle();
    return exact_ < limit;
}

}  // namespace zevo
