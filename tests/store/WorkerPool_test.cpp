#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/Dosare.hpp"
#include "core/geos/GeosContext.hpp"
#include "store/WorkerPool.hpp"
#include "support/TestSupport.hpp"

namespace QV::Core {
namespace {

using namespace std::chrono_literals;

// The log goes into a temporary data root; lines are read back without their time stamp.
struct LogRoot {
    QV::Test::TempDir dir;
    QV::Test::ScopedEnv root{"QV_DATA_ROOT", dir.path().string()};
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        const auto file = Dosare::FisierulDeLog();
        if (!std::filesystem::exists(file)) return out;
        std::istringstream in(QV::Test::readText(file));
        for (std::string line; std::getline(in, line);) out.push_back(line.substr(line.find(' ') + 1));
        return out;
    }
};

// Waits (bounded) until the predicate holds; a hang shows as a failure, not a stuck test.
template <class Pred>
bool waitFor(Pred pred, std::chrono::milliseconds limit = 10s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

TEST(WorkerPool, inlineModeRunsEachTaskBeforeSubmitReturns) {
    LogRoot log;
    bool ran = false;
    {
        WorkerPool pool(0);
        std::thread::id where;
        bool cancelled = true;
        GeosContext* geos = nullptr;
        pool.submit([&](Threads::WorkerContext& ctx) {
            ran = true;
            where = std::this_thread::get_id();
            cancelled = ctx.cancelled();
            geos = ctx.geos;
        });
        EXPECT_TRUE(ran);
        EXPECT_EQ(where, std::this_thread::get_id());
        EXPECT_FALSE(cancelled);
        EXPECT_NE(geos, nullptr);

        pool.submit([](Threads::WorkerContext&) { throw 42; });
        pool.submit([](Threads::WorkerContext&) { throw std::runtime_error("inline boom"); });
        pool.submit(WorkerPool::Task());  // an empty task throws when called
    }
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "ERROR core.workerpool non-std exception in inline worker task");
    EXPECT_EQ(lines[1], "ERROR core.workerpool inline boom");
    EXPECT_TRUE(lines[2].starts_with("ERROR core.workerpool ")) << lines[2];
}

TEST(WorkerPool, oneWorkerRunsTasksInSubmissionOrderOneAtATime) {
    std::mutex m;
    std::vector<char> order;
    std::atomic<int> running{0}, most{0};
    {
        WorkerPool pool(1);
        for (char name : {'A', 'B', 'C', 'D', 'E'}) {
            pool.submit([&, name](Threads::WorkerContext&) {
                const int now = ++running;
                int seen = most.load();
                while (now > seen && !most.compare_exchange_weak(seen, now)) {
                }
                std::this_thread::sleep_for(2ms);
                {
                    std::lock_guard lock(m);
                    order.push_back(name);
                }
                --running;
            });
        }
    }
    EXPECT_EQ(order, (std::vector<char>{'A', 'B', 'C', 'D', 'E'}));
    EXPECT_EQ(most.load(), 1);
}

TEST(WorkerPool, twoWorkersHaveTheirOwnGeosContextsAndShareOneCancelFlag) {
    std::mutex m;
    std::set<GeosContext*> contexts;
    std::set<std::atomic<bool>*> flags;
    std::atomic<int> started{0}, running{0}, most{0};
    {
        WorkerPool pool(2);
        for (int i = 0; i < 6; ++i) {
            pool.submit([&](Threads::WorkerContext& ctx) {
                const int now = ++running;
                int seen = most.load();
                while (now > seen && !most.compare_exchange_weak(seen, now)) {
                }
                // The first two tasks meet, so both workers are seen.
                if (++started <= 2) {
                    EXPECT_TRUE(waitFor([&] { return started.load() >= 2; }));
                }
                {
                    std::lock_guard lock(m);
                    contexts.insert(ctx.geos);
                    flags.insert(ctx.cancel.get());
                }
                --running;
            });
        }
    }
    EXPECT_EQ(contexts.size(), 2u);
    EXPECT_EQ(flags.size(), 1u);
    EXPECT_EQ(most.load(), 2);
}

TEST(WorkerPool, aThrowingTaskIsLoggedAndTheWorkerGoesOn) {
    LogRoot log;
    std::atomic<int> after{0};
    {
        WorkerPool pool(1);
        pool.submit([](Threads::WorkerContext&) { throw std::runtime_error("x"); });
        pool.submit([&](Threads::WorkerContext&) { ++after; });
        pool.submit([](Threads::WorkerContext&) { throw "text"; });
        pool.submit([&](Threads::WorkerContext&) { ++after; });
    }
    EXPECT_EQ(after.load(), 2);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"ERROR core.workerpool x",
                                                     "ERROR core.workerpool non-std exception in worker task"}));
}

// Destruction lets the queued tasks run, but first tells them (through the cancel flag) that
// whoever submitted them may already be gone.
TEST(WorkerPool, destructionSetsTheCancelFlagThenRunsEveryQueuedTask) {
    std::atomic<bool> blockerSawCancel{false};
    std::vector<bool> queuedSawCancel;
    std::mutex m;
    Threads::CancelFlag kept;
    std::atomic<bool> started{false};
    {
        WorkerPool pool(1);
        pool.submit([&](Threads::WorkerContext& ctx) {
            kept = ctx.cancel;
            started = true;
            blockerSawCancel = waitFor([&] { return ctx.cancelled(); });
        });
        for (int i = 0; i < 3; ++i) {
            pool.submit([&](Threads::WorkerContext& ctx) {
                std::lock_guard lock(m);
                queuedSawCancel.push_back(ctx.cancelled());
            });
        }
        ASSERT_TRUE(waitFor([&] { return started.load(); }));
        EXPECT_FALSE(kept->load());  // a running pool leaves the flag alone
    }  // the blocker is still waiting here: only the destructor sets the flag
    EXPECT_TRUE(blockerSawCancel.load());
    EXPECT_EQ(queuedSawCancel, (std::vector<bool>{true, true, true}));
    ASSERT_NE(kept, nullptr);  // the flag outlives the pool while someone holds it
    EXPECT_TRUE(kept->load());
}

TEST(WorkerPool, aTaskSubmittedWhileThePoolStopsIsDropped) {
    std::atomic<bool> lateRan{false}, submitted{false};
    {
        WorkerPool pool(1);
        pool.submit([&](Threads::WorkerContext& ctx) {
            ASSERT_TRUE(waitFor([&] { return ctx.cancelled(); }));  // the destructor is joining
            pool.submit([&](Threads::WorkerContext&) { lateRan = true; });
            submitted = true;
        });
    }
    EXPECT_TRUE(submitted.load());
    EXPECT_FALSE(lateRan.load());
}

TEST(WorkerPool, aTaskMaySubmitFurtherTasks) {
    std::atomic<int> ran{0};
    {
        WorkerPool pool(2);
        pool.submit([&](Threads::WorkerContext&) {
            ++ran;
            pool.submit([&](Threads::WorkerContext&) { ++ran; });
        });
        ASSERT_TRUE(waitFor([&] { return ran.load() == 2; }));
    }
    EXPECT_EQ(ran.load(), 2);
}

TEST(CancelToken, anEmptyTokenNeverCancels) {
    Threads::CancelToken empty;
    EXPECT_TRUE(empty.empty());
    EXPECT_FALSE(empty.isCancelled());

    Threads::CancelSource source;
    Threads::CancelToken token = source.token();
    EXPECT_FALSE(token.isCancelled());
    source.cancel();
    EXPECT_TRUE(token.isCancelled());
    EXPECT_TRUE(source.isCancelled());
    const Threads::WorkerContext context{nullptr, source.flag()};
    EXPECT_TRUE(context.token().isCancelled());
    EXPECT_FALSE(Threads::WorkerContext{}.cancelled());
}

}  // namespace
}  // namespace QV::Core
