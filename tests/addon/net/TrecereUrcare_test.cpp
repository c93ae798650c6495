#include "addon/net/urcare/TrecereUrcare.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "acbridge/web/CurlHttpClient.hpp"
#include "acbridge/web/ServerLoopback.hpp"
#include "store/SqliteDb.hpp"
#include "support/CrossCheck.hpp"
#include "support/TestSupport.hpp"

namespace QV::Core::Nimbara {
namespace {

namespace Symbology = Export::Symbology;
namespace T = ::QV::Test;
using nlohmann::json;
using Stare = StareUrcare::Stare;

constexpr const char* kPlanTrecere = "0f8fad5b-d9cb-469f-a165-70867728950e";

// "e0007": ids that sort as their numbers do.
std::string idTrecere(int n) {
    std::string t = std::to_string(n);
    return "e" + std::string(4 - std::min<std::size_t>(4, t.size()), '0') + t;
}

ElementUrcare elementTrecere(const std::string& id, const std::string& umplere = "#112233",
                             std::vector<std::string> propozitii = {"Regula 1."}) {
    ElementUrcare e;
    e.id = id;
    e.strat = "ZFPropusa";
    e.geometrie = {1, 2, 3, 4};
    e.atribute = json{{"Cod_ZF", "L1"}};
    e.eticheta = "L1";
    e.stil = {umplere, "#000000", "plina"};
    e.propozitii = std::move(propozitii);
    e.c = Symbology::sha256Hex(id);
    return e;
}

HartaElemente planDe(int n) {
    HartaElemente h;
    for (int i = 1; i <= n; ++i) h[idTrecere(i)] = elementTrecere(idTrecere(i));
    return h;
}

ElementeUrcate digestiile(const HartaElemente& h) {
    ElementeUrcate d;
    for (const auto& [id, e] : h) d[id] = Symbology::styleJson(e);
    return d;
}

std::vector<std::string> idurile(int de, int pana) {
    std::vector<std::string> ids;
    for (int i = de; i <= pana; ++i) ids.push_back(idTrecere(i));
    return ids;
}

TEST(PlanSchimbari, sortsEachElementIntoOneList) {
    const HartaElemente vechi = planDe(6);
    HartaElemente nou = vechi;
    nou[idTrecere(1)].c = std::string(64, 'f');             // content: whole
    nou[idTrecere(2)].stil.umplere = "#FFFFFF";             // style only
    nou[idTrecere(3)].propozitii = {"Regula 2."};           // sentences only
    nou[idTrecere(4)].stil.contur = "#FF0000";              // both: style now, sentences later
    nou[idTrecere(4)].propozitii = {};
    nou[idTrecere(5)].c = std::string(64, 'e');             // content and style: whole
    nou[idTrecere(5)].stil.linie = "";
    nou[idTrecere(7)] = elementTrecere(idTrecere(7));       // new
    nou.erase(idTrecere(6));                                // gone
    const Schimbari s = PlanSchimbari(digestiile(nou), digestiile(vechi), false);
    EXPECT_EQ(s.whole, (std::vector<std::string>{idTrecere(1), idTrecere(5), idTrecere(7)}));
    EXPECT_EQ(s.stil, (std::vector<std::string>{idTrecere(2), idTrecere(4)}));
    EXPECT_EQ(s.propozitii, std::vector<std::string>{idTrecere(3)});
    EXPECT_EQ(s.sterge, std::vector<std::string>{idTrecere(6)});
    EXPECT_EQ(s.propozitiiAmanate, 1u);
    EXPECT_FALSE(s.stergeriOprite);
}

TEST(PlanSchimbari, holdsBackLargeDeletionsUntilConfirmed) {
    struct Case {
        int cached;
        int local;  // the first `local` cached elements are still in the plan
        bool confirmed;
        bool held;
    };
    const Case cases[] = {
        {200, 149, false, false},  // 51 of 200: not more than half
        {100, 49, false, true},    // 51 of 100
        {100, 49, true, false},
        {60, 10, false, false},    // 50: not more than 50
        {120, 0, false, true},     // the plan emptied
        {120, 0, true, false},
        {40, 0, false, false},
        {102, 51, false, false},   // 51 of 102: exactly half
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cached) + "/" + std::to_string(c.local));
        const ElementeUrcate cache = digestiile(planDe(c.cached));
        const ElementeUrcate locale = digestiile(planDe(c.local));
        const Schimbari s = PlanSchimbari(locale, cache, c.confirmed);
        const auto n = static_cast<std::uint64_t>(c.cached - c.local);
        EXPECT_EQ(s.stergeriOprite, c.held);
        EXPECT_EQ(s.numarStergeriOprite, c.held ? n : 0u);
        EXPECT_EQ(s.sterge, c.held ? std::vector<std::string>{} : idurile(c.local + 1, c.cached));
        EXPECT_TRUE(s.whole.empty() && s.stil.empty() && s.propozitii.empty());
    }
}

TEST(ElementeServerCunoscute, keepsListedLocalIdsWithTheServiceDigests) {
    const ElementeUrcate locale = digestiile(planDe(3));
    const std::vector<ElementPlan> lista = {
        {idTrecere(1), "c1", "s1", "p1"}, {"strain", "c", "s", "p"}, {idTrecere(3), "x", "x", "x"},
        {idTrecere(3), "c3", "s3", "p3"}};
    const ElementeUrcate asteptat = {{idTrecere(1), {"c1", "s1", "p1"}}, {idTrecere(3), {"c3", "s3", "p3"}}};
    EXPECT_EQ(ElementeServerCunoscute(locale, lista), asteptat);
}

std::size_t marimeElement(const HartaElemente& h, const std::string& id) { return MarimeJson(JsonElement(h.at(id))); }

TEST(ImparteInBucati, cutsAtTheRecordAndByteBounds) {
    HartaElemente h = planDe(800);
    Schimbari stil;
    stil.stil = idurile(1, 800);
    const auto bucati = ImparteInBucati(stil, h);
    ASSERT_EQ(bucati.size(), 2u);
    EXPECT_EQ(bucati[0].stil, idurile(1, 500));
    EXPECT_EQ(bucati[1].stil, idurile(501, 800));
    EXPECT_FALSE(bucati[0].ultima);
    EXPECT_TRUE(bucati[1].ultima);
    EXPECT_TRUE(bucati[0].whole.empty() && bucati[1].whole.empty());

    EXPECT_TRUE(ImparteInBucati(Schimbari{}, h).empty());

    // Records of every list share a piece, in the order whole, style, sentences, deletions; a
    // piece is closed only before a record that would take it past the byte bound.
    Schimbari toate;
    toate.whole = {idTrecere(1), idTrecere(2)};
    toate.stil = {idTrecere(3)};
    toate.propozitii = {idTrecere(4)};
    toate.sterge = {"sters-1", "sters-2"};
    const std::size_t doua = marimeElement(h, idTrecere(1)) + marimeElement(h, idTrecere(2));
    const std::size_t stilMarime = MarimeJson(JsonStil(idTrecere(3), h.at(idTrecere(3))));
    const std::size_t propMarime = MarimeJson(JsonPropozitii(idTrecere(4), h.at(idTrecere(4))));
    const std::size_t tot = doua + stilMarime + propMarime + 2 * 10;
    EXPECT_EQ(ImparteInBucati(toate, h, 500, tot), (std::vector<Bucata>{{toate.whole, toate.stil, toate.propozitii,
                                                                         toate.sterge, true}}));
    EXPECT_EQ(ImparteInBucati(toate, h, 500, tot - 1),
              (std::vector<Bucata>{{toate.whole, toate.stil, toate.propozitii, {"sters-1"}, false},
                                   {{}, {}, {}, {"sters-2"}, true}}));
    EXPECT_EQ(ImparteInBucati(toate, h, 3, tot),
              (std::vector<Bucata>{{toate.whole, toate.stil, {}, {}, false},
                                   {{}, {}, toate.propozitii, toate.sterge, true}}));

    // A record over the byte bound travels alone, between its neighbours.
    h[idTrecere(2)].atribute["Mare"] = std::string(3 * 1024 * 1024, 'x');
    Schimbari mare;
    mare.whole = idurile(1, 3);
    EXPECT_EQ(ImparteInBucati(mare, h), (std::vector<Bucata>{{{idTrecere(1)}, {}, {}, {}, false},
                                                            {{idTrecere(2)}, {}, {}, {}, false},
                                                            {{idTrecere(3)}, {}, {}, {}, true}}));
}

// One answer of the scripted plans service.
json raspunsServer(int status, json corp = json::object(), std::vector<std::pair<std::string, std::string>> antete = {}) {
    json a{{"status", status}, {"body", std::move(corp)}, {"headers", json::array()}};
    for (auto& [k, v] : antete) a["headers"].push_back({k, v});
    return a;
}

// A pass against a loopback plans service that answers from a script, through the real
// transport and client, with the plan's cache in a temporary folder.
class TrecereLaServer : public ::testing::Test {
protected:
    void SetUp() override {
        QV_NEEDS(T::missingPython(""));
        auto db = BazaUrcare::deschide(dir_.path() / "nimbara" / (std::string(kPlanTrecere) + ".sqlite"));
        ASSERT_TRUE(db) << db.error().message;
        db_ = *db;
        pregatire_.planId = kPlanTrecere;
        pregatire_.numeProiect = "Casa.pln";
        optiuni_.idTrecere = [this] { return "11111111-2222-4333-8444-55555555555" + std::to_string(++drumuri_ % 10); };
    }

    // Starts the service with this script (restarting it if one runs).
    void porneste(const json& script = json::object()) {
        server_.reset();
        ++servere_;
        const auto fisier = dir_.path() / ("script-" + std::to_string(servere_) + ".json");
        T::writeFile(fisier, script.dump());
        server_ = std::make_unique<T::ServerLoopback>(
            dir_.path() / ("server-" + std::to_string(servere_) + ".log"),
            std::vector<std::string>{"--script", fisier.string()}, "tests/addon/net/server_trecere.py");
        ASSERT_NE(0, server_->port());
        client_ = std::make_unique<GisApi::PlanuriClient>(transport_, server_->base(), "T", "");
    }

    RezultatTrecere trece(const HartaElemente& h) { return TrecereUrcare(pregatire_, h, *db_, *client_, optiuni_); }

    ElementeUrcate cache() {
        auto r = BazaUrcare::citesteTot(*db_);
        EXPECT_TRUE(r) << r.error().message;
        return r ? *r : ElementeUrcate{};
    }

    // The batches the service received, parsed, in order.
    std::vector<json> loturi() const {
        std::vector<json> out;
        for (const json& r : server_->requests())
            if (r["method"] == "POST") out.push_back(json::parse(r["body"].get<std::string>()));
        return out;
    }

    static std::vector<std::string> iduriDin(const json& lista) {
        std::vector<std::string> ids;
        for (const json& r : lista) ids.push_back(r.is_string() ? r.get<std::string>() : r["id"].get<std::string>());
        return ids;
    }

    T::TempDir dir_;
    std::shared_ptr<Store::SqliteDb> db_;
    std::unique_ptr<T::ServerLoopback> server_;
    AcBridge::CurlHttpClient transport_;
    std::unique_ptr<GisApi::PlanuriClient> client_;
    PregatireTrecere pregatire_;
    OptiuniTrecere optiuni_;
    int drumuri_ = 0;
    int servere_ = 0;
};

TEST_F(TrecereLaServer, firstPassOfANewPlanSendsEverythingInOneBatch) {
    porneste();
    const HartaElemente h = planDe(3);
    const RezultatTrecere r = trece(h);
    EXPECT_EQ(r.stare, Stare::LaZi);
    EXPECT_EQ(r.trimise, 3u);
    EXPECT_EQ(r.total, 3u);
    EXPECT_FALSE(r.reincearcaDupaSec);
    EXPECT_FALSE(r.maiUrmeaza);

    const auto cereri = server_->requests();
    ASSERT_EQ(cereri.size(), 2u);
    EXPECT_EQ(cereri[0]["method"], "GET");
    EXPECT_EQ(cereri[0]["path"], std::string("/planuri/") + kPlanTrecere + "/lista");
    EXPECT_EQ(cereri[1]["path"], std::string("/planuri/") + kPlanTrecere + "/schimbari");
    // The batch is the payload's own text for the piece, byte for byte.
    const Bucata bucata{idurile(1, 3), {}, {}, {}, true};
    const auto asteptat = JsonBucata(bucata, 1, {"11111111-2222-4333-8444-555555555551", "Casa.pln", false, ""}, h);
    ASSERT_TRUE(asteptat);
    EXPECT_EQ(cereri[1]["body"].get<std::string>(), *asteptat);
    EXPECT_EQ(cache(), digestiile(h));

    // The cache file the pass wrote is sound to SQLite's own shell.
    QV_NEEDS(T::missingProgram("sqlite3"));
    std::string iesire;
    const auto fisier = dir_.path() / "nimbara" / (std::string(kPlanTrecere) + ".sqlite");
    ASSERT_EQ(0, T::runCommand("sqlite3 '" + fisier.string() + "' 'PRAGMA integrity_check;' 'SELECT count(*) FROM elemente;'",
                               &iesire));
    EXPECT_EQ(iesire, "ok\n3\n");
}

// Every list in one batch, a Teamwork author and texts beyond ASCII: the batch the service gets is
// the payload's own text for the piece, byte for byte.
TEST_F(TrecereLaServer, theBatchIsThePayloadsTextForThePiece) {
    porneste();
    HartaElemente h = planDe(5);
    ASSERT_TRUE(BazaUrcare::scrieTot(*db_, digestiile(h)));
    h.erase(idTrecere(5));
    h[idTrecere(1)].c = std::string(64, '0');
    h[idTrecere(1)].denumire = "Locuințe „mici”";
    h[idTrecere(2)].stil.umplere = "#ABCDEF";
    h[idTrecere(3)].propozitii = {"Înălțimea maximă: 10 m.", "POT 35%"};
    pregatire_.numeProiect = "Casă nouă.pln";
    pregatire_.teamwork = true;
    pregatire_.autor = "Ana Ștefănescu";
    const RezultatTrecere r = trece(h);
    EXPECT_EQ(r.stare, Stare::LaZi);
    EXPECT_EQ(r.trimise, 4u);
    const auto cereri = server_->requests();
    ASSERT_EQ(cereri.size(), 1u);
    const Bucata bucata{{idTrecere(1)}, {idTrecere(2)}, {idTrecere(3)}, {idTrecere(5)}, true};
    const auto asteptat = JsonBucata(bucata, 1, {"11111111-2222-4333-8444-555555555551", "Casă nouă.pln", true,
                                                 "Ana Ștefănescu"}, h);
    ASSERT_TRUE(asteptat);
    EXPECT_EQ(cereri[0]["body"].get<std::string>(), *asteptat);
    EXPECT_EQ(cache(), digestiile(h));
}

TEST_F(TrecereLaServer, anEmptyCacheLearnsWhatTheServiceHolds) {
    const HartaElemente h = planDe(3);
    const ElementeUrcate d = digestiile(h);
    json lista = json::array();
    for (int i : {1, 2}) lista.push_back({{"id", idTrecere(i)}, {"c", d.at(idTrecere(i)).c}, {"s", d.at(idTrecere(i)).s},
                                          {"p", d.at(idTrecere(i)).p}});
    lista.push_back({{"id", "alt-calculator"}, {"c", "x"}, {"s", "y"}, {"p", "z"}});
    porneste({{"lista", raspunsServer(200, {{"elemente", lista}})}});
    const RezultatTrecere r = trece(h);
    EXPECT_EQ(r.stare, Stare::LaZi);
    EXPECT_EQ(r.total, 1u);
    const auto b = loturi();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(iduriDin(b[0]["pune"]), std::vector<std::string>{idTrecere(3)});
    EXPECT_EQ(cache(), d);

    // From now on the cache answers: a pass with nothing changed makes no request at all.
    const std::size_t inainte = server_->requests().size();
    const RezultatTrecere cald = trece(h);
    EXPECT_EQ(cald.stare, Stare::LaZi);
    EXPECT_EQ(cald.total, 0u);
    EXPECT_EQ(server_->requests().size(), inainte);
}

TEST_F(TrecereLaServer, aStyleChangeOf800ElementsGoesInTwoBatches) {
    porneste();
    HartaElemente h = planDe(800);
    ASSERT_TRUE(BazaUrcare::scrieTot(*db_, digestiile(h)));
    for (auto& [id, e] : h) e.stil.umplere = "#ABCDEF";
    std::vector<std::pair<std::uint64_t, std::uint64_t>> progres;
    optiuni_.progres = [&](std::uint64_t trimise, std::uint64_t total) { progres.emplace_back(trimise, total); };
    const RezultatTrecere r = trece(h);
    EXPECT_EQ(r.stare, Stare::LaZi);
    EXPECT_EQ(r.trimise, 800u);
    EXPECT_EQ(progres, (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{500, 800}, {800, 800}}));
    const auto b = loturi();
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(iduriDin(b[0]["stil"]), idurile(1, 500));
    EXPECT_EQ(iduriDin(b[1]["stil"]), idurile(501, 800));
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(b[i]["bucata"], i + 1);
        EXPECT_EQ(b[i]["complet"], i == 1);
        EXPECT_EQ(b[i]["drum"], b[0]["drum"]);
        EXPECT_TRUE(b[i]["pune"].empty() && b[i]["propozitii"].empty() && b[i]["sterge"].empty());
    }
    EXPECT_EQ(cache(), digestiile(h));
    // The cache already held the plan: the list was never asked for.
    EXPECT_EQ(server_->requests().size(), 2u);
}

TEST_F(TrecereLaServer, theStopFlagEndsThePassBetweenPieces) {
    porneste();
    const HartaElemente h = planDe(1200);
    std::atomic<bool> opreste{false};
    optiuni_.opreste = &opreste;
    optiuni_.progres = [&](std::uint64_t, std::uint64_t) { opreste = true; };
    const RezultatTrecere r = trece(h);
    EXPECT_EQ(r.stare, Stare::Urca);
    EXPECT_EQ(r.trimise, 500u);
    EXPECT_EQ(r.total, 1200u);
    EXPECT_FALSE(r.maiUrmeaza);
    EXPECT_EQ(loturi().size(), 1u);
    EXPECT_EQ(cache().size(), 500u);

    // The next pass sends only what is still missing.
    opreste = false;
    optiuni_.progres = {};
    const RezultatTrecere rest = trece(h);
    EXPECT_EQ(rest.stare, Stare::LaZi);
    EXPECT_EQ(rest.total, 700u);
    EXPECT_EQ(cache(), digestiile(h));
}

// The second of two pieces refused: the first stays recorded, the rest waits for a later pass.
TEST_F(TrecereLaServer, aRefusedPieceKeepsTheAcceptedOnes) {
    struct Case {
        const char* name;
        json answer;
        Stare stare;
        std::optional<std::uint64_t> dupa;
        bool opreste;
        std::optional<ElementRespins> respins;
    };
    const std::vector<Case> cases = {
        {"503 with Retry-After", raspunsServer(503, json::object(), {{"Retry-After", "120"}}), Stare::OpritDeServer, 120,
         false, std::nullopt},
        {"503", raspunsServer(503), Stare::OpritDeServer, 1800, false, std::nullopt},
        {"502", raspunsServer(502), Stare::FaraLegatura, 5, false, std::nullopt},
        {"429", raspunsServer(429, json::object(), {{"Retry-After", "7"}}), Stare::FaraLegatura, 7, false, std::nullopt},
        {"422", raspunsServer(422, {{"error", "element_invalid"}, {"id", idTrecere(507)}, {"motiv", "inel deschis"}}),
         Stare::OpritDeServer, std::nullopt, false, ElementRespins{idTrecere(507), "inel deschis"}},
        {"422 without an id", raspunsServer(422, {{"error", "element_invalid"}, {"id", ""}}), Stare::OpritDeServer,
         std::nullopt, false, std::nullopt},
        {"401", raspunsServer(401, {{"error", "bilet_expirat"}}), Stare::Neconectat, std::nullopt, false, std::nullopt},
        {"403", raspunsServer(403, {{"error", "urcare_oprita_birou"}}), Stare::OpritDeBirou, std::nullopt, false,
         std::nullopt},
        {"404", raspunsServer(404, {{"error", "plan_sters"}}), Stare::NuPrimeste, std::nullopt, true, std::nullopt},
        {"410", raspunsServer(410), Stare::ScosDeColeg, std::nullopt, false, std::nullopt},
        // Unknown to the service while it is sent to: the piece was not taken, so never "LaZi".
        {"404 plan_necunoscut", raspunsServer(404, {{"error", "plan_necunoscut"}}), Stare::OpritDeServer, std::nullopt,
         false, std::nullopt},
    };
    const HartaElemente h = planDe(600);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(BazaUrcare::golesteElementele(*db_));
        porneste({{"schimbari", json::array({raspunsServer(200), c.answer})}});
        const RezultatTrecere r = trece(h);
        EXPECT_EQ(r.stare, c.stare);
        EXPECT_EQ(r.reincearcaDupaSec, c.dupa);
        EXPECT_EQ(r.opreste, c.opreste);
        EXPECT_EQ(r.respins, c.respins);
        EXPECT_EQ(r.trimise, 500u);
        EXPECT_EQ(r.total, 600u);
        EXPECT_FALSE(r.maiUrmeaza);
        EXPECT_EQ(loturi().size(), 2u);
        const ElementeUrcate rows = cache();
        EXPECT_EQ(rows.size(), 500u);
        EXPECT_TRUE(rows.contains(idTrecere(500)) && !rows.contains(idTrecere(501)));
    }
}

TEST_F(TrecereLaServer, aFailedListEndsBeforeAnythingIsSent) {
    struct Case {
        json answer;
        int faraLegatura;
        Stare stare;
        std::optional<std::uint64_t> dupa;
    };
    const Case cases[] = {
        {raspunsServer(502), 0, Stare::FaraLegatura, 5},
        {raspunsServer(504), 3, Stare::FaraLegatura, 300},
        {raspunsServer(503, json::object(), {{"Retry-After", "30"}}), 0, Stare::OpritDeServer, 30},
        {raspunsServer(401), 0, Stare::Neconectat, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.dump());
        porneste({{"lista", c.answer}});
        optiuni_.faraLegatura = c.faraLegatura;
        const RezultatTrecere r = trece(planDe(2));
        EXPECT_EQ(r.stare, c.stare);
        EXPECT_EQ(r.reincearcaDupaSec, c.dupa);
        EXPECT_EQ(r.total, 0u);
        EXPECT_EQ(server_->requests().size(), 1u);
        EXPECT_TRUE(cache().empty());
    }
}

// What the upload service does with the results, in a time unit of 100 µs instead of a second:
// wait the delay and run again, count the passes without connection, and run the next pass at
// once when one is due.
struct PasUrcare {
    Stare stare;
    std::optional<std::uint64_t> dupa;
    friend bool operator==(const PasUrcare&, const PasUrcare&) = default;
};

std::vector<PasUrcare> urcaPanaLaCapat(const std::function<RezultatTrecere(int)>& trecere, int maxTreceri = 20) {
    std::vector<PasUrcare> pasi;
    int faraLegatura = 0;
    for (int i = 0; i < maxTreceri; ++i) {
        const RezultatTrecere r = trecere(faraLegatura);
        pasi.push_back({r.stare, r.reincearcaDupaSec});
        faraLegatura = r.stare == Stare::FaraLegatura ? faraLegatura + 1 : 0;
        if (r.maiUrmeaza) continue;
        if (!r.reincearcaDupaSec || r.opreste) break;
        std::this_thread::sleep_for(std::chrono::microseconds(100) * *r.reincearcaDupaSec);
    }
    return pasi;
}

TEST_F(TrecereLaServer, retriesFollowRetryAfterAndTheBackOff) {
    json script = json::array();
    for (int i = 0; i < 5; ++i) script.push_back(raspunsServer(i % 2 ? 504 : 502));
    script.push_back(raspunsServer(429, json::object(), {{"Retry-After", "2"}}));
    script.push_back(raspunsServer(503, json::object(), {{"Retry-After", "3"}}));
    porneste({{"schimbari", script}});
    const HartaElemente h = planDe(3);
    const auto pasi = urcaPanaLaCapat([&](int faraLegatura) {
        optiuni_.faraLegatura = faraLegatura;
        return trece(h);
    });
    const std::vector<PasUrcare> asteptat = {
        {Stare::FaraLegatura, 5},   {Stare::FaraLegatura, 15}, {Stare::FaraLegatura, 60},
        {Stare::FaraLegatura, 300}, {Stare::FaraLegatura, 300}, {Stare::FaraLegatura, 2},
        {Stare::OpritDeServer, 3},  {Stare::LaZi, std::nullopt}};
    EXPECT_EQ(pasi, asteptat);
    EXPECT_EQ(loturi().size(), 8u);
    EXPECT_EQ(cache(), digestiile(h));
}

// An element whose style and sentences both changed sends its style in one pass; that pass asks
// for the next at once, which sends the sentences, and only then is the plan up to date.
TEST_F(TrecereLaServer, deferredSentencesAreSentByTheNextPassAtOnce) {
    struct Case {
        const char* name;
        int sterse;  // cached elements gone from the plan
        Stare capat;
    };
    const Case cases[] = {{"nothing else", 0, Stare::LaZi}, {"with deletions held back", 60, Stare::Intrebare}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        porneste();
        ASSERT_TRUE(BazaUrcare::golesteElementele(*db_));
        HartaElemente h = planDe(100);
        ASSERT_TRUE(BazaUrcare::scrieTot(*db_, digestiile(h)));
        for (int i = 0; i < c.sterse; ++i) h.erase(idTrecere(100 - i));
        h[idTrecere(1)].stil.umplere = "#FFFFFF";
        h[idTrecere(1)].propozitii = {"Regula 1.", "Regula nouă."};

        const RezultatTrecere prima = trece(h);
        EXPECT_EQ(prima.stare, Stare::Urca);
        EXPECT_TRUE(prima.maiUrmeaza);
        EXPECT_EQ(prima.reincearcaDupaSec, std::optional<std::uint64_t>(0));
        EXPECT_EQ(prima.trimise, 1u);
        EXPECT_EQ(prima.stergeriOprite, c.sterse > 0);
        EXPECT_EQ(prima.numarStergeriOprite, static_cast<std::uint64_t>(c.sterse));
        const auto pasi = urcaPanaLaCapat([&](int) { return trece(h); });
        EXPECT_EQ(pasi, (std::vector<PasUrcare>{{c.capat, std::nullopt}}));

        const auto b = loturi();
        ASSERT_EQ(b.size(), 2u);
        EXPECT_EQ(iduriDin(b[0]["stil"]), std::vector<std::string>{idTrecere(1)});
        EXPECT_TRUE(b[0]["propozitii"].empty());
        EXPECT_TRUE(b[1]["stil"].empty());
        EXPECT_EQ(iduriDin(b[1]["propozitii"]), std::vector<std::string>{idTrecere(1)});
        EXPECT_NE(b[0]["drum"], b[1]["drum"]);
        EXPECT_EQ(cache().at(idTrecere(1)), Symbology::styleJson(h.at(idTrecere(1))));

        // Nothing is left: the next pass asks the service nothing.
        const RezultatTrecere gata = trece(h);
        EXPECT_EQ(gata.stare, c.capat);
        EXPECT_FALSE(gata.maiUrmeaza);
        EXPECT_EQ(loturi().size(), 2u);
    }
}

TEST_F(TrecereLaServer, aCacheThatCannotRecordThePieceEndsThePass) {
    porneste();
    const HartaElemente h = planDe(3);
    // A read-only connection to the cache: reading works, recording the accepted piece does not.
    const auto fisier = dir_.path() / "nimbara" / (std::string(kPlanTrecere) + ".sqlite");
    auto citire = Store::SqliteDb::open(fisier, Store::SqliteDb::OpenMode::ReadOnly);
    ASSERT_TRUE(citire) << citire.error().message;
    const RezultatTrecere r = TrecereUrcare(pregatire_, h, *citire, *client_, optiuni_);
    EXPECT_EQ(r.stare, Stare::OpritDeServer);
    EXPECT_FALSE(r.reincearcaDupaSec);
    EXPECT_EQ(r.trimise, 0u);
    EXPECT_EQ(loturi().size(), 1u);
    EXPECT_TRUE(cache().empty());
}

}  // namespace
}  // namespace QV::Core::Nimbara
