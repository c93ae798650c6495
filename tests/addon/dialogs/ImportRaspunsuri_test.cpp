// The import palette's rows, summaries, report line and failure texts in both languages.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "addon/dialogs/ImportRaspunsuri.hpp"
#include "core/Limba.hpp"

namespace QV::Test::ImportRaspunsuri {
namespace {

using nlohmann::json;
using namespace QV::AcBridge;

struct LimbaImport {
    explicit LimbaImport(int limba) { Limba::Seteaza(limba); }
    ~LimbaImport() { Limba::Seteaza(Limba::kRomana); }
};

const json kInspectie = json::parse(R"({
  "inventory":{"layers":[
    {"name":"zone","geometryTypeName":"Multi Polygon","featureCount":1234,"aspatial":false},
    {"name":"layer_styles","featureCount":3,"aspatial":true},
    {"name":"atribute","featureCount":7,"aspatial":true},
    {"name":"linii","featureCount":1},
    "nu e obiect"]},
  "mapping":{"layers":[
    {"source":"zone","targetLayer":"ZFPropusa"},{"source":"zone","targetLayer":"ZFExistenta"},
    {"source":"linii"},7]}})");

TEST(ImportRaspunsuri, inventoryRowsAndSummary) {
    const auto straturi = CitesteInventarul(kInspectie);
    ASSERT_EQ(straturi.size(), 3u);
    EXPECT_EQ(straturi[0], (StratInventar{"zone", "Multi Polygon", 1234, false, "ZFPropusa"}));
    EXPECT_EQ(straturi[1], (StratInventar{"atribute", "", 7, true, ""}));
    EXPECT_EQ(straturi[2], (StratInventar{"linii", "", 1, false, ""}));
    EXPECT_EQ(CitesteMaparea(kInspectie).size(), 3u);
    EXPECT_TRUE(CitesteInventarul(json::parse(R"({"inventory":{"layers":{}}})")).empty());
    EXPECT_TRUE(CitesteMaparea(json::parse(R"({"mapping":[]})")).empty());

    {
        LimbaImport ro(Limba::kRomana);
        EXPECT_EQ(RandStrat(straturi[0], false), "zone  ·  1234 de obiecte (Multi Polygon)  →  ZFPropusa");
        EXPECT_EQ(RandStrat(straturi[1], false), "atribute  ·  tabel, fără geometrie  →  nu se importă");
        EXPECT_EQ(RandStrat(straturi[2], true), "linii  ·  1 obiect  →  context (parcele, pe poziția lor)");
        EXPECT_EQ(RezumatStraturi(straturi, false), "Gata de adus. 2 straturi nu au unde intra și nu se importă.");
        EXPECT_EQ(RezumatStraturi({straturi[0], straturi[1]}, false), "Gata de adus. 1 strat nu are unde intra și nu se importă.");
        EXPECT_EQ(RezumatStraturi({straturi[0]}, false), "Gata de adus.");
        EXPECT_EQ(RezumatStraturi({straturi[1], straturi[2]}, false), "Fișierul nu are niciun strat pe care să-l putem aduce.");
        EXPECT_EQ(RezumatStraturi({straturi[1], straturi[2]}, true), "Gata de adus.");
        EXPECT_EQ(RezumatStraturi({}, true), "Fișierul nu are niciun strat pe care să-l putem aduce.");
    }
    LimbaImport en(Limba::kEngleza);
    EXPECT_EQ(RandStrat(straturi[0], false), "zone  ·  1,234 objects (Multi Polygon)  →  ZFPropusa");
    EXPECT_EQ(RandStrat(straturi[1], true), "atribute  ·  table, no geometry  →  context (parcels, in their position)");
    EXPECT_EQ(RandStrat(straturi[2], false), "linii  ·  1 object  →  not imported");
    EXPECT_EQ(RezumatStraturi(straturi, false), "Ready to bring in. 2 layers have nowhere to go and are not imported.");
    EXPECT_EQ(RezumatStraturi({}, false), "The file has no layer we can bring in.");
}

TEST(ImportRaspunsuri, reportLine) {
    const json raport = json::parse(R"({"report":{"totals":{"created":12,"skipped":2,"failed":1},"warnings":[
        {"code":"departe-de-plan","count":0},{"code":"rand-cazut","count":3,"sample":""},
        {"code":"coloana-lipsa","count":1,"sample":"Cod_ZF"}, "x", {"code":"alt","count":9}]}})");
    const SumarImport s = CitesteRaportul(raport);
    EXPECT_EQ(s.created, 12);
    EXPECT_EQ(s.randuriCazute, 3);
    EXPECT_EQ(s.coloaneLipsa, 1);
    {
        LimbaImport ro(Limba::kRomana);
        EXPECT_EQ(TextRaportImport(s), "Am adus 12 obiecte.  2 sărite.  1 cu erori.  Lipsește coloana Cod_ZF.");
        SumarImport toate = s;
        toate.created = 0;
        toate.primulCazut = "parcela 7";
        toate.coloaneLipsa = 3;
        toate.departeKm = 350;
        toate.planAveaDeja = 20;
        EXPECT_EQ(TextRaportImport(toate),
                  "Nu a intrat nimic în plan.  2 sărite.  1 cu erori.  Primul care nu a intrat e parcela 7."
                  "  Lipsesc 3 coloane, prima e Cod_ZF.  Importul a căzut la 350 km de plan, deci verifică sistemul de coordonate."
                  "  Planul avea deja 20 de obiecte. Dacă e dublură, Ctrl+Z scoate importul.");
        EXPECT_EQ(TextRandCazut(1, "parcela 7"), "Nu a intrat parcela 7.");
    }
    LimbaImport en(Limba::kEngleza);
    SumarImport e;
    e.created = 1;
    e.randuriCazute = 1;
    e.primulCazut = "p1";
    e.coloaneLipsa = 2;
    e.primaColoanaLipsa = "Cod";
    e.departeKm = 1200;
    e.planAveaDeja = 1;
    EXPECT_EQ(TextRaportImport(e),
              "Brought in 1 object.  Failed to bring in p1.  2 columns are missing, the first is Cod."
              "  The import landed 1,200 km from the plan, so check the coordinate system."
              "  The plan already had 1 object. If doubled, Ctrl+Z removes the import.");
    EXPECT_EQ(TextColoaneLipsa(1, "Cod"), "Column Cod is missing.");
    EXPECT_EQ(TextAdusSarite(0, 0, 0), "Nothing went into the plan.");

    // No totals: nothing is read, warnings included.
    const SumarImport gol = CitesteRaportul(json::parse(R"({"report":{"warnings":[{"code":"departe-de-plan","count":5}]}})"));
    EXPECT_EQ(gol.departeKm, 0);
    EXPECT_EQ(IntregDinJson(json::parse(R"({"a":-4,"b":2.0,"c":"3"})"), "a"), -4);
    EXPECT_EQ(IntregDinJson(json::parse(R"({"a":-4,"b":2.0,"c":"3"})"), "b"), 0);
    EXPECT_EQ(IntregDinJson(json::parse(R"({"a":-4,"b":2.0,"c":"3"})"), "c"), 0);
}

TEST(ImportRaspunsuri, failureTextsForTheUserAndTheAssistant) {
    const std::string crs = "layer zone: unresolved CRS";
    const std::string format = "'/p/x.gpkg' not recognized as being in a supported file format";
    const struct {
        std::string code, detaliu, ro, asistent, en;
    } cases[] = {
        {"E_CANCELLED", "oprit", "", " oprit", ""},
        {"E_NO_GEOREF", "x", "Planul nu are încă poziție. Adu parcela întâi, apoi importă.",
         "Planul nu are încă poziție. Adu parcela întâi, apoi importă.", "The plan has no position yet. Bring the parcel first, then import."},
        {"E_NO_RULEPACK", "",
         "Proiectul nu are un set de reguli. Adu parcela sau importă un GPKG autorat o dată, ca să și-l aleagă singur.",
         "Proiectul nu are un set de reguli. Adu parcela sau importă un GPKG autorat o dată, ca să și-l aleagă singur.",
         "The project has no rule set. Bring the parcel, or import an authored GPKG once, so the project picks one by itself."},
        {"E_INVALID", crs, "Fișierul nu spune în ce sistem de coordonate e. Pune-i în QGIS sistemul Stereo 70 și importă-l din nou.",
         "Fișierul nu spune în ce sistem de coordonate e. Pune-i în QGIS sistemul Stereo 70 și importă-l din nou.",
         "The file does not say which coordinate system it uses. Assign one in your GIS software and import it again."},
        {"E_IMPORT_FAILED", crs, "Ceva nu a mers (E_IMPORT_FAILED).", "Ceva nu a mers (E_IMPORT_FAILED). " + crs,
         "Something went wrong (E_IMPORT_FAILED)."},
        {"E_IMPORT_FAILED", format,
         "Fișierul nu se poate citi ca GeoPackage. Verifică dacă e chiar un .gpkg, întreg, și dacă se deschide în QGIS.",
         "Fișierul nu se poate citi ca GeoPackage. Verifică dacă e chiar un .gpkg, întreg, și dacă se deschide în QGIS.",
         "This file cannot be read as a GeoPackage. Check that it really is a .gpkg, that it is intact and that it opens in QGIS."},
        // A run that brought nothing: its own message, without the operation's name.
        {"E_NOTHING_IMPORTED", "Nothing went into the plan: pick a target. [runImport]", "Nothing went into the plan: pick a target.",
         "Nothing went into the plan: pick a target.", "Nothing went into the plan: pick a target."},
        {"E_NOTHING_IMPORTED", "", "Ceva nu a mers (E_NOTHING_IMPORTED).", "Ceva nu a mers (E_NOTHING_IMPORTED).",
         "Something went wrong (E_NOTHING_IMPORTED)."},
        {"e_invalid", crs, "Ceva nu a mers (e_invalid).", "Ceva nu a mers (e_invalid). " + crs, "Something went wrong (e_invalid)."},
        {"", "", "Ceva nu a mers (?).", "Ceva nu a mers (?).", "Something went wrong (?)."},
    };
    for (const auto& c : cases) {
        Limba::Seteaza(Limba::kRomana);
        EXPECT_EQ(MesajEroareImport(c.code, c.detaliu), c.ro) << c.code;
        EXPECT_EQ(MesajEroarePentruAsistent(c.code, c.detaliu), c.asistent) << c.code;
        Limba::Seteaza(Limba::kEngleza);
        EXPECT_EQ(MesajEroareImport(c.code, c.detaliu), c.en) << c.code;
    }
    EXPECT_EQ(TextNuSaPututCiti("E_INSPECT"), "The file could not be read (E_INSPECT).");
    Limba::Seteaza(Limba::kRomana);
    EXPECT_EQ(TextNuSaPututCiti("E_INSPECT"), "Fișierul nu s-a putut citi (E_INSPECT).");
}

TEST(ImportRaspunsuri, errorDetailNamesTheLastPartOfWhere) {
    const struct {
        std::string reply, detaliu;
    } cases[] = {
        {R"({"ok":false,"error":{"code":"E_INTERNAL","message":"citire","where":"QV::Import::GpkgReader::open"}})", "citire [open]"},
        {R"({"ok":false,"error":{"code":"E_INTERNAL","message":"citire","where":"x"}})", "citire [x]"},
        {R"({"ok":false,"error":{"code":"E_INTERNAL","message":"citire","where":"a::"}})", "citire []"},
        {R"({"ok":false,"error":{"code":"E_INTERNAL","message":"citire","where":""}})", "citire"},
        {R"({"ok":false,"error":{"code":"E_INTERNAL","where":"a::b"}})", ""},
        {R"({"ok":false,"error":{"code":"E_TEAMWORK_OFFLINE","message":"m","where":"rezerva"}})",
         "Teamwork: serverul nu răspunde. Intră online, apoi reia. [rezerva]"},
        {R"({"ok":false,"error":"E_X"})", ""},
        {R"([1])", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(DetaliuEroare(json::parse(c.reply)), c.detaliu) << c.reply;
}

}  // namespace
}  // namespace QV::Test::ImportRaspunsuri
