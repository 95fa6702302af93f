#include "app/frame_timer.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace zorvik {

int64_t SystemClock::NowNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void SystemClock::SleepMillis(int32_t ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

namespace {

constexpr int64_t kNanosPerMilli = 1'000'000;
// 2048 ms with 20 fractional bits no longer fits a signed 32-bit value.
constexpr int64_t kLongestGapNanos = 2048 * kNanosPerMilli;

int32_t FixedMillis(int64_t nanos) {
    if (nanos <= 0 || nanos >= kLongestGapNanos) return 0;
    return static_cast<int32_t>((nanos << FrameTimer::kFractionBits) / kNanosPerMilli);
}

}  // namespace

void FrameTimer::Restart() {
    last_ = clock_.NowNanos();
    measured_ = true;
}

void FrameTimer::Idle() {
    const int64_t now = clock_.NowNanos();
    const int64_t start = measured_ ? last_ : now;
    int32_t elapsed = FixedMillis(now - start);
    last_ = now;
    measured_ = true;
    if (!enabled_) {
        clock_.SleepMillis(5);
        return;
    }
    // The sleep belongs to this frame: the frame is measured again after it,
    // so the next frame counts from the moment it really starts.
    const int64_t period = (int64_t{1000} << kFractionBits) / std::max(MaxFPS, 1);
    if (elapsed < period) {
        clock_.SleepMillis(static_cast<int32_t>((period - elapsed) >> kFractionBits));
        last_ = clock_.NowNanos();
        elapsed = FixedMillis(last_ - start);
    }
    if (!firstFrame_) {
        const int64_t owed = int64_t{elapsed} * Speed / 1000;
        accumulator_ += std::min(owed, int64_t{kMaxTicksPerFrame} << kFractionBits);
    }
    firstFrame_ = false;
    if (OnTimer) OnTimer();
}

void FrameTimer::Process() {
    const int64_t whole = accumulator_ >> kFractionBits;
    accumulator_ &= (int64_t{1} << kFractionBits) - 1;
    for (int64_t i = 0; i < whole; ++i)
        if (OnProcess) OnProcess();
}

}  // namespace zorvik
