#include "api/EventLoop.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <future>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "api/detail/State.hpp"

namespace QV::Host {

namespace detail {

State::WakeFd::WakeFd() : fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (fd < 0) throw std::runtime_error("the host's event loop cannot make its wake-up descriptor");
}

State::WakeFd::~WakeFd() { ::close(fd); }

}  // namespace detail

void EventLoop::post(std::function<void()> task) {
    bool signal = false;
    {
        std::lock_guard lock(s_.loopMutex);
        s_.tasks.push_back(std::move(task));
        // One write until the main thread reads it back: a burst of posts costs one wake-up.
        signal = !std::exchange(s_.loopWakeSent, true);
    }
    if (signal) wake();
    s_.loopCv.notify_all();
}

void EventLoop::wake() {
    // Only write(): this is called from signal handlers. A full counter is readable already.
    const int saved = errno;
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(s_.loopWake.fd, &one, sizeof one);
    errno = saved;
}

namespace {

void drain(int fd) {
    std::uint64_t count = 0;
    [[maybe_unused]] ssize_t n = ::read(fd, &count, sizeof count);
}

}  // namespace

bool EventLoop::waitForWork(std::chrono::milliseconds timeout, int fd) {
    {
        std::lock_guard lock(s_.loopMutex);
        if (!s_.tasks.empty()) {
            // The wake-up of these tasks is spent: the next wait sleeps.
            if (std::exchange(s_.loopWakeSent, false)) drain(s_.loopWake.fd);
            return true;
        }
    }
    // A post after the look above finds loopWakeSent false (or the descriptor still readable)
    // and writes: poll() returns at once.
    pollfd fds[2] = {{s_.loopWake.fd, POLLIN, 0}, {fd, POLLIN, 0}};
    const int wait = timeout.count() < 0 ? -1 : static_cast<int>(std::min<std::int64_t>(timeout.count(), INT_MAX));
    const int ready = ::poll(fds, fd >= 0 ? 2 : 1, wait);
    if (ready < 0) return errno == EINTR;  // a signal: its handler may have asked for something
    if (fds[0].revents & POLLIN) {
        std::lock_guard lock(s_.loopMutex);
        drain(s_.loopWake.fd);
        s_.loopWakeSent = false;
    }
    return ready > 0;
}

std::size_t EventLoop::runPending(std::size_t limit) {
    {
        std::lock_guard lock(s_.testMutex);
        if (s_.enforceMainThread && std::this_thread::get_id() != s_.mainThread) return 0;
    }
    std::size_t ran = 0;
    while (ran < limit) {
        std::function<void()> task;
        {
            std::lock_guard lock(s_.loopMutex);
            if (s_.tasks.empty()) break;
            task = std::move(s_.tasks.front());
            s_.tasks.pop_front();
        }
        ++ran;
        const std::uint64_t outer = std::exchange(s_.runningTask, ++s_.lastTask);
        try {
            task();
        } catch (...) {
            std::lock_guard lock(s_.loopMutex);
            ++s_.taskExceptions;
        }
        s_.runningTask = outer;
    }
    ++s_.lastTask;  // what runs next on the main thread may come between two tasks
    return ran;
}

std::uint64_t EventLoop::currentTask() const { return s_.runningTask; }

std::size_t EventLoop::pending() const {
    std::lock_guard lock(s_.loopMutex);
    return s_.tasks.size();
}

std::size_t EventLoop::taskExceptions() const {
    std::lock_guard lock(s_.loopMutex);
    return s_.taskExceptions;
}

Code EventLoop::installWakeHandler(std::string service, std::int32_t version, WakeHandler handler) {
    auto call = s_.enter("loop.installWakeHandler", service);
    if (call.refusal) return call.refusal;
    std::lock_guard lock(s_.loopMutex);
    if (handler)
        s_.wakeHandlers[{std::move(service), version}] = std::move(handler);
    else
        s_.wakeHandlers.erase({std::move(service), version});
    return call.done(kOk);
}

Code EventLoop::requestWake(std::string_view service, std::int32_t version, std::int32_t parameter) {
    // Allowed from any thread: only the fault list is consulted.
    Code refusal = kOk;
    {
        std::lock_guard lock(s_.testMutex);
        s_.calls.push_back({"loop.requestWake", std::string(service), kOk});
        for (auto it = s_.faults.begin(); it != s_.faults.end(); ++it) {
            if (it->op != "loop.requestWake") continue;
            if (it->remaining < 0) {
                refusal = it->code;
            } else if (it->remaining == 0) {
                refusal = it->code;
                s_.faults.erase(it);
            } else {
                --it->remaining;
                continue;
            }
            break;
        }
        s_.calls.back().answer = refusal;
    }
    if (refusal) return refusal;
    std::string key(service);
    {
        std::lock_guard lock(s_.loopMutex);
        if (!s_.wakeHandlers.count({key, version})) return kErrBadName;
    }
    post([this, key, version, parameter]() {
        WakeHandler h;
        {
            std::lock_guard lock(s_.loopMutex);
            auto it = s_.wakeHandlers.find({key, version});
            if (it == s_.wakeHandlers.end()) return;
            h = it->second;
        }
        Code c = h(parameter);
        if (c != kOk) s_.handlerFailures.push_back(c);
    });
    return kOk;
}

Code EventLoop::registerCommand(std::string nameSpace, std::string name, CommandPolicy policy, CommandFunction fn) {
    auto call = s_.enter("loop.registerCommand", nameSpace + "." + name);
    if (call.refusal) return call.refusal;
    if (!fn || nameSpace.empty() || name.empty()) return call.done(kErrBadParameter);
    std::lock_guard lock(s_.loopMutex);
    auto key = std::make_pair(std::move(nameSpace), std::move(name));
    if (s_.commands.count(key)) return call.done(kErrNameUsed);
    s_.commands.emplace(std::move(key), detail::Command{policy, std::move(fn)});
    return call.done(kOk);
}

bool EventLoop::hasCommand(std::string_view nameSpace, std::string_view name) const {
    std::lock_guard lock(s_.loopMutex);
    return s_.commands.count(std::make_pair(std::string(nameSpace), std::string(name))) > 0;
}

std::optional<CommandPolicy> EventLoop::commandPolicy(std::string_view nameSpace, std::string_view name) const {
    std::lock_guard lock(s_.loopMutex);
    auto it = s_.commands.find(std::make_pair(std::string(nameSpace), std::string(name)));
    if (it == s_.commands.end()) return std::nullopt;
    return it->second.policy;
}

namespace {

bool isJsonObject(std::string_view text) {
    auto j = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    return !j.is_discarded() && j.is_object();
}

}  // namespace

Answer<std::string> EventLoop::executeCommand(std::string_view nameSpace, std::string_view name,
                                              std::string_view parametersJson) {
    detail::Command cmd;
    {
        std::lock_guard lock(s_.loopMutex);
        auto it = s_.commands.find(std::make_pair(std::string(nameSpace), std::string(name)));
        if (it == s_.commands.end()) return std::unexpected(kErrBadName);
        cmd = it->second;
    }
    if (!isJsonObject(parametersJson)) return std::unexpected(kErrBadParameter);
    auto run = [cmd, params = std::string(parametersJson)]() -> Answer<std::string> {
        Answer<std::string> a;
        try {
            a = cmd.fn(params);
        } catch (...) {
            return std::unexpected(kErrGeneral);
        }
        if (a && !isJsonObject(*a)) return std::unexpected(kErrBadParameter);
        return a;
    };
    bool onMain;
    {
        std::lock_guard lock(s_.testMutex);
        onMain = std::this_thread::get_id() == s_.mainThread;
    }
    if (cmd.policy == CommandPolicy::CallingThread || onMain) return run();
    auto promise = std::make_shared<std::promise<Answer<std::string>>>();
    auto future = promise->get_future();
    post([promise, run]() { promise->set_value(run()); });
    return future.get();
}

Code EventLoop::unregisterCommand(std::string_view nameSpace, std::string_view name) {
    auto call = s_.enter("loop.unregisterCommand", std::string(nameSpace) + "." + std::string(name));
    std::lock_guard lock(s_.loopMutex);
    auto it = s_.commands.find(std::make_pair(std::string(nameSpace), std::string(name)));
    if (it == s_.commands.end()) return call.done(kErrBadName);
    s_.commands.erase(it);
    return call.done(kOk);
}

std::vector<std::pair<std::string, std::string>> EventLoop::commands() const {
    std::lock_guard lock(s_.loopMutex);
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& [key, command] : s_.commands) out.push_back(key);
    return out;
}

std::vector<std::pair<std::string, std::int32_t>> EventLoop::wakeServices() const {
    std::lock_guard lock(s_.loopMutex);
    std::vector<std::pair<std::string, std::int32_t>> out;
    for (const auto& [key, handler] : s_.wakeHandlers) out.push_back(key);
    return out;
}

}  // namespace QV::Host
