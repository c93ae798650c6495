#pragma once
// The client of the plans service: the plan of each project (its uploaded elements, whether its
// upload has started, its platform job) and the short-lived tickets to the platform. It lives on
// the GIS web service, at the same base address and with the account's bearer token. Every answer
// is a `RaspunsPlan`; nothing is thrown and nothing is logged (the token and the tickets stay out
// of every log and every address).

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "addon/net/Http.hpp"
#include "addon/net/urcare/RaspunsPlan.hpp"

namespace QV::Core::Nimbara {

// One element of the plan as the service last received it: its upload identifier and its content,
// style and sentence digests, all opaque texts here.
struct ElementPlan {
    std::string id;
    std::string c;
    std::string s;
    std::string p;
    friend bool operator==(const ElementPlan&, const ElementPlan&) = default;
};

}  // namespace QV::Core::Nimbara

namespace QV::Core::GisApi {

// A short-lived ticket to the platform. `cont` is read from the token without checking its
// signature: it names whose ticket this claims to be, good as a lookup key and nothing more.
struct BiletNimbara {
    std::string bilet;    // sent to the platform as bearer token
    std::string nimbara;  // the platform's base address
    std::string cont;     // a lowercase canonical UUID, or empty
    std::int64_t expira = 0;  // Unix seconds, UTC
    friend bool operator==(const BiletNimbara&, const BiletNimbara&) = default;
};

class IClientPlanuri {
public:
    virtual ~IClientPlanuri() = default;
    virtual RaspunsPlan lista(const std::string& planId) = 0;
    virtual RaspunsPlan trimiteSchimbarile(const std::string& planId, const std::string& corp) = 0;
    virtual RaspunsPlan sterge(const std::string& planId) = 0;
    virtual RaspunsPlan porneste(const std::string& planId) = 0;
    // Empty: the plan leaves its job.
    virtual RaspunsPlan puneLucrarea(const std::string& planId, const std::optional<std::string>& lucrare) = 0;
    virtual RaspunsPlan ceBilet() = 0;
};

// Made for the thread that uses it; keeps no state beyond what the constructor gets. An empty base
// address or token answers `Neautorizat`, a plan identifier that is not a lowercase canonical UUID
// `Alta`, both with status 0 and nothing sent.
class PlanuriClient final : public IClientPlanuri {
public:
    // `transport` must outlive the client. `baza` is used as given (no slash added or removed);
    // `masina` is the "X-QV-Machine" value, empty for none. `anulare`, when given, is watched by
    // the transport during every request, so that an owner going away need not wait for a slow
    // answer; the request then fails as the transport reports a cancel ("oprit").
    PlanuriClient(Net::IHttpClient& transport, std::string baza, std::string token, std::string masina,
                  const std::atomic<bool>* anulare = nullptr);

    RaspunsPlan lista(const std::string& planId) override;
    RaspunsPlan trimiteSchimbarile(const std::string& planId, const std::string& corp) override;
    RaspunsPlan sterge(const std::string& planId) override;
    RaspunsPlan porneste(const std::string& planId) override;
    RaspunsPlan puneLucrarea(const std::string& planId, const std::optional<std::string>& lucrare) override;
    RaspunsPlan ceBilet() override;

private:
    RaspunsPlan cerePlanul(const char* metoda, const std::string& planId, const char* sufix, const std::string& corp);
    RaspunsPlan trimite(const char* metoda, const std::string& cale, const std::string& corp);

    Net::IHttpClient& transport_;
    std::string baza_;
    std::string token_;
    std::string masina_;
    const std::atomic<bool>* anulare_;
};

// The answer record of a transport response: its kind by the upload's one classifier, the
// "Retry-After" seconds (1 to 86400, digits only) and the body's "motiv" and "mesaj".
RaspunsPlan RaspunsPlanDin(const Net::HttpResponse& raspuns);

// The "elemente" rows of a list answer, in order; rows without an "id" are skipped, an unreadable
// body gives no rows.
std::vector<Nimbara::ElementPlan> ElementePlanDin(std::string_view corp);

// The ticket of a `ceBilet` answer: present when "bilet" and "nimbara" are given and "expira" reads.
std::optional<BiletNimbara> BiletDinRaspuns(std::string_view corp);

// The lower-cased "cont" of the token's payload (between its first two dots) when it is a UUID,
// else empty. The signature is not checked.
std::string ContDinBilet(std::string_view token);

// "YYYY-MM-DDTHH:MM:SSZ", optionally with a fraction before the 'Z', as Unix seconds.
std::optional<std::int64_t> DataDinText(std::string_view text);

// The URL-safe base64 alphabet, final '=' ignored; any other character, or a length that leaves 1
// when divided by 4, gives nothing.
std::vector<std::uint8_t> DecodeazaBase64Url(std::string_view text);

// The body of `puneLucrarea`: {"lucrare":"…"} or {"lucrare":null}.
std::string CorpLucrare(const std::optional<std::string>& lucrare);

}  // namespace QV::Core::GisApi
