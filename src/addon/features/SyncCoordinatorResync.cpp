#include "acbridge/common/AcGuid.hpp"
#include "acbridge/common/IElementStore.hpp"
#include "addon/features/SyncCoordinator.hpp"
#include "core/Ceas.hpp"

namespace QV::Addon::Svc {

void SyncCoordinator::resyncAll() {
    const std::int64_t now = Ceas::SteadyNanos();
    for (const AcBridge::AcGuid& guid : elements_.ownElements()) mark(AcBridge::TextDinGuid(guid), "Dirty", now);
    setForceFlush();
    (void)flushNow();
}

}  // namespace QV::Addon::Svc
