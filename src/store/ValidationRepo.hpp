#pragma once
// The record of validation runs in the working store: one row per run and one per rule outcome,
// read back with a stale flag that tells whether the plan changed since the outcome was computed.
// Works on the store's own connection (main thread), so the flag reflects the store at the moment
// of the query; it opens no transaction, and outside a caller's transaction each statement
// commits by itself. Rows are only ever added here.
//
// Staleness (the view qv_v_results_live): a feature-scope result is stale when its feature's
// active generation (-1 when orphaned or gone) differs from the generation it was evaluated at; a
// layer- or file-scope result when the store's change cursor (store/ChangeCursor.hpp) differs.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Error.hpp"
#include "core/Uuid.hpp"
#include "store/SqliteDb.hpp"

namespace QV::Store {

struct ValidationRunRecord {
    Core::Uuid runId;
    std::int32_t tier = 0;  // 0, 1 or 2
    std::string scope;      // "incremental" or "full"
    std::string rulepackId;
    std::string templateVersion;
    std::string validatorLine;     // NULL when empty
    std::string validatorVersion;  // NULL when empty
    std::int64_t genWatermark = 0;
    std::string startedTs;
    std::string finishedTs;  // NULL when empty
    std::string status;      // "running", "green", "blockers", "error" or "aborted"
    std::int64_t blockerCount = 0;
    std::int64_t warningCount = 0;
    std::string archivePath;  // NULL when empty
};

struct ValidationResultRecord {
    std::int64_t resultId = 0;  // assigned by the table; not written
    Core::Uuid runId;
    std::string numarRegula;
    std::optional<std::int32_t> tipRegulaId;
    std::string status;     // "Pass", "Fail" or "Error"
    std::string alert;      // "Blocker" or "Warning"
    std::string layerName;  // NULL when empty
    std::optional<Core::Uuid> featureUuid;
    std::string detail;  // JSON; "{}" when empty
    std::string message;
    std::string modificare;  // remediation hint; NULL when empty
    // The feature's qv_gen for a feature-scope result; the change cursor otherwise.
    std::int64_t genAtEval = 0;
    bool stale = false;  // read only
};

class ValidationRepo {
public:
    // Non-owning: the store's connection, which must outlive the repository.
    explicit ValidationRepo(SqliteDb* db) : db_(db) {}

    Core::Status insertRun(const ValidationRunRecord& run);
    // After the run's row (the foreign key is enforced).
    Core::Status insertResult(const ValidationResultRecord& result);
    // The run's results in insertion order, stale flag filled in.
    Core::Result<std::vector<ValidationResultRecord>> resultsOfRun(const Core::Uuid& runId);
    Core::Result<std::int64_t> staleCount(const Core::Uuid& runId);

    // Binds the text, or NULL when it is empty.
    static Core::Status bindOptionalText(SqliteStmt& stmt, int index, std::string_view text);

private:
    Core::Result<SqliteStmt> prepare(std::string_view sql, std::string_view where);

    SqliteDb* db_ = nullptr;
};

}  // namespace QV::Store
