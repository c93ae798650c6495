#include "acbridge/common/AcHostEdits.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "acbridge/common/AcHostImpl.hpp"
#include "api/Host.hpp"
#include "core/Limba.hpp"

using namespace QV;
using AcBridge::AcGuid;
using AcBridge::CerereEditare;
using AcBridge::RezultatEditare;
using AcBridge::detail::AcHostImpl;
using Core::ErrorCode;
using Entry = RezultatEditare::Element;

namespace {

constexpr const char* kMissing = "The element does not exist.";
constexpr const char* kLocked = "The element is on a locked layer.";
constexpr const char* kHidden = "The element is on a hidden layer.";
constexpr const char* kHeld = "The element cannot be edited: it is locked or held by a colleague.";

AcGuid toAc(const Host::Guid& g) {
    AcGuid a;
    a.bytes = g.bytes;
    return a;
}

std::string text(const Host::Guid& g) { return AcBridge::TextDinGuid(toAc(g)); }

// Plan lines on layers of their own, so that each test can lock or hide what it needs.
class ElementEditsTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousLanguage_ = Limba::Curenta();
        Limba::Seteaza(Limba::kEngleza);
    }
    void TearDown() override { Limba::Seteaza(previousLanguage_); }

    void inStep(const std::function<Host::Code()>& body) { ASSERT_EQ(Host::kOk, host.undo().run("setup", body)); }

    std::int32_t makeLayer(const std::string& name) {
        Host::Attribute a;
        a.type = Host::AttributeType::Layer;
        a.name = name;
        inStep([&] { return host.attributes().create(a); });
        return a.index;
    }

    void setLayerFlags(std::int32_t layer, std::uint16_t flags) {
        auto a = host.attributes().get(Host::AttributeType::Layer, layer);
        ASSERT_TRUE(a.has_value());
        a->flags = flags;
        inStep([&] { return host.attributes().modify(*a); });
    }

    Host::Guid makeLine(Host::Coord begin, Host::Coord end, std::int32_t layer = 1) {
        Host::Guid guid;
        inStep([&] {
            auto e = host.elements().defaults(Host::ElementType::Line);
            if (!e) return e.error();
            e->layer = layer;
            auto& line = std::get<Host::LineData>(e->body);
            line.begin = begin;
            line.end = end;
            auto r = host.elements().create(*e);
            if (!r) return r.error();
            guid = *r;
            return Host::kOk;
        });
        return guid;
    }

    Host::LineData lineOf(const Host::Guid& g) {
        auto e = host.elements().get(g);
        EXPECT_TRUE(e.has_value());
        return e ? std::get<Host::LineData>(e->body) : Host::LineData{};
    }

    // Steps the tests' own set-up made are forgotten, so that only the edit's step is counted.
    void forgetSteps() {
        host.undo().clearHistory();
        host.test().clearCalls();
    }
    std::size_t editCalls() { return host.test().count("elements.mirror") + host.test().count("elements.resize"); }

    static CerereEditare mirrorAboutYAxis(std::vector<AcGuid> elements, bool copy = false) {
        CerereEditare c;
        c.operatie = 0;
        c.elemente = std::move(elements);
        c.x = 0, c.y = 0, c.x2 = 0, c.y2 = 1;
        c.copie = copy;
        return c;
    }

    Host::Host host;
    AcHostImpl impl{host};

private:
    int previousLanguage_ = 0;
};

void expectPoint(Host::Coord expected, Host::Coord got) {
    EXPECT_NEAR(expected.x, got.x, 1e-9);
    EXPECT_NEAR(expected.y, got.y, 1e-9);
}

TEST_F(ElementEditsTest, mirrorAndResizeEditInOneNamedStep) {
    struct Case {
        const char* name;
        std::int32_t operatie;
        double raport;
        Host::Coord begin, end;   // the line after the edit
        const char* undoName;
    };
    // The line runs from (2, 0) to (4, 0); the mirror axis is x = 1, the resize centre (1, 0).
    const Case cases[] = {
        {"mirror", 0, 0, {0, 0}, {-2, 0}, "Mirror Elements"},
        {"resize by 2", 1, 2, {3, 0}, {7, 0}, "Resize Elements"},
        {"resize by 0.5", 7, 0.5, {1.5, 0}, {2.5, 0}, "Resize Elements"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Host::Guid line = makeLine({2, 0}, {4, 0});
        forgetSteps();
        CerereEditare request;
        request.operatie = c.operatie;
        request.elemente = {toAc(line)};
        request.x = 1, request.y = 0, request.x2 = 1, request.y2 = 5;
        request.raport = c.raport;
        const auto result = impl.editeazaElemente(request);
        ASSERT_TRUE(result.has_value()) << result.error().message;
        EXPECT_EQ((std::vector<Entry>{{text(line), ""}}), result->elemente);
        expectPoint(c.begin, lineOf(line).begin);
        expectPoint(c.end, lineOf(line).end);
        ASSERT_EQ(1u, host.undo().history().size());
        EXPECT_EQ(c.undoName, host.undo().history()[0].name);
        EXPECT_EQ(c.undoName, host.undo().undoNames().back());
        ASSERT_EQ(Host::kOk, host.undo().undo());
        expectPoint({2, 0}, lineOf(line).begin);  // one step takes the whole edit back
    }
}

TEST_F(ElementEditsTest, mirroredCopyKeepsTheSourceAndReportsWhatTheHostLeft) {
    const Host::Guid source = makeLine({2, 0}, {4, 0});
    const auto before = host.elements().list();
    ASSERT_TRUE(before.has_value());
    const auto result = impl.editeazaElemente(mirrorAboutYAxis({toAc(source)}, true));
    ASSERT_TRUE(result.has_value());
    ASSERT_EQ(1u, result->elemente.size());
    expectPoint({2, 0}, lineOf(source).begin);
    const auto after = host.elements().list();
    ASSERT_EQ(before->size() + 1, after->size());
    const Host::Guid copy = after->back();
    EXPECT_EQ((Entry{text(copy), ""}), result->elemente[0]);
    expectPoint({-2, 0}, lineOf(copy).begin);
}

TEST_F(ElementEditsTest, reasonsAreCheckedInOrder) {
    host.teamwork().addMember(2, "Ana Pop");
    const std::int32_t locked = makeLayer("locked");
    const std::int32_t hidden = makeLayer("hidden");
    const std::int32_t both = makeLayer("locked and hidden");
    const Host::Guid free = makeLine({0, 0}, {1, 0});
    const Host::Guid onLocked = makeLine({0, 0}, {1, 0}, locked);
    const Host::Guid onHidden = makeLine({0, 0}, {1, 0}, hidden);
    const Host::Guid onBoth = makeLine({0, 0}, {1, 0}, both);
    setLayerFlags(locked, Host::kLayerLocked);
    setLayerFlags(hidden, Host::kLayerHidden);
    setLayerFlags(both, Host::kLayerLocked | Host::kLayerHidden);
    AcGuid missing;
    missing.bytes[0] = 0x42;

    struct Case {
        const char* name;
        AcGuid element;
        const char* expected;
    };
    const Case cases[] = {
        {"editable", toAc(free), ""},
        {"missing", missing, kMissing},
        {"nil", AcGuid{}, kMissing},
        {"locked layer", toAc(onLocked), kLocked},
        {"hidden layer", toAc(onHidden), kHidden},
        {"locked beats hidden", toAc(onBoth), kLocked},
    };
    for (const auto& c : cases) EXPECT_EQ(c.expected, AcBridge::DeCeNuSeEditeaza(host, c.element)) << c.name;

    // A layer the host cannot read skips the layer checks; the element filter still refuses.
    host.test().failNth("attributes.get", 1, Host::kErrGeneral);
    EXPECT_EQ(kHeld, AcBridge::DeCeNuSeEditeaza(host, toAc(onLocked)));
    host.test().failNth("attributes.get", 1, Host::kErrGeneral);
    EXPECT_EQ("", AcBridge::DeCeNuSeEditeaza(host, toAc(free)));

    // In a shared project an element a colleague holds is refused by the filter.
    host.teamwork().setShared(true);
    host.teamwork().setServerReachable(true);
    const Host::Guid mine = makeLine({0, 0}, {1, 0});
    const Host::Guid theirs = makeLine({0, 0}, {1, 0});
    host.teamwork().holdElements(std::vector<Host::Guid>{theirs}, 2);
    EXPECT_EQ("", AcBridge::DeCeNuSeEditeaza(host, toAc(mine)));
    EXPECT_EQ(kHeld, AcBridge::DeCeNuSeEditeaza(host, toAc(theirs)));
}

TEST_F(ElementEditsTest, refusedElementsKeepTheirPlaceWithoutAGuid) {
    const std::int32_t locked = makeLayer("locked");
    const Host::Guid first = makeLine({2, 0}, {4, 0});
    const Host::Guid onLocked = makeLine({2, 0}, {4, 0}, locked);
    const Host::Guid last = makeLine({5, 0}, {6, 0});
    setLayerFlags(locked, Host::kLayerLocked);
    AcGuid missing;
    missing.bytes[15] = 7;
    const auto result = impl.editeazaElemente(mirrorAboutYAxis({toAc(first), missing, toAc(onLocked), toAc(last)}));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ((std::vector<Entry>{{text(first), ""}, {"", kMissing}, {"", kLocked}, {text(last), ""}}),
              result->elemente);
    expectPoint({-2, 0}, lineOf(first).begin);
    expectPoint({2, 0}, lineOf(onLocked).begin);
    expectPoint({-5, 0}, lineOf(last).begin);
}

TEST_F(ElementEditsTest, nothingToEditOpensNoStep) {
    const std::int32_t locked = makeLayer("locked");
    const Host::Guid a = makeLine({2, 0}, {4, 0}, locked);
    const Host::Guid b = makeLine({3, 0}, {4, 0}, locked);
    setLayerFlags(locked, Host::kLayerLocked);
    struct Case {
        const char* name;
        std::vector<AcGuid> elements;
        std::vector<Entry> expected;
    };
    const Case cases[] = {
        {"empty list", {}, {}},
        {"all on a locked layer", {toAc(a), toAc(b)}, {{"", kLocked}, {"", kLocked}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        forgetSteps();
        const auto result = impl.editeazaElemente(mirrorAboutYAxis(c.elements));
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(c.expected, result->elemente);
        EXPECT_TRUE(host.undo().history().empty());
        EXPECT_EQ(0u, editCalls());
        expectPoint({2, 0}, lineOf(a).begin);
    }
}

TEST_F(ElementEditsTest, resizeRatioMustBeAFinitePositiveNumber) {
    const Host::Guid line = makeLine({2, 0}, {4, 0});
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const double ratio : {0.0, -0.0, -2.0, -1.0, nan, inf, -inf}) {
        SCOPED_TRACE(ratio);
        forgetSteps();
        CerereEditare request;
        request.operatie = 1;
        request.elemente = {toAc(line)};
        request.raport = ratio;
        const auto result = impl.editeazaElemente(request);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(ErrorCode::BadArgument, result.error().code);
        EXPECT_EQ("AcHostImpl::editeazaElemente", result.error().where);
        EXPECT_NE(std::string::npos, result.error().message.find("ratio"));
        EXPECT_TRUE(host.undo().history().empty());
        EXPECT_EQ(0u, editCalls());
        expectPoint({2, 0}, lineOf(line).begin);
    }
    // A mirror does not read the ratio.
    CerereEditare mirror = mirrorAboutYAxis({toAc(line)});
    mirror.raport = nan;
    EXPECT_TRUE(impl.editeazaElemente(mirror).has_value());
}

TEST_F(ElementEditsTest, hostRefusalFailsTheStepAndChangesNothing) {
    const Host::Guid line = makeLine({2, 0}, {4, 0});
    const Host::Guid other = makeLine({5, 0}, {6, 0});
    struct Case {
        const char* name;
        CerereEditare request;
        const char* fault;   // injected on this host operation, or none
        std::int32_t native;
    };
    CerereEditare degenerate = mirrorAboutYAxis({toAc(line), toAc(other)});
    degenerate.x2 = degenerate.x, degenerate.y2 = degenerate.y;
    const Case cases[] = {
        {"refused edit", mirrorAboutYAxis({toAc(line), toAc(other)}), "elements.mirror", Host::kErrGeneral},
        {"axis of no length", degenerate, nullptr, Host::kErrBadParameter},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        forgetSteps();
        const auto undoable = host.undo().undoNames();
        if (c.fault) host.test().failNth(c.fault, 1, c.native);
        const auto result = impl.editeazaElemente(c.request);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(ErrorCode::HostApi, result.error().code);
        EXPECT_EQ("AcHostImpl::editeazaElemente", result.error().where);
        EXPECT_EQ(std::optional<std::int32_t>(c.native), result.error().nativeCode);
        ASSERT_EQ(1u, host.undo().history().size());
        EXPECT_NE(Host::kOk, host.undo().history()[0].answer);
        EXPECT_EQ(undoable, host.undo().undoNames());
        expectPoint({2, 0}, lineOf(line).begin);
        expectPoint({5, 0}, lineOf(other).begin);
    }
}

// A group of three: a, b and c, with c's layer hidden after the group was made.
class GroupEditsTest : public ElementEditsTest {
protected:
    void SetUp() override {
        ElementEditsTest::SetUp();
        const std::int32_t hiddenLayer = makeLayer("hidden later");
        a = makeLine({2, 0}, {4, 0});
        b = makeLine({3, 0}, {4, 0});
        c = makeLine({4, 0}, {5, 0}, hiddenLayer);
        const std::vector<Host::Guid> members{a, b, c};
        inStep([&] {
            auto g = host.selection().createGroup(members);
            return g ? Host::kOk : g.error();
        });
        setLayerFlags(hiddenLayer, Host::kLayerHidden);
    }
    Host::Guid a, b, c;
};

TEST_F(GroupEditsTest, membersAreAddedOnlyWhileGroupsAreNotSuspended) {
    struct Case {
        const char* name;
        bool suspended;
        std::vector<Host::Guid> requested;
        const char* fault;   // a group query that fails, or none
        std::vector<Entry> expected;
    };
    const Case cases[] = {
        {"groups on", false, {a}, nullptr, {{text(a), ""}, {text(b), ""}, {text(c), kHidden}}},
        {"groups suspended", true, {a}, nullptr, {{text(a), ""}}},
        {"two members requested, one group", false, {b, a}, nullptr,
         {{text(b), ""}, {text(a), ""}, {text(c), kHidden}}},
        {"a refused member is added again", false, {a, c}, nullptr,
         {{text(a), ""}, {"", kHidden}, {text(b), ""}, {text(c), kHidden}}},
        {"group unknown", false, {a}, "groups.groupOf", {{text(a), ""}}},
        {"members unknown", false, {a}, "groups.members", {{text(a), ""}}},
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.name);
        ASSERT_EQ(Host::kOk, host.selection().setGroupsSuspended(cs.suspended));
        if (cs.fault) host.test().failAlways(cs.fault, Host::kErrGeneral);
        std::vector<AcGuid> requested;
        for (const auto& g : cs.requested) requested.push_back(toAc(g));
        const auto result = impl.editeazaElemente(mirrorAboutYAxis(requested));
        host.test().clearFaults();
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(cs.expected, result->elemente);
    }
}

}  // namespace
