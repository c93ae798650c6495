#pragma once
// The small value functions every data executor shares: the rule's value as text or JSON, comma
// lists, trimming, one attribute value as text, column-type tokens, numbers in the C locale and
// the lists of findings that outcome messages are built from. Internal to the executors (it
// includes the JSON library).

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

namespace QV::Rules::Exec::Data {

// The text of a JSON string; "-" for any other value.
std::string ruleValueText(const nlohmann::json& value);
// A JSON string parsed as JSON without raising errors (invalid text gives a discarded value);
// any other value as it is.
nlohmann::json ruleValueJson(const nlohmann::json& value);
// Parsed without raising errors; invalid text gives a discarded value.
nlohmann::json parseLenient(std::string_view text);

// "-" gives nothing; otherwise cut at ',', each item trimmed of blanks and tabs, empty ones dropped.
std::vector<std::string> splitCommaList(std::string_view text);
// Without leading and trailing blank, \t, \n, \r, \f, \v.
std::string trimWhitespace(std::string_view text);
// Without leading and trailing blanks and tabs only.
std::string_view trimBlanksTabs(std::string_view text);

// Compact JSON text, non-ASCII kept as UTF-8 (invalid UTF-8 replaced, never thrown on).
std::string compactJson(const nlohmann::json& value);

// The value of `column` as text: nothing when absent or null; a string as it is; a boolean as
// "True"/"False"; anything else as compact JSON (12.0 stays "12.0").
std::optional<std::string> cellText(const nlohmann::json& attributes, std::string_view column);
// The same for messages and comparisons: a string as it is, anything else as compact JSON
// ("true"), and the marker kNullMarker for an absent or null value.
inline constexpr std::string_view kNullMarker = "\x01null";
std::string attributeText(const nlohmann::json& attributes, std::string_view column);

struct ColumnToken {
    std::string column;
    std::string type;
};
// "column-type" with exactly one hyphen; nothing otherwise.
std::optional<ColumnToken> parseColumnToken(std::string_view token);
// Pieces between underscores, empty ones kept.
std::vector<std::string> splitUnderscores(std::string_view text);
// Every occurrence replaced, scanning on after each replacement; an empty search changes nothing.
std::string replaceAll(std::string text, std::string_view search, std::string_view replacement);

// A JSON number, or a string whose whole text is a number as strtod reads it in the C locale
// (leading white space allowed, nothing after it, in range); nothing otherwise.
std::optional<double> numericAttribute(const nlohmann::json& attributes, std::string_view column);
// printf's "%f" in the C locale.
std::string formatFixed(double value);

// A JSON member read as text with a default; nothing when the member holds another type.
std::optional<std::string> textMember(const nlohmann::json& object, std::string_view key, std::string fallback = {});

// "; " between items.
void appendJoined(std::string& text, std::string_view item);
// `separator` between items.
void appendSeparated(std::string& text, std::string_view item, std::string_view separator);
// The feature UUIDs of an outcome: each once, in the order of its first finding, in constant time
// per finding (a layer of 50,000 features may fail whole).
class FeatureList {
public:
    void add(const std::string& uuid) {
        if (seen_.insert(uuid).second) items_.push_back(uuid);
    }
    std::vector<std::string> take() { return std::move(items_); }
    const std::vector<std::string>& items() const { return items_; }

private:
    std::vector<std::string> items_;
    std::unordered_set<std::string> seen_;
};

// "validatorLine" of the pins is exactly "kit".
bool isKitLine(const nlohmann::json& pins);
// The kit line, with a "kitVersion" text at least `required` (dotted, component by component).
bool kitVersionAtLeast(const nlohmann::json& pins, std::string_view required);

}  // namespace QV::Rules::Exec::Data
