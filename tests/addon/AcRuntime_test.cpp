#include "addon/AcRuntime.hpp"

#include <gtest/gtest.h>

#include "acbridge/common/detail/MainThreadExecutorImpl.hpp"
#include "addon/net/Autentificare.hpp"
#include "api/Host.hpp"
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
