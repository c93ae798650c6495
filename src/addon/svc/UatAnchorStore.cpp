#include "addon/svc/UatAnchorStore.hpp"

#include <utility>
#include <vector>

#include "acbridge/common/AddOnObjectStore.hpp"

namespace QV::Addon::Svc {

Core::Result<std::optional<Core::Model::UatAnchor>> readUatAnchor(AcBridge::IAddOnObjectStore& objects) {
    auto bytes = objects.readUnique(Core::Model::kUatAnchorObject);
    if (!bytes) {
        if (bytes.error().code == Core::ErrorCode::NotFound) return std::optional<Core::Model::UatAnchor>{};
        return Core::fail(std::move(bytes.error()));
    }
    auto anchor = Core::Model::UatAnchor::fromCbor(*bytes);
    if (!anchor) return Core::fail(std::move(anchor.error()));
    return std::optional<Core::Model::UatAnchor>(std::move(*anchor));
}

Core::Status writeUatAnchor(AcBridge::IAddOnObjectStore& objects, const Core::Model::UatAnchor& anchor) {
    const std::vector<std::uint8_t> bytes = Core::Model::UatAnchor::toCbor(anchor);
    return objects.writeUnique(Core::Model::kUatAnchorObject, bytes);
}

}  // namespace QV::Addon::Svc
