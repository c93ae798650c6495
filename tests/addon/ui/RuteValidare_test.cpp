// The validation routes over an application on the stand-in host, with the demo rule pack
// installed in the data root: the tier-1 run and the toolbar, the status answers and a template
// column's vocabulary.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "acbridge/common/AcHostPalettes.hpp"
#include "addon/svc/ProjectService.hpp"
#include "addon/ui/RouterFixture.hpp"
#include "core/Dosare.hpp"
#include "support/TestSupport.hpp"

namespace QV::Addon::Ui::RouterTest {
namespace {

namespace fs = std::filesystem;

const fs::path& builtPacks() {
    static const fs::path p = ::QV::Test::buildDir() / "src" / "rules" / "packs" / "rulepacks";
    return p;
}

class ValidationRoutes : public RouterFixture {
protected:
    std::vector<std::string> toolbar;

    void SetUp() override {
        RouterFixture::SetUp();
        AcBridge::FerestreAddOn& f = AcBridge::Ferestre();
        f.toolbarSetItemsEnabled = [this](bool on) { toolbar.push_back(on ? "items on" : "items off"); };
        f.toolbarSetStatus = [this](std::uint8_t s) { toolbar.push_back("status " + std::to_string(s)); };
    }
    void TearDown() override {
        AcBridge::Ferestre() = {};
        RouterFixture::TearDown();
    }
    void installDemoPack() {
        ASSERT_TRUE(fs::is_directory(builtPacks() / "quorvia-demo-puz")) << builtPacks();
        fs::create_directories(Dosare::Rulepacks());
        fs::copy(builtPacks(), Dosare::Rulepacks(), fs::copy_options::recursive);
    }
    void pin(const std::string& id) {
        Core::Model::ProjectPins p;
        p.projectGuid = Core::Uuid::random();
        p.rulepackId = id;
        ASSERT_TRUE(app->project().savePins(p).has_value());
    }
};

TEST_F(ValidationRoutes, runValidationWithoutAStoreIsNotReadyAndTurnsTheToolbarOff) {
    const json reply = callJson("runValidation");
    EXPECT_EQ(false, reply["ok"]);
    EXPECT_EQ("E_NOT_READY", reply["error"]["code"]);
    EXPECT_FALSE(reply["error"]["message"].get<std::string>().empty());
    EXPECT_EQ(json::parse(R"({"projectGuid":null,"rulepackId":null,"schemaVersion":1,"templateVersion":null})"),
              reply["data"]);
    EXPECT_EQ((std::vector<std::string>{"status 0", "items off"}), toolbar);

    const json status = callJson("getValidationStatus");
    EXPECT_EQ("E_NOT_READY", status["error"]["code"]) << status.dump();
}

TEST_F(ValidationRoutes, runValidationOfThePinnedDemoPackAnswersItsRunAndShowsItOnTheToolbar) {
    installDemoPack();
    pin("quorvia-demo-puz");
    (void)zone(ownLayer("ZFPropusa"), rect(0, 0, 10, 10), Core::Uuid::random());
    syncModel();
    toolbar.clear();

    const json reply = callJson("runValidation");
    ASSERT_EQ(true, reply["ok"]) << reply.dump().substr(0, 400);
    const json& d = reply["data"];
    EXPECT_EQ("quorvia-demo-puz", d["rulepackId"]);
    EXPECT_EQ(1, d["schemaVersion"]);
    const json& v = d["validation"];
    EXPECT_TRUE(v["packId"].get<std::string>().starts_with("quorvia-demo-puz"));
    // The demo plan has no plan outline: a blocker, so the run is not green.
    EXPECT_EQ(false, v["green"]);
    EXPECT_GT(v["blockerCount"].get<std::uint64_t>(), 0u);
    EXPECT_EQ((std::vector<std::string>{"status 2", "items on"}), toolbar);

    // The status answers read the same store.
    const json cursor = callJson("getValidationStatus");
    ASSERT_EQ(true, cursor["ok"]) << cursor.dump();
    EXPECT_EQ(std::vector<std::string>{"currentCursor"}, [&] {
        std::vector<std::string> keys;
        for (const auto& [k, _] : cursor["data"].items()) keys.push_back(k);
        return keys;
    }());
    EXPECT_EQ(v["changeCursor"], cursor["data"]["currentCursor"]);
    const json onSite = callJson("getVerificarePeLoc");
    ASSERT_EQ(true, onSite["ok"]);
    EXPECT_TRUE(onSite["data"].is_object());
}

TEST_F(ValidationRoutes, vocabularyRefusalsAndTheDemoPacksCodeList) {
    struct Case {
        const char* argument;
        const char* code;
    };
    const Case refusals[] = {
        {"{}", "E_INVALID"},
        {R"({"layerId":"ZFPropusa"})", "E_INVALID"},
        {R"({"layerId":"","column":"HILUCS_N1"})", "E_INVALID"},
        {R"({"layerId":"ZFPropusa","column":7})", "E_INTERNAL"},  // read through the JSON library
        {"[1]", "E_INTERNAL"},
        {R"({"layerId":"ZFPropusa","column":"HILUCS_N1"})", "E_NOT_READY"},  // nothing pinned yet
    };
    for (const Case& c : refusals) {
        const json r = json::parse(call("getVocabulary", c.argument));
        EXPECT_EQ(c.code, r["error"]["code"]) << c.argument << " " << r.dump();
    }
    EXPECT_EQ("getVocabulary requires layerId and column",
              json::parse(call("getVocabulary", "{}"))["error"]["message"]);

    installDemoPack();
    pin("quorvia-demo-puz");
    const json r = callJson("getVocabulary", json{{"layerId", "ZFPropusa"}, {"column", "Cod_ZF"}});
    ASSERT_EQ(true, r["ok"]) << r.dump();
    // The pack's own code list, entry by entry.
    std::ifstream in(builtPacks() / "quorvia-demo-puz" / "vocab" / "zfzrsvalidare.json");
    const json file = json::parse(in);
    const json& entries = r["data"]["entries"];
    ASSERT_EQ(file.size(), entries.size());
    for (std::size_t i = 0; i < file.size(); ++i) {
        EXPECT_EQ(file[i]["definitie"], entries[i]["code"]);
        EXPECT_EQ(file[i]["definite_lung"], entries[i]["label"]);
        EXPECT_EQ(file[i]["definitie_alternativa"], entries[i]["shortLabel"]);
    }
    const json none = callJson("getVocabulary", json{{"layerId", "ZFPropusa"}, {"column", "Nume"}});
    EXPECT_EQ(R"({"data":{"entries":[]},"ok":true})", none.dump());
}

TEST_F(ValidationRoutes, aCopyInTheUsersPackFolderWinsAndTheRunSaysSo) {
    // The shipped pack beside the add-on, and a copy with other manifest bytes in the user's folder.
    host.setAddOnPath(::QV::Test::buildDir() / "src" / "addon" / "libquorvia.so");
    pin("quorvia-demo-puz");
    syncModel();
    const json shipped = callJson("runValidation");
    ASSERT_EQ(true, shipped["ok"]) << shipped.dump().substr(0, 400);
    EXPECT_EQ(json::array(), shipped["data"]["validation"]["packWarnings"]);

    const fs::path shadow = ::QV::Test::buildDir() / "src" / "rules" / "packs" / "negative" / "shadow-b" / "quorvia-demo-puz";
    fs::create_directories(Dosare::Rulepacks());
    fs::copy(shadow, Dosare::Rulepacks() / "quorvia-demo-puz", fs::copy_options::recursive);
    const json shadowed = callJson("runValidation");
    ASSERT_EQ(true, shadowed["ok"]) << shadowed.dump().substr(0, 400);
    const json& warnings = shadowed["data"]["validation"]["packWarnings"];
    ASSERT_EQ(1u, warnings.size()) << warnings.dump();
    EXPECT_EQ("packShadowed", warnings[0]["code"]);
    host.setAddOnPath(std::nullopt);
}

}  // namespace
}  // namespace QV::Addon::Ui::RouterTest

namespace QV::Addon::Ui::RouterTest {
namespace {

// What the page's code chooser offers is what the pack's own checks accept: every functional-zone
// code of the list that feeds the chooser, given to a zone through the page's route, passes the
// code check (rule 23's check_cod) and the code/type check (rule 39) of the same pack.
TEST_F(ValidationRoutes, everyZoneCodeTheChooserOffersPassesThePacksVocabularyRules) {
    installDemoPack();
    pin("quorvia-demo-puz");
    const json list = callJson("getVocabulary", json{{"layerId", "ZFPropusa"}, {"column", "Cod_ZF"}});
    ASSERT_EQ(true, list["ok"]) << list.dump();
    std::vector<std::string> codes;
    for (const auto& e : list["data"]["entries"])
        if (e["code"].get<std::string>().starts_with("ZF")) codes.push_back(e["code"]);
    ASSERT_EQ(18u, codes.size()) << "the official functional-zone codes ZF01 to ZF18";

    const std::int32_t zones = ownLayer("ZFPropusa");
    std::vector<Core::Uuid> features;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        features.push_back(Core::Uuid::random());
        (void)zone(zones, rect(20.0 * i, 0, 20.0 * i + 10, 10), features.back(), "ZFPropusa", "L1");
    }
    syncModel();
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const json set = callJson("setZoneCode", json{{"featureUuid", features[i].toString()}, {"cod", codes[i]}});
        ASSERT_EQ(true, set["ok"]) << codes[i] << " " << set.dump();
    }
    host.loop().runPending();
    app->sync().setForceFlush();
    (void)app->sync().flushNow();

    const json run = callJson("runValidation");
    ASSERT_EQ(true, run["ok"]) << run.dump().substr(0, 400);
    bool saw23 = false, saw39 = false;
    for (const auto& row : run["data"]["validation"]["rows"]) {
        const std::string verify = row.value("verifica", "");
        SCOPED_TRACE(row.dump());
        if (row["tip"] == 23) {
            saw23 = true;
            EXPECT_EQ(std::string::npos, verify.find("Cod_ZF [check_cod]"));
            EXPECT_EQ(std::string::npos, verify.find("Tip_ZF [check_tipcod]"));
        }
        if (row["tip"] == 39) {
            saw39 = true;
            EXPECT_EQ("Pass", row["status"]);
        }
    }
    EXPECT_TRUE(saw23 && saw39);
}

}  // namespace
}  // namespace QV::Addon::Ui::RouterTest
