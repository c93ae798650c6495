#include "rules/exec/DataValues.hpp"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <unordered_set>

#include "rules/Versions.hpp"

namespace QV::Rules::Exec::Data {

namespace {

constexpr bool isWhite(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// One C locale for the process: numbers read and written here never follow the process's locale.
locale_t cLocale() {
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

const nlohmann::json* member(const nlohmann::json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    if (it == object.end()) return nullptr;
    return &*it;
}

}  // namespace

std::string ruleValueText(const nlohmann::json& value) { return value.is_string() ? value.get<std::string>() : "-"; }

nlohmann::json parseLenient(std::string_view text) { return nlohmann::json::parse(text, nullptr, false); }

nlohmann::json ruleValueJson(const nlohmann::json& value) {
    if (value.is_string()) return parseLenient(value.get_ref<const std::string&>());
    return value;
}

std::vector<std::string> splitCommaList(std::string_view text) {
    std::vector<std::string> out;
    if (text == "-") return out;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        auto piece = trimBlanksTabs(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (!piece.empty()) out.emplace_back(piece);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return out;
}

std::string trimWhitespace(std::string_view text) {
    while (!text.empty() && isWhite(text.front())) text.remove_prefix(1);
    while (!text.empty() && isWhite(text.back())) text.remove_suffix(1);
    return std::string(text);
}

std::string_view trimBlanksTabs(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

std::string compactJson(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<std::string> cellText(const nlohmann::json& attributes, std::string_view column) {
    const auto* v = member(attributes, column);
    if (!v || v->is_null()) return std::nullopt;
    if (v->is_string()) return v->get<std::string>();
    if (v->is_boolean()) return std::string(v->get<bool>() ? "True" : "False");
    return compactJson(*v);
}

std::string attributeText(const nlohmann::json& attributes, std::string_view column) {
    const auto* v = member(attributes, column);
    if (!v || v->is_null()) return std::string(kNullMarker);
    if (v->is_string()) return v->get<std::string>();
    return compactJson(*v);
}

std::optional<ColumnToken> parseColumnToken(std::string_view token) {
    const std::size_t hyphen = token.find('-');
    if (hyphen == std::string_view::npos) return std::nullopt;
    if (token.find('-', hyphen + 1) != std::string_view::npos) return std::nullopt;
    return ColumnToken{std::string(token.substr(0, hyphen)), std::string(token.substr(hyphen + 1))};
}

std::vector<std::string> splitUnderscores(std::string_view text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        const std::size_t u = text.find('_', start);
        out.emplace_back(text.substr(start, u == std::string_view::npos ? std::string_view::npos : u - start));
        if (u == std::string_view::npos) break;
        start = u + 1;
    }
    return out;
}

std::string replaceAll(std::string text, std::string_view search, std::string_view replacement) {
    if (search.empty()) return text;
    std::size_t at = 0;
    while ((at = text.find(search, at)) != std::string::npos) {
        text.replace(at, search.size(), replacement);
        at += replacement.size();
    }
    return text;
}

std::optional<double> numericAttribute(const nlohmann::json& attributes, std::string_view column) {
    const auto* v = member(attributes, column);
    if (!v) return std::nullopt;
    if (v->is_number()) return v->get<double>();
    if (!v->is_string()) return std::nullopt;
    const auto& s = v->get_ref<const std::string&>();
    if (s.empty()) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const double d = strtod_l(s.c_str(), &end, cLocale());
    if (end == s.c_str() || errno == ERANGE) return std::nullopt;
    if (end != s.c_str() + s.size()) return std::nullopt;  // left-over characters (or an embedded NUL)
    return d;
}

std::string formatFixed(double value) {
    const locale_t previous = uselocale(cLocale());
    char small[64];
    const int n = std::snprintf(small, sizeof small, "%f", value);
    std::string out;
    if (n >= 0 && static_cast<std::size_t>(n) < sizeof small) {
        out.assign(small, static_cast<std::size_t>(n));
    } else if (n >= 0) {
        out.resize(static_cast<std::size_t>(n) + 1);
        std::snprintf(out.data(), out.size(), "%f", value);
        out.resize(static_cast<std::size_t>(n));
    }
    uselocale(previous);
    return out;
}

std::optional<std::string> textMember(const nlohmann::json& object, std::string_view key, std::string fallback) {
    const auto* v = member(object, key);
    if (!v) return fallback;
    if (!v->is_string()) return std::nullopt;
    return v->get<std::string>();
}

void appendJoined(std::string& text, std::string_view item) { appendSeparated(text, item, "; "); }

void appendSeparated(std::string& text, std::string_view item, std::string_view separator) {
    if (!text.empty()) text += separator;
    text += item;
}

bool isKitLine(const nlohmann::json& pins) {
    const auto* line = member(pins, "validatorLine");
    return line && line->is_string() && line->get_ref<const std::string&>() == "kit";
}

bool kitVersionAtLeast(const nlohmann::json& pins, std::string_view required) {
    if (!isKitLine(pins)) return false;
    const auto* version = member(pins, "kitVersion");
    if (!version || !version->is_string()) return false;
    return compareDottedVersions(version->get_ref<const std::string&>(), required) >= 0;
}

}  // namespace QV::Rules::Exec::Data
