#pragma once
// The one steady clock of the add-on's event times: element events, own changes, the sync
// coordinator's quiet period and the validation service's change times all read it. Real
// std::chrono::steady_clock by default; the runtime points it at the host's clock so that tests
// that freeze and move the host's clock move every event time with it.

#include <cstdint>
#include <functional>

namespace QV::Ceas {

// Monotonic nanoseconds.
using Sursa = std::function<std::int64_t()>;

// Any thread.
std::int64_t SteadyNanos();
// Replaces the source for the whole process; an empty function restores steady_clock. Set it
// before other threads read the clock (the runtime sets it when it is built).
void SeteazaSursa(Sursa sursa);

}  // namespace QV::Ceas
