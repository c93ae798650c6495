#pragma once
// Helpers of the routes that hand a request to the host's windows and 3D view.

#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "core/Randare.hpp"

namespace QV::Addon::Ui {

// The view state a film changes, as the film tool's page reads it.
nlohmann::json JsonStareVedere(const Core::Randare::StareVedere& stare);

// A "#/" route as it may travel in an address's fragment: bytes a fragment cannot hold are
// percent-encoded (an escape already in the route is kept).
std::string FragmentSigur(std::string_view route);

}  // namespace QV::Addon::Ui
