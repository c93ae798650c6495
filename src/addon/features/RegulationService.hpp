#pragma once
// The plan's local regulation (RLU) and detailed regulation (RLUD) rows. The project file holds
// the master copy: one named add-on object per row ("Quorvia.RLU.<cod>", "Quorvia.RLUD.<cod>")
// whose content is the row's CBOR map, so the rows travel with the project and take part in
// Teamwork. The working store keeps a mirror of every row as a feature without geometry in the
// layer "RegulamentLocalUrbanism" or "RegulamentLocalUrbanismDetaliat".
//
// Nothing is cached: every read goes to the project's objects, so rows brought in by a Teamwork
// receive are seen at the next read. Writers chain the calls themselves: reserveRows, upsertRow,
// mirrorRowToStore once the write succeeded, and releaseRows in every case after the attempt.
// Main thread only; no locks. remirrorAllQuiet must not be re-entered.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/Error.hpp"
#include "store/RegulationRow.hpp"

namespace QV::AcBridge {
class IAddOnObjectStore;
}
namespace QV::Store {
class WorkingStore;
}

namespace QV::Addon::Svc {

class JournalService;

// What a rebuild of the mirror did, row by row.
struct RefacereRegulament {
    std::uint64_t inserate = 0;      // rows whose feature was new to the store
    std::uint64_t actualizate = 0;   // rows whose feature was rewritten
    std::uint64_t orfane = 0;        // features orphaned because their row is gone
    std::uint64_t neschimbate = 0;   // rows already in step
    friend bool operator==(const RefacereRegulament&, const RefacereRegulament&) = default;
};

// One row object that could not be decoded: its name and the decoder's message.
struct RandSarit {
    std::string obiect;
    std::string mesaj;
    friend bool operator==(const RandSarit&, const RandSarit&) = default;
};

// The rows read under one prefix, and the objects skipped because they do not decode.
struct RanduriCitite {
    std::vector<Store::RegulationRow> randuri;
    std::vector<RandSarit> sarite;
};

class RegulationService {
public:
    using Row = Store::RegulationRow;

    static constexpr std::string_view kRluPrefix = "Quorvia.RLU.";
    static constexpr std::string_view kRludPrefix = "Quorvia.RLUD.";
    static constexpr std::string_view kRluLayer = "RegulamentLocalUrbanism";
    static constexpr std::string_view kRludLayer = "RegulamentLocalUrbanismDetaliat";

    // The three must outlive the service. The journal is held for the writers that record their
    // own history; no operation here uses it. The working store is open only while a project is
    // open.
    RegulationService(AcBridge::IAddOnObjectStore& objects, JournalService& journal, Store::WorkingStore& store);

    // Called after a successful change of the store's mirror (a row mirrored or orphaned); set by
    // the owner directly. During remirrorAllQuiet it is called at most once, at the end.
    std::function<void()> onChanged;

    // The rows of every non-empty object whose name begins with the prefix, in the host's order.
    // An object that does not decode is skipped with a warning in the log naming it, so that one
    // damaged object cannot hide the others; only a failed listing fails the call.
    Core::Result<std::vector<Row>> rowsWithPrefix(std::string_view prefix);
    // The same, with the skipped objects named, for callers that report them.
    Core::Result<RanduriCitite> readRows(std::string_view prefix);
    Core::Result<std::vector<Row>> rluRows();
    Core::Result<std::vector<Row>> rludRows();
    // The first RLU row whose code equals `cod` byte for byte; code 9 "no RLU row for the given
    // cod" when none does. Detailed rows are never searched.
    Core::Result<Row> row(std::string_view cod);

    // Creates or replaces the row's object; never touches the store. Code 20 for an empty code.
    Core::Status upsertRow(const Row& row);
    // Deletes the row's object (a missing one is no error) and, while a store is open, orphans
    // the row's feature. Code 20 for an empty code.
    Core::Status removeRow(const Row& row);
    // Writes the row's feature into the store, one generation above the active one (1 when none);
    // never touches the objects. Succeeds without effect while no store is open.
    Core::Status mirrorRowToStore(const Row& row);
    // Teamwork reservation of the rows' objects; names without objects are skipped, and outside
    // Teamwork both succeed without effect.
    Core::Status reserveRows(const std::vector<Row>& rows);
    Core::Status releaseRows(const std::vector<Row>& rows);

    // Brings the store's two regulation layers in step with the objects: rows missing or changed
    // in the store are mirrored, features whose row is gone are orphaned. Never deletes a store
    // row. Code 9 while no store is open. A failure halfway keeps what was mirrored so far. While
    // any row object was skipped as undecodable nothing is orphaned: its feature cannot be told
    // from one whose row is really gone.
    Core::Result<RefacereRegulament> remirrorAll();
    // remirrorAll with onChanged called once at the end when anything changed, not per row.
    Core::Result<RefacereRegulament> remirrorAllQuiet();

    // A JSON array of {"attrs", "cod", "cut", "detailed", "pot"}, one object per row, in order.
    static nlohmann::json rowsJson(const std::vector<Row>& rows);

private:
    void notify();

    AcBridge::IAddOnObjectStore& objects_;
    JournalService& journal_;
    Store::WorkingStore& store_;
    bool quiet_ = false;
    bool changedWhileQuiet_ = false;
};

}  // namespace QV::Addon::Svc
