#include "store/AuthorIdentity.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include "support/CrossCheck.hpp"
#include "support/TestSupport.hpp"

namespace QV::Store {
namespace {

// Restores the system's name source however the test ends.
struct ScopedNameSource {
    explicit ScopedNameSource(AuthorIdentity::NameSource s) { AuthorIdentity::setNameSource(std::move(s)); }
    ~ScopedNameSource() { AuthorIdentity::setNameSource({}); }
};

TEST(AuthorIdentity, theTextIsCompactJsonInInsertionOrder) {
    EXPECT_EQ(AuthorIdentity::toJson("Ana Pop"), R"({"display":"Ana Pop","tw":null,"machine":""})");
    EXPECT_EQ(AuthorIdentity::toJson(""), R"({"display":"","tw":null,"machine":""})");
    EXPECT_EQ(AuthorIdentity::toJson("Ștefan \"Ș\" Ionescu"), "{\"display\":\"Ștefan \\\"Ș\\\" Ionescu\",\"tw\":null,\"machine\":\"\"}");
    // Bytes from the user database that are not UTF-8 must not throw.
    EXPECT_EQ(AuthorIdentity::toJson("a\xff" "b"), "{\"display\":\"a\xEF\xBF\xBD" "b\",\"tw\":null,\"machine\":\"\"}");
}

TEST(AuthorIdentity, theDisplayNameIsTheFirstGecosFieldElseTheLogin) {
    struct Case {
        const char* gecos;
        const char* login;
        const char* name;
    } cases[] = {
        {"Ana Pop,Room 4,555-1234,,", "ana", "Ana Pop"},
        {"Ana Pop", "ana", "Ana Pop"},
        {",Room 4", "ana", "ana"},
        {"", "ana", "ana"},
        {"", "", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(AuthorIdentity::displayNameFrom(c.gecos, c.login), c.name) << c.gecos;
}

TEST(AuthorIdentity, currentUsesTheInstalledSource) {
    struct Case {
        const char* name;
        std::optional<std::string> source;
        std::string display;
    } cases[] = {
        {"a name", "Ana Pop", "Ana Pop"},
        {"no name", std::nullopt, ""},
        {"255 units fit", std::string(255, 'a'), std::string(255, 'a')},
        {"256 units do not", std::string(256, 'a'), ""},
        // Each emoji is two UTF-16 units.
        {"128 surrogate pairs do not", [] { std::string s; for (int i = 0; i < 128; ++i) s += "\xF0\x9F\x98\x80"; return s; }(), ""},
        {"255 two-byte letters fit", [] { std::string s; for (int i = 0; i < 255; ++i) s += "\xC8\x98"; return s; }(),
         [] { std::string s; for (int i = 0; i < 255; ++i) s += "\xC8\x98"; return s; }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedNameSource scoped([&] { return c.source; });
        EXPECT_EQ(AuthorIdentity::current(), AuthorIdentity::toJson(c.display));
    }
}

// Cross-check against the system's own view of the password entry.
TEST(AuthorIdentity, theSystemNameMatchesGetent) {
    QV_NEEDS(::QV::Test::missingProgram("getent"));
    std::string out;
    const bool entry = QV::Test::runCommand("getent passwd " + std::to_string(::getuid()), &out) == 0 && !out.empty();
    QV_NEEDS(::QV::Test::missingUnless(entry, "a password entry for this user (getent passwd)"));
    // name:password:uid:gid:gecos:home:shell
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= out.size(); ++i)
        if (i == out.size() || out[i] == ':' || out[i] == '\n') {
            fields.push_back(out.substr(start, i - start));
            start = i + 1;
            if (i < out.size() && out[i] == '\n') break;
        }
    ASSERT_GE(fields.size(), 5u);
    const std::string expected = AuthorIdentity::displayNameFrom(fields[4], fields[0]);
    EXPECT_EQ(AuthorIdentity::systemDisplayName().value_or(""), expected);
    EXPECT_EQ(AuthorIdentity::current(), AuthorIdentity::toJson(expected));
}

}  // namespace
}  // namespace QV::Store
