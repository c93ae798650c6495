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

// The two views of a fresh project, under its "Views" folder.
std::vector<Host::Guid> viewsOf(Host::Host& host) {
    std::vector<Host::Guid> out;
    const auto roots = *host.navigator().children(Host::NavigatorMap::Views, {});
    const auto views = host.navigator().children(Host::NavigatorMap::Views, roots.front().guid);
    for (const auto& v : *views)
        out.push_back(v.guid);
    return out;
}

CuloriOficiale requestFor(const std::vector<Host::Guid>& views) {
    CuloriOficiale r;
    r.numeSet = kSet;
    for (const auto& v : views) r.vederi.push_back(v.text());
    r.creioane = {{3, 255, 0, 0}, {7, 0, 128, 255}};
    return r;
}

class OfficialPensTest : public ::testing::Test {
protected:
    void SetUp() override {
        views_ = viewsOf(host);
        ASSERT_EQ(2u, views_.size());
        request_ = requestFor(views_);
        host.test().clearCalls();
    }

    Core::Result<StareCuloriOficiale> run(CeCuloriOficiale what) { return impl.culoriOficiale(what, request_); }

    std::string penSetOf(const Host::Guid& view) { return host.navigator().item(view)->view.penSet; }

    Host::Host host;
    AcHostImpl impl{host};
    CuloriOficiale request_;
    std::vector<Host::Guid> views_;
};

TEST_F(OfficialPensTest, readingWithoutTheSetChangesNothing) {
    const auto state = run(CeCuloriOficiale::Citeste);
    ASSERT_TRUE(state.has_value());
    EXPECT_EQ((StareCuloriOficiale{false, 0, -1, 2, false, false}), *state);
    EXPECT_EQ(0u, host.test().count("undo.run"));

    // Identifiers that are not views of the project are not counted.
    request_.vederi = {"not a view", views_[1].text()};
    EXPECT_EQ(1, run(CeCuloriOficiale::Citeste)->vederiGasite);
}

TEST_F(OfficialPensTest, puttingCreatesTheSetAppliesItAndAnswersTheStateAfterwards) {
    const auto state = run(CeCuloriOficiale::Pune);
    ASSERT_TRUE(state.has_value()) << state.error().message;
    const auto set = host.attributes().byName(Host::AttributeType::PenTable, kSet);
    ASSERT_TRUE(set.has_value());
    EXPECT_EQ((StareCuloriOficiale{true, set->index, 0, 2, true, false}), *state);
    for (const auto& v : views_) EXPECT_EQ(kSet, penSetOf(v));
    const auto& pens = std::get<Host::PenTableData>(set->body).pens;
    EXPECT_EQ((Host::Colour{1, 0, 0}), pens[2].colour);
    EXPECT_EQ((Host::Colour{0, 128 / 255.0, 1}), pens[6].colour);
    // Pens the standard leaves alone keep the colours of the set in use.
    const auto current = host.attributes().get(Host::AttributeType::PenTable, 1);
    EXPECT_EQ(std::get<Host::PenTableData>(current->body).pens[0], pens[0]);
    ASSERT_EQ(1u, host.undo().history().size());
    EXPECT_EQ("Culorile oficiale pe plansa", host.undo().history()[0].name);
}

TEST_F(OfficialPensTest, puttingAgainRepairsAChangedPen) {
    ASSERT_TRUE(run(CeCuloriOficiale::Pune).has_value());
    auto set = *host.attributes().byName(Host::AttributeType::PenTable, kSet);
    std::get<Host::PenTableData>(set.body).pens[2].colour = {0, 0, 0};
    ASSERT_EQ(Host::kOk, host.undo().run("edit", [&] { return host.attributes().modify(set); }));
    EXPECT_EQ(1, run(CeCuloriOficiale::Citeste)->creioaneDiferite);
    const auto state = run(CeCuloriOficiale::Pune);
    ASSERT_TRUE(state.has_value());
    EXPECT_EQ(0, state->creioaneDiferite);
    EXPECT_EQ(set.index, state->indexSet) << "the same set, updated";
}

TEST_F(OfficialPensTest, anyValueBesidesReadAndPutRemoves) {
    for (const int value : {2, 7}) {
        ASSERT_TRUE(run(CeCuloriOficiale::Pune).has_value());
        host.undo().clearHistory();
        const auto state = run(static_cast<CeCuloriOficiale>(value));
        ASSERT_TRUE(state.has_value()) << value;
        EXPECT_EQ((StareCuloriOficiale{false, 0, -1, 2, false, false}), *state) << value;
        EXPECT_FALSE(host.attributes().byName(Host::AttributeType::PenTable, kSet).has_value());
        for (const auto& v : views_) EXPECT_EQ("Default Pens", penSetOf(v));
        ASSERT_EQ(1u, host.undo().history().size());
        EXPECT_EQ("Scoate culorile oficiale", host.undo().history()[0].name);
    }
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
    const auto noViews = [](CuloriOficiale& c) { c.vederi.clear(); };
    const auto noPens = [](CuloriOficiale& c) { c.creioane.clear(); };
    for (const auto& spoil : {+noName, +noViews, +noPens}) {
        CuloriOficiale request = request_;
        spoil(request);
        const auto r = impl.culoriOficiale(CeCuloriOficiale::Pune, request);
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(ErrorCode::Invalid, r.error().code);
        EXPECT_EQ("cererea nu are set, vedere sau creioane", r.error().message);
    }
    EXPECT_EQ(1, *host.attributes().count(Host::AttributeType::PenTable));
}

TEST_F(OfficialPensTest, hostRefusalsFailTheStepWithTheirContext) {
    const struct {
        CeCuloriOficiale what;
        const char* op;
        const char* where;
    } cases[] = {
        {CeCuloriOficiale::Pune, "navigator.changeItem", "Creioane::Pune/ChangeNavigatorView"},
        {CeCuloriOficiale::Pune, "attributes.create", "Creioane::Pune/Attribute_Create"},
        {CeCuloriOficiale::Scoate, "attributes.remove", "Creioane::Scoate/Attribute_Delete"},
        {CeCuloriOficiale::Pune, "undo.run", "AcHostImpl::runUndoable"},
    };
    for (const auto& c : cases) {
        Host::Host local;
        AcHostImpl bridge{local};
        const auto request = requestFor(viewsOf(local));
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
    const auto state = run(CeCuloriOficiale::Citeste);
    ASSERT_TRUE(state.has_value());
    EXPECT_TRUE(state->partajat);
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
