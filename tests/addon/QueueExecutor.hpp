#pragma once
// The main thread as a test runs it: posted tasks wait in a queue until the test drains them.

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

#include "acbridge/common/MainThreadExecutor.hpp"

namespace QV::Test {

class QueueExecutor final : public Core::Threads::IMainThreadExecutor {
public:
    void post(std::function<void()> task) override {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    std::size_t pending() {
        std::lock_guard lock(mutex_);
        return tasks_.size();
    }
    // Runs the tasks posted so far; those they post wait for the next call.
    void drain() {
        std::deque<std::function<void()>> batch;
        {
            std::lock_guard lock(mutex_);
            batch.swap(tasks_);
        }
        for (auto& t : batch) t();
    }

private:
    std::mutex mutex_;
    std::deque<std::function<void()>> tasks_;
};

}  // namespace QV::Test
