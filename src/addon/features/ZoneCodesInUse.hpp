#pragma once
// The zone codes the plan actually uses, for the regulation guide of the palette: per kind of
// regulated zone, the codes of the zone layer's features grouped case- and blank-insensitively and
// counted. Reads the working store only.

#include <cstdint>
#include <string>
#include <vector>

#include "core/Error.hpp"

namespace QV::Store {
class WorkingStore;
}

namespace QV::Addon::Svc {

struct ZoneCodeUse {
    std::string cod;          // as the first feature carrying it holds it, blanks and case kept
    bool detaliat = false;
    std::string tip;          // the first non-empty type text among the code's features
    std::string tipZona;      // the kind of zone
    std::string featureUuid;  // the first feature carrying the code
    std::uint64_t zone = 0;   // how many features carry it
    friend bool operator==(const ZoneCodeUse&, const ZoneCodeUse&) = default;
};

// By kind of zone ("Cod_ZF", "Cod_ZRS", "Cod_SZF", "Cod_ZRS_D" of the proposed zone layers), and
// within a kind in the order codes first appear in the store. A closed store, or a snapshot that
// cannot be opened, gives an empty list; only a failed read of a layer is an error.
Core::Result<std::vector<ZoneCodeUse>> zoneCodesInUse(const Store::WorkingStore& store);

}  // namespace QV::Addon::Svc
