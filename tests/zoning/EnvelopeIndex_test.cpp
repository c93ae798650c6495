#include "zoning/EnvelopeIndex.hpp"

#include <geos_c.h>  // to break one entry of a copied function table

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/geos/GeosContext.hpp"
#include "core/geos/detail/GeosApi.hpp"
#include "support/TestSupport.hpp"

using namespace QV;
using Core::Geom::Bounds;
using Core::Uuid;

namespace {

// Every test logs into its own data root.
struct LogRoot {
    Test::TempDir dir;
    Test::ScopedEnv env{"QV_DATA_ROOT", dir.path().string()};
    std::string text() const {
        const auto file = dir / "Quorvia" / "logs" / "quorvia.log";
        return std::filesystem::exists(file) ? Test::readText(file) : std::string();
    }
};

std::vector<Uuid> sorted(std::vector<Uuid> ids) {
    std::sort(ids.begin(), ids.end());
    return ids;
}

GEOSGeometry* noRectangle(GEOSContextHandle_t, double, double, double, double) { return nullptr; }

}  // namespace

TEST(EnvelopeIndex, answersTheRectanglesThatIntersectTheQuery) {
    LogRoot log;
    Core::GeosContext context;
    EnvelopeIndex index(context);
    const Uuid a = Uuid::random(), b = Uuid::random(), c = Uuid::random(), d = Uuid::random();
    index.insert(a, {0, 0, 10, 10});
    index.insert(b, {10, 0, 20, 10});   // shares an edge with a
    index.insert(c, {20, 10, 30, 20});  // shares a corner with b
    index.insert(d, {100, 100, 110, 110});
    index.insert(a, {50, 50, 60, 60});  // the same id again, elsewhere
    struct Case {
        const char* name;
        Bounds query;
        std::vector<Uuid> expected;
    } cases[] = {
        {"a's own rectangle (b touches it)", {0, 0, 10, 10}, {a, b}},
        {"b's rectangle: both edge and corner neighbours", {10, 0, 20, 10}, {a, b, c}},
        {"nothing there", {200, 200, 300, 300}, {}},
        {"both of a's rectangles", {5, 5, 55, 55}, {a, a, b, c}},
        {"a degenerate query point", {105, 105, 105, 105}, {d}},
    };
    for (const auto& q : cases) EXPECT_EQ(sorted(index.query(q.query)), sorted(q.expected)) << q.name;
    EXPECT_FALSE(index.degraded());
    EXPECT_EQ(log.text(), "");
}

TEST(EnvelopeIndex, insertsAfterTheFirstQueryAreRefusedAndLogged) {
    LogRoot log;
    Core::GeosContext context;
    const Uuid early = Uuid::random();
    const Uuid late = Uuid::random();
    struct Case {
        const char* name;
        bool insertFirst;
    } cases[] = {{"query before any insert", false}, {"query after one insert", true}};
    for (const auto& c : cases) {
        EnvelopeIndex index(context);
        if (c.insertFirst) index.insert(early, {0, 0, 1, 1});
        const auto first = index.query({0, 0, 5, 5});
        EXPECT_EQ(first.size(), c.insertFirst ? 1u : 0u) << c.name;
        index.insert(late, {0, 0, 1, 1});
        EXPECT_TRUE(index.degraded()) << c.name;
        EXPECT_EQ(index.query({0, 0, 5, 5}), first) << c.name;  // still answers from before
    }
    const std::string expected =
        " ERROR EnvelopeIndex insert after first query ignored (STRtree already built): id " + late.toString() + "\n";
    const std::string text = log.text();
    std::size_t lines = 0;
    for (std::size_t at = text.find(expected); at != std::string::npos; at = text.find(expected, at + 1)) ++lines;
    EXPECT_EQ(lines, 2u) << text;
}

TEST(EnvelopeIndex, failuresDegradeTheIndexInsteadOfFailingTheCaller) {
    LogRoot log;
    {
        Core::GeosContext noGeos(nullptr);
        EnvelopeIndex index(noGeos);
        EXPECT_TRUE(index.degraded());
        index.insert(Uuid::random(), {0, 0, 1, 1});
        EXPECT_TRUE(index.query({0, 0, 1, 1}).empty());
    }
    EXPECT_NE(log.text().find(" ERROR EnvelopeIndex GEOSSTRtree_create_r failed: \n"), std::string::npos) << log.text();
    EXPECT_NE(log.text().find(" ERROR EnvelopeIndex insert on a moved-from/failed index ignored\n"), std::string::npos);

    // A rectangle GEOS does not make: the insert is dropped, the query answers nothing.
    Core::Geos::Api table = **Core::Geos::api();
    Core::GeosContext real;
    EnvelopeIndex index(real);
    const Uuid kept = Uuid::random();
    index.insert(kept, {0, 0, 1, 1});
    EXPECT_FALSE(index.degraded());
    table.GEOSGeom_createRectangle_r = &noRectangle;
    Core::GeosContext broken(&table);
    EnvelopeIndex brokenIndex(broken);
    brokenIndex.insert(Uuid::random(), {0, 0, 1, 1});
    EXPECT_TRUE(brokenIndex.degraded());
    EXPECT_TRUE(brokenIndex.query({0, 0, 1, 1}).empty());
    EXPECT_NE(log.text().find(" ERROR EnvelopeIndex GEOSGeom_createRectangle_r failed: "), std::string::npos);
    EXPECT_EQ(index.query({0, 0, 1, 1}), std::vector<Uuid>{kept});
}

TEST(EnvelopeIndex, aMovedFromIndexKeepsNothing) {
    LogRoot log;
    Core::GeosContext context;
    EnvelopeIndex source(context);
    const Uuid id = Uuid::random();
    source.insert(id, {0, 0, 1, 1});
    EnvelopeIndex moved(std::move(source));
    EXPECT_EQ(moved.query({0, 0, 1, 1}), std::vector<Uuid>{id});
    EXPECT_TRUE(source.query({0, 0, 1, 1}).empty());
    source.insert(id, {0, 0, 1, 1});
    EXPECT_TRUE(source.degraded());
    EXPECT_FALSE(moved.degraded());
    moved.release();
    EXPECT_TRUE(moved.query({0, 0, 1, 1}).empty());
}
