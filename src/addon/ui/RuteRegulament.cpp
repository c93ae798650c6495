// The regulation-row routes: the table of RLU and RLUD rows, the guide's view of the codes in use,
// and the three writers, which share one sequence: Teamwork check, reservation of the row's
// object, write, mirror, release.

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "acbridge/common/IAcHost.hpp"
#include "addon/features/FeatureService.hpp"
#include "addon/features/RegulationService.hpp"
#include "addon/features/ValidationService.hpp"
#include "addon/ui/JsBridgeRouter.hpp"
#include "addon/ui/Regulament.hpp"
#include "addon/ui/Replies.hpp"
#include "addon/ui/detail/Parametri.hpp"

namespace QV::Addon::Ui {

using nlohmann::json;
using Row = Svc::RegulationService::Row;

namespace {

constexpr const char* kRandLipsa = "no regulation row carries the given cod";
constexpr const char* kRandExista = "a regulation row already carries the given cod";

// Only the boolean true selects the detailed rows.
bool randDetaliat(const json& request) {
    const json* d = detail::member(request, "detailed");
    return d && d->is_boolean() && d->get<bool>();
}

json randJson(const Row& row) { return Svc::RegulationService::rowsJson({row}).at(0); }

const Row* cuCodul(const std::vector<Row>& rows, const std::string& cod) {
    for (const Row& r : rows)
        if (r.cod == cod) return &r;
    return nullptr;
}

// The request's "pot", "cut" and "attrs" on the row. "pot" is cut toward zero and must then fit
// the row's 32 bits: a larger value is refused rather than wrapped.
bool aplicaCererea(const json& request, Row& row, std::string& error) {
    if (const json* p = detail::member(request, "pot"); p && p->is_number()) {
        std::int64_t pot = 0;
        bool inDomeniu = true;
        if (p->is_number_unsigned()) {
            const auto u = p->get<std::uint64_t>();
            inDomeniu = u <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
            pot = inDomeniu ? static_cast<std::int64_t>(u) : 0;
        } else if (p->is_number_integer()) {
            pot = p->get<std::int64_t>();
        } else {
            const double t = std::trunc(p->get<double>());
            inDomeniu = std::isfinite(t) && t >= -2147483648.0 && t <= 2147483647.0;
            pot = inDomeniu ? static_cast<std::int64_t>(t) : 0;
        }
        if (!inDomeniu || pot < std::numeric_limits<std::int32_t>::min() || pot > std::numeric_limits<std::int32_t>::max()) {
            error = "column 'POT' is out of range";
            return false;
        }
        row.attrs.set("POT", pot);
        row.pot = static_cast<std::int32_t>(pot);
    }
    if (const json* c = detail::member(request, "cut"); c && c->is_number()) {
        const double cut = c->get<double>();
        row.attrs.set("CUT", cut);
        row.cut = cut;
    }
    RandRegulamentInLucru lucru;
    lucru.detailed = row.detailed;
    lucru.attrs = row.attrs;
    lucru.pot = row.pot;
    lucru.cut = row.cut;
    if (!checkRegulationAttrs(request, lucru, error)) return false;
    row.attrs = std::move(lucru.attrs);
    row.pot = lucru.pot;
    row.cut = lucru.cut;
    return true;
}

// Releases the reserved row however the handler leaves.
class RezervareRand {
public:
    RezervareRand(Svc::RegulationService& service, Row row) : service_(service), rows_{std::move(row)} {}
    ~RezervareRand() { (void)service_.releaseRows(rows_); }
    RezervareRand(const RezervareRand&) = delete;
    RezervareRand& operator=(const RezervareRand&) = delete;

private:
    Svc::RegulationService& service_;
    std::vector<Row> rows_;
};

}  // namespace

json JsBridgeRouter::handleListRegulationRows(const json&) {
    auto rlu = in_.regulation.rluRows();
    if (!rlu) return errorReply("E_INTERNAL", rlu.error().message);
    auto rlud = in_.regulation.rludRows();
    if (!rlud) return errorReply("E_INTERNAL", rlud.error().message);
    return okReply(json{{"rlu", Svc::RegulationService::rowsJson(*rlu)}, {"rlud", Svc::RegulationService::rowsJson(*rlud)}});
}

json JsBridgeRouter::handleGetRegulamentGhid(const json&) {
    auto coduri = in_.features.regulationRows();
    if (!coduri) return errorReply("E_INTERNAL", coduri.error().message);
    auto rlu = in_.regulation.rluRows();
    if (!rlu) return errorReply("E_INTERNAL", rlu.error().message);
    auto rlud = in_.regulation.rludRows();
    if (!rlud) return errorReply("E_INTERNAL", rlud.error().message);
    json lista = json::array();
    for (const Svc::ZoneCodeUse& c : *coduri)
        lista.push_back(json{{"cod", c.cod},
                             {"detaliat", c.detaliat},
                             {"tip", c.tip},
                             {"tipZona", c.tipZona},
                             {"featureUuid", c.featureUuid},
                             {"zone", c.zone}});
    json randuri{{"rlu", Svc::RegulationService::rowsJson(*rlu)}, {"rlud", Svc::RegulationService::rowsJson(*rlud)}};
    return okReply(json{{"coduri", std::move(lista)}, {"randuri", std::move(randuri)}});
}

// Steps 1 to 8 of every write: `scrie` does the write itself (and the shared-project re-check).
json JsBridgeRouter::scrieRandul(const Row& row, bool oglindeste, const std::function<std::optional<json>()>& scrie,
                                 json raspuns) {
    const auto tw = in_.host.teamworkState();
    if (tw.partajat && !tw.conectat) return errorReply("E_TEAMWORK_OFFLINE", "Teamwork server unreachable");
    if (auto r = in_.regulation.reserveRows({row}); !r) return teamworkErrorReply(r.error());
    RezervareRand rezervare(in_.regulation, row);
    if (auto refuz = scrie()) return std::move(*refuz);
    if (oglindeste)
        if (auto m = in_.regulation.mirrorRowToStore(row); !m) return errorReply("E_INTERNAL", m.error().message);
    in_.validation.setNeedFullRun(true);
    return okReply(std::move(raspuns));
}

json JsBridgeRouter::handleUpsertRegulationRow(const json& request) {
    const std::string cod = detail::stringParam(request, "cod");
    if (cod.empty()) return errorReply("E_INVALID", "upsertRegulationRow requires {cod}");
    const bool detaliat = randDetaliat(request);
    auto rows = detaliat ? in_.regulation.rludRows() : in_.regulation.rluRows();
    if (!rows) return errorReply("E_INTERNAL", rows.error().message);
    const Row* gasit = cuCodul(*rows, cod);
    if (!gasit) return errorReply("E_NOT_FOUND", kRandLipsa);
    Row row = *gasit;
    std::string refuz;
    if (!aplicaCererea(request, row, refuz)) return errorReply("E_INVALID", refuz);
    return scrieRandul(row, true, [&]() -> std::optional<json> {
        if (auto w = in_.regulation.upsertRow(row); !w) return errorReply("E_INTERNAL", w.error().message);
        return std::nullopt;
    }, randJson(row));
}

json JsBridgeRouter::handleCreateRegulationRow(const json& request) {
    const std::string cod = detail::stringParam(request, "cod");
    if (cod.empty()) return errorReply("E_INVALID", "createRegulationRow requires {cod}");
    const bool detaliat = randDetaliat(request);
    auto citeste = [this, detaliat] { return detaliat ? in_.regulation.rludRows() : in_.regulation.rluRows(); };
    auto rows = citeste();
    if (!rows) return errorReply("E_INTERNAL", rows.error().message);
    if (cuCodul(*rows, cod)) return errorReply("E_EXISTS", kRandExista);
    Row row;
    row.featureUuid = Core::Uuid::random();
    row.cod = cod;
    row.detailed = detaliat;
    row.attrs.set(detaliat ? "Cod_SZF_ZRS_D" : "Cod_ZF_ZRS", cod);
    std::string refuz;
    if (!aplicaCererea(request, row, refuz)) return errorReply("E_INVALID", refuz);
    if (!detaliat) Store::RegulationRow::fillTypeAttributes(row.attrs, row.cod, in_.validation.zoneTypeResolver());
    const bool partajat = in_.host.teamworkState().partajat;
    return scrieRandul(row, true, [&]() -> std::optional<json> {
        // Another member may have sent a row of this code since the first look.
        if (partajat) {
            auto again = citeste();
            if (!again) return errorReply("E_INTERNAL", again.error().message);
            if (cuCodul(*again, cod)) return errorReply("E_EXISTS", kRandExista);
        }
        if (auto w = in_.regulation.upsertRow(row); !w) return errorReply("E_INTERNAL", w.error().message);
        return std::nullopt;
    }, randJson(row));
}

json JsBridgeRouter::handleRemoveRegulationRow(const json& request) {
    const std::string cod = detail::stringParam(request, "cod");
    if (cod.empty()) return errorReply("E_INVALID", "removeRegulationRow requires {cod}");
    const bool detaliat = randDetaliat(request);
    auto rows = detaliat ? in_.regulation.rludRows() : in_.regulation.rluRows();
    if (!rows) return errorReply("E_INTERNAL", rows.error().message);
    const Row* gasit = cuCodul(*rows, cod);
    if (!gasit) return errorReply("E_NOT_FOUND", kRandLipsa);
    const Row row = *gasit;
    return scrieRandul(row, false, [&]() -> std::optional<json> {
        if (auto w = in_.regulation.removeRow(row); !w) return errorReply("E_INTERNAL", w.error().message);
        return std::nullopt;
    }, json{{"cod", row.cod}, {"detailed", row.detailed}, {"removed", true}});
}

}  // namespace QV::Addon::Ui
