// Whole milliseconds since a start taken from the monotonic clock. With
// auto-restart, each reading also makes now the new start, so successive
// readings add up to the total time passed.
#pragma once

#include <chrono>
#include <cstdint>

class ElapsedTimer {
public:
    explicit ElapsedTimer(bool autoRestart) : autoRestart_(autoRestart), start_(Clock::now()) {}

    std::int64_t elapsed()
    {
        const Clock::time_point now = Clock::now();
        const auto passed = std::chrono::duration_cast<std::chrono::milliseconds>(now - start_);
        if (autoRestart_) {
            // Keep the part below a millisecond so that no time is lost between readings.
            start_ += passed;
        }
        return passed.count();
    }

private:
    using Clock = std::chrono::steady_clock;
    bool autoRestart_;
    Clock::time_point start_;
};
