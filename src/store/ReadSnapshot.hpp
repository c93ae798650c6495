#pragma once
// A consistent, read-only view of a working store, held for as long as its readers need it: a
// second connection to the store's file, opened read-only and kept inside one read transaction
// from its opening to its end. With WAL the store's own connection goes on committing while
// snapshots are open, and each snapshot keeps seeing the state at its opening.
//
// Made on the main thread; may be handed (through a shared pointer) to one worker task. Its
// queries are not synchronised: one thread at a time. Every query sees active features only,
// reads its whole result before returning and never hands back part of a result.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The library's own forward declarations; attribute objects are held through a pointer so that
// the full JSON header stays in .cpp files.
#include <nlohmann/json_fwd.hpp>

#include "core/Error.hpp"
#include "store/SqliteDb.hpp"

namespace QV::Store {

class WorkingStore;

// A JSON object, shared read-only. Never null in the records below.
using JsonObjectPtr = std::shared_ptr<const nlohmann::json>;

struct FeatureGenRow {
    std::string featureUuid;
    std::int64_t generation = 0;           // qv_gen
    std::int64_t maxElementGeneration = 0;  // largest ud_generation of its links; 0 without links
    std::array<std::uint8_t, 32> contentHash{};
};

struct LayerFeatureRow {
    std::string featureUuid;
    bool hasGeometry = false;
    JsonObjectPtr attributes;            // `attrs` with the members of `calc` laid over them
    std::vector<std::uint8_t> geometry;  // GeoPackage blob; empty when NULL or not read
};

struct LinkRow {
    std::string acGuid;
    std::string featureUuid;
    std::int64_t udGeneration = 0;
};

struct AuthoredFeatureRow {
    std::string featureUuid;
    JsonObjectPtr attributes;            // `attrs` alone
    std::vector<std::uint8_t> geometry;  // GeoPackage blob; empty when NULL
    std::array<std::uint8_t, 32> contentHash{};
};

struct ShrunkCacheRow {
    std::string featureUuid;
    std::vector<std::uint8_t> geometry;
    std::int64_t generation = 0;
    std::optional<std::int64_t> shrunkGen;
    std::optional<std::int64_t> shrunkParamsHash;
    std::optional<std::vector<std::uint8_t>> shrunkGeom;
};

class ReadSnapshot {
public:
    // Not open.
    ReadSnapshot() noexcept;
    // Ends the read transaction (ROLLBACK, result ignored) and closes the connection.
    ~ReadSnapshot();
    ReadSnapshot(ReadSnapshot&& other) noexcept;
    ReadSnapshot& operator=(ReadSnapshot&& other) noexcept;
    ReadSnapshot(const ReadSnapshot&) = delete;
    ReadSnapshot& operator=(const ReadSnapshot&) = delete;

    // Opens the store file read-only (it must exist), begins a deferred transaction and reads once
    // so that the view is fixed now rather than at the first query. Any failure gives a snapshot
    // that is not open; the reasons are not told apart.
    static ReadSnapshot open(const std::filesystem::path& databaseFile);

    bool isOpen() const noexcept { return db_ != nullptr; }

    // Every query fails with code 20 "snapshot not open" (context "ReadSnapshot") when not open,
    // and passes SQLite errors through unchanged. Layer names match exactly (case-sensitive).
    Core::Result<std::vector<FeatureGenRow>> featureStates() const;
    Core::Result<std::vector<LayerFeatureRow>> attributesOfLayer(std::string_view layer) const;
    Core::Result<std::vector<LayerFeatureRow>> featuresOfLayer(std::string_view layer) const;
    // The same rows from the `offset`-th on (0-based), at most `limit` of them (0: all the rest).
    Core::Result<std::vector<LayerFeatureRow>> featuresOfLayer(std::string_view layer, std::uint64_t offset,
                                                               std::uint64_t limit) const;
    // Layers holding at least one active feature, by sort order, then name.
    Core::Result<std::vector<std::string>> layerNames() const;
    Core::Result<std::vector<LinkRow>> links() const;
    // Active features of the layer that did not come from a context batch.
    Core::Result<std::vector<AuthoredFeatureRow>> authoredFeatures(std::string_view layer) const;
    Core::Result<std::vector<ShrunkCacheRow>> shrunkRows(std::string_view layer) const;
    // The store's change cursor as of the snapshot (see store/ChangeCursor.hpp): it moves on every
    // change of feature content, so validation compares against it to tell stale results.
    Core::Result<std::int64_t> generationSum() const;
    Core::Result<std::int64_t> countInLayer(std::string_view layer) const;

private:
    explicit ReadSnapshot(std::unique_ptr<SqliteDb> db) noexcept;
    void end() noexcept;

    std::unique_ptr<SqliteDb> db_;
};

// A snapshot of the store's file; not open when the store is closed or the opening fails.
ReadSnapshot openSnapshot(const WorkingStore& store);

}  // namespace QV::Store
