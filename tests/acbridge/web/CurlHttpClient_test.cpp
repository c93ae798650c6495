#include "acbridge/web/CurlHttpClient.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "acbridge/web/RegulaSchemei.hpp"
#include "acbridge/web/ServerLoopback.hpp"
#include "core/Dosare.hpp"
#include "support/CrossCheck.hpp"
#include "support/TestSupport.hpp"

namespace QV::AcBridge {
namespace {

using Core::Net::HttpDownloadSink;
using Core::Net::HttpHeader;
using Core::Net::HttpResponse;
using nlohmann::json;
using Clock = std::chrono::steady_clock;
namespace T = ::QV::Test;

// One plain and one TLS server (its certificate trusted through the client's CA option) for all
// the tests of this file.
class CurlTransport : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new T::TempDir();
        certOk_ = T::makeCertificate(dir_->path());
        plain_ = new T::ServerLoopback(dir_->path() / "plain.log");
        if (certOk_)
            tls_ = new T::ServerLoopback(dir_->path() / "tls.log",
                                            {"--cert", (dir_->path() / "cert.pem").string(), "--key",
                                             (dir_->path() / "key.pem").string()});
    }
    static void TearDownTestSuite() {
        delete tls_;
        delete plain_;
        delete dir_;
        tls_ = nullptr;
        plain_ = nullptr;
        dir_ = nullptr;
    }
    void SetUp() override {
        QV_NEEDS(T::missingPython(""));
        QV_NEEDS(T::missingProgram("openssl"));
        ASSERT_TRUE(certOk_) << "openssl req -x509 failed";
        ASSERT_NE(0, plain_->port());
        ASSERT_TRUE(tls_ && tls_->port() != 0);
    }
    static std::string plain(const std::string& path) { return plain_->base() + path; }
    static std::string tls(const std::string& path) { return tls_->base("https", "localhost") + path; }
    static CurlHttpClient trusting() { return CurlHttpClient({(dir_->path() / "cert.pem").string()}); }
    static json lastPlain() { return plain_->requests().back(); }

    static T::TempDir* dir_;
    static T::ServerLoopback* plain_;
    static T::ServerLoopback* tls_;
    static bool certOk_;
};
T::TempDir* CurlTransport::dir_ = nullptr;
T::ServerLoopback* CurlTransport::plain_ = nullptr;
T::ServerLoopback* CurlTransport::tls_ = nullptr;
bool CurlTransport::certOk_ = false;

TEST(SchemeRule, plainHttpOnlyToThisMachineOrAPrivateNetworkAsBothParsersReadIt) {
    struct Case {
        const char* url;
        const char* error;
    };
    const Case cases[] = {
        {"http://localhost:8080/a", ""},
        {"http://127.0.0.1/x", ""},
        {"http://10.1.2.3/", ""},
        {"http://172.16.0.1/", ""},
        {"http://172.31.255.255/", ""},
        {"http://192.168.0.10/", ""},
        {"http://user:pw@127.0.0.1/", ""},  // user information is not the host
        {"https://gis.example/api?q=1", ""},
        {"https://8.8.8.8/", ""},
        {"http://172.32.0.1/", "non_https_url"},
        {"http://192.169.0.1/", "non_https_url"},
        {"http://1.2.3.4/", "non_https_url"},
        {"http://010.0.0.1/", "non_https_url"},
        {"http://10.0.0.256/", "non_https_url"},
        {"http://10.0.0/", "non_https_url"},
        {"http://LOCALHOST/", "non_https_url"},
        {"HTTP://localhost/", "non_https_url"},
        {"http://[::1]/", "non_https_url"},
        {"http://127.0.0.1:80@evil.example/", "non_https_url"},
        {"http://127.0.0.1\\@evil.example/", "non_https_url"},  // our reading and curl's both say evil.example
        {"http://evil.example/127.0.0.1", "non_https_url"},
        {"http://0x7f.0.0.1/", "non_https_url"},
        {"ftp://host/file", "crack_url_failed"},
        {"file:///etc/passwd", "crack_url_failed"},
        {"not an address", "crack_url_failed"},
        {"", "crack_url_failed"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.error, CurlHttpClient::verificaAdresa(c.url)) << c.url;
    const std::string longHost = "https://" + std::string(256, 'a') + ".example/";
    EXPECT_EQ("crack_url_failed", CurlHttpClient::verificaAdresa(longHost));
    EXPECT_EQ("", CurlHttpClient::verificaAdresa("https://" + std::string(250, 'a') + "/"));
}

TEST(SchemeRule, hostOfUrlAndPrivateAddresses) {
    struct Case {
        const char* url;
        const char* host;
    };
    const Case cases[] = {
        {"http://a.b:80/x", "a.b"},   {"http://u@h?x=1", "h"},      {"http://x@y@h#f", "h"},
        {"http://[::1]:8/", "::1"},   {"http://[::1", ""},         {"no scheme", ""},
        {"http://h/p@q", "h"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.host, hostOfUrl(c.url)) << c.url;
    for (const char* yes : {"10.0.0.0", "127.255.255.255", "172.16.5.5", "192.168.255.1", "10.0.0.0"})
        EXPECT_TRUE(isLocalAddress(yes)) << yes;
    for (const char* no : {"11.0.0.1", "172.15.0.1", "192.167.0.1", "10.0.0.1.", " 10.0.0.1", "10.0.0.1x", "10..0.1",
                           "1000.0.0.1", "10.00.0.1", "localhost", "::1", ""})
        EXPECT_FALSE(isLocalAddress(no)) << no;
    EXPECT_TRUE(isLocalHost("localhost"));
    EXPECT_FALSE(isLocalHost("Localhost"));
}

// What reaches the server: the method (GET when empty), the body, the caller's headers with a
// later one replacing an earlier one of the same name, and only the transport's own few headers.
TEST_F(CurlTransport, sendsRequestsAsTheServerLogsThem) {
    struct Case {
        const char* method;
        std::vector<HttpHeader> headers;
        const char* body;
        const char* loggedMethod;
        const char* contentLength;
    };
    const Case cases[] = {
        {"", {{"A", "1"}, {"X-Gol", ""}, {"a", "2"}}, "", "GET", ""},
        {"POST", {{"Content-Type", "application/json"}}, R"({"cad":"1","siruta":"ă"})", "POST", "25"},
        {"PUT", {}, "", "PUT", "0"},
        {"DELETE", {}, "", "DELETE", ""},
        {"PATCH", {}, "x", "PATCH", "1"},
        {"GET", {}, "", "GET", ""},
    };
    CurlHttpClient client = trusting();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loggedMethod);
        const HttpResponse r = client.request(c.method, plain("/echo/p?q=%C8%99&x=1"), c.headers, c.body);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(200, r.status);
        const json logged = lastPlain();
        EXPECT_EQ(json::parse(r.body), logged);
        EXPECT_EQ(c.loggedMethod, logged["method"]);
        EXPECT_EQ("/echo/p?q=%C8%99&x=1", logged["path"]);
        EXPECT_EQ(c.body, logged["body"]);
        EXPECT_EQ(c.contentLength, T::loggedHeader(logged, "Content-Length"));
        EXPECT_EQ("Quorvia-addon/1.0", T::loggedHeader(logged, "User-Agent"));
        EXPECT_EQ("gzip, deflate", T::loggedHeader(logged, "Accept-Encoding"));
        int n = 0;
        EXPECT_EQ("", T::loggedHeader(logged, "Expect", &n));
        EXPECT_EQ(0, n);
        EXPECT_EQ("", T::loggedHeader(logged, "Accept", &n));
        EXPECT_EQ(0, n);
        if (std::string(c.method).empty()) {
            EXPECT_EQ("2", T::loggedHeader(logged, "A", &n));
            EXPECT_EQ(1, n);
            EXPECT_EQ("", T::loggedHeader(logged, "X-Gol", &n));
            EXPECT_EQ(1, n) << "an empty header is sent empty, not dropped";
        }
        if (std::string(c.method) != "POST") {
            EXPECT_EQ("", T::loggedHeader(logged, "Content-Type", &n));
            EXPECT_EQ(0, n);
        }
    }
}

// An answer's head read line by line, as libcurl hands it over. Header values are valid UTF-8
// whatever the server sent: bytes that are not (overlong forms, surrogates, past U+10FFFF, plain
// Latin-1) are read as Latin-1, so a JSON writer can always take them.
TEST(CurlHeadLines, keepTheLastAnswersHeadersTrimmedAndInUtf8) {
    struct Case {
        const char* what;
        std::string value;     // as the server sent it
        std::string expected;  // as the caller gets it
    };
    const Case cases[] = {
        {"UTF-8", "\xc8\x98tefan", "\xc8\x98tefan"},
        {"Latin-1", "r\xe9gion", "r\xc3\xa9gion"},
        {"an overlong NUL", "a\xc0\x80z", "a\xc3\x80\xc2\x80z"},
        {"a surrogate", "\xed\xa0\x80", "\xc3\xad\xc2\xa0\xc2\x80"},
        {"past U+10FFFF", "\xf4\x90\x80\x80", "\xc3\xb4\xc2\x90\xc2\x80\xc2\x80"},
        {"a cut sequence", "ab\xe2\x80", "ab\xc3\xa2\xc2\x80"},
        {"blanks around", " \t x y \t", "x y"},
    };
    for (const Case& c : cases) {
        CapRaspunsHttp cap;
        for (const std::string& line : {std::string("HTTP/1.1 100 Continue\r\n"), std::string("\r\n"),
                                       std::string("HTTP/1.1 200 OK\r\n"), "X-Nume:" + c.value + "\r\n",
                                       std::string("no colon here\r\n"), std::string("\r\n")})
            CitesteLinieAntet(cap, line);
        EXPECT_EQ(200, cap.status) << c.what;
        EXPECT_TRUE(cap.complet) << c.what;
        ASSERT_EQ(1u, cap.antete.size()) << c.what;
        EXPECT_EQ("X-Nume", cap.antete[0].first) << c.what;
        EXPECT_EQ(c.expected, cap.antete[0].second) << c.what;
        EXPECT_NO_THROW((void)json(cap.antete[0].second).dump()) << c.what;
    }
    // A 1xx head ends without completing the answer; a new status line drops the earlier headers.
    CapRaspunsHttp cap;
    CitesteLinieAntet(cap, "HTTP/1.1 103 Early Hints\r\n");
    CitesteLinieAntet(cap, "Link: </a.css>\r\n");
    CitesteLinieAntet(cap, "\r\n");
    EXPECT_FALSE(cap.complet);
    EXPECT_EQ(1u, cap.antete.size());
    CitesteLinieAntet(cap, "HTTP/2 302\r\n");
    EXPECT_EQ(302, cap.status);
    EXPECT_TRUE(cap.antete.empty());
}

TEST_F(CurlTransport, returnsTheWantedHeadersUnderTheCallersNames) {
    CurlHttpClient client = trusting();
    const HttpResponse r = client.requestWithHeaders("GET", plain("/headers"), {}, "", {"x-a", "X-Empty", "X-Lipsa", "x-dup"});
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ((std::vector<HttpHeader>{{"x-a", "a"}, {"X-Empty", ""}, {"x-dup", "1"}}), r.headers);
    EXPECT_TRUE(client.request("GET", plain("/headers"), {}, "").headers.empty());
}

TEST_F(CurlTransport, decodesGzipAndKeepsErrorStatusesAsAnswers) {
    CurlHttpClient client = trusting();
    const HttpResponse g = client.request("GET", plain("/gzip"), {}, "");
    ASSERT_TRUE(g.ok) << g.error;
    std::string expected;
    for (int i = 0; i < 1000; ++i) expected += "quorvia ";
    EXPECT_EQ(expected, g.body);
    for (int code : {204, 400, 401, 426, 500, 503}) {
        const HttpResponse r = client.request("GET", plain("/status?code=" + std::to_string(code)), {}, "");
        EXPECT_TRUE(r.ok) << code;
        EXPECT_EQ(code, r.status);
        EXPECT_EQ("", r.error);
    }
}

TEST_F(CurlTransport, downloadStreamsA2xxBodyAndKeepsAnErrorPage) {
    CurlHttpClient client = trusting();
    std::string got;
    int chunks = 0;
    HttpDownloadSink sink{[&](const std::uint8_t* p, std::size_t n) {
        EXPECT_GT(n, 0u);
        ++chunks;
        got.append(reinterpret_cast<const char*>(p), n);
        return true;
    }};
    const HttpResponse r = client.download(plain("/big?n=3000000"), {}, sink);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(200, r.status);
    EXPECT_EQ("", r.body);
    ASSERT_EQ(3000000u, got.size());
    EXPECT_GT(chunks, 1);
    for (std::size_t i = 0; i < got.size(); i += 99991) EXPECT_EQ(static_cast<char>(i % 256), got[i]) << i;

    chunks = 0;
    const HttpResponse missing = client.download(plain("/404"), {}, sink);
    EXPECT_TRUE(missing.ok);
    EXPECT_EQ(404, missing.status);
    EXPECT_EQ("<html>nu e aici</html>", missing.body);
    EXPECT_EQ(0, chunks);

    const HttpResponse noSink = client.download(plain("/big?n=10"), {}, HttpDownloadSink{});
    EXPECT_TRUE(noSink.ok);
    EXPECT_EQ(10u, noSink.body.size());

    const HttpResponse stopped =
        client.download(plain("/big?n=3000000"), {}, HttpDownloadSink{[](const std::uint8_t*, std::size_t) { return false; }});
    EXPECT_FALSE(stopped.ok);
    EXPECT_EQ(0, stopped.status);
    EXPECT_EQ("oprit", stopped.error);
    EXPECT_EQ("", stopped.body);
}

// The flag is looked at between waits of at most 50 ms. The server would answer after 5 s: an end
// within 2 s of the flag is the cancel's doing, with room for a loaded machine.
TEST_F(CurlTransport, cancelDuringADelayedAnswerEndsPromptly) {
    CurlHttpClient client = trusting();
    std::atomic<bool> cancel{false};
    Clock::time_point raised;
    std::thread t([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        raised = Clock::now();
        cancel = true;
    });
    const auto start = Clock::now();
    const HttpResponse r = client.requestCancellable("GET", plain("/delay?ms=5000"), {}, "", {}, &cancel);
    const auto end = Clock::now();
    t.join();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ("oprit", r.error);
    EXPECT_EQ(0, r.status);
    EXPECT_GE(end - start, std::chrono::milliseconds(250));
    EXPECT_LT(end - raised, std::chrono::seconds(2));

    std::atomic<bool> already{true};
    const auto before = plain_->requests().size();
    EXPECT_EQ("oprit", client.requestCancellable("GET", plain("/echo"), {}, "", {}, &already).error);
    EXPECT_EQ(before, plain_->requests().size()) << "a raised flag sends nothing";

    std::atomic<bool> never{false};
    EXPECT_EQ(200, client.requestCancellableWithTimeout("GET", plain("/delay?ms=100"), {}, "", {}, &never, 5).status);
}

TEST_F(CurlTransport, aTimeOutBoundsSilenceBeforeAndDuringTheBody) {
    CurlHttpClient client = trusting();
    struct Case {
        const char* path;
        const char* error;
    };
    for (const Case& c : {Case{"/delay?ms=4000", "winhttp_receive_failed"}, Case{"/stall", "winhttp_query_data_failed"}}) {
        const auto start = Clock::now();
        const HttpResponse r = client.requestWithTimeout("GET", plain(c.path), {}, "", 1);
        const auto took = Clock::now() - start;
        EXPECT_FALSE(r.ok) << c.path;
        EXPECT_EQ(c.error, r.error) << c.path;
        EXPECT_EQ("", r.body);
        EXPECT_LT(took, std::chrono::milliseconds(3500)) << c.path;
    }
}

TEST_F(CurlTransport, refusesHeadersThatWouldSplitALineAndSendsNothing) {
    CurlHttpClient client = trusting();
    const auto before = plain_->requests().size();
    const std::vector<std::vector<HttpHeader>> bad = {
        {{"X-A", "1\r\nX-Injectat: 1"}},
        {{"X-A", "1\n"}},
        {{"X-A\r", "1"}},
        {{"X-A", std::string("1\0" "2", 3)}},
        {{"", "1"}},
        {{"X-A: 1", "2"}},
    };
    for (const auto& headers : bad) {
        const HttpResponse r = client.request("GET", plain("/echo"), headers, "");
        EXPECT_FALSE(r.ok);
        EXPECT_EQ("bad_header", r.error);
    }
    EXPECT_EQ("bad_header", client.download(plain("/echo"), {{"X", "\r"}}, HttpDownloadSink{}).error);
    EXPECT_EQ(before, plain_->requests().size());
}

TEST_F(CurlTransport, verifiesTlsAgainstTheSystemAndTheFurtherAuthority) {
    const HttpResponse ok = trusting().request("POST", tls("/echo"), {{"Content-Type", "text/plain"}}, "sigur");
    ASSERT_TRUE(ok.ok) << ok.error;
    EXPECT_EQ("sigur", json::parse(ok.body)["body"]);

    const HttpResponse untrusted = CurlHttpClient(CurlHttpClient::Optiuni{}).request("GET", tls("/echo"), {}, "");
    EXPECT_FALSE(untrusted.ok);
    EXPECT_EQ("winhttp_send_failed", untrusted.error);

    const HttpResponse missingCa = CurlHttpClient({(dir_->path() / "lipsa.pem").string()}).request("GET", tls("/echo"), {}, "");
    EXPECT_EQ("winhttp_send_failed", missingCa.error);

    // The default instance takes the further authority from the settings file.
    T::TempDir root;
    T::ScopedEnv env("QV_DATA_ROOT", root.path().string());
    std::filesystem::create_directories(Dosare::Setari().parent_path());
    T::writeFile(Dosare::Setari(),
                    json{{"web", {{"fisierCa", (dir_->path() / "cert.pem").string()}}}}.dump());
    const HttpResponse viaSetting = CurlHttpClient().request("GET", tls("/echo"), {}, "");
    EXPECT_TRUE(viaSetting.ok) << viaSetting.error;
}

TEST_F(CurlTransport, followsRedirectsThroughTheSameRules) {
    CurlHttpClient client = trusting();
    // Relative, then a POST turned into a GET by 303, then one kept by 307.
    HttpResponse r = client.request("GET", plain("/hops?n=3"), {}, "");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ("capat", r.body);

    r = client.request("POST", plain("/redirect?code=303&to=/echo/dupa"), {{"Content-Type", "text/plain"}}, "corp");
    ASSERT_TRUE(r.ok) << r.error;
    json logged = json::parse(r.body);
    EXPECT_EQ("GET", logged["method"]);
    EXPECT_EQ("", logged["body"]);

    r = client.request("POST", plain("/redirect?code=307&to=/echo/dupa"), {{"Content-Type", "text/plain"}}, "corp");
    logged = json::parse(r.body);
    EXPECT_EQ("POST", logged["method"]);
    EXPECT_EQ("corp", logged["body"]);

    // Credentials stay with the first host: 127.0.0.1 sends them on to itself, not to localhost.
    const std::vector<HttpHeader> secret = {{"Authorization", "Bearer T"}, {"Cookie", "c=1"}, {"X-QV-Machine", "m"}};
    r = client.request("GET", plain("/redirect?to=/echo/acelasi"), secret, "");
    logged = json::parse(r.body);
    EXPECT_EQ("Bearer T", T::loggedHeader(logged, "Authorization"));
    const std::string other = "http://localhost:" + std::to_string(plain_->port()) + "/echo/altul";
    r = client.request("GET", plain("/redirect?to=" + other), secret, "");
    ASSERT_TRUE(r.ok) << r.error;
    logged = json::parse(r.body);
    EXPECT_EQ("/echo/altul", logged["path"]);
    int n = 0;
    T::loggedHeader(logged, "Authorization", &n);
    EXPECT_EQ(0, n);
    T::loggedHeader(logged, "Cookie", &n);
    EXPECT_EQ(0, n);
    T::loggedHeader(logged, "X-QV-Machine", &n);
    EXPECT_EQ(0, n);

    // Ten hops are followed, the eleventh is not; no hop may leave the rule or fall back to http.
    EXPECT_EQ("capat", client.request("GET", plain("/hops?n=10"), {}, "").body);
    EXPECT_EQ("winhttp_receive_failed", client.request("GET", plain("/hops?n=11"), {}, "").error);
    EXPECT_EQ("non_https_url", client.request("GET", plain("/redirect?to=http://1.2.3.4/x"), {}, "").error);
    EXPECT_EQ("non_https_url", client.request("GET", tls("/redirect?to=" + plain("/echo")), {}, "").error);
    EXPECT_EQ("crack_url_failed", client.request("GET", plain("/redirect?to=ftp://127.0.0.1/x"), {}, "").error);
    EXPECT_EQ(200, client.request("GET", plain("/redirect?to=" + tls("/echo")), {}, "").status) << "http to https is fine";
}

// The add-on's identity goes to the first origin only: a redirect to another host (127.0.0.2) or
// another port gets no credential, no "X-QV-…" header and no body, and they do not come back when
// a later hop returns to the first origin.
TEST_F(CurlTransport, identityAndBodyStayWithTheFirstOrigin) {
    T::TempDir dir;
    T::ServerLoopback otherHost(dir.path() / "other-host.log", {"--bind", "127.0.0.2"});
    T::ServerLoopback otherPort(dir.path() / "other-port.log");
    ASSERT_NE(0, otherHost.port());
    ASSERT_NE(0, otherPort.port());
    CurlHttpClient client = trusting();
    const std::vector<HttpHeader> identity = {{"Authorization", "Bearer T"}, {"X-QV-Machine", "m"},
                                              {"x-qv-extent", "1,2,3,4"},    {"X-QV-Client", "c"},
                                              {"Accept", "application/json"}, {"X-Other", "o"}};
    auto count = [](const json& logged, const char* name) {
        int n = 0;
        T::loggedHeader(logged, name, &n);
        return n;
    };

    // The same origin keeps everything.
    HttpResponse r = client.request("GET", plain("/redirect?to=/echo/acelasi"), identity, "");
    ASSERT_TRUE(r.ok) << r.error;
    json logged = json::parse(r.body);
    EXPECT_EQ("m", T::loggedHeader(logged, "X-QV-Machine"));
    EXPECT_EQ("1,2,3,4", T::loggedHeader(logged, "X-QV-Extent"));

    struct Case {
        std::string to;
        const T::ServerLoopback* server;
    };
    const Case cases[] = {
        {otherHost.base("http", "127.0.0.2") + "/echo/altul", &otherHost},
        {otherPort.base() + "/echo/altul", &otherPort},
        {tls("/echo/altul"), tls_},  // another scheme (and port)
    };
    for (const Case& c : cases) {
        r = client.request("GET", plain("/redirect?to=" + c.to), identity, "");
        ASSERT_TRUE(r.ok) << c.to << " " << r.error;
        logged = json::parse(r.body);
        EXPECT_EQ("/echo/altul", logged["path"]) << c.to;
        for (const char* name : {"Authorization", "X-QV-Machine", "X-QV-Extent", "X-QV-Client"})
            EXPECT_EQ(0, count(logged, name)) << c.to << " " << name;
        EXPECT_EQ("application/json", T::loggedHeader(logged, "Accept")) << c.to;
        EXPECT_EQ("o", T::loggedHeader(logged, "X-Other")) << c.to;

        // A body is not carried there: a 307 or 308 is not followed, and nothing reaches the other
        // origin; a 303 is followed as a GET without the body or the identity.
        const std::size_t before = c.server->requests().size();
        for (const char* code : {"307", "308"}) {
            r = client.request("POST", plain(std::string("/redirect?code=") + code + "&to=" + c.to), identity, "corp");
            EXPECT_EQ("winhttp_receive_failed", r.error) << c.to << " " << code;
        }
        EXPECT_EQ(before, c.server->requests().size()) << c.to;
        r = client.request("POST", plain("/redirect?code=303&to=" + c.to), identity, "corp");
        ASSERT_TRUE(r.ok) << c.to << " " << r.error;
        logged = json::parse(r.body);
        EXPECT_EQ("GET", logged["method"]);
        EXPECT_EQ("", logged["body"]);
        EXPECT_EQ(0, count(logged, "X-QV-Machine")) << c.to;
    }

    // Back to the first origin through the other host: what was dropped stays dropped.
    const std::string back = otherHost.base("http", "127.0.0.2") + "/redirect?to=" + plain("/echo/inapoi");
    r = client.request("GET", plain("/redirect?to=" + back), identity, "");
    ASSERT_TRUE(r.ok) << r.error;
    logged = json::parse(r.body);
    EXPECT_EQ("/echo/inapoi", logged["path"]);
    EXPECT_EQ(0, count(logged, "X-QV-Machine"));
    EXPECT_EQ(0, count(logged, "Authorization"));
    for (const json& seen : otherHost.requests())
        EXPECT_EQ(0, count(seen, "X-QV-Machine")) << "the other host never saw the identity: " << seen.dump();
}

// This build connects to loopback only: a public or private address is refused before any packet.
TEST_F(CurlTransport, theTestBuildConnectsToLoopbackOnly) {
    ASSERT_TRUE(CurlHttpClient::doarLoopback());
    CurlHttpClient client = trusting();
    for (const char* url : {"https://192.0.2.1/", "http://10.255.255.1/", "https://[2001:db8::1]/"}) {
        const auto start = Clock::now();
        const HttpResponse r = client.request("GET", url, {}, "");
        EXPECT_EQ("winhttp_send_failed", r.error) << url;
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(2)) << url;
    }
}

TEST_F(CurlTransport, environmentProxiesNeverCarryLoopbackTraffic) {
    T::ScopedEnv a("http_proxy", "http://127.0.0.1:9");
    T::ScopedEnv b("https_proxy", "http://127.0.0.1:9");
    T::ScopedEnv c("HTTPS_PROXY", "http://127.0.0.1:9");
    T::ScopedEnv d("ALL_PROXY", "http://127.0.0.1:9");
    CurlHttpClient client = trusting();
    EXPECT_EQ(200, client.request("GET", plain("/echo"), {}, "").status);
    EXPECT_EQ(200, client.request("GET", tls("/echo"), {}, "").status);
}

TEST_F(CurlTransport, manyThreadsShareTheProcessWideState) {
    std::atomic<int> good{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            CurlHttpClient client = trusting();
            for (int i = 0; i < 15; ++i) {
                const std::string url = (i % 2 ? plain("/echo/") : tls("/echo/")) + std::to_string(t) + "-" + std::to_string(i);
                const HttpResponse r = client.request("GET", url, {}, "");
                if (r.ok && r.status == 200 && json::parse(r.body)["path"] == "/echo/" + std::to_string(t) + "-" + std::to_string(i))
                    ++good;
            }
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(8 * 15, good.load());
}

TEST_F(CurlTransport, failuresAreEmptyAnswersWithTheirText) {
    CurlHttpClient client = trusting();
    // A port where nothing listens: the listener of a server just closed.
    int freePort = 0;
    {
        T::TempDir d;
        T::ServerLoopback gone(d / "g.log");
        freePort = gone.port();
    }
    struct Case {
        std::string url;
        std::string method;
        const char* error;
    };
    const Case cases[] = {
        {"http://127.0.0.1:" + std::to_string(freePort) + "/", "GET", "winhttp_send_failed"},
        {"http://8.8.8.8/", "GET", "non_https_url"},
        {"gopher://127.0.0.1/", "GET", "crack_url_failed"},
        {plain("/echo"), "GE T", "winhttp_openrequest_failed"},
        {plain("/echo"), "GET\r\nX: 1", "winhttp_openrequest_failed"},
    };
    for (const Case& c : cases) {
        const HttpResponse r = client.requestWithHeaders(c.method, c.url, {}, "", {"X-A"});
        EXPECT_EQ(c.error, r.error) << c.url << " " << c.method;
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(0, r.status);
        EXPECT_EQ("", r.body);
        EXPECT_TRUE(r.headers.empty());
    }
}

}  // namespace
}  // namespace QV::AcBridge
