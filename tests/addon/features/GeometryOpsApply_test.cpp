// Applying zone geometry operations on the stand-in: one named undo step, the own-change reports,
// the created elements and their identities, Teamwork refusals and the regulation rows seeded.

#include "addon/features/GeometryOpsFixture.hpp"
#include "core/Dosare.hpp"
#include "store/ReadSnapshot.hpp"

namespace QV::Test::GeomOps {
namespace {

using Req = GeometryOpsService::Request;

std::string text(const AttributeMap& m, std::string_view key) {
    const auto* v = m.find(key);
    const auto* t = v ? std::get_if<std::string>(v) : nullptr;
    return t ? *t : std::string("<none>");
}

class GeometryOpsApplyTest : public GeometryOpsTest {
protected:
    // The stored RLU and RLUD rows, by object name.
    std::vector<std::string> rowNames() {
        std::vector<std::string> out;
        if (auto rows = regulation.rluRows())
            for (const auto& r : *rows) out.push_back(Store::RegulationRow::objectId(r));
        if (auto rows = regulation.rludRows())
            for (const auto& r : *rows) out.push_back(Store::RegulationRow::objectId(r));
        return out;
    }
};

TEST_F(GeometryOpsApplyTest, combineIsOneNamedStepReportedAfterwards) {
    const Zone a = zone("ZFPropusa", square(0, 0, 10));
    const Zone b = zone("ZFPropusa", square(10, 0, 10));
    const Zone c = zone("ZFPropusa", square(20, 0, 10));
    const auto stepsBefore = undoNames().size();

    auto done = ops.apply(Req{.kind = 0, .features = {a.feature, b.feature, c.feature}});
    ASSERT_TRUE(done.has_value()) << done.error().message;
    EXPECT_EQ(done->survivorUuid, a.feature);
    EXPECT_EQ(done->updatedElements, 1u);
    EXPECT_EQ(done->removedElements, 2u);
    EXPECT_EQ(done->createdElements, 0u);
    EXPECT_TRUE(done->createdFeatures.empty());
    EXPECT_FALSE(done->noOp);
    EXPECT_EQ(scans, 0);

    const auto names = undoNames();
    ASSERT_EQ(names.size(), stepsBefore + 1);
    EXPECT_EQ(names.back(), "Combine Quorvia zones");
    EXPECT_EQ(marked, (std::vector<std::pair<AcGuid, ElementEventCause>>{
                          {a.element, ElementEventCause::Changed},
                          {b.element, ElementEventCause::Deleted},
                          {c.element, ElementEventCause::Deleted}}));

    // The survivor keeps its element, identity and stamp; only its outline changed.
    const auto kept = record(a.element);
    EXPECT_NEAR(Core::Geom::area(kept.geometry), 300, 1e-6);
    ASSERT_TRUE(kept.userData.has_value());
    EXPECT_EQ(kept.userData->featureUuid, a.feature);
    EXPECT_EQ(text(kept.attributes, "zone:roomNoStr"), "ZF11");
    EXPECT_FALSE(elements.exists(b.element));
    EXPECT_FALSE(elements.exists(c.element));

    // Undoing the step brings the three zones back.
    ASSERT_EQ(host.undo().undo(), Host::kOk);
    EXPECT_TRUE(elements.exists(b.element));
    EXPECT_NEAR(Core::Geom::area(record(a.element).geometry), 100, 1e-6);
}

TEST_F(GeometryOpsApplyTest, undoStepsAreNamedInTheInterfaceLanguage) {
    struct Case {
        std::int32_t kind;
        const char* en;
        const char* ro;
    };
    const std::vector<Case> cases = {
        {0, "Combine Quorvia zones", "Combinare zone Quorvia"},
        {1, "Combine into a new Quorvia zone", "Combinare in zona noua Quorvia"},
        {2, "Split an Quorvia zone", "Divizare zona Quorvia"},
        {3, "Cut an Quorvia corridor", "Decupare coridor Quorvia"},
        {4, "Make an Quorvia corridor", "Generare coridor Quorvia"},
        {5, "Make an Quorvia protection band", "Generare banda de protectie Quorvia"},
        {6, "Extend an Quorvia zone to the line", "Extindere zona pana la linie Quorvia"},
        {7, "Quorvia UTR from the land use", "Adoptare UTR din folosinta Quorvia"},
        {8, "Repair the Quorvia zone coverage", "Reparare acoperire zone Quorvia"},
        {9, "Quorvia geometry operation", "Operatie geometrie Quorvia"},
        {-3, "Quorvia geometry operation", "Operatie geometrie Quorvia"},
    };
    for (const auto& tc : cases) {
        Limba::Seteaza(Limba::kEngleza);
        EXPECT_EQ(GeometryOpsService::undoName(tc.kind), tc.en);
        Limba::Seteaza(Limba::kRomana);
        EXPECT_EQ(GeometryOpsService::undoName(tc.kind), tc.ro);
    }

    // And the host's undo list shows the Romanian name of a real step.
    const Zone a = zone("ZFPropusa", square(0, 0, 10));
    ASSERT_TRUE(ops.apply(Req{.kind = 2, .features = {a.feature}, .geometries = {line(5, -5, 5, 15)}}));
    EXPECT_EQ(undoNames().back(), "Divizare zona Quorvia");
}

TEST_F(GeometryOpsApplyTest, splitCreatesAPieceWithItsOwnIdentity) {
    const Zone a = zone("ZFPropusa", square(0, 0, 10));
    auto done = ops.apply(Req{.kind = 2, .features = {a.feature}, .geometries = {line(3, -5, 3, 15)}});
    ASSERT_TRUE(done.has_value()) << done.error().message;
    EXPECT_EQ(done->survivorUuid, a.feature);
    EXPECT_EQ(done->updatedElements, 1u);
    EXPECT_EQ(done->createdElements, 1u);
    ASSERT_EQ(done->createdFeatures.size(), 1u);
    EXPECT_EQ(scans, 1);
    ASSERT_EQ(marked.size(), 2u);
    EXPECT_EQ(marked[0], std::pair(a.element, ElementEventCause::Changed));
    EXPECT_EQ(marked[1].second, ElementEventCause::Created);

    const auto piece = record(marked[1].first);
    EXPECT_EQ(piece.layer, "ZFPropusa");
    EXPECT_NEAR(Core::Geom::area(piece.geometry), 30, 1e-6);
    ASSERT_TRUE(piece.userData.has_value());
    EXPECT_EQ(piece.userData->featureUuid, done->createdFeatures[0]);
    EXPECT_EQ(piece.userData->generation, 1u);
    EXPECT_EQ(piece.userData->schemaLayerId, "ZFPropusa");
    EXPECT_EQ(piece.userData->attributes.find("Arie_ZF"), nullptr);
    EXPECT_EQ(text(piece.userData->attributes, "Cod_ZF"), "ZF11");
    EXPECT_NEAR(Core::Geom::area(record(a.element).geometry), 70, 1e-6);
}

TEST_F(GeometryOpsApplyTest, aNoOpAddsNoStepAndReportsNothing) {
    const Zone a = zone("ZFPropusa", square(0, 0, 10));
    const auto names = undoNames();
    host.test().clearCalls();
    auto done = ops.apply(Req{.kind = 2, .features = {a.feature}, .geometries = {line(50, -5, 50, 15)}});
    ASSERT_TRUE(done.has_value());
    EXPECT_TRUE(done->noOp);
    EXPECT_EQ(done->survivorUuid, Core::Uuid{});
    EXPECT_EQ(done->updatedElements + done->createdElements + done->removedElements, 0u);
    EXPECT_EQ(undoNames(), names);
    EXPECT_EQ(host.test().count("undo.run"), 0u);
    EXPECT_TRUE(marked.empty());
    EXPECT_EQ(scans, 0);
}

TEST_F(GeometryOpsApplyTest, createdZonesCarryStampPropertiesAndAnIdentityWithoutHostKeys) {
    const AttributeMap prefill = attrs({{"Cod_ZF", std::string("ZF11")},
                                        {"Cod_SZF", std::string("L1a")},
                                        {"HILUCS_N1", std::string("2")},
                                        {"zone:roomName", std::string("Locuinte")},
                                        {"Nota", std::string("nu e coloana secundara")}});
    auto done = ops.apply(Req{.kind = 4, .geometries = {line(0, 0, 40, 0)}, .widthMeters = 4,
                              .targetLayer = "ZFPropusa", .prefill = prefill});
    ASSERT_TRUE(done.has_value()) << done.error().message;
    EXPECT_EQ(done->survivorUuid, Core::Uuid{});
    EXPECT_EQ(done->updatedElements, 0u);
    ASSERT_EQ(done->createdElements, 1u);
    EXPECT_EQ(scans, 1);
    const AcGuid created = marked.at(0).first;
    const auto r = record(created);
    EXPECT_NEAR(Core::Geom::area(r.geometry), 160, 1e-6);
    EXPECT_EQ(text(r.attributes, "zone:roomName"), "Locuinte");  // the stamp took it
    ASSERT_TRUE(r.userData.has_value());
    EXPECT_EQ(r.userData->attributes.find("zone:roomName"), nullptr);
    EXPECT_EQ(r.userData->attributes.find("zone:roomNoStr"), nullptr);
    EXPECT_EQ(text(r.userData->attributes, "Nota"), "nu e coloana secundara");

    const std::vector<std::string> columns = {"Cod_SZF", "HILUCS_N1", "Nota"};
    auto values = propertyReader.readAuthoredValues(created, columns);
    ASSERT_TRUE(values.has_value()) << values.error().message;
    EXPECT_EQ(text(*values, "Cod_SZF"), "L1a");
    EXPECT_EQ(text(*values, "HILUCS_N1"), "2");
    EXPECT_EQ(values->find("Nota"), nullptr);  // not a secondary column of the layer
}

TEST_F(GeometryOpsApplyTest, adoptionRemovesContextBlocksWithoutReportingThem) {
    const AcGuid blocks[] = {contextBlock(square(0, 0, 10)), contextBlock(square(10, 0, 10)),
                             contextBlock(square(20, 0, 10))};
    auto done = ops.apply(Req{.kind = 7,
                              .geometries = {square(0, 0, 10), square(10, 0, 20)},
                              .targetLayer = "ZFPropusa",
                              .prefill = attrs({{"Cod_ZF", std::string("ZF03")}}),
                              .removeElements = {blocks[0], blocks[1], blocks[2]}});
    ASSERT_TRUE(done.has_value()) << done.error().message;
    EXPECT_EQ(done->removedElements, 3u);
    EXPECT_EQ(done->createdElements, 2u);
    EXPECT_EQ(done->createdFeatures.size(), 2u);
    EXPECT_EQ(scans, 1);
    ASSERT_EQ(marked.size(), 2u);
    for (const auto& [g, cause] : marked) EXPECT_EQ(cause, ElementEventCause::Created);
    for (const auto& g : blocks) EXPECT_FALSE(elements.exists(g));
    EXPECT_EQ(undoNames().back(), "Quorvia UTR from the land use");
}

// The coverage repair's road: new outlines for zones found through hint elements, counted as
// updated elements.
TEST_F(GeometryOpsApplyTest, reshapeGivesZonesTheirNewOutlines) {
    const Zone a = zone("ZFPropusa", square(0, 0, 10));
    const Zone b = zone("ZFExistenta", square(10, 0, 10));
    auto done = ops.apply(Req{.kind = 8,
                              .features = {a.feature, b.feature},
                              .replacementGeometries = {Geo::multiPolygon({{box(0, 0, 11, 10)}}), square(11, 0, 9)},
                              .hintElements = {b.element, a.element}});
    ASSERT_TRUE(done.has_value()) << done.error().message;
    EXPECT_EQ(done->updatedElements, 2u);
    EXPECT_EQ(done->survivorUuid, a.feature);
    EXPECT_EQ(scans, 0);
    EXPECT_EQ(marked, (std::vector<std::pair<AcGuid, ElementEventCause>>{{a.element, ElementEventCause::Changed},
                                                                         {b.element, ElementEventCause::Changed}}));
    EXPECT_NEAR(Core::Geom::area(record(a.element).geometry), 110, 1e-6);
    EXPECT_NEAR(Core::Geom::area(record(b.element).geometry), 81, 1e-6);
    EXPECT_EQ(undoNames().back(), "Repair the Quorvia zone coverage");
}

TEST_F(GeometryOpsApplyTest, anElementHeldByAColleagueStopsTheCallBeforeAnyChange) {
    const Zone a = zone("ZFPropusa", square(0, 0, 10));
    const Zone b = zone("ZFPropusa", square(10, 0, 10));
    host.teamwork().setShared(true);
    host.teamwork().setServerReachable(true);
    host.teamwork().addMember(2, "Ioana Pop");
    Host::Guid held;
    held.bytes = b.element.bytes;
    host.teamwork().holdElements(std::span(&held, 1), 2);
    const auto names = undoNames();

    auto done = ops.apply(Req{.kind = 0, .features = {a.feature, b.feature}});
    ASSERT_FALSE(done.has_value());
    EXPECT_EQ(undoNames(), names);
    EXPECT_TRUE(marked.empty());
    EXPECT_TRUE(elements.exists(b.element));
    EXPECT_NEAR(Core::Geom::area(record(a.element).geometry), 100, 1e-6);
}

TEST_F(GeometryOpsApplyTest, aFailingStepReportsNothingAndLeavesTheModel) {
    const Zone a = zone("ZFPropusa", square(0, 0, 10));
    const auto count = elementCount();
    host.test().failNth("elements.create", 1, Host::kErrRefused);
    auto done = ops.apply(Req{.kind = 2, .features = {a.feature}, .geometries = {line(3, -5, 3, 15)}});
    ASSERT_FALSE(done.has_value());
    EXPECT_TRUE(marked.empty());
    EXPECT_EQ(scans, 0);
    EXPECT_EQ(elementCount(), count);
    EXPECT_NEAR(Core::Geom::area(record(a.element).geometry), 100, 1e-6);  // the change was taken back
}

TEST_F(GeometryOpsApplyTest, seedsTheLocalRegulationRowOnceForANewCode) {
    resolver = [](std::string_view code) -> std::optional<std::string> {
        if (code == "ZF10") return std::string("Zonă de locuințe");
        return std::nullopt;
    };
    const Req request{.kind = 1,
                      .geometries = {square(0, 0, 5), square(5, 0, 5)},
                      .targetLayer = "ZFPropusa",
                      .prefill = attrs({{"Cod_ZF", std::string("ZF10")}}),
                      .regulationSeed = attrs({{"POT", std::int64_t{35}}, {"CUT", 0.9}})};
    auto first = ops.apply(request);
    ASSERT_TRUE(first.has_value()) << first.error().message;
    EXPECT_TRUE(first->regulationCreated);
    EXPECT_FALSE(first->detailRegulationCreated);
    auto row = regulation.row("ZF10");
    ASSERT_TRUE(row.has_value()) << row.error().message;
    EXPECT_FALSE(row->detailed);
    EXPECT_EQ(row->pot, 35);
    EXPECT_DOUBLE_EQ(row->cut, 0.9);
    EXPECT_EQ(text(row->attrs, "Cod_ZF_ZRS"), "ZF10");
    EXPECT_EQ(text(row->attrs, "Tip_ZF_ZRS"), "Zonă de locuințe");
    EXPECT_EQ(text(row->attrs, "Tip_zona"), "Zonă funcțională");
    EXPECT_EQ(text(row->attrs, "Desc_ZF_ZRS"), "Zonă de locuințe");
    // Mirrored into the store after the step.
    auto generation = store.generationOf(row->featureUuid);
    ASSERT_TRUE(generation.has_value());
    EXPECT_EQ(generation->value_or(0), 1);

    auto second = ops.apply(request);
    ASSERT_TRUE(second.has_value());
    EXPECT_FALSE(second->regulationCreated);
    EXPECT_EQ(rowNames(), std::vector<std::string>{"Quorvia.RLU.ZF10"});

    // Without a seed no row is made, even for a code that has none.
    Req unseeded = request;
    unseeded.prefill = attrs({{"Cod_ZF", std::string("ZF14")}});
    unseeded.regulationSeed = {};
    auto third = ops.apply(unseeded);
    ASSERT_TRUE(third.has_value());
    EXPECT_FALSE(third->regulationCreated);
    EXPECT_EQ(rowNames(), std::vector<std::string>{"Quorvia.RLU.ZF10"});
}

TEST_F(GeometryOpsApplyTest, seedsTheDetailedRowOfARegulationZoneCorridor) {
    struct Case {
        const char* name;
        std::string detailType;
        std::vector<std::string> rows;
    };
    const std::vector<Case> cases = {
        {"with a detail type", "Culoar de protectie LEA", {"Quorvia.RLU.ZRS2", "Quorvia.RLUD.ZRS2.1"}},
        {"empty detail type", "", {"Quorvia.RLU.ZRS2"}},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        for (const auto& r : rowNames()) ASSERT_TRUE(objects.remove(r));
        auto done = ops.apply(Req{.kind = 4,
                                  .geometries = {line(0, 0, 40, 0)},
                                  .widthMeters = 4,
                                  .targetLayer = "ZonaReglementareSuplimentara",
                                  .prefill = attrs({{"Cod_ZRS", std::string("ZRS2")},
                                                    {"Cod_ZRS_D", std::string("ZRS2.1")},
                                                    {"Tip_ZRS_D", tc.detailType}}),
                                  .regulationSeed = attrs({{"POT", std::int64_t{0}}})});
        ASSERT_TRUE(done.has_value()) << done.error().message;
        EXPECT_TRUE(done->regulationCreated);
        EXPECT_EQ(done->detailRegulationCreated, tc.rows.size() == 2);
        EXPECT_EQ(rowNames(), tc.rows);
        if (tc.rows.size() == 2) {
            auto detailed = regulation.rludRows();
            ASSERT_TRUE(detailed.has_value());
            const auto& d = detailed->front();
            EXPECT_TRUE(d.detailed);
            EXPECT_EQ(text(d.attrs, "Cod_SZF_ZRS_D"), "ZRS2.1");
            EXPECT_EQ(text(d.attrs, "Tip_zona"), "Zonă de reglementare suplimentară de detaliu");
            EXPECT_EQ(text(d.attrs, "Tip_SZF_ZRS_D"), "Culoar de protectie LEA");
            EXPECT_EQ(text(d.attrs, "Desc_SZF_ZRS_D"), "Culoar de protectie LEA");
            auto local = regulation.row("ZRS2");
            ASSERT_TRUE(local.has_value());
            EXPECT_EQ(text(local->attrs, "Cod_ZF_ZRS"), "ZRS2");
        }
    }
}

// A row that cannot be written must not leave the zones standing: the caller would see an
// error, retry, and get the zones twice.
TEST_F(GeometryOpsApplyTest, aRowThatCannotBeWrittenTakesTheZonesBackWithIt) {
    const Req request{.kind = 1,
                      .geometries = {square(0, 0, 5), square(5, 0, 5)},
                      .targetLayer = "ZFPropusa",
                      .prefill = attrs({{"Cod_ZF", std::string("ZF10")}}),
                      .regulationSeed = attrs({{"POT", std::int64_t{35}}})};
    const auto count = elementCount();
    const auto names = undoNames();
    host.test().failNth("addOnObjects.create", 1, Host::kErrRefused);
    auto failed = ops.apply(request);
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(elementCount(), count);
    EXPECT_EQ(undoNames(), names);
    EXPECT_TRUE(rowNames().empty());
    EXPECT_TRUE(marked.empty());
    EXPECT_EQ(scans, 0);
    Store::ReadSnapshot snapshot = Store::openSnapshot(store);
    ASSERT_TRUE(snapshot.isOpen());
    EXPECT_EQ(snapshot.countInLayer("RegulamentLocalUrbanism").value_or(-1), 0);

    // The retry makes exactly one zone and one row.
    auto retried = ops.apply(request);
    ASSERT_TRUE(retried.has_value()) << retried.error().message;
    EXPECT_TRUE(retried->regulationCreated);
    EXPECT_EQ(elementCount(), count + 1);
    EXPECT_EQ(rowNames(), std::vector<std::string>{"Quorvia.RLU.ZF10"});
    EXPECT_EQ(undoNames().size(), names.size() + 1);
}

// The row's mirror follows the step: when the store refuses it the operation still stands, the
// failure is logged, and the next rebuild of the mirror brings the row in.
TEST_F(GeometryOpsApplyTest, aMirrorThatFailsIsLoggedAndRepairedByTheRebuild) {
    ASSERT_TRUE(store.connection()->exec(
        "CREATE TRIGGER refuse_rows BEFORE INSERT ON qv_features BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    auto done = ops.apply(Req{.kind = 1,
                              .geometries = {square(0, 0, 5), square(5, 0, 5)},
                              .targetLayer = "ZFPropusa",
                              .prefill = attrs({{"Cod_ZF", std::string("ZF10")}}),
                              .regulationSeed = attrs({{"POT", std::int64_t{35}}})});
    ASSERT_TRUE(done.has_value()) << done.error().message;
    EXPECT_TRUE(done->regulationCreated);
    EXPECT_EQ(done->createdElements, 1u);
    EXPECT_EQ(rowNames(), std::vector<std::string>{"Quorvia.RLU.ZF10"});
    const std::string log = readText(Dosare::FisierulDeLog());
    EXPECT_NE(log.find("Quorvia.RLU.ZF10"), std::string::npos) << log;

    ASSERT_TRUE(store.connection()->exec("DROP TRIGGER refuse_rows"));
    auto rebuilt = regulation.remirrorAll();
    ASSERT_TRUE(rebuilt.has_value());
    EXPECT_EQ(rebuilt->inserate, 1u);
}

TEST_F(GeometryOpsApplyTest, anUnreadableRegulationRowOfAnotherCodeDoesNotStopTheCall) {
    // An RLU object whose content is not a row is skipped by the look-up: the seeded row is
    // written beside it and the unreadable object stays as it was.
    const std::vector<std::uint8_t> junk = {0xff, 0x00, 0x13};
    ASSERT_TRUE(objects.write("Quorvia.RLU.ZF99", junk));
    auto done = ops.apply(Req{.kind = 1,
                              .geometries = {square(0, 0, 5), square(5, 0, 5)},
                              .targetLayer = "ZFPropusa",
                              .prefill = attrs({{"Cod_ZF", std::string("ZF10")}}),
                              .regulationSeed = attrs({{"POT", std::int64_t{35}}})});
    ASSERT_TRUE(done.has_value()) << done.error().message;
    EXPECT_EQ(objects.read("Quorvia.RLU.ZF99").value(), junk);
    auto seeded = Store::RegulationRow::fromCbor(objects.read("Quorvia.RLU.ZF10").value());
    ASSERT_TRUE(seeded.has_value());
    EXPECT_EQ(seeded->cod, "ZF10");
}

}  // namespace
}  // namespace QV::Test::GeomOps
