#include "acbridge/pane/detail/PaletteRegistryImpl.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "acbridge/pane/detail/AttributeFactoryImpl.hpp"

namespace QV::AcBridge::detail {
namespace {

// Hooks that write what ran into one log.
struct Recorder {
    std::vector<std::string> log;

    std::function<void()> note(std::string what) {
        return [this, what] { log.push_back(what); };
    }
    PaletteHooks hooks() {
        PaletteHooks h;
        h.emitEvent = [this](const char* name, const std::string& payload) {
            log.push_back(std::string("emit ") + name + " " + payload);
        };
        h.indicatoriPlanulSaSchimbat = note("indicatori.plan");
        h.zoneLiniiPlanulSaSchimbat = note("zoneLinii.plan");
        h.spuneVerificareNoua = note("spune.verificare");
        h.ghidVerificareNoua = note("ghid.verificare");
        h.zoneLiniiVerificareNoua = note("zoneLinii.verificare");
        h.ghidUrcareNoua = note("ghid.urcare");
        h.semnareUrcareNoua = note("semnare.urcare");
        return h;
    }
};

TEST(PaletteRegistry, eachCallReachesItsWindowsInOrder) {
    struct Case {
        const char* what;
        std::function<void(IPaletteHost&)> call;
        std::vector<std::string> log;
    };
    const std::vector<Case> cases = {
        {"plan changed", [](IPaletteHost& p) { p.notifyPlanChanged(); }, {"indicatori.plan", "zoneLinii.plan"}},
        {"validation finished", [](IPaletteHost& p) { p.notifyValidationFinished(); },
         {"spune.verificare", "ghid.verificare", "zoneLinii.verificare"}},
        {"upload changed", [](IPaletteHost& p) { p.notifyUploadChanged(); }, {"ghid.urcare", "semnare.urcare"}},
        {"event with payload", [](IPaletteHost& p) { p.emit("validationProgress", R"({"running":true})"); },
         {R"(emit validationProgress {"running":true})"}},
        {"event without payload", [](IPaletteHost& p) { p.emitEmpty("syncStateChanged"); }, {"emit syncStateChanged {}"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Recorder r;
        PaletteRegistryImpl registry(r.hooks());
        c.call(registry);
        EXPECT_EQ(c.log, r.log);
    }
}

TEST(PaletteRegistry, withNoWindowsEveryCallDoesNothing) {
    PaletteRegistryImpl registry(PaletteHooks{});
    EXPECT_TRUE(registry.ensureReady().has_value());
    registry.release();
    EXPECT_FALSE(registry.isBusy());
    registry.emit("validationFinished", R"({"validation":{}})");
    registry.emitEmpty("syncStateChanged");
    registry.notifyPlanChanged();
    registry.notifyValidationFinished();
    registry.notifyUploadChanged();
}

TEST(PaletteRegistry, aFailingReactionReachesTheCallerAndStopsTheRest) {
    Recorder r;
    PaletteHooks hooks = r.hooks();
    hooks.spuneVerificareNoua = [] { throw std::runtime_error("palette gone"); };
    PaletteRegistryImpl registry(std::move(hooks));
    EXPECT_THROW(registry.notifyValidationFinished(), std::runtime_error);
    EXPECT_TRUE(r.log.empty());
}

TEST(AttributeFactory, everyOperationSucceedsWithoutMakingAnything) {
    AttributeFactoryImpl factory;
    using Op = Core::Result<AcGuid> (IAttributeFactory::*)(const std::string&);
    for (Op op : {&IAttributeFactory::ensureLayer, &IAttributeFactory::ensureFill, &IAttributeFactory::ensureSurface,
                  &IAttributeFactory::ensureZoneCategory}) {
        auto made = (factory.*op)("QV_Zone");
        ASSERT_TRUE(made.has_value());
        EXPECT_TRUE(made->isNil());
    }
}

}  // namespace
}  // namespace QV::AcBridge::detail
