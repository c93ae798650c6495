#include <algorithm>

#include "api/Properties.hpp"
#include "api/detail/State.hpp"

namespace QV::Host {

Answer<std::vector<PropertyEvaluation>> Properties::values(const Guid& element,
                                                           const std::vector<Guid>& definitions) const {
    auto call = s_.enter("properties.values", element.text());
    if (call.refusal) return std::unexpected(call.refusal);
    const Element* e = s_.elements.find(element);
    if (!e) return std::unexpected(call.done(kErrNoSuchElement));
    std::vector<PropertyEvaluation> out;
    out.reserve(definitions.size());
    for (const auto& guid : definitions) {
        const PropertyDefinition* d = s_.propertyDefinitions.find(guid);
        if (!d) return std::unexpected(call.done(kErrNoSuchObject));
        PropertyEvaluation r;
        r.definition = *d;
        const bool available = std::any_of(e->classification.begin(), e->classification.end(), [&](const auto& si) {
            return std::find(d->availability.begin(), d->availability.end(), si.second) != d->availability.end();
        });
        if (available) {
            // The same value value() answers for one definition.
            r.status = PropertyStatus::HasValue;
            auto it = e->properties.find(guid);
            if (it != e->properties.end()) {
                r.value = it->second;
                r.isDefault = false;
            } else {
                r.value = d->defaultValue;
                if (r.value.values.empty() && r.value.status == ValueStatus::Normal)
                    r.value.status = ValueStatus::UserUndefined;
            }
        }
        out.push_back(std::move(r));
    }
    return out;
}

}  // namespace QV::Host
