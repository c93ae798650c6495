#include "core/InventarCoordonate.hpp"

#include <clocale>
#include <cstdio>
#include <filesystem>

#include <gtest/gtest.h>

#include "core/Limba.hpp"
#include "support/CrossCheck.hpp"
#include "support/TestSupport.hpp"

using namespace QV::Core;
using namespace QV::Core::Geom;
namespace Inv = QV::Core::InventarCoordonate;

namespace {

struct LimbaPentruTest {
    explicit LimbaPentruTest(int limba) { QV::Limba::Seteaza(limba); }
    ~LimbaPentruTest() { QV::Limba::Seteaza(QV::Limba::kRomana); }
};

Ring dreptunghi(double x, double y, double w, double h, bool inchis = true) {
    Ring r{{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};  // counter-clockwise from south-west
    if (inchis) r.push_back(r.front());
    return r;
}

Ring invers(Ring r) {
    std::reverse(r.begin(), r.end());
    return r;
}

const std::string kPatrat10 =
    "Nr;X_Nord;Y_Est;D_i_i1\n"
    "1;300010.00;500010.00;10.00\n"
    "2;300000.00;500010.00;10.00\n"
    "3;300000.00;500000.00;10.00\n"
    "4;300010.00;500000.00;10.00\n"
    "S_mp;100.00\n"
    "P_m;40.00\n";

}  // namespace

TEST(InventarCoordonate, rowsRunClockwiseFromTheNorthmostCorner) {
    struct Case {
        const char* name;
        Geometry geometry;
        std::string csv;
        std::uint32_t goluri;
        std::int32_t corpuri;
    } cases[] = {
        {"open square counter-clockwise from the south-west corner",
         Geometry::fromRings({dreptunghi(500000, 300000, 10, 10, false)}), kPatrat10, 0, 1},
        {"closed clockwise square: the closing point is no row",
         Geometry::fromRings({invers(dreptunghi(500000, 300000, 10, 10))}), kPatrat10, 0, 1},
        {"closed line string is inventoried like an area",
         Geometry::fromLine(dreptunghi(500000, 300000, 10, 10)), kPatrat10, 0, 1},
        {"two corners share the largest north: the eastern one is row 1",
         Geometry::fromRings({Ring{{0, 0}, {20, 0}, {15, 10}, {5, 10}}}),
         "Nr;X_Nord;Y_Est;D_i_i1\n"
         "1;10.00;15.00;11.18\n"
         "2;0.00;20.00;20.00\n"
         "3;0.00;0.00;11.18\n"
         "4;10.00;5.00;10.00\n"
         "S_mp;150.00\n"
         "P_m;52.36\n",
         0, 1},
        {"a hole lowers the area and lengthens the outlines, not the whole area",
         Geometry::fromRings({dreptunghi(0, 0, 10, 10), dreptunghi(2, 2, 2, 2)}),
         "Nr;X_Nord;Y_Est;D_i_i1\n"
         "1;10.00;10.00;10.00\n"
         "2;0.00;10.00;10.00\n"
         "3;0.00;0.00;10.00\n"
         "4;10.00;0.00;10.00\n"
         "S_mp;96.00\n"
         "P_m;40.00\n"
         "P_toate_contururile_m;48.00\n",
         1, 1},
        {"two bodies: the larger is tabulated, the whole parcel is added up",
         Geometry::collect(Kind::MultiPolygon, {Geometry::fromRings({dreptunghi(0, 0, 2, 2)}),
                                                Geometry::fromRings({dreptunghi(10, 10, 10, 10)})}),
         "Nr;X_Nord;Y_Est;D_i_i1\n"
         "1;20.00;20.00;10.00\n"
         "2;10.00;20.00;10.00\n"
         "3;10.00;10.00;10.00\n"
         "4;20.00;10.00;10.00\n"
         "S_mp;100.00\n"
         "P_m;40.00\n"
         "S_toata_parcela_mp;104.00\n"
         "P_toate_contururile_m;48.00\n",
         0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Inv::Rezultat r = Inv::Puncte(c.geometry);
        ASSERT_TRUE(r.ok) << r.mesaj;
        EXPECT_EQ(Inv::Csv(r), c.csv);
        EXPECT_EQ(r.goluri, c.goluri);
        EXPECT_EQ(r.corpuri, c.corpuri);
        EXPECT_TRUE(r.mesaj.empty());
    }
}

TEST(InventarCoordonate, refusalsSpeakTheInterfaceLanguage) {
    struct Case {
        const char* name;
        Geometry geometry;
        const char* romana;
        const char* engleza;
    } cases[] = {
        {"empty", Geometry(Kind::Polygon, {}), "Geometria e goală.", "The geometry is empty."},
        {"point", Geometry::fromPoint({1, 2}),
         "Inventarul de coordonate se face pentru o suprafață sau un contur închis, nu pentru un punct.",
         "A coordinate inventory is made for an area or a closed outline, not for a point."},
        {"multipoint", Geometry(Kind::MultiPoint, {Part{Ring{{1, 2}}}, Part{Ring{{3, 4}}}}),
         "Inventarul de coordonate se face pentru o suprafață sau un contur închis, nu pentru un punct.",
         "A coordinate inventory is made for an area or a closed outline, not for a point."},
        {"open line", Geometry::fromLine(dreptunghi(0, 0, 10, 10, false)),
         "Conturul nu e închis. Unește ultimul punct cu primul, apoi reia comanda.",
         "The outline is not closed. Join the last point to the first, then run the command again."},
        {"line parts without rings", Geometry(Kind::MultiLineString, {Part{}, Part{}}),
         "Conturul nu e închis. Unește ultimul punct cu primul, apoi reia comanda.",
         "The outline is not closed. Join the last point to the first, then run the command again."},
        {"closed line of two corners", Geometry::fromLine({{0, 0}, {5, 5}, {0, 0}}),
         "Conturul are mai puțin de trei colțuri.", "The outline has fewer than three corners."},
        {"polygon of two corners", Geometry::fromRings({Ring{{0, 0}, {5, 5}}}),
         "Conturul are mai puțin de trei colțuri.", "The outline has fewer than three corners."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int limba : {QV::Limba::kRomana, QV::Limba::kEngleza}) {
            LimbaPentruTest scope(limba);
            Inv::Rezultat r = Inv::Puncte(c.geometry);
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.mesaj, limba == QV::Limba::kEngleza ? c.engleza : c.romana);
            EXPECT_TRUE(r.randuri.empty());
            EXPECT_EQ(Inv::Csv(r), "");
            Inv::TabelInventar t = Inv::Raport(r, "RO 1", 500);
            EXPECT_TRUE(t.nume.empty() && t.titlu.empty() && t.capete.empty() && t.randuri.empty() &&
                        t.linieArie.empty() && t.perimetru.empty() && t.nota.empty());
        }
    }
}

TEST(InventarCoordonate, pythonCsvReadsTheFile) {
    const std::string py = QV::Test::systemPython();
    QV_NEEDS(::QV::Test::missingPython(""));
    QV::Test::TempDir tmp;
    const std::string csv = Inv::Csv(Inv::Puncte(Geometry::fromRings({dreptunghi(500000, 300000, 10, 10, false)})));
    QV::Test::writeFile(tmp / "inv.csv", csv);
    QV::Test::writeFile(tmp / "check.py",
                        "import csv, sys\n"
                        "raw = open(sys.argv[1], 'rb').read()\n"
                        "assert raw.isascii() and b'\\r' not in raw and not raw.startswith(b'\\xef\\xbb\\xbf')\n"
                        "rows = list(csv.reader(open(sys.argv[1], newline=''), delimiter=';'))\n"
                        "assert rows[0] == ['Nr', 'X_Nord', 'Y_Est', 'D_i_i1'], rows[0]\n"
                        "body = [r for r in rows[1:] if r[0].isdigit()]\n"
                        "assert [len(r) for r in body] == [4] * 4\n"
                        "assert sum(float(r[3]) for r in body) == 40.0\n"
                        "print(';'.join(rows[5]), ';'.join(rows[6]), len(rows))\n");
    std::string out;
    ASSERT_EQ(QV::Test::runCommand(py + " " + (tmp / "check.py").string() + " " + (tmp / "inv.csv").string(), &out), 0);
    EXPECT_EQ(out, "S_mp;100.00 P_m;40.00 7\n");
}

TEST(InventarCoordonate, raportNotes) {
    auto rezultat = [](double arie, double arieTotala, std::uint32_t goluri, std::int32_t corpuri) {
        Inv::Rezultat r;
        r.ok = true;
        r.randuri = {{1, 10, 20, 3}, {2, 7, 20, 3.605551}, {3, 10, 18, 2}};
        r.arie = arie;
        r.perimetru = 8.605551;
        r.arieTotala = arieTotala;
        r.goluri = goluri;
        r.corpuri = corpuri;
        return r;
    };
    struct Case {
        const char* name;
        Inv::Rezultat r;
        double registru;
        std::string nota;
    } cases[] = {
        {"nothing to say", rezultat(100, 100, 0, 1), 0, ""},
        {"one hole", rezultat(96, 96, 1, 1), 0, "Parcela are 1 contur interior, netabelat. Suprafața le scade."},
        {"two holes", rezultat(92, 92, 2, 1), 0,
         "Parcela are 2 contururi interioare, netabelate. Suprafața le scade."},
        {"two bodies", rezultat(100, 104, 0, 2), 0,
         "Parcela are 2 corpuri; tabelul e al celui mai mare. Toată parcela: S = 104.00 mp."},
        {"register within half a percent", rezultat(1004, 1004, 0, 1), 1000,
         "Contur și registru dau aceeași suprafață."},
        {"outline short of the register", rezultat(990, 990, 0, 1), 1000,
         "În registru: 1000.00 mp. În contur: 990.00 mp. Conturul acoperă doar o parte din parcelă."},
        {"outline beyond the register", rezultat(1010, 1010, 0, 1), 1000,
         "În registru: 1000.00 mp. În contur: 1010.00 mp. Diferența e a golurilor care nu fac parte din parcelă."},
        {"small parcels get at least 1 mp of tolerance", rezultat(101, 101, 0, 1), 100,
         "Contur și registru dau aceeași suprafață."},
        {"beyond 1 mp on a small parcel", rezultat(101.5, 101.5, 0, 1), 100,
         "În registru: 100.00 mp. În contur: 101.50 mp. Diferența e a golurilor care nu fac parte din parcelă."},
        {"every sentence, separated by blanks", rezultat(96, 100, 1, 2), 96.2,
         "Parcela are 1 contur interior, netabelat. Suprafața le scade. "
         "Parcela are 2 corpuri; tabelul e al celui mai mare. Toată parcela: S = 100.00 mp. "
         "Contur și registru dau aceeași suprafață."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Inv::TabelInventar t = Inv::Raport(c.r, "RO 123/4", c.registru);
        EXPECT_EQ(t.nota, c.nota);
    }

    Inv::TabelInventar t = Inv::Raport(rezultat(345.678, 345.678, 0, 1), "RO 123/4", 0);
    EXPECT_EQ(t.nume, "RO 123/4");
    EXPECT_EQ(t.titlu, "Inventar de coordonate (Stereo 70)");
    EXPECT_EQ(t.capete, (std::vector<std::string>{"Nr.", "X (N)", "Y (E)", "D(i,i+1)"}));
    EXPECT_EQ(t.randuri, (std::vector<std::vector<std::string>>{{"1", "10.00", "20.00", "3.00"},
                                                                  {"2", "7.00", "20.00", "3.61"},
                                                                  {"3", "10.00", "18.00", "2.00"}}));
    EXPECT_EQ(t.linieArie, "S = 345.68 mp");
    EXPECT_EQ(t.perimetru, "8.61");
}

TEST(InventarCoordonate, douaZecimaleRoundsHundredthsAsComputed) {
    struct Case {
        double v;
        const char* text;
    } cases[] = {
        {345.678, "345.68"},
        {0.005, "0.01"},
        {2.675, "2.68"},   // 2.675 × 100 comes out as 267.5 exactly
        {1.005, "1.00"},   // 1.005 × 100 comes out just below 100.5
        {0, "0.00"},
        {-0.001, "0.00"},  // rounds to zero: no minus sign
        {-2.5, "-2.50"},
        {-0.005, "-0.01"},
        {1234567.891, "1234567.89"},
        {1e20, "100000000000000000000.00"},
    };
    for (const auto& c : cases) EXPECT_EQ(Inv::DouaZecimale(c.v), c.text) << c.v;
}

TEST(InventarCoordonate, douaZecimaleIgnoresTheProcessLocale) {
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = old ? old : "C";
    bool found = false;
    for (const char* name : {"ro_RO.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8"})
        if (std::setlocale(LC_NUMERIC, name)) {
            found = true;
            break;
        }
    QV_NEEDS(::QV::Test::missingUnless(found, "the decimal-comma locale ro_RO.UTF-8"));
    // The locale really writes a decimal comma, or this test would prove nothing.
    char viaPrintf[32];
    std::snprintf(viaPrintf, sizeof viaPrintf, "%.2f", 1234.5);
    const std::string text = Inv::DouaZecimale(1234.5);
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_STREQ(viaPrintf, "1234,50");
    EXPECT_EQ(text, "1234.50");
}

TEST(InventarCoordonate, numeFisierKeepsOnlySafeCharacters) {
    struct Case {
        std::string referinta;
        std::string nume;
    } cases[] = {
        {"RO 123/4", "inventar-coordonate-RO1234.csv"},
        {"", "inventar-coordonate.csv"},
        {"   \t", "inventar-coordonate.csv"},
        {"CF-12_3", "inventar-coordonate-CF-12_3.csv"},
        {"Ștefănești 12", "inventar-coordonate-tefneti12.csv"},
        {"../../etc/passwd", "inventar-coordonate-etcpasswd.csv"},
        {"..\\..\\x:y*?\"<>|\n", "inventar-coordonate-xy.csv"},
        {"/", "inventar-coordonate.csv"},
        {std::string("a\0b", 3), "inventar-coordonate-ab.csv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.referinta);
        const std::string nume = Inv::NumeFisier(c.referinta);
        EXPECT_EQ(nume, c.nume);
        // Joined to a folder, the name stays a plain file inside it.
        const std::filesystem::path folder = "/tmp/inventar";
        EXPECT_EQ((folder / nume).parent_path(), folder);
        EXPECT_EQ(std::filesystem::path(nume).filename().string(), nume);
    }
}

TEST(InventarCoordonate, conturulCorpuluiMare) {
    // Equal areas: the earlier part wins; a part without rings is passed over.
    Geometry g(Kind::MultiPolygon, {Part{}, Part{dreptunghi(0, 0, 2, 2)}, Part{dreptunghi(5, 5, 2, 2)}});
    Inv::Contur c = Inv::ConturulCorpuluiMare(g);
    EXPECT_TRUE(c.inchis);
    EXPECT_EQ(c.puncte, dreptunghi(0, 0, 2, 2, false));
    EXPECT_EQ(c.arie, 4);

    // A zero-area first part is still taken when nothing is larger; a last point within 1e-9 closes.
    Geometry plat(Kind::Polygon, {Part{Ring{{0, 0}, {1, 0}, {2, 0}, {1e-10, 0}}}});
    c = Inv::ConturulCorpuluiMare(plat);
    EXPECT_TRUE(c.inchis);
    EXPECT_EQ(c.puncte.size(), 3u);
    EXPECT_EQ(c.arie, 0);

    EXPECT_TRUE(Inv::ConturulCorpuluiMare(Geometry()).puncte.empty());
    EXPECT_EQ(Inv::ArieSemnata({}), 0);
    EXPECT_EQ(Inv::ArieSemnata(dreptunghi(0, 0, 3, 2, false)), 6);
    EXPECT_EQ(Inv::ArieSemnata(invers(dreptunghi(0, 0, 3, 2, false))), -6);
}
