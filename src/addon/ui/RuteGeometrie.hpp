#pragma once
// The wire form of a zone geometry operation.

#include <optional>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "addon/features/GeometryOpsService.hpp"
#include "core/Error.hpp"
#include "zoning/OperatiiZona.hpp"

namespace QV::Addon::Ui {

// "combine", "combineToNew", "splitByLine", "subtractCorridor", "corridorFromAxis",
// "bandFromArea" and "extendToLine", exactly; nothing for any other text.
std::optional<Core::Zone::Operatie> parseGeomOpKind(std::string_view text);

// Bad "kind", "features" or "geometries" fail with code 12 (a line reader's own error for a
// geometry it cannot read); other members of the wrong type are ignored.
Core::Result<Svc::GeometryOpsService::Request> parseGeomOpRequest(const nlohmann::json& params);

}  // namespace QV::Addon::Ui
