// The flush: pending changes to store rows, journal rows and change records.

#include <exception>
#include <utility>

#include "acbridge/common/IAcHost.hpp"
#include "acbridge/common/IElementStore.hpp"
#include "acbridge/common/GeoRef.hpp"
#include "acbridge/properties/IPropertyReader.hpp"
#include "addon/features/JournalService.hpp"
#include "addon/features/detail/SyncCounters.hpp"
#include "core/Ceas.hpp"
#include "core/Limba.hpp"
#include "core/Log.hpp"
#include "store/AuthorIdentity.hpp"
#include "store/FeatureHash.hpp"
#include "store/JournalOutbox.hpp"
#include "store/SyncDecision.hpp"
#include "store/WorkingStore.hpp"
#include "zoning/AtributeZonare.hpp"

namespace QV::Addon::Svc {

namespace {

constexpr std::string_view kPlanSpatial = "PlanSpatial";
constexpr std::string_view kLimitaIntravilanPropusa = "LimitaIntravilanPropusa";

using ChangeKind = ValidationService::ChangeKind;

// A feature made of several elements changes once per flush however many of its parts changed:
// the later row of a feature takes the place of the earlier one (its generation and payload), and
// the change names "create", then "classification", then "geometry", then "attrs" win in that
// order. An orphan row is never merged; a row after one starts anew.
int changeRank(std::string_view kind) {
    if (kind == "create") return 3;
    if (kind == "classification") return 2;
    if (kind == "geometry") return 1;
    return 0;
}

void mergeJournalRow(std::vector<Store::JournalRow>& rows, Store::JournalRow row) {
    if (row.kind != "orphan") {
        for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
            if (it->uuid != row.uuid) continue;
            if (it->kind == "orphan") break;
            if (changeRank(it->kind) >= changeRank(row.kind)) {
                row.kind = std::move(it->kind);
                row.cause = std::move(it->cause);
            }
            *it = std::move(row);
            return;
        }
    }
    rows.push_back(std::move(row));
}

int changeRank(ChangeKind kind) {
    switch (kind) {
        case ChangeKind::Created: return 3;
        case ChangeKind::Classification: return 2;
        case ChangeKind::Geometry: return 1;
        default: return 0;
    }
}

void mergeChange(std::vector<ValidationService::FeatureChange>& changes, ValidationService::FeatureChange change) {
    if (change.kind != ChangeKind::Removed) {
        for (auto it = changes.rbegin(); it != changes.rend(); ++it) {
            if (it->featureUuid != change.featureUuid) continue;
            if (it->kind == ChangeKind::Removed) break;
            if (changeRank(it->kind) >= changeRank(change.kind)) change.kind = it->kind;
            *it = std::move(change);
            return;
        }
    }
    changes.push_back(std::move(change));
}

}  // namespace

enum class EntryFate { Written, Dropped, Kept };

struct SyncCoordinator::EntryOutcome {
    EntryFate fate = EntryFate::Written;
    std::string requeueKind;  // the kind an entry kept for the next flush goes back with
    std::vector<Store::JournalRow> rows;
    std::vector<ValidationService::FeatureChange> changes;
    std::string touchedLayer;
    bool relationsDirty = false;
    std::uint64_t* counter = nullptr;  // the FlushContext tally this entry adds one to
};

struct SyncCoordinator::FlushContext {
    std::vector<Store::PendingChange> entries;
    std::set<std::string> hostCreated;
    std::set<std::string, std::less<>> touchedLayers;
    bool relationsDirty = false;
    bool planAreasDirty = false;
    std::vector<Store::JournalRow> journalRows;
    std::vector<ValidationService::FeatureChange> changes;
    TypeResolver zoneTypes;
    TypeResolver subzoneTypes;
    std::string author;
    std::string time;
    // Counted once the batch commits.
    std::uint64_t inserted = 0, updated = 0, orphanedGone = 0, orphanedLost = 0, unchanged = 0;
    // Written into the batch (queued again should the commit fail), kept for the next flush, dropped.
    std::vector<std::pair<Store::PendingChange, std::string>> written;
    std::vector<std::pair<Store::PendingChange, std::string>> kept;
    std::set<std::string> dropped;
};

void SyncCoordinator::requeue(const Store::PendingChange& entry, std::string_view kind) {
    Store::PendingChange again = entry;
    if (!kind.empty()) again.kind = std::string(kind);
    // A created element kept for later is still one the host reported created.
    if (again.kind == JournalKind::kAdopt && entry.kind == JournalKind::kAdopt) hostCreatedKept_.insert(again.key);
    pending_.mark(std::move(again));
}

Core::Status SyncCoordinator::flushNow() {
    const bool forced = forceFlush_.exchange(false);
    if (!forced) {
        const std::int64_t last = lastEventMs_.load();
        if (last != 0 && nowMs() - last < kQuietMs) {
            ++counters_->flushesDeferred;
            scheduleFlush();
            return {};
        }
    }
    if (requeueOwn_.exchange(false)) requeueOwnChanges();
    flushing_.store(true);
    struct ClearFlushing {
        std::atomic<bool>& flag;
        ~ClearFlushing() { flag.store(false); }
    } clearFlushing{flushing_};
    const bool undoSeen = undoSeen_.exchange(false);

    FlushContext ctx;
    ctx.entries = pending_.take();
    ctx.hostCreated = std::exchange(hostCreated_, {});
    ctx.hostCreated.merge(hostCreatedKept_);
    hostCreatedKept_.clear();
    if (ctx.entries.empty()) {
        if (undoSeen && onModelChanged_) onModelChanged_();
        return {};
    }
    ++counters_->flushesRun;
    counters_->entriesDrained += ctx.entries.size();

    std::vector<std::string> adopted;
    for (const auto& e : ctx.entries)
        if (e.kind == JournalKind::kAdopt || e.kind == JournalKind::kCopyIdentity) adopted.push_back(e.key);
    if (!adopted.empty()) {
        auto renumbered = host_.renumberDuplicateCotas(adopted);
        if (!renumbered) ++counters_->renumberFailures;
        else if (*renumbered > 0) counters_->dimensionsRenumbered += static_cast<std::uint64_t>(*renumbered);
    }

    (void)openStores();
    detectCopiesReportedAsCreated(ctx.entries, ctx.hostCreated);
    bool anyCopy = false;
    for (const auto& e : ctx.entries) anyCopy = anyCopy || e.kind == JournalKind::kCopyIdentity;

    ctx.zoneTypes = validation_.zoneTypeResolver();
    ctx.subzoneTypes = subzoneTypeResolver();
    ctx.author = Store::AuthorIdentity::current();
    ctx.time = SyncJournal::utcNow();
    const auto rowSum = [this] {
        return counters_->rowsInserted.load() + counters_->rowsUpdated.load() + counters_->rowsOrphanedGone.load() +
               counters_->rowsOrphanedIdentityLost.load();
    };
    const std::uint64_t before = rowSum();

    // One store transaction for the whole batch; without an open store every entry is kept.
    const bool batchOpen = store_.beginBatch().has_value();
    bool bodyDone = false;
    const auto body = [&]() -> Core::Status {
        try {
            applyJournalEntries(ctx);
        } catch (const std::exception& e) {
            return Core::fail(Core::ErrorCode::State, e.what(), "SyncCoordinator::applyJournalEntries");
        } catch (...) {
            return Core::fail(Core::ErrorCode::State, "unknown exception", "SyncCoordinator::applyJournalEntries");
        }
        bodyDone = true;
        return {};
    };
    if (anyCopy) {
        const char* name = Limba::Curenta() == Limba::kEngleza ? "Quorvia identity update" : "Actualizare identitate Quorvia";
        try {
            (void)host_.runUndoable(name, body);
        } catch (...) {
            bodyDone = false;
        }
    } else {
        (void)body();
    }

    if (!bodyDone) {
        // The identity step was refused, or the work stopped on an exception: the host took back
        // whatever the step changed, so the batch goes too and every entry waits for the next flush.
        validation_.setNeedFullRun(true);
        ++counters_->storeWriteErrors;
        if (batchOpen) store_.rollbackBatch();
        for (const auto& e : ctx.entries)
            if (!ctx.dropped.contains(e.key)) requeue(e);
        ctx.journalRows.clear();
        ctx.changes.clear();
    } else {
        bool committed = true;
        if (batchOpen) {
            // The batch's journal rows are written in the batch itself: a committed batch always
            // has them, and they move to the journal after the commit.
            Core::Status written;
            if (!ctx.journalRows.empty()) {
                auto staged = Store::stageJournalRows(store_, ctx.journalRows);
                if (!staged) written = Core::fail(std::move(staged.error()));
            }
            if (written) written = store_.commitBatch();
            else store_.rollbackBatch();
            if (!written) {
                committed = false;
                ++counters_->storeWriteErrors;
                Log::warn("SyncCoordinator::flushNow", written.error().message);
                for (const auto& [e, kind] : ctx.written) requeue(e, kind);
                ctx.journalRows.clear();
                ctx.changes.clear();
            }
        }
        if (committed) {
            counters_->rowsInserted += ctx.inserted;
            counters_->rowsUpdated += ctx.updated;
            counters_->rowsOrphanedGone += ctx.orphanedGone;
            counters_->rowsOrphanedIdentityLost += ctx.orphanedLost;
            counters_->entriesUnchanged += ctx.unchanged;
        }
        for (const auto& [e, kind] : ctx.kept) requeue(e, kind);
    }

    if (!ctx.journalRows.empty()) deliverJournalOutbox();
    if (!ctx.changes.empty()) validation_.noteChangedFeatures(ctx.changes);

    const bool grown = rowSum() > before;
    if (grown && onFlushed_) onFlushed_();
    if (grown) recomputeRelations(ctx.touchedLayers, ctx.relationsDirty);
    if (ctx.planAreasDirty || ctx.relationsDirty) recomputePlanAreas();
    if (undoSeen && onModelChanged_) onModelChanged_();
    return {};
}

void SyncCoordinator::deliverJournalOutbox() {
    if (!store_.isOpen() || store_.inBatch()) return;
    auto staged = Store::stagedJournalRows(store_);
    if (staged && *staged == 0) return;
    auto delivered = staged ? journal_.deliverOutbox(store_) : Core::Result<std::size_t>(std::unexpected(staged.error()));
    if (delivered) {
        counters_->journalRowsRecorded += *delivered;
    } else {
        ++counters_->journalFailures;
        Log::warn("SyncCoordinator::flushNow", delivered.error().message);
    }
}

void SyncCoordinator::detectCopiesReportedAsCreated(std::vector<Store::PendingChange>& entries,
                                                    const std::set<std::string>& hostCreated) {
    // A copy the host reported as created carries its original's identity; inserted as it is it
    // would replace the original's row. It is one when it has no link of its own and another
    // element that still carries that identity is linked to the feature.
    if (!store_.isOpen()) return;
    for (auto& e : entries) {
        if (e.kind != JournalKind::kAdopt || !hostCreated.contains(e.key) || isRecentOwnChange(e.key)) continue;
        const auto guid = AcBridge::GuidDinText(e.key);
        if (!guid) continue;
        auto identity = elements_.userData(*guid);
        if (!identity || identity->featureUuid == Core::Uuid{}) continue;
        auto link = store_.syncLookup(e.key);
        if (!link || *link) continue;
        auto carriers = store_.acGuidsForFeature(identity->featureUuid);
        if (!carriers) continue;
        for (const auto& other : *carriers) {
            if (other == e.key) continue;
            const auto otherGuid = AcBridge::GuidDinText(other);
            if (!otherGuid || !elements_.exists(*otherGuid)) continue;
            auto otherIdentity = elements_.userData(*otherGuid);
            if (otherIdentity && otherIdentity->featureUuid == identity->featureUuid) {
                e.kind = std::string(JournalKind::kCopyIdentity);
                break;
            }
        }
    }
}

void SyncCoordinator::applyJournalEntries(FlushContext& ctx) {
    for (const auto& entry : ctx.entries) {
        EntryOutcome out;
        out.requeueKind = entry.kind;
        (void)applyEntry(ctx, entry, out);
        switch (out.fate) {
        case EntryFate::Dropped: ctx.dropped.insert(entry.key); break;
        case EntryFate::Kept: ctx.kept.emplace_back(entry, out.requeueKind); break;
        case EntryFate::Written:
            ctx.written.emplace_back(entry, out.requeueKind);
            if (out.relationsDirty) ctx.relationsDirty = true;
            if (!out.touchedLayer.empty()) ctx.touchedLayers.insert(out.touchedLayer);
            for (auto& r : out.rows) mergeJournalRow(ctx.journalRows, std::move(r));
            for (auto& c : out.changes) mergeChange(ctx.changes, std::move(c));
            if (out.counter) ++*out.counter;
            break;
        }
    }
}

void SyncCoordinator::recordOrphanRow(FlushContext& ctx, EntryOutcome& out,
                                      const std::optional<Store::LinkedFeatureRow>& row, std::string_view kind) {
    if (!row) return;
    recordRowChange(ctx, out, *row, [&] { return SyncJournal::makeOrphanJournalEntry(*row, kind, ctx.author); },
                    ChangeKind::Removed);
}

void SyncCoordinator::recordReshapedRow(FlushContext& ctx, EntryOutcome& out, const Store::LinkedFeatureRow& row,
                                        std::string_view kind) {
    out.relationsDirty = true;
    recordRowChange(ctx, out, row, [&] { return SyncJournal::makeReshapedJournalEntry(row, kind, ctx.author); },
                    ChangeKind::Geometry);
}

void SyncCoordinator::recordRowChange(FlushContext& ctx, EntryOutcome& out, const Store::LinkedFeatureRow& row,
                                      const std::function<Core::Result<Store::JournalRow>()>& make, ChangeKind change) {
    try {
        if (auto journalRow = make()) {
            journalRow->ts = ctx.time;
            out.rows.push_back(std::move(*journalRow));
        } else {
            ++counters_->journalFailures;
        }
    } catch (...) {
        ++counters_->journalFailures;
    }
    try {
        if (auto uuid = Core::Uuid::parse(row.featureUuid))
            out.changes.push_back({*uuid, row.layerName, change, static_cast<std::uint64_t>(row.generation)});
        else
            validation_.setNeedFullRun(true);
    } catch (...) {
        validation_.setNeedFullRun(true);
    }
}

void SyncCoordinator::writeCachedCalc(const std::string& key, const Core::Uuid& feature) {
    const auto it = calcCache_.find(key);
    if (it == calcCache_.end() || it->second.empty()) return;
    if (!store_.writeCalc(feature.toString(), Calc::toJson(it->second))) ++counters_->storeWriteErrors;
}

Core::Status SyncCoordinator::applyEntry(FlushContext& ctx, const Store::PendingChange& entry, EntryOutcome& out) {
    SyncElement element;
    element.key = entry.key;
    const std::string_view kind = entry.kind;
    if (kind == JournalKind::kOrphan || kind == JournalKind::kReclassify) out.relationsDirty = true;
    if (kind == JournalKind::kOrphan) {
        element.present = false;
        forgetOwnChange(entry.key);
    } else {
        const auto guid = AcBridge::GuidDinText(entry.key);
        if (!guid) {
            ++counters_->readErrors;
            out.fate = EntryFate::Dropped;
            return {};
        }
        if (auto read = readElementForSync(*guid, ctx.zoneTypes, element, ctx.subzoneTypes); !read) {
            ++counters_->readErrors;
            // An element of a kind the store does not hold never will be; anything else may read next time.
            out.fate = read.error().code == Core::ErrorCode::Invalid ? EntryFate::Dropped : EntryFate::Kept;
            return {};
        }
        if (!element.present) forgetOwnChange(entry.key);
        else if (element.layer == kPlanSpatial) rememberPlanOutline(entry.key);
    }
    if (element.context) return {};
    if (element.layer == kPlanSpatial || element.layer == kLimitaIntravilanPropusa) ctx.planAreasDirty = true;

    if (element.present && kind == JournalKind::kCopyIdentity) {
        ++counters_->copiesSeen;
        if (auto copied = handleCopy(entry.key, element); !copied) {
            ++counters_->storeWriteErrors;
            out.fate = EntryFate::Kept;
            return {};
        }
        ++counters_->copiesGivenIdentity;
        // The copy carries its own identity now: should its row fail, it comes back as a change.
        out.requeueKind = std::string(JournalKind::kDirty);
    }

    auto written = store_.withSavepoint([&](Store::SqliteDb&) -> Core::Status {
        std::optional<Store::SyncLookupRow> link;
        if (auto found = store_.syncLookup(entry.key)) link = std::move(*found);
        else ++counters_->storeWriteErrors;

        Store::Sync::ElementView view;
        view.present = element.present;
        view.context = element.context;
        if (element.identity) view.featureUuid = element.identity->featureUuid;
        view.contentHash = element.contentHash;
        const Store::Sync::Decision decision = Store::Sync::decide(view, link);

        std::optional<Core::Model::Feature> feature;
        if (element.present && element.identity && element.identity->featureUuid != Core::Uuid{}) {
            feature.emplace(element.identity->featureUuid, element.layer, element.geometry, element.attributes,
                            decision.generation, element.contentHash);
            calcCache_[entry.key] = Calc::computeFields(calc_, *feature);
        }

        switch (decision.action) {
        case Store::Sync::Action::Nothing:
            if (feature) writeCachedCalc(entry.key, feature->uuid);
            out.counter = &ctx.unchanged;
            return {};
        case Store::Sync::Action::Update:
        case Store::Sync::Action::Create: {
            if (!feature) return Core::fail(Core::ErrorCode::State, "no feature to write", "SyncCoordinator::applyEntry");
            const std::string_view changeName = decision.action == Store::Sync::Action::Create ? "create"
                                                : kind == JournalKind::kReclassify             ? "classification"
                                                : kind == JournalKind::kDirtyAttrs             ? "attrs"
                                                                                               : "geometry";
            auto upsert = store_.upsertFromSync(*feature, entry.key,
                                                static_cast<std::int64_t>(element.identity->generation));
            if (!upsert) return Core::fail(std::move(upsert.error()));
            if (upsert->replacedRow) {
                out.relationsDirty = true;
                recordOrphanRow(ctx, out, upsert->replacedRow, kind);
            } else if (upsert->replacedRowUnreadable) {
                out.relationsDirty = true;
                ++counters_->journalFailures;
                validation_.setNeedFullRun(true);
            }
            for (const auto& left : upsert->reshaped) recordReshapedRow(ctx, out, left, kind);
            writeCachedCalc(entry.key, feature->uuid);
            out.touchedLayer = element.layer;
            const auto generation = static_cast<std::uint64_t>(upsert->generation);
            try {
                Store::JournalRow row;
                row.uuid = feature->uuid.toString();
                row.gen = upsert->generation;
                row.kind = std::string(changeName);
                row.new_blob = SyncJournal::payloadOf(feature->attributes, element.layer, kind, upsert->contentHash,
                                                      generation);
                row.author = ctx.author;
                row.ts = ctx.time;
                row.cause = std::string(kind);
                out.rows.push_back(std::move(row));
            } catch (...) {
                ++counters_->journalFailures;
            }
            if (changeName == "classification") validation_.setNeedFullRun(true);
            const ChangeKind change = changeName == "create"           ? ChangeKind::Created
                                      : changeName == "attrs"          ? ChangeKind::Attributes
                                      : changeName == "classification" ? ChangeKind::Classification
                                                                       : ChangeKind::Geometry;
            out.changes.push_back({feature->uuid, element.layer, change, generation});
            out.counter = decision.action == Store::Sync::Action::Create ? &ctx.inserted : &ctx.updated;
            return {};
        }
        case Store::Sync::Action::OrphanGone:
        case Store::Sync::Action::OrphanIdentityLost: {
            auto snapshot = store_.orphanRowSnapshot(entry.key);
            auto orphaned = store_.orphanFromSync(entry.key);
            if (!orphaned) return Core::fail(std::move(orphaned.error()));
            if (*orphaned) recordReshapedRow(ctx, out, **orphaned, kind);
            if (snapshot) {
                recordOrphanRow(ctx, out, *snapshot, kind);
            } else {
                ++counters_->journalFailures;
                validation_.setNeedFullRun(true);
            }
            calcCache_.erase(entry.key);
            if (decision.action == Store::Sync::Action::OrphanIdentityLost) {
                out.relationsDirty = true;
                out.counter = &ctx.orphanedLost;
            } else {
                out.counter = &ctx.orphanedGone;
            }
            return {};
        }
        }
        return {};
    });
    if (!written) {
        ++counters_->storeWriteErrors;
        out.fate = EntryFate::Kept;
        out.rows.clear();
        out.changes.clear();
        out.counter = nullptr;
        return written;
    }
    out.fate = EntryFate::Written;
    return {};
}

Core::Status SyncCoordinator::readElementForSync(const AcBridge::AcGuid& guid, const TypeResolver& zoneTypes,
                                                 SyncElement& out, const TypeResolver& subzoneTypes) {
    auto record = elements_.read(guid);
    if (!record) {
        // Gone only when the host says there is no such element; a refused read (a locked or
        // reserved element, a busy host) keeps the row, and the entry waits for the next flush.
        if (record.error().code == Core::ErrorCode::NotFound) {
            out.present = false;
            return {};
        }
        return Core::fail(std::move(record.error()));
    }
    out.present = true;
    out.context = record->context;
    if (record->userData) out.identity = std::move(record->userData);
    out.layer = std::move(record->layer);
    out.geometry = std::move(record->geometry);
    out.attributes = std::move(record->attributes);

    const auto secondary = Zonare::ColoaneSecundare(out.layer);
    if (!secondary.empty()) {
        const std::vector<std::string> columns(secondary.begin(), secondary.end());
        auto values = properties_.readAuthoredValues(guid, columns);
        if (!values) return Core::fail(std::move(values.error()));
        for (const auto& [name, value] : *values) out.attributes.set(name, value);
    }
    Zonare::AplicaAtribute(out.layer, out.attributes, zoneTypes, subzoneTypes);
    out.geometry = toWorldGeometry(out.geometry);
    out.contentHash = Store::FeatureHash::compute(out.geometry, out.attributes, out.layer);
    return {};
}

Core::Geom::Geometry SyncCoordinator::toWorldGeometry(const Core::Geom::Geometry& model) const {
    if (model.isEmpty()) return model;
    Core::Geom::Geometry world = model;
    for (auto& part : world.parts())
        for (auto& ring : part)
            for (auto& point : ring) point = geoRef_.modelToWorld(point);
    return world;
}

Core::Status SyncCoordinator::handleCopy(const std::string& key, SyncElement& element) {
    const auto guid = AcBridge::GuidDinText(key);
    if (!guid) return Core::fail(Core::ErrorCode::State, "bad ac_guid for _Copy", "SyncCoordinator::handleCopy");
    Core::UserData identity = element.identity.value_or(Core::UserData{});
    identity.featureUuid = Core::Uuid::random();
    identity.generation = 1;
    identity.schemaLayerId = element.layer;
    identity.contentHash = element.contentHash;
    if (auto set = elements_.setUserData(*guid, identity); !set) return set;
    element.identity = std::move(identity);
    return {};
}

}  // namespace QV::Addon::Svc
