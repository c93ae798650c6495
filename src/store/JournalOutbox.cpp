#include "store/JournalOutbox.hpp"

#include <utility>
#include <vector>

#include "core/Uuid.hpp"
#include "store/Journal.hpp"
#include "store/WorkingStore.hpp"
#include "store/detail/StoreSql.hpp"

namespace QV::Store {

namespace {

Core::Status bindOutboxBlob(SqliteStmt& stmt, int index, const std::vector<std::uint8_t>& bytes) {
    if (bytes.empty()) return stmt.bindNull(index);
    return stmt.bindBlob(index, bytes);
}

std::vector<std::uint8_t> outboxBlob(const SqliteStmt& st, int column) {
    if (st.columnIsNull(column)) return {};
    const auto bytes = st.columnBlob(column);
    return {bytes.begin(), bytes.end()};
}

}  // namespace

Core::Result<std::string> stageJournalRows(WorkingStore& store, std::span<const JournalRow> rows) {
    if (!store.isOpen()) return detail::storeNotOpen("stageJournalRows");
    if (rows.empty()) return std::string();
    std::string batch = Core::Uuid::random().toString();
    QV_STORE_TRY(store.withTransaction([&](SqliteDb& db) -> Core::Status {
        auto st = db.prepare(
            "INSERT INTO qv_journal_outbox(batch_id, uuid, gen, kind, old_blob, new_blob, author, ts, cause)"
            " VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
        if (!st) return std::unexpected(std::move(st.error()));
        for (const JournalRow& row : rows) {
            st->reset();
            QV_STORE_TRY(st->bindText(1, batch));
            QV_STORE_TRY(st->bindText(2, row.uuid));
            QV_STORE_TRY(st->bindInt64(3, row.gen));
            QV_STORE_TRY(st->bindText(4, row.kind));
            QV_STORE_TRY(bindOutboxBlob(*st, 5, row.old_blob));
            QV_STORE_TRY(bindOutboxBlob(*st, 6, row.new_blob));
            QV_STORE_TRY(st->bindText(7, row.author));
            QV_STORE_TRY(st->bindText(8, row.ts));
            QV_STORE_TRY(st->bindText(9, row.cause));
            QV_STORE_TRY(st->step());
        }
        return {};
    }));
    return batch;
}

Core::Result<std::size_t> deliverJournalOutbox(WorkingStore& store, Journal& journal) {
    constexpr const char* where = "deliverJournalOutbox";
    if (!store.isOpen()) return detail::storeNotOpen(where);
    if (store.inBatch()) return Core::fail(Core::ErrorCode::Conflict, "a store batch is open", where);
    SqliteDb& db = *store.connection();

    std::vector<std::string> batches;
    {
        auto st = db.prepare("SELECT batch_id FROM qv_journal_outbox GROUP BY batch_id ORDER BY min(outbox_seq)");
        if (!st) return std::unexpected(std::move(st.error()));
        for (;;) {
            auto r = st->step();
            if (!r) return std::unexpected(std::move(r.error()));
            if (!*r) break;
            batches.emplace_back(st->columnText(0));
        }
    }
    std::size_t appended = 0;
    for (const std::string& batch : batches) {
        std::vector<JournalRow> rows;
        {
            auto st = db.prepare(
                "SELECT uuid, gen, kind, old_blob, new_blob, author, ts, cause FROM qv_journal_outbox"
                " WHERE batch_id = ?1 ORDER BY outbox_seq");
            if (!st) return std::unexpected(std::move(st.error()));
            QV_STORE_TRY(st->bindText(1, batch));
            for (;;) {
                auto r = st->step();
                if (!r) return std::unexpected(std::move(r.error()));
                if (!*r) break;
                JournalRow row;
                row.uuid = std::string(st->columnText(0));
                row.gen = st->columnInt64(1);
                row.kind = std::string(st->columnText(2));
                row.old_blob = outboxBlob(*st, 3);
                row.new_blob = outboxBlob(*st, 4);
                row.author = std::string(st->columnText(5));
                row.ts = std::string(st->columnText(6));
                row.cause = std::string(st->columnText(7));
                rows.push_back(std::move(row));
            }
        }
        auto delivered = journal.appendDelivery(batch, rows);
        if (!delivered) return std::unexpected(std::move(delivered.error()));
        if (*delivered) appended += rows.size();
        auto del = db.prepare("DELETE FROM qv_journal_outbox WHERE batch_id = ?1");
        if (!del) return std::unexpected(std::move(del.error()));
        QV_STORE_TRY(del->bindText(1, batch));
        QV_STORE_TRY(del->step());
    }
    return appended;
}

Core::Result<std::size_t> stagedJournalRows(WorkingStore& store) {
    if (!store.isOpen()) return detail::storeNotOpen("stagedJournalRows");
    auto st = store.connection()->prepare("SELECT count(*) FROM qv_journal_outbox");
    if (!st) return std::unexpected(std::move(st.error()));
    auto r = st->step();
    if (!r) return std::unexpected(std::move(r.error()));
    return static_cast<std::size_t>(*r ? st->columnInt64(0) : 0);
}

}  // namespace QV::Store
