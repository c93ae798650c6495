#pragma once
// The main thread's event loop. Tasks posted from any thread run when the main thread drives the
// loop (`runPending`; tests call it by hand, the host program from its main loop, which sleeps in
// `waitForWork` until something is posted). An add-on can
// ask to be called back from the loop ("wake-up") and can register commands that outside clients
// run on the calling thread or on the main thread.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "api/Codes.hpp"

namespace QV::Host {

namespace detail {
struct State;
}

enum class CommandPolicy : std::uint8_t { CallingThread = 0, MainThread = 1 };

// A command takes its parameters as JSON text and answers JSON text (an object).
using CommandFunction = std::function<Answer<std::string>(std::string_view parametersJson)>;
using WakeHandler = std::function<Code(std::int32_t parameter)>;

class EventLoop {
public:
    explicit EventLoop(detail::State& s) : s_(s) {}

    // Any thread. The task runs on the main thread during a later `runPending`.
    void post(std::function<void()> task);
    // Main thread. Runs the tasks queued now and those they queue, up to `limit` tasks; answers
    // how many ran. Exceptions of a task are caught and counted, the loop goes on.
    std::size_t runPending(std::size_t limit = 1'000'000);
    std::size_t pending() const;
    // Main thread. The number of the task running now, 0 outside any. Numbers grow, and one is
    // skipped where a run of tasks ends: two tasks numbered one apart ran one right after the
    // other, with nothing on the main thread between them.
    std::uint64_t currentTask() const;
    // Main thread. Sleeps until a task is posted, `wake` is called, `fd` (when not -1) can be read
    // or has hung up, or `timeout` has passed (a negative one never passes); answers at once when
    // tasks are pending. Answers false when the time passed with none of these.
    bool waitForWork(std::chrono::milliseconds timeout, int fd = -1);
    // Any thread, and a signal handler too: ends the current or the next `waitForWork`.
    void wake();
    std::size_t taskExceptions() const;

    // A handler the host calls back from the loop for a service name and version.
    Code installWakeHandler(std::string service, std::int32_t version, WakeHandler handler);
    // Any thread. Asks for one call of the handler from the loop; the answer tells whether the
    // host accepted (kErrBadName for an unknown service; fault injection: "loop.requestWake").
    Code requestWake(std::string_view service, std::int32_t version, std::int32_t parameter);

    Code registerCommand(std::string nameSpace, std::string name, CommandPolicy policy, CommandFunction fn);
    // Any thread. A main-thread command called from another thread waits for the loop to run it.
    // Parameters that are not a JSON object are refused with kErrBadParameter, and so is an answer
    // that is not one; an unknown command answers kErrBadName.
    Answer<std::string> executeCommand(std::string_view nameSpace, std::string_view name,
                                       std::string_view parametersJson);
    bool hasCommand(std::string_view nameSpace, std::string_view name) const;
    // The policy a command was registered with; nullopt for an unknown one.
    std::optional<CommandPolicy> commandPolicy(std::string_view nameSpace, std::string_view name) const;
    // Drops a command, as the host does for an add-on it unloads; kErrBadName when unknown.
    Code unregisterCommand(std::string_view nameSpace, std::string_view name);
    // The registered commands (namespace, name) and wake-up services (name, version), sorted.
    std::vector<std::pair<std::string, std::string>> commands() const;
    std::vector<std::pair<std::string, std::int32_t>> wakeServices() const;

private:
    detail::State& s_;
};

}  // namespace QV::Host
