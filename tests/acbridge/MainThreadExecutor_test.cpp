#include "acbridge/common/detail/MainThreadExecutorImpl.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "api/Host.hpp"
#include "support/TestSupport.hpp"

namespace QV::AcBridge::detail {
namespace {

using namespace std::chrono_literals;

std::vector<std::string> logLines(const std::filesystem::path& root) {
    std::vector<std::string> out;
    auto file = root / "Quorvia" / "logs" / "quorvia.log";
    if (!std::filesystem::exists(file)) return out;
    std::istringstream in(QV::Test::readText(file));
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

class EventLoopExecutorTest : public ::testing::Test {
protected:
    QV::Test::TempDir dir;
    QV::Test::ScopedEnv root{"QV_DATA_ROOT", dir.path().string()};
    Host::Host host;
    std::unique_ptr<EventLoopExecutor> ex;
    int drains = 0;

    void SetUp() override { make(20ms); }

    void make(std::chrono::milliseconds retry) {
        ex = std::make_unique<EventLoopExecutor>(host.loop(), retry);
        // What the module-command handler does when the host calls the add-on back.
        ASSERT_EQ(Host::kOk, host.loop().installWakeHandler(std::string(kWakeService), kWakeVersion,
                                                            [this](std::int32_t) {
                                                                ++drains;
                                                                ex->drain();
                                                                return Host::kOk;
                                                            }));
    }
    std::size_t wakeRequests() { return host.test().count("loop.requestWake"); }
};

TEST_F(EventLoopExecutorTest, manyPostsShareOneWakeUpAndRunInOrder) {
    std::vector<int> ran;
    for (int i = 0; i < 5; ++i) ex->post([&ran, i] { ran.push_back(i); });
    EXPECT_EQ(1u, wakeRequests());
    EXPECT_TRUE(ran.empty());
    host.loop().runPending();
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4}), ran);
    EXPECT_EQ(1, drains);
    EXPECT_EQ(0u, ex->queued());
}

TEST_F(EventLoopExecutorTest, taskPostedByTaskRunsInNextDrain) {
    std::vector<std::string> ran;
    ex->post([&] {
        ran.push_back("outer");
        ex->post([&] { ran.push_back("inner"); });
    });
    host.loop().runPending(1);
    EXPECT_EQ((std::vector<std::string>{"outer"}), ran);
    EXPECT_EQ(2u, wakeRequests());
    host.loop().runPending();
    EXPECT_EQ((std::vector<std::string>{"outer", "inner"}), ran);
    EXPECT_EQ(2, drains);
}

TEST_F(EventLoopExecutorTest, emptyDrainOnlyClearsTheFlag) {
    ex->drain();
    EXPECT_EQ(0u, wakeRequests());
    // The cleared flag lets the next post ask again.
    ex->post([] {});
    EXPECT_EQ(1u, wakeRequests());
}

TEST_F(EventLoopExecutorTest, throwingAndEmptyTasksAreLoggedAndSkipped) {
    std::vector<int> ran;
    ex->post([&] { ran.push_back(1); });
    ex->post([] { throw std::runtime_error("boom in task"); });
    ex->post([&] { ran.push_back(2); });
    ex->post([] { throw 42; });
    ex->post(std::function<void()>{});
    ex->post([&] { ran.push_back(3); });
    host.loop().runPending();
    EXPECT_EQ((std::vector<int>{1, 2, 3}), ran);
    auto lines = logLines(dir.path());
    ASSERT_EQ(3u, lines.size());
    EXPECT_NE(std::string::npos, lines[0].find(" ERROR acbridge.eventloop boom in task"));
    EXPECT_NE(std::string::npos, lines[1].find(" ERROR acbridge.eventloop non-std exception in posted task"));
    EXPECT_NE(std::string::npos, lines[2].find(" ERROR acbridge.eventloop "));
    EXPECT_EQ(0u, host.loop().taskExceptions());
}

TEST_F(EventLoopExecutorTest, refusedWakeUpIsRetriedByTheNextPost) {
    make(std::chrono::hours(1));  // no timer retry within the test: only the post may retry
    host.test().failNth("loop.requestWake", 1, Host::kErrGeneral);
    std::vector<int> ran;
    ex->post([&] { ran.push_back(1); });
    EXPECT_EQ(0u, host.loop().pending());
    auto lines = logLines(dir.path());
    ASSERT_EQ(1u, lines.size());
    EXPECT_NE(std::string::npos,
              lines[0].find(" ERROR acbridge.eventloop CallFromEventLoop failed - posted task stays queued"));
    ex->post([&] { ran.push_back(2); });
    EXPECT_EQ(2u, wakeRequests());
    host.loop().runPending();
    EXPECT_EQ((std::vector<int>{1, 2}), ran);
}

// The lost-result fault: a refused wake-up with no later post must still get the task run.
TEST_F(EventLoopExecutorTest, refusedWakeUpIsRetriedOnATimerWithoutAnotherPost) {
    host.test().failNth("loop.requestWake", 1, Host::kErrGeneral);
    host.test().failNth("loop.requestWake", 1, Host::kErrMissingFunction);  // and the first retry
    bool ran = false;
    ex->post([&] { ran = true; });
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (host.loop().pending() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    ASSERT_EQ(1u, host.loop().pending());
    EXPECT_EQ(3u, wakeRequests());
    host.loop().runPending();
    EXPECT_TRUE(ran);
    EXPECT_EQ(1u, logLines(dir.path()).size());  // timer retries do not flood the log
}

TEST_F(EventLoopExecutorTest, tearDownDestroysQueuedTasksWithoutRunning) {
    auto marker = std::make_shared<int>(0);
    bool ran = false;
    ex->post([&ran, marker] { ran = true; });
    EXPECT_EQ(2, marker.use_count());
    ex.reset();
    EXPECT_EQ(1, marker.use_count());
    host.loop().installWakeHandler(std::string(kWakeService), kWakeVersion, {});
    host.loop().runPending();
    EXPECT_FALSE(ran);
}

TEST_F(EventLoopExecutorTest, eightThreadsEachTaskOnceInOrderWithOneOutstandingWakeUp) {
    constexpr int kThreads = 8;
    constexpr int kPerThread = 12'500;
    std::vector<std::vector<int>> seen(kThreads);  // touched only on the main thread
    std::atomic<int> done{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) ex->post([&seen, t, i] { seen[t].push_back(i); });
            ++done;
        });
    std::size_t maxOutstanding = 0;
    auto pump = [&] {
        maxOutstanding = std::max(maxOutstanding, host.loop().pending());
        host.loop().runPending(1);
    };
    while (done.load() < kThreads) pump();
    for (auto& w : workers) w.join();
    while (host.loop().pending() > 0) pump();
    EXPECT_LE(maxOutstanding, 1u);
    EXPECT_EQ(0u, ex->queued());
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(static_cast<std::size_t>(kPerThread), seen[t].size()) << "thread " << t;
        for (int i = 0; i < kPerThread; ++i) ASSERT_EQ(i, seen[t][i]) << "thread " << t;
    }
}

TEST(GsProcessRunner, refusesEveryOperation) {
    GsProcessRunner runner;
    std::vector<std::pair<Core::Error, std::string>> cases{
        {runner.spawn({"gs"}).error(), "GsProcessRunner::spawn"},
        {runner.wait(1).error(), "GsProcessRunner::wait"},
        {runner.kill(1).error(), "GsProcessRunner::kill"},
        {runner.readStdoutLine(1).error(), "GsProcessRunner::readStdoutLine"},
    };
    for (const auto& [e, where] : cases) {
        EXPECT_EQ(Core::ErrorCode::Invalid, e.code);
        EXPECT_EQ("GsProcessRunner lands at M5 (Tier-2)", e.message);
        EXPECT_EQ(where, e.where);
    }
}

// Delayed posts wait on the timer thread, not on the main loop: nothing is queued before they are
// due, earlier ones are posted first, and the ones still waiting at tear-down never run.
TEST_F(EventLoopExecutorTest, delayedTasksArePostedWhenDueInDueOrder) {
    std::vector<int> ran;
    const auto start = std::chrono::steady_clock::now();
    ex->postAfter(120ms, [&] { ran.push_back(2); });
    ex->postAfter(40ms, [&] { ran.push_back(1); });
    ex->postAfter(0ms, [&] { ran.push_back(0); });
    ex->postAfter(std::chrono::hours(1), [&] { ran.push_back(9); });
    EXPECT_EQ(1u, ex->queued()) << "only the undelayed task is queued at once";
    host.loop().runPending();
    EXPECT_EQ((std::vector<int>{0}), ran);
    while (ran.size() < 3 && std::chrono::steady_clock::now() - start < 5s) {
        std::this_thread::sleep_for(5ms);
        host.loop().runPending();
    }
    EXPECT_EQ((std::vector<int>{0, 1, 2}), ran);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 120ms);
    EXPECT_LE(wakeRequests(), 4u) << "a wake-up per due task, not a busy loop";
    ex.reset();
    host.loop().runPending();
    EXPECT_EQ((std::vector<int>{0, 1, 2}), ran);
}

}  // namespace
}  // namespace QV::AcBridge::detail
