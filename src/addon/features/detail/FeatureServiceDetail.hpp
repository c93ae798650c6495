#pragma once
// What the feature service's files share: error values, text helpers and the zone-layer tests.

#include <string>
#include <string_view>

#include "core/AttributeMap.hpp"
#include "core/Error.hpp"

namespace QV::Addon::Svc::detail {

// "FeatureService::<operation>".
std::string where(std::string_view operation);

Core::Error invalid(std::string message, std::string_view operation);
Core::Error notFound(std::string message, std::string_view operation);

// The text of the interface language: English when it answers 1.
std::string_view pick(std::string_view english, std::string_view romanian);

// Space, tab, carriage return and line feed removed at both ends.
std::string_view trimCode(std::string_view text);

// "ZFPropusa" or "ZFExistenta", compared exactly.
bool isZoneLayer(std::string_view layer);

// The text value of a key, or nothing when the key is absent or not text.
const std::string* textOf(const Core::Model::AttributeMap& attrs, std::string_view key);

}  // namespace QV::Addon::Svc::detail
