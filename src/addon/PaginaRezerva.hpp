#pragma once
// The page the main palette shows when the web application is not beside the add-on: one
// self-contained HTML text (no files, no endpoint calls, no event function).

#include <string>

namespace QV::AcBridge::detail {

const std::string& PaginaRezerva();

}  // namespace QV::AcBridge::detail
