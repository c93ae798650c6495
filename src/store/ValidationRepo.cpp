#include "store/ValidationRepo.hpp"

#include <utility>

#include "store/detail/StoreSql.hpp"

namespace QV::Store {

Core::Status ValidationRepo::bindOptionalText(SqliteStmt& stmt, int index, std::string_view text) {
    return text.empty() ? stmt.bindNull(index) : stmt.bindText(index, text);
}

Core::Result<SqliteStmt> ValidationRepo::prepare(std::string_view sql, std::string_view where) {
    if (!db_ || !db_->isOpen()) return detail::storeNotOpen(std::string(where));
    return db_->prepare(sql);
}

Core::Status ValidationRepo::insertRun(const ValidationRunRecord& run) {
    auto stmt = prepare(
        "INSERT INTO qv_validation_runs  (run_id, tier, scope, rulepack_id, template_version, validator_line,"
        " validator_version,   gen_watermark, started_ts, finished_ts, status, blocker_count, warning_count,"
        "   archive_path) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)",
        "ValidationRepo::insertRun");
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    QV_STORE_TRY(stmt->bindText(1, run.runId.toString()));
    QV_STORE_TRY(stmt->bindInt64(2, run.tier));
    QV_STORE_TRY(stmt->bindText(3, run.scope));
    QV_STORE_TRY(stmt->bindText(4, run.rulepackId));
    QV_STORE_TRY(stmt->bindText(5, run.templateVersion));
    QV_STORE_TRY(bindOptionalText(*stmt, 6, run.validatorLine));
    QV_STORE_TRY(bindOptionalText(*stmt, 7, run.validatorVersion));
    QV_STORE_TRY(stmt->bindInt64(8, run.genWatermark));
    QV_STORE_TRY(stmt->bindText(9, run.startedTs));
    QV_STORE_TRY(bindOptionalText(*stmt, 10, run.finishedTs));
    QV_STORE_TRY(stmt->bindText(11, run.status));
    QV_STORE_TRY(stmt->bindInt64(12, run.blockerCount));
    QV_STORE_TRY(stmt->bindInt64(13, run.warningCount));
    QV_STORE_TRY(bindOptionalText(*stmt, 14, run.archivePath));
    QV_STORE_TRY(stmt->step());
    return {};
}

Core::Status ValidationRepo::insertResult(const ValidationResultRecord& result) {
    auto stmt = prepare(
        "INSERT INTO qv_validation_results  (run_id, numar_regula, tip_regula_id, status, alert, layer_name,"
        " feature_uuid, detail,   message, modificare, gen_at_eval) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9,"
        " ?10, ?11)",
        "ValidationRepo::insertResult");
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    QV_STORE_TRY(stmt->bindText(1, result.runId.toString()));
    QV_STORE_TRY(stmt->bindText(2, result.numarRegula));
    if (result.tipRegulaId) {
        QV_STORE_TRY(stmt->bindInt64(3, *result.tipRegulaId));
    } else {
        QV_STORE_TRY(stmt->bindNull(3));
    }
    QV_STORE_TRY(stmt->bindText(4, result.status));
    QV_STORE_TRY(stmt->bindText(5, result.alert));
    QV_STORE_TRY(bindOptionalText(*stmt, 6, result.layerName));
    if (result.featureUuid) {
        QV_STORE_TRY(stmt->bindText(7, result.featureUuid->toString()));
    } else {
        QV_STORE_TRY(stmt->bindNull(7));
    }
    QV_STORE_TRY(stmt->bindText(8, result.detail.empty() ? std::string_view("{}") : std::string_view(result.detail)));
    QV_STORE_TRY(stmt->bindText(9, result.message));
    QV_STORE_TRY(bindOptionalText(*stmt, 10, result.modificare));
    QV_STORE_TRY(stmt->bindInt64(11, result.genAtEval));
    QV_STORE_TRY(stmt->step());
    return {};
}

Core::Result<std::vector<ValidationResultRecord>> ValidationRepo::resultsOfRun(const Core::Uuid& runId) {
    auto stmt = prepare(
        "SELECT result_id, numar_regula, tip_regula_id, status, alert, layer_name, feature_uuid,       detail,"
        " message, modificare, gen_at_eval, stale FROM qv_v_results_live WHERE run_id = ?1 ORDER BY result_id",
        "ValidationRepo::resultsOfRun");
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    QV_STORE_TRY(stmt->bindText(1, runId.toString()));
    std::vector<ValidationResultRecord> results;
    while (true) {
        auto more = stmt->step();
        if (!more) return std::unexpected(std::move(more.error()));
        if (!*more) break;
        ValidationResultRecord r;
        r.resultId = stmt->columnInt64(0);
        r.runId = runId;
        r.numarRegula = std::string(stmt->columnText(1));
        if (!stmt->columnIsNull(2)) r.tipRegulaId = static_cast<std::int32_t>(stmt->columnInt64(2));
        r.status = std::string(stmt->columnText(3));
        r.alert = std::string(stmt->columnText(4));
        r.layerName = std::string(stmt->columnText(5));
        if (!stmt->columnIsNull(6)) {
            auto uuid = Core::Uuid::parse(stmt->columnText(6));
            if (!uuid) return std::unexpected(std::move(uuid.error()));
            r.featureUuid = *uuid;
        }
        r.detail = std::string(stmt->columnText(7));
        r.message = std::string(stmt->columnText(8));
        r.modificare = std::string(stmt->columnText(9));
        r.genAtEval = stmt->columnInt64(10);
        r.stale = stmt->columnInt64(11) != 0;
        results.push_back(std::move(r));
    }
    return results;
}

Core::Result<std::int64_t> ValidationRepo::staleCount(const Core::Uuid& runId) {
    auto stmt = prepare("SELECT COUNT(*) FROM qv_v_results_live WHERE run_id = ?1 AND stale = 1",
                        "ValidationRepo::staleCount");
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    QV_STORE_TRY(stmt->bindText(1, runId.toString()));
    auto row = stmt->step();
    if (!row) return std::unexpected(std::move(row.error()));
    return *row ? stmt->columnInt64(0) : 0;
}

}  // namespace QV::Store
