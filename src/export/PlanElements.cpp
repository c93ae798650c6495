#include "export/PlanElements.hpp"

#include <cstdio>

#include "core/Digest.hpp"
#include "import/GpkgGeometryBlob.hpp"
#include "zoning/CoduriZone.hpp"

namespace QV::Core::Export::Symbology {
namespace {

// The text of a string member, else empty (AcBridge::TextDinJson's rule; the bridge library is
// not linked into the export).
std::string memberText(const nlohmann::json& value, std::string_view key) {
    if (!value.is_object()) return {};
    const auto it = value.find(key);
    return it != value.end() && it->is_string() ? it->get<std::string>() : std::string();
}

constexpr const char* kPlanNoColourFill = "#9AA0A6";

}  // namespace

const std::vector<std::string>& defaults() {
    static const std::vector<std::string> layers = {
        "CaiComunicatie",          "LimitaIntravilanExistenta",       "LimitaIntravilanPropusa",
        "PlanSpatial",             "ReglementariUrbanisticePunct",    "RegulamentLocalUrbanism",
        "RegulamentLocalUrbanismDetaliat", "ReteleTehnicoEdilitare", "ZFExistenta",
        "ZFPropusa",               "ZonaReglementareSuplimentara",
    };
    return layers;
}

bool hasGeometry(std::string_view layer) {
    if (layer == "RegulamentLocalUrbanism" || layer == "RegulamentLocalUrbanismDetaliat") return false;
    for (const auto& name : defaults())
        if (name == layer) return true;
    return false;
}

bool isZoneLayer(std::string_view layer) { return layer == "ZFPropusa" || layer == "ZFExistenta"; }

Labels labels(std::string_view layer, const nlohmann::json& attributes) {
    if (isZoneLayer(layer)) {
        const auto codSzf = memberText(attributes, "Cod_SZF");
        const auto codZf = memberText(attributes, "Cod_ZF");
        const auto tipSzf = memberText(attributes, "Tip_SZF");
        const auto tipZf = memberText(attributes, "Tip_ZF");
        const std::string code = !codSzf.empty() ? codSzf : codZf;
        return {code, !tipSzf.empty() && tipSzf != codSzf ? tipSzf : tipZf, code};
    }
    if (layer == "ZonaReglementareSuplimentara") {
        const auto cod = memberText(attributes, "Cod_ZRS");
        const auto codD = memberText(attributes, "Cod_ZRS_D");
        const auto tip = memberText(attributes, "Tip_ZRS");
        const auto tipD = memberText(attributes, "Tip_ZRS_D");
        return {cod, !tipD.empty() && tipD != codD ? tipD : tip, !codD.empty() ? codD : cod};
    }
    return {};
}

Style defaultStyle(std::string_view layer) {
    if (layer == "LimitaIntravilanExistenta" || layer == "LimitaIntravilanPropusa") return {"", "#D97B29", "plina"};
    if (layer == "CaiComunicatie") return {"", "#6F7379", "plina"};
    if (layer == "ReteleTehnicoEdilitare") return {"", "#9AA0A6", "plina"};
    if (layer == "ZonaReglementareSuplimentara" || layer == "PlanSpatial" || layer == "ReglementariUrbanisticePunct")
        return {"", "#000000", "plina"};
    return {};
}

Style styleOf(std::string_view layer, const nlohmann::json& attributes) {
    if (!isZoneLayer(layer)) return defaultStyle(layer);
    const auto l = labels(layer, attributes);
    const auto colour = l.denumire.empty() ? Zonare::CuloareOficiala(l.eticheta)
                                           : Zonare::CuloareOficiala(l.eticheta, std::string_view(l.denumire));
    std::string fill = kPlanNoColourFill;
    if (colour) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X", colour->r, colour->g, colour->b);
        fill = buffer;
    }
    return {fill, "#000000", "plina"};
}

std::map<std::string, Nimbara::ElementUrcare> load(const std::vector<LayerFeatures>& layers,
                                                 const std::map<std::string, std::vector<std::string>>& textsByFeature) {
    std::map<std::string, Nimbara::ElementUrcare> elements;
    for (const auto& layer : layers) {
        for (const auto& row : layer.rows) {
            Nimbara::ElementUrcare e;
            e.id = row.featureUuid;
            e.strat = layer.layer;
            if (hasGeometry(e.strat) && !row.geometry.empty()) {
                if (auto view = Import::parseGpkgGeometryBlob(row.geometry))
                    e.geometrie.assign(view->wkb.begin(), view->wkb.end());
            }
            e.atribute = row.attributes && row.attributes->is_object() ? *row.attributes : nlohmann::json::object();
            auto l = labels(e.strat, e.atribute);
            e.eticheta = std::move(l.eticheta);
            e.denumire = std::move(l.denumire);
            e.codRegulament = std::move(l.codRegulament);
            e.stil = styleOf(e.strat, e.atribute);
            if (auto it = textsByFeature.find(e.id); it != textsByFeature.end()) e.propozitii = it->second;
            e.c = toHex(row.contentHash);
            elements.insert_or_assign(e.id, std::move(e));
        }
    }
    return elements;
}

std::string toHex(std::span<const std::uint8_t, 32> digest) { return Core::toHex(std::span<const std::uint8_t>(digest)); }

std::string sha256Hex(std::string_view text) {
    const auto digest = Core::sha256(text);
    return Core::toHex(std::span<const std::uint8_t>(digest.data(), digest.size()));
}

std::string styleHash(const Style& style) {
    const nlohmann::json object = {{"umplere", style.umplere}, {"contur", style.contur}, {"linie", style.linie}};
    return sha256Hex(object.dump());
}

std::string propozitiiHash(const std::vector<std::string>& texts) {
    std::string joined;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i) joined += '\n';
        joined += texts[i];
    }
    return sha256Hex(joined);
}

Fingerprints styleJson(const Nimbara::ElementUrcare& element) {
    return {element.c, styleHash(element.stil),
            propozitiiHash(element.propozitii)};
}

}  // namespace QV::Core::Export::Symbology
