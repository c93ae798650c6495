// The crash campaign: a child process writes to a real work.gpkg and journal.sqlite the way the
// add-on does (sync flushes into the store with their journal rows staged in the same
// transaction and delivered to the journal after it, a flush reported failed tried again as the
// next flush would, journal batches alone, checkpoints written before a save and confirmed after
// it, restores from the checkpoint, the staged rows delivered whenever the files open) and dies
// at a random moment; or it writes on a disk that fails at random. After every round the files
// are reopened and checked:
//   - PRAGMA integrity_check is "ok" on both;
//   - every batch the child saw committed is there, whole; no batch is there in part;
//   - across both files, every store batch has its journal rows exactly once (in the journal, or
//     still staged in the store, or both only while the journal also records their delivery),
//     no journal row of a sync is without its store batch, and after the delivery that an
//     opening makes each is in the journal once and nothing is staged; no feature went past
//     generation 1 (a write retried after a failure that was kept writes nothing twice);
//   - the journal's seq runs from 1 without a gap;
//   - the checkpoint on disk holds exactly the journal's rows it covers, a restore from it into
//     the journal changes nothing, and a restore into an emptied copy gives the same rows back.
// The round counts come from QV_CRASH_ROUNDS and QV_DISK_ROUNDS (50 and 30 by default; the long
// campaign runs 1000), the seed from QV_CRASH_SEED.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "reliability/FaultyDisk.hpp"
#include "store/FeatureHash.hpp"
#include "store/Journal.hpp"
#include "store/JournalOutbox.hpp"
#include "store/SyncDecision.hpp"
#include "store/WorkingStore.hpp"
#include "support/TestSupport.hpp"

namespace QV::Reliability {
namespace {

using Store::Journal;
using Store::JournalRow;
using Store::WorkingStore;

enum Op : char { kSync = 's', kJournal = 'j', kCheckpoint = 'c', kRestore = 'r', kDeliver = 'd' };

// One report from the child: written with one write(2) each, so it arrives whole or not at all.
struct Report {
    char tag = 0;  // 'O' both files open, 'B' begun, 'E' ended well, 'F' failed
    char op = 0;
    std::int32_t code = 0;  // F: the error's native code (-1 without one)
    std::int64_t id = 0;    // the batch id; for a checkpoint, the covered seq
    std::int64_t n = 0;     // rows in the batch
    bool clearError = true; // F: code 2 (SQLite), a message, and an I/O or disk-full result
};

std::uint64_t envNumber(const char* name, std::uint64_t fallback) {
    const char* v = std::getenv(name);
    if (!v || !*v) return fallback;
    return std::strtoull(v, nullptr, 10);
}

// The feature of batch `id`, number `i` of `n`: its UUID carries all three.
Core::Uuid campaignUuid(std::int64_t id, int i, int n) {
    std::array<std::uint8_t, 16> b{};
    for (int k = 0; k < 6; ++k) b[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(id >> (8 * (5 - k)));
    b[6] = 0x40;
    b[7] = 0xcc;
    b[8] = 0x80;
    b[9] = 0xcc;
    b[10] = static_cast<std::uint8_t>(i >> 8);
    b[11] = static_cast<std::uint8_t>(i);
    b[12] = static_cast<std::uint8_t>(n >> 8);
    b[13] = static_cast<std::uint8_t>(n);
    b[14] = 0xcc;
    b[15] = 0xcc;
    return Core::Uuid::fromBytes(b);
}

struct CampaignId {
    std::int64_t id;
    int n;
};
std::optional<CampaignId> campaignIdOf(std::string_view text) {
    auto u = Core::Uuid::parse(text);
    if (!u) return std::nullopt;
    const auto& b = u->bytes();
    if (b[7] != 0xcc || b[9] != 0xcc || b[14] != 0xcc || b[15] != 0xcc) return std::nullopt;
    std::int64_t id = 0;
    for (int k = 0; k < 6; ++k) id = (id << 8) | b[static_cast<std::size_t>(k)];
    return CampaignId{id, (b[12] << 8) | b[13]};
}

std::string elementGuid(std::int64_t id, int i) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "0a1b2c3d-0000-4000-8000-%012llx",
                  static_cast<unsigned long long>(id * 64 + i));
    return buf;
}

Core::Model::Feature campaignFeature(std::int64_t id, int i, int n) {
    Core::Model::AttributeMap attrs;
    attrs.set("Cod_ZF", "L1a");
    const double x = static_cast<double>(id % 1000) * 50.0 + i * 5.0;
    auto geom = Core::Geom::Geometry::fromRings({{{x, 0}, {x + 4, 0}, {x + 4, 4}, {x, 4}, {x, 0}}});
    auto hash = Store::FeatureHash::compute(geom, attrs, "ZFPropusa");
    return Core::Model::Feature(campaignUuid(id, i, n), "ZFPropusa", std::move(geom), std::move(attrs), 1, hash);
}

// The journal row of a sync's feature: its cause "cs:<batch>:<rows>" names the store batch.
JournalRow syncRow(std::int64_t id, int i, int n, std::int64_t generation) {
    JournalRow r;
    r.uuid = campaignUuid(id, i, n).toString();
    r.gen = generation;
    r.kind = "create";
    r.new_blob.assign(64 + static_cast<std::size_t>(i), static_cast<std::uint8_t>(id + i));
    r.author = R"({"display":"Ana Pop","tw":null,"machine":""})";
    r.ts = "2025-03-01T10:00:00Z";
    r.cause = "cs:" + std::to_string(id) + ":" + std::to_string(n);
    return r;
}

std::vector<JournalRow> journalBatch(std::int64_t id, int n, std::mt19937_64& rng) {
    std::vector<JournalRow> rows;
    for (int i = 0; i < n; ++i) {
        JournalRow r;
        r.uuid = campaignUuid(id, i, n).toString();
        r.gen = 1;
        r.kind = "geometry";
        r.new_blob.assign(static_cast<std::size_t>(rng() % 3000), static_cast<std::uint8_t>(id + i));
        r.author = R"({"display":"Ana Pop","tw":null,"machine":""})";
        r.ts = "2025-03-01T10:00:00Z";
        r.cause = "cc:" + std::to_string(id) + ":" + std::to_string(n);
        rows.push_back(std::move(r));
    }
    return rows;
}

const Core::Uuid& projectGuid() {
    static const Core::Uuid g = *Core::Uuid::parse("5b0c1d2e-3f40-4a51-8b62-7c8d9eaf0b1c");
    return g;
}

std::optional<std::vector<std::uint8_t>> readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Stands in for the host saving the project: the payload lands whole or not at all.
bool writeFileAtomically(const std::filesystem::path& p, std::span<const std::uint8_t> bytes) {
    const auto tmp = p.string() + ".tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    const bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok || ::rename(tmp.c_str(), p.c_str()) != 0) return false;
    const int dir = ::open(p.parent_path().c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        (void)::fsync(dir);
        ::close(dir);
    }
    return true;
}

struct Paths {
    std::filesystem::path storeDir, journal, checkpoint;
    explicit Paths(const std::filesystem::path& root)
        : storeDir(root / "store"), journal(root / "journal.sqlite"), checkpoint(root / "checkpoint.bin") {}
};

// ---- the child ----

class Writer {
public:
    Writer(int fd, const Paths& paths, std::uint64_t seed, std::int64_t firstId)
        : fd_(fd), paths_(paths), rng_(seed), nextId_(firstId) {}

    // Runs `ops` operations (0: until killed), `opened` once both files are open. Exits the process.
    [[noreturn]] void run(std::uint64_t ops, const std::function<void()>& opened = {}) {
        if (!store_.openDir(paths_.storeDir) || !journal_.open(paths_.journal) ||
            !journal_.setProjectGuid(projectGuid()))
            ::_exit(10);
        report({'O', 0, 0, 0, 0, true});
        if (opened) opened();
        deliver();  // what an earlier child staged and could not deliver
        for (std::uint64_t k = 0; ops == 0 || k < ops; ++k) {
            const auto pick = rng_() % 10;
            if (pick < 4) syncFlush();
            else if (pick < 7) journalOnly();
            else if (pick < 9) checkpoint();
            else restore();
        }
        store_.close();
        journal_.close();
        ::_exit(0);
    }

private:
    void report(const Report& r) {
        if (::write(fd_, &r, sizeof r) != static_cast<ssize_t>(sizeof r)) ::_exit(20);
    }
    void begun(Op op, std::int64_t id, std::int64_t n) { report({'B', op, 0, id, n, true}); }
    void ended(Op op, std::int64_t id, std::int64_t n) { report({'E', op, 0, id, n, true}); }
    void failed(Op op, std::int64_t id, std::int64_t n, const Core::Error& e) {
        const int native = e.nativeCode.value_or(-1);
        const int primary = native & 0xff;
        const bool clear = e.code == Core::ErrorCode::Sqlite && !e.message.empty() &&
                           (primary == SQLITE_IOERR || primary == SQLITE_FULL);
        report({'F', op, native, id, n, clear});
    }

    // The sync flush: one store batch of savepoints with the batch's journal rows staged in it,
    // then the delivery of the staged rows to the journal. A flush reported failed is tried again
    // as the next flush would: each feature compared with the store first, so that a batch the
    // disk kept although its commit was reported failed is not written (nor journalled) twice.
    void syncFlush() {
        const std::int64_t id = nextId_++;
        const int n = 1 + static_cast<int>(rng_() % 6);
        for (int attempt = 0; attempt < 3; ++attempt) {
            begun(kSync, id, n);
            auto written = syncBatch(id, n);
            if (!written) {
                failed(kSync, id, n, written.error());
                continue;
            }
            ended(kSync, id, *written);  // the rows this attempt wrote: none when an earlier one was kept
            break;
        }
        deliver();
    }

    Core::Result<std::int64_t> syncBatch(std::int64_t id, int n) {
        if (auto b = store_.beginBatch(); !b) return std::unexpected(b.error());
        std::vector<JournalRow> rows;
        for (int i = 0; i < n; ++i) {
            auto s = store_.withSavepoint([&](Store::SqliteDb&) -> Core::Status {
                auto feature = campaignFeature(id, i, n);
                auto link = store_.syncLookup(elementGuid(id, i));
                if (!link) return std::unexpected(link.error());
                Store::Sync::ElementView view;
                view.present = true;
                view.featureUuid = feature.uuid;
                view.contentHash = feature.contentHash;
                const auto decision = Store::Sync::decide(view, *link);
                if (decision.action == Store::Sync::Action::Nothing) return {};
                feature.generation = decision.generation;
                auto out = store_.upsertFromSync(feature, elementGuid(id, i), 1);
                if (!out) return std::unexpected(out.error());
                rows.push_back(syncRow(id, i, n, out->generation));
                return {};
            });
            if (!s) {
                store_.rollbackBatch();
                return std::unexpected(s.error());
            }
        }
        if (auto staged = Store::stageJournalRows(store_, rows); !staged) {
            store_.rollbackBatch();
            return std::unexpected(staged.error());
        }
        if (auto c = store_.commitBatch(); !c) return std::unexpected(c.error());
        return static_cast<std::int64_t>(rows.size());
    }

    void deliver() {
        begun(kDeliver, 0, 0);
        auto d = Store::deliverJournalOutbox(store_, journal_);
        if (!d) return failed(kDeliver, 0, 0, d.error());
        ended(kDeliver, static_cast<std::int64_t>(*d), 0);
    }

    void journalOnly() {
        const std::int64_t id = nextId_++;
        const int n = 1 + static_cast<int>(rng_() % 40);
        auto rows = journalBatch(id, n, rng_);
        begun(kJournal, id, n);
        if (auto j = journal_.appendBatch(rows); !j) return failed(kJournal, id, n, j.error());
        ended(kJournal, id, n);
    }

    void checkpoint() {
        begun(kCheckpoint, 0, 0);
        std::vector<std::uint8_t> previous = readFile(paths_.checkpoint).value_or(std::vector<std::uint8_t>{});
        auto cp = journal_.checkpointSegment(previous);
        if (!cp) return failed(kCheckpoint, 0, 0, cp.error());
        if (cp->payload.empty() || cp->segments.empty()) return ended(kCheckpoint, 0, 0);
        if (!writeFileAtomically(paths_.checkpoint, cp->payload)) ::_exit(21);
        if (auto c = journal_.confirmCheckpoint(*cp); !c) return failed(kCheckpoint, cp->coveredSeq, 0, c.error());
        ended(kCheckpoint, cp->coveredSeq, 0);
    }

    void restore() {
        begun(kRestore, 0, 0);
        auto bytes = readFile(paths_.checkpoint);
        if (!bytes) return ended(kRestore, 0, 0);
        auto r = journal_.restore(*bytes);
        if (!r) return failed(kRestore, 0, 0, r.error());
        ended(kRestore, r->ownInserted, 0);
    }

    int fd_;
    const Paths& paths_;
    std::mt19937_64 rng_;
    std::int64_t nextId_;
    WorkingStore store_;
    Journal journal_;
};

// ---- the parent's checks ----

struct Tally {
    std::uint64_t rounds = 0, killedInsideWrite = 0, writesEnded = 0, writesFailed = 0, unclearErrors = 0,
                  failedButKept = 0, violations = 0, stagedAtCheck = 0, deliveredButStaged = 0;
    std::set<std::int64_t> committedStore, committedJournal;  // seen ended, over all rounds
    std::set<std::int64_t> failedStore, failedJournal;        // seen failed
    std::int64_t checkpointCovered = 0;
};

// Counts a broken promise and fails the test with what was seen; an expression, so that
// `return QV_VIOLATION(...)` ends a check early.
#define QV_VIOLATION(tally, what) \
    (++(tally).violations, [&] { ADD_FAILURE() << "round " << (tally).rounds << ": " << what; }())

std::vector<std::string> textRows(Store::SqliteDb& db, std::string_view sql) {
    std::vector<std::string> out;
    auto st = db.prepare(sql);
    if (!st) return {"prepare failed: " + st.error().message};
    while (true) {
        auto r = st->step();
        if (!r) return {"step failed: " + r.error().message};
        if (!*r) break;
        out.emplace_back(st->columnText(0));
    }
    return out;
}

std::vector<JournalRow> historyRows(Store::SqliteDb& db, std::int64_t upToSeq) {
    std::vector<JournalRow> out;
    auto st = db.prepare(
        "SELECT seq, uuid, gen, kind, old_blob, new_blob, author, ts, cause FROM qv_history WHERE seq <= ?1 ORDER BY seq");
    if (!st || !st->bindInt64(1, upToSeq)) return out;
    while (true) {
        auto r = st->step();
        if (!r || !*r) break;
        JournalRow row;
        row.seq = st->columnInt64(0);
        row.uuid = st->columnText(1);
        row.gen = st->columnInt64(2);
        row.kind = st->columnText(3);
        auto o = st->columnBlob(4);
        row.old_blob.assign(o.begin(), o.end());
        auto nb = st->columnBlob(5);
        row.new_blob.assign(nb.begin(), nb.end());
        row.author = st->columnText(6);
        row.ts = st->columnText(7);
        row.cause = st->columnText(8);
        out.push_back(std::move(row));
    }
    return out;
}

// The own rows a checkpoint payload holds, in seq order.
Core::Result<std::vector<JournalRow>> checkpointRows(std::span<const std::uint8_t> payload, const std::string& instance) {
    auto cp = Journal::decodeCheckpoint(payload, "campaign");
    if (!cp) return std::unexpected(cp.error());
    std::vector<JournalRow> rows;
    for (const auto& stream : cp->streams) {
        if (stream.instanceId != instance) continue;
        for (const auto& seg : stream.segments) {
            auto raw = Journal::inflate(seg.data, seg.rawSize, "campaign");
            if (!raw) return std::unexpected(raw.error());
            auto part = Journal::decodeRows(*raw, "campaign");
            if (!part) return std::unexpected(part.error());
            rows.insert(rows.end(), part->begin(), part->end());
        }
    }
    return rows;
}

void checkFiles(const Paths& paths, const std::filesystem::path& scratch, Tally& t) {
    WorkingStore store;
    Journal journal;
    if (auto s = store.openDir(paths.storeDir); !s) return QV_VIOLATION(t, "store does not open: " << s.error().message);
    if (auto j = journal.open(paths.journal); !j) return QV_VIOLATION(t, "journal does not open: " << j.error().message);
    auto& sdb = *store.connection();
    auto& jdb = *journal.connection();

    if (auto r = textRows(sdb, "PRAGMA integrity_check"); r != std::vector<std::string>{"ok"})
        QV_VIOLATION(t, "store integrity: " << (r.empty() ? "" : r.front()));
    if (auto r = textRows(jdb, "PRAGMA integrity_check"); r != std::vector<std::string>{"ok"})
        QV_VIOLATION(t, "journal integrity: " << (r.empty() ? "" : r.front()));

    // Store batches: whole or absent; every committed one there.
    std::map<std::int64_t, std::pair<int, int>> storeBatches;  // id -> (rows seen, rows declared)
    for (const auto& u : textRows(sdb, "SELECT feature_uuid FROM qv_features")) {
        if (auto c = campaignIdOf(u)) {
            auto& [seen, declared] = storeBatches[c->id];
            ++seen;
            declared = c->n;
        }
    }
    std::int64_t links = 0;
    if (auto st = sdb.prepare("SELECT count(*) FROM qv_features f JOIN qv_link l ON l.feature_uuid = f.feature_uuid");
        st && st->step().value_or(false))
        links = st->columnInt64(0);
    std::int64_t storeRows = 0;
    for (const auto& [id, sd] : storeBatches) {
        storeRows += sd.first;
        if (sd.first != sd.second) QV_VIOLATION(t, "store batch " << id << " in part: " << sd.first << " of " << sd.second);
        if (t.failedStore.contains(id) && !t.committedStore.contains(id)) ++t.failedButKept;
    }
    if (links != storeRows) QV_VIOLATION(t, "store links " << links << " for " << storeRows << " features");
    for (auto id : t.committedStore)
        if (!storeBatches.contains(id)) QV_VIOLATION(t, "committed store batch " << id << " lost");

    // Across both files: each store batch's journal rows, once, in the journal or staged.
    const auto syncRowsOf = [](Store::SqliteDb& db, std::string_view table) {
        std::map<std::int64_t, std::int64_t> out;
        auto st = db.prepare("SELECT cause, count(*) FROM " + std::string(table) + " WHERE cause LIKE 'cs:%' GROUP BY cause");
        if (!st) return out;
        while (st->step().value_or(false)) {
            const std::string cause(st->columnText(0));
            out[std::stoll(cause.substr(3, cause.find(':', 3) - 3))] += st->columnInt64(1);
        }
        return out;
    };
    const auto checkAcross = [&](bool delivered) {
        const auto inJournal = syncRowsOf(jdb, "qv_history");
        const auto staged = syncRowsOf(sdb, "qv_journal_outbox");
        for (const auto& [id, sd] : storeBatches) {
            const auto j = inJournal.contains(id) ? inJournal.at(id) : 0;
            const auto o = staged.contains(id) ? staged.at(id) : 0;
            const bool once = delivered ? (j == sd.second && o == 0)
                                        : ((j == sd.second) != (o == sd.second) || (j == sd.second && o == sd.second)) &&
                                              (j == 0 || j == sd.second) && (o == 0 || o == sd.second);
            if (!once)
                QV_VIOLATION(t, "store batch " << id << " of " << sd.second << " rows has " << j << " in the journal and "
                                               << o << " staged" << (delivered ? " after the delivery" : ""));
        }
        for (const auto& [id, j] : inJournal)
            if (!storeBatches.contains(id)) QV_VIOLATION(t, "journal rows of sync " << id << " without its store batch");
        for (const auto& [id, o] : staged)
            if (!storeBatches.contains(id)) QV_VIOLATION(t, "staged rows of sync " << id << " without its store batch");
    };
    checkAcross(false);
    // A row both in the journal and staged is one whose delivery the journal records.
    if (auto st = sdb.prepare("SELECT DISTINCT batch_id FROM qv_journal_outbox")) {
        while (st->step().value_or(false)) {
            const std::string batch(st->columnText(0));
            auto seen = jdb.prepare("SELECT count(*) FROM qv_journal_deliveries WHERE delivery_id = ?1");
            if (seen && seen->bindText(1, batch) && seen->step().value_or(false) && seen->columnInt64(0) > 0)
                ++t.deliveredButStaged;
        }
    }
    if (auto staged = Store::stagedJournalRows(store); staged && *staged > 0) ++t.stagedAtCheck;
    if (auto d = Store::deliverJournalOutbox(store, journal); !d) QV_VIOLATION(t, "delivery on opening failed: " << d.error().message);
    checkAcross(true);
    if (auto r = textRows(sdb, "SELECT count(*) FROM qv_journal_outbox"); r != std::vector<std::string>{"0"})
        QV_VIOLATION(t, "rows still staged after the delivery");
    if (auto r = textRows(sdb, "SELECT count(*) FROM qv_features WHERE qv_gen <> 1"); r != std::vector<std::string>{"0"})
        QV_VIOLATION(t, "features written twice: " << (r.empty() ? "" : r.front()));

    // Journal batches, the same way, and the seq without gaps.
    std::map<std::int64_t, std::pair<std::int64_t, std::int64_t>> journalBatches;
    if (auto st = jdb.prepare("SELECT cause, count(*) FROM qv_history WHERE cause LIKE 'cc:%' GROUP BY cause")) {
        while (st->step().value_or(false)) {
            std::string cause(st->columnText(0));
            const auto colon = cause.find(':', 3);
            const std::int64_t id = std::stoll(cause.substr(3, colon - 3));
            journalBatches[id] = {st->columnInt64(1), std::stoll(cause.substr(colon + 1))};
        }
    }
    for (const auto& [id, jd] : journalBatches) {
        if (jd.first != jd.second) QV_VIOLATION(t, "journal batch " << id << " in part: " << jd.first << " of " << jd.second);
        if (t.failedJournal.contains(id)) ++t.failedButKept;
    }
    for (auto id : t.committedJournal)
        if (!journalBatches.contains(id)) QV_VIOLATION(t, "committed journal batch " << id << " lost");
    if (auto st = jdb.prepare("SELECT count(*), coalesce(min(seq), 1), coalesce(max(seq), 0) FROM qv_history");
        st && st->step().value_or(false)) {
        if (st->columnInt64(1) != 1 || st->columnInt64(0) != st->columnInt64(2))
            QV_VIOLATION(t, "journal seq has a gap: " << st->columnInt64(0) << " rows up to " << st->columnInt64(2));
    }

    // The checkpoint: the rows it covers are the journal's own, and restoring from it is sound.
    auto payload = readFile(paths.checkpoint);
    if (!payload) {
        if (t.checkpointCovered > 0) QV_VIOLATION(t, "confirmed checkpoint file missing");
        return;
    }
    auto instance = journal.meta("journal_instance_id");
    if (!instance || instance->empty()) return QV_VIOLATION(t, "journal has no instance id");
    auto cpRows = checkpointRows(*payload, *instance);
    if (!cpRows) return QV_VIOLATION(t, "checkpoint unreadable: " << cpRows.error().message);
    const std::int64_t covered = cpRows->empty() ? 0 : cpRows->back().seq;
    if (covered < t.checkpointCovered)
        QV_VIOLATION(t, "checkpoint covers " << covered << ", confirmed " << t.checkpointCovered);
    if (historyRows(jdb, covered) != *cpRows) QV_VIOLATION(t, "checkpoint rows differ from the journal's");

    const auto before = historyRows(jdb, INT64_MAX);
    auto again = journal.restore(*payload);
    if (!again) {
        QV_VIOLATION(t, "restore into the journal failed: " << again.error().message);
    } else if (again->ownInserted != 0 || !again->droppedOwnSeqs.empty() || historyRows(jdb, INT64_MAX) != before) {
        QV_VIOLATION(t, "restore into the full journal changed it");
    }
    journal.close();
    store.close();

    // Restore into a copy whose history is gone: the covered rows come back as they were.
    std::filesystem::remove_all(scratch);
    std::filesystem::create_directories(scratch);
    const auto copy = scratch / "journal.sqlite";
    std::filesystem::copy_file(paths.journal, copy);
    {
        auto raw = Store::SqliteDb::open(copy, Store::SqliteDb::OpenMode::ReadWrite);
        if (!raw || !raw->exec("DELETE FROM qv_history; DELETE FROM qv_journal_imports; DELETE FROM sqlite_sequence"))
            return QV_VIOLATION(t, "cannot empty the copy");
    }
    Journal emptied;
    if (auto o = emptied.open(copy); !o) return QV_VIOLATION(t, "copy does not open: " << o.error().message);
    auto restored = emptied.restore(*payload);
    if (!restored) return QV_VIOLATION(t, "restore into an empty journal failed: " << restored.error().message);
    if (historyRows(*emptied.connection(), INT64_MAX) != *cpRows)
        QV_VIOLATION(t, "restore into an empty journal gave other rows");
}

// Folds a round's reports into the tally; answers whether the last write was cut off.
bool absorb(const std::vector<Report>& reports, Tally& t) {
    bool open = false;
    for (const auto& r : reports) {
        if (r.tag == 'B') {
            open = true;
            continue;
        }
        open = false;
        if (r.tag == 'E') {
            ++t.writesEnded;
            if (r.op == kSync) {
                // A retry that found the whole batch there: the failed attempt was kept.
                if (r.n == 0 && t.failedStore.contains(r.id)) ++t.failedButKept;
                t.committedStore.insert(r.id);
            }
            if (r.op == kJournal) t.committedJournal.insert(r.id);
            if (r.op == kCheckpoint && r.id > t.checkpointCovered) t.checkpointCovered = r.id;
        } else if (r.tag == 'F') {
            ++t.writesFailed;
            if (!r.clearError) {
                ++t.unclearErrors;
                QV_VIOLATION(t, "op '" << r.op << "' failed without a clear disk error (native " << r.code << ")");
            }
            if (r.op == kSync) t.failedStore.insert(r.id);
            if (r.op == kJournal) t.failedJournal.insert(r.id);
        }
    }
    return open;
}

std::vector<Report> drain(int fd) {
    std::vector<Report> out;
    Report r;
    while (::read(fd, &r, sizeof r) == static_cast<ssize_t>(sizeof r)) out.push_back(r);
    return out;
}

enum class Mode { Kill, FailingDisk };

Tally runCampaign(Mode mode, std::uint64_t rounds, std::uint64_t seed) {
    QV::Test::TempDir dir;
    QV::Test::ScopedEnv dataRoot{"QV_DATA_ROOT", dir.path().string()};
    std::mt19937_64 rng(seed);
    Tally t;
    // A fresh project every kProjectRounds rounds keeps the checks' cost per round flat.
    constexpr std::uint64_t kProjectRounds = 100;
    for (std::uint64_t round = 0; round < rounds; ++round) {
        t.rounds = round + 1;
        const Paths paths(dir.path() / ("project-" + std::to_string(round / kProjectRounds)));
        if (round % kProjectRounds == 0) {
            if (round > 0) {
                std::filesystem::remove_all(dir.path() / ("project-" + std::to_string(round / kProjectRounds - 1)));
                std::printf("  after %llu rounds: kills inside a write %llu, writes ended %llu, failed %llu, "
                            "unclear errors %llu, violations %llu\n",
                            static_cast<unsigned long long>(round), static_cast<unsigned long long>(t.killedInsideWrite),
                            static_cast<unsigned long long>(t.writesEnded), static_cast<unsigned long long>(t.writesFailed),
                            static_cast<unsigned long long>(t.unclearErrors), static_cast<unsigned long long>(t.violations));
                std::fflush(stdout);
            }
            t.committedStore.clear();
            t.committedJournal.clear();
            t.failedStore.clear();
            t.failedJournal.clear();
            t.checkpointCovered = 0;
        }
        int fds[2];
        if (::pipe(fds) != 0) {
            ADD_FAILURE() << "pipe";
            break;
        }
        const std::uint64_t childSeed = rng();
        const auto firstId = static_cast<std::int64_t>(round + 1) * 100000;
        const pid_t pid = ::fork();
        if (pid < 0) {
            ADD_FAILURE() << "fork";
            break;
        }
        if (pid == 0) {
            ::close(fds[0]);
            Writer writer(fds[1], paths, childSeed, firstId);
            if (mode == Mode::FailingDisk) {
                if (!installFaultyDisk()) ::_exit(30);
                writer.run(30, [&] { armFaultyDisk(static_cast<unsigned>(5 + childSeed % 40), childSeed); });
            }
            writer.run(0);
        }
        ::close(fds[1]);
        int status = 0;
        std::vector<Report> reports;
        if (mode == Mode::Kill) {
            // Mostly the delay counts from the moment both files are open, so that the kills land
            // among the writes however slow the machine; one round in ten it counts from the fork
            // and may cut the opening short.
            if (rng() % 10 != 0) {
                Report opened;
                if (::read(fds[0], &opened, sizeof opened) == static_cast<ssize_t>(sizeof opened))
                    reports.push_back(opened);
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500 + rng() % 40'000));
            ::kill(pid, SIGKILL);
        }
        for (const auto& r : drain(fds[0])) reports.push_back(r);
        ::close(fds[0]);
        ::waitpid(pid, &status, 0);
        if (mode == Mode::Kill) {
            if (!WIFSIGNALED(status)) QV_VIOLATION(t, "child ended before the kill, status " << status);
        } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            QV_VIOLATION(t, "child did not finish, status " << status);
        }
        if (absorb(reports, t)) ++t.killedInsideWrite;
        checkFiles(paths, dir.path() / "scratch", t);
        if (t.violations > 20) break;
    }
    return t;
}

TEST(CrashCampaign, killedWritersLeaveWholeBatchesAndASoundCheckpoint) {
    const auto rounds = envNumber("QV_CRASH_ROUNDS", 50);
    const auto seed = envNumber("QV_CRASH_SEED", 20241);
    const Tally t = runCampaign(Mode::Kill, rounds, seed);
    std::printf("crash campaign (SIGKILL, seed %llu): rounds %llu, kills inside a write %llu, writes ended %llu, "
                "rounds ending with journal rows staged in the store %llu (of which delivered, not yet forgotten "
                "%llu), violations %llu\n",
                static_cast<unsigned long long>(seed), static_cast<unsigned long long>(t.rounds),
                static_cast<unsigned long long>(t.killedInsideWrite), static_cast<unsigned long long>(t.writesEnded),
                static_cast<unsigned long long>(t.stagedAtCheck), static_cast<unsigned long long>(t.deliveredButStaged),
                static_cast<unsigned long long>(t.violations));
    EXPECT_EQ(t.rounds, rounds);
    EXPECT_EQ(t.violations, 0u);
    // The delays must land inside writes, not only between them, for the campaign to mean much.
    EXPECT_GT(t.killedInsideWrite, rounds / 4);
}

TEST(CrashCampaign, aFailingDiskGivesClearErrorsAndLosesNothingCommitted) {
    const auto rounds = envNumber("QV_DISK_ROUNDS", 30);
    const auto seed = envNumber("QV_CRASH_SEED", 20241);
    const Tally t = runCampaign(Mode::FailingDisk, rounds, seed);
    std::printf("crash campaign (failing disk, seed %llu): rounds %llu, writes ended %llu, failed with a clear "
                "error %llu, unclear errors %llu, failed writes kept whole %llu, rounds ending with journal rows "
                "staged in the store %llu (of which delivered, not yet forgotten %llu), violations %llu\n",
                static_cast<unsigned long long>(seed), static_cast<unsigned long long>(t.rounds),
                static_cast<unsigned long long>(t.writesEnded),
                static_cast<unsigned long long>(t.writesFailed - t.unclearErrors),
                static_cast<unsigned long long>(t.unclearErrors), static_cast<unsigned long long>(t.failedButKept),
                static_cast<unsigned long long>(t.stagedAtCheck), static_cast<unsigned long long>(t.deliveredButStaged),
                static_cast<unsigned long long>(t.violations));
    EXPECT_EQ(t.rounds, rounds);
    EXPECT_EQ(t.violations, 0u);
    EXPECT_GT(t.writesFailed, rounds);  // the disk did fail, many times
}

}  // namespace
}  // namespace QV::Reliability
