#include "acbridge/properties/detail/PropertyReaderImpl.hpp"

#include <algorithm>

#include "acbridge/common/HostErrors.hpp"
#include "acbridge/common/detail/ElementStoreCreateDetail.hpp"
#include "acbridge/properties/detail/PropertyReadStatus.hpp"
#include "acbridge/properties/detail/PropertyWriterImpl.hpp"
#include "api/Host.hpp"

namespace QV::AcBridge::detail {

Core::Result<Core::Model::AttributeMap> PropertyReaderImpl::readAuthoredValues(const AcGuid& element,
                                                                               std::span<const std::string> columns) {
    Core::Model::AttributeMap out;
    if (columns.empty()) return out;

    auto groups = host_.properties().groups();
    if (!groups) return std::unexpected(ErrorFromAcapi(groups.error(), "PropertyReaderImpl::readAuthoredValues/Groups"));
    auto group = std::find_if(groups->begin(), groups->end(), [](const auto& g) { return g.name == kQuorviaGroup; });
    if (group == groups->end()) return out;
    auto defs = host_.properties().definitions(group->guid);
    if (!defs) return std::unexpected(ErrorFromAcapi(defs.error(), "PropertyReaderImpl::readAuthoredValues/Defs"));

    const Host::Guid hostElement = toHostGuid(element);
    for (const auto& column : columns) {
        auto d = std::find_if(defs->begin(), defs->end(), [&](const auto& x) { return x.name == column; });
        if (d == defs->end() || out.find(column)) continue;
        auto r = ReadProperty(host_, hostElement, d->guid);
        // Only values set on the element itself count; the definition's default is not one.
        if (!r || r->status != PropertyReadStatus::HasValue || r->reading.isDefault) continue;
        if (r->reading.value.values.empty()) continue;
        const Host::Value& v = r->reading.value.values.front();
        switch (v.type) {
            case Host::ValueType::Integer: out.set(column, static_cast<std::int64_t>(v.integer)); break;
            case Host::ValueType::Real: out.set(column, v.real); break;
            case Host::ValueType::String: out.set(column, v.text); break;
            case Host::ValueType::Boolean: out.set(column, v.boolean); break;
            default: break;
        }
    }
    return out;
}

}  // namespace QV::AcBridge::detail
