#include "addon/net/PlanuriClient.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "addon/net/IdentityHttpClient.hpp"
#include "addon/net/NimbaraClient.hpp"
#include "addon/net/PlanuriPeRetea.hpp"
#include "support/CrossCheck.hpp"
#include "support/TestSupport.hpp"

namespace QV::Core::GisApi {
namespace {

using Net::HttpHeader;
using Net::HttpResponse;
using Nimbara::ElementPlan;
using nlohmann::json;
namespace T = ::QV::Test;

constexpr const char* kPlanTest = "0f8fad5b-d9cb-469f-a165-70867728950e";

// Records what would be sent and answers a fixed response.
class TransportPlanuriInregistrat final : public Net::IHttpClient {
public:
    struct Call {
        std::string kind, method, url, body;
        std::vector<HttpHeader> headers;
        std::vector<std::string> wanted;
        const std::atomic<bool>* cancel = nullptr;
    };
    std::vector<Call> calls;
    HttpResponse answer{true, 200, "{}", "", {}};
    HttpResponse request(const std::string& m, const std::string& u, const std::vector<HttpHeader>& h,
                         const std::string& b) override {
        calls.push_back({"request", m, u, b, h, {}, nullptr});
        return answer;
    }
    HttpResponse requestWithHeaders(const std::string& m, const std::string& u, const std::vector<HttpHeader>& h,
                                    const std::string& b, const std::vector<std::string>& w) override {
        calls.push_back({"requestWithHeaders", m, u, b, h, w, nullptr});
        return answer;
    }
    HttpResponse requestCancellable(const std::string& m, const std::string& u, const std::vector<HttpHeader>& h,
                                    const std::string& b, const std::vector<std::string>& w,
                                    const std::atomic<bool>* c) override {
        calls.push_back({"requestCancellable", m, u, b, h, w, c});
        return answer;
    }
};

TEST(PlanuriClient, buildsEachRequestWithItsHeadersInOrder) {
    TransportPlanuriInregistrat t;
    PlanuriClient client(t, "https://g/", "T", "masina-1");
    const std::string id = kPlanTest;
    const std::vector<HttpHeader> faraCorp = {
        {"Authorization", "Bearer T"}, {"Accept", "application/json"}, {"X-QV-Machine", "masina-1"}};
    std::vector<HttpHeader> cuCorp = faraCorp;
    cuCorp.push_back({"Content-Type", "application/json"});
    struct Case {
        std::function<RaspunsPlan()> call;
        const char* method;
        std::string url;
        std::string body;
    };
    // The base ends in '/': the address keeps the double slash, nothing is normalised.
    const std::vector<Case> cases = {
        {[&] { return client.lista(id); }, "GET", "https://g//planuri/" + id + "/lista", ""},
        {[&] { return client.trimiteSchimbarile(id, R"({"pune":[]})"); }, "POST", "https://g//planuri/" + id + "/schimbari",
         R"({"pune":[]})"},
        {[&] { return client.sterge(id); }, "DELETE", "https://g//planuri/" + id, ""},
        {[&] { return client.porneste(id); }, "POST", "https://g//planuri/" + id + "/porneste", ""},
        {[&] { return client.puneLucrarea(id, std::string("L-ș")); }, "PUT", "https://g//planuri/" + id + "/lucrare",
         R"({"lucrare":"L-ș"})"},
        {[&] { return client.puneLucrarea(id, std::nullopt); }, "PUT", "https://g//planuri/" + id + "/lucrare",
         R"({"lucrare":null})"},
        {[&] { return client.ceBilet(); }, "POST", "https://g//nimbara/bilet", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        t.calls.clear();
        const RaspunsPlan r = c.call();
        EXPECT_EQ(FelRaspuns::Ok, r.fel);
        ASSERT_EQ(1u, t.calls.size());
        EXPECT_EQ("requestWithHeaders", t.calls[0].kind);
        EXPECT_EQ(c.method, t.calls[0].method);
        EXPECT_EQ(c.url, t.calls[0].url);
        EXPECT_EQ(c.body, t.calls[0].body);
        EXPECT_EQ(c.body.empty() ? faraCorp : cuCorp, t.calls[0].headers);
        EXPECT_EQ(std::vector<std::string>{"Retry-After"}, t.calls[0].wanted);
    }
    // Without a machine identifier its header is left out.
    t.calls.clear();
    PlanuriClient anonim(t, "B", "T", "");
    (void)anonim.ceBilet();
    ASSERT_EQ(1u, t.calls.size());
    EXPECT_EQ((std::vector<HttpHeader>{{"Authorization", "Bearer T"}, {"Accept", "application/json"}}),
              t.calls[0].headers);
}

TEST(PlanuriClient, refusesWithoutAskingTheService) {
    TransportPlanuriInregistrat t;
    PlanuriClient bun(t, "B", "T", "");
    const std::string ids[] = {"0F8FAD5B-D9CB-469F-A165-70867728950E", "{0f8fad5b-d9cb-469f-a165-70867728950e}",
                               "0f8fad5bd9cb469fa16570867728950e", "", "../../etc/passwd",
                               "0f8fad5b-d9cb-469f-a165-70867728950e/../x"};
    for (const std::string& id : ids) {
        for (const RaspunsPlan& r : {bun.lista(id), bun.trimiteSchimbarile(id, "{}"), bun.sterge(id), bun.porneste(id),
                                     bun.puneLucrarea(id, std::nullopt)}) {
            EXPECT_EQ(FelRaspuns::Alta, r.fel) << id;
            EXPECT_EQ(0, r.status);
            EXPECT_EQ("", r.corp);
            EXPECT_FALSE(r.reincearcaDupaSec);
        }
    }
    PlanuriClient faraToken(t, "B", "", "m");
    PlanuriClient faraBaza(t, "", "T", "m");
    for (PlanuriClient* c : {&faraToken, &faraBaza}) {
        for (const RaspunsPlan& r : {c->ceBilet(), c->lista(kPlanTest)}) {
            EXPECT_EQ(FelRaspuns::Neautorizat, r.fel);
            EXPECT_EQ(0, r.status);
        }
    }
    EXPECT_TRUE(t.calls.empty());
}

TEST(PlanuriClient, aCancelFlagGoesToTheTransport) {
    TransportPlanuriInregistrat t;
    std::atomic<bool> anulare{false};
    PlanuriClient client(t, "B", "T", "", &anulare);
    (void)client.porneste(kPlanTest);
    ASSERT_EQ(1u, t.calls.size());
    EXPECT_EQ("requestCancellable", t.calls[0].kind);
    EXPECT_EQ(&anulare, t.calls[0].cancel);
    EXPECT_EQ(std::vector<std::string>{"Retry-After"}, t.calls[0].wanted);
}

TEST(PlanuriClient, mapsAnswersThroughTheUploadClassifier) {
    struct Case {
        HttpResponse response;
        FelRaspuns fel;
        std::optional<std::int32_t> dupa;
        const char* motiv;
        const char* mesaj;
    };
    const auto cu = [](int status, std::string body, std::string retry = "") {
        HttpResponse r{true, status, std::move(body), "", {}};
        if (!retry.empty()) r.headers.push_back({"retry-after", retry});
        return r;
    };
    const Case cases[] = {
        {cu(200, R"({"motiv":"r","mesaj":"ă","alt":1})"), FelRaspuns::Ok, std::nullopt, "r", "ă"},
        {cu(503, R"({"error":"x"})", "120"), FelRaspuns::Indisponibil, 120, "", ""},
        {cu(429, "", "1"), FelRaspuns::PreaDes, 1, "", ""},
        {cu(503, "", "86400"), FelRaspuns::Indisponibil, 86400, "", ""},
        {cu(503, "", "0"), FelRaspuns::Indisponibil, std::nullopt, "", ""},
        {cu(503, "", "86401"), FelRaspuns::Indisponibil, std::nullopt, "", ""},
        {cu(503, "", "1234567"), FelRaspuns::Indisponibil, std::nullopt, "", ""},
        {cu(503, "", " 120"), FelRaspuns::Indisponibil, std::nullopt, "", ""},
        {cu(503, "", "+120"), FelRaspuns::Indisponibil, std::nullopt, "", ""},
        {cu(429, "", "Wed, 21 Oct 2026 07:28:00 GMT"), FelRaspuns::PreaDes, std::nullopt, "", ""},
        {cu(403, R"({"error":"limita_planului","motiv":5,"mesaj":"plin"})"), FelRaspuns::LimitaPlanului, std::nullopt, "",
         "plin"},
        {cu(401, R"({"error":"bilet_expirat"})"), FelRaspuns::BiletExpirat, std::nullopt, "", ""},
        {cu(404, R"({"error":"plan_necunoscut"})"), FelRaspuns::PlanNecunoscut, std::nullopt, "", ""},
        {cu(422, R"(["motiv","x"])"), FelRaspuns::Alta, std::nullopt, "", ""},
        {cu(500, "<html>motiv</html>"), FelRaspuns::Alta, std::nullopt, "", ""},
        {{false, 0, "", "oprit", {}}, FelRaspuns::Retea, std::nullopt, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.response.status);
        const RaspunsPlan r = RaspunsPlanDin(c.response);
        EXPECT_EQ(c.fel, r.fel);
        EXPECT_EQ(c.response.status, r.status);
        EXPECT_EQ(c.response.body, r.corp);
        EXPECT_EQ(c.dupa, r.reincearcaDupaSec);
        EXPECT_EQ(c.motiv, r.motiv);
        EXPECT_EQ(c.mesaj, r.mesaj);
    }
    // The first header of the name counts.
    HttpResponse doua{true, 503, "", "", {{"Retry-After", "7"}, {"Retry-After", "9"}}};
    EXPECT_EQ(7, RaspunsPlanDin(doua).reincearcaDupaSec);
}

TEST(PlanuriClient, readsTheElementList) {
    const std::string a(64, 'a');
    struct Case {
        const char* corp;
        std::vector<ElementPlan> rows;
    };
    const std::vector<Case> cases = {
        {R"({"elemente":[{"id":"e1","c":"x","s":"y","p":"z"},{"c":"fara id"},{"id":"e3","s":7},"e4",{"id":""},{"id":"e5"}]})",
         {{"e1", "x", "y", "z"}, {"e3", "", "", ""}, {"e5", "", "", ""}}},
        {R"({"elemente":{}})", {}},
        {R"([{"id":"e1"}])", {}},
        {"nu e json", {}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.rows, ElementePlanDin(c.corp)) << c.corp;
}

// A token whose payload is `payload`, base64url without padding.
std::string tokenCu(const std::string& payload) {
    static const char* alfabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    std::uint32_t tampon = 0;
    int biti = 0;
    for (const unsigned char c : payload) {
        tampon = (tampon << 8) | c;
        biti += 8;
        while (biti >= 6) {
            biti -= 6;
            out += alfabet[(tampon >> biti) & 63];
        }
    }
    if (biti > 0) out += alfabet[(tampon << (6 - biti)) & 63];
    return "antet." + out + ".semnatura";
}

TEST(PlanuriClient, readsTheTicketAndTheAccountInsideIt) {
    const std::string cont = "0f8fad5b-d9cb-469f-a165-70867728950e";
    const std::string bun = tokenCu(R"({"cont":")" + cont + R"("})");
    const std::string mare = tokenCu(R"({"cont":"0F8FAD5B-D9CB-469F-A165-70867728950E"})");
    struct Case {
        std::string token;
        const char* cont;
    };
    const Case conturi[] = {
        {bun, "0f8fad5b-d9cb-469f-a165-70867728950e"},
        {mare, "0f8fad5b-d9cb-469f-a165-70867728950e"},
        {"antet." + bun.substr(6), "0f8fad5b-d9cb-469f-a165-70867728950e"},  // nothing after the second dot
        {"un.singur-punct", ""},
        {tokenCu(R"({"cont":"nu-e-uuid"})"), ""},
        {tokenCu(R"({"cont":7})"), ""},
        {tokenCu(R"(["cont"])"), ""},
        {tokenCu("nu e json"), ""},
        {"a.e30+.b", ""},  // '+' is not in the alphabet
    };
    for (const Case& c : conturi) EXPECT_EQ(c.cont, ContDinBilet(c.token)) << c.token;

    const auto bilet = BiletDinRaspuns(
        json{{"bilet", bun}, {"nimbara", "https://n"}, {"expira", "2026-01-01T00:00:00Z"}, {"alt", 1}}.dump());
    ASSERT_TRUE(bilet);
    EXPECT_EQ((BiletNimbara{bun, "https://n", cont, 1767225600}), *bilet);
    // A token that carries no account still makes a ticket.
    const auto fara = BiletDinRaspuns(R"({"bilet":"x.y","nimbara":"https://n","expira":"2026-01-01T00:00:00Z"})");
    ASSERT_TRUE(fara);
    EXPECT_EQ("", fara->cont);
    const char* rele[] = {
        R"({"nimbara":"https://n","expira":"2026-01-01T00:00:00Z"})",
        R"({"bilet":"","nimbara":"https://n","expira":"2026-01-01T00:00:00Z"})",
        R"({"bilet":"x","expira":"2026-01-01T00:00:00Z"})",
        R"({"bilet":"x","nimbara":"https://n","expira":"2026-01-01 00:00:00Z"})",
        R"({"bilet":"x","nimbara":"https://n","expira":1767225600})",
        R"(["x"])",
        "",
    };
    for (const char* corp : rele) EXPECT_FALSE(BiletDinRaspuns(corp)) << corp;
}

TEST(PlanuriClient, readsExpiryTimes) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> secunde;
    };
    const Case cases[] = {
        {"2026-01-01T00:00:00Z", 1767225600},
        {"2026-01-01T00:00:00.123Z", 1767225600},
        {"2026-01-01T00:00:00.Z", 1767225600},
        {"1970-01-01T00:00:00Z", 0},
        {"1969-12-31T23:59:59Z", -1},
        {"2000-02-29T12:30:45Z", 951827445},
        {"2023-02-31T00:00:00Z", 1677801600},  // runs on into March
        {"2023-03-03T00:00:00Z", 1677801600},
        {"2016-12-31T23:59:60Z", 1483228800},
        {"2026-01-01T00:00:00+02:00", std::nullopt},
        {"2026-01-01 00:00:00Z", std::nullopt},
        {"2026-01-01T00:00:00", std::nullopt},
        {"2026-01-01T00:00:00.12aZ", std::nullopt},
        {"2026-01-01T00:00:00ZZ", std::nullopt},
        {"2026-13-01T00:00:00Z", std::nullopt},
        {"2026-00-01T00:00:00Z", std::nullopt},
        {"2026-01-32T00:00:00Z", std::nullopt},
        {"2026-01-01T24:00:00Z", std::nullopt},
        {"2026-01-01T00:60:00Z", std::nullopt},
        {"2026-01-01T00:00:61Z", std::nullopt},
        {"2026-1-01T00:00:00Z", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(c.secunde, DataDinText(c.text)) << c.text;
}

TEST(PlanuriClient, decodesBase64Url) {
    const auto text = [](std::string_view t) {
        const auto b = DecodeazaBase64Url(t);
        return std::string(b.begin(), b.end());
    };
    struct Case {
        const char* in;
        std::string out;
    };
    const Case cases[] = {
        {"Zm9vYmFy", "foobar"}, {"Zm9vYg", "foob"}, {"Zm9vYg==", "foob"}, {"Zm8", "fo"},
        {"_-8", std::string("\xff\xef", 2)}, {"", ""}, {"Zm9vY", ""}, {"Zm+v", ""}, {"Zm/v", ""},
        {"Zm 9v", ""}, {"Zm=9v", ""}, {"Zg=", "f"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.out, text(c.in)) << c.in;
}

// Python's own decoder and calendar agree with ours on texts whose answers are not hand-made.
TEST(PlanuriClient, agreesWithPythonOnBase64AndTimes) {
    const std::vector<std::string> texte = {"eyJjb250IjoiYSJ9", "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8g_-_-",
                                            "3q2-7w", "4pyTIMOgIGxhIG1vZGU"};
    const std::vector<std::string> date = {"2038-01-19T03:14:08Z", "2100-03-01T00:00:00Z", "1900-02-28T23:59:59Z",
                                           "2024-02-29T07:08:09.999Z", "0001-01-01T00:00:00Z"};
    QV_NEEDS(T::missingPython(""));
    std::string script = "import base64, calendar, datetime\n";
    for (const std::string& t : texte)
        script += "print(base64.urlsafe_b64decode('" + t + "' + '=' * (-len('" + t + "') % 4)).hex())\n";
    for (const std::string& d : date)
        script += "print(calendar.timegm(datetime.datetime.strptime('" + d.substr(0, 19) +
                  "', '%Y-%m-%dT%H:%M:%S').timetuple()))\n";
    T::TempDir dir;
    T::writeFile(dir.path() / "b.py", script);
    std::string out;
    ASSERT_EQ(0, T::runCommand(T::systemPython() + " '" + (dir.path() / "b.py").string() + "'", &out));
    std::string asteptat;
    for (const std::string& t : texte) {
        const auto b = DecodeazaBase64Url(t);
        asteptat += T::hex(std::vector<unsigned char>(b.begin(), b.end())) + "\n";
    }
    for (const std::string& d : date) asteptat += std::to_string(DataDinText(d).value_or(-999)) + "\n";
    EXPECT_EQ(asteptat, out);
}

// The plans client through the identity decorator and the real transport, against a loopback
// stand-in of the service; its ticket leads to a TLS stand-in of the platform, reached on the
// plain transport.
class ServiciuPlanuri : public T::PlanuriPeRetea {
protected:
    IdentityHttpClient identity_{transport_, [] { return IdentityHeaders("0.5.41", PlatformName(), 27, 1); }};
};

TEST_F(ServiciuPlanuri, sendsThePlanRequestsAsTheServiceLogsThem) {
    PlanuriClient client(identity_, planuri_->base(), "T", "masina-1");
    const std::string id = kPlanTest;
    const std::vector<HttpHeader> identitate = {
        {"X-QV-Version", "0.5.41"}, {"X-QV-Platform", "win"}, {"X-QV-Archicad", "27"}, {"X-QV-Product", "vinzo"}};
    const auto antete = [&](bool cuCorp) {
        std::vector<HttpHeader> h = {{"Authorization", "Bearer T"}, {"Accept", "application/json"}, {"X-QV-Machine", "masina-1"}};
        if (cuCorp) h.push_back({"Content-Type", "application/json"});
        h.insert(h.end(), identitate.begin(), identitate.end());
        return h;
    };
    // A batch near the payload's 2 MiB bound arrives byte for byte.
    const std::string lot = R"({"pune":[{"id":"e1","nume":")" + std::string(2 * 1024 * 1024 - 40, 'x') + R"("}]})";
    struct Case {
        std::function<RaspunsPlan()> call;
        const char* method;
        std::string path;
        std::string body;
    };
    const std::vector<Case> cases = {
        {[&] { return client.lista(id); }, "GET", "/planuri/" + id + "/lista", ""},
        {[&] { return client.trimiteSchimbarile(id, lot); }, "POST", "/planuri/" + id + "/schimbari", lot},
        {[&] { return client.sterge(id); }, "DELETE", "/planuri/" + id, ""},
        {[&] { return client.porneste(id); }, "POST", "/planuri/" + id + "/porneste", ""},
        {[&] { return client.puneLucrarea(id, std::nullopt); }, "PUT", "/planuri/" + id + "/lucrare", R"({"lucrare":null})"},
        {[&] { return client.puneLucrarea(id, "L-1"); }, "PUT", "/planuri/" + id + "/lucrare", R"({"lucrare":"L-1"})"},
        {[&] { return client.ceBilet(); }, "POST", "/nimbara/bilet", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::size_t inainte = planuri_->requests().size();
        const RaspunsPlan r = c.call();
        EXPECT_EQ(FelRaspuns::Ok, r.fel) << r.status;
        EXPECT_EQ(200, r.status);
        const auto jurnal = planuri_->requests();
        ASSERT_EQ(inainte + 1, jurnal.size());
        EXPECT_EQ(c.method, jurnal.back()["method"]);
        EXPECT_EQ(c.path, jurnal.back()["path"]);
        EXPECT_EQ(antete(!c.body.empty()), T::headersSent(jurnal.back()));
        EXPECT_EQ(c.body.size(), jurnal.back()["body"].get<std::string>().size());
        EXPECT_TRUE(c.body == jurnal.back()["body"].get<std::string>());
    }
    const auto elemente = ElementePlanDin(client.lista(id).corp);
    EXPECT_EQ((std::vector<ElementPlan>{{"e1", std::string(64, 'a'), std::string(64, 'b'), std::string(64, 'c')},
                                        {"e2", "", "", ""}}),
              elemente);
}

TEST_F(ServiciuPlanuri, classifiesTheServicesRefusalsAndDelays) {
    struct Case {
        const char* prefix;
        FelRaspuns fel;
        int status;
        std::optional<std::int32_t> dupa;
    };
    const Case cases[] = {
        {"/e503", FelRaspuns::Indisponibil, 503, 120},
        {"/e429", FelRaspuns::PreaDes, 429, std::nullopt},
        {"/e403.limita_planului", FelRaspuns::LimitaPlanului, 403, std::nullopt},
        {"/e403.urcare_oprita_birou", FelRaspuns::UrcareOpritaBirou, 403, std::nullopt},
        {"/e403.cont_necunoscut", FelRaspuns::ContNecunoscut, 403, std::nullopt},
        {"/e401.bilet_expirat", FelRaspuns::BiletExpirat, 401, std::nullopt},
        {"/e404.plan_necunoscut", FelRaspuns::PlanNecunoscut, 404, std::nullopt},
        {"/e404", FelRaspuns::NuExista, 404, std::nullopt},
        {"/e410", FelRaspuns::Disparut, 410, std::nullopt},
        {"/e426", FelRaspuns::AddonPreaVechi, 426, std::nullopt},
        {"/e422.element_invalid", FelRaspuns::Alta, 422, std::nullopt},
        {"/e502", FelRaspuns::Retea, 502, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        PlanuriClient client(identity_, planuri_->base() + c.prefix, "T", "");
        const RaspunsPlan r = client.trimiteSchimbarile(kPlanTest, "{}");
        EXPECT_EQ(c.fel, r.fel);
        EXPECT_EQ(c.status, r.status);
        EXPECT_EQ(c.dupa, r.reincearcaDupaSec);
        EXPECT_EQ("m-" + std::to_string(c.status), r.motiv);
        EXPECT_EQ("Mesaj ă " + std::to_string(c.status), r.mesaj);
    }
    // Nothing listening: no answer at all.
    PlanuriClient nimeni(identity_, "http://127.0.0.1:9", "T", "");
    const RaspunsPlan r = nimeni.ceBilet();
    EXPECT_EQ(FelRaspuns::Retea, r.fel);
    EXPECT_EQ(0, r.status);
}

TEST_F(ServiciuPlanuri, aCancelledRequestEndsAtOnce) {
    std::atomic<bool> anulare{false};
    PlanuriClient client(identity_, planuri_->base() + "/incet", "T", "", &anulare);
    std::thread opreste([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        anulare = true;
    });
    const auto start = std::chrono::steady_clock::now();
    const RaspunsPlan r = client.lista(kPlanTest);
    const auto durata = std::chrono::steady_clock::now() - start;
    opreste.join();
    EXPECT_EQ(FelRaspuns::Retea, r.fel);
    EXPECT_EQ(0, r.status);
    EXPECT_LT(durata, std::chrono::seconds(10)) << "the server answers only after 30 s";
}

TEST_F(ServiciuPlanuri, theTicketLeadsToThePlatform) {
    PlanuriClient planuri(identity_, planuri_->base(), "T", "masina-1");
    const RaspunsPlan raspuns = planuri.ceBilet();
    ASSERT_EQ(FelRaspuns::Ok, raspuns.fel);
    const auto bilet = BiletDinRaspuns(raspuns.corp);
    ASSERT_TRUE(bilet);
    EXPECT_EQ(platforma_->base("https"), bilet->nimbara);
    EXPECT_EQ("0f8fad5b-d9cb-469f-a165-70867728950e", bilet->cont);
    EXPECT_EQ(1893456000, bilet->expira);

    NimbaraClient nimbara(transport_, bilet->nimbara);
    const std::vector<HttpHeader> faraCorp = {{"Authorization", "Bearer " + bilet->bilet}, {"Accept", "application/json"}};
    std::vector<HttpHeader> cuCorp = faraCorp;
    cuCorp.push_back({"Content-Type", "application/json"});
    struct Case {
        std::function<RaspunsPlan()> call;
        const char* method;
        const char* path;
        std::string body;
        int status;
    };
    const std::vector<Case> cases = {
        {[&] { return nimbara.lucrari(bilet->bilet); }, "GET", "/api/quorvia/lucrari", "", 200},
        {[&] { return nimbara.creeazaLucrare(bilet->bilet, "Casă", "", "", ""); }, "POST", "/api/quorvia/lucrari",
         R"({"localitate":"","siruta":"","tip":"","titlu":"Casă"})", 201},
        {[&] { return nimbara.cheieRandare(bilet->bilet); }, "GET", "/api/quorvia/randare/cheie", "", 200},
        {[&] { return nimbara.cheieAsistent(bilet->bilet); }, "GET", "/api/quorvia/asistent/cheie", "", 200},
    };
    std::vector<RaspunsPlan> raspunsuri;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::size_t inainte = platforma_->requests().size();
        raspunsuri.push_back(c.call());
        EXPECT_EQ(FelRaspuns::Ok, raspunsuri.back().fel);
        EXPECT_EQ(c.status, raspunsuri.back().status);
        EXPECT_FALSE(raspunsuri.back().reincearcaDupaSec);
        const auto jurnal = platforma_->requests();
        ASSERT_EQ(inainte + 1, jurnal.size());
        EXPECT_EQ(c.method, jurnal.back()["method"]);
        EXPECT_EQ(c.path, jurnal.back()["path"]);
        EXPECT_EQ(c.body.empty() ? faraCorp : cuCorp, T::headersSent(jurnal.back()));
        EXPECT_EQ(c.body, jurnal.back()["body"]);
    }
    EXPECT_EQ("L-9", json::parse(raspunsuri[1].corp)["id"]);
    EXPECT_EQ((CheieRandare{"abc.DEF_12", "https://127.0.0.1:9/r"}), CheieRandareDin(raspunsuri[2].corp));
    EXPECT_EQ((CheieAsistent{std::string(24, 'K'), "m-1.2", "https://127.0.0.1:9/v1"}),
              CheieAsistentDin(raspunsuri[3].corp));
    // The plans service never saw the ticket, and the platform never saw the account's token.
    for (const auto& cerere : planuri_->requests()) EXPECT_EQ(std::string::npos, cerere.dump().find(bilet->bilet));
    for (const auto& cerere : platforma_->requests()) EXPECT_EQ(std::string::npos, cerere.dump().find("Bearer T\""));
}

}  // namespace
}  // namespace QV::Core::GisApi
