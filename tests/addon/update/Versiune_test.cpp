#include "addon/update/Versiune.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/Limba.hpp"

namespace QV::Core::GisApi {
namespace {

class LimbaScoped {
public:
    explicit LimbaScoped(int limba) : veche_(Limba::Curenta()) { Limba::Seteaza(limba); }
    ~LimbaScoped() { Limba::Seteaza(veche_); }

private:
    int veche_;
};

const AdreseActualizare kAdrese{"https://s.example/storage/v1/object/public/downloads/", "https://platforma.example",
                                "https://producator.example"};
const std::string kRezumat = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

TEST(VersiuneActualizare, parsesAndComparesDottedVersions) {
    struct Caz {
        const char* a;
        const char* b;
        std::optional<int> rezultat;
    };
    const Caz cazuri[] = {
        {"1.2", "1.2.0", 0},        {"1.10", "1.9", 1},          {"1.2.3.4", "1.2.3", 1},
        {"007", "7", 0},            {"0.5.41", "0.5.42", -1},     {"999999999", "1", 1},
        {"v1.2", "1.2", std::nullopt}, {"1..2", "1.2", std::nullopt}, {"1.2.", "1.2", std::nullopt},
        {".1.2", "1.2", std::nullopt}, {"", "1", std::nullopt},    {"1234567890", "1", std::nullopt},
        {"1.2-beta", "1.2", std::nullopt}, {"1. 2", "1.2", std::nullopt}, {"1", "x", std::nullopt},
    };
    for (const Caz& c : cazuri) EXPECT_EQ(ComparaVersiuni(c.a, c.b), c.rezultat) << c.a << " vs " << c.b;
}

TEST(VersiuneActualizare, readsTheUpdateObjectWithDefaultsForWrongTypes) {
    EXPECT_FALSE(ActualizareDinJson(nlohmann::json::array()));
    EXPECT_FALSE(ActualizareDinJson(nlohmann::json{{"update", "x"}}));
    EXPECT_FALSE(ActualizareDinJson(nlohmann::json{{"altceva", nlohmann::json::object()}}));

    const auto info = ActualizareDinJson(nlohmann::json::parse(
        R"({"update":{"ultima":"0.6.0","minima":7,"obligatorie":"true","octeti":1.5e8,"sha256":"AB","fisier":"f"}})"));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->ultima, "0.6.0");
    EXPECT_EQ(info->minima, "");
    EXPECT_FALSE(info->obligatorie);
    EXPECT_EQ(info->octeti, 0u);
    EXPECT_EQ(info->sha256, "AB");
    EXPECT_EQ(ActualizareDinJson(nlohmann::json::parse(R"({"update":{"octeti":-5}})"))->octeti, 0u);
    EXPECT_EQ(ActualizareDinJson(nlohmann::json::parse(R"({"update":{"octeti":"12"}})"))->octeti, 0u);
    EXPECT_EQ(ActualizareDinJson(nlohmann::json::parse(R"({"update":{"octeti":12}})"))->octeti, 12u);
}

TEST(VersiuneActualizare, offersTheLaterVersionAndDecides) {
    struct Caz {
        const char* update;
        bool notita;
        const char* oferita;
        int decizie;
    };
    const Caz cazuri[] = {
        {R"({"ultima":"0.6.0","minima":"0.7.0"})", false, "0.7.0", 2},
        {R"({"ultima":"1.0","minima":"1.0.0"})", false, "1.0", 2},
        {R"({"ultima":"0.5.42","minima":"0.5.41"})", false, "0.5.42", 1},
        {R"({"ultima":"0.5.42","minima":"0.5.41"})", true, "0.5.42", 0},
        {R"({"ultima":"0.5.41","obligatorie":true})", false, "0.5.41", 2},
        {R"({"ultima":"0.5.41","obligatorie":"true"})", false, "0.5.41", 0},
        {R"({"ultima":"0.5.40"})", false, "0.5.40", 0},
        {R"({"ultima":"bad","minima":"0.6"})", false, "0.6", 2},
        {R"({"ultima":"0.6","minima":"bad"})", false, "0.6", 1},
        {R"({})", false, "", 0},
    };
    for (const Caz& c : cazuri) {
        const auto info = ActualizareDinJson(nlohmann::json{{"update", nlohmann::json::parse(c.update)}});
        ASSERT_TRUE(info) << c.update;
        EXPECT_EQ(VersiuneMaxima(*info), c.oferita) << c.update;
        EXPECT_EQ(info->decizie("0.5.41", c.notita), c.decizie) << c.update;
    }
    EXPECT_EQ(decizie(std::nullopt, "0.5.41", false), 0);
    InfoActualizare obligatorie;
    obligatorie.obligatorie = true;
    EXPECT_EQ(obligatorie.decizie("not a version", false), 0);
    EXPECT_EQ(VersiuneaRulata(), "0.5.41");
}

TEST(VersiuneActualizare, plansOnlyAVerifiableDirectDownload) {
    InfoActualizare bun;
    bun.ultima = "0.6.0";
    bun.fisier = "Quorvia-Setup-0.6.0.exe";
    bun.sha256 = "0123456789ABCDEF0123456789abcdef0123456789abcdef0123456789abcdef";
    bun.octeti = 500'000'000;
    bun.adresa = kAdrese.bazaStocare + "Quorvia-Setup-0.6.0.exe";
    const auto plan = PlanActualizare(bun, kAdrese);
    ASSERT_TRUE(plan);
    EXPECT_EQ(*plan, (DirectDownload{bun.adresa, bun.fisier, kRezumat, 500'000'000, "0.6.0"}));

    struct Caz {
        const char* ce;
        void (*strica)(InfoActualizare&);
    };
    const Caz stricate[] = {
        {"no version", [](InfoActualizare& i) { i.ultima = ""; }},
        {"name case", [](InfoActualizare& i) { i.fisier = "quorvia-Setup-0.6.0.exe"; }},
        {"query", [](InfoActualizare& i) { i.adresa += "?x=1"; }},
        {"other host", [](InfoActualizare& i) { i.adresa = "https://alt.example/Quorvia-Setup-0.6.0.exe"; }},
        {"too big", [](InfoActualizare& i) { i.octeti = 500'000'001; }},
        {"empty", [](InfoActualizare& i) { i.octeti = 0; }},
        {"63 digits", [](InfoActualizare& i) { i.sha256.pop_back(); }},
        {"65 digits", [](InfoActualizare& i) { i.sha256 += "a"; }},
        {"letter g", [](InfoActualizare& i) { i.sha256[0] = 'g'; }},
    };
    for (const Caz& c : stricate) {
        InfoActualizare i = bun;
        c.strica(i);
        EXPECT_FALSE(PlanActualizare(i, kAdrese)) << c.ce;
    }
}

TEST(VersiuneActualizare, downloadPageAcceptsOnlyTheTwoApplications) {
    const std::string implicita = "https://platforma.example/descarca/quorvia";
    struct Caz {
        std::string candidat;
        std::string pagina;
    };
    const Caz cazuri[] = {
        {"https://platforma.example/descarca/x", "https://platforma.example/descarca/x"},
        {"https://producator.example/descarca/", "https://producator.example/descarca/"},
        {"https://platforma.example/descarca", implicita},
        {"https://platforma.example.evil/descarca/x", implicita},
        {"https://platforma.example/descarca/a b", implicita},
        {"https://platforma.example/descarca/\"", implicita},
        {"https://platforma.example/descarca/\\", implicita},
        {"https://platforma.example/descarca/" + std::string(200 - 35, 'a'), "https://platforma.example/descarca/" + std::string(165, 'a')},
        {"https://platforma.example/descarca/" + std::string(201 - 35, 'a'), implicita},
        {"", implicita},
    };
    for (const Caz& c : cazuri) EXPECT_EQ(PaginaDeDescarcare(c.candidat, kAdrese), c.pagina) << c.candidat;
}

TEST(VersiuneActualizare, noticeTextsInBothLanguages) {
    {
        LimbaScoped en(Limba::kEngleza);
        EXPECT_EQ(MesajVersiuneNoua("0.5.41", R"({"ultima":"0.6.0","minima":"0.5.0"})"),
                  "Your version (0.5.41) is no longer accepted. Download 0.6.0 from Nimbara.");
        EXPECT_EQ(MesajVersiuneNoua("0.5.41", "<html>upgrade</html>"),
                  "Your version (0.5.41) is no longer accepted. Download the new version from Nimbara.");
        EXPECT_EQ(MesajVersiuneNoua("", R"({"update":{"ultima":"0.6.0"}})"),
                  "Your version is no longer accepted. Download the new version from Nimbara.");
        EXPECT_EQ(TextDisponibil(1, "0.5.41", "0.6.0"), "Quorvia 0.6.0 is available (you have 0.5.41).");
        EXPECT_EQ(TextDisponibil(2, "0.5.41", "0.6.0"), "Your version (0.5.41) is no longer accepted.");
    }
    LimbaScoped ro(Limba::kRomana);
    EXPECT_EQ(MesajVersiuneNoua("0.5.41", R"({"minima":"0.6.0"})"),
              "Versiunea ta (0.5.41) nu mai e acceptată. Descarcă 0.6.0 de pe Nimbara.");
    EXPECT_EQ(TextRefuzSiDescarcare("", ""), "Versiunea ta nu mai e acceptată. Descarcă versiunea nouă de pe Nimbara.");
    EXPECT_EQ(TextDisponibil(1, "0.5.41", "0.6.0"), "Quorvia 0.6.0 e disponibil (ai 0.5.41).");
}

}  // namespace
}  // namespace QV::Core::GisApi
