// Hand-over gap closing: the gaps closed in a copy of a real working store with the demo pack run
// on it, the project's store left byte for byte as it was, the regressed rules, and the sentence.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "addon/validation/RosturiLaPredare.hpp"
#include "addon/validation/ValidationFixture.hpp"
#include "core/Dosare.hpp"
#include "core/GeometryTestHelpers.hpp"
#include "rules/PackResolver.hpp"
#include "rules/ReportModel.hpp"
#include "rules/ReportSink.hpp"
#include "store/SchemaModel.hpp"
#include "support/CrossCheck.hpp"

using namespace QV;
using Addon::Svc::RosturiLaPredare;
using Core::Geom::Geometry;
using QV::Test::Geo::box;
using QV::Test::Geo::polygon;

namespace {

std::string sha256Predare(const std::filesystem::path& p) {
    std::string out;
    EXPECT_EQ(QV::Test::runCommand("sha256sum '" + p.string() + "'", &out), 0);
    return out.substr(0, 64);
}

Rules::ReportRow randPredare(std::string nr, std::string stare, std::string alerta = "Blocker") {
    Rules::ReportRow r;
    r.number = std::move(nr);
    r.status = std::move(stare);
    r.alertKind = std::move(alerta);
    return r;
}

}  // namespace

class RosturiLaPredareTest : public Addon::Svc::ValTest::ValidationFixture {
protected:
    void SetUp() override {
        ValidationFixture::SetUp();
        installDemoPack();
        auto p = Rules::PackResolver::resolve({Dosare::Rulepacks()}, "quorvia-demo-puz");
        ASSERT_TRUE(p.has_value()) << p.error().message;
        pack = *p;
        schema = pack->templateSchema() ? pack->templateSchema()
                                        : std::make_shared<const Core::Model::SchemaModel>();
        openStore();
    }

    void zona(std::uint8_t n, const std::string& strat, const Geometry& g) {
        Core::Model::AttributeMap a;
        a.set("Cod_ZF", std::string("ZF01"));
        ASSERT_TRUE(store.upsertFeature(Core::Model::Feature(Store::TestUtil::uuidOf(n), strat, g, a, 1, {})));
    }

    std::vector<Rules::ReportRow> tier1() {
        Rules::ReportSink sink;
        runner.setSink(&sink);
        const std::string azi = "2026-12-17";
        runner.run(pack, nullptr, {}, nullptr, nullptr, &azi);
        runner.setSink(nullptr);
        const auto rows = sink.model().rows();
        return {rows.begin(), rows.end()};
    }

    Rules::RulePackPtr pack;
    std::shared_ptr<const Core::Model::SchemaModel> schema;
};

// Two proposed zones 5 cm apart inside the plan limit: the gap is closed in the copy only.
TEST_F(RosturiLaPredareTest, closesTheGapInACopyOnly) {
    zona(1, "PlanSpatial", polygon({box(0, 0, 20.05, 10)}));
    zona(2, "ZFPropusa", polygon({box(0, 0, 10, 10)}));
    zona(3, "ZFPropusa", polygon({box(10.05, 0, 20.05, 10)}));
    const auto randuri = tier1();
    const auto proiect = store.databasePath();
    const auto inainte = sha256Predare(proiect);
    const auto folder = data.path() / "staging" / "rosturi";

    auto r = RosturiLaPredare::Inchide(store, folder, pack, schema, randuri, {std::nullopt, std::nullopt, "2026-12-17"});
    ASSERT_TRUE(r.has_value()) << r.error().message;
    EXPECT_EQ(r->motiv, "");
    ASSERT_TRUE(r->inchise);
    ASSERT_TRUE(r->copie);
    EXPECT_EQ(r->rosturi, 1u);
    EXPECT_NEAR(r->ariaRosturilor, 0.5, 1e-9);
    EXPECT_NEAR(r->celMaiLat, 0.05, 1e-3);
    EXPECT_EQ(RosturiLaPredare::Mesaj(*r),
              "Am închis 1 rost (0,50 mp, cel mai lat de 5,0 cm) în fișierul predat; în planul din Archicad au rămas.");

    // The copy covers the whole limit; the project's zones and file are as they were.
    auto copie = Store::openSnapshot(*r->copie);
    ASSERT_TRUE(copie.isOpen());
    auto inCopie = RosturiLaPredare::ZoneleStratului(copie, "ZFPropusa");
    ASSERT_TRUE(inCopie.has_value());
    double arie = 0;
    for (const auto& g : inCopie->geometrii) arie += Core::Geom::area(g);
    EXPECT_NEAR(arie, 200.5, 1e-6);
    auto proprii = RosturiLaPredare::ZoneleStratului(Store::openSnapshot(store), "ZFPropusa");
    ASSERT_TRUE(proprii.has_value());
    EXPECT_EQ(proprii->geometrii[0], polygon({box(0, 0, 10, 10)}));
    EXPECT_EQ(sha256Predare(proiect), inainte);
    QV_NEEDS(QV::Test::missingProgram("ogrinfo"));
    std::string info;
    // The working store is a SQLite database with its own tables, not a GeoPackage: GDAL's SQLite
    // driver reads it once the GeoPackage driver stops claiming the ".gpkg" name.
    EXPECT_EQ(QV::Test::runCommand("GDAL_SKIP=GPKG ogrinfo -ro '" + (folder / "work.gpkg").string() +
                                       "' -sql 'select count(*) as n from qv_features'",
                                   &info),
              0)
        << info;
    EXPECT_NE(info.find("n (Integer) = 3"), std::string::npos) << info;

    // A second hand-over into the same folder finds the file there: nothing is closed, and the
    // reason says why.
    r->copie.reset();
    auto doi = RosturiLaPredare::Inchide(store, folder, pack, schema, randuri, {});
    ASSERT_TRUE(doi.has_value()) << doi.error().message;
    EXPECT_FALSE(doi->inchise);
    EXPECT_FALSE(doi->copie);
    EXPECT_EQ(doi->motiv.rfind("nu am putut face copia pentru ele (destination exists: ", 0), 0u) << doi->motiv;
    EXPECT_TRUE(doi->motiv.ends_with("), deci le-am lăsat cum sunt.")) << doi->motiv;
}

// Zones whose stored area ("Arie") matches their outline: closing the gap grows them by 0.25 m²,
// so the stored-area rules that passed would fail, and the gaps stay open.
TEST_F(RosturiLaPredareTest, aRuleThatWouldFailKeepsTheGapsOpen) {
    zona(1, "PlanSpatial", polygon({box(0, 0, 20.05, 10)}));
    for (std::uint8_t n : {2, 3}) {
        Core::Model::AttributeMap a;
        a.set("Cod_ZF", std::string("ZF01"));
        a.set("Arie", 100.0);
        const double x0 = n == 2 ? 0 : 10.05;
        ASSERT_TRUE(store.upsertFeature(
            Core::Model::Feature(Store::TestUtil::uuidOf(n), "ZFPropusa", polygon({box(x0, 0, x0 + 10, 10)}), a, 1, {})));
    }
    const auto ariaStocata = [](const std::string& nr, int alerta) {
        auto r = Addon::Svc::ValTest::ruleRecord(nr, 42, alerta, "ZFPropusa-m");
        r["valoare_regula"] = "Arie";
        return r;
    };
    struct Caz {
        const char* pachet;
        nlohmann::json reguli;
        std::string motiv;
    };
    const Caz cazuri[] = {
        {"o-regula", nlohmann::json::array({ariaStocata("7", 1)}),
         "regula 7, care trecea, ar fi căzut cu ele închise, deci le-am lăsat cum sunt."},
        {"doua-reguli", nlohmann::json::array({ariaStocata("7", 1), ariaStocata("8", 2)}),
         "regulile 7, 8, care treceau, ar fi căzut cu ele închise, deci le-am lăsat cum sunt."},
    };
    for (const auto& c : cazuri) {
        SCOPED_TRACE(c.pachet);
        installPack(c.pachet, c.reguli);
        auto p = Rules::PackResolver::resolve({Dosare::Rulepacks()}, c.pachet);
        ASSERT_TRUE(p.has_value()) << p.error().message;
        pack = *p;
        const auto randuri = tier1();
        ASSERT_FALSE(randuri.empty());
        EXPECT_EQ(randuri.front().status, "Pass");
        auto r = RosturiLaPredare::Inchide(store, data.path() / c.pachet, pack, schema, randuri, {});
        ASSERT_TRUE(r.has_value()) << r.error().message;
        EXPECT_FALSE(r->inchise);
        EXPECT_FALSE(r->copie);
        EXPECT_EQ(r->rosturi, 1u);
        EXPECT_EQ(r->motiv, c.motiv);
        EXPECT_EQ(RosturiLaPredare::Mesaj(*r), "Am predat 1 rost (0,50 mp, cel mai lat de 5,0 cm) neînchise: " + c.motiv);
    }
}

TEST_F(RosturiLaPredareTest, nothingToCloseAndRefusedInputs) {
    zona(1, "PlanSpatial", polygon({box(0, 0, 20, 10)}));
    const auto folder = data.path() / "rosturi";
    auto r = RosturiLaPredare::Inchide(store, folder, pack, schema, {}, {});
    ASSERT_TRUE(r.has_value()) << r.error().message;
    EXPECT_EQ(r->rosturi, 0u);
    EXPECT_EQ(r->motiv, "");
    EXPECT_FALSE(r->copie);
    EXPECT_EQ(RosturiLaPredare::Mesaj(*r), "");
    EXPECT_FALSE(std::filesystem::exists(folder / "work.gpkg"));

    auto faraPachet = RosturiLaPredare::Inchide(store, folder, nullptr, schema, {}, {});
    ASSERT_FALSE(faraPachet.has_value());
    EXPECT_EQ(faraPachet.error().code, Core::ErrorCode::State);
    EXPECT_EQ(faraPachet.error().message, "lipsesc pachetul de reguli sau schema");

    store.close();
    auto inchisa = RosturiLaPredare::Inchide(store, folder, pack, schema, {}, {});
    ASSERT_FALSE(inchisa.has_value());
    EXPECT_EQ(inchisa.error().message, "magazia nu se poate citi");
    EXPECT_EQ(RosturiLaPredare::Mesaj(RosturiLaPredare::Nemasurat(inchisa.error().message)),
              "Rosturile dintre zone: nu le-am putut măsura (magazia nu se poate citi), deci le-am lăsat cum sunt.");
}

TEST(RosturiLaPredareReguli, onlyRulesThatPassedAndNowFailRegress) {
    using R = std::vector<Rules::ReportRow>;
    struct Caz {
        const char* nume;
        R tier1, noi;
        std::vector<std::string> cazute;
    };
    const Caz cazuri[] = {
        {"passed, now failing", {randPredare("7", "Pass")}, {randPredare("7", "Fail")}, {"7"}},
        {"failed before and still failing", {randPredare("7", "Fail")}, {randPredare("7", "Fail")}, {}},
        {"missing from the re-run", {randPredare("7", "Pass")}, {}, {}},
        {"one failing row of several", {randPredare("7", "Pass")}, {randPredare("7", "Pass"), randPredare("7", "Error")}, {"7"}},
        {"rows of another alert never count", {randPredare("7", "Pass", "Info")}, {randPredare("7", "Fail", "Info")}, {}},
        {"rows without a number never count", {randPredare("", "Pass")}, {randPredare("", "Fail")}, {}},
        {"in the tier-1 order", {randPredare("9", "Pass", "Warning"), randPredare("10", "Pass")},
         {randPredare("10", "Fail"), randPredare("9", "Fail", "Warning")}, {"9", "10"}},
    };
    for (const auto& c : cazuri) {
        SCOPED_TRACE(c.nume);
        EXPECT_EQ(RosturiLaPredare::RegulileCazute(c.tier1, c.noi), c.cazute);
    }
}

TEST(RosturiLaPredareReguli, sentences) {
    using B = RosturiLaPredare::Bilant;
    const std::string r = "o zonă pe zonele propuse nu s-a putut reface întreagă";
    struct Caz {
        B bilant;
        std::string text;
    };
    const Caz cazuri[] = {
        {B{0, 0, 0, false, 0, 0, ""}, ""},
        {B{3, 0.42, 0.045, false, 0, 0, r},
         "Am predat 3 rosturi (0,42 mp, cel mai lat de 4,5 cm) neînchise: " + r},
        {B{3, 0.42, 0.045, true, 1, 0.1, r},
         "Am închis 2 din 3 rosturi (0,42 mp în total, cel mai lat de 4,5 cm) în fișierul predat, iar 1 (0,10 mp) a "
         "rămas deschis: " + r + ". În planul din Archicad au rămas toate."},
        {B{3, 0.42, 0.045, true, 2, 0.3, r},
         "Am închis 1 din 3 rosturi (0,42 mp în total, cel mai lat de 4,5 cm) în fișierul predat, iar 2 (0,30 mp) au "
         "rămas deschise: " + r + ". În planul din Archicad au rămas toate."},
        {B{1, 0.5, 0.05, true, 0, 0, ""},
         "Am închis 1 rost (0,50 mp, cel mai lat de 5,0 cm) în fișierul predat; în planul din Archicad au rămas."},
        {B{101, 1234.567, 0.0795, true, 0, 0, ""},
         "Am închis 101 rosturi (1.234,57 mp, cel mai lat de 8,0 cm) în fișierul predat; în planul din Archicad au "
         "rămas."},
        {B{25, 1, 0.01, false, 0, 0, "x"}, "Am predat 25 de rosturi (1,00 mp, cel mai lat de 1,0 cm) neînchise: x"},
        {B{100, 1, 0.01, false, 0, 0, "x"}, "Am predat 100 de rosturi (1,00 mp, cel mai lat de 1,0 cm) neînchise: x"},
        {B{1250, 1, 0.01, false, 0, 0, "x"}, "Am predat 1.250 de rosturi (1,00 mp, cel mai lat de 1,0 cm) neînchise: x"},
    };
    for (const auto& c : cazuri) EXPECT_EQ(RosturiLaPredare::Mesaj(c.bilant), c.text);

    RosturiLaPredare::Strat existente, propuse;
    existente.nume = "ZFExistenta";
    propuse.nume = "ZFPropusa";
    EXPECT_EQ(RosturiLaPredare::Motiv(existente, Repair::MotivRefuz::RostFaraVecin),
              "un rost pe zonele existente nu se învecinează cu nicio zonă");
    EXPECT_EQ(RosturiLaPredare::Motiv(propuse, Repair::MotivRefuz::DeplasarePreaMare),
              "o zonă s-ar fi mutat prea mult pe zonele propuse");
    EXPECT_EQ(RosturiLaPredare::Motiv(propuse, Repair::MotivRefuz::SuprapunereNoua),
              "închiderea pe zonele propuse ar fi schimbat zonele altfel decât trebuie");
    propuse.eroare = "GEOS";
    EXPECT_EQ(RosturiLaPredare::MotivStrat(propuse), "nu le-am putut calcula pe zonele propuse, deci le-am lăsat cum sunt.");
    existente.refuzFinal = Repair::Refuz{Repair::MotivRefuz::ZonaInvalida, 0, "x"};
    EXPECT_EQ(RosturiLaPredare::MotivStrat(existente),
              "o zonă pe zonele existente are conturul stricat, deci le-am lăsat cum sunt.");
}
