#pragma once
// Helpers shared by the journal and checkpoint tests: rows to append, an open journal in its own
// folder, and raw reads of the journal file.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Uuid.hpp"
#include "store/Journal.hpp"
#include "store/SqliteDb.hpp"
#include "support/TestSupport.hpp"

namespace QV::Store::JournalTest {

inline Core::Uuid featureUuid(std::uint8_t n) {
    std::array<std::uint8_t, 16> b{};
    b.fill(0x2a);
    b[6] = 0x40;
    b[8] = 0x80;
    b[15] = n;
    return Core::Uuid::fromBytes(b);
}

inline JournalRow row(std::uint8_t feature, std::int64_t gen, std::string kind = "geometry",
                      std::vector<std::uint8_t> newBlob = {}, std::vector<std::uint8_t> oldBlob = {}) {
    JournalRow r;
    r.uuid = featureUuid(feature).toString();
    r.gen = gen;
    r.kind = std::move(kind);
    r.new_blob = std::move(newBlob);
    r.old_blob = std::move(oldBlob);
    r.author = R"({"display":"Ana Pop","tw":null,"machine":""})";
    r.ts = "2025-03-01T10:00:00Z";
    r.cause = "Dirty";
    return r;
}

// The row as the journal gives it back once stored under `seq`.
inline JournalRow stored(JournalRow r, std::int64_t seq) {
    r.seq = seq;
    return r;
}

// An open journal in its own temporary folder; the log goes there too.
struct OpenJournal {
    QV::Test::TempDir dir;
    QV::Test::ScopedEnv dataRoot{"QV_DATA_ROOT", dir.path().string()};
    Journal journal;
    std::filesystem::path file = dir.path() / "projects" / "p" / "journal.sqlite";

    OpenJournal() {
        auto r = journal.open(file);
        if (!r) ADD_FAILURE() << r.error().message;
    }
    SqliteDb& db() { return *journal.connection(); }
    void appendAll(const std::vector<JournalRow>& rows) {
        for (const auto& r : rows) {
            auto s = journal.append(r);
            if (!s) ADD_FAILURE() << s.error().message;
        }
    }
};

inline std::optional<std::int64_t> intOf(SqliteDb& db, std::string_view sql) {
    auto st = db.prepare(sql);
    if (!st) {
        ADD_FAILURE() << st.error().message << " in " << sql;
        return std::nullopt;
    }
    auto r = st->step();
    if (!r || !*r || st->columnIsNull(0)) return std::nullopt;
    return st->columnInt64(0);
}

inline std::vector<std::string> textsOf(SqliteDb& db, std::string_view sql) {
    std::vector<std::string> out;
    auto st = db.prepare(sql);
    if (!st) {
        ADD_FAILURE() << st.error().message << " in " << sql;
        return out;
    }
    for (;;) {
        auto r = st->step();
        if (!r || !*r) break;
        out.emplace_back(st->columnText(0));
    }
    return out;
}

inline std::int64_t historyCount(SqliteDb& db) { return intOf(db, "SELECT count(*) FROM qv_history").value_or(-1); }

// Every history row, in seq order.
inline std::vector<JournalRow> allRows(SqliteDb& db) {
    std::vector<JournalRow> out;
    auto st = db.prepare("SELECT seq, uuid, gen, kind, old_blob, new_blob, author, ts, cause FROM qv_history ORDER BY seq");
    if (!st) return out;
    for (;;) {
        auto r = st->step();
        if (!r || !*r) break;
        JournalRow row;
        row.seq = st->columnInt64(0);
        row.uuid = std::string(st->columnText(1));
        row.gen = st->columnInt64(2);
        row.kind = std::string(st->columnText(3));
        auto o = st->columnBlob(4);
        row.old_blob.assign(o.begin(), o.end());
        auto n = st->columnBlob(5);
        row.new_blob.assign(n.begin(), n.end());
        row.author = std::string(st->columnText(6));
        row.ts = std::string(st->columnText(7));
        row.cause = std::string(st->columnText(8));
        out.push_back(std::move(row));
    }
    return out;
}

inline void expectError(const Core::Error& e, Core::ErrorCode code, std::string_view message,
                        std::string_view where) {
    EXPECT_EQ(e.code, code) << e.message;
    EXPECT_EQ(e.message, message);
    EXPECT_EQ(e.where, where);
}

}  // namespace QV::Store::JournalTest
