#include "addon/update/Instalator.hpp"

#include <gtest/gtest.h>

#include <sodium.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "acbridge/web/CurlHttpClient.hpp"
#include "acbridge/web/ServerLoopback.hpp"
#include "core/Digest.hpp"
#include "support/CrossCheck.hpp"
#include "support/TestSupport.hpp"

namespace QV::Core::GisApi {
namespace {

namespace fs = std::filesystem;

std::string sha256Hex(const std::string& date) {
    unsigned char r[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(r, reinterpret_cast<const unsigned char*>(date.data()), date.size());
    return ::QV::Test::hex(std::vector<unsigned char>(r, r + sizeof r));
}

std::string continutInstalator(std::size_t n, char samanta = 'q') {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + static_cast<unsigned char>(samanta)) & 0xFF);
    return s;
}

// Streams a scripted answer to the sink in chunks, as a transport would.
class ClientScriptat final : public Net::IHttpClient {
public:
    std::int32_t status = 200;
    std::string corp;
    std::size_t bucata = 4096;
    std::string eroare;   // non-empty: the transport fails with this text
    std::function<void(std::size_t)> laBucata;   // before each chunk, by index
    int cereri = 0;

    Net::HttpResponse request(const std::string&, const std::string&, const std::vector<Net::HttpHeader>&,
                              const std::string&) override {
        return {false, 0, "", "neasteptat", {}};
    }
    Net::HttpResponse download(const std::string&, const std::vector<Net::HttpHeader>&,
                               const Net::HttpDownloadSink& sink) override {
        ++cereri;
        if (!eroare.empty()) return {false, 0, "", eroare, {}};
        if (status < 200 || status > 299) return {true, status, corp, "", {}};
        std::size_t index = 0;
        for (std::size_t i = 0; i < corp.size(); i += bucata, ++index) {
            if (laBucata) laBucata(index);
            const std::size_t n = std::min(bucata, corp.size() - i);
            if (!sink.onChunk(reinterpret_cast<const std::uint8_t*>(corp.data() + i), n)) return {false, 0, "", "oprit", {}};
        }
        return {true, status, "", "", {}};
    }
};

DirectDownload planPentru(const std::string& date) {
    return {"https://s.example/Quorvia-Setup-0.6.0.exe", "Quorvia-Setup-0.6.0.exe", sha256Hex(date), date.size(), "0.6.0"};
}

std::vector<std::string> numeleDinDosar(const fs::path& dosar) {
    std::vector<std::string> n;
    for (const auto& e : fs::directory_iterator(dosar)) n.push_back(e.path().filename().string());
    std::sort(n.begin(), n.end());
    return n;
}

TEST(DownloadInstaller, writesTheVerifiedInstallerThatSha256sumAgreesWith) {
    ::QV::Test::TempDir tmp;
    const std::string date = continutInstalator(300'000);
    ClientScriptat client;
    client.corp = date;
    DownloadProgress progres;
    const fs::path dosar = tmp / "a" / "actualizare";
    const DownloadResult r = downloadInstaller(client, planPentru(date), dosar, progres);
    ASSERT_EQ(r.kind, DownloadResult::Ok) << r.detail;
    EXPECT_FALSE(r.reused);
    EXPECT_EQ(r.path, dosar / "Quorvia-Setup-0.6.0.exe");
    EXPECT_EQ(progres.bytes.load(), date.size());
    EXPECT_EQ(numeleDinDosar(dosar), std::vector<std::string>{"Quorvia-Setup-0.6.0.exe"});

    QV_NEEDS(::QV::Test::missingProgram("sha256sum"));
    std::string iesire;
    ASSERT_EQ(::QV::Test::runCommand("sha256sum '" + r.path.string() + "'", &iesire), 0);
    EXPECT_EQ(iesire.substr(0, 64), planPentru(date).sha256);
}

// Through the real transport from a loopback server: the file equals the plan by `sha256sum`,
// and a 404 leaves nothing behind.
TEST(DownloadInstaller, fromALoopbackServerThroughTheTransport) {
    ::QV::Test::TempDir tmp;
    const std::string date = continutInstalator(3'000'000, 'w');
    ::QV::Test::writeFile(tmp / "sursa.bin", date);
    ::QV::Test::ServerLoopback server(tmp / "server.log");
    ASSERT_GT(server.port(), 0);
    AcBridge::CurlHttpClient client;
    DirectDownload plan = planPentru(date);
    plan.url = server.base() + "/file?p=" + Net::percentEncode((tmp / "sursa.bin").string());
    DownloadProgress progres;
    const fs::path dosar = tmp / "actualizare";
    const DownloadResult r = downloadInstaller(client, plan, dosar, progres);
    ASSERT_EQ(r.kind, DownloadResult::Ok) << r.detail;
    EXPECT_EQ(numeleDinDosar(dosar), std::vector<std::string>{"Quorvia-Setup-0.6.0.exe"});
    QV_NEEDS(::QV::Test::missingProgram("sha256sum"));
    std::string iesire;
    ASSERT_EQ(::QV::Test::runCommand("sha256sum '" + r.path.string() + "'", &iesire), 0);
    EXPECT_EQ(iesire.substr(0, 64), plan.sha256);

    fs::remove(r.path);
    plan.url = server.base() + "/404";
    const DownloadResult nu = downloadInstaller(client, plan, dosar, progres);
    EXPECT_EQ(nu.kind, DownloadResult::Network);
    EXPECT_EQ(nu.detail, "HTTP 404");
    EXPECT_TRUE(numeleDinDosar(dosar).empty());
}

TEST(DownloadInstaller, failuresLeaveNeitherInstallerNorPartial) {
    const std::string date = continutInstalator(100'000);
    struct Caz {
        const char* ce;
        std::function<void(ClientScriptat&, DownloadProgress&)> pregateste;
        DownloadResult::Kind kind;
        std::string detail;
    };
    const Caz cazuri[] = {
        {"one byte too many", [&](ClientScriptat& c, DownloadProgress&) { c.corp = date + "x"; }, DownloadResult::Size,
         "peste marimea anuntata"},
        {"ten bytes short", [&](ClientScriptat& c, DownloadProgress&) { c.corp = date.substr(0, date.size() - 10); },
         DownloadResult::Size, "99990 octeti"},
        {"404", [&](ClientScriptat& c, DownloadProgress&) { c.status = 404; c.corp = "<html>nu</html>"; },
         DownloadResult::Network, "HTTP 404"},
        {"transport", [&](ClientScriptat& c, DownloadProgress&) { c.eroare = "winhttp_send_failed"; },
         DownloadResult::Network, "winhttp_send_failed"},
        {"digest", [&](ClientScriptat& c, DownloadProgress&) { c.corp = continutInstalator(100'000, 'z'); },
         DownloadResult::Checksum, "sha256"},
        {"cancel", [&](ClientScriptat& c, DownloadProgress& p) {
             c.corp = date;
             c.laBucata = [&p](std::size_t i) { if (i == 3) p.cancel.store(true); };
         }, DownloadResult::Cancelled, "anulat"},
    };
    for (const Caz& c : cazuri) {
        ::QV::Test::TempDir tmp;
        ClientScriptat client;
        DownloadProgress progres;
        c.pregateste(client, progres);
        const DownloadResult r = downloadInstaller(client, planPentru(date), tmp.path(), progres);
        EXPECT_EQ(r.kind, c.kind) << c.ce;
        EXPECT_EQ(r.detail, c.detail) << c.ce;
        EXPECT_TRUE(r.path.empty()) << c.ce;
        EXPECT_TRUE(numeleDinDosar(tmp.path()).empty()) << c.ce;
    }
}

TEST(DownloadInstaller, reusesAVerifiedFileWithoutAnyRequest) {
    ::QV::Test::TempDir tmp;
    const std::string date = continutInstalator(5000);
    ::QV::Test::writeFile(tmp / "Quorvia-Setup-0.6.0.exe", date);
    ::QV::Test::writeFile(tmp / "Quorvia-Setup-0.5.0.exe", "old");
    ClientScriptat client;
    DownloadProgress progres;
    const DownloadResult r = downloadInstaller(client, planPentru(date), tmp.path(), progres);
    EXPECT_EQ(r.kind, DownloadResult::Ok);
    EXPECT_TRUE(r.reused);
    EXPECT_EQ(client.cereri, 0);
    EXPECT_EQ(progres.bytes.load(), 5000u);
    EXPECT_EQ(numeleDinDosar(tmp.path()), (std::vector<std::string>{"Quorvia-Setup-0.5.0.exe", "Quorvia-Setup-0.6.0.exe"}));
}

// Before a new download only this flow's own plain files go: never other files, never a folder's
// contents, never a link's target.
TEST(DownloadInstaller, removesOnlyItsOwnFilesBeforeDownloading) {
    ::QV::Test::TempDir tmp;
    const fs::path dosar = tmp / "actualizare";
    const fs::path altundeva = tmp / "altundeva";
    fs::create_directories(dosar / "Quorvia-Setup-sub.exe");
    fs::create_directories(altundeva);
    ::QV::Test::writeFile(dosar / "Quorvia-Setup-sub.exe" / "in.txt", "x");
    ::QV::Test::writeFile(dosar / "Quorvia-Setup-0.6.0.exe", "wrong size");
    ::QV::Test::writeFile(dosar / "Quorvia-Setup-0.5.0.exe", "old");
    ::QV::Test::writeFile(dosar / "Quorvia-Setup-0.6.0.exe.partial", "left over");
    ::QV::Test::writeFile(dosar / "notite.txt", "mine");
    ::QV::Test::writeFile(altundeva / "Quorvia-Setup-0.4.0.exe", "target");
    fs::create_symlink(altundeva / "Quorvia-Setup-0.4.0.exe", dosar / "Quorvia-Setup-0.4.0.exe");

    const std::string date = continutInstalator(1000);
    ClientScriptat client;
    client.corp = date;
    DownloadProgress progres;
    ASSERT_EQ(downloadInstaller(client, planPentru(date), dosar, progres).kind, DownloadResult::Ok);
    EXPECT_EQ(numeleDinDosar(dosar), (std::vector<std::string>{"Quorvia-Setup-0.4.0.exe", "Quorvia-Setup-0.6.0.exe",
                                                       "Quorvia-Setup-sub.exe", "notite.txt"}));
    EXPECT_TRUE(fs::exists(dosar / "Quorvia-Setup-sub.exe" / "in.txt"));
    EXPECT_EQ(::QV::Test::readText(altundeva / "Quorvia-Setup-0.4.0.exe"), "target");

    // A download folder that is itself a link is never emptied.
    const fs::path legat = tmp / "legat";
    fs::create_directory_symlink(altundeva, legat);
    ::QV::Test::writeFile(altundeva / "Quorvia-Setup-0.3.0.exe", "kept");
    ASSERT_EQ(downloadInstaller(client, planPentru(date), legat, progres).kind, DownloadResult::Ok);
    EXPECT_TRUE(fs::exists(altundeva / "Quorvia-Setup-0.3.0.exe"));
}

TEST(DownloadInstaller, refusesAFolderItCannotMakeAndANameWithAFolder) {
    ::QV::Test::TempDir tmp;
    ::QV::Test::writeFile(tmp / "fisier", "x");
    ClientScriptat client;
    DownloadProgress progres;
    const std::string date = continutInstalator(10);
    DownloadResult r = downloadInstaller(client, planPentru(date), tmp / "fisier" / "sub", progres);
    EXPECT_EQ(r.kind, DownloadResult::FileSystem);
    EXPECT_EQ(r.detail, "create_directories");
    DirectDownload plan = planPentru(date);
    plan.fileName = "../Quorvia-Setup-0.6.0.exe";
    r = downloadInstaller(client, plan, tmp / "d", progres);
    EXPECT_EQ(r.kind, DownloadResult::FileSystem);
    EXPECT_EQ(client.cereri, 0);
}

TEST(FisierulSePotriveste, needsTheSizeTheDigestAndAPlainFile) {
    ::QV::Test::TempDir tmp;
    const std::string date = continutInstalator(3 * 1'048'576 + 7);
    ::QV::Test::writeFile(tmp / "f", date);
    const std::string rezumat = sha256Hex(date);
    EXPECT_TRUE(FisierulSePotriveste(tmp / "f", date.size(), rezumat));
    EXPECT_FALSE(FisierulSePotriveste(tmp / "f", date.size() - 1, rezumat));
    EXPECT_FALSE(FisierulSePotriveste(tmp / "f", date.size(), sha256Hex("altceva")));
    EXPECT_FALSE(FisierulSePotriveste(tmp / "lipsa", date.size(), rezumat));
    std::filesystem::create_symlink(tmp / "f", tmp / "legatura");
    EXPECT_FALSE(FisierulSePotriveste(tmp / "legatura", date.size(), rezumat));
}

// With a pause after every 1,000,000 bytes, a 4,000,000-byte download in chunks of 400,000 pauses
// before passing on the third, fifth, eighth and tenth chunks.
TEST(TransportIncetinit, pausesAfterEveryMillionBytes) {
    using Ceas = std::chrono::steady_clock;
    constexpr auto kPauza = std::chrono::milliseconds(150);
    ClientScriptat client;
    client.corp = std::string(4'000'000, 'a');
    client.bucata = 400'000;
    std::vector<Ceas::time_point> inainte, dupa;
    client.laBucata = [&](std::size_t) { inainte.push_back(Ceas::now()); };
    TransportIncetinit incet(client, static_cast<std::int32_t>(kPauza.count()));
    Net::HttpDownloadSink sink;
    sink.onChunk = [&](const std::uint8_t*, std::size_t) {
        dupa.push_back(Ceas::now());
        return true;
    };
    const Net::HttpResponse r = incet.download("https://s.example/x", {}, sink);
    EXPECT_TRUE(r.ok);
    ASSERT_EQ(dupa.size(), 10u);
    std::vector<std::size_t> cuPauza;
    for (std::size_t i = 0; i < dupa.size(); ++i)
        if (dupa[i] - inainte[i] >= kPauza) cuPauza.push_back(i + 1);
    EXPECT_EQ(cuPauza, (std::vector<std::size_t>{3, 5, 8, 10}));
}

}  // namespace
}  // namespace QV::Core::GisApi
