#pragma once
// The territorial balance the palettes show long before hand-in: computed from the working store
// on request, and kept so that a palette can show it at once. Once a palette has asked for it, the
// kept answer is refreshed on the validation worker after every background run.
//
// The kept balance belongs to the export side of the add-on; `BilantTeritorialService` holds it
// and is what the application hands to the validation service and to the router.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/Error.hpp"
#include "core/Uuid.hpp"

namespace QV::Store {
class ReadSnapshot;
class WorkingStore;
}  // namespace QV::Store
namespace QV::Rules {
class RulePack;
}

namespace QV::Addon::Svc {

class ProjectService;

// The last computed balance answer, shared between the main thread and the validation worker.
class BilantPastrat {
public:
    struct Intrare {
        Core::Uuid proiect;
        std::string tipPlan;            // "PUG", "PUZ", "PUD", "PATJ" or empty
        std::uint64_t cursor = 0;       // the store's generation sum the computation saw; 0 unknown
        nlohmann::json raspuns;         // without "cursor" and "vechimeMs"
        std::int64_t calculatLaMs = 0;  // steady clock when the computation started
    };

    // A copy of the entry when it belongs to this project and plan type.
    std::optional<Intrare> gaseste(const Core::Uuid& proiect, const std::string& tipPlan) const;
    void pune(Intrare intrare);

    // Set by the first balance request, never cleared; refreshes wait for it.
    std::atomic<bool> activ{false};

private:
    mutable std::mutex mutex_;
    std::optional<Intrare> intrare_;
};

namespace Bilant {
// The entry's answer with "cursor" and "vechimeMs" (steady-clock age, never negative) added.
nlohmann::json raspunsCuCursor(const BilantPastrat::Intrare& intrare);
// Milliseconds of the steady clock.
std::int64_t acumMs();
}  // namespace Bilant

class BilantTeritorialService {
public:
    // The plan type text ("PUG" …, or empty) of the pack a pinned rule-pack id names; empty when
    // the pack cannot be resolved.
    using TipPlanPachet = std::function<std::string(const std::string& rulepackId)>;
    using DupaVerificare =
        std::function<void(const Store::ReadSnapshot&, const Rules::RulePack&, const Core::Uuid&, std::uint64_t)>;

    // Both references outlive the service. Creates the empty, inactive kept balance.
    BilantTeritorialService(Store::WorkingStore& store, ProjectService& project, TipPlanPachet tipPlan);

    // The balance answer. `ultimul` takes the kept answer of this project and plan type as it is;
    // otherwise a kept answer serves only while its cursor is the store's. Errors: code 9 without
    // an open store or snapshot (context "ExportService::exportDeliverable"); a layer's own error.
    Core::Result<nlohmann::json> bilantTeritorial(bool ultimul);
    // The after-run callback for the validation worker; it shares the kept balance.
    DupaVerificare bilantDupaVerificare() const;

    const std::shared_ptr<BilantPastrat>& keptBalance() const { return pastrat_; }

private:
    Store::WorkingStore& store_;
    ProjectService& project_;
    TipPlanPachet tipPlan_;
    std::shared_ptr<BilantPastrat> pastrat_;
};

}  // namespace QV::Addon::Svc
