#include "addon/Palete.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "acbridge/common/MainThreadExecutor.hpp"

namespace QV::AcBridge {
namespace {

class CountingExecutor final : public Core::Threads::IMainThreadExecutor {
public:
    void post(std::function<void()>) override { ++posts; }
    std::atomic<int> posts{0};
};

// Events keep coming from a worker while tear-down unregisters the palette and destroys the
// executor: after Unregister nothing reaches the executor, so destroying it is safe.
TEST(QVPaletteEvents, eventsAfterUnregisterAreDroppedWhileTheExecutorGoesAway) {
    auto executor = std::make_unique<CountingExecutor>();
    QVPalette::SetExecutor(executor.get());
    std::atomic<bool> stop{false};
    std::atomic<int> emitted{0};
    std::thread worker([&] {
        while (!stop) {
            QVPalette::EmitEvent("syncStateChanged", "{}");
            ++emitted;
        }
    });
    while (emitted < 100) std::this_thread::yield();

    QVPalette::Unregister();
    const int postsAtUnregister = executor->posts;
    executor.reset();
    const int before = emitted;
    while (emitted < before + 100) std::this_thread::yield();
    stop = true;
    worker.join();
    EXPECT_GE(postsAtUnregister, 100);
}

}  // namespace
}  // namespace QV::AcBridge
