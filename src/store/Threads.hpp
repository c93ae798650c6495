#pragma once
// Cancellation and the context of a worker task. A cancel flag is one atomic boolean shared
// through a shared pointer: whoever owns the work sets it (CancelSource), the work reads it
// without any lock (CancelToken, WorkerContext), and it lives as long as its last holder.

#include <atomic>
#include <memory>
#include <utility>

namespace QV::Core {
class GeosContext;
}

namespace QV::Core::Threads {

using CancelFlag = std::shared_ptr<std::atomic<bool>>;

// The reader's view of a cancel flag. An empty token never cancels.
class CancelToken {
public:
    CancelToken() = default;
    explicit CancelToken(CancelFlag flag) : flag_(std::move(flag)) {}

    bool isCancelled() const noexcept { return flag_ && flag_->load(std::memory_order_acquire); }
    bool empty() const noexcept { return !flag_; }

private:
    CancelFlag flag_;
};

// The owner of a cancel flag, made false.
class CancelSource {
public:
    CancelSource() : flag_(std::make_shared<std::atomic<bool>>(false)) {}

    void cancel() noexcept { flag_->store(true, std::memory_order_release); }
    bool isCancelled() const noexcept { return flag_->load(std::memory_order_acquire); }
    CancelToken token() const { return CancelToken(flag_); }
    const CancelFlag& flag() const noexcept { return flag_; }

private:
    CancelFlag flag_;
};

// What a worker-pool task receives: the GEOS context of the thread that runs it (one per worker
// for the worker's whole life, so no lock is needed around GEOS) and the pool's cancel flag,
// which is set when the pool is being destroyed.
struct WorkerContext {
    GeosContext* geos = nullptr;  // not owned
    CancelFlag cancel;

    bool cancelled() const noexcept { return cancel && cancel->load(std::memory_order_acquire); }
    CancelToken token() const { return CancelToken(cancel); }
};

}  // namespace QV::Core::Threads
