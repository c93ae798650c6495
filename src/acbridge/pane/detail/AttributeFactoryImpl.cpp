#include "acbridge/pane/detail/AttributeFactoryImpl.hpp"

namespace QV::AcBridge::detail {

Core::Result<AcGuid> AttributeFactoryImpl::nothingMade() { return AcGuid{}; }

Core::Result<AcGuid> AttributeFactoryImpl::ensureLayer(const std::string&) { return nothingMade(); }
Core::Result<AcGuid> AttributeFactoryImpl::ensureFill(const std::string&) { return nothingMade(); }
Core::Result<AcGuid> AttributeFactoryImpl::ensureSurface(const std::string&) { return nothingMade(); }
Core::Result<AcGuid> AttributeFactoryImpl::ensureZoneCategory(const std::string&) { return nothingMade(); }

}  // namespace QV::AcBridge::detail
