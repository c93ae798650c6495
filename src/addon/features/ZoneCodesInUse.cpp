#include "addon/features/ZoneCodesInUse.hpp"

#include <map>
#include <string_view>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "store/ReadSnapshot.hpp"
#include "store/WorkingStore.hpp"

namespace QV::Addon::Svc {

namespace {

// The regulated zone kinds in the palette's order: code column, type column, kind, detailed, layer.
struct KindOfZone {
    std::string_view codeColumn;
    std::string_view typeColumn;
    std::string_view kind;
    bool detailed;
    std::string_view layer;
};

constexpr KindOfZone kKinds[] = {
    {"Cod_ZF", "Tip_ZF", "Zonă funcțională", false, "ZFPropusa"},
    {"Cod_ZRS", "Tip_ZRS", "Zonă de reglementare suplimentară / de restricții", false, "ZonaReglementareSuplimentara"},
    {"Cod_SZF", "Tip_SZF", "Subzonă funcțională", true, "ZFPropusa"},
    {"Cod_ZRS_D", "Tip_ZRS_D", "Zonă de reglementare suplimentară de detaliu", true, "ZonaReglementareSuplimentara"},
};

// A member's text when it is a JSON string; empty otherwise.
std::string textOf(const nlohmann::json& object, std::string_view key) {
    if (!object.is_object()) return {};
    const auto it = object.find(std::string(key));
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Blanks and tabs trimmed at both ends, a to z in upper case.
std::string keyOf(std::string_view code) {
    const auto first = code.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    code = code.substr(first, code.find_last_not_of(" \t") - first + 1);
    std::string key(code);
    for (char& c : key)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return key;
}

}  // namespace

Core::Result<std::vector<ZoneCodeUse>> zoneCodesInUse(const Store::WorkingStore& store) {
    std::vector<ZoneCodeUse> out;
    if (!store.isOpen()) return out;
    Store::ReadSnapshot snapshot = Store::openSnapshot(store);
    if (!snapshot.isOpen()) return out;

    std::map<std::string_view, std::vector<Store::LayerFeatureRow>> layers;  // each layer read once
    for (const KindOfZone& kind : kKinds) {
        auto found = layers.find(kind.layer);
        if (found == layers.end()) {
            auto rows = snapshot.attributesOfLayer(kind.layer);
            if (!rows) return std::unexpected(std::move(rows.error()));
            found = layers.emplace(kind.layer, std::move(*rows)).first;
        }
        std::unordered_map<std::string, std::size_t> seen;  // key → index into `out`
        for (const auto& row : found->second) {
            const nlohmann::json& attributes = *row.attributes;
            const std::string code = textOf(attributes, kind.codeColumn);
            std::string key = keyOf(code);
            if (key.empty()) continue;
            auto [it, added] = seen.emplace(std::move(key), out.size());
            if (added)
                out.push_back({code, kind.detailed, {}, std::string(kind.kind), row.featureUuid, 0});
            ZoneCodeUse& use = out[it->second];
            ++use.zone;
            if (use.tip.empty()) use.tip = textOf(attributes, kind.typeColumn);
        }
    }
    return out;
}

}  // namespace QV::Addon::Svc
