#include "store/SyncDecision.hpp"

#include <gtest/gtest.h>

#include <array>
#include <optional>

namespace QV::Store {
namespace {

TEST(SyncDecide, firstMatchingRuleWins) {
    using Sync::Action;
    std::array<std::uint8_t, 32> h{};
    h[0] = 1;
    std::array<std::uint8_t, 32> other = h;
    other[31] = 9;  // the last byte counts too
    const Core::Uuid id = Core::Uuid::fromBytes(std::array<std::uint8_t, 16>{1});
    const SyncLookupRow linked{7, h, false};
    const SyncLookupRow linkedOrphaned{7, h, true};
    auto view = [&](bool present, bool context, bool identity, const std::array<std::uint8_t, 32>& hash) {
        return Sync::ElementView{present, context, identity ? id : Core::Uuid(), hash};
    };
    struct Case {
        const char* name;
        Sync::ElementView element;
        std::optional<SyncLookupRow> link;
        Action action;
        std::uint64_t generation;
    } cases[] = {
        {"gone, linked", view(false, false, true, h), linked, Action::OrphanGone, 7},
        {"gone, unlinked", view(false, false, true, h), std::nullopt, Action::OrphanGone, 0},
        {"context, linked", view(true, true, true, other), linked, Action::Nothing, 7},
        {"context, unlinked", view(true, true, true, h), std::nullopt, Action::Nothing, 0},
        {"no identity, linked", view(true, false, false, h), linked, Action::OrphanIdentityLost, 7},
        {"no identity, unlinked", view(true, false, false, h), std::nullopt, Action::Nothing, 0},
        {"identity, unlinked", view(true, false, true, h), std::nullopt, Action::Create, 1},
        {"changed", view(true, false, true, other), linked, Action::Update, 8},
        {"unchanged", view(true, false, true, h), linked, Action::Nothing, 7},
        // A feature that was orphaned while this element still links to it comes back.
        {"unchanged, orphaned", view(true, false, true, h), linkedOrphaned, Action::Update, 8},
        {"changed, orphaned", view(true, false, true, other), linkedOrphaned, Action::Update, 8},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Sync::decide(c.element, c.link), (Sync::Decision{c.action, c.generation})) << c.name;
}

}  // namespace
}  // namespace QV::Store
