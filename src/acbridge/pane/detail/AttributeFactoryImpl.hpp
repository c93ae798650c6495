#pragma once

#include "acbridge/pane/IAttributeFactory.hpp"

namespace QV::AcBridge::detail {

class AttributeFactoryImpl final : public IAttributeFactory {
public:
    Core::Result<AcGuid> ensureLayer(const std::string& name) override;
    Core::Result<AcGuid> ensureFill(const std::string& name) override;
    Core::Result<AcGuid> ensureSurface(const std::string& name) override;
    Core::Result<AcGuid> ensureZoneCategory(const std::string& name) override;

private:
    static Core::Result<AcGuid> nothingMade();
};

}  // namespace QV::AcBridge::detail
