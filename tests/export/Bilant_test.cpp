// The territorial balance: its number texts, the rounded table with its largest-remainder shares,
// the coverage measured with GEOS and put into words, and "bilant_teritorial.csv" read back by
// Python's csv module with the areas recomputed by shapely.

#include "export/Bilant.hpp"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "export/BilantJson.hpp"
#include "support/CrossCheck.hpp"
#include "support/TestSupport.hpp"

namespace QV::Core::Export::Bilant {
namespace {

using Geom::Geometry;
using nlohmann::json;

Geometry dreptunghi(double x0, double y0, double x1, double y1) {
    return Geometry::fromRings({{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}}});
}

Zona zona(std::string cod, Geometry g, std::string tip = {}) {
    return Zona{std::move(cod), std::move(tip), {}, {}, std::move(g)};
}

SumaCod suma(std::string cod, double existent, double propus, std::string denumire = {}) {
    SumaCod s;
    s.cod = std::move(cod);
    s.denumire = std::move(denumire);
    s.existent = existent;
    s.propus = propus;
    return s;
}

std::vector<std::string> linii(const std::string& csv) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < csv.size()) {
        const std::size_t end = csv.find("\r\n", start);
        if (end == std::string::npos) {
            out.push_back(csv.substr(start));
            break;
        }
        out.push_back(csv.substr(start, end - start));
        start = end + 2;
    }
    return out;
}

TEST(Bilant, numberTextsUseADecimalCommaWhateverTheLocale) {
    struct Caz {
        std::string obtinut, asteptat;
    };
    const std::vector<Caz> cazuri = {
        {formateaza(1234.5, 2), "1234,50"},
        {formateaza(-0.001, 2), "0,00"},  // never a negative zero
        {formateaza(2.675, 0), "3"},
        {formateaza(-2.5, 0), "-3"},      // halves away from zero
        {grupeazaMiile("1234567,89"), "1.234.567,89"},
        {grupeazaMiile("-1234"), "-1.234"},
        {grupeazaMiile("-123,4"), "-123,4"},
        {textArie(12345678.9, kHectare), "1.234,57 ha"},
        {textArie(1234.5, kMetriPatrati), "1.235 mp"},
        {textValoare(123456, kHectare), "1234,56"},
        {textValoare(-5, kHectare), "-0,05"},
        {textValoare(-12, kMetriPatrati), "-12"},
        {textProcent(10000), "100,00"},
        {textProcent(705), "7,05"},
        {textCsv("Locuințe"), "Locuințe"},
        {textCsv("Mixtă; centrală"), "\"Mixtă; centrală\""},
        {textCsv("zona \"A\"\r\nnord\tvest"), "\"zona \"\"A\"\"  nord vest\""},
    };
    for (std::size_t i = 0; i < cazuri.size(); ++i) EXPECT_EQ(cazuri[i].obtinut, cazuri[i].asteptat) << "case " << i;
    for (const char* t : {"pug", "PuG", "PUG"}) EXPECT_TRUE(estePug(t)) << t;
    for (const char* t : {"PUZ", "PATJ", "", "PUG "}) EXPECT_FALSE(estePug(t)) << t;
}

TEST(Bilant, tableSharesUseLargestRemaindersAndTotalsAddTheRoundedRows) {
    struct Caz {
        const char* nume;
        std::vector<SumaCod> randuri;
        int unitate;
        std::vector<RandTabel> asteptat;
        RandTabel total;
    };
    const std::vector<Caz> cazuri = {
        {"three equal codes, existing layer empty",
         {suma("A", 0, 1000, "a"), suma("B", 0, 1000, "b"), suma("C", 0, 1000, "c")},
         kMetriPatrati,
         {{"A", "a", "0", "-", "1000", "33,34", "1000"},
          {"B", "b", "0", "-", "1000", "33,33", "1000"},
          {"C", "c", "0", "-", "1000", "33,33", "1000"}},
         {"", "TOTAL", "0", "-", "3000", "100,00", "3000"}},
        {"a code rounding to 0 in both columns has no row and no share",
         {suma("L", 12345.6, 9000, "Locuințe"), suma("V", 49, 40), suma("", 5000, 0)},
         kHectare,
         {{"L", "Locuințe", "1,23", "71,17", "0,90", "100,00", "-0,33"},
          {"", "Zone fără cod", "0,50", "28,83", "0,00", "0,00", "-0,50"}},
         {"", "TOTAL", "1,73", "100,00", "0,90", "100,00", "-0,83"}},
        {"totals are sums of rounded rows, never a rounded sum",
         {suma("A", 55, 0), suma("B", 55, 0)},
         kHectare,
         {{"A", "", "0,01", "50,00", "0,00", "-", "-0,01"}, {"B", "", "0,01", "50,00", "0,00", "-", "-0,01"}},
         {"", "TOTAL", "0,02", "100,00", "0,00", "-", "-0,02"}},
        {"equal remainders go to the larger exact area first",
         {suma("A", 1, 0), suma("B", 1, 0), suma("C", 1, 0), suma("D", 2, 0)},
         kMetriPatrati,
         {{"A", "", "1", "20,00", "0", "-", "-1"},
          {"B", "", "1", "20,00", "0", "-", "-1"},
          {"C", "", "1", "20,00", "0", "-", "-1"},
          {"D", "", "2", "40,00", "0", "-", "-2"}},
         {"", "TOTAL", "5", "100,00", "0", "-", "-5"}},
    };
    for (const auto& c : cazuri) {
        Masuratori m;
        m.randuri = c.randuri;
        const Tabel t = calculeaza(m, c.unitate);
        EXPECT_EQ(t.unitate, c.unitate == kHectare ? "ha" : "mp");
        EXPECT_EQ(t.randuri, c.asteptat) << c.nume;
        EXPECT_EQ(t.total, c.total) << c.nume;
    }
}

TEST(Bilant, coverageOfThePlanAndOfTheIntravilan) {
    // Plan 100 x 100. A and B overlap by 10 x 90, the corner 60..100 x 90..100 has no zone, C lies
    // outside the plan; Z has an unclosed ring that GEOS refuses.
    const std::vector<Zona> zone = {zona("A", dreptunghi(0, 0, 60, 100)), zona("B", dreptunghi(50, 0, 100, 90)),
                                    zona("C", dreptunghi(100, 0, 110, 10))};
    const std::vector<Geometry> plan = {dreptunghi(0, 0, 100, 100)};

    const MasuraStrat faraTaiere = taieLaIntravilan(zone, plan, false);
    const Acoperire& a = faraTaiere.acoperire;
    EXPECT_TRUE(a.verificata) << a.mesaj;
    EXPECT_FALSE(a.taiata);
    EXPECT_TRUE(a.areReferinta);
    EXPECT_NEAR(a.arieReferinta, 10000, 1e-6);
    EXPECT_NEAR(a.sumaZonelor, 10600, 1e-6);
    EXPECT_NEAR(a.arieReuniune, 9700, 1e-6);
    EXPECT_NEAR(a.suprapuneri, 900, 1e-6);
    EXPECT_NEAR(a.faraZona, 400, 1e-6);
    EXPECT_NEAR(a.inAfara, 100, 1e-6);
    EXPECT_EQ(faraTaiere.arii, (std::vector<double>{6000, 4500, 100}));

    // Cut to an intravilan covering the left half: B touches it only along a line.
    const MasuraStrat taiat = taieLaIntravilan(zone, {dreptunghi(0, 0, 50, 100)}, true);
    EXPECT_TRUE(taiat.acoperire.taiata);
    EXPECT_TRUE(taiat.acoperire.verificata) << taiat.acoperire.mesaj;
    ASSERT_EQ(taiat.arii.size(), 3u);
    EXPECT_NEAR(taiat.arii[0], 5000, 1e-6);
    EXPECT_NEAR(taiat.arii[1], 0, 1e-6);
    EXPECT_NEAR(taiat.arii[2], 0, 1e-6);
    EXPECT_NEAR(taiat.acoperire.arieReuniune, 5000, 1e-6);
    EXPECT_NEAR(taiat.acoperire.faraZona, 0, 1e-6);
    EXPECT_EQ(taiat.acoperire.inAfara, 0);

    // Two zones GEOS cannot read: not verified, their own planar area kept without a cut, 0 with.
    const Geometry deschis = Geometry::fromRings({{{0, 0}, {10, 0}, {10, 10}, {0, 10}}});
    const std::vector<Zona> stricate = {zona("A", deschis), zona("B", deschis), zona("C", dreptunghi(0, 0, 5, 5))};
    const MasuraStrat s = taieLaIntravilan(stricate, plan, false);
    EXPECT_FALSE(s.acoperire.verificata);
    EXPECT_EQ(s.acoperire.mesaj, "2 zone nu s-au putut citi ca geometrie");
    EXPECT_NEAR(s.acoperire.sumaZonelor, 225, 1e-6);
    EXPECT_NEAR(s.acoperire.arieReuniune, 25, 1e-6) << "the readable zones are still measured";
    EXPECT_EQ(verificaAcoperirea(s.acoperire, "existent", kMetriPatrati),
              "Acoperirea zonelor existente nu s-a putut verifica: 2 zone nu s-au putut citi ca geometrie.");
    EXPECT_NEAR(taieLaIntravilan(stricate, plan, true).acoperire.sumaZonelor, 25, 1e-6);

    // A reference GEOS cannot read is told apart from none at all.
    const std::vector<Geometry> planStricat = {deschis};
    EXPECT_EQ(taieLaIntravilan(zone, planStricat, false).acoperire.mesaj, "limita planului nu s-a putut citi");
    const auto intravilanStricat = taieLaIntravilan(zone, planStricat, true).acoperire;
    EXPECT_EQ(intravilanStricat.mesaj, "intravilanul nu s-a putut citi, deci zonele nu sunt tăiate la el");
    EXPECT_FALSE(intravilanStricat.taiata);
    const auto faraReferinta = taieLaIntravilan(zone, {}, false).acoperire;
    EXPECT_TRUE(faraReferinta.verificata);
    EXPECT_FALSE(faraReferinta.areReferinta);
    EXPECT_NEAR(faraReferinta.faraZona, 0, 1e-9);

    // No zones at all: the whole reference is uncovered.
    const auto gol = taieLaIntravilan({}, plan, false).acoperire;
    EXPECT_TRUE(gol.verificata);
    EXPECT_NEAR(gol.faraZona, 10000, 1e-6);
}

TEST(Bilant, findingsNameWhatIsAboveTheTolerance) {
    auto acoperire = [](bool ref, double arieRef, bool taiata, double supr, double fara, double afara, double suma = 0) {
        Acoperire a;
        a.verificata = true;
        a.areReferinta = ref;
        a.arieReferinta = arieRef;
        a.taiata = taiata;
        a.suprapuneri = supr;
        a.faraZona = fara;
        a.inAfara = afara;
        a.sumaZonelor = suma;
        return a;
    };
    struct Caz {
        Acoperire a;
        const char* eticheta;
        int unitate;
        std::string asteptat;
    };
    const std::vector<Caz> cazuri = {
        {acoperire(true, 100000, false, 3500, 12000, 200), "existent", kHectare,
         "Zonele existente: 0,35 ha se suprapun (numărate de două ori), 1,20 ha din plan nu au nicio zonă și 0,02 ha "
         "ies din limita planului."},
        {acoperire(true, 500000, true, 49.9, 50, 0), "propus", kMetriPatrati,
         "Zonele propuse: 50 mp din intravilanul propus nu au nicio zonă."},
        {acoperire(true, 2000, false, 0.5, 0, 1.0), "existent", kMetriPatrati,
         "Zonele existente: 1 mp ies din limita planului."},
        {acoperire(false, 0, false, 2, 999, 999, 10000), "propus", kMetriPatrati,
         "Zonele propuse: 2 mp se suprapun (numărate de două ori)."},
        {acoperire(false, 0, false, 0.9, 0, 0, 100), "propus", kMetriPatrati, ""},
    };
    for (const auto& c : cazuri) EXPECT_EQ(verificaAcoperirea(c.a, c.eticheta, c.unitate), c.asteptat);
}

TEST(Bilant, assemblesCodesInByteOrderWithTheUncodedLast) {
    const std::vector<Zona> existente = {zona("ZF1", dreptunghi(0, 0, 10, 10)), zona("", dreptunghi(10, 0, 20, 10)),
                                         zona("ZF1", dreptunghi(0, 10, 10, 20), "Locuințe")};
    const std::vector<Zona> propuse = {zona("a1", dreptunghi(0, 0, 10, 10), "mică"),
                                       zona("ZF1", dreptunghi(10, 0, 20, 10), "alta"),
                                       zona("L1", dreptunghi(0, 10, 20, 20))};
    const Masuratori m = alcatuieste(existente, propuse, {});
    ASSERT_EQ(m.randuri.size(), 4u);
    EXPECT_EQ(m.randuri[0].cod, "L1");
    EXPECT_EQ(m.randuri[1].cod, "ZF1");
    EXPECT_EQ(m.randuri[1].denumire, "Locuințe") << "existing zones name the code first";
    EXPECT_EQ(m.randuri[1].nrExistent, 2u);
    EXPECT_EQ(m.randuri[1].nrPropus, 1u);
    EXPECT_DOUBLE_EQ(m.randuri[1].existent, 200);
    EXPECT_EQ(m.randuri[2].cod, "a1");
    EXPECT_EQ(m.randuri[3].cod, "");
    EXPECT_EQ(m.zoneExistente, 3u);
    EXPECT_EQ(m.zonePropuse, 3u);

    // A PUG without an existing intravilan measures its existing zones against the plan, uncut,
    // while the proposed zones are cut; the reference line then names the intravilan.
    Limite limite;
    limite.plan = {dreptunghi(0, 0, 20, 20)};
    limite.intravilanPropus = {dreptunghi(0, 0, 10, 20)};
    const Masuratori pug = alcatuieste(existente, propuse, limite);
    EXPECT_FALSE(pug.existent.taiata);
    EXPECT_TRUE(pug.propus.taiata);
    EXPECT_NEAR(pug.propus.sumaZonelor, 200, 1e-6);
    const auto l = linii(scrieCsv(pug, kHectare, "PUG"));
    EXPECT_NE(std::find(l.begin(), l.end(), "Aria intravilanului;400,00;200,00"), l.end());
    EXPECT_NE(std::find(l.begin(), l.end(),
                        "Suprafețele sunt ale zonelor tăiate la intravilanul fiecărui strat (existent, propus)."),
              l.end());
    EXPECT_EQ(std::find(l.begin(), l.end(), "Ies din limita planului;0,00;0,00"), l.end());
}

TEST(Bilant, csvLinesWithoutAReferenceAndWithAwkwardTexts) {
    const std::vector<Zona> existente = {zona("ZF;1", dreptunghi(0, 0, 10, 10), "Mixtă; centrală\nnord")};
    const std::vector<Zona> propuse = {zona("ZF;1", dreptunghi(0, 0, 10, 10)), zona("L", dreptunghi(5, 0, 15, 10))};
    const std::string csv = scrieCsv(alcatuieste(existente, propuse, {}), kMetriPatrati, "Plan \"nou\"; etapa 1");
    ASSERT_EQ(csv.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_EQ(csv.substr(csv.size() - 2), "\r\n");
    const std::vector<std::string> asteptat = {
        "\xEF\xBB\xBF" "Bilanț teritorial;\"Plan \"\"nou\"\"; etapa 1\"",
        "Zonă funcțională;Cod;Existent (mp);Existent (%);Propus (mp);Propus (%);Diferență (mp)",
        ";L;0;0,00;100;50,00;100",
        "\"Mixtă; centrală nord\";\"ZF;1\";100;100,00;100;50,00;0",
        "TOTAL;;100;100,00;200;100,00;100",
        "",
        "Verificarea acoperirii (mp);Existent;Propus",
        "Suma zonelor;100,00;200,00",
        "Aria reuniunii zonelor;100,00;150,00",
        "Suprapuneri (numărate de două ori);0,00;50,00",
        "Zone (număr);1;2",
        "Zonele propuse: 50 mp se suprapun (numărate de două ori).",
        "",
        "Regula de rotunjire;fiecare rând se rotunjește la 1 mp, totalul e suma rândurilor rotunjite, iar procentele se "
        "calculează din suprafețele exacte și se rotunjesc prin metoda resturilor celor mai mari, ca fiecare coloană "
        "să dea 100,00",
    };
    EXPECT_EQ(linii(csv), asteptat);
}

TEST(Bilant, answerJsonCarriesTheTableAndFindings) {
    const std::vector<Zona> propuse = {zona("L", dreptunghi(0, 0, 100, 100), "Locuințe")};
    Limite limite;
    limite.plan = {dreptunghi(0, 0, 100, 200)};
    const json r = raspunsJson(alcatuieste({}, propuse, limite), kMetriPatrati, "PUZ");
    const json asteptat = {
        {"tipPlan", "PUZ"},
        {"unitate", "mp"},
        {"taiatLaIntravilan", false},
        {"randuri", json::array({{{"cod", "L"}, {"denumire", "Locuințe"}, {"existent", "0"}, {"existentProcent", "-"},
                                  {"propus", "10000"}, {"propusProcent", "100,00"}, {"diferenta", "10000"}}})},
        {"total", {{"cod", ""}, {"denumire", "TOTAL"}, {"existent", "0"}, {"existentProcent", "-"},
                   {"propus", "10000"}, {"propusProcent", "100,00"}, {"diferenta", "10000"}}},
        {"acoperire", json::array({"Zonele existente: 20.000 mp din plan nu au nicio zonă.",
                                   "Zonele propuse: 10.000 mp din plan nu au nicio zonă."})},
        {"zoneExistente", 0},
        {"zonePropuse", 1},
    };
    EXPECT_EQ(r, asteptat);
    EXPECT_EQ(raspunsJson({}, kMetriPatrati, "")["randuri"], json::array());
}

// The fixture GeoPackage: a PUG with both intravilan limits, zones that overlap, cross the
// intravilan and leave gaps, a zone without a code and names holding ";".
constexpr const char* kFixturaGpkg = R"PY(
import sys
from osgeo import ogr, osr
ogr.UseExceptions()
ds = ogr.GetDriverByName("GPKG").CreateDataSource(sys.argv[1])
srs = osr.SpatialReference(); srs.ImportFromEPSG(3844)
def layer(name, features, zones):
    l = ds.CreateLayer(name, srs, ogr.wkbMultiPolygon)
    if zones:
        for c in ("Cod_ZF", "Tip_ZF", "Cod_SZF", "Tip_SZF"):
            l.CreateField(ogr.FieldDefn(c, ogr.OFTString))
    for f in features:
        feat = ogr.Feature(l.GetLayerDefn())
        if zones:
            if f[0] is not None: feat.SetField("Cod_ZF", f[0])
            feat.SetField("Tip_ZF", f[1])
        feat.SetGeometry(ogr.ForceToMultiPolygon(ogr.CreateGeometryFromWkt(f[-1])))
        l.CreateFeature(feat)
E = 500000.0; N = 400000.0
def box(x0, y0, x1, y1):
    return "POLYGON((%f %f,%f %f,%f %f,%f %f,%f %f))" % (E+x0,N+y0,E+x1,N+y0,E+x1,N+y1,E+x0,N+y1,E+x0,N+y0)
def poly(*pts):
    return "POLYGON((" + ",".join("%f %f" % (E+x, N+y) for x, y in pts + (pts[0],)) + "))"
layer("PlanSpatial", [(box(0, 0, 300, 200),)], False)
layer("LimitaIntravilanExistenta", [(box(0, 0, 200, 150),)], False)
layer("LimitaIntravilanPropusa", [(poly((0, 0), (250, 0), (250, 180.5), (0, 180.5)),)], False)
layer("ZFExistenta", [
    ("L1a", "Locuințe", box(10, 10, 120.5, 90.25)),
    ("L1a", "", box(130, 10, 230, 60)),
    ("IS", "Instituții", box(100, 80, 160, 140)),
    (None, "fără", box(0, 140, 50, 170)),
], True)
layer("ZFPropusa", [
    ("L1a", "Locuințe", box(0, 0, 150, 100)),
    ("M1", "Mixtă; centrală", box(150, 0, 250, 100)),
    ("IS", "Instituții", poly((0, 100), (120, 100), (60, 190))),
    ("ZF;rar", "Rară", box(240, 170, 260, 190)),
], True)
ds = None
)PY";

// Reads the product's CSV and the fixture, recomputes with shapely, answers one JSON object.
constexpr const char* kVerificareCsv = R"PY(
import csv, json, sys
from osgeo import ogr
from shapely import wkb
from shapely.ops import unary_union
rows = list(csv.reader(open(sys.argv[2], encoding="utf-8-sig", newline=""), delimiter=";"))
ds = ogr.Open(sys.argv[1])
def geoms(name):
    l = ds.GetLayerByName(name)
    return [(f.GetField("Cod_ZF") if l.GetLayerDefn().GetFieldIndex("Cod_ZF") >= 0 else None,
             wkb.loads(bytes(f.GetGeometryRef().ExportToWkb()))) for f in l]
out = {"problems": []}
header = next(i for i, r in enumerate(rows) if r and r[0] == "Zonă funcțională")
total = next(i for i, r in enumerate(rows) if r and r[0] == "TOTAL")
table = rows[header + 1:total]
def hundredths(t):
    neg = t.startswith("-"); t = t.lstrip("-"); a, b = t.split(",")
    return (-1 if neg else 1) * (int(a) * 100 + int(b))
for col in (3, 5):
    s = sum(hundredths(r[col]) for r in table)
    if s != 10000: out["problems"].append("share column %d sums to %d" % (col, s))
for col in (2, 4):
    if sum(hundredths(r[col]) for r in table) != hundredths(rows[total][col]):
        out["problems"].append("total of column %d is not the sum of its rows" % col)
cover = {r[0]: (float(r[1].replace(",", ".")), float(r[2].replace(",", ".")))
         for r in rows[total + 2:] if len(r) == 3 and r[0] != "Verificarea acoperirii (mp)"}
for k, (layer, limit) in enumerate((("ZFExistenta", "LimitaIntravilanExistenta"),
                                     ("ZFPropusa", "LimitaIntravilanPropusa"))):
    ref = unary_union([g for _, g in geoms(limit)])
    zones = geoms(layer)
    cut = [(c, g.intersection(ref).area) for c, g in zones]
    union = unary_union([g for _, g in zones])
    expected = {"Aria intravilanului": ref.area, "Suma zonelor": sum(a for _, a in cut),
                "Aria reuniunii zonelor": union.intersection(ref).area,
                "Fără nicio zonă": ref.difference(union).area}
    for name, value in expected.items():
        if abs(cover[name][k] - value) > 0.01:
            out["problems"].append("%s %s: %r, shapely %r" % (layer, name, cover[name][k], value))
    by_code = {}
    for c, a in cut: by_code[c or ""] = by_code.get(c or "", 0) + a
    for r in table:
        got = hundredths(r[2 + 2 * k])
        want = int((by_code.get(r[1], 0) / 100) + 0.5)
        if got != want: out["problems"].append("%s code %r: %d, shapely %d" % (layer, r[1], got, want))
out["codes"] = [r[1] for r in table]
out["title"] = rows[0]
print(json.dumps(out))
)PY";

TEST(Bilant, csvOfADeliverableAgreesWithPythonCsvAndShapely) {
    QV::Test::TempDir dir;
    const auto gpkg = dir / "plan.gpkg";
    const auto script = dir / "fixtura.py";
    QV::Test::writeFile(script, kFixturaGpkg);
    QV_NEEDS(QV::Test::missingPython("osgeo.ogr, shapely"));
    ASSERT_EQ(QV::Test::runCommand("/usr/bin/python3 '" + script.string() + "' '" + gpkg.string() + "'"), 0);

    auto m = citesteStraturile(gpkg, "pug");
    ASSERT_TRUE(m.has_value()) << m.error().message;
    EXPECT_TRUE(m->existent.taiata);
    EXPECT_TRUE(m->propus.taiata);
    EXPECT_EQ(m->zoneExistente, 4u);
    const auto csv = dir / std::string(kNumeFisier);
    ASSERT_TRUE(scrieFisierCsv(csv, *m, kHectare, "Plan test (CJ_CLUJ_1_PUG_20250101)").has_value());
    EXPECT_FALSE(std::filesystem::exists(dir / "bilant_teritorial.csv.partial"));

    const auto verificare = dir / "verificare.py";
    QV::Test::writeFile(verificare, kVerificareCsv);
    std::string out;
    ASSERT_EQ(QV::Test::runCommand("/usr/bin/python3 '" + verificare.string() + "' '" + gpkg.string() + "' '" +
                                       csv.string() + "'",
                                   &out),
              0)
        << out;
    const json r = json::parse(out);
    EXPECT_EQ(r["problems"], json::array()) << out;
    EXPECT_EQ(r["codes"], json::array({"IS", "L1a", "M1", "ZF;rar", ""}));
    EXPECT_EQ(r["title"], json::array({"Bilanț teritorial", "Plan test (CJ_CLUJ_1_PUG_20250101)"}));

    QV_NEEDS(QV::Test::missingProgram("file"));
    std::string fel;
    ASSERT_EQ(QV::Test::runCommand("file -b '" + csv.string() + "'", &fel), 0);
    EXPECT_NE(fel.find("CRLF"), std::string::npos) << fel;

    // A plan other than a PUG reads no intravilan and is balanced in square metres.
    auto puz = citesteStraturile(gpkg, "PATJ");
    ASSERT_TRUE(puz.has_value());
    EXPECT_FALSE(puz->existent.taiata);
    EXPECT_NEAR(puz->existent.arieReferinta, 60000, 1e-6);

    // A file without the layers balances nothing; a missing file is the reader's error.
    EXPECT_FALSE(citesteStraturile(dir / "nu-exista.gpkg", "PUZ").has_value());
}

}  // namespace
}  // namespace QV::Core::Export::Bilant
