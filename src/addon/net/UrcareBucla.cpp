// The engine of the upload: when an attempt is made, how a send or a removal is prepared on the
// main thread and carried out on the worker, and how its result comes back.

#include <algorithm>
#include <exception>
#include <utility>

#include <nlohmann/json.hpp>

#include "acbridge/common/MainThreadExecutor.hpp"
#include "acbridge/urcare/ISursaUrcare.hpp"
#include "addon/EnsureGeosLoaded.hpp"
#include "addon/net/LocuriUrcare.hpp"
#include "addon/net/NimbaraClient.hpp"
#include "addon/net/PlanuriClient.hpp"
#include "addon/net/UrcareService.hpp"
#include "addon/net/urcare/BazaUrcare.hpp"
#include "addon/net/urcare/PayloadUrcare.hpp"
#include "addon/net/urcare/TrecereUrcare.hpp"
#include "addon/svc/ProjectService.hpp"
#include "core/geos/GeosContext.hpp"
#include "import/CoordTransformer.hpp"
#include "store/SqliteDb.hpp"
#include "store/Threads.hpp"

namespace QV::Addon::Svc {

namespace {

using Core::GisApi::FelRaspuns;
using Core::Nimbara::StareUrcare;
namespace Baza = Core::Nimbara::BazaUrcare;

// A single wait of the worker lasts at most a day; it waits again while the deadline is ahead.
constexpr std::chrono::milliseconds kAsteptareMaxima{86'400'000};

// The project's name for the platform: the file's name with its extension.
std::string numeleFisierului(const std::string& cale) {
    const auto poz = cale.find_last_of("/\\");
    return poz == std::string::npos ? cale : cale.substr(poz + 1);
}

bool validareProaspata(const nlohmann::json& stareValidare) {
    if (!stareValidare.is_object()) return false;
    auto it = stareValidare.find("valabila");
    return it != stareValidare.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

struct UrcareService::RaspunsTrimitere {
    Rezultat rezultat;
    std::string eroare;
    std::int32_t codLucrari = 0;
    std::optional<Core::Nimbara::ListaLucrari> lista;
    bool cereLucrari = false;
};

UrcareService::UrcareService(Config config) : cfg_(std::move(config)) {
    fir_ = std::thread([this] { bucla(); });
}

UrcareService::~UrcareService() {
    {
        std::lock_guard<std::mutex> lk(mutex_);
        opreste_ = true;
        armat_ = false;
        coada_.clear();
        if (anulareCurenta_) anulareCurenta_->store(true);
    }
    // The request in flight fails at once instead of running to its time-out; its result is
    // posted to a service that is gone and dropped there.
    inchidere_->store(true);
    cv_.notify_all();
    if (fir_.joinable()) fir_.join();
}

void UrcareService::posteaza(std::function<void()> sarcina) {
    if (!cfg_.executor) return;
    try {
        cfg_.executor->post(std::move(sarcina));
    } catch (...) {
        // An executor that is going away drops the result; the next attempt starts over.
    }
}

void UrcareService::bucla() {
    const std::weak_ptr<int> viu = viu_;
    std::unique_lock<std::mutex> lk(mutex_);
    for (;;) {
        if (opreste_) return;
        if (!coada_.empty()) {
            std::function<void()> sarcina = std::move(coada_.front());
            coada_.pop_front();
            lk.unlock();
            try {
                sarcina();
            } catch (...) {
                // A task that throws loses its result; the worker carries on.
            }
            sarcina = nullptr;
            lk.lock();
            continue;
        }
        if (armat_) {
            const auto acum = std::chrono::steady_clock::now();
            if (acum >= termen_) {
                const std::uint64_t generatie = generatieTermen_;
                armat_ = false;
                lk.unlock();
                posteaza([this, viu, generatie] {
                    if (viu.expired()) return;
                    if (generatie_ == generatie) incearca();
                });
                lk.lock();
                continue;
            }
            auto ramas = std::chrono::ceil<std::chrono::milliseconds>(termen_ - acum);
            cv_.wait_for(lk, std::min(ramas, kAsteptareMaxima));
            continue;
        }
        cv_.wait(lk);
    }
}

void UrcareService::anuleaza() {
    {
        std::lock_guard<std::mutex> lk(mutex_);
        armat_ = false;
        if (anulareCurenta_) anulareCurenta_->store(true);
    }
    amanat_ = false;
}

void UrcareService::programeaza(std::uint64_t unitati) {
    {
        std::lock_guard<std::mutex> lk(mutex_);
        const auto ms = static_cast<std::int64_t>(std::min<std::uint64_t>(unitati, 1'000'000'000ULL)) *
                        std::max<std::int64_t>(cfg_.unitateMs, 0);
        termen_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        generatieTermen_ = generatie_;
        armat_ = true;
    }
    cv_.notify_all();
}

void UrcareService::incearca() {
    if (blocat_) return;
    if (inCurs_ > 0) {
        amanat_ = true;
        return;
    }
    pregatesteSiPune();
}

void UrcareService::incearcaCuValidare() {
    cereValidarea_ = false;
    incearca();
    if (cereValidarea_ && cfg_.cereValidare) cfg_.cereValidare();
}

void UrcareService::pregatesteSiPune() {
    if (auto p = citesteLegatura()) pune(std::move(*p));
}

void UrcareService::pune(Pregatit p) {
    if (p.scoatere) trimiteScoaterea(std::move(p));
    else trimiteDrumul(std::move(p));
}

std::optional<UrcareService::Pregatit> UrcareService::citesteLegatura() {
    using S = StareUrcare::Stare;
    cereValidarea_ = false;
    auto pins = cfg_.proiect->loadPins();
    if (!pins) {
        eroare_ = pins.error().message;
        publica(S::Nimic);
        return std::nullopt;
    }
    if (pins->projectGuid == Core::Uuid()) {
        eroare_ = "proiect neconfigurat";
        publica(S::Nimic);
        return std::nullopt;
    }
    auto legatura = Core::Nimbara::LegaturaPlanDinCbor(pins->legaturaNimbara);
    if (!legatura) {
        eroare_ = "legatura Nimbara din proiect nu se citeste: " + legatura.error().message;
        publica(S::Nimic);
        return std::nullopt;
    }
    const std::string planId = Core::Nimbara::IdPlan(*legatura, *pins);
    auto cale = Baza::cale(planId);
    if (!cale) {
        eroare_ = "baza calculatorului nu se deschide: " + cale.error().message;
        publica(S::Nimic);
        return std::nullopt;
    }

    if (legatura->oprita) {
        publica(S::OpritDeTine);
        const Rezumat rezumat = citesteRezumat(planId);
        if (!rezumat.deschisa || rezumat.scos) return std::nullopt;
        if (!cfg_.sursa->stareaUrcarii().conectat) return std::nullopt;
        auto client = faClient();
        if (!client) return std::nullopt;
        Pregatit p;
        p.scoatere = true;
        p.planId = planId;
        p.baza = *cale;
        p.client = std::move(client);
        p.incercari = esecuri_;
        return p;
    }

    const AcBridge::StareaUrcarii sursa = cfg_.sursa->stareaUrcarii();
    if (!sursa.conectat) {
        publica(S::Neconectat);
        return std::nullopt;
    }
    if (sursa.tipPlan.empty() || sursa.siruta.empty() || sursa.tipPlan == "PUD") {
        publica(S::Nimic);
        return std::nullopt;
    }
    const AcBridge::IdentitateProiect proiect = cfg_.sursa->fisierulProiectului();
    const std::string cheie = Core::Asistent::CheiaProiectului(proiect, cfg_.cheieMica);
    {
        auto db = Baza::deschide(*cale);
        if (!db) {
            eroare_ = "baza calculatorului nu se deschide: " + db.error().message;
            publica(S::Nimic);
            return std::nullopt;
        }
        std::vector<std::string> locuri = Core::Nimbara::LocuriUrcateDin(Baza::citesteMeta(**db, "locuriUrcate"));
        switch (Core::Nimbara::ClasaLocului(*legatura, locuri, cheie)) {
            case Core::Nimbara::ClasaLoc::Primul:
                locuri.push_back(cheie);
                (void)Baza::scrieMeta(**db, "locuriUrcate", nlohmann::json(locuri).dump());
                break;
            case Core::Nimbara::ClasaLoc::Copie:
                intrebare_ = 1;
                locIntrebare_ = cheie;
                publica(S::Intrebare);
                return std::nullopt;
            case Core::Nimbara::ClasaLoc::Oprit:
                publica(S::OpritDeTine);
                return std::nullopt;
            case Core::Nimbara::ClasaLoc::Urca:
                break;
        }
    }

    const nlohmann::json stareValidare = cfg_.stareValidare ? cfg_.stareValidare() : nlohmann::json();
    if (!validareProaspata(stareValidare)) {
        cereValidarea_ = true;
        if (stareCurenta_.fel == S::OpritDeTine || (stareCurenta_.fel == S::Intrebare && intrebare_ == 0))
            publica(S::Nimic);
        return std::nullopt;
    }
    if (!cfg_.citesteElementele) return std::nullopt;
    auto elemente = cfg_.citesteElementele(cfg_.sursa->hartaFisierelor(stareValidare));
    if (!elemente) {
        eroare_ = "elementele planului nu se citesc: " + elemente.error().message;
        return std::nullopt;
    }
    auto client = faClient();
    if (!client) {
        publica(S::Neconectat);
        return std::nullopt;
    }

    Pregatit p;
    p.planId = planId;
    p.elemente = std::make_shared<const HartaElemente>(std::move(*elemente));
    p.teamwork = proiect.teamwork;
    p.nume = proiect.teamwork ? proiect.numeTeamwork : numeleFisierului(proiect.cale);
    p.autor = cfg_.sursa->numeleAutorului();
    p.confirmaStergeri = confirmaStergeri_;
    confirmaStergeri_ = false;
    p.baza = *cale;
    p.client = std::move(client);
    p.incercari = esecuri_;
    p.siruta = sursa.siruta;
    p.cereLucrari = static_cast<bool>(cfg_.clientNimbara) && !lista_ && !lucrariInCurs_;
    if (p.cereLucrari) lucrariInCurs_ = true;
    if (lista_ && !lista_->cont.empty())
        if (auto it = legatura->lucrari.find(lista_->cont); it != legatura->lucrari.end() && !it->second.empty())
            p.lucrare = it->second;
    eroare_.clear();
    return p;
}

void UrcareService::trimiteDrumul(Pregatit p) {
    ++inCurs_;
    StareUrcare urca;
    urca.fel = StareUrcare::Stare::Urca;
    puneStare(std::move(urca));
    const Core::Threads::CancelSource sursa;
    auto anulare = sursa.flag();
    auto pregatit = std::make_shared<const Pregatit>(std::move(p));
    const std::uint64_t generatie = generatie_;
    const std::weak_ptr<int> viu = viu_;
    {
        std::lock_guard<std::mutex> lk(mutex_);
        armat_ = false;
        anulareCurenta_ = anulare;
        coada_.push_back([this, pregatit, generatie, anulare, viu] {
            RaspunsTrimitere r = ruleazaTrimiterea(*pregatit, anulare.get(), generatie, viu);
            posteaza([this, r = std::move(r), generatie, viu] {
                if (viu.expired()) return;
                laRezultat(r, generatie);
            });
        });
    }
    cv_.notify_all();
}

void UrcareService::trimiteScoaterea(Pregatit p) {
    ++inCurs_;
    auto pregatit = std::make_shared<const Pregatit>(std::move(p));
    const std::uint64_t generatie = generatie_;
    const std::weak_ptr<int> viu = viu_;
    {
        std::lock_guard<std::mutex> lk(mutex_);
        armat_ = false;
        coada_.push_back([this, pregatit, generatie, viu] {
            const Core::GisApi::RaspunsPlan r = pregatit->client->sterge(pregatit->planId);
            const std::int32_t cod = Core::GisApi::CodRaspuns(r.fel);
            const bool gata = cod == 0 || cod == 1 || cod == 8;
            if (gata)
                if (auto db = Baza::deschide(pregatit->baza)) (void)Baza::scrieMeta(**db, "scos", "1");
            posteaza([this, viu, generatie, fel = r.fel, dupa = r.reincearcaDupaSec, gata] {
                if (viu.expired()) return;
                laScoatere(fel, dupa, gata, generatie);
            });
        });
    }
    cv_.notify_all();
}

UrcareService::RaspunsTrimitere UrcareService::ruleazaTrimiterea(const Pregatit& p, const std::atomic<bool>* anulare,
                                                                 std::uint64_t generatie,
                                                                 const std::weak_ptr<int>& viu) {
    RaspunsTrimitere out;
    out.cereLucrari = p.cereLucrari;
    auto db = Baza::deschide(p.baza);
    if (!db) {
        out.rezultat.stare = StareUrcare::Stare::Nimic;
        out.eroare = "baza calculatorului nu se deschide: " + db.error().message;
        return out;
    }
    Store::SqliteDb& baza = **db;
    auto altaEroare = [&](const char* text) {
        out.rezultat = Core::Nimbara::RezultatDinFel(FelRaspuns::Alta, std::nullopt, p.incercari);
        out.eroare = text;
    };

    auto pornire = Baza::citesteMeta(baza, "pornireCeruta");
    if (pornire && *pornire == "1") {
        // The user started the upload on this computer: the platform starts the plan afresh and
        // the whole plan goes again.
        const Core::GisApi::RaspunsPlan r = p.client->porneste(p.planId);
        const std::int32_t cod = Core::GisApi::CodRaspuns(r.fel);
        if (cod != 0 && cod != 1 && cod != 12) {
            out.rezultat = Core::Nimbara::RezultatDinFel(r.fel, r.reincearcaDupaSec, p.incercari);
            return out;
        }
        if (!Baza::golesteElementele(baza) || !Baza::scrieMeta(baza, "scos", "") ||
            !Baza::scrieMeta(baza, "pornireCeruta", "")) {
            altaEroare("baza calculatorului nu se goleste dupa pornire");
            return out;
        }
    } else if (auto scos = Baza::citesteMeta(baza, "scos"); scos && *scos == "1") {
        // This computer had taken the plan out and a colleague started it again.
        if (!Baza::golesteElementele(baza) || !Baza::scrieMeta(baza, "scos", "")) {
            altaEroare("baza calculatorului nu se goleste dupa pornirea unui coleg");
            return out;
        }
    }

    Core::Nimbara::PregatireTrecere pregatire;
    pregatire.planId = p.planId;
    pregatire.numeProiect = p.nume;
    pregatire.teamwork = p.teamwork;
    pregatire.autor = p.autor;
    pregatire.confirmaStergeri = p.confirmaStergeri;
    Core::Nimbara::OptiuniTrecere optiuni;
    optiuni.faraLegatura = p.incercari;
    optiuni.opreste = anulare;
    optiuni.progres = [this, generatie, viu](std::uint64_t trimise, std::uint64_t total) {
        posteaza([this, generatie, viu, trimise, total] {
            if (viu.expired() || generatie_ != generatie || inCurs_ <= 0) return;
            StareUrcare s;
            s.fel = StareUrcare::Stare::Urca;
            s.urcate = trimise;
            s.total = total;
            puneStare(std::move(s));
        });
    };
    out.rezultat = Core::Nimbara::TrecereUrcare(pregatire, *p.elemente, baza, *p.client, optiuni);

    if (out.rezultat.stare == StareUrcare::Stare::ScosDeColeg) (void)Baza::golesteElementele(baza);
    if (out.rezultat.stare == StareUrcare::Stare::LaZi) {
        if (p.lucrare) {
            auto trimisa = Baza::citesteMeta(baza, "lucrareTrimisa");
            if (!trimisa || *trimisa != *p.lucrare) {
                const Core::GisApi::RaspunsPlan r = p.client->puneLucrarea(p.planId, *p.lucrare);
                if (r.fel == FelRaspuns::Ok) (void)Baza::scrieMeta(baza, "lucrareTrimisa", *p.lucrare);
            }
        }
        if (p.cereLucrari) {
            auto [cod, lista] = citesteLucrarile(*p.client, p.elemente.get(), p.siruta, std::nullopt);
            out.codLucrari = cod;
            out.lista = std::move(lista);
        }
    }
    return out;
}

void UrcareService::laRezultat(const RaspunsTrimitere& r, std::uint64_t generatie) {
    using S = StareUrcare::Stare;
    if (generatie != generatie_) return;
    if (r.cereLucrari) lucrariInCurs_ = false;
    if (r.lista) lista_ = r.lista;
    if (inCurs_ > 0) --inCurs_;
    const Rezultat& rez = r.rezultat;
    ultimulRezultat_ = rez;
    if (!r.eroare.empty()) eroare_ = r.eroare;
    if (rez.opreste) blocat_ = true;
    esecuri_ = rez.stare == S::FaraLegatura ? esecuri_ + 1 : 0;
    if (rez.stare == S::LaZi || rez.stare == S::Intrebare) ora_ = cfg_.ceas ? cfg_.ceas() : std::string();
    if (rez.stergeriOprite) intrebare_ = 2;
    // A send stopped between its batches says nothing of the plan's state.
    if (rez.stare != S::Urca) publica(rez.stare);
    if (rez.reincearcaDupaSec && !blocat_) programeaza(*rez.reincearcaDupaSec);
    if (amanat_ && inCurs_ == 0 && !blocat_) {
        amanat_ = false;
        pregatesteSiPune();
    }
}

void UrcareService::laScoatere(FelRaspuns fel, std::optional<std::int32_t> dupa, bool gata, std::uint64_t generatie) {
    if (generatie != generatie_) return;
    if (inCurs_ > 0) --inCurs_;
    publica(StareUrcare::Stare::OpritDeTine);
    if (gata) {
        esecuri_ = 0;
        eroare_.clear();
        if (amanat_ && inCurs_ == 0 && !blocat_) {
            amanat_ = false;
            incearca();
        }
        return;
    }
    const Rezultat rez = Core::Nimbara::RezultatDinFel(fel, dupa, esecuri_);
    esecuri_ = fel == FelRaspuns::Retea ? esecuri_ + 1 : 0;
    if (rez.opreste) blocat_ = true;
    eroare_ = "scoaterea n-a ajuns la server";
    amanat_ = false;
    if (rez.reincearcaDupaSec && !blocat_) programeaza(*rez.reincearcaDupaSec);
}

void UrcareService::laEvenimentProiect(AcBridge::ProjectEvent eveniment) {
    using E = AcBridge::ProjectEvent;
    switch (eveniment) {
        case E::NewProject:
        case E::Opened:
        case E::Closed:
        case E::Quitting:
            reseteaza();
            if (eveniment != E::Opened) return;
            break;
        case E::Saved:
            incearca();
            return;
        case E::TeamworkSent:
        case E::TeamworkReceived:
            break;
        default:
            return;
    }
    cereValidarea_ = false;
    if (!blocat_) {
        if (inCurs_ > 0) amanat_ = true;
        else pregatesteSiPune();
    }
    if (cereValidarea_ && cfg_.cereValidare) cfg_.cereValidare();
}

void UrcareService::reseteaza() {
    ++generatie_;
    anuleaza();
    {
        std::lock_guard<std::mutex> lk(mutex_);
        coada_.clear();
    }
    inCurs_ = 0;
    esecuri_ = 0;
    confirmaStergeri_ = false;
    intrebare_ = 0;
    locIntrebare_.clear();
    eroare_.clear();
    lista_.reset();
    lucrariInCurs_ = false;
    publica(StareUrcare::Stare::Nimic);
}

std::pair<std::int32_t, std::optional<Core::Nimbara::ListaLucrari>> UrcareService::citesteLucrarile(
    Core::GisApi::IClientPlanuri& client, const HartaElemente* elemente, const std::string& siruta,
    const std::optional<Core::Nimbara::ListaLucrari>& curenta) const {
    const Core::GisApi::RaspunsPlan cerere = client.ceBilet();
    if (cerere.fel != FelRaspuns::Ok) return {Core::GisApi::CodRaspuns(cerere.fel), std::nullopt};
    const auto bilet = Core::GisApi::BiletDinRaspuns(cerere.corp);
    if (!bilet) return {12, std::nullopt};
    auto platforma = cfg_.clientNimbara ? cfg_.clientNimbara(bilet->nimbara, inchidere_.get()) : nullptr;
    if (!platforma) return {12, std::nullopt};
    const Core::GisApi::RaspunsPlan raspuns = platforma->lucrari(bilet->bilet);
    if (raspuns.fel != FelRaspuns::Ok) return {Core::GisApi::CodRaspuns(raspuns.fel), std::nullopt};
    Core::Geom::CoordTransformer transformator;
    auto lucrari = Core::Nimbara::lucrariDinRaspuns(raspuns.corp, transformator);
    if (!lucrari) return {12, std::nullopt};

    Core::Nimbara::ClasamentLucrari clasament;
    bool propusa = false;
    if (elemente) {
        const Core::Geom::Geometry contur = Core::Nimbara::ConturulPlanului(*elemente);
        if (!contur.isEmpty() && AcBridge::EnsureGeosLoaded()) {
            const Core::GeosContext geos;
            if (auto c = Core::Nimbara::ClaseazaLucrarile(*lucrari, siruta, contur, geos)) {
                clasament = std::move(*c);
                propusa = true;
            }
        }
    }
    // Without a plan outline the order and the proposal of the list held so far stay.
    if (!propusa && curenta) {
        for (const auto& l : curenta->lucrari) clasament.ordine.push_back(l.id);
        clasament.sugerata = curenta->sugerata;
    }
    return {0, Core::Nimbara::OrdoneazaLucrarile(std::move(*lucrari), clasament, bilet->cont)};
}

}  // namespace QV::Addon::Svc
