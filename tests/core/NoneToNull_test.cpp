#include "core/NoneToNull.hpp"

#include <gtest/gtest.h>

using namespace QV::Core::Model;

TEST(NoneToNull, onlyTheExactTextNoneBecomesNull) {
    AttributeMap in;
    in.set("a", std::string("None"));
    in.set("b", std::string("none"));
    in.set("c", std::string("NULL"));
    in.set("d", std::string(""));
    in.set("e", std::string(" None"));
    in.set("f", std::int64_t{7});
    in.set("g", 2.5);
    in.set("h", true);
    in.set("i", Date{2024, 3, 5});
    in.set("j", std::monostate{});

    AttributeMap expected = in;
    expected.set("a", std::monostate{});
    const AttributeMap out = noneToNull(in);
    EXPECT_EQ(out, expected);
    // Same names, same order, none dropped: a null is kept as an entry.
    ASSERT_EQ(out.size(), in.size());
    EXPECT_EQ(kindOf(*out.find("a")), AttributeKind::Null);
}
