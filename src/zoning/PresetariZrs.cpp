#include "zoning/PresetariZrs.hpp"

#include <cmath>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "core/TextCamp.hpp"
#include "zoning/detail/DocumentPresetariZrs.hpp"

namespace QV::Zone {
namespace {

using Core::Asistent::TextCamp;
using nlohmann::json;

double numarMembru(const json& valoare, std::string_view cheie) {
    if (!valoare.is_object()) return 0;
    const auto it = valoare.find(cheie);
    if (it == valoare.end() || !it->is_number()) return 0;
    return it->get<double>();
}

}  // namespace

DocumentPresetariZrs IncarcaPresetariZrs() {
    DocumentPresetariZrs doc;
    const json text = json::parse(detail::TextPresetariZrs(), nullptr, /*allow_exceptions=*/false);
    if (!text.is_object()) return doc;
    doc.tipZonaRLU = TextCamp(text, "tipZonaRLU");
    doc.dataVerificare = TextCamp(text, "dataVerificare");
    const auto presets = text.find("presets");
    if (presets == text.end() || !presets->is_array()) return doc;
    for (const json& p : *presets) {
        PresetZrs preset{TextCamp(p, "id"),      TextCamp(p, "eticheta"),    TextCamp(p, "codZRS"),
                         numarMembru(p, "latimeTotalaM"), TextCamp(p, "temei"), TextCamp(p, "badge"),
                         TextCamp(p, "eticheta_en"),      TextCamp(p, "temei_en"), TextCamp(p, "badge_en")};
        if (preset.id.empty() || preset.codZRS.empty() || !(preset.latimeTotalaM > 0)) continue;
        doc.presets.push_back(std::move(preset));
    }
    return doc;
}

const DocumentPresetariZrs& PresetariZrs() {
    static const DocumentPresetariZrs kDocument = IncarcaPresetariZrs();
    return kDocument;
}

std::string TextMembru(const json& valoare, std::string_view cheie) {
    const std::string t = TextCamp(valoare, cheie);
    constexpr std::string_view kAlbe = " \t\r\n";
    const std::size_t a = t.find_first_not_of(kAlbe);
    if (a == std::string::npos) return {};
    const std::size_t b = t.find_last_not_of(kAlbe);
    return t.substr(a, b - a + 1);
}

std::optional<CerereZrs> PresetDinJson(const json& cerere, const DocumentPresetariZrs& document,
                                       StarePreset* stare) {
    auto raspunde = [&](StarePreset s) {
        if (stare) *stare = s;
    };
    const double latime = numarMembru(cerere, "widthMeters");
    const std::string preset = TextMembru(cerere, "preset");

    if (!preset.empty()) {
        // With duplicate ids the last one wins.
        const PresetZrs* gasit = nullptr;
        for (const PresetZrs& p : document.presets)
            if (p.id == preset) gasit = &p;
        if (!gasit) {
            raspunde(StarePreset::PresetNecunoscut);
            return std::nullopt;
        }
        raspunde(StarePreset::PresetGasit);
        return CerereZrs{gasit->codZRS, latime > 0 ? latime : gasit->latimeTotalaM, gasit->eticheta,
                         gasit->temei, true};
    }

    std::string cod = TextMembru(cerere, "zrsCode");
    if (!(latime > 0)) {
        raspunde(StarePreset::LatimeLipsa);
        return std::nullopt;
    }
    if (cod.empty()) {
        raspunde(StarePreset::CodLipsa);
        return std::nullopt;
    }
    raspunde(StarePreset::PresetGasit);
    return CerereZrs{std::move(cod), latime, {}, {}, false};
}

std::string NumarText(double v) {
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15)
        return std::to_string(static_cast<std::int64_t>(v));
    return json(v).dump();
}

json AtributeZrs(const CerereZrs& cerere, bool fromArea, const DocumentPresetariZrs& document) {
    json atribute = json::object();
    atribute["Cod_ZRS"] = cerere.code;
    atribute["Cod_ZRS_D"] = cerere.code;
    if (!cerere.fromPreset || cerere.eticheta.empty()) return atribute;

    const std::string distanta = NumarText(cerere.widthMeters * 0.5) +
                                 (fromArea ? " m față de limita exterioară" : " m față de ax, pe fiecare parte");
    atribute["Tip_ZRS_D"] = cerere.eticheta + " — " + distanta;
    atribute["Sursa_ZRS"] = "Act legislativ";
    atribute["Detalii_sursa_ZRS"] =
        fromArea ? cerere.temei + "; " + distanta + " a suprafeței (verificat " + document.dataVerificare + ")"
                 : cerere.temei + "; " + distanta + ", lățime totală " + NumarText(cerere.widthMeters) +
                       " m (verificat " + document.dataVerificare + ")";
    return atribute;
}

}  // namespace QV::Zone
