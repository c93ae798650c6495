#pragma once
// This computer's record of what the plans service already holds for one plan: an SQLite file
// per plan in the data root's "nimbara" folder, one row of digests per uploaded element and a
// key/value table for the upload service's markers. Every piece a pass sends is one transaction.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "core/Error.hpp"
#include "export/PlanElements.hpp"

namespace QV::Store {
class SqliteDb;
}

namespace QV::Core::Nimbara {

struct Bucata;
using HartaElemente = std::map<std::string, ElementUrcare>;

// Element id → (c, s, p), in byte order of the ids.
using ElementeUrcate = std::map<std::string, Export::Symbology::Fingerprints>;

namespace BazaUrcare {

// "<data root>/nimbara/<planId>.sqlite". The plan id comes from the project and names a file, so
// anything but a lowercase canonical UUID is refused (code 7).
Result<std::filesystem::path> cale(std::string_view planId);

// Creates the folder and the file when missing; a busy database is waited for up to 5 s.
Result<std::shared_ptr<Store::SqliteDb>> deschide(const std::filesystem::path& fisier);

Result<ElementeUrcate> citesteTot(Store::SqliteDb& db);

// Records one accepted piece in one transaction: whole rows, then style and sentence digests, then
// deletions. An id of the first three lists missing from `elemente` fails with code 1 before
// anything is written; any other failure rolls the piece back whole.
Status aplica(Store::SqliteDb& db, const Bucata& bucata, const HartaElemente& elemente);

Status scrieTot(Store::SqliteDb& db, const ElementeUrcate& elemente);
Status golesteElementele(Store::SqliteDb& db);

// Empty for a key that has no row or a NULL value.
Result<std::string> citesteMeta(Store::SqliteDb& db, std::string_view cheie);
Status scrieMeta(Store::SqliteDb& db, std::string_view cheie, std::string_view valoare);

}  // namespace BazaUrcare

}  // namespace QV::Core::Nimbara
