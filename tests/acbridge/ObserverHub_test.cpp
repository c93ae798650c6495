#include "acbridge/common/detail/ObserverHubImpl.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "acbridge/common/HostErrors.hpp"
#include "host/HostFixture.hpp"
#include "support/TestSupport.hpp"

namespace QV::AcBridge::detail {
namespace {

struct RecordingSink : IDirtySink {
    std::vector<ElementEvent> elements;
    std::vector<ProjectEvent> projects;
    bool throwNext = false;
    void onElementEvent(const ElementEvent& e) override {
        if (throwNext) {
            throwNext = false;
            throw std::runtime_error("sink refused");
        }
        elements.push_back(e);
    }
    void onProjectEvent(ProjectEvent e) override { projects.push_back(e); }
};

class ObserverHubTest : public Host::TestHelpers::HostTest {
protected:
    QV::Test::TempDir dir;
    QV::Test::ScopedEnv root{"QV_DATA_ROOT", dir.path().string()};
    RecordingSink sink;
    std::vector<std::string> trace;  // hooks and page events, in call order
    std::set<std::int32_t> contextLayers{7};
    ObserverHubImpl hub{host, hooks()};

    ObserverHooks hooks() {
        ObserverHooks h;
        h.isContextLayer = [this](std::int32_t layer) { return contextLayers.contains(layer); };
        h.clearContextLayers = [this] {
            trace.push_back("clearContextLayers");
            contextLayers.clear();
        };
        h.networkObjectChanged = [this](const AcGuid& g, ElementEventCause c) {
            trace.push_back("networkObject " + TextDinGuid(g) + " " + std::to_string(static_cast<int>(c)));
        };
        h.networkClear = [this] { trace.push_back("networkClear"); };
        h.emitBareEvent = [this](std::string_view name) { trace.push_back("emit " + std::string(name)); };
        h.projectChanged = {[this] { trace.push_back("route.project"); }, [this] { trace.push_back("guide.project"); }};
        h.selectionChanged = {[this] { trace.push_back("indicators.selection"); },
                              [this] { trace.push_back("spune.selection"); },
                              [this] { trace.push_back("route.selection"); },
                              [this] { trace.push_back("network.selection"); },
                              [this] { trace.push_back("zonesLines.selection"); }};
        return h;
    }
    Host::ElementNotice notice(Host::ElementNote note, Host::ElementType type, std::int32_t layer = 1) {
        Host::ElementNotice n;
        n.note = note;
        n.type = type;
        n.guid = Host::Guid::random();
        n.layer = layer;
        return n;
    }
    std::vector<std::string> logLines() {
        std::vector<std::string> out;
        auto file = dir.path() / "Quorvia" / "logs" / "quorvia.log";
        if (!std::filesystem::exists(file)) return out;
        std::istringstream in(QV::Test::readText(file));
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }
};

TEST_F(ObserverHubTest, newZoneIsObservedThenReported) {
    ASSERT_TRUE(hub.start(&sink));
    const Host::Guid zone = makeZone();
    host.loop().runPending();
    ASSERT_EQ(1u, sink.elements.size());
    EXPECT_EQ(ElementEventCause::Created, sink.elements[0].cause);
    EXPECT_EQ(zone.bytes, sink.elements[0].guid.bytes);
    EXPECT_FALSE(sink.elements[0].own);
    EXPECT_GT(sink.elements[0].time, 0);
    EXPECT_TRUE(host.notifications().observed(zone));
}

TEST_F(ObserverHubTest, notificationsMapToCauses) {
    ASSERT_TRUE(hub.start(&sink));
    using N = Host::ElementNote;
    struct Case {
        N note;
        ElementEventCause cause;
    } cases[] = {
        {N::New, ElementEventCause::Created},
        {N::Copied, ElementEventCause::Copied},
        {N::Changed, ElementEventCause::Changed},
        {N::Edited, ElementEventCause::Changed},
        {N::Deleted, ElementEventCause::Deleted},
        {N::UndoneCreation, ElementEventCause::UndoneOrRedone},
        {N::RedoneDeletion, ElementEventCause::UndoneOrRedone},
        {N::PropertyChanged, ElementEventCause::PropertyValueChanged},
        {N::Reclassified, ElementEventCause::Reclassified},
        {static_cast<N>(9), ElementEventCause::Other},
    };
    for (const auto& c : cases) {
        sink.elements.clear();
        auto n = notice(c.note, Host::ElementType::PolyLine);
        EXPECT_EQ(0, hub.onElement(n));
        ASSERT_EQ(1u, sink.elements.size()) << static_cast<int>(c.note);
        EXPECT_EQ(c.cause, sink.elements[0].cause) << static_cast<int>(c.note);
        EXPECT_EQ(n.guid.bytes, sink.elements[0].guid.bytes);
    }
}

TEST_F(ObserverHubTest, ignoredNotificationsNeverReachTheSink) {
    ASSERT_TRUE(hub.start(&sink));
    using N = Host::ElementNote;
    using T = Host::ElementType;
    const Host::ElementNotice ignored[] = {
        notice(N::Edited, T::Wall),     notice(N::Changed, T::Hatch),    notice(N::BatchBegin, T::Zone),
        notice(N::BatchEnd, T::Zone),   notice(N::Edited, T::PolyLine, 7), notice(N::New, T::Line, 7),
    };
    for (const auto& n : ignored) EXPECT_EQ(0, hub.onElement(n));
    EXPECT_TRUE(sink.elements.empty());
    EXPECT_FALSE(host.notifications().observed(ignored[5].guid));
}

TEST_F(ObserverHubTest, objectChangeReachesSinkThenNetworkPalette) {
    ASSERT_TRUE(hub.start(&sink));
    auto n = notice(Host::ElementNote::Edited, Host::ElementType::Object);
    EXPECT_EQ(0, hub.onElement(n));
    ASSERT_EQ(1u, sink.elements.size());
    ASSERT_EQ(1u, trace.size());
    EXPECT_EQ("networkObject " + TextDinGuid(sink.elements[0].guid) + " 1", trace[0]);
}

TEST_F(ObserverHubTest, projectEventsAndTheNewProjectSequence) {
    ASSERT_TRUE(hub.start(&sink));
    struct Case {
        std::uint32_t bit;
        ProjectEvent event;
        bool sequence;
    } cases[] = {
        {0x1, ProjectEvent::NewProject, true},        {0x2, ProjectEvent::NewProject, true},
        {0x4, ProjectEvent::Opened, true},            {0x8, ProjectEvent::AboutToSave, false},
        {0x10, ProjectEvent::Saved, false},           {0x20, ProjectEvent::Closed, false},
        {0x40, ProjectEvent::Quitting, false},        {0x8000, ProjectEvent::TeamworkSent, false},
        {0x10000, ProjectEvent::TeamworkReceived, false}, {0x80000, ProjectEvent::Other, false},
        {0x400000, ProjectEvent::AllInputFinished, false}, {0x800000, ProjectEvent::WorkingUnitsChanged, false},
    };
    const std::vector<std::string> sequence{"clearContextLayers", "networkClear", "emit projectChanged",
                                            "route.project", "guide.project"};
    for (const auto& c : cases) {
        sink.projects.clear();
        trace.clear();
        contextLayers = {7};
        EXPECT_EQ(0, hub.onProject(c.bit));
        ASSERT_EQ(1u, sink.projects.size()) << c.bit;
        EXPECT_EQ(c.event, sink.projects[0]) << c.bit;
        EXPECT_EQ(c.sequence ? sequence : std::vector<std::string>{}, trace) << c.bit;
        EXPECT_EQ(c.sequence, contextLayers.empty()) << c.bit;
    }
}

TEST_F(ObserverHubTest, hostDeliversProjectAndSelectionNotices) {
    ASSERT_TRUE(hub.start(&sink));
    host.notifications().raiseProjectEvent(Host::ProjectEvent::UnitsChanged);
    host.loop().runPending();
    EXPECT_EQ((std::vector<ProjectEvent>{ProjectEvent::WorkingUnitsChanged}), sink.projects);
    EXPECT_EQ(0, hub.onSelection());
    EXPECT_EQ((std::vector<std::string>{"emit selectionChanged", "indicators.selection", "spune.selection",
                                        "route.selection", "network.selection", "zonesLines.selection"}),
              trace);
}

TEST_F(ObserverHubTest, throwingSinkIsCaughtAtTheBoundary) {
    ASSERT_TRUE(hub.start(&sink));
    sink.throwNext = true;
    EXPECT_EQ(kHostGeneralError, hub.onElement(notice(Host::ElementNote::Changed, Host::ElementType::Zone)));
    EXPECT_EQ(0, hub.onElement(notice(Host::ElementNote::Changed, Host::ElementType::Zone)));
    EXPECT_EQ(1u, sink.elements.size());
    auto lines = logLines();
    ASSERT_EQ(1u, lines.size());
    EXPECT_NE(std::string::npos, lines[0].find(" ERROR acbridge.boundary sink refused"));
}

TEST_F(ObserverHubTest, stoppedHubIgnoresNotificationsAndUninstalls) {
    EXPECT_EQ(0, hub.onElement(notice(Host::ElementNote::Changed, Host::ElementType::Zone)));
    ASSERT_TRUE(hub.start(&sink));
    hub.stop();
    EXPECT_EQ(0, hub.onElement(notice(Host::ElementNote::Changed, Host::ElementType::Zone)));
    makeZone();
    host.loop().runPending();
    EXPECT_TRUE(sink.elements.empty());
}

TEST_F(ObserverHubTest, installFailuresNameTheirStep) {
    struct Case {
        const char* op;
        const char* where;
    } cases[] = {
        {"notify.catchNewElements", "ObserverHubImpl::start/CatchNewElement"},
        {"notify.installObserverHandler", "ObserverHubImpl::start/InstallElementObserver"},
        {"notify.catchProjectEvents", "ObserverHubImpl::start/CatchProjectEvent"},
    };
    for (const auto& c : cases) {
        host.test().failNth(c.op, 1, Host::kErrGeneral);
        auto r = hub.start(&sink);
        host.test().clearFaults();
        ASSERT_FALSE(r) << c.op;
        EXPECT_EQ(c.where, r.error().where);
        EXPECT_EQ(Host::kErrGeneral, r.error().nativeCode.value_or(0));
    }
    host.test().failAlways("notify.catchSelectionChanges", Host::kErrGeneral);
    EXPECT_TRUE(hub.start(&sink));
}

TEST_F(ObserverHubTest, observeElementsAttachesEveryGuid) {
    const Host::Guid a = makeZone(0, 0), b = makeZone(20, 0);
    const AcGuid guids[] = {AcGuid{a.bytes}, AcGuid{b.bytes}, AcGuid{}};
    EXPECT_TRUE(hub.observeElements(guids));
    EXPECT_TRUE(host.notifications().observed(a));
    EXPECT_TRUE(host.notifications().observed(b));
}

}  // namespace
}  // namespace QV::AcBridge::detail
