#include "addon/net/urcare/TrecereUrcare.hpp"

#include <optional>
#include <utility>

#include "core/Uuid.hpp"
#include "store/SqliteDb.hpp"

namespace QV::Core::Nimbara {

namespace Symbology = Export::Symbology;
using GisApi::FelRaspuns;
using GisApi::RaspunsPlan;
using Stare = StareUrcare::Stare;

namespace {

// Ends the pass as the answer kind decides (state, delay, halt flag), keeping the counts, the
// held-back deletions and any refused element already in the result.
RezultatTrecere incheieTrecereaPrin(RezultatTrecere r, FelRaspuns fel, std::optional<std::int32_t> dupa,
                                    int faraLegatura) {
    const RezultatTrecere d = RezultatDinFel(fel, dupa, faraLegatura);
    r.stare = d.stare;
    r.reincearcaDupaSec = d.reincearcaDupaSec;
    r.opreste = d.opreste;
    r.maiUrmeaza = false;
    return r;
}

std::uint64_t inregistrariInBucata(const Bucata& b) {
    return b.whole.size() + b.stil.size() + b.propozitii.size() + b.sterge.size();
}

}  // namespace

ElementeUrcate ElementeServerCunoscute(const ElementeUrcate& locale, const std::vector<ElementPlan>& lista) {
    ElementeUrcate cunoscute;
    for (const ElementPlan& e : lista)
        if (locale.contains(e.id)) cunoscute.insert_or_assign(e.id, Symbology::Fingerprints{e.c, e.s, e.p});
    return cunoscute;
}

Schimbari PlanSchimbari(const ElementeUrcate& locale, const ElementeUrcate& cache, bool confirmaStergeri) {
    Schimbari s;
    for (const auto& [id, d] : locale) {
        const auto rand = cache.find(id);
        if (rand == cache.end() || rand->second.c != d.c) {
            s.whole.push_back(id);
        } else if (rand->second.s != d.s) {
            s.stil.push_back(id);
            if (rand->second.p != d.p) ++s.propozitiiAmanate;
        } else if (rand->second.p != d.p) {
            s.propozitii.push_back(id);
        }
    }
    std::vector<std::string> candidati;
    for (const auto& [id, d] : cache)
        if (!locale.contains(id)) candidati.push_back(id);
    const std::uint64_t n = candidati.size();
    if (n <= kPragStergeri || 2 * n <= cache.size() || confirmaStergeri) {
        s.sterge = std::move(candidati);
    } else {
        s.stergeriOprite = true;
        s.numarStergeriOprite = n;
    }
    return s;
}

std::vector<Bucata> ImparteInBucati(const Schimbari& schimbari, const HartaElemente& elemente,
                                    std::size_t maxInregistrari, std::size_t maxOcteti) {
    std::vector<Bucata> bucati;
    Bucata curenta;
    std::size_t inregistrari = 0;
    std::size_t octeti = 0;
    const auto adauga = [&](std::vector<std::string> Bucata::*lista, const std::string& id, std::size_t marime) {
        if (inregistrari > 0 && (inregistrari + 1 > maxInregistrari || octeti + marime > maxOcteti)) {
            bucati.push_back(std::move(curenta));
            curenta = Bucata{};
            inregistrari = 0;
            octeti = 0;
        }
        (curenta.*lista).push_back(id);
        ++inregistrari;
        octeti += marime;
    };
    // An id missing from the map is measured as a bare id; the batch text refuses it later.
    const auto marimeDupa = [&](const std::string& id, auto&& inregistrare) -> std::size_t {
        const auto it = elemente.find(id);
        return it == elemente.end() ? id.size() + 3 : MarimeJson(inregistrare(it->second));
    };
    for (const std::string& id : schimbari.whole)
        adauga(&Bucata::whole, id, marimeDupa(id, [](const ElementUrcare& e) { return JsonElement(e); }));
    for (const std::string& id : schimbari.stil)
        adauga(&Bucata::stil, id, marimeDupa(id, [&](const ElementUrcare& e) { return JsonStil(id, e); }));
    for (const std::string& id : schimbari.propozitii)
        adauga(&Bucata::propozitii, id, marimeDupa(id, [&](const ElementUrcare& e) { return JsonPropozitii(id, e); }));
    for (const std::string& id : schimbari.sterge) adauga(&Bucata::sterge, id, id.size() + 3);
    if (inregistrari > 0) bucati.push_back(std::move(curenta));
    if (!bucati.empty()) bucati.back().ultima = true;
    return bucati;
}

RezultatTrecere TrecereUrcare(const PregatireTrecere& pregatire, const HartaElemente& elemente, Store::SqliteDb& baza,
                              GisApi::IClientPlanuri& client, const OptiuniTrecere& optiuni) {
    RezultatTrecere r;
    ElementeUrcate locale;
    for (const auto& [id, e] : elemente) locale.emplace_hint(locale.end(), id, Symbology::styleJson(e));

    auto cache = BazaUrcare::citesteTot(baza);
    if (!cache) return incheieTrecereaPrin(r, FelRaspuns::Alta, std::nullopt, optiuni.faraLegatura);
    // A computer that has no record of the plan (new here, or its cache lost) first learns what the
    // service already holds, so that it does not send all of it again.
    if (cache->empty() && !locale.empty()) {
        const RaspunsPlan lista = client.lista(pregatire.planId);
        if (lista.fel == FelRaspuns::Ok) {
            ElementeUrcate cunoscute = ElementeServerCunoscute(locale, GisApi::ElementePlanDin(lista.corp));
            if (!cunoscute.empty() && !BazaUrcare::scrieTot(baza, cunoscute))
                return incheieTrecereaPrin(r, FelRaspuns::Alta, std::nullopt, optiuni.faraLegatura);
            *cache = std::move(cunoscute);
        } else if (lista.fel != FelRaspuns::PlanNecunoscut) {
            return incheieTrecereaPrin(r, lista.fel, lista.reincearcaDupaSec, optiuni.faraLegatura);
        }
    }

    const Schimbari schimbari = PlanSchimbari(locale, *cache, pregatire.confirmaStergeri);
    r.stergeriOprite = schimbari.stergeriOprite;
    r.numarStergeriOprite = schimbari.numarStergeriOprite;
    const std::vector<Bucata> bucati = ImparteInBucati(schimbari, elemente);
    for (const Bucata& b : bucati) r.total += inregistrariInBucata(b);
    if (bucati.empty()) {
        r.stare = schimbari.stergeriOprite ? Stare::Intrebare : Stare::LaZi;
        return r;
    }

    const AntetBucata antet{optiuni.idTrecere ? optiuni.idTrecere() : Uuid::random().toString(),
                            pregatire.numeProiect, pregatire.teamwork, pregatire.autor};
    for (std::size_t i = 0; i < bucati.size(); ++i) {
        if (optiuni.opreste != nullptr && optiuni.opreste->load()) {
            r.stare = Stare::Urca;
            return r;
        }
        const auto text = JsonBucata(bucati[i], i + 1, antet, elemente);
        if (!text) return incheieTrecereaPrin(r, FelRaspuns::Alta, std::nullopt, optiuni.faraLegatura);
        const RaspunsPlan raspuns = client.trimiteSchimbarile(pregatire.planId, *text);
        if (raspuns.fel != FelRaspuns::Ok) {
            r.respins = ElementRespinsDin(raspuns);
            // "Plan unknown" decides "LaZi" for the list; for a piece it means the piece was not
            // taken, so it ends as a refusal and the state never claims the plan is up to date.
            const FelRaspuns fel = raspuns.fel == FelRaspuns::PlanNecunoscut ? FelRaspuns::Alta : raspuns.fel;
            return incheieTrecereaPrin(r, fel, raspuns.reincearcaDupaSec, optiuni.faraLegatura);
        }
        if (!BazaUrcare::aplica(baza, bucati[i], elemente))
            return incheieTrecereaPrin(r, FelRaspuns::Alta, std::nullopt, optiuni.faraLegatura);
        r.trimise += inregistrariInBucata(bucati[i]);
        if (optiuni.progres) optiuni.progres(r.trimise, r.total);
    }
    if (schimbari.propozitiiAmanate > 0) {
        r.stare = Stare::Urca;
        r.reincearcaDupaSec = 0;
        r.maiUrmeaza = true;
        return r;
    }
    r.stare = schimbari.stergeriOprite ? Stare::Intrebare : Stare::LaZi;
    return r;
}

}  // namespace QV::Core::Nimbara
