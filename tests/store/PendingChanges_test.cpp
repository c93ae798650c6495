#include "store/PendingChanges.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace QV::Store {
namespace {

const std::string kKey = "0a1b2c3d-0000-4000-8000-0000000000c1";

TEST(PendingChanges, repeatedMarksMergeByPrecedence) {
    struct Case {
        std::vector<std::string> kinds;
        std::string result;
    } cases[] = {
        {{"Dirty", "Reclassify", "DirtyAttrs"}, "DirtyAttrs"},
        {{"Orphan", "Adopt"}, "Orphan"},
        {{"Adopt", "Orphan"}, "Orphan"},
        {{"Orphan", "CopyIdentity"}, "Orphan"},
        {{"CopyIdentity", "Dirty"}, "CopyIdentity"},
        {{"Dirty", "CopyIdentity"}, "CopyIdentity"},
        {{"CopyIdentity", "Orphan", "Adopt"}, "Orphan"},
        {{"Adopt"}, "Adopt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        PendingChanges pending;
        std::int64_t at = 100;
        for (const auto& k : c.kinds) pending.mark({kKey, k, at++});
        auto taken = pending.take();
        ASSERT_EQ(taken.size(), 1u);
        EXPECT_EQ(taken[0], (PendingChange{kKey, c.result, 100}));  // the first mark's time stays
    }
}

TEST(PendingChanges, takeEmptiesTheCollector) {
    PendingChanges pending;
    pending.mark({kKey, "Dirty", 1});
    pending.mark({"0a1b2c3d-0000-4000-8000-0000000000c2", "Adopt", 2});
    auto first = pending.take();
    std::sort(first.begin(), first.end(), [](auto& a, auto& b) { return a.key < b.key; });
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].kind, "Dirty");
    EXPECT_EQ(first[1].kind, "Adopt");
    EXPECT_TRUE(pending.take().empty());

    pending.mark({kKey, "Orphan", 3});
    auto next = pending.take();
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0], (PendingChange{kKey, "Orphan", 3}));
}

// The host may spell an element's GUID in upper case; both spellings are one element.
TEST(PendingChanges, keysAreFoldedToLowercase) {
    PendingChanges pending;
    std::string upper = kKey;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    pending.mark({upper, "Dirty", 1});
    pending.mark({kKey, "Reclassify", 2});
    auto taken = pending.take();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0], (PendingChange{kKey, "Reclassify", 1}));
}

TEST(PendingChanges, marksFromManyThreadsAreAllKept) {
    PendingChanges pending;
    std::vector<PendingChange> taken;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&pending, t] {
            for (int i = 0; i < 500; ++i) pending.mark({std::to_string(t * 1000 + i), "Dirty", i});
        });
    for (int round = 0; round < 50; ++round) {
        auto part = pending.take();
        taken.insert(taken.end(), part.begin(), part.end());
    }
    for (auto& th : threads) th.join();
    auto rest = pending.take();
    taken.insert(taken.end(), rest.begin(), rest.end());
    // A key taken early and marked again later may come twice, never get lost.
    std::vector<std::string> keys;
    for (const auto& c : taken) keys.push_back(c.key);
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    EXPECT_EQ(keys.size(), 2000u);
}

}  // namespace
}  // namespace QV::Store
