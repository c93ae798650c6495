#pragma once
// Small JSON helpers that never throw, for reading values that came from outside.

#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace QV::Json {

// The string stored under `key` when `value` is an object holding a string there; an empty text
// in every other case (no such key, another type, not an object).
std::string stringMember(const nlohmann::json& value, std::string_view key);

// The parsed text, or null when the text is not valid JSON.
nlohmann::json parseOrNull(std::string_view text);

}  // namespace QV::Json
