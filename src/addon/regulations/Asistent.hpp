#pragma once
// What the assistant's project check reads from a request and from the project status.

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace QV::Core::Asistent {

// The sources a check asks for: all four ("mdlpa", "hg525", "protection", "permits") when the
// request has no "sources"; the listed ones once each, in request order, when it is a non-empty
// array of those texts; none when it is empty, not an array, or holds anything else.
std::vector<std::string> SurseleVerificarii(const nlohmann::json& cerere);

// The status's "uat"."siruta" when that is 3 to 7 decimal digits, else an empty text.
std::string SirutaDin(const nlohmann::json& stare);

}  // namespace QV::Core::Asistent
