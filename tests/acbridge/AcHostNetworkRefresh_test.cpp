#include "acbridge/common/AcHostNetworkRefresh.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "acbridge/common/AcHostImpl.hpp"
#include "api/Host.hpp"
#include "core/Dosare.hpp"
#include "support/TestSupport.hpp"

using namespace QV;
using AcBridge::AcGuid;
using AcBridge::ElementEventCause;
using AcBridge::IAcHost;
using AcBridge::ReteleController;

namespace {

AcGuid laAc(const Host::Guid& g) {
    AcGuid a;
    a.bytes = g.bytes;
    return a;
}

// A host with network objects, the controller attached to it, a hook that collects the posted
// tasks, and a manual clock that only the test moves.
class ReteleControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ReteleController::Descarca();
        ReteleController::SeteazaGazda(&host);
        ReteleController::SetCallback([this](ReteleController::Task t) { posted.push_back(std::move(t)); });
        host.test().clock().setManual(1'000'000'000'000, 0);
    }
    void TearDown() override { ReteleController::Descarca(); }

    Host::Host host;
    AcBridge::detail::AcHostImpl impl{host};
    std::vector<ReteleController::Task> posted;

    AcGuid retea(double x = 0) {
        IAcHost::Retea r;
        r.puncte = {{x, 0}, {x + 50, 10}};
        const auto text = impl.puneRetea(r);
        EXPECT_TRUE(text.has_value());
        return text ? *AcBridge::GuidDinText(*text) : AcGuid{};
    }

    AcGuid zid() {
        Host::Guid g;
        EXPECT_EQ(Host::kOk, host.undo().run("wall", [&] {
            auto e = host.elements().defaults(Host::ElementType::Wall);
            if (!e) return e.error();
            std::get<Host::WallData>(e->body).end = {5, 0};
            auto r = host.elements().create(*e);
            if (r) g = *r;
            return r ? Host::kOk : r.error();
        }));
        return laAc(g);
    }

    // Runs every task posted so far, in order.
    void ruleaza() {
        auto tasks = std::move(posted);
        posted.clear();
        for (auto& t : tasks) t();
    }

    std::size_t reimprospatari() { return host.test().count("elements.refresh"); }
    void avanseazaMs(std::int64_t ms) { host.test().clock().advance(ms * 1'000'000); }
};

// A burst of events before the pass runs queues the object once and posts one pass.
TEST_F(ReteleControllerTest, burstOfEventsPostsOnePassAndRefreshesOnce) {
    const AcGuid g = retea();
    host.test().clearCalls();
    for (int i = 0; i < 11; ++i) ReteleController::ObiectSchimbat(g, ElementEventCause::Changed);
    ASSERT_EQ(1u, posted.size());
    ruleaza();
    EXPECT_EQ(1u, reimprospatari());
    // The queue was emptied: a later pass has nothing to do until a new event arrives.
    ReteleController::ReimprospateazaPiesa();
    EXPECT_EQ(1u, reimprospatari());
}

TEST_F(ReteleControllerTest, causesQueueForgetOrAreIgnored) {
    struct Caz {
        ElementEventCause cauza;
        bool reimprospatat;
    };
    const Caz cazuri[] = {
        {ElementEventCause::Created, true},       {ElementEventCause::Changed, true},
        {ElementEventCause::Deleted, false},      {ElementEventCause::Reclassified, false},
        {ElementEventCause::Copied, true},        {ElementEventCause::PropertyValueChanged, false},
        {ElementEventCause::UndoneOrRedone, true}, {ElementEventCause::Other, false},
        {static_cast<ElementEventCause>(42), false},
    };
    const AcGuid g = retea();
    for (const auto& c : cazuri) {
        host.test().clearCalls();
        ReteleController::ObiectSchimbat(g, c.cauza);
        EXPECT_EQ(c.reimprospatat ? 1u : 0u, posted.size()) << static_cast<int>(c.cauza);
        ruleaza();
        EXPECT_EQ(c.reimprospatat ? 1u : 0u, reimprospatari()) << static_cast<int>(c.cauza);
        avanseazaMs(10'000);
    }
}

TEST_F(ReteleControllerTest, deletingAQueuedObjectTakesItOutOfTheQueue) {
    const AcGuid a = retea(0);
    const AcGuid b = retea(100);
    host.test().clearCalls();
    ReteleController::ObiectSchimbat(a, ElementEventCause::Changed);
    ReteleController::ObiectSchimbat(b, ElementEventCause::Changed);
    ReteleController::ObiectSchimbat(a, ElementEventCause::Deleted);
    ruleaza();
    const auto calls = host.test().calls();
    std::vector<std::string> refreshed;
    for (const auto& c : calls)
        if (c.op == "elements.refresh") refreshed.push_back(c.detail);
    ASSERT_EQ(1u, refreshed.size());
    Host::Guid hb;
    hb.bytes = b.bytes;
    EXPECT_EQ(hb.text(), refreshed[0]);
}

// 25 passes within 5 s: the first 20 refresh, the other 5 are skipped; once the oldest counted
// refresh is 5 s old, the object is refreshed again.
TEST_F(ReteleControllerTest, refreshesAreLimitedPerObjectWithinFiveSeconds) {
    const AcGuid g = retea();
    host.test().clearCalls();
    for (int i = 0; i < 25; ++i) {
        ReteleController::ObiectSchimbat(g, ElementEventCause::Changed);
        ruleaza();
        avanseazaMs(100);
    }
    EXPECT_EQ(20u, reimprospatari());

    // 4999 ms after the first refresh it still counts; at 5000 ms it no longer does.
    avanseazaMs(4999 - 2500);
    ReteleController::ObiectSchimbat(g, ElementEventCause::Changed);
    ruleaza();
    EXPECT_EQ(20u, reimprospatari());
    avanseazaMs(1);
    ReteleController::ObiectSchimbat(g, ElementEventCause::Changed);
    ruleaza();
    EXPECT_EQ(21u, reimprospatari());
}

TEST_F(ReteleControllerTest, extrageTakesAtMost256AndDropsTheRest) {
    for (int i = 0; i < 300; ++i) ReteleController::Adauga("text-" + std::to_string(i), ReteleController::Actiune::Pune);
    const auto luate = ReteleController::Extrage(0);
    ASSERT_EQ(256u, luate.size());
    EXPECT_EQ("text-0", luate.front());
    EXPECT_EQ("text-255", luate.back());
    EXPECT_TRUE(ReteleController::Extrage(0).empty());
}

TEST_F(ReteleControllerTest, withoutAHookEventsChangeNothing) {
    const AcGuid g = retea();
    ReteleController::SetCallback({});
    ReteleController::ObiectSchimbat(g, ElementEventCause::Changed);
    EXPECT_TRUE(ReteleController::Extrage(0).empty());
    ReteleController::SelectiaSaSchimbat();
    EXPECT_TRUE(posted.empty());
}

// Foreign objects and walls are read and left alone; a text that is not a GUID is skipped.
TEST_F(ReteleControllerTest, onlyNetworkObjectsAreRefreshed) {
    const AcGuid w = zid();
    AcGuid vechi;
    AcGuid strain;
    ASSERT_EQ(Host::kOk, host.undo().run("parts", [&] {
        for (const char* nume : {"QV Stalpi pe traseu", "Alt obiect"}) {
            Host::LibraryPart p;
            p.name = nume;
            auto index = host.library().create(p);
            if (!index) return index.error();
            auto e = host.elements().defaults(Host::ElementType::Object);
            std::get<Host::ObjectData>(e->body).libPart = *index;
            auto g = host.elements().create(*e);
            if (!g) return g.error();
            (std::string(nume) == "Alt obiect" ? strain : vechi) = laAc(*g);
        }
        return Host::kOk;
    }));
    EXPECT_TRUE(ReteleController::EstePiesaRetea(vechi));
    EXPECT_FALSE(ReteleController::EstePiesaRetea(strain));
    EXPECT_FALSE(ReteleController::EstePiesaRetea(w));
    EXPECT_FALSE(ReteleController::EstePiesaRetea(AcGuid{}));

    host.test().clearCalls();
    for (const auto& g : {w, strain, vechi}) ReteleController::ObiectSchimbat(g, ElementEventCause::Changed);
    ReteleController::Adauga("NU-ESTE-UN-GUID", ReteleController::Actiune::Pune);
    ruleaza();
    EXPECT_EQ(1u, reimprospatari());
}

TEST_F(ReteleControllerTest, selectionAttachesTheObserverToNetworkObjectsOnly) {
    const std::vector<AcGuid> retele{retea(0), retea(100), retea(200)};
    const AcGuid w = zid();
    std::vector<AcGuid> toate = retele;
    toate.push_back(w);
    ASSERT_TRUE(impl.selectElements(toate).has_value());

    ReteleController::SelectiaSaSchimbat();
    ReteleController::SelectiaSaSchimbat();
    ASSERT_EQ(1u, posted.size());
    ruleaza();
    for (const auto& g : retele) {
        Host::Guid h;
        h.bytes = g.bytes;
        EXPECT_TRUE(host.notifications().observed(h));
    }
    Host::Guid hw;
    hw.bytes = w.bytes;
    EXPECT_FALSE(host.notifications().observed(hw));

    // The pass ran, so the next selection change posts a new one.
    ReteleController::SelectiaSaSchimbat();
    EXPECT_EQ(1u, posted.size());
}

TEST_F(ReteleControllerTest, aHookThatThrowsDoesNotLeaveAPassMarked) {
    bool arunca = true;
    ReteleController::SetCallback([&](ReteleController::Task t) {
        if (arunca) throw std::runtime_error("loop gone");
        posted.push_back(std::move(t));
    });
    ReteleController::SelectiaSaSchimbat();
    arunca = false;
    ReteleController::SelectiaSaSchimbat();
    EXPECT_EQ(1u, posted.size());
}

// A new or opened project forgets the queue and the counted refreshes.
TEST_F(ReteleControllerTest, golesteForgetsQueueAndHistory) {
    const AcGuid g = retea();
    for (int i = 0; i < 20; ++i) {
        ReteleController::ObiectSchimbat(g, ElementEventCause::Changed);
        ruleaza();
    }
    ReteleController::ObiectSchimbat(g, ElementEventCause::Changed);
    ReteleController::Goleste();
    host.test().clearCalls();
    ruleaza();
    EXPECT_EQ(0u, reimprospatari());
    ReteleController::ObiectSchimbat(g, ElementEventCause::Changed);
    ruleaza();
    EXPECT_EQ(1u, reimprospatari());
}

TEST_F(ReteleControllerTest, failingRefreshLogsOneErrorAndTheRestGoOn) {
    QV::Test::TempDir dir;
    QV::Test::ScopedEnv root("QV_DATA_ROOT", dir.path().string());
    const AcGuid a = retea(0);
    const AcGuid b = retea(100);
    host.test().clearCalls();
    host.test().failNth("elements.refresh", 1, Host::kErrGeneral);
    ReteleController::ObiectSchimbat(a, ElementEventCause::Changed);
    ReteleController::ObiectSchimbat(b, ElementEventCause::Changed);
    ruleaza();
    EXPECT_EQ(2u, reimprospatari());
    const std::string log = QV::Test::readText(Dosare::FisierulDeLog());
    EXPECT_NE(std::string::npos,
              log.find(" ERROR acbridge.retele RefreshElement a esuat pe piesa " + AcBridge::TextDinGuid(a) +
                       ": -2130313215\n"))
        << log;
    EXPECT_EQ(1, std::count(log.begin(), log.end(), '\n'));
}

}  // namespace
