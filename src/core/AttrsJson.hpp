#pragma once
// Attribute maps to and from the compact JSON text kept in the store's `attrs` column, in element
// user data and in regulation rows.

#include <string>

// The library's own forward declarations only; the parser and writer stay in the .cpp.
#include <nlohmann/json_fwd.hpp>

#include "core/AttributeMap.hpp"

namespace QV::Core::Model {

// One compact JSON object in the map's key order. Null values and non-finite reals are left out;
// dates become "YYYY-MM-DD" strings. Non-ASCII text is written unescaped; text that is not valid
// UTF-8 makes the JSON library throw its type_error.
std::string attrsToJson(const AttributeMap& attrs);

// Anything but an object gives an empty map. Strings, integers, reals and booleans are kept;
// null members, arrays and nested objects are left out. Never fails.
AttributeMap attrsFromJson(const nlohmann::json& value);

}  // namespace QV::Core::Model
