#pragma once
// A stand-in host with the add-on's runtime over it, the data root in a temporary folder, the
// interface in Romanian and no regulation-check variable from the caller's environment.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "acbridge/common/CommandRegistrar.hpp"
#include "acbridge/pane/IBrowserPane.hpp"
#include "addon/AcRuntime.hpp"
#include "api/Host.hpp"
#include "core/Limba.hpp"
#include "support/TestSupport.hpp"

namespace QV::Addon::AppTest {

inline constexpr const char* kRacVariables[] = {
    "QUORVIA__RAC_FEEDBACK_ENDPOINT", "QUORVIA__RAC_FEEDBACK_TOKEN",    "QUORVIA__RAC_TIPOLOGIE_ENDPOINT",
    "QUORVIA__RAC_LINT_ENDPOINT",     "QUORVIA__RAC_SCHITA_ENDPOINT",   "QUORVIA__RAC_UTRLOOKUP_ENDPOINT",
    "QUORVIA__RAC_UTRAREA_ENDPOINT",  "QUORVIA__RAC_UTRLISTA_ENDPOINT",
};

class AppFixture : public ::testing::Test {
protected:
    ::QV::Test::TempDir data;
    ::QV::Test::ScopedEnv root{"QV_DATA_ROOT", data.path().string()};
    std::vector<std::unique_ptr<::QV::Test::ScopedEnv>> unset = [] {
        std::vector<std::unique_ptr<::QV::Test::ScopedEnv>> v;
        for (const char* name : kRacVariables) v.push_back(std::make_unique<::QV::Test::ScopedEnv>(name, std::nullopt));
        return v;
    }();
    Host::Host host;
    AcRuntime runtime{host};

    void SetUp() override { Limba::Seteaza(Limba::kRomana); }
    void TearDown() override { Limba::Seteaza(Limba::kRomana); }
};

// Records every registration in order and refuses one chosen name the way the host would.
class RecordingRegistrar final : public AcBridge::ICommandRegistrar {
public:
    std::string refuse;
    std::vector<std::string> names;
    std::map<std::string, AcBridge::JsonCommandHandler> handlers;

    Core::Status registerJsonCommand(std::string name, AcBridge::JsonCommandHandler handler) override {
        names.push_back(name);
        if (name == refuse) return Core::fail(Core::ErrorCode::HostApi, "refused " + name, "test registrar");
        handlers[name] = std::move(handler);
        return {};
    }

    std::string run(const std::string& name, const nlohmann::json& parameters) {
        return handlers.at(name)(parameters).dump();
    }
};

// A pane that only records the endpoints mounted on it.
class RecordingPane final : public AcBridge::IBrowserPane {
public:
    std::map<std::string, AcBridge::EndpointHandler> endpoints;
    void loadPage(const std::string&) override {}
    void executeScript(const std::string&) override {}
    void registerEndpoint(std::string name, AcBridge::EndpointHandler handler) override {
        endpoints[std::move(name)] = std::move(handler);
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& [name, handler] : endpoints) out.push_back(name);
        return out;
    }
};

}  // namespace QV::Addon::AppTest
