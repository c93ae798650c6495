#include "addon/net/PlanuriClient.hpp"

#include <utility>

#include <nlohmann/json.hpp>

#include "addon/ui/Utilitare.hpp"
#include "core/Uuid.hpp"

namespace QV::Core::GisApi {
namespace {

using nlohmann::json;

// The member's text when `v` is an object and the member a string, else empty.
std::string campTextPlan(const json& v, const char* nume) {
    if (!v.is_object()) return {};
    const auto it = v.find(nume);
    return it != v.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool esteIdPlanCanonic(const std::string& planId) {
    const auto uuid = Uuid::parse(planId);
    return uuid.has_value() && uuid->toString() == planId;
}

RaspunsPlan faraCererePlan(FelRaspuns fel) {
    RaspunsPlan r;
    r.fel = fel;
    return r;
}

// 1 to 6 decimal digits worth 1 to 86400; anything else is no delay.
std::optional<std::int32_t> secundeReincercare(const std::string& text) {
    if (text.empty() || text.size() > 6) return std::nullopt;
    std::int32_t n = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    if (n < 1 || n > 86400) return std::nullopt;
    return n;
}

bool cifre(std::string_view t, std::size_t de, std::size_t cate, int& valoare) {
    valoare = 0;
    for (std::size_t i = de; i < de + cate; ++i) {
        if (t[i] < '0' || t[i] > '9') return false;
        valoare = valoare * 10 + (t[i] - '0');
    }
    return true;
}

}  // namespace

PlanuriClient::PlanuriClient(Net::IHttpClient& transport, std::string baza, std::string token, std::string masina,
                             const std::atomic<bool>* anulare)
    : transport_(transport),
      baza_(std::move(baza)),
      token_(std::move(token)),
      masina_(std::move(masina)),
      anulare_(anulare) {}

RaspunsPlan PlanuriClient::trimite(const char* metoda, const std::string& cale, const std::string& corp) {
    if (baza_.empty() || token_.empty()) return faraCererePlan(FelRaspuns::Neautorizat);
    std::vector<Net::HttpHeader> antete = {{"Authorization", "Bearer " + token_}, {"Accept", "application/json"}};
    if (!masina_.empty()) antete.push_back({"X-QV-Machine", masina_});
    if (!corp.empty()) antete.push_back({"Content-Type", "application/json"});
    const std::vector<std::string> dorite = {"Retry-After"};
    const std::string adresa = baza_ + cale;
    if (anulare_ != nullptr)
        return RaspunsPlanDin(transport_.requestCancellable(metoda, adresa, antete, corp, dorite, anulare_));
    return RaspunsPlanDin(transport_.requestWithHeaders(metoda, adresa, antete, corp, dorite));
}

RaspunsPlan PlanuriClient::cerePlanul(const char* metoda, const std::string& planId, const char* sufix,
                                      const std::string& corp) {
    if (!esteIdPlanCanonic(planId)) return faraCererePlan(FelRaspuns::Alta);
    return trimite(metoda, "/planuri/" + planId + sufix, corp);
}

RaspunsPlan PlanuriClient::lista(const std::string& planId) { return cerePlanul("GET", planId, "/lista", {}); }

RaspunsPlan PlanuriClient::trimiteSchimbarile(const std::string& planId, const std::string& corp) {
    return cerePlanul("POST", planId, "/schimbari", corp);
}

RaspunsPlan PlanuriClient::sterge(const std::string& planId) { return cerePlanul("DELETE", planId, "", {}); }

RaspunsPlan PlanuriClient::porneste(const std::string& planId) { return cerePlanul("POST", planId, "/porneste", {}); }

RaspunsPlan PlanuriClient::puneLucrarea(const std::string& planId, const std::optional<std::string>& lucrare) {
    return cerePlanul("PUT", planId, "/lucrare", CorpLucrare(lucrare));
}

RaspunsPlan PlanuriClient::ceBilet() { return trimite("POST", "/nimbara/bilet", {}); }

std::string CorpLucrare(const std::optional<std::string>& lucrare) {
    json corp = json::object();
    corp["lucrare"] = lucrare && !lucrare->empty() ? json(*lucrare) : json(nullptr);
    return corp.dump(-1, ' ', false, json::error_handler_t::replace);
}

RaspunsPlan RaspunsPlanDin(const Net::HttpResponse& raspuns) {
    RaspunsPlan r;
    r.status = raspuns.status;
    r.corp = raspuns.body;
    r.fel = Nimbara::EroareUrcareDin(raspuns.ok, raspuns.status, raspuns.body);
    r.reincearcaDupaSec = secundeReincercare(Net::headerValue(raspuns.headers, "Retry-After"));
    const json v = json::parse(raspuns.body, nullptr, false);
    r.motiv = campTextPlan(v, "motiv");
    r.mesaj = campTextPlan(v, "mesaj");
    return r;
}

std::vector<Nimbara::ElementPlan> ElementePlanDin(std::string_view corp) {
    std::vector<Nimbara::ElementPlan> out;
    const json v = json::parse(corp, nullptr, false);
    if (!v.is_object()) return out;
    const auto elemente = v.find("elemente");
    if (elemente == v.end() || !elemente->is_array()) return out;
    for (const json& e : *elemente) {
        if (!e.is_object()) continue;
        Nimbara::ElementPlan rand{campTextPlan(e, "id"), campTextPlan(e, "c"), campTextPlan(e, "s"), campTextPlan(e, "p")};
        if (!rand.id.empty()) out.push_back(std::move(rand));
    }
    return out;
}

std::optional<BiletNimbara> BiletDinRaspuns(std::string_view corp) {
    const json v = json::parse(corp, nullptr, false);
    if (!v.is_object()) return std::nullopt;
    BiletNimbara b;
    b.bilet = campTextPlan(v, "bilet");
    b.nimbara = campTextPlan(v, "nimbara");
    const auto expira = DataDinText(campTextPlan(v, "expira"));
    if (b.bilet.empty() || b.nimbara.empty() || !expira) return std::nullopt;
    b.expira = *expira;
    b.cont = ContDinBilet(b.bilet);
    return b;
}

std::string ContDinBilet(std::string_view token) {
    const std::size_t primul = token.find('.');
    if (primul == std::string_view::npos) return {};
    const std::size_t alDoilea = token.find('.', primul + 1);
    if (alDoilea == std::string_view::npos) return {};
    const std::vector<std::uint8_t> octeti = DecodeazaBase64Url(token.substr(primul + 1, alDoilea - primul - 1));
    const json v = json::parse(octeti.begin(), octeti.end(), nullptr, false);
    std::string cont = campTextPlan(v, "cont");
    for (char& c : cont)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return Uuid::parse(cont) ? cont : std::string();
}

std::optional<std::int64_t> DataDinText(std::string_view t) {
    if (t.size() < 20) return std::nullopt;
    if (t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' || t[16] != ':') return std::nullopt;
    int an = 0, luna = 0, zi = 0, ora = 0, minut = 0, secunda = 0;
    if (!cifre(t, 0, 4, an) || !cifre(t, 5, 2, luna) || !cifre(t, 8, 2, zi) || !cifre(t, 11, 2, ora) ||
        !cifre(t, 14, 2, minut) || !cifre(t, 17, 2, secunda))
        return std::nullopt;
    if (t.back() != 'Z') return std::nullopt;
    if (t.size() > 20) {
        if (t[19] != '.') return std::nullopt;
        for (std::size_t i = 20; i + 1 < t.size(); ++i)
            if (t[i] < '0' || t[i] > '9') return std::nullopt;
    }
    if (luna < 1 || luna > 12 || zi < 1 || zi > 31 || ora > 23 || minut > 59 || secunda > 60) return std::nullopt;
    const std::int64_t y = luna <= 2 ? an - 1 : an;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (luna > 2 ? luna - 3 : luna + 9) + 2) / 5 + zi - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const std::int64_t zile = era * 146097 + doe - 719468;
    return zile * 86400 + ora * 3600 + minut * 60 + secunda;
}

std::vector<std::uint8_t> DecodeazaBase64Url(std::string_view text) {
    while (!text.empty() && text.back() == '=') text.remove_suffix(1);
    std::vector<std::uint8_t> out;
    if (text.size() % 4 == 1) return out;
    out.reserve(text.size() * 3 / 4);
    std::uint32_t tampon = 0;
    int biti = 0;
    for (const char c : text) {
        std::uint32_t v;
        if (c >= 'A' && c <= 'Z') v = static_cast<std::uint32_t>(c - 'A');
        else if (c >= 'a' && c <= 'z') v = static_cast<std::uint32_t>(c - 'a' + 26);
        else if (c >= '0' && c <= '9') v = static_cast<std::uint32_t>(c - '0' + 52);
        else if (c == '-') v = 62;
        else if (c == '_') v = 63;
        else return {};
        tampon = (tampon << 6) | v;
        biti += 6;
        if (biti >= 8) {
            biti -= 8;
            out.push_back(static_cast<std::uint8_t>((tampon >> biti) & 0xFF));
        }
    }
    return out;
}

}  // namespace QV::Core::GisApi
