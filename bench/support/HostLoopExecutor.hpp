#pragma once
// The main-thread executor of the add-on benchmarks: tasks go to the stand-in host's own event
// loop, which the benchmark runs when it wants them done.

#include <functional>
#include <utility>

#include "acbridge/common/MainThreadExecutor.hpp"
#include "api/Host.hpp"

namespace QV::Bench {

class HostLoopExecutor final : public Core::Threads::IMainThreadExecutor {
public:
    explicit HostLoopExecutor(Host::Host& host) : host_(host) {}
    void post(std::function<void()> task) override { host_.loop().post(std::move(task)); }

private:
    Host::Host& host_;
};

}  // namespace QV::Bench
