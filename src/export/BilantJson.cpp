#include "export/BilantJson.hpp"

#include <nlohmann/json.hpp>

namespace QV::Core::Export::Bilant {

using nlohmann::json;

json randJson(const RandTabel& r) {
    return json{{"cod", r.cod},
                {"denumire", r.denumire},
                {"existent", r.existent},
                {"existentProcent", r.existentProcent},
                {"propus", r.propus},
                {"propusProcent", r.propusProcent},
                {"diferenta", r.diferenta}};
}

json raspunsJson(const Masuratori& m, int unitate, std::string_view tipPlan) {
    const Tabel t = calculeaza(m, unitate);
    json randuri = json::array();
    for (const auto& r : t.randuri) randuri.push_back(randJson(r));
    json acoperire = json::array();
    for (const auto& [a, eticheta] :
         {std::pair{&m.existent, std::string_view("existent")}, std::pair{&m.propus, std::string_view("propus")}}) {
        std::string constatare = verificaAcoperirea(*a, eticheta, unitate);
        if (!constatare.empty()) acoperire.push_back(std::move(constatare));
    }
    return json{{"tipPlan", std::string(tipPlan)},
                {"unitate", t.unitate},
                {"taiatLaIntravilan", m.existent.taiata || m.propus.taiata},
                {"randuri", std::move(randuri)},
                {"total", randJson(t.total)},
                {"acoperire", std::move(acoperire)},
                {"zoneExistente", m.zoneExistente},
                {"zonePropuse", m.zonePropuse}};
}

Result<json> raspunsDinMagazie(const Store::ReadSnapshot& snapshot, std::string_view tipPlan) {
    auto existente = zoneleStratului(snapshot, kStratExistent);
    if (!existente) return std::unexpected(std::move(existente.error()));
    auto propuse = zoneleStratului(snapshot, kStratPropus);
    if (!propuse) return std::unexpected(std::move(propuse.error()));
    Limite limite;
    auto plan = geometriileStratului(snapshot, kStratPlan);
    if (!plan) return std::unexpected(std::move(plan.error()));
    limite.plan = std::move(*plan);
    const bool pug = estePug(tipPlan);
    if (pug) {
        auto ie = geometriileStratului(snapshot, kIntravilanExistent);
        if (!ie) return std::unexpected(std::move(ie.error()));
        limite.intravilanExistent = std::move(*ie);
        auto ip = geometriileStratului(snapshot, kIntravilanPropus);
        if (!ip) return std::unexpected(std::move(ip.error()));
        limite.intravilanPropus = std::move(*ip);
    }
    return raspunsJson(alcatuieste(*existente, *propuse, limite), pug ? kHectare : kMetriPatrati, tipPlan);
}

}  // namespace QV::Core::Export::Bilant
