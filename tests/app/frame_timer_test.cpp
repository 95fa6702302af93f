// The frame timer on a fake clock: owed ticks, the frame cap, the limits and
// restarts.
#include <gtest/gtest.h>

#include <vector>

#include "app/frame_timer.h"

namespace zorvik {
namespace {

constexpr int64_t kMs = 1'000'000;

// Time moves only by sleeps and by the work each frame is said to take.
class FakeClock : public TimerClock {
public:
    int64_t NowNanos() override { return now; }
    void SleepMillis(int32_t ms) override {
        sleeps.push_back(ms);
        now += int64_t{ms} * kMs;
    }
    int64_t now = 1000 * kMs;
    std::vector<int32_t> sleeps;
};

struct Timed {
    FakeClock clock;
    FrameTimer timer{clock};
    int frames = 0;
    int ticks = 0;
    int64_t workNanos = 0;  // what every frame takes
    Timed() {
        timer.OnTimer = [this] {
            ++frames;
            clock.now += workNanos;
            timer.Process();
        };
        timer.OnProcess = [this] { ++ticks; };
        timer.SetEnabled(true);
    }
    // Runs idle calls; returns the ticks they ran.
    int Run(int idleCalls) {
        const int before = ticks;
        for (int i = 0; i < idleCalls; ++i) timer.Idle();
        return ticks - before;
    }
};

TEST(FrameTimer, FastFramesAreCappedAndRunThirtyTicksASecond) {
    Timed t;
    t.workNanos = 2 * kMs;
    t.Run(1);
    EXPECT_EQ(t.ticks, 0);  // the first frame owes nothing
    const int64_t start = t.clock.now;
    const int ticks = t.Run(300);
    const double seconds = double(t.clock.now - start) / 1e9;
    // Each frame sleeps what is left of 33.3 ms in whole milliseconds.
    EXPECT_EQ(t.clock.sleeps.back(), 31);
    EXPECT_NEAR(300 / seconds, 30.0, 0.5);
    EXPECT_NEAR(ticks / seconds, 30.0, 0.2);
}

TEST(FrameTimer, SlowFramesCatchUpWithUpToThirtyTwoTicks) {
    struct Row {
        int64_t work;
        int ticksPerFrame;
    };
    // 200 ms is 6 ticks of 33.3 ms; 1.5 s would be 45, capped at 32; 2048 ms
    // and more count as no time at all.
    for (Row r : {Row{200 * kMs, 6}, Row{1500 * kMs, 32}, Row{2048 * kMs, 0}, Row{5000 * kMs, 0}}) {
        Timed t;
        t.workNanos = r.work;
        t.Run(1);
        EXPECT_EQ(t.Run(1), r.ticksPerFrame) << r.work / kMs << " ms";
        EXPECT_EQ(t.Run(1), r.ticksPerFrame) << r.work / kMs << " ms";
    }
}

// 50 ms frames owe 1.5 ticks each: the half carries to the next frame. A
// frame's time is measured at the next frame's start.
TEST(FrameTimer, FractionsOfTicksAccumulate) {
    Timed t;
    t.timer.MaxFPS = 1000;  // no sleeping
    t.workNanos = 50 * kMs;
    std::vector<int> perFrame;
    for (int i = 0; i < 5; ++i) perFrame.push_back(t.Run(1));
    EXPECT_EQ(perFrame, (std::vector<int>{0, 1, 2, 1, 2}));
    EXPECT_EQ(t.timer.Accumulator(), 0);
}

TEST(FrameTimer, RestartKeepsTheFractionAndDropsTheTimeSpent) {
    Timed t;
    t.timer.MaxFPS = 1000;
    t.workNanos = 50 * kMs;
    t.Run(2);
    EXPECT_EQ(t.timer.Accumulator(), int64_t{1} << (FrameTimer::kFractionBits - 1));  // half a tick owed
    t.clock.now += 900 * kMs;  // a long load
    t.timer.Restart();
    EXPECT_EQ(t.Run(1), 0);  // the load costs nothing
    EXPECT_EQ(t.Run(1), 2);  // 1.5 + 0.5
}

TEST(FrameTimer, DisabledTimerOnlySleeps) {
    Timed t;
    t.timer.SetEnabled(false);
    t.Run(3);
    EXPECT_EQ(t.frames, 0);
    EXPECT_EQ(t.clock.sleeps, (std::vector<int32_t>{5, 5, 5}));
    // Enabled again with a restart, as after reactivation: no catch-up.
    t.timer.SetEnabled(true);
    t.timer.Restart();
    t.workNanos = 2 * kMs;
    EXPECT_EQ(t.Run(2), 0);
    EXPECT_EQ(t.frames, 2);
}

}  // namespace
}  // namespace zorvik
