#include "export/ZipNameBuilder.hpp"

#include "export/RomanianFold.hpp"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace QV::Core::Export::ZipNameBuilder {

Error error(std::string message) { return Error(ErrorCode::Parse, std::move(message), "ZipNameBuilder::build"); }

namespace {

struct CountyTables {
    std::unordered_map<std::string, std::string> byName;
    std::unordered_set<std::string> indicatives;
};

const CountyTables& countyTables() {
    static const CountyTables tables = [] {
        static constexpr std::array<std::pair<const char*, const char*>, 42> kCounties{{
            {"ALBA", "AB"},           {"ARAD", "AR"},       {"ARGES", "AG"},         {"BACAU", "BC"},
            {"BIHOR", "BH"},          {"BISTRITA_NASAUD", "BN"}, {"BOTOSANI", "BT"}, {"BRASOV", "BV"},
            {"BRAILA", "BR"},         {"BUCURESTI", "B"},   {"BUZAU", "BZ"},         {"CARAS_SEVERIN", "CS"},
            {"CALARASI", "CL"},       {"CLUJ", "CJ"},       {"CONSTANTA", "CT"},     {"COVASNA", "CV"},
            {"DAMBOVITA", "DB"},      {"DOLJ", "DJ"},       {"GALATI", "GL"},        {"GIURGIU", "GR"},
            {"GORJ", "GJ"},           {"HARGHITA", "HR"},   {"HUNEDOARA", "HD"},     {"IALOMITA", "IL"},
            {"IASI", "IS"},           {"ILFOV", "IF"},      {"MARAMURES", "MM"},     {"MEHEDINTI", "MH"},
            {"MURES", "MS"},          {"NEAMT", "NT"},      {"OLT", "OT"},           {"PRAHOVA", "PH"},
            {"SATU_MARE", "SM"},      {"SALAJ", "SJ"},      {"SIBIU", "SB"},         {"SUCEAVA", "SV"},
            {"TELEORMAN", "TR"},      {"TIMIS", "TM"},      {"TULCEA", "TL"},        {"VASLUI", "VS"},
            {"VALCEA", "VL"},         {"VRANCEA", "VN"},
        }};
        CountyTables t;
        for (const auto& [name, indicative] : kCounties) {
            t.byName.emplace(name, indicative);
            t.indicatives.emplace(indicative);
        }
        return t;
    }();
    return tables;
}

constexpr bool isTrimmed(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

std::string normalize(std::string_view text, bool keepDots) {
    std::string out;
    bool pending = false;
    const auto keep = [&](char c) {
        if (pending && !out.empty()) out.push_back('_');
        pending = false;
        out.push_back(c);
    };
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            const char c = static_cast<char>(b);
            if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) keep(c);
            else if (c >= 'a' && c <= 'z') keep(static_cast<char>(c - 'a' + 'A'));
            else if (c == '.' && keepDots) keep(c);
            else pending = true;
            ++i;
            continue;
        }
        std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
        length = std::min(length, text.size() - i);
        const char folded = length == 2 ? foldRomanianLetter(b, static_cast<unsigned char>(text[i + 1])) : 0;
        if (folded != 0) keep(folded >= 'a' && folded <= 'z' ? static_cast<char>(folded - 'a' + 'A') : folded);
        else pending = true;
        i += length;
    }
    return out;
}

std::string countyIndicative(std::string_view normalisedCounty) {
    const auto& t = countyTables();
    const std::string key(normalisedCounty);
    if (auto it = t.byName.find(key); it != t.byName.end()) return it->second;
    if (t.indicatives.contains(key)) return key;
    return {};
}

std::string zeroPad(std::int32_t value, int width) {
    const bool negative = value < 0;
    std::string digits = std::to_string(negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value));
    if (static_cast<int>(digits.size()) < width) digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
    return negative ? "-" + digits : digits;
}

Result<std::string> build(std::string_view county, std::string_view uatName, std::string_view siruta,
                          std::string_view planType, std::int32_t year, std::int32_t month, std::int32_t day) {
    const std::string normalisedCounty = normalize(county, false);
    if (normalisedCounty.empty()) return std::unexpected(error("empty county indicative (JUD)"));
    const std::string indicative = countyIndicative(normalisedCounty);
    if (indicative.empty()) return std::unexpected(error("unknown county (JUD): '" + std::string(county) + "'"));
    const std::string uat = normalize(uatName, true);
    if (uat.empty()) return std::unexpected(error("empty UAT name after normalization"));

    std::string_view code = siruta;
    while (!code.empty() && isTrimmed(code.front())) code.remove_prefix(1);
    while (!code.empty() && isTrimmed(code.back())) code.remove_suffix(1);
    bool digitsOnly = !code.empty();
    for (char c : code) digitsOnly = digitsOnly && c >= '0' && c <= '9';
    if (!digitsOnly) return std::unexpected(error("SIRUTA must be numeric: '" + std::string(siruta) + "'"));

    const std::string doc = normalize(planType, false);
    if (doc != "PUG" && doc != "PUZ" && doc != "PUD" && doc != "PATJ")
        return std::unexpected(error("unknown plan type (DOC): '" + std::string(planType) + "'"));
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31)
        return std::unexpected(error("invalid export date"));

    return indicative + "_" + uat + "_" + std::string(code) + "_" + doc + "_" + zeroPad(year, 4) + zeroPad(month, 2) +
           zeroPad(day, 2);
}

}  // namespace QV::Core::Export::ZipNameBuilder
