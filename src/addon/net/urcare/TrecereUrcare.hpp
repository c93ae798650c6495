#pragma once
// One upload pass: brings the plans service's copy of a plan up to date with the plan's current
// elements. Each element's (c, s, p) is compared with this computer's upload cache; only new or
// changed elements, style changes, sentence changes and deletions travel, in pieces of at most
// 500 records and 2 MiB, and every piece the service accepts is recorded in the cache in one
// transaction. A large deletion waits for the user's confirmation. The pass blocks on each request
// and runs on the upload service's worker thread.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "addon/net/PlanuriClient.hpp"
#include "addon/net/urcare/BazaUrcare.hpp"
#include "addon/net/urcare/PayloadUrcare.hpp"
#include "addon/net/urcare/StareUrcare.hpp"

namespace QV::Store {
class SqliteDb;
}

namespace QV::Core::Nimbara {

// The bounds of one piece: records, and bytes as `MarimeJson` measures them.
inline constexpr std::size_t kInregistrariPeBucata = 500;
inline constexpr std::size_t kOctetiPeBucata = 2'097'152;
// Deletions are held back when there are more than this many and they are more than half the
// cached rows, until the user confirms them.
inline constexpr std::uint64_t kPragStergeri = 50;

// What one pass has to send; every list in byte order of the ids.
struct Schimbari {
    std::vector<std::string> whole;       // new elements, or a changed content digest
    std::vector<std::string> stil;        // style changed only (or style and sentences, see below)
    std::vector<std::string> propozitii;  // sentences changed only
    std::vector<std::string> sterge;      // cached ids the plan no longer has
    bool stergeriOprite = false;
    std::uint64_t numarStergeriOprite = 0;
    // Elements whose style and sentences both changed: an element goes into one list per pass, so
    // these send their style now and their sentences in the pass that follows at once.
    std::uint64_t propozitiiAmanate = 0;
    friend bool operator==(const Schimbari&, const Schimbari&) = default;
};

// What the pass takes of the prepared send (the element map travels beside it).
struct PregatireTrecere {
    std::string planId;
    std::string numeProiect;
    bool teamwork = false;
    std::string autor;  // the Teamwork user; sent only for a Teamwork project
    bool confirmaStergeri = false;
};

struct OptiuniTrecere {
    // Consecutive passes that ended without connection before this one (for the back-off).
    int faraLegatura = 0;
    // Raised from another thread to stop between pieces; read once before each piece.
    const std::atomic<bool>* opreste = nullptr;
    // (items sent, items in total), on the pass's thread after each accepted piece.
    std::function<void(std::uint64_t, std::uint64_t)> progres;
    // A new pass identifier per call; empty: a random version-4 UUID.
    std::function<std::string()> idTrecere;
};

// Runs one pass. The result's state is "LaZi" only when nothing is left to send; "Intrebare" when
// deletions wait for the user; "Urca" when the stop flag ended it early, or with `maiUrmeaza` set
// (and a delay of 0) when sentence updates were deferred, so that the caller runs the next pass at
// once; any other state comes from the service's answer (`RezultatDinFel`). The cache keeps every
// accepted piece, whatever the end.
RezultatTrecere TrecereUrcare(const PregatireTrecere& pregatire, const HartaElemente& elemente, Store::SqliteDb& baza,
                              GisApi::IClientPlanuri& client, const OptiuniTrecere& optiuni = {});

// The listed elements whose id is a key of `locale`, with the service's digests; for an id listed
// twice the later entry wins.
ElementeUrcate ElementeServerCunoscute(const ElementeUrcate& locale, const std::vector<ElementPlan>& lista);

// Compares the plan's digests with the cached ones.
Schimbari PlanSchimbari(const ElementeUrcate& locale, const ElementeUrcate& cache, bool confirmaStergeri);

// Cuts the changes into pieces: whole, then style, then sentences, then deletions, each in order;
// a piece is closed before a record that would take it past either bound, so a single record
// larger than `maxOcteti` travels alone. The last piece is flagged; no changes give no pieces.
std::vector<Bucata> ImparteInBucati(const Schimbari& schimbari, const HartaElemente& elemente,
                                    std::size_t maxInregistrari = kInregistrariPeBucata,
                                    std::size_t maxOcteti = kOctetiPeBucata);

}  // namespace QV::Core::Nimbara
