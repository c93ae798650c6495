// The plan's locality and outline and the new shape of the selection; the outline test against
// shapely's buffer(0.5).contains.

#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "addon/features/FeatureServiceFixture.hpp"

namespace QV::Addon::Svc::FeatureTest {
namespace {

using Core::ErrorCode;
using Core::Model::ProjectPins;

class FeatureLocality : public FeatureServiceTest {
protected:
    void pins(std::string siruta, std::string uat, std::string judet) {
        ProjectPins p;
        p.localitateSiruta = std::move(siruta);
        p.localitateUat = std::move(uat);
        p.localitateJudet = std::move(judet);
        service.setLocalityFallback(FeatureService::LocalitateDinPini([p]() -> Core::Result<ProjectPins> { return p; }));
    }
};

TEST_F(FeatureLocality, storeRowFirstThenThePins) {
    pins("54975", "Cluj-Napoca", "Cluj");
    auto fromPins = service.readLocality();
    ASSERT_TRUE(fromPins);
    EXPECT_EQ(*fromPins, (LocalitateCitita{"Cluj", "Cluj-Napoca", "54975", "", false}));
    EXPECT_EQ(service.planSpatialLocalitate().error().code, ErrorCode::State);

    struct Case {
        AttributeMap row;
        LocalitateCitita expected;
    } cases[] = {
        {attrs({{"Judet", "Alba"}, {"UAT", "Blaj"}, {"SIRUTA", std::int64_t{1234}}, {"Data_aprob", "2024-01-01"}}),
         {"Alba", "Blaj", "1234", "2024-01-01", true}},
        {attrs({{"SIRUTA", 12.5}}), {"", "", "", "", true}},
        {attrs({{"SIRUTA", ""}}), {"", "", "", "", true}},
    };
    for (const auto& c : cases) {
        store.close();
        std::filesystem::remove_all(dir.path());
        storeRow(Core::Uuid::random(), "PlanSpatial", c.row);
        auto r = service.readLocality();
        ASSERT_TRUE(r);
        EXPECT_EQ(*r, c.expected);
    }
    EXPECT_EQ(*service.locality(), "");

    pins("", "Cluj-Napoca", "Cluj");
    store.close();
    auto nothing = service.readLocality();
    ASSERT_TRUE(nothing);
    EXPECT_EQ(*nothing, LocalitateCitita{});
    service.setLocalityFallback(FeatureService::LocalitateDinPini(
        []() -> Core::Result<ProjectPins> { return Core::fail(Core::ErrorCode::NotFound, "no pins"); }));
    EXPECT_EQ(*service.readLocality(), LocalitateCitita{});
}

TEST_F(FeatureLocality, completionWritesOnlyMissingColumns) {
    auto closed = service.completeazaLocalitate("54975", "Cluj-Napoca", "Cluj");
    ASSERT_FALSE(closed);
    EXPECT_EQ(closed.error().code, ErrorCode::NotFound);
    EXPECT_EQ(closed.error().message, "planul nu are inca randul PlanSpatial (depozitul nu e deschis)");
    openStore();
    auto noRow = service.completeazaLocalitate("54975", "Cluj-Napoca", "Cluj");
    ASSERT_FALSE(noRow);
    EXPECT_EQ(noRow.error().message, "planul nu are inca randul PlanSpatial");

    const auto plan = Core::Uuid::random();
    storeRow(plan, "PlanSpatial", {});
    auto gone = service.completeazaLocalitate("54975", "Cluj-Napoca", "Cluj");
    ASSERT_FALSE(gone);
    EXPECT_EQ(gone.error().code, ErrorCode::NotFound);
    EXPECT_EQ(gone.error().where, "FeatureService::readFeature");

    const auto outline = make("PlanSpatial", rect(0, 0, 100, 100),
                              identity("PlanSpatial", plan, attrs({{"Judet", std::int64_t{0}}, {"UAT", ""}})));
    auto done = service.completeazaLocalitate("54975", "", "Cluj");
    ASSERT_TRUE(done) << done.error().message;
    EXPECT_EQ(done->completate, std::vector<std::string>{"SIRUTA"});
    EXPECT_EQ(done->pastrate, std::vector<std::string>{"Judet"});
    EXPECT_EQ(userAttr(outline, "SIRUTA"), "54975");
    EXPECT_EQ(undoNames().back(), "qv.undo.setAttributes");

    auto second = service.completeazaLocalitate("54975", "Turda", "");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->completate, std::vector<std::string>{"UAT"});
    EXPECT_EQ(second->pastrate, std::vector<std::string>{"SIRUTA"});
}

// Others reach 0.4 m and 0.6 m beyond the candidate's edge; shapely decides on the same shapes.
TEST_F(FeatureLocality, outlineCandidateAgreesWithShapelyBuffer) {
    const Geometry candidateShape = rect(0, 0, 100, 100);
    struct Case {
        std::string name;
        std::vector<Geometry> others;
    } cases[] = {
        {"inside and 0.4 m over", {rect(10, 10, 20, 20), rect(90, 10, 100.4, 20)}},
        {"0.6 m over", {rect(10, 10, 20, 20), rect(-0.6, 50, 10, 60)}},
        {"a line along the edge, 0.4 m out", {Geometry::fromLine({{-0.4, 0}, {-0.4, 100}})}},
    };
    const std::string python = QV::Test::systemPython();
    ASSERT_FALSE(python.empty()) << "python3 is a set-up requirement of the cross-checks";
    for (const auto& c : cases) {
        Host::Host fresh;  // a project per case
        AcBridge::detail::ElementStoreImpl freshElements{fresh};
        AcBridge::detail::AcHostImpl freshHost{fresh};
        fresh.test().makeThisThreadMain();
        FeatureService s{freshElements, freshHost, geo,       store,       journalService,
                         props,         [](const AcGuid&, ElementEventCause) {}, {}, {}};
        std::vector<AcGuid> made;
        auto create = [&](const std::string& layer, const Geometry& g, std::optional<Core::UserData> ud) {
            AcBridge::ElementSpec spec;
            spec.schemaLayer = layer;
            spec.geometry = g;
            spec.userData = ud;
            spec.noIdentity = !ud;
            AcGuid out;
            EXPECT_TRUE(freshHost.runUndoable("setup", [&]() -> Core::Status {
                auto r = freshElements.create(spec);
                if (!r) return std::unexpected(r.error());
                out = *r;
                return {};
            }));
            return out;
        };
        nlohmann::json shapes = nlohmann::json::array();
        for (const auto& g : c.others) {
            const bool line = g.kind() == Core::Geom::Kind::LineString;
            create(line ? "CaiComunicatie" : "ZFPropusa", g,
                   identity(line ? "CaiComunicatie" : "ZFPropusa", Core::Uuid::random()));
            const auto wkb = Core::Geom::toWkb(g);
            shapes.push_back(QV::Test::hex(std::vector<unsigned char>(wkb.begin(), wkb.end())));
        }
        const auto candidate = create("ZFPropusa", candidateShape, std::nullopt);
        ASSERT_TRUE(freshHost.selectElements({candidate}));
        auto r = s.planOutlineCandidate();
        ASSERT_TRUE(r) << r.error().message;

        const auto outlineWkb = Core::Geom::toWkb(candidateShape);
        nlohmann::json input{{"outline", QV::Test::hex(std::vector<unsigned char>(outlineWkb.begin(), outlineWkb.end()))},
                             {"others", shapes}};
        std::ofstream(dir / "outline.json") << input.dump();
        std::ofstream(dir / "outline.py") << R"PY(
import json, sys
from shapely import wkb
data = json.load(open(sys.argv[1]))
grown = wkb.loads(bytes.fromhex(data["outline"])).buffer(0.5, resolution=8)
print(sum(1 for o in data["others"] if grown.contains(wkb.loads(bytes.fromhex(o)))))
)PY";
        std::string out;
        ASSERT_EQ(QV::Test::runCommand(python + " " + (dir / "outline.py").string() + " " + (dir / "outline.json").string(), &out), 0)
            << "shapely is a set-up requirement of the cross-checks";
        const auto shapely = static_cast<std::uint64_t>(std::stoull(out));
        EXPECT_EQ(r->contains, shapely) << c.name;
        EXPECT_EQ(r->others, c.others.size()) << c.name;
        EXPECT_EQ(r->looksLikeOutline, shapely == c.others.size()) << c.name;
        EXPECT_FALSE(r->hasPlanSpatial);
    }
}

TEST_F(FeatureLocality, outlineCandidateNeedsOneNewSurfaceAndNoPlanYet) {
    zone("ZFPropusa", Core::Uuid::random(), "ZF05", rect(10, 10, 20, 20));
    const auto first = make("ZFPropusa", rect(0, 0, 100, 100), std::nullopt);
    const auto second = make("ZFPropusa", rect(0, 0, 100, 100), std::nullopt);
    select({first, second});
    EXPECT_EQ(*service.planOutlineCandidate(), (OutlineCandidate{false, false, 1, 0}));
    select({first});
    EXPECT_EQ(*service.planOutlineCandidate(), (OutlineCandidate{true, false, 1, 1}));
    make("PlanSpatial", rect(0, 0, 100, 100), identity("PlanSpatial", Core::Uuid::random()));
    EXPECT_EQ(*service.planOutlineCandidate(), (OutlineCandidate{false, true, 1, 0}));
}

TEST_F(FeatureLocality, newShapeIsTheFirstSurfaceElseLineElsePoint) {
    const auto line = make("CaiComunicatie", Geometry::fromLine({{0, 0}, {3, 4}}), std::nullopt);
    const auto surface = make("ZFPropusa", rect(0, 0, 10, 5), std::nullopt);
    const auto point = make("ReglementariUrbanisticePunct", Geometry::fromPoint({1, 1}), std::nullopt);
    const auto classified = zone("ZFPropusa", Core::Uuid::random(), "ZF05", rect(0, 0, 2, 2));
    const auto parcel = make("parcele", rect(0, 0, 4, 4), identity("parcele", Core::Uuid::random()), {}, true);

    select({line, surface});
    auto info = service.newShapeInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->kind, 0);
    EXPECT_NEAR(info->area, 50, 1e-9);
    select({point, line});
    info = service.newShapeInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->kind, 1);
    EXPECT_NEAR(info->length, 5, 1e-9);
    select({classified});
    auto none = service.newShapeInfo();
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().message, "no new (unclassified) shape in the selection");
    auto noZone = service.newShapeAnchorPointWorld();
    ASSERT_FALSE(noZone);
    EXPECT_EQ(noZone.error().message, "no new (unclassified) zone in the selection");

    select({classified, parcel});
    info = service.newShapeInfo();
    ASSERT_TRUE(info);
    EXPECT_NEAR(info->area, 16, 1e-9);
    auto anchor = service.newShapeAnchorPointWorld();
    ASSERT_TRUE(anchor);
    EXPECT_GT(anchor->x, 0);
    EXPECT_LT(anchor->x, 4);
}

}  // namespace
}  // namespace QV::Addon::Svc::FeatureTest
