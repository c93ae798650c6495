// The value operations of the property writer: calculated reals, authored texts and properties
// written by definition identifier.

#include <algorithm>
#include <cmath>
#include <map>

#include "acbridge/common/HostErrors.hpp"
#include "acbridge/common/detail/ElementStoreCreateDetail.hpp"
#include "acbridge/inventory/detail/PropertyValueText.hpp"
#include "acbridge/properties/detail/PropertyReadStatus.hpp"
#include "acbridge/properties/detail/PropertyWriterImpl.hpp"
#include "acbridge/properties/detail/ValueFromText.hpp"
#include "api/Host.hpp"

namespace QV::AcBridge::detail {

namespace {

Core::Error hostFailure(Host::Code code, std::string where) {
    return Core::Error(Core::ErrorCode::HostApi, "ACAPI call failed", std::move(where), code);
}

bool isElementRefusal(Host::Code c) {
    return c == Host::kErrLayerLocked || c == Host::kErrLayerHidden || c == Host::kErrNotReserved ||
           c == Host::kErrNoAccessRight;
}

Host::PropertyValue singleValue(Host::Value v) {
    Host::PropertyValue out;
    out.status = Host::ValueStatus::Normal;
    out.values.push_back(std::move(v));
    return out;
}

}  // namespace

bool PropertyWriterImpl::Batch::keeps(const AcGuid& element) const {
    return std::find(kept.begin(), kept.end(), element) != kept.end();
}

template <class V>
PropertyWriterImpl::Batch PropertyWriterImpl::prepare(std::span<const V> values) {
    Batch batch;
    ensureClassificationItem();
    if (!item_.isNil()) batch.availability.push_back(item_);
    for (const auto& v : values) {
        if (std::find(batch.seen.begin(), batch.seen.end(), v.element) != batch.seen.end()) continue;
        batch.seen.push_back(v.element);
        const Host::Guid element = toHostGuid(v.element);
        if (!item_.isNil()) {
            if (host_.classifications().classify(element, item_) == Host::kOk) batch.kept.push_back(v.element);
            continue;
        }
        auto pairs = host_.classifications().ofElement(element);
        if (!pairs || pairs->empty()) continue;
        batch.kept.push_back(v.element);
        for (const auto& [system, item] : *pairs)
            if (std::find(batch.availability.begin(), batch.availability.end(), item) == batch.availability.end())
                batch.availability.push_back(item);
    }
    return batch;
}

Core::Result<CalcWriteResult> PropertyWriterImpl::writeCalcValues(std::span<const CalcValue> values) {
    CalcWriteResult result;
    if (values.empty()) return result;
    const Batch batch = prepare(values);

    for (const auto& v : values) {
        if (!batch.keeps(v.element)) continue;
        const Host::Guid element = toHostGuid(v.element);
        PropertyRead read;
        Host::Code code = Host::kOk;
        Host::Code readError = Host::kOk;
        // A definition deleted by the user while its group stays is still cached: look it up
        // afresh once and try again with what the group holds now.
        for (int attempt = 0; attempt < 2; ++attempt) {
            auto definition = ensureDefinition(v.column, batch.availability);
            if (!definition) return std::unexpected(definition.error());
            auto r = ReadProperty(host_, element, definition->guid);
            if (!r) {
                readError = r.error();
                if (attempt == 0 && forgetIfGone(v.column, definition->guid)) continue;
                break;
            }
            readError = Host::kOk;
            read = *r;
            code = host_.properties().setValue(element, definition->guid, singleValue(Host::Value::ofReal(v.value)));
            if (code == Host::kOk || isElementRefusal(code)) break;
            if (attempt == 0 && forgetIfGone(v.column, definition->guid)) continue;
            break;
        }
        if (readError != Host::kOk) return std::unexpected(hostFailure(readError, "writeCalcValues/Get col=" + v.column));
        if (code == Host::kOk) {
            ++result.written;
            continue;
        }
        if (isElementRefusal(code)) {
            CalcWriteFailure failure;
            failure.element = v.element;
            failure.code = static_cast<std::int16_t>(ErrorFromAcapi(code, "writeCalcValues/Set").codeNumber());
            if (code == Host::kErrLayerLocked || code == Host::kErrLayerHidden) {
                if (auto e = host_.elements().get(element))
                    if (auto layer = host_.attributes().get(Host::AttributeType::Layer, e->layer))
                        failure.text = layer->name;
            }
            result.failures.push_back(std::move(failure));
            continue;
        }
        int selfMatch = -1;
        if (auto pairs = host_.classifications().ofElement(element)) {
            selfMatch = 0;
            for (const auto& [system, item] : *pairs)
                if (std::find(batch.availability.begin(), batch.availability.end(), item) != batch.availability.end())
                    selfMatch = 1;
        }
        return std::unexpected(hostFailure(
            code, "writeCalcValues/Set avail=" + std::to_string(batch.availability.size()) + " getErr=0 readStatus=" +
                      std::to_string(static_cast<int>(read.status)) + " selfMatch=" + std::to_string(selfMatch) +
                      " col=" + v.column));
    }
    return result;
}

Core::Result<std::vector<CalcValue>> PropertyWriterImpl::staleCalcValues(std::span<const CalcValue> values) {
    // Reads only: neither the group nor a definition is made here. The later of two equal names wins.
    std::map<std::string, Host::Guid, std::less<>> byName;
    if (auto groups = host_.properties().groups()) {
        auto g = std::find_if(groups->begin(), groups->end(), [](const auto& x) { return x.name == kQuorviaGroup; });
        if (g != groups->end())
            if (auto defs = host_.properties().definitions(g->guid))
                for (const auto& d : *defs) byName[d.name] = d.guid;
    }

    std::vector<CalcValue> stale;
    for (const auto& v : values) {
        auto it = byName.find(v.column);
        bool isStale = true;
        if (it != byName.end()) {
            auto r = ReadProperty(host_, toHostGuid(v.element), it->second);
            if (r && r->status == PropertyReadStatus::HasValue && !r->reading.value.values.empty() &&
                r->reading.value.values.front().type == Host::ValueType::Real) {
                const double stored = r->reading.value.values.front().real;
                isStale = std::fabs(stored - v.value) > 1e-9 * std::max(std::fabs(v.value), 1.0);
            }
        }
        if (isStale) stale.push_back(v);
    }
    return stale;
}

Core::Result<double> PropertyWriterImpl::readCalcValue(const AcGuid& element, const std::string& column) {
    auto groups = host_.properties().groups();
    if (!groups) return std::unexpected(Core::Error(Core::ErrorCode::NotFound, "property groups unavailable", "PropertyWriterImpl"));
    auto g = std::find_if(groups->begin(), groups->end(), [](const auto& x) { return x.name == kQuorviaGroup; });
    if (g == groups->end())
        return std::unexpected(Core::Error(Core::ErrorCode::NotFound, "Quorvia property group not created yet", "PropertyWriterImpl"));
    auto defs = host_.properties().definitions(g->guid);
    if (!defs)
        return std::unexpected(Core::Error(Core::ErrorCode::NotFound, "property definitions unavailable", "PropertyWriterImpl"));
    auto d = std::find_if(defs->begin(), defs->end(), [&](const auto& x) { return x.name == column; });
    if (d == defs->end())
        return std::unexpected(
            Core::Error(Core::ErrorCode::NotFound, "no Quorvia calc definition for the column", "PropertyWriterImpl"));
    auto r = ReadProperty(host_, toHostGuid(element), d->guid);
    if (!r) return std::unexpected(ErrorFromAcapi(r.error(), "PropertyWriterImpl::readCalcValue"));
    if (r->status != PropertyReadStatus::HasValue)
        return std::unexpected(Core::Error(Core::ErrorCode::NotFound, "element has no value for the column", "PropertyWriterImpl"));
    // The real field as it is, whatever the value's type: a value without any holds 0.
    return r->reading.value.values.empty() ? 0.0 : r->reading.value.values.front().real;
}

Core::Result<std::int32_t> PropertyWriterImpl::writeAuthoredValues(std::span<const AuthoredValue> values) {
    if (values.empty()) return 0;
    const Batch batch = prepare(values);
    std::int32_t written = 0;
    for (const auto& v : values) {
        if (!batch.keeps(v.element)) continue;
        const Host::Guid element = toHostGuid(v.element);
        Host::Code readError = Host::kOk;
        Host::Code code = Host::kOk;
        for (int attempt = 0; attempt < 2; ++attempt) {
            auto definition = ensureAuthoredDefinition(v.column, batch.availability);
            if (!definition) return std::unexpected(definition.error());
            auto r = ReadProperty(host_, element, definition->guid);
            if (!r) {
                readError = r.error();
                if (attempt == 0 && forgetIfGone(v.column, definition->guid)) continue;
                break;
            }
            readError = Host::kOk;
            code = host_.properties().setValue(element, definition->guid,
                                               singleValue(Host::Value::ofText(AuthoredText(v.value))));
            if (code == Host::kOk) break;
            if (attempt == 0 && forgetIfGone(v.column, definition->guid)) continue;
            break;
        }
        if (readError != Host::kOk)
            return std::unexpected(hostFailure(readError, "writeAuthoredValues/Get col=" + v.column));
        if (code != Host::kOk) return std::unexpected(hostFailure(code, "writeAuthoredValues/Set col=" + v.column));
        ++written;
    }
    return written;
}

Core::Result<std::int32_t> PropertyWriterImpl::writePropertyValues(std::span<const PropertyValueEdit> edits) {
    constexpr const char* kWhere = "PropertyWriterImpl::writePropertyValues";
    std::int32_t written = 0;
    for (const auto& edit : edits) {
        const std::string elementText = TextDinGuid(edit.element);
        auto id = GuidDinText(edit.definition);
        if (!id)
            return std::unexpected(Core::Error(Core::ErrorCode::BadArgument,
                                               "not a property definition guid: \"" + edit.definition + "\"", kWhere));
        const Host::Guid element = toHostGuid(edit.element);
        const Host::Guid definition = toHostGuid(*id);
        auto r = ReadProperty(host_, element, definition);
        if (!r) {
            auto e = ErrorFromAcapi(r.error(), kWhere);
            e.message += " reading property " + edit.definition + " on element " + elementText;
            return std::unexpected(std::move(e));
        }
        if (r->status == PropertyReadStatus::NotAvailable)
            return std::unexpected(Core::Error(
                Core::ErrorCode::NotFound,
                "property " + edit.definition + " is not available on element " + elementText, kWhere));
        auto value = ValueFromText(r->reading.definition, edit.value);
        if (!value)
            return std::unexpected(Core::Error(Core::ErrorCode::BadArgument,
                                               "value \"" + edit.value + "\" does not fit property " + edit.definition +
                                                   " (" + ValueKindName(r->reading.definition) + ") on element " +
                                                   elementText,
                                               kWhere));
        if (Host::Code c = host_.properties().setValue(element, definition, singleValue(std::move(*value)))) {
            auto e = ErrorFromAcapi(c, kWhere);
            e.message += " writing property " + edit.definition + " on element " + elementText;
            return std::unexpected(std::move(e));
        }
        ++written;
    }
    return written;
}

}  // namespace QV::AcBridge::detail
