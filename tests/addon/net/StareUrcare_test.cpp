#include "addon/net/urcare/StareUrcare.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/Limba.hpp"

namespace QV::Core::Nimbara {
namespace {

using GisApi::FelRaspuns;
using Stare = StareUrcare::Stare;

class StareUrcareInRomana : public ::testing::Test {
protected:
    void TearDown() override { Limba::Seteaza(Limba::kRomana); }
};

TEST(StareUrcare, answersAreClassifiedByStatusAndErrorCode) {
    struct Caz {
        bool raspuns;
        int status;
        const char* corp;
        FelRaspuns fel;
    };
    const Caz cazuri[] = {
        {false, 200, "", FelRaspuns::Retea},
        {true, 0, "", FelRaspuns::Retea},
        {true, 502, R"({"error":"limita_planului"})", FelRaspuns::Retea},
        {true, 504, "", FelRaspuns::Retea},
        {true, 204, "", FelRaspuns::Ok},
        {true, 401, R"({"error":"bilet_expirat"})", FelRaspuns::BiletExpirat},
        {true, 401, R"({"error":"bilet_expirat "})", FelRaspuns::Neautorizat},
        {true, 401, "nu e json", FelRaspuns::Neautorizat},
        {true, 400, R"({"error":"bilet_expirat"})", FelRaspuns::Alta},
        {true, 403, R"({"error":"urcare_oprita_birou"})", FelRaspuns::UrcareOpritaBirou},
        {true, 403, R"({"error":"cont_necunoscut"})", FelRaspuns::ContNecunoscut},
        {true, 403, R"({"error":"limita_planului"})", FelRaspuns::LimitaPlanului},
        {true, 403, R"(["limita_planului"])", FelRaspuns::Alta},
        {true, 404, R"({"error":"plan_necunoscut"})", FelRaspuns::PlanNecunoscut},
        {true, 404, R"({"error":7})", FelRaspuns::NuExista},
        {true, 410, "", FelRaspuns::Disparut},
        {true, 426, "", FelRaspuns::AddonPreaVechi},
        {true, 429, "", FelRaspuns::PreaDes},
        {true, 503, "", FelRaspuns::Indisponibil},
        {true, 500, R"({"error":"plan_necunoscut"})", FelRaspuns::Alta},
        {true, 302, "", FelRaspuns::Alta},
    };
    for (const Caz& c : cazuri)
        EXPECT_EQ(EroareUrcareDin(c.raspuns, c.status, c.corp), c.fel) << c.status << " " << c.corp;

    // The codes the job answers and the router carry.
    EXPECT_EQ(GisApi::CodRaspuns(FelRaspuns::Retea), 2);
    EXPECT_EQ(GisApi::CodRaspuns(FelRaspuns::BiletExpirat), 13);
    EXPECT_EQ(GisApi::CodRaspuns(FelRaspuns::ContNecunoscut), 14);
    EXPECT_EQ(GisApi::CodRaspuns(FelRaspuns::LimitaPlanului), 12);
    EXPECT_EQ(GisApi::CodRaspuns(FelRaspuns::Alta), 12);
}

TEST(StareUrcare, decisionsAndRetryDelays) {
    struct Caz {
        FelRaspuns fel;
        std::optional<std::int32_t> retryAfter;
        int faraLegatura;
        Stare stare;
        std::optional<std::uint64_t> dupa;
        bool opreste;
    };
    const Caz cazuri[] = {
        {FelRaspuns::Ok, std::nullopt, 3, Stare::LaZi, std::nullopt, false},
        {FelRaspuns::PlanNecunoscut, std::nullopt, 0, Stare::LaZi, std::nullopt, false},
        {FelRaspuns::Retea, std::nullopt, 0, Stare::FaraLegatura, 5, false},
        {FelRaspuns::Retea, std::nullopt, 1, Stare::FaraLegatura, 15, false},
        {FelRaspuns::Retea, std::nullopt, 2, Stare::FaraLegatura, 60, false},
        {FelRaspuns::Retea, std::nullopt, 3, Stare::FaraLegatura, 300, false},
        {FelRaspuns::Retea, std::nullopt, 40, Stare::FaraLegatura, 300, false},
        {FelRaspuns::Neautorizat, std::nullopt, 0, Stare::Neconectat, std::nullopt, false},
        {FelRaspuns::BiletExpirat, std::nullopt, 0, Stare::Neconectat, std::nullopt, false},
        {FelRaspuns::ContNecunoscut, std::nullopt, 0, Stare::Neconectat, std::nullopt, false},
        {FelRaspuns::UrcareOpritaBirou, std::nullopt, 0, Stare::OpritDeBirou, std::nullopt, false},
        {FelRaspuns::NuExista, std::nullopt, 0, Stare::NuPrimeste, std::nullopt, true},
        {FelRaspuns::Disparut, std::nullopt, 0, Stare::ScosDeColeg, std::nullopt, false},
        {FelRaspuns::AddonPreaVechi, std::nullopt, 0, Stare::AddonVechi, std::nullopt, false},
        {FelRaspuns::PreaDes, std::nullopt, 0, Stare::FaraLegatura, 60, false},
        {FelRaspuns::Indisponibil, std::nullopt, 0, Stare::OpritDeServer, 1800, false},
        {FelRaspuns::Indisponibil, 120, 0, Stare::OpritDeServer, 120, false},
        {FelRaspuns::Alta, std::nullopt, 0, Stare::OpritDeServer, std::nullopt, false},
        {FelRaspuns::Alta, 30, 0, Stare::OpritDeServer, 30, false},
        {FelRaspuns::LimitaPlanului, std::nullopt, 0, Stare::OpritDeServer, std::nullopt, false},
    };
    for (const Caz& c : cazuri) {
        const RezultatTrecere r = RezultatDinFel(c.fel, c.retryAfter, c.faraLegatura);
        SCOPED_TRACE(static_cast<int>(c.fel));
        EXPECT_EQ(r.stare, c.stare);
        EXPECT_EQ(r.reincearcaDupaSec, c.dupa);
        EXPECT_EQ(r.opreste, c.opreste);
        EXPECT_EQ(r.trimise + r.total + r.numarStergeriOprite, 0u);
        EXPECT_FALSE(r.respins);
    }
    // The decision itself takes the attempt number as given.
    EXPECT_EQ(DecizieDupaFel(FelRaspuns::Retea, 1).reincearcaDupaSec, 5u);
    EXPECT_EQ(DecizieDupaFel(FelRaspuns::Retea, 0).reincearcaDupaSec, 5u);
    EXPECT_EQ(DecizieDupaFel(FelRaspuns::Retea, 4).reincearcaDupaSec, 300u);
}

TEST(StareUrcare, namesRoundTripCaseSensitively) {
    for (int v = 0; v <= 12; ++v) {
        if (v == 4) continue;
        const auto s = static_cast<Stare>(v);
        const std::string nume = NumeStareUrcare(s);
        ASSERT_NE(nume, "?") << v;
        EXPECT_EQ(StareUrcareDinNume(nume), s);
    }
    EXPECT_STREQ(NumeStareUrcare(static_cast<Stare>(4)), "?");
    EXPECT_STREQ(NumeStareUrcare(static_cast<Stare>(99)), "?");
    EXPECT_STREQ(NumeStareUrcare(Stare::OpritDeServer), "OpritDeServer");
    EXPECT_FALSE(StareUrcareDinNume("lazi"));
    EXPECT_FALSE(StareUrcareDinNume("?"));
    EXPECT_FALSE(StareUrcareDinNume(""));
}

TEST_F(StareUrcareInRomana, statusLinesInBothLanguages) {
    struct Caz {
        StareUrcare stare;
        const char* ro;  // null: no record
        const char* eticheta;
        const char* actiune;
        const char* en;
    };
    const Caz cazuri[] = {
        {{Stare::LaZi, "09:05", 0, 0, true}, "În Nimbara: la zi, 09:05, public", "", "", "In Nimbara, up to date, 09:05, public"},
        {{Stare::Urca, "", 1234, 5000, false}, "În Nimbara: urc 1.234 din 5.000", "", "", "In Nimbara, uploading 1,234 of 5,000"},
        {{Stare::FaraLegatura, "", 0, 0, false}, "În Nimbara: fără internet, reîncerc", "", "", "In Nimbara, no internet, retrying"},
        {{Stare::Neconectat, "", 0, 0, false}, "În Nimbara: oprit, calculatorul nu e conectat", "Conectează…",
         "nimbara:conecteaza", "In Nimbara, stopped, this computer is not connected"},
        {{Stare::AddonVechi, "", 0, 0, false}, "În Nimbara: oprit, actualizează add-on-ul", "Actualizează",
         "nimbara:actualizeaza", "In Nimbara, stopped, update the add-on"},
        {{Stare::OpritDeTine, "", 0, 0, true}, "În Nimbara: oprit pentru proiectul acesta, public", "Pornește urcarea",
         "nimbara:porneste", "In Nimbara, stopped for this project, public"},
        {{Stare::OpritDeBirou, "", 0, 0, false}, "În Nimbara: oprit de biroul tău, din Nimbara", "", "",
         "In Nimbara, stopped by your office, from Nimbara"},
        {{Stare::OpritDeServer, "", 0, 0, false}, "În Nimbara: oprit pe server, reîncerc mai târziu", "", "",
         "In Nimbara, stopped on the server, retrying later"},
        {{Stare::ScosDeColeg, "", 0, 0, false}, "În Nimbara: un coleg a scos planul", "", "", "In Nimbara, a colleague took the plan out"},
        {{Stare::Intrebare, "", 0, 0, false}, "În Nimbara: așteaptă răspunsul tău, la pasul 1", "Deschide pasul 1",
         "nimbara:pasul1", "In Nimbara, waiting for your answer at step 1"},
        {{Stare::Nimic, "", 0, 0, true}, nullptr, "", "", ""},
        {{Stare::NuPrimeste, "", 0, 0, true}, nullptr, "", "", ""},
        {{static_cast<Stare>(4), "", 0, 0, false}, nullptr, "", "", ""},
    };
    for (const Caz& c : cazuri) {
        SCOPED_TRACE(NumeStareUrcare(c.stare.fel));
        Limba::Seteaza(Limba::kRomana);
        const auto t = TextStareUrcare(c.stare);
        ASSERT_EQ(t.has_value(), c.ro != nullptr);
        if (t) {
            EXPECT_EQ(*t, (TextUrcare{c.ro, c.eticheta, c.actiune}));
        }
        // The English line is taken while the interface is in English.
        Limba::Seteaza(Limba::kEngleza);
        EXPECT_EQ(TextStareUrcareEngleza(c.stare), c.en);
    }
}

TEST(StareUrcare, numbersWithDots) {
    const std::pair<std::uint64_t, const char*> cazuri[] = {
        {0, "0"}, {999, "999"}, {1000, "1.000"}, {1234567, "1.234.567"}, {18446744073709551615ull, "18.446.744.073.709.551.615"}};
    for (const auto& [n, text] : cazuri) EXPECT_EQ(NumarCuPuncte(n), text);
}

}  // namespace
}  // namespace QV::Core::Nimbara
