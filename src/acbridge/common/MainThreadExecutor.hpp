#pragma once
// How worker threads hand work back to the host's user-interface thread, and the process-runner
// service that the host services table publishes (a stub here: nothing starts processes).

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/Error.hpp"

namespace QV::Core::Threads {

// Any thread may post; tasks run one at a time on the main thread, in the order they were posted.
class IMainThreadExecutor {
public:
    virtual ~IMainThreadExecutor() = default;
    virtual void post(std::function<void()> task) = 0;
    // Posts the task once the delay has passed, without holding the main thread meanwhile. An
    // executor without a timer of its own posts at once: the task then runs early and must check
    // the time itself.
    virtual void postAfter(std::chrono::milliseconds delay, std::function<void()> task) {
        (void)delay;
        post(std::move(task));
    }
};

}  // namespace QV::Core::Threads

namespace QV::Core {

class IProcessRunner {
public:
    virtual ~IProcessRunner() = default;
    // Answers an id of the started process.
    virtual Result<std::int64_t> spawn(const std::vector<std::string>& arguments) = 0;
    // Answers the exit code.
    virtual Result<int> wait(std::int64_t process) = 0;
    virtual Status kill(std::int64_t process) = 0;
    virtual Result<std::string> readStdoutLine(std::int64_t process) = 0;
};

}  // namespace QV::Core
