#include "addon/AdresaPagina.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "addon/Gazda.hpp"
#include "api/Host.hpp"
#include "support/CrossCheck.hpp"
#include "support/TestSupport.hpp"

namespace QV::AcBridge {
namespace {

namespace fs = std::filesystem;

TEST(FileUrlFromPath, escapesEveryByteOutsideTheKeptSetAndPrefixesThreeSlashes) {
    struct Case {
        const char* path;
        const char* url;
    } cases[] = {
        // A Linux path keeps its own leading slash: four in all, which Chromium reads as three.
        {"/a b/\xC8\x99", "file:////a%20b/%C8%99"},
        {"C:\\Program Files\\Quorvia\\ui\\index.html", "file:///C:/Program%20Files/Quorvia/ui/index.html"},
        {"/x/100%#?&+=;'\"/i.html", "file:////x/100%25%23%3F%26%2B%3D%3B%27%22/i.html"},
        {"/Az-09._~/c:/", "file:////Az-09._~/c:/"},
        {"/\xC3\xAE\xE2\x80\x94", "file:////%C3%AE%E2%80%94"},
        {"", "file:///"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.url, FileUrlFromPath(c.path)) << c.path;
}

// Every byte against Python's percent-encoding with the same kept set (RFC 3986 unreserved plus
// "/" and ":"); the backslash is left out because it becomes a slash first.
TEST(FileUrlFromPath, agreesWithPythonsQuoteOnEveryByte) {
    const std::string python = ::QV::Test::systemPython();
    QV_NEEDS(::QV::Test::missingPython(""));
    std::vector<unsigned char> bytes;
    for (int b = 1; b < 256; ++b)
        if (b != '\\') bytes.push_back(static_cast<unsigned char>(b));
    std::string expected;
    ASSERT_EQ(0, ::QV::Test::runCommand(python + " -c \"import sys,urllib.parse;sys.stdout.write('file:///'+"
                                                 "urllib.parse.quote_from_bytes(bytes.fromhex('" +
                                                     ::QV::Test::hex(bytes) + "'),safe='/:'))\"",
                                        &expected));
    EXPECT_EQ(expected, FileUrlFromPath(std::string(bytes.begin(), bytes.end())));
}

class LocateUiIndexTest : public ::testing::Test {
protected:
    ::QV::Test::TempDir temp;
    fs::path addOn = temp.path() / "Quorvia" / "libquorvia.so";

    void SetUp() override { fs::create_directories(addOn.parent_path()); }
    void TearDown() override {
        SetAddOnPathSource({});
        Addon::SeteazaGazda(nullptr);
    }
};

TEST_F(LocateUiIndexTest, findsOnlyAReadableFileBesideTheAddOn) {
    enum class Setup { PageFile, PageIsFolder, PageIsPipe, NoUiFolder, AddOnUnknown };
    struct Case {
        const char* name;
        Setup setup;
        bool found;
    } cases[] = {
        {"page file", Setup::PageFile, true},
        {"index.html is a folder", Setup::PageIsFolder, false},
        {"index.html is a pipe nobody writes to", Setup::PageIsPipe, false},
        {"no ui folder", Setup::NoUiFolder, false},
        {"add-on file unknown", Setup::AddOnUnknown, false},
    };
    const fs::path page = addOn.parent_path() / "ui" / "index.html";
    for (const Case& c : cases) {
        fs::remove_all(addOn.parent_path() / "ui");
        SetAddOnPathSource([this] { return std::optional(addOn); });
        switch (c.setup) {
            case Setup::PageFile:
                fs::create_directories(page.parent_path());
                ::QV::Test::writeFile(page, "<html></html>");
                break;
            case Setup::PageIsFolder: fs::create_directories(page); break;
            case Setup::PageIsPipe:
                fs::create_directories(page.parent_path());
                ASSERT_EQ(0, ::mkfifo(page.c_str(), 0600));
                break;
            case Setup::NoUiFolder: break;
            case Setup::AddOnUnknown:
                fs::create_directories(page.parent_path());
                ::QV::Test::writeFile(page, "<html></html>");
                SetAddOnPathSource([] { return std::optional<fs::path>(); });
                break;
        }
        fs::path location = "untouched";
        EXPECT_EQ(c.found, LocateUiIndex(location)) << c.name;
        EXPECT_EQ(c.found ? page : fs::path("untouched"), location) << c.name;
    }
}

// Without an override the host's word on the add-on's file comes first.
TEST_F(LocateUiIndexTest, byDefaultAsksTheHostWhereTheAddOnIs) {
    fs::create_directories(addOn.parent_path() / "ui");
    ::QV::Test::writeFile(addOn.parent_path() / "ui" / "index.html", "<html></html>");
    Host::Host host;
    host.setAddOnPath(addOn);
    Addon::SeteazaGazda(&host);
    fs::path location;
    ASSERT_TRUE(LocateUiIndex(location));
    EXPECT_EQ(addOn.parent_path() / "ui" / "index.html", location);
}

}  // namespace
}  // namespace QV::AcBridge
