#pragma once

#include <string_view>

namespace QV::Zone::detail {

// The shipped preset document, UTF-8 JSON text.
std::string_view TextPresetariZrs();

}  // namespace QV::Zone::detail
