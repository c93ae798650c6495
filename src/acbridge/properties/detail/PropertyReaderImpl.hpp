#pragma once

#include "acbridge/properties/IPropertyReader.hpp"

namespace QV::Host {
class Host;
}

namespace QV::AcBridge::detail {

// Keeps no state: every call asks the host again. Main thread only.
class PropertyReaderImpl final : public IPropertyReader {
public:
    explicit PropertyReaderImpl(Host::Host& host) : host_(host) {}

    Core::Result<Core::Model::AttributeMap> readAuthoredValues(const AcGuid& element,
                                                               std::span<const std::string> columns) override;

private:
    Host::Host& host_;
};

}  // namespace QV::AcBridge::detail
