#include "rules/detail/ManifestSchema.hpp"

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>

#include <nlohmann/json.hpp>
#include <valijson/adapters/nlohmann_json_adapter.hpp>
#include <valijson/schema.hpp>
#include <valijson/schema_parser.hpp>
#include <valijson/validation_results.hpp>
#include <valijson/validator.hpp>

namespace QV::Rules::detail {

namespace {

constexpr const char* kSchema = R"({
  "$schema": "http://json-schema.org/draft-07/schema#",
  "title": "Quorvia QPK manifest",
  "type": "object",
  "required": ["packFormatVersion", "packId", "planType"],
  "additionalProperties": true,
  "properties": {
    "packFormatVersion": {"type": "integer", "minimum": 1},
    "packId": {"type": "string", "minLength": 1},
    "planType": {"type": "string", "enum": ["PUG", "PUZ", "PUD", "PATJ"]},
    "validatorLine": {"type": "string", "enum": ["stable", "kit", ""]},
    "kitVersion": {"type": "string"},
    "validatorDate": {"type": "string"},
    "templateVersion": {"type": "string"},
    "templateUrl": {"type": "string"},
    "templateSha256": {"type": "string"},
    "engineCompatRange": {"type": "string"},
    "channel": {"type": "string", "enum": ["official", "advisory", ""]},
    "valoareRegulaShapeVersion": {"type": "integer", "minimum": 0},
    "parserHints": {"type": "object"},
    "payloads": {"type": "object"},
    "notes": {"type": "string"},
    "inlocuieste": {"type": "array", "items": {"type": "string"}},
    "signature": {"type": "string"}
  }
})";

// Draft 7 counts a number with no fractional part as an integer (1.0 is an integer); the schema
// library looks at how the number was stored, so such numbers are stored as integers first.
void integralFloatsToIntegers(nlohmann::json& value) {
    if (value.is_number_float()) {
        const double d = value.get<double>();
        if (std::isfinite(d) && std::trunc(d) == d && d >= -9.2e18 && d <= 9.2e18)
            value = static_cast<std::int64_t>(d);
        return;
    }
    if (value.is_structured())
        for (auto& item : value) integralFloatsToIntegers(item);
}

// valijson's context ("<root>", "[packId]", "[0]") as a JSON pointer ("/packId", "/0").
std::string pointerOf(const std::vector<std::string>& context) {
    std::string pointer;
    for (const std::string& part : context) {
        if (part.size() < 2 || part.front() != '[' || part.back() != ']') continue;
        std::string token = part.substr(1, part.size() - 2);
        if (token.size() >= 2 && token.front() == '"' && token.back() == '"') token = token.substr(1, token.size() - 2);
        std::string escaped;
        for (const char c : token) {
            if (c == '~') escaped += "~0";
            else if (c == '/') escaped += "~1";
            else escaped.push_back(c);
        }
        pointer += "/" + escaped;
    }
    return pointer;
}

const valijson::Schema& builtInSchema() {
    static const std::unique_ptr<valijson::Schema> schema = [] {
        auto s = std::make_unique<valijson::Schema>();
        valijson::SchemaParser parser;
        const nlohmann::json doc = nlohmann::json::parse(kSchema);
        valijson::adapters::NlohmannJsonAdapter adapter(doc);
        parser.populateSchema(adapter, *s);
        return s;
    }();
    return *schema;
}

}  // namespace

const char* manifestSchemaText() { return kSchema; }

std::optional<std::string> manifestSchemaViolation(const nlohmann::json& manifest) {
    nlohmann::json doc = manifest;
    integralFloatsToIntegers(doc);
    valijson::Validator validator;
    valijson::ValidationResults results;
    valijson::adapters::NlohmannJsonAdapter target(doc);
    if (validator.validate(builtInSchema(), target, &results)) return std::nullopt;
    // The library reports each violation with the chain of schemas above it; the deepest entry is
    // the violation itself, the first of equal depth the one met first.
    valijson::ValidationResults::Error first;
    bool have = false;
    valijson::ValidationResults::Error e;
    while (results.popError(e)) {
        if (!have || e.context.size() > first.context.size()) {
            first = e;
            have = true;
        }
    }
    const std::string pointer = pointerOf(first.context);
    std::string valueText;
    try {
        valueText = doc.at(nlohmann::json::json_pointer(pointer)).dump(-1, ' ', false,
                                                                      nlohmann::json::error_handler_t::replace);
    } catch (const std::exception&) {
        valueText = doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    return "At " + pointer + " of " + valueText + " - " + first.description + "\n";
}

}  // namespace QV::Rules::detail
