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

// The compact texts of a piece's records, in the order of its whole, style and sentence lists.
struct TexteBucata {
    std::vector<std::string> pune;
    std::vector<std::string> stil;
    std::vector<std::string> propozitii;
};

// Walks the records of the changes in piece order (whole, style, sentences, deletions) and hands
// each piece to `gata` as soon as it is closed, with its record texts; each record is written
// once, for its measure and for the batch. `gata` answers false to end the walk early.
template <class Gata>
void parcurgeBucati(const Schimbari& s, const HartaElemente& elemente, std::size_t maxInregistrari,
                    std::size_t maxOcteti, Gata&& gata) {
    Bucata curenta;
    TexteBucata texte;
    std::size_t inregistrari = 0;
    std::size_t octeti = 0;
    bool continua = true;
    const auto inchide = [&](bool ultima) {
        curenta.ultima = ultima;
        continua = gata(std::move(curenta), std::move(texte));
        curenta = Bucata{};
        texte = TexteBucata{};
        inregistrari = 0;
        octeti = 0;
    };
    // `text` empty: a deletion, or an id missing from the map, measured as a bare id (the batch
    // text refuses the latter later).
    const auto adauga = [&](std::vector<std::string> Bucata::*lista, std::vector<std::string> TexteBucata::*textele,
                            const std::string& id, std::string text) {
        const std::size_t marime = text.empty() ? id.size() + 3 : text.size() + 1;
        if (inregistrari > 0 && (inregistrari + 1 > maxInregistrari || octeti + marime > maxOcteti)) inchide(false);
        if (!continua) return;
        (curenta.*lista).push_back(id);
        if (textele != nullptr) (texte.*textele).push_back(std::move(text));
        ++inregistrari;
        octeti += marime;
    };
    const auto textDupa = [&](const std::string& id, auto&& inregistrare) -> std::string {
        const auto it = elemente.find(id);
        return it == elemente.end() ? std::string() : TextJson(inregistrare(it->second));
    };
    for (const std::string& id : s.whole) {
        if (!continua) return;
        adauga(&Bucata::whole, &TexteBucata::pune, id, textDupa(id, [](const ElementUrcare& e) { return JsonElement(e); }));
    }
    for (const std::string& id : s.stil) {
        if (!continua) return;
        adauga(&Bucata::stil, &TexteBucata::stil, id,
               textDupa(id, [&](const ElementUrcare& e) { return JsonStil(id, e); }));
    }
    for (const std::string& id : s.propozitii) {
        if (!continua) return;
        adauga(&Bucata::propozitii, &TexteBucata::propozitii, id,
               textDupa(id, [&](const ElementUrcare& e) { return JsonPropozitii(id, e); }));
    }
    for (const std::string& id : s.sterge) {
        if (!continua) return;
        adauga(&Bucata::sterge, nullptr, id, std::string());
    }
    if (continua && inregistrari > 0) inchide(true);
}

// The batch text of a piece from its record texts: the same bytes as `JsonBucata`, members in
// byte order of their keys, without building the records a second time.
std::string textBucata(const Bucata& b, const TexteBucata& t, std::size_t numar, const AntetBucata& antet) {
    const auto lista = [](std::string& out, const std::vector<std::string>& texte) {
        out += '[';
        for (std::size_t i = 0; i < texte.size(); ++i) {
            if (i > 0) out += ',';
            out += texte[i];
        }
        out += ']';
    };
    std::size_t marime = 256 + antet.numeProiect.size() + antet.autor.size();
    for (const auto* texte : {&t.pune, &t.stil, &t.propozitii})
        for (const std::string& text : *texte) marime += text.size() + 1;
    for (const std::string& id : b.sterge) marime += id.size() + 3;
    std::string out;
    out.reserve(marime);
    out += '{';
    if (antet.teamwork && !antet.autor.empty()) out += "\"autor\":" + TextJson(nlohmann::json{{"teamwork", antet.autor}}) + ",";
    out += "\"bucata\":" + std::to_string(numar);
    out += b.ultima ? ",\"complet\":true" : ",\"complet\":false";
    out += ",\"drum\":" + TextJson(antet.drum);
    out += ",\"proiect\":" + TextJson(nlohmann::json{{"nume", antet.numeProiect}, {"teamwork", antet.teamwork}});
    out += ",\"propozitii\":";
    lista(out, t.propozitii);
    out += ",\"pune\":";
    lista(out, t.pune);
    out += ",\"sterge\":" + TextJson(b.sterge);
    out += ",\"stil\":";
    lista(out, t.stil);
    out += ",\"v\":1}";
    return out;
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
    parcurgeBucati(schimbari, elemente, maxInregistrari, maxOcteti, [&](Bucata&& b, TexteBucata&&) {
        bucati.push_back(std::move(b));
        return true;
    });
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
    r.total = schimbari.whole.size() + schimbari.stil.size() + schimbari.propozitii.size() + schimbari.sterge.size();
    if (r.total == 0) {
        r.stare = schimbari.stergeriOprite ? Stare::Intrebare : Stare::LaZi;
        return r;
    }

    // Each piece is sent as soon as it is cut, so that only one piece's texts are held at a time.
    const AntetBucata antet{optiuni.idTrecere ? optiuni.idTrecere() : Uuid::random().toString(),
                            pregatire.numeProiect, pregatire.teamwork, pregatire.autor};
    std::size_t numar = 0;
    std::optional<RezultatTrecere> sfarsit;
    parcurgeBucati(schimbari, elemente, kInregistrariPeBucata, kOctetiPeBucata, [&](Bucata&& bucata, TexteBucata&& texte) {
        if (optiuni.opreste != nullptr && optiuni.opreste->load()) {
            r.stare = Stare::Urca;
            sfarsit = r;
            return false;
        }
        const RaspunsPlan raspuns =
            client.trimiteSchimbarile(pregatire.planId, textBucata(bucata, texte, ++numar, antet));
        if (raspuns.fel != FelRaspuns::Ok) {
            r.respins = ElementRespinsDin(raspuns);
            // "Plan unknown" decides "LaZi" for the list; for a piece it means the piece was not
            // taken, so it ends as a refusal and the state never claims the plan is up to date.
            const FelRaspuns fel = raspuns.fel == FelRaspuns::PlanNecunoscut ? FelRaspuns::Alta : raspuns.fel;
            sfarsit = incheieTrecereaPrin(r, fel, raspuns.reincearcaDupaSec, optiuni.faraLegatura);
            return false;
        }
        if (!BazaUrcare::aplica(baza, bucata, elemente)) {
            sfarsit = incheieTrecereaPrin(r, FelRaspuns::Alta, std::nullopt, optiuni.faraLegatura);
            return false;
        }
        r.trimise += inregistrariInBucata(bucata);
        if (optiuni.progres) optiuni.progres(r.trimise, r.total);
        return true;
    });
    if (sfarsit) return *sfarsit;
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
