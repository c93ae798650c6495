// Zones moved between existing and proposed, or copied from existing into the proposal.

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "acbridge/common/IAcHost.hpp"
#include "addon/features/FeatureService.hpp"
#include "addon/features/detail/FeatureServiceDetail.hpp"
#include "store/Calc.hpp"
#include "zoning/AtributeZonare.hpp"

namespace QV::Addon::Svc {

namespace {

constexpr std::string_view kMove = "moveZoneClass";
constexpr std::string_view kCopy = "duplicateZoneToClass";

bool contains(std::span<const std::string_view> columns, std::string_view column) {
    return std::find(columns.begin(), columns.end(), column) != columns.end();
}

// The columns of `of` that `other` lacks, in the order of `of`.
std::vector<std::string> missingFrom(std::string_view of, std::string_view other) {
    std::vector<std::string> out;
    const auto theirs = Zonare::ColoaneSecundare(other);
    for (std::string_view c : Zonare::ColoaneSecundare(of))
        if (!contains(theirs, c)) out.emplace_back(c);
    return out;
}

}  // namespace

Core::Result<FeatureService::MoveZoneClassOutcome> FeatureService::moveZoneClass(const Core::Uuid& feature,
                                                                                 std::string_view target) {
    auto matches = elementsOf(feature, kMove);
    if (!matches) return Core::fail(std::move(matches.error()));
    std::vector<AcBridge::AcGuid> elements;
    std::string from;
    for (const auto& m : *matches) {
        elements.push_back(m.guid);
        if (from.empty()) from = m.record.layer;
    }
    std::string allowed;
    if (from == "ZFPropusa") allowed = "ZFExistenta";
    else if (from == "ZFExistenta") allowed = "ZFPropusa";
    else
        return Core::fail(detail::invalid(
            "only a zone on ZFPropusa or ZFExistenta can change class (this one is on '" + from + "')", kMove));
    if (target == from) return Core::fail(detail::invalid("the zone is already on '" + from + "'", kMove));
    if (target != allowed)
        return Core::fail(detail::invalid(
            "'" + from + "' can only move to '" + allowed + "', not '" + std::string(target) + "'", kMove));

    if (auto reserved = elementStore_.reserveForEdit(elements); !reserved) return Core::fail(std::move(reserved.error()));
    auto body = [&]() -> Core::Status {
        AcBridge::ElementChange change;
        change.targetLayer = std::string(target);
        for (const auto& guid : elements)
            if (auto done = elementStore_.change(guid, change); !done) return done;
        return {};
    };
    if (auto done = host_.runUndoable(detail::pick("Quorvia zone class change", "Schimbare clasa zona Quorvia"), body); !done)
        return Core::fail(std::move(done.error()));
    report(elements, AcBridge::ElementEventCause::Reclassified);
    return MoveZoneClassOutcome{from, std::string(target), missingFrom(target, from), missingFrom(from, target),
                                elements.size()};
}

Core::Result<FeatureService::DuplicateZoneOutcome> FeatureService::duplicateZoneToClass(const Core::Uuid& feature,
                                                                                       std::string_view target) {
    auto matches = elementsOf(feature, kCopy);
    if (!matches) return Core::fail(std::move(matches.error()));
    std::string from;
    Core::Model::AttributeMap source;
    std::vector<Core::Geom::Geometry> parts;
    for (const auto& m : *matches) {
        if (from.empty()) {
            from = m.record.layer;
            source = m.record.attributes;
        }
        parts.push_back(m.record.geometry);
    }
    for (const auto& g : parts)
        if (g.isEmpty())
            return Core::fail(detail::invalid("zone " + feature.toString() + " has a part with no geometry to copy", kCopy));
    if (from != "ZFExistenta")
        return Core::fail(detail::invalid(
            "only a zone on ZFExistenta can be copied into a proposal (this one is on '" + from + "')", kCopy));
    if (target != "ZFPropusa")
        return Core::fail(detail::invalid(
            "an existing zone can only be copied into 'ZFPropusa', not '" + std::string(target) + "'", kCopy));

    const std::string_view codeColumn = Zonare::ColoanaCod(target);
    const std::string_view typeColumn = Zonare::ColoanaTip(target);
    const auto calc = Calc::fieldForLayer(target);
    const std::string measured = calc ? calc->first : std::string();
    const auto secondary = Zonare::ColoaneSecundare(target);

    DuplicateZoneOutcome out;
    Core::Model::AttributeMap carried;
    auto carry = [&](std::string_view column) {
        if (column.empty() || column == typeColumn || column == measured) return;
        const auto* value = source.find(column);
        if (!value || std::holds_alternative<std::monostate>(*value)) return;
        if (const auto* text = std::get_if<std::string>(value); text && text->empty()) return;
        carried.set(std::string(column), *value);
        out.columnsCarried.emplace_back(column);
    };
    carry(codeColumn);
    for (std::string_view c : secondary) carry(c);
    for (std::string_view c : secondary)
        if (std::find(out.columnsCarried.begin(), out.columnsCarried.end(), c) == out.columnsCarried.end())
            out.columnsToFill.emplace_back(c);

    Core::UserData identity;
    identity.udVersion = 1;
    identity.featureUuid = Core::Uuid::random();
    identity.schemaLayerId = std::string(target);
    identity.generation = 1;
    identity.attributes = carried;

    std::vector<AcBridge::AcGuid> created;
    auto body = [&]() -> Core::Status {
        for (const auto& part : parts) {
            AcBridge::ElementSpec spec;
            spec.schemaLayer = std::string(target);
            spec.geometry = part;
            spec.attributes = carried;
            spec.userData = identity;
            auto guid = elementStore_.create(spec);
            if (!guid) return Core::fail(std::move(guid.error()));
            created.push_back(*guid);
            std::vector<AcBridge::AuthoredValue> writes;
            for (const auto& [column, value] : carried)
                if (contains(secondary, column)) writes.push_back({*guid, column, value});
            if (!writes.empty())
                if (auto written = propertyWriter_.writeAuthoredValues(writes); !written)
                    return Core::fail(std::move(written.error()));
        }
        return {};
    };
    if (auto done = host_.runUndoable(
            detail::pick("Quorvia zone copied to the proposal", "Duplicare zona in propunere Quorvia"), body);
        !done)
        return Core::fail(std::move(done.error()));
    report(created, AcBridge::ElementEventCause::PropertyValueChanged);
    if (requestAttachScan_) requestAttachScan_();

    out.featureUuid = identity.featureUuid;
    out.from = from;
    out.to = std::string(target);
    out.parts = created.size();
    return out;
}

}  // namespace QV::Addon::Svc
