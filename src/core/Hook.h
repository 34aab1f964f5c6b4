// Hooks: calls that cross the layer order upwards, and the test seams.
//
// A folder includes only itself and the folders below it (docs/layers.md). Where a
// routine must call a routine of a folder above it, the caller declares a Hook beside
// itself and calls it like a function; the owner of the routine fills the hook in its
// Register...Hooks routine, which the program's start and the test fixture call. An
// empty hook, and a hook whose owner is not built yet, runs its stand-in: the routine
// given at its definition, or, without one, nothing (a result is its type's zero value:
// false, 0, an empty string).
//
// A TestSeam is the same cell around a routine of the caller's own folder or one below
// it, which the program always calls through the seam so that a test can put its own
// routine in: the seam starts with the real routine, a test assigns its replacement and
// assigning nullptr gives the real routine back.
//
// Hooks are wiring, not state: no Reset routine touches them.
#pragma once

#include <type_traits>
#include <utility>

namespace zevo {

template <typename Signature>
class Hook;

template <typename R, typename... Args>
class Hook<R(Args...)> {
public:
    using Routine = R (*)(Args...);

    constexpr Hook() = default;
    // A hook whose stand-in (or, for a test seam, whose real routine) is the routine.
    constexpr explicit Hook(Routine standIn) : standIn_(standIn), routine_(standIn) {}

    // Fills the hook; nullptr puts the stand-in back.
    constexpr Hook& operator=(Routine routine) {
        routine_ = routine ? routine : standIn_;
        return *this;
    }
    Hook(const Hook&) = delete;
    Hook& operator=(const Hook&) = delete;

    // True when the owner filled the hook (it does not run its stand-in).
    [[nodiscard]] constexpr bool IsFilled() const { return routine_ != nullptr && routine_ != standIn_; }

    // True when the hook holds this routine.
    friend constexpr bool operator==(const Hook& hook, Routine routine) { return hook.routine_ == routine; }

    R operator()(Args... args) const {
        if (routine_) return routine_(std::forward<Args>(args)...);
        if constexpr (!std::is_void_v<R>) return R{};
    }

private:
    Routine standIn_ = nullptr;
    Routine routine_ = nullptr;
};

// A routine of the caller's folder or below that tests may replace (see above).
template <typename Signature>
using TestSeam = Hook<Signature>;

}  // namespace zevo
