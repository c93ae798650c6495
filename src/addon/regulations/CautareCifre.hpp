#pragma once
// Filling the plan's regulation rows from the reference territorial units (UTR) of the locality's
// general plan: one look-up per zone, then one new row per zone code that has none, written with
// the figures found. Synchronous, on the caller's (main) thread, through the endpoint bus.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "addon/dialogs/CoduriFaraRand.hpp"
#include "addon/regulations/CifreUtr.hpp"

namespace QV::AcBridge {

class EndpointPane;

// One regulation write that failed, with the reply's "error" "code" and "subiect" (each empty when
// absent).
struct EsecScriere {
    std::string cod;
    std::string code;
    std::string subiect;

    bool operator==(const EsecScriere&) const = default;
};

struct RezultatScriere {
    // Writes answered with success.
    std::uint64_t scrise = 0;
    // Codes with nothing to write (no type in the plan).
    std::uint64_t sarite = 0;
    // Rows written without a POT or without a CUT figure.
    std::uint64_t faraCifre = 0;
    std::vector<std::string> coduriSarite;
    std::vector<EsecScriere> esecuri;

    // Counts one write reply: a success adds to `scrise`, anything else is listed in `esecuri`.
    void Noteaza(const std::string& cod, const nlohmann::json& raspuns);
};

class CautareCifre {
public:
    // The figures of one zone per code ("utrPentruZona"), keyed by the zone's feature UUID. A code
    // without a zone or without a type is not asked; each UUID is asked once. Failed replies and
    // replies without a unit leave no entry.
    static std::map<std::string, CifreUtr> UtrPentruZone(const EndpointPane& pane, const std::vector<CodFaraRand>& coduri);

    // One "createRegulationRow" per code with a type, with the figures of its zone when there are
    // any. A failed write is listed and the others are still written; nothing is retried.
    static RezultatScriere ScrieInRegulament(const EndpointPane& pane, const std::vector<CodFaraRand>& coduri,
                                             const std::map<std::string, CifreUtr>& cifre);

    // The "attrs" of a new row: empty for a code without type; else the zone's kind and type, POT
    // and the height as whole numbers (a hair above the floor, so 34.9999999995 gives 35), CUT as
    // it is; the height only on a detailed row.
    static nlohmann::json AtributeleRandului(const CodFaraRand& cod, std::optional<double> pot, std::optional<double> cut,
                                             std::optional<double> inaltime);
};

}  // namespace QV::AcBridge
