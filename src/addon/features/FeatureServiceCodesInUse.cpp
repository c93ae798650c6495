// The zone codes the plan uses, for the regulation guide.

#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "acbridge/common/StraturiZone.hpp"
#include "addon/features/FeatureService.hpp"
#include "store/WorkingStore.hpp"

namespace QV::Addon::Svc {

namespace {

// Blanks and tabs trimmed, a to z raised: codes that differ only so are one code.
std::string codeKey(std::string_view code) {
    const auto first = code.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    std::string key(code.substr(first, code.find_last_not_of(" \t") - first + 1));
    for (char& c : key)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return key;
}

}  // namespace

Core::Result<std::vector<ZoneCodeUse>> FeatureService::regulationRows() {
    std::vector<ZoneCodeUse> out;
    if (!store_.isOpen()) return out;
    const Store::ReadSnapshot snapshot = Store::openSnapshot(store_);
    if (!snapshot.isOpen()) return out;

    std::map<std::string, std::vector<Store::LayerFeatureRow>, std::less<>> layers;
    for (const auto& kind : AcBridge::StraturiZone()) {
        auto it = layers.find(kind.strat);
        if (it == layers.end()) {
            auto rows = snapshot.attributesOfLayer(kind.strat);
            if (!rows) return Core::fail(std::move(rows.error()));
            it = layers.emplace(std::string(kind.strat), std::move(*rows)).first;
        }
        std::map<std::string, std::size_t> seen;
        for (const auto& row : it->second) {
            const std::string code = AcBridge::TextDinJson(*row.attributes, kind.coloanaCod);
            const std::string key = codeKey(code);
            if (key.empty()) continue;
            auto [entry, added] = seen.emplace(key, out.size());
            if (added)
                out.push_back(ZoneCodeUse{code, kind.detaliat, {}, std::string(kind.felZona), row.featureUuid, 0});
            ZoneCodeUse& use = out[entry->second];
            ++use.zone;
            if (use.tip.empty()) use.tip = AcBridge::TextDinJson(*row.attributes, kind.coloanaTip);
        }
    }
    return out;
}

}  // namespace QV::Addon::Svc
