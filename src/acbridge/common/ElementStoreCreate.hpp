#pragma once
// The free functions of element creation and change: the polygon road with its retries, the
// display order of hatched zones and the zone-name rewrite after an outline change.

#include "acbridge/common/IElementStore.hpp"
#include "api/Codes.hpp"
#include "core/Error.hpp"

namespace QV::Host {
class Host;
}

namespace QV::AcBridge {

namespace detail {
class ElementStoreImpl;
}

// A polygon becomes a zone, or a fill when it is context not asked to be a zone.
Core::Result<AcGuid> CreeazaZonaSauHasura(detail::ElementStoreImpl& store, const ElementSpec& spec);

// A polygon the host refuses is tried again: with its worst holes left out, then cleaned of
// repeated vertices, of short edges, and with vertices pushed off the sides they touch. What had
// to go is kept in the store's last-create report; when nothing works, the host's answer to the
// unchanged polygon comes back.
Core::Result<AcGuid> CreeazaPoligoane(detail::ElementStoreImpl& store, const ElementSpec& spec);

// Brings a hatched zone to the front, or gives it back the default display order. A failure is
// only logged: the zone stays as it is drawn.
void OrdineaZoneiCuHasura(Host::Host& host, const AcGuid& guid, bool onTop);

// Hands the zone's own name back to the host so that the host brings its stamp up to date after
// an outline change; the host's code.
Host::Code RescrieNumeleZonei(Host::Host& host, const AcGuid& guid);

}  // namespace QV::AcBridge
