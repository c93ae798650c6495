#pragma once
// The administrative unit's boundary, kept as the unique add-on object "Quorvia.UatAnchor".

#include <optional>

#include "core/Error.hpp"
#include "store/ProjectRecords.hpp"

namespace QV::AcBridge {
class IAddOnObjectStore;
}

namespace QV::Addon::Svc {

// An empty optional when the project has no anchor; unreadable contents are an error.
Core::Result<std::optional<Core::Model::UatAnchor>> readUatAnchor(AcBridge::IAddOnObjectStore& objects);
// Takes the Teamwork reservation it needs; another member's hold fails with code 18.
Core::Status writeUatAnchor(AcBridge::IAddOnObjectStore& objects, const Core::Model::UatAnchor& anchor);

}  // namespace QV::Addon::Svc
