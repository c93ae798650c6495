#pragma once
// How the zones of "ZFExistenta" and "ZFPropusa" cover the plan limit ("PlanSpatial"), kept from
// the last validation run once the palette has asked for it, and the repairs the palette sends
// back one piece at a time. The analysis runs on the validation worker (the after-run callback);
// everything else runs on the main thread.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "addon/coverage/AnalizaAcoperirii.hpp"
#include "addon/coverage/DesenBucata.hpp"
#include "addon/coverage/Reparatii.hpp"
#include "core/Error.hpp"
#include "core/Geometry.hpp"
#include "core/Uuid.hpp"

namespace QV::AcBridge {
class IGeoRef;
}
namespace QV::Store {
class ReadSnapshot;
class WorkingStore;
}  // namespace QV::Store
namespace QV::Rules {
class RulePack;
}

namespace QV::Addon::Svc {

class GeometryOpsService;
class JournalService;
class ProjectService;

class AcoperireService {
public:
    struct StratAnalizat {
        std::string strat;
        std::vector<Core::Uuid> zone;        // the five zone lists are parallel, in store order
        std::vector<std::string> coduri;
        std::vector<std::string> coduriZf;
        std::vector<std::string> culori;     // "#RRGGBB" or ""
        std::vector<double> arii;
        Repair::Analiza analiza;
        std::vector<std::optional<Repair::Desen>> desene;   // one slot per piece of the analysis
    };

    struct AnalizaPlanului {
        Core::Uuid proiect;
        std::uint64_t cursor = 0;
        std::vector<StratAnalizat> straturi;
    };

    // Shared with every after-run callback, so that it outlives the service while a run is on.
    struct Pastrata {
        std::mutex mutex;
        std::optional<AnalizaPlanului> analiza;
        std::optional<std::pair<Core::Uuid, std::uint64_t>> ultimaVerificare;
        std::atomic<bool> ceruta{false};
    };

    using DupaVerificare =
        std::function<void(const Store::ReadSnapshot&, const Rules::RulePack&, const Core::Uuid&, std::uint64_t)>;

    struct ReparatieCalculata {
        std::string strat;
        std::vector<Core::Uuid> zone;
        std::vector<Core::Geom::Geometry> forme;   // Stereo 70
        std::vector<std::string> elemente;          // element guid texts of the touched zones' links
        std::optional<Repair::Refuz> refuz;
    };

    struct RezultatReparatie {
        std::uint64_t zone = 0;     // elements updated
        std::optional<Repair::Refuz> refuz;
        bool veche = false;         // the analysis the palette saw is no longer the store's state
    };

    AcoperireService(Store::WorkingStore& store, ProjectService& project, JournalService& journal,
                     AcBridge::IGeoRef* geoRef);
    ~AcoperireService();
    AcoperireService(const AcoperireService&) = delete;
    AcoperireService& operator=(const AcoperireService&) = delete;

    // The palette's answer ("areAcoperire", "cursor", "valabila", "straturi"); marks the analysis wanted.
    nlohmann::json acoperire();
    // The after-run callback for the validation worker.
    DupaVerificare dupaVerificare() const;
    // The run-finished notice of the validation service. A run that ended without a summary never
    // reaches the after-run callback: stop waiting for the kept result's cursor, as after a failed
    // analysis, so the palette does not wait for ever.
    void rulareTerminata(bool areRezumat, std::optional<std::uint64_t> cursorRezultat);
    bool asteapta(std::optional<std::uint64_t> cursorRezultat);
    bool cereVerificare(std::optional<std::uint64_t> cursorRezultat);
    std::optional<AnalizaPlanului> analizaCurenta();
    std::optional<Core::Uuid> proiectCurent();
    std::optional<std::uint64_t> cursorCurent();

    Core::Result<RezultatReparatie> repara(std::string_view comanda, std::uint64_t cursor, GeometryOpsService& ops);
    static const char* refusalName(std::uint32_t motiv);

    // The analysis of one snapshot's zoning layers (run by the after-run callback).
    static Core::Result<std::vector<StratAnalizat>> AnalizeazaAcoperirea(const Store::ReadSnapshot& snapshot);

private:
    std::optional<AnalizaPlanului> copiePentru(const Core::Uuid& proiect);
    std::string ultimaModificare(const Core::Uuid& zona);

    Store::WorkingStore& store_;
    ProjectService& project_;
    JournalService& journal_;
    AcBridge::IGeoRef* geoRef_;
    std::shared_ptr<Pastrata> pastrata_;
    std::optional<std::pair<Core::Uuid, std::uint64_t>> ultimaCerere_;
};

// Piece positions that are not thin gaps, and the zones they name (first appearance order).
struct OrdineaBucatilor {
    std::vector<std::size_t> bucati;
    std::vector<std::uint64_t> zone;
};
OrdineaBucatilor OrdineBucati(const AcoperireService::StratAnalizat& strat);

// The repair a command asks for, computed on a snapshot; changes nothing.
Core::Result<AcoperireService::ReparatieCalculata> CalculeazaReparatia(const Store::ReadSnapshot& snapshot,
                                                                      const AcoperireService::AnalizaPlanului& analiza,
                                                                      std::string_view comanda);
// A text of 1 to 9 decimal digits.
std::optional<std::uint64_t> IndiceDinText(std::string_view text);

}  // namespace QV::Addon::Svc
