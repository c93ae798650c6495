#include "api/EventLoop.hpp"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "HostFixture.hpp"

namespace QV::Host {
namespace {

using TestHelpers::HostTest;

class EventLoopTest : public HostTest {};

TEST_F(EventLoopTest, tasksFromOtherThreadsRunOnTheMainThreadInOrder) {
    std::vector<int> ran;
    std::vector<std::thread::id> threads;
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i)
            host.loop().post([&, i] {
                ran.push_back(i);
                threads.push_back(std::this_thread::get_id());
            });
    });
    worker.join();
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(100u, host.loop().runPending());
    ASSERT_EQ(100u, ran.size());
    for (int i = 0; i < 100; ++i) EXPECT_EQ(i, ran[static_cast<std::size_t>(i)]);
    for (auto id : threads) EXPECT_EQ(std::this_thread::get_id(), id);
}

TEST_F(EventLoopTest, throwingTaskDoesNotStopTheLoop) {
    int after = 0;
    host.loop().post([] { throw std::runtime_error("x"); });
    host.loop().post([&] { ++after; });
    EXPECT_EQ(2u, host.loop().runPending());
    EXPECT_EQ(1, after);
    EXPECT_EQ(1u, host.loop().taskExceptions());
}

TEST_F(EventLoopTest, wakeUpsCallTheHandlerFromTheLoop) {
    std::vector<std::int32_t> calls;
    ASSERT_EQ(kOk, host.loop().installWakeHandler("QVEL", 1, [&](std::int32_t p) {
        calls.push_back(p);
        return kOk;
    }));
    EXPECT_EQ(kErrBadName, host.loop().requestWake("QVEL", 2, 0));
    std::thread worker([&] { EXPECT_EQ(kOk, host.loop().requestWake("QVEL", 1, 5)); });
    worker.join();
    EXPECT_TRUE(calls.empty());
    host.loop().runPending();
    EXPECT_EQ((std::vector<std::int32_t>{5}), calls);

    host.test().failNth("loop.requestWake", 1, kErrGeneral);
    EXPECT_EQ(kErrGeneral, host.loop().requestWake("QVEL", 1, 6));
    EXPECT_EQ(kOk, host.loop().requestWake("QVEL", 1, 7));
    host.loop().runPending();
    EXPECT_EQ((std::vector<std::int32_t>{5, 7}), calls);
}

TEST_F(EventLoopTest, commandsRunOnTheThreadTheirPolicyNames) {
    std::thread::id ranOn;
    auto fn = [&](std::string_view params) -> Answer<std::string> {
        ranOn = std::this_thread::get_id();
        return std::string("{\"echo\":") + std::string(params) + "}";
    };
    ASSERT_EQ(kOk, host.loop().registerCommand("Quorvia", "AsistentCine", CommandPolicy::CallingThread, fn));
    ASSERT_EQ(kOk, host.loop().registerCommand("Quorvia", "FilmCadre", CommandPolicy::MainThread, fn));
    EXPECT_EQ(kErrNameUsed, host.loop().registerCommand("Quorvia", "FilmCadre", CommandPolicy::MainThread, fn));

    std::thread::id worker;
    Answer<std::string> direct, scheduled;
    std::atomic<bool> done{false};
    std::thread t([&] {
        worker = std::this_thread::get_id();
        direct = host.loop().executeCommand("Quorvia", "AsistentCine", "{}");
        EXPECT_EQ(worker, ranOn);
        scheduled = host.loop().executeCommand("Quorvia", "FilmCadre", "{\"a\":1}");
        done = true;
    });
    while (!done) {
        host.loop().runPending();
        std::this_thread::yield();
    }
    t.join();
    EXPECT_EQ("{\"echo\":{}}", *direct);
    EXPECT_EQ("{\"echo\":{\"a\":1}}", *scheduled);
    EXPECT_EQ(std::this_thread::get_id(), ranOn);

    EXPECT_EQ(kErrBadParameter, host.loop().executeCommand("Quorvia", "FilmCadre", "[1]").error());
    EXPECT_EQ(kErrBadName, host.loop().executeCommand("Quorvia", "Nope", "{}").error());
    ASSERT_EQ(kOk, host.loop().registerCommand("Quorvia", "Bad", CommandPolicy::CallingThread,
                                               [](std::string_view) -> Answer<std::string> { return "[]"; }));
    EXPECT_EQ(kErrBadParameter, host.loop().executeCommand("Quorvia", "Bad", "{}").error());
}

// The main loop's sleep: it ends for a task posted from another thread, an explicit wake-up and
// a descriptor that can be read, and only then; a burst of posts is one wake-up.
TEST_F(EventLoopTest, waitForWorkEndsForPostsWakeUpsAndDescriptors) {
    using std::chrono::milliseconds;
    constexpr milliseconds kLong{30'000};  // never reached when the wake-up works
    EXPECT_FALSE(host.loop().waitForWork(milliseconds(20)));

    int ran = 0;
    std::thread poster([&] {
        std::this_thread::sleep_for(milliseconds(50));  // the main thread is asleep by then
        host.loop().post([&] { ++ran; });
    });
    EXPECT_TRUE(host.loop().waitForWork(kLong));
    poster.join();
    EXPECT_EQ(1u, host.loop().runPending());
    EXPECT_EQ(1, ran);

    for (int i = 0; i < 3; ++i) host.loop().post([&] { ++ran; });
    EXPECT_TRUE(host.loop().waitForWork(milliseconds(0)));  // pending: at once
    EXPECT_TRUE(host.loop().waitForWork(kLong));
    EXPECT_EQ(3u, host.loop().runPending());
    EXPECT_FALSE(host.loop().waitForWork(milliseconds(20)));  // drained: asleep again

    std::thread waker([&] {
        std::this_thread::sleep_for(milliseconds(50));
        host.loop().wake();
    });
    EXPECT_TRUE(host.loop().waitForWork(kLong));
    waker.join();
    EXPECT_EQ(0u, host.loop().runPending());

    int p[2];
    ASSERT_EQ(0, ::pipe(p));
    EXPECT_FALSE(host.loop().waitForWork(milliseconds(20), p[0]));
    std::thread writer([&] {
        std::this_thread::sleep_for(milliseconds(50));
        EXPECT_EQ(1, ::write(p[1], "x", 1));
    });
    EXPECT_TRUE(host.loop().waitForWork(kLong, p[0]));
    writer.join();
    ::close(p[1]);
    ::close(p[0]);
}

TEST_F(EventLoopTest, hostCallsOffTheMainThreadAreRefused) {
    Code off = kOk;
    std::thread t([&] { off = host.undo().run("x", [] { return kOk; }); });
    t.join();
    EXPECT_EQ(kErrNotMainThread, off);
    EXPECT_EQ(0u, [&] {
        std::size_t n = 99;
        std::thread u([&] { n = host.loop().runPending(); });
        u.join();
        return n;
    }());

    // The switch moves the main thread; the old one is refused from then on.
    std::thread other([&] {
        host.test().makeThisThreadMain();
        EXPECT_TRUE(host.test().isMainThread());
        off = host.undo().run("y", [] { return kOk; });
    });
    other.join();
    EXPECT_EQ(kOk, off);
    EXPECT_EQ(kErrNotMainThread, host.undo().run("z", [] { return kOk; }));
    host.test().setEnforceMainThread(false);
    EXPECT_EQ(kOk, host.undo().run("z", [] { return kOk; }));
}

}  // namespace
}  // namespace QV::Host
