#pragma once
// Creation of the project attributes the add-on needs, found by name or made when missing. This
// build makes none: every operation succeeds with an empty (nil) identity.

#include <string>

#include "acbridge/common/AcGuid.hpp"
#include "core/Error.hpp"

namespace QV::AcBridge {

class IAttributeFactory {
public:
    virtual ~IAttributeFactory() = default;
    virtual Core::Result<AcGuid> ensureLayer(const std::string& name) = 0;
    virtual Core::Result<AcGuid> ensureFill(const std::string& name) = 0;
    virtual Core::Result<AcGuid> ensureSurface(const std::string& name) = 0;
    virtual Core::Result<AcGuid> ensureZoneCategory(const std::string& name) = 0;
};

}  // namespace QV::AcBridge
