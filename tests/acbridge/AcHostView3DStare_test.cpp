#include <gtest/gtest.h>

#include "acbridge/common/AcHostImpl.hpp"
#include "acbridge/common/AcHostView3D.hpp"
#include "acbridge/common/HostErrors.hpp"
#include "api/Host.hpp"

using namespace QV;
using AcBridge::IAcHost;
using AcBridge::detail::AcHostImpl;
using Core::ErrorCode;

namespace {

class ViewStateHostTest : public ::testing::Test {
protected:
    Host::Host host;
    AcHostImpl impl{host};

    // The new project's own views are removed so that each test sees only its own.
    void SetUp() override {
        const auto seeded = host.navigator().children(Host::NavigatorMap::Views, {});
        ASSERT_TRUE(seeded.has_value());
        for (const auto& it : *seeded)
            inStep([&] { return host.navigator().removeItem(it.guid); });
        host.test().clearCalls();
    }

    void inStep(const std::function<Host::Code()>& body) { ASSERT_EQ(Host::kOk, host.undo().run("set-up", body)); }

    Host::Guid item(const std::string& name, std::int16_t type, const Host::Guid& parent = {},
                    Host::ViewSettings view = {}) {
        Host::NavigatorItem it;
        it.map = Host::NavigatorMap::Views;
        it.parent = parent;
        it.name = name;
        it.type = type;
        it.databaseId = type == 0 ? 0 : 2;
        it.view = std::move(view);
        inStep([&] { return host.navigator().addItem(it); });
        return it.guid;
    }

    std::int32_t layer(const std::string& name) {
        Host::Attribute a;
        a.type = Host::AttributeType::Layer;
        a.name = name;
        a.body = Host::defaultAttributeBody(a.type);
        inStep([&] { return host.attributes().create(a); });
        return a.index;
    }
};

TEST_F(ViewStateHostTest, stateReadAfterSettersIsWhatWasSet) {
    const std::int32_t kept = layer("pastrat");
    layer("teren vechi");   // not in the combination: hidden by it
    Host::Attribute combination;
    combination.type = Host::AttributeType::LayerCombination;
    combination.name = "Doar pastrat";
    combination.body = Host::LayerCombinationData{{{1, {}}, {kept, {}}}};
    inStep([&] { return host.attributes().create(combination); });
    Host::OverrideCombination overrides;
    overrides.name = "Stadiu";
    inStep([&] { return host.overrides().createCombination(overrides); });
    const auto filters = *host.viewState().renovationFilters();
    ASSERT_EQ(Host::kOk, host.viewState().addStyle3D("Alb"));

    ASSERT_TRUE(impl.puneFiltruRenovare(filters[2].guid.text()).has_value());
    ASSERT_TRUE(impl.puneSetStraturi(combination.index).has_value());
    ASSERT_TRUE(impl.puneSuprascriere(overrides.guid.text()).has_value());
    ASSERT_TRUE(impl.puneStructuraPartiala(2).has_value());
    ASSERT_TRUE(impl.puneStil3D("Alb").has_value());

    auto st = impl.citesteStareaVederii();
    ASSERT_TRUE(st.has_value());
    EXPECT_EQ(filters[2].guid.text(), st->filtruGuid);
    EXPECT_EQ("03 New Construction", st->filtru);
    EXPECT_EQ(combination.index, st->straturiIndex);
    EXPECT_EQ("Doar pastrat", st->straturi);
    EXPECT_EQ((std::vector<std::string>{"teren vechi"}), st->straturiAscunse);
    EXPECT_EQ(overrides.guid.text(), st->suprascriereGuid);
    EXPECT_EQ("Stadiu", st->suprascriere);
    EXPECT_EQ(2, st->structura);
    EXPECT_EQ("Alb", st->stil3d);
    EXPECT_EQ(1, st->optiuniIndex);

    // A state without override combination puts "none" back.
    ASSERT_TRUE(impl.puneSuprascriere("").has_value());
    st = impl.citesteStareaVederii();
    EXPECT_EQ("", st->suprascriereGuid);
    EXPECT_EQ("", st->suprascriere);
}

TEST_F(ViewStateHostTest, partialReadingsLeaveTheirFieldEmpty) {
    for (const char* op : {"viewState.renovationFilterName", "attributes.list", "viewState.structureDisplay",
                           "viewState.styles3D", "viewState.modelViewOptionsIndex"})
        host.test().failAlways(op, Host::kErrGeneral);
    auto st = impl.citesteStareaVederii();
    ASSERT_TRUE(st.has_value());
    EXPECT_FALSE(st->filtruGuid.empty());
    EXPECT_EQ("", st->filtru);
    EXPECT_EQ("", st->straturi);
    EXPECT_TRUE(st->straturiAscunse.empty());
    EXPECT_EQ(-1, st->structura);
    EXPECT_EQ("", st->stil3d);
    EXPECT_EQ(-1, st->optiuniIndex);
    host.test().clearFaults();

    struct Case {
        const char* op;
        const char* where;
    } cases[] = {{"viewState.activeRenovationFilter", "AcHostImpl::citesteStareaVederii/filtru"},
                 {"viewState.currentLayerCombination", "AcHostImpl::citesteStareaVederii/straturi"}};
    for (const auto& c : cases) {
        host.test().failNth(c.op, 1, Host::kErrGeneral);
        auto failed = impl.citesteStareaVederii();
        ASSERT_FALSE(failed.has_value()) << c.op;
        EXPECT_EQ(c.where, failed.error().where);
        EXPECT_EQ(Host::kErrGeneral, failed.error().nativeCode);
    }
}

TEST_F(ViewStateHostTest, settersAnswerHostRefusalsUnderTheirOwnName) {
    struct Case {
        std::function<Core::Status(AcHostImpl&)> call;
        const char* where;
    } cases[] = {
        {[](AcHostImpl& h) { return h.puneFiltruRenovare("not a guid"); }, "AcHostImpl::puneFiltruRenovare"},
        {[](AcHostImpl& h) { return h.puneSetStraturi(999); }, "AcHostImpl::puneSetStraturi"},
        {[](AcHostImpl& h) { return h.puneSuprascriere(Host::Guid::random().text()); }, "AcHostImpl::puneSuprascriere"},
        {[](AcHostImpl& h) { return h.puneStructuraPartiala(9); }, "AcHostImpl::puneStructuraPartiala"},
        {[](AcHostImpl& h) { return h.puneStil3D("nu exista"); }, "AcHostImpl::puneStil3D"},
        {[](AcHostImpl& h) { return h.deschideVedereSalvata(Host::Guid::random().text()); },
         "AcHostImpl::deschideVedereSalvata"},
    };
    for (const auto& c : cases) {
        auto r = c.call(impl);
        ASSERT_FALSE(r.has_value()) << c.where;
        EXPECT_EQ(ErrorCode::HostApi, r.error().code) << c.where;
        EXPECT_EQ(c.where, r.error().where);
        EXPECT_TRUE(r.error().nativeCode.has_value());
    }
}

TEST_F(ViewStateHostTest, structureDisplayIsWrittenOnlyWhenItChanges) {
    ASSERT_TRUE(impl.puneStructuraPartiala(0).has_value());   // the host starts at 0
    EXPECT_EQ(0u, host.test().count("viewState.setStructureDisplay"));
    ASSERT_TRUE(impl.puneStructuraPartiala(1).has_value());
    EXPECT_EQ(1u, host.test().count("viewState.setStructureDisplay"));
    host.test().failNth("viewState.structureDisplay", 1, Host::kErrGeneral);
    auto failed = impl.puneStructuraPartiala(3);
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ("AcHostImpl::puneStructuraPartiala/citire", failed.error().where);
}

TEST_F(ViewStateHostTest, savedViewsAreListedInWalkOrderWithTheirSettings) {
    const auto filters = *host.viewState().renovationFilters();
    Host::ViewSettings stored{"Toate", true, 100, "", "Stadiu", filters[1].guid, "Constructie"};
    Host::ViewSettings notStored{"Toate", false, 100, "", "", Host::Guid{}, "Simplu"};
    const Host::Guid folder = item("Dosar", 0);
    item("Axo", 6, folder, stored);
    item("Story", 1, folder);
    item("Cam", 10, {}, notStored);
    item("Persp", 5, {}, stored);

    auto views = impl.vederi3DSalvate();
    ASSERT_TRUE(views.has_value());
    ASSERT_EQ(3u, views->size());
    EXPECT_EQ("Axo", (*views)[0].nume);
    EXPECT_FALSE((*views)[0].perspectiva);
    EXPECT_EQ("02 Demolition Plan", (*views)[0].filtru);
    EXPECT_EQ("Stadiu", (*views)[0].suprascriere);
    EXPECT_EQ("Toate", (*views)[0].straturi);
    EXPECT_EQ("Constructie", (*views)[0].optiuni);
    EXPECT_EQ("Cam", (*views)[1].nume);
    EXPECT_TRUE((*views)[1].perspectiva);
    EXPECT_EQ("", (*views)[1].filtru);       // the nil filter cannot be named
    EXPECT_EQ("", (*views)[1].straturi);     // the view does not store its layers
    EXPECT_EQ("Persp", (*views)[2].nume);
    EXPECT_TRUE((*views)[2].perspectiva);

    // Opening one by its host GUID text brings the 3D window.
    ASSERT_TRUE(impl.deschideVedereSalvata((*views)[2].guid).has_value());
    EXPECT_EQ((*views)[2].guid, host.navigator().lastOpenedView().text());
    EXPECT_EQ(Host::WindowKind::Model3D, host.view3D().currentWindow());

    host.test().failNth("viewState.navigatorRoot", 1, Host::kErrGeneral);
    auto failed = impl.vederi3DSalvate();
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ("AcHostImpl::vederi3DSalvate", failed.error().where);
}

TEST_F(ViewStateHostTest, savedViewsAreReadDownTo13LevelsBelowTheRoot) {
    Host::Guid parent;
    for (int level = 1; level <= 14; ++level) {
        parent = item("dosar " + std::to_string(level), 0, parent);
        // A view beside each folder lies one level deeper than the folder's parent.
        if (level >= 12) item("vedere " + std::to_string(level + 1), 5, parent);
    }
    auto views = impl.vederi3DSalvate();
    ASSERT_TRUE(views.has_value());
    std::vector<std::string> names;
    for (const auto& v : *views) names.push_back(v.nume);
    EXPECT_EQ((std::vector<std::string>{"vedere 13"}), names);
}

TEST_F(ViewStateHostTest, unreadableLevelsAreLeftOutQuietly) {
    const Host::Guid folder = item("Dosar", 0);
    item("Ascunsa", 5, folder);
    item("Vizibila", 5);
    host.test().failNth("navigator.children", 2, Host::kErrGeneral);   // the folder's level
    auto views = impl.vederi3DSalvate();
    ASSERT_TRUE(views.has_value());
    ASSERT_EQ(1u, views->size());
    EXPECT_EQ("Vizibila", (*views)[0].nume);
}

}  // namespace
