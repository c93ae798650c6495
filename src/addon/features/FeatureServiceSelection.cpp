// What the palettes need to know about a list of selected elements.

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "addon/features/FeatureService.hpp"
#include "addon/features/detail/FeatureServiceDetail.hpp"
#include "zoning/AtributeZonare.hpp"

namespace QV::Addon::Svc {

std::vector<FeatureService::SelectedFeature> FeatureService::zoneCodesByElement(
    const std::vector<AcBridge::AcGuid>& elements, SelectionCounts* counts, bool includeContext) {
    if (counts) counts->selectedTotal = elements.size();
    std::vector<SelectedFeature> out;
    for (const auto& guid : elements) {
        auto record = elementStore_.read(guid);
        if (!record) {
            if (counts) ++counts->skippedUnreadable;
            continue;
        }
        if (record->context && !includeContext) {
            if (!counts) continue;
            ++counts->skippedContext;
            if (record->contextZone) {
                ++counts->parceleAduse;
                if (counts->parcelaStrat.empty()) {
                    counts->parcelaStrat = record->layer;
                    const std::string* number = detail::textOf(record->attributes, "zone:roomNoStr");
                    counts->parcelaNumar = number ? *number : std::string();
                }
            }
            continue;
        }
        if (!record->userData) {
            if (counts) ++counts->skippedUnclassified;
            continue;
        }
        out.push_back({record->userData->featureUuid, record->layer, guid});
    }
    return out;
}

std::vector<FeatureService::SelectedShape> FeatureService::selectionZones(const std::vector<AcBridge::AcGuid>& elements) {
    std::vector<SelectedShape> out;
    std::set<Core::Uuid> seen;
    for (const auto& guid : elements) {
        SelectedShape entry;
        auto record = elementStore_.read(guid);
        if (!record) {
            out.push_back(std::move(entry));
            continue;
        }
        const bool line = record->geometry.kind() == Core::Geom::Kind::LineString;
        if (record->context) {
            entry.kind = 2;
            entry.layer = record->layer;
            entry.geometry = std::move(record->geometry);
        } else if (!record->userData) {
            if (line) {
                entry.kind = 3;
                entry.geometry = std::move(record->geometry);
            }
        } else if (Zonare::ColoanaCod(record->layer).empty()) {
            if (line) {
                entry.kind = 1;
                entry.featureUuid = record->userData->featureUuid;
                entry.layer = record->layer;
                entry.geometry = std::move(record->geometry);
            }
        } else {
            if (!seen.insert(record->userData->featureUuid).second) continue;
            entry.kind = 0;
            entry.featureUuid = record->userData->featureUuid;
            entry.layer = record->layer;
            const std::string* number = detail::textOf(record->attributes, "zone:roomNoStr");
            entry.code = number ? *number : std::string();
        }
        out.push_back(std::move(entry));
    }
    return out;
}

}  // namespace QV::Addon::Svc
