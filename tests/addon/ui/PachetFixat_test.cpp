// Pinning a rule pack on a project that has none, the questions about the pinned pack and the
// installed-pack list, over packs written into the data root's pack folder.

#include "addon/ui/PachetFixat.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "acbridge/common/detail/MainThreadExecutorImpl.hpp"
#include "addon/svc/ProjectService.hpp"
#include "addon/ui/RouterFixture.hpp"
#include "api/Notifications.hpp"
#include "core/Dosare.hpp"

namespace QV::Addon::Ui::RouterTest {
namespace {

namespace fs = std::filesystem;

struct FakePack {
    const char* id;
    const char* planType;
    const char* templateVersion;
    const char* validatorLine;
    bool withTemplate;
    std::vector<std::string> replaces = {};
};

class PinnedPackTest : public RouterFixture {
protected:
    // A pack folder as the resolver lists it: a manifest and, when asked, a template file.
    void install(const FakePack& p) {
        const fs::path dir = Dosare::Rulepacks() / p.id;
        fs::create_directories(dir);
        json m{{"planType", p.planType}, {"templateVersion", p.templateVersion}, {"validatorLine", p.validatorLine}};
        if (!p.replaces.empty()) m["inlocuieste"] = p.replaces;
        std::ofstream(dir / "manifest.json") << m.dump();
        if (p.withTemplate) std::ofstream(dir / "template.gpkg") << "x";
    }
    Core::Model::ProjectPins pins() {
        auto p = app->project().loadPins();
        EXPECT_TRUE(p.has_value());
        return p.value_or(Core::Model::ProjectPins{});
    }
    const AcBridge::IAcHost& acHost() { return *runtime.services().host; }
    // The host's notice, then the add-on's main-thread tasks it posted.
    void openEvent() {
        host.notifications().raiseProjectEvent(Host::ProjectEvent::Open);
        host.loop().runPending();
        runtime.executor().drain();
    }
};

TEST_F(PinnedPackTest, pinsTheBestPackWithATemplateOnlyWhenNoneIsPinned) {
    struct Case {
        const char* what;
        std::vector<FakePack> packs;
        const char* pinned;  // null: refused with code 9
    };
    const Case cases[] = {
        {"nothing installed", {}, nullptr},
        {"only packs without a template", {{"a-puz", "PUZ", "9", "kit", false}}, nullptr},
        {"a kit pack before a newer one of another line",
         {{"b-puz", "PUZ", "3.0", "kit", true}, {"c-puz", "PUZ", "4.0", "alt", true}}, "b-puz"},
        {"the newer of two kit packs, numbers compared as numbers",
         {{"d-puz", "puz", "1.10", "kit", true}, {"e-puz", "PUZ", "1.9", "kit", true}}, "d-puz"},
        {"no PUZ pack: the first listed with a template",
         {{"h-pug", "PUG", "1", "kit", true}, {"g-pug", "PUG", "2", "kit", true}, {"f-pud", "PUD", "1", "kit", false}},
         "g-pug"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        fs::remove_all(Dosare::Rulepacks(), ec);
        ASSERT_TRUE(app->project().savePins(Core::Model::ProjectPins{}).has_value());
        for (const FakePack& p : c.packs) install(p);
        const auto r = ensureRulepackPinned(acHost(), app->project());
        if (!c.pinned) {
            ASSERT_FALSE(r.has_value());
            EXPECT_EQ(9, r.error().codeNumber());
            EXPECT_EQ("nu e instalat niciun set de reguli cu sablon", r.error().message);
            EXPECT_EQ("", pins().rulepackId);
            EXPECT_FALSE(hasPinnedRulepack(app->project()));
            continue;
        }
        ASSERT_TRUE(r.has_value()) << r.error().message;
        const auto p = pins();
        EXPECT_EQ(c.pinned, p.rulepackId);
        EXPECT_EQ(c.pinned, p.schemaPackageId);
        EXPECT_NE(Core::Uuid{}, p.projectGuid) << "pinning gives the project its identity";
        EXPECT_TRUE(hasPinnedRulepack(app->project()));
    }

    // A pinned pack stays, even when a better one comes.
    install({"a-best", "PUZ", "99", "kit", true});
    ASSERT_TRUE(ensureRulepackPinned(acHost(), app->project()).has_value());
    EXPECT_EQ("g-pug", pins().rulepackId);
}

TEST_F(PinnedPackTest, questionsAboutThePinnedPack) {
    install({"puz-a", "PUZ", "3.1.0", "kit", true});
    install({"old-b", "PUD", "1", "kit", true});
    install({"new-b", "PUG", "2", "kit", true, {"old-b"}});
    struct Case {
        const char* pin;
        const char* planType;
        const char* templateVersion;
    };
    const Case cases[] = {
        {"", "", ""},
        {"puz-a", "PUZ", "3.1.0"},
        {"PUZ-A", "", ""},  // ids are compared byte for byte
        {"gone", "", ""},
        // The project's pins follow the replacement, so the replacing pack answers.
        {"old-b", "PUG", "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pin);
        Core::Model::ProjectPins p;
        p.rulepackId = c.pin;
        ASSERT_TRUE(app->project().savePins(p).has_value());
        EXPECT_EQ(c.planType, pinnedPackPlanType(acHost(), app->project()));
        EXPECT_EQ(c.templateVersion, pinnedPackTemplateVersion(acHost(), app->project()));
    }
    for (const auto& [text, yes] : std::vector<std::pair<const char*, bool>>{
             {"PUZ", true}, {"PUD", true}, {"puz", false}, {"PUZ ", false}, {"PUG", false}, {"", false}})
        EXPECT_EQ(yes, isPuzOrPud(text)) << '"' << text << '"';
}

TEST_F(PinnedPackTest, listRulepacksMarksTheImplicitPackOfEachPlanType) {
    EXPECT_EQ(R"({"data":{"rulepacks":[]},"ok":true})", call("listRulepacks", "{}"));
    install({"puz-kit", "PUZ", "3", "kit", true});
    install({"puz-alt", "PUZ", "4", "alt", true});
    install({"pug-bare", "PUG", "1", "kit", false});
    install({"old", "PUD", "1", "kit", true});
    install({"new", "PUD", "2", "kit", true, {"old"}});
    const json reply = callJson("listRulepacks", json::object());
    ASSERT_EQ(true, reply["ok"]) << reply.dump();
    const json expected = json::parse(R"([
        {"hasTemplate":true,"implicit":true,"planType":"PUD","rulepackId":"new","templateVersion":"2","validatorLine":"kit"},
        {"hasTemplate":false,"implicit":false,"planType":"PUG","rulepackId":"pug-bare","templateVersion":"1","validatorLine":"kit"},
        {"hasTemplate":true,"implicit":false,"planType":"PUZ","rulepackId":"puz-alt","templateVersion":"4","validatorLine":"alt"},
        {"hasTemplate":true,"implicit":true,"planType":"PUZ","rulepackId":"puz-kit","templateVersion":"3","validatorLine":"kit"}])");
    EXPECT_EQ(expected, reply["data"]["rulepacks"]);
}

TEST_F(PinnedPackTest, aProjectThatOpensWithoutAPinGetsOneAndKeepsAPinItHas) {
    install({"puz-kit", "PUZ", "3", "kit", true});
    syncModel();
    openEvent();
    EXPECT_EQ("puz-kit", pins().rulepackId);

    Core::Model::ProjectPins chosen = pins();
    chosen.rulepackId = "chosen-by-the-planner";
    ASSERT_TRUE(app->project().savePins(chosen).has_value());
    openEvent();
    EXPECT_EQ("chosen-by-the-planner", pins().rulepackId) << "a stale pin is the planner's to change";
}

}  // namespace
}  // namespace QV::Addon::Ui::RouterTest
