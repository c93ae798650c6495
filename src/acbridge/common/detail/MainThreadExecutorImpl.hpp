#pragma once
// The executor over the host's "call me back from the event loop", and the process-runner stub.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "acbridge/common/MainThreadExecutor.hpp"

namespace QV::Host {
class EventLoop;
}

namespace QV::AcBridge::detail {

// The service and version under which the host calls the add-on back to drain the queue.
inline constexpr std::string_view kWakeService = "QVEL";
inline constexpr std::int32_t kWakeVersion = 1;

class EventLoopExecutor final : public Core::Threads::IMainThreadExecutor {
public:
    // `retryAfter`: when the host refuses a wake-up, it is asked again after this delay (and on
    // every later post) until it accepts, so queued work never waits for a post that may not come.
    explicit EventLoopExecutor(Host::EventLoop& loop,
                               std::chrono::milliseconds retryAfter = std::chrono::milliseconds(250));
    ~EventLoopExecutor() override;
    EventLoopExecutor(const EventLoopExecutor&) = delete;
    EventLoopExecutor& operator=(const EventLoopExecutor&) = delete;

    void post(std::function<void()> task) override;
    // Kept by the timer thread, then posted like any task; a delayed task still waiting when the
    // executor is destroyed is dropped unrun.
    void postAfter(std::chrono::milliseconds delay, std::function<void()> task) override;

    // Main thread only, from the handler the host calls for kWakeService / kWakeVersion.
    void drain();

    std::size_t queued() const;

private:
    bool requestWake();
    void armRetry();
    void startTimerLocked();
    void timerLoop();

    Host::EventLoop& loop_;
    const std::chrono::milliseconds retryAfter_;

    mutable std::mutex queueMutex_;
    std::vector<std::function<void()>> queue_;
    std::atomic<bool> wakePending_{false};

    std::mutex timerMutex_;
    std::condition_variable timerCv_;
    bool retryArmed_ = false;
    std::chrono::steady_clock::time_point retryAt_{};
    // Delayed tasks by due time; equal times keep their posting order.
    std::multimap<std::chrono::steady_clock::time_point, std::function<void()>> delayed_;
    bool stopping_ = false;
    std::thread timer_;
};

class GsProcessRunner final : public Core::IProcessRunner {
public:
    Core::Result<std::int64_t> spawn(const std::vector<std::string>& arguments) override;
    Core::Result<int> wait(std::int64_t process) override;
    Core::Status kill(std::int64_t process) override;
    Core::Result<std::string> readStdoutLine(std::int64_t process) override;
};

}  // namespace QV::AcBridge::detail
