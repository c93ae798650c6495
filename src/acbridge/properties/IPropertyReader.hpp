#pragma once
// Reads back the values an element holds in the add-on's property group "Quorvia", whoever
// wrote them. Main thread only; it never creates anything.

#include <span>
#include <string>

#include "acbridge/common/AcGuid.hpp"
#include "core/AttributeMap.hpp"
#include "core/Error.hpp"

namespace QV::AcBridge {

class IPropertyReader {
public:
    virtual ~IPropertyReader() = default;

    // Only values set on the element itself, under the names as asked; a missing group,
    // definition or value leaves the column out.
    virtual Core::Result<Core::Model::AttributeMap> readAuthoredValues(const AcGuid& element,
                                                                       std::span<const std::string> columns) = 0;
};

}  // namespace QV::AcBridge
