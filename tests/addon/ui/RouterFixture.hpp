#pragma once
// The application over the stand-in host, its router mounted on a browser pane of a host window
// (the page's road: argument text in, reply text out) and on the process-wide endpoint pane,
// with helpers that put zones with a feature identity into the model.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "acbridge/common/AcGuid.hpp"
#include "acbridge/common/StraturiQv.hpp"
#include "acbridge/pane/EndpointPane.hpp"
#include "acbridge/pane/detail/BrowserPaneImpl.hpp"
#include "addon/AcRuntime.hpp"
#include "addon/app/Application.hpp"
#include "addon/features/SyncCoordinator.hpp"
#include "addon/svc/ProjectService.hpp"
#include "addon/ui/InventarEndpoint.hpp"
#include "addon/ui/JsBridgeRouter.hpp"
#include "api/Host.hpp"
#include "core/Dosare.hpp"
#include "core/Limba.hpp"
#include "core/UserData.hpp"
#include "core/Uuid.hpp"
#include "support/TestSupport.hpp"

namespace QV::Addon::Ui::RouterTest {

using nlohmann::json;

inline constexpr std::int32_t kBrowserItem = 1;

inline std::vector<std::string> checkedInNames(const char* file) {
    std::ifstream in(::QV::Test::sourceDir() / "tests/fixtures/routes" / file);
    std::vector<std::string> names;
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) names.push_back(line);
    return names;
}

inline AcBridge::AcGuid ac(const Host::Guid& g) { return AcBridge::AcGuid{g.bytes}; }

class RouterFixture : public ::testing::Test {
protected:
    ::QV::Test::TempDir data;
    ::QV::Test::ScopedEnv root{"QV_DATA_ROOT", data.path().string()};
    Host::Host host;
    AcRuntime runtime{host};
    std::unique_ptr<Application> app;
    std::int32_t ref = 0;

    void SetUp() override {
        Limba::Seteaza(Limba::kRomana);
        app = std::make_unique<Application>(runtime.services());
        const Host::Guid g = *Host::Guid::parse("3D5F0A4C-22B1-4C7E-9A0B-6E1F2D3C4B5A");
        ref = Host::refIdOf(g);
        Host::UiWindow w;
        w.refId = ref;
        w.guid = g;
        Host::UiItem browser;
        browser.id = kBrowserItem;
        browser.kind = "browser";
        w.items = {browser};
        ASSERT_EQ(Host::kOk,
                  host.windows().registerWindow(w, [](const Host::UiEvent&, Host::UiReply&) { return Host::kOk; }));
        AcBridge::detail::BrowserPaneImpl pane(host.windows(), ref, kBrowserItem);
        mountAll(pane);
        pane.commitBridge();
        AcBridge::EndpointPane::EmptyInstance();
        AcBridge::EndpointPane::SetMountHook([this](AcBridge::IBrowserPane& p) { mountAll(p); });
    }

    void TearDown() override {
        AcBridge::EndpointPane::EmptyInstance();
        AcBridge::EndpointPane::SetMountHook({});
        if (app) app->sync().stopObservers();
        app.reset();
        Limba::Seteaza(Limba::kRomana);
    }

    void mountAll(AcBridge::IBrowserPane& pane) {
        app->router().mount(pane);
        mountInventarEndpoint(pane, app->inventar());
    }

    JsBridgeRouter& router() { return app->router(); }

    // The page's call: the reply text exactly as the page gets it.
    std::string call(const std::string& name, const std::string& argument = "") {
        auto reply = host.windows().callJs(ref, kBrowserItem, "QV", name, argument);
        EXPECT_TRUE(reply.has_value()) << name;
        return reply.value_or("");
    }
    json callJson(const std::string& name, const json& argument = json::object()) {
        return json::parse(call(name, argument.dump()));
    }
    json native(const std::string& name, const json& request = json::object()) {
        return AcBridge::EndpointPane::instance().call(name, request);
    }

    std::vector<std::string> pageNames() {
        std::vector<std::string> names;
        auto fns = host.windows().jsFunctionNames(ref, kBrowserItem, "QV");
        if (fns) names = *fns;
        return names;
    }

    // ---- the model ----
    Host::Code step(const std::function<Host::Code()>& body) { return host.undo().run("test", body); }

    std::int32_t layer(const std::string& name) {
        Host::Attribute a;
        a.type = Host::AttributeType::Layer;
        a.name = name;
        a.body = Host::defaultAttributeBody(Host::AttributeType::Layer);
        EXPECT_EQ(Host::kOk, step([&] { return host.attributes().create(a); }));
        return a.index;
    }
    std::int32_t ownLayer(const std::string& schemaLayer) { return layer(AcBridge::NumeStratPropriu(schemaLayer)); }

    AcBridge::AcGuid zone(std::int32_t layerIndex, std::vector<Host::Coord> outline, std::optional<Core::Uuid> feature,
                          const std::string& schemaLayer = "ZFPropusa", const std::string& number = "L1") {
        auto e = host.elements().defaults(Host::ElementType::Zone);
        EXPECT_TRUE(e.has_value());
        e->layer = layerIndex;
        auto& z = std::get<Host::ZoneData>(e->body);
        z.outline = Host::Outline::fromRings({std::move(outline)});
        z.number = number;
        if (feature) {
            Core::UserData ud;
            ud.featureUuid = *feature;
            ud.schemaLayerId = schemaLayer;
            ud.generation = 1;
            Host::UserData h;
            h.version = ud.udVersion;
            h.bytes = Core::UserDataCodec::encode(ud);
            e->userData = h;
        }
        Host::Guid made;
        EXPECT_EQ(Host::kOk, step([&] {
                      auto r = host.elements().create(*e);
                      if (!r) return r.error();
                      made = *r;
                      return Host::kOk;
                  }));
        return ac(made);
    }

    // The rule packs of the build tree in the data root, and the project pinned to the demo pack.
    void pinDemoPack(const Core::Uuid& project = Core::Uuid::random()) {
        namespace fs = std::filesystem;
        const fs::path packs = ::QV::Test::buildDir() / "src" / "rules" / "packs" / "rulepacks";
        ASSERT_TRUE(fs::is_directory(packs / "quorvia-demo-puz")) << packs;
        fs::create_directories(Dosare::Rulepacks());
        fs::copy(packs, Dosare::Rulepacks(), fs::copy_options::recursive);
        Core::Model::ProjectPins p;
        p.projectGuid = project;
        p.rulepackId = "quorvia-demo-puz";
        ASSERT_TRUE(app->project().savePins(p).has_value());
    }

    // Observers on and every own element in the working store.
    void syncModel() {
        ASSERT_TRUE(app->sync().startObservers(*runtime.services().observers).has_value());
        ASSERT_TRUE(app->sync().openStores());
        app->sync().resyncAll();
        host.loop().runPending();
    }
};

inline std::vector<Host::Coord> rect(double x0, double y0, double x1, double y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

}  // namespace QV::Addon::Ui::RouterTest
