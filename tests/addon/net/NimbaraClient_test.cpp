#include "addon/net/NimbaraClient.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace QV::Core::GisApi {
namespace {

using Net::HttpHeader;
using Net::HttpResponse;
using nlohmann::json;

// Records each call with the transport operation it went through.
class TransportNimbaraInregistrat final : public Net::IHttpClient {
public:
    struct Call {
        std::string kind, method, url, body;
        std::vector<HttpHeader> headers;
    };
    std::vector<Call> calls;
    HttpResponse answer{true, 200, "{}", "", {{"Retry-After", "5"}}};
    HttpResponse request(const std::string& m, const std::string& u, const std::vector<HttpHeader>& h,
                         const std::string& b) override {
        calls.push_back({"request", m, u, b, h});
        return answer;
    }
    HttpResponse requestWithHeaders(const std::string& m, const std::string& u, const std::vector<HttpHeader>& h,
                                    const std::string& b, const std::vector<std::string>&) override {
        calls.push_back({"requestWithHeaders", m, u, b, h});
        return answer;
    }
    HttpResponse requestCancellable(const std::string& m, const std::string& u, const std::vector<HttpHeader>& h,
                                    const std::string& b, const std::vector<std::string>& w,
                                    const std::atomic<bool>*) override {
        calls.push_back({w.empty() ? "requestCancellable" : "requestCancellable+wanted", m, u, b, h});
        return answer;
    }
};

TEST(NimbaraClient, sendsOnlyTheTicketAndPlainHeaders) {
    TransportNimbaraInregistrat t;
    NimbaraClient client(t, "https://n");
    const std::vector<HttpHeader> faraCorp = {{"Authorization", "Bearer B"}, {"Accept", "application/json"}};
    std::vector<HttpHeader> cuCorp = faraCorp;
    cuCorp.push_back({"Content-Type", "application/json"});
    const RaspunsPlan lucrari = client.lucrari("B");
    (void)client.creeazaLucrare("B", "Casa \"Ș\"", "", "", "");
    (void)client.cheieRandare("B");
    (void)client.cheieAsistent("B");
    ASSERT_EQ(4u, t.calls.size());
    const char* cai[] = {"https://n/api/quorvia/lucrari", "https://n/api/quorvia/lucrari",
                         "https://n/api/quorvia/randare/cheie", "https://n/api/quorvia/asistent/cheie"};
    const char* metode[] = {"GET", "POST", "GET", "GET"};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ("request", t.calls[i].kind);
        EXPECT_EQ(metode[i], t.calls[i].method);
        EXPECT_EQ(cai[i], t.calls[i].url);
        EXPECT_EQ(i == 1 ? cuCorp : faraCorp, t.calls[i].headers);
    }
    EXPECT_EQ(R"({"localitate":"","siruta":"","tip":"","titlu":"Casa \"Ș\""})", t.calls[1].body);
    // The platform's delays are never read: no header is asked for.
    EXPECT_FALSE(lucrari.reincearcaDupaSec);
    EXPECT_EQ(FelRaspuns::Ok, lucrari.fel);

    std::atomic<bool> anulare{false};
    NimbaraClient anulabil(t, "https://n", &anulare);
    (void)anulabil.lucrari("B");
    EXPECT_EQ("requestCancellable", t.calls.back().kind);
}

TEST(NimbaraClient, refusesPlainOrMisspelledAddressesAndMissingTickets) {
    TransportNimbaraInregistrat t;
    struct Case {
        const char* baza;
        const char* token;
        FelRaspuns fel;
    };
    const Case cases[] = {
        {"HTTPS://n", "B", FelRaspuns::Alta}, {"http://127.0.0.1:8", "B", FelRaspuns::Alta},
        {"", "B", FelRaspuns::Alta},          {"https:/", "B", FelRaspuns::Alta},
        {" https://n", "B", FelRaspuns::Alta}, {"http://n", "", FelRaspuns::Alta},
        {"https://n", "", FelRaspuns::Neautorizat},
    };
    for (const Case& c : cases) {
        NimbaraClient client(t, c.baza);
        for (const RaspunsPlan& r : {client.lucrari(c.token), client.creeazaLucrare(c.token, "t", "l", "s", "x"),
                                     client.cheieRandare(c.token), client.cheieAsistent(c.token)}) {
            EXPECT_EQ(c.fel, r.fel) << c.baza;
            EXPECT_EQ(0, r.status);
            EXPECT_EQ("", r.corp);
        }
    }
    EXPECT_TRUE(t.calls.empty());
}

TEST(NimbaraClient, checksTheRenderingKey) {
    struct Case {
        json corp;
        std::optional<CheieRandare> cheie;
    };
    const std::vector<Case> cases = {
        {{{"cheie", "abc.DEF_12"}, {"url", "https://r"}}, CheieRandare{"abc.DEF_12", "https://r"}},
        {{{"cheie", "abcd.efg"}, {"url", "http://r"}}, CheieRandare{"abcd.efg", "http://r"}},
        {{{"cheie", "abcd.efg"}, {"url", "ftp://r"}}, CheieRandare{"abcd.efg", ""}},
        {{{"cheie", "abcd.efg"}, {"url", 5}}, CheieRandare{"abcd.efg", ""}},
        {{{"cheie", std::string(256, 'k')}}, CheieRandare{std::string(256, 'k'), ""}},
        {{{"cheie", std::string(257, 'k')}}, std::nullopt},
        {{{"cheie", "abc.DEF"}}, std::nullopt},
        {{{"cheie", "abc DEF_12"}}, std::nullopt},
        {{{"cheie", "abc/DEF_12"}}, std::nullopt},
        {{{"cheie", 12345678}}, std::nullopt},
        {{{"url", "https://r"}}, std::nullopt},
        {json::array({"abc.DEF_12"}), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(c.cheie, CheieRandareDin(c.corp.dump())) << c.corp.dump();
    EXPECT_FALSE(CheieRandareDin("nu e json"));
}

TEST(NimbaraClient, checksTheAssistantKey) {
    const std::string k(20, 'K');
    struct Case {
        json corp;
        std::optional<CheieAsistent> cheie;
    };
    const std::vector<Case> cases = {
        {{{"cheie", k}, {"model", "m-1.2"}, {"baza", "https://m///"}}, CheieAsistent{k, "m-1.2", "https://m"}},
        {{{"cheie", k + "-_9"}, {"model", "M-1"}, {"baza", "http://m"}}, CheieAsistent{k + "-_9", "", ""}},
        {{{"cheie", k}, {"model", std::string(81, 'm')}, {"baza", "https://"}}, CheieAsistent{k, "", ""}},
        {{{"cheie", k}, {"model", std::string(80, 'm')}, {"baza", "https://a"}}, CheieAsistent{k, std::string(80, 'm'), "https://a"}},
        {{{"cheie", k}, {"model", ""}, {"baza", "https://m n"}}, CheieAsistent{k, "", ""}},
        {{{"cheie", k}, {"baza", "https://" + std::string(193, 'a')}}, CheieAsistent{k, "", ""}},
        {{{"cheie", k}, {"baza", "https://" + std::string(192, 'a') + "/"}}, CheieAsistent{k, "", "https://" + std::string(192, 'a')}},
        {{{"cheie", k}, {"baza", "https://m\x7f"}}, CheieAsistent{k, "", ""}},
        {{{"cheie", std::string(512, 'a')}}, CheieAsistent{std::string(512, 'a'), "", ""}},
        {{{"cheie", std::string(513, 'a')}}, std::nullopt},
        {{{"cheie", std::string(19, 'a')}}, std::nullopt},
        {{{"cheie", "abcdefghij.klmnopqrst"}}, std::nullopt},  // a good rendering key, not an assistant key
        {{{"model", "m"}}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(c.cheie, CheieAsistentDin(c.corp.dump())) << c.corp.dump();
    EXPECT_TRUE(CheieRandareDin(R"({"cheie":"abcdefghij.klmnopqrst"})"));
}

}  // namespace
}  // namespace QV::Core::GisApi
