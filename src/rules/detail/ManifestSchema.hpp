#pragma once
// The draft-7 schema check of a manifest, kept in one translation unit: the schema library costs
// seconds of compile time in every file that includes it.

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>

namespace QV::Rules::detail {

// The built-in manifest schema as JSON text.
const char* manifestSchemaText();
// Nothing when the manifest satisfies the schema; else the first violation as
// "At <pointer> of <value> - <reason>\n".
std::optional<std::string> manifestSchemaViolation(const nlohmann::json& manifest);

}  // namespace QV::Rules::detail
