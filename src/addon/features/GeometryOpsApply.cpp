// Applying a planned zone geometry operation: one named undo step for the element changes and
// the regulation rows the operation seeds, then the own-change reports.
//
// The rows are looked up and reserved before the step and written inside it, after the element
// changes: a row that cannot be written takes the zones back with it, so a failed call leaves
// nothing behind and a retry cannot duplicate zones. Their store mirror follows the step; a
// mirror that fails is only logged, since the next rebuild of the mirror repairs it.

#include <iterator>
#include <string>
#include <utility>

#include "acbridge/common/IAcHost.hpp"
#include "acbridge/common/IElementStore.hpp"
#include "acbridge/properties/IPropertyWriter.hpp"
#include "addon/features/GeometryOpsService.hpp"
#include "addon/features/RegulationService.hpp"
#include "core/Limba.hpp"
#include "core/Log.hpp"
#include "zoning/AtributeZonare.hpp"
#include "zoning/PotrivireSimbologie.hpp"

namespace QV::Addon::Svc {

namespace {

using Core::ErrorCode;
using Core::Geom::Kind;
using Core::Model::AttributeMap;

constexpr const char* kApply = "GeometryOpsService::apply";
constexpr const char* kLog = "geometrie";
constexpr const char* kZrsLayer = "ZonaReglementareSuplimentara";

bool multiPart(const Core::Geom::Geometry& g) { return g.kind() == Kind::MultiPolygon && g.parts().size() > 1; }

const std::string* nonEmptyText(const AttributeMap& attributes, std::string_view key) {
    const auto* v = attributes.find(key);
    const auto* t = v ? std::get_if<std::string>(v) : nullptr;
    return t && !t->empty() ? t : nullptr;
}

// The host keeps the zone stamp ("zone:…") on the element itself, never in the identity.
AttributeMap withoutHostKeys(const AttributeMap& attributes) {
    AttributeMap out;
    for (const auto& [name, value] : attributes)
        if (!name.starts_with("zone:")) out.set(name, value);
    return out;
}

void takeFigures(Store::RegulationRow& row) {
    if (const auto* pot = row.attrs.find("POT"); pot && std::holds_alternative<std::int64_t>(*pot))
        row.pot = static_cast<std::int32_t>(std::get<std::int64_t>(*pot));
    if (const auto* cut = row.attrs.find("CUT"); cut && std::holds_alternative<double>(*cut))
        row.cut = std::get<double>(*cut);
}

AcBridge::ElementSpec specOf(const Core::Model::Feature& f) {
    AcBridge::ElementSpec spec;
    spec.schemaLayer = f.layer;
    spec.geometry = f.geometry;
    spec.attributes = f.attributes;
    spec.pen = static_cast<std::int16_t>(Simbologie::CreionLimitaIntravilan(f.layer, f.attributes));
    spec.style = std::string(Simbologie::NumeLimitaIntravilan(f.layer, f.attributes));
    Core::UserData identity;
    identity.udVersion = 1;
    identity.featureUuid = f.uuid;
    identity.schemaLayerId = f.layer;
    identity.generation = 1;
    identity.attributes = withoutHostKeys(f.attributes);
    spec.userData = std::move(identity);
    return spec;
}

}  // namespace

std::string GeometryOpsService::undoName(std::int32_t kind) {
    struct Names {
        const char* en;
        const char* ro;
    };
    static constexpr Names kNames[] = {
        {"Combine Quorvia zones", "Combinare zone Quorvia"},
        {"Combine into a new Quorvia zone", "Combinare in zona noua Quorvia"},
        {"Split an Quorvia zone", "Divizare zona Quorvia"},
        {"Cut an Quorvia corridor", "Decupare coridor Quorvia"},
        {"Make an Quorvia corridor", "Generare coridor Quorvia"},
        {"Make an Quorvia protection band", "Generare banda de protectie Quorvia"},
        {"Extend an Quorvia zone to the line", "Extindere zona pana la linie Quorvia"},
        {"Quorvia UTR from the land use", "Adoptare UTR din folosinta Quorvia"},
        {"Repair the Quorvia zone coverage", "Reparare acoperire zone Quorvia"},
    };
    static constexpr Names kOther = {"Quorvia geometry operation", "Operatie geometrie Quorvia"};
    const Names& n = kind >= 0 && kind < static_cast<std::int32_t>(std::size(kNames)) ? kNames[kind] : kOther;
    return Limba::Curenta() == Limba::kEngleza ? n.en : n.ro;
}

Core::Result<GeometryOpsService::Seeds> GeometryOpsService::seedRows(const Request& request) {
    Seeds seeds;
    const TypeResolver resolver = zoneTypeResolver_ ? zoneTypeResolver_() : TypeResolver{};

    if (!request.regulationSeed.empty()) {
        if (const std::string code = zoneCodeOf(request.targetLayer, request.prefill); !code.empty()) {
            auto existing = regulationService_.row(code);
            if (!existing && existing.error().code != ErrorCode::NotFound)
                return std::unexpected(std::move(existing.error()));
            if (!existing) {
                Store::RegulationRow row;
                row.featureUuid = Core::Uuid::random();
                row.cod = code;
                row.detailed = false;
                row.attrs = request.regulationSeed;
                row.attrs.set("Cod_ZF_ZRS", code);
                Store::RegulationRow::fillTypeAttributes(row.attrs, code, resolver);
                takeFigures(row);
                seeds.rows.push_back(std::move(row));
                seeds.local = true;
            }
        }
    }

    std::string detailCode = request.detailCode;
    AttributeMap detailAttrs = request.detailSeed;
    if (detailCode.empty() && request.targetLayer == kZrsLayer && !request.regulationSeed.empty()) {
        const std::string* code = nonEmptyText(request.prefill, "Cod_ZRS_D");
        const std::string* type = nonEmptyText(request.prefill, "Tip_ZRS_D");
        if (code && type) {
            detailCode = *code;
            detailAttrs.set("Tip_zona", std::string("Zonă de reglementare suplimentară de detaliu"));
            detailAttrs.set("Tip_SZF_ZRS_D", *type);
        }
    }
    if (detailCode.empty() || detailAttrs.empty()) return seeds;
    auto detailed = regulationService_.rludRows();
    if (!detailed) return std::unexpected(std::move(detailed.error()));
    for (const auto& r : *detailed)
        if (r.cod == detailCode) return seeds;
    Store::RegulationRow row;
    row.featureUuid = Core::Uuid::random();
    row.cod = detailCode;
    row.detailed = true;
    row.attrs = std::move(detailAttrs);
    row.attrs.set("Cod_SZF_ZRS_D", detailCode);
    if (!nonEmptyText(row.attrs, "Desc_SZF_ZRS_D"))
        if (const std::string* type = nonEmptyText(row.attrs, "Tip_SZF_ZRS_D"))
            row.attrs.set("Desc_SZF_ZRS_D", std::string(*type));
    takeFigures(row);
    seeds.rows.push_back(std::move(row));
    seeds.detail = true;
    return seeds;
}

Core::Status GeometryOpsService::applyPlanned(const Plan& plan, Lists& lists) {
    for (const auto& u : plan.updates) {
        if (u.elements.size() != 1 || multiPart(u.geometry))
            return Core::fail(ErrorCode::State, "survivor invariant violated (multi-part slipped past the plan gates)",
                              kApply);
        AcBridge::ElementChange change;
        change.geometry = u.geometry;
        if (auto ok = elementStore_.change(u.elements.front(), change); !ok) return ok;
        lists.changed.push_back(u.elements.front());
    }
    for (const auto& f : plan.creates) {
        if (multiPart(f.geometry)) return Core::fail(ErrorCode::Invalid, "a multi-part result is not supported yet", kApply);
        auto created = elementStore_.create(specOf(f));
        if (!created) return std::unexpected(std::move(created.error()));
        lists.created.push_back(*created);
        std::vector<AcBridge::AuthoredValue> values;
        const auto secondary = Zonare::ColoaneSecundare(f.layer);
        for (const auto& [name, value] : f.attributes)
            for (std::string_view column : secondary)
                if (name == column) values.push_back({*created, name, value});
        if (!values.empty())
            if (auto written = propertyWriter_.writeAuthoredValues(values); !written)
                return std::unexpected(std::move(written.error()));
    }
    if (!plan.removes.empty()) {
        if (auto ok = elementStore_.remove(plan.removes); !ok) return ok;
        lists.removed = plan.removes;
    }
    return {};
}

Core::Result<GeometryOpsService::Result> GeometryOpsService::apply(const Request& request) {
    auto planned = plan(request);
    if (!planned) return std::unexpected(std::move(planned.error()));
    Result result;
    if (planned->noOp) {
        result.noOp = true;
        return result;
    }

    auto seeds = seedRows(request);
    if (!seeds) return std::unexpected(std::move(seeds.error()));

    std::vector<ElementRef> reserve;
    for (const auto& u : planned->updates) reserve.insert(reserve.end(), u.elements.begin(), u.elements.end());
    reserve.insert(reserve.end(), planned->removes.begin(), planned->removes.end());
    if (!reserve.empty())
        if (auto ok = elementStore_.reserveForEdit(reserve); !ok) return std::unexpected(std::move(ok.error()));
    if (!seeds->rows.empty())
        if (auto ok = regulationService_.reserveRows(seeds->rows); !ok) return std::unexpected(std::move(ok.error()));

    Lists lists;
    auto step = host_.runUndoable(undoName(request.kind), [&]() -> Core::Status {
        if (auto ok = applyPlanned(*planned, lists); !ok) return ok;
        for (const auto& row : seeds->rows)
            if (auto ok = regulationService_.upsertRow(row); !ok) return ok;
        return {};
    });
    if (!seeds->rows.empty()) (void)regulationService_.releaseRows(seeds->rows);
    if (!step) return std::unexpected(std::move(step.error()));

    for (const auto& g : lists.changed) markChanged_(g, AcBridge::ElementEventCause::Changed);
    for (const auto& g : lists.created) markChanged_(g, AcBridge::ElementEventCause::Created);
    if (!planned->removalsAreContext)
        for (const auto& g : lists.removed) markChanged_(g, AcBridge::ElementEventCause::Deleted);
    if (!lists.created.empty() && requestAttachScan_) requestAttachScan_();

    if (!planned->updates.empty()) result.survivorUuid = planned->updates.front().featureUuid;
    for (const auto& f : planned->creates) result.createdFeatures.push_back(f.uuid);
    result.updatedElements = lists.changed.size();
    result.createdElements = lists.created.size();
    result.removedElements = lists.removed.size();

    for (const auto& row : seeds->rows)
        if (auto mirrored = regulationService_.mirrorRowToStore(row); !mirrored)
            Log::warn(kLog, "randul de regulament " + Store::RegulationRow::objectId(row) +
                                " nu a ajuns in baza de lucru: " + Core::describe(mirrored.error()));
    result.regulationCreated = seeds->local;
    result.detailRegulationCreated = seeds->detail;
    return result;
}

}  // namespace QV::Addon::Svc
