// The reference plan's figures: names out of capitals, the unit reader, and the synchronous pass
// that asks one zone per code and writes the missing regulation rows, against a pane whose
// handlers record every call.

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "acbridge/common/WideText.hpp"
#include "acbridge/pane/EndpointPane.hpp"
#include "addon/regulations/CautareCifre.hpp"
#include "addon/regulations/TexteMajuscule.hpp"

namespace QV::Test::CautareCifreTest {
namespace {

using nlohmann::json;
using namespace QV::AcBridge;

TEST(DinMajuscule, capitalsBecomeSentenceCaseKeepingAcronymsAndCodes) {
    const struct {
        const char* in;
        const char* out;
    } cazuri[] = {
        {"ZONĂ MIXTĂ CU FUNCȚIUNI COMPLEMENTARE", "Zonă mixtă cu funcțiuni complementare"},
        {"UTR ZONA CENTRALĂ", "UTR zona centrală"},
        {"(PUZ) ZONA", "(PUZ) zona"},
        {"L1A ZONĂ DE LOCUIT", "L1A zonă de locuit"},
        {"Zona CENTRALĂ", "Zona CENTRALĂ"},
        {"\xC5\x9E" "COAL\xC4\x82", "Școală"},           // Ş with a cedilla
        {"Zona \xC5\xA3" "ar\xC4\x83", "Zona țară"},      // ţ with a cedilla, not all capitals
        {"  \xC2\xA0 LOCUINȚE   ȘI  SERVICII\t ", "Locuințe   și  servicii"},
        {"„ZONA” - DE 12 M", "„Zona” - de 12 m"},
        {"zf", "zf"},
        {" \t\xE3\x80\x80", ""},
        {"", ""},
    };
    for (const auto& c : cazuri) EXPECT_EQ(DinMajuscule(c.in), c.out) << c.in;
}

TEST(DinMajuscule, capitalOfOneCodePoint) {
    const std::pair<char32_t, char32_t> cazuri[] = {
        {U'a', U'A'}, {U'ă', U'Ă'}, {U'â', U'Â'}, {U'î', U'Î'}, {U'ș', U'Ș'}, {U'ț', U'Ț'}, {U'ÿ', U'Ÿ'},
        {U'ı', U'I'}, {U'÷', U'÷'}, {U'ł', U'Ł'}, {U'ž', U'Ž'}, {U'Ă', U'Ă'}, {U'7', U'7'}, {U'ß', U'ß'},
    };
    for (const auto& [mic, mare] : cazuri) EXPECT_EQ(MajusculaCaracterului(mic), mare) << static_cast<std::uint32_t>(mic);
    // A malformed byte reads as U+FFFD and goes back out as such.
    EXPECT_EQ(Utf8DinUtf32(Utf32DinUtf8("a\xC3(b")), "a\xEF\xBF\xBD(b");
    EXPECT_EQ(Utf32DinUtf8("ăș€𝄞"), U"ăș€𝄞");
}

TEST(CitesteUtr, baseAndUpperBoundsNamesAndAbsentUnits) {
    const json utr = json::parse(R"({"utr":{"cod_utr":"L1a","denumire":"ZONĂ DE LOCUINȚE","pot_baza_pct":30,
        "pot_max_pct":35,"cut_baza":0.9,"cut_max":0.9,"h_max_m":12.5,"h_cornisa_baza_m":"9",
        "regim_inaltime":"P+2","indici_source":"PUG 2019","siruta":54975}})");
    const auto c = CitesteUtr(utr);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->codUtr, "L1a");
    EXPECT_EQ(c->denumire, "Zonă de locuințe");
    EXPECT_EQ(c->pot, 30.0);
    EXPECT_EQ(c->potMaxim, 35.0);
    EXPECT_EQ(c->cut, 0.9);
    EXPECT_FALSE(c->cutMaxim);
    EXPECT_EQ(c->hMax, 12.5);   // only the upper member: it stands for the value
    EXPECT_FALSE(c->hMaxMaxim);
    EXPECT_FALSE(c->hCornisa);  // a text is no number
    EXPECT_EQ(c->regimInaltime, "P+2");
    EXPECT_EQ(c->sursaIndici, "PUG 2019");
    EXPECT_EQ(c->siruta, "");

    const char* absente[] = {
        R"({"utr":{"cod_utr":"","denumire":"","pot_baza_pct":30}})",
        R"({"utr":[{"cod_utr":"L1"}]})",
        R"({"cod_utr":"L1"})",
        R"([])",
    };
    for (const char* a : absente) EXPECT_FALSE(CitesteUtr(json::parse(a))) << a;
    EXPECT_TRUE(CitesteUtr(json::parse(R"({"utr":{"denumire":"x"}})")));

    json numere = {{"i", -3}, {"u", 4u}, {"f", 2.5}, {"t", "3"}, {"b", true}, {"n", nullptr},
                   {"inf", std::numeric_limits<double>::infinity()}};
    EXPECT_EQ(NumarOptionalDinJson(numere, "i"), -3.0);
    EXPECT_EQ(NumarOptionalDinJson(numere, "u"), 4.0);
    EXPECT_EQ(NumarOptionalDinJson(numere, "f"), 2.5);
    for (const char* nu : {"t", "b", "n", "inf", "lipsa"}) EXPECT_FALSE(NumarOptionalDinJson(numere, nu)) << nu;
}

TEST(CautareCifre, rowAttributesFromTheCodeAndItsFigures) {
    const CodFaraRand zona{"L1", false, "L", "Zonă funcțională", "u1"};
    const CodFaraRand detaliu{"L1a", true, "La", "Subzonă funcțională", "u1"};
    EXPECT_EQ(CautareCifre::AtributeleRandului(zona, 35.0000000001, 1.234, 12.0),
              json::parse(R"({"Tip_zona":"Zonă funcțională","Tip_ZF_ZRS":"L","Desc_ZF_ZRS":"L","POT":35,"CUT":1.234})"));
    EXPECT_EQ(CautareCifre::AtributeleRandului(detaliu, 34.9999999995, std::nullopt, 11.9999999999),
              json::parse(R"({"Tip_zona":"Subzonă funcțională","Tip_SZF_ZRS_D":"La","Desc_SZF_ZRS_D":"La","POT":35,"Clad_Hmax":12})"));
    EXPECT_EQ(CautareCifre::AtributeleRandului(zona, 34.999, std::nullopt, std::nullopt)["POT"], 34);
    EXPECT_EQ(CautareCifre::AtributeleRandului({"X", false, "", "Zonă funcțională", "u1"}, 30.0, 1.0, 9.0), json::object());
}

class PaneCuApeluri : public ::testing::Test {
protected:
    EndpointPane pane;
    std::vector<std::pair<std::string, json>> apeluri;

    void Ruta(const std::string& nume, std::function<json(const json&)> raspuns) {
        pane.registerEndpoint(nume, [this, nume, raspuns](const json& cerere) {
            apeluri.emplace_back(nume, cerere);
            return raspuns(cerere);
        });
    }
    std::vector<json> Cereri(const std::string& nume) const {
        std::vector<json> v;
        for (const auto& [a, c] : apeluri)
            if (a == nume) v.push_back(c);
        return v;
    }
};

TEST_F(PaneCuApeluri, eachTypedZoneIsAskedOnceAndOnlyUnitsAreKept) {
    Ruta("utrPentruZona", [](const json& cerere) -> json {
        const std::string uuid = cerere.value("featureUuid", "");
        if (uuid == "u1") return {{"ok", true}, {"data", {{"utr", {{"cod_utr", "UTR1"}, {"pot_baza_pct", 40}}}}}};
        if (uuid == "u3") return {{"ok", true}, {"data", {{"utr", nullptr}}}};
        return {{"ok", false}, {"error", {{"code", "E_NOT_FOUND"}}}};
    });
    const std::vector<CodFaraRand> coduri = {
        {"L1", false, "L", "Zonă funcțională", "u1"},  {"L1a", true, "La", "Subzonă funcțională", "u1"},
        {"M2", false, "", "Zonă funcțională", "u2"},   {"P", false, "P", "Zonă funcțională", "u3"},
        {"V1", false, "V", "Zonă funcțională", ""},    {"C", false, "C", "Zonă funcțională", "u4"},
    };
    const auto cifre = CautareCifre::UtrPentruZone(pane, coduri);
    EXPECT_EQ(Cereri("utrPentruZona"), (std::vector<json>{{{"featureUuid", "u1"}}, {{"featureUuid", "u3"}},
                                                          {{"featureUuid", "u4"}}}));
    ASSERT_EQ(cifre.size(), 1u);
    EXPECT_EQ(cifre.at("u1").codUtr, "UTR1");
    EXPECT_EQ(cifre.at("u1").pot, 40.0);
}

TEST_F(PaneCuApeluri, rowsAreWrittenWithWhatThereIsAndAFailureDoesNotStopThePass) {
    Ruta("createRegulationRow", [](const json& cerere) -> json {
        if (cerere.value("cod", "") == "M2")
            return {{"ok", false}, {"error", {{"code", "E_EXISTS"}, {"subiect", "M2"}}}};
        if (cerere.value("cod", "") == "Z") return json("nu e raspuns");
        return {{"ok", true}, {"data", json::object()}};
    });
    const std::vector<CodFaraRand> coduri = {
        {"L1", false, "L", "Zonă funcțională", "u1"},   // figures of u1: POT and CUT
        {"L1a", true, "La", "Subzonă funcțională", "u1"},
        {"X", false, "", "Zonă funcțională", "u2"},     // no type: skipped
        {"M2", false, "M", "Zonă funcțională", "u3"},   // no figures, refused
        {"Z", false, "Z", "Zonă funcțională", ""},      // no zone, a malformed answer
    };
    CifreUtr u1;
    u1.pot = 30;
    u1.cut = 0.9;
    u1.hMax = 10;
    const RezultatScriere r = CautareCifre::ScrieInRegulament(pane, coduri, {{"u1", u1}});
    EXPECT_EQ(r.scrise, 2u);
    EXPECT_EQ(r.sarite, 1u);
    EXPECT_EQ(r.faraCifre, 2u);
    EXPECT_EQ(r.coduriSarite, std::vector<std::string>{"X"});
    EXPECT_EQ(r.esecuri, (std::vector<EsecScriere>{{"M2", "E_EXISTS", "M2"}, {"Z", "", ""}}));
    const auto cereri = Cereri("createRegulationRow");
    ASSERT_EQ(cereri.size(), 4u);
    EXPECT_EQ(cereri[0], json::parse(R"({"cod":"L1","detailed":false,"attrs":{"Tip_zona":"Zonă funcțională",
        "Tip_ZF_ZRS":"L","Desc_ZF_ZRS":"L","POT":30,"CUT":0.9}})"));
    EXPECT_EQ(cereri[1]["attrs"]["Clad_Hmax"], 10);
    EXPECT_EQ(cereri[1]["detailed"], true);
    EXPECT_FALSE(cereri[2]["attrs"].contains("POT"));
}

}  // namespace
}  // namespace QV::Test::CautareCifreTest
