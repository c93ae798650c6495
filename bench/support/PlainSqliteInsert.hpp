#pragma once
// The baseline of the store benchmarks: plain SQLite inserting `rows` rows shaped like feature
// rows (two UUID texts, a layer name and a 120-byte blob) in one transaction, without any of our
// wrappers. Answers the seconds the insert loop took.

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Uuid.hpp"

namespace QV::Bench {

inline double plainSqliteInsertSeconds(const std::filesystem::path& folder, int rows) {
    sqlite3* db = nullptr;
    sqlite3_open((folder / "plain.sqlite").c_str(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; CREATE TABLE t(uuid TEXT PRIMARY KEY, guid TEXT, layer TEXT, geom BLOB);",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t VALUES(?1, ?2, ?3, ?4)", -1, &st, nullptr);
    std::vector<unsigned char> blob(120, 7);
    const auto t0 = std::chrono::steady_clock::now();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (int i = 0; i < rows; ++i) {
        const std::string u = Core::Uuid::random().toString();
        const std::string g = Core::Uuid::random().toString();
        sqlite3_bind_text(st, 1, u.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, g.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, "ZFPropusa", -1, SQLITE_STATIC);
        sqlite3_bind_blob(st, 4, blob.data(), static_cast<int>(blob.size()), SQLITE_STATIC);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    sqlite3_finalize(st);
    sqlite3_close(db);
    return s;
}

}  // namespace QV::Bench
