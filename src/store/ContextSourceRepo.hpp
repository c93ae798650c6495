#pragma once
// Context batches: one row of `qv_context_sources` per batch of reference data brought from a file
// or a web service, and the host elements (fills) drawn for it in `qv_context_elements`. The
// batch's features live in `qv_features` with origin 'context' and the batch id as `source_ref`.
// Free functions on the store's open connection: each prepares its statements per call, opens no
// transaction and rolls nothing back (the caller's transaction, if any, decides).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Error.hpp"
#include "core/Uuid.hpp"
#include "store/SqliteDb.hpp"

namespace QV::Store {

struct ContextSource {
    Core::Uuid sourceId;
    std::string sourcePath;
    std::string sourceLayer;
    std::string importedTs;  // as the caller passes it
    std::string sourceCrs;   // authority text, e.g. "EPSG:3844"
    bool reprojected = false;
    std::int64_t featureCount = 0;
    std::string mode;              // "reference" or "materialized"
    std::string checksum;          // NULL in the table when empty
    std::optional<double> razaM;   // working radius in metres; NULL when absent
    friend bool operator==(const ContextSource&, const ContextSource&) = default;
};

namespace ContextSourceRepo {

// Every batch, by import time and then source id.
Core::Result<std::vector<ContextSource>> list(SqliteDb& db);

// Fails on the primary key when the id is already there.
Core::Status insert(SqliteDb& db, const ContextSource& source);

// Deletes the batch's context features (outright, not orphaned), its element rows and its own
// row, in that order; statements before a failing one stay done. An unknown id succeeds. A
// context feature still linked from an element fails the first delete on the foreign key.
Core::Status remove(SqliteDb& db, const Core::Uuid& sourceId);

// Element GUID texts of the batch, in text order. GUID texts are stored lowercase (guidText), so
// the host's upper-case spelling and the collector's lowercase one name the same element.
Core::Result<std::vector<std::string>> elementsOf(SqliteDb& db, const Core::Uuid& sourceId);
// A pair already present is kept as it is.
Core::Status addElements(SqliteDb& db, const Core::Uuid& sourceId, const std::vector<std::string>& acGuids);
// A pair that is absent is no error.
Core::Status removeElements(SqliteDb& db, const Core::Uuid& sourceId, const std::vector<std::string>& acGuids);

}  // namespace ContextSourceRepo

}  // namespace QV::Store
