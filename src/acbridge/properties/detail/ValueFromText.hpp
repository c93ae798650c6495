#pragma once
// Texts to host property values and back, as the property writes need them.

#include <optional>
#include <string>
#include <string_view>

#include "core/AttributeMap.hpp"

namespace QV::Host {
struct PropertyDefinition;
struct Value;
}  // namespace QV::Host

namespace QV::AcBridge::detail {

// The value the text stands for under the definition's kind (see ValueKindName), or nothing when
// the text does not fit it. Numbers are read whole, in the classic locale, without blanks.
std::optional<Host::Value> ValueFromText(const Host::PropertyDefinition& definition, std::string_view text);

// The canonical text of a variant: integer in decimal, finite real with 15 significant digits,
// string as is, boolean "true"/"false"; nothing for any other value.
std::optional<std::string> VariantText(const Host::Value& value);

// How an attribute value is stored in a text definition: reals as "%f" (six decimals), dates as
// YYYY-MM-DD, null as the empty text.
std::string AuthoredText(const Core::Model::AttributeValue& value);

}  // namespace QV::AcBridge::detail
