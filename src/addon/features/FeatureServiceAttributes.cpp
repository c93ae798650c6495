// Reading one feature and writing attribute values into the elements of features.

#include <algorithm>
#include <chrono>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "acbridge/common/IAcHost.hpp"
#include "core/Siruta.hpp"
#include "addon/features/FeatureService.hpp"
#include "addon/features/detail/FeatureServiceDetail.hpp"
#include "store/Calc.hpp"
#include "store/WorkingStore.hpp"
#include "zoning/AtributeZonare.hpp"
#include "zoning/CoduriZone.hpp"
#include "zoning/PotrivireSimbologie.hpp"

namespace QV::Addon::Svc {

namespace {

using Core::Model::AttributeMap;

constexpr std::string_view kSetAttributes = "setAttributes";
constexpr std::string_view kReadFeature = "readFeature";

struct Group {
    Core::Uuid feature;
    AttributeMap values;
    std::vector<AcBridge::AcGuid> elements;
    std::vector<Core::UserData> identities;
    std::string layer;
    AttributeMap current;
    std::string zoneNumber;
};

bool isSecondary(std::string_view layer, std::string_view column) {
    for (std::string_view c : Zonare::ColoaneSecundare(layer))
        if (c == column) return true;
    return false;
}

// The first requested column that a read-only rule refuses, with the rule's reason.
std::optional<Core::Error> readOnlyColumn(const Group& g) {
    auto refuse = [](std::string_view column, std::string_view reason) {
        return detail::invalid("column '" + std::string(column) + std::string(reason), kSetAttributes);
    };
    const std::string_view codeColumn = Zonare::ColoanaCod(g.layer);
    if (!codeColumn.empty() && g.values.find(codeColumn))
        return refuse(codeColumn, "' is the zone identity (read-only in the attribute editor)");
    const std::string_view typeColumn = Zonare::ColoanaTip(g.layer);
    if (!typeColumn.empty() && g.values.find(typeColumn))
        return refuse(typeColumn, "' is derived from the zone code (read-only in the attribute editor)");
    if (const auto calc = Calc::fieldForLayer(g.layer); calc && g.values.find(calc->first))
        return refuse(calc->first, "' is measured from the plan (read-only in the attribute editor)");
    if (detail::isZoneLayer(g.layer) && !g.zoneNumber.empty() && !Zonare::EsteCodOficial(g.zoneNumber))
        for (std::string_view column : {std::string_view("Cod_SZF"), std::string_view("Tip_SZF")})
            if (g.values.find(column))
                return refuse(column, "' is rebuilt from the on-plan number '" + g.zoneNumber +
                                          "' on every sync (read-only while the code is traditional)");
    return std::nullopt;
}

// A SIRUTA code is its digits (a number, or a text of them); an empty text or a null clears the
// column and is accepted.
bool isSirutaValue(const Core::Model::AttributeValue& value) {
    if (std::holds_alternative<std::monostate>(value)) return true;
    if (const auto* number = std::get_if<std::int64_t>(&value)) return *number >= 0 && *number <= 999999;
    const auto* text = std::get_if<std::string>(&value);
    return text && (text->empty() || Core::EsteCodSiruta(*text));
}

std::string shownValue(const Core::Model::AttributeValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    if (const auto* number = std::get_if<std::int64_t>(&value)) return std::to_string(*number);
    if (const auto* real = std::get_if<double>(&value)) return std::to_string(*real);
    return "?";
}

// The SIRUTA column refuses anything that is not a SIRUTA code, in the interface language.
std::optional<Core::Error> malformedSiruta(const Group& g) {
    const auto* value = g.values.find("SIRUTA");
    if (!value || isSirutaValue(*value)) return std::nullopt;
    return detail::invalid(Core::MesajSirutaGresita(shownValue(*value)), kSetAttributes);
}

}  // namespace

Core::Result<FeatureService::AttributeWritePlan> FeatureService::prepareAttributes(
    const std::vector<AttributeEdit>& edits) {
    std::vector<Group> groups;
    for (const auto& edit : edits) {
        auto it = std::find_if(groups.begin(), groups.end(), [&](const Group& g) { return g.feature == edit.featureUuid; });
        if (it == groups.end()) {
            groups.push_back(Group{edit.featureUuid, {}, {}, {}, {}, {}, {}});
            it = std::prev(groups.end());
        }
        for (const auto& [column, value] : edit.values) it->values.set(column, value);
    }

    for (const auto& guid : elementStore_.ownElements()) {
        auto identity = elementStore_.userData(guid);
        if (!identity) continue;
        auto it = std::find_if(groups.begin(), groups.end(),
                               [&](const Group& g) { return g.feature == identity->featureUuid; });
        if (it == groups.end()) continue;
        auto record = elementStore_.read(guid);
        if (!record || !record->userData) continue;
        if (it->elements.empty()) {
            it->layer = record->layer;
            it->current = record->attributes;
        }
        if (it->zoneNumber.empty())
            if (const std::string* number = detail::textOf(record->attributes, "zone:roomNoStr")) it->zoneNumber = *number;
        it->elements.push_back(guid);
        it->identities.push_back(*record->userData);
    }

    AttributeWritePlan plan;
    for (const auto& g : groups) {
        if (g.elements.empty()) return Core::fail(FeatureNotFound(g.feature, kSetAttributes));
        if (auto refused = readOnlyColumn(g)) return Core::fail(std::move(*refused));
        if (auto refused = malformedSiruta(g)) return Core::fail(std::move(*refused));

        AttributeMap updated = g.current;
        for (const auto& [column, value] : g.values) updated.set(column, value);
        std::optional<AcBridge::ElementChange> change;
        const auto oldPen = Simbologie::CreionLimitaIntravilan(g.layer, g.current);
        const auto newPen = Simbologie::CreionLimitaIntravilan(g.layer, updated);
        const std::string_view oldStyle = Simbologie::NumeLimitaIntravilan(g.layer, g.current);
        const std::string_view newStyle = Simbologie::NumeLimitaIntravilan(g.layer, updated);
        if (oldPen != newPen || oldStyle != newStyle) {
            change.emplace();
            if (oldPen != newPen) change->pen = static_cast<std::int16_t>(newPen);
            if (oldStyle != newStyle) change->style = std::string(newStyle);
        }

        for (std::size_t i = 0; i < g.elements.size(); ++i) {
            for (const auto& [column, value] : g.values)
                if (isSecondary(g.layer, column)) plan.propertyWrites.push_back({g.elements[i], column, value});
            Core::UserData identity = g.identities[i];
            for (const auto& [column, value] : g.values) identity.attributes.set(column, value);
            plan.elements.push_back(g.elements[i]);
            plan.userData.push_back(std::move(identity));
            plan.changes.push_back(change);
        }
    }
    return plan;
}

Core::Status FeatureService::writeAttributesToElements(const AttributeWritePlan& plan,
                                                       std::pair<std::int64_t, std::int64_t>* durations) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    if (!plan.propertyWrites.empty())
        if (auto written = propertyWriter_.writeAuthoredValues(plan.propertyWrites); !written)
            return Core::fail(std::move(written.error()));
    const auto middle = Clock::now();
    for (std::size_t i = 0; i < plan.elements.size(); ++i) {
        if (auto done = elementStore_.setUserData(plan.elements[i], plan.userData[i]); !done) return done;
        if (i < plan.changes.size() && plan.changes[i])
            if (auto done = elementStore_.change(plan.elements[i], *plan.changes[i]); !done) return done;
    }
    if (durations) {
        using std::chrono::duration_cast;
        using std::chrono::milliseconds;
        durations->first = duration_cast<milliseconds>(middle - start).count();
        durations->second = duration_cast<milliseconds>(Clock::now() - middle).count();
    }
    return {};
}

Core::Status FeatureService::setAttributes(const Core::Uuid& feature, const AttributeMap& values) {
    auto plan = prepareAttributes({AttributeEdit{feature, values}});
    if (!plan) return Core::fail(std::move(plan.error()));
    if (auto reserved = elementStore_.reserveForEdit(plan->elements); !reserved) return reserved;
    if (auto done = host_.runUndoable("qv.undo.setAttributes", [&] { return writeAttributesToElements(*plan); }); !done)
        return done;
    report(plan->elements, AcBridge::ElementEventCause::PropertyValueChanged);
    return {};
}

Core::Result<FeatureService::FeatureRead> FeatureService::readFeature(const Core::Uuid& feature) {
    auto qualifies = [&](const AcBridge::AcGuid& guid) -> std::optional<FeatureRead> {
        auto record = elementStore_.read(guid);
        if (!record || !record->userData || record->context || record->userData->featureUuid != feature)
            return std::nullopt;
        return FeatureRead{feature, record->layer, guid, static_cast<std::int64_t>(record->userData->generation),
                           record->attributes};
    };

    if (store_.isOpen()) {
        if (auto linked = store_.acGuidsForFeature(feature)) {
            for (const auto& text : *linked) {
                const auto guid = AcBridge::GuidDinText(text);
                if (!guid) continue;
                if (auto found = qualifies(*guid)) return std::move(*found);
            }
        }
    }
    for (const auto& guid : elementStore_.ownElements()) {
        auto identity = elementStore_.userData(guid);
        if (!identity || identity->featureUuid != feature) continue;
        if (auto found = qualifies(guid)) return std::move(*found);
    }
    return Core::fail(FeatureNotFound(feature, kReadFeature));
}

}  // namespace QV::Addon::Svc
