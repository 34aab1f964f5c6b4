#pragma once

namespace zevo {

// Sets a cell for the length of a scope and gives it back its value from before, however
// the scope ends: the loops that publish what their repaint routine draws nest (a workspace
// inside a workspace), so each puts back the outer one's.
template <typename T>
class TScopedValue {
public:
    TScopedValue(T& cell, T value) : cell_(cell), outer_(cell) { cell_ = value; }
    ~TScopedValue() { cell_ = outer_; }
    TScopedValue(const TScopedValue&) = delete;
    TScopedValue& operator=(const TScopedValue&) = delete;

private:
    T& cell_;
    T outer_;
};

}  // namespace zevo
