#include "addon/net/CheiPlatforma.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "addon/net/IdentityHttpClient.hpp"
#include "addon/net/PlanuriPeRetea.hpp"
#include "support/TestSupport.hpp"

namespace QV::Addon::Svc {
namespace {

using Core::GisApi::FelRaspuns;
using Core::GisApi::RaspunsPlan;
namespace T = ::QV::Test;

constexpr const char* kBiletCheiBun = R"({"bilet":"h.e30.s","nimbara":"https://nimbara.test","expira":"2030-01-01T00:00:00Z"})";
const std::string kCheieAsistentProba(24, 'K');

RaspunsPlan raspunsCheie(FelRaspuns fel, std::string corp = {}) {
    RaspunsPlan r;
    r.fel = fel;
    r.status = fel == FelRaspuns::Ok ? 200 : 0;
    r.corp = std::move(corp);
    return r;
}

// What the fake services answer and what they were asked, shared by the clients the makers hand out.
struct ScenaChei {
    bool clientPlanuri = true;
    bool fabricaNimbaraChei = true;
    bool clientNimbara = true;
    RaspunsPlan bilet = raspunsCheie(FelRaspuns::Ok, kBiletCheiBun);
    RaspunsPlan cheie = raspunsCheie(FelRaspuns::Ok);
    int cereriBilet = 0;
    std::vector<std::string> adreseNimbara;
    std::vector<std::string> tokenuriNimbara;
};

class PlanuriCuBilet final : public Core::GisApi::IClientPlanuri {
public:
    explicit PlanuriCuBilet(ScenaChei& s) : s_(s) {}
    RaspunsPlan lista(const std::string&) override { return {}; }
    RaspunsPlan trimiteSchimbarile(const std::string&, const std::string&) override { return {}; }
    RaspunsPlan sterge(const std::string&) override { return {}; }
    RaspunsPlan porneste(const std::string&) override { return {}; }
    RaspunsPlan puneLucrarea(const std::string&, const std::optional<std::string>&) override { return {}; }
    RaspunsPlan ceBilet() override {
        ++s_.cereriBilet;
        return s_.bilet;
    }

private:
    ScenaChei& s_;
};

class NimbaraCuChei final : public Core::GisApi::IClientNimbara {
public:
    explicit NimbaraCuChei(ScenaChei& s) : s_(s) {}
    RaspunsPlan lucrari(const std::string&) override { return {}; }
    RaspunsPlan creeazaLucrare(const std::string&, const std::string&, const std::string&, const std::string&,
                               const std::string&) override {
        return {};
    }
    RaspunsPlan cheieRandare(const std::string& token) override {
        s_.tokenuriNimbara.push_back("randare " + token);
        return s_.cheie;
    }
    RaspunsPlan cheieAsistent(const std::string& token) override {
        s_.tokenuriNimbara.push_back("asistent " + token);
        return s_.cheie;
    }

private:
    ScenaChei& s_;
};

FabricaClientPlanuri fabricaPlanuriChei(ScenaChei& s) {
    return [&s]() -> std::unique_ptr<Core::GisApi::IClientPlanuri> {
        if (!s.clientPlanuri) return nullptr;
        return std::make_unique<PlanuriCuBilet>(s);
    };
}

FabricaClientNimbara fabricaNimbaraChei(ScenaChei& s) {
    if (!s.fabricaNimbaraChei) return {};
    return [&s](const std::string& adresa) -> std::unique_ptr<Core::GisApi::IClientNimbara> {
        s.adreseNimbara.push_back(adresa);
        if (!s.clientNimbara) return nullptr;
        return std::make_unique<NimbaraCuChei>(s);
    };
}

TEST(CheiPlatforma, eachFailureStopsWhereItHappensWithItsCode) {
    struct Case {
        const char* ce;
        void (*pregateste)(ScenaChei&);
        std::int32_t cod;
        int cereriBilet;
        std::size_t cereriNimbara;  // platform clients asked for
        std::size_t cereriCheie;
    };
    const Case cases[] = {
        {"nobody signed in", [](ScenaChei& s) { s.clientPlanuri = false; }, 3, 0, 0, 0},
        {"no platform maker", [](ScenaChei& s) { s.fabricaNimbaraChei = false; }, 12, 0, 0, 0},
        {"ticket unreachable", [](ScenaChei& s) { s.bilet = raspunsCheie(FelRaspuns::Retea); }, 2, 1, 0, 0},
        {"ticket expired", [](ScenaChei& s) { s.bilet = raspunsCheie(FelRaspuns::BiletExpirat); }, 13, 1, 0, 0},
        {"over the plan limit", [](ScenaChei& s) { s.bilet = raspunsCheie(FelRaspuns::LimitaPlanului); }, 12, 1, 0, 0},
        {"answer without a ticket", [](ScenaChei& s) { s.bilet = raspunsCheie(FelRaspuns::Ok, R"({"nimbara":"https://n"})"); },
         12, 1, 0, 0},
        {"answer that is no JSON", [](ScenaChei& s) { s.bilet = raspunsCheie(FelRaspuns::Ok, "<html>"); }, 12, 1, 0, 0},
        {"no client for the platform", [](ScenaChei& s) { s.clientNimbara = false; }, 12, 1, 1, 0},
        {"platform refuses the ticket", [](ScenaChei& s) { s.cheie = raspunsCheie(FelRaspuns::Neautorizat); }, 3, 1, 1, 1},
        {"platform unreachable", [](ScenaChei& s) { s.cheie = raspunsCheie(FelRaspuns::Retea); }, 2, 1, 1, 1},
        {"key failing the checks", [](ScenaChei& s) { s.cheie = raspunsCheie(FelRaspuns::Ok, R"({"cheie":"scurt"})"); }, 12, 1,
         1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ce);
        ScenaChei randare;
        c.pregateste(randare);
        const CheieRandareCitita r = CitesteCheiaRandarii(fabricaPlanuriChei(randare), fabricaNimbaraChei(randare));
        EXPECT_EQ(c.cod, r.cod);
        EXPECT_EQ("", r.cheie);
        EXPECT_EQ("", r.url);
        EXPECT_EQ(c.cereriBilet, randare.cereriBilet);
        EXPECT_EQ(c.cereriNimbara, randare.adreseNimbara.size());
        EXPECT_EQ(c.cereriCheie, randare.tokenuriNimbara.size());

        ScenaChei asistent;
        c.pregateste(asistent);
        const CheieAsistentCitita a = CitesteCheiaAsistentului(fabricaPlanuriChei(asistent), fabricaNimbaraChei(asistent));
        EXPECT_EQ(c.cod, a.cod);
        EXPECT_EQ("", a.cheie);
        EXPECT_EQ("", a.model);
        EXPECT_EQ("", a.baza);
        EXPECT_EQ(c.cereriCheie, asistent.tokenuriNimbara.size());
    }
    // Without any maker at all nothing is asked either.
    EXPECT_EQ(3, CitesteCheiaRandarii({}, {}).cod);
}

TEST(CheiPlatforma, theTicketGoesToThePlatformItNamesAndTheKeysComeBackChecked) {
    ScenaChei s;
    s.cheie = raspunsCheie(FelRaspuns::Ok, R"({"cheie":"abc.DEF_12","url":"https://r.test/x"})");
    const CheieRandareCitita r = CitesteCheiaRandarii(fabricaPlanuriChei(s), fabricaNimbaraChei(s));
    EXPECT_EQ(0, r.cod);
    EXPECT_EQ("abc.DEF_12", r.cheie);
    EXPECT_EQ("https://r.test/x", r.url);
    EXPECT_EQ(std::vector<std::string>{"https://nimbara.test"}, s.adreseNimbara);
    EXPECT_EQ(std::vector<std::string>{"randare h.e30.s"}, s.tokenuriNimbara);

    struct Case {
        const char* corp;
        const char* model;
        const char* baza;
    };
    // A model or address failing the checks only empties that field.
    const Case cases[] = {
        {R"({"cheie":"KKKKKKKKKKKKKKKKKKKKKKKK","model":"m-1.2","baza":"https://m.test/v1//"})", "m-1.2",
         "https://m.test/v1"},
        {R"({"cheie":"KKKKKKKKKKKKKKKKKKKKKKKK","model":"Model Mare","baza":"https://m.test"})", "", "https://m.test"},
        {R"({"cheie":"KKKKKKKKKKKKKKKKKKKKKKKK","model":"m","baza":"http://m.test"})", "m", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.corp);
        ScenaChei a;
        a.cheie = raspunsCheie(FelRaspuns::Ok, c.corp);
        const CheieAsistentCitita k = CitesteCheiaAsistentului(fabricaPlanuriChei(a), fabricaNimbaraChei(a));
        EXPECT_EQ(0, k.cod);
        EXPECT_EQ(kCheieAsistentProba, k.cheie);
        EXPECT_EQ(c.model, k.model);
        EXPECT_EQ(c.baza, k.baza);
        EXPECT_EQ(std::vector<std::string>{"asistent h.e30.s"}, a.tokenuriNimbara);
    }
}

// The real clients over the real transport: a loopback stand-in of the plans service whose ticket
// names a TLS stand-in of the platform.
class CheiPlatformaPeRetea : public T::PlanuriPeRetea {
protected:
    FabricaClientPlanuri planuri(std::string sufix = {}) {
        return [this, sufix] {
            return std::make_unique<Core::GisApi::PlanuriClient>(identitate_, planuri_->base() + sufix, "T", "m-1");
        };
    }
    FabricaClientNimbara nimbara() {
        return [this](const std::string& adresa) {
            return std::make_unique<Core::GisApi::NimbaraClient>(transport_, adresa);
        };
    }

    Core::GisApi::IdentityHttpClient identitate_{
        transport_, [] { return Core::GisApi::IdentityHeaders("0.5.41", Core::GisApi::PlatformName(), 27, 0); }};
};

TEST_F(CheiPlatformaPeRetea, bothKeysComeThroughTheTicket) {
    const CheieRandareCitita r = CitesteCheiaRandarii(planuri(), nimbara());
    EXPECT_EQ(0, r.cod);
    EXPECT_EQ("abc.DEF_12", r.cheie);
    EXPECT_EQ("https://127.0.0.1:9/r", r.url);
    const CheieAsistentCitita a = CitesteCheiaAsistentului(planuri(), nimbara());
    EXPECT_EQ(0, a.cod);
    EXPECT_EQ(kCheieAsistentProba, a.cheie);
    EXPECT_EQ("m-1.2", a.model);
    EXPECT_EQ("https://127.0.0.1:9/v1", a.baza);

    const auto bilete = planuri_->requests();
    ASSERT_EQ(2u, bilete.size());
    for (const auto& b : bilete) {
        EXPECT_EQ("POST", b["method"]);
        EXPECT_EQ("/nimbara/bilet", b["path"]);
    }
    // The platform gets the ticket alone: not the account's token, the machine or the add-on's identity.
    const auto chei = platforma_->requests();
    ASSERT_EQ(2u, chei.size());
    EXPECT_EQ("/api/quorvia/randare/cheie", chei[0]["path"]);
    EXPECT_EQ("/api/quorvia/asistent/cheie", chei[1]["path"]);
    for (const auto& c : chei) {
        const auto antete = T::headersSent(c);
        ASSERT_FALSE(antete.empty());
        EXPECT_EQ("Authorization", antete[0].name);
        EXPECT_TRUE(antete[0].value.starts_with("Bearer h.")) << antete[0].value;
        for (const auto& h : antete) {
            EXPECT_FALSE(h.name.starts_with("X-QV")) << h.name;
            EXPECT_NE("Bearer T", h.value);
        }
    }
}

TEST_F(CheiPlatformaPeRetea, aRefusedTicketAsksNothingOfThePlatform) {
    EXPECT_EQ(13, CitesteCheiaRandarii(planuri("/e401.bilet_expirat"), nimbara()).cod);
    EXPECT_EQ(14, CitesteCheiaAsistentului(planuri("/e403.cont_necunoscut"), nimbara()).cod);
    EXPECT_TRUE(platforma_->requests().empty());
}

}  // namespace
}  // namespace QV::Addon::Svc
