#pragma once
// The reply envelope of every endpoint: {"ok":true,"data":…} or
// {"ok":false,"error":{"code":…,"message":…}}, the table from an error's code to its "E_" text,
// the Teamwork and platform mappers and the orthophoto texts the site routes share.
// Free functions without state; the palettes and dialogs branch on "ok" and on the code text.

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "core/Error.hpp"

namespace QV::Core::Net {
struct HttpResponse;
}

namespace QV::Addon::Ui {

nlohmann::json okReply(nlohmann::json data);
// Exactly "code" and "message" in the error object.
nlohmann::json errorReply(std::string_view code, std::string_view message);
// The error's message, plus "where", "nativeCode" (signed 32-bit) and "subiect" when set.
nlohmann::json errorReplyFrom(std::string_view code, const Core::Error& error);
// errorReplyFrom with codeOf the error's own code.
nlohmann::json errorReplyFromService(const Core::Error& error);

// 9 "E_NOT_FOUND", 10 "E_CONFLICT", 12 "E_INVALID", 17/18/19 the Teamwork codes; any other
// "E_INTERNAL".
const char* codeOf(std::uint16_t errorCode);
// 17, 18 and 19 give their Teamwork codes, every other code "E_INTERNAL".
nlohmann::json teamworkErrorReply(const Core::Error& error);
// CodTeamwork's code for the error, else `defaultCode`.
nlohmann::json teamworkOrErrorReply(std::string_view defaultCode, const Core::Error& error);
// 11 "E_TEAMWORK_SEND_CANCELLED", 17/18/19 the Teamwork codes, 21 "E_LAYER_HIDDEN",
// 22 "E_LAYER_LOCKED"; empty for any other code.
std::string_view CodTeamwork(const Core::Error& error);

// The platform's request status kinds the replies tell apart.
namespace StarePlatforma {
inline constexpr int kFaraConexiune = 2;
inline constexpr int kNeautentificat = 3;
inline constexpr int kInterzis = 5;
inline constexpr int kNegasit = 7;
inline constexpr int kIndisponibil = 11;
inline constexpr int kBiletExpirat = 13;
inline constexpr int kContNecunoscut = 14;
}  // namespace StarePlatforma

// A failed GIS-service request: "E_GISAPI_NO_PICK" for a named pick the server cannot do (400
// {"error":"missing_extent"}), "E_ADDON_UPDATE_REQUIRED" for 426, else "E_GISAPI_FAILED" with
// the user's text for the failure.
nlohmann::json gisApiErrorReply(const Core::Net::HttpResponse& response, bool pick);

nlohmann::json platformErrorReply(int kind);
const char* ticketStateCode(int kind);

// Rounded half up to a whole number (NaN and negatives give 0, capped at the largest signed
// 64-bit value) and written with "." between groups of three digits.
std::string groupThousands(double value);
// The refusal of a frame larger than the orthophoto service gives, for an area in km².
std::string ortofotoSizeMessage(double areaKm2);
// The text for a missing or incomplete orthophoto, for the covered share in percent; a negative
// or non-finite share means "incomplete twice", a share above 100 is written 100.
std::string ortofotoCoverageMessage(double percent);

}  // namespace QV::Addon::Ui
