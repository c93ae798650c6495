#pragma once
// One answer of the plans service or the platform, as their clients hand it on.

#include <cstdint>
#include <optional>
#include <string>

#include "addon/net/urcare/StareUrcare.hpp"

namespace QV::Core::GisApi {

struct RaspunsPlan {
    FelRaspuns fel = FelRaspuns::Retea;
    std::int32_t status = 0;  // 0: nothing answered, or no request made
    std::string corp;
    std::optional<std::int32_t> reincearcaDupaSec;  // "Retry-After", kept only from 1 to 86400 s
    std::string motiv;  // members of a JSON-object body, else empty
    std::string mesaj;
};

}  // namespace QV::Core::GisApi
