#include "acbridge/common/StatusCommands.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <thread>

#include "api/Host.hpp"

namespace QV::AcBridge {
namespace {

using nlohmann::json;

TEST(StatusCommands, AsistentCineAnswersTheSameFingerprintOnAnyThread) {
    Host::Host host;
    const std::string fingerprint = "0123456789abcdef0123456789abcdef";
    ASSERT_TRUE(registerAsistentCineCommand(host, [&] { return fingerprint; }));
    auto first = host.loop().executeCommand("Quorvia", "AsistentCine", "{}");
    Host::Answer<std::string> second;
    std::thread([&] { second = host.loop().executeCommand("Quorvia", "AsistentCine", R"({"x":1})"); }).join();
    ASSERT_TRUE(first && second);
    EXPECT_EQ((json{{"ok", true}, {"data", {{"proces", fingerprint}}}}), json::parse(*first));
    EXPECT_EQ(*first, *second);
}

TEST(StatusCommands, FilmCadreStepsOnceAndAlwaysAnswersOk) {
    Host::Host host;
    int steps = 0;
    ASSERT_TRUE(registerFilmCadreCommand(host, [&] { ++steps; }));
    auto a = host.loop().executeCommand("Quorvia", "FilmCadre", "{}");
    ASSERT_TRUE(a);
    EXPECT_EQ((json{{"ok", true}}), json::parse(*a));
    EXPECT_EQ(1, steps);
}

TEST(StatusCommands, RefusedRegistrationIsAnError) {
    Host::Host host;
    ASSERT_TRUE(registerFilmCadreCommand(host, {}));
    auto again = registerFilmCadreCommand(host, {});
    ASSERT_FALSE(again);
    EXPECT_EQ("registerFilmCadreCommand", again.error().where);
}

}  // namespace
}  // namespace QV::AcBridge
