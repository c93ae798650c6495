#include "addon/validation/RosturiLaPredare.hpp"

#include <algorithm>
#include <system_error>
#include <utility>

#include "addon/coverage/InchideRosturile.hpp"
#include "core/NumberText.hpp"
#include "core/geos/GeosContext.hpp"
#include "rules/ExecutorRegistry.hpp"
#include "rules/ReportModel.hpp"
#include "rules/ReportSink.hpp"
#include "rules/RulePack.hpp"
#include "rules/RuleRunner.hpp"
#include "store/Calc.hpp"
#include "store/ReadSnapshot.hpp"
#include "store/SchemaModel.hpp"
#include "store/StoreFeatureCursor.hpp"
#include "store/WorkingStore.hpp"

namespace QV::Addon::Svc {

using Core::Geom::Geometry;

namespace {

constexpr const char* kUndePredare = "RosturiLaPredare";
constexpr const char* kStraturiPredare[] = {"ZFExistenta", "ZFPropusa"};
constexpr const char* kLimitaPredare = "PlanSpatial";
constexpr const char* kLasateCumSunt = ", deci le-am lăsat cum sunt.";

Core::Error eroarePredare(std::string mesaj) {
    return Core::Error(Core::ErrorCode::State, std::move(mesaj), kUndePredare);
}

}  // namespace

Core::Result<RosturiLaPredare::Zone> RosturiLaPredare::ZoneleStratului(const Store::ReadSnapshot& snapshot,
                                                                     std::string_view strat) {
    auto randuri = snapshot.featuresOfLayer(strat);
    if (!randuri) return Core::fail(std::move(randuri.error()));
    Store::StoreFeatureCursor cursor(std::move(*randuri), std::string(strat));
    Zone z;
    while (auto f = cursor.next()) {
        if (f->geometry.isEmpty() || f->uuid == Core::Uuid{}) continue;
        z.uuid.push_back(f->uuid.toString());
        z.geometrii.push_back(std::move(f->geometry));
        z.atribute.push_back(std::move(f->attributes));
    }
    return z;
}

Core::Result<std::vector<RosturiLaPredare::Strat>> RosturiLaPredare::CitesteZonele(
    const Core::GeosContext& geos, const Store::WorkingStore& store, const Repair::ParametriAnaliza& parametri) {
    auto snapshot = Store::openSnapshot(store);
    if (!snapshot.isOpen()) return Core::fail(eroarePredare("magazia nu se poate citi"));
    auto nume = snapshot.layerNames();
    if (!nume) return Core::fail(std::move(nume.error()));
    const auto are = [&](std::string_view n) { return std::find(nume->begin(), nume->end(), n) != nume->end(); };

    std::vector<Geometry> limita;
    if (are(kLimitaPredare)) {
        auto plan = ZoneleStratului(snapshot, kLimitaPredare);
        if (!plan) return Core::fail(std::move(plan.error()));
        limita = std::move(plan->geometrii);
    }
    const Repair::Toleranta toleranta{0.000001, 0.000000001};
    std::vector<Strat> out;
    for (const char* n : kStraturiPredare) {
        if (!are(n)) continue;
        auto zone = ZoneleStratului(snapshot, n);
        if (!zone) return Core::fail(std::move(zone.error()));
        Strat s;
        s.nume = n;
        auto inchise = Repair::InchideRosturileDinMagazie(geos, zone->geometrii, limita, parametri, toleranta);
        if (!inchise) {
            s.eroare = inchise.error().message;
        } else if (inchise->refuzFinal) {
            s.rosturi = inchise->rosturi;
            s.ariaRosturilor = inchise->ariaRosturilor;
            s.celMaiLat = inchise->celMaiLat;
            s.refuzFinal = inchise->refuzFinal;
        } else {
            s.rosturi = inchise->rosturi;
            s.ariaRosturilor = inchise->ariaRosturilor;
            s.celMaiLat = inchise->celMaiLat;
            s.rosturiDeschise = inchise->rosturiDeschise;
            s.ariaDeschisa = inchise->ariaDeschisa;
            for (const auto& r : inchise->refuzuri) s.motive.push_back(r.motiv);
            for (auto i : inchise->atinse)
                s.schimbate.push_back({zone->uuid[i], inchise->zoneNoi[i], zone->atribute[i]});
        }
        out.push_back(std::move(s));
    }
    return out;
}

Core::Result<std::unique_ptr<Store::WorkingStore>> RosturiLaPredare::CopieDeLucru(
    const Store::WorkingStore& store, const std::filesystem::path& folder, const std::vector<Strat>& straturi,
    const Core::Model::SchemaModel& /*schema: the calculations need only their unit groups*/) {
    std::error_code ignorat;
    std::filesystem::create_directories(folder, ignorat);
    if (auto copiat = store.copiazaIn(folder / "work.gpkg"); !copiat) return Core::fail(std::move(copiat.error()));
    auto copie = Store::WorkingStore::openStandalone(folder, Store::OpenOptions{false, 5000});
    if (!copie) return Core::fail(std::move(copie.error()));
    const Calc::ContextCalcul calcul;
    for (const auto& s : straturi)
        for (const auto& z : s.schimbate) {
            auto uuid = Core::Uuid::parse(z.uuid);
            if (!uuid) return Core::fail(std::move(uuid.error()));
            if (auto r = (*copie)->inlocuiesteGeometria(*uuid, z.geometrie); !r) return Core::fail(std::move(r.error()));
            const Core::Model::Feature f(*uuid, s.nume, z.geometrie, z.atribute, 0, {});
            const auto calc = Calc::toJson(Calc::computeFields(calcul, f));
            if (auto r = (*copie)->writeCalc(z.uuid, calc); !r) return Core::fail(std::move(r.error()));
        }
    return std::move(*copie);
}

RosturiLaPredare::Verdicte RosturiLaPredare::VerdictePeReguli(std::span<const Rules::ReportRow> randuri) {
    Verdicte v;
    for (const auto& r : randuri) {
        if (r.number.empty() || (r.alertKind != "Blocker" && r.alertKind != "Warning")) continue;
        auto [it, nou] = v.trecute.try_emplace(r.number, true);
        if (nou) v.ordine.push_back(r.number);
        if (r.status != "Pass") it->second = false;
    }
    return v;
}

std::vector<std::string> RosturiLaPredare::RegulileCazute(std::span<const Rules::ReportRow> tier1,
                                                         std::span<const Rules::ReportRow> noi) {
    const auto inainte = VerdictePeReguli(tier1);
    const auto acum = VerdictePeReguli(noi);
    std::vector<std::string> cazute;
    for (const auto& nr : inainte.ordine) {
        if (!inainte.trecute.at(nr)) continue;
        const auto it = acum.trecute.find(nr);
        if (it != acum.trecute.end() && !it->second) cazute.push_back(nr);
    }
    return cazute;
}

std::string RosturiLaPredare::PeZonele(const Strat& strat) {
    return strat.nume == "ZFExistenta" ? "pe zonele existente" : "pe zonele propuse";
}

std::string RosturiLaPredare::Motiv(const Strat& strat, Repair::MotivRefuz motiv) {
    const std::string l = PeZonele(strat);
    switch (motiv) {
        case Repair::MotivRefuz::ZonaDevenitaInvalida: return "o zonă " + l + " nu s-a putut reface întreagă";
        case Repair::MotivRefuz::ZonaInvalida: return "o zonă " + l + " are conturul stricat";
        case Repair::MotivRefuz::RostFaraVecin: return "un rost " + l + " nu se învecinează cu nicio zonă";
        case Repair::MotivRefuz::DeplasarePreaMare: return "o zonă s-ar fi mutat prea mult " + l;
        default: return "închiderea " + l + " ar fi schimbat zonele altfel decât trebuie";
    }
}

std::string RosturiLaPredare::MotivStrat(const Strat& strat) {
    if (!strat.eroare.empty()) return "nu le-am putut calcula " + PeZonele(strat) + kLasateCumSunt;
    if (strat.refuzFinal) return Motiv(strat, strat.refuzFinal->motiv) + kLasateCumSunt;
    return {};
}

RosturiLaPredare::Rezultat RosturiLaPredare::Nemasurat(const std::string& mesaj) {
    Rezultat r;
    r.motiv = "nu le-am putut măsura (" + mesaj + ")" + kLasateCumSunt;
    return r;
}

Core::Result<RosturiLaPredare::Rezultat> RosturiLaPredare::Inchide(
    const Store::WorkingStore& store, const std::filesystem::path& folder,
    const std::shared_ptr<const Rules::RulePack>& pack, const std::shared_ptr<const Core::Model::SchemaModel>& schema,
    std::span<const Rules::ReportRow> randuriTier1, const IntrariAncora& ancora) {
    if (!pack || !schema) return Core::fail(eroarePredare("lipsesc pachetul de reguli sau schema"));
    Core::GeosContext geos;
    auto straturi = CitesteZonele(geos, store, Repair::ParametriAnaliza{0.000001, 0.08, 2.0});
    if (!straturi) return Core::fail(std::move(straturi.error()));

    Rezultat r;
    for (const auto& s : *straturi) {
        r.rosturi += s.rosturi;
        r.ariaRosturilor += s.ariaRosturilor;
        r.celMaiLat = std::max(r.celMaiLat, s.celMaiLat);
    }
    for (const auto& s : *straturi)
        if (auto m = MotivStrat(s); !m.empty()) {
            r.motiv = std::move(m);
            return r;
        }

    std::string deschise;
    for (const auto& s : *straturi) {
        r.rosturiDeschise += s.rosturiDeschise;
        r.ariaDeschisa += s.ariaDeschisa;
        if (deschise.empty() && s.rosturiDeschise > 0 && !s.motive.empty()) deschise = Motiv(s, s.motive.front());
    }
    std::size_t schimbate = 0;
    for (const auto& s : *straturi) schimbate += s.schimbate.size();
    if (schimbate == 0) {
        if (r.rosturiDeschise > 0) r.motiv = deschise + kLasateCumSunt;
        return r;
    }

    auto copie = CopieDeLucru(store, folder, *straturi, *schema);
    if (!copie) {
        r.motiv = "nu am putut face copia pentru ele (" + copie.error().message + ")" + kLasateCumSunt;
        return r;
    }

    // The whole pack on the copy, on this thread; the runner and its sink end with this block.
    std::vector<Rules::ReportRow> randuriNoi;
    {
        const Rules::ExecutorRegistry registru;
        Rules::RuleRunner runner(registru, **copie);
        Rules::ReportSink sink;
        runner.setSink(&sink);
        runner.run(pack, nullptr, Core::Threads::CancelToken{}, ancora.uat ? &*ancora.uat : nullptr,
                   ancora.siruta ? &*ancora.siruta : nullptr, &ancora.data);
        const auto rows = sink.model().rows();
        randuriNoi.assign(rows.begin(), rows.end());
    }
    const auto cazute = RegulileCazute(randuriTier1, randuriNoi);
    if (!cazute.empty()) {
        std::string lista;
        for (const auto& nr : cazute) lista += (lista.empty() ? "" : ", ") + nr;
        r.motiv = std::string(cazute.size() == 1 ? "regula " : "regulile ") + lista + ", care trecea" +
                  (cazute.size() > 1 ? "u" : "") + ", ar fi căzut cu ele închise" + kLasateCumSunt;
        return r;
    }
    r.copie = std::move(*copie);
    r.inchise = true;
    if (r.rosturiDeschise > 0) r.motiv = deschise;
    return r;
}

std::string RosturiLaPredare::Mesaj(const Bilant& b) {
    const std::uint64_t n = b.rosturi, k = b.rosturiDeschise;
    if (n == 0) return b.motiv.empty() ? std::string() : "Rosturile dintre zone: " + b.motiv;
    const std::string numar = AcBridge::CuNumar(n, "rost", "rosturi");
    const std::string arie = AcBridge::FormateazaNumar(b.ariaRosturilor, 2);
    const std::string lat = AcBridge::FormateazaNumar(b.celMaiLat * 100, 1);
    if (b.inchise && k > 0 && k < n)
        return "Am închis " + std::to_string(n - k) + " din " + numar + " (" + arie + " mp în total, cel mai lat de " +
               lat + " cm) în fișierul predat, iar " + std::to_string(k) + " (" +
               AcBridge::FormateazaNumar(b.ariaDeschisa, 2) +
               (k == 1 ? " mp) a rămas deschis: " : " mp) au rămas deschise: ") + b.motiv +
               ". În planul din Archicad au rămas toate.";
    const std::string t = numar + " (" + arie + " mp, cel mai lat de " + lat + " cm)";
    if (b.inchise) return "Am închis " + t + " în fișierul predat; în planul din Archicad au rămas.";
    return "Am predat " + t + " neînchise: " + b.motiv;
}

}  // namespace QV::Addon::Svc
