// "ReadProjectChecks" on a real working store and the stand-in project's row objects: which
// requests are valid, what each source adds, and how the failure of one source is reported
// beside the answers of the others.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "acbridge/common/CommandRegistrar.hpp"
#include "acbridge/common/detail/AddOnObjectStoreImpl.hpp"
#include "addon/features/JournalService.hpp"
#include "addon/features/RegulationService.hpp"
#include "addon/regulations/ComenziRegulament.hpp"
#include "api/Host.hpp"
#include "core/Cbor.hpp"
#include "core/Limba.hpp"
#include "store/Feature.hpp"
#include "store/Journal.hpp"
#include "store/WorkingStore.hpp"
#include "support/TestSupport.hpp"

namespace QV::Test::ReadChecks {
namespace {

using nlohmann::json;

class CapturingRegistrar final : public AcBridge::ICommandRegistrar {
public:
    AcBridge::JsonCommandHandler handler;
    Core::Status registerJsonCommand(std::string, AcBridge::JsonCommandHandler h) override {
        handler = std::move(h);
        return {};
    }
};

class ReadProjectChecksTest : public ::testing::Test {
protected:
    void SetUp() override {
        Limba::Seteaza(Limba::kEngleza);
        ASSERT_TRUE(store.openDir(dir.path() / "store"));
        std::filesystem::create_directories(bundle / "_shared" / "temeiuri");
        std::filesystem::create_directories(user);
        writeFile(bundle / "_shared" / "temeiuri" / "hg525.json", R"({"art":["32"]})");
        writeFile(bundle / "_shared" / "temeiuri" / "protectie.json", R"({"ZRS":"legaturi"})");
        ASSERT_TRUE(Addon::Svc::RegisterReadProjectChecks(
            registrar, [this] { return state; }, regulation, {}, store, {user, bundle}));
    }
    void TearDown() override { Limba::Seteaza(Limba::kRomana); }

    json ask(const json& request) { return registrar.handler(request); }

    std::string addFeature(const std::string& layer, const char* code) {
        const Core::Uuid id = Core::Uuid::random();
        Core::Model::AttributeMap a;
        if (code) a.set("Cod_ZRS", std::string(code));
        Core::Model::Feature f(id, layer,
                               Core::Geom::Geometry::fromRings({{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}}), a, 1, {});
        EXPECT_TRUE(store.upsertFeature(f));
        return id.toString();
    }

    TempDir dir;
    ScopedEnv dataRoot{"QV_DATA_ROOT", dir.path().string()};
    std::filesystem::path user = dir.path() / "user-packs";
    std::filesystem::path bundle = dir.path() / "bundle-packs";
    Host::Host host;
    AcBridge::detail::AddOnObjectStoreImpl objects{host};
    Store::WorkingStore store;
    Store::Journal journalFile;
    Addon::Svc::JournalService journal{journalFile, objects};
    Addon::Svc::RegulationService regulation{objects, journal, store};
    CapturingRegistrar registrar;
    json state = {{"ready", true},
                  {"projectGuid", "6f1c2a4e-8b3d-4c5e-9f7a-0b1c2d3e4f50"},
                  {"rulepackId", nullptr},
                  {"uat", {{"siruta", "54975"}, {"sursa", "ancora UAT"}}}};
};

TEST_F(ReadProjectChecksTest, requestsAreCheckedBeforeAnythingIsRead) {
    std::vector<json> sixty, sixtyOne;
    for (int i = 0; i < 61; ++i) (i < 60 ? sixty : sixtyOne).push_back(Core::Uuid::random().toString());
    sixtyOne.insert(sixtyOne.begin(), sixty.begin(), sixty.end());
    struct Case {
        const char* name;
        json request;
        bool valid;
    };
    const Case cases[] = {
        {"probe", {{"probe", true}}, true},
        {"everything", json::object(), true},
        {"repeated", {{"sources", {"hg525", "hg525"}}}, true},
        {"sixtyReferences", {{"sources", {"permits"}}, {"referenceFeatures", sixty}}, true},
        {"null", nullptr, false},
        {"array", json::array(), false},
        {"text", "mdlpa", false},
        {"probeFalse", {{"probe", false}}, false},
        {"probeWithSources", {{"probe", true}, {"sources", {"mdlpa"}}}, false},
        {"noSources", {{"sources", json::array()}}, false},
        {"unknownSource", {{"sources", {"mdlpa", "x"}}}, false},
        {"unknownMember", {{"sources", {"mdlpa"}}, {"x", 1}}, false},
        {"sixtyOneReferences", {{"referenceFeatures", sixtyOne}}, false},
        {"upperCaseReference", {{"referenceFeatures", {"6F1C2A4E-8B3D-4C5E-9F7A-0B1C2D3E4F50"}}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const json reply = ask(c.request);
        if (c.valid) {
            EXPECT_EQ(reply["ok"], true) << reply.dump();
            continue;
        }
        EXPECT_EQ(reply["ok"], false);
        EXPECT_EQ(reply["error"]["code"], "E_INVALID");
        EXPECT_EQ(reply["error"]["message"], "The parameters of the project snapshot are invalid.");
        EXPECT_EQ(reply["data"], json::parse(R"({"schemaVersion":1,"projectGuid":null,"rulepackId":null})"));
    }

    const json probe = ask({{"probe", true}})["data"];
    EXPECT_EQ(probe.size(), 4u) << probe.dump();
    EXPECT_EQ(probe["identity"]["siruta"], "54975");
    EXPECT_EQ(probe["identity"]["projectGuid"], state["projectGuid"]);
    EXPECT_EQ(probe["identity"]["cursor"], 0);

    for (const json& notReady : {json(nullptr), json{{"ready", false}}, json::array()}) {
        state = notReady;
        const json reply = ask(json::object());
        EXPECT_EQ(reply["error"]["code"], "E_NOT_READY") << notReady.dump();
    }
}

TEST_F(ReadProjectChecksTest, eachSourceAddsItsPartAndReportsItsOwnFailure) {
    Store::RegulationRow row;
    row.featureUuid = Core::Uuid::random();
    row.cod = "ZF10";
    row.attrs.set("Cod_ZF_ZRS", std::string("ZF10"));
    ASSERT_TRUE(regulation.upsertRow(row));
    Cbor::Writer damaged;
    damaged.beginMap(1);
    damaged.writeText("featureUuid");
    damaged.writeBytes(std::vector<std::uint8_t>(15, 1));  // one byte short
    ASSERT_TRUE(objects.write("Quorvia.RLU.ZF11", damaged.take()));
    const std::string zone = addFeature("ZonaReglementareSuplimentara", "ZRS1");
    const std::string other = addFeature("Parcele", nullptr);

    // Only hg525: the rows that decode, the damaged object named beside them.
    const json hg = ask({{"sources", {"hg525"}}});
    ASSERT_EQ(hg["ok"], true) << hg.dump();
    const json& d = hg["data"];
    for (const char* absent : {"planType", "packId", "rules", "validation", "zones", "references"})
        EXPECT_FALSE(d.contains(absent)) << absent;
    EXPECT_EQ(d["regulation"]["rlu"].size(), 1u);
    EXPECT_EQ(d["regulation"]["rlu"][0]["cod"], "ZF10");
    EXPECT_NE(d["errors"]["hg525"].get<std::string>().find("\"Quorvia.RLU.ZF11\""), std::string::npos);
    // The shared table found in the bundle's root after the user's root was tried.
    EXPECT_EQ(d["tables"]["hg525"], json::parse(R"({"art":["32"]})"));

    // mdlpa without a pinned pack, and with a pin that no installed pack answers.
    EXPECT_EQ(ask({{"sources", {"mdlpa"}}})["data"]["errors"]["mdlpa"],
              "The rule pack pinned on the project is missing. Choose it with pin_rule_pack.");
    state["rulepackId"] = "../../etc";
    const json stale = ask({{"sources", {"mdlpa", "permits"}}})["data"];
    EXPECT_NE(stale["errors"]["mdlpa"].get<std::string>().find("not installed"), std::string::npos) << stale.dump();
    EXPECT_FALSE(stale.contains("packId"));
    // permits alone never reports the pack.
    EXPECT_FALSE(ask({{"sources", {"permits"}}})["data"]["errors"].contains("mdlpa"));

    // Zones of the ZRS layer; a reference found on another layer because it was asked for.
    const json prot = ask({{"sources", {"protection"}}, {"referenceFeatures", {other}}})["data"];
    ASSERT_EQ(prot["zones"].size(), 1u) << prot.dump();
    EXPECT_EQ(prot["zones"][0]["featureUuid"], zone);
    EXPECT_EQ(prot["zones"][0]["attrs"]["Cod_ZRS"], "ZRS1");
    EXPECT_EQ(prot["zones"][0]["geometry"]["type"], "Polygon");
    ASSERT_EQ(prot["references"].size(), 1u);
    EXPECT_EQ(prot["references"][0]["layer"], "Parcele");
    EXPECT_EQ(prot["tables"]["protection"], json::parse(R"({"ZRS":"legaturi"})"));
    EXPECT_FALSE(prot["errors"].contains("protection"));
    EXPECT_EQ(prot["identity"]["cursor"], 2);

    // With the store closed the zones fail, and protection reports the same message.
    store.close();
    const json closed = ask({{"sources", {"protection", "hg525"}}})["data"];
    const json message = "The project store is not open, so the ZRS zones could not be read.";
    EXPECT_EQ(closed["errors"]["zones"], message);
    EXPECT_EQ(closed["errors"]["protection"], message);
    EXPECT_FALSE(closed.contains("zones"));
    EXPECT_EQ(closed["references"], json::array());
    EXPECT_EQ(closed["regulation"]["rlu"].size(), 1u);  // the other source still answered
}

}  // namespace
}  // namespace QV::Test::ReadChecks
