#include "addon/app/EndpointConfig.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "support/TestSupport.hpp"

namespace QV::Addon {
namespace {

CititorMediu from(std::map<std::string, std::string> env) {
    return [env = std::move(env)](std::string_view name) -> std::optional<std::string> {
        auto it = env.find(std::string(name));
        if (it == env.end()) return std::nullopt;
        return it->second;
    };
}

TEST(EndpointConfig, defaultsKeepTheirFixedPaths) {
    const EndpointConfig c = EndpointConfigImplicit();
    const std::pair<const std::string*, const char*> paths[] = {
        {&c.feedbackAddress, "/api/rac/feedback"}, {&c.tipologie, "/api/regulament/utr/tipologie"},
        {&c.lint, "/api/regulament/utr/lint"},     {&c.schita, "/api/schita"},
        {&c.utrLookup, "/api/parcel/urbanism"},    {&c.utrArea, "/api/utr/intersect"},
        {&c.utrLista, "/api/utr/lista"},           {&c.gisApiBase, "/api/v1"},
        {&c.connectPage, "/conecteaza-quorvia"},
    };
    for (const auto& [address, path] : paths) {
        EXPECT_TRUE(address->starts_with("https://")) << *address;
        EXPECT_TRUE(address->ends_with(path)) << *address;
    }
    EXPECT_EQ("", c.feedbackToken);
}

TEST(EndpointConfig, environmentRules) {
    const EndpointConfig d = EndpointConfigImplicit();
    struct Case {
        const char* what;
        std::map<std::string, std::string> env;
        EndpointConfig expected;
    };
    auto with = [&](auto change) {
        EndpointConfig c = d;
        change(c);
        return c;
    };
    const Case cases[] = {
        {"nothing set", {}, d},
        {"empty address keeps the default", {{"QUORVIA__RAC_LINT_ENDPOINT", ""}}, d},
        {"empty token gives an empty token", {{"QUORVIA__RAC_FEEDBACK_TOKEN", ""}}, d},
        {"token taken as it is",
         {{"QUORVIA__RAC_FEEDBACK_TOKEN", " t0k en "}},
         with([](EndpointConfig& c) { c.feedbackToken = " t0k en "; })},
        {"each variable its own address",
         {{"QUORVIA__RAC_FEEDBACK_ENDPOINT", "https://f.example/fb"},
          {"QUORVIA__RAC_TIPOLOGIE_ENDPOINT", "https://t.example/t"},
          {"QUORVIA__RAC_LINT_ENDPOINT", "https://l.example/l"},
          {"QUORVIA__RAC_SCHITA_ENDPOINT", "https://s.example/s"},
          {"QUORVIA__RAC_UTRLOOKUP_ENDPOINT", "https://u.example/p"},
          {"QUORVIA__RAC_UTRAREA_ENDPOINT", "https://u.example/a"},
          {"QUORVIA__RAC_UTRLISTA_ENDPOINT", "https://u.example/l"},
          {"QUORVIA__GISAPI_BASE", "https://gis.example/api/v1"}},
         with([](EndpointConfig& c) {
             c.feedbackAddress = "https://f.example/fb";
             c.tipologie = "https://t.example/t";
             c.lint = "https://l.example/l";
             c.schita = "https://s.example/s";
             c.utrLookup = "https://u.example/p";
             c.utrArea = "https://u.example/a";
             c.utrLista = "https://u.example/l";
         })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.expected, CitesteEndpointurile(from(c.env)));
    }
    EXPECT_EQ(d, CitesteEndpointurile({}));
}

// The GIS base and the platform's connect page are settings of the settings file.
TEST(EndpointConfig, serviceAddressesComeFromTheSettingsFile) {
    ::QV::Test::TempDir dir;
    ::QV::Test::ScopedEnv root("QV_DATA_ROOT", dir.path().string());
    std::filesystem::create_directories(dir / "Quorvia");
    ::QV::Test::writeFile(dir / "Quorvia" / "setari.json",
                    R"({"web":{"gisApi":"http://127.0.0.1:8123/api/v1","paginaConectare":"https://n.example/c"}})");
    const EndpointConfig c = CitesteEndpointurile(from({{"QUORVIA__GISAPI_BASE", "https://env.example"}}));
    EXPECT_EQ("http://127.0.0.1:8123/api/v1", c.gisApiBase);
    EXPECT_EQ("https://n.example/c", c.connectPage);
    EXPECT_EQ(c.gisApiBase, c.planuriBase) << "the plans service lives on the GIS service unless set";
    EXPECT_EQ(EndpointConfigImplicit().lint, c.lint);
    ::QV::Test::writeFile(dir / "Quorvia" / "setari.json", R"({"web":{"planuri":"https://p.example/v2"}})");
    EXPECT_EQ("https://p.example/v2", CitesteEndpointurile({}).planuriBase);
}

}  // namespace
}  // namespace QV::Addon
