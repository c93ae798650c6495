#pragma once
// Which thread is the host's main thread. Host calls are only allowed there; code on the way to
// the host asks PeFirulPrincipal before it calls.

#include <cstdint>

namespace QV::AcBridge {

// Records the calling thread as the main thread (once, at start-up) and answers its number.
std::uint32_t RetineFirulPrincipal();
// True only on the recorded thread; false everywhere before the record is made.
bool PeFirulPrincipal();

}  // namespace QV::AcBridge
