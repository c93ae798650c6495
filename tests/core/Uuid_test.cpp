#include "core/Uuid.hpp"

#include <gtest/gtest.h>

#include <set>

#include "support/CrossCheck.hpp"
#include "support/TestSupport.hpp"

using QV::Core::ErrorCode;
using QV::Core::Uuid;

namespace {

struct ParseCase {
    const char* name;
    std::string text;
    const char* message;  // nullptr: accepted
};

}  // namespace

TEST(Uuid, parseAcceptsOnlyTheLowercaseCanonicalForm) {
    const ParseCase cases[] = {
        {"canonical", "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0", nullptr},
        {"allZero", "00000000-0000-0000-0000-000000000000", nullptr},
        {"versionNotTested", "ffffffff-ffff-ffff-ffff-ffffffffffff", nullptr},
        {"upperCase", "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0", "UUID accepts lowercase canonical hex only"},
        {"noDashes", "0f1e2d3c4b5a69788796a5b4c3d2e1f0", "UUID must be the 36-char canonical form"},
        {"braces", "{0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0}", "UUID must be the 36-char canonical form"},
        {"empty", "", "UUID must be the 36-char canonical form"},
        {"oneShort", "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f", "UUID must be the 36-char canonical form"},
        {"trailingBlank", "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0 ", "UUID must be the 36-char canonical form"},
        {"digitAtDash", "0f1e2d3c04b5a-6978-8796-a5b4c3d2e1f0", "UUID dash expected"},
        {"lastDashMissing", "0f1e2d3c-4b5a-6978-87960a5b4c3d2e1f0", "UUID dash expected"},
        {"firstFaultWins", "0fge2d3c04b5a-6978-8796-a5b4c3d2e1f0", "UUID accepts lowercase canonical hex only"},
        {"dashAtDigit", "-f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0", "UUID accepts lowercase canonical hex only"},
        {"nonAsciiByte", "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1\xc8\x99", "UUID accepts lowercase canonical hex only"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = Uuid::parse(c.text);
        if (!c.message) {
            ASSERT_TRUE(r.has_value()) << r.error().message;
            EXPECT_EQ(r->toString(), c.text);
            continue;
        }
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error().code, ErrorCode::Parse);
        EXPECT_EQ(r.error().message, c.message);
        EXPECT_EQ(r.error().where, "Uuid::parse");
        EXPECT_FALSE(r.error().nativeCode.has_value());
        EXPECT_TRUE(r.error().subiect.empty());
    }
}

TEST(Uuid, bytesAreInTextOrderWithoutSwapping) {
    auto u = Uuid::parse("00112233-4455-6677-8899-aabbccddeeff");
    ASSERT_TRUE(u.has_value());
    for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(u->bytes()[i], std::uint8_t(i * 0x11)) << i;

    const Uuid::Bytes raw{0xde, 0xad, 0xbe, 0xef, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0xa, 0xb};
    EXPECT_EQ(Uuid::fromBytes(raw).toString(), "deadbeef-0001-0203-0405-060708090a0b");
    EXPECT_EQ(Uuid::fromBytes(raw).bytes(), raw);
    EXPECT_EQ(Uuid().toString(), "00000000-0000-0000-0000-000000000000");
}

TEST(Uuid, randomIsVersion4WithRfcVariantAndDistinct) {
    std::set<std::string> seen;
    for (int i = 0; i < 2000; ++i) {
        const std::string s = Uuid::random().toString();
        ASSERT_EQ(s.size(), 36u);
        EXPECT_EQ(s[14], '4') << s;
        EXPECT_NE(std::string_view("89ab").find(s[19]), std::string_view::npos) << s;
        auto back = Uuid::parse(s);
        ASSERT_TRUE(back.has_value()) << s;
        seen.insert(s);
    }
    EXPECT_EQ(seen.size(), 2000u);
}

TEST(Uuid, randomAgreesWithPythonUuid) {
    const std::string py = QV::Test::systemPython();
    QV_NEEDS(::QV::Test::missingPython(""));
    std::string args;
    for (int i = 0; i < 20; ++i) args += " " + Uuid::random().toString();
    std::string out;
    const int rc = QV::Test::runCommand(
        py + " -c 'import sys, uuid; print(all(uuid.UUID(s).version == 4 and uuid.UUID(s).variant == "
             "uuid.RFC_4122 and str(uuid.UUID(s)) == s for s in sys.argv[1:]))'" + args,
        &out);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(out, "True\n");
}
