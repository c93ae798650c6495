// Opening addresses and folders: only https addresses and existing absolute folders reach the
// system's opener, and xdg-open gets the text as one argument, untouched by any shell.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "addon/dialogs/DeschideInBrowser.hpp"
#include "core/Dosare.hpp"
#include "support/TestSupport.hpp"

namespace QV::Test::Deschide {
namespace {

using QV::AcBridge::DeschideInBrowser;
using QV::AcBridge::PuneDeschizatorul;

class DeschideInBrowserTest : public ::testing::Test {
protected:
    void SetUp() override {
        PuneDeschizatorul([this](const std::string& tinta) { deschise.push_back(tinta); });
    }
    void TearDown() override { PuneDeschizatorul({}); }

    TempDir temp;
    ScopedEnv root{"QV_DATA_ROOT", (temp.path() / "data").string()};
    std::vector<std::string> deschise;
};

TEST_F(DeschideInBrowserTest, opensOnlyHttpsAddressesAndExistingAbsoluteFolders) {
    std::filesystem::create_directories(temp / "iesire");
    writeFile(temp / "fisier.pdf", "%PDF");
    const std::string dosar = (temp / "iesire").string();
    const struct {
        std::string text;
        bool deschis;
    } cases[] = {
        {"https://example.org/confidentialitate-quorvia", true},
        {"HTTPS://example.org/x?y=1&z=$(id)", true},
        {dosar, true},
        {dosar + "/", true},
        {"", false},
        {"https://", false},
        {"http://example.org/", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"-https://example.org/", false},
        {"--help", false},
        {"iesire", false},                               // relative
        {(temp / "lipsa").string(), false},              // absent folder
        {(temp / "fisier.pdf").string(), false},         // a file, not a folder
        {" https://example.org/", false},
    };
    for (const auto& c : cases) {
        deschise.clear();
        DeschideInBrowser(c.text);
        EXPECT_EQ(deschise, c.deschis ? std::vector<std::string>{c.text} : std::vector<std::string>{}) << c.text;
    }
}

TEST_F(DeschideInBrowserTest, refusalIsLoggedWithoutTheAddress) {
    DeschideInBrowser("http://example.org/?token=secret123");
    const std::string log = readText(Dosare::FisierulDeLog());
    EXPECT_NE(log.find("DeschideInBrowser"), std::string::npos) << log;
    EXPECT_NE(log.find("\"http\""), std::string::npos) << log;
    EXPECT_EQ(log.find("secret123"), std::string::npos) << log;
}

// The real opener, with a logging xdg-open first on PATH.
TEST_F(DeschideInBrowserTest, xdgOpenReceivesTheAddressAsOneUnchangedArgument) {
    PuneDeschizatorul({});
    const auto bin = temp / "bin";
    std::filesystem::create_directories(bin);
    const auto jurnal = temp / "argumente.txt";
    writeFile(bin / "xdg-open", "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" + jurnal.string() + ".tmp'\nmv '" +
                                    jurnal.string() + ".tmp' '" + jurnal.string() + "'\n");
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    ScopedEnv path{"PATH", bin.string() + ":/usr/bin:/bin"};

    const std::string adresa = "https://example.org/a b;c'$(touch " + (temp / "x").string() + ")`id`";
    DeschideInBrowser(adresa);
    for (int i = 0; i < 500 && !std::filesystem::exists(jurnal); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(std::filesystem::exists(jurnal));
    EXPECT_EQ(readText(jurnal), "1|" + adresa + "|");
    EXPECT_FALSE(std::filesystem::exists(temp / "x"));
}

}  // namespace
}  // namespace QV::Test::Deschide
