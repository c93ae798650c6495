#include "addon/features/JournalService.hpp"

#include <string>

#include "acbridge/common/AddOnObjectStore.hpp"
#include "core/Dosare.hpp"
#include "store/Journal.hpp"
#include "store/JournalOutbox.hpp"

namespace QV::Addon::Svc {

namespace {

Core::Error notOpen(std::string_view before, std::string_view where) {
    return Core::Error(Core::ErrorCode::Sqlite,
                       "durable journal not open \xE2\x80\x94 call ensureOpen(projectGuid) before " + std::string(before),
                       std::string(where));
}

}  // namespace

JournalService::JournalService(Store::Journal& journal, AcBridge::IAddOnObjectStore& objects)
    : journal_(journal), objects_(objects) {}

Core::Status JournalService::ensureOpen(const Core::Uuid& projectGuid) {
    const auto path = Dosare::Proiect(projectGuid) / "journal.sqlite";
    if (auto opened = journal_.open(path); !opened) return opened;
    return journal_.setProjectGuid(projectGuid);
}

bool JournalService::isOpen() const { return journal_.isOpen(); }

void JournalService::close() {
    if (journal_.isOpen()) journal_.close();
}

Core::Status JournalService::record(const Store::JournalRow& row) {
    if (!journal_.isOpen()) return Core::fail(notOpen("record", "JournalService::record"));
    auto seq = journal_.append(row);
    if (!seq) return Core::fail(std::move(seq.error()));
    return {};
}

Core::Status JournalService::recordBatch(std::span<const Store::JournalRow> rows) {
    if (!journal_.isOpen()) return Core::fail(notOpen("recordBatch", "JournalService::recordBatch"));
    return journal_.appendBatch(rows);
}

Core::Result<std::size_t> JournalService::deliverOutbox(Store::WorkingStore& store) {
    if (!journal_.isOpen()) return Core::fail(notOpen("deliverOutbox", "JournalService::deliverOutbox"));
    return Store::deliverJournalOutbox(store, journal_);
}

Core::Result<std::vector<Store::JournalRow>> JournalService::readByUuid(const Core::Uuid& feature,
                                                                       std::pair<std::int64_t, std::int64_t> seqRange) {
    return journal_.readByUuid(feature, seqRange.first, seqRange.second);
}

Core::Status JournalService::checkpointOnPreSave() {
    if (!journal_.isOpen()) return Core::fail(notOpen("checkpoint", "JournalService::checkpointOnPreSave"));
    std::vector<std::uint8_t> previous;
    if (auto bytes = objects_.readUnique(kCheckpointObject)) {
        previous = std::move(*bytes);
    } else if (bytes.error().code != Core::ErrorCode::NotFound) {
        return Core::fail(std::move(bytes.error()));
    }
    auto checkpoint = journal_.checkpointSegment(previous);
    if (!checkpoint) return Core::fail(std::move(checkpoint.error()));
    // Nothing new: no payload, or one that only renames the checkpoint the project holds.
    if (checkpoint->payload.empty() || checkpoint->segments.empty()) return {};

    const std::string names[] = {std::string(kCheckpointObject)};
    if (auto reserved = objects_.reserve(names); !reserved) return reserved;
    auto written = objects_.writeUnique(kCheckpointObject, checkpoint->payload);
    auto released = objects_.release(names);
    if (!written) return written;
    if (auto confirmed = journal_.confirmCheckpoint(*checkpoint); !confirmed) return confirmed;
    return released;
}

Core::Status JournalService::restoreFromCheckpoint() {
    if (!journal_.isOpen()) return Core::fail(notOpen("restore", "JournalService::restoreFromCheckpoint"));
    auto bytes = objects_.readUnique(kCheckpointObject);
    if (!bytes) {
        if (bytes.error().code == Core::ErrorCode::NotFound) return {};
        return Core::fail(std::move(bytes.error()));
    }
    auto report = journal_.restore(*bytes);
    if (!report) return Core::fail(std::move(report.error()));
    return {};
}

}  // namespace QV::Addon::Svc
