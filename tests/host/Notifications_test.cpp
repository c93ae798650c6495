#include "api/Notifications.hpp"

#include "HostFixture.hpp"

namespace QV::Host {
namespace {

using TestHelpers::codeOf;
using TestHelpers::HostTest;

class NotificationsTest : public HostTest {
protected:
    std::vector<ElementNotice> fresh, observed;
    std::vector<std::uint32_t> projectEvents;
    int selectionChanges = 0;

    void SetUp() override {
        host.notifications().catchNewElements({ElementType::Zone, ElementType::Object}, [this](const ElementNotice& n) {
            fresh.push_back(n);
            return kOk;
        });
        host.notifications().installObserverHandler([this](const ElementNotice& n) {
            observed.push_back(n);
            return kOk;
        });
        host.notifications().catchProjectEvents(ProjectEvent::New | ProjectEvent::Open | ProjectEvent::Saved |
                                                    ProjectEvent::TeamworkSend,
                                                [this](std::uint32_t bit) {
                                                    projectEvents.push_back(bit);
                                                    return kOk;
                                                });
        host.notifications().catchSelectionChanges([this] {
            ++selectionChanges;
            return kOk;
        });
    }

    static std::vector<ElementNote> notes(const std::vector<ElementNotice>& v) {
        std::vector<ElementNote> out;
        for (const auto& n : v) out.push_back(n.note);
        return out;
    }
};

TEST_F(NotificationsTest, deliveredOnlyWhenTheLoopRunsAndOnlyForSucceededSteps) {
    const Guid z = makeZone(0, 0);
    EXPECT_TRUE(fresh.empty());
    EXPECT_EQ(kErrGeneral, step([&] {
                  (void)host.elements().create(zoneAt(30, 0));
                  return kErrGeneral;
              }));
    host.loop().runPending();
    EXPECT_EQ((std::vector<ElementNote>{ElementNote::BatchBegin, ElementNote::New, ElementNote::BatchEnd}), notes(fresh));
    EXPECT_EQ(z, fresh[1].guid);
    EXPECT_EQ(ElementType::Zone, fresh[1].type);
    EXPECT_EQ(1, fresh[1].layer);
}

TEST_F(NotificationsTest, newElementCatcherFiltersTypes) {
    ASSERT_EQ(kOk, step([&] {
                  auto line = *host.elements().defaults(ElementType::Line);
                  std::get<LineData>(line.body) = LineData{{0, 0}, {5, 0}, 1, 1};
                  return codeOf(host.elements().create(line));
              }));
    host.loop().runPending();
    EXPECT_TRUE(fresh.empty());
}

TEST_F(NotificationsTest, changesReachTheObserverOnlyForObservedElements) {
    const Guid a = makeZone(0, 0), b = makeZone(20, 0);
    host.loop().runPending();
    ASSERT_EQ(kOk, host.notifications().attachObserver(a));
    ASSERT_EQ(kOk, step([&] {
                  for (const Guid& g : {a, b}) {
                      auto e = *host.elements().get(g);
                      std::get<ZoneData>(e.body).name = "x";
                      if (Code c = host.elements().change(e)) return c;
                  }
                  const Guid moved[] = {a, b};
                  return codeOf(host.elements().move(moved, {1, 1}));
              }));
    host.loop().runPending();
    EXPECT_EQ((std::vector<ElementNote>{ElementNote::BatchBegin, ElementNote::Changed, ElementNote::Edited,
                                        ElementNote::BatchEnd}),
              notes(observed));
    for (const auto& n : observed) {
        if (n.note == ElementNote::Changed) {
            EXPECT_EQ(a, n.guid);
        }
    }
}

TEST_F(NotificationsTest, propertyAndClassificationChangesHaveTheirOwnNotes) {
    const Guid z = makeZone(0, 0);
    ASSERT_EQ(kOk, host.notifications().attachObserver(z));
    ASSERT_EQ(kOk, step([&] {
                  ClassificationSystem s;
                  s.name = "S";
                  if (Code c = host.classifications().createSystem(s)) return c;
                  ClassificationItem it;
                  it.system = s.guid;
                  it.id = "I";
                  if (Code c = host.classifications().createItem(it)) return c;
                  PropertyGroup g;
                  g.name = "G";
                  if (Code c = host.properties().createGroup(g)) return c;
                  PropertyDefinition d;
                  d.group = g.guid;
                  d.name = "P";
                  d.valueType = ValueType::Real;
                  d.availability = {it.guid};
                  if (Code c = host.properties().createDefinition(d)) return c;
                  if (Code c = host.classifications().classify(z, it.guid)) return c;
                  return host.properties().setValue(z, d.guid, PropertyValue{ValueStatus::Normal, {Value::ofReal(2)}});
              }));
    host.loop().runPending();
    EXPECT_EQ((std::vector<ElementNote>{ElementNote::BatchBegin, ElementNote::Reclassified,
                                        ElementNote::PropertyChanged, ElementNote::BatchEnd}),
              notes(observed));
}

TEST_F(NotificationsTest, projectEventsFollowTheMask) {
    ASSERT_EQ(kOk, host.project().newProject());
    host.notifications().raiseProjectEvent(ProjectEvent::Quit);  // not in the mask
    host.loop().runPending();
    EXPECT_EQ((std::vector<std::uint32_t>{ProjectEvent::New}), projectEvents);
    host.notifications().catchProjectEvents(0, nullptr);
    host.notifications().raiseProjectEvent(ProjectEvent::New);
    host.loop().runPending();
    EXPECT_EQ(1u, projectEvents.size());
}

TEST_F(NotificationsTest, selectionChangesAreNotifiedButNotUndone) {
    const Guid a = makeZone(0, 0);
    const Guid g[] = {a};
    ASSERT_EQ(kOk, host.selection().add(g));
    ASSERT_EQ(kOk, host.selection().add(g));  // no change: no notice
    ASSERT_EQ(kOk, host.selection().clear());
    EXPECT_EQ(kErrNothingSelected, host.selection().get().error());
    host.loop().runPending();
    EXPECT_EQ(2, selectionChanges);
}

TEST_F(NotificationsTest, handlerFailuresAreRecorded) {
    host.notifications().catchNewElements({}, [](const ElementNotice&) { return kErrGeneral; });
    makeZone(0, 0);
    host.loop().runPending();
    EXPECT_FALSE(host.notifications().handlerFailures().empty());
}

}  // namespace
}  // namespace QV::Host
