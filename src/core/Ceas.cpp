#include "core/Ceas.hpp"

#include <chrono>
#include <memory>
#include <mutex>
#include <utility>

namespace QV::Ceas {

namespace {

std::mutex gMutex;
std::shared_ptr<const Sursa> gSursa;  // null: steady_clock

}  // namespace

std::int64_t SteadyNanos() {
    std::shared_ptr<const Sursa> sursa;
    {
        std::lock_guard lock(gMutex);
        sursa = gSursa;
    }
    if (sursa && *sursa) return (*sursa)();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void SeteazaSursa(Sursa sursa) {
    std::lock_guard lock(gMutex);
    gSursa = sursa ? std::make_shared<const Sursa>(std::move(sursa)) : nullptr;
}

}  // namespace QV::Ceas
