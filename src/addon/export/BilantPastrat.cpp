#include "addon/export/BilantPastrat.hpp"

#include <algorithm>
#include <chrono>

#include "addon/svc/ProjectService.hpp"
#include "export/BilantJson.hpp"
#include "rules/RulePack.hpp"
#include "rules/RuleRecord.hpp"
#include "store/ProjectRecords.hpp"
#include "store/ReadSnapshot.hpp"
#include "store/WorkingStore.hpp"

namespace QV::Addon::Svc {

namespace {

constexpr const char* kUndeBilant = "ExportService::exportDeliverable";

bool esteZeroBilant(const Core::Uuid& u) { return u == Core::Uuid{}; }

}  // namespace

std::optional<BilantPastrat::Intrare> BilantPastrat::gaseste(const Core::Uuid& proiect, const std::string& tipPlan) const {
    std::lock_guard lock(mutex_);
    if (intrare_ && intrare_->proiect == proiect && intrare_->tipPlan == tipPlan) return intrare_;
    return std::nullopt;
}

void BilantPastrat::pune(Intrare intrare) {
    std::lock_guard lock(mutex_);
    intrare_ = std::move(intrare);
}

namespace Bilant {

std::int64_t acumMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

nlohmann::json raspunsCuCursor(const BilantPastrat::Intrare& intrare) {
    nlohmann::json r = intrare.raspuns;
    r["cursor"] = intrare.cursor;
    r["vechimeMs"] = std::max<std::int64_t>(0, acumMs() - intrare.calculatLaMs);
    return r;
}

}  // namespace Bilant

BilantTeritorialService::BilantTeritorialService(Store::WorkingStore& store, ProjectService& project,
                                                 TipPlanPachet tipPlan)
    : store_(store), project_(project), tipPlan_(std::move(tipPlan)), pastrat_(std::make_shared<BilantPastrat>()) {}

Core::Result<nlohmann::json> BilantTeritorialService::bilantTeritorial(bool ultimul) {
    if (!store_.isOpen()) return Core::fail(Core::ErrorCode::NotFound, "no working store open", kUndeBilant);
    pastrat_->activ = true;

    Core::Uuid proiect{};
    std::string tipPlan;
    if (auto pins = project_.loadPins()) {
        proiect = pins->projectGuid;
        if (!pins->rulepackId.empty() && tipPlan_) tipPlan = tipPlan_(pins->rulepackId);
    }

    if (ultimul && !esteZeroBilant(proiect)) {
        if (auto kept = pastrat_->gaseste(proiect, tipPlan)) return Bilant::raspunsCuCursor(*kept);
    }

    auto snapshot = Store::openSnapshot(store_);
    if (!snapshot.isOpen()) return Core::fail(Core::ErrorCode::NotFound, "cannot open a read snapshot", kUndeBilant);

    std::optional<std::uint64_t> cursor;
    if (auto g = snapshot.generationSum()) cursor = static_cast<std::uint64_t>(*g);
    if (cursor && !esteZeroBilant(proiect)) {
        if (auto kept = pastrat_->gaseste(proiect, tipPlan); kept && kept->cursor == *cursor)
            return Bilant::raspunsCuCursor(*kept);
    }

    const std::int64_t inceput = Bilant::acumMs();
    auto raspuns = Core::Export::Bilant::raspunsDinMagazie(snapshot, tipPlan);
    if (!raspuns) return std::unexpected(std::move(raspuns.error()));
    BilantPastrat::Intrare intrare{proiect, tipPlan, cursor.value_or(0), std::move(*raspuns), inceput};
    if (cursor && !esteZeroBilant(proiect)) pastrat_->pune(intrare);
    return Bilant::raspunsCuCursor(intrare);
}

BilantTeritorialService::DupaVerificare BilantTeritorialService::bilantDupaVerificare() const {
    return [pastrat = pastrat_](const Store::ReadSnapshot& snapshot, const Rules::RulePack& pack,
                                const Core::Uuid& proiect, std::uint64_t cursor) {
        if (!pastrat->activ) return;
        if (esteZeroBilant(proiect)) return;
        const std::int64_t inceput = Bilant::acumMs();
        const std::string tipPlan(Rules::planTypeText(static_cast<std::int32_t>(pack.planType)));
        auto raspuns = Core::Export::Bilant::raspunsDinMagazie(snapshot, tipPlan);
        if (!raspuns) return;  // the old entry stays
        pastrat->pune({proiect, tipPlan, cursor, std::move(*raspuns), inceput});
    };
}

}  // namespace QV::Addon::Svc
