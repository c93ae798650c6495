#pragma once
// The runtime data behind ViewState and the polygon paint of Model3D. Internal.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "api/ViewState.hpp"

namespace QV::Host::detail {

struct ViewStateData {
    ViewStateData();
    std::vector<RenovationFilter> filters;
    Guid activeFilter;
    std::int32_t structure = 0;
    std::vector<std::string> styles{"Simple", "Sketchy"};
    std::string currentStyle = "Simple";
    std::int16_t optionsIndex = 1;
    std::unordered_map<Guid, std::vector<std::int32_t>> paint;   // Model3D::paintPolygons
};

}  // namespace QV::Host::detail
