#include "api/Guid.hpp"

#include <gtest/gtest.h>

#include <set>

#include "support/CrossCheck.hpp"
#include "support/TestSupport.hpp"

namespace QV::Host {
namespace {

TEST(HostGuid, textPrintsFieldsInUpperCaseNotMemoryOrder) {
    const Guid g = Guid::fromFields(0x6B29FC40, 0xCA47, 0x1067, {0xB3, 0x1D, 0x00, 0xDD, 0x01, 0x06, 0x62, 0xDA});
    EXPECT_EQ("6B29FC40-CA47-1067-B31D-00DD010662DA", g.text());
    // Memory order is little-endian per field: the first byte is the low byte of the first field.
    EXPECT_EQ(0x40, g.bytes[0]);
    EXPECT_EQ(0x6B, g.bytes[3]);
    EXPECT_EQ(0x47, g.bytes[4]);
    EXPECT_EQ(0xB3, g.bytes[8]);
}

TEST(HostGuid, parseAcceptsFieldFormOnly) {
    struct Case {
        const char* text;
        bool ok;
    } cases[] = {
        {"6B29FC40-CA47-1067-B31D-00DD010662DA", true},
        {"6b29fc40-ca47-1067-b31d-00dd010662da", true},
        {"{6B29FC40-CA47-1067-B31D-00DD010662DA}", true},
        {"6B29FC40CA471067B31D00DD010662DA", false},
        {"6B29FC40-CA47-1067-B31D-00DD010662D", false},
        {"6B29FC40-CA47-1067-B31D-00DD010662DG", false},
        {"{6B29FC40-CA47-1067-B31D-00DD010662DA", false},
        {" 6B29FC40-CA47-1067-B31D-00DD010662DA", false},
        {"6B29FC40_CA47-1067-B31D-00DD010662DA", false},
        {"", false},
    };
    for (const auto& c : cases) {
        auto g = Guid::parse(c.text);
        EXPECT_EQ(c.ok, g.has_value()) << c.text;
        if (g) {
            EXPECT_EQ("6B29FC40-CA47-1067-B31D-00DD010662DA", g->text()) << c.text;
        }
    }
}

TEST(HostGuid, randomGuidsRoundTripAndDiffer) {
    std::set<Guid> seen;
    for (int i = 0; i < 200; ++i) {
        const Guid g = Guid::random();
        EXPECT_FALSE(g.isNil());
        EXPECT_EQ(4, g.data3() >> 12);
        EXPECT_EQ(g, Guid::parse(g.text()));
        seen.insert(g);
    }
    EXPECT_EQ(200u, seen.size());
}

// The memory layout is the one Python's uuid module calls bytes_le.
TEST(HostGuid, layoutAgreesWithPythonBytesLe) {
    const std::string py = QV::Test::systemPython();
    QV_NEEDS(::QV::Test::missingPython(""));
    const Guid g = Guid::random();
    std::vector<unsigned char> bytes(g.bytes.begin(), g.bytes.end());
    std::string out;
    const int rc = QV::Test::runCommand(py + " -c \"import uuid;print(str(uuid.UUID(bytes_le=bytes.fromhex('" +
                                            QV::Test::hex(bytes) + "'))).upper())\"",
                                        &out);
    ASSERT_EQ(0, rc);
    EXPECT_EQ(g.text() + "\n", out);
}

}  // namespace
}  // namespace QV::Host
