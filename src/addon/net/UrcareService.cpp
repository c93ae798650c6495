// The user's side of the upload: the published state, the link edits, the questions, start and
// stop, and the office's jobs. Main thread only.

#include "addon/net/UrcareService.hpp"

#include <algorithm>
#include <utility>

#include <nlohmann/json.hpp>

#include "acbridge/common/AddOnObjectStore.hpp"
#include "acbridge/urcare/ISursaUrcare.hpp"
#include "addon/net/LocuriUrcare.hpp"
#include "addon/net/NimbaraClient.hpp"
#include "addon/net/PlanuriClient.hpp"
#include "addon/net/urcare/BazaUrcare.hpp"
#include "addon/svc/ProjectService.hpp"
#include "store/ProjectRecords.hpp"
#include "store/SqliteDb.hpp"

namespace QV::Addon::Svc {

namespace {

using Core::Nimbara::LegaturaPlan;
using Core::Nimbara::StareUrcare;

constexpr const char* kContextServiciuUrcare = "UrcareService";

}  // namespace

void UrcareService::puneAscultator(std::function<void(const StareUrcare&)> ascultator) {
    ascultator_ = std::move(ascultator);
}

void UrcareService::puneStare(StareUrcare stare) {
    stareCurenta_ = std::move(stare);
    anunta();
}

void UrcareService::publica(StareUrcare::Stare fel) {
    StareUrcare s;
    s.fel = fel;
    if (fel == StareUrcare::Stare::LaZi) s.ora = ora_;
    puneStare(std::move(s));
}

void UrcareService::anunta() {
    if (!ascultator_) return;
    const StareUrcare copie = stareCurenta_;
    ascultator_(copie);
}

std::shared_ptr<Core::GisApi::IClientPlanuri> UrcareService::faClient() const {
    if (!cfg_.clientPlanuri) return nullptr;
    return std::shared_ptr<Core::GisApi::IClientPlanuri>(cfg_.clientPlanuri(inchidere_.get()));
}

UrcareService::Rezumat UrcareService::citesteRezumat(const std::string& planId) const {
    Rezumat r;
    auto cale = Core::Nimbara::BazaUrcare::cale(planId);
    if (!cale) return r;
    auto db = Core::Nimbara::BazaUrcare::deschide(*cale);
    if (!db) return r;
    r.deschisa = true;
    r.locuri = Core::Nimbara::LocuriUrcateDin(Core::Nimbara::BazaUrcare::citesteMeta(**db, "locuriUrcate"));
    auto scos = Core::Nimbara::BazaUrcare::citesteMeta(**db, "scos");
    r.scos = scos && *scos == "1";
    auto pornire = Core::Nimbara::BazaUrcare::citesteMeta(**db, "pornireCeruta");
    r.pornireCeruta = pornire && *pornire == "1";
    return r;
}

Core::Result<std::string> UrcareService::modificaLegatura(const Editor& editor) {
    const std::vector<std::string> nume{std::string(Core::Model::kProjectPinsObject)};
    if (auto r = cfg_.obiecte->reserve(nume); !r) return std::unexpected(std::move(r.error()));
    auto lucreaza = [&]() -> Core::Result<std::string> {
        auto pins = cfg_.proiect->loadPins();
        if (!pins) return std::unexpected(std::move(pins.error()));
        auto legatura = Core::Nimbara::LegaturaPlanDinCbor(pins->legaturaNimbara);
        if (!legatura) return std::unexpected(std::move(legatura.error()));
        const std::string planId = Core::Nimbara::IdPlan(*legatura, *pins);
        std::vector<std::string> locuri;
        if (!planId.empty()) locuri = citesteRezumat(planId).locuri;
        editor(*legatura, locuri);
        pins->legaturaNimbara = legatura->inCbor();
        if (auto s = cfg_.proiect->savePins(*pins); !s) return std::unexpected(std::move(s.error()));
        return Core::Nimbara::IdPlan(*legatura, *pins);
    };
    auto rezultat = lucreaza();
    (void)cfg_.obiecte->release(nume);
    return rezultat;
}

VedereUrcare UrcareService::stare() const {
    VedereUrcare v;
    v.stare = stareCurenta_;
    v.intrebareCopie = intrebare_ == 1;
    v.stergeriOprite = intrebare_ == 2 ? ultimulRezultat_.numarStergeriOprite : 0;
    if (stareCurenta_.fel == StareUrcare::Stare::OpritDeServer) v.refuz = ultimulRezultat_.respins;
    auto pins = cfg_.proiect->loadPins();
    if (!pins) return v;
    auto legatura = Core::Nimbara::LegaturaPlanDinCbor(pins->legaturaNimbara);
    if (!legatura) return v;
    v.lucrare = Core::Nimbara::LucrareaAleasaDin(*legatura, lista_);
    return v;
}

Core::Status UrcareService::raspunde(bool accepta) {
    if (intrebare_ != 2) return {};
    intrebare_ = 0;
    if (!accepta) {
        publica(StareUrcare::Stare::LaZi);
        return {};
    }
    confirmaStergeri_ = true;
    incearca();
    return {};
}

Core::Status UrcareService::raspunsCopie(RaspunsCopie raspuns) {
    if (intrebare_ != 1) return {};
    const std::string loc = locIntrebare_;
    auto r = modificaLegatura([&](LegaturaPlan& l, const std::vector<std::string>& locuri) {
        Core::Nimbara::AdaugaLocurile(l, locuri);
        switch (raspuns) {
            case RaspunsCopie::Continua: Core::Nimbara::ContinuaPeLoc(l, loc); break;
            case RaspunsCopie::PlanNou: l = Core::Nimbara::PlanNouPeLoc(l, loc); break;
            case RaspunsCopie::NuUrca: Core::Nimbara::OpresteLocul(l, loc); break;
        }
    });
    if (!r) {
        eroare_ = "raspunsul la copie nu s-a scris: " + r.error().message;
        return std::unexpected(std::move(r.error()));
    }
    intrebare_ = 0;
    locIntrebare_.clear();
    if (raspuns == RaspunsCopie::NuUrca) publica(StareUrcare::Stare::OpritDeTine);
    else incearcaCuValidare();
    return {};
}

Core::Status UrcareService::opresteUrcarea() {
    auto r = modificaLegatura([](LegaturaPlan& l, const std::vector<std::string>& locuri) {
        Core::Nimbara::AdaugaLocurile(l, locuri);
        l.oprita = true;
    });
    if (!r) {
        eroare_ = "oprirea nu s-a scris in proiect: " + r.error().message;
        return std::unexpected(std::move(r.error()));
    }
    anuleaza();
    esecuri_ = 0;
    intrebare_ = 0;
    locIntrebare_.clear();
    publica(StareUrcare::Stare::OpritDeTine);
    // The link is stopped now: the preparation removes the plan from the platform when this
    // computer had uploaded it.
    incearca();
    return {};
}

Core::Status UrcareService::pornesteUrcarea() {
    auto r = modificaLegatura([](LegaturaPlan& l, const std::vector<std::string>& locuri) {
        Core::Nimbara::AdaugaLocurile(l, locuri);
        l.oprita = false;
    });
    if (!r) {
        eroare_ = "pornirea nu s-a scris in proiect: " + r.error().message;
        return std::unexpected(std::move(r.error()));
    }
    // The next send first asks the platform to start the plan.
    bool tinutMinte = false;
    if (auto cale = Core::Nimbara::BazaUrcare::cale(*r))
        if (auto db = Core::Nimbara::BazaUrcare::deschide(*cale))
            tinutMinte = Core::Nimbara::BazaUrcare::scrieMeta(**db, "pornireCeruta", "1").has_value();
    if (!tinutMinte) eroare_ = "pornirea nu se tine minte pe calculatorul acesta";
    incearcaCuValidare();
    return {};
}

RaspunsLucrari UrcareService::lucrari(std::string_view cauta, bool proaspete) {
    RaspunsLucrari raspuns;
    if (proaspete || !lista_) {
        auto client = faClient();
        if (!client) {
            raspuns.cod = 3;
            return raspuns;
        }
        auto [cod, lista] = citesteLucrarile(*client, nullptr, std::string(), lista_);
        if (!lista) {
            raspuns.cod = cod;
            return raspuns;
        }
        lista_ = std::move(lista);
        // The palettes read the job again.
        anunta();
    }
    raspuns.cod = 0;
    raspuns.lucrari = Core::Nimbara::FiltreazaLucrarile(lista_->lucrari, cauta);
    return raspuns;
}

Core::Status UrcareService::alegeLucrare(std::string_view idLucrare) {
    if (!lista_ || lista_->cont.empty()) {
        eroare_ = "lucrarea nu se poate alege: contul Nimbara nu se stie";
        return Core::fail(Core::ErrorCode::State, eroare_, kContextServiciuUrcare);
    }
    const std::string cont = lista_->cont;
    const std::string id(idLucrare);
    auto r = modificaLegatura([&](LegaturaPlan& l, const std::vector<std::string>& locuri) {
        Core::Nimbara::AdaugaLocurile(l, locuri);
        l.lucrari[cont] = id;
    });
    if (!r) {
        eroare_ = "lucrarea aleasa nu s-a scris in proiect: " + r.error().message;
        return std::unexpected(std::move(r.error()));
    }
    anunta();
    // The next send tells the plans service the chosen job.
    incearca();
    return {};
}

RaspunsLucrari UrcareService::planning(std::string_view titlu) {
    RaspunsLucrari raspuns;
    raspuns.cod = 12;
    auto client = faClient();
    if (!client) {
        raspuns.cod = 3;
        return raspuns;
    }
    const Core::GisApi::RaspunsPlan cerere = client->ceBilet();
    const auto bilet = cerere.fel == Core::GisApi::FelRaspuns::Ok ? Core::GisApi::BiletDinRaspuns(cerere.corp)
                                                                  : std::nullopt;
    if (!bilet) {
        const std::int32_t cod = Core::GisApi::CodRaspuns(cerere.fel);
        raspuns.cod = cod == 0 ? 12 : cod;
        return raspuns;
    }
    auto platforma = cfg_.clientNimbara ? cfg_.clientNimbara(bilet->nimbara, inchidere_.get()) : nullptr;
    if (!platforma) return raspuns;
    const AcBridge::StareaUrcarii st = cfg_.sursa->stareaUrcarii();
    const std::string titluNou(titlu);
    const Core::GisApi::RaspunsPlan creata =
        platforma->creeazaLucrare(bilet->bilet, titluNou, st.localitate, st.siruta, st.tipPlan);
    raspuns.cod = Core::GisApi::CodRaspuns(creata.fel);
    if (raspuns.cod != 0) return raspuns;
    const auto corp = nlohmann::json::parse(creata.corp, nullptr, false);
    std::string id;
    if (corp.is_object())
        if (auto it = corp.find("id"); it != corp.end() && it->is_string()) id = it->get<std::string>();
    if (id.empty()) {
        raspuns.cod = 12;
        return raspuns;
    }
    if (!lista_) lista_.emplace();
    lista_->cont = bilet->cont;
    Core::Nimbara::LucrareNimbara noua;
    noua.id = id;
    noua.titlu = titluNou;
    noua.localitate = st.localitate;
    noua.siruta = st.siruta;
    noua.stare = "planning";
    lista_->lucrari.insert(lista_->lucrari.begin(), std::move(noua));
    if (auto ales = alegeLucrare(id); !ales) raspuns.eroare = std::move(ales.error());
    raspuns.cod = 0;
    raspuns.id = id;
    return raspuns;
}

}  // namespace QV::Addon::Svc
