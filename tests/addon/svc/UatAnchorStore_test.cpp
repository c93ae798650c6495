#include "addon/svc/UatAnchorStore.hpp"

#include <gtest/gtest.h>

#include "acbridge/common/detail/AddOnObjectStoreImpl.hpp"
#include "api/Host.hpp"

namespace QV::Addon::Svc {
namespace {

using Bytes = std::vector<std::uint8_t>;

class UatAnchorStoreTest : public ::testing::Test {
protected:
    Host::Host host;
    AcBridge::detail::AddOnObjectStoreImpl objects{host};
};

TEST_F(UatAnchorStoreTest, missingThenWrittenThenRead) {
    auto none = readUatAnchor(objects);
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->has_value());

    const Core::Model::UatAnchor a{
        Core::Geom::Geometry::collect(Core::Geom::Kind::MultiPolygon,
                                      {Core::Geom::Geometry::fromRings({{{0, 0}, {4, 0}, {4, 4}, {0, 0}},
                                                                        {{1, 1}, {2, 1}, {2, 2}, {1, 1}}}),
                                       Core::Geom::Geometry::fromRings({{{9, 9}, {10, 9}, {10, 10}, {9, 9}}})}),
        "40198", "manual:ANCPI", "2026-01-05"};
    ASSERT_TRUE(writeUatAnchor(objects, a));
    EXPECT_EQ(Core::Model::UatAnchor::toCbor(a), *objects.readUnique("Quorvia.UatAnchor"));
    auto back = readUatAnchor(objects);
    ASSERT_TRUE(back && back->has_value());
    EXPECT_EQ(a, **back);
}

TEST_F(UatAnchorStoreTest, unreadableOrNotYetReceivedIsAnErrorNotMissing) {
    struct Case {
        const char* what;
        bool shared;
        Bytes contents;  // empty: the object arrived without its contents
        Core::ErrorCode code;
    } cases[] = {
        {"garbage", false, Bytes{0xFF, 0x00}, Core::ErrorCode::Parse},
        {"not received", true, {}, Core::ErrorCode::State},
    };
    for (const auto& c : cases) {
        Host::Host fresh;
        AcBridge::detail::AddOnObjectStoreImpl store{fresh};
        fresh.teamwork().setShared(c.shared);
        fresh.teamwork().setServerReachable(true);
        const auto id = *fresh.addOnObjects().createUnique("Quorvia.UatAnchor");
        if (!c.contents.empty()) {
            ASSERT_EQ(Host::kOk, fresh.addOnObjects().setContent(id, c.contents));
        }
        auto r = readUatAnchor(store);
        ASSERT_FALSE(r) << c.what;
        EXPECT_EQ(c.code, r.error().code) << c.what;
    }
}

}  // namespace
}  // namespace QV::Addon::Svc
