#pragma once
// How a property definition's value kind is named, and the canonical text of one property value
// of an element (the text the property commands compare and write back).

#include <optional>
#include <string>

namespace QV::Host {
struct PropertyDefinition;
struct PropertyEvaluation;
struct Value;
}

namespace QV::AcBridge::detail {

// "lista", "intreg", "real", "text", "bool" or "nesuportat".
std::string ValueKindName(const Host::PropertyDefinition& definition);

// Integer in decimal, real in "%.15g" when finite, string as is, boolean "true"/"false";
// nothing for any other value.
std::optional<std::string> ValueText(const Host::Value& value);

struct PropertyValueOutcome {
    enum class Kind { Value, NoValue, Unreadable };
    Kind kind = Kind::NoValue;
    std::string text;   // with Kind::Value
};

PropertyValueOutcome PropertyValueText(const Host::PropertyEvaluation& evaluation);

}  // namespace QV::AcBridge::detail
