#include "addon/app/PacheteReguli.hpp"

#include <gtest/gtest.h>

#include "AppFixture.hpp"
#include "addon/app/Application.hpp"
#include "addon/svc/ProjectService.hpp"
#include "core/Dosare.hpp"
#include "rules/PackResolver.hpp"
#include "rules/ReportSink.hpp"
#include "rules/RuleRunner.hpp"
#include "rules/RunScope.hpp"
#include "store/SchemaModel.hpp"

namespace QV::Addon {
namespace {

namespace fs = std::filesystem;

// The add-on as the build lays it out: the demo pack lies in "rulepacks" beside libquorvia.so.
class PacheteReguliTest : public AppTest::AppFixture {
protected:
    void SetUp() override {
        AppTest::AppFixture::SetUp();
        host.setAddOnPath(addOnDir / "libquorvia.so");
    }
    void TearDown() override {
        host.setAddOnPath(std::nullopt);
        AppTest::AppFixture::TearDown();
    }
    static fs::path negatives() { return ::QV::Test::buildDir() / "src" / "rules" / "packs" / "negative"; }
    void installForUser(const fs::path& pack) {
        fs::create_directories(Dosare::Rulepacks());
        fs::copy(pack, Dosare::Rulepacks() / pack.filename(), fs::copy_options::recursive);
    }
    fs::path addOnDir = ::QV::Test::buildDir() / "src" / "addon";
};

TEST_F(PacheteReguliTest, theUsersFolderComesBeforeThePacksBesideTheAddOn) {
    const auto roots = RadaciniPacheteGazda(*runtime.services().host);
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_EQ(roots[0], Dosare::Rulepacks());
    EXPECT_EQ(roots[1], addOnDir / "rulepacks");
    const auto installed = Rules::PackResolver::listInstalled(roots);
    ASSERT_EQ(installed.size(), 1u);
    EXPECT_EQ(installed[0].id, "quorvia-demo-puz");
    EXPECT_TRUE(installed[0].hasTemplate);

    // A copy in the user's folder wins, and the shipped one is reported as shadowed.
    installForUser(negatives() / "shadow-b" / "quorvia-demo-puz");
    auto pack = Rules::PackResolver::resolve(roots, "quorvia-demo-puz");
    ASSERT_TRUE(pack.has_value()) << pack.error().message;
    EXPECT_EQ((*pack)->packDir(), Dosare::Rulepacks() / "quorvia-demo-puz");
    ASSERT_EQ((*pack)->warnings().size(), 1u);
    EXPECT_EQ((*pack)->warnings()[0].code, "packShadowed");
    EXPECT_EQ((*pack)->warnings()[0].params["ignored"], (addOnDir / "rulepacks" / "quorvia-demo-puz").string());
}

TEST_F(PacheteReguliTest, theTemplateSchemaOfThePinnedPack) {
    Core::Model::ProjectPins pins;
    auto load = IncarcatorSchemaSablon([&]() -> Core::Result<Core::Model::ProjectPins> { return pins; },
                                       *runtime.services().host);
    const auto unpinned = load();
    ASSERT_FALSE(unpinned.has_value());
    EXPECT_EQ(unpinned.error().message, "no rule-pack id given");
    pins.rulepackId = "gone";
    EXPECT_EQ(load().error().message, "rule-pack 'gone' not installed (stale pin)");
    pins.rulepackId = "quorvia-demo-puz";
    const auto schema = load();
    ASSERT_TRUE(schema.has_value()) << schema.error().message;
    EXPECT_EQ(schema->layers().size(), 11u);
    EXPECT_NE(schema->findLayer("ZFPropusa"), nullptr);
}

TEST_F(PacheteReguliTest, theApplicationResolvesPinsAndRunsRules) {
    installForUser(negatives() / "chain" / "X");
    installForUser(negatives() / "chain" / "Y");
    Application app(runtime.services());
    Svc::ProjectService::RulepackPin pin;
    pin.rulepackId = "X";
    ASSERT_TRUE(app.project().configureRulepack(pin).has_value());
    const auto pins = app.project().loadPins();
    ASSERT_TRUE(pins.has_value());
    EXPECT_EQ(pins->rulepackId, "Y");

    auto pack = Rules::PackResolver::resolve(RadaciniPacheteGazda(*runtime.services().host), "quorvia-demo-puz");
    ASSERT_TRUE(pack.has_value());
    Rules::ReportSink sink;
    app.ruleRunner().setSink(&sink);
    app.ruleRunner().run(*pack, nullptr, {}, nullptr, nullptr, nullptr);
    EXPECT_EQ(sink.lastState(), 2);
    EXPECT_EQ(sink.model().rows().size(), (*pack)->dataRules().size());
    EXPECT_EQ(&app.runScope().registry, &app.executors());
}

}  // namespace
}  // namespace QV::Addon
