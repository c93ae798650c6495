// Zone codes, their override and the official zone fills.

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "acbridge/common/IAcHost.hpp"
#include "addon/features/FeatureService.hpp"
#include "addon/features/detail/FeatureServiceDetail.hpp"
#include "store/WorkingStore.hpp"
#include "zoning/AtributeZonare.hpp"
#include "zoning/CoduriZone.hpp"
#include "zoning/PotrivireSimbologie.hpp"
#include "zoning/Simbologie.hpp"

namespace QV::Addon::Svc {

namespace {

using Core::Model::AttributeMap;

constexpr std::string_view kSetZoneCode = "setZoneCode";
constexpr std::string_view kOverride = "setZoneCodeOverride";
constexpr std::string_view kOverrideKey = "zone:codZfOverride";
constexpr std::string_view kRoomNo = "zone:roomNoStr";

AcBridge::Rgb rgbCodZona(const Simbologie::Rgb& c) { return {c.r, c.g, c.b}; }

// The map without the named keys (the map itself offers no removal).
AttributeMap without(const AttributeMap& attrs, std::string_view key) {
    AttributeMap out;
    for (const auto& [name, value] : attrs)
        if (name != key) out.set(name, value);
    return out;
}

// The name up to the first blank after the official prefix; empty for a name without the prefix.
std::string_view fillFamily(std::string_view name) {
    const std::string_view prefix = Simbologie::Prefix();
    if (!name.starts_with(prefix)) return {};
    const auto blank = name.find(' ', prefix.size());
    return blank == std::string_view::npos ? name : name.substr(0, blank);
}

// The JSON string members of a stored attribute object.
void copyTexts(const nlohmann::json& row, std::initializer_list<std::string_view> keys, AttributeMap& into,
               bool onlyMissing) {
    if (!row.is_object()) return;
    for (std::string_view key : keys) {
        const auto it = row.find(key);
        if (it == row.end() || !it->is_string()) continue;
        if (onlyMissing && into.find(key)) continue;
        into.set(std::string(key), it->get<std::string>());
    }
}

struct ZoneCodePlan {
    AttributeMap derived;
    std::vector<AcBridge::AcGuid> elements;
    std::vector<Core::UserData> identities;
    std::string codeColumn;
    std::string code;
    std::optional<std::string> zoneName;
    std::optional<Simbologie::Rgb> colour;
    std::optional<Zonare::Umplere> fill;
    std::int32_t newPen = 0, oldPen = 0;
    std::string newStyle, oldStyle;
};

}  // namespace

AttributeMap FeatureService::deriveZoneAttributes(std::string_view layer, std::string_view code,
                                                  const AttributeMap& current,
                                                  const std::optional<Core::Uuid>& feature) {
    if (!detail::isZoneLayer(layer) || !store_.isOpen()) return {};
    const Store::ReadSnapshot snapshot = Store::openSnapshot(store_);
    if (!snapshot.isOpen()) return {};

    AttributeMap plan;
    bool hasPlan = false;
    if (auto rows = snapshot.attributesOfLayer("PlanSpatial"); rows && !rows->empty()) {
        hasPlan = true;
        copyTexts(*rows->front().attributes, {"Data_aprob", "Data_exp"}, plan, false);
    }

    AttributeMap old = current;
    std::vector<Zonare::AltObiect> siblings;
    const std::string own = feature ? feature->toString() : std::string();
    for (std::string_view zoneLayer : {std::string_view("ZFPropusa"), std::string_view("ZFExistenta")}) {
        auto rows = snapshot.attributesOfLayer(zoneLayer);
        if (!rows) continue;
        for (const auto& row : *rows) {
            if (feature && row.featureUuid == own) {
                copyTexts(*row.attributes, {"HILUCS_N1", "Data_aprob", "Data_exp"}, old, true);
                continue;
            }
            AttributeMap theirs;
            copyTexts(*row.attributes, {"Cod_ZF", "HILUCS_N1", "Data_aprob", "Data_exp"}, theirs, false);
            siblings.emplace_back(std::string(zoneLayer), std::move(theirs));
        }
    }

    AttributeMap official;
    Zonare::SeteazaCod(layer, code, official, {}, {}, {}, {});
    const std::string* codZf = detail::textOf(official, "Cod_ZF");
    return Zonare::CompleteazaAtribute(layer, codZf ? std::string_view(*codZf) : std::string_view(), old,
                                       hasPlan ? &plan : nullptr, siblings);
}

Core::Status FeatureService::setZoneCode(const Core::Uuid& feature, std::string_view codeText,
                                         std::optional<std::string_view> zoneName) {
    const std::string_view code = detail::trimCode(codeText);
    if (code.empty()) return Core::fail(detail::invalid("zone code must not be empty", kSetZoneCode));

    auto matches = elementsOf(feature, kSetZoneCode);
    if (!matches) return Core::fail(std::move(matches.error()));

    ZoneCodePlan plan;
    for (const auto& m : *matches) {
        plan.elements.push_back(m.guid);
        plan.identities.push_back(*m.record.userData);
    }
    const std::string layer = matches->front().record.layer;
    const AttributeMap& current = matches->front().record.attributes;

    plan.codeColumn = std::string(Zonare::ColoanaCod(layer));
    if (plan.codeColumn.empty())
        return Core::fail(detail::invalid("layer '" + layer + "' has no roomNoStr-backed zone code", kSetZoneCode));
    plan.code = std::string(code);
    if (zoneName) plan.zoneName = std::string(*zoneName);

    const bool zoneLayer = detail::isZoneLayer(layer);
    if (zoneLayer) plan.colour = Zonare::CuloareOficiala(code, zoneName);

    AttributeMap oldAttrs = current;
    if (const std::string* onPlan = detail::textOf(current, kRoomNo)) oldAttrs.set(plan.codeColumn, *onPlan);
    AttributeMap newAttrs = oldAttrs;
    newAttrs.set(plan.codeColumn, plan.code);

    plan.oldPen = Simbologie::CreionLimitaIntravilan(layer, oldAttrs);
    plan.newPen = Simbologie::CreionLimitaIntravilan(layer, newAttrs);
    plan.oldStyle = std::string(Simbologie::NumeLimitaIntravilan(layer, oldAttrs));
    plan.newStyle = std::string(Simbologie::NumeLimitaIntravilan(layer, newAttrs));

    plan.fill = zoneLayer ? Zonare::UmplereOficiala(code, zoneName) : Simbologie::UmplereDinStrat(layer, newAttrs);
    if (zoneLayer) plan.derived = deriveZoneAttributes(layer, code, oldAttrs, feature);

    if (auto reserved = elementStore_.reserveForEdit(plan.elements); !reserved) return reserved;

    auto body = [&]() -> Core::Status {
        bool propertiesWritten = false;
        if (!plan.derived.empty()) {
            std::vector<AcBridge::AuthoredValue> writes;
            for (const auto& guid : plan.elements)
                for (const auto& [column, value] : plan.derived) writes.push_back({guid, column, value});
            // A refused property write only keeps the derived values out of the identities.
            propertiesWritten = propertyWriter_.writeAuthoredValues(writes).has_value();
        }
        for (std::size_t i = 0; i < plan.elements.size(); ++i) {
            Core::UserData identity = plan.identities[i];
            identity.attributes.set(plan.codeColumn, plan.code);
            if (propertiesWritten)
                for (const auto& [column, value] : plan.derived) identity.attributes.set(column, value);
            AcBridge::ElementChange change;
            change.zoneNumber = plan.code;
            change.zoneName = plan.zoneName;
            if (plan.colour) change.fillColour = rgbCodZona(*plan.colour);
            if (plan.fill) change.zoneCategory = AcBridge::ZoneCategorySpec{plan.fill->nume, rgbCodZona(plan.fill->culoare)};
            if (plan.newPen != plan.oldPen) change.pen = static_cast<std::int16_t>(plan.newPen);
            if (plan.newStyle != plan.oldStyle) change.style = plan.newStyle;
            change.userData = std::move(identity);
            if (auto done = elementStore_.change(plan.elements[i], change); !done) return done;
        }
        return {};
    };
    if (auto done = host_.runUndoable("qv.undo.setZoneCode", body); !done) return done;
    report(plan.elements, AcBridge::ElementEventCause::PropertyValueChanged);
    return {};
}

Core::Status FeatureService::setZoneCodeOverride(const Core::Uuid& feature, std::string_view codeText) {
    const std::string code(detail::trimCode(codeText));
    if (!code.empty() && !Zonare::EsteCodOficial(code))
        return Core::fail(detail::invalid(
            "override-ul trebuie sa fie un cod oficial ZF (ex. ZF11); gol = sterge override-ul", kOverride));

    auto matches = elementsOf(feature, kOverride);
    if (!matches) return Core::fail(std::move(matches.error()));
    const std::string layer = matches->front().record.layer;
    std::string onPlan;
    for (const auto& m : *matches) {
        const std::string* number = detail::textOf(m.record.attributes, kRoomNo);
        if (number && !number->empty()) {
            onPlan = *number;
            break;
        }
    }
    if (Zonare::ColoanaCod(layer) != "Cod_ZF")
        return Core::fail(detail::invalid("layer '" + layer + "' has no Cod_ZF to override", kOverride));
    if (onPlan.empty() || Zonare::EsteCodOficial(onPlan))
        return Core::fail(
            detail::invalid("numarul zonei e deja oficial — schimba numarul, nu override-ul", kOverride));
    const auto derived = Zonare::CodZfDinCodUtr(onPlan);

    std::vector<AcBridge::AcGuid> elements;
    for (const auto& m : *matches) elements.push_back(m.guid);
    if (auto reserved = elementStore_.reserveForEdit(elements); !reserved) return reserved;
    auto body = [&]() -> Core::Status {
        for (const auto& m : *matches) {
            Core::UserData identity = *m.record.userData;
            if (!code.empty()) {
                identity.attributes.set(std::string(kOverrideKey), code);
                identity.attributes.set("Cod_ZF", code);
            } else {
                identity.attributes = without(identity.attributes, kOverrideKey);
                if (derived)
                    identity.attributes.set("Cod_ZF", derived->cod);
                else
                    identity.attributes = without(identity.attributes, "Cod_ZF");
            }
            if (auto done = elementStore_.setUserData(m.guid, identity); !done) return done;
        }
        return {};
    };
    if (auto done = host_.runUndoable("qv.undo.setZoneCodeOverride", body); !done) return done;
    report(elements, AcBridge::ElementEventCause::PropertyValueChanged);
    return {};
}

namespace {

// The zones of the two zone layers whose category is not their number's official fill.
Core::Result<std::vector<AcBridge::ZonaSiCategoria>> officialFillCheck(AcBridge::IElementStore& elements) {
    auto zones = elements.zoneleSiCategoriile();
    if (!zones) return Core::fail(std::move(zones.error()));
    std::vector<AcBridge::ZonaSiCategoria> kept;
    for (auto& zone : *zones) {
        if (!detail::isZoneLayer(zone.strat) || zone.numar.empty()) continue;
        const auto fill = Zonare::UmplereOficiala(zone.numar);
        if (!fill || fillFamily(fill->nume) == fillFamily(zone.categorie)) continue;
        kept.push_back(std::move(zone));
    }
    return kept;
}

}  // namespace

Core::Result<std::vector<AcBridge::AcGuid>> FeatureService::zonesWithOldColours() {
    auto kept = officialFillCheck(elementStore_);
    if (!kept) return Core::fail(std::move(kept.error()));
    std::vector<AcBridge::AcGuid> out;
    for (const auto& zone : *kept) out.push_back(zone.guid);
    return out;
}

Core::Result<std::uint64_t> FeatureService::puneCuloriOficialeZonelor() {
    auto kept = officialFillCheck(elementStore_);
    if (!kept) return Core::fail(std::move(kept.error()));

    std::vector<std::pair<AcBridge::AcGuid, Zonare::Umplere>> changes;
    for (const auto& zone : *kept) {
        auto record = elementStore_.read(zone.guid);
        if (!record) return Core::fail(std::move(record.error()));
        const auto name = Zonare::DenumireDinAtribute(record->attributes);
        std::optional<std::string_view> nameView;
        if (name) nameView = *name;
        if (auto fill = Zonare::UmplereOficiala(zone.numar, nameView)) changes.emplace_back(zone.guid, std::move(*fill));
    }
    if (changes.empty()) return std::uint64_t{0};

    std::vector<AcBridge::AcGuid> elements;
    for (const auto& c : changes) elements.push_back(c.first);
    if (auto reserved = elementStore_.reserveForEdit(elements); !reserved) return Core::fail(std::move(reserved.error()));

    auto body = [&]() -> Core::Status {
        for (const auto& [guid, fill] : changes) {
            AcBridge::ElementChange change;
            change.zoneCategory = AcBridge::ZoneCategorySpec{fill.nume, rgbCodZona(fill.culoare)};
            if (auto done = elementStore_.change(guid, change); !done) return done;
        }
        return {};
    };
    if (auto done = host_.runUndoable("qv.undo.culoriOficiale", body); !done) return Core::fail(std::move(done.error()));
    return static_cast<std::uint64_t>(changes.size());
}

}  // namespace QV::Addon::Svc
