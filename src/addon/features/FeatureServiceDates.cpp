// The validity dates of a template layer and the plan's approval date.

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "acbridge/common/CitesteData.hpp"
#include "acbridge/common/IAcHost.hpp"
#include "addon/features/AmprentaLotului.hpp"
#include "addon/features/FeatureService.hpp"
#include "addon/features/detail/FeatureServiceDetail.hpp"
#include "zoning/AtributeZonare.hpp"

namespace QV::Addon::Svc {

namespace {

using Core::Model::AttributeMap;

constexpr std::string_view kSetLayerDates = "setLayerDates";
constexpr std::string_view kPuneData = "puneDataAprobarii";

bool hasColumn(std::string_view layer, std::string_view column) {
    const auto columns = Zonare::ColoaneSecundare(layer);
    return std::find(columns.begin(), columns.end(), column) != columns.end();
}

// The exact stored form of a real calendar day from 1950 to 2100: what the approval date takes.
bool isStoredDate(std::string_view text) {
    const auto read = AcBridge::CitesteData(text);
    return read && *read == text;
}

}  // namespace

Core::Result<FeatureService::LayerDatesOutcome> FeatureService::setLayerDates(std::string_view layer,
                                                                              std::optional<std::string_view> dataAprob,
                                                                              std::optional<std::string_view> dataExp) {
    LayerDatesOutcome out;
    out.layer = std::string(layer);
    AttributeMap dates;
    const std::pair<std::string_view, std::optional<std::string_view>> given[] = {{"Data_aprob", dataAprob},
                                                                                   {"Data_exp", dataExp}};
    for (const auto& [column, value] : given) {
        if (!value) continue;
        if (!hasColumn(layer, column)) {
            out.columnsIgnored.emplace_back(column);
            continue;
        }
        // The deliverable takes only real days; the same rule as the approval date.
        if (!value->empty() && !isStoredDate(*value))
            return Core::fail(detail::invalid("'" + std::string(column) + "' must be a date as YYYY-MM-DD, not '" +
                                                  std::string(*value) + "'",
                                              kSetLayerDates));
        dates.set(std::string(column), std::string(*value));
        out.columnsWritten.emplace_back(column);
    }
    if (out.columnsWritten.empty())
        return Core::fail(detail::invalid("'" + std::string(layer) + "' carries no validity date to write", kSetLayerDates));

    std::vector<AcBridge::AcGuid> elements;
    std::vector<Core::UserData> identities;
    for (const auto& guid : elementStore_.ownElements()) {
        auto record = elementStore_.read(guid);
        if (!record || !record->userData || record->layer != layer) continue;
        elements.push_back(guid);
        identities.push_back(std::move(*record->userData));
    }
    out.features = elements.size();
    if (elements.empty()) return out;

    std::vector<AcBridge::AuthoredValue> writes;
    for (const auto& guid : elements)
        for (const auto& [column, value] : dates) writes.push_back({guid, column, value});

    if (auto reserved = elementStore_.reserveForEdit(elements); !reserved) return Core::fail(std::move(reserved.error()));
    auto body = [&]() -> Core::Status {
        if (auto written = propertyWriter_.writeAuthoredValues(writes); !written) return Core::fail(std::move(written.error()));
        for (std::size_t i = 0; i < elements.size(); ++i) {
            Core::UserData identity = identities[i];
            for (const auto& [column, value] : dates) identity.attributes.set(column, value);
            if (auto done = elementStore_.setUserData(elements[i], identity); !done) return done;
        }
        return {};
    };
    if (auto done = host_.runUndoable("Datele planului Quorvia", body); !done) return Core::fail(std::move(done.error()));
    report(elements, AcBridge::ElementEventCause::PropertyValueChanged);
    return out;
}

Core::Result<TinteDatei> TinteleDatei(AcBridge::IElementStore& elements) {
    TinteDatei out;
    std::set<std::string> proposed, supplementary;
    for (const auto& guid : elements.ownElements()) {
        auto identity = elements.userData(guid);
        if (!identity) continue;
        const std::string& layer = identity->schemaLayerId;
        if (layer == "PlanSpatial") {
            out.arePlan = true;
        } else if (layer == "ZFPropusa") {
            proposed.insert(identity->featureUuid.toString());
        } else if (layer == "ZonaReglementareSuplimentara") {
            supplementary.insert(identity->featureUuid.toString());
        } else {
            continue;
        }
        out.elements.push_back(guid);
        out.etichete.emplace_back(AcBridge::TextDinGuid(guid), layer);
        out.identitati.push_back(std::move(*identity));
    }
    if (!out.arePlan)
        return Core::fail(Core::ErrorCode::NotFound, "planul nu are inca limita (PlanSpatial)", "TinteleDatei");
    out.zonePropuse = static_cast<std::int32_t>(proposed.size());
    out.zoneSuplimentare = static_cast<std::int32_t>(supplementary.size());
    return out;
}

Core::Result<TinteDatei> FeatureService::tinteleDatei() { return TinteleDatei(elementStore_); }

std::string FeatureService::approvalDateRecord(const TinteDatei& targets, std::string_view date) {
    auto pairs = targets.etichete;
    std::sort(pairs.begin(), pairs.end());
    nlohmann::json tinte = nlohmann::json::array();
    for (const auto& [guid, layer] : pairs) tinte.push_back(nlohmann::json::array({guid, layer}));
    nlohmann::json arguments = nlohmann::json::object();
    arguments["date"] = std::string(date);
    arguments["tinte"] = std::move(tinte);
    return Core::Asistent::AmprentaLotului({{"SetPlanApprovalDate", std::move(arguments)}});
}

Core::Result<FeatureService::DataAprobariiPusa> FeatureService::puneDataAprobarii(std::string_view date,
                                                                                  std::string_view expectedFingerprint) {
    if (!isStoredDate(date))
        return Core::fail(
            detail::invalid("data aprobarii trebuie sa fie 'YYYY-MM-DD', nu '" + std::string(date) + "'", kPuneData));
    const std::string value(date);

    auto targets = TinteleDatei(elementStore_);
    if (!targets) return Core::fail(std::move(targets.error()));
    if (!expectedFingerprint.empty() && approvalDateRecord(*targets, date) != expectedFingerprint)
        return Core::fail(Core::ErrorCode::Conflict, "limita sau zonele propuse s-au schimbat de la previzualizare",
                          detail::where(kPuneData));

    std::vector<AcBridge::AuthoredValue> writes;
    for (std::size_t i = 0; i < targets->elements.size(); ++i)
        if (targets->etichete[i].second != "PlanSpatial") writes.push_back({targets->elements[i], "Data_aprob", value});

    if (auto reserved = elementStore_.reserveForEdit(targets->elements); !reserved)
        return Core::fail(std::move(reserved.error()));
    auto body = [&]() -> Core::Status {
        if (!writes.empty())
            if (auto written = propertyWriter_.writeAuthoredValues(writes); !written)
                return Core::fail(std::move(written.error()));
        for (std::size_t i = 0; i < targets->elements.size(); ++i) {
            Core::UserData identity = targets->identitati[i];
            identity.attributes.set("Data_aprob", value);
            if (auto done = elementStore_.setUserData(targets->elements[i], identity); !done) return done;
        }
        return {};
    };
    if (auto done = host_.runUndoable("Data aprobarii planului Quorvia", body); !done)
        return Core::fail(std::move(done.error()));
    report(targets->elements, AcBridge::ElementEventCause::PropertyValueChanged);
    return DataAprobariiPusa{static_cast<std::uint64_t>(targets->zonePropuse),
                             static_cast<std::uint64_t>(targets->zoneSuplimentare)};
}

}  // namespace QV::Addon::Svc
