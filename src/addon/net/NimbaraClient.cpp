#include "addon/net/NimbaraClient.hpp"

#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "addon/net/PlanuriClient.hpp"

namespace QV::Core::GisApi {
namespace {

using nlohmann::json;

// The member when `v` is an object holding it as a string.
const std::string* campNimbara(const json& v, const char* nume) {
    if (!v.is_object()) return nullptr;
    const auto it = v.find(nume);
    return it != v.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
}

bool litereCheie(const std::string& t, std::size_t minim, std::size_t maxim, bool cuPunct) {
    if (t.size() < minim || t.size() > maxim) return false;
    for (const char c : t) {
        const bool bun = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                         c == '_' || (cuPunct && c == '.');
        if (!bun) return false;
    }
    return true;
}

}  // namespace

NimbaraClient::NimbaraClient(Net::IHttpClient& transport, std::string baza, const std::atomic<bool>* anulare)
    : transport_(transport), baza_(std::move(baza)), anulare_(anulare) {}

RaspunsPlan NimbaraClient::trimite(const char* metoda, const char* cale, const std::string& token,
                                   const std::string& corp) {
    RaspunsPlan refuz;
    if (baza_.size() < 8 || !baza_.starts_with("https://")) {
        refuz.fel = FelRaspuns::Alta;
        return refuz;
    }
    if (token.empty()) {
        refuz.fel = FelRaspuns::Neautorizat;
        return refuz;
    }
    std::vector<Net::HttpHeader> antete = {{"Authorization", "Bearer " + token}, {"Accept", "application/json"}};
    if (!corp.empty()) antete.push_back({"Content-Type", "application/json"});
    const std::string adresa = baza_ + cale;
    RaspunsPlan r = RaspunsPlanDin(anulare_ != nullptr
                                       ? transport_.requestCancellable(metoda, adresa, antete, corp, {}, anulare_)
                                       : transport_.request(metoda, adresa, antete, corp));
    r.reincearcaDupaSec.reset();  // the platform's answers carry no delay, whatever a transport hands back
    return r;
}

RaspunsPlan NimbaraClient::lucrari(const std::string& token) {
    return trimite("GET", "/api/quorvia/lucrari", token, {});
}

RaspunsPlan NimbaraClient::creeazaLucrare(const std::string& token, const std::string& titlu,
                                          const std::string& localitate, const std::string& siruta,
                                          const std::string& tip) {
    return trimite("POST", "/api/quorvia/lucrari", token, CorpLucrareNoua(titlu, localitate, siruta, tip));
}

RaspunsPlan NimbaraClient::cheieRandare(const std::string& token) {
    return trimite("GET", "/api/quorvia/randare/cheie", token, {});
}

RaspunsPlan NimbaraClient::cheieAsistent(const std::string& token) {
    return trimite("GET", "/api/quorvia/asistent/cheie", token, {});
}

std::string CorpLucrareNoua(const std::string& titlu, const std::string& localitate, const std::string& siruta,
                            const std::string& tip) {
    // nlohmann's object keeps its members sorted by name, which is the order the platform expects.
    const json corp = {{"titlu", titlu}, {"localitate", localitate}, {"siruta", siruta}, {"tip", tip}};
    return corp.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::optional<CheieRandare> CheieRandareDin(std::string_view corp) {
    const json v = json::parse(corp, nullptr, false);
    const std::string* cheie = campNimbara(v, "cheie");
    if (cheie == nullptr || !litereCheie(*cheie, 8, 256, true)) return std::nullopt;
    CheieRandare r{*cheie, {}};
    if (const std::string* url = campNimbara(v, "url");
        url != nullptr && (url->starts_with("http://") || url->starts_with("https://")))
        r.url = *url;
    return r;
}

std::optional<CheieAsistent> CheieAsistentDin(std::string_view corp) {
    const json v = json::parse(corp, nullptr, false);
    const std::string* cheie = campNimbara(v, "cheie");
    if (cheie == nullptr || !litereCheie(*cheie, 20, 512, false)) return std::nullopt;
    CheieAsistent r{*cheie, {}, {}};
    if (const std::string* model = campNimbara(v, "model"); model != nullptr && !model->empty() && model->size() <= 80) {
        bool bun = true;
        for (const char c : *model)
            bun = bun && ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.');
        if (bun) r.model = *model;
    }
    if (const std::string* baza = campNimbara(v, "baza"); baza != nullptr) {
        std::string_view b = *baza;
        while (!b.empty() && b.back() == '/') b.remove_suffix(1);
        bool bun = b.size() >= 9 && b.size() <= 200 && b.starts_with("https://");
        for (const char c : b) bun = bun && c >= 33 && c <= 126;
        if (bun) r.baza = std::string(b);
    }
    return r;
}

}  // namespace QV::Core::GisApi
