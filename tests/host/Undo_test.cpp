#include "api/Undo.hpp"

#include <stdexcept>

#include "HostFixture.hpp"

namespace QV::Host {
namespace {

using TestHelpers::HostTest;

class UndoTest : public HostTest {
protected:
    Guid definition;
    Guid item;

    void SetUp() override {
        // A property available through one classification item, for the rollback cases.
        ASSERT_EQ(kOk, step([&] {
                      PropertyGroup g;
                      g.name = "Quorvia";
                      if (Code c = host.properties().createGroup(g)) return c;
                      ClassificationSystem sys;
                      sys.name = "MDLPA 904";
                      if (Code c = host.classifications().createSystem(sys)) return c;
                      ClassificationItem it;
                      it.system = sys.guid;
                      it.id = "Quorvia";
                      if (Code c = host.classifications().createItem(it)) return c;
                      item = it.guid;
                      PropertyDefinition d;
                      d.group = g.guid;
                      d.name = "Cod_ZF";
                      d.valueType = ValueType::String;
                      d.availability = {item};
                      if (Code c = host.properties().createDefinition(d)) return c;
                      definition = d.guid;
                      return kOk;
                  }));
    }
};

TEST_F(UndoTest, failedBodyRollsBackEveryKindOfChange) {
    const Guid kept = makeZone(0, 0);
    ASSERT_EQ(kOk, step([&] {
                  if (Code c = host.classifications().classify(kept, item)) return c;
                  return host.elements().setUserData(kept, UserData{1, 0x5757, 0, {1, 2, 3}});
              }));
    const std::string before = host.project().dump();
    const auto undoBefore = host.undo().undoNames();

    const Code c = step([&]() -> Code {
        auto created = host.elements().create(zoneAt(50, 50));
        EXPECT_TRUE(created.has_value());
        EXPECT_EQ(kOk, host.elements().setUserData(kept, UserData{2, 0x5757, 0, {9}}));
        PropertyValue v;
        v.values = {Value::ofText("ZF10")};
        EXPECT_EQ(kOk, host.properties().setValue(kept, definition, v));
        Attribute layer;
        layer.type = AttributeType::Layer;
        layer.name = "QV · ZFPropusa";
        EXPECT_EQ(kOk, host.attributes().create(layer));
        EXPECT_EQ(kOk, host.attributes().remove(AttributeType::Fill, 3));
        auto obj = host.addOnObjects().create("Quorvia.Project", std::vector<std::uint8_t>{1});
        EXPECT_TRUE(obj.has_value());
        return 7;
    });
    EXPECT_EQ(7, c);
    EXPECT_EQ(before, host.project().dump());
    EXPECT_EQ(undoBefore, host.undo().undoNames());
    EXPECT_EQ(1u, host.elements().userData(kept)->version);
    ASSERT_FALSE(host.undo().history().empty());
    EXPECT_EQ(7, host.undo().history().back().answer);
    EXPECT_FALSE(host.undo().history().back().recorded);
}

TEST_F(UndoTest, throwingBodyRollsBackAndLeavesNoStepOpen) {
    const std::string before = host.project().dump();
    EXPECT_THROW(step([&]() -> Code {
                     (void)host.elements().create(zoneAt(0, 0));
                     throw std::runtime_error("boom");
                 }),
                 std::runtime_error);
    EXPECT_EQ(0u, host.undo().depth());
    EXPECT_EQ(before, host.project().dump());
}

TEST_F(UndoTest, nestedStepsJoinTheOpenOne) {
    int innerDepth = -1;
    const Code c = step(
        [&] {
            return host.undo().run("inner", [&] {
                innerDepth = static_cast<int>(host.undo().depth());
                return host.undo().run("innermost", [&] { return TestHelpers::codeOf(host.elements().create(zoneAt(0, 0))); });
            });
        },
        "outer");
    EXPECT_EQ(kOk, c);
    EXPECT_EQ(2, innerDepth);
    EXPECT_EQ(0u, host.undo().depth());
    EXPECT_EQ((std::vector<std::string>{"test step", "outer"}), host.undo().undoNames());
    EXPECT_EQ(1u, host.elements().list(ElementType::Zone)->size());
}

TEST_F(UndoTest, failedNestedBodyTakesBackOnlyItsOwnChanges) {
    Guid outerZone;
    const Code c = step([&] {
        outerZone = *host.elements().create(zoneAt(0, 0));
        const Code inner = host.undo().run("inner", [&] {
            (void)host.elements().create(zoneAt(20, 0));
            return kErrGeneral;
        });
        EXPECT_EQ(kErrGeneral, inner);
        return kOk;  // the outer body goes on regardless
    });
    EXPECT_EQ(kOk, c);
    auto zones = host.elements().list(ElementType::Zone);
    ASSERT_EQ(1u, zones->size());
    EXPECT_EQ(outerZone, zones->front());
}

TEST_F(UndoTest, undoAndRedoRestoreUserDataPropertiesAndElements) {
    const Guid z = makeZone(0, 0);
    ASSERT_EQ(kOk, step([&] { return host.classifications().classify(z, item); }));
    const std::string plain = host.project().dump();
    ASSERT_EQ(kOk, step(
                       [&] {
                           PropertyValue v;
                           v.values = {Value::ofText("ZF05")};
                           if (Code c = host.properties().setValue(z, definition, v)) return c;
                           if (Code c = host.elements().setUserData(z, UserData{3, 0x5757, 0, {4, 5}})) return c;
                           return TestHelpers::codeOf(host.elements().create(zoneAt(30, 0)));
                       },
                       "qv.undo.setZoneCode"));
    const std::string changed = host.project().dump();
    ASSERT_NE(plain, changed);

    EXPECT_EQ(kOk, host.undo().undo());
    EXPECT_EQ(plain, host.project().dump());
    EXPECT_EQ(kErrNoUserData, host.elements().userData(z).error());
    EXPECT_EQ((std::vector<std::string>{"qv.undo.setZoneCode"}), host.undo().redoNames());

    EXPECT_EQ(kOk, host.undo().redo());
    EXPECT_EQ(changed, host.project().dump());
    EXPECT_EQ(3u, host.elements().userData(z)->version);
}

TEST_F(UndoTest, undoAndRedoAreNotified) {
    const Guid z = makeZone(0, 0);
    std::vector<ElementNote> seen;
    host.notifications().installObserverHandler([&](const ElementNotice& n) {
        if (n.guid == z) seen.push_back(n.note);
        return kOk;
    });
    ASSERT_EQ(kOk, host.notifications().attachObserver(z));
    ASSERT_EQ(kOk, step([&] {
                  auto e = *host.elements().get(z);
                  std::get<ZoneData>(e.body).number = "ZF01";
                  return host.elements().change(e);
              }));
    ASSERT_EQ(kOk, step([&] {
                  const Guid g[] = {z};
                  return host.elements().remove(g);
              }));
    host.loop().runPending();
    ASSERT_EQ(kOk, host.undo().undo());  // the deletion comes back
    ASSERT_EQ(kOk, host.undo().undo());  // the change goes
    ASSERT_EQ(kOk, host.undo().redo());
    host.loop().runPending();
    EXPECT_EQ((std::vector<ElementNote>{ElementNote::Changed, ElementNote::Deleted, ElementNote::UndoneDeletion,
                                        ElementNote::UndoneChange, ElementNote::RedoneChange}),
              seen);
}

TEST_F(UndoTest, aNewStepClearsTheRedoList) {
    makeZone(0, 0);
    ASSERT_EQ(kOk, host.undo().undo());
    EXPECT_TRUE(host.undo().canRedo());
    makeZone(20, 0);
    EXPECT_FALSE(host.undo().canRedo());
    EXPECT_EQ(kErrNoUndo, host.undo().redo());
}

TEST_F(UndoTest, refusedStepRunsNoBody) {
    host.test().failNth("undo.run", 1, kErrUndoRefused);
    bool ran = false;
    EXPECT_EQ(kErrUndoRefused, step([&] {
                  ran = true;
                  return kOk;
              }));
    EXPECT_FALSE(ran);
    EXPECT_EQ(kOk, step([&] { return kOk; }));
}

TEST_F(UndoTest, changesOutsideAStepAreRefused) {
    EXPECT_EQ(kErrNeedsUndoStep, host.elements().create(zoneAt(0, 0)).error());
    Attribute a;
    a.type = AttributeType::Layer;
    a.name = "x";
    EXPECT_EQ(kErrNeedsUndoStep, host.attributes().create(a));
    host.test().setRequireUndoStep(false);
    EXPECT_TRUE(host.elements().create(zoneAt(0, 0)).has_value());
}

TEST_F(UndoTest, stepsThatChangeNothingAreNotListed) {
    const auto names = host.undo().undoNames();
    EXPECT_EQ(kOk, step([&] { return kOk; }, "nothing"));
    EXPECT_EQ(names, host.undo().undoNames());
    EXPECT_FALSE(host.undo().history().back().recorded);
}

}  // namespace
}  // namespace QV::Host
