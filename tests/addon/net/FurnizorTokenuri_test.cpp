#include "addon/net/FurnizorTokenuri.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "acbridge/auth/FisierPrivat.hpp"
#include "acbridge/auth/LoopbackBrowserFlow.hpp"
#include "acbridge/auth/PaginiLoopback.hpp"
#include "acbridge/auth/SodiumCipher.hpp"
#include "acbridge/web/CurlHttpClient.hpp"
#include "core/Limba.hpp"
#include "core/Uuid.hpp"
#include "support/CrossCheck.hpp"
#include "support/TestSupport.hpp"

extern char** environ;

namespace QV::Core::GisApi {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;

// The sign-in server of tests/fixtures/auth, on a port of its choosing; stopped with the object.
class ServerAutentificare {
public:
    ServerAutentificare(const fs::path& dosar, int viata, int lent = 0) : jurnal_(dosar / "jurnal.jsonl") {
        const fs::path portFile = dosar / "port";
        const std::string python = QV::Test::systemPython();
        const std::string script = (QV::Test::sourceDir() / "tests/fixtures/auth/server_autentificare.py").string();
        const std::string viataText = std::to_string(viata);
        std::vector<std::string> args = {python,     script, "--port-file", portFile.string(), "--jurnal",
                                         jurnal_.string(), "--viata", viataText, "--lent", std::to_string(lent)};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (::posix_spawn(&pid_, python.c_str(), nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
        for (int i = 0; i < 500 && pid_ > 0 && !fs::exists(portFile); ++i) std::this_thread::sleep_for(20ms);
        if (fs::exists(portFile)) port_ = std::stoi(QV::Test::readText(portFile));
    }
    ~ServerAutentificare() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    int port() const { return port_; }
    std::string baza() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // What the server saw, one object per request.
    std::vector<json> jurnal() const {
        std::vector<json> linii;
        std::ifstream in(jurnal_);
        for (std::string l; std::getline(in, l);) linii.push_back(json::parse(l));
        return linii;
    }
    std::vector<json> cereri(const std::string& cale) const {
        std::vector<json> r;
        for (json& j : jurnal()) {
            if (j["cale"] == cale) r.push_back(std::move(j));
        }
        return r;
    }

private:
    fs::path jurnal_;
    pid_t pid_ = -1;
    int port_ = 0;
};

class DeschizatorInregistrat final : public AcBridge::IDeschizatorBrowser {
public:
    std::vector<std::string> adrese;
    std::string motiv;
    std::string unavailableReason() override { return motiv; }
    Status deschide(const std::string& adresa) override {
        adrese.push_back(adresa);
        return {};
    }
};

std::string parametru(const std::string& adresa, const std::string& nume) {
    const std::size_t i = adresa.find((adresa.find('?') < adresa.find("&" + nume + "=") ? "&" : "?") + nume + "=");
    if (i == std::string::npos) return {};
    const std::size_t start = i + nume.size() + 2;
    return adresa.substr(start, adresa.find('&', start) - start);
}

// Plays the browser: follows the sign-in page's redirect by hand and answers the listener's bytes.
struct Browser {
    std::string redirect;  // where the sign-in server sent the browser
    std::string raspuns;   // the listener's whole answer, headers included
};
Browser joacaBrowserul(const std::string& adresa, const std::string& stareInLoc = {}) {
    Browser b;
    QV::Test::runCommand("curl -s --noproxy '*' -o /dev/null -w '%{redirect_url}' '" + adresa + "'", &b.redirect);
    std::string tinta = b.redirect;
    if (!stareInLoc.empty()) tinta = tinta.substr(0, tinta.find("state=") + 6) + stareInLoc;
    QV::Test::runCommand("curl -s -i --noproxy '*' '" + tinta + "'", &b.raspuns);
    return b;
}

unsigned modul(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(0, ::lstat(p.c_str(), &st)) << p;
    return st.st_mode & 07777;
}

template <class F>
bool asteapta(F conditie, std::chrono::milliseconds cat = 8s) {
    const auto pana = std::chrono::steady_clock::now() + cat;
    while (std::chrono::steady_clock::now() < pana) {
        if (conditie()) return true;
        std::this_thread::sleep_for(20ms);
    }
    return conditie();
}

struct Mediu {
    QV::Test::TempDir dir;
    int veche = Limba::Curenta();
    std::unique_ptr<ServerAutentificare> server;
    std::unique_ptr<AcBridge::CurlHttpClient> http;
    std::unique_ptr<AcBridge::SodiumCipher> cipher;
    DeschizatorInregistrat* deschizator = nullptr;
    std::unique_ptr<AcBridge::LoopbackBrowserFlow> flux;
    std::atomic<int> schimbari{0};
    std::mutex m;
    std::vector<std::string> statusuri;

    explicit Mediu(int viata = 3600, int lent = 0) {
        Limba::Seteaza(Limba::kRomana);
        fs::create_directories(dir / "server");
        server = std::make_unique<ServerAutentificare>(dir / "server", viata, lent);
        http = std::make_unique<AcBridge::CurlHttpClient>(AcBridge::CurlHttpClient::Optiuni{});
        cipher = std::make_unique<AcBridge::SodiumCipher>(dosar() / "cheie");
        auto d = std::make_unique<DeschizatorInregistrat>();
        deschizator = d.get();
        flux = std::make_unique<AcBridge::LoopbackBrowserFlow>(std::move(d));
    }
    ~Mediu() { Limba::Seteaza(veche); }
    fs::path dosar() const { return dir / "autentificare"; }
    SetariCont setari(std::string clientId = "quorvia-archicad") const {
        SetariCont s;
        s.adresaAutentificare = server->baza() + "/authorize";
        s.adresaToken = server->baza() + "/token";
        s.adresaStareCont = server->baza() + "/cont";
        s.clientId = std::move(clientId);
        s.dosar = dosar();
        s.margineReinnoire = 3s;
        s.pauzaDupaEsec = 1s;
        return s;
    }
    std::unique_ptr<FurnizorTokenuri> furnizor(SetariCont s) {
        return std::make_unique<FurnizorTokenuri>(
                *cipher, *http, flux.get(), std::move(s), [this] { ++schimbari; },
                [this](const std::string& corp) {
                    std::lock_guard lock(m);
                    statusuri.push_back(corp);
                });
    }
};

TEST(FurnizorTokenuri, signsInThroughTheBrowserWithPkceAndKeepsTheTokensSealed) {
    QV_NEEDS(QV::Test::missingProgram("curl"));
    QV_NEEDS(QV::Test::missingPython(""));
    Mediu mediu(5);
    ASSERT_GT(mediu.server->port(), 0);
    auto furnizor = mediu.furnizor(mediu.setari());
    EXPECT_FALSE(furnizor->status().signedIn);
    EXPECT_EQ("", furnizor->unavailableReason());
    EXPECT_EQ("", furnizor->accessToken());

    ASSERT_EQ("", furnizor->startSignIn());
    ASSERT_EQ(1u, mediu.deschizator->adrese.size());
    const std::string adresa = mediu.deschizator->adrese[0];
    EXPECT_TRUE(adresa.starts_with(mediu.server->baza() + "/authorize?response_type=code&client_id=quorvia-archicad"));
    EXPECT_TRUE(parametru(adresa, "redirect_uri").starts_with("http%3A%2F%2F127.0.0.1%3A"));
    EXPECT_EQ("S256", parametru(adresa, "code_challenge_method"));
    EXPECT_FALSE(furnizor->startSignIn().empty());  // one at a time

    const Browser b = joacaBrowserul(adresa);
    EXPECT_EQ(AcBridge::RaspunsHttp(200, AcBridge::PaginaSuccesNimbara()), b.raspuns);
    ASSERT_TRUE(asteapta([&] { return furnizor->status().account == "ana@example.ro"; }))
            << furnizor->status().detail;
    const StareCont stare = furnizor->status();
    EXPECT_TRUE(stare.signedIn);
    EXPECT_EQ("", stare.detail);
    const std::string primul = furnizor->accessToken();
    EXPECT_TRUE(primul.starts_with("AT-"));

    // The server checked the verifier against the challenge; here, what it was sent.
    const auto schimburi = mediu.server->cereri("/token");
    ASSERT_EQ(1u, schimburi.size());
    EXPECT_EQ("authorization_code", schimburi[0]["form"]["grant_type"]);
    EXPECT_EQ(43u, schimburi[0]["form"]["code_verifier"].get<std::string>().size());
    EXPECT_EQ("application/x-www-form-urlencoded", schimburi[0]["tip"]);
    EXPECT_EQ("Bearer " + primul, mediu.server->cereri("/cont").at(0)["bearer"]);
    {
        std::lock_guard lock(mediu.m);
        ASSERT_FALSE(mediu.statusuri.empty());
        EXPECT_TRUE(json::parse(mediu.statusuri[0]).contains("update"));
    }
    EXPECT_GE(mediu.schimbari.load(), 2);

    // Sealed and private: no token text in any file the provider keeps.
    const fs::path tokenuri = mediu.dosar() / "tokenuri";
    EXPECT_EQ(0600u, modul(tokenuri));
    EXPECT_EQ(0600u, modul(mediu.dosar() / "cheie"));
    EXPECT_EQ(0700u, modul(mediu.dosar()));
    for (const auto& intrare : fs::directory_iterator(mediu.dosar())) {
        const std::string continut = QV::Test::readText(intrare.path());
        for (const char* semn : {"AT-", "RT-", "access_token", "ana@example.ro"}) {
            EXPECT_EQ(std::string::npos, continut.find(semn)) << intrare.path() << " holds " << semn;
        }
    }

    // Renewed before it runs out, on the provider's own thread: the token never goes missing.
    const auto emis = schimburi[0]["t"].get<double>();
    bool mereuAcolo = true;
    ASSERT_TRUE(asteapta([&] {
        const std::string t = furnizor->accessToken();
        mereuAcolo = mereuAcolo && !t.empty();
        return !t.empty() && t != primul;
    }));
    EXPECT_TRUE(mereuAcolo);
    const auto reinnoiri = mediu.server->cereri("/token");
    ASSERT_EQ(2u, reinnoiri.size());
    EXPECT_EQ("refresh_token", reinnoiri[1]["form"]["grant_type"]);
    EXPECT_LT(reinnoiri[1]["t"].get<double>(), emis + 5);
    const std::string alDoilea = furnizor->accessToken();

    // Started again: signed in from the sealed file at once, the account asked again.
    const std::string masina = furnizor->machineText();
    EXPECT_TRUE(Uuid::parse(masina));
    furnizor.reset();
    const std::size_t conturiInainte = mediu.server->cereri("/cont").size();
    auto altul = mediu.furnizor(mediu.setari());
    EXPECT_TRUE(altul->status().signedIn);
    EXPECT_EQ("ana@example.ro", altul->status().account);
    EXPECT_EQ(alDoilea, altul->accessToken());
    EXPECT_EQ(masina, altul->machineText());
    EXPECT_EQ(0600u, modul(mediu.dosar() / "masina"));
    EXPECT_TRUE(asteapta([&] { return mediu.server->cereri("/cont").size() > conturiInainte; }));

    altul->signOut();
    EXPECT_FALSE(altul->status().signedIn);
    EXPECT_EQ("", altul->accessToken());
    EXPECT_FALSE(fs::exists(tokenuri));
}

TEST(FurnizorTokenuri, aForeignStateOrARefusalStoresNothing) {
    QV_NEEDS(QV::Test::missingProgram("curl"));
    QV_NEEDS(QV::Test::missingPython(""));
    struct Case {
        const char* nume;
        const char* clientId;
        const char* stareInLoc;
        std::string pagina;
        const char* detaliu;
    };
    const Case cases[] = {
        {"foreign state", "quorvia-archicad", "alta",
         AcBridge::PaginaEsecNimbara("Răspunsul din browser nu e al acestei cereri."), "nu e al acestei cereri"},
        {"refused", "refuza", "", AcBridge::PaginaEsecNimbara("User <said> no"), "refuzată: User <said> no"},
    };
    for (const Case& c : cases) {
        Mediu mediu;
        ASSERT_GT(mediu.server->port(), 0);
        auto furnizor = mediu.furnizor(mediu.setari(c.clientId));
        ASSERT_EQ("", furnizor->startSignIn());
        const Browser b = joacaBrowserul(mediu.deschizator->adrese.at(0), c.stareInLoc);
        EXPECT_EQ(AcBridge::RaspunsHttp(200, c.pagina), b.raspuns) << c.nume;
        ASSERT_TRUE(asteapta([&] { return !furnizor->status().detail.starts_with("autentificare în curs"); }));
        EXPECT_NE(std::string::npos, furnizor->status().detail.find(c.detaliu)) << furnizor->status().detail;
        EXPECT_FALSE(furnizor->status().signedIn);
        EXPECT_EQ("", furnizor->accessToken());
        EXPECT_TRUE(mediu.server->cereri("/token").empty()) << c.nume;
        EXPECT_FALSE(fs::exists(mediu.dosar() / "tokenuri")) << c.nume;
        // And a new sign-in may start.
        EXPECT_EQ("", furnizor->unavailableReason()) << c.nume;
    }
}

TEST(FurnizorTokenuri, aStoredSignInTheServerNoLongerKnowsIsForgotten) {
    QV_NEEDS(QV::Test::missingPython(""));
    struct Case {
        const char* nume;
        bool sigilat;  // false: the file is not sealed with this key
        const char* detaliu;
    };
    const Case cases[] = {
        {"unknown renewal token", true, "autentificarea a expirat"},
        {"another key", false, "nu se mai citește"},
    };
    for (const Case& c : cases) {
        Mediu mediu;
        ASSERT_GT(mediu.server->port(), 0);
        const json stocat = {{"access_token", "AT-vechi"}, {"refresh_token", "RT-necunoscut"}, {"cont", "x"},
                             {"expira", 1}, {"reinnoiesteLa", 1}};
        AcBridge::SodiumCipher alta(mediu.dir / "alta-cheie");
        const std::string sigilat = (c.sigilat ? *mediu.cipher : alta).protect(stocat.dump());
        ASSERT_TRUE(AcBridge::ScrieFisierPrivat(mediu.dosar() / "tokenuri", sigilat));
        auto furnizor = mediu.furnizor(mediu.setari());
        EXPECT_EQ("", furnizor->accessToken()) << c.nume;  // ran out long ago
        ASSERT_TRUE(asteapta([&] { return !furnizor->status().signedIn; })) << c.nume;
        EXPECT_NE(std::string::npos, furnizor->status().detail.find(c.detaliu)) << c.nume << ": " << furnizor->status().detail;
        if (c.sigilat) {
            // Renewed first, refused, forgotten; the account was never asked with the stale token.
            EXPECT_TRUE(asteapta([&] { return !fs::exists(mediu.dosar() / "tokenuri"); }));
            ASSERT_EQ(1u, mediu.server->cereri("/token").size());
            EXPECT_EQ("RT-necunoscut", mediu.server->cereri("/token")[0]["form"]["refresh_token"]);
            EXPECT_TRUE(mediu.server->cereri("/cont").empty());
        }
    }
}

TEST(FurnizorTokenuri, eitherMayGoFirstWhileTheBrowserStillWaits) {
    QV_NEEDS(QV::Test::missingProgram("curl"));
    QV_NEEDS(QV::Test::missingPython(""));
    {
        // The provider goes first: the redirect is still answered, and tells nobody.
        Mediu mediu;
        auto furnizor = mediu.furnizor(mediu.setari());
        ASSERT_EQ("", furnizor->startSignIn());
        furnizor.reset();
        const Browser b = joacaBrowserul(mediu.deschizator->adrese.at(0));
        EXPECT_EQ(AcBridge::RaspunsHttp(200, AcBridge::PaginaSuccesNimbara()), b.raspuns);
        EXPECT_TRUE(asteapta([&] { return !mediu.flux->busy(); }));
        EXPECT_FALSE(fs::exists(mediu.dosar() / "tokenuri"));
    }
    {
        // The flow goes first, as the runtime tears down: the sign-in ends as stopped.
        Mediu mediu;
        auto furnizor = mediu.furnizor(mediu.setari());
        ASSERT_EQ("", furnizor->startSignIn());
        const int inainte = mediu.schimbari.load();
        mediu.flux.reset();
        // Told on the provider's thread; nothing may ask the provider after its flow is gone.
        EXPECT_TRUE(asteapta([&] { return mediu.schimbari.load() > inainte; }));
        furnizor.reset();
    }
}

TEST(FurnizorTokenuri, goesPromptlyWhileARenewalWaitsOnASlowServer) {
    QV_NEEDS(QV::Test::missingPython(""));
    Mediu mediu(3600, 60);
    ASSERT_GT(mediu.server->port(), 0);
    const json stocat = {{"access_token", "AT-vechi"}, {"refresh_token", "RT-x"}, {"cont", "x"}, {"expira", 1},
                         {"reinnoiesteLa", 1}};
    ASSERT_TRUE(AcBridge::ScrieFisierPrivat(mediu.dosar() / "tokenuri", mediu.cipher->protect(stocat.dump())));
    auto furnizor = mediu.furnizor(mediu.setari());
    ASSERT_TRUE(asteapta([&] { return !mediu.server->cereri("/token").empty(); }));
    // The answer would take a minute; the provider does not wait for it.
    const auto inainte = std::chrono::steady_clock::now();
    furnizor.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - inainte, 5s);
}

TEST(FurnizorTokenuri, saysWhySignInIsUnavailable) {
    Mediu mediu;
    {
        // A key file others may read: no sign-in, and no browser opened.
        fs::create_directories(mediu.dosar());
        QV::Test::writeFile(mediu.dosar() / "cheie", std::string(32, 'k'));
        ::chmod((mediu.dosar() / "cheie").c_str(), 0644);
        auto furnizor = mediu.furnizor(mediu.setari());
        EXPECT_NE(std::string::npos, furnizor->unavailableReason().find("trebuie să fie 0600"));
        EXPECT_EQ(furnizor->unavailableReason(), furnizor->startSignIn());
        EXPECT_EQ(furnizor->unavailableReason(), furnizor->status().detail);
        EXPECT_TRUE(mediu.deschizator->adrese.empty());
        fs::remove(mediu.dosar() / "cheie");
    }
    {
        auto fara = std::make_unique<DeschizatorInregistrat>();
        fara->motiv = AcBridge::XdgOpen(mediu.dir / "nu-exista").unavailableReason();
        AcBridge::LoopbackBrowserFlow flux(std::move(fara));
        FurnizorTokenuri furnizor(*mediu.cipher, *mediu.http, &flux, mediu.setari(), {});
        EXPECT_NE(std::string::npos, furnizor.startSignIn().find("nu-exista"));
        FurnizorTokenuri faraFlux(*mediu.cipher, *mediu.http, nullptr, mediu.setari(), {});
        EXPECT_FALSE(faraFlux.unavailableReason().empty());
        EXPECT_FALSE(faraFlux.status().signedIn);
        EXPECT_EQ(faraFlux.unavailableReason(), faraFlux.status().detail);
    }
    EXPECT_NE(std::string::npos, AcBridge::XdgOpen(fs::path()).unavailableReason().find("xdg-open lipsește"));
}

}  // namespace
}  // namespace QV::Core::GisApi
