#include "acbridge/inventory/detail/PropertyValueText.hpp"

#include <cmath>

#include "acbridge/inventory/detail/InventoryCommon.hpp"
#include "api/Properties.hpp"

namespace QV::AcBridge::detail {

namespace {

using Host::ValueType;

// Same variant type and equal content; a NaN never matches.
bool sameKey(const Host::Value& a, const Host::Value& b) {
    if (a.type != b.type) return false;
    switch (a.type) {
        case ValueType::Integer: return a.integer == b.integer;
        case ValueType::Real: return a.real == b.real;
        case ValueType::String: return a.text == b.text;
        case ValueType::Boolean: return a.boolean == b.boolean;
        case ValueType::Guid: return a.guid == b.guid;
        case ValueType::Undefined: return false;
    }
    return false;
}

}  // namespace

std::string ValueKindName(const Host::PropertyDefinition& d) {
    using Host::CollectionType;
    if (d.collection == CollectionType::SingleEnum) return "lista";
    if (d.collection != CollectionType::Single) return "nesuportat";
    switch (d.valueType) {
        case ValueType::Integer: return "intreg";
        case ValueType::Real: return d.measure == Host::MeasureType::Angle ? "nesuportat" : "real";
        case ValueType::String: return "text";
        case ValueType::Boolean: return "bool";
        default: return "nesuportat";
    }
}

std::optional<std::string> ValueText(const Host::Value& v) {
    switch (v.type) {
        case ValueType::Integer: return std::to_string(v.integer);
        case ValueType::Real:
            if (!std::isfinite(v.real)) return std::nullopt;
            return RealText15(v.real);
        case ValueType::String: return v.text;
        case ValueType::Boolean: return v.boolean ? "true" : "false";
        default: return std::nullopt;
    }
}

PropertyValueOutcome PropertyValueText(const Host::PropertyEvaluation& e) {
    using Kind = PropertyValueOutcome::Kind;
    if (e.status == Host::PropertyStatus::NotAvailable) return {Kind::NoValue, {}};
    if (e.status != Host::PropertyStatus::HasValue) return {Kind::Unreadable, {}};
    if (e.value.status != Host::ValueStatus::Normal || e.value.values.empty()) return {Kind::NoValue, {}};
    const std::string kind = ValueKindName(e.definition);
    if (kind == "nesuportat") return {Kind::Unreadable, {}};
    if (kind == "lista") {
        const Host::Value& key = e.value.values.front();
        for (const auto& option : e.definition.options)
            if (sameKey(option.key, key)) return {Kind::Value, option.display};
        return {Kind::Unreadable, {}};
    }
    auto text = ValueText(e.value.values.front());
    if (!text) return {Kind::Unreadable, {}};
    return {Kind::Value, std::move(*text)};
}

}  // namespace QV::AcBridge::detail
