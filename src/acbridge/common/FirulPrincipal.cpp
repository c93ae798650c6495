#include "acbridge/common/FirulPrincipal.hpp"

#include <atomic>

namespace QV::AcBridge {

namespace {

std::atomic<std::uint32_t> gNextThreadNumber{1};
std::atomic<std::uint32_t> gMainThread{0};

// Threads are numbered from 1 on first use, so 0 can mean "not recorded".
std::uint32_t currentThreadNumber() {
    thread_local const std::uint32_t number = gNextThreadNumber.fetch_add(1);
    return number;
}

}  // namespace

std::uint32_t RetineFirulPrincipal() {
    const std::uint32_t id = currentThreadNumber();
    gMainThread.store(id);
    return id;
}

bool PeFirulPrincipal() {
    const std::uint32_t main = gMainThread.load();
    return main != 0 && main == currentThreadNumber();
}

}  // namespace QV::AcBridge
