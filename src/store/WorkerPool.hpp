#pragma once
// The core worker pool: slow, host-free work (spatial relation recomputes, re-validation) off the
// main thread. Tasks run first in, first out, outside the pool's lock, so a task may submit
// further tasks. Each worker owns one GEOS context for its whole life and hands it to every task
// it runs, together with the pool's cancel flag.
//
// Destruction sets the cancel flag, then lets the tasks still queued run before the workers end:
// a task that finds the flag set must not touch the services that submitted it, since those are
// destroyed before the pool. A pool made with 0 threads runs each task at once on the caller's
// thread, with a fresh GEOS context. A task's exception never reaches the pool or the submitter:
// it is logged under "core.workerpool" and the worker takes the next task.
//
// Destroy the pool from a thread that is not one of its workers; a task never destroys its pool.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "store/Threads.hpp"

namespace QV::Core {

class WorkerPool {
public:
    using Task = std::function<void(Threads::WorkerContext&)>;

    // Starts the workers before returning; 0 selects inline mode. When a thread cannot be started
    // the workers already running are stopped and joined, and the std::system_error is rethrown.
    explicit WorkerPool(unsigned threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;
    WorkerPool(WorkerPool&&) = delete;
    WorkerPool& operator=(WorkerPool&&) = delete;

    // Queues the task and wakes one worker; in inline mode the task has run when this returns.
    // A task submitted while the pool stops is destroyed unrun.
    void submit(Task task);

private:
    void workerLoop();
    void stopAndJoin() noexcept;

    bool inline_ = false;
    std::vector<std::thread> threads_;
    std::deque<Task> queue_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;  // under mutex_
    Threads::CancelFlag cancel_;
};

}  // namespace QV::Core
