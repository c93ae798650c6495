#include "acbridge/common/detail/MainThreadExecutorImpl.hpp"

#include <exception>
#include <utility>

#include "api/EventLoop.hpp"
#include "core/Log.hpp"

namespace QV::AcBridge::detail {

namespace {
constexpr std::string_view kCategory = "acbridge.eventloop";
}

EventLoopExecutor::EventLoopExecutor(Host::EventLoop& loop, std::chrono::milliseconds retryAfter)
    : loop_(loop), retryAfter_(retryAfter) {}

EventLoopExecutor::~EventLoopExecutor() {
    {
        std::lock_guard lock(timerMutex_);
        stopping_ = true;
    }
    timerCv_.notify_all();
    if (timer_.joinable()) timer_.join();
    // Queued and delayed tasks are destroyed with their containers, never run.
}

bool EventLoopExecutor::requestWake() {
    return loop_.requestWake(kWakeService, kWakeVersion, 0) == Host::kOk;
}

void EventLoopExecutor::post(std::function<void()> task) {
    {
        std::lock_guard lock(queueMutex_);
        queue_.push_back(std::move(task));
    }
    // One outstanding wake-up serves every post made before the drain it triggers.
    if (wakePending_.exchange(true)) return;
    if (requestWake()) return;
    wakePending_.store(false);
    Log::error(kCategory, "CallFromEventLoop failed - posted task stays queued");
    armRetry();
}

void EventLoopExecutor::postAfter(std::chrono::milliseconds delay, std::function<void()> task) {
    if (delay <= std::chrono::milliseconds::zero()) {
        post(std::move(task));
        return;
    }
    {
        std::lock_guard lock(timerMutex_);
        if (stopping_) return;
        delayed_.emplace(std::chrono::steady_clock::now() + delay, std::move(task));
        startTimerLocked();
    }
    timerCv_.notify_all();
}

void EventLoopExecutor::armRetry() {
    {
        std::lock_guard lock(timerMutex_);
        if (stopping_) return;
        retryArmed_ = true;
        retryAt_ = std::chrono::steady_clock::now() + retryAfter_;
        startTimerLocked();
    }
    timerCv_.notify_all();
}

void EventLoopExecutor::startTimerLocked() {
    if (!timer_.joinable()) timer_ = std::thread([this] { timerLoop(); });
}

// One thread serves both the wake-up retries and the delayed tasks: it sleeps until the earliest
// of the two is due.
void EventLoopExecutor::timerLoop() {
    std::unique_lock lock(timerMutex_);
    while (!stopping_) {
        if (!retryArmed_ && delayed_.empty()) {
            timerCv_.wait(lock);
            continue;
        }
        auto due = std::chrono::steady_clock::time_point::max();
        if (retryArmed_) due = retryAt_;
        if (!delayed_.empty() && delayed_.begin()->first < due) due = delayed_.begin()->first;
        if (std::chrono::steady_clock::now() < due) {
            timerCv_.wait_until(lock, due);
            continue;  // woken early by a new entry or by stopping: look again
        }
        const auto now = std::chrono::steady_clock::now();
        std::vector<std::function<void()>> ready;
        while (!delayed_.empty() && delayed_.begin()->first <= now) {
            ready.push_back(std::move(delayed_.begin()->second));
            delayed_.erase(delayed_.begin());
        }
        const bool retryDue = retryArmed_ && retryAt_ <= now;
        if (retryDue) retryArmed_ = false;
        lock.unlock();
        for (auto& task : ready) post(std::move(task));
        bool again = false;
        if (retryDue && queued() > 0 && !wakePending_.exchange(true)) {
            if (!requestWake()) {
                wakePending_.store(false);
                again = true;  // logged once, by the post that met the refusal
            }
        }
        ready.clear();
        lock.lock();
        if (again && !retryArmed_) {
            retryArmed_ = true;
            retryAt_ = std::chrono::steady_clock::now() + retryAfter_;
        }
    }
}

std::size_t EventLoopExecutor::queued() const {
    std::lock_guard lock(queueMutex_);
    return queue_.size();
}

void EventLoopExecutor::drain() {
    // Cleared before the queue is taken: a post racing with this drain either lands in this batch
    // or issues a fresh wake-up for the next one.
    wakePending_.store(false);
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(queueMutex_);
        batch.swap(queue_);
    }
    for (auto& task : batch) {
        try {
            task();
        } catch (const std::exception& e) {
            Log::error(kCategory, e.what());
        } catch (...) {
            Log::error(kCategory, "non-std exception in posted task");
        }
    }
}

namespace {
constexpr const char* kRunnerMessage = "GsProcessRunner lands at M5 (Tier-2)";
}

Core::Result<std::int64_t> GsProcessRunner::spawn(const std::vector<std::string>&) {
    return Core::fail(Core::ErrorCode::Invalid, kRunnerMessage, "GsProcessRunner::spawn");
}
Core::Result<int> GsProcessRunner::wait(std::int64_t) {
    return Core::fail(Core::ErrorCode::Invalid, kRunnerMessage, "GsProcessRunner::wait");
}
Core::Status GsProcessRunner::kill(std::int64_t) {
    return Core::fail(Core::ErrorCode::Invalid, kRunnerMessage, "GsProcessRunner::kill");
}
Core::Result<std::string> GsProcessRunner::readStdoutLine(std::int64_t) {
    return Core::fail(Core::ErrorCode::Invalid, kRunnerMessage, "GsProcessRunner::readStdoutLine");
}

}  // namespace QV::AcBridge::detail
