#include "addon/ui/Regulament.hpp"

#include <cmath>
#include <limits>
#include <variant>

#include <nlohmann/json.hpp>

#include "addon/ui/Utilitare.hpp"
#include "core/AttrsJson.hpp"

namespace QV::Addon::Ui {

using nlohmann::json;

namespace {

enum class Numar : std::uint8_t { Ok, NuENumar, InAfaraDomeniului };

// A whole number from an integer or a finite real (rounded half away from zero) that fits 64 bits.
Numar intreg(const Core::Model::AttributeValue& v, std::int64_t& out) {
    if (const auto* i = std::get_if<std::int64_t>(&v)) {
        out = *i;
        return Numar::Ok;
    }
    const auto* d = std::get_if<double>(&v);
    if (!d || !std::isfinite(*d)) return Numar::NuENumar;
    const double r = std::round(*d);
    // 2^63 itself is out: the largest double below it is the last one that converts.
    if (r < -9223372036854775808.0 || r >= 9223372036854775808.0) return Numar::InAfaraDomeniului;
    out = static_cast<std::int64_t>(r);
    return Numar::Ok;
}

}  // namespace

bool checkRegulationAttrs(const json& request, RandRegulamentInLucru& row, std::string& error) {
    if (!request.is_object()) return true;
    auto it = request.find("attrs");
    if (it == request.end()) return true;
    if (!it->is_object()) {
        error = "attrs must be an object of {column: value}";
        return false;
    }
    const std::string_view codeColumn = row.detailed ? "Cod_SZF_ZRS_D" : "Cod_ZF_ZRS";
    const Core::Model::AttributeMap attrs = Core::Model::attrsFromJson(*it);
    for (const auto& [name, value] : attrs) {
        if (name.empty()) {
            error = "attrs carries an empty column name";
            return false;
        }
        if (name == codeColumn || name == "Cod_ZF_ZRS" || name == "Cod_SZF_ZRS_D") {
            error = "the code column is the zone<->regulation join key and cannot be edited here";
            return false;
        }
        if (name == "POT" || name == "Clad_Hmax") {
            std::int64_t n = 0;
            const Numar r = intreg(value, n);
            const bool peste32 = name == "POT" && (n < std::numeric_limits<std::int32_t>::min() ||
                                                   n > std::numeric_limits<std::int32_t>::max());
            if (r == Numar::NuENumar) {
                error = "column '" + name + "' expects a number";
                return false;
            }
            if (r == Numar::InAfaraDomeniului || peste32) {
                error = "column '" + name + "' is out of range";
                return false;
            }
            row.attrs.set(name, n);
            if (name == "POT") row.pot = static_cast<std::int32_t>(n);
            continue;
        }
        if (name == "CUT") {
            double d = 0;
            if (const auto* i = std::get_if<std::int64_t>(&value)) {
                d = static_cast<double>(*i);
            } else if (const auto* r = std::get_if<double>(&value); r && std::isfinite(*r)) {
                d = *r;
            } else {
                error = "column 'CUT' expects a number";
                return false;
            }
            row.attrs.set(name, d);
            row.cut = d;
            continue;
        }
        row.attrs.set(name, value);
    }
    return true;
}

void racFeedbackBody(const json& request, FeedbackBatch& batch) {
    batch.source = stringParam(request, "sursa");
    if (batch.source.empty()) batch.source = "quorvia-addon";
    if (request.is_object()) {
        if (auto c = request.find("context"); c != request.end() && c->is_object()) {
            batch.siruta = stringParam(*c, "siruta");
            batch.codUtr = stringParam(*c, "codUtr");
            batch.templateCode = stringParam(*c, "templateCode");
        }
        if (auto items = request.find("items"); items != request.end() && items->is_array()) {
            for (const json& e : *items) {
                if (!e.is_object()) continue;
                FeedbackItem item;
                item.param = stringParam(e, "param");
                if (item.param.empty()) continue;
                item.ruleUid = stringParam(e, "ruleUid");
                item.valoareRecomandata = stringParam(e, "valoareRecomandata");
                item.valoareAplicata = stringParam(e, "valoareAplicata");
                item.justificare = stringParam(e, "justificare");
                const std::string actiune = stringParam(e, "actiune");
                item.actiune = actiune == "modificat" ? 1 : actiune == "respins" ? 2 : 0;
                batch.items.push_back(std::move(item));
            }
        }
    }
}

}  // namespace QV::Addon::Ui
