#pragma once
// How the navigation routes read their less obvious members.

#include <cstdint>
#include <optional>

#include <nlohmann/json_fwd.hpp>

namespace QV::Addon::Svc {
struct ReconcileReport;
}

namespace QV::Addon::Ui {

// The reply object of "reconcileAudit" and "reconcile": the report's eleven counts in its order.
nlohmann::json reconcileReportJson(const Svc::ReconcileReport& report);

// The "epsg" member of a framing request: absent or 0 means model coordinates; a whole number
// within 32 bits is a code; a whole number beyond 32 bits (1e300, 2^40) is no code it can frame
// (Refuzat); anything that is not a whole number (3844.5, "3844", null, true) is Invalid.
struct CodEpsg {
    enum class Fel : std::uint8_t { Model, Cod, Refuzat, Invalid };
    Fel fel = Fel::Model;
    std::int32_t cod = 0;
};
CodEpsg CitesteEpsg(const nlohmann::json& request);

// The members of a "mapFeatures" request: "symbology" (boolean) adds each feature's official look;
// "offset" and "limit" (whole numbers, a limit of 0 meaning no limit) ask for one page of the list,
// answered with "total", "offset" and "cursor" (the store's change cursor the page was read at);
// "cursor" (a whole number) asks a later page of a list read at that cursor. Without them the
// collection is the service's, unchanged. Nothing when a member has another type or a negative
// value.
struct OptiuniHarta {
    bool simbologie = false;
    bool pagina = false;
    std::uint64_t offset = 0;
    std::uint64_t limit = 0;
    std::optional<std::int64_t> cursor;
};
std::optional<OptiuniHarta> CitesteOptiuniHarta(const nlohmann::json& request);

// The host picker's filter set for "options"."kind": "boundary" 1, "pdf" 2, "ortofoto" 3,
// "teren" 4, anything else 0 (import files).
std::int32_t FelFisier(const nlohmann::json& request);

}  // namespace QV::Addon::Ui
