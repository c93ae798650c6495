#include "acbridge/common/FloorPlanScope.hpp"

#include "api/Host.hpp"

namespace QV::AcBridge {

FloorPlanScope::FloorPlanScope(Host::Host& host) : host_(host) {
    auto current = host_.navigator().currentDatabase();
    if (!current || current->kind == Host::DatabaseKind::FloorPlan) return;
    auto plans = host_.navigator().databases(Host::DatabaseKind::FloorPlan);
    if (!plans || plans->empty()) return;
    previous_ = current->id;
    switched_ = host_.navigator().switchDatabase(plans->front().id) == Host::kOk;
}

FloorPlanScope::~FloorPlanScope() {
    if (armed_) end();
}

void FloorPlanScope::end() {
    if (!switched_) return;
    switched_ = false;
    // Nothing sensible is left to do when the host refuses to go back; the answer is not used.
    (void)host_.navigator().switchDatabase(previous_);
}

}  // namespace QV::AcBridge
