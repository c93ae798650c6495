#include "addon/net/CheiPlatforma.hpp"

#include <optional>
#include <utility>

namespace QV::Addon::Svc {

namespace {

using Core::GisApi::FelRaspuns;
using Core::GisApi::RaspunsPlan;

RaspunsPlan faraCerereNimbara(FelRaspuns fel) {
    RaspunsPlan r;
    r.fel = fel;
    return r;
}

}  // namespace

RaspunsPlan CereCuBiletNimbara(const FabricaClientPlanuri& clientPlanuri, const FabricaClientNimbara& clientNimbara,
                               const CerereNimbara& cerere) {
    std::unique_ptr<Core::GisApi::IClientPlanuri> planuri = clientPlanuri ? clientPlanuri() : nullptr;
    if (!planuri) return faraCerereNimbara(FelRaspuns::Neautorizat);
    if (!clientNimbara || !cerere) return faraCerereNimbara(FelRaspuns::Alta);
    RaspunsPlan raspunsBilet = planuri->ceBilet();
    planuri.reset();
    if (raspunsBilet.fel != FelRaspuns::Ok) return raspunsBilet;
    const std::optional<Core::GisApi::BiletNimbara> bilet = Core::GisApi::BiletDinRaspuns(raspunsBilet.corp);
    if (!bilet || bilet->bilet.empty()) return faraCerereNimbara(FelRaspuns::Alta);
    std::unique_ptr<Core::GisApi::IClientNimbara> platforma = clientNimbara(bilet->nimbara);
    if (!platforma) return faraCerereNimbara(FelRaspuns::Alta);
    return cerere(*platforma, *bilet);
}

CheieAsistentCitita CitesteCheiaAsistentului(const FabricaClientPlanuri& clientPlanuri,
                                             const FabricaClientNimbara& clientNimbara) {
    CheieAsistentCitita rezultat;
    const RaspunsPlan r = CereCuBiletNimbara(
        clientPlanuri, clientNimbara,
        [](Core::GisApi::IClientNimbara& c, const Core::GisApi::BiletNimbara& b) { return c.cheieAsistent(b.bilet); });
    if (r.fel != FelRaspuns::Ok) {
        rezultat.cod = Core::GisApi::CodRaspuns(r.fel);
        return rezultat;
    }
    if (auto cheie = Core::GisApi::CheieAsistentDin(r.corp)) {
        rezultat.cod = 0;
        rezultat.cheie = std::move(cheie->cheie);
        rezultat.model = std::move(cheie->model);
        rezultat.baza = std::move(cheie->baza);
    }
    return rezultat;
}

CheieRandareCitita CitesteCheiaRandarii(const FabricaClientPlanuri& clientPlanuri,
                                        const FabricaClientNimbara& clientNimbara) {
    CheieRandareCitita rezultat;
    const RaspunsPlan r = CereCuBiletNimbara(
        clientPlanuri, clientNimbara,
        [](Core::GisApi::IClientNimbara& c, const Core::GisApi::BiletNimbara& b) { return c.cheieRandare(b.bilet); });
    if (r.fel != FelRaspuns::Ok) {
        rezultat.cod = Core::GisApi::CodRaspuns(r.fel);
        return rezultat;
    }
    if (auto cheie = Core::GisApi::CheieRandareDin(r.corp)) {
        rezultat.cod = 0;
        rezultat.cheie = std::move(cheie->cheie);
        rezultat.url = std::move(cheie->url);
    }
    return rezultat;
}

}  // namespace QV::Addon::Svc
