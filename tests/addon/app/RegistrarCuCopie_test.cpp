#include "addon/svc/RegistrarCuCopie.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "AppFixture.hpp"

namespace QV::Addon::Svc {
namespace {

using nlohmann::json;

AcBridge::JsonCommandHandler answering(int tag) {
    return [tag](const json&) { return json{{"tag", tag}}; };
}

TEST(RegistrarCuCopie, keepsCopiesOfTheChosenNamesAndForwardsEveryName) {
    struct Case {
        const char* what;
        const char* name;
        bool refused;
        bool kept;
    };
    const Case cases[] = {
        {"chosen name", "EditeazaStraturi", false, true},
        {"name not chosen", "CitesteStraturi", false, false},
        {"chosen name the host refuses", "AdoptaZone", true, true},
        {"name not chosen the host refuses", "Altceva", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AppTest::RecordingRegistrar inner;
        if (c.refused) inner.refuse = c.name;
        RegistrarCuCopie registrar(inner, {"EditeazaStraturi", "AdoptaZone"});

        auto r = registrar.registerJsonCommand(c.name, answering(1));
        EXPECT_EQ(!c.refused, r.has_value());
        if (c.refused) {
            EXPECT_EQ("refused " + std::string(c.name), r.error().message);
        }
        EXPECT_EQ(std::vector<std::string>{c.name}, inner.names);
        auto copies = registrar.takeCopies();
        EXPECT_EQ(c.kept ? 1u : 0u, copies.size());
        if (c.kept) {
            EXPECT_EQ(1, copies.at(c.name)(json::object()).at("tag"));
        }
    }
}

TEST(RegistrarCuCopie, aSecondRegistrationReplacesTheCopyAndCopiesOutliveTheRegistrar) {
    AppTest::RecordingRegistrar inner;
    RegistrarCuCopie::TabelComenzi copies;
    {
        RegistrarCuCopie registrar(inner, {"PuneDate"});
        ASSERT_TRUE(registrar.registerJsonCommand("PuneDate", answering(1)));
        inner.refuse = "PuneDate";
        EXPECT_FALSE(registrar.registerJsonCommand("PuneDate", answering(2)));
        copies = registrar.takeCopies();
        // Taking the copies leaves the registrar's own table in place.
        EXPECT_EQ(1u, registrar.takeCopies().size());
    }
    ASSERT_EQ(1u, copies.size());
    EXPECT_EQ(2, copies.at("PuneDate")(json::object()).at("tag"));
}

}  // namespace
}  // namespace QV::Addon::Svc
