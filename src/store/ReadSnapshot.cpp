#include "store/ReadSnapshot.hpp"

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <utility>

#include <nlohmann/json.hpp>

#include "store/ChangeCursor.hpp"
#include "store/WorkingStore.hpp"

namespace QV::Store {

namespace {

constexpr const char* kWhere = "ReadSnapshot";

std::unexpected<Core::Error> notOpen() { return Core::fail(Core::ErrorCode::State, "snapshot not open", kWhere); }

// Stored JSON is read leniently: anything that is not one whole JSON object reads as {}.
nlohmann::json objectFrom(std::string_view text) {
    if (text == "{}") return nlohmann::json::object();  // the columns' default: most rows
    nlohmann::json parsed = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false,
                                                  /*ignore_comments=*/false);
    if (parsed.is_object()) return parsed;
    return nlohmann::json::object();
}

JsonObjectPtr attributesWithCalc(std::string_view attrs, std::string_view calc) {
    nlohmann::json object = objectFrom(attrs);
    if (calc == "{}") return std::make_shared<const nlohmann::json>(std::move(object));
    nlohmann::json values = nlohmann::json::parse(calc, nullptr, false, false);
    if (values.is_object())
        for (auto& [key, value] : values.items()) object[key] = std::move(value);
    return std::make_shared<const nlohmann::json>(std::move(object));
}

JsonObjectPtr attributesAlone(std::string_view attrs) {
    return std::make_shared<const nlohmann::json>(objectFrom(attrs));
}

std::vector<std::uint8_t> bytesOf(const SqliteStmt& stmt, int column) {
    auto blob = stmt.columnBlob(column);
    return std::vector<std::uint8_t>(blob.begin(), blob.end());
}

Core::Result<std::array<std::uint8_t, 32>> hashOf(const SqliteStmt& stmt, int column) {
    auto blob = stmt.columnBlob(column);
    std::array<std::uint8_t, 32> hash{};
    if (blob.size() != hash.size())
        return Core::fail(Core::ErrorCode::State, "stored content_hash has wrong size", kWhere);
    std::copy(blob.begin(), blob.end(), hash.begin());
    return hash;
}

std::optional<std::int64_t> optionalInt(const SqliteStmt& stmt, int column) {
    if (stmt.columnIsNull(column)) return std::nullopt;
    return stmt.columnInt64(column);
}

// Prepares, binds the layer (when given) to ?1 and the numbers to ?2, ?3 ..., steps to the end and
// reads each row with `read` (a function of the statement answering Result<Row>). Any failure
// answers the error alone.
template <class Row, class Read>
Core::Result<std::vector<Row>> collect(SqliteDb* db, std::string_view sql, const std::string_view* layer, Read read,
                                       std::initializer_list<std::int64_t> numbers = {}) {
    if (!db) return notOpen();
    auto stmt = db->prepare(sql);
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    if (layer) {
        if (auto bound = stmt->bindText(1, *layer); !bound) return std::unexpected(std::move(bound.error()));
    }
    int index = 2;
    for (const std::int64_t n : numbers)
        if (auto bound = stmt->bindInt64(index++, n); !bound) return std::unexpected(std::move(bound.error()));
    std::vector<Row> rows;
    while (true) {
        auto more = stmt->step();
        if (!more) return std::unexpected(std::move(more.error()));
        if (!*more) break;
        Core::Result<Row> row = read(*stmt);
        if (!row) return std::unexpected(std::move(row.error()));
        rows.push_back(std::move(*row));
    }
    return rows;
}

Core::Result<std::int64_t> scalar(SqliteDb* db, std::string_view sql, const std::string_view* layer) {
    if (!db) return notOpen();
    auto stmt = db->prepare(sql);
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    if (layer) {
        if (auto bound = stmt->bindText(1, *layer); !bound) return std::unexpected(std::move(bound.error()));
    }
    auto row = stmt->step();
    if (!row) return std::unexpected(std::move(row.error()));
    return *row ? stmt->columnInt64(0) : 0;
}

}  // namespace

ReadSnapshot::ReadSnapshot() noexcept = default;

ReadSnapshot::ReadSnapshot(std::unique_ptr<SqliteDb> db) noexcept : db_(std::move(db)) {}

ReadSnapshot::~ReadSnapshot() { end(); }

ReadSnapshot::ReadSnapshot(ReadSnapshot&& other) noexcept : db_(std::move(other.db_)) {}

ReadSnapshot& ReadSnapshot::operator=(ReadSnapshot&& other) noexcept {
    if (this != &other) {
        end();
        db_ = std::move(other.db_);
    }
    return *this;
}

void ReadSnapshot::end() noexcept {
    if (!db_) return;
    (void)db_->exec("ROLLBACK");
    db_.reset();
}

ReadSnapshot ReadSnapshot::open(const std::filesystem::path& databaseFile) {
    if (databaseFile.empty()) return ReadSnapshot();
    auto opened = SqliteDb::open(databaseFile, SqliteDb::OpenMode::ReadOnly);
    if (!opened) return ReadSnapshot();
    auto db = std::make_unique<SqliteDb>(std::move(*opened));
    if (!db->exec("BEGIN")) return ReadSnapshot();
    // A deferred transaction takes its read lock at its first read: read now, so the snapshot
    // shows the store as it is at the opening and not at the first query.
    if (!db->exec("SELECT count(*) FROM sqlite_master")) {
        (void)db->exec("ROLLBACK");
        return ReadSnapshot();
    }
    return ReadSnapshot(std::move(db));
}

ReadSnapshot openSnapshot(const WorkingStore& store) { return ReadSnapshot::open(store.databasePath()); }

Core::Result<std::vector<FeatureGenRow>> ReadSnapshot::featureStates() const {
    return collect<FeatureGenRow>(
        db_.get(),
        "SELECT f.feature_uuid, f.qv_gen, f.content_hash, COALESCE((SELECT MAX(l.ud_generation) FROM qv_link l"
        "           WHERE l.feature_uuid = f.feature_uuid), 0) FROM qv_features f WHERE f.state = 'active'"
        " ORDER BY f.pk",
        nullptr, [](const SqliteStmt& s) -> Core::Result<FeatureGenRow> {
            auto hash = hashOf(s, 2);
            if (!hash) return std::unexpected(std::move(hash.error()));
            return FeatureGenRow{std::string(s.columnText(0)), s.columnInt64(1), s.columnInt64(3), *hash};
        });
}

Core::Result<std::vector<LayerFeatureRow>> ReadSnapshot::attributesOfLayer(std::string_view layer) const {
    return collect<LayerFeatureRow>(
        db_.get(),
        "SELECT f.feature_uuid, (f.geom IS NOT NULL), f.attrs, f.calc FROM qv_features f"
        " JOIN qv_schema_layers l ON f.layer_id = l.layer_id WHERE l.name = ?1 AND f.state = 'active'"
        " ORDER BY f.pk",
        &layer, [](const SqliteStmt& s) -> Core::Result<LayerFeatureRow> {
            return LayerFeatureRow{std::string(s.columnText(0)), s.columnInt64(1) != 0,
                                   attributesWithCalc(s.columnText(2), s.columnText(3)), {}};
        });
}

Core::Result<std::vector<LayerFeatureRow>> ReadSnapshot::featuresOfLayer(std::string_view layer) const {
    return featuresOfLayer(layer, 0, 0);
}

Core::Result<std::vector<LayerFeatureRow>> ReadSnapshot::featuresOfLayer(std::string_view layer, std::uint64_t offset,
                                                                         std::uint64_t limit) const {
    // SQLite reads no column of the rows its OFFSET passes over; a LIMIT below zero is none.
    constexpr auto kMost = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    return collect<LayerFeatureRow>(
        db_.get(),
        "SELECT f.feature_uuid, f.geom, f.attrs, f.calc FROM qv_features f"
        " JOIN qv_schema_layers l ON f.layer_id = l.layer_id WHERE l.name = ?1 AND f.state = 'active'"
        " ORDER BY f.pk LIMIT ?2 OFFSET ?3",
        &layer,
        [](const SqliteStmt& s) -> Core::Result<LayerFeatureRow> {
            LayerFeatureRow row{std::string(s.columnText(0)), false,
                                attributesWithCalc(s.columnText(2), s.columnText(3)), bytesOf(s, 1)};
            row.hasGeometry = !row.geometry.empty();
            return row;
        },
        {limit == 0 ? -1 : static_cast<std::int64_t>(std::min(limit, kMost)),
         static_cast<std::int64_t>(std::min(offset, kMost))});
}

Core::Result<std::vector<std::string>> ReadSnapshot::layerNames() const {
    return collect<std::string>(
        db_.get(),
        "SELECT l.name FROM qv_schema_layers l JOIN qv_features f ON f.layer_id = l.layer_id"
        " AND f.state = 'active' GROUP BY l.layer_id ORDER BY l.sort_order, l.name",
        nullptr, [](const SqliteStmt& s) -> Core::Result<std::string> { return std::string(s.columnText(0)); });
}

Core::Result<std::vector<LinkRow>> ReadSnapshot::links() const {
    return collect<LinkRow>(
        db_.get(),
        "SELECT l.ac_guid, l.feature_uuid, l.ud_generation FROM qv_link l"
        " JOIN qv_features f ON f.feature_uuid = l.feature_uuid WHERE f.state = 'active'"
        " ORDER BY l.feature_uuid, l.part_index",
        nullptr, [](const SqliteStmt& s) -> Core::Result<LinkRow> {
            return LinkRow{std::string(s.columnText(0)), std::string(s.columnText(1)), s.columnInt64(2)};
        });
}

Core::Result<std::vector<AuthoredFeatureRow>> ReadSnapshot::authoredFeatures(std::string_view layer) const {
    return collect<AuthoredFeatureRow>(
        db_.get(),
        "SELECT f.feature_uuid, f.geom, f.attrs, f.content_hash FROM qv_features f"
        " JOIN qv_schema_layers l ON f.layer_id = l.layer_id WHERE l.name = ?1 AND f.state = 'active'"
        " AND f.origin <> 'context' ORDER BY f.pk",
        &layer, [](const SqliteStmt& s) -> Core::Result<AuthoredFeatureRow> {
            auto hash = hashOf(s, 3);
            if (!hash) return std::unexpected(std::move(hash.error()));
            return AuthoredFeatureRow{std::string(s.columnText(0)), attributesAlone(s.columnText(2)), bytesOf(s, 1),
                                      *hash};
        });
}

Core::Result<std::vector<ShrunkCacheRow>> ReadSnapshot::shrunkRows(std::string_view layer) const {
    return collect<ShrunkCacheRow>(
        db_.get(),
        "SELECT f.feature_uuid, f.geom, f.qv_gen, f.shrunkGen, f.shrunkParamsHash, f.shrunkGeom FROM qv_features f"
        " JOIN qv_schema_layers l ON f.layer_id = l.layer_id WHERE l.name = ?1 AND f.state = 'active'"
        " AND f.geom IS NOT NULL ORDER BY f.pk",
        &layer, [](const SqliteStmt& s) -> Core::Result<ShrunkCacheRow> {
            ShrunkCacheRow row{std::string(s.columnText(0)), bytesOf(s, 1), s.columnInt64(2), optionalInt(s, 3),
                               optionalInt(s, 4), std::nullopt};
            if (!s.columnIsNull(5)) row.shrunkGeom = bytesOf(s, 5);
            return row;
        });
}

Core::Result<std::int64_t> ReadSnapshot::generationSum() const {
    if (!db_) return notOpen();
    return readChangeCursor(*db_);
}

Core::Result<std::int64_t> ReadSnapshot::countInLayer(std::string_view layer) const {
    return scalar(db_.get(),
                  "SELECT COUNT(*) FROM qv_features f JOIN qv_schema_layers l ON f.layer_id = l.layer_id"
                  " WHERE l.name = ?1 AND f.state = 'active'",
                  &layer);
}

}  // namespace QV::Store
