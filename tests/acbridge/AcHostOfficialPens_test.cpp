#include "acbridge/common/AcHostOfficialPens.hpp"

#include <gtest/gtest.h>

#include "acbridge/common/AcHostImpl.hpp"
#include "api/Host.hpp"
#include "core/Limba.hpp"

using namespace QV;
using AcBridge::CeCuloriOficiale;
using AcBridge::CuloriOficiale;
using AcBridge::StareCuloriOficiale;
using AcBridge::detail::AcHostImpl;
using Core::ErrorCode;

namespace {

const std::string kSet = "QV culori oficiale";
const std::string kView = "QV plan";

// The views under the "Views" folder of a fresh project: the ground floor and a perspective.
std::vector<Host::NavigatorItem> viewsInFolder(Host::Host& host) {
    const auto roots = *host.navigator().children(Host::NavigatorMap::Views, {});
    return *host.navigator().children(Host::NavigatorMap::Views, roots.front().guid);
}

// Every item of the view map whose name is `name`.
std::vector<Host::NavigatorItem> viewsNamed(Host::Host& host, const std::string& name) {
    std::vector<Host::NavigatorItem> out;
    std::vector<Host::Guid> todo = {Host::Guid{}};
    while (!todo.empty()) {
        const Host::Guid parent = todo.back();
        todo.pop_back();
        const auto children = host.navigator().children(Host::NavigatorMap::Views, parent);
        for (const auto& it : *children) {
            todo.push_back(it.guid);
            if (it.name == name) out.push_back(it);
        }
    }
    return out;
}

CuloriOficiale requestFor(const std::string& view) {
    CuloriOficiale r;
    r.numeSet = kSet;
    r.numeVedere = view;
    r.creioane = {{3, 255, 0, 0}, {7, 0, 128, 255}};
    return r;
}

StareCuloriOficiale penState(bool setExists, std::int32_t index, std::int32_t penDiffs, std::int32_t views, bool linked,
                          bool left = false, bool newSet = false, bool newView = false, bool shared = false) {
    return {setExists, index, penDiffs, views, linked, left, newSet, newView, shared};
}

class OfficialPensTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(2u, viewsInFolder(host).size());
        request_ = requestFor(kView);
        host.test().clearCalls();
    }

    Core::Result<StareCuloriOficiale> run(CeCuloriOficiale what) { return impl.culoriOficiale(what, request_); }

    std::int32_t setIndex() { return host.attributes().byName(Host::AttributeType::PenTable, kSet)->index; }

    Host::Host host;
    AcHostImpl impl{host};
    CuloriOficiale request_;
};

TEST_F(OfficialPensTest, readingWithoutTheSetChangesNothing) {
    const auto read = run(CeCuloriOficiale::Citeste);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(penState(false, 0, -1, 0, false), *read);
    EXPECT_EQ(0u, host.test().count("undo.run"));

    // A view of the planner's with the name is counted wherever it lies, but does not use the set.
    request_.numeVedere = "Ground Floor";
    EXPECT_EQ(penState(false, 0, -1, 1, false), *run(CeCuloriOficiale::Citeste));
}

TEST_F(OfficialPensTest, puttingCreatesTheSetAndTheViewAndAnswersTheStateAfterwards) {
    const auto put = run(CeCuloriOficiale::Pune);
    ASSERT_TRUE(put.has_value()) << put.error().message;
    EXPECT_EQ(penState(true, setIndex(), 0, 1, true, false, true, true), *put);
    const auto set = *host.attributes().byName(Host::AttributeType::PenTable, kSet);
    const auto& pens = std::get<Host::PenTableData>(set.body).pens;
    EXPECT_EQ((Host::Colour{1, 0, 0}), pens[2].colour);
    EXPECT_EQ((Host::Colour{0, 128 / 255.0, 1}), pens[6].colour);
    // Pens the standard leaves alone keep the colours of the set in use.
    const auto current = host.attributes().get(Host::AttributeType::PenTable, 1);
    EXPECT_EQ(std::get<Host::PenTableData>(current->body).pens[0], pens[0]);

    // The new view shows the floor plan as the planner's own view of it does, with the set.
    const auto views = viewsNamed(host, kView);
    ASSERT_EQ(1u, views.size());
    const auto ground = viewsInFolder(host)[0];
    EXPECT_EQ(2, views[0].type);
    EXPECT_EQ(ground.databaseId, views[0].databaseId);
    Host::ViewSettings expected = ground.view;
    expected.penSet = kSet;
    EXPECT_EQ(expected, views[0].view);
    for (const auto& v : viewsInFolder(host)) EXPECT_NE(kSet, v.view.penSet) << v.name;

    ASSERT_EQ(1u, host.undo().history().size());
    EXPECT_EQ("Culorile oficiale pe plansa", host.undo().history()[0].name);
}

TEST_F(OfficialPensTest, puttingAgainRepairsAChangedPenAndKeepsSetAndView) {
    ASSERT_TRUE(run(CeCuloriOficiale::Pune).has_value());
    auto set = *host.attributes().byName(Host::AttributeType::PenTable, kSet);
    std::get<Host::PenTableData>(set.body).pens[2].colour = {0, 0, 0};
    ASSERT_EQ(Host::kOk, host.undo().run("edit", [&] { return host.attributes().modify(set); }));
    EXPECT_EQ(1, run(CeCuloriOficiale::Citeste)->creioaneAltfel);
    const auto put = run(CeCuloriOficiale::Pune);
    ASSERT_TRUE(put.has_value());
    EXPECT_EQ(penState(true, set.index, 0, 1, true), *put) << "the same set and view, updated";
    EXPECT_EQ(1u, viewsNamed(host, kView).size());
}

TEST_F(OfficialPensTest, puttingUsesEveryViewOfTheNameAndMakesNoOther) {
    // Two views of the planner's carry the name: the ground floor in the folder and a copy at the root.
    auto ground = viewsInFolder(host)[0];
    ground.name = kView;
    Host::NavigatorItem copy = ground;
    copy.parent = {};
    ASSERT_EQ(Host::kOk, host.undo().run("views", [&] {
        if (const Host::Code c = host.navigator().changeItem(ground)) return c;
        return host.navigator().addItem(copy);
    }));
    EXPECT_EQ(penState(false, 0, -1, 2, false), *run(CeCuloriOficiale::Citeste));
    host.test().clearCalls();
    const auto put = run(CeCuloriOficiale::Pune);
    ASSERT_TRUE(put.has_value());
    EXPECT_EQ(penState(true, setIndex(), 0, 2, true, false, true, false), *put);
    for (const auto& v : viewsNamed(host, kView)) EXPECT_EQ(kSet, v.view.penSet);
    EXPECT_EQ(0u, host.test().count("navigator.addItem"));
}

TEST_F(OfficialPensTest, anyValueBesidesReadAndPutRemovesAndLeavesTheView) {
    for (const int value : {2, 7}) {
        ASSERT_TRUE(run(CeCuloriOficiale::Pune).has_value());
        host.undo().clearHistory();
        const auto removed = run(static_cast<CeCuloriOficiale>(value));
        ASSERT_TRUE(removed.has_value()) << value;
        EXPECT_EQ(penState(false, 0, -1, 1, false, true), *removed) << value;
        EXPECT_FALSE(host.attributes().byName(Host::AttributeType::PenTable, kSet).has_value());
        const auto views = viewsNamed(host, kView);
        ASSERT_EQ(1u, views.size());
        EXPECT_EQ("Default Pens", views[0].view.penSet);
        ASSERT_EQ(1u, host.undo().history().size());
        EXPECT_EQ("Scoate culorile oficiale", host.undo().history()[0].name);
    }
    // Without a view of the name nothing is left behind.
    request_.numeVedere = "QV alt plan";
    ASSERT_TRUE(run(CeCuloriOficiale::Pune).has_value());
    const auto views = viewsNamed(host, "QV alt plan");
    ASSERT_EQ(1u, views.size());
    ASSERT_EQ(Host::kOk, host.undo().run("drop view", [&] { return host.navigator().removeItem(views[0].guid); }));
    EXPECT_EQ(penState(false, 0, -1, 0, false), *run(CeCuloriOficiale::Scoate));
}

TEST_F(OfficialPensTest, removingWithoutAnotherSetFailsAndKeepsTheSet) {
    ASSERT_TRUE(run(CeCuloriOficiale::Pune).has_value());
    ASSERT_EQ(Host::kOk,
              host.undo().run("drop", [&] { return host.attributes().remove(Host::AttributeType::PenTable, 1); }));
    const auto r = run(CeCuloriOficiale::Scoate);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(ErrorCode::NotFound, r.error().code);
    EXPECT_EQ("proiectul nu are alt set de creioane", r.error().message);
    EXPECT_TRUE(host.attributes().byName(Host::AttributeType::PenTable, kSet).has_value());
}

TEST_F(OfficialPensTest, aRequestWithoutSetViewOrPensIsRefused) {
    const auto noName = [](CuloriOficiale& c) { c.numeSet.clear(); };
    const auto noView = [](CuloriOficiale& c) { c.numeVedere.clear(); };
    const auto noPens = [](CuloriOficiale& c) { c.creioane.clear(); };
    for (const auto& spoil : {+noName, +noView, +noPens}) {
        CuloriOficiale request = request_;
        spoil(request);
        const auto r = impl.culoriOficiale(CeCuloriOficiale::Pune, request);
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(ErrorCode::Invalid, r.error().code);
        EXPECT_EQ("cererea nu are set, vedere sau creioane", r.error().message);
    }
    EXPECT_EQ(1, *host.attributes().count(Host::AttributeType::PenTable));
    EXPECT_TRUE(viewsNamed(host, kView).empty());
}

TEST_F(OfficialPensTest, hostRefusalsFailTheStepWithTheirContext) {
    const struct {
        CeCuloriOficiale what;
        const char* view;
        const char* op;
        const char* where;
    } cases[] = {
        {CeCuloriOficiale::Pune, "Ground Floor", "navigator.changeItem", "Creioane::Pune/ChangeNavigatorView"},
        {CeCuloriOficiale::Pune, "QV plan", "navigator.addItem", "Creioane::Pune/CreateNavigatorView"},
        {CeCuloriOficiale::Pune, "QV plan", "attributes.create", "Creioane::Pune/Attribute_Create"},
        {CeCuloriOficiale::Scoate, "QV plan", "attributes.remove", "Creioane::Scoate/Attribute_Delete"},
        {CeCuloriOficiale::Pune, "QV plan", "undo.run", "AcHostImpl::runUndoable"},
    };
    for (const auto& c : cases) {
        Host::Host local;
        AcHostImpl bridge{local};
        const auto request = requestFor(c.view);
        if (c.what == CeCuloriOficiale::Scoate) {
            ASSERT_TRUE(bridge.culoriOficiale(CeCuloriOficiale::Pune, request).has_value());
        }
        const auto before = local.project().dump();
        local.test().failNth(c.op, 1, Host::kErrRefused);
        const auto r = bridge.culoriOficiale(c.what, request);
        ASSERT_FALSE(r.has_value()) << c.op;
        EXPECT_EQ(ErrorCode::HostApi, r.error().code) << c.op;
        EXPECT_EQ(c.where, r.error().where) << c.op;
        EXPECT_EQ(before, local.project().dump()) << c.op << ": the step is taken back whole";
    }
}

TEST_F(OfficialPensTest, aSharedProjectMayReadButNotChange) {
    host.teamwork().setShared(true);
    host.teamwork().setServerReachable(true);
    const auto read = run(CeCuloriOficiale::Citeste);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(penState(false, 0, -1, 0, false, false, false, false, true), *read);
    for (const auto what : {CeCuloriOficiale::Pune, CeCuloriOficiale::Scoate}) {
        for (const int language : {Limba::kEngleza, Limba::kRomana}) {
            const int previous = Limba::Curenta();
            Limba::Seteaza(language);
            const auto r = run(what);
            Limba::Seteaza(previous);
            ASSERT_FALSE(r.has_value());
            EXPECT_EQ(ErrorCode::Invalid, r.error().code);
            EXPECT_EQ("in proiectele partajate setul de creioane vine dupa proba pe Teamwork", r.error().message);
            EXPECT_EQ("AcHostImpl::culoriOficiale", r.error().where);
            EXPECT_FALSE(r.error().nativeCode.has_value());
        }
    }
    EXPECT_EQ(0u, host.test().count("undo.run"));
    EXPECT_FALSE(host.attributes().byName(Host::AttributeType::PenTable, kSet).has_value());
}

}  // namespace
