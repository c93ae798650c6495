#pragma once
// The columns of a qv_history row, read in one place by the journal and the checkpoint writer.

#include "store/JournalRow.hpp"
#include "store/SqliteDb.hpp"

namespace QV::Store::detail {

// Select list whose columns historyRowFrom reads, in this order.
inline constexpr const char* kHistoryColumns = "seq, uuid, gen, kind, old_blob, new_blob, author, ts, cause";

// The row under the statement's cursor; a NULL blob reads as an empty vector.
inline JournalRow historyRowFrom(const SqliteStmt& st) {
    auto blob = [&st](int column) -> std::vector<std::uint8_t> {
        if (st.columnIsNull(column)) return {};
        const auto bytes = st.columnBlob(column);
        return {bytes.begin(), bytes.end()};
    };
    JournalRow row;
    row.seq = st.columnInt64(0);
    row.uuid = std::string(st.columnText(1));
    row.gen = st.columnInt64(2);
    row.kind = std::string(st.columnText(3));
    row.old_blob = blob(4);
    row.new_blob = blob(5);
    row.author = std::string(st.columnText(6));
    row.ts = std::string(st.columnText(7));
    row.cause = std::string(st.columnText(8));
    return row;
}

}  // namespace QV::Store::detail
