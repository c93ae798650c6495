#pragma once
// Small functions the route handlers share: text parameters, the UTC stamp, response headers,
// cache keys, the working-radius message, locality from a service answer, the zone family of a
// reference unit and the route scene's text.

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "addon/net/Http.hpp"

namespace QV::Addon::Ui {

// The member's text when the parameters are an object holding it as a JSON string; else empty.
std::string stringParam(const nlohmann::json& params, std::string_view key);
// Now in UTC, "%Y-%m-%dT%H:%M:%SZ".
std::string utcNowIso();
std::string workingRadiusMessage();
// "siruta-" + code, else "bbox-" + box; every byte but ASCII letters, digits and "-" becomes "_".
std::string contextCacheKey(std::string_view siruta, std::string_view box);
// "pick-" + count + "-" + FNV-1a 64 of the sorted ids (each followed by a comma), 16 hex digits.
std::string pickKey(std::string_view ids);
// {"siruta","name","county"} of "metadata"."uat", the string members only; null when none.
nlohmann::json uatFromMetadata(const nlohmann::json& answer);
// Adds "codZf", "familie" and "familieSursa" to a reference-unit entry (an object; anything else
// is left alone).
void annotateUtrFamily(nlohmann::json& entry);
// The route tool's current scene, or empty text.
std::string routeSceneText();

}  // namespace QV::Addon::Ui

namespace QV::Core::Net {

// The value of the first header whose name equals `name` with A-Z folded; empty when none.
std::string headerValue(const std::vector<HttpHeader>& headers, std::string_view name);

}  // namespace QV::Core::Net
