#pragma once
// Small helpers shared by the store tests: features to write, and raw reads of the store file.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Uuid.hpp"
#include "store/Feature.hpp"
#include "store/FeatureHash.hpp"
#include "store/SqliteDb.hpp"
#include "store/WorkingStore.hpp"
#include "support/TestSupport.hpp"

namespace QV::Store::TestUtil {

inline Core::Uuid uuidOf(std::uint8_t n) {
    std::array<std::uint8_t, 16> b{};
    b.fill(0x11);
    b[15] = n;
    b[6] = 0x40;  // version 4 looks
    b[8] = 0x80;
    return Core::Uuid::fromBytes(b);
}

inline Core::Geom::Geometry square(double x, double y, double side) {
    return Core::Geom::Geometry::fromRings({{{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}, {x, y}}});
}

// A zone feature whose content hash is computed the way the sync coordinator computes it.
inline Core::Model::Feature zone(std::uint8_t n, std::uint64_t generation, std::string code = "L1a",
                                 std::string layer = "ZFPropusa", double side = 10) {
    Core::Model::AttributeMap attrs;
    attrs.set("Cod_ZF", code);
    auto geom = square(100 * n, 0, side);
    auto hash = FeatureHash::compute(geom, attrs, layer);
    return Core::Model::Feature(uuidOf(n), std::move(layer), std::move(geom), std::move(attrs), generation, hash);
}

// An open store in its own temporary folder.
struct OpenStore {
    QV::Test::TempDir dir;
    WorkingStore store;
    OpenStore() {
        auto r = store.openDir(dir.path() / "store");
        if (!r) ADD_FAILURE() << r.error().message;
    }
    SqliteDb& db() { return *store.connection(); }
    std::filesystem::path file() const { return store.databasePath(); }
};

// Column 0 of the first row, as int64 (nullopt when there is no row or it is NULL).
inline std::optional<std::int64_t> intOf(SqliteDb& db, std::string_view sql, std::string_view p1 = {}) {
    auto st = db.prepare(sql);
    if (!st) {
        ADD_FAILURE() << st.error().message << " in " << sql;
        return std::nullopt;
    }
    if (!p1.empty()) (void)st->bindText(1, p1);
    auto row = st->step();
    if (!row || !*row || st->columnIsNull(0)) return std::nullopt;
    return st->columnInt64(0);
}

inline std::optional<std::string> textOf(SqliteDb& db, std::string_view sql, std::string_view p1 = {}) {
    auto st = db.prepare(sql);
    if (!st) {
        ADD_FAILURE() << st.error().message << " in " << sql;
        return std::nullopt;
    }
    if (!p1.empty()) (void)st->bindText(1, p1);
    auto row = st->step();
    if (!row || !*row || st->columnIsNull(0)) return std::nullopt;
    return std::string(st->columnText(0));
}

inline std::vector<std::string> textsOf(SqliteDb& db, std::string_view sql) {
    std::vector<std::string> out;
    auto st = db.prepare(sql);
    if (!st) {
        ADD_FAILURE() << st.error().message << " in " << sql;
        return out;
    }
    while (true) {
        auto row = st->step();
        if (!row || !*row) break;
        out.emplace_back(st->columnText(0));
    }
    return out;
}

inline std::optional<std::int64_t> genOf(SqliteDb& db, const Core::Uuid& u) {
    return intOf(db, "SELECT qv_gen FROM qv_features WHERE feature_uuid = ?1", u.toString());
}

inline std::optional<std::string> stateOf(SqliteDb& db, const Core::Uuid& u) {
    return textOf(db, "SELECT state FROM qv_features WHERE feature_uuid = ?1", u.toString());
}

inline std::int64_t cursorOf(WorkingStore& store) {
    auto c = store.changeCursor();
    EXPECT_TRUE(c.has_value());
    return c ? *c : -1;
}

}  // namespace QV::Store::TestUtil
