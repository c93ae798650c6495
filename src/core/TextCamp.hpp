#pragma once
// Reading one text member of a JSON value that came from outside, without throwing.

#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>  // the full JSON header stays in .cpp files

namespace QV::Core::Asistent {

// The member's string as stored (not trimmed); empty when the value is not an object, the key is
// absent or its value is not a string.
std::string TextCamp(const nlohmann::json& valoare, std::string_view cheie);

}  // namespace QV::Core::Asistent
