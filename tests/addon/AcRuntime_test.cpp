#include "addon/AcRuntime.hpp"

#include <gtest/gtest.h>

#include "acbridge/common/IAcHost.hpp"
#include "acbridge/common/detail/MainThreadExecutorImpl.hpp"
#include "addon/net/Autentificare.hpp"
#include "api/Host.hpp"
#include "core/Setari.hpp"
#include "core/Uuid.hpp"
#include "support/TestSupport.hpp"

#include <filesystem>

namespace QV::Addon {
namespace {

TEST(AcRuntime, destroyingItDropsQueuedTasksWithoutRunningThem) {
    Host::Host host;
    bool ran = false;
    {
        AcRuntime runtime(host);
        runtime.executor().post([&] { ran = true; });
        runtime.OnAuthChanged();
        EXPECT_EQ(2u, runtime.executor().queued());
    }
    // The wake-up the post asked for still comes; nothing is left to run.
    host.loop().runPending();
    EXPECT_FALSE(ran);
}

TEST(AcRuntime, publishesTheTransportAndTheSignIn) {
    ::QV::Test::TempDir data;
    ::QV::Test::ScopedEnv root{"QV_DATA_ROOT", data.path().string()};
    Host::Host host;
    AcRuntime runtime(host);
    const AcBridge::HostServices& s = runtime.services();
    EXPECT_NE(nullptr, s.httpClient);
    EXPECT_NE(nullptr, s.tokens);
    EXPECT_NE(nullptr, s.browserAuth);
    EXPECT_EQ("", s.tokens->accessToken());
    // Nothing is written until a sign-in or the machine identifier needs it.
    EXPECT_FALSE(std::filesystem::exists(data.path() / "Quorvia" / "autentificare"));
}

TEST(AccesGisApiCurent, theSettingTheTokenAndTheIdentityNeverTheEnvironment) {
    ::QV::Test::TempDir data;
    ::QV::Test::ScopedEnv root{"QV_DATA_ROOT", data.path().string()};
    ::QV::Test::ScopedEnv env{"QUORVIA__GISAPI_BASE", "https://env.example/api/v1"};
    // No runtime loaded: no access.
    EXPECT_EQ(AcBridge::AccesGisApi{}, AccesGisApiCurent());

    Host::Host host;
    AcRuntime runtime(host);
    const std::int32_t versiune = runtime.services().host->hostInfo().mainVersion;
    std::vector<Core::Net::HttpHeader> identitate = {{"X-QV-Version", "0.5.41"}, {"X-QV-Platform", "win"}};
    if (versiune > 0) identitate.push_back({"X-QV-Archicad", std::to_string(versiune)});

    AcBridge::AccesGisApi acces = runtime.accesGisApi();
    EXPECT_EQ(Setari::kGisApiImplicit, acces.baza);
    EXPECT_EQ("", acces.token) << "nobody signed in";
    EXPECT_TRUE(Core::Uuid::parse(acces.masina)) << acces.masina;
    EXPECT_EQ(identitate, acces.antete);

    std::filesystem::create_directories(data.path() / "Quorvia");
    ::QV::Test::writeFile(data.path() / "Quorvia" / "setari.json", R"({"web":{"gisApi":"https://gis.example/api/v1"}})");
    acces = runtime.accesGisApi();
    EXPECT_EQ("https://gis.example/api/v1", acces.baza);
    EXPECT_EQ(acces.masina, runtime.accesGisApi().masina) << "one machine text per installation";
    // Only a caller that allows the environment would read it; none does.
    EXPECT_EQ("https://gis.example/api/v1", GisApiBaseUrl(false, [](std::string_view) {
                  return std::optional<std::string>("https://env.example/api/v1");
              }));
    EXPECT_EQ("https://env.example/api/v1", GisApiBaseUrl(true, [](std::string_view) {
                  return std::optional<std::string>("https://env.example/api/v1");
              }));
}

TEST(EnvSauImplicit, usesTheEnvironmentOnlyWhenAllowedAndNotEmpty) {
    struct Case {
        const char* name;
        bool allowed;
        std::optional<std::string> value;
        bool withReader;
        const char* expected;
    };
    const Case cases[] = {
        {"allowed and set", true, "https://other/api/v1", true, "https://other/api/v1"},
        {"allowed but empty", true, "", true, "implicit"},
        {"allowed but unset", true, std::nullopt, true, "implicit"},
        {"not allowed", false, "https://other/api/v1", true, "implicit"},
        {"no reader", true, "https://other/api/v1", false, "implicit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CititorMediu reader;
        if (c.withReader)
            reader = [&](std::string_view name) -> std::optional<std::string> {
                EXPECT_EQ("QUORVIA__GISAPI_BASE", name);
                return c.value;
            };
        EXPECT_EQ(c.expected, EnvSauImplicit("implicit", "QUORVIA__GISAPI_BASE", c.allowed, reader));
    }
}

}  // namespace
}  // namespace QV::Addon
