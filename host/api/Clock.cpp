#include "api/Clock.hpp"

#include <chrono>

namespace QV::Host {

std::int64_t Clock::steadyNanos() const {
    if (manual_.load()) return steady_.load();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::int64_t Clock::systemMillis() const {
    if (manual_.load()) return system_.load();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void Clock::setManual(std::int64_t steadyNanos, std::int64_t systemMillis) {
    steady_.store(steadyNanos);
    system_.store(systemMillis);
    manual_.store(true);
}

void Clock::advance(std::int64_t nanos) {
    steady_.fetch_add(nanos);
    system_.fetch_add(nanos / 1'000'000);
}

void Clock::setReal() { manual_.store(false); }

}  // namespace QV::Host
