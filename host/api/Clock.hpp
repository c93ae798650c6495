#pragma once
// The host's clock. Real time by default; tests switch it to manual and move it themselves.

#include <atomic>
#include <cstdint>

namespace QV::Host {

class Clock {
public:
    // Monotonic nanoseconds (std::chrono::steady_clock unless manual).
    std::int64_t steadyNanos() const;
    // Milliseconds since 1970-01-01 UTC (the system clock unless manual).
    std::int64_t systemMillis() const;

    // Freezes the clock at the given readings; `advance` then moves both.
    void setManual(std::int64_t steadyNanos, std::int64_t systemMillis);
    void advance(std::int64_t nanos);
    void setReal();
    bool manual() const { return manual_.load(); }

private:
    std::atomic<bool> manual_{false};
    std::atomic<std::int64_t> steady_{0};
    std::atomic<std::int64_t> system_{0};
};

}  // namespace QV::Host
