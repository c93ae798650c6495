#include "acbridge/urcare/SursaUrcareImpl.hpp"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "acbridge/pane/EndpointPane.hpp"
#include "api/Host.hpp"
#include "support/TestSupport.hpp"

namespace QV::AcBridge {
namespace {

using nlohmann::json;

json raspunsBunSursa(json data) { return json{{"ok", true}, {"data", std::move(data)}}; }

// The process-wide endpoint pane with the routes a test mounts, emptied again afterwards.
class SursaUrcareTest : public ::testing::Test {
protected:
    void SetUp() override { EndpointPane::EmptyInstance(); }
    void TearDown() override { EndpointPane::EmptyInstance(); }
    void ruta(const char* nume, json raspuns) {
        EndpointPane::instance().registerEndpoint(nume, [raspuns](const json&) { return raspuns; });
    }
    Host::Host host;
    SursaUrcareImpl sursa{host};
};

TEST_F(SursaUrcareTest, theStateComesFromTheAddOnsOwnRoutes) {
    // No routes: nothing is known, nobody is signed in.
    EXPECT_EQ(StareaUrcarii{}, sursa.stareaUrcarii());

    ruta("gisAuthStatus", raspunsBunSursa({{"signedIn", true}, {"account", "a@b"}}));
    ruta("getProjectInfo", raspunsBunSursa({{"siruta", "179132"}, {"uat", "Cluj-Napoca"}, {"rulepackId", "ro.puz@2"}}));
    ruta("listRulepacks", raspunsBunSursa({{"rulepacks",
                                {{{"rulepackId", "ro.pug@1"}, {"planType", "PUG"}},
                                 {{"rulepackId", "ro.puz@2"}, {"planType", "PUZ"}}}}}));
    EXPECT_EQ((StareaUrcarii{true, "PUZ", "179132", "Cluj-Napoca"}), sursa.stareaUrcarii());

    // A refusal reads as nothing; a pack that is not installed gives no plan type.
    ruta("gisAuthStatus", json{{"ok", false}, {"error", {{"code", "E_X"}, {"message", "x"}}}});
    ruta("getProjectInfo", raspunsBunSursa({{"siruta", 179132}, {"uat", "Cluj-Napoca"}, {"rulepackId", "ro.pud@1"}}));
    EXPECT_EQ((StareaUrcarii{false, "", "", "Cluj-Napoca"}), sursa.stareaUrcarii());
}

TEST_F(SursaUrcareTest, theProjectsPlaceAndName) {
    EXPECT_EQ((IdentitateProiect{true, false, "", ""}), sursa.fisierulProiectului());
    EXPECT_EQ("", sursa.numeleProiectului());

    ::QV::Test::TempDir dir;
    const std::filesystem::path fisier = dir.path() / "Casa Pop.pln";
    ASSERT_EQ(Host::kOk, host.project().saveAs(fisier));
    EXPECT_EQ((IdentitateProiect{false, false, fisier.string(), ""}), sursa.fisierulProiectului());
    EXPECT_EQ("Casa Pop", sursa.numeleProiectului());

    host.teamwork().setShared(true);
    host.teamwork().setProjectName("Birou/Casa");
    EXPECT_EQ((IdentitateProiect{false, true, fisier.string(), "Birou/Casa"}), sursa.fisierulProiectului());
    EXPECT_EQ("Birou/Casa", sursa.numeleProiectului());
}

// The author of an upload is a person, never the project: the Teamwork user's name in a shared
// project, the user the host runs as otherwise.
TEST_F(SursaUrcareTest, theAuthorIsTheUsersName) {
    const passwd* cont = ::getpwuid(::geteuid());
    ASSERT_NE(nullptr, cont);
    host.teamwork().setProjectName("Birou/Casa");
    EXPECT_EQ(cont->pw_name, sursa.numeleAutorului());
    host.teamwork().setShared(true);
    host.teamwork().addMember(7, "ana.pop");
    host.teamwork().setCurrentUser(7);
    EXPECT_EQ("ana.pop", sursa.numeleAutorului());
    EXPECT_NE(sursa.numeleProiectului(), sursa.numeleAutorului());
}

TEST_F(SursaUrcareTest, eachElementGetsTheMessagesOfTheRowsNamingIt) {
    const json stare = json::parse(R"({"valabila":true,"randuri":[
        {"mesaj":"POT peste 40%","featureUuids":["a","b"]},
        {"mesaj":"","featureUuids":["a"]},
        {"mesaj":"CUT peste 1,2","featureUuids":["a",7]},
        {"featureUuids":["c"]},
        "nu e rand"]})");
    EXPECT_EQ((HartaTexte{{"a", {"POT peste 40%", "CUT peste 1,2"}}, {"b", {"POT peste 40%"}}}),
              sursa.hartaFisierelor(stare));
    EXPECT_TRUE(sursa.hartaFisierelor(json::array()).empty());
    EXPECT_TRUE(sursa.hartaFisierelor(json{{"areVerificare", false}}).empty());
}

}  // namespace
}  // namespace QV::AcBridge
