// The balance answer over a real working store and the kept balance: when it is kept, when a
// request is answered from it, and the after-run callback that refreshes it.

#include "addon/export/BilantPastrat.hpp"

#include <map>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "acbridge/common/detail/GeoRefImpl.hpp"
#include "addon/features/GeometryOpsFixture.hpp"
#include "addon/svc/ProjectService.hpp"
#include "rules/RulePack.hpp"
#include "store/ProjectRecords.hpp"
#include "store/ReadSnapshot.hpp"

using namespace QV;
using Addon::Svc::BilantPastrat;
using Addon::Svc::BilantTeritorialService;
using Core::Geom::Geometry;
using nlohmann::json;
using QV::Test::Geo::box;
using QV::Test::Geo::polygon;

class BilantPastratTest : public QV::Test::GeomOps::GeometryOpsTest {
protected:
    void SetUp() override {
        GeometryOpsTest::SetUp();
        Core::Model::ProjectPins pins;
        pins.projectGuid = Core::Uuid::random();
        pins.rulepackId = "pachet-puz";
        ASSERT_TRUE(project.savePins(pins));
        proiect = pins.projectGuid;
    }

    void zona(const std::string& strat, const Geometry& g, const std::string& cod) {
        Core::Model::AttributeMap a;
        a.set("Cod_ZF", cod);
        a.set("Tip_ZF", std::string("tip ") + cod);
        ASSERT_TRUE(store.upsertFeature(Core::Model::Feature(Core::Uuid::random(), strat, g, a, 1, {})));
    }

    void fixeaza(const std::string& rulepackId, Core::Uuid guid) {
        Core::Model::ProjectPins pins;
        pins.projectGuid = guid;
        pins.rulepackId = rulepackId;
        ASSERT_TRUE(project.savePins(pins));
    }

    std::uint64_t cursorulMagaziei() {
        auto s = Store::openSnapshot(store);
        return static_cast<std::uint64_t>(*s.generationSum());
    }

    // One background run of the validation service reaching the callback at the store's state.
    void rulare(Rules::PlanType tip, const Core::Uuid& p) {
        auto snapshot = Store::openSnapshot(store);
        ASSERT_TRUE(snapshot.isOpen());
        Rules::RulePack pack;
        pack.planType = tip;
        serviciu.bilantDupaVerificare()(snapshot, pack, p, static_cast<std::uint64_t>(*snapshot.generationSum()));
    }

    json cere(bool ultimul) {
        auto r = serviciu.bilantTeritorial(ultimul);
        EXPECT_TRUE(r.has_value()) << r.error().message;
        return r.value_or(json());
    }

    AcBridge::detail::GeoRefImpl geoRef{host};
    Addon::Svc::ProjectService project{objects, geoRef};
    std::map<std::string, std::string> tipuri{{"pachet-puz", "PUZ"}, {"pachet-pug", "PUG"}};
    BilantTeritorialService serviciu{store, project, [this](const std::string& id) {
                                         auto it = tipuri.find(id);
                                         return it == tipuri.end() ? std::string() : it->second;
                                     }};
    Core::Uuid proiect;
};

TEST_F(BilantPastratTest, keptOnlyOnceAskedAndRefreshedByEveryRunAfterwards) {
    zona("ZFPropusa", polygon({box(0, 0, 100, 50)}), "L1");
    zona("PlanSpatial", polygon({box(0, 0, 100, 100)}), "");

    // Runs before the first request leave the kept balance empty.
    rulare(Rules::PlanType::PUZ, proiect);
    EXPECT_FALSE(serviciu.keptBalance()->gaseste(proiect, "PUZ").has_value());
    EXPECT_FALSE(serviciu.keptBalance()->activ);

    const json intai = cere(false);
    EXPECT_TRUE(serviciu.keptBalance()->activ);
    EXPECT_EQ(intai["tipPlan"], "PUZ");
    EXPECT_EQ(intai["unitate"], "mp");
    EXPECT_EQ(intai["cursor"], cursorulMagaziei());
    EXPECT_GE(intai["vechimeMs"].get<std::int64_t>(), 0);
    EXPECT_LT(intai["vechimeMs"].get<std::int64_t>(), 5000);
    EXPECT_EQ(intai["total"]["propus"], "5000");
    EXPECT_EQ(intai["acoperire"], json::array({"Zonele existente: 10.000 mp din plan nu au nicio zonă.",
                                               "Zonele propuse: 5.000 mp din plan nu au nicio zonă."}));

    // The model changes; a run refreshes the kept balance, and "ultimul" hands it out.
    zona("ZFPropusa", polygon({box(0, 50, 100, 100)}), "L2");
    const std::uint64_t dupaEditare = cursorulMagaziei();
    ASSERT_NE(dupaEditare, intai["cursor"].get<std::uint64_t>());
    rulare(Rules::PlanType::PUZ, proiect);
    const json pastrat = cere(true);
    EXPECT_EQ(pastrat["cursor"], dupaEditare);
    EXPECT_EQ(pastrat["randuri"].size(), 2u);
    EXPECT_EQ(pastrat["acoperire"], json::array({"Zonele existente: 10.000 mp din plan nu au nicio zonă."}));

    // A run for a project without identity changes nothing.
    rulare(Rules::PlanType::PUG, Core::Uuid{});
    EXPECT_TRUE(serviciu.keptBalance()->gaseste(proiect, "PUZ").has_value());
    EXPECT_FALSE(serviciu.keptBalance()->gaseste(proiect, "PUG").has_value());
}

TEST_F(BilantPastratTest, requestsServeTheKeptAnswerByCursorOrAsItIs) {
    zona("ZFPropusa", polygon({box(0, 0, 10, 10)}), "L1");
    const std::uint64_t c = cursorulMagaziei();
    auto semn = [&](std::uint64_t cursor, std::string tipPlan = "PUZ") {
        serviciu.keptBalance()->pune({proiect, std::move(tipPlan), cursor, json{{"semn", true}}, Addon::Svc::Bilant::acumMs()});
    };
    struct Caz {
        const char* nume;
        std::uint64_t cursorPastrat;
        std::string tipPastrat;
        bool ultimul;
        bool raspundePastratul;
    };
    const std::vector<Caz> cazuri = {
        {"current cursor", c, "PUZ", false, true},
        {"stale cursor, computed anew", c + 7, "PUZ", false, false},
        {"stale cursor taken as it is", c + 7, "PUZ", true, true},
        {"another plan type is unusable", c, "PUG", true, false},
    };
    for (const auto& caz : cazuri) {
        semn(caz.cursorPastrat, caz.tipPastrat);
        const json r = cere(caz.ultimul);
        EXPECT_EQ(r.contains("semn"), caz.raspundePastratul) << caz.nume;
        EXPECT_TRUE(r.contains("cursor") && r.contains("vechimeMs")) << caz.nume;
        if (!caz.raspundePastratul) {
            auto nou = serviciu.keptBalance()->gaseste(proiect, "PUZ");
            ASSERT_TRUE(nou.has_value()) << caz.nume;
            EXPECT_EQ(nou->cursor, c) << caz.nume << ": the fresh answer is kept";
            EXPECT_FALSE(nou->raspuns.contains("semn")) << caz.nume;
            EXPECT_FALSE(nou->raspuns.contains("cursor")) << caz.nume;
        }
    }

    // Pinning a PUG pack: hectares and the intravilan.
    fixeaza("pachet-pug", proiect);
    zona("LimitaIntravilanPropusa", polygon({box(0, 0, 5, 10)}), "");
    const json pug = cere(false);
    EXPECT_EQ(pug["tipPlan"], "PUG");
    EXPECT_EQ(pug["unitate"], "ha");
    EXPECT_TRUE(pug["taiatLaIntravilan"].get<bool>());
    EXPECT_EQ(pug["total"]["propus"], "0,01") << "50 m² cut from 100 m²";
}

TEST_F(BilantPastratTest, withoutProjectIdentityOrStoreNothingIsKept) {
    zona("ZFExistenta", polygon({box(0, 0, 10, 10)}), "L1");
    fixeaza("", Core::Uuid{});
    const json r = cere(true);
    EXPECT_EQ(r["tipPlan"], "");
    EXPECT_EQ(r["unitate"], "mp");
    EXPECT_EQ(r["total"]["existent"], "100");
    EXPECT_FALSE(serviciu.keptBalance()->gaseste(Core::Uuid{}, "").has_value());

    // A pack that cannot be resolved leaves the plan type empty; no error.
    fixeaza("pachet-lipsa", proiect);
    EXPECT_EQ(cere(false)["tipPlan"], "");

    store.close();
    auto inchis = serviciu.bilantTeritorial(false);
    ASSERT_FALSE(inchis.has_value());
    EXPECT_EQ(inchis.error().code, Core::ErrorCode::NotFound);
    EXPECT_EQ(inchis.error().message, "no working store open");
    EXPECT_EQ(inchis.error().where, "ExportService::exportDeliverable");
}
