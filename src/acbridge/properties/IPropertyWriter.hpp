#pragma once
// The add-on's own property group "Quorvia" and classification item "Quorvia": calculated reals
// and authored texts written onto elements, and arbitrary properties written from texts.
// Main thread only; the writing operations expect the caller's undo step to be open.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "acbridge/common/AcGuid.hpp"
#include "core/AttributeMap.hpp"
#include "core/Error.hpp"

namespace QV::AcBridge {

// One calculated value: the column is the definition's name.
struct CalcValue {
    AcGuid element;
    std::string column;
    double value = 0;
    friend bool operator==(const CalcValue&, const CalcValue&) = default;
};

// A calculated value the host refused for its element. `text` is the layer's name for the two
// layer refusals, else empty.
struct CalcWriteFailure {
    AcGuid element;
    std::int16_t code = 0;   // Core::ErrorCode: 22, 21, 18 or 17
    std::string text;
    friend bool operator==(const CalcWriteFailure&, const CalcWriteFailure&) = default;
};

struct CalcWriteResult {
    std::int32_t written = 0;
    std::vector<CalcWriteFailure> failures;   // in the order of the values
};

// One attribute value written as text under the column's name.
struct AuthoredValue {
    AcGuid element;
    std::string column;
    Core::Model::AttributeValue value;
};

// One property of any group, chosen by its definition's identifier in the add-on's GUID text.
struct PropertyValueEdit {
    AcGuid element;
    std::string definition;
    std::string value;
};

class IPropertyWriter {
public:
    virtual ~IPropertyWriter() = default;

    // Makes sure the project holds the classification system "MDLPA 904" and its item "Quorvia".
    virtual Core::Status setupClassification() = 0;
    // Refusals that concern one element become failures; everything else ends the call.
    virtual Core::Result<CalcWriteResult> writeCalcValues(std::span<const CalcValue> values) = 0;
    // The values whose stored real differs from the given one; never fails.
    virtual Core::Result<std::vector<CalcValue>> staleCalcValues(std::span<const CalcValue> values) = 0;
    virtual Core::Result<double> readCalcValue(const AcGuid& element, const std::string& column) = 0;
    // The number of values written.
    virtual Core::Result<std::int32_t> writeAuthoredValues(std::span<const AuthoredValue> values) = 0;
    virtual Core::Result<std::int32_t> writePropertyValues(std::span<const PropertyValueEdit> edits) = 0;
};

}  // namespace QV::AcBridge
