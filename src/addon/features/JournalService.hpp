#pragma once
// The application's handle on the durable change journal of the open project: binds the journal
// to the project's folder, refuses every write while it is not open, and carries checkpoints
// between the journal and the project, where they travel as the add-on object "Quorvia.Journal".
// Main thread only; no lock, no state of its own (open or not is the journal's own state).

#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Error.hpp"
#include "core/Uuid.hpp"
#include "store/JournalRow.hpp"

namespace QV::Store {
class Journal;
}
namespace QV::AcBridge {
class IAddOnObjectStore;
}

namespace QV::Store {
class WorkingStore;
}  // namespace QV::Store

namespace QV::Addon::Svc {

class JournalService {
public:
    // The name of the checkpoint object in the project.
    static constexpr std::string_view kCheckpointObject = "Quorvia.Journal";

    // Both must outlive the service.
    JournalService(Store::Journal& journal, AcBridge::IAddOnObjectStore& objects);

    // Opens "journal.sqlite" in the project's folder (a journal open on that path stays as it is)
    // and binds it to the project unless it already belongs to one.
    Core::Status ensureOpen(const Core::Uuid& projectGuid);
    bool isOpen() const;
    void close();

    // Not open: code 2 with the operation named in the message and the context.
    Core::Status record(const Store::JournalRow& row);
    Core::Status recordBatch(std::span<const Store::JournalRow> rows);
    // Moves the journal rows that store writes staged in the working store into the journal, each
    // staged batch once (store/JournalOutbox.hpp); answers the rows appended.
    Core::Result<std::size_t> deliverOutbox(Store::WorkingStore& store);
    Core::Result<std::vector<Store::JournalRow>> readByUuid(const Core::Uuid& feature,
                                                           std::pair<std::int64_t, std::int64_t> seqRange);

    // Writes the rows recorded since the last checkpoint into "Quorvia.Journal" (reserved around
    // the write) and confirms them; nothing new touches nothing. A failed write stays unconfirmed,
    // so the next call builds the same checkpoint again.
    Core::Status checkpointOnPreSave();
    // Replays the project's checkpoint into the journal; a project without one succeeds.
    Core::Status restoreFromCheckpoint();

private:
    Store::Journal& journal_;
    AcBridge::IAddOnObjectStore& objects_;
};

}  // namespace QV::Addon::Svc
