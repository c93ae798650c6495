#pragma once
// Lenient readers of endpoint replies shared by the native dialogs: a missing member, a member of
// another type or a value that is not an object gives the empty or zero default, never an error.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace QV::AcBridge {

// What a native window needs of "getProjectInfo".
struct InfoProiect {
    bool hasRulepack = false;
    bool georeferenced = false;
    std::string projectGuid;
    std::string rulepackId;
    // Not in "getProjectInfo": callers fill it with CitestePachetele.
    std::string planType;
    std::string judet;
    std::string uat;
    std::string siruta;
    // As stored, "YYYY-MM-DD", or empty.
    std::string dataAprob;
    bool areLimita = false;
};

// True only for a member that is the JSON boolean true.
bool EsteAdevarat(const nlohmann::json& value, std::string_view member);

// An unsigned integer member, or a signed one above zero; 0 for anything else (negative numbers,
// numbers with a fraction part, 3.0 included, strings, booleans, null, no member).
std::uint64_t NumarDinJson(const nlohmann::json& value, std::string_view member);

// Reads the "data" of a "getProjectInfo" reply; `planType` stays empty.
InfoProiect CitesteInfoProiect(const nlohmann::json& data);

// The "planType" of the first pack of "rulepacks" whose "rulepackId" equals `rulepackId` byte for
// byte; empty for an empty identifier, no list or no match.
std::string CitestePachetele(const nlohmann::json& data, std::string_view rulepackId);

// Appends every non-empty string element of the array under `key`; anything else changes nothing.
void TexteDinLista(const nlohmann::json& value, std::string_view key, std::vector<std::string>& out);

// A reply that is an object whose "ok" is true and which has "data".
bool RaspunsulEBun(const nlohmann::json& reply);
// "error"."code" of a reply whose "error" is an object; else empty.
std::string EroareDinRaspuns(const nlohmann::json& reply);
// The same reading under the name the render and hand-over windows use.
std::string MesajulErorii(const nlohmann::json& reply);
// "error"."subiect" of a reply; else empty.
std::string SubiectulErorii(const nlohmann::json& reply);

}  // namespace QV::AcBridge
