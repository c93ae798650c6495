#include "addon/ui/Utilitare.hpp"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <ctime>

#include <nlohmann/json.hpp>

#include "addon/ui/JsBridgeRouter.hpp"
#include "zoning/CoduriZone.hpp"

namespace QV::Addon::Ui {

using nlohmann::json;

namespace {

bool literaSauCifra(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }
bool alb(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

std::string stringParam(const json& params, std::string_view key) {
    if (!params.is_object()) return {};
    auto it = params.find(key);
    if (it == params.end() || !it->is_string()) return {};
    return it->get<std::string>();
}

std::string utcNowIso() {
    const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[32];
    const std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return std::string(text, n);
}

std::string workingRadiusMessage() { return "raza de lucru trebuie sa fie un numar intre 0 si " + std::to_string(200) + " m"; }

std::string contextCacheKey(std::string_view siruta, std::string_view box) {
    std::string key = siruta.empty() ? "bbox-" + std::string(box) : "siruta-" + std::string(siruta);
    for (char& c : key)
        if (!literaSauCifra(static_cast<unsigned char>(c)) && c != '-') c = '_';
    return key;
}

std::string pickKey(std::string_view ids) {
    std::vector<std::string> parts;
    std::string current;
    auto close = [&] {
        if (!current.empty()) parts.push_back(std::move(current));
        current.clear();
    };
    for (char c : ids) {
        if (c == ',') close();
        else if (!alb(static_cast<unsigned char>(c))) current.push_back(c);
    }
    close();
    std::sort(parts.begin(), parts.end());
    std::uint64_t h = 0xcbf29ce484222325ULL;
    auto feed = [&h](unsigned char b) {
        h ^= b;
        h *= 0x100000001b3ULL;
    };
    for (const std::string& p : parts) {
        for (char c : p) feed(static_cast<unsigned char>(c));
        feed(',');
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex(16, '0');
    for (int i = 15; i >= 0; --i, h >>= 4) hex[static_cast<std::size_t>(i)] = kHex[h & 0xF];
    return "pick-" + std::to_string(parts.size()) + "-" + hex;
}

json uatFromMetadata(const json& answer) {
    if (!answer.is_object()) return nullptr;
    auto meta = answer.find("metadata");
    if (meta == answer.end() || !meta->is_object()) return nullptr;
    auto uat = meta->find("uat");
    if (uat == meta->end() || !uat->is_object()) return nullptr;
    json out = json::object();
    for (const char* k : {"siruta", "name", "county"}) {
        auto it = uat->find(k);
        if (it != uat->end() && it->is_string()) out[k] = *it;
    }
    return out.empty() ? json(nullptr) : out;
}

void annotateUtrFamily(json& entry) {
    if (!entry.is_object()) return;
    const std::string cod = stringParam(entry, "cod_utr");
    std::optional<Zonare::ZonaOficiala> zona = Zonare::CodZfDinCuvinte(stringParam(entry, "functiune_baza"));
    std::string sursa;
    if (zona) sursa = "cuvinte";
    if (!zona) {
        zona = Zonare::CodZfDinCuvinte(stringParam(entry, "denumire"));
        if (zona) sursa = "cuvinte";
    }
    if (!zona && cod.find(' ') == std::string::npos) {
        zona = Zonare::CodZfDinCodUtr(cod);
        if (zona) sursa = "cod";
    }
    entry["codZf"] = zona ? zona->cod : std::string();
    entry["familie"] = zona ? zona->categorie : std::string();
    entry["familieSursa"] = sursa;
}

}  // namespace QV::Addon::Ui

namespace QV::Core::Net {

std::string headerValue(const std::vector<HttpHeader>& headers, std::string_view name) {
    std::string wanted(name);
    for (char& c : wanted) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    for (const HttpHeader& h : headers) {
        if (h.name.size() != wanted.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < wanted.size() && same; ++i) {
            const char c = h.name[i];
            same = (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) == wanted[i];
        }
        if (same) return h.value;
    }
    return {};
}

}  // namespace QV::Core::Net
