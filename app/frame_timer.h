// The frame timer: a fixed number of logic ticks per second and a capped
// number of frames, run from the idle loop on the window's thread.
//
// Every idle call measures the time since the previous call in milliseconds
// with 20 fractional bits, sleeps away what is left of the frame period,
// turns the measured time into owed ticks (at most 32 per frame) and calls
// the frame handler, whose process step runs the whole ticks owed and keeps
// the fraction. Restarting the measurement after a long operation makes that
// operation cost no catch-up ticks.
#pragma once

#include <cstdint>
#include <functional>

namespace zorvik {

// Where the timer gets its time and how it sleeps; tests substitute their own.
class TimerClock {
public:
    virtual ~TimerClock() = default;
    // A monotonic time in nanoseconds.
    virtual int64_t NowNanos() = 0;
    virtual void SleepMillis(int32_t ms) = 0;
};

// The steady clock and a real sleep.
class SystemClock : public TimerClock {
public:
    int64_t NowNanos() override;
    void SleepMillis(int32_t ms) override;
};

// What the shell and the scene do with the timer.
class TimerControl {
public:
    virtual ~TimerControl() = default;
    virtual bool Enabled() const = 0;
    virtual void SetEnabled(bool enabled) = 0;
    // The next elapsed time counts from now; the owed fraction of a tick stays.
    virtual void Restart() = 0;
};

class FrameTimer : public TimerControl {
public:
    static constexpr int kFractionBits = 20;
    static constexpr int32_t kMaxTicksPerFrame = 32;

    explicit FrameTimer(TimerClock& clock) : clock_(clock) {}

    int32_t Speed = 30;   // ticks per second
    int32_t MaxFPS = 30;  // frames per second at most
    // Called once per frame; it calls Process() to run the ticks owed.
    std::function<void()> OnTimer;
    // Called once per tick.
    std::function<void()> OnProcess;

    bool Enabled() const override { return enabled_; }
    void SetEnabled(bool enabled) override { enabled_ = enabled; }
    void Restart() override;

    // One call of the idle loop.
    void Idle();
    // Runs OnProcess once for every whole tick owed and keeps the fraction.
    void Process();

    // Owed ticks with kFractionBits fractional bits.
    int64_t Accumulator() const { return accumulator_; }

private:
    TimerClock& clock_;
    bool enabled_ = false;
    bool measured_ = false;   // a previous measurement exists
    bool firstFrame_ = true;  // no frame has counted ticks yet
    int64_t last_ = 0;
    int64_t accumulator_ = 0;
};

}  // namespace zorvik
