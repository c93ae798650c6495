// The upload pass of a plan of 20,000 elements (about 50 MB of batches) to an in-process
// Boost.Beast plans service on loopback, through the libcurl transport and the plans client:
//  - cold: an empty cache, so every element travels (list request, pieces of 500 records / 2 MiB,
//    one cache transaction per piece), against the shell's `curl --data-binary` posting the same
//    batch bytes to the same server in the same run ("cold_vs_curl"; "cold_vs_curl_transfer"
//    against curl's own transfer time, without its reading the file into memory);
//  - warm: nothing changed since, so the pass only hashes and compares and sends nothing, against
//    the cold pass ("warm_vs_cold").

#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <mutex>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "acbridge/web/CurlHttpClient.hpp"
#include "addon/net/PlanuriClient.hpp"
#include "addon/net/urcare/TrecereUrcare.hpp"
#include "store/SqliteDb.hpp"

using namespace QV;
namespace fs = std::filesystem;
namespace Nimbara = Core::Nimbara;

namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

constexpr int kElemente = 20'000;
constexpr int kPuncte = 100;  // vertices of each element's outline
constexpr const char* kPlanBanc = "0f8fad5b-d9cb-469f-a165-70867728950e";

// A plans service that takes every batch: a thread per connection, keep-alive, the plan unknown
// to its list request.
class ServerPlanuriBeast {
public:
    ServerPlanuriBeast() : acceptor_(ioc_, tcp::endpoint(net::ip::address_v4::loopback(), 0)) {
        accepta_ = std::thread([this] { accepta(); });
    }
    ~ServerPlanuriBeast() {
        {
            std::lock_guard lock(mutex_);
            oprit_ = true;
            for (int fd : conexiuni_) ::shutdown(fd, SHUT_RDWR);
            ::shutdown(acceptor_.native_handle(), SHUT_RDWR);
        }
        accepta_.join();
        for (std::thread& t : servire_) t.join();
    }
    std::uint16_t port() const { return acceptor_.local_endpoint().port(); }
    std::string baza() const { return "http://127.0.0.1:" + std::to_string(port()); }
    std::uint64_t octetiPrimiti() const { return primiti_; }

private:
    void accepta() {
        for (;;) {
            tcp::socket socket(ioc_);
            boost::system::error_code ec;
            acceptor_.accept(socket, ec);
            std::lock_guard lock(mutex_);
            if (ec || oprit_) return;
            conexiuni_.push_back(socket.native_handle());
            servire_.emplace_back([this, s = std::move(socket)]() mutable { serveste(std::move(s)); });
        }
    }

    void serveste(tcp::socket socket) {
        beast::flat_buffer buffer;
        for (;;) {
            boost::system::error_code ec;
            // The header through Beast, the body straight from the socket in large reads: the
            // server should cost the pass and the baseline as little as it can.
            http::request_parser<http::empty_body> parser;
            parser.body_limit(std::numeric_limits<std::uint64_t>::max());
            http::read_header(socket, buffer, parser, ec);
            if (ec) break;
            const auto& cerere = parser.get();
            const std::size_t lungime = static_cast<std::size_t>(parser.content_length().value_or(0));
            const std::size_t dinBuffer = std::min(lungime, buffer.size());
            buffer.consume(dinBuffer);
            corp_.resize(lungime - dinBuffer);
            net::read(socket, net::buffer(corp_), ec);
            if (ec) break;
            primiti_ += lungime;
            const std::string tinta(cerere.target().data(), cerere.target().size());
            const bool lista = cerere.method() == http::verb::get && tinta.ends_with("/lista");
            http::response<http::string_body> raspuns{lista ? http::status::not_found : http::status::ok,
                                                      cerere.version()};
            raspuns.set(http::field::content_type, "application/json");
            raspuns.body() = lista ? R"({"error":"plan_necunoscut"})" : R"({"primit":true})";
            raspuns.keep_alive(cerere.keep_alive());
            raspuns.prepare_payload();
            http::write(socket, raspuns, ec);
            if (ec || !cerere.keep_alive()) break;
        }
        boost::system::error_code ec;
        socket.shutdown(tcp::socket::shutdown_both, ec);
        std::lock_guard lock(mutex_);
        std::erase(conexiuni_, socket.native_handle());
    }

    net::io_context ioc_;
    tcp::acceptor acceptor_;
    std::thread accepta_;
    std::mutex mutex_;
    bool oprit_ = false;
    std::vector<int> conexiuni_;
    std::vector<std::thread> servire_;
    std::atomic<std::uint64_t> primiti_{0};
    thread_local static inline std::string corp_;
};

void scrieDouble(std::vector<std::uint8_t>& out, double v) {
    std::uint8_t b[8];
    std::memcpy(b, &v, 8);
    out.insert(out.end(), b, b + 8);
}

void scrieU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A closed ring of `kPuncte` vertices around (x, y), as little-endian WKB.
std::vector<std::uint8_t> poligonWkb(double x, double y) {
    std::vector<std::uint8_t> w = {1};
    scrieU32(w, 3);
    scrieU32(w, 1);
    scrieU32(w, kPuncte);
    for (int i = 0; i < kPuncte; ++i) {
        const double a = 2 * std::numbers::pi * (i % (kPuncte - 1)) / (kPuncte - 1);
        scrieDouble(w, x + 10 * std::cos(a) + 0.001 * i);
        scrieDouble(w, y + 10 * std::sin(a));
    }
    return w;
}

Nimbara::HartaElemente planulBancului() {
    Nimbara::HartaElemente plan;
    for (int i = 0; i < kElemente; ++i) {
        char id[40];
        std::snprintf(id, sizeof id, "7c9e6679-7425-40de-944b-%012d", i);
        Nimbara::ElementUrcare e;
        e.id = id;
        e.strat = "ZFPropusa";
        e.geometrie = poligonWkb(500'000 + 25.0 * (i % 200), 300'000 + 25.0 * (i / 200));
        e.atribute = {{"Cod_ZF", "L1a"}, {"Tip_ZF", "Locuinte individuale"}, {"Suprafata", 314.15 + i},
                      {"Observatii", "zona de locuinte cu regim mic de inaltime, P+1E+M"}};
        e.eticheta = "L1a";
        e.denumire = "Locuinte individuale";
        e.codRegulament = "L1a";
        e.stil = {"#F5D76E", "#000000", "plina"};
        e.propozitii = {"POT maxim 35%.", "CUT maxim 0,9.", "Regim de inaltime maxim P+1E+M, 10 m la cornisa."};
        e.c = Core::Export::Symbology::sha256Hex(id);
        plan.emplace(e.id, std::move(e));
    }
    return plan;
}

std::string drumFix() { return "11111111-2222-4333-8444-555555555555"; }

// The server, the plan and the batch bytes the cold pass sends, for the whole run.
struct Banc {
    fs::path radacina = fs::temp_directory_path() / ("qv-bench-trecere-" + std::to_string(::getpid()));
    ServerPlanuriBeast server;
    Nimbara::HartaElemente plan = planulBancului();
    fs::path loturi = radacina / "loturi.json";
    std::uint64_t octetiLoturi = 0;
    std::size_t numarLoturi = 0;

    Banc() {
        fs::create_directories(radacina);
        Nimbara::ElementeUrcate locale;
        for (const auto& [id, e] : plan) locale[id] = Core::Export::Symbology::styleJson(e);
        const auto bucati = Nimbara::ImparteInBucati(Nimbara::PlanSchimbari(locale, {}, false), plan);
        std::ofstream out(loturi, std::ios::binary);
        for (std::size_t i = 0; i < bucati.size(); ++i) {
            const auto text = Nimbara::JsonBucata(bucati[i], i + 1, {drumFix(), "Casa.pln", false, ""}, plan);
            if (!text) continue;
            out.write(text->data(), static_cast<std::streamsize>(text->size()));
            octetiLoturi += text->size();
        }
        numarLoturi = bucati.size();
    }
    ~Banc() {
        std::error_code ec;
        fs::remove_all(radacina, ec);
    }

    // A cache file of its own, empty.
    std::shared_ptr<Store::SqliteDb> cacheGol(const std::string& nume) {
        const fs::path f = radacina / (nume + ".sqlite");
        std::error_code ec;
        fs::remove(f, ec);
        auto db = Nimbara::BazaUrcare::deschide(f);
        return db ? *db : nullptr;
    }
};

Banc& banc() {
    static Banc b;
    return b;
}

double gCurl = 0, gCurlTransfer = 0, gRece = 0, gCald = 0;

void BM_CurlDataBinary(benchmark::State& state) {
    Banc& b = banc();
    // curl reads the whole file into memory before it sends; its own "time_total" is the transfer
    // alone, a second and stricter baseline.
    const std::string comanda = "curl -s -f -o /dev/null -w '%{time_total}' -H 'Expect:' -H 'Content-Type: application/json' "
                                "--data-binary @'" + b.loturi.string() + "' '" + b.server.baza() + "/planuri/" + kPlanBanc +
                                "/schimbari'";
    double total = 0, transfer = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        FILE* curl = ::popen(comanda.c_str(), "r");
        if (curl == nullptr) return state.SkipWithError("curl does not start");
        char iesire[64] = {};
        const std::size_t n = std::fread(iesire, 1, sizeof iesire - 1, curl);
        const int rc = ::pclose(curl);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (rc != 0 || n == 0) return state.SkipWithError("curl failed");
        transfer += std::strtod(iesire, nullptr);
    }
    gCurl = total / static_cast<double>(state.iterations());
    gCurlTransfer = transfer / static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * b.octetiLoturi));
    state.counters["MB"] = static_cast<double>(b.octetiLoturi) / 1e6;
    state.counters["transfer_ms"] = gCurlTransfer * 1e3;
}
BENCHMARK(BM_CurlDataBinary)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

Nimbara::RezultatTrecere trecere(Banc& b, Store::SqliteDb& db, AcBridge::CurlHttpClient& transport) {
    Core::GisApi::PlanuriClient client(transport, b.server.baza(), "T", "");
    Nimbara::PregatireTrecere p;
    p.planId = kPlanBanc;
    p.numeProiect = "Casa.pln";
    Nimbara::OptiuniTrecere o;
    o.idTrecere = drumFix;
    return Nimbara::TrecereUrcare(p, b.plan, db, client, o);
}

void BM_TrecereRece(benchmark::State& state) {
    Banc& b = banc();
    AcBridge::CurlHttpClient transport;
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto db = b.cacheGol("rece");
        state.ResumeTiming();
        if (!db) return state.SkipWithError("the cache does not open");
        const auto t0 = std::chrono::steady_clock::now();
        const auto r = trecere(b, *db, transport);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (r.stare != Nimbara::StareUrcare::Stare::LaZi || r.trimise != static_cast<std::uint64_t>(kElemente))
            return state.SkipWithError("the cold pass did not send the whole plan");
    }
    gRece = total / static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * b.octetiLoturi));
    state.counters["batches"] = static_cast<double>(b.numarLoturi);
}
BENCHMARK(BM_TrecereRece)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TrecereCalda(benchmark::State& state) {
    Banc& b = banc();
    AcBridge::CurlHttpClient transport;
    auto db = b.cacheGol("cald");
    if (!db) return state.SkipWithError("the cache does not open");
    if (trecere(b, *db, transport).trimise != kElemente) return state.SkipWithError("the first pass failed");
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const auto r = trecere(b, *db, transport);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (r.stare != Nimbara::StareUrcare::Stare::LaZi || r.total != 0)
            return state.SkipWithError("the warm pass sent something");
    }
    gCald = total / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TrecereCalda)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_TrecereRapoarte(benchmark::State& state) {
    for (auto _ : state) {
    }
    state.counters["cold_vs_curl"] = gCurl > 0 ? gRece / gCurl : 0;
    state.counters["cold_vs_curl_transfer"] = gCurlTransfer > 0 ? gRece / gCurlTransfer : 0;
    state.counters["warm_vs_cold"] = gRece > 0 ? gCald / gRece : 0;
}
BENCHMARK(BM_TrecereRapoarte)->Iterations(1);

}  // namespace
