#include "addon/coverage/AcoperireService.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "acbridge/common/AcGuid.hpp"
#include "acbridge/common/GeoRef.hpp"
#include "addon/features/GeometryOpsService.hpp"
#include "addon/features/JournalService.hpp"
#include "addon/svc/ProjectService.hpp"
#include "addon/ui/SimbolHarta.hpp"
#include "core/geos/GeosContext.hpp"
#include "store/ProjectRecords.hpp"
#include "store/ReadSnapshot.hpp"
#include "store/StoreFeatureCursor.hpp"
#include "store/WorkingStore.hpp"
#include "zoning/CoduriZone.hpp"

namespace QV::Addon::Svc {

using Core::Geom::Geometry;
using nlohmann::json;

namespace {

constexpr const char* kStraturiZonare[] = {"ZFExistenta", "ZFPropusa"};
constexpr const char* kStratLimita = "PlanSpatial";

struct ZoneCitite {
    std::vector<Core::Uuid> uuid;
    std::vector<Geometry> geometrii;
    std::vector<Core::Model::AttributeMap> atribute;
};

Core::Result<ZoneCitite> CitesteStratul(const Store::ReadSnapshot& snapshot, std::string_view strat) {
    auto randuri = snapshot.featuresOfLayer(strat);
    if (!randuri) return Core::fail(std::move(randuri.error()));
    Store::StoreFeatureCursor cursor(std::move(*randuri), std::string(strat));
    ZoneCitite out;
    while (auto f = cursor.next()) {
        if (f->geometry.isEmpty() || f->uuid == Core::Uuid{}) continue;
        out.uuid.push_back(f->uuid);
        out.geometrii.push_back(std::move(f->geometry));
        out.atribute.push_back(std::move(f->attributes));
    }
    return out;
}

std::string TextAtribut(const Core::Model::AttributeMap& a, std::string_view coloana) {
    const auto* v = a.find(coloana);
    if (!v) return {};
    if (const auto* s = std::get_if<std::string>(v)) return *s;
    return {};
}

std::string CodZfAlZonei(const Core::Model::AttributeMap& a, const std::string& cod) {
    auto codZf = TextAtribut(a, "Cod_ZF");
    if (Zonare::EsteCodOficial(codZf)) return codZf;
    if (auto z = Zonare::CodZfDinCodUtr(cod)) return z->cod;
    return {};
}

std::string CuloareaZonei(const Core::Model::AttributeMap& a) {
    const auto nume = Zonare::DenumireDinAtribute(a);
    std::optional<std::string_view> numeVedere;
    if (nume) numeVedere = *nume;
    const auto rgb = Zonare::CuloareOficiala(TextAtribut(a, "Cod_ZF"), numeVedere);
    if (!rgb) return {};
    return Ui::CuloareHex(rgb->r, rgb->g, rgb->b);
}

constexpr std::size_t kDeseneMaxime = 24;

double Rotunjit(double v) { return std::round(v * 1000) / 1000; }

json JsonInel(const Core::Geom::Ring& inel) {
    json a = json::array();
    for (const auto& p : inel) a.push_back({Rotunjit(p.x), Rotunjit(p.y)});
    return a;
}

json JsonInele(const std::vector<Core::Geom::Ring>& inele) {
    json a = json::array();
    for (const auto& inel : inele) a.push_back(JsonInel(inel));
    return a;
}

json JsonForma(const Repair::DesenForma& f) { return {{"umplere", JsonInele(f.umplere)}, {"contur", JsonInele(f.contur)}}; }

json JsonDesen(const Repair::Desen& d, const Repair::Bucata& b, std::size_t numarZone,
               const std::function<std::optional<std::size_t>(std::uint64_t)>& indiceListat) {
    json zone = json::array();
    for (std::size_t i = 0; i < d.zone.size(); ++i) {
        json z = JsonForma(d.zone[i].forma);
        z["zona"] = nullptr;
        if (i < b.vecini.size() && b.vecini[i].zona < numarZone)
            if (auto k = indiceListat(b.vecini[i].zona)) z["zona"] = static_cast<std::uint64_t>(*k);
        if (const auto& e = d.zone[i].eticheta) z["eticheta"] = {Rotunjit(e->x), Rotunjit(e->y), Rotunjit(e->raza)};
        zone.push_back(std::move(z));
    }
    json hasura = json::array();
    for (const auto& l : d.hasura) hasura.push_back({Rotunjit(l[0]), Rotunjit(l[1]), Rotunjit(l[2]), Rotunjit(l[3])});
    return {{"raport", d.raport},
            {"latimeM", Rotunjit(d.latimeM)},
            {"zone", zone},
            {"bucata", JsonForma(d.bucata)},
            {"hasura", hasura}};
}

const char* NumeFel(std::int32_t fel) {
    switch (fel) {
        case 1: return "fasie";
        case 2: return "gol";
        case 3: return "suprapunere";
        case 4: return "bucla";
        default: return "rost";
    }
}

json JsonAcoperire(const AcoperireService::AnalizaPlanului& a, bool valabila,
                   const std::function<std::string(const Core::Uuid&)>& ultimaModificare) {
    json straturi = json::array();
    for (const auto& s : a.straturi) {
        const auto ordine = OrdineBucati(s);
        const auto& bucati = s.analiza.bucati;
        auto indiceListat = [&](std::uint64_t zona) -> std::optional<std::size_t> {
            auto it = std::find(ordine.zone.begin(), ordine.zone.end(), zona);
            if (it == ordine.zone.end()) return std::nullopt;
            return static_cast<std::size_t>(it - ordine.zone.begin());
        };
        std::vector<bool> langaSuprapunere(s.zone.size(), false);
        json bucatiJson = json::array();
        for (auto i : ordine.bucati) {
            const auto& b = bucati[i];
            json indici = json::array();
            for (const auto& v : b.vecini) {
                if (v.zona >= s.zone.size()) continue;
                if (b.fel == static_cast<std::int32_t>(Repair::FelBucata::Suprapunere)) langaSuprapunere[v.zona] = true;
                if (auto k = indiceListat(v.zona)) indici.push_back(static_cast<std::uint64_t>(*k));
            }
            const bool bucla = b.fel == static_cast<std::int32_t>(Repair::FelBucata::Bucla);
            json bucataJson = {{"fel", NumeFel(b.fel)},
                               {"arieMp", b.arieMp},
                               {"zone", indici},
                               {"dinZona", bucla && b.arieZonaMp > 0 ? b.arieMp / b.arieZonaMp : 0.0}};
            if (i < s.desene.size() && s.desene[i])
                bucataJson["desen"] = JsonDesen(*s.desene[i], b, s.zone.size(), indiceListat);
            bucatiJson.push_back(std::move(bucataJson));
        }
        json zone = json::array();
        for (auto k : ordine.zone) {
            zone.push_back({{"uuid", s.zone[k].toString()},
                            {"nume", s.coduri[k]},
                            {"codZf", s.coduriZf[k]},
                            {"culoare", k < s.culori.size() ? s.culori[k] : std::string()},
                            {"arieMp", s.arii[k]},
                            {"ultimaModificare", langaSuprapunere[k] && ultimaModificare
                                                     ? ultimaModificare(s.zone[k])
                                                     : std::string()}});
        }
        straturi.push_back({{"strat", s.strat},
                            {"rosturi", Repair::NumarDeFel(bucati, Repair::FelBucata::Rost)},
                            {"arieRosturiMp", Repair::ArieDeFel(bucati, Repair::FelBucata::Rost)},
                            {"zone", zone},
                            {"bucati", bucatiJson}});
    }
    return {{"areAcoperire", true}, {"cursor", a.cursor}, {"valabila", valabila}, {"straturi", straturi}};
}

Core::Error EroareReparatie(std::string_view comanda, std::string_view mesaj) {
    return Core::Error(Core::ErrorCode::Conflict, std::string(mesaj) + ": " + std::string(comanda),
                       "CalculeazaReparatia");
}

}  // namespace

OrdineaBucatilor OrdineBucati(const AcoperireService::StratAnalizat& strat) {
    OrdineaBucatilor o;
    const auto& bucati = strat.analiza.bucati;
    for (std::size_t i = 0; i < bucati.size(); ++i) {
        if (bucati[i].fel == static_cast<std::int32_t>(Repair::FelBucata::Rost)) continue;
        o.bucati.push_back(i);
        for (const auto& v : bucati[i].vecini)
            if (v.zona < strat.zone.size() && std::find(o.zone.begin(), o.zone.end(), v.zona) == o.zone.end())
                o.zone.push_back(v.zona);
    }
    return o;
}

std::optional<std::uint64_t> IndiceDinText(std::string_view text) {
    if (text.empty() || text.size() > 9) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return v;
}

AcoperireService::AcoperireService(Store::WorkingStore& store, ProjectService& project, JournalService& journal,
                                   AcBridge::IGeoRef* geoRef)
    : store_(store), project_(project), journal_(journal), geoRef_(geoRef), pastrata_(std::make_shared<Pastrata>()) {}

AcoperireService::~AcoperireService() = default;

std::optional<Core::Uuid> AcoperireService::proiectCurent() {
    auto pins = project_.loadPins();
    if (!pins || pins->projectGuid == Core::Uuid{}) return std::nullopt;
    return pins->projectGuid;
}

std::optional<std::uint64_t> AcoperireService::cursorCurent() {
    if (!store_.isOpen()) return std::nullopt;
    auto snapshot = Store::openSnapshot(store_);
    if (!snapshot.isOpen()) return std::nullopt;
    auto suma = snapshot.generationSum();
    if (!suma) return std::nullopt;
    return static_cast<std::uint64_t>(*suma);
}

std::optional<AcoperireService::AnalizaPlanului> AcoperireService::copiePentru(const Core::Uuid& proiect) {
    std::lock_guard lock(pastrata_->mutex);
    if (pastrata_->analiza && pastrata_->analiza->proiect == proiect) return pastrata_->analiza;
    return std::nullopt;
}

std::optional<AcoperireService::AnalizaPlanului> AcoperireService::analizaCurenta() {
    auto proiect = proiectCurent();
    if (!proiect) return std::nullopt;
    auto copie = copiePentru(*proiect);
    auto cursor = cursorCurent();
    if (!copie || !cursor || copie->cursor != *cursor) return std::nullopt;
    return copie;
}

std::string AcoperireService::ultimaModificare(const Core::Uuid& zona) {
    auto randuri = journal_.readByUuid(zona, {1, std::numeric_limits<std::int64_t>::max()});
    if (!randuri) return {};
    std::string cel;
    for (const auto& r : *randuri) cel = std::max(cel, r.ts);
    return cel;
}

json AcoperireService::acoperire() {
    pastrata_->ceruta = true;
    auto proiect = proiectCurent();
    if (!proiect) return {{"areAcoperire", false}};
    auto copie = copiePentru(*proiect);
    if (!copie) return {{"areAcoperire", false}};
    auto cursor = cursorCurent();
    const bool valabila = cursor && *cursor == copie->cursor;
    return JsonAcoperire(*copie, valabila, [this](const Core::Uuid& u) { return ultimaModificare(u); });
}

AcoperireService::DupaVerificare AcoperireService::dupaVerificare() const {
    return [pastrata = pastrata_](const Store::ReadSnapshot& snapshot, const Rules::RulePack&,
                                  const Core::Uuid& proiect, std::uint64_t cursor) {
        if (!pastrata->ceruta) return;
        if (proiect == Core::Uuid{}) return;
        auto straturi = AnalizeazaAcoperirea(snapshot);
        if (straturi) {
            std::lock_guard lock(pastrata->mutex);
            pastrata->analiza = AnalizaPlanului{proiect, cursor, std::move(*straturi)};
        }
        std::lock_guard lock(pastrata->mutex);
        pastrata->ultimaVerificare = std::pair{proiect, cursor};
    };
}

void AcoperireService::rulareTerminata(bool areRezumat, std::optional<std::uint64_t> cursorRezultat) {
    if (areRezumat || !cursorRezultat || !pastrata_->ceruta) return;
    auto proiect = proiectCurent();
    if (!proiect) return;
    std::lock_guard lock(pastrata_->mutex);
    pastrata_->ultimaVerificare = std::pair{*proiect, *cursorRezultat};
}

bool AcoperireService::asteapta(std::optional<std::uint64_t> c) {
    if (!c || !pastrata_->ceruta) return false;
    auto proiect = proiectCurent();
    if (!proiect) return false;
    auto copie = copiePentru(*proiect);
    if (copie && copie->cursor == *c) return false;
    std::lock_guard lock(pastrata_->mutex);
    const auto& u = pastrata_->ultimaVerificare;
    return !u || u->first != *proiect || u->second != *c;
}

bool AcoperireService::cereVerificare(std::optional<std::uint64_t> c) {
    auto proiect = proiectCurent();
    auto cursor = cursorCurent();
    if (!proiect || !cursor || !c) return false;
    if (*cursor != *c) return false;
    if (analizaCurenta()) return false;
    if (ultimaCerere_ && ultimaCerere_->first == *proiect && ultimaCerere_->second == *cursor) return false;
    ultimaCerere_ = std::pair{*proiect, *cursor};
    return true;
}

Core::Result<std::vector<AcoperireService::StratAnalizat>> AcoperireService::AnalizeazaAcoperirea(
    const Store::ReadSnapshot& snapshot) {
    Core::GeosContext geos;
    auto limita = CitesteStratul(snapshot, kStratLimita);
    if (!limita) return Core::fail(std::move(limita.error()));
    std::vector<StratAnalizat> out;
    for (const char* nume : kStraturiZonare) {
        auto zone = CitesteStratul(snapshot, nume);
        if (!zone) return Core::fail(std::move(zone.error()));
        if (zone->uuid.empty()) continue;
        auto analiza = Repair::AnalizaAcoperirii(geos, zone->geometrii, limita->geometrii, {1e-6, 0.08, 2.0});
        if (!analiza) return Core::fail(std::move(analiza.error()));
        StratAnalizat s;
        s.strat = nume;
        for (std::size_t k = 0; k < zone->uuid.size(); ++k) {
            const auto& a = zone->atribute[k];
            auto cod = TextAtribut(a, "Cod_SZF");
            if (cod.empty()) cod = TextAtribut(a, "Cod_ZF");
            s.coduriZf.push_back(CodZfAlZonei(a, cod));
            s.coduri.push_back(std::move(cod));
            s.culori.push_back(CuloareaZonei(a));
            s.arii.push_back(Core::Geom::area(zone->geometrii[k]));
        }
        // Drawings for the pieces the palette lists, at most 24 attempts per layer.
        s.desene.resize(analiza->bucati.size());
        std::size_t incercari = 0;
        for (std::size_t i = 0; i < analiza->bucati.size() && incercari < kDeseneMaxime; ++i) {
            if (analiza->bucati[i].fel == static_cast<std::int32_t>(Repair::FelBucata::Rost)) continue;
            ++incercari;
            if (auto d = Repair::DesenBucata(geos, analiza->bucati[i], zone->geometrii, Repair::ParametriDesen{}))
                s.desene[i] = std::move(*d);
        }
        s.zone = std::move(zone->uuid);
        s.analiza = std::move(*analiza);
        out.push_back(std::move(s));
    }
    return out;
}

const char* AcoperireService::refusalName(std::uint32_t motiv) {
    static constexpr const char* kNume[] = {
        "ZonaNeatinsaSchimbata", "ZonaDevenitaInvalida", "SuprafataSchimbata", "SuprapunereNoua",
        "BucataNepotrivita",     "ZonaInvalida",         "SuprapunereaARamas", "NiciunDrumVecin",
        "BuclaPreaMare",         "RostFaraVecin",        "DeplasarePreaMare",  "GauraLipitaDeContur"};
    return motiv < std::size(kNume) ? kNume[motiv] : "?";
}

Core::Result<AcoperireService::ReparatieCalculata> CalculeazaReparatia(const Store::ReadSnapshot& snapshot,
                                                                      const AcoperireService::AnalizaPlanului& a,
                                                                      std::string_view comanda) {
    std::vector<std::string_view> campuri;
    for (std::size_t start = 0;;) {
        const auto p = comanda.find(':', start);
        campuri.push_back(comanda.substr(start, p == std::string_view::npos ? std::string_view::npos : p - start));
        if (p == std::string_view::npos) break;
        start = p + 1;
    }
    if (campuri.size() != 4 || campuri[0] != "acoperire") return Core::fail(EroareReparatie(comanda, "comanda necunoscuta"));
    const AcoperireService::StratAnalizat* strat = nullptr;
    for (const auto& s : a.straturi)
        if (s.strat == campuri[1]) strat = &s;
    if (!strat) return Core::fail(EroareReparatie(comanda, "strat neanalizat"));
    const auto ordine = OrdineBucati(*strat);
    const auto indiceBucata = IndiceDinText(campuri[2]);
    if (!indiceBucata || *indiceBucata >= ordine.bucati.size())
        return Core::fail(EroareReparatie(comanda, "bucata necunoscuta"));
    const auto& bucata = strat->analiza.bucati[ordine.bucati[*indiceBucata]];
    std::optional<std::uint64_t> aleasa;
    bool vecina = false;
    if (auto z = IndiceDinText(campuri[3]); z && *z < ordine.zone.size()) {
        aleasa = ordine.zone[*z];
        for (const auto& v : bucata.vecini) vecina = vecina || v.zona == *aleasa;
    }

    auto curente = CitesteStratul(snapshot, strat->strat);
    if (!curente) return Core::fail(std::move(curente.error()));
    std::vector<Geometry> zone;
    for (const auto& u : strat->zone) {
        auto it = std::find(curente->uuid.begin(), curente->uuid.end(), u);
        if (it == curente->uuid.end()) return Core::fail(EroareReparatie(comanda, "zona disparuta din magazie"));
        zone.push_back(curente->geometrii[static_cast<std::size_t>(it - curente->uuid.begin())]);
    }

    Core::GeosContext geos;
    const Repair::Toleranta toleranta{0.000001, 0.000000001};
    Core::Result<Repair::Reparatie> reparatie = Repair::Reparatie{};
    switch (static_cast<Repair::FelBucata>(bucata.fel)) {
        case Repair::FelBucata::Fasie:
            if (campuri[3] != "drumuri" && !vecina)
                return Core::fail(EroareReparatie(comanda, "zona aleasa nu e vecina fasiei"));
            reparatie = Repair::LipesteFasia(geos, zone, strat->coduriZf, bucata,
                                             campuri[3] == "drumuri" ? Repair::TintaFasie{1, 0}
                                                                     : Repair::TintaFasie{0, *aleasa},
                                             toleranta);
            break;
        case Repair::FelBucata::Suprapunere:
            if (!vecina || bucata.vecini.size() != 2)
                return Core::fail(EroareReparatie(comanda, "zona aleasa nu e a suprapunerii"));
            reparatie = Repair::ImparteSuprapunerea(geos, zone, bucata, bucata.vecini[0].zona != *aleasa, toleranta);
            break;
        case Repair::FelBucata::Bucla:
            if (campuri[3] != "bucla")
                return Core::fail(EroareReparatie(comanda, "bucla se scoate cu \"bucla\""));
            reparatie = Repair::ScoateBucla(geos, zone, bucata, toleranta);
            break;
        default:
            return Core::fail(EroareReparatie(comanda, "bucata fara reparatie"));
    }
    if (!reparatie) return Core::fail(std::move(reparatie.error()));
    AcoperireService::ReparatieCalculata out;
    out.strat = strat->strat;
    if (reparatie->refuz) {
        out.refuz = std::move(reparatie->refuz);
        return out;
    }
    for (auto t : reparatie->atinse) {
        out.zone.push_back(strat->zone[t]);
        out.forme.push_back(reparatie->zoneNoi[t]);
    }
    auto legaturi = snapshot.links();
    if (!legaturi) return Core::fail(std::move(legaturi.error()));
    for (const auto& l : *legaturi)
        for (const auto& u : out.zone)
            if (l.featureUuid == u.toString()) {
                out.elemente.push_back(l.acGuid);
                break;
            }
    return out;
}

Core::Result<AcoperireService::RezultatReparatie> AcoperireService::repara(std::string_view comanda,
                                                                          std::uint64_t cursor,
                                                                          GeometryOpsService& ops) {
    auto analiza = analizaCurenta();
    if (!analiza || analiza->cursor != cursor) return RezultatReparatie{0, std::nullopt, true};
    if (!geoRef_) return Core::fail(Core::ErrorCode::NotFound, "no georeference for the repair", "AcoperireService::repara");
    GeometryOpsService::Request cerere;
    {
        auto snapshot = Store::openSnapshot(store_);
        if (!snapshot.isOpen())
            return Core::fail(Core::ErrorCode::NotFound, "cannot open a read snapshot", "AcoperireService::repara");
        auto calculata = CalculeazaReparatia(snapshot, *analiza, comanda);
        if (!calculata) return Core::fail(std::move(calculata.error()));
        if (calculata->refuz) return RezultatReparatie{0, std::move(calculata->refuz), false};
        cerere.kind = GeometryOpsService::reshape;
        cerere.features = calculata->zone;
        for (auto& forma : calculata->forme) {
            Geometry inModel = forma;
            for (auto& part : inModel.parts())
                for (auto& inel : part)
                    for (auto& p : inel) p = geoRef_->worldToModel(p);
            cerere.replacementGeometries.push_back(std::move(inModel));
        }
        for (const auto& text : calculata->elemente)
            if (auto g = AcBridge::GuidDinText(text)) cerere.hintElements.push_back(*g);
    }  // the snapshot is released before the model changes
    if (cerere.features.empty()) return RezultatReparatie{0, std::nullopt, false};
    auto rezultat = ops.apply(cerere);
    if (!rezultat) return Core::fail(std::move(rezultat.error()));
    return RezultatReparatie{rezultat->updatedElements, std::nullopt, false};
}

}  // namespace QV::Addon::Svc
