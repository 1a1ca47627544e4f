// Timed routines: C++20 coroutines that a component starts and the world resumes once a frame.
//
//     Routine alert() {
//         while (!panel->activeSelf()) {
//             co_await seconds(0.25f);        // scaled time: stops while the time scale is 0
//             co_await until([&] { return isFocus; });   // tested once a frame
//             co_await nextFrame();
//         }
//     }
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

#include "engine/core/portability.h"

namespace velmoro::engine {

using RoutineHandle = std::uint64_t;
inline constexpr RoutineHandle kNoRoutine = 0;

// What a suspended routine waits for.
struct RoutineWait {
    enum class Kind { None, ScaledSeconds, RealSeconds, Until, NextFrame };
    Kind kind = Kind::None;
    float seconds = 0.0f;
    std::function<bool()> condition;
};

class Routine {
  public:
    struct promise_type {
        RoutineWait wait;
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    // Hands the coroutine over to whoever runs it.
    Handle release() { return std::exchange(handle_, {}); }

  private:
    void reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

// The awaitable that every wait below returns: it records the wait in the promise.
struct RoutineAwait {
    RoutineWait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept { h.promise().wait = std::move(wait); }
    void await_resume() const noexcept {}
};

// Waits this many seconds of scaled time.
inline RoutineAwait seconds(float s) {
    return {RoutineWait{RoutineWait::Kind::ScaledSeconds, s, {}}};
}
// Waits this many seconds of unscaled time.
inline RoutineAwait realSeconds(float s) {
    return {RoutineWait{RoutineWait::Kind::RealSeconds, s, {}}};
}
// Waits until the condition holds; it is tested once a frame, the first time on the next frame.
inline RoutineAwait until(std::function<bool()> condition) {
    return {RoutineWait{RoutineWait::Kind::Until, 0.0f, std::move(condition)}};
}
// Waits for the next frame.
inline RoutineAwait nextFrame() {
    return {RoutineWait{RoutineWait::Kind::NextFrame, 0.0f, {}}};
}

}  // namespace velmoro::engine
