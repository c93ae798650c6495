#include "addon/features/CalcSyncService.hpp"

#include <algorithm>

#include "acbridge/common/IAcHost.hpp"
#include "acbridge/common/IElementStore.hpp"
#include "acbridge/properties/IPropertyWriter.hpp"
#include "core/Limba.hpp"
#include "store/Calc.hpp"

namespace QV::Addon::Svc {

CalcSyncService::CalcSyncService(AcBridge::IElementStore& elementStore, AcBridge::IAcHost& host,
                                 AcBridge::IPropertyWriter& propertyWriter, Store::WorkingStore& store,
                                 const Calc::ContextCalcul& calculationContext, JournalService& journal)
    : elementStore_(elementStore),
      host_(host),
      propertyWriter_(propertyWriter),
      store_(store),
      calculationContext_(calculationContext),
      journal_(journal) {}

Core::Result<CalcSyncOutcome> CalcSyncService::syncCalculatedFields() {
    std::vector<AcBridge::CalcValue> values;
    for (const auto& guid : elementStore_.ownElements()) {
        auto record = elementStore_.read(guid);
        if (!record) continue;
        Core::Model::Feature feature(record->userData ? record->userData->featureUuid : Core::Uuid{}, record->layer,
                                     record->geometry, record->attributes,
                                     record->userData ? record->userData->generation : 0, {});
        for (const auto& [column, value] : Calc::computeFields(calculationContext_, feature))
            values.push_back({guid, column, value});
    }
    CalcSyncOutcome outcome;
    if (values.empty()) return outcome;

    auto stale = propertyWriter_.staleCalcValues(values);
    if (!stale) return std::unexpected(std::move(stale.error()));
    outcome.unchanged = static_cast<std::int32_t>(values.size() - stale->size());
    if (stale->empty()) return outcome;

    std::vector<AcBridge::AcGuid> elements;
    for (const auto& v : *stale)
        if (std::find(elements.begin(), elements.end(), v.element) == elements.end()) elements.push_back(v.element);
    auto report = elementStore_.reserveEach(elements);
    if (!report) return std::unexpected(std::move(report.error()));
    if (report->offline) {
        for (const auto& v : *stale) outcome.issues.push_back({v.element, 19, {}});
        return outcome;
    }

    std::vector<AcBridge::CalcValue> toWrite;
    for (const auto& v : *stale) {
        const auto held = std::find_if(report->held.begin(), report->held.end(),
                                       [&](const AcBridge::HeldElement& h) { return h.guid == v.element; });
        if (held != report->held.end())
            outcome.issues.push_back({v.element, 18, held->holder});
        else
            toWrite.push_back(v);
    }

    Core::Status step;
    if (!toWrite.empty()) {
        const char* name = Limba::Curenta() == Limba::kEngleza ? "Quorvia calculated fields update"
                                                               : "Sincronizare campuri calculate Quorvia";
        step = host_.runUndoable(name, [&]() -> Core::Status {
            auto written = propertyWriter_.writeCalcValues(toWrite);
            if (!written) return std::unexpected(std::move(written.error()));
            outcome.written = written->written;
            for (const auto& f : written->failures) outcome.issues.push_back({f.element, f.code, f.text});
            return {};
        });
    }
    if (!report->reserved.empty()) (void)elementStore_.releaseReserved(report->reserved);
    if (!step) return std::unexpected(std::move(step.error()));
    return outcome;
}

}  // namespace QV::Addon::Svc
