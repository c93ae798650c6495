#include "addon/net/urcare/LucrariNimbara.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "addon/net/urcare/LegaturaPlan.hpp"
#include "core/Limba.hpp"
#include "core/geos/GeosContext.hpp"
#include "import/CoordTransformer.hpp"
#include "support/CrossCheck.hpp"
#include "support/TestSupport.hpp"

namespace QV::Core::Nimbara {
namespace {

using nlohmann::json;

// A small lon/lat square near Cluj-Napoca, as the platform sends parcels.
const std::vector<std::pair<double, double>> kInel4326 = {
    {23.5900, 46.7700}, {23.5910, 46.7700}, {23.5910, 46.7707}, {23.5900, 46.7707}, {23.5900, 46.7700}};

json poligon(const std::vector<std::pair<double, double>>& inel) {
    json coords = json::array();
    for (const auto& [x, y] : inel) coords.push_back({x, y});
    return json{{"type", "Polygon"}, {"coordinates", json::array({coords})}};
}

json cuCrs(json obiect, const char* nume) {
    obiect["crs"] = json{{"type", "name"}, {"properties", {{"name", nume}}}};
    return obiect;
}

json feature(json geometrie) { return json{{"type", "Feature"}, {"properties", json::object()}, {"geometry", std::move(geometrie)}}; }

Geom::Geometry patrat(double x0, double y0, double x1, double y1) {
    return Geom::Geometry::fromRings({{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}}});
}

LucrareNimbara lucrare(std::string id, std::string titlu, std::string siruta, std::string stare,
                       std::vector<Geom::Geometry> parcele = {}) {
    return {std::move(id), std::move(titlu), "Cluj-Napoca", std::move(siruta), std::move(stare), std::move(parcele)};
}

class LucrariInRomana : public ::testing::Test {
protected:
    void TearDown() override { Limba::Seteaza(Limba::kRomana); }
};

TEST(LucrariNimbara, answerItemsAreReadOrSkipped) {
    Geom::CoordTransformer t;
    const auto obiect = lucrariDinRaspuns("{}", t);
    ASSERT_FALSE(obiect);
    EXPECT_EQ(obiect.error().code, ErrorCode::Parse);
    EXPECT_EQ(obiect.error().message, "lucrarile nu sunt un tablou JSON");
    EXPECT_EQ(obiect.error().where, "Nimbara::lucrariDinRaspuns");
    EXPECT_FALSE(lucrariDinRaspuns("nu e json", t));
    ASSERT_TRUE(lucrariDinRaspuns("[]", t));
    EXPECT_TRUE(lucrariDinRaspuns("[]", t)->empty());

    const std::string corp = json::array({7, "x", json{{"titlu", "fara id"}}, json{{"id", ""}},
                                          json{{"id", "L-1"}, {"titlu", "PUZ"}, {"siruta", 54975}, {"stare", "planning"}},
                                          json{{"id", "L-2"}, {"siruta", "54975"}, {"localitate", "Cluj-Napoca"}}})
                                 .dump();
    const auto l = lucrariDinRaspuns(corp, t);
    ASSERT_TRUE(l) << l.error().message;
    ASSERT_EQ(l->size(), 2u);
    EXPECT_EQ((*l)[0].id, "L-1");
    EXPECT_EQ((*l)[0].titlu, "PUZ");
    EXPECT_EQ((*l)[0].siruta, "");  // a number is not the code's text
    EXPECT_EQ((*l)[1].siruta, "54975");
    EXPECT_EQ((*l)[1].localitate, "Cluj-Napoca");
}

// Each parcel is settled by the system it declares: Stereo 70 kept, longitude/latitude moved,
// anything else left out, as is a parcel that does not read.
TEST(LucrariNimbara, parcelsByTheirDeclaredSystem) {
    const Geom::Geometry stereo = patrat(390000, 585000, 390050, 585040);
    json stereoJson = json{{"type", "Polygon"},
                           {"coordinates", {{{390000, 585000}, {390050, 585000}, {390050, 585040}, {390000, 585040}, {390000, 585000}}}}};
    const json features = json::array({
        feature(poligon(kInel4326)),                                              // 0 nothing declared
        cuCrs(feature(poligon(kInel4326)), "EPSG:4326"),                          // 1
        cuCrs(feature(poligon(kInel4326)), "urn:ogc:def:crs:OGC:1.3:CRS84"),      // 2
        feature(cuCrs(stereoJson, "urn:ogc:def:crs:EPSG::3844")),                 // 3 declared on the geometry
        cuCrs(feature(stereoJson), "EPSG:31700"),                                 // left out
        cuCrs(json{{"type", "FeatureCollection"}, {"features", {feature(stereoJson)}}}, "EPSG:3844"),  // 4
        feature(json{{"type", "Point"}, {"coordinates", {23.59, 46.77}}}),        // does not read
        feature(nullptr),                                                         // no geometry
    });
    Geom::CoordTransformer t;
    const auto l = lucrariDinRaspuns(json::array({json{{"id", "L-1"}, {"parcele", {{"features", features}}}}}).dump(), t);
    ASSERT_TRUE(l) << l.error().message;
    ASSERT_EQ(l->size(), 1u);
    const auto& parcele = l->front().parcele;
    ASSERT_EQ(parcele.size(), 5u);
    EXPECT_EQ(parcele[3], stereo);
    EXPECT_EQ(parcele[4], stereo);
    EXPECT_EQ(parcele[1], parcele[0]);
    EXPECT_EQ(parcele[2], parcele[0]);

    QV_NEEDS(QV::Test::missingProgram("cs2cs"));
    std::string intrare;
    for (const auto& [lon, lat] : kInel4326) intrare += std::to_string(lat) + " " + std::to_string(lon) + "\\n";
    std::string out;
    ASSERT_EQ(QV::Test::runCommand("printf '" + intrare + "' | cs2cs -f %.4f EPSG:4326 EPSG:3844", &out), 0) << out;
    std::istringstream linii(out);
    const Geom::Ring& inel = parcele[0].parts().at(0).at(0);
    ASSERT_EQ(inel.size(), kInel4326.size());
    for (const Geom::Point& p : inel) {
        double nord = 0, est = 0;
        std::string z;
        ASSERT_TRUE(linii >> nord >> est >> z) << out;
        EXPECT_NEAR(p.x, est, 0.01);
        EXPECT_NEAR(p.y, nord, 0.01);
    }
}

TEST(LucrariNimbara, titlesFoldAndMatch) {
    EXPECT_EQ(PliazaText("ȘCOALA Ţânţar ÎĂÂ éÉ"), "scoala tantar iaa éÉ");
    EXPECT_EQ(PliazaText(std::string("A\xC8")), std::string("a\xC8"));  // a lead byte at the very end
    EXPECT_TRUE(TitluriEgale("  Școala Gimnazială  ", "scoala gimnaziala"));
    EXPECT_TRUE(TitluriEgale("Şcoala", "Școala"));
    EXPECT_FALSE(TitluriEgale("", ""));
    EXPECT_FALSE(TitluriEgale("   ", ""));
    EXPECT_FALSE(TitluriEgale("\tScoala", "scoala"));  // only spaces are trimmed

    const std::vector<LucrareNimbara> toate = {lucrare("1", "Școala Gimnazială", "", ""), lucrare("2", "Bloc", "", "")};
    ASSERT_EQ(FiltreazaLucrarile(toate, "GIMN").size(), 1u);
    EXPECT_EQ(FiltreazaLucrarile(toate, "GIMN")[0].id, "1");
    EXPECT_EQ(FiltreazaLucrarile(toate, "   ").size(), 2u);
    EXPECT_TRUE(FiltreazaLucrarile(toate, "q").empty());
}

TEST(LucrariNimbara, rankingPutsOverlapThenLocalityThenTheRest) {
    GeosContext geos;
    const Geom::Geometry zona = patrat(0, 0, 100, 100);
    const std::vector<LucrareNimbara> lucrari = {
        lucrare("alt-oras", "A", "12345", "planning", {patrat(0, 0, 100, 100)}),
        lucrare("patruzeci", "B", "54975", "planning", {patrat(60, 0, 160, 100)}),   // 40 % inside
        lucrare("mica", "C", "54975", "planning", {patrat(40, 0, 140, 10)}),       // 60 % inside
        lucrare("mare", "Z", "54975", "planning", {patrat(0, 0, 50, 50)}),
        lucrare("incheiata", "D", "54975", "completed", {patrat(0, 0, 100, 100)}),
        lucrare("localitate", "E", "54975", "planning"),
        lucrare("localitate-gata", "0", "54975", "archived"),
    };
    const auto c = ClaseazaLucrarile(lucrari, "54975", zona, geos);
    ASSERT_TRUE(c) << c.error().message;
    EXPECT_EQ(c->ordine, (std::vector<std::string>{"mare", "mica", "incheiata", "patruzeci", "localitate", "localitate-gata",
                                                   "alt-oras"}));
    EXPECT_EQ(c->sugerata, std::optional<std::string>("mare"));
    ASSERT_EQ(c->suprapuneri.size(), 3u);
    EXPECT_DOUBLE_EQ(c->suprapuneri.at("mare"), 2500);
    EXPECT_DOUBLE_EQ(c->suprapuneri.at("mica"), 600);

    // The only overlapping job finished: no suggestion. No code: every job elsewhere, by title.
    const std::vector<LucrareNimbara> gata = {lucrari[4], lucrari[5]};
    EXPECT_FALSE(ClaseazaLucrarile(gata, "54975", zona, geos)->sugerata);
    const auto fara = ClaseazaLucrarile(lucrari, "", zona, geos);
    ASSERT_TRUE(fara);
    EXPECT_EQ(fara->ordine, (std::vector<std::string>{"alt-oras", "patruzeci", "mica", "localitate", "mare", "localitate-gata",
                                                      "incheiata"}));
    EXPECT_TRUE(fara->suprapuneri.empty());
}

// Overlap areas as shapely computes them, the half-inside rule applied to shapely's own areas.
TEST(LucrariNimbara, overlapsEqualShapely) {
    GeosContext geos;
    const Geom::Geometry zona = Geom::Geometry::fromRings({{{0, 0}, {120, 10}, {90, 110}, {-10, 80}, {0, 0}}});
    const std::vector<Geom::Geometry> parcele = {
        Geom::Geometry::fromRings({{{10, 10}, {70, 20}, {50, 70}, {10, 10}}}),
        Geom::Geometry::fromRings({{{80, 60}, {160, 60}, {160, 140}, {80, 140}, {80, 60}}}),
        Geom::Geometry::fromRings({{{-30, 40}, {30, 40}, {30, 100}, {-30, 100}, {-30, 40}}}),
    };
    const auto c = ClaseazaLucrarile({lucrare("L", "T", "1", "planning", parcele)}, "1", zona, geos);
    ASSERT_TRUE(c) << c.error().message;

    auto wkt = [](const Geom::Geometry& g) {
        std::string s = "POLYGON((";
        const auto& inel = g.parts()[0][0];
        for (std::size_t i = 0; i < inel.size(); ++i) s += (i ? "," : "") + std::to_string(inel[i].x) + " " + std::to_string(inel[i].y);
        return s + "))";
    };
    QV::Test::TempDir dir;
    std::string script = "from shapely import wkt\nz = wkt.loads('" + wkt(zona) + "')\ntotal = 0.0\n";
    for (const auto& p : parcele)
        script += "p = wkt.loads('" + wkt(p) + "')\na = p.intersection(z).area\ntotal += a if a >= 0.5 * p.area else 0\n";
    script += "print('%.6f' % total)\n";
    QV::Test::writeFile(dir / "s.py", script);
    const std::string python = QV::Test::systemPython();
    QV_NEEDS(QV::Test::missingPython("shapely"));
    std::string out;
    ASSERT_EQ(QV::Test::runCommand(python + " '" + (dir / "s.py").string() + "'", &out), 0) << out;
    const double asteptat = std::stod(out);
    ASSERT_GT(asteptat, 0);
    ASSERT_TRUE(c->suprapuneri.contains("L"));
    EXPECT_NEAR(c->suprapuneri.at("L"), asteptat, 1e-6);
}

TEST(LucrariNimbara, keptListFollowsTheRankingWithoutParcels) {
    std::vector<LucrareNimbara> lucrari = {lucrare("x", "B", "", ""), lucrare("y", "A", "", "", {patrat(0, 0, 1, 1)}),
                                           lucrare("n2", "Z", "", ""), lucrare("n1", "M", "", "")};
    ClasamentLucrari c;
    c.ordine = {"y", "x", "y"};
    c.sugerata = "y";
    const ListaLucrari l = OrdoneazaLucrarile(lucrari, c, "cont-1");
    EXPECT_EQ(l.cont, "cont-1");
    EXPECT_EQ(l.sugerata, std::optional<std::string>("y"));
    std::vector<std::string> ids;
    for (const auto& j : l.lucrari) {
        ids.push_back(j.id);
        EXPECT_TRUE(j.parcele.empty());
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"y", "x", "n1", "n2"}));
}

TEST(LucrariNimbara, jobShownForThePlan) {
    ListaLucrari lista{"cont-1", {lucrare("L-1", "Unu", "", ""), lucrare("L-2", "Doi", "", "")}, "L-2"};
    LegaturaPlan legatura;
    EXPECT_FALSE(LucrareaAleasaDin(legatura, std::nullopt));
    EXPECT_EQ(LucrareaAleasaDin(legatura, lista), (LucrareaAleasa{"L-2", "Doi", true, false, false}));
    legatura.lucrari["cont-1"] = "L-1";
    EXPECT_EQ(LucrareaAleasaDin(legatura, lista), (LucrareaAleasa{"L-1", "Unu", false, true, false}));
    legatura.lucrari["cont-1"] = "L-9";
    EXPECT_EQ(LucrareaAleasaDin(legatura, lista), (LucrareaAleasa{"L-9", "", false, true, true}));
    legatura.lucrari["cont-1"] = "";
    lista.sugerata = "L-7";
    EXPECT_EQ(LucrareaAleasaDin(legatura, lista), LucrareaAleasa{});
    lista.cont.clear();
    legatura.lucrari[""] = "L-1";
    EXPECT_EQ(LucrareaAleasaDin(legatura, lista), LucrareaAleasa{});
}

TEST_F(LucrariInRomana, uploadToolArguments) {
    EXPECT_EQ(ActiuniUrcare().size(), 9u);
    EXPECT_EQ(ActiuniUrcare()[7], "deletions_remove");
    const std::string lista = "start, stop, choose_work, new_work, copy_continue, copy_new_plan, copy_skip, "
                              "deletions_remove, deletions_keep.";
    struct Caz {
        json argumente;
        int limba;
        std::optional<ArgumenteUrcare> rezultat;
        std::string mesaj;
    };
    const Caz cazuri[] = {
        {{{"action", "stop"}, {"work", "x"}}, 0, ArgumenteUrcare{1, ""}, "neatins"},
        {{{"action", "choose_work"}, {"work", " \tPUZ Gară\r\n"}}, 0, ArgumenteUrcare{2, "PUZ Gară"}, "neatins"},
        {{{"action", "new_work"}, {"work", "Nou"}}, 1, ArgumenteUrcare{3, "Nou"}, "neatins"},
        {{{"action", "Start"}}, 1, std::nullopt, "action is one of " + lista},
        {{{"action", "Start"}}, 0, std::nullopt, "action e una din " + lista},
        {json::array(), 0, std::nullopt, "action e una din " + lista},
        {{{"action", "choose_work"}, {"work", "  \t"}}, 0, std::nullopt,
         "work e titlul lucrării din Nimbara, cum îl arată read_nimbara_upload."},
        {{{"action", "choose_work"}, {"work", 5}}, 1, std::nullopt,
         "work is the title of the Nimbara job, as read_nimbara_upload shows it."},
        {{{"action", "new_work"}}, 0, std::nullopt, "work e titlul lucrării noi din Nimbara."},
        {{{"action", "new_work"}}, 1, std::nullopt, "work is the title of the new Nimbara job."},
    };
    for (const Caz& c : cazuri) {
        SCOPED_TRACE(c.argumente.dump());
        Limba::Seteaza(c.limba);
        std::string mesaj = "neatins";
        EXPECT_EQ(ArgumenteUnealtaUrcare(c.argumente, &mesaj), c.rezultat);
        EXPECT_EQ(mesaj, c.mesaj);
    }
    EXPECT_FALSE(ArgumenteUnealtaUrcare(json{{"action", "x"}}, nullptr));
}

}  // namespace
}  // namespace QV::Core::Nimbara
