#pragma once
// The reply envelope of every endpoint: {"ok":true,"data":…} or
// {"ok":false,"error":{"code":…,"message":…}}.

#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace QV::Addon::Ui {

nlohmann::json okReply(nlohmann::json data);
nlohmann::json errorReply(std::string_view code, std::string_view message);

}  // namespace QV::Addon::Ui
