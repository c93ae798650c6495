#include "core/AttributeMap.hpp"

#include <gtest/gtest.h>

#include <vector>

using namespace QV::Core::Model;

namespace {

std::string textOf(const AttributeValue* v) {
    if (!v) return "<none>";
    if (auto s = std::get_if<std::string>(v)) return *s;
    return "<not text>";
}

}  // namespace

TEST(AttributeMap, findIsExactAndIgnoringCaseFoldsOnlyAsciiLetters) {
    AttributeMap m;
    m.set("cod_zf", std::string("lower"));
    m.set("Cod_ZF", std::string("mixed"));
    m.set("\xc8\x9a" "ara", std::string("T comma"));  // "Țara"

    struct Case {
        const char* name;
        const char* exact;
        const char* ignoringCase;
    } cases[] = {
        {"Cod_ZF", "mixed", "mixed"},
        {"cod_zf", "lower", "lower"},
        // No exact entry: the first in byte order wins, and upper case sorts first.
        {"COD_ZF", "<none>", "mixed"},
        {"cOD_zF", "<none>", "mixed"},
        {"Cod_ZF ", "<none>", "<none>"},
        {"Cod_Z", "<none>", "<none>"},
        {"\xc8\x9a" "ARA", "<none>", "T comma"},
        // ț (C8 9B) is not folded to Ț (C8 9A).
        {"\xc8\x9b" "ara", "<none>", "<none>"},
        {"", "<none>", "<none>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(textOf(m.find(c.name)), c.exact);
        EXPECT_EQ(textOf(m.findIgnoringCase(c.name)), c.ignoringCase);
    }
    // Look-ups hand back the stored value itself.
    EXPECT_EQ(m.findIgnoringCase("COD_ZF"), m.find("Cod_ZF"));
}

TEST(AttributeMap, setReplacesValueAndKind) {
    AttributeMap m;
    m.set("Nr", std::int64_t{3});
    m.set("Nr", 2.5);
    ASSERT_EQ(m.size(), 1u);
    ASSERT_NE(m.find("Nr"), nullptr);
    EXPECT_EQ(kindOf(*m.find("Nr")), AttributeKind::Real);
    EXPECT_EQ(std::get<double>(*m.find("Nr")), 2.5);

    m.set("Nr", Date{2024, 3, 5});
    EXPECT_EQ(m.find("Nr")->index(), 5u);
    m.set("Nr", AttributeValue{});
    EXPECT_EQ(kindOf(*m.find("Nr")), AttributeKind::Null);
    EXPECT_EQ(m.size(), 1u);
}

TEST(AttributeMap, iteratesInUnsignedByteOrder) {
    AttributeMap m;
    for (const char* k : {"b", "\xc4\x83", "a", "B", "_", "Ab", "A"}) m.set(k, true);
    std::vector<std::string> keys;
    for (const auto& [k, v] : m) keys.push_back(k);
    // A prefix sorts first; a non-ASCII lead byte (0xC4) sorts after every ASCII byte.
    const std::vector<std::string> expected{"A", "Ab", "B", "_", "a", "b", "\xc4\x83"};
    EXPECT_EQ(keys, expected);
}
