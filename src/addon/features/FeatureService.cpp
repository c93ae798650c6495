#include "addon/features/FeatureService.hpp"

#include <utility>

#include "addon/features/detail/FeatureServiceDetail.hpp"
#include "core/Limba.hpp"

namespace QV::Addon::Svc {

namespace detail {

std::string where(std::string_view operation) { return "FeatureService::" + std::string(operation); }

Core::Error invalid(std::string message, std::string_view operation) {
    return Core::Error(Core::ErrorCode::Invalid, std::move(message), where(operation));
}

Core::Error notFound(std::string message, std::string_view operation) {
    return Core::Error(Core::ErrorCode::NotFound, std::move(message), where(operation));
}

std::string_view pick(std::string_view english, std::string_view romanian) {
    return Limba::Curenta() == Limba::kEngleza ? english : romanian;
}

std::string_view trimCode(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\r\n";
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

bool isZoneLayer(std::string_view layer) { return layer == "ZFPropusa" || layer == "ZFExistenta"; }

const std::string* textOf(const Core::Model::AttributeMap& attrs, std::string_view key) {
    const auto* value = attrs.find(key);
    return value ? std::get_if<std::string>(value) : nullptr;
}

}  // namespace detail

Core::Error FeatureNotFound(const Core::Uuid& feature, std::string_view operation) {
    return detail::notFound("no classified element carries featureUuid " + feature.toString(), operation);
}

FeatureService::FeatureService(AcBridge::IElementStore& elementStore, AcBridge::IAcHost& host,
                               AcBridge::IGeoRef& geoRef, Store::WorkingStore& store, JournalService& /*journal*/,
                               AcBridge::IPropertyWriter& propertyWriter, MarkChanged markChanged,
                               RequestAttachScan requestAttachScan, SchemaProvider schemaProvider)
    : elementStore_(elementStore),
      host_(host),
      geoRef_(geoRef),
      store_(store),
      propertyWriter_(propertyWriter),
      markChanged_(std::exchange(markChanged, {})),
      requestAttachScan_(std::exchange(requestAttachScan, {})),
      schemaProvider_(std::exchange(schemaProvider, {})) {}

void FeatureService::setLocalityFallback(LocalityFallback fallback) { localityFallback_ = std::move(fallback); }

void FeatureService::reportChanged(const std::vector<AcBridge::AcGuid>& elements) {
    report(elements, AcBridge::ElementEventCause::PropertyValueChanged);
}

void FeatureService::report(const std::vector<AcBridge::AcGuid>& elements, AcBridge::ElementEventCause cause) const {
    for (const auto& guid : elements) markChanged_(guid, cause);
}

Core::Result<std::vector<FeatureService::Potrivire>> FeatureService::findElements(const Core::Uuid& feature) {
    std::vector<Potrivire> out;
    for (const auto& guid : elementStore_.ownElements()) {
        auto record = elementStore_.read(guid);
        if (!record || !record->userData || record->userData->featureUuid != feature) continue;
        out.push_back({guid, std::move(*record)});
    }
    return out;
}

Core::Result<std::vector<FeatureService::Potrivire>> FeatureService::elementsOf(const Core::Uuid& feature,
                                                                              std::string_view operation) {
    auto found = findElements(feature);
    if (!found) return found;
    if (found->empty()) return Core::fail(FeatureNotFound(feature, operation));
    return found;
}

}  // namespace QV::Addon::Svc
