#include "acbridge/common/StraturiDeContext.hpp"

#include <unordered_set>

namespace QV::AcBridge::StraturiDeContext {

namespace {

std::unordered_set<std::int32_t>& registry() {
    static std::unordered_set<std::int32_t> set;
    return set;
}

}  // namespace

void marcheaza(std::int32_t layerIndex) { registry().insert(layerIndex); }
void demarcheaza(std::int32_t layerIndex) { registry().erase(layerIndex); }
bool esteMarcat(std::int32_t layerIndex) { return registry().contains(layerIndex); }
void goleste() { registry().clear(); }

}  // namespace QV::AcBridge::StraturiDeContext
