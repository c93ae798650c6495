#pragma once
// The number and name a new zone carries, and how such texts go into the host's fixed-size
// text fields.

#include <cstddef>
#include <string>
#include <string_view>

#include "acbridge/common/IElementStore.hpp"

namespace QV::AcBridge {

struct NumarSiNume {
    std::string numar;
    std::string nume;
    friend bool operator==(const NumarSiNume&, const NumarSiNume&) = default;
};

// The explicit "zone:roomNoStr" / "zone:roomName" texts win; otherwise the layer's code column
// (any "Cod_…" column on a layer without one) gives the number and "Denumire" the name. A zone
// without a name is named after its schema layer.
NumarSiNume NumeSiNumarZona(const ElementSpec& spec);

// Puts `text` into a host text field of `capacity` UTF-16 units, terminator included: at most
// capacity − 1 units, cut on a whole character (never inside a surrogate pair or a UTF-8
// sequence). The text is data: nothing in it is interpreted.
void CopiazaInUniBuffer(std::string& buffer, std::size_t capacity, std::string_view text);

}  // namespace QV::AcBridge
