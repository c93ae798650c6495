#include "acbridge/auth/LoopbackBrowserFlow.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "acbridge/auth/PaginiLoopback.hpp"
#include "core/Limba.hpp"
#include "support/TestSupport.hpp"

namespace QV::AcBridge {
namespace {

using Core::GisApi::CerereBrowser;
using Core::GisApi::FelRezultatBrowser;
using Core::GisApi::RezultatBrowser;
using namespace std::chrono_literals;

// Stands in for xdg-open: keeps the addresses it was asked to open.
class DeschizatorInregistrat final : public IDeschizatorBrowser {
public:
    std::vector<std::string> adrese;
    std::string motiv;
    bool refuza = false;
    std::string unavailableReason() override { return motiv; }
    Core::Status deschide(const std::string& adresa) override {
        if (refuza) return Core::fail(Core::ErrorCode::Io, "browserul nu pornește");
        adrese.push_back(adresa);
        return {};
    }
};

// The completion, waited for from the test's thread.
struct Final {
    std::mutex m;
    std::condition_variable cv;
    std::vector<RezultatBrowser> rezultate;
    std::optional<RezultatBrowser> asteapta(std::chrono::milliseconds cat = 5s) {
        std::unique_lock lock(m);
        if (!cv.wait_for(lock, cat, [&] { return !rezultate.empty(); })) return std::nullopt;
        return rezultate.front();
    }
};

struct Pornit {
    int port = 0;
    std::string stare;
};

// The port and state the flow put into the address it had opened.
Pornit dinAdresa(const std::string& adresa) {
    Pornit p;
    const std::string semn = "redirect=http://127.0.0.1:";
    const std::size_t i = adresa.find(semn);
    if (i == std::string::npos) return p;
    p.port = std::stoi(adresa.substr(i + semn.size()));
    p.stare = adresa.substr(adresa.find("&state=") + 7);
    return p;
}

CerereBrowser cerereCatre(Final& final, std::string numeCod = "code") {
    CerereBrowser c;
    c.adresa = [](std::string_view redirect, std::string_view stare) {
        return "https://signin.test/auth?redirect=" + std::string(redirect) + "&state=" + std::string(stare);
    };
    c.laFinal = [&final](const RezultatBrowser& r) {
        std::lock_guard lock(final.m);
        final.rezultate.push_back(r);
        final.cv.notify_all();
    };
    c.numeParametruCod = std::move(numeCod);
    return c;
}

int conecteaza(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Sends the bytes and reads the whole answer, until the listener closes.
std::string intreaba(int port, const std::string& cerere) {
    const int fd = conecteaza(port);
    if (fd < 0) return "<no connection>";
    ::send(fd, cerere.data(), cerere.size(), MSG_NOSIGNAL);
    std::string raspuns;
    char buf[4096];
    while (true) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0) break;
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        raspuns.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return raspuns;
}

struct LimbaRomana {
    int veche = Limba::Curenta();
    LimbaRomana() { Limba::Seteaza(Limba::kRomana); }
    ~LimbaRomana() { Limba::Seteaza(veche); }
};

TEST(LoopbackBrowserFlow, answersOtherRequestsWith404AndTheRedirectWithItsPage) {
    LimbaRomana ro;
    struct Case {
        std::string nume;
        std::string interogare;  // after "GET /?", with the state the flow sent in place of STARE
        FelRezultatBrowser fel;
        std::string cod;
        std::string pagina;
    };
    const std::vector<Case> cases = {
        {"code", "code=a%2Fb+c&state=STARE", FelRezultatBrowser::Cod, "a/b c", PaginaSuccesNimbara()},
        {"error", "error=access_denied&error_description=%3Cb%3Enu%3C%2Fb%3E&state=STARE", FelRezultatBrowser::Eroare, "",
         PaginaEsecNimbara("<b>nu</b>")},
        {"no code", "state=STARE", FelRezultatBrowser::FaraCod, "",
         PaginaEsecNimbara("Pagina de autentificare nu a trimis niciun cod.")},
        {"foreign state", "code=furat&state=alta", FelRezultatBrowser::StareStraina, "",
         PaginaEsecNimbara("Răspunsul din browser nu e al acestei cereri.")},
        {"no state", "code=furat", FelRezultatBrowser::StareStraina, "",
         PaginaEsecNimbara("Răspunsul din browser nu e al acestei cereri.")},
    };
    for (const Case& c : cases) {
        auto deschizator = std::make_unique<DeschizatorInregistrat>();
        DeschizatorInregistrat& inregistrat = *deschizator;
        LoopbackBrowserFlow flux(std::move(deschizator));
        Final final;
        ASSERT_TRUE(flux.start(cerereCatre(final))) << c.nume;
        ASSERT_EQ(1u, inregistrat.adrese.size());
        const Pornit p = dinAdresa(inregistrat.adrese[0]);
        ASSERT_GT(p.port, 0);
        EXPECT_GE(p.stare.size(), 43u);
        EXPECT_TRUE(flux.busy());
        // A second sign-in cannot start while this one waits.
        Final alt;
        EXPECT_FALSE(flux.start(cerereCatre(alt)));

        EXPECT_EQ(RaspunsHttp(404, kCorpNegasit), intreaba(p.port, "GET /favicon.ico HTTP/1.1\r\nHost: x\r\n\r\n"));
        EXPECT_EQ(RaspunsHttp(404, kCorpNegasit), intreaba(p.port, "POST /?code=x HTTP/1.1\r\n\r\n"));
        std::string interogare = c.interogare;
        if (const auto i = interogare.find("STARE"); i != std::string::npos) interogare.replace(i, 5, p.stare);
        EXPECT_EQ(RaspunsHttp(200, c.pagina), intreaba(p.port, "GET /?" + interogare + " HTTP/1.1\r\nHost: x\r\n\r\n"))
                << c.nume;
        const auto r = final.asteapta();
        ASSERT_TRUE(r) << c.nume;
        EXPECT_EQ(c.fel, r->fel) << c.nume;
        EXPECT_EQ(c.cod, r->cod) << c.nume;
        // One shot: the listener is gone after the redirect.
        EXPECT_EQ(-1, conecteaza(p.port)) << c.nume;
        for (int i = 0; i < 1000 && flux.busy(); ++i) std::this_thread::sleep_for(10ms);
        EXPECT_FALSE(flux.busy());
        EXPECT_TRUE(alt.rezultate.empty());
    }
}

TEST(LoopbackBrowserFlow, capsRequestsAndOutlivesIdleAndOversizedConnections) {
    auto deschizator = std::make_unique<DeschizatorInregistrat>();
    DeschizatorInregistrat& inregistrat = *deschizator;
    LoopbackBrowserFlow::Limite limite;
    limite.citire = 300ms;
    LoopbackBrowserFlow flux(std::move(deschizator), limite);
    Final final;
    ASSERT_TRUE(flux.start(cerereCatre(final, "cod")));
    const Pornit p = dinAdresa(inregistrat.adrese.at(0));

    // An idle connection (a browser's spare one) does not hold the redirect up, and is dropped.
    const int inactiv = conecteaza(p.port);
    ASSERT_GE(inactiv, 0);
    // More than 8 KiB before the blank line: refused, and the wait goes on.
    const std::string mare = "GET /?" + std::string(9000, 'a') + " HTTP/1.1\r\n\r\n";
    EXPECT_TRUE(intreaba(p.port, mare).starts_with("HTTP/1.1 400 Bad Request\r\n"));
    EXPECT_FALSE(final.asteapta(50ms));

    const auto inainte = std::chrono::steady_clock::now();
    char b;
    pollfd pf{inactiv, POLLIN, 0};
    ASSERT_EQ(1, ::poll(&pf, 1, 3000));
    EXPECT_EQ(0, ::recv(inactiv, &b, 1, 0));  // closed by the listener after its read limit
    EXPECT_LT(std::chrono::steady_clock::now() - inainte, 2s);
    ::close(inactiv);

    EXPECT_TRUE(intreaba(p.port, "GET /?cod=x%41&state=" + p.stare + " HTTP/1.1\n\n").starts_with("HTTP/1.1 200 OK"));
    const auto r = final.asteapta();
    ASSERT_TRUE(r);
    EXPECT_EQ(FelRezultatBrowser::Cod, r->fel);
    EXPECT_EQ("xA", r->cod);
}

TEST(LoopbackBrowserFlow, givesUpAfterItsTimeAndStopsOnRequest) {
    {
        auto deschizator = std::make_unique<DeschizatorInregistrat>();
        LoopbackBrowserFlow::Limite limite;
        limite.asteptare = 200ms;
        LoopbackBrowserFlow flux(std::move(deschizator), limite);
        Final final;
        ASSERT_TRUE(flux.start(cerereCatre(final)));
        const auto r = final.asteapta();
        ASSERT_TRUE(r);
        EXPECT_EQ(FelRezultatBrowser::Expirat, r->fel);
    }
    {
        auto deschizator = std::make_unique<DeschizatorInregistrat>();
        LoopbackBrowserFlow flux(std::move(deschizator));
        Final final;
        ASSERT_TRUE(flux.start(cerereCatre(final)));
        flux.stop();
        ASSERT_EQ(1u, final.rezultate.size());  // called before stop returned
        EXPECT_EQ(FelRezultatBrowser::Oprit, final.rezultate[0].fel);
        EXPECT_FALSE(flux.busy());
        flux.stop();  // idle: nothing
        // Destroyed while waiting: the completion still runs once.
        Final alt;
        {
            LoopbackBrowserFlow altFlux(std::make_unique<DeschizatorInregistrat>());
            ASSERT_TRUE(altFlux.start(cerereCatre(alt)));
        }
        ASSERT_EQ(1u, alt.rezultate.size());
        EXPECT_EQ(FelRezultatBrowser::Oprit, alt.rezultate[0].fel);
    }
}

TEST(LoopbackBrowserFlow, withoutABrowserNothingStarts) {
    auto fara = std::make_unique<DeschizatorInregistrat>();
    fara->motiv = "xdg-open lipsește";
    LoopbackBrowserFlow flux(std::move(fara));
    EXPECT_EQ("xdg-open lipsește", flux.unavailableReason());
    Final final;
    EXPECT_FALSE(flux.start(cerereCatre(final)));
    EXPECT_FALSE(flux.busy());

    auto refuza = std::make_unique<DeschizatorInregistrat>();
    refuza->refuza = true;
    LoopbackBrowserFlow altFlux(std::move(refuza));
    EXPECT_FALSE(altFlux.start(cerereCatre(final)));
    EXPECT_FALSE(altFlux.busy());
    EXPECT_TRUE(final.rezultate.empty());

    QV::Test::TempDir dir;
    EXPECT_NE("", XdgOpen(dir / "xdg-open").unavailableReason());
    EXPECT_FALSE(XdgOpen(dir / "xdg-open").deschide("https://example.test/"));
}

TEST(XdgOpen, runsTheProgramWithTheAddressAsItsOnlyArgument) {
    QV::Test::TempDir dir;
    const auto program = dir / "xdg-open";
    const auto jurnal = dir / "argumente";
    QV::Test::writeFile(program, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" + jurnal.string() + "'\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    XdgOpen deschizator(program);
    EXPECT_EQ("", deschizator.unavailableReason());
    const std::string adresa = "https://signin.test/a?x=1&y=$(touch " + (dir / "nu").string() + ");z";
    ASSERT_TRUE(deschizator.deschide(adresa));
    EXPECT_EQ("1\n" + adresa + "\n", QV::Test::readText(jurnal));
    EXPECT_FALSE(std::filesystem::exists(dir / "nu"));
    EXPECT_FALSE(deschizator.deschide("-n https://x"));
    EXPECT_FALSE(deschizator.deschide("file:///etc/passwd"));

    QV::Test::writeFile(program, "#!/bin/sh\nexit 3\n");
    EXPECT_FALSE(deschizator.deschide("https://signin.test/"));
}

}  // namespace
}  // namespace QV::AcBridge
