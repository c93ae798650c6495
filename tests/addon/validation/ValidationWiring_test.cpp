// The validation service as the application wires it: an edit flushed into the store leads, once
// the model is quiet, to a background run of the pinned demo pack and to its page events.
#include <chrono>
#include <thread>

#include <nlohmann/json.hpp>

#include "acbridge/common/detail/MainThreadExecutorImpl.hpp"
#include "acbridge/pane/IPaletteHost.hpp"
#include "addon/app/AppFixture.hpp"
#include "addon/app/Application.hpp"
#include "addon/features/SyncCoordinator.hpp"
#include "addon/features/ValidationService.hpp"
#include "addon/svc/ProjectService.hpp"
#include "core/Dosare.hpp"
#include "core/UserData.hpp"

namespace QV::Addon {
namespace {

namespace fs = std::filesystem;

class ValRecordingPalettes final : public AcBridge::IPaletteHost {
public:
    std::vector<std::pair<std::string, std::string>> events;
    int validationNotices = 0;
    Core::Status ensureReady() override { return {}; }
    void release() override {}
    bool isBusy() override { return false; }
    void emit(const char* name, const std::string& payload) override { events.emplace_back(name, payload); }
    void emitEmpty(const char* name) override { events.emplace_back(name, ""); }
    void notifyPlanChanged() override {}
    void notifyValidationFinished() override { ++validationNotices; }
    void notifyUploadChanged() override {}
    std::vector<std::pair<std::string, std::string>> named(std::string_view prefix) const {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& e : events)
            if (e.first.starts_with(prefix)) out.push_back(e);
        return out;
    }
};

using ValidationWiring = AppTest::AppFixture;

TEST_F(ValidationWiring, anEditLeadsToABackgroundRunAndItsPageEvents) {
    const fs::path packs = ::QV::Test::buildDir() / "src" / "rules" / "packs" / "rulepacks";
    ASSERT_TRUE(fs::is_directory(packs / "quorvia-demo-puz")) << packs;
    fs::create_directories(Dosare::Rulepacks());
    fs::copy(packs, Dosare::Rulepacks(), fs::copy_options::recursive);

    ASSERT_EQ(Host::kOk, host.loop().installWakeHandler(std::string(AcBridge::detail::kWakeService),
                                                        AcBridge::detail::kWakeVersion, [this](std::int32_t) {
                                                            runtime.executor().drain();
                                                            return Host::kOk;
                                                        }));
    ValRecordingPalettes palettes;
    AcBridge::HostServices services = runtime.services();
    services.palettes = &palettes;
    Application app(services);
    Core::Model::ProjectPins pins;
    pins.projectGuid = Core::Uuid::random();
    pins.rulepackId = "quorvia-demo-puz";
    ASSERT_TRUE(app.project().savePins(pins).has_value());
    ASSERT_TRUE(app.sync().openStores());
    app.validation().quietPeriodMs = 300;

    // A zone drawn on the plan's layer, with its identity, reported as an own change.
    Host::Attribute layer;
    layer.type = Host::AttributeType::Layer;
    layer.name = "QV · ZFPropusa";
    layer.body = Host::defaultAttributeBody(Host::AttributeType::Layer);
    auto e = *host.elements().defaults(Host::ElementType::Zone);
    Core::UserData identity;
    identity.featureUuid = Core::Uuid::random();
    identity.schemaLayerId = "ZFPropusa";
    e.userData = Host::UserData{1, 0x5757, 0, Core::UserDataCodec::encode(identity)};
    Host::Guid made;
    ASSERT_EQ(Host::kOk, host.undo().run("test", [&] {
        if (auto c = host.attributes().create(layer)) return c;
        e.layer = layer.index;
        std::get<Host::ZoneData>(e.body).outline = Host::Outline::fromRings({{{0, 0}, {10, 0}, {10, 10}, {0, 10}}});
        auto r = host.elements().create(e);
        if (!r) return r.error();
        made = *r;
        return Host::kOk;
    }));
    app.markChanged(AcBridge::AcGuid{made.bytes}, AcBridge::ElementEventCause::Created);

    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (palettes.named("validationFinished").empty() && std::chrono::steady_clock::now() < until) {
        host.loop().runPending(50);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(1u, app.sync().stats().rowsInserted);
    const auto progress = palettes.named("validationProgress");
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(R"({"running":true})", progress.front().second);
    const auto done = palettes.named("validationFinished");
    ASSERT_EQ(1u, done.size());
    const auto payload = nlohmann::json::parse(done[0].second);
    // The manifest's id, which carries the pack's version beside the folder name.
    EXPECT_TRUE(payload["validation"]["packId"].get<std::string>().starts_with("quorvia-demo-puz"));
    EXPECT_EQ(1u, payload["validation"]["runId"]);
    EXPECT_EQ("", payload["validation"]["reportPath"]);
    EXPECT_EQ(1, palettes.validationNotices);
    const auto status = app.validation().statusJson();
    EXPECT_EQ(true, status["areVerificare"]);
    EXPECT_EQ(true, status["valabila"]);
    app.sync().stopObservers();
}

}  // namespace
}  // namespace QV::Addon
