#include "store/WorkerPool.hpp"

#include <exception>
#include <string_view>
#include <utility>

#include "core/Log.hpp"
#include "core/geos/GeosContext.hpp"

namespace QV::Core {

namespace {

constexpr std::string_view kCategory = "core.workerpool";

// Runs `action`; nothing it throws goes further than the log.
template <class Action>
void guarded(Action&& action, std::string_view nonStdMessage) noexcept {
    try {
        action();
    } catch (const std::exception& e) {
        Log::error(kCategory, e.what());
    } catch (...) {
        Log::error(kCategory, nonStdMessage);
    }
}

}  // namespace

WorkerPool::WorkerPool(unsigned threads)
    : inline_(threads == 0), cancel_(std::make_shared<std::atomic<bool>>(false)) {
    threads_.reserve(threads);
    try {
        for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { workerLoop(); });
    } catch (...) {
        stopAndJoin();
        throw;
    }
}

WorkerPool::~WorkerPool() {
    stopAndJoin();
    cancel_.reset();
    queue_.clear();
}

void WorkerPool::stopAndJoin() noexcept {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // Set before the drain: the queued tasks still run, and must see that whoever submitted
        // them may already be gone.
        cancel_->store(true, std::memory_order_release);
    }
    wake_.notify_all();
    for (std::thread& t : threads_)
        if (t.joinable()) t.join();
    threads_.clear();
}

void WorkerPool::submit(Task task) {
    if (inline_) {
        guarded(
            [&] {
                GeosContext geos;
                Threads::WorkerContext context{&geos, cancel_};
                guarded([&] { task(context); }, "non-std exception in inline worker task");
            },
            "non-std exception in inline worker task");
        guarded([&] { task = nullptr; }, "non-std exception in inline worker task");
        return;
    }
    {
        std::unique_lock lock(mutex_);
        if (stopping_) {
            lock.unlock();
            task = nullptr;
            return;
        }
        queue_.push_back(std::move(task));
    }
    wake_.notify_one();
}

void WorkerPool::workerLoop() {
    GeosContext geos;
    Threads::WorkerContext context{&geos, cancel_};
    while (true) {
        Task task;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            // Stopping with tasks still queued: they run first.
            if (queue_.empty()) break;
            task = std::move(queue_.front());
            queue_.pop_front();
        }
        guarded([&] { task(context); }, "non-std exception in worker task");
        guarded([&] { task = nullptr; }, "non-std exception in worker task");
    }
    context.cancel.reset();
}

}  // namespace QV::Core
